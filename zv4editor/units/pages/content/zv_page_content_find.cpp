#include "zv_cell_batch.h"
#include "zv_content_records.h"
#include "zv_found_text_item.h"
#include "zv_page_common.h"
#include "zv_page_content.h"

#include "zv_sparkle.h"
#include "zv_table.h"
#include "zv_view_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

using namespace zv_page_common;

namespace {

constexpr int many_records = 1000;
// How long one slice of a sliced listing runs before the event loop has its turn.
constexpr qint64 slice_ms = 40;
const QString icon_folder = QStringLiteral("../Resources/resources/");

QString combo_value(const zv_widget& field)
{
    return field.m_combo_box ? field.m_combo_box->currentData().toString() : QString();
}

int combo_number(const zv_widget& field, int missing)
{
    bool ok = false;
    const int value = combo_value(field).toInt(&ok);
    return ok ? value : missing;
}

// Read once: a found list of tens of thousands of rows would open the file for each.
QIcon type_icon(int c_type)
{
    static const char* const icons[] = {"icon_course.png", "icon_exam_long.png", "icon_survey_long.png",
                                        "icon_lesson_long.png", "icon_message_long.png"};
    static QHash<int, QIcon> read;
    auto found = read.find(c_type);
    if (found == read.end())
        found = read.insert(c_type, QIcon(icon_folder + QString::fromLatin1(icons[c_type])));
    return found.value();
}

} // namespace

int zv_page_content::content_index(const QString& zvid) const
{
    for (int i = 0; i < m_content_records.size(); ++i)
        if (m_content_records.at(i).zvid == zvid)
            return i;
    return -1;
}

void zv_page_content::update_settings(QString settings, e_user_type my_type, QString my_record,
                                      zv_table* content_records, zv_table* content_edit, zv_table* usergroups,
                                      zv_table* accounts)
{
    // A second call for the same log-on would close the record and search again mid-save; a settings
    // change pushed by the station is taken in place.
    const QString log_on =
        zv_page_common::log_on_key(my_type, my_record, {content_records, content_edit, usergroups, accounts});
    if (log_on == m_last_log_on && !m_last_settings.isEmpty()) {
        if (settings != m_last_settings) {
            m_last_settings = settings;
            m_settings = zv_string(settings);
        }
        return;
    }
    m_last_log_on = log_on;
    m_last_settings = settings;

    m_updating = true;
    m_settings = zv_string(settings);
    m_user_type = my_type;
    m_rights = zv_string(my_record);
    m_read_only = right(m_rights, QStringLiteral("read_only"));
    m_content_records_table = content_records;
    m_usergroups_table = usergroups;
    m_accounts_table = accounts;
    reset_find_choices();
    m_find_max_detail = 1;
    if (my_type == user_database_manager)
        m_find_max_detail = right(m_rights, QStringLiteral("global_edit")) ? 3 : 2;
    if (my_type == user_super_user)
        m_find_max_detail = 3;
    adjust_find_display();

    // The record list: every record with a zvid, lower types only those of their account.
    if (content_records && content_records->m_row_count > many_records)
        emit text_pulse(m_spec.get_string(QStringLiteral("preparing_content_table")));
    read_content_records(content_records);

    // The accounts: special ones first, then by name.
    m_account_names.clear();
    m_accounts.clear();
    QStringList sorted;
    if (accounts) {
        for (qint64 row = 0; row < accounts->m_row_count; ++row) {
            const zv_string record(accounts->get_record_at(row));
            const QString zvid = record.get_string(QStringLiteral("zvid"));
            if (zvid.isEmpty())
                continue;
            m_account_names.insert(zvid, record.get_string(QStringLiteral("name")));
            sorted << QStringLiteral("<a_name>") +
                          (record.get_int(QStringLiteral("special"), 0) == 1 ? QStringLiteral(" ")
                                                                             : QString()) +
                          record.get_string(QStringLiteral("name")) + QStringLiteral("</a_name>") +
                          record.m_text;
        }
    }
    sorted.sort();
    if (m_find_account.m_combo_box) {
        m_find_account.m_combo_box->clear();
        m_find_account.m_combo_box->addItem(m_spec.get_string(QStringLiteral("find_any_account_label")),
                                            QString());
    }
    const QString own = m_rights.get_string(QStringLiteral("account_id"));
    for (const QString& text : qAsConst(sorted)) {
        const zv_string record(text);
        const s_account_details account = account_choice_from_record(record);
        m_accounts << account;
        const bool offered = my_type >= user_database_manager || (!own.isEmpty() && account.zvid == own) ||
                             account.zvid == any_account;
        if (offered && m_find_account.m_combo_box)
            m_find_account.m_combo_box->addItem(account.name, account.zvid);
    }

    // The user groups: active ones the user may see, by name.
    m_usergroups.clear();
    if (usergroups) {
        QStringList groups;
        for (qint64 row = 0; row < usergroups->m_row_count; ++row) {
            const zv_string record(usergroups->get_record_at(row));
            if (record.m_text.isEmpty())
                continue;
            if (my_type <= user_learning_manager &&
                !visible_to(my_type, m_rights, record.get_string(QStringLiteral("account_id"))))
                continue;
            if (record.get_int(QStringLiteral("status"), -2) != 1)
                continue;
            groups << record.get_string(QStringLiteral("name")) + record.m_text;
        }
        groups.sort();
        for (const QString& text : qAsConst(groups)) {
            const QString record = text.mid(text.indexOf(QLatin1Char('<')));
            m_usergroups << usergroup_details_from_record(zv_string(record));
        }
    }

    fill_global_edit_accounts();
    // Only super users and users with the right see change histories.
    m_individual_history_button->setVisible(my_type == user_super_user ||
                                            right(m_rights, QStringLiteral("view_change_history")));
    populate_content_boxes();
    m_individual_max_level = my_type >= user_database_manager ? 4 : 3;
    fill_valid_for_choices();
    apply_role_titles();
    create_time_out();
    apply_report_rights();
    set_save_buttons();
    close_shown_record();
    editor_log_on(my_type, my_record, settings, content_edit);
    // A sliced reading searches after its last slice.
    if (m_listing)
        return;
    find_content_slot();
    // Restored after the search, which would otherwise ask about them at once.
    if (restore_kept_changes())
        display_search_result();
}

bool zv_page_content::keep_record(const s_content_record_details& content) const
{
    if (content.zvid.isEmpty())
        return false;
    const auto my_type = e_user_type(m_user_type);
    return my_type > user_learning_manager || visible_to(my_type, m_rights, content.account_id);
}

void zv_page_content::read_content_records(zv_table* content_records)
{
    stop_listing();
    m_spent_records = std::move(m_content_records);
    m_content_records.clear();
    m_kept_marks.clear();
    drop_found_rows(0);
    // A table of more rows than a slice is read from the event loop, the found table locked meanwhile.
    m_listing = content_records && m_reading->m_slice_rows > 0 &&
                content_records->m_row_count > m_reading->m_slice_rows;
    if (!m_listing) {
        m_spent_records.clear();
        if (content_records)
            read_in_slices(content_records);
        return;
    }
    emit show_progress(int(content_records->m_row_count),
                       m_spec.get_string(QStringLiteral("preparing_content_table")));
    // The former list, and the found rows that point into it, go first, a slice at a time: tens of
    // thousands of records and rows take a while to free. Freed before the new records are made, those
    // lie together in memory; freed one beside each new one, they lay scattered, and every later log-on
    // read and sorted more slowly.
    const int spent = qMax(m_spent_records.size(), m_found_table ? m_found_table->rowCount() : 0);
    m_reading->start([spent]() { return spent; }, {m_found_table},
                     [this](int) {
                         if (!m_spent_records.isEmpty())
                             m_spent_records.removeLast();
                     },
                     [this](int, int) { drop_found_rows(m_reading->m_slice_rows); },
                     [this, content_records]() {
                         drop_found_rows(-1);
                         m_spent_records.clear();
                         read_in_slices(content_records);
                     });
}

void zv_page_content::read_in_slices(zv_table* content_records)
{
    // Rows added to the table meanwhile are read too; their feed comes after the last slice.
    m_reading->start([content_records]() { return int(content_records->m_row_count); }, {m_found_table},
                     [this, content_records](int row) { read_record(content_records, row); },
                     [this](int done, int) { emit move_progress(done); }, [this]() { borrow_in_slices(); });
}

void zv_page_content::drop_found_rows(int rows)
{
    m_found.clear();
    m_course_order.clear();
    m_course_order_position = -1;
    remove_all_cell_widgets();
    if (!m_found_table)
        return;
    m_found_table->clear_lazy_cell_widgets();
    if (rows < 0) {
        m_found_table->clearContents();
        m_found_table->setRowCount(0);
    } else if (rows > 0) {
        m_found_table->setRowCount(qMax(0, m_found_table->rowCount() - rows));
    }
}

void zv_page_content::read_record(zv_table* content_records, int row)
{
    zv_content_records::s_borrow_marks marks;
    const s_content_record_details content =
        zv_content_records::read_content(zv_string(content_records->get_record_at(row)), marks);
    if (!keep_record(content))
        return;
    zv_content_records::note_lender(m_lenders, content, m_content_records.size(), marks);
    m_kept_marks.keep(m_content_records.size(), marks);
    m_content_records << content;
}

void zv_page_content::borrow_in_slices()
{
    if (m_listing)
        emit show_progress(m_content_records.size(),
                           m_spec.get_string(QStringLiteral("preparing_content_table")));
    m_reading->start(
        [this]() { return m_content_records.size(); }, {m_found_table},
        [this](int index) { zv_content_records::apply_borrowing(m_content_records, index, m_lenders); },
        [this](int done, int) { emit move_progress(done); },
        [this]() {
            m_lenders.clear();
            if (!m_listing)
                return;
            const int generation = m_listing_generation;
            QTimer::singleShot(0, this, [this, generation]() {
                if (generation == m_listing_generation && m_listing)
                    finish_reading();
            });
        });
}

void zv_page_content::finish_reading()
{
    m_listing = false;
    emit move_progress(-1);
    populate_content_boxes();
    find_content_slot();
    if (restore_kept_changes())
        display_search_result();
    // The feed held meanwhile, in order, a slice per turn; what comes later waits behind it.
    QStringList types;
    QStringList entries;
    for (const auto& batch : qAsConst(m_held_feed)) {
        const int count = qMin(batch.first.size(), batch.second.size());
        types << batch.first.mid(0, count);
        entries << batch.second.mid(0, count);
    }
    m_held_feed.clear();
    if (!types.isEmpty())
        m_held_slices->add(types, entries);
}

void zv_page_content::stop_listing()
{
    ++m_listing_generation;
    ++m_filling_generation;
    m_reading->stop();
    m_lenders.clear();
    // A borrowing stopped half way leaves borrowers that did not borrow again.
    m_kept_marks.clear();
    m_held_feed.clear();
    m_held_slices->clear();
    m_borrowing = false;
    m_search_waits = false;
    m_header_sort->stop();
    if (m_listing || m_filling || m_sorting)
        emit move_progress(-1);
    m_listing = false;
    m_sorting = false;
    // A fill stopped half way leaves its table unsorted, as it was while its rows went in.
    if (m_filling && m_found_table) {
        m_found_table->setSortingEnabled(false);
        m_found_table->setEnabled(true);
    }
    m_filling = false;
    hold_feed();
}

bool zv_page_content::feed_waiting() const
{
    return m_held_slices->waiting();
}

void zv_page_content::hold_feed()
{
    m_held_slices->hold(m_borrowing || m_filling || m_sorting);
}

void zv_page_content::sorted()
{
    m_sorting = false;
    emit move_progress(-1);
    hold_feed();
    m_found_table->make_cell_widgets_in_view(20);
    if (m_search_waits) {
        m_search_waits = false;
        find_content_slot();
    }
}

void zv_page_content::find_button_slot(bool)
{
    find_content_slot();
}

void zv_page_content::sort_by_course_change(int)
{
    if (!m_updating)
        display_search_result();
}

void zv_page_content::find_content_slot()
{
    // A log-on still reading searches after its last slice, with the form as it then stands; so does a
    // change of lending still borrowed anew.
    if (m_listing)
        return;
    if (m_borrowing || m_sorting) {
        m_search_waits = true;
        return;
    }
    m_updating = true;
    if (m_sparkle)
        m_sparkle->stop();
    check_for_save(true);
    close_shown_record();

    zv_content_records::s_find form;
    if (m_find_name.m_line_edit)
        form.name = m_find_name.m_line_edit->text().simplified().toLower();
    if (m_find_description.m_line_edit)
        form.description = m_find_description.m_line_edit->text().simplified().toLower();
    if (m_find_any_text.m_line_edit && m_find_advanced_detail >= 2)
        form.any_text = m_find_any_text.m_line_edit->text().simplified().toLower();
    form.c_type = combo_number(m_find_type, -1);
    form.status = combo_number(m_find_status, -2);
    if (m_find_advanced_detail >= 1) {
        form.availability = combo_number(m_find_availability, 0);
        form.development_status = combo_value(m_find_development_status);
        form.account = combo_value(m_find_account);
    }
    if (form.c_type == 0 && m_find_sort_by_course.m_check_box)
        m_find_sort_by_course.m_check_box->setCheckState(Qt::Unchecked);
    m_found = zv_content_records::find(m_content_records, form);
    m_found_number_label->setText(m_spec.get_string(QStringLiteral("found_number_label")) +
                                  QStringLiteral(" ") + QString::number(m_found.size()));
    display_search_result();
}

QString zv_page_content::type_name(int c_type) const
{
    static const char* const keys[] = {"course_name", "exam_name", "survey_name", "lesson_name",
                                       "message_name"};
    return c_type >= 0 && c_type <= 4 ? m_spec.get_string(QString::fromLatin1(keys[c_type])) : QString();
}

QString zv_page_content::status_name(int status) const
{
    switch (status) {
    case -1:
        return m_spec.get_string(QStringLiteral("status_deleted_name"));
    case 0:
        return m_spec.get_string(QStringLiteral("status_inactive_name"));
    case 1:
        return m_spec.get_string(QStringLiteral("status_active_name"));
    case 2:
        return m_spec.get_string(QStringLiteral("status_active_but_closed_name"));
    default:
        return QString();
    }
}

QString zv_page_content::account_text(const QString& account_id) const
{
    return account_list_text(account_items(account_id));
}

QString zv_page_content::account_list_text(const QStringList& items) const
{
    if (items.isEmpty())
        return m_spec.get_string(QStringLiteral("no_accounts_label"));
    if (items.size() > 1)
        return m_spec.get_string(QStringLiteral("multiple_accounts_label"));
    return m_account_names.value(items.first());
}

bool zv_page_content::row_read_only(const s_content_record_details& content) const
{
    return record_locked(m_read_only, m_user_type, m_rights, QStringLiteral("cannot_edit_content"),
                         content.account_id) ||
           content.c_type == 5;
}

QList<int> zv_page_content::course_grouped_order() const
{
    QList<int> order;
    QList<int> remainder = m_found;
    QStringList groups;
    for (int c = 0; c < m_content_records.size(); ++c) {
        const s_content_record_details& course = m_content_records.at(c);
        if (course.c_type != 0 || course.status <= 0 || course.linked_content.isEmpty())
            continue;
        QStringList members;
        for (int r : m_found) {
            const s_content_record_details& content = m_content_records.at(r);
            if (content.c_type != 0 && course.linked_content.contains(content.zvid))
                members << content.name + QStringLiteral("<c>") + QString::number(r) + QStringLiteral("</c>");
        }
        if (members.isEmpty())
            continue;
        members.sort();
        groups << course.name + QStringLiteral("<n>") + QString::number(c) + QStringLiteral("</n>") +
                      members.join(QString());
    }
    groups.sort();
    for (const QString& group : qAsConst(groups)) {
        const zv_string text(group.mid(group.indexOf(QStringLiteral("<n>"))));
        order << int(text.get_int(QStringLiteral("n"), 0));
        long long pos = 0;
        for (int read = 0; read < 1000; ++read) {
            const QString item = text.get_from_list(pos, QStringLiteral("c"));
            if (item.isEmpty())
                break;
            bool ok = false;
            const int r = item.toInt(&ok);
            if (!ok)
                continue;
            order << r;
            remainder.removeAll(r);
        }
    }
    QStringList rest;
    for (int r : qAsConst(remainder)) {
        if (m_content_records.at(r).c_type != 0)
            rest << m_content_records.at(r).name + QStringLiteral("<c>") + QString::number(r) +
                        QStringLiteral("</c>");
    }
    if (!rest.isEmpty()) {
        rest.sort();
        order << -99;
        for (const QString& item : qAsConst(rest))
            order << int(
                zv_string(item.mid(item.indexOf(QStringLiteral("<c>")))).get_int(QStringLiteral("c"), 0));
    }
    return order;
}

void zv_page_content::display_search_result()
{
    // The rows go in sorted by the header's indicator, which a sort still going has set already.
    if (m_sorting) {
        m_header_sort->stop();
        m_sorting = false;
        emit move_progress(-1);
        hold_feed();
    }
    m_updating = true;
    if (m_sparkle)
        m_sparkle->stop();
    const bool grouped =
        m_find_sort_by_course.m_check_box && m_find_sort_by_course.m_check_box->checkState() == Qt::Checked;
    m_course_order.clear();
    m_course_order_position = -1;
    disconnect(m_found_table, SIGNAL(cellChanged(int, int)), this,
               SLOT(found_content_cell_changed(int, int)));
    remove_all_cell_widgets();
    m_found_table->clear_lazy_cell_widgets();
    m_found_table->clearContents();
    m_found_table->setSortingEnabled(false);
    m_fill_order = grouped ? course_grouped_order() : sorted_found();
    m_fill_grouped = grouped;
    m_fill_row = 0;
    // Few and the same for every row: looked up once a fill.
    m_fill_type_names.clear();
    for (int c_type = 0; c_type <= 4; ++c_type)
        m_fill_type_names << type_name(c_type);
    m_fill_status_names.clear();
    for (int status = -1; status <= 2; ++status)
        m_fill_status_names << status_name(status);
    m_fill_accounts.clear();
    // Rows in list order sort by the indicator as they stand: sorting goes on before they go in, for
    // the table's own sort of them would be one long block.
    if (grouped)
        m_found_table->setRowCount(m_fill_order.size());
    else
        enable_sorting_before_rows(m_found_table, m_fill_order.size());
    m_found_table->scrollToTop();
    const int generation = ++m_filling_generation;
    if (m_fill_order.size() > sliced_rows) {
        // The table takes no edits until every row is in it.
        // Nor feed: a change that came meanwhile would leave its row out of the sorted order.
        m_filling = true;
        hold_feed();
        m_found_table->setEnabled(false);
        emit show_progress(m_fill_order.size(), m_spec.get_string(QStringLiteral("preparing_content_table")));
    }
    fill_rows_slice(generation);
}

void zv_page_content::fill_rows_slice(int generation)
{
    if (generation != m_filling_generation)
        return;
    QElapsedTimer clock;
    clock.start();
    {
        // Nobody watches the cells while the rows go in (cellChanged is connected after the last), and
        // none moves its row.
        const zv_unsorted_cells unsorted(m_found_table);
        const zv_cell_batch batch(m_found_table, m_fill_row, m_fill_order.size());
        while (m_fill_row < m_fill_order.size()) {
            fill_row(m_fill_row, m_fill_order.at(m_fill_row), m_fill_grouped);
            ++m_fill_row;
            if (m_filling && (m_fill_row & 63) == 0 && clock.elapsed() >= slice_ms)
                break;
        }
    }
    if (!m_filling) {
        finish_filling();
        return;
    }
    emit move_progress(m_fill_row);
    // The sort of the whole list has a turn of its own.
    QTimer::singleShot(0, this, [this, generation]() {
        if (generation != m_filling_generation)
            return;
        if (m_fill_row < m_fill_order.size())
            fill_rows_slice(generation);
        else
            finish_filling();
    });
}

void zv_page_content::finish_filling()
{
    if (!m_fill_grouped)
        m_found_table->horizontalHeader()->setSortIndicatorShown(true);
    connect(m_found_table, SIGNAL(cellChanged(int, int)), this, SLOT(found_content_cell_changed(int, int)));
    if (m_filling) {
        m_filling = false;
        m_found_table->setEnabled(true);
        emit move_progress(-1);
        hold_feed();
    }
    m_fill_order.clear();
    // The buttons that sparkle and those in view now; the rest as they come into view.
    m_found_table->make_cell_widgets_in_view(20);
    sparkle();
    m_updating = false;
}

QList<int> zv_page_content::sorted_found() const
{
    const QHeaderView* header = m_found_table->horizontalHeader();
    const int column = header->sortIndicatorSection();
    // The tick column has no texts and the last no items: the table's sort leaves such rows as they are.
    if (column != 0 && (column < 2 || column > 5))
        return m_found;
    QStringList texts;
    texts.reserve(m_found.size());
    QHash<int, QString> names;
    s_content_record_details made;
    for (int index : m_found) {
        const s_content_record_details& content = shown_content(index, made);
        // Type and status names are few: each is looked up once.
        const int number = column == 3 ? content.c_type : column == 4 ? content.status : 0;
        if (column == 3 || column == 4) {
            auto name = names.find(number);
            if (name == names.end())
                name = names.insert(number, found_text(content, index, column));
            texts << *name;
        } else {
            texts << found_text(content, index, column);
        }
    }
    return sorted_as_table(m_found, texts, header->sortIndicatorOrder());
}

const s_content_record_details& zv_page_content::shown_content(int index,
                                                               s_content_record_details& made) const
{
    if (index < 0) {
        made = s_content_record_details();
        made.c_type = 5;
        made.name = m_spec.get_string(QStringLiteral("not_in_course_label"));
        return made;
    }
    // Queued and unconfirmed values are shown over the stored ones.
    const s_content_record_details& stored = m_content_records.at(index);
    if (find_change(m_save_queue->unconfirmed(), stored.zvid) < 0)
        return stored;
    made = content_details_from_record(
        zv_content_records::effective_record(stored, m_save_queue->unconfirmed()));
    return made;
}

QString zv_page_content::found_text(const s_content_record_details& content, int index, int column) const
{
    switch (column) {
    case 0:
        return content.zvid;
    case 2:
        return content.name;
    case 3:
        return type_name(content.c_type);
    case 4:
        return status_name(content.status);
    case 5:
        return index >= 0 ? account_text(content.account_id) : QString();
    default:
        return QString();
    }
}

void zv_page_content::fill_row(int row, int index, bool grouped)
{
    s_content_record_details made;
    const s_content_record_details& content = shown_content(index, made);
    // Who may edit follows the stored record, not values on their way.
    const s_content_record_details& stored = index >= 0 ? m_content_records.at(index) : content;
    const bool read_only = row_read_only(stored);
    if (grouped && index >= 0)
        m_course_order << content.zvid;

    auto* zvid_item = new zv_found_text_item(found_text(content, index, 0));
    zvid_item->setFlags(Qt::NoItemFlags);
    // What the row's view button, made when it comes into view, will carry.
    if (index >= 0)
        zvid_item->hold_user_value(grouped ? QString::number(m_course_order.size() - 1) : content.zvid);
    m_found_table->setItem(row, 0, zvid_item);
    m_found_table->setItem(row, 1, tick_item(read_only));

    auto* name = new zv_found_text_item(found_text(content, index, 2));
    if (content.c_type >= 0 && content.c_type <= 4)
        name->hold_icon(type_icon(content.c_type));
    if (grouped && (content.c_type == 0 || content.c_type == 5)) {
        QFont font = name->font();
        font.setWeight(75);
        name->setFont(font);
    }
    if (read_only)
        name->setFlags(Qt::NoItemFlags);
    m_found_table->setItem(row, 2, name);

    auto* type = new zv_found_text_item(m_fill_type_names.value(content.c_type));
    // Who may change the type follows the stored type, not one on its way.
    const bool type_editable =
        !read_only && (m_user_type == user_super_user || (stored.c_type >= 1 && stored.c_type <= 3));
    type->setFlags(type_editable ? Qt::ItemIsEnabled : Qt::NoItemFlags);
    m_found_table->setItem(row, 3, type);
    auto* status = new zv_found_text_item(content.status <= 2 ? m_fill_status_names.value(content.status + 1)
                                                              : QString());
    status->setFlags(read_only ? Qt::NoItemFlags : Qt::ItemIsEnabled);
    m_found_table->setItem(row, 4, status);
    // Many rows name the same accounts: each list is read once a fill, for the text and the flags.
    auto accounts = m_fill_accounts.constFind(content.account_id);
    if (accounts == m_fill_accounts.constEnd()) {
        const QStringList items = account_items(content.account_id);
        accounts = m_fill_accounts.insert(content.account_id, {account_list_text(items), items.size()});
    }
    auto* account = new zv_found_text_item(index >= 0 ? accounts->first : QString());
    account->setFlags(read_only || accounts->second > 1 ? Qt::NoItemFlags : Qt::ItemIsEnabled);
    m_found_table->setItem(row, 5, account);

    if (index < 0) {
        auto* none = new QTableWidgetItem;
        none->setFlags(Qt::NoItemFlags);
        m_found_table->setItem(row, 6, none);
    }
}

QWidget* zv_page_content::make_view_button(int row)
{
    const QTableWidgetItem* zvid_item = m_found_table->item(row, 0);
    const QVariant id = zvid_item ? zvid_item->data(Qt::UserRole) : QVariant();
    if (!id.isValid())
        return nullptr;
    auto* button = new zv_view_button(QString(), nullptr, id.toString());
    connect(button, SIGNAL(view_user_signal(QString)), this, SLOT(view_button_slot(QString)));
    return button;
}

void zv_page_content::header_clicked(int index)
{
    remove_all_cell_widgets();
    if (index != 1 || m_found_table->rowCount() == 0)
        return;
    m_updating = true;
    // The click's own sort by the tick column gives way to the sort by name.
    m_header_sort->stop();
    if (!m_found_table->isSortingEnabled())
        enable_sorting_as_ordered(m_found_table);
    m_tick_state = m_tick_state == 2 ? 0 : 2;
    // Every tick set quietly, then told as one change of the column, the indicator past the last
    // column meanwhile, so that no change sorts the rows.
    QHeaderView* header = m_found_table->horizontalHeader();
    {
        const QSignalBlocker quiet(header);
        header->setSortIndicator(m_found_table->columnCount(), header->sortIndicatorOrder());
    }
    QAbstractItemModel* model = m_found_table->model();
    {
        const QSignalBlocker quiet(model);
        for (int row = 0; row < m_found_table->rowCount(); ++row) {
            QTableWidgetItem* tick = m_found_table->item(row, 1);
            if (tick && tick->flags() != Qt::NoItemFlags)
                tick->setCheckState(Qt::CheckState(m_tick_state));
        }
    }
    emit model->dataChanged(model->index(0, 1), model->index(m_found_table->rowCount() - 1, 1),
                            {Qt::CheckStateRole});
    m_header_sort->sort(2, Qt::AscendingOrder);
    m_updating = false;
}

void zv_page_content::view_button_slot(QString zvid)
{
    QString record_zvid = zvid;
    if (!m_course_order.isEmpty()) {
        bool ok = false;
        const int position = zvid.toInt(&ok);
        if (ok && position >= 0 && position < m_course_order.size()) {
            m_course_order_position = position;
            record_zvid = m_course_order.at(position);
        }
    }
    display_individual_content(record_zvid);
    if (m_shown_record >= 0) {
        const int tab = m_last_content_tab;
        const int c_type = m_content_records.at(m_shown_record).c_type;
        // A course or a message opens on the view tab and keeps the tab chosen for other content.
        const bool own_tab = c_type != 0 && c_type != 4;
        const int open = own_tab && tab >= 1 && tab < m_tabs->count() && m_tabs->isTabEnabled(tab) ? tab : 1;
        m_tabs->setCurrentIndex(open);
        if (!own_tab)
            m_last_content_tab = tab;
    }
}
