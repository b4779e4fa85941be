/*
 * Takes over a log-on or changed settings and rebuilds what the page offers: accounts, groups and
 * linkable content, each cut down to what the viewer may see. The order in update_settings
 * matters, because rights are needed before filtering and account names before the group rows are
 * built. Changed settings under the same log-on refresh only the settings and the texts. The lock
 * methods turn the viewer's rights into disabled controls with a reason, for the page as a whole
 * or for the shown group.
 */
#include "zv_page_common.h"
#include "zv_page_user_groups.h"

#include "zv_disabled_reason.h"
#include "zv_table.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

using namespace zv_page_common;

namespace {

constexpr int pulse_above_groups = 1000;

// Each key serves twice: as the name of a setting and, between double underscores, as the
// placeholder in the page's texts.
const QStringList title_keys = {QStringLiteral("guest_title"), QStringLiteral("user_title"),
                                QStringLiteral("tutor_title"), QStringLiteral("learning_manager_title")};

// The record is a working copy: update_settings overwrites its access tags with borrowed ones, and
// the table stays as it is.
struct s_content_entry
{
    QString zvid;
    zv_string record;
};

// One of the three access settings is enough for the content to be offered as a link.
bool offers_membership(const zv_string& record)
{
    static const QString membership = QStringLiteral("see_usergroup_membership");
    return record.get_string(QStringLiteral("candidate_access.available")) == membership ||
           record.get_string(QStringLiteral("tutor_access.available")) == membership ||
           record.get_string(QStringLiteral("learning_manager_access.available")) == membership;
}

// The identifier goes into the item data, so two records with the same name stay distinct choices.
// A field without a combo is passed over.
void add_choice(zv_widget& field, const QString& name, const QString& zvid)
{
    if (field.m_combo_box)
        field.m_combo_box->addItem(name, zvid);
}

} // namespace

// Turns the stored list into one short text: an empty list gives the label for no accounts,
// "<a>4</a><a>9</a>" the label for several, and "<a>4</a>" is stripped to 4 and looked up. An
// identifier not in m_account_names gives an empty text.
QString zv_page_user_groups::account_text(const QString& account_id) const
{
    const int items = account_id.count(QStringLiteral("<a>"));
    if (items == 0)
        return m_spec.get_string(QStringLiteral("no_accounts_label"));
    if (items > 1)
        return m_spec.get_string(QStringLiteral("multiple_accounts_label"));
    QString zvid = account_id;
    zvid.remove(QStringLiteral("<a>"));
    zvid.remove(QStringLiteral("</a>"));
    return m_account_names.value(zvid);
}

// Relies on m_account_names being filled, which is why update_settings reads the accounts before
// the groups.
s_usergroup_details zv_page_user_groups::group_from_record(const zv_string& record) const
{
    s_usergroup_details group = usergroup_details_from_record(record);
    group.account_text = account_text(group.account_id);
    return group;
}

// Applies the page-wide lock to all five controls. The account of the shown group plays no part
// here; set_save_buttons and display_individual_group look at that for the individual button.
void zv_page_user_groups::set_edit_controls()
{
    const bool locked =
        page_locked(m_read_only, m_my_type, m_my_record, QStringLiteral("cannot_edit_user_groups"));
    for (QWidget* control : {static_cast<QWidget*>(m_create_button), static_cast<QWidget*>(m_import_button),
                             static_cast<QWidget*>(m_create_table), static_cast<QWidget*>(m_save_button),
                             static_cast<QWidget*>(m_individual_save_button)})
        zv_set_disabled_with_reason(control, locked,
                                    page_lock_reason(m_spec, m_read_only, m_my_type, m_my_record,
                                                     QStringLiteral("cannot_edit_user_groups")));
}

// An empty result means the shown group may be edited, and callers use it as the test. Without a
// shown group only the page-wide lock counts; with one, its account_id is weighed too.
QString zv_page_user_groups::shown_lock_reason() const
{
    const QString key = QStringLiteral("cannot_edit_user_groups");
    if (shown_zvid().isEmpty())
        return page_lock_reason(m_spec, m_read_only, m_my_type, m_my_record, key);
    return record_lock_reason(m_spec, m_read_only, m_my_type, m_my_record, key,
                              m_individual_record.get_string(QStringLiteral("account_id")));
}

// The two buttons can differ: the table's button follows the page lock, the individual one also
// the account of the shown group.
void zv_page_user_groups::set_save_buttons()
{
    const QString key = QStringLiteral("cannot_edit_user_groups");
    zv_set_disabled_with_reason(m_save_button, page_locked(m_read_only, m_my_type, m_my_record, key),
                                page_lock_reason(m_spec, m_read_only, m_my_type, m_my_record, key));
    const QString reason = shown_lock_reason();
    zv_set_disabled_with_reason(m_individual_save_button, !reason.isEmpty(), reason);
}

// Runs in a fixed order: settings and texts, viewer and rights, accounts, groups, content, then
// the search and the kept changes. All three tables may be null; their lists then stay empty.
void zv_page_user_groups::update_settings(QString settings, e_user_type my_type, QString my_record,
                                          zv_table* accounts, zv_table* usergroups, zv_table* content_records)
{
    // The view calls again at every connection update; the same log-on changes nothing.
    const QString log_on = log_on_key(my_type, my_record, {accounts, usergroups, content_records});
    // Empty last settings mean that nothing has been taken over yet, so such a call goes through
    // the full rebuild even if the keys agree.
    const bool same_log_on = log_on == m_last_log_on && !m_last_settings.isEmpty();
    if (same_log_on && settings == m_last_settings)
        return;
    m_last_settings = settings;
    m_settings = zv_string(settings);
    // Titles come from this station each time, not from the first station logged on to.
    m_spec = zv_string(m_original_spec);
    // For example, "__user_title__" in a text becomes the value of the setting user_title.
    for (const QString& key : title_keys)
        m_spec.m_text.replace(QStringLiteral("__") + key + QStringLiteral("__"), m_settings.get_string(key));
    // A settings change pushed by the station is taken in place: no search, no question.
    if (same_log_on)
        return;
    m_last_log_on = log_on;

    // Keeps the earlier filling state, which is put back after the last field is filled and before
    // the search.
    const bool was_filling = take_viewer(my_record);
    m_my_type = my_type;
    set_edit_controls();

    m_accounts_table = accounts;
    m_usergroups_table = usergroups;
    m_content_records_table = content_records;
    const QString own = m_my_record.get_string(QStringLiteral("account_id"));

    // A type not named in this chain keeps the level set before.
    if (my_type == user_tutor)
        m_max_find_display_level = 1;
    else if (my_type == user_learning_manager || my_type == user_database_manager)
        m_max_find_display_level = right(m_my_record, QStringLiteral("global_edit")) ? 3 : 2;
    else if (my_type == user_super_user)
        m_max_find_display_level = 3;

    take_viewer_levels(my_type);
    adjust_find_display();
    m_change_history.m_date_format = m_settings.get_string(QStringLiteral("date_format_long_no_day"));

    choose_first(m_global_edit_range);
    choose_first(m_global_edit_status);
    choose_first(m_find_status);

    // Accounts: special ones first (two blanks sort before any name), then by name, case-sensitively.
    m_account_names.clear();
    m_account_list.clear();
    QStringList entries;
    if (m_accounts_table) {
        for (qint64 row = 0; row < m_accounts_table->m_row_count; ++row) {
            const zv_string record(m_accounts_table->get_record_at(row));
            const QString zvid = record.get_string(QStringLiteral("zvid"));
            if (zvid.isEmpty())
                continue;
            const QString name = record.get_string(QStringLiteral("name"));
            m_account_names.insert(zvid, name);
            const QString prefix =
                record.get_int(QStringLiteral("special"), 0) == 1 ? QStringLiteral("  ") : QString();
            // The name stands first so that plain text sorting orders by it; the record's text
            // follows, so the account can be read from the same entry after sorting.
            entries << QStringLiteral("<a_name>") + prefix + name + QStringLiteral("</a_name>") +
                           record.m_text;
        }
    }
    std::sort(entries.begin(), entries.end());

    for (zv_widget* field : {&m_find_account, &m_global_edit_account, &m_create_account}) {
        if (field->m_combo_box)
            field->m_combo_box->clear();
    }
    m_account_list.clear();
    QStringList kept;
    for (const QString& entry : qAsConst(entries)) {
        const s_account_details account = account_choice_from_record(zv_string(entry));
        // Managers of the database and above get all accounts in all three combos, and kept
        // collects the same entries for the check list on the view tab.
        if (my_type >= user_database_manager) {
            m_account_list.append(account);
            add_choice(m_find_account, account.name, account.zvid);
            add_choice(m_create_account, account.name, account.zvid);
            add_choice(m_global_edit_account, account.name, account.zvid);
            kept << entry;
        } else if (!own.isEmpty() && account.zvid == own) {
            // Lower types choose only their own account.
            m_account_list.append(account);
            // The account goes into the find and create combos but not into the global edit one,
            // so set_account has nothing to offer these types.
            add_choice(m_find_account, account.name, account.zvid);
            add_choice(m_create_account, account.name, account.zvid);
            kept << entry;
            // The viewer has one own account, so the search ends at the first match.
            break;
        }
    }
    if (my_type >= user_database_manager) {
        // Chosen on purpose where there is a choice; the only account needs no choosing.
        if (QComboBox* accounts = m_create_account.m_combo_box)
            accounts->setCurrentIndex(accounts->count() == 1 ? 0 : -1);
    } else {
        choose_first(m_create_account);
    }
    choose_first(m_find_account);
    choose_first(m_global_edit_account);
    m_individual_accounts.populate(kept, QStringLiteral("zvid"));

    m_group_list.clear();
    if (m_usergroups_table) {
        // Sent before the loop, which runs through the whole table without a pause.
        if (m_usergroups_table->m_row_count > pulse_above_groups)
            emit text_pulse(m_spec.get_string(QStringLiteral("preparing_user_groups_table")));
        for (qint64 row = 0; row < m_usergroups_table->m_row_count; ++row) {
            const zv_string record(m_usergroups_table->get_record_at(row));
            // A group left out here is also unknown to later lookups in m_group_list, such as the
            // one for its stored name.
            if (!visible_to(my_type, m_my_record, record.get_string(QStringLiteral("account_id"))))
                continue;
            m_group_list.append(group_from_record(record));
        }
    }

    QStringList content_entries;
    if (m_content_records_table) {
        QList<s_content_entry> contents;
        // Maps each identifier to its first position in contents. All rows are collected before
        // any is judged, because a lender may stand further down the table than its borrower.
        QHash<QString, int> first_of;
        for (qint64 row = 0; row < m_content_records_table->m_row_count; ++row) {
            s_content_entry entry;
            entry.record = zv_string(m_content_records_table->get_record_at(row));
            entry.zvid = entry.record.get_string(QStringLiteral("zvid"));
            if (entry.zvid.isEmpty())
                continue;
            // With a repeated identifier the first row stays the lender, though each row is still
            // kept as an entry.
            if (!first_of.contains(entry.zvid))
                first_of.insert(entry.zvid, contents.size());
            contents.append(entry);
        }
        for (s_content_entry& entry : contents) {
            // Only the borrower must be visible; its lender may belong to an account the viewer
            // cannot see, since contents holds those rows too.
            if (!visible_to(my_type, m_my_record, entry.record.get_string(QStringLiteral("account_id"))))
                continue;
            const QString lender = entry.record.get_string(QStringLiteral("access_borrow"));
            // If the lender is not in the table, the entry is judged by its own access tags.
            if (!lender.isEmpty() && first_of.contains(lender)) {
                const zv_string& source = contents.at(first_of.value(lender)).record;
                for (const QString& key : {QStringLiteral("candidate_access"), QStringLiteral("tutor_access"),
                                           QStringLiteral("learning_manager_access")})
                    entry.record.set(key, source.get_string(key));
            }
            // The name leads the entry so that sorting goes by it: content 12 called Algebra
            // becomes "<name>Algebra</name><zvid>12</zvid>".
            if (offers_membership(entry.record))
                content_entries << QStringLiteral("<name>") +
                                       entry.record.get_string(QStringLiteral("name")) +
                                       QStringLiteral("</name><zvid>") + entry.zvid +
                                       QStringLiteral("</zvid>");
        }
    }
    // Plain comparison by character code, so "Zoology" comes before "algebra".
    std::sort(content_entries.begin(), content_entries.end());
    if (m_find_linked_content.m_combo_box) {
        m_find_linked_content.m_combo_box->clear();
        // The first item carries no identifier, which sets it apart from every real content
        // choice. The global edit combo gets no such item.
        m_find_linked_content.m_combo_box->addItem(
            m_spec.get_string(QStringLiteral("find_linked_content_dnm")));
    }
    if (m_global_edit_linked_content.m_combo_box)
        m_global_edit_linked_content.m_combo_box->clear();
    for (const QString& entry : qAsConst(content_entries)) {
        const zv_string content(entry);
        add_choice(m_find_linked_content, content.get_string(QStringLiteral("name")),
                   content.get_string(QStringLiteral("zvid")));
        add_choice(m_global_edit_linked_content, content.get_string(QStringLiteral("name")),
                   content.get_string(QStringLiteral("zvid")));
    }
    // Uses the same entries as the combos, so the check list on the view tab offers the same
    // content.
    m_individual_linked_content.populate(content_entries, QStringLiteral("zvid"));

    m_filling = was_filling;
    find_user_groups_slot();
    // After the search, which would otherwise ask about them at once.
    const QList<s_change> offered = m_save_queue->open(m_settings.get_string(QStringLiteral("db_path")),
                                                       m_my_record.get_string(QStringLiteral("zvid")));
    if (!offered.isEmpty()) {
        // Pruned before the message, so the warning appears only if changes remain afterwards.
        prune_changes();
        if (!m_save_queue->queued().isEmpty())
            emit msg_display(m_spec.get_string(QStringLiteral("usergroups_changes_not_saved_warning")));
    }
    take_back_kept_creation();
}
