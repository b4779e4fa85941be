// The content page of a view: lists the connection's content records from the local tables and the
// change feed, finds them, edits them in the found table and sends the queued changes. Built once by
// the view (its parent), which wires it to a connection and calls the page operations.
#pragma once

#include "zv_change.h"
#include "zv_content_records.h"
#include "zv_feed_slices.h"
#include "zv_header_sort.h"
#include "zv_report_areas.h"
#include "zv_results.h"
#include "zv_row_run.h"
#include "zv_rows.h"
#include "zv_save_queue.h"
#include "zv_string.h"
#include "zv_table_widget.h"
#include "zv_types.h"
#include "zv_widget.h"

#include <QHash>
#include <QList>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>

class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QComboBox;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QVBoxLayout;
class zv_edit;
class zv_splitter;
class zv_splitter_handle;
class zv_sparkle;
class zv_table;

class zv_page_content : public QWidget
{
    Q_OBJECT

public:
    zv_page_content(QWidget* parent, QString spec, QString display_levels);
    ~zv_page_content() override;

    void update_settings(QString settings, e_user_type my_type, QString my_record, zv_table* content_records,
                         zv_table* content_edit, zv_table* usergroups, zv_table* accounts);
    QString find_display_level();
    void clear();
    void sparkle();
    void adjust_find_display();
    void display_search_result();
    void display_individual_content(QString zvid);
    // Whether the name may be given to the record: at least 2 characters, and no other record and no
    // other queued name equal to it ignoring case. Shows the warning itself.
    bool check_name(const QString& zvid, const QString& name, int row);
    int content_index(const QString& zvid) const;
    // The queued changes, and the sent ones that the feed has not confirmed yet.
    const QList<s_change>& changes() const { return m_save_queue->queued(); }
    const QList<s_change>& in_flight() const { return m_save_queue->in_flight(); }
    // Every change of the page until the feed confirms it, kept on disk in the database folder.
    zv_save_queue* m_save_queue = nullptr;

    QString m_connection_name;
    zv_edit* m_edit = nullptr;
    bool m_screens_available = false;
    bool m_station_connection = false;
    int m_shown_record = -1;
    QTabWidget* m_tabs = nullptr;
    int m_last_content_tab = 3;
    zv_string m_settings;
    zv_string m_spec;
    int m_user_type = 0;
    zv_string m_rights;
    bool m_read_only = true;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_access_tab;
    QPointer<QWidget> m_view_tab;
    zv_string m_display_levels;
    zv_widget m_find_name;
    zv_widget m_find_description;
    zv_widget m_find_type;
    zv_widget m_find_account;
    zv_widget m_find_availability;
    zv_widget m_find_status;
    zv_widget m_find_development_status;
    zv_widget m_find_any_text;
    zv_widget m_find_sort_by_course;
    QLabel* m_found_number_label = nullptr;
    QPushButton* m_find_minus_button = nullptr;
    QPushButton* m_find_plus_button = nullptr;
    QPushButton* m_save_button = nullptr;
    int m_find_advanced_detail = 0;
    int m_find_max_detail = 1;
    QList<int> m_found;
    QStringList m_course_order;
    int m_course_order_position = -1;
    int m_tick_state = 0;
    zv_table_widget* m_found_table = nullptr;
    zv_table* m_content_records_table = nullptr;
    zv_table* m_usergroups_table = nullptr;
    zv_table* m_accounts_table = nullptr;
    QPointer<zv_sparkle> m_sparkle;
    QList<s_content_record_details> m_content_records;
    QHash<QString, QString> m_account_names;
    QList<s_account_details> m_accounts;
    QList<s_usergroup_details> m_usergroups;
    zv_table_edit_combo m_status_combo;
    zv_table_edit_combo m_account_combo;
    zv_table_edit_combo m_type_combo;
    bool m_updating = true;
    QPushButton* m_create_button = nullptr;
    QPushButton* m_individual_create_button = nullptr;
    QMenu* m_create_menu = nullptr;
    zv_widget m_global_edit_what;
    zv_widget m_global_edit_range;
    zv_widget m_global_edit_status;
    zv_widget m_global_edit_development_status;
    zv_widget m_global_edit_type;
    zv_widget m_global_edit_account;
    zv_widget m_global_edit_button;

    // The view and access tabs of the shown record, by field name.
    std::map<QString, zv_widget> m_individual;
    zv_widget& individual(const QString& name);
    QTabWidget* m_individual_access_tabs = nullptr;
    QLabel* m_individual_title_label = nullptr;
    QLabel* m_individual_access_title_label = nullptr;
    QPushButton* m_individual_save_button = nullptr;
    QPushButton* m_individual_access_save_button = nullptr;
    QPushButton* m_individual_history_button = nullptr;
    QPushButton* m_individual_user_groups_button = nullptr;
    QPointer<QListWidget> m_linked_groups_window;
    QPushButton* m_individual_previous_button = nullptr;
    QPushButton* m_individual_next_button = nullptr;
    QPushButton* m_individual_access_previous_button = nullptr;
    QPushButton* m_individual_access_next_button = nullptr;
    QPushButton* m_individual_minus_button = nullptr;
    QPushButton* m_individual_plus_button = nullptr;
    QPushButton* m_access_minus_button = nullptr;
    QPushButton* m_access_plus_button = nullptr;
    zv_widget m_individual_change_history;
    QLabel* m_default_valid_for_label = nullptr;
    QLabel* m_default_valid_from_label = nullptr;
    QLabel* m_default_valid_until_label = nullptr;
    int m_individual_display_level = 0;
    int m_individual_max_level = 3;
    int m_individual_access_display_level = 0;
    bool m_record_locked = true;
    bool m_content_boxes_stale = true;
    zv_table_edit_combo m_pass_category_combo;

    // The results tab; the report side fills it.
    QPointer<QWidget> m_results_tab;
    QPointer<QLabel> m_results_title_label;
    QPointer<QComboBox> m_results_combo;
    QPointer<QStackedWidget> m_results_stack;
    QPointer<zv_results> m_results;
    QPointer<zv_splitter> m_results_splitter;
    s_results_browser m_results_browser;
    // No Qt parent: the page's destructor deletes it.
    QPointer<QParallelAnimationGroup> m_results_animation;
    s_qa_browser m_qa_browser;
    QPointer<zv_splitter> m_qa_splitter;
    // The subjects of the report requests that wait for their replies.
    zv_report_subjects m_report_subjects;
    // Set by the content editor while its published preview or version waits for the station's word.
    bool m_publish_waiting = false;

    void show_results_splitters(bool show);
    // The results choice and panel links by the settings' report rights, at log-on.
    void apply_report_rights();
    // The results tab of a newly displayed record: its empty page, nothing asked.
    void reset_results_tab();
    // Empties the results tab for the next user of the view.
    void clear_results_tab();
    // The summary's panels and the question-analysis panes, made when a report is first chosen.
    void build_report_areas();
    bool m_report_areas_built = false;

signals:
    void call_to_connection_signal(QString command, int time_out_ms);
    void call_to_sync_update();
    void msg_display(QString text);
    void show_progress(int maximum, QString title);
    void move_progress(int position);
    void text_pulse(QString text);

public slots:
    void update_data(QStringList type_list, QStringList data_list);
    void upload_update(int value);
    void upload_refused(QString reason);
    void data_available_slot(QString type, QString data);
    void remove_all_cell_widgets();
    void find_button_slot(bool clicked);
    void sort_by_course_change(int state);
    void find_content_slot();
    void found_content_cell_clicked(int row, int column);
    void found_content_cell_changed(int row, int column);
    void account_edit(int selection);
    void status_edit(int selection);
    void type_edit(int selection);
    void view_button_slot(QString zvid);
    void header_clicked(int index);
    // The record's and the screens' changes checked and saved, asked about first when ask; those held
    // apart after a refusal stay apart.
    bool check_for_save(bool ask);
    // The user's save, at every door (the page's and the editor's Save buttons, File > Save, closing the
    // view, a log-off, a quit): the records and screens held apart after a refusal go with the others.
    bool user_save(bool ask);
    void add_change_to_queue(QString zvid, QString tag, QString value);
    void add_change_over_stale(QString zvid, QString tag, QString value);
    void display_previous_content(bool clicked);
    // After the first-run question: the previous record as the main window asks for it, or, where there
    // is nothing to step from (the personal database's one sample), the first record found; then the
    // remembered tab, and in the screens tab the first screen.
    void start_editing();
    void display_next_content(bool clicked);
    // The page's and the editor's Save buttons: user_save without a question.
    void save_button_slot();
    void content_tab_changed(int new_tab);
    void find_hide_show_minus_slot(bool clicked);
    void find_hide_show_plus_slot(bool clicked);
    void call_to_connection_slot(QString command, int time_out_ms);
    void global_edit_what_change(int);
    void global_edit_button_slot(bool clicked);
    void create_content(QString id, int number);
    void create_time_out();
    void individual_field_changed();
    void individual_list_changed(int row, int column);
    void individual_history_button_slot();
    void show_linked_user_groups_slot();
    void ic_result_pass_cat_slot(int row, int column);
    void ic_result_pass_cat_clicked_slot(int row, int column);
    void ic_result_pass_cat_col_change_slot(int index);
    void ic_result_pass_cat_retake_access_slot(int index);
    void ic_result_pass_cat_retake_period_slot(int index);
    void ic_result_pass_cat_retake_time_slot(int value);
    void individual_show_button_slot(bool clicked);
    void individual_hide_button_slot(bool clicked);
    void individual_access_show_button_slot(bool clicked);
    void individual_access_hide_button_slot(bool clicked);
    void individual_hide_show();
    void individual_access_hide_show();
    void hide_show_time_edits();
    void populate_content_boxes();
    void populate_borrow_menus();
    void borrow_options_hide_show();
    void results_report_select(int index);
    void individual_results(QString id, int number);

private:
    void add_field(zv_widget& field, e_zvw kind, QGridLayout* grid, const QString& key, int row, int column,
                   int span);
    // An in-cell menu's choice queued as the record's tag and shown in its row's column.
    void take_cell_choice(const zv_table_edit_combo& editor, int selection, const QString& tag, int column,
                          const std::function<QString(const QString&)>& shown);
    // The found table's row before (step -1) or after (1) the shown record, or the course order's.
    void step_content(int step);
    void close_shown_record();
    QString type_name(int c_type) const;
    QString status_name(int status) const;
    QString account_text(const QString& account_id) const;
    // The same, of the account list read already.
    QString account_list_text(const QStringList& items) const;
    bool row_read_only(const s_content_record_details& content) const;
    void fill_row(int row, int index, bool grouped);
    // The found records in the order the table's sort by its header's indicator gives them, so that the
    // rows go in sorted and the table need not sort them again.
    QList<int> sorted_found() const;
    // The record at index as its found row shows it (the "not in a course" heading for -1), and the text
    // of its cell in column.
    // The record as the found table shows it: the stored one, or made with the values on their way
    // set over it.
    const s_content_record_details& shown_content(int index, s_content_record_details& made) const;
    QString found_text(const s_content_record_details& content, int index, int column) const;
    // The view button of a found row, made when the row comes into view; null for a heading row.
    QWidget* make_view_button(int row);
    QList<int> course_grouped_order() const;
    void set_save_buttons();
    void place_cell_combo(zv_table_edit_combo& editor, int row, int column, const QStringList& names,
                          const QStringList& values, const QString& current, const char* slot);
    void wire_save_queue();
    void apply_feed_tag(int index, const QString& tag, const zv_string& data);

    void build_global_edit(QGridLayout* grid, QWidget* parent, int row);
    void build_view_tab(QWidget* tab);
    void build_access_tab(QWidget* tab);
    void build_results_tab();
    bool m_report_links_shown = false;
    void report_reply(const zv_string& reply);
    void publish_feedback(const QString& type, const zv_string& reply);
    QString shown_zvid() const;
    QWidget* build_heading(QWidget* tab, QLabel*& title, QPushButton*& previous, QPushButton*& next,
                           QPushButton*& minus, QPushButton*& plus);
    void add_individual_field(const QString& name, QWidget* parent, QGridLayout* grid, int row, int column,
                              int span = 1);
    // Fills the two tabs from the record; fields whose tags are in keep stay as the user left them.
    void fill_individual(const zv_string& record, const QStringList& keep);
    // A typed value is kept in the connection's form of typed text (see stored_value).
    void individual_text_change(const QString& tag, const QString& value, bool typed = false);
    void show_valid_for_controls(int valid_for_type);
    bool hidden_by_type(const zv_widget& field) const;
    // Refills the shown record after a feed batch, keeping fields whose tags are still queued.
    void redisplay_shown_record(const QStringList& changed_tags);
    // Brings the found rows' cells up to date with the records: every row, or only the rows of those zvids.
    void refresh_found_rows(const QSet<QString>* only = nullptr);
    void fill_valid_for_choices();
    void apply_role_titles();
    void reset_find_choices();
    void empty_linked_groups();
    void fill_content_boxes();
    void show_record(const QString& zvid, const QStringList& keep, bool refill);
    void show_global_edit(bool shown);
    void fill_global_edit_accounts();
    QMenu* make_create_menu(QWidget* parent);
    void export_found_list(bool ticked_only);
    // A creation whose reply has not come; its record is looked for when the feed brings it.
    QString m_created_name;
    QString m_created_zvid;
    void show_created_content();
    void apply_usergroup_entry(const zv_string& entry);
    QTimer* m_create_timer = nullptr;

    // The content editor of the screens tab: made in the screens tab, given the log-on, the record
    // shown and the clear.
    void build_screens_tab(QWidget* tab);
    void editor_log_on(e_user_type my_type, const QString& my_record, const QString& settings,
                       zv_table* content_edit);
    void show_record_screens(const s_content_record_details& content, bool screens);
    void clear_editor();
    // The feed's change of a tag of the shown record, written into the editor's copy and its panels;
    // and, at the end of a batch, lent groups copied into the shown record.
    void feed_editor(const QString& zvid, const QString& tag, const QString& value);
    void feed_editor_borrowing();
    // The record changes of check_for_save; confirmed tells whether the user has just said Yes.
    bool check_for_record_save(bool ask, bool& confirmed);

    // Takes back, at a log-on, the changes kept by clear or left in the database folder's file by an
    // earlier run: those the records do not hold yet are queued again.
    bool restore_kept_changes();
    // Drops queued tags that the stored records already hold.
    void prune_changes();

    QString m_last_log_on;
    QString m_last_settings;

public:
    // A log-on over more records than this reads them, and a search over more lists them, a slice at a
    // time with the event loop running between slices and progress shown; fewer go at once.
    static constexpr int sliced_rows = 5000;
    // True while a sliced log-on reads the records or a sliced search lists its rows.
    bool listing() const { return m_listing || m_filling; }
    // True while a sliced log-on reads or borrows, until its search begins.
    bool reading() const { return m_listing; }
    // True while a change of lending is borrowed anew over a long list from the event loop.
    bool borrowing() const { return m_borrowing; }
    // True while feed held back by a sliced log-on or borrowing still waits to go in.
    bool feed_waiting() const;
    // The found table's sort by a header click: over sliced_rows rows (its m_run's m_slice_rows) from the
    // event loop, the table locked, the feed held and a search waiting meanwhile.
    zv_header_sort* m_header_sort = nullptr;
    bool sorting() const { return m_sorting; }
    // The log-on's reading of the records, then its borrowing over them, sliced_rows at a time (its
    // m_slice_rows); a table of more rows goes on from the event loop.
    zv_row_run* m_reading = nullptr;

private:
    // Reads the record list of the content records table: at once, or begins the sliced reading.
    void read_content_records(zv_table* content_records);
    // The reading itself, over the list let go already.
    void read_in_slices(zv_table* content_records);
    bool keep_record(const s_content_record_details& content) const;
    void read_record(zv_table* content_records, int row);
    // Forgets what points into the found table and takes its last rows away: every row when rows < 0.
    void drop_found_rows(int rows = -1);
    // The former list of a log-on, let go beside the reading of the new one.
    QList<s_content_record_details> m_spent_records;
    void borrow_in_slices();
    // After the last slice, in a turn of its own: the content boxes, the search and the feed held meanwhile.
    void finish_reading();
    void fill_rows_slice(int generation);
    void finish_filling();
    void stop_listing();
    // The held feed waits while borrowers borrow anew or a sliced search lists its rows.
    void hold_feed();

    bool m_listing = false;
    int m_listing_generation = 0;
    // The first lender of each zvid among the records read so far.
    zv_content_records::lender_positions m_lenders;
    // Each record's marks as last read, kept between borrowings.
    zv_content_records::kept_marks m_kept_marks;
    bool m_filling = false;
    QList<int> m_fill_order;
    int m_fill_row = 0;
    bool m_fill_grouped = false;
    // type_name of 0 to 4 and status_name of -1 to 2, for the rows of a fill.
    QStringList m_fill_type_names;
    QStringList m_fill_status_names;
    // Each account_id of the fill's rows: its account_text and how many accounts it names.
    QHash<QString, QPair<QString, int>> m_fill_accounts;
    int m_filling_generation = 0;
    // Feed batches that came while the records were being read, taken in after the last slice.
    QList<QPair<QStringList, QStringList>> m_held_feed;
    // What was held, then what comes behind it, taken in a slice per turn.
    zv_feed_slices* m_held_slices = nullptr;
    void take_in_feed(const QStringList& type_list, const QStringList& data_list);
    // Every borrower borrows again after a change of lending, in two passes over the list through
    // m_reading: at once when both fit in its first slice, else from the event loop, the feed held and
    // the found table locked meanwhile. A borrower kept as borrowed borrows again only when it names one
    // of touched: the zvids of the records that the batch changed, created or deleted.
    void borrow_anew(const QSet<QString>& touched);
    bool m_borrowing = false;
    bool m_sorting = false;
    // The sliced sort's end: progress closed, the feed let go, the view buttons in view, a search waiting.
    void sorted();
    // A search asked for while borrowers borrow anew runs after the last slice.
    bool m_search_waits = false;
};
