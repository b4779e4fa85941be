// One user's record on the View tab: showing it with the fields the viewer may change, stepping to the
// neighbouring found user, the offered group, content and rights lists, queueing each field edit, and
// the record's commands (template, e-mail, histories).
#include "zv_page_common.h"
#include "zv_page_users.h"

#include "zv_disabled_reason.h"
#include "zv_modal.h"
#include "zv_sparkle.h"
#include "zv_table.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace zv_page_common;

namespace {

// A user's record is copied from the local table into m_individual_record, shown field by field,
// and shut where the viewer's type or rights do not allow a change. The field slots turn each edit
// into the form the record stores and pass it to individual_text_change, which drops edits that
// must not be saved and queues the rest. While fields are filled by code, m_filling is on, so that
// the signals this causes are not taken for edits. The commands at the end work from the same
// stored record, so they depend on a user having been shown first.
constexpr int results_time_out_ms = 20000;
// The two histories are given twice as long to answer as the other requests.
constexpr int history_time_out_ms = 40000;
constexpr int request_time_out_ms = 20000;
// Passed on when the list of result addresses is filled; the other lists are filled without it.
constexpr int email_rows = 10;

// The View tab shows this in place of the password, which it never reads.
const QString password_mask = QStringLiteral("*****");

// The value kept is the entry's data, not its visible text, which may be worded differently. Empty
// stands for no combo box, no selection (index -1) or an entry without data, and the callers take
// it as nothing to queue.
QString combo_value(const zv_widget& field, int index)
{
    if (!field.m_combo_box || index < 0)
        return QString();
    const QVariant data = field.m_combo_box->itemData(index);
    return data.isValid() ? data.toString() : QString();
}

// Lower case without spaces: user names and e-mail addresses.
QString folded(const QString& text)
{
    // Only the space character is removed, inside the text as well: "Ann Lee" becomes "annlee".
    return text.toLower().remove(QLatin1Char(' '));
}

// The first character upper-cased, the rest as typed.
QString first_upper(const QString& text)
{
    // Only the first character is touched, so that capitals typed further on survive: "mcDonald"
    // becomes "McDonald".
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// Accepts whole numbers from -32768 to 32767; "32768", "2.5" and an empty text fail.
bool whole_16_bit(const QString& text)
{
    bool ok = false;
    text.toShort(&ok, 10);
    return ok;
}

// "<element>" + key + "</element>" for each ticked row with a key, in row order.
QString ticked_items(const zv_widget& list, const QString& element)
{
    // Column 0 holds the key and column 1 the tick. With the element "g" and ticked keys 12 and 15
    // the result is "<g>12</g><g>15</g>"; with nothing ticked it is empty, which is a valid value
    // and clears the list in the record.
    QString items;
    QTableWidget* table = list.m_check_list;
    if (!table)
        return items;
    for (int row = 0; row < table->rowCount(); ++row) {
        QTableWidgetItem* tick = table->item(row, 1);
        QTableWidgetItem* key = table->item(row, 0);
        if (tick && tick->checkState() != Qt::Unchecked && key && !key->text().isEmpty())
            items += QStringLiteral("<") + element + QStringLiteral(">") + key->text() +
                     QStringLiteral("</") + element + QStringLiteral(">");
    }
    return items;
}

// The index is the user type, and the empty first entry stands for type 0, which has no options.
// The order must therefore follow the numbers of e_user_type.
const QStringList& option_keys()
{
    static const QStringList keys = {QString(),
                                     QStringLiteral("candidate_privilege_options"),
                                     QStringLiteral("tutor_privilege_options"),
                                     QStringLiteral("learning_manager_privilege_options"),
                                     QStringLiteral("database_manager_privilege_options"),
                                     QStringLiteral("super_user_privilege_options")};
    return keys;
}

// The account test of the offered lists: the record's own account items name the account, or every
// account. An empty account matches only every account.
bool offered_to_account(const QString& account_list, const QString& account_id)
{
    // The account is looked up together with its tags, so that account 12 is not found inside
    // "<a>123</a>".
    return account_list.contains(any_account_item) ||
           (!account_id.isEmpty() &&
            account_list.contains(QStringLiteral("<a>") + account_id + QStringLiteral("</a>")));
}

} // namespace

// ---- Reach and rights -----------------------------------------------------------------------------

bool zv_page_users::within_reach(int type) const
{
    // From learning manager upwards a viewer reaches all types up to and including their own. A
    // tutor reaches only the types below tutor, so not other tutors, and a candidate reaches
    // nobody.
    const int my_type = m_my_details.user_type;
    if (my_type >= user_learning_manager)
        return type <= my_type;
    return my_type == user_tutor && type < user_tutor;
}

// Despite the name, true means that the viewer is held back from the field: the entry in the
// viewer's own edit_rs is a restriction when it is 1. A missing entry reads as 0 and holds nothing
// back, and a super user is never held back.
bool zv_page_users::field_right(const QString& key) const
{
    return m_my_details.user_type != user_super_user &&
           m_my_record.get_int(QStringLiteral("edit_rs.") + key, 0) == 1;
}

QString zv_page_users::held_back_reason(const QString& key) const
{
    // The right's name and meaning as the rights list offers them.
    const zv_string options(m_spec.get_string(QStringLiteral("individual_privileges_box")));
    // The position carries the place in the list from one call to the next; the loop ends when no
    // further option is found.
    qint64 position = 0;
    for (zv_string option(options.get_from_list(position, QStringLiteral("opt"))); !option.is_empty();
         option = zv_string(options.get_from_list(position, QStringLiteral("opt")))) {
        if (option.get_string(QStringLiteral("value")) != key)
            continue;
        return m_spec.get_string(QStringLiteral("held_back_field_tooltip"))
            .replace(QStringLiteral("%right"), option.get_string(QStringLiteral("name")))
            .replace(QStringLiteral("%why"), option.get_string(QStringLiteral("tooltip")));
    }
    // A key that the options do not list still gets a reason, with the key itself in place of the
    // name and no explanation.
    return m_spec.get_string(QStringLiteral("held_back_field_tooltip"))
        .replace(QStringLiteral("%right"), key)
        .replace(QStringLiteral("%why"), QString());
}

// An empty result means that users may be created. Read-only is tested first, so it is the reason
// given when both apply, and it holds for super users too.
QString zv_page_users::creation_lock_reason() const
{
    if (m_read_only)
        return m_spec.get_string(QStringLiteral("read_only_field_tooltip"));
    if (m_my_details.user_type < user_super_user && right(m_my_record, QStringLiteral("cannot_create_users")))
        return held_back_reason(QStringLiteral("cannot_create_users"));
    return QString();
}

// ---- Showing one user -----------------------------------------------------------------------------

void zv_page_users::display_individual_user(QString zvid)
{
    // This must come before m_individual_record is replaced, while the record still belongs to the
    // user whose edits are being saved.
    save_before_showing();
    const int index = user_index(zvid);
    // The same reach as the search: a "user:" link must not open a user whom the search would not find.
    if (index < 0 || !within_reach(m_users.at(index).user_type) || !m_db_users) {
        // The early exit has to turn m_filling off as the full path does at its end; left on, it
        // would make individual_text_change drop each later edit.
        m_filling = false;
        return;
    }
    open_view();

    // Both values are read before the next line but one overwrites the record, since
    // show_individual_lists compares them with the new user's.
    const QString old_account = m_individual_record.get_string(QStringLiteral("account_id"));
    const int old_type = int(m_individual_record.get_int(QStringLiteral("user_type"), 0));
    // The record is read from the table after the save above, not taken from the shorter entry in
    // m_users that served for the reach test.
    m_individual_record = zv_string(m_db_users->get_record(zvid));

    // A shut field says why: the viewer is read-only, or the record is the viewer's own.
    const QString reason = shown_lock_reason();
    const bool locked = !reason.isEmpty();
    // Each field is set to locked or open here, so nothing remains of the previous user's state.
    // The rights of the viewer are applied further down, once the values are in.
    for (zv_widget& field : m_individual_widgets)
        field.disable(locked, reason);
    for (QPushButton* button :
         {m_individual_save_button, m_individual_save_as_button, m_individual_email_button})
        zv_set_disabled_with_reason(button, locked, reason);
    m_tab_widget->setCurrentIndex(1);

    // The lists get their offered rows before the record's groups, content and rights are set
    // below, because those calls mark choices among the rows that are there.
    show_individual_lists(old_account, old_type);
    refresh_heading();

    // Each tag is both the name in the stored record and the name under which the field's slot
    // queues an edit, so the two must stay the same. Pointers to members belong to no particular
    // page, which is why the table can be static.
    static const QList<QPair<const char*, zv_widget zv_page_users::*>> fields = {
        {"title", &zv_page_users::m_individual_title},
        {"first_name", &zv_page_users::m_individual_first_name},
        {"middle_name", &zv_page_users::m_individual_middle_name},
        {"last_name", &zv_page_users::m_individual_last_name},
        {"username", &zv_page_users::m_individual_username},
        {"user_type", &zv_page_users::m_individual_user_type},
        {"status", &zv_page_users::m_individual_status},
        {"account_id", &zv_page_users::m_individual_accounts},
        {"extra_time", &zv_page_users::m_individual_extra_time},
        {"user_email_address", &zv_page_users::m_individual_email},
        {"studentno", &zv_page_users::m_individual_student_number},
        {"address", &zv_page_users::m_individual_address},
        {"town", &zv_page_users::m_individual_town},
        {"county", &zv_page_users::m_individual_county},
        {"postcode", &zv_page_users::m_individual_postcode},
        {"gender", &zv_page_users::m_individual_gender},
        {"dob", &zv_page_users::m_individual_date_of_birth},
        {"regdate", &zv_page_users::m_individual_registered_date},
        {"other_menu_1", &zv_page_users::m_individual_other_menu_1},
        {"other_line_1", &zv_page_users::m_individual_other_line_1},
        {"other_line_2", &zv_page_users::m_individual_other_line_2},
        {"other_line_3", &zv_page_users::m_individual_other_line_3},
        {"other_menu_2", &zv_page_users::m_individual_other_menu_2}};
    for (const auto& field : fields) {
        const QString key = QString::fromLatin1(field.first);
        (this->*field.second).set(key, m_individual_record.get_string(key));
    }
    // A warning mark left from the previous user's address is removed; a stored address is not
    // marked until somebody edits it.
    mark_email_field(false);
    m_individual_password.set(QStringLiteral("password"), password_mask);
    // The "g" names the element round each group in the stored text and must match the one that
    // ic_user_groups_slot writes; "c" below does the same for linked content.
    m_individual_user_groups.set(QStringLiteral("user_groups"),
                                 m_individual_record.get_string(QStringLiteral("user_groups")),
                                 QStringLiteral("g"));
    m_individual_linked_content.set(QStringLiteral("linked_content"),
                                    m_individual_record.get_string(QStringLiteral("linked_content")),
                                    QStringLiteral("c"));
    // The rights are stored differently from the lists above, with each key as an element of its
    // own holding 1 or 0, as ic_privileges_slot writes them.
    m_individual_privileges.set(QStringLiteral("edit_rs"),
                                m_individual_record.get_string(QStringLiteral("edit_rs")),
                                QStringLiteral("check_for_tags"));
    m_individual_email_results.set(QStringLiteral("email_results_to"),
                                   m_individual_record.get_string(QStringLiteral("email_results_to")),
                                   QStringLiteral("e"), email_rows);

    // The viewer's own "_r" rights hold back parts of other users' records.
    const QList<QPair<const char*, QList<zv_widget*>>> held_back = {
        {"user_type_r", {&m_individual_user_type}},
        {"user_status_r", {&m_individual_status}},
        {"user_groups_r", {&m_individual_user_groups}},
        {"username_r", {&m_individual_username}},
        {"user_password_r", {&m_individual_password}},
        {"user_details_r",
         {&m_individual_title,        &m_individual_first_name,     &m_individual_middle_name,
          &m_individual_last_name,    &m_individual_accounts,       &m_individual_extra_time,
          &m_individual_email,        &m_individual_student_number, &m_individual_address,
          &m_individual_town,         &m_individual_county,         &m_individual_postcode,
          &m_individual_gender,       &m_individual_date_of_birth,  &m_individual_registered_date,
          &m_individual_other_menu_1, &m_individual_other_menu_2,   &m_individual_other_line_1,
          &m_individual_other_line_2, &m_individual_other_line_3,   &m_individual_linked_content,
          &m_individual_privileges,   &m_individual_email_results}}};
    // Each field stands in exactly one rule. In two it would get the state of the later rule, and
    // a right that is not set would open a field that an earlier one had shut.
    for (const auto& rule : held_back) {
        const QString key = QString::fromLatin1(rule.first);
        // On a locked record the rights are not looked at, so the tooltip gives the reason for the
        // lock and not a right that makes no difference there.
        const bool held = !locked && field_right(key);
        for (zv_widget* field : rule.second)
            field->disable(locked || held, held ? held_back_reason(key) : reason);
    }

    // The results area is prepared before live data are asked for, because live_user_info_slot
    // drops data unless m_live_result names that user and has a panel.
    start_results_of(zvid);
    emit get_live_user_info(zvid);
    // Managers' and super users' results are not asked for.
    if (m_individual_record.get_int(QStringLiteral("user_type"), 0) <= user_learning_manager)
        emit call_to_connection_signal(QStringLiteral("<cmd>editor_get_user_results</cmd><zvid>") + zvid +
                                           QStringLiteral("</zvid>"),
                                       results_time_out_ms);
    // Edits count again only from here, after the last field has been filled and shut; earlier,
    // the changes made by this method would be queued as if typed.
    m_filling = false;
}

void zv_page_users::show_individual_lists(const QString& old_account, int old_type)
{
    // Groups depend on the account alone, while content and rights also depend on the user type.
    // Stepping from a candidate to a tutor of the same account thus rebuilds two lists, a change
    // of account rebuilds all three, and between users alike in both the offered rows are kept.
    const QString account = m_individual_record.get_string(QStringLiteral("account_id"));
    const auto type = e_user_type(m_individual_record.get_int(QStringLiteral("user_type"), 0));
    if (account != old_account) {
        update_individual_user_group(account);
        update_linked_content(account, type);
        update_privileges_options(type);
    } else if (type != old_type) {
        update_linked_content(account, type);
        update_privileges_options(type);
    }
}

// Empty as long as no user is shown.
QString zv_page_users::shown_zvid() const
{
    return m_individual_record.get_string(QStringLiteral("zvid"));
}

void zv_page_users::display_record(const QString& zvid)
{
    display_individual_user(zvid);
}

// ---- The offered lists ------------------------------------------------------------------------------

void zv_page_users::update_individual_user_group(QString account_id)
{
    // Without the table of user groups the list is still populated, with no entries, so that
    // groups of the previous account do not stay on offer.
    QStringList entries;
    if (m_db_usergroups) {
        for (qint64 row = 0; row < m_db_usergroups->m_row_count; ++row) {
            const zv_string record(m_db_usergroups->get_record_at(row));
            const QString zvid = record.get_string(QStringLiteral("zvid"));
            // A group without a zvid is left out, since its key would be empty and ticked_items
            // passes over such rows.
            if (zvid.isEmpty() ||
                !offered_to_account(record.get_string(QStringLiteral("account_id")), account_id))
                continue;
            entries << QStringLiteral("<name>") + record.get_string(QStringLiteral("name")) +
                           QStringLiteral("</name><id>") + zvid + QStringLiteral("</id>");
        }
    }
    // Each entry begins with its name, so sorting the whole texts sorts by name. The comparison is
    // by character code: "Zoo" comes before "ant".
    std::sort(entries.begin(), entries.end());
    m_individual_user_groups.populate(entries, QStringLiteral("id"));
}

void zv_page_users::update_linked_content(QString account_id, e_user_type type)
{
    // Indexed by user type, with an empty entry for type 0 and none for the types above learning
    // manager.
    static const QStringList availability = {QString(), QStringLiteral("candidate_access.available"),
                                             QStringLiteral("tutor_access.available"),
                                             QStringLiteral("learning_manager_access.available")};
    QStringList entries;
    // The test of the type must stand before availability.at(type) in the condition: the or stops
    // at the first true part, so the list is never read outside its range. A type outside that
    // range therefore gets an empty list.
    for (const s_content_record_details& content : qAsConst(m_content_records)) {
        if (content.zvid.isEmpty() || type < user_candidate || type > user_learning_manager ||
            !offered_to_account(content.record.get_string(QStringLiteral("account_id")), account_id) ||
            content.record.get_string(availability.at(type)) != QLatin1String("see_individual_membership"))
            continue;
        // The content's id is its zvid, the key that ends up in the record when the row is ticked.
        entries << QStringLiteral("<name>") + content.name + QStringLiteral("</name><id>") + content.zvid +
                       QStringLiteral("</id>");
    }
    std::sort(entries.begin(), entries.end());
    m_individual_linked_content.populate(entries, QStringLiteral("id"));
}

void zv_page_users::update_privileges_options(e_user_type type)
{
    // A type out of range would index past option_keys(). For such a type the list keeps the
    // options it has.
    if (type < user_candidate || type > user_super_user)
        return;
    // The viewer's own rights and type go along with the options of the shown user's type.
    m_individual_privileges.show_just_these_options(m_spec.get_string(option_keys().at(type)),
                                                    m_my_record.get_string(QStringLiteral("edit_rs")),
                                                    m_my_details.user_type);
}

// ---- Field edits --------------------------------------------------------------------------------------

void zv_page_users::individual_text_change(QString tag, QString value)
{
    // The common gate of the field slots: changes made while the page fills its fields and edits
    // by a read-only viewer end here.
    if (m_filling || m_read_only)
        return;
    const QString zvid = m_individual_record.get_string(QStringLiteral("zvid"));
    // No edit without a shown user, and none of the viewer's own record, even if a signal gets
    // here from a field that should be shut.
    if (zvid.isEmpty() || zvid == m_my_details.zvid)
        return;
    // Outer blanks go and inner runs of white space become one space: "  12  High   St " is queued
    // as "12 High St". This applies to the list texts too, so the line ends between the rights
    // become spaces.
    value = value.simplified();
    // These values are built from elements and skip the test meant for typed text. The result
    // addresses have already been tested one by one in ic_email_to_slot.
    static const QStringList lists = {QStringLiteral("user_groups"), QStringLiteral("linked_content"),
                                      QStringLiteral("edit_rs"), QStringLiteral("email_results_to")};
    // What the station cannot hold is not queued, and the field's earlier edit goes with it, so that no
    // part of the text is saved; the other changes are saved as ever.
    if (!lists.contains(tag) && refuse_field_text(zvid, tag, value))
        return;
    queue_field_edit(zvid, tag, value, m_individual_record.get_string(tag));
}

// In this and the other name slots the capital is given to the queued value only; the field keeps
// the text as typed, so the cursor is not disturbed.
void zv_page_users::ic_title_slot(QString text)
{
    individual_text_change(QStringLiteral("title"), first_upper(text));
}

void zv_page_users::ic_first_name_slot(QString text)
{
    individual_text_change(QStringLiteral("first_name"), first_upper(text));
}

void zv_page_users::ic_middle_name_slot(QString text)
{
    individual_text_change(QStringLiteral("middle_name"), first_upper(text));
}

void zv_page_users::ic_last_name_slot(QString text)
{
    individual_text_change(QStringLiteral("last_name"), first_upper(text));
}

void zv_page_users::ic_username_slot(QString text)
{
    // Spaces and capitals are taken out of the queued name, while the field still shows what was
    // typed.
    individual_text_change(QStringLiteral("username"), folded(text));
}

void zv_page_users::ic_password_slot(QString text)
{
    // The mask is no password: the first edit leaves only what was typed beside it.
    if (text.contains(password_mask)) {
        // Typing "abc" after the mask gives "*****abc", of which "abc" is kept and put back into
        // the field.
        text.remove(password_mask);
        if (QLineEdit* edit = m_individual_password.m_line_edit)
            edit->setText(text);
    }
    // An emptied field queues nothing, so a password cannot be blanked by deleting the mask.
    if (text.isEmpty())
        return;
    individual_text_change(QStringLiteral("password"), zv_string::folded_password(text));
}

void zv_page_users::ic_email_slot(QString text)
{
    // An address that is not usable is not queued, and the field's earlier edit goes with it: the stored
    // address stays until a usable one (or none) is typed.
    const QString address = folded(text);
    // An empty address counts as usable here, so that a stored address can be removed.
    const bool unusable = !address.isEmpty() && !usable_email(address);
    // The mark is set on each change and so disappears as soon as the address becomes usable or
    // the field is emptied.
    mark_email_field(unusable);
    if (!unusable) {
        individual_text_change(QStringLiteral("user_email_address"), address);
        return;
    }
    const QString zvid = m_individual_record.get_string(QStringLiteral("zvid"));
    // The gate in individual_text_change is bypassed on this path, so the right to edit and the
    // shown user are tested here before the queue is touched.
    if (takes_edits() && !zvid.isEmpty())
        m_save_queue->unqueue(zvid, QStringLiteral("user_email_address"));
}

// A light test for the presence of both characters, in any order. It serves for typed addresses
// and, in email_block, for user names that are addresses themselves.
bool zv_page_users::usable_email(const QString& address)
{
    return address.contains(QLatin1Char('@')) && address.contains(QLatin1Char('.'));
}

// The tooltip doubles as the flag for the mark: email_edit_finished takes a tooltip that is not
// empty to mean an unusable address, so no other tooltip may be put on this field while it is open
// for edits.
void zv_page_users::mark_email_field(bool unusable)
{
    QLineEdit* field = m_individual_email.m_line_edit;
    if (!field)
        return;
    field->setStyleSheet(unusable ? m_spec.get_string(QStringLiteral("individual_email_not_usable_style"))
                                  : QString());
    field->setToolTip(unusable ? m_spec.get_string(QStringLiteral("individual_email_not_usable_warning"))
                               : QString());
}

void zv_page_users::email_edit_finished()
{
    // Said once, when the typing ends, not at every key.
    QLineEdit* field = m_individual_email.m_line_edit;
    if (field && !field->toolTip().isEmpty() && takes_edits())
        emit msg_display(field->toolTip());
}

// Like the address and the free lines below, the number is passed on as typed; only the white
// space is tidied in individual_text_change.
void zv_page_users::ic_studentno_slot(QString text)
{
    individual_text_change(QStringLiteral("studentno"), text);
}

void zv_page_users::ic_address_slot(QString text)
{
    individual_text_change(QStringLiteral("address"), text);
}

void zv_page_users::ic_town_slot(QString text)
{
    individual_text_change(QStringLiteral("town"), text);
}

void zv_page_users::ic_county_slot(QString text)
{
    individual_text_change(QStringLiteral("county"), text);
}

void zv_page_users::ic_postcode_slot(QString text)
{
    individual_text_change(QStringLiteral("postcode"), text);
}

void zv_page_users::ic_other_line_1_slot(QString text)
{
    individual_text_change(QStringLiteral("other_line_1"), text);
}

void zv_page_users::ic_other_line_2_slot(QString text)
{
    individual_text_change(QStringLiteral("other_line_2"), text);
}

void zv_page_users::ic_other_line_3_slot(QString text)
{
    individual_text_change(QStringLiteral("other_line_3"), text);
}

void zv_page_users::ic_extra_time_slot(int value)
{
    // The queue holds texts, so the number is passed as plain decimal digits.
    individual_text_change(QStringLiteral("extra_time"), QString::number(value));
}

void zv_page_users::ic_user_type_slot(int value)
{
    // The tests of individual_text_change are repeated here, because filling the combo box could
    // otherwise bring up the warning below and reset the choice halfway through.
    if (m_filling || m_read_only || !m_individual_user_type.m_combo_box)
        return;
    const QString type = combo_value(m_individual_user_type, value);
    // The slot gets the index of the entry; the type itself is the entry's data and must be a
    // number before it is compared.
    if (type.isEmpty() || !whole_16_bit(type))
        return;
    // The comparison is with the type in the stored record. With 2 stored, choosing 3 is accepted,
    // while 4 crosses the line and is refused for viewers below super user.
    const int stored = int(m_individual_record.get_int(QStringLiteral("user_type"), 0));
    // Below the super user nobody moves a user between the staff types and the manager types.
    if (m_my_details.user_type < user_super_user && ((type.toInt() >= 4) != (stored >= 4))) {
        // Putting the old type back changes the combo box, which can call this slot again;
        // m_filling makes that call return at once. It was off on entry, so turning it off
        // afterwards restores it.
        m_filling = true;
        m_individual_user_type.set(QStringLiteral("user_type"), QString::number(stored));
        m_filling = false;
        emit msg_display(m_spec.get_string(QStringLiteral("incompatible_user_type_warning")));
        return;
    }
    individual_text_change(QStringLiteral("user_type"), type);
}

void zv_page_users::ic_status_slot(int value)
{
    const QString status = combo_value(m_individual_status, value);
    // An entry without data or with data that is not a whole number queues nothing.
    if (!status.isEmpty() && whole_16_bit(status))
        individual_text_change(QStringLiteral("status"), status);
}

void zv_page_users::ic_account_id_slot(int value)
{
    queue_choice(m_individual_accounts, QStringLiteral("account_id"), value);
}

void zv_page_users::ic_gender_slot(int value)
{
    queue_choice(m_individual_gender, QStringLiteral("gender"), value);
}

void zv_page_users::ic_other_menu_1_slot(int value)
{
    queue_choice(m_individual_other_menu_1, QStringLiteral("other_menu_1"), value);
}

void zv_page_users::ic_other_menu_2_slot(int value)
{
    queue_choice(m_individual_other_menu_2, QStringLiteral("other_menu_2"), value);
}

// Shared by the combo boxes whose data need no further check. As an empty choice is never queued,
// these fields can be changed here but not cleared.
void zv_page_users::queue_choice(const zv_widget& field, const QString& tag, int index)
{
    // An index without data (an emptied combo) queues nothing.
    const QString choice = combo_value(field, index);
    if (!choice.isEmpty())
        individual_text_change(tag, choice);
}

void zv_page_users::ic_dob_slot(QDate date)
{
    // Dates are stored as eight digits without separators; an invalid date gives an empty text.
    individual_text_change(QStringLiteral("dob"), date.toString(QStringLiteral("yyyyMMdd")));
}

void zv_page_users::ic_regdate_slot(QDate date)
{
    individual_text_change(QStringLiteral("regdate"), date.toString(QStringLiteral("yyyyMMdd")));
}

// The changed cell does not matter: the value is built anew from all rows, because the record
// holds the addresses as one text.
void zv_page_users::ic_email_to_slot(int, int)
{
    QTableWidget* table = m_individual_email_results.m_text_list;
    if (!table)
        return;
    QString items;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString address = cell_text(table, row, 0);
        // Empty rows are skipped, so a blank line between two addresses leaves no trace in the
        // record.
        if (address.isEmpty())
            continue;
        // One refused address stops the whole list from being queued, so that a list lacking that
        // address is never saved as if it were complete.
        if (const QString refusal = station_refusal(m_spec, address); !refusal.isEmpty()) {
            emit msg_display(refusal);
            return;
        }
        items += QStringLiteral("<e>") + address + QStringLiteral("</e>");
    }
    individual_text_change(QStringLiteral("email_results_to"), items);
}

// The whole set of ticked groups is queued at each change, not the one that changed, so the last
// edit alone is enough to save.
void zv_page_users::ic_user_groups_slot(int, int)
{
    individual_text_change(QStringLiteral("user_groups"),
                           ticked_items(m_individual_user_groups, QStringLiteral("g")));
}

void zv_page_users::ic_linked_content_slot(int, int)
{
    individual_text_change(QStringLiteral("linked_content"),
                           ticked_items(m_individual_linked_content, QStringLiteral("c")));
}

// Unlike ticked_items, which leaves unticked rows out, this writes a 0 for them, so each right in
// the list has an explicit value, for example "<username_r>0</username_r>".
void zv_page_users::ic_privileges_slot(int, int)
{
    QTableWidget* table = m_individual_privileges.m_check_list;
    if (!table)
        return;
    // The whole rights text, hidden rows included: one element per row of the list.
    QString rights;
    for (int row = 0; row < table->rowCount(); ++row) {
        QTableWidgetItem* tick = table->item(row, 1);
        const QString key = cell_text(table, row, 0);
        if (!tick || key.isEmpty())
            continue;
        // Only a full tick gives 1; a partly ticked box counts as 0, whereas ticked_items would
        // include it.
        rights += QStringLiteral("<") + key + QStringLiteral(">") +
                  (tick->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0")) +
                  QStringLiteral("</") + key + QStringLiteral(">\n");
    }
    individual_text_change(QStringLiteral("edit_rs"), rights);
}

// ---- The record's commands ---------------------------------------------------------------------------

void zv_page_users::save_as_template_slot()
{
    if (m_individual_record.is_empty()) {
        emit msg_display(m_spec.get_string(QStringLiteral("no_selected_user_warning")));
        return;
    }
    const int type = int(m_individual_record.get_int(QStringLiteral("user_type"), 0));
    // A template holds no more than the viewer may give: types within reach only.
    if (type < user_candidate || type > user_super_user || m_user_type_titles.size() < 6 ||
        !within_reach(type))
        return;
    // Rights and result addresses belong to a template of any type. Extra time, groups and linked
    // content are put in front only for types up to learning manager.
    QStringList lines = {QStringLiteral("edit_rs"), QStringLiteral("email_results_to")};
    if (type <= user_learning_manager)
        lines = QStringList{QStringLiteral("extra_time"), QStringLiteral("user_groups"),
                            QStringLiteral("linked_content")} +
                lines;
    // The status in the template is always 1, whatever the status of the user it is made from.
    QString text = QStringLiteral("\n\t<status>1</status>\n\t<user_type>") + QString::number(type) +
                   QStringLiteral("</user_type>\n");
    for (const QString& tag : qAsConst(lines))
        text += QStringLiteral("\t<") + tag + QStringLiteral(">") + m_individual_record.get_string(tag) +
                QStringLiteral("</") + tag + QStringLiteral(">\n");
    // The settings hold templates by user type, so saving another one for the same type uses the
    // same key.
    const QString key = template_key(type);
    // The key is sent twice: in change_list as the name of what changes, and in change_data as the
    // element round the new content. The command is complete before the question is asked, so it
    // holds the record as it was when the button was pressed, even if the page changes while the
    // question is open.
    const QString command = QStringLiteral("<cmd>db_settings_change</cmd><change_list><tag>") + key +
                            QStringLiteral("</tag></change_list><change_data><") + key + QStringLiteral(">") +
                            text + QStringLiteral("</") + key + QStringLiteral("></change_data>");
    emit msg_display(QString());
    const auto answer = zv_modal::question(
        this, question_title(m_spec, m_connection_name),
        m_user_type_titles.at(type) + m_spec.get_string(QStringLiteral("creating_a_template_warning")),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::No)
        return;
    emit call_to_connection_signal(command, request_time_out_ms);
}

// An empty result means that the user has no usable address, which the caller tests for. The
// values come from the record, not from the fields, so edits that are still queued are not in it.
QString zv_page_users::email_block(const zv_string& record) const
{
    QString address = record.get_string(QStringLiteral("user_email_address"));
    if (!usable_email(address))
        address.clear();
    // The user name stands in when the stored address is missing or not usable, as many user names
    // may be addresses themselves.
    if (address.isEmpty() && usable_email(record.get_string(QStringLiteral("username"))))
        address = record.get_string(QStringLiteral("username"));
    if (address.isEmpty())
        return QString();
    auto element = [](const char* tag, const QString& value) {
        const QString name = QString::fromLatin1(tag);
        return QStringLiteral("<") + name + QStringLiteral(">") + value + QStringLiteral("</") + name +
               QStringLiteral(">");
    };
    auto stored = [&record](const char* tag) { return record.get_string(QString::fromLatin1(tag)); };
    return QStringLiteral("<user>") + element("user_email_address", address) +
           element("username", stored("username")) + element("password", stored("password")) +
           element("last_name", stored("last_name")) + element("first_name", stored("first_name")) +
           element("user_type", stored("user_type")) + QStringLiteral("</user>");
}

void zv_page_users::email_details_slot()
{
    if (m_individual_record.is_empty()) {
        emit msg_display(m_spec.get_string(QStringLiteral("no_selected_user_warning")));
        return;
    }
    // Tested before the question, so that nobody is asked to confirm an e-mail that has no address
    // to go to.
    if (email_block(m_individual_record).isEmpty()) {
        emit msg_display(m_spec.get_string(QStringLiteral("individual_email_fail")));
        return;
    }
    const auto answer = zv_modal::question(this, question_title(m_spec, m_connection_name),
                                           m_spec.get_string(QStringLiteral("individual_email_check")),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::No)
        return;
    // The question ran an event loop: the connection may have gone, and with it the shown user.
    const QString block = email_block(m_individual_record);
    // The block is built a second time from the record as it is now; one made before the question
    // could belong to a user who is no longer shown.
    if (block.isEmpty() || !m_db_users) {
        emit msg_display(m_spec.get_string(QStringLiteral("individual_email_not_sent")));
        return;
    }
    emit call_to_connection_signal(QStringLiteral("<cmd>email_user_details</cmd>") + block,
                                   request_time_out_ms);
    emit msg_display(m_spec.get_string(QStringLiteral("individual_email_success")));
}

void zv_page_users::show_change_history_slot()
{
    // The zvid is taken once, so the test and the request are about the same user.
    const QString zvid = m_individual_record.get_string(QStringLiteral("zvid"));
    if (zvid.isEmpty()) {
        emit msg_display(m_spec.get_string(QStringLiteral("no_selected_user_warning")));
        return;
    }
    // The waiting state is shown before the request goes out, so that it cannot overwrite an
    // answer.
    show_history_waiting(m_change_history, m_spec);
    emit call_to_connection_signal(QStringLiteral("<cmd>send_change_history</cmd><type>users</type><zvid>") +
                                       zvid + QStringLiteral("</zvid>"),
                                   history_time_out_ms);
}

void zv_page_users::show_activity_history_slot()
{
    const QString zvid = m_individual_record.get_string(QStringLiteral("zvid"));
    if (zvid.isEmpty()) {
        emit msg_display(m_spec.get_string(QStringLiteral("no_selected_user_warning")));
        return;
    }
    // Both histories use the same display, so asking for one replaces whatever the other has shown
    // there.
    show_history_waiting(m_change_history, m_spec);
    emit call_to_connection_signal(QStringLiteral("<cmd>send_user_activity</cmd><zvid>") + zvid +
                                       QStringLiteral("</zvid>"),
                                   history_time_out_ms);
}
