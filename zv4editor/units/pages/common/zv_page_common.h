// Free helpers that the records pages and the content page share: the change command built from the
// queue, the rights and edit lock of one record, the find tab's frame, the parser of import files and
// the export of a table's rows. No state: each page keeps its own data and passes it in.
#pragma once

#include "zv_change.h"
#include "zv_save_queue.h"
#include "zv_string.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <Qt>

#include <functional>
#include <initializer_list>
#include <memory>

class QFrame;
class QGridLayout;
class QLabel;
class QObject;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QWidget;
class zv_widget;

namespace zv_page_common {

// The account identifier that stands for every account.
inline const QString any_account = QStringLiteral("any_account");
inline const QString any_account_item = QStringLiteral("<a>any_account</a>");

// The look of a search field: one magnifier at its right end, not a row of them behind the text.
inline const QString search_sheet =
    QStringLiteral("background-image: url(../Resources/resources/search.png); background-repeat: no-repeat; "
                   "background-position: right center; padding-right: 18px;");

// ---- Changes -------------------------------------------------------------------------------------

// The change command and the unqueueing of a tag live with the queued changes (zv_change.h).
using ::change_command;
using ::unqueue_change;

// The text simplified, its first character upper-cased.
QString capitalised(const QString& text);

// True when the value holds a character that would end or open an element of a tagged text.
bool has_markup(const QString& value);

// A text that a user typed, as a station's plain value cannot hold it: the first "<" or ">", or an "&"
// that would read back as another character (the start of "&amp;", "&lt;" or "&gt;"); a null
// character when the station can hold the text exactly.
QChar station_refused_character(const QString& typed);
// The page's warning (its text key, holding "__character__") with the refused character named.
QString refused_character_warning(const zv_string& spec, const QString& key, QChar refused);
// The page's "markup_not_allowed_warning" naming the character a station cannot hold in the typed
// text; empty when it can hold the text exactly.
QString station_refusal(const zv_string& spec, const QString& typed);
// The count, a space and the text of key; for one, the text of key + "_one" where the page has one.
QString counted_text(const zv_string& spec, const QString& key, int count);
// A typed value as a record of the connection holds it: a station keeps its plain form, the personal
// database the typed-text stored form.
QString stored_value(const QString& typed, bool station);

// ---- Rights ---------------------------------------------------------------------------------------

// What makes a log-on the same as the last one: the user's type and record and the tables the
// connection lent the page. The view calls a page again at every connection update.
QString log_on_key(int my_type, const QString& my_record, std::initializer_list<const void*> tables);

// A right of the logged-on user's record: granted when "edit_rs." + key holds 1.
bool right(const zv_string& my_record, const QString& key);

// The page's edit lock: read-only, or the page's cannot-edit right below the super user.
bool page_locked(bool read_only, int my_type, const zv_string& my_record, const QString& cannot_edit_key);

// The account identifiers of a list of "<a>" items, in order.
QStringList account_items(const QString& account_id);

// The user's own account item, "<a>" + own account + "</a>"; empty for a user without an account.
QString own_account_item(const zv_string& my_record);

// Whether a record of that account list is visible to the user: types 4 and 5 see all; lower types
// those whose items name their own account or every account.
bool visible_to(int my_type, const zv_string& my_record, const QString& account_id);

// The lock of one record: the page lock, or for types 3 and lower any account list other than exactly
// the user's own account.
bool record_locked(bool read_only, int my_type, const zv_string& my_record, const QString& cannot_edit_key,
                   const QString& account_id);

// Why page_locked, and record_locked with an account list, shut the page or the record, in the page's
// texts "read_only_field_tooltip", "cannot_edit_field_tooltip" and "other_accounts_field_tooltip";
// empty when nothing is shut.
QString page_lock_reason(const zv_string& spec, bool read_only, int my_type, const zv_string& my_record,
                         const QString& cannot_edit_key);
QString record_lock_reason(const zv_string& spec, bool read_only, int my_type, const zv_string& my_record,
                           const QString& cannot_edit_key, const QString& account_id);

// "application_title" + ": " + the connection's name, the title of a page's questions (the save
// queue's too).
using zv_saving::question_title;

// Asks a Yes/No question (Yes the default) whose text is counted_text(spec, key, count); true for Yes.
bool confirm_count(QWidget* parent, const zv_string& spec, const QString& connection_name, int count,
                   const QString& key);

// ---- Controls -------------------------------------------------------------------------------------

// A push button of a page: the normal control size and no keyboard focus.
QPushButton* page_button(const QString& text, QWidget* parent);

// Puts a field's caption at (row, column), right-aligned, and its control one column on; a field
// without caption has its control at (row, column).
void place_field(zv_widget& field, QGridLayout* grid, int row, int column, int row_span, int column_span);

// The combo's first item, when it has items.
void choose_first(zv_widget& field);

// The current item's data of the field's combo as text; empty without combo.
QString combo_data(const zv_widget& field);

// Shows or hides a found table's tick column (column 1) and makes the table spread its widths again.
void show_tick_column(QTableWidget* table, bool visible);

// Removes the cell widgets of every column but the last, where the view buttons stand.
void remove_cell_widgets(QTableWidget* table);

// Commits an open cell editor by moving the current cell through the first row's two columns, then
// leaves no cell current or selected, so no row looks chosen after a save.
void commit_cell_editor(QTableWidget* table, int column, int other_column);
// The same for a found table with rows, the page's filling flag off meanwhile, so that the page takes
// the edit.
void commit_found_editor(QTableWidget* table, int column, int other_column, bool& filling);

// The view buttons of the first rows of a found table, for the highlight.
QList<QWidget*> sparkle_buttons(const QTableWidget* table, int column);

// Empties and hides the change-history table.
void empty_history(zv_widget& history);

// Shows the one waiting row of a history request.
void show_history_waiting(zv_widget& history, const zv_string& spec);

// Shows a change-history reply when it is the shown record's; the super user also sees who by id.
void show_history_reply(zv_widget& history, const QString& zvid, const QString& data, int my_type);

// ---- Tables -----------------------------------------------------------------------------------------

// A cell's text as shown, empty without item.
QString cell_text(const QTableWidget* table, int row, int column);
// A found table's text cell that sorts naturally: "Year 7" before "Year 10", case aside.
QTableWidgetItem* natural_item(const QString& text);

// The text as QString::simplified() gives it, the text itself (not a copy) when nothing changes: a
// create run reads every cell of many rows so.
QString simplified_text(const QString& text);
// The text lower-cased as QString::toLower() does it, written into room, which the caller keeps for
// the next text (a create run lower-cases every name it checks).
QStringView lower_case(const QString& text, QString& room);
// A cell's text simplified, empty without item.
QString simplified_cell_text(const QTableWidget* table, int row, int column);

// The cell's item, made with the text when the cell has none (a cell that holds the create run's marks).
QTableWidgetItem* cell_item(QTableWidget* table, int row, int column, const QString& text = QString());

// Marks a create-table cell with a background colour (transparent when empty) and the reason.
void mark_cell(QTableWidgetItem* item, const QString& colour, const QString& tip);
// Brings the first marked cell of a table into view.
void scroll_to_first_marked(QTableWidget* table);

// Whether the row's tick cell (column 1) is ticked.
bool ticked(const QTableWidget* table, int row);

// The rows in the order a table's own sort gives them when each row's cell holds its text of texts (one
// text per row): by the texts' UTF-16 code units (case counts), rows of equal texts in the order given,
// in either direction.
QList<int> sorted_as_table(const QList<int>& rows, const QStringList& texts, Qt::SortOrder order);

// Texts ordered as QString's operator< orders them, most of them read once: the units that every text
// but the null ones begins with (at most limit), and a key of the four units after them packed high to
// low, 0 past a text's end. Of two texts past the same units the smaller key is the smaller text;
// equal keys leave it to the rest.
template <typename Texts>
int common_text_prefix(const Texts& texts, int count, int limit)
{
    const QString* reference = nullptr;
    int common = limit;
    for (int index = 0; index < count && common > 0; ++index) {
        const QString& text = texts.at(index);
        if (text.isNull())
            continue;
        if (!reference) {
            reference = &text;
            common = qMin(common, int(text.size()));
            continue;
        }
        int same = 0;
        const int most = qMin(common, int(text.size()));
        while (same < most && text.at(same) == reference->at(same))
            ++same;
        common = same;
    }
    return reference ? common : 0;
}
quint64 text_order_key(QStringView text);

// Turns on the table's sorting for rows already in the order of its header's sort indicator, without the
// table sorting them again (its sort of many rows is one long block).
void enable_sorting_as_ordered(QTableWidget* table);
// The same for a table whose rows are all about to go in, in that order: its rows removed and its
// sorting turned on while it has none (a sort of nothing), its indicator hidden until the last row is in
// (as while its sorting is off). Every cell is then set inside a zv_unsorted_cells.
void enable_sorting_before_rows(QTableWidget* table, int rows);
// Whether a cell set in the table may move its row: its sorting is on, by a column it has.
bool sorts_cells(const QTableWidget* table);

// While it lives, the table's sort indicator stands past its last column (no signal told of it either
// way), so that no cell set moves its row.
class zv_unsorted_cells
{
public:
    explicit zv_unsorted_cells(QTableWidget* table);
    ~zv_unsorted_cells();
    zv_unsorted_cells(const zv_unsorted_cells&) = delete;
    zv_unsorted_cells& operator=(const zv_unsorted_cells&) = delete;

private:
    QTableWidget* m_table;
    int m_section;
};

// ---- Import ---------------------------------------------------------------------------------------

// One row of an import file: the fields of one record and the file line it starts on (from 1).
struct s_import_row
{
    int line = 0;
    QStringList fields;
};

// A row left out of an import, or changed by it, with the spec key of the reason.
struct s_import_note
{
    int line = 0;
    QString reason;
};

struct s_import
{
    enum e_status
    {
        ok,
        cannot_open,
        not_utf8,
        no_lines
    };
    e_status status = ok;
    QList<s_import_row> rows;      // the kept records, in file order
    QList<s_import_note> left_out; // records not kept, with why
    QList<s_import_note> changed;  // kept records not taken exactly as written
};

// The records of an import file's bytes, read as comma-separated values (RFC 4180) where a tab
// separates fields as a comma does: UTF-8 (a byte-order mark dropped), records end at CR LF, LF or a
// lone CR outside double quotes; a field in double quotes keeps its commas, tabs and line ends, and
// "" inside it stands for one quote; a quote inside an unquoted field opens a quoted part, and a
// quote never closed is dropped (the record noted as changed). Empty lines are skipped; a record
// holding a zero byte, a record of blank fields, and a first record equal to header (the export's
// column names) are left out with their reason.
s_import parse_import(const QByteArray& bytes, const QStringList& header = QStringList());
// The same read a part of the text at a time, so that a long file can be read in slices: status()
// is not_utf8 (and parts() 0) for bytes that are not UTF-8; each part is part_chars characters of the
// text, and read_part(part) reads every record that starts before the part's end (the parts in order).
class import_steps
{
public:
    static constexpr int part_chars = 32;

    import_steps(const QByteArray& bytes, const QStringList& header);
    ~import_steps();
    import_steps(const import_steps&) = delete;
    import_steps& operator=(const import_steps&) = delete;

    s_import::e_status status() const { return m_result.status; }
    int parts() const;
    void read_part(int part);
    // The import, the rest of the text read first: as parse_import gives it.
    s_import take();

private:
    struct reader;
    std::unique_ptr<reader> m_reader;
    s_import m_result;
};

// The value cut to the import's 100 characters, never inside a surrogate pair; cut tells whether
// anything was taken away.
QString import_field(const QString& value, bool* cut);

// The text telling the user which rows were left out or changed, and why; empty when none was.
QString import_report(const zv_string& spec, const s_import& import);

// The rows of a create table that hold something in either key column: from the bottom, rows whose
// two key cells are empty after simplifying are not counted.
int used_rows(const QTableWidget* table, int first_column, int second_column);

// How long a creation of rows records waits for the station's answer: the station checks, stores and
// logs each record, so the time grows with the batch. A test lowers the base (0 restores it).
int creation_time_out_ms(int rows);
void set_creation_time_base_ms(int ms);
// A creation's answer still on its way when the time-out passes gets this long before it is overdue.
inline constexpr int creation_grace_ms = 5000;

// Where an import's rows go in a Create table that holds used rows already.
enum class e_import_into
{
    below,
    replace,
    stop
};
// Asks it when used is above 0 (below when nothing is there to replace).
e_import_into ask_import_into(QWidget* parent, const zv_string& spec, const QString& connection_name,
                              int used);
// Makes the table ready for the import and gives the row its rows start at: emptied for replace; for
// below, every row numbered by its place, since an earlier import's file lines would repeat the
// numbers of the new file's.
int make_room_for_import(QTableWidget* table, e_import_into into, int used);

// Puts the first two fields of an import row into the table's row at (each cut by import_field, the
// row then noted in changed).
void fill_import_row(QTableWidget* table, int at, const s_import_row& row, int first_column,
                     int second_column, QList<s_import_note>& changed);

// The folder a file dialog starts in: wanted when it is an existing folder, else the user's Desktop
// folder when that exists, else the home folder; always ending in "/", never the program's folder.
QString dialog_folder(const QString& wanted);

// Asks for an import file in last_directory (which then becomes the file's folder) and opens it to be
// read in steps, the export's header left out: null when the user cancelled or the file cannot be
// read or is not UTF-8, problem then holding the message to show (empty on a cancel).
std::unique_ptr<import_steps> choose_import_steps(QWidget* parent, const zv_string& spec,
                                                  QString& last_directory, const QStringList& header,
                                                  QString* problem);

// What an import without a record to keep says: the no_lines_key text and the report. The table then
// keeps its rows, since emptying them would leave nothing a click could grow again.
QString no_lines_message(const zv_string& spec, const QString& no_lines_key, const s_import& import);

// One line of an export: the fields separated by tabs, each field that holds a separator, a double
// quote or a line end put in double quotes (its quotes doubled), so that the import reads it back.
QString export_line(const QStringList& fields);

// ---- Find tab -------------------------------------------------------------------------------------
// The frame that the content and records pages' find tabs share. Each control is told to the page's
// slot of the same name in every page: find_hide_show_minus_slot(bool), find_hide_show_plus_slot(bool),
// find_button_slot(bool), global_edit_button_slot(bool), header_clicked(int) and save_button_slot().

// The search look on a find field's line edit.
void set_search_sheet(zv_widget& field);

// The "-" and "+" buttons of the find level at columns 6 and 7 of the row.
void add_level_buttons(QObject* page, const zv_string& spec, QWidget* frame, QGridLayout* grid, int row,
                       QPushButton*& minus, QPushButton*& plus);

// The found count at the row's start; the Find button at its end. Returns the count's label.
QLabel* add_found_count(QObject* page, const zv_string& spec, QWidget* frame, QGridLayout* grid, int row);

// The global edit's Change button at the row's end.
void add_change_button(QObject* page, const zv_string& spec, zv_widget& button, QWidget* frame,
                       QGridLayout* grid, int row);

// The found table's header: the zvid, the tick, then the texts of column_keys and of last_key.
QStringList found_table_labels(const zv_string& spec, const QStringList& column_keys,
                               const QString& last_key);

// The find tab laid out: its frame above the found table, the Save button under it (returned).
QPushButton* lay_out_find_tab(QObject* page, const zv_string& spec, QWidget* find_tab, QFrame* find_frame,
                              QTableWidget* table);

// A found row's tick, unticked and centred; one that cannot be ticked when locked.
QTableWidgetItem* tick_item(bool locked);

// The zvid (column 0) of the row step rows from zvid's, round from the ends; empty when zvid has no
// row or the table fewer than two.
QString stepped_zvid(const QTableWidget* table, const QString& zvid, int step);

// ---- Export ---------------------------------------------------------------------------------------

// Asks for a file (the spec's "export_list.save_as_title", Desktop + "export_list.default_name",
// "export_list.filter") and writes header + body as UTF-8 without a byte-order mark. False when the
// user cancelled (cancelled, when given, is then set) or the file could not be written.
bool export_text(QWidget* parent, const zv_string& spec, const QString& text, bool* cancelled = nullptr);
// The same, and the page's message line then says where the list went, or that it was not written.
void export_text_and_say(QWidget* parent, const zv_string& spec, const QString& text,
                         const std::function<void(const QString&)>& say);

} // namespace zv_page_common
