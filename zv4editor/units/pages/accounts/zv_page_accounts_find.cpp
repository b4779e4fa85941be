/*
 * Fills the accounts page's found list and turns edits in that list into queued changes. At a new
 * log-on update_settings rebuilds m_account_list from the station's table and then runs the
 * search, which picks list entries by index and draws them as table rows. Edits to a name, an ID
 * number or an expiry date go to the save queue under the account's zvid, which column 0 of each
 * row carries. Code that writes to cells raises m_filling meanwhile, so that its own writes are
 * not taken for the user's. Locks come from the page as a whole or from the account being special.
 */
#include "zv_page_accounts.h"
#include "zv_page_common.h"

#include "zv_disabled_reason.h"
#include "zv_sparkle.h"
#include "zv_table.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace zv_page_common;

namespace {

// Above this many table rows a progress text goes out before the account list is built.
constexpr int pulse_above_accounts = 1000;
// The warning colour covers today and the 39 days after it; day 40 is plain again.
constexpr int about_to_expire_days = 40;
// In days. A shorter period, or a missing setting read as 0, is replaced by the default: 4 gives
// 365, 5 stays 5.
constexpr int min_account_period = 5;
constexpr int default_account_period = 365;
const QString expired_colour = QStringLiteral("#ff8888");

// The numbers are also written out as literals elsewhere: the global edit exports columns 2 to 6
// and check_name restores column 2. Moving a column means changing those places too.
enum e_column : int
{
    column_zvid = 0,
    column_tick = 1,
    column_name = 2,
    column_users = 3,
    column_results = 4,
    column_id_number = 5,
    column_expiry = 6,
    column_details = 7
};

// Turns a date into a number whose order is date order: 5 March 2025 becomes 20250305. An invalid
// date formats as empty text and so gives 0, which is below any real date.
long long date_number(const QDate& date)
{
    return date.toString(QStringLiteral("yyyyMMdd")).toLongLong();
}

// A locked item gets no flags at all, and user_cell_clicked tests for exactly that before it opens
// a date editor. Columns the user may not change pass true for locked, whatever the state of the
// page.
QTableWidgetItem* new_item(const QString& text, Qt::Alignment alignment, bool locked,
                           Qt::ItemFlags editable_flags)
{
    auto* item = zv_page_common::natural_item(text);
    item->setTextAlignment(int(alignment));
    item->setFlags(locked ? Qt::NoItemFlags : editable_flags);
    return item;
}

} // namespace

// yyyyMMdd shown as yyyy-MM-dd.
static QString expiry_text(const QString& value)
{
    QString text = value;
    // The later dash goes in first, while position 6 still counts digits: 20250131 becomes
    // 202501-31 and then 2025-01-31. Text of four characters or fewer comes back unchanged.
    if (text.size() > 6)
        text.insert(6, QLatin1Char('-'));
    if (text.size() > 4)
        text.insert(4, QLatin1Char('-'));
    return text;
}

bool zv_page_accounts::page_is_locked() const
{
    return page_locked(m_read_only, m_my_type, m_my_record, QStringLiteral("cannot_edit_accounts"));
}

// The page's reason wins over the account's, since it holds for whatever account is shown. An
// empty result means not locked, and set_view_buttons relies on that to enable its buttons.
QString zv_page_accounts::shown_lock_reason() const
{
    const QString page =
        page_lock_reason(m_spec, m_read_only, m_my_type, m_my_record, QStringLiteral("cannot_edit_accounts"));
    if (!page.isEmpty())
        return page;
    const s_account_details* account = shown_account();
    return account && account->special ? m_spec.get_string(QStringLiteral("special_account_field_tooltip"))
                                       : QString();
}

// The list's save button depends on the page lock alone, while the buttons of the single account
// view also close for a special account. The save queue calls this through buttons_back, so it
// must work out the whole state afresh.
void zv_page_accounts::set_save_buttons()
{
    zv_set_disabled_with_reason(m_save_button, page_is_locked(),
                                page_lock_reason(m_spec, m_read_only, m_my_type, m_my_record,
                                                 QStringLiteral("cannot_edit_accounts")));
    set_view_buttons();
}

void zv_page_accounts::set_view_buttons()
{
    const QString reason = shown_lock_reason();
    for (QWidget* button : {m_individual_save_button, m_fav_icon_button, m_logo_button})
        zv_set_disabled_with_reason(button, !reason.isEmpty(), reason);
}

// Holds what depends on the settings text and nothing else, so it can run again for a pushed
// settings change without touching the list, the search or the queue. The proposed expiry counts
// from today: with a period of 365 on 1 January 2025 it is 20260101.
void zv_page_accounts::apply_settings()
{
    int period = int(m_settings.get_int(QStringLiteral("new_accounts_period"), 0));
    if (period < min_account_period)
        period = default_account_period;
    m_create_expiry.set(QString(), m_today().addDays(period).toString(QStringLiteral("yyyyMMdd")));
    m_change_history.m_date_format = m_settings.get_string(QStringLiteral("date_format_long_no_day"));
}

void zv_page_accounts::update_settings(QString settings, e_user_type my_type, QString my_record,
                                       zv_table* accounts)
{
    // The view calls again at every connection update; the same log-on changes nothing.
    const QString log_on = log_on_key(my_type, my_record, {accounts});
    // Must be worked out before m_last_settings is overwritten below. While no settings have been
    // stored yet this is false, so the first call runs the full set-up.
    const bool same_log_on = log_on == m_last_log_on && !m_last_settings.isEmpty();
    m_settings = zv_string(settings);
    m_last_settings = settings;
    // A settings change pushed by the station is taken in place: no search, no question.
    if (same_log_on) {
        apply_settings();
        return;
    }
    m_last_log_on = log_on;

    // The returned flag is put back into m_filling just before the search; the control changes in
    // between belong to the set-up and not to the user.
    const bool was_filling = take_viewer(my_record);
    m_my_type = my_type;

    const bool locked = page_is_locked();
    for (QWidget* control : {static_cast<QWidget*>(m_create_button), static_cast<QWidget*>(m_import_button),
                             static_cast<QWidget*>(m_create_table), static_cast<QWidget*>(m_save_button),
                             static_cast<QWidget*>(m_individual_save_button)})
        zv_set_disabled_with_reason(control, locked,
                                    page_lock_reason(m_spec, m_read_only, m_my_type, m_my_record,
                                                     QStringLiteral("cannot_edit_accounts")));

    apply_settings();

    m_accounts_table = accounts;
    // A database manager gets level 2 with the global_edit right and level 1 without it, and a
    // super user gets 2. Other user types leave the level as it was, so this must come before
    // adjust_find_display.
    if (my_type == user_database_manager)
        m_max_find_display_level = right(m_my_record, QStringLiteral("global_edit")) ? 2 : 1;
    else if (my_type == user_super_user)
        m_max_find_display_level = 2;

    take_viewer_levels(my_type);
    individual_hide_show();
    adjust_find_display();

    choose_first(m_global_edit_range);
    choose_first(m_global_edit_status);
    choose_first(m_find_status);

    // The entries are built in table order, but a list index and a table row agree only at this
    // moment. Later code finds an account by its zvid. Without a table the list stays empty and
    // the search finds nothing.
    m_account_list.clear();
    if (m_accounts_table) {
        if (m_accounts_table->m_row_count > pulse_above_accounts)
            emit text_pulse(m_spec.get_string(QStringLiteral("preparing_accounts_table")));
        m_account_list.reserve(int(m_accounts_table->m_row_count));
        for (qint64 row = 0; row < m_accounts_table->m_row_count; ++row)
            m_account_list.append(
                account_details_from_record(zv_string(m_accounts_table->get_record_at(row))));
    }

    m_filling = was_filling;
    find_accounts_slot();
    // After the search, which would otherwise ask about them at once.
    if (!m_save_queue
             ->open(m_settings.get_string(QStringLiteral("db_path")),
                    m_my_record.get_string(QStringLiteral("zvid")))
             .isEmpty()) {
        // Pruned before the queue is looked at, so the warning appears only if changes are still
        // waiting after that.
        m_save_queue->prune(m_accounts_table);
        if (!m_save_queue->queued().isEmpty())
            emit msg_display(m_spec.get_string(QStringLiteral("accounts_changes_not_saved_warning")));
    }
    take_back_kept_creation();
}

// The index of -1 stands for no account, the same value account_index returns when it finds none.
void zv_page_accounts::reset_view_tab()
{
    zv_records_page::reset_view_tab();
    m_individual_index = -1;
}

// With today at 1 January 2025 the limits are 20250101 and 20250210: 20241231 is expired, 20250101
// and 20250209 are about to expire, and 20250210 is plain. The plain case clears colour and
// tooltip as well, because update_table calls this on cells that may still carry an earlier
// warning.
void zv_page_accounts::colour_expiry(QTableWidgetItem* item, long long expiry) const
{
    const QDate today = m_today();
    const long long first = date_number(today);
    const long long safe = date_number(today.addDays(about_to_expire_days));
    if (expiry < first) {
        item->setBackground(QBrush(QColor(expired_colour)));
        item->setToolTip(m_spec.get_string(QStringLiteral("expired_tooltip")));
    } else if (expiry < safe) {
        item->setBackground(QBrush(Qt::yellow));
        item->setToolTip(m_spec.get_string(QStringLiteral("about_to_expire_tooltip")));
    } else {
        item->setBackground(QBrush(Qt::transparent));
        item->setToolTip(QString());
    }
}

void zv_page_accounts::find_button_slot(bool)
{
    find_accounts_slot();
}

// An account must meet every criterion that is filled in; an empty one is skipped. Name and ID
// number are compared as lower-case parts, so "nor" finds "North". The table is filled from the
// indexes gathered first, so its size is known before a row is drawn.
void zv_page_accounts::find_accounts_slot()
{
    start_search();

    const QString name =
        m_find_name.m_line_edit ? m_find_name.m_line_edit->text().simplified().toLower() : QString();
    const QString id_number = m_find_id_number.m_line_edit
                                  ? m_find_id_number.m_line_edit->text().simplified().toLower()
                                  : QString();
    // Here -2 means no status filter, because -1 is itself a value that can be searched for. Data
    // that is not a number leaves it at -2.
    int status = -2;
    if (m_find_status.m_combo_box) {
        bool number = false;
        const short value = m_find_status.m_combo_box->currentData().toString().toShort(&number);
        if (number)
            status = value;
    }
    // Trimmed at the ends but not simplified, as it is looked for in the raw record text, where
    // inner spacing counts.
    const QString any_text =
        m_find_any_text.m_line_edit ? m_find_any_text.m_line_edit->text().trimmed().toLower() : QString();

    QList<int> matches;
    for (int i = 0; i < m_account_list.size(); ++i) {
        const s_account_details& account = m_account_list.at(i);
        // Without a zvid a row could not be tied back to an account when it is edited.
        if (account.zvid.isEmpty())
            continue;
        if (status >= -1 && account.status != status)
            continue;
        if (!name.isEmpty() && !account.name_lower.contains(name))
            continue;
        if (!id_number.isEmpty() && !account.id_number_lower.contains(id_number))
            continue;
        // The entry's own record, not the table row of the same position, which feed creates move.
        if (!any_text.isEmpty() && !account.account_record.m_text.toLower().contains(any_text))
            continue;
        matches.append(i);
    }
    // The loop below draws the number of rows returned here, not the number of matches, and takes
    // matches from the front. The count must therefore never exceed matches.size().
    const int rows = start_found_list(int(matches.size()));

    const bool page_lock = page_is_locked();
    const Qt::ItemFlags defaults =
        Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    const Qt::Alignment centred = Qt::AlignCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    for (int row = 0; row < rows; ++row) {
        const s_account_details& account = m_account_list.at(matches.at(row));
        const bool locked = page_lock || account.special;
        // This cell is the row's key: account_expiry_edit_slot reads the zvid from it, so it has
        // to be filled in every row and is locked against editing.
        m_found_table->setItem(row, column_zvid, new_item(account.zvid, Qt::Alignment(), true, defaults));
        QTableWidgetItem* tick = new_item(QString(), centred, locked, defaults);
        tick->setCheckState(Qt::Unchecked);
        if (locked)
            tick->setFlags(Qt::NoItemFlags);
        m_found_table->setItem(row, column_tick, tick);
        m_found_table->setItem(row, column_name, new_item(account.name, left, locked, defaults));
        m_found_table->setItem(row, column_users,
                               new_item(QString::number(account.number_of_users), centred, true, defaults));
        m_found_table->setItem(row, column_results,
                               new_item(QString::number(account.number_of_results), centred, true, defaults));
        m_found_table->setItem(row, column_id_number, new_item(account.id_number, centred, locked, defaults));
        // The special account never expires: a missing date shows nothing, and no date is coloured.
        const bool no_date = account.special && account.expiry <= 0;
        // Even an open expiry cell is enabled but not editable as text; a click on it opens a date
        // editor instead. A locked one has no flags and ignores the click.
        QTableWidgetItem* expiry =
            new_item(no_date ? QString() : expiry_text(QString::number(account.expiry)), centred, locked,
                     Qt::ItemIsEnabled);
        if (!account.special)
            colour_expiry(expiry, account.expiry);
        m_found_table->setItem(row, column_expiry, expiry);
        // A shut row says why.
        if (locked) {
            const QString reason = page_lock
                                       ? page_lock_reason(m_spec, m_read_only, m_my_type, m_my_record,
                                                          QStringLiteral("cannot_edit_accounts"))
                                       : m_spec.get_string(QStringLiteral("special_account_field_tooltip"));
            for (int column : {column_name, column_id_number})
                m_found_table->item(row, column)->setToolTip(reason);
        }
    }
    end_found_list();
}

// Name and ID number are the two columns handled here, since the expiry goes through its own
// editor. A name that fails check_name has already been put back in the cell when this returns.
void zv_page_accounts::user_cell_changed(int row, int column)
{
    QTableWidgetItem* item = nullptr;
    QString zvid;
    if (!read_changed_cell(row, column, &item, &zvid))
        return;
    QString text = item->text().simplified();
    if (column == column_name) {
        if (!check_name(zvid, text, row))
            return;
        add_change_to_queue(zvid, QStringLiteral("name"), capitalised(text));
    } else if (column == column_id_number) {
        if (const QString refusal = station_refusal(m_spec, text); !refusal.isEmpty()) {
            // A refused number also withdraws an ID number queued earlier for this account, so
            // that the earlier one is not saved while the cell shows something else.
            m_save_queue->unqueue(zvid, QStringLiteral("id_number"));
            emit msg_display(refusal);
            return;
        }
        add_change_to_queue(zvid, QStringLiteral("id_number"), text);
    }
}

// Any click first closes the open editor, even a click on another column, so at most one expiry
// editor exists at a time.
void zv_page_accounts::user_cell_clicked(int row, int column)
{
    remove_all_cell_widgets();
    if (m_filling || m_read_only || column != column_expiry)
        return;
    QTableWidgetItem* item = m_found_table->item(row, column_expiry);
    if (!item || item->flags() == Qt::NoItemFlags)
        return;
    auto* editor = new QDateEdit(this);
    editor->setAttribute(Qt::WA_MacNormalSize);
    // The earliest choice is tomorrow. The editor keeps its date within the range, so an account
    // that has already expired opens at tomorrow and not at its old date.
    editor->setMinimumDate(m_today().addDays(1));
    editor->setMaximumDate(QDate(2100, 1, 1));
    editor->setDisplayFormat(m_spec.get_string(QStringLiteral("expiry_display_format")));
    editor->setDate(QDate::fromString(item->text(), QStringLiteral("yyyy-MM-dd")));
    m_expiry_edit = editor;
    // Connected after the starting date is set; otherwise merely opening the editor would queue a
    // change of expiry.
    connect(editor, SIGNAL(dateChanged(QDate)), this, SLOT(account_expiry_edit_slot(QDate)));
    connect(editor, SIGNAL(editingFinished()), this, SLOT(remove_all_cell_widgets()));
    // The slot gets nothing but the date, so the row is remembered here for it to find the
    // account.
    m_edit_row = row;
    m_edit_column = column_expiry;
    m_found_table->setCellWidget(row, column_expiry, editor);
}

// Runs at each change of the date while the editor is open, not just when it closes. The queue
// gets the date as yyyyMMdd, while the cell beneath gets the dashed form that user_cell_clicked
// parses when the editor is next opened.
void zv_page_accounts::account_expiry_edit_slot(QDate selection)
{
    if (m_edit_row < 0)
        return;
    if (m_sparkle)
        m_sparkle->stop();
    if (m_filling || m_read_only)
        return;
    QTableWidgetItem* zvid_item = m_found_table->item(m_edit_row, column_zvid);
    if (!zvid_item)
        return;
    add_change_to_queue(zvid_item->text(), QStringLiteral("expiry"),
                        selection.toString(QStringLiteral("yyyyMMdd")));
    if (QTableWidgetItem* item = m_found_table->item(m_edit_row, column_expiry)) {
        // The old flag is restored, not simply cleared, so a caller that was already filling stays
        // protected.
        const bool was_filling = m_filling;
        m_filling = true;
        item->setText(selection.toString(QStringLiteral("yyyy-MM-dd")));
        m_filling = was_filling;
    }
}

// Shows a value in the found row of an account, if it has one, without queuing anything. An expiry
// is passed as yyyyMMdd and is both reformatted and recoloured here.
void zv_page_accounts::update_table(int column, QString zvid, QString value)
{
    if (m_sparkle)
        m_sparkle->stop();
    QTableWidgetItem* item = found_cell(zvid, column);
    if (!item || item->text() == value)
        return;
    const bool was_filling = m_filling;
    m_filling = true;
    if (column != column_expiry) {
        item->setText(value);
    } else {
        item->setText(expiry_text(value));
        bool number = false;
        const long long expiry = value.toLongLong(&number);
        // A value that is not a number counts as 0 and gets the expired colour.
        colour_expiry(item, number ? expiry : 0);
    }
    m_filling = was_filling;
}

// Puts the three editable columns back to what m_account_list holds. A special account without a
// date is passed over, since its cell is meant to stay blank and would otherwise show "0".
void zv_page_accounts::refill_found_row(const QString& zvid)
{
    const int index = account_index(zvid);
    if (index < 0)
        return;
    const s_account_details& account = m_account_list.at(index);
    update_table(column_name, zvid, account.name);
    update_table(column_id_number, zvid, account.id_number);
    if (!account.special || account.expiry > 0)
        update_table(column_expiry, zvid, QString::number(account.expiry));
}
