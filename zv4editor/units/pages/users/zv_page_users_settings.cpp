/*
 * Brings the users page into line with the current log-on and the station's settings. A new log-on
 * runs all of update_settings: rights and texts first, then the type menus and lists, then a
 * search, and last the changes kept from before. If only the settings text differs, apply_settings
 * runs alone and the lists and search stay as they are. read_lists turns the tables into menus,
 * m_content_records and m_users, using the rights and titles set earlier, so the order of these
 * steps matters.
 */
#include "zv_page_common.h"
#include "zv_page_users.h"

#include "zv_disabled_reason.h"
#include "zv_sparkle.h"
#include "zv_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QPushButton>
#include <QTableWidget>

using namespace zv_page_common;

namespace {

// With more user rows than this, a progress text is sent before the list is built.
constexpr int pulse_above_users = 1000;
// Upper bound on the colour settings read, colour_0 to colour_19; reading stops earlier at the
// first empty one.
constexpr int max_colours = 20;
// Both bounds are inclusive and are compared as whole yyyyMMddhhmmss numbers, from the start of
// 2000 to the first moment of 2100.
constexpr long long earliest_range = 20000101000000LL;
constexpr long long latest_range = 21000101000000LL;

// The order is significant: the key at position n names user type n + 1, so tutor_title belongs to
// type 2. The same keys also name the placeholders replaced in m_spec.
const QStringList title_keys = {QStringLiteral("user_title"), QStringLiteral("tutor_title"),
                                QStringLiteral("learning_manager_title"),
                                QStringLiteral("database_manager_title"), QStringLiteral("super_user_title")};

// One group of settings that a content record can take from another. The key is the tag that holds
// the lender's zvid, and copied lists the tags taken over together.
struct s_borrow
{
    const char* key;
    QStringList copied;
};

const QList<s_borrow>& borrow_keys()
{
    static const QList<s_borrow> keys = {
        {"availability_borrow", {QStringLiteral("availability")}},
        {"access_borrow",
         {QStringLiteral("guest_access"), QStringLiteral("candidate_access"), QStringLiteral("tutor_access"),
          QStringLiteral("learning_manager_access"), QStringLiteral("higher_access")}},
        {"advanced_borrow",
         {QStringLiteral("resume"), QStringLiteral("proxy"), QStringLiteral("valid_for_type"),
          QStringLiteral("valid_for"), QStringLiteral("valid_until"), QStringLiteral("valid_from")}},
        {"pass_categories_borrow", {QStringLiteral("pass_category")}},
        {"pass_rules_borrow", {QStringLiteral("pass_rules"), QStringLiteral("zvcats")}},
        {"options_and_buttons_borrow", {QStringLiteral("options_and_buttons")}}};
    return keys;
}

void add_choice(zv_widget& field, const QString& name, const QVariant& data)
{
    // Fields without a combo box are passed over, so callers can treat a whole set of fields
    // alike.
    if (field.m_combo_box)
        field.m_combo_box->addItem(name, data);
}

void empty_combo(zv_widget& field)
{
    if (field.m_combo_box)
        field.m_combo_box->clear();
}

// A stored range end as yyyyMMddhhmmss; the fallback when it is no date of this century.
QString range_text(const QString& stored, const QString& fallback, const char* what)
{
    // Missing digits are filled with zeros on the right: "20300131" becomes "20300131000000", the
    // start of that day. Empty text becomes fourteen zeros, which is a number but below the range,
    // so it gives the fallback without a warning.
    QString text = stored;
    while (text.size() < 14)
        text += QLatin1Char('0');
    bool number = false;
    const long long value = text.toLongLong(&number);
    // Only text that is not a number is logged. A number outside the range gives the fallback
    // silently, and the fallback is returned as passed in, without padding.
    if (!number)
        zv_string().log_event(sev_warning, QString::fromLatin1(what) + text, event_editor);
    if (!number || value < earliest_range || value > latest_range)
        return fallback;
    return text;
}

} // namespace

// Doubles as a test and a text: an empty result means the record shown can be edited. Read-only
// comes first, so it is the reason given even on the user's own record.
QString zv_page_users::shown_lock_reason() const
{
    if (m_read_only)
        return m_spec.get_string(QStringLiteral("read_only_field_tooltip"));
    const QString zvid = m_individual_record.get_string(QStringLiteral("zvid"));
    // The check for an empty zvid keeps a blank record from matching when the user's own zvid is
    // empty too.
    return !zvid.isEmpty() && zvid == m_my_details.zvid
               ? m_spec.get_string(QStringLiteral("own_record_field_tooltip"))
               : QString();
}

// The general save button is locked only by read-only mode. The three buttons of the single record
// are also locked while it is the user's own.
void zv_page_users::set_save_buttons()
{
    zv_set_disabled_with_reason(m_save_button, m_read_only,
                                m_spec.get_string(QStringLiteral("read_only_field_tooltip")));
    const QString reason = shown_lock_reason();
    for (QPushButton* button :
         {m_individual_save_button, m_individual_save_as_button, m_individual_email_button})
        zv_set_disabled_with_reason(button, !reason.isEmpty(), reason);
}

void zv_page_users::fill_type_combos()
{
    for (zv_widget* field : {&m_find_user_type, &m_individual_user_type, &m_global_edit_user_type})
        empty_combo(*field);
    // Only the search menu gets an entry for all types, and it gets it whatever the viewer's type.
    add_choice(m_find_user_type, m_spec.get_string(QStringLiteral("find_user_type_all_label")),
               QStringLiteral("-1"));
    QList<int> types;
    // Offers the viewer's own type and those below it, highest first; a learning manager gets 3, 2
    // and 1. A tutor is the exception and gets only type 1, not type 2.
    switch (m_my_details.user_type) {
    case user_super_user:
        types = {5, 4, 3, 2, 1};
        break;
    case user_database_manager:
        types = {4, 3, 2, 1};
        break;
    case user_learning_manager:
        types = {3, 2, 1};
        break;
    case user_tutor:
        types = {1};
        break;
    default:
        break;
    }
    for (zv_widget* field : {&m_find_user_type, &m_individual_user_type, &m_global_edit_user_type}) {
        for (int type : qAsConst(types)) {
            // The type number is the index into the titles, so m_user_type_titles must be filled
            // before this runs. A type without a title is left out instead of being read past the
            // end.
            if (type < m_user_type_titles.size())
                add_choice(*field, m_user_type_titles.at(type), QString::number(type));
        }
    }
}

void zv_page_users::update_settings(QString settings, e_user_type my_type, QString my_record, zv_table* users,
                                    zv_table* accounts, zv_table* usergroups, zv_table* content_records)
{
    // The view calls again at every connection update; the same log-on changes nothing, so that a
    // search is not run again and the View tab keeps its user.
    const QString log_on =
        zv_page_common::log_on_key(my_type, my_record, {users, accounts, usergroups, content_records});
    // While m_last_settings is still empty the full path runs, so the first call is not mistaken
    // for a repeat.
    if (log_on == m_last_log_on && !m_last_settings.isEmpty()) {
        // A settings change pushed by the station: no search, no question, the View tab stays.
        if (settings != m_last_settings)
            apply_settings(settings);
        return;
    }
    m_last_log_on = log_on;
    m_last_settings = settings;

    // The earlier value is kept and put back rather than set to false, so a call made while the
    // page is already filling does not end that state for its caller.
    const bool was_filling = m_filling;
    m_filling = true;
    if (m_sparkle)
        m_sparkle->stop();

    // The user's record and type have to be in place first, because apply_settings works out the
    // rights from them.
    m_my_record = zv_string(my_record);
    m_my_details.user_type = my_type;
    m_my_details.zvid = m_my_record.get_string(QStringLiteral("zvid"));
    apply_settings(settings);
    // Uses the m_read_only that apply_settings has just set. The cannot_create_users right does
    // not bind type 5, but read-only mode does.
    const bool no_creation =
        m_read_only || (right(m_my_record, QStringLiteral("cannot_create_users")) && my_type < 5);
    for (QWidget* control : {static_cast<QWidget*>(m_create_button), static_cast<QWidget*>(m_import_button),
                             static_cast<QWidget*>(m_create_table)})
        zv_set_disabled_with_reason(control, no_creation, creation_lock_reason());

    m_db_users = users;
    m_db_accounts = accounts;
    m_db_usergroups = usergroups;
    m_db_content_records = content_records;

    // The highest search display level: 1 for a tutor, 4 for a super user, and 3 for the two
    // manager types, or 4 with the global_edit right. Any other type leaves the level unchanged.
    if (my_type == user_tutor)
        m_max_find_display_level = 1;
    else if (my_type == user_learning_manager || my_type == user_database_manager)
        m_max_find_display_level = right(m_my_record, QStringLiteral("global_edit")) ? 4 : 3;
    else if (my_type == user_super_user)
        m_max_find_display_level = 4;

    take_viewer_levels(my_type);
    // Without an email_users entry the default of 2 applies, so the box is ticked. A level of 0
    // does not untick it; it is left as it was.
    if (m_display_levels.get_int(QStringLiteral("email_users"), 2) > 0 && m_create_email_users.m_check_box)
        m_create_email_users.m_check_box->setChecked(true);
    adjust_find_display();
    individual_hide_show();

    m_individual_activity_button->setVisible(my_type > 3);
    m_change_history.m_date_format = m_date_format_long_no_day;
    choose_first(m_global_edit_range);
    choose_first(m_global_edit_status);

    // The blank at index 0 makes the type number the index. The list has to be complete before
    // fill_type_combos and read_lists, which both take titles from it.
    m_user_type_titles = QStringList{QString()};
    for (const QString& key : title_keys)
        m_user_type_titles << m_settings.get_string(key);

    m_individual_save_as_button->setVisible(my_type > 3);
    m_individual_email_button->setVisible(my_type >= 2 && m_individual_display_level > 0);
    choose_first(m_find_status);
    fill_type_combos();

    read_lists();

    // Put back before the search, so that find_users_slot runs with the flag as the caller had it.
    m_filling = was_filling;
    find_users_slot();
    update_results_display();
    // After the search, which would otherwise ask about them at once.
    restore_kept_changes();
    take_back_kept_creation();
}

// Common to a new log-on and to settings pushed later. It refreshes formats, texts, rights and
// save buttons but does not read the lists again.
void zv_page_users::apply_settings(const QString& settings)
{
    m_last_settings = settings;
    m_settings = zv_string(settings);
    m_date_format_long_day = m_settings.get_string(QStringLiteral("date_format_long_day"));
    m_date_format_long_no_day = m_settings.get_string(QStringLiteral("date_format_long_no_day"));
    m_date_format_short = m_settings.get_string(QStringLiteral("date_format_short"));
    m_date_format_time_only = m_settings.get_string(QStringLiteral("date_format_time_only"));

    // Titles come from this station each time, not from the first station logged on to.
    m_spec = zv_string(m_original_spec);
    // Every "__tutor_title__" in the texts, for example, becomes the station's own word for a
    // tutor. Starting from the untouched spec matters, since a replaced placeholder could not be
    // found a second time.
    for (const QString& key : title_keys)
        m_spec.m_text.replace(QStringLiteral("__") + key + QStringLiteral("__"), m_settings.get_string(key));

    // Rights come after the settings they depend on, and the buttons last, because
    // set_save_buttons reads both m_read_only and the texts of m_spec.
    set_user_rights(m_my_details, m_my_details.user_type, m_my_record, m_settings);
    m_read_only = m_my_details.read_only;
    set_save_buttons();
}

// Rebuilds the menus and cached lists from the tables set by update_settings. A null table simply
// leaves its lists empty, apart from fixed menu entries.
void zv_page_users::read_lists()
{
    // A listing still being made holds positions in the lists read here.
    stop_listing();
    const int my_type = m_my_details.user_type;
    const QString own = m_my_record.get_string(QStringLiteral("account_id"));

    // User groups, by name then zvid.
    QStringList group_keys;
    if (m_db_usergroups) {
        for (qint64 row = 0; row < m_db_usergroups->m_row_count; ++row) {
            const zv_string record(m_db_usergroups->get_record_at(row));
            const QString zvid = record.get_string(QStringLiteral("zvid"));
            if (zvid.isEmpty() ||
                !visible_to(my_type, m_my_record, record.get_string(QStringLiteral("account_id"))))
                continue;
            // Sorting plain strings does the ordering: the opening tag is the same in each, so the
            // name decides, by character code and with case. The zvid comes along to separate
            // equal names and to serve as the menu data.
            group_keys << QStringLiteral("<ug_name>") + record.get_string(QStringLiteral("name")) +
                              QStringLiteral("</ug_name><zvid>") + zvid + QStringLiteral("</zvid>");
        }
    }
    std::sort(group_keys.begin(), group_keys.end());
    empty_combo(m_find_user_group);
    empty_combo(m_global_edit_user_groups);
    // The search menu alone starts with two entries that stand for no particular group: one with
    // an invalid QVariant, one with a marker text. The global edit menu lists real groups only.
    add_choice(m_find_user_group, m_spec.get_string(QStringLiteral("find_user_groups_dnm")), QVariant());
    add_choice(m_find_user_group, m_spec.get_string(QStringLiteral("find_user_groups_uwbng")),
               QStringLiteral("zv_no_user_group"));
    for (const QString& key : qAsConst(group_keys)) {
        const zv_string entry(key);
        for (zv_widget* field : {&m_find_user_group, &m_global_edit_user_groups})
            add_choice(*field, entry.get_string(QStringLiteral("ug_name")),
                       entry.get_string(QStringLiteral("zvid")));
    }

    // Accounts: special ones first (a leading blank sorts before any name), then by name.
    m_account_names.clear();
    QStringList account_keys;
    if (m_db_accounts) {
        for (qint64 row = 0; row < m_db_accounts->m_row_count; ++row) {
            const zv_string record(m_db_accounts->get_record_at(row));
            const QString zvid = record.get_string(QStringLiteral("zvid"));
            // Below type 4 a user sees only their own account, and no account at all if their
            // record names none.
            if (zvid.isEmpty() || (my_type < 4 && (own.isEmpty() || zvid != own)))
                continue;
            const QString name = record.get_string(QStringLiteral("name"));
            m_account_names.insert(zvid, name);
            const QString blank =
                record.get_int(QStringLiteral("special"), 0) == 1 ? QStringLiteral(" ") : QString();
            account_keys << QStringLiteral("<a_name>") + blank + name + QStringLiteral("</a_name><zvid>") +
                                zvid + QStringLiteral("</zvid>");
        }
    }
    std::sort(account_keys.begin(), account_keys.end());
    for (zv_widget* field :
         {&m_find_accounts, &m_global_edit_accounts, &m_individual_accounts, &m_create_account_menu})
        empty_combo(*field);
    for (const QString& key : qAsConst(account_keys)) {
        const zv_string entry(key);
        const QString zvid = entry.get_string(QStringLiteral("zvid"));
        // The name is taken from m_account_names, not from the sort entry, so the leading blank
        // given to special accounts never shows.
        const QString name = m_account_names.value(zvid);
        add_choice(m_find_accounts, name, zvid);
        // any_account can be searched for but is not offered where a user is created or edited.
        if (zvid == any_account)
            continue;
        for (zv_widget* field : {&m_create_account_menu, &m_individual_accounts, &m_global_edit_accounts})
            add_choice(*field, name, zvid);
    }
    if (my_type < 4) {
        for (zv_widget* field :
             {&m_find_accounts, &m_global_edit_accounts, &m_individual_accounts, &m_create_account_menu})
            choose_first(*field);
    } else if (QComboBox* accounts = m_create_account_menu.m_combo_box) {
        // Chosen on purpose where there is a choice; the only account needs no choosing.
        accounts->setCurrentIndex(accounts->count() == 1 ? 0 : -1);
    }

    // Content records, by sort order and name, with the settings they borrow from lenders.
    QStringList content_keys;
    if (m_db_content_records) {
        content_keys.reserve(int(m_db_content_records->m_row_count));
        for (qint64 row = 0; row < m_db_content_records->m_row_count; ++row) {
            const zv_string record(m_db_content_records->get_record_at(row));
            if (record.get_string(QStringLiteral("zvid")).isEmpty() ||
                !visible_to(my_type, m_my_record, record.get_string(QStringLiteral("account_id"))))
                continue;
            QString order = record.get_string(QStringLiteral("sort_order"));
            if (order.isEmpty())
                order = QStringLiteral("050");
            // The order is padded so that it sorts correctly as text: "7" becomes "007" and comes
            // before the default "050", which "7" would not. Character 0x1f marks where the sort
            // key ends and the full record begins.
            content_keys << order.rightJustified(3, QLatin1Char('0')) +
                                record.get_string(QStringLiteral("name")) + QChar(0x1f) + record.m_text;
        }
    }
    std::sort(content_keys.begin(), content_keys.end());
    m_content_records.clear();
    m_content_records.reserve(content_keys.size());
    // Everything up to the first 0x1f is dropped, leaving the record text as it was in the table.
    for (const QString& key : qAsConst(content_keys))
        m_content_records.append(
            content_details_from_record(zv_string(key.mid(key.indexOf(QChar(0x1f)) + 1))));

    // Maps a lender's zvid to its position in m_content_records, so the list must not be reordered
    // or resized until the borrowing is done. For a repeated zvid the first lender is kept.
    QHash<QString, int> lenders;
    auto lends = [](const s_content_record_details& content) {
        return content.c_type >= 1 && content.c_type <= 3 &&
               content.record.get_int(QStringLiteral("lend_settings"), 0) == 1;
    };
    for (int i = 0; i < m_content_records.size(); ++i) {
        if (lends(m_content_records.at(i)) && !lenders.contains(m_content_records.at(i).zvid))
            lenders.insert(m_content_records.at(i).zvid, i);
    }
    for (s_content_record_details& borrower : m_content_records) {
        // A record that lends does not borrow. Lenders therefore stay unchanged during this loop,
        // and the result does not depend on the order of the records.
        if (borrower.c_type < 1 || borrower.c_type > 3 || lends(borrower))
            continue;
        for (const s_borrow& borrow : borrow_keys()) {
            const QString lender = borrower.record.get_string(QString::fromLatin1(borrow.key));
            // An entry shorter than four characters counts as no lender. If the named record is
            // absent or does not lend, the borrower keeps its own values.
            if (lender.size() < 4 || !lenders.contains(lender))
                continue;
            const zv_string& source = m_content_records.at(lenders.value(lender)).record;
            // The whole group is taken over, replacing the borrower's own values. This changes
            // only the copy held on the page, not the table.
            for (const QString& key : borrow.copied)
                borrower.record.set(key, source.get_string(key));
        }
    }

    QStringList linked_keys;
    // Runs after the borrowing, so that the text searched is the one with the borrowed settings in
    // it.
    for (const s_content_record_details& content : qAsConst(m_content_records)) {
        if (content.record.m_text.contains(
                QStringLiteral("<available>see_individual_membership</available>")))
            linked_keys << QStringLiteral("<c_name>") + content.name + QStringLiteral("</c_name><zvid>") +
                               content.zvid + QStringLiteral("</zvid>");
    }
    std::sort(linked_keys.begin(), linked_keys.end());
    empty_combo(m_find_linked_content);
    empty_combo(m_global_edit_linked_content);
    add_choice(m_find_linked_content, m_spec.get_string(QStringLiteral("find_linked_content_dnm")),
               QVariant());
    for (const QString& key : qAsConst(linked_keys)) {
        const zv_string entry(key);
        for (zv_widget* field : {&m_find_linked_content, &m_global_edit_linked_content})
            add_choice(*field, entry.get_string(QStringLiteral("c_name")),
                       entry.get_string(QStringLiteral("zvid")));
    }

    // The users list: one entry per table row, blank rows included, so that row and entry agree.
    m_users.clear();
    if (m_db_users) {
        if (m_db_users->m_row_count > pulse_above_users)
            emit text_pulse(m_spec.get_string(QStringLiteral("preparing_user_table")));
        m_users.reserve(int(m_db_users->m_row_count));
        for (qint64 row = 0; row < m_db_users->m_row_count; ++row)
            m_users.append(user_details_from_record(zv_string(m_db_users->get_record_at(row))));
    }
    m_user_index.clear();
    for (int i = 0; i < m_users.size(); ++i) {
        // Positions here are also table rows, since m_users keeps blank rows. Blank zvids are left
        // out, and the first row wins when a zvid occurs twice.
        if (!m_users.at(i).zvid.isEmpty() && !m_user_index.contains(m_users.at(i).zvid))
            m_user_index.insert(m_users.at(i).zvid, i);
    }

    // Only a creation table with a single row and nothing yet in column 6 gets the default title,
    // that of type 1, so a type already there is not overwritten. The cell is enabled but neither
    // editable nor selectable, and setItem passes its ownership to the table.
    if (m_create_table && m_create_table->rowCount() == 1 && !m_create_table->item(0, 6)) {
        auto* type =
            new QTableWidgetItem(m_user_type_titles.size() > 1 ? m_user_type_titles.at(1) : QString());
        type->setFlags(Qt::ItemIsEnabled);
        type->setTextAlignment(Qt::AlignCenter);
        m_create_table->setItem(0, 6, type);
    }

    // Results display settings and colours.
    m_results_display_type.set(QStringLiteral("results_display_type"),
                               m_settings.get_string(QStringLiteral("results_display_type")));
    const QString end =
        range_text(m_settings.get_string(QStringLiteral("results_display_end_range")),
                   QStringLiteral("21000101"), "end_range_str date failed to convert to number ");
    QString start;
    const long long relative = m_settings.get_int(QStringLiteral("results_display_start_range_relative"), 0);
    // A relative start of 1 to 999 days takes precedence over the stored date: 30 means midnight
    // at the start of the day 30 days ago. Zero, a missing entry or any other number falls back to
    // the stored start.
    if (relative >= 1 && relative <= 999)
        start = QDate::currentDate().addDays(-relative).toString(QStringLiteral("yyyyMMdd")) +
                QStringLiteral("000000");
    else
        start = range_text(m_settings.get_string(QStringLiteral("results_display_start_range")),
                           QStringLiteral("20000101"), "start_range_str date failed to convert to number ");
    m_results_start_date.set(QStringLiteral("results_start_date"), start);
    m_results_end_date.set(QStringLiteral("results_end_date"), end);
    m_results_display_cancelled.set(
        QStringLiteral("results_display_cancelled"),
        m_settings.get_string(QStringLiteral("results_display_show_cancelled_results")));
    for (zv_widget* field : {&m_results_display_type, &m_results_shortcut, &m_results_start_date,
                             &m_results_end_date, &m_results_display_cancelled})
        field->hide(true);
    for (int n = 0; n < max_colours; ++n) {
        const zv_string colour(m_settings.get_string(QStringLiteral("colour_") + QString::number(n)));
        if (colour.m_text.isEmpty())
            break;
        const QString value = colour.get_string(QStringLiteral("value"));
        // Each colour can be found by its label or by its number. The category bars of a result
        // panel look up "grey" this way.
        m_colours.insert(colour.get_string(QStringLiteral("label")), value);
        m_colours.insert(QStringLiteral("colour_") + QString::number(n), value);
    }
}
