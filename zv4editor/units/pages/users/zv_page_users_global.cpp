// The Find tab's global edit row: one change queued for many found users at once (groups, type, status,
// account, linked content, extra time and single rights), then one save; and the two operations that
// change nothing, e-mailing the users' details and exporting the chosen rows.
#include "zv_page_common.h"
#include "zv_page_users.h"

#include "zv_modal.h"
#include "zv_sparkle.h"
#include "zv_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTableWidget>

using namespace zv_page_common;

namespace {

// Number of users handled before control goes back to the event loop. A larger slice makes the run
// shorter but the window slower to respond.
constexpr int global_slice_users = 250;
constexpr int email_time_out_ms = 20000;

// The flag of each rights operation.
const QHash<QString, QString>& rights_operations()
{
    // The keys are the operations held by the choice of what to edit, and the values are paths
    // into the user record, the dot leading into edit_rs. Being in this table is also what sends
    // an operation to global_rights_step instead of global_record_step.
    static const QHash<QString, QString> flags = {
        {QStringLiteral("set_read_only"), QStringLiteral("edit_rs.read_only")},
        {QStringLiteral("set_view_change_history"), QStringLiteral("edit_rs.view_change_history")},
        {QStringLiteral("set_global_edit"), QStringLiteral("edit_rs.global_edit")},
        {QStringLiteral("set_can_act_as_proxy"), QStringLiteral("edit_rs.can_act_as_proxy")},
        {QStringLiteral("set_create_users"), QStringLiteral("edit_rs.connect_create_users")},
        {QStringLiteral("set_user_type_er"), QStringLiteral("edit_rs.user_type_r")},
        {QStringLiteral("set_username_er"), QStringLiteral("edit_rs.username_r")},
        {QStringLiteral("set_password_er"), QStringLiteral("edit_rs.user_password_r")},
        {QStringLiteral("set_status_er"), QStringLiteral("edit_rs.user_status_r")},
        {QStringLiteral("set_user_groups_er"), QStringLiteral("edit_rs.user_groups_r")},
        {QStringLiteral("set_user_details_er"), QStringLiteral("edit_rs.user_details_r")},
        {QStringLiteral("set_cannot_edit_user_groups"), QStringLiteral("edit_rs.cannot_edit_user_groups")},
        {QStringLiteral("set_cannot_edit_content"), QStringLiteral("edit_rs.cannot_edit_content")}};
    return flags;
}

// A list value as its items: a bare identifier (as older records hold one group) becomes one item.
QString as_items(const QString& value, const char* element)
{
    const QString trimmed = value.trimmed();
    // Empty text and text that already begins with a tag are returned as they are. A bare abc with
    // element g becomes <g>abc</g>, so that another item can be appended and whole items can be
    // searched for.
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('<')))
        return value;
    const QString name = QString::fromLatin1(element);
    return QLatin1Char('<') + name + QLatin1Char('>') + trimmed + QStringLiteral("</") + name +
           QLatin1Char('>');
}

// The value control that each record operation reads.
enum e_global_value
{
    // Stands for an operation that reads no control, such as the export or the e-mail.
    value_none,
    value_groups,
    value_type,
    value_status,
    value_account,
    value_content,
    value_extra_time,
    value_yes_no
};

// Used both to show the right control and to read it, so the control on show is the one whose
// value is applied. A new record operation needs an entry here as well as a branch in
// global_record_step.
e_global_value value_of(const QString& operation)
{
    static const QHash<QString, e_global_value> values = {
        {QStringLiteral("add_to_usergroup"), value_groups},
        {QStringLiteral("remove_from_usergroup"), value_groups},
        {QStringLiteral("set_user_type"), value_type},
        {QStringLiteral("set_status"), value_status},
        {QStringLiteral("set_account"), value_account},
        {QStringLiteral("add_linked_content"), value_content},
        {QStringLiteral("remove_linked_content"), value_content},
        {QStringLiteral("set_extra_time"), value_extra_time},
        {QStringLiteral("set_user_groups_edit_er"), value_yes_no}};
    if (rights_operations().contains(operation))
        return value_yes_no;
    return values.value(operation, value_none);
}

// The tags around the identifier make the match a whole one: account 1 is not found in <a>12</a>.
// A user without an account qualifies only when the list is the item for any account.
bool qualifies_by_account(const QString& account_list, const QString& account_id)
{
    return account_list == any_account_item ||
           (!account_id.isEmpty() &&
            account_list.contains(QStringLiteral("<a>") + account_id + QStringLiteral("</a>")));
}

} // namespace

// Hides every value control first and then shows the one that the chosen operation reads, so at
// most one is on show. Without an operation the controls stay as they are.
void zv_page_users::global_edit_what_change(int)
{
    const QString operation = combo_data(m_global_edit_what);
    if (!m_global_edit_what.m_combo_box || operation.isEmpty())
        return;
    const QHash<int, zv_widget*> controls = {
        {value_groups, &m_global_edit_user_groups},    {value_yes_no, &m_global_edit_yes_no},
        {value_account, &m_global_edit_accounts},      {value_status, &m_global_edit_status},
        {value_type, &m_global_edit_user_type},        {value_extra_time, &m_global_edit_extra_time},
        {value_content, &m_global_edit_linked_content}};
    for (zv_widget* control : controls)
        control->hide_and_disable();
    // An operation with value_none is not among the controls, so the lookup gives null and nothing
    // is shown.
    if (zv_widget* shown = controls.value(value_of(operation)))
        shown->show_and_enable();
}

// Reads the operation, collects the users and then takes one of three ways: export, e-mail or
// change. The first two leave before the general question and the read-only test, as they alter no
// record. A change is asked about, prepared as a step function and run over the users in slices,
// ending in global_edit_done.
void zv_page_users::global_edit_button_slot(bool)
{
    QString operation;
    bool selected = false;
    if (!read_global_edit(&operation, &selected))
        return;
    if (m_sparkle)
        m_sparkle->stop();
    // The targets are fixed here as zvids, so the later slices do not depend on the rows of the
    // table.
    const QStringList chosen = global_edit_targets(selected);
    if (!have_global_targets(chosen, selected, QStringLiteral("users")))
        return;
    if (operation == QLatin1String("export_list_as_text")) {
        global_export(selected);
        return;
    }
    if (operation == QLatin1String("send_details_by_email")) {
        global_email(chosen);
        return;
    }
    if (!confirm_global_targets(int(chosen.size()), QStringLiteral("users")))
        return;
    // The question ran an event loop: the page may have been cleared meanwhile.
    if (!m_db_users || m_read_only)
        return;

    // Set by global_record_step when the chosen value cannot be used. An empty step stops the run
    // just the same.
    bool ended = false;
    // The controls are read once, while the step is built. The window stays live during the run,
    // and a control changed meanwhile has no effect on the users still to come.
    const global_step step = rights_operations().contains(operation) ? global_rights_step(operation)
                                                                     : global_record_step(operation, ended);
    if (ended || !step)
        return;
    // Thousands of users are gone over in slices, the window live and the count on the message line.
    struct s_pass
    {
        QStringList chosen;
        int affected = 0;
        bool refused = false;
    };
    // The slices run on after this slot has returned, so the counts and the list live in shared
    // memory held by the functions below.
    auto pass = std::make_shared<s_pass>();
    pass->chosen = chosen;
    // One run object serves all global edits of the page and is owned by it.
    if (!m_global_run) {
        m_global_run = new zv_row_run(this);
        m_global_run->m_slice_rows = global_slice_users;
    }
    m_global_run->start([pass] { return int(pass->chosen.size()); },
                        {m_global_edit_button.m_push_button, m_found_table, m_save_button},
                        [this, pass, step](int row) {
                            // Tested again for each user, because the database may be dropped
                            // between two slices and the steps use m_db_users without a test of
                            // their own.
                            if (m_db_users)
                                pass->affected += step(pass->chosen.at(row), pass->refused);
                        },
                        [this](int done, int rows) {
                            emit msg_display(m_spec.get_string(QStringLiteral("global_edit_progress_message"))
                                                 .replace(QStringLiteral("__done__"), QString::number(done))
                                                 .replace(QStringLiteral("__rows__"), QString::number(rows)));
                        },
                        [this, pass] { global_edit_done(pass->affected, pass->refused); });
}

// Runs after the last slice. The affected count is the number of users for whom a change was
// queued, and refused tells that at least one user was passed over because of the type rule.
void zv_page_users::global_edit_done(int affected, bool refused)
{
    // The page may have been cleared or made read-only while the slices ran.
    if (!m_db_users || m_read_only)
        return;
    const QString warnings =
        refused ? m_spec.get_string(QStringLiteral("incompatible_user_type_warning")) + QStringLiteral("\n\n")
                : QString();
    if (affected == 0) {
        emit msg_display(warnings + m_spec.get_string(QStringLiteral("global_edit_none_affected_warning")));
        return;
    }
    // Clears the last progress line before the question appears.
    emit msg_display(QString());
    // Declining skips the save but takes nothing back: the changes were queued during the run and
    // are not removed here.
    if (!zv_page_common::confirm_count(this, m_spec, m_connection_name, affected,
                                       QStringLiteral("global_edit_save_warning"))) {
        emit msg_display(warnings);
        return;
    }
    // The number in flight is taken before and after the save, and the difference is what this
    // save sent: 3 before and 10 after gives 7. The message holds the result at 0 or above, in
    // case the queue shrank in between.
    const int sent = int(m_save_queue->in_flight().size());
    check_for_save(false);
    // The last line says how many were changed and how many of them went to the station.
    const int sending = int(m_save_queue->in_flight().size()) - sent;
    emit msg_display(warnings + m_spec.get_string(QStringLiteral("global_edit_done_message"))
                                    .replace(QStringLiteral("__changed__"), QString::number(affected))
                                    .replace(QStringLiteral("__sent__"), QString::number(qMax(0, sending))));
}

// Reads the value once and returns a function that applies the operation to one user. Whatever
// depends on the group, the content or the new type is settled here, before any user is touched,
// so an unusable value stops the whole edit instead of failing user by user.
zv_page_users::global_step zv_page_users::global_record_step(const QString& operation, bool& ended)
{
    QString value;
    switch (value_of(operation)) {
    case value_groups:
        value = combo_data(m_global_edit_user_groups);
        break;
    case value_type:
        value = combo_data(m_global_edit_user_type);
        break;
    case value_status:
        value = combo_data(m_global_edit_status);
        break;
    case value_account:
        value = combo_data(m_global_edit_accounts);
        break;
    case value_content:
        value = combo_data(m_global_edit_linked_content);
        break;
    case value_extra_time:
        // A spin box always gives a number as text, so an extra time of 0 is a real value and
        // passes the empty test below.
        value = m_global_edit_extra_time.m_spin_box
                    ? QString::number(m_global_edit_extra_time.m_spin_box->value())
                    : QString();
        break;
    default:
        return {};
    }
    // Nothing chosen in the control ends the edit. Otherwise an empty value could be queued for
    // every target.
    if (value.isEmpty()) {
        ended = true;
        return {};
    }

    QString account_list;
    if (operation == QLatin1String("add_to_usergroup")) {
        // The group's own record supplies the list of accounts it serves, so a group whose record
        // cannot be found ends the edit.
        const zv_string group(m_db_usergroups ? m_db_usergroups->get_record(value) : QString());
        if (group.is_empty()) {
            ended = true;
            return 0;
        }
        account_list = group.get_string(QStringLiteral("account_id"));
    }
    zv_string content;
    if (operation == QLatin1String("add_linked_content")) {
        // The record is kept in a local variable that the step then holds as a copy, so the search
        // through the content records is made once and not for every user.
        for (const s_content_record_details& entry : qAsConst(m_content_records)) {
            if (entry.zvid == value) {
                content = entry.record;
                break;
            }
        }
        if (content.is_empty()) {
            ended = true;
            return 0;
        }
        account_list = content.get_string(QStringLiteral("account_id"));
    }
    bool type_ok = false;
    const int new_type = operation == QLatin1String("set_user_type") ? value.toShort(&type_ok, 10) : 0;
    // The new type must itself be within the viewer's reach, just as the present type of each user
    // must be later on.
    if (operation == QLatin1String("set_user_type") && (!type_ok || !within_reach(new_type))) {
        ended = true;
        return {};
    }
    // The value is wrapped in its tags so that only whole items match: <g>1</g> is not found
    // inside <g>12</g>.
    const QString group_item = QStringLiteral("<g>") + value + QStringLiteral("</g>");
    const QString content_item = QStringLiteral("<c>") + value + QStringLiteral("</c>");
    // Indexed by user type: 1, 2 and 3 have an entry, and the empty one at 0 only keeps the
    // positions in line.
    static const QStringList availability = {QString(), QStringLiteral("candidate_access.available"),
                                             QStringLiteral("tutor_access.available"),
                                             QStringLiteral("learning_manager_access.available")};

    // Everything prepared above is captured by value, since this function outlives the method. It
    // returns 1 when a change was queued and 0 otherwise, and the caller adds these up.
    return [=](const QString& zvid, bool& refused) {
        const zv_string user(m_db_users->get_record(zvid));
        const int type = int(user.get_int(QStringLiteral("user_type"), 0));
        // Only users within the viewer's reach, never the viewer's own record.
        if (user.is_empty() || zvid == m_my_details.zvid || !within_reach(type))
            return 0;
        const QString account = user.get_string(QStringLiteral("account_id"));
        QString tag;
        QString changed;
        if (operation == QLatin1String("add_to_usergroup")) {
            const QString groups = as_items(user.get_string(QStringLiteral("user_groups")), "g");
            // A group is added only when it serves the user's account and the user is not yet in
            // it, so repeating the operation makes no duplicates.
            if (qualifies_by_account(account_list, account) && !groups.contains(group_item)) {
                tag = QStringLiteral("user_groups");
                changed = groups + group_item;
            }
        } else if (operation == QLatin1String("remove_from_usergroup")) {
            QString groups = as_items(user.get_string(QStringLiteral("user_groups")), "g");
            if (groups.contains(group_item)) {
                tag = QStringLiteral("user_groups");
                // Takes out every occurrence of the item: <g>a</g><g>b</g> without a leaves
                // <g>b</g>.
                changed = groups.remove(group_item);
            }
        } else if (operation == QLatin1String("set_user_type")) {
            if (user.get_string(QStringLiteral("user_type")) != value) {
                // The old and new types must lie on the same side of 4: 1 to 3 passes, 3 to 4 does
                // not. Unlike user_type_edit, this applies to a super user too. A refusal skips
                // the user, and the run goes on.
                if ((new_type >= 4) == (type >= 4)) {
                    tag = QStringLiteral("user_type");
                    changed = value;
                } else {
                    refused = true;
                }
            }
        } else if (operation == QLatin1String("set_status")) {
            if (user.get_string(QStringLiteral("status")) != value) {
                tag = QStringLiteral("status");
                changed = value;
            }
        } else if (operation == QLatin1String("set_account")) {
            if (account != value) {
                tag = QStringLiteral("account_id");
                changed = value;
            }
        } else if (operation == QLatin1String("add_linked_content")) {
            const QString linked = as_items(user.get_string(QStringLiteral("linked_content")), "c");
            // The range test on the type must stand before the lookup in availability, which has
            // no entry beyond 3. Content is linked only where its access setting for that type of
            // user goes by individual membership.
            if (qualifies_by_account(account_list, account) && type >= 1 && type <= 3 &&
                content.get_string(availability.at(type)) == QLatin1String("see_individual_membership") &&
                !linked.contains(content_item)) {
                tag = QStringLiteral("linked_content");
                changed = linked + content_item;
            }
        } else if (operation == QLatin1String("remove_linked_content")) {
            QString linked = as_items(user.get_string(QStringLiteral("linked_content")), "c");
            if (linked.contains(content_item)) {
                tag = QStringLiteral("linked_content");
                changed = linked.remove(content_item);
            }
        } else if (operation == QLatin1String("set_extra_time")) {
            if (user.get_string(QStringLiteral("extra_time")) != value) {
                tag = QStringLiteral("extra_time");
                changed = value;
            }
        }
        // The tag and not the value tells whether there is a change, because the new value may
        // rightly be empty: taking a user out of their last group leaves no items, and that still
        // has to be queued.
        if (tag.isEmpty())
            return 0;
        add_change_to_queue(zvid, tag, changed);
        return 1;
    };
}

// Builds a step that sets one right to the same value for each user. It leaves the refused flag
// alone, so users it passes over cause no warning.
zv_page_users::global_step zv_page_users::global_rights_step(const QString& operation)
{
    const QString flag = rights_operations().value(operation);
    // Anything other than a fully checked box, including a missing one, gives 0.
    const QString value =
        m_global_edit_yes_no.m_check_box && m_global_edit_yes_no.m_check_box->checkState() == Qt::Checked
            ? QStringLiteral("1")
            : QStringLiteral("0");
    // Needed for the rule below, which is stricter than reach alone: a viewer below super user
    // cannot change the rights of someone of their own type, even where that user is within reach.
    const int my_type = m_my_details.user_type;
    return [=](const QString& zvid, bool&) {
        const zv_string user(m_db_users->get_record(zvid));
        const int type = int(user.get_int(QStringLiteral("user_type"), 0));
        // Rights go only to users below the viewer (anyone but oneself for a super user).
        if (user.is_empty() || zvid == m_my_details.zvid || !within_reach(type) ||
            (my_type < user_super_user && type >= my_type))
            return 0;
        // Users who already have this value are not counted, so the total in the closing message
        // covers real changes only.
        if (user.get_string(flag) == value)
            return 0;
        add_change_to_queue(zvid, flag, value);
        return 1;
    };
}

// Gathers the details of all targets into one command and sends it once. The question is asked
// here, because global_edit_button_slot comes this way before its own question. Unlike the record
// steps, this does not leave out the viewer's own record.
void zv_page_users::global_email(const QStringList& chosen)
{
    QString command = QStringLiteral("<cmd>email_user_details</cmd>");
    int count = 0;
    for (const QString& zvid : chosen) {
        // Without a database the record is empty, so the user is skipped and the method ends with
        // the warning that nobody was affected.
        const zv_string user(m_db_users ? m_db_users->get_record(zvid) : QString());
        if (user.is_empty() || !within_reach(int(user.get_int(QStringLiteral("user_type"), 0))))
            continue;
        const QString block = email_block(user);
        // Users for whom no block can be made are not counted, so the question may name fewer
        // users than were chosen.
        if (block.isEmpty())
            continue;
        command += block;
        ++count;
    }
    if (count == 0) {
        emit msg_display(m_spec.get_string(QStringLiteral("global_edit_none_affected_warning")));
        return;
    }
    emit msg_display(QString());
    if (zv_modal::question(this, question_title(m_spec, m_connection_name),
                           QString::number(count) + QStringLiteral(" ") +
                               m_spec.get_string(QStringLiteral("email_send_warning")),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::No)
        return;
    // The command leaves through a signal and not through the save queue, since it changes no
    // record. The time-out is 20 seconds.
    emit call_to_connection_signal(command, email_time_out_ms);
}

void zv_page_users::global_export(bool selected)
{
    // Positive numbers are columns of the found table. The negative ones are not, and their text
    // comes from the function: -2 gives the e-mail address, while -1, standing between username
    // and type where the table has its password column, gives empty text.
    export_found_rows(
        selected, {2, 3, 4, -1, 6, -2}, users_export_columns, [this](const QString& zvid, int column) {
            // No password is ever written; the address comes from the stored record.
            if (column != -2 || !m_db_users)
                return QString();
            return zv_string(m_db_users->get_record(zvid)).get_string(QStringLiteral("user_email_address"));
        });
}
