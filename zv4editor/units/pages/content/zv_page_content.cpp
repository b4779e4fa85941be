/*
 * Builds the page's five tabs (find, view, access, screens and results), restores their remembered
 * display levels and routes the station's replies to the part that waits for them. The constructor
 * makes the fields, table and tabs first and applies the find level last, because that step
 * touches all of them. Replies enter through data_available_slot, which picks a branch by type; a
 * creation's reply goes on to a search that opens the new record. The index m_shown_record, -1 for
 * none, ties the tabs and replies to one record. At the end of a connection, clear keeps the
 * unconfirmed changes before it empties the page.
 */
#include "zv_page_content.h"

#include "zv_edit.h"
#include "zv_page_common.h"
#include "zv_sparkle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace zv_page_common;

namespace {

// Falls back to missing only when the text under the key is not an integer, as an empty text is
// not. A stored 0 parses and is kept, so it stays distinct from no value at all: with missing at
// 3, "0" gives 0 and "" gives 3.
int level(const zv_string& levels, const QString& key, int missing)
{
    bool ok = false;
    const int value = levels.get_string(key).toInt(&ok);
    return ok ? value : missing;
}

} // namespace

// The order matters towards the end: close_shown_record walks m_tabs, so it needs the tabs added,
// and adjust_find_display needs the level buttons, the find fields and the table.
zv_page_content::zv_page_content(QWidget* parent, QString spec, QString display_levels)
    : QWidget(parent), m_spec(spec)
{
    m_save_queue = new zv_save_queue(QStringLiteral("content"), QStringLiteral("editor_content_change"),
                                     QStringLiteral("content"), this);
    wire_save_queue();
    m_reading = new zv_row_run(this);
    m_reading->m_slice_rows = sliced_rows;
    m_held_slices = new zv_feed_slices(
        [this](const QStringList& types, const QStringList& entries) { take_in_feed(types, entries); }, this);
    // Two steps: the inner read takes the content_dl element out of the view's levels, and the
    // outer zv_string makes that text readable by key. find_display_level wraps the same element
    // round it again on the way out.
    m_display_levels = zv_string(zv_string(display_levels).get_string(QStringLiteral("content_dl")));
    m_last_content_tab = level(m_display_levels, QStringLiteral("last_content_tab"), 3);
    m_find_advanced_detail = level(m_display_levels, QStringLiteral("find_advanced_detail"), 0);
    m_individual_display_level = level(m_display_levels, QStringLiteral("individual_display_level"), 0);
    m_individual_access_display_level =
        level(m_display_levels, QStringLiteral("individual_access_display_level"), 0);

    m_layout = new QVBoxLayout(this);
    setLayout(m_layout);

    // Find tab.
    auto* find_tab = new QWidget(this);
    auto* find_frame = new QFrame(find_tab);
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    add_field(m_find_name, zvw_line_edit, grid, QStringLiteral("find_name"), 0, 0, 1);
    add_field(m_find_description, zvw_line_edit, grid, QStringLiteral("find_description"), 0, 2, 3);
    add_level_buttons(this, m_spec, find_frame, grid, 0, m_find_minus_button, m_find_plus_button);
    add_field(m_find_type, zvw_combo_box, grid, QStringLiteral("find_type"), 1, 0, 1);
    add_field(m_find_status, zvw_combo_box, grid, QStringLiteral("find_status"), 1, 2, 1);
    add_field(m_find_sort_by_course, zvw_check_box, grid, QStringLiteral("find_sort_by_course"), 1, 4, 2);
    add_field(m_find_account, zvw_combo_box, grid, QStringLiteral("find_account"), 2, 0, 1);
    add_field(m_find_availability, zvw_combo_box, grid, QStringLiteral("find_availability"), 2, 2, 1);
    add_field(m_find_development_status, zvw_combo_box, grid, QStringLiteral("find_development_status"), 2, 4,
              1);
    add_field(m_find_any_text, zvw_line_edit, grid, QStringLiteral("find_any_text"), 3, 0, 5);
    for (zv_widget* field : {&m_find_name, &m_find_description, &m_find_any_text}) {
        set_search_sheet(*field);
        if (field->m_line_edit) {
            connect(field->m_line_edit, SIGNAL(returnPressed()), this, SLOT(find_content_slot()));
        }
    }
    // The saved number is a Qt::CheckState as find_display_level writes it, so 2 means checked.
    // The box is set before its signal is connected, so restoring it does not run
    // sort_by_course_change.
    if (m_find_sort_by_course.m_check_box) {
        if (m_display_levels.get_int(QStringLiteral("sort_by_course"), 0) == 2)
            m_find_sort_by_course.m_check_box->setCheckState(Qt::Checked);
        connect(m_find_sort_by_course.m_check_box, SIGNAL(stateChanged(int)), this,
                SLOT(sort_by_course_change(int)));
    }
    m_found_number_label = add_found_count(this, m_spec, find_frame, grid, 4);
    m_create_button = page_button(m_spec.get_string(QStringLiteral("create_button_label")), find_frame);
    m_create_button->setToolTip(m_spec.get_string(QStringLiteral("create_button_tooltip")));
    // Starts disabled, and clear returns it to this state, so nothing can be created without a
    // log-on.
    m_create_button->setDisabled(true);
    m_create_menu = make_create_menu(m_create_button);
    m_create_button->setMenu(m_create_menu);
    grid->addWidget(m_create_button, 4, 4);
    build_global_edit(grid, find_frame, 5);
    find_frame->setLayout(grid);

    const QStringList labels =
        found_table_labels(m_spec,
                           {QStringLiteral("table_header_name"), QStringLiteral("table_header_type"),
                            QStringLiteral("table_header_status"), QStringLiteral("table_header_account")},
                           QStringLiteral("table_header_view"));
    m_found_table = new zv_table_widget(0, labels.size(), this, labels, tt_found_content,
                                        m_spec.get_string(QStringLiteral("find_content_table_widths")));
    connect(m_found_table, SIGNAL(cellClicked(int, int)), this, SLOT(found_content_cell_clicked(int, int)));
    // Column 6 gets its buttons through make_view_button as rows need them, rather than one widget
    // for each row at once. sparkle reads the same column, so the two numbers must agree.
    m_found_table->set_lazy_cell_widgets(6, [this](int row) { return make_view_button(row); });
    m_header_sort = new zv_header_sort(m_found_table);
    m_header_sort->m_run->m_slice_rows = sliced_rows;
    // The sort's three callbacks belong together: this one raises m_sorting, holds the feed and
    // opens the progress, the next moves the progress, and sorted ends what was begun here.
    m_header_sort->m_started = [this](int steps) {
        m_sorting = true;
        hold_feed();
        emit show_progress(steps, m_spec.get_string(QStringLiteral("preparing_content_table")));
    };
    m_header_sort->m_progress = [this](int done, int) { emit move_progress(done); };
    m_header_sort->m_finished = [this]() { sorted(); };
    m_save_button = lay_out_find_tab(this, m_spec, find_tab, find_frame, m_found_table);

    m_view_tab = new QWidget(this);
    m_access_tab = new QWidget(this);
    build_view_tab(m_view_tab);
    build_access_tab(m_access_tab);
    auto* screens_tab = new QWidget(this);
    build_screens_tab(screens_tab);
    build_results_tab();

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(find_tab, m_spec.get_string(QStringLiteral("find_contents_tab_label")));
    m_tabs->addTab(m_view_tab, m_spec.get_string(QStringLiteral("view_tab_label")));
    m_tabs->addTab(m_access_tab, m_spec.get_string(QStringLiteral("access_tab_label")));
    m_tabs->addTab(screens_tab, m_spec.get_string(QStringLiteral("screen_tab_label")));
    m_tabs->addTab(m_results_tab, m_spec.get_string(QStringLiteral("results_tab_label")));
    close_shown_record();
    // Connected only now because adding the first tab to an empty QTabWidget makes it current and
    // emits currentChanged; content_tab_changed would then check for saves on a page still being
    // built.
    connect(m_tabs, SIGNAL(currentChanged(int)), this, SLOT(content_tab_changed(int)));
    m_layout->addWidget(m_tabs);
    adjust_find_display();
}

zv_page_content::~zv_page_content()
{
    // The QPointer reads null if the group has been deleted already, and deleting null does
    // nothing.
    delete m_results_animation;
}

// The key serves twice, to look up the field's text in the spec and as the field's own name. The
// span counts the control's columns only, and a label takes one more before them: find_description
// at column 2 with span 3 has its label in column 2 and its control in columns 3 to 5. Without a
// label the control starts at the given column.
void zv_page_content::add_field(zv_widget& field, e_zvw kind, QGridLayout* grid, const QString& key, int row,
                                int column, int span)
{
    field.initialize(this, kind, m_spec.get_string(key), key);
    int control_column = column;
    if (field.m_label) {
        grid->addWidget(field.m_label, row, column, Qt::AlignRight);
        control_column = column + 1;
    }
    if (QWidget* control = field.control())
        grid->addWidget(control, row, control_column, 1, span);
}

// Applies m_find_advanced_detail cumulatively: level 1 adds account, availability and development
// status, level 2 the any-text field, and level 3 table column 1 and the global edit. Call it
// after each change of the level or of m_find_max_detail, since it also corrects the level.
void zv_page_content::adjust_find_display()
{
    if (m_sparkle)
        m_sparkle->stop();
    // The level is clamped here for every caller, so the plus and minus slots can step without
    // checking. With the initial maximum of 1, a remembered 3 becomes 1. The qMax keeps the upper
    // limit from falling below the lower one, which qBound requires.
    m_find_advanced_detail = qBound(0, m_find_advanced_detail, qMax(0, m_find_max_detail));
    m_find_minus_button->setDisabled(m_find_advanced_detail == 0);
    m_find_plus_button->setDisabled(m_find_advanced_detail >= m_find_max_detail);
    for (zv_widget* field : {&m_find_account, &m_find_availability, &m_find_development_status}) {
        if (m_find_advanced_detail >= 1)
            field->show_and_enable();
        else
            field->hide_and_disable();
    }
    if (m_find_advanced_detail >= 2)
        m_find_any_text.show_and_enable();
    else
        m_find_any_text.hide_and_disable();
    if (m_found_table)
        m_found_table->setColumnHidden(1, m_find_advanced_detail < 3);
    show_global_edit(m_find_advanced_detail >= 3);
}

void zv_page_content::find_hide_show_minus_slot(bool)
{
    --m_find_advanced_detail;
    adjust_find_display();
}

void zv_page_content::find_hide_show_plus_slot(bool)
{
    ++m_find_advanced_detail;
    adjust_find_display();
}

// Writes the page's current state into m_display_levels before wrapping it, so the call has a side
// effect: clear later takes the find level from there. The keys must match those the constructor
// reads, or a setting is lost between runs.
QString zv_page_content::find_display_level()
{
    m_display_levels.set(QStringLiteral("individual_display_level"), m_individual_display_level);
    m_display_levels.set(QStringLiteral("individual_access_display_level"),
                         m_individual_access_display_level);
    m_display_levels.set(QStringLiteral("find_advanced_detail"), m_find_advanced_detail);
    m_display_levels.set(QStringLiteral("last_content_tab"), m_last_content_tab);
    if (m_find_sort_by_course.m_check_box)
        m_display_levels.set(QStringLiteral("sort_by_course"),
                             int(m_find_sort_by_course.m_check_box->checkState()));
    if (m_edit)
        m_display_levels.set(QStringLiteral("screens_tab"), m_edit->grab_settings());
    return QStringLiteral("<content_dl>") + m_display_levels.m_text + QStringLiteral("</content_dl>\n");
}

// The find tab, index 0, is not remembered: going from tab 3 to 0 leaves m_last_content_tab at 3.
// Every change of tab, including one made by code through setCurrentIndex, comes through here and
// may ask the user about unsaved changes.
void zv_page_content::content_tab_changed(int new_tab)
{
    if (new_tab > 0)
        m_last_content_tab = new_tab;
    check_for_save(true);
    empty_linked_groups();
}

void zv_page_content::call_to_connection_slot(QString command, int time_out_ms)
{
    emit call_to_connection_signal(command, time_out_ms);
}

// Starts at 1 because the find tab stays open with no record shown. The -1 makes later index
// checks, such as the one for change history, fail.
void zv_page_content::close_shown_record()
{
    // A shut tab says how to open one.
    for (int i = 1; i < m_tabs->count(); ++i) {
        m_tabs->setTabEnabled(i, false);
        m_tabs->setTabToolTip(i, m_spec.get_string(QStringLiteral("view_content_tab_tooltip")));
    }
    m_shown_record = -1;
}

void zv_page_content::data_available_slot(QString type, QString data)
{
    if (type == QLatin1String("change_history_data")) {
        // The reply may come after the record was closed or the list emptied, so the index is
        // checked at both ends before it is used.
        if (m_shown_record >= 0 && m_shown_record < m_content_records.size())
            show_history_reply(m_individual_change_history, m_content_records.at(m_shown_record).zvid, data,
                               m_user_type);
        return;
    }
    if (type == QLatin1String("new_content_feedback")) {
        // Every view on the connection hears it; only the page that asked acts.
        if (!m_create_timer || !m_create_timer->isActive())
            return;
        // A running timer is what marks a creation as pending. Once it is stopped, a second
        // feedback is ignored by the check above until the timer is started again.
        m_create_timer->stop();
        create_time_out();
        const zv_string reply(data);
        emit msg_display(m_spec.get_string(QStringLiteral("create_content_created_message")));
        // Held in members rather than passed on, because the record itself may arrive after this
        // reply and show_created_content must then be able to run again.
        m_created_name = reply.get_string(QStringLiteral("name"));
        m_created_zvid = reply.get_string(QStringLiteral("zvid"));
        show_created_content();
        return;
    }
    // A downloaded version is the content editor's: it shows the version when its content is shown.
    if (type == QLatin1String("content_download")) {
        if (m_edit)
            m_edit->download_information(data);
        return;
    }
    // The end of an upload is the content editor's: it closes its progress dialog and sends its pending
    // version settings; the station's word on the recorded version is awaited only where they went.
    if (type == QLatin1String("upload_complete")) {
        if (m_edit && m_edit->upload_complete())
            m_publish_waiting = true;
        return;
    }
    if (type == QLatin1String("new_preview_feedback") || type == QLatin1String("new_version_feedback")) {
        publish_feedback(type, zv_string(data));
        return;
    }
    if (type == QLatin1String("report_file"))
        report_reply(zv_string(data));
}

// A non-empty m_created_name means a created record still waits to be opened. The method may be
// called repeatedly: while the record is absent it searches and leaves the name in place, and once
// the record is found it clears the name, so later calls return at once.
void zv_page_content::show_created_content()
{
    if (m_created_name.isEmpty())
        return;
    // When another tab is current, this also runs content_tab_changed, with its check for unsaved
    // changes.
    m_tabs->setCurrentIndex(0);
    // The other filters are reset so that a choice left from an earlier search cannot hide the new
    // record from the search by name.
    for (zv_widget* field : {&m_find_description, &m_find_any_text})
        field->clear();
    for (zv_widget* field :
         {&m_find_type, &m_find_status, &m_find_account, &m_find_availability, &m_find_development_status})
        if (field->m_combo_box)
            field->m_combo_box->setCurrentIndex(0);
    // The name stands in the field only for the search below and is emptied afterwards, so the
    // user is not left with a filter they did not type.
    if (m_find_name.m_line_edit)
        m_find_name.m_line_edit->setText(m_created_name);
    find_content_slot();
    if (m_find_name.m_line_edit)
        m_find_name.m_line_edit->clear();
    // The station pushes the new record after its reply: the search runs again when it arrives.
    if (content_index(m_created_zvid) < 0)
        return;
    // The new record is the one open behind the find tab, its row chosen: its tabs are open at once.
    const QString zvid = m_created_zvid;
    // Emptied before the record is displayed, with the zvid copied first, so a further call from
    // there on finds nothing pending.
    m_created_name.clear();
    m_created_zvid.clear();
    display_individual_content(zvid);
    // Column 0 holds the zvid as text, which identifies the row whatever the table's order. Rows
    // with no item there are passed over, and if none matches the selection stays as it was.
    for (int row = 0; row < m_found_table->rowCount(); ++row) {
        const QTableWidgetItem* id = m_found_table->item(row, 0);
        if (id && id->text() == zvid) {
            m_found_table->setCurrentCell(row, 2);
            m_found_table->scrollToItem(m_found_table->item(row, 2));
            break;
        }
    }
}

void zv_page_content::upload_update(int value)
{
    if (m_edit)
        m_edit->upload_update(value);
}

void zv_page_content::upload_refused(QString reason)
{
    if (m_edit)
        m_edit->upload_refused(reason);
}

// Returns the page to its state without a log-on. The listing is stopped first so that no later
// slice works on records being dropped, and the queue is kept before the rest is emptied.
void zv_page_content::clear()
{
    stop_listing();
    // What is not confirmed yet survives a dropped connection (and a quit, in the database folder's
    // file) and goes again after the next log-on to the same database.
    m_save_queue->keep();
    m_settings = zv_string();
    m_rights = zv_string();
    m_user_type = 0;
    m_read_only = true;
    m_updating = true;
    m_tick_state = 0;
    drop_found_rows();
    // Lowered before adjust_find_display runs, so the next user starts within the basic range. The
    // remembered level is read again below and clamped to this maximum, while the text in
    // m_display_levels keeps its own value.
    m_find_max_detail = 1;
    m_individual_max_level = 3;
    m_record_locked = true;
    m_last_log_on.clear();
    m_find_advanced_detail = level(m_display_levels, QStringLiteral("find_advanced_detail"), 0);
    adjust_find_display();
    for (zv_widget* field : {&m_find_name, &m_find_description, &m_find_account, &m_find_availability,
                             &m_find_status, &m_find_any_text, &m_find_development_status})
        field->clear();
    m_found_number_label->setText(m_spec.get_string(QStringLiteral("found_number_label")) +
                                  QStringLiteral(" 0"));
    // The page only lets go of these tables and does not delete them; they were handed to it
    // through update_settings.
    m_content_records_table = nullptr;
    m_usergroups_table = nullptr;
    m_accounts_table = nullptr;
    m_last_settings.clear();
    m_create_button->setDisabled(true);
    // With the timer stopped and the name empty, a creation reply that arrives late is ignored and
    // no search for its record is started.
    if (m_create_timer)
        m_create_timer->stop();
    m_created_name.clear();
    m_created_zvid.clear();
    clear_results_tab();
    close_shown_record();
    empty_linked_groups();
    clear_editor();
    m_tabs->setCurrentIndex(0);
}

void zv_page_content::sparkle()
{
    if (!m_found_table)
        return;
    QList<QWidget*> buttons;
    // At most the first 20 rows take part, so a table of 7 rows gives 7 entries. cellWidget
    // returns null for a row whose button has not been made, and that null still takes its place
    // in the list.
    for (int row = 0; row < qMin(20, m_found_table->rowCount()); ++row)
        buttons << m_found_table->cellWidget(row, 6);
    // Made on first use and then reused; adjust_find_display stops it whenever the find level is
    // applied.
    if (!m_sparkle)
        m_sparkle = new zv_sparkle(this);
    m_sparkle->start(buttons);
}
