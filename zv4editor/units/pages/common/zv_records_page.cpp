/*
 * Runs the find, view and create tabs that a records page is built from, on top of the free
 * helpers of zv_page_common. A search passes through start_search, start_found_list,
 * fill_found_rows and end_found_list, and m_filling is raised while the page itself writes into
 * its controls. Edits go through add_change_to_queue into m_save_queue and leave with a save. A
 * creation goes from start_create_run through end_create_run to send_created_rows, then ends in a
 * reply, a refusal, a lost answer or a time-out. m_create_answer_due and m_create_unanswered tell
 * which of these is still open, and m_names_before_creation lets rows that became records be told
 * from rows that did not.
 */
#include "zv_records_page.h"

#include "zv_header_sort.h"
#include "zv_marked_cell.h"
#include "zv_page_common.h"
#include "zv_row_run.h"
#include "zv_sparkle.h"
#include "zv_text_rules.h"
#include "zv_types.h"
#include "zv_view_button.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidgetItem>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {
// How long an in-cell editor stays after a choice.
constexpr int cell_widget_linger_ms = 250;
} // namespace

// The page works on one element of the display levels text, the one named levels_tag, and
// find_display_level later writes that same element back. The tabs are not built here: the add_
// methods below make their controls.
zv_records_page::zv_records_page(QWidget* parent, const QString& spec, const QString& display_levels,
                                 const QString& levels_tag)
    : QWidget(parent), m_spec(spec), m_levels_tag(levels_tag)
{
    // The inner zv_string reads the whole text and picks out this page's element; the outer one
    // wraps that element, so that later reads see the keys of this page and not those of another.
    m_display_levels = zv_string(zv_string(display_levels).get_string(levels_tag));
    m_find_display_level = int(m_display_levels.get_int(QStringLiteral("find_advanced_detail"), 0));
    m_individual_display_level = int(m_display_levels.get_int(QStringLiteral("individual_display_level"), 0));
    // The Desktop is where import dialogs start until take_viewer_levels finds a folder kept from
    // before.
    m_last_import_directory = zv_string().find_folder(folder_desktop);
    m_main_layout = new QVBoxLayout(this);
    setLayout(m_main_layout);
}

zv_records_page::~zv_records_page() = default;

// Besides returning the element, this writes the current levels and folder into m_display_levels,
// so a later read_levels gives back these values. With the levels tag "x" the result is "<x>", the
// keys, "</x>" and a line end.
QString zv_records_page::find_display_level()
{
    m_display_levels.set(QStringLiteral("individual_display_level"), m_individual_display_level);
    m_display_levels.set(QStringLiteral("find_advanced_detail"), m_find_display_level);
    m_display_levels.set(QStringLiteral("last_import_directory"), m_last_import_directory);
    return QStringLiteral("<") + m_levels_tag + QStringLiteral(">") + m_display_levels.m_text +
           QStringLiteral("</") + m_levels_tag + QStringLiteral(">\n");
}

// ---- Field builders ---------------------------------------------------------------------------------

void zv_records_page::add_field(zv_widget& field, e_zvw kind, QGridLayout* grid, const QString& record,
                                int row, int column, int span, int slot)
{
    // The field has to be initialized before place_field can put its control into the grid. The
    // slot is connected last, so that signals sent while the control is being set up do not reach
    // the page as edits.
    field.initialize(this, kind, record);
    zv_page_common::place_field(field, grid, row, column, 1, span);
    connect_field(field, slot);
}

// The number of integers picks the overload: with three after the record the last one is the slot
// and the span is 1, with four the third is the span. A call ending in 2, 0, 1 therefore means row
// 2, column 0, slot 1, not span 1.
void zv_records_page::add_line_edit(zv_widget& field, QGridLayout* grid, const QString& record, int row,
                                    int column, int slot)
{
    add_field(field, zvw_line_edit, grid, record, row, column, 1, slot);
}

void zv_records_page::add_line_edit(zv_widget& field, QGridLayout* grid, const QString& record, int row,
                                    int column, int span, int slot)
{
    add_field(field, zvw_line_edit, grid, record, row, column, span, slot);
}

void zv_records_page::add_combo_box(zv_widget& field, QGridLayout* grid, const QString& record, int row,
                                    int column, int span, int slot)
{
    add_field(field, zvw_combo_box, grid, record, row, column, span, slot);
}

void zv_records_page::add_spin_edit_box(zv_widget& field, QGridLayout* grid, const QString& record, int row,
                                        int column, int span, int slot)
{
    add_field(field, zvw_spin_box, grid, record, row, column, span, slot);
}

void zv_records_page::add_date_edit_box(zv_widget& field, QGridLayout* grid, const QString& record, int row,
                                        int column, int span, int slot)
{
    add_field(field, zvw_date_edit, grid, record, row, column, span, slot);
}

// A label takes no input, so it is given no slot.
void zv_records_page::add_label(zv_widget& field, QGridLayout* grid, const QString& record, int row,
                                int column)
{
    add_field(field, zvw_label, grid, record, row, column, 1, records_slot_none);
}

// ---- Find tab ---------------------------------------------------------------------------------------

void zv_records_page::add_find_level_buttons(QWidget* frame, QGridLayout* grid, int row)
{
    // The two buttons are handed back through the member pointers. show_find_level uses them
    // without a null check, so this has to run before the first level is shown.
    zv_page_common::add_level_buttons(this, m_spec, frame, grid, row, m_find_minus_button,
                                      m_find_plus_button);
    // The global edit has a button of its own, not only the last press of "+".
    m_global_edit_open_button =
        zv_page_common::page_button(m_spec.get_string(QStringLiteral("global_edit_open_label")), frame);
    m_global_edit_open_button->setToolTip(m_spec.get_string(QStringLiteral("global_edit_open_tooltip")));
    // Hidden until offer_global_edit finds that the global edit can be reached and is not already
    // open.
    m_global_edit_open_button->hide();
    connect(m_global_edit_open_button, SIGNAL(clicked(bool)), this, SLOT(global_edit_open_slot(bool)));
    // Past the last column that the find fields use (a field's control may stand in any of 1 to 7).
    grid->addWidget(m_global_edit_open_button, row, 8);
}

// The button is offered while the shown level is below the global one and the page has that level
// at all. With a highest level of 3 and a global level of 3 it shows at levels 0 to 2 and hides at
// 3; with a global level of 4 it stays hidden. The level is remembered even without a button, for
// global_edit_open_slot.
void zv_records_page::offer_global_edit(int global_level)
{
    m_global_level = global_level;
    if (m_global_edit_open_button)
        m_global_edit_open_button->setVisible(m_find_display_level < global_level &&
                                              global_level <= m_max_find_display_level);
}

void zv_records_page::global_edit_open_slot(bool)
{
    // A negative level, or one above the highest this page has, leaves the display as it is.
    if (m_global_level < 0 || m_global_level > m_max_find_display_level)
        return;
    // The level is raised to the global one and not lowered if it already stands higher.
    m_find_display_level = qMax(m_find_display_level, m_global_level);
    adjust_find_display();
}

void zv_records_page::add_any_text(QGridLayout* grid, const QString& record, int row, int find_slot)
{
    // With its caption in column 0 the field's control starts in column 1 and spans 7 columns, up
    // to column 7, the last one that the find fields use.
    add_find_field(m_find_any_text, grid, record, row, 0, 7, find_slot);
}

void zv_records_page::add_find_field(zv_widget& field, QGridLayout* grid, const QString& record, int row,
                                     int column, int span, int find_slot)
{
    add_line_edit(field, grid, record, row, column, span, find_slot);
    zv_page_common::set_search_sheet(field);
}

void zv_records_page::add_found_row(QWidget* frame, QGridLayout* grid, int row)
{
    // The label is kept because start_found_list and empty_find_tab rewrite the count in it.
    m_found_number_label = zv_page_common::add_found_count(this, m_spec, frame, grid, row);
}

void zv_records_page::add_global_edit_line(QWidget* frame, QGridLayout* grid, int row)
{
    // This block takes two grid rows: the separating line in row, the two combos in row + 1. The
    // next block has to start at row + 2 or later.
    m_global_edit_line = new QFrame(frame);
    m_global_edit_line->setFrameShape(QFrame::HLine);
    grid->addWidget(m_global_edit_line, row, 0, 1, 8);
    add_combo_box(m_global_edit_what, grid, m_spec.get_string(QStringLiteral("global_edit_what_to_change")),
                  row + 1, 0, 2, records_slot_none);
    // The list opens at full length, so no operation is hidden behind a scroll bar; qMax keeps the
    // count at 1 or more for an empty combo.
    if (m_global_edit_what.m_combo_box)
        m_global_edit_what.m_combo_box->setMaxVisibleItems(qMax(1, m_global_edit_what.m_combo_box->count()));
    add_combo_box(m_global_edit_range, grid, m_spec.get_string(QStringLiteral("global_edit_range")), row + 1,
                  3, 1, records_slot_none);
}

void zv_records_page::add_global_edit_button(QWidget* frame, QGridLayout* grid, int row)
{
    zv_page_common::add_change_button(this, m_spec, m_global_edit_button, frame, grid, row);
}

// The column order is relied on throughout this class: 0 is the zvid, 1 the tick and the last one
// the view button. Three column_keys make six labels, which puts the view buttons into column 5.
// The labels are returned for the caller's own use of the header.
QStringList zv_records_page::add_found_table(QWidget* find_tab, QFrame* find_frame,
                                             const QStringList& column_keys, e_tt type, const QString& widths)
{
    const QStringList labels =
        zv_page_common::found_table_labels(m_spec, column_keys, QStringLiteral("table_header_details"));
    m_found_table = new zv_table_widget(0, labels.size(), this, labels, type, widths);
    // A row's view button is made as the row comes into view, for the zvid of its first cell: a list
    // of tens of thousands pays for the rows shown.
    m_found_table->set_lazy_cell_widgets(labels.size() - 1, [this](int row) -> QWidget* {
        // The zvid is read when the button is made, so the row's first cell has to be filled by
        // then; a row without a zvid gets no button.
        const QTableWidgetItem* id = m_found_table->item(row, 0);
        if (!id || id->text().isEmpty())
            return nullptr;
        // The button is given the zvid and not the row number, since a sort moves rows while the
        // record behind the button stays the same.
        auto* button = new zv_view_button(QString(), nullptr, id->text());
        connect(button, SIGNAL(view_user_signal(QString)), this, SLOT(view_button_slot(QString)));
        return button;
    });
    // Other methods, such as start_found_list and forget_viewer, use the header sort without a
    // null check, so the found table has to be built before any of them runs.
    m_header_sort = new zv_header_sort(m_found_table);
    connect(m_found_table, SIGNAL(cellClicked(int, int)), this, SLOT(user_cell_clicked(int, int)));
    m_save_button = zv_page_common::lay_out_find_tab(this, m_spec, find_tab, find_frame, m_found_table);
    return labels;
}

// Brings the find tab's controls in line with m_find_display_level and returns whether the global
// edit is open, so that the caller can treat its own fields alike.
bool zv_records_page::show_find_level(int any_text_level, int global_level)
{
    if (m_sparkle)
        m_sparkle->stop();
    // The level may come from kept settings or from a plain step of the buttons, so it is bounded
    // before anything compares it. With a highest level of 3 a kept 7 becomes 3. The inner qMax
    // keeps the upper bound from falling below the lower one.
    m_find_display_level = qBound(0, m_find_display_level, qMax(0, m_max_find_display_level));
    m_find_minus_button->setDisabled(m_find_display_level == 0);
    m_find_plus_button->setDisabled(m_find_display_level == m_max_find_display_level);
    if (m_find_display_level >= any_text_level)
        m_find_any_text.show_and_enable();
    else
        m_find_any_text.hide_and_disable();

    // Taken after the bounding above, so that an out-of-range kept level cannot open the global
    // edit on a page that lacks that level.
    const bool global = m_find_display_level >= global_level;
    offer_global_edit(global_level);
    m_global_edit_line->setVisible(global);
    if (global) {
        m_global_edit_what.show_and_enable();
        if (QComboBox* what = m_global_edit_what.m_combo_box) {
            // The slot is taken off while the first operation is chosen, so that this choice does
            // not count as the user's. It also keeps repeated calls from stacking connections,
            // which would run the slot several times for one change. On the first call there is
            // nothing to disconnect, which does no harm.
            disconnect(what, SIGNAL(currentIndexChanged(int)), this, SLOT(global_edit_what_change(int)));
            if (what->count() > 0)
                what->setCurrentIndex(0);
            connect(what, SIGNAL(currentIndexChanged(int)), this, SLOT(global_edit_what_change(int)));
        }
        m_global_edit_range.show_and_enable();
        m_global_edit_button.show_and_enable();
    } else {
        for (zv_widget* field : {&m_global_edit_what, &m_global_edit_range, &m_global_edit_button})
            field->hide_and_disable();
    }
    zv_page_common::show_tick_column(m_found_table, global);
    return global;
}

// No bound is checked here or in the "+" slot: show_find_level disables "-" at level 0 and "+" at
// the highest level, and bounds the level it finds.
void zv_records_page::find_hide_show_minus_slot(bool)
{
    --m_find_display_level;
    adjust_find_display();
}

void zv_records_page::find_hide_show_plus_slot(bool)
{
    ++m_find_display_level;
    adjust_find_display();
}

// Prepares the found table for a new list and returns how many rows to fill. The label gives
// everything found while the table may hold less: 1200 found under a limit of 300 shows 1200 in
// the label and returns 300. The cells are written afterwards, through fill_found_rows, and
// end_found_list undoes the preparations.
int zv_records_page::start_found_list(int found_count)
{
    m_found_number_label->setText(m_spec.get_string(QStringLiteral("found_number_label")) +
                                  QStringLiteral(" ") + QString::number(found_count));
    // The station's settings bound a listing; without them the page shows this many.
    constexpr long long default_limit = 300;
    const long long limit =
        m_settings.get_int(QStringLiteral("number_of_users_to_return_in_a_search"), default_limit);
    // The limit is held between 0 and the number found: 300 against 120 found gives 120 rows, and
    // a negative setting gives none. The comparison is made in long long, before the cast, so a
    // huge setting cannot wrap round.
    const int rows = int(qBound<long long>(0, limit, found_count));
    name_range_of_every_row(rows, found_count);
    // A sort or a fill still going for the former list works on row numbers, so both are stopped
    // before the rows change under them.
    m_header_sort->stop();
    if (m_found_run)
        m_found_run->stop();
    // Filling a cell sends cellChanged just as typing does, so the slot is taken off until
    // end_found_list connects it again; otherwise the page's own writing would look like edits.
    disconnect(m_found_table, SIGNAL(cellChanged(int, int)), this, SLOT(user_cell_changed(int, int)));
    remove_all_cell_widgets();
    m_found_table->clear_lazy_cell_widgets();
    m_found_table->clear_contents_later();
    // With sorting on, setting a cell of the sorted column may move its row at once, and the next
    // cell of that record would land in another record's row.
    m_found_table->setSortingEnabled(false);
    m_found_table->setRowCount(rows);
    m_found_table->scrollToTop();
    return rows;
}

void zv_records_page::name_range_of_every_row(int listed, int found)
{
    // The global edit and the export act on the rows listed: the range says so when some are not.
    QComboBox* range = m_global_edit_range.m_combo_box;
    // Without a combo, or without an item whose data is "all", there is no range to rename.
    const int every = range ? range->findData(QStringLiteral("all")) : -1;
    if (every < 0)
        return;
    // The item's own text is taken at the first call, before any rename, so that it can be put
    // back when a later search lists everything.
    if (m_every_row_text.isEmpty())
        m_every_row_text = range->itemText(every);
    // With 300 listed of 1200 found the item takes the "listed" text with both numbers filled in;
    // with 120 of 120 it goes back to its own text.
    range->setItemText(every, listed < found
                                  ? m_spec.get_string(QStringLiteral("global_edit_range_listed"))
                                        .replace(QStringLiteral("%listed"), QString::number(listed))
                                        .replace(QStringLiteral("%found"), QString::number(found))
                                  : m_every_row_text);
}

// Undoes what start_found_list switched off, once the cells stand: sorting first, then the view
// buttons, then the edit slot and last m_filling. When the list goes through fill_found_rows the
// run calls this itself.
void zv_records_page::end_found_list()
{
    // A long list is put in order by the header's sort, in slices, as a header click orders it; a short
    // one by the table at once.
    const int rows = m_found_table->rowCount();
    if (rows > found_slice_rows) {
        const QHeaderView* header = m_found_table->horizontalHeader();
        // Column and direction are read from the header's indicator, and sorting is then turned on
        // without a sort by the table, so that the one real sort is the sliced one.
        const int column = header->sortIndicatorSection();
        const Qt::SortOrder order = header->sortIndicatorOrder();
        zv_page_common::enable_sorting_as_ordered(m_found_table);
        m_header_sort->sort(column, order);
    } else {
        m_found_table->setSortingEnabled(true);
    }
    // A short list has every row's view button at once; a long one those in view and the first rows,
    // which the sparkle shows, the others as they come into view.
    constexpr int sparkled_rows = 20;
    m_found_table->make_cell_widgets_in_view(rows <= found_slice_rows ? rows : sparkled_rows);
    // The counterpart of the disconnect in start_found_list. Run twice without a start between, it
    // would connect the slot twice and each edit would arrive twice.
    connect(m_found_table, SIGNAL(cellChanged(int, int)), this, SLOT(user_cell_changed(int, int)));
    m_filling = false;
}

// fill_row writes the cells of one row and is called for the rows that start_found_list made, so
// that method has to come first.
void zv_records_page::fill_found_rows(std::function<void(int row)> fill_row)
{
    if (!m_found_run)
        m_found_run = new zv_row_run(this);
    m_found_run->m_slice_rows = found_slice_rows;
    // The null argument stands where start_create_run passes its progress text: a search shows no
    // progress. The Save and Change buttons are handed over as the controls of the run, so that
    // neither acts on a half-filled list.
    m_found_run->start(m_found_table, {m_save_button, m_global_edit_button.m_push_button},
                       std::move(fill_row), nullptr, [this]() { end_found_list(); });
}

// A list is ready only after both stages: the cells going in, then the sliced sort that
// end_found_list may start. The run is tested for null because it is made with the first list.
bool zv_records_page::filling_found_rows() const
{
    return (m_found_run && m_found_run->running()) || m_header_sort->running();
}

void zv_records_page::sparkle()
{
    if (!m_found_table)
        return;
    if (!m_sparkle)
        m_sparkle = new zv_sparkle(this);
    m_sparkle->stop();
    // The view buttons stand in the last column, whatever number of columns the page chose.
    m_sparkle->start(zv_page_common::sparkle_buttons(m_found_table, m_found_table->columnCount() - 1));
}

// Goes back to the levels last written into m_display_levels. Steps made with the buttons since
// find_display_level ran are dropped.
void zv_records_page::read_levels()
{
    m_find_display_level = int(m_display_levels.get_int(QStringLiteral("find_advanced_detail"), 0));
    m_individual_display_level = int(m_display_levels.get_int(QStringLiteral("individual_display_level"), 0));
}

// Needs the viewer's record in m_my_record, so take_viewer has to come before it, and the history
// button, which add_history_and_save makes.
void zv_records_page::take_viewer_levels(int my_type)
{
    read_levels();
    const QString folder = m_display_levels.get_string(QStringLiteral("last_import_directory"));
    // Without a kept folder the present one stays, which is the Desktop on a fresh page.
    if (!folder.isEmpty())
        m_last_import_directory = folder;
    m_history_button->setVisible(zv_page_common::right(m_my_record, QStringLiteral("view_change_history")) ||
                                 my_type == user_super_user);
}

// Ends the session of the logged-on user. The order matters: the rows of the create tab are kept
// first, while m_settings and m_my_record still name the database and the user they belong to, and
// both are emptied afterwards.
void zv_records_page::forget_viewer()
{
    // A check still going belongs to the user who started it.
    if (m_create_run)
        m_create_run->stop();
    // Read before stop_create_wait further down stops the timer, since a running timer is one of
    // the two signs that a creation may have been made without the page knowing.
    const bool creation_open =
        (m_create_answer_due && m_create_answer_due->isActive()) || m_create_unanswered;
    // Rows never sent are kept too (a contact loss logs off unasked), and come back as they were. A
    // page cleared again with nobody logged on keeps what it kept.
    if (m_create_table && !m_my_record.get_string(QStringLiteral("zvid")).isEmpty()) {
        // The database and the user are what take_back_kept_creation compares before it returns
        // the rows. The names held before the creation and the flag go along, so that it can then
        // sort out which of the rows became records. One creation is kept at a time: this replaces
        // the former one.
        m_kept_creation = {m_settings.get_string(QStringLiteral("db_path")),
                           m_my_record.get_string(QStringLiteral("zvid")),
                           {},
                           m_names_before_creation,
                           creation_open};
        for (int row = 0; row < m_create_table->rowCount(); ++row) {
            // Unused rows are passed over, so the kept ones close up: used rows 0, 2 and 5 come
            // back as rows 0, 1 and 2.
            if (!create_row_used(row))
                continue;
            QStringList cells;
            // Only the text of the cells is kept; the colours and reasons that a check put on them
            // are not.
            for (int column = 0; column < m_create_table->columnCount(); ++column)
                cells << zv_page_common::cell_text(m_create_table, row, column);
            m_kept_creation.rows << cells;
        }
        // The user is told about rows whose creation is still open; rows that were not sent are
        // kept without a message.
        if (creation_open && !m_kept_creation.rows.isEmpty())
            emit msg_display(zv_page_common::counted_text(
                m_spec, QStringLiteral("create_kept_at_log_off_message"), int(m_kept_creation.rows.size())));
    }
    stop_create_wait();
    m_create_unanswered = false;
    m_header_sort->stop();
    // Kept for the next log-on of the same user to the same database, and in its folder's file.
    m_save_queue->keep();
    m_pushed.clear();
    m_pushed_questions.clear();
    m_saved.clear();
    m_answered.clear();
    m_settings = zv_string();
    m_my_record = zv_string();
    // The page stays read-only until take_viewer reads the next viewer's right. Meanwhile
    // start_save_check refuses, and so does the condition that save_queued hands to the queue.
    m_read_only = true;
    m_filling = true;
    m_select_all_state = 0;
    m_last_log_on.clear();
    m_last_settings.clear();
}

// Clears the rows that forget_viewer reads from the create table, so rows meant to survive a
// log-off have to be kept by that method before this one runs.
void zv_records_page::empty_find_tab(std::initializer_list<zv_widget*> find_fields)
{
    m_header_sort->stop();
    remove_all_cell_widgets();
    m_found_table->clearContents();
    m_found_table->setRowCount(0);
    m_create_table->clearContents();
    // One empty row is left, since a table without rows offers no cell to click and so no way to
    // grow it again.
    m_create_table->setRowCount(1);
    zv_page_common::empty_history(m_change_history);
    for (zv_widget* field : find_fields)
        field->clear();
    m_find_any_text.clear();
    m_found_number_label->setText(m_spec.get_string(QStringLiteral("found_number_label")) +
                                  QStringLiteral(" 0"));
}

void zv_records_page::clear_global_edit(std::initializer_list<zv_widget*> values)
{
    m_global_edit_what.clear();
    // The range goes back to its first choice and not to none, because read_global_edit gives up
    // when no range is chosen.
    if (QComboBox* range = m_global_edit_range.m_combo_box) {
        if (range->count() > 0)
            range->setCurrentIndex(0);
    }
    for (zv_widget* field : values)
        field->clear();
    m_global_edit_button.clear();
}

// Any header click closes the open cell widgets, since their rows are about to move. A click on
// column 1, the tick column, also ticks or unticks the rows.
void zv_records_page::header_clicked(int index)
{
    remove_all_cell_widgets();
    if (index != 1 || m_found_table->rowCount() == 0)
        return;
    if (m_sparkle)
        m_sparkle->stop();
    // The click's own sort by the tick column gives way to the sort by names.
    m_header_sort->stop();
    m_found_table->setSortingEnabled(false);
    // The state starts at 0, which is Qt::Unchecked, so the first click after a log-on ticks the
    // rows, the second unticks them, and so on. It follows the clicks, not the ticks that the user
    // set one by one.
    m_select_all_state = m_select_all_state == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    {
        // The ticks are the page's own: they queue no change.
        const QSignalBlocker quiet(m_found_table);
        for (int row = 0; row < m_found_table->rowCount(); ++row) {
            QTableWidgetItem* tick = m_found_table->item(row, 1);
            // A tick cell without item flags belongs to a row that may not be changed, so it keeps
            // its state, as global_edit_targets leaves it out too.
            if (tick && tick->flags() != Qt::NoItemFlags)
                tick->setCheckState(Qt::CheckState(m_select_all_state));
        }
    }
    m_found_table->viewport()->update();
    zv_page_common::enable_sorting_as_ordered(m_found_table);
    m_header_sort->sort(m_sort_column, Qt::AscendingOrder);
}

void zv_records_page::export_found_rows(bool selected, const QList<int>& columns, const QStringList& header,
                                        const std::function<QString(const QString&, int)>& field)
{
    QString body;
    for (int row = 0; row < m_found_table->rowCount(); ++row) {
        if (selected && !zv_page_common::ticked(m_found_table, row))
            continue;
        const QString zvid = zv_page_common::cell_text(m_found_table, row, 0);
        // A row that stands for no record of its own could only be imported as a new one.
        if (is_pseudo_row(zvid))
            continue;
        QStringList fields;
        // A column number of 0 or more is read from the table; a negative one is handed to field
        // together with the zvid, for values that the table does not show. With columns 2 and -1
        // the line holds the text of cell 2 and then the result of field(zvid, -1). Without field
        // such a value is empty.
        for (int column : columns)
            fields << (column >= 0 ? zv_page_common::cell_text(m_found_table, row, column)
                       : field     ? field(zvid, column)
                                   : QString());
        body += zv_page_common::export_line(fields);
    }
    // When no row qualifies, the user is not asked for a file.
    if (body.isEmpty())
        return;
    zv_page_common::export_text_and_say(this, m_spec,
                                        zv_page_common::export_line(header) + QLatin1Char('\n') + body,
                                        [this](const QString& text) { emit msg_display(text); });
}

// The two results are to be used after a true return only: they stay untouched when edits are not
// taken, and are written but incomplete when one of the combos has no choice. Any range other than
// "selected" counts as every listed row.
bool zv_records_page::read_global_edit(QString* what, bool* selected)
{
    if (!takes_edits())
        return false;
    remove_all_cell_widgets();
    *what = zv_page_common::combo_data(m_global_edit_what);
    const QString range = zv_page_common::combo_data(m_global_edit_range);
    *selected = range == QLatin1String("selected");
    return !what->isEmpty() && !range.isEmpty();
}

// Stops a global edit that has nothing to act on, with a message that fits the range.
bool zv_records_page::have_global_targets(const QStringList& targets, bool selected, const QString& noun)
{
    if (targets.isEmpty()) {
        // The key is put together from the range and the noun: the noun "records" with ticked rows
        // asked for gives "global_edit_number_of_selected_records_affected_warning". An empty
        // table takes the "found_" text even for the ticked range, because there was no row to
        // tick.
        const QString range = selected && m_found_table->rowCount() > 0 ? QStringLiteral("selected_")
                                                                        : QStringLiteral("found_");
        emit msg_display(m_spec.get_string(QStringLiteral("global_edit_number_of_") + range + noun +
                                           QStringLiteral("_affected_warning")));
        return false;
    }
    // An empty message clears the line, so that a warning from an earlier try does not stand
    // beside the question that may follow.
    emit msg_display(QString());
    return true;
}

// The key is that of have_global_targets without "selected_" or "found_", so the spec needs this
// third form for each noun, and may hold one more with "_one" for a single record.
bool zv_records_page::confirm_global_targets(int count, const QString& noun)
{
    return zv_page_common::confirm_count(this, m_spec, m_connection_name, count,
                                         QStringLiteral("global_edit_number_of_") + noun +
                                             QStringLiteral("_affected_warning"));
}

void zv_records_page::add_change_to_queue(const QString& zvid, const QString& tag, const QString& value)
{
    // An edit that comes while the page takes none is dropped, not put off until later.
    if (!takes_edits())
        return;
    note_base(zvid, tag);
    m_save_queue->queue(zvid, tag, value);
}

// Returns true when the text was refused, and the caller must then not queue it.
bool zv_records_page::refuse_field_text(const QString& zvid, const QString& tag, const QString& value)
{
    const QString refusal = zv_page_common::station_refusal(m_spec, value);
    if (refusal.isEmpty())
        return false;
    // A value queued earlier for the same field goes too; otherwise a save would store that older
    // text while the field shows the refused one.
    m_save_queue->unqueue(zvid, tag);
    emit msg_display(refusal);
    return true;
}

// Call this before checking the queue for a save. False means that there is nothing to save for
// this viewer.
bool zv_records_page::start_save_check(int column, int other_column)
{
    if (m_read_only)
        return false;
    // A cell still being typed into has not reached the queue yet. Moving the current cell between
    // the two columns closes its editor, and m_filling goes along by reference because it has to
    // be off for the page to take that edit.
    zv_page_common::commit_found_editor(m_found_table, column, other_column, m_filling);
    return true;
}

// Runs accept over the queued values of one tag. A value it turns down leaves the queue, while
// other tags queued for the same record stay.
void zv_records_page::check_queued(const QString& tag,
                                   const std::function<bool(const QString&, const QString&)>& accept)
{
    // The loop works on its own copy of the list, since unqueue changes the queue while the loop
    // is going.
    const QList<s_change> queued = m_save_queue->queued();
    for (const s_change& change : queued) {
        if (change_tags(change).contains(tag) && !accept(change.zvid, change.change_data.get_string(tag)))
            m_save_queue->unqueue(change.zvid, tag);
    }
}

// A length equal to min_length is enough. The message carries the name, so that the user can find
// it among many queued ones.
bool zv_records_page::name_long_enough(const QString& name, int min_length)
{
    if (zv_text_rules::seen_length(name) >= min_length)
        return true;
    emit msg_display(m_spec.get_string(QStringLiteral("name_length_warning")) + QStringLiteral(" ") + name);
    return false;
}

void zv_records_page::save_button_slot()
{
    user_save(false);
}

// Refused changes are held back until the user saves again; they are released before
// check_for_save so that this very save can carry them.
bool zv_records_page::user_save(bool ask)
{
    // A viewer who may not change records keeps them held: nothing could go.
    if (!m_read_only)
        m_save_queue->release_refused();
    return check_for_save(ask);
}

// The condition is passed as a function so that m_read_only is read when the queue asks for it,
// not when this call is made.
bool zv_records_page::save_queued(bool ask)
{
    // The question runs an event loop: the page may have been cleared or made read-only meanwhile.
    return m_save_queue->save(ask, zv_page_common::question_title(m_spec, m_connection_name),
                              m_spec.get_string(QStringLiteral("details_have_changed_warning")),
                              [this] { return !m_read_only; });
}

// Two pairs of columns play different parts: used_first and used_second decide which rows already
// hold something, while first_column and second_column receive the two fields of each imported
// row. The work runs in stages: the question, the file dialog, a sliced read and a sliced fill.
void zv_records_page::import_create_rows(int used_first, int used_second, int first_column, int second_column,
                                         const QString& no_lines_key, const QStringList& header)
{
    if (!m_create_table)
        return;
    const zv_page_common::e_import_into into = zv_page_common::ask_import_into(
        this, m_spec, m_connection_name, zv_page_common::used_rows(m_create_table, used_first, used_second));
    if (into == zv_page_common::e_import_into::stop)
        return;
    QString problem;
    // Shared, not unique, because the callbacks below are copied into std::function objects and
    // the file has to live until the last slice has run, long after this method returned.
    const std::shared_ptr<zv_page_common::import_steps> file =
        zv_page_common::choose_import_steps(this, m_spec, m_last_import_directory, header, &problem);
    // The dialog runs an event loop: the page may have lost its table meanwhile.
    if (!file || !m_create_table) {
        if (!problem.isEmpty())
            emit msg_display(problem);
        return;
    }
    // A long file is read, then put into the table, in slices of the create run (the table and its
    // buttons disabled meanwhile), so that it never freezes the page.
    const QList<QWidget*> controls = {m_create_table, m_import_button, m_create_button};
    const auto fill = [this, controls, file, into, used_first, used_second, first_column, second_column,
                       no_lines_key]() {
        // take reads whatever part of the text is left and hands over the records. The result is
        // shared because the slices add their notes to it and the end callback reads them.
        const auto import = std::make_shared<zv_page_common::s_import>(file->take());
        if (import->status == zv_page_common::s_import::no_lines) {
            emit msg_display(zv_page_common::no_lines_message(m_spec, no_lines_key, *import));
            return;
        }
        // The slices run from the event loop, so the table may be destroyed between two of them;
        // the QPointer then turns null.
        const QPointer<QTableWidget> table(m_create_table);
        if (!table)
            return;
        // The rows go in after the used ones or in their place, the table grown or shrunk to fit.
        const int used = zv_page_common::make_room_for_import(
            table, into, zv_page_common::used_rows(table, used_first, used_second));
        // The used rows were counted again above because time has passed since the question. With
        // 4 used rows and 10 imported ones, "below" gives 14 rows starting at index 4; "replace"
        // starts at 0 and gives 10.
        table->setRowCount(used + import->rows.size());
        // The same run object is started again from its own end callback, this time over records
        // and not parts of the text. Its row number counts from 0 within the import, so the
        // table's row is used + row.
        m_create_run->start([import]() { return import->rows.size(); }, controls,
                            [table, import, used, first_column, second_column](int row) {
                                if (table)
                                    zv_page_common::fill_import_row(table, used + row, import->rows.at(row),
                                                                    first_column, second_column,
                                                                    import->changed);
                            },
                            nullptr,
                            [this, import]() {
                                // The report waits for the end, since fill_import_row adds a note
                                // for each value it had to cut.
                                const QString report = zv_page_common::import_report(m_spec, *import);
                                if (!report.isEmpty())
                                    emit msg_display(report);
                            },
                            table, used);
    };
    // The first run counts parts of the text, not rows, and has fill as its end, so the table is
    // not touched until the whole file has been read.
    m_create_run->start([file]() { return file->parts(); }, controls,
                        [file](int part) { file->read_part(part); }, nullptr, fill);
}

// Typing a value back to what is stored must not leave a change behind: after "A" is edited to "B"
// and back to "A", the second edit goes to set_back and not into the queue as a new value.
void zv_records_page::queue_field_edit(const QString& zvid, const QString& tag, const QString& value,
                                       const QString& stored)
{
    if (value == stored)
        m_save_queue->set_back(zvid, tag, value);
    else
        add_change_to_queue(zvid, tag, value);
}

void zv_records_page::start_create_run(std::function<void(int)> each, std::function<void()> end)
{
    // After a creation that was not answered, the rows the station has made since leave first: the
    // user sees what was made before anything more is.
    if (m_create_unanswered) {
        // The flag is cleared before the rows are looked at. If some turn out to be made, this
        // call ends with a message, and the next press of Create goes on with the rows left.
        m_create_unanswered = false;
        const QStringList made = take_out_rows_made();
        if (!made.isEmpty()) {
            emit msg_display(named_rows(QStringLiteral("create_made_meanwhile_message"), made));
            return;
        }
    }
    // each checks one row and end is called after the last of them; a page ends its check in
    // end_create_run. The progress callback reports through the message line.
    m_create_run->start(
        m_create_table, {m_import_button, m_create_button}, std::move(each),
        [this](int done, int rows) { emit msg_display(zv_row_run::progress_text(m_spec, done, rows)); },
        std::move(end));
}

// Sends the checked rows and locks the create tab, so that the table still shows what was sent
// when the answer arrives. end_create_wait unlocks it.
void zv_records_page::send_created_rows(const zv_text_chunks& body, const QString& command, int time_out_ms,
                                        const QString& head)
{
    m_create_table->setDisabled(true);
    m_import_button->setDisabled(true);
    m_create_button->setDisabled(true);
    // The timer is made once and reused. Other methods read its active state as "an answer is
    // awaited", so it must not be started for anything else.
    if (!m_create_answer_due) {
        m_create_answer_due = new QTimer(this);
        m_create_answer_due->setSingleShot(true);
        connect(m_create_answer_due, &QTimer::timeout, this, &zv_records_page::create_answer_overdue);
    }
    // The page waits longer than the connection was told to: a time-out of 60000 ms makes the
    // answer overdue after 65000 ms.
    m_create_answer_due->start(time_out_ms + zv_page_common::creation_grace_ms);
    // The check's progress is not left standing as if the rows were still being checked.
    emit msg_display(m_spec.get_string(QStringLiteral("create_waiting_message")));
    // The names have to be counted before the command goes out. take_out_rows_made subtracts them
    // later, and a count taken after sending could already hold the new records, which would then
    // not be recognised as made.
    m_names_before_creation = record_name_counts();
    emit call_to_connection_signal(
        body.joined(QStringLiteral("<cmd>") + command + QStringLiteral("</cmd>") + head), time_out_ms);
}

// Common start of a page's cellChanged slot. zvid is written only on a true return, while cell may
// have been set, even to null, on a false one.
bool zv_records_page::read_changed_cell(int row, int column, QTableWidgetItem** cell, QString* zvid)
{
    if (!takes_edits())
        return false;
    if (m_sparkle)
        m_sparkle->stop();
    *cell = m_found_table->item(row, column);
    const QTableWidgetItem* id = m_found_table->item(row, 0);
    if (!*cell || !id || id->text().isEmpty())
        return false;
    *zvid = id->text();
    return true;
}

void zv_records_page::add_tick(int row, bool locked)
{
    m_found_table->setItem(row, 1, zv_page_common::tick_item(locked));
}

// Takes the outcome of the check and shows the user the first marked cell; the marks themselves
// were set row by row during the run.
bool zv_records_page::create_rows_sound(bool problems)
{
    if (!problems)
        return true;
    zv_page_common::scroll_to_first_marked(m_create_table);
    emit msg_display(m_spec.get_string(QStringLiteral("create_problems_warning")));
    return false;
}

bool zv_records_page::have_created_rows(const zv_text_chunks& body, const QString& no_rows_key)
{
    if (!body.isEmpty())
        return true;
    emit msg_display(m_spec.get_string(no_rows_key));
    return false;
}

// Leaves m_filling raised and returns its former value, so that the caller can put it back when
// the page has been set up for the new viewer.
bool zv_records_page::take_viewer(const QString& my_record)
{
    const bool was_filling = m_filling;
    m_filling = true;
    m_my_record = zv_string(my_record);
    m_read_only = zv_page_common::right(m_my_record, QStringLiteral("read_only"));
    return was_filling;
}

void zv_records_page::stop_create_wait()
{
    if (m_create_answer_due)
        m_create_answer_due->stop();
}

// Unlocks the tab and stops the timer but leaves m_create_unanswered alone; the callers decide
// whether rows may still turn up as records.
void zv_records_page::end_create_wait()
{
    stop_create_wait();
    m_create_table->setEnabled(true);
    m_import_button->setEnabled(true);
    m_create_button->setEnabled(true);
}

// The tests run in order and stop at the first that fails: marked problems, then the page's own
// go_on when there is one, then an empty body. The user thus gets one message and not several.
void zv_records_page::end_create_run(bool problems, const zv_text_chunks& body,
                                     const std::function<bool()>& go_on)
{
    if (!create_rows_sound(problems) || (go_on && !go_on()) ||
        !have_created_rows(body, m_creation.no_rows_key))
        return;
    // The time-out is taken from all rows of the table, empty ones included, so it is reckoned for
    // at least as many rows as hold something.
    send_created_rows(body, m_creation.command,
                      zv_page_common::creation_time_out_ms(m_create_table->rowCount()));
}

// The text for "no rows to create" also serves as the text for a file without records.
void zv_records_page::create_import_slot()
{
    import_create_rows(m_creation.first_column, m_creation.second_column, m_creation.import_first_column,
                       m_creation.import_second_column, m_creation.no_rows_key, m_creation.import_header);
}

// Returns false for a reply that is not this page's creation answer, so that the caller can offer
// it elsewhere. The reply gives a count and no names, so that many used rows are removed from the
// top: with 5 used rows and 3 created, the first three used rows go and 2 stay.
bool zv_records_page::take_creation_reply(const QString& type, const QString& data)
{
    if (m_creation.feedback.isEmpty() || type != m_creation.feedback)
        return false;
    const zv_string reply(data);
    const auto used = [this](int row) { return create_row_used(row); };
    // A missing or negative counter counts as nothing created, so no row is removed.
    const long long created = qMax(0LL, reply.get_int(m_creation.counter_key, 0));
    long long removed = 0;
    // The row number moves on only past an unused row. After removeRow the next row has taken the
    // same number, and stepping on would skip it.
    for (int row = 0; row < m_create_table->rowCount() && removed < created;) {
        if (!used(row)) {
            ++row;
            continue;
        }
        m_create_table->removeRow(row);
        ++removed;
    }
    int left = 0;
    for (int row = 0; row < m_create_table->rowCount(); ++row)
        left += used(row) ? 1 : 0;
    // When no used row is left the table shrinks to a single blank row, which the user can click
    // to start again.
    if (left == 0) {
        m_create_table->clearContents();
        m_create_table->setRowCount(1);
    }
    end_create_wait();
    QString message = zv_page_common::counted_text(m_spec, m_creation.created_key, int(created));
    if (left > 0)
        message += QStringLiteral(" ") + QString::number(left) + QStringLiteral(" ") +
                   m_spec.get_string(m_creation.left_key);
    emit msg_display(message);
    return true;
}

// Rows move with every sort, so a cell is looked up by the zvid in column 0. With make set, a
// missing cell is created and handed to the table, which owns it; when no row has this zvid the
// result is null either way.
QTableWidgetItem* zv_records_page::found_cell(const QString& zvid, int column, bool make)
{
    for (int row = 0; row < m_found_table->rowCount(); ++row) {
        const QTableWidgetItem* id = m_found_table->item(row, 0);
        if (!id || id->text() != zvid)
            continue;
        QTableWidgetItem* cell = m_found_table->item(row, column);
        if (!cell && make) {
            cell = new QTableWidgetItem;
            m_found_table->setItem(row, column, cell);
        }
        return cell;
    }
    return nullptr;
}

void zv_records_page::open_cell_combo(int row, int column, const QList<s_cell_choice>& choices,
                                      const char* slot)
{
    QTableWidgetItem* cell = m_found_table->item(row, column);
    auto* combo = new QComboBox;
    combo->setAttribute(Qt::WA_MacNormalSize);
    for (const s_cell_choice& choice : choices)
        combo->addItem(choice.text, choice.data);
    // The choice that reads exactly like the cell, case included, becomes current. Without a match
    // the combo keeps its own first item.
    const int current = cell ? combo->findText(cell->text(), Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
    if (current >= 0)
        combo->setCurrentIndex(current);
    // Connected after the current index is set, so that opening the combo does not count as a
    // choice.
    connect(combo, SIGNAL(currentIndexChanged(int)), this, slot);
    m_cell_combo.combo = combo;
    m_cell_combo.row = row;
    m_cell_combo.column = column;
    // The combo was made without a parent; setCellWidget gives it to the table. Row and column are
    // noted above because the slot receives just the index of the choice.
    m_found_table->setCellWidget(row, column, combo);
    combo->showPopup();
}

// False when no combo is open, when the index is -1 as Qt sends it for no choice, or when the item
// holds no data. The two results are written only on a true return.
bool zv_records_page::read_cell_combo(int selection, zv_string* data, QString* text) const
{
    QComboBox* combo = m_cell_combo.combo;
    if (m_cell_combo.row < 0 || !combo || selection < 0)
        return false;
    const QVariant value = combo->itemData(selection);
    if (!value.isValid())
        return false;
    *data = zv_string(value.toString());
    *text = combo->itemText(selection);
    return true;
}

QTableWidgetItem* zv_records_page::cell_combo_cell() const
{
    return m_cell_combo.row < 0 ? nullptr : m_found_table->item(m_cell_combo.row, m_cell_combo.column);
}

// The removal is put off by a timer so that a combo's signal, from which a choice arrives, can
// finish before the combo is taken away.
void zv_records_page::remove_cell_widgets_soon()
{
    QTimer::singleShot(cell_widget_linger_ms, this, SLOT(remove_all_cell_widgets()));
}

// deleteLater lets a signal of the combo that is still running finish first. The row of -1 marks
// that no combo is open, which read_cell_combo and cell_combo_cell test.
void zv_records_page::drop_cell_combo()
{
    if (m_cell_combo.combo)
        m_cell_combo.combo->deleteLater();
    m_cell_combo.combo.clear();
    m_cell_combo.row = -1;
    m_cell_combo.column = -1;
}

void zv_records_page::show_global_value(const QList<s_global_value>& values)
{
    const QString what = zv_page_common::combo_data(m_global_edit_what);
    if (what.isEmpty())
        return;
    // All fields are hidden before any is shown. In a single pass, a field listed for two
    // operations could be shown by its first entry and hidden again by the second.
    for (const s_global_value& value : values)
        value.field->hide_and_disable();
    for (const s_global_value& value : values)
        if (value.operations.contains(what))
            value.field->show_and_enable();
}

// Handles the replies that records pages have in common and returns true when the reply was one of
// them, even if it then turned out to concern nothing that is waiting.
bool zv_records_page::take_page_reply(const QString& type, const QString& data, int my_type)
{
    if (type == QLatin1String("save_refused")) {
        const zv_string reply(data);
        // A refusal names the command it answers. If that is this page's create command it ends
        // the creation; any other refusal is a reason for the queued changes.
        if (!m_creation.command.isEmpty() &&
            reply.get_string(QStringLiteral("answered_command")) == m_creation.command) {
            take_refused_creation(reply.get_string(QStringLiteral("explanation")));
            return true;
        }
        m_save_queue->note_refusal_reason(reply.get_string(QStringLiteral("explanation")));
        return true;
    }
    if (type == QLatin1String("change_history_data")) {
        zv_page_common::show_history_reply(m_change_history, shown_zvid(), data, my_type);
        return true;
    }
    if (type == QLatin1String("reply_lost")) {
        take_lost_creation(data);
        return true;
    }
    return false;
}

// After queued changes were dropped, the rows and the view still show the dropped values, so both
// are filled again from the records.
void zv_records_page::refill_dropped(const QStringList& zvids)
{
    // What was pushed while the changes stood is what the station holds now.
    show_held_back(zvids);
    for (const QString& zvid : zvids)
        if (!zvid.isEmpty())
            refill_found_row(zvid);
    const QString shown = shown_zvid();
    // The view is redrawn only when the record it shows is among those dropped; otherwise the
    // user's place in it is left alone.
    if (shown.isEmpty() || !zvids.contains(shown) || !m_tab_widget)
        return;
    // The current tab is noted and put back, so that display_record cannot leave the user on
    // another tab than the one in use.
    const int tab = m_tab_widget->currentIndex();
    display_record(shown);
    m_tab_widget->setCurrentIndex(tab);
}

// Rows that may not be changed are left out for either range. Of 5 rows with one locked and two
// others ticked, the ticked range gives 2 targets and the whole range 4, in the table's order.
QStringList zv_records_page::global_edit_targets(bool selected) const
{
    QStringList targets;
    for (int row = 0; row < m_found_table->rowCount(); ++row) {
        if (selected && !zv_page_common::ticked(m_found_table, row))
            continue;
        QTableWidgetItem* tick = m_found_table->item(row, 1);
        if (!tick || tick->flags() == Qt::NoItemFlags)
            continue;
        const QString zvid = zv_page_common::cell_text(m_found_table, row, 0);
        if (!zvid.isEmpty())
            targets << zvid;
    }
    return targets;
}

// ---- View tab ---------------------------------------------------------------------------------------

QHBoxLayout* zv_records_page::add_view_bar(QWidget* view_tab, const QString& previous_label,
                                           const QString& next_label)
{
    auto* row_layout = new QHBoxLayout;
    m_previous_button = zv_page_common::page_button(previous_label, view_tab);
    m_previous_button->setDisabled(true);
    connect(m_previous_button, SIGNAL(clicked(bool)), this, SLOT(display_previous_record(bool)));
    m_next_button = zv_page_common::page_button(next_label, view_tab);
    m_next_button->setDisabled(true);
    connect(m_next_button, SIGNAL(clicked(bool)), this, SLOT(display_next_record(bool)));
    row_layout->addWidget(m_previous_button);
    row_layout->addWidget(m_next_button);
    row_layout->addStretch(5);
    // The title label is made here but not put into the bar: lay_out_view places it above, so this
    // method has to run before that one.
    m_individual_title_label = new QLabel(view_tab);
    // As plain text, a title that happens to hold "<" or "&" is shown as written and not read as
    // rich text.
    m_individual_title_label->setTextFormat(Qt::PlainText);
    m_individual_title_label->setAttribute(Qt::WA_MacNormalSize);
    QFont title_font = m_individual_title_label->font();
    title_font.setPointSize(title_font.pointSize() + 4);
    m_individual_title_label->setFont(title_font);
    m_individual_title_label->setAlignment(Qt::AlignHCenter);
    m_individual_hide_button = zv_page_common::page_button(QStringLiteral("-"), view_tab);
    m_individual_hide_button->setToolTip(m_spec.get_string(QStringLiteral("individual_hide_button_tooltip")));
    m_individual_hide_button->setDisabled(true);
    connect(m_individual_hide_button, SIGNAL(clicked(bool)), this, SLOT(individual_hide_button_slot(bool)));
    m_individual_show_button = zv_page_common::page_button(QStringLiteral("+"), view_tab);
    m_individual_show_button->setToolTip(m_spec.get_string(QStringLiteral("individual_show_button_tooltip")));
    connect(m_individual_show_button, SIGNAL(clicked(bool)), this, SLOT(individual_show_button_slot(bool)));
    row_layout->addWidget(m_individual_hide_button);
    row_layout->addWidget(m_individual_show_button);
    return row_layout;
}

// Takes two grid rows: the buttons in row, the history table across row + 1.
void zv_records_page::add_history_and_save(QWidget* view_tab, QGridLayout* view_grid, int row,
                                           int save_column, int save_span, int table_columns, bool stretch)
{
    m_history_button = zv_page_common::page_button(
        m_spec.get_string(QStringLiteral("individual_history_button_label")), view_tab);
    connect(m_history_button, SIGNAL(clicked()), this, SLOT(show_change_history_slot()));
    view_grid->addWidget(m_history_button, row, 0, 1, 2);
    // Shown by take_viewer_levels to a viewer who has the right to see the history.
    m_history_button->hide();
    m_individual_save_button = zv_page_common::page_button(
        m_spec.get_string(QStringLiteral("individual_save_button_label")), view_tab);
    connect(m_individual_save_button, SIGNAL(clicked()), this, SLOT(save_button_slot()));
    view_grid->addWidget(m_individual_save_button, row, save_column, 1, save_span);
    m_change_history.initialize(view_tab, zvw_history_table,
                                m_spec.get_string(QStringLiteral("individual_change_history")));
    if (m_change_history.m_history_table)
        view_grid->addWidget(m_change_history.m_history_table, row + 1, 0, 1, table_columns);
    // The spare height then goes to the history table and not between the fields.
    if (stretch)
        view_grid->setRowStretch(row + 1, 1);
}

void zv_records_page::lay_out_view(QWidget* view_tab, QHBoxLayout* bar, QGridLayout* view_grid)
{
    auto* view_layout = new QVBoxLayout(view_tab);
    view_layout->addWidget(m_individual_title_label);
    view_layout->addLayout(bar);
    view_layout->addLayout(view_grid);
}

// The history is emptied because it still belongs to the record shown before.
void zv_records_page::open_view()
{
    m_tab_widget->setTabEnabled(1, true);
    m_previous_button->setEnabled(true);
    m_next_button->setEnabled(true);
    zv_page_common::empty_history(m_change_history);
}

// The find tab is chosen before the view tab is disabled, so that the current tab is not one being
// shut.
void zv_records_page::close_view()
{
    m_tab_widget->setCurrentIndex(0);
    empty_view();
}

void zv_records_page::empty_view()
{
    m_tab_widget->setTabEnabled(1, false);
    m_individual_title_label->clear();
    for (zv_widget& field : m_individual_widgets) {
        field.clear();
        field.disable(true);
    }
    m_previous_button->setDisabled(true);
    m_next_button->setDisabled(true);
}

void zv_records_page::reset_view_tab()
{
    empty_view();
}

// Call this before a new search changes the list. Pending changes are offered for saving first,
// while the view still holds the record they were made in, and the view is emptied after that.
void zv_records_page::start_search()
{
    m_filling = true;
    check_for_save(true);
    // Raised a second time because check_for_save may ask a question, whose event loop can let a
    // running list finish and end_found_list lower the flag.
    m_filling = true;
    reset_view_tab();
}

void zv_records_page::show_individual_level(int max_level)
{
    // The same bounding as in show_find_level: a kept level of 5 on a page with a highest level of
    // 2 becomes 2, and "+" is then disabled.
    m_individual_display_level = qBound(0, m_individual_display_level, qMax(0, max_level));
    for (zv_widget& field : m_individual_widgets)
        field.hide(m_individual_display_level);
    m_individual_hide_button->setDisabled(m_individual_display_level == 0);
    m_individual_show_button->setDisabled(m_individual_display_level == max_level);
}

// Like the find level's buttons, this relies on the button being disabled at the end of the range,
// which show_individual_level sees to.
void zv_records_page::individual_hide_button_slot(bool)
{
    --m_individual_display_level;
    individual_hide_show();
}

void zv_records_page::individual_show_button_slot(bool)
{
    ++m_individual_display_level;
    individual_hide_show();
}

void zv_records_page::display_previous_record(bool)
{
    step_record(-1);
}

void zv_records_page::display_next_record(bool)
{
    step_record(1);
}

// m_filling is raised again after the save for the same reason as in start_search, and it is still
// raised on return, so that filling the view's fields is not taken for typing.
void zv_records_page::save_before_showing()
{
    m_filling = true;
    if (m_sparkle)
        m_sparkle->stop();
    check_for_save(true);
    m_filling = true;
}

// The save comes before the fields are cleared, as they may hold edits of the former record. zvid
// is a copy, so it stays valid even if the button that sent it is removed during the save.
void zv_records_page::view_button_slot(QString zvid)
{
    save_before_showing();
    for (zv_widget& field : m_individual_widgets)
        field.clear();
    display_record(zvid);
}

void zv_records_page::step_record(int step)
{
    if (m_sparkle)
        m_sparkle->stop();
    // The step goes round at the ends: from the last of three rows, 1 leads to the first, and from
    // the first, -1 leads to the last. When the shown record is not in the table, or the table has
    // fewer than two rows, the view stays as it is.
    const QString next = zv_page_common::stepped_zvid(m_found_table, shown_zvid(), step);
    if (!next.isEmpty())
        display_record(next);
}

void zv_records_page::add_create_table(QGridLayout* grid, int columns, const QStringList& labels, e_tt type,
                                       const QString& widths, int span)
{
    // Starts without rows; empty_find_tab gives the table its first blank one.
    m_create_table = new zv_table_widget(0, columns, this, labels, type, widths);
    // A typed cell is made from the prototype: it takes the create run's marks as a made cell does.
    m_create_table->setItemPrototype(new zv_marked_cell);
    // Tab leaves the table for the page's buttons: the arrows walk the cells, and Tab in a cell being
    // typed into still goes on to the next cell.
    m_create_table->setTabKeyNavigation(false);
    connect(m_create_table, SIGNAL(currentCellChanged(int, int, int, int)), this,
            SLOT(create_table_cell_move(int, int, int, int)));
    grid->addWidget(m_create_table, 0, 0, 1, span);
    // The page filters the table's events so that Delete and Backspace reach eventFilter before
    // the table itself handles them.
    m_create_table->installEventFilter(this);
}

// Returning true ends the handling of the key. While a cell is being edited the keys go to its
// editor and not to the table, so deleting a letter there works as usual.
bool zv_records_page::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_create_table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Delete) || key->key() == Qt::Key_Backspace) {
            empty_chosen_create_cells();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Returns whether any cell was emptied. selectedItems leaves out cells that have no item, which
// are empty already.
bool zv_records_page::empty_chosen_create_cells()
{
    // The table is disabled while a run or a creation is going on, and its rows must then stay as
    // they were sent.
    if (!m_create_table || m_read_only || !m_create_table->isEnabled())
        return false;
    remove_all_cell_widgets();
    const QList<QTableWidgetItem*> chosen = m_create_table->selectedItems();
    for (QTableWidgetItem* item : chosen) {
        // A cell goes back to its column's default text, which need not be empty. The mark of the
        // last check is removed too, since it spoke of the text that is gone.
        item->setText(create_cell_default(item->column()));
        zv_page_common::mark_cell(item, QString(), QString());
    }
    return !chosen.isEmpty();
}

void zv_records_page::add_import_button(QWidget* create_tab, QGridLayout* grid)
{
    m_import_button = zv_page_common::page_button(
        m_spec.get_string(QStringLiteral("create_import_button_label")), create_tab);
    m_import_button->setToolTip(m_spec.get_string(QStringLiteral("create_import_button_tooltip")));
    connect(m_import_button, SIGNAL(clicked()), this, SLOT(create_import_slot()));
    grid->addWidget(m_import_button, 1, 0);
}

// The slot is the page's own, since each page checks its rows in its own way, whereas the import
// button leads to the shared create_import_slot.
void zv_records_page::add_create_button(QWidget* create_tab, QGridLayout* grid, int column, const char* slot)
{
    m_create_button =
        zv_page_common::page_button(m_spec.get_string(QStringLiteral("create_button_label")), create_tab);
    m_create_button->setToolTip(m_spec.get_string(QStringLiteral("create_button_tooltip")));
    connect(m_create_button, SIGNAL(clicked()), this, slot);
    grid->addWidget(m_create_button, 1, column);
}

// ---- Tabs -------------------------------------------------------------------------------------------

void zv_records_page::add_tabs(QWidget* find_tab, const QString& find_label, QWidget* view_tab,
                               const QString& view_label, const QString& view_tooltip, QWidget* create_tab,
                               const QString& create_label)
{
    // The order fixes the tab numbers that other methods use: 0 is find, 1 is view, 2 is create.
    // The view tab stays disabled until open_view.
    m_tab_widget = new QTabWidget(this);
    m_tab_widget->addTab(find_tab, find_label);
    m_tab_widget->addTab(view_tab, view_label);
    m_tab_widget->setTabEnabled(1, false);
    if (!view_tooltip.isEmpty())
        m_tab_widget->setTabToolTip(1, view_tooltip);
    // A page without creation passes null here, which is why several methods test m_create_table
    // before using it.
    if (create_tab)
        m_tab_widget->addTab(create_tab, create_label);
    m_main_layout->addWidget(m_tab_widget);
}

// Runs when neither an answer nor a refusal came in time. Rows that the records already hold are
// taken out and named; the others stay, and because the creation is marked as unanswered,
// start_create_run compares them once more before anything is sent.
void zv_records_page::create_answer_overdue()
{
    give_create_tab_back();
    // What the feed has not brought yet may come before the next Create, which looks again.
    m_create_unanswered = true;
    QString said = m_spec.get_string(QStringLiteral("create_no_answer_warning"));
    const QStringList made = take_out_rows_made();
    if (!made.isEmpty())
        said += QStringLiteral(" ") + named_rows(QStringLiteral("create_made_meanwhile_message"), made);
    emit msg_display(said);
}

// Removes the rows whose names have become records since the creation was sent and returns those
// names. Say "a" was held once before, and the records now hold "a" twice and "b" once.
// Subtracting leaves one "a" and one "b", so of the rows a, a, c, b the first "a" and "b" leave,
// and the second "a" and "c" stay.
QStringList zv_records_page::take_out_rows_made()
{
    QStringList made;
    QHash<QString, int> known = record_name_counts();
    // Without any known names nothing can be said about the rows, so all of them stay.
    if (!m_create_table || m_creation.command.isEmpty() || known.isEmpty())
        return made;
    // A name held before the creation was sent (a group's name may be held twice) stands for no row
    // of it: only what the records hold beyond that was made.
    for (auto before = m_names_before_creation.cbegin(); before != m_names_before_creation.cend(); ++before) {
        auto now = known.find(before.key());
        if (now != known.end())
            now.value() -= before.value();
    }
    QList<int> kept_rows;
    for (int row = 0; row < m_create_table->rowCount(); ++row) {
        const QString name =
            zv_page_common::simplified_cell_text(m_create_table, row, m_creation.first_column);
        auto held = name.isEmpty() ? known.end() : known.find(name_key(name));
        // The count can be below zero when records of that name have gone since: 1 now less 2
        // before gives -1. The row then counts as not made.
        if (held == known.end() || held.value() <= 0) {
            kept_rows << row;
            continue;
        }
        --held.value();
        made << name;
    }
    if (made.isEmpty())
        return made;
    // The rows left moved up in one pass: taking thousands of rows out one by one moves the rest each time.
    int to = 0;
    // The target row is at or above the source, so no row is overwritten before it has been read:
    // kept rows 1 and 2 go to 0 and 1. takeItem hands over ownership, and a cell without an item
    // empties its target as well.
    for (const int from : qAsConst(kept_rows)) {
        if (from != to)
            for (int column = 0; column < m_create_table->columnCount(); ++column)
                m_create_table->setItem(to, column, m_create_table->takeItem(from, column));
        ++to;
    }
    // One row stays even when all were made; it still holds a made row's cells, so they are
    // cleared below.
    m_create_table->setRowCount(qMax(1, to));
    if (to == 0)
        m_create_table->clearContents();
    return made;
}

// While an answer is awaited the rows count as sent and the result is 0. Once the timer has run
// out, the rows still in the table count again.
int zv_records_page::unsent_create_rows() const
{
    if (!m_create_table || (m_create_answer_due && m_create_answer_due->isActive()))
        return 0;
    int rows = 0;
    for (int row = 0; row < m_create_table->rowCount(); ++row)
        rows += create_row_used(row) ? 1 : 0;
    return rows;
}

// A row is used when either key column holds something; spaces alone do not count, since the text
// is simplified first. Keeping, counting and removing rows all go by this rule.
bool zv_records_page::create_row_used(int row) const
{
    return !zv_page_common::simplified_cell_text(m_create_table, row, m_creation.first_column).isEmpty() ||
           !zv_page_common::simplified_cell_text(m_create_table, row, m_creation.second_column).isEmpty();
}

// Names the rows made and counts those left, as one or two sentences joined by a space; with
// neither the text is empty. The rows have to be taken out before the call, or made rows would be
// counted as left.
QString zv_records_page::rows_made_and_left(const QStringList& made) const
{
    QString said;
    if (!made.isEmpty())
        said = named_rows(QStringLiteral("create_made_meanwhile_message"), made);
    int left = 0;
    for (int row = 0; row < m_create_table->rowCount(); ++row)
        left += create_row_used(row) ? 1 : 0;
    if (left > 0)
        said += (said.isEmpty() ? QString() : QStringLiteral(" ")) +
                zv_page_common::counted_text(m_spec, QStringLiteral("create_rows_not_made_message"), left);
    return said;
}

// Ends a creation whose reply was lost on the way. Unlike a time-out this is final, so the rows
// left are reported as not made and are not looked at again.
void zv_records_page::take_lost_creation(const QString& data)
{
    if (m_creation.command.isEmpty() ||
        zv_string(data).get_string(QStringLiteral("command")) != m_creation.command)
        return;
    // A creation counts as open both while its answer is awaited and after that wait ran out;
    // without one the message concerns nothing here.
    if (!(m_create_answer_due && m_create_answer_due->isActive()) && !m_create_unanswered)
        return;
    give_create_tab_back();
    // The log has been read: what the records do not hold now the station did not make.
    m_create_unanswered = false;
    const QStringList made = take_out_rows_made();
    emit msg_display(m_spec.get_string(QStringLiteral("create_answer_lost_warning")) + QStringLiteral(" ") +
                     rows_made_and_left(made));
}

void zv_records_page::take_refused_creation(const QString& reason)
{
    // A refusal that arrives after the time-out still counts, since m_create_unanswered is set by
    // then.
    if (!(m_create_answer_due && m_create_answer_due->isActive()) && !m_create_unanswered)
        return;
    give_create_tab_back();
    m_create_unanswered = false;
    // The station refuses a creation whole: every row stays, and its reason (a name it holds) is said.
    emit msg_display(m_spec.get_string(QStringLiteral("create_refused_warning")) + QStringLiteral(" ") +
                     reason);
}

// Call this after the new viewer's record and settings have been taken, since the kept rows return
// only to the same user on the same database. For rows that were sent, the records should be there
// too: with no names known, take_out_rows_made takes nothing out.
void zv_records_page::take_back_kept_creation()
{
    if (m_kept_creation.rows.isEmpty() || !m_create_table ||
        m_kept_creation.database != m_settings.get_string(QStringLiteral("db_path")) ||
        m_kept_creation.user != m_my_record.get_string(QStringLiteral("zvid")))
        return;
    // Copied and cleared first, so that the rows come back once and a second call finds nothing.
    const s_kept_creation kept = m_kept_creation;
    m_kept_creation = {};
    m_create_table->clearContents();
    m_create_table->setRowCount(kept.rows.size());
    for (int row = 0; row < kept.rows.size(); ++row) {
        const QStringList& cells = kept.rows.at(row);
        for (int column = 0; column < cells.size() && column < m_create_table->columnCount(); ++column) {
            if (cells.at(column).isEmpty())
                continue;
            // The copy of the prototype can carry the marks of a check, like a cell that the user
            // typed. Empty cells get no item.
            QTableWidgetItem* cell = m_create_table->itemPrototype()->clone();
            cell->setText(cells.at(column));
            m_create_table->setItem(row, column, cell);
        }
    }
    // Rows that were not sent cannot have become records, so there is nothing to compare or to
    // report.
    if (!kept.sent)
        return;
    // The names counted before the old creation are put back, so that the comparison covers what
    // was made between the sending and this log-on.
    m_names_before_creation = kept.names_before;
    const QStringList made = take_out_rows_made();
    emit msg_display(m_spec.get_string(QStringLiteral("create_unanswered_at_log_off_warning")) +
                     QStringLiteral(" ") + rows_made_and_left(made));
}

QString zv_records_page::named_rows(const QString& key, const QStringList& names) const
{
    constexpr int names_shown = 5;
    // At most five names are shown while the count stays the full one: seven names give five, an
    // ellipsis and the number 7.
    QStringList shown = names.mid(0, names_shown);
    if (names.size() > names_shown)
        shown << QStringLiteral("\u2026");
    // The names go in before the count: "%n" would take the start of "%names".
    QString text = names.size() == 1 ? m_spec.get_string(key + QStringLiteral("_one")) : QString();
    if (text.isEmpty())
        text = m_spec.get_string(key);
    return text.replace(QStringLiteral("%names"), shown.join(QStringLiteral(", ")))
        .replace(QStringLiteral("%n"), QString::number(names.size()));
}
