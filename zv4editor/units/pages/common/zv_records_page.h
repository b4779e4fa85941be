// The frame that the accounts, user groups and users pages build from: the find tab's level buttons,
// found count, find button, global edit frame and found table with its Save button, the view tab's
// record stepping row, the display levels and the field builders. Each page adds only its own fields.
#pragma once

#include "zv_change.h"
#include "zv_save_queue.h"
#include "zv_string.h"
#include "zv_table_widget.h"
#include "zv_widget.h"

#include <initializer_list>

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class QTabWidget;
class QVBoxLayout;
class zv_header_sort;
class zv_row_run;
class zv_text_chunks;
class zv_sparkle;
class zv_table;

// The field builders' "no slot": a field that only shows its value.
inline constexpr int records_slot_none = 0;

class zv_records_page : public QWidget
{
    Q_OBJECT

public:
    // levels_tag names the page's element in the display levels text ("account_dl", ...).
    zv_records_page(QWidget* parent, const QString& spec, const QString& display_levels,
                    const QString& levels_tag);
    ~zv_records_page() override;

    // The find tab's fields for the find level, the global edit's for its level; and the view tab's.
    virtual void adjust_find_display() = 0;
    virtual void individual_hide_show() = 0;

    // value queued for the record's field, unless the page is filling its fields or read-only. The first
    // change of a field since its last confirmation notes the stored value it is made against.
    void add_change_to_queue(const QString& zvid, const QString& tag, const QString& value);
    // The station's feed of the tables the page shows; the page's own pushed values come back through it.
    virtual void update_data(QStringList type_list, QStringList data_list) = 0;

    // The view buttons of the first found rows glow.
    void sparkle();
    // The display levels text that the view keeps for the page.
    virtual QString find_display_level();
    // The queued edits checked and saved, asked about first when ask; false when nothing goes. The
    // records held apart after a refusal stay apart.
    virtual bool check_for_save(bool ask) = 0;
    // The create table's rows of new records not sent (none while a creation waits for its answer):
    // kept nowhere else, since they hold passwords.
    int unsent_create_rows() const;
    // The user's save, at every door (the page's Save buttons, File > Save, closing the view, a log-off,
    // a quit): the records held apart after a refusal go with the others, then check_for_save(ask).
    bool user_save(bool ask);
    // Whether the field's own saved value is still watched for another user's save pushed over it.
    bool watching_saved(const QString& zvid, const QString& tag) const;
    // How long at least a confirmed value is watched (2 s); 0 restores it. For tests.
    static void set_saved_watch_ms(int ms);

    // The connection's name, written by the view; it ends the title of the page's questions.
    QString m_connection_name;
    // The viewer may not change records; the page is filling its fields, and edits are not the user's.
    bool m_read_only = true;
    bool m_filling = true;
    // The logged-on user's record.
    zv_string m_my_record;
    QPointer<zv_sparkle> m_sparkle;
    zv_string m_settings;
    zv_string m_spec;
    QVBoxLayout* m_main_layout = nullptr;
    QTabWidget* m_tab_widget = nullptr;
    zv_string m_display_levels;
    zv_widget m_find_any_text;
    QLabel* m_found_number_label = nullptr;
    QPushButton* m_find_minus_button = nullptr;
    QPushButton* m_find_plus_button = nullptr;
    // Opens the global edit at once, where the viewer may use it.
    QPushButton* m_global_edit_open_button = nullptr;
    int m_global_level = -1;
    QPushButton* m_save_button = nullptr;
    int m_find_display_level = 0;
    int m_max_find_display_level = 1;
    QFrame* m_global_edit_line = nullptr;
    zv_widget m_global_edit_what;
    zv_widget m_global_edit_range;
    zv_widget m_global_edit_button;
    int m_select_all_state = 0;
    // The found table's column of names, by which a header click sorts.
    int m_sort_column = 2;
    zv_table_widget* m_found_table = nullptr;
    // The found table's sort by a header click: a long table in slices (its m_run's m_slice_rows), the
    // table locked meanwhile; a change of the rows meanwhile has it sort them again at its end.
    zv_header_sort* m_header_sort = nullptr;
    // A found list of more rows than this is filled a slice of this many a turn (fill_found_rows), then
    // sorted in slices.
    static constexpr int found_slice_rows = 2000;
    // True while a long found list is filled or sorted.
    bool filling_found_rows() const;
    zv_table_edit_combo m_cell_combo;
    // Every change of the page until the feed confirms it, kept on disk in the database folder.
    zv_save_queue* m_save_queue = nullptr;
    const QList<s_change>& changes() const { return m_save_queue->queued(); }
    QLabel* m_individual_title_label = nullptr;
    QPushButton* m_previous_button = nullptr;
    QPushButton* m_next_button = nullptr;
    QList<zv_widget> m_individual_widgets;
    QPushButton* m_individual_show_button = nullptr;
    QPushButton* m_individual_hide_button = nullptr;
    QPushButton* m_individual_save_button = nullptr;
    QPushButton* m_history_button = nullptr;
    zv_widget m_change_history;
    int m_individual_display_level = 0;
    zv_table_widget* m_create_table = nullptr;
    QPushButton* m_import_button = nullptr;
    // The create run's check of the table's rows, in slices.
    zv_row_run* m_create_run = nullptr;
    // The fill of a long found list, a slice at a time.
    zv_row_run* m_found_run = nullptr;
    QPushButton* m_create_button = nullptr;
    QString m_last_import_directory;

signals:
    void call_to_connection_signal(QString command, int time_out_ms);
    void msg_display(QString text);
    void text_pulse(QString text);

public slots:
    virtual void find_button_slot(bool clicked) = 0;
    // The create tab's Import button: a file read into the create table as m_creation says (the users
    // page, whose import is its own, has its own slot of this name).
    void create_import_slot();
    // The page's Save buttons: user_save without a question.
    void save_button_slot();
    // The tick column's header: every tick on or every tick off, then the rows sorted by m_sort_column.
    void header_clicked(int index);
    virtual void user_cell_clicked(int row, int column) = 0;
    virtual void global_edit_button_slot(bool clicked) = 0;
    virtual void global_edit_what_change(int selection) = 0;
    virtual void show_change_history_slot() = 0;
    virtual void user_cell_changed(int row, int column) = 0;
    virtual void remove_all_cell_widgets() = 0;
    void find_hide_show_minus_slot(bool clicked);
    void find_hide_show_plus_slot(bool clicked);
    void global_edit_open_slot(bool clicked);
    void individual_hide_button_slot(bool clicked);
    void individual_show_button_slot(bool clicked);
    // The found table's row before or after the shown record, round from the ends.
    void display_previous_record(bool clicked);
    void display_next_record(bool clicked);
    // A found row's view button: the shown record's edits saved first, the view's fields emptied.
    void view_button_slot(QString zvid);

protected:
    // The shown record's zvid (empty when none is shown) and the showing of another.
    virtual QString shown_zvid() const = 0;
    // A found row that stands for no record of its own (the accounts' "every account").
    virtual bool is_pseudo_row(const QString& zvid) const
    {
        Q_UNUSED(zvid)
        return false;
    }
    virtual void display_record(const QString& zvid) = 0;
    // Before another record is shown: the page filling, the highlight stopped and the shown record's
    // edits saved, asked about first.
    void save_before_showing();
    void step_record(int step);
    // Whether edits join the save queue now: not while the page fills its fields, nor when read-only.
    bool takes_edits() const { return !m_filling && !m_read_only; }
    // When the station cannot hold value, says why and drops the field's earlier queued edit, so that
    // no part of the text is saved.
    bool refuse_field_text(const QString& zvid, const QString& tag, const QString& value);
    // The shown record's field edited to value: queued, or its queued edit set back when value is the
    // stored one.
    void queue_field_edit(const QString& zvid, const QString& tag, const QString& value,
                          const QString& stored);
    // Before a save: false when read-only; else an open in-cell editor of the found table committed (the
    // current cell moved from column to other_column), so that its edit joins the queue.
    bool start_save_check(int column, int other_column);
    // Each queued edit of tag that accept(zvid, value) refuses is unqueued.
    void check_queued(const QString& tag, const std::function<bool(const QString&, const QString&)>& accept);
    // A name shorter than min_length is refused with the page's "name_length_warning".
    bool name_long_enough(const QString& name, int min_length);
    // The queued edits saved, asked about first when ask.
    bool save_queued(bool ask);
    // An import file read into the create table after the rows that the used columns hold something in:
    // each row's first two fields into first_column and second_column. Its message is shown.
    void import_create_rows(int used_first, int used_second, int first_column, int second_column,
                            const QString& no_lines_key, const QStringList& header);
    // Connects a field made by a builder below to the page's slot of that number.
    virtual void connect_field(zv_widget& field, int slot) = 0;

    void add_field(zv_widget& field, e_zvw kind, QGridLayout* grid, const QString& record, int row,
                   int column, int span, int slot);
    void add_line_edit(zv_widget& field, QGridLayout* grid, const QString& record, int row, int column,
                       int slot);
    void add_line_edit(zv_widget& field, QGridLayout* grid, const QString& record, int row, int column,
                       int span, int slot);
    void add_combo_box(zv_widget& field, QGridLayout* grid, const QString& record, int row, int column,
                       int span, int slot);
    void add_spin_edit_box(zv_widget& field, QGridLayout* grid, const QString& record, int row, int column,
                           int span, int slot);
    void add_date_edit_box(zv_widget& field, QGridLayout* grid, const QString& record, int row, int column,
                           int span, int slot);
    void add_label(zv_widget& field, QGridLayout* grid, const QString& record, int row, int column);

    // The find tab: the "-" and "+" level buttons at the row's right end; the any-text field across a
    // row; the found count and the Find button; the global edit's line with its what and range boxes
    // below it, and its Change button; the found table with the Save button under it.
    void add_find_level_buttons(QWidget* frame, QGridLayout* grid, int row);
    void add_any_text(QGridLayout* grid, const QString& record, int row, int find_slot);
    // A find field: a line edit in the search look.
    void add_find_field(zv_widget& field, QGridLayout* grid, const QString& record, int row, int column,
                        int span, int find_slot);
    void add_found_row(QWidget* frame, QGridLayout* grid, int row);
    void add_global_edit_line(QWidget* frame, QGridLayout* grid, int row);
    void add_global_edit_button(QWidget* frame, QGridLayout* grid, int row);
    // Its columns: the zvid, the tick, the texts of column_keys and the details button; returned.
    QStringList add_found_table(QWidget* find_tab, QFrame* find_frame, const QStringList& column_keys,
                                e_tt type, const QString& widths);

    // The found list: the count shown, the table emptied and sized for the rows the settings' search
    // limit lets through (returned), its edits not followed until end_found_list.
    int start_found_list(int found_count);
    void end_found_list();
    // Fills the rows that start_found_list made with fill_row(row) and ends the list: at once for up to
    // found_slice_rows rows, else a slice per turn of the event loop, the table and the page's buttons
    // shut meanwhile, so that a search of tens of thousands leaves the window answering. A search begun
    // meanwhile stops the fill.
    void fill_found_rows(std::function<void(int row)> fill_row);
    // The range's choice of every row named for what it covers: the rows listed, of those found.
    void name_range_of_every_row(int listed, int found);
    // The found rows (the ticked ones when selected) as an export file: the header line, then each row's
    // texts of columns (a column below 0 is field's of the row's zvid, empty without it), pseudo-rows
    // left out; says so when the file cannot be written.
    void export_found_rows(bool selected, const QList<int>& columns, const QStringList& header,
                           const std::function<QString(const QString&, int)>& field = {});
    // The zvids of the found rows a global edit may change: every row or the ticked ones, less those
    // whose tick is off.
    QStringList global_edit_targets(bool selected) const;
    // The global edit's chosen operation and whether it acts on the ticked rows only; false when
    // either box has no choice or the page takes no edits. An in-cell editor goes first.
    bool read_global_edit(QString* what, bool* selected);
    // With no target, says why nothing is changed ("global_edit_number_of_selected_<noun>_affected_warning"
    // when ticked rows were asked for, "..._found_..." else) and returns false; else clears the message line.
    bool have_global_targets(const QStringList& targets, bool selected, const QString& noun);
    // Whether the user lets the global edit change count <noun> records.
    bool confirm_global_targets(int count, const QString& noun);
    // The create table read row by row with each(row) on the event loop, its progress on the message
    // line; end() follows the last row. After a creation that was not answered, rows that the station
    // has made since leave the table first, named, and the run waits for the user's next Create.
    void start_create_run(std::function<void(int)> each, std::function<void()> end);
    // The checked rows sent as one command, head between the command's name and the rows; the create
    // tab stays off until the command's feedback, or until the answer is overdue (time_out_ms and a
    // grace), when the page says that the station has not answered yet.
    void send_created_rows(const zv_text_chunks& body, const QString& command, int time_out_ms,
                           const QString& head = QString());
    // The command's feedback came: the wait stopped and the create tab on again.
    void end_create_wait();
    // The wait for a creation's answer stopped (a page that gives its create tab back itself).
    void stop_create_wait();
    // The create tab on again once a creation's answer is overdue; the users page honours its rights.
    virtual void give_create_tab_back() { end_create_wait(); }
    // How many of the page's records hold each name (as a key of name_key), compared with the names
    // that a create table's rows have in m_creation's first column: the station may have made a row
    // while its answer did not come. Empty when the page cannot say.
    virtual QHash<QString, int> record_name_counts() const { return {}; }
    // A name as the page tells names apart: its case aside, unless the page says otherwise.
    virtual QString name_key(const QString& name) const { return name.toLower(); }
    // The page's text of key with %names (a few of them, the rest counted) and %n (how many).
    QString named_rows(const QString& key, const QStringList& names) const;
    // A page's creation from its create table: its command, the station's feedback and its count of the
    // records made, the texts said, the two columns whose text makes a row used, and where an import
    // puts a line's first two fields (under the export's header).
    struct s_creation
    {
        QString command;
        QString feedback;
        QString counter_key;
        QString no_rows_key;
        QString created_key;
        QString left_key;
        int first_column = 2;
        int second_column = 3;
        int import_first_column = 2;
        int import_second_column = 3;
        QStringList import_header;
    };
    s_creation m_creation;
    // The end of a create run of m_creation: the rows sent unless one has a problem, go_on (when given)
    // says no, or there are none.
    void end_create_run(bool problems, const zv_text_chunks& body, const std::function<bool()>& go_on = {});
    // The station's feedback to m_creation's command: it makes the rows in the order sent and counts
    // them; those leave the create table, every row it did not make stays for another go. False for
    // another reply.
    bool take_creation_reply(const QString& type, const QString& data);
    // An edited found cell as the page takes it: the highlight stopped, the cell and its row's zvid;
    // false when the page takes no edits or the row has no record.
    bool read_changed_cell(int row, int column, QTableWidgetItem** cell, QString* zvid);
    // A found row's tick, unticked; one that cannot be ticked when locked.
    void add_tick(int row, bool locked);
    // The end of a create run: false, with the first marked cell shown and the problems said, when a
    // row has one.
    bool create_rows_sound(bool problems);
    // False, with the page's no_rows_key said, when the run found no row to create.
    bool have_created_rows(const zv_text_chunks& body, const QString& no_rows_key);
    // A log-on's viewer taken in: the page filling (its state before is returned), the user's record
    // and whether it may change records.
    bool take_viewer(const QString& my_record);
    // The found table's cell of the record's row in column, made empty when make and missing; nullptr
    // when the record has no row.
    QTableWidgetItem* found_cell(const QString& zvid, int column, bool make = false);
    // The found table's one in-cell menu: opened over (row, column) with its choices, the cell's text
    // chosen, slot told of each change of choice. It is dropped by drop_cell_combo.
    struct s_cell_choice
    {
        QString text;
        QString data;
    };
    void open_cell_combo(int row, int column, const QList<s_cell_choice>& choices, const char* slot);
    // The open menu's choice at selection; false when no menu is open or the choice holds no data.
    bool read_cell_combo(int selection, zv_string* data, QString* text) const;
    // The cell the menu sits over, or nullptr.
    QTableWidgetItem* cell_combo_cell() const;
    // The cell widgets removed a moment after a choice, so that the choice is seen first.
    void remove_cell_widgets_soon();
    void drop_cell_combo();
    // The global edit's value box of the chosen operation on, the others off.
    struct s_global_value
    {
        QStringList operations;
        zv_widget* field;
    };
    void show_global_value(const QList<s_global_value>& values);

    // The station's replies that every records page takes alike: the refusal of a save, which comes
    // before its empty feed batch (its reason is noted for the queue's question), the shown record's
    // change history, seen in full by a super user (my_type), and the connection's word that a
    // creation's reply was lost with its socket. True when the reply was one.
    bool take_page_reply(const QString& type, const QString& data, int my_type);
    // The records whose changes were dropped: their found rows, and the shown record when it is one of
    // them (on the tab the user is on), shown again as stored.
    void refill_dropped(const QStringList& zvids);
    // The record's found row, when listed, shown again as stored.
    virtual void refill_found_row(const QString& zvid) { Q_UNUSED(zvid) }

    // A pushed value of a record's field of m_feed_type: confirms what the page sent, and says whether
    // the page shows it. It does not while the user's unconfirmed change of the field stands over it:
    // the cells and fields keep the user's value, which the status line counts, and the pushed value is
    // held back. A pushed value that is neither the one the change was made against nor one this page
    // sent is asked about once the batch is done: the user's value kept (made against the pushed one
    // now), or the pushed one taken (the change goes, the pushed value is shown).
    bool take_pushed(const QString& zvid, const QString& tag, const QString& value);
    // The page's copy of the station's table of its records, whose values an edit is made against.
    virtual zv_table* records_table() const = 0;
    // The feed's name of the page's table ("users", ...) and the name the user knows a record by.
    QString m_feed_type;
    std::function<QString(const QString&)> m_record_name;

    // The view tab: the previous and next buttons, the record's title and the "-" / "+" buttons, as
    // one row above the view's grid; the history button, the Save button and the change history.
    QHBoxLayout* add_view_bar(QWidget* view_tab, const QString& previous_label, const QString& next_label);
    // The history table spans table_columns of the row below and, with stretch, takes the height left.
    void add_history_and_save(QWidget* view_tab, QGridLayout* view_grid, int row, int save_column,
                              int save_span, int table_columns, bool stretch);
    void lay_out_view(QWidget* view_tab, QHBoxLayout* bar, QGridLayout* view_grid);
    // The view tab off, its title, fields and stepping buttons emptied and off.
    void empty_view();
    // The view tab on with its stepping buttons and an empty change history, for a record to be shown.
    void open_view();
    // The view tab emptied, its fields off, and the find tab shown.
    void close_view();
    // The view tab emptied and off, its fields off, and the shown record forgotten (each page's own
    // follows); the tab shown stays.
    virtual void reset_view_tab();
    // Before a search: the shown record's edits saved, asked about first, and the view tab reset.
    void start_search();

    // The create tab: its table across span columns of the grid's first row, a move of its current cell
    // told to the page's create_table_cell_move(int, int, int, int); the Import button (the page's
    // create_import_slot()) at the start of the row below and the Create button (slot) at column.
    void add_create_table(QGridLayout* grid, int columns, const QStringList& labels, e_tt type,
                          const QString& widths, int span);
    // Delete and Backspace on the create table (not inside a cell's editor) empty its chosen cells.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Empties the create table's chosen cells, each back to what a new row holds there, and their marks;
    // false when the table takes no edits now or no cell was chosen.
    virtual bool empty_chosen_create_cells();
    // What a new row of the create table holds in the column: nothing unless the page puts a default.
    virtual QString create_cell_default(int column) const
    {
        Q_UNUSED(column)
        return QString();
    }
    void add_import_button(QWidget* create_tab, QGridLayout* grid);
    void add_create_button(QWidget* create_tab, QGridLayout* grid, int column, const char* slot);
    // The three tabs, the view tab off until a record is shown.
    void add_tabs(QWidget* find_tab, const QString& find_label, QWidget* view_tab, const QString& view_label,
                  const QString& view_tooltip, QWidget* create_tab, const QString& create_label);

    // The level's bounds and buttons; true when the global edit shows (level global_level or more),
    // whose what box then starts at its first choice.
    bool show_find_level(int any_text_level, int global_level);
    // The labelled button that opens the global edit, shown below its level where the viewer reaches it.
    void offer_global_edit(int global_level);
    // The view's level within 0 .. max, its fields and buttons.
    void show_individual_level(int max_level);

    // The find and view levels that the display levels text keeps for the page.
    void read_levels();
    // At log-on: the levels and the last import folder that the display levels text keeps; the
    // history button for a viewer who may see the change history (a super user always).
    void take_viewer_levels(int my_type);
    // At log-off: a create run stopped, the page's edits kept for the same user's next log-on, the
    // user's settings, record and rights forgotten. The create table's rows are kept too: those of a
    // creation not answered yet are looked for by name among the records the same user's next log-on
    // to the same database has read (take_back_kept_creation), and only the rows not made come back
    // to the Create table; rows never sent come back as they were.
    void forget_viewer();
    // The end of a log-on step, the page's records read: a creation kept at the same user's log-off
    // from the same database comes back, less the rows that the records show made, and is told of.
    void take_back_kept_creation();
    // The found and create tables and the change history emptied, the find fields (the any-text field
    // too) cleared and the found count back at 0.
    void empty_find_tab(std::initializer_list<zv_widget*> find_fields);
    // The global edit's choice cleared, its range back at the first, its values and button cleared.
    void clear_global_edit(std::initializer_list<zv_widget*> values);

    // What update_settings was last called with (the settings apart), so that a repeated call with
    // the same log-on changes nothing and a settings change is taken in place; clear forgets it.
    QString m_last_log_on;
    QString m_last_settings;
    QString m_levels_tag;
    QString m_every_row_text;

private slots:
    // A creation's answer is overdue: the create tab back, and the user told so; the rows whose names
    // the page's records hold by now (the station made them) leave the create table, named, so that
    // Create again does not make them twice.
    void create_answer_overdue();

private:
    // The create table's rows whose names the page's records hold more often than they did when the
    // creation was sent, taken out; their names.
    QStringList take_out_rows_made();
    // Whether a create table's row holds something in either of m_creation's two columns.
    bool create_row_used(int row) const;
    // The sentence that ends a creation's story: the rows made (named) and the rows left.
    QString rows_made_and_left(const QStringList& made) const;
    // The connection's word that the reply to a creation was lost and the log read since: the wait
    // ends at once, and the page says what the station made and what is left.
    void take_lost_creation(const QString& data);
    // The station's refusal of the whole creation, with its reason: the wait ends and nothing was made.
    void take_refused_creation(const QString& reason);
    QTimer* m_create_answer_due = nullptr;
    // A creation's answer did not come: the next create run looks for the rows made first.
    bool m_create_unanswered = false;
    // The names the page's records held when the last creation was sent.
    QHash<QString, int> m_names_before_creation;
    // The create table's rows at a log-off, each row's cells in column order, for the same user's
    // next log-on to the same database: of a creation not answered (sent), or never sent.
    struct s_kept_creation
    {
        QString database;
        QString user;
        QList<QStringList> rows;
        QHash<QString, int> names_before;
        bool sent = false;
    };
    s_kept_creation m_kept_creation;
    // A field with the user's unconfirmed change: the stored value the change was made against, and the
    // stored value pushed since, which the page holds back while the change stands.
    // Or this page's own saved value, which the pushed one replaced moments after its confirmation.
    struct s_pushed_field
    {
        QString base;
        bool has_base = false;
        QString held_back;
        bool has_held_back = false;
        QString overwritten;
        bool has_overwritten = false;
    };
    // This page's own value of a field, confirmed by the feed: another user's value pushed over it
    // before the deadline came from a save sent before that user could have seen this one (two saves
    // at the same moment), and is told about with both values.
    struct s_saved_field
    {
        QString value;
        QDeadlineTimer open;
    };
    // A field's value, once confirmed, is watched for such a push for twice the save's round trip, at
    // least this long.
    static constexpr int saved_watch_ms = 2000;
    static int s_saved_watch_ms;
    void watch_saved(const QString& zvid, const QString& tag, const QString& value);
    // A pushed value of another user over the field's own saved value still watched: asked about.
    void note_overwritten(const QString& zvid, const QString& tag, const QString& value);
    // The question asked at the next turn, unless it is due already.
    void ask_soon();
    // The user's answer sends value for the field alone (the other edits stay queued); its
    // confirmation is not watched, since the user has seen the other value.
    void send_answer(const QString& zvid, const QString& tag, const QString& value);
    QHash<QString, QHash<QString, s_saved_field>> m_saved;
    QSet<QPair<QString, QString>> m_answered;
    // The user's unconfirmed value of the field, when there is one.
    bool unconfirmed_value(const QString& zvid, const QString& tag, QString* value) const;
    void note_base(const QString& zvid, const QString& tag);
    void forget_pushed(const QString& zvid, const QString& tag);
    // The fields asked about once the batch is done: Keep mine or Take theirs, one question for all.
    void ask_about_pushed();
    // The held-back values of the records' fields that no change stands over any more, fed to the page.
    void show_held_back(const QStringList& zvids);
    QHash<QString, QHash<QString, s_pushed_field>> m_pushed;
    QList<QPair<QString, QString>> m_pushed_questions;
    bool m_pushed_question_due = false;
};
