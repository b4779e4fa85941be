/*
 * Turns the bytes of an imported list into table rows, writes lists out again, and holds the lock,
 * sorting and cell rules that editor pages share. An import runs from import_steps, which decodes
 * the bytes, through a reader that splits the text into rows and notes, to fill_import_row and
 * import_report. The locking functions build on each other, so the reason shown for a locked field
 * follows the same tests as the lock itself. Sorting is steered by moving the header's sort
 * indicator with its signals blocked. Two values outlast a call here: the base of the creation
 * time-out and the path of the last export.
 */
#include "zv_page_common.h"

#include "zv_input_kit.h"
#include "zv_marked_cell.h"
#include "zv_modal.h"
#include "zv_widget.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTextCodec>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace zv_page_common {

namespace {

// Counted in UTF-16 units, as QString::size counts, so a character outside the basic plane takes
// two.
constexpr int max_field_length = 100;
constexpr int sparkle_rows = 20;
constexpr int max_listed_notes = 10;

// Reads the records of the decoded text; see parse_import.
class import_reader
{
public:
    // Both strings are held by value, so the reader can go on between parts after the caller's own
    // strings are gone.
    import_reader(const QString& text, const QStringList& header) : m_text(text), m_header(header) {}

    // The records that start before the text's position end.
    void read_to(int end, s_import& result)
    {
        // A record that starts before end is read whole, even past end, so a part's border may
        // fall inside a quoted field. If a record runs from 8 to 25, a call with end 10 stops at
        // 25, and a later call with end 20 reads nothing.
        while (m_at < m_text.size() && m_at < end)
            read_record(result);
    }
    int size() const { return m_text.size(); }

private:
    void read_record(s_import& result)
    {
        // Taken before reading, because line breaks inside quotes move m_line on; notes then name
        // the line where the record starts.
        const int line = m_line;
        QStringList fields;
        QString field;
        bool written = false; // anything at all on the record, a quote or separator included
        bool zero = false;
        bool dropped_quote = false;

        bool quoted = false;
        // These four values are the point to return to if the quote turns out never to close. The
        // finished fields need no copy, since no field can end while quoted is true.
        int quote_at = -1;
        int quote_line = 0;
        QString field_at_quote;
        bool zero_at_quote = false;

        for (;;) {
            if (quoted) {
                if (m_at >= m_text.size()) {
                    // Never closed: the quote is dropped and the text after it read again unquoted.
                    m_unclosed.insert(quote_at);
                    m_at = quote_at + 1;
                    // Line breaks passed inside the quote were already counted, so the line goes
                    // back with the position or they would count twice.
                    m_line = quote_line;
                    field = field_at_quote;
                    zero = zero_at_quote;
                    quoted = false;
                    dropped_quote = true;
                    continue;
                }
                const QChar c = m_text.at(m_at++);
                if (c == QLatin1Char('"')) {
                    // Two quotes in a row inside quotes stand for one, so "a""b" reads as a"b. A
                    // single one closes the quoted stretch but not the field: "a"b reads as ab.
                    if (m_at < m_text.size() && m_text.at(m_at) == QLatin1Char('"')) {
                        field += c;
                        ++m_at;
                    } else {
                        quoted = false;
                    }
                } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                    // A CR LF pair, a lone CR and a lone LF all become one line feed in the field
                    // and count as one line.
                    if (c == QLatin1Char('\r') && m_at < m_text.size() &&
                        m_text.at(m_at) == QLatin1Char('\n'))
                        ++m_at;
                    ++m_line;
                    field += QLatin1Char('\n');
                } else {
                    zero = zero || c.isNull();
                    field += c;
                }
                continue;
            }
            if (m_at >= m_text.size())
                break;
            const int at = m_at++;
            const QChar c = m_text.at(at);
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                if (c == QLatin1Char('\r') && m_at < m_text.size() && m_text.at(m_at) == QLatin1Char('\n'))
                    ++m_at;
                ++m_line;
                break;
            }
            // Set before the character is looked at, so a line holding just a comma or an empty
            // pair of quotes is still a record and gets a note, while an empty line leaves no
            // trace.
            written = true;
            if (c == QLatin1Char('"')) {
                if (m_unclosed.contains(at))
                    continue;
                quoted = true;
                quote_at = at;
                quote_line = m_line;
                field_at_quote = field;
                // Saved along with the field, so a zero character met inside the dropped quote is
                // judged afresh when that text is read again.
                zero_at_quote = zero;
            } else if (c == QLatin1Char(',') || c == QLatin1Char('\t')) {
                // Comma and tab both part fields, even mixed on one line: a,b followed by a tab
                // and c gives three fields.
                fields << field;
                field.clear();
            } else {
                zero = zero || c.isNull();
                field += c;
            }
        }
        if (!written)
            return; // an empty line is no record
        // The last field has no separator after it and is added here; a line "a," therefore gives
        // two fields, the second empty.
        fields << field;
        // Used up by the first written record, whatever becomes of it, so column names are
        // recognised there and nowhere later. Empty lines before it have already returned and do
        // not count.
        const bool first = m_first;
        m_first = false;

        bool blank = true;
        for (const QString& value : qAsConst(fields))
            blank = blank && value.trimmed().isEmpty();
        // The first test that holds gives the record its one reason. The column names must match
        // the header exactly, in number, order, case and spacing; otherwise the line is imported
        // as data.
        if (zero)
            result.left_out.append({line, QStringLiteral("import_reason_zero_byte")});
        else if (blank)
            result.left_out.append({line, QStringLiteral("import_reason_no_value")});
        else if (first && !m_header.isEmpty() && fields == m_header)
            result.left_out.append({line, QStringLiteral("import_reason_column_names")});
        else {
            // A record with a dropped quote is still imported and merely noted as changed. When it
            // is left out instead, the left-out reason stands alone.
            result.rows.append({line, fields});
            if (dropped_quote)
                result.changed.append({line, QStringLiteral("import_reason_quote_not_closed")});
        }
    }

    const QString m_text;
    const QStringList m_header;
    int m_at = 0;
    int m_line = 1;
    bool m_first = true;
    QSet<int> m_unclosed; // quotes found never closed, read as nothing
};

// "line 3 (reason), line 7 (reason)", at most max_listed_notes of them and then how many more.
QString list_notes(const zv_string& spec, QList<s_import_note> notes)
{
    // The list came by value, so sorting it leaves the caller's order alone. The stable sort keeps
    // several notes on one line in the order they were added.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const s_import_note& a, const s_import_note& b) { return a.line < b.line; });
    QStringList listed;
    for (int i = 0; i < notes.size() && i < max_listed_notes; ++i)
        listed << spec.get_string(QStringLiteral("import_report_line")) + QLatin1Char(' ') +
                      QString::number(notes.at(i).line) + QStringLiteral(" (") +
                      spec.get_string(notes.at(i).reason) + QLatin1Char(')');
    QString text = listed.join(QStringLiteral(", "));
    // With 13 notes, ten are listed and the text ends by saying that 3 more follow.
    if (notes.size() > max_listed_notes)
        text += QStringLiteral(" ") + spec.get_string(QStringLiteral("import_report_and")) +
                QLatin1Char(' ') + QString::number(notes.size() - max_listed_notes) + QLatin1Char(' ') +
                spec.get_string(QStringLiteral("import_report_more"));
    return text + QLatin1Char('.');
}

} // namespace

QString capitalised(const QString& text)
{
    // Trims the ends and narrows inner whitespace to single spaces, then raises the first letter
    // and leaves the rest as typed: "  john  SMITH" becomes "John SMITH".
    QString value = text.simplified();
    if (!value.isEmpty())
        value[0] = value.at(0).toUpper();
    return value;
}

bool has_markup(const QString& value)
{
    return value.contains(QLatin1Char('<')) || value.contains(QLatin1Char('>'));
}

QChar station_refused_character(const QString& typed)
{
    // Returns the first refused character, or a null QChar when there is none. An ampersand is
    // refused just where it begins one of the three entities, so "R&D" passes and "R&amp;D" gives
    // back the ampersand.
    for (int i = 0; i < typed.size(); ++i) {
        const QChar c = typed.at(i);
        if (c == QLatin1Char('<') || c == QLatin1Char('>'))
            return c;
        if (c == QLatin1Char('&')) {
            const QStringRef rest = typed.midRef(i);
            if (rest.startsWith(QLatin1String("&amp;")) || rest.startsWith(QLatin1String("&lt;")) ||
                rest.startsWith(QLatin1String("&gt;")))
                return c;
        }
    }
    return QChar();
}

QString refused_character_warning(const zv_string& spec, const QString& key, QChar refused)
{
    QString warning = spec.get_string(key);
    warning.replace(QLatin1String("__character__"), QLatin1Char('"') + QString(refused) + QLatin1Char('"'));
    return warning;
}

namespace {

// Runs of digits compare by their value, the rest letter by letter with case aside.
bool naturally_before(const QString& a, const QString& b)
{
    // Comparing "Room 9" with "Room 10", the letters and the space match, then the runs 9 and 10
    // differ in length and the shorter comes first. Comparing lengths instead of converting to a
    // number means that long digit runs cannot overflow.
    int i = 0;
    int j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            int end_a = i;
            int end_b = j;
            while (end_a < a.size() && a.at(end_a).isDigit())
                ++end_a;
            while (end_b < b.size() && b.at(end_b).isDigit())
                ++end_b;
            // Leading zeros aside, the longer run is the larger number; equal lengths compare as text.
            QStringRef run_a = a.midRef(i, end_a - i);
            QStringRef run_b = b.midRef(j, end_b - j);
            // One digit is kept, so that "0" and "000" both shrink to "0" instead of to nothing.
            while (run_a.size() > 1 && run_a.startsWith(QLatin1Char('0')))
                run_a = run_a.mid(1);
            while (run_b.size() > 1 && run_b.startsWith(QLatin1Char('0')))
                run_b = run_b.mid(1);
            if (run_a.size() != run_b.size())
                return run_a.size() < run_b.size();
            if (const int order = run_a.compare(run_b); order != 0)
                return order < 0;
            i = end_a;
            j = end_b;
            continue;
        }
        const QChar x = a.at(i).toCaseFolded();
        const QChar y = b.at(j).toCaseFolded();
        if (x != y)
            return x < y;
        ++i;
        ++j;
    }
    // At least one text is used up here, and the one with less left over comes first.
    if ((a.size() - i) != (b.size() - j))
        return a.size() - i < b.size() - j;
    // The texts differ at most in case or leading zeros. The plain comparison gives them a fixed
    // order, "a01" before "a1", so that unlike texts do not count as equal.
    return a < b;
}

// QTableWidget sorts through the items' operator<, so a column filled with these orders its
// numbers by value without any sorting code in the page.
class natural_order_item : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;
    bool operator<(const QTableWidgetItem& other) const override
    {
        return naturally_before(text(), other.text());
    }
};

} // namespace

QTableWidgetItem* natural_item(const QString& text)
{
    // The caller owns the item until it is put into a table.
    return new natural_order_item(text);
}

QString counted_text(const zv_string& spec, const QString& key, int count)
{
    return QString::number(count) + QLatin1Char(' ') + spec.get_counted(key, count);
}

QString station_refusal(const zv_string& spec, const QString& typed)
{
    const QChar refused = station_refused_character(typed);
    return refused.isNull()
               ? QString()
               : refused_character_warning(spec, QStringLiteral("markup_not_allowed_warning"), refused);
}

QString stored_value(const QString& typed, bool station)
{
    return station ? typed : zv_string::stored_text(typed);
}

bool right(const zv_string& my_record, const QString& key)
{
    // The fallback of 0 makes an absent entry count as not set; for the cannot-edit keys passed in
    // below, that leaves the page open.
    return my_record.get_int(QStringLiteral("edit_rs.") + key, 0) == 1;
}

QString log_on_key(int my_type, const QString& my_record, std::initializer_list<const void*> tables)
{
    // The separator keeps neighbouring parts from running together: type 1 with record "23" and
    // type 12 with record "3" would otherwise begin alike.
    const QChar separator(0x1f);
    QString key = QString::number(my_type) + separator + my_record;
    // Table addresses are part of the key, so the same user with tables at other addresses gets a
    // different key. The pointers are turned into numbers and not followed.
    for (const void* table : tables)
        key += separator + QString::number(reinterpret_cast<quintptr>(table));
    return key;
}

bool page_locked(bool read_only, int my_type, const zv_string& my_record, const QString& cannot_edit_key)
{
    // read_only binds all types, while the cannot-edit right stops binding from type 5 up.
    return read_only || (my_type < 5 && right(my_record, cannot_edit_key));
}

QStringList account_items(const QString& account_id)
{
    QStringList items;
    zv_string list(account_id);
    long long position = 0;
    while (true) {
        // get_from_list moves position past the item it found, so an unmoved position marks the
        // end of the list. Testing the item for emptiness instead would stop at an empty entry in
        // the middle.
        const long long before = position;
        const QString item = list.get_from_list(position, QStringLiteral("a"));
        if (position == before)
            break;
        items.append(item);
    }
    return items;
}

QString own_account_item(const zv_string& my_record)
{
    const QString own = my_record.get_string(QStringLiteral("account_id"));
    // Puts the own account in the form of a list with one entry, which record_locked can compare
    // with a whole account_id string.
    return own.isEmpty() ? QString() : QStringLiteral("<a>") + own + QStringLiteral("</a>");
}

bool visible_to(int my_type, const zv_string& my_record, const QString& account_id)
{
    if (my_type > 3)
        return true;
    const QString own = my_record.get_string(QStringLiteral("account_id"));
    const QStringList items = account_items(account_id);
    // An empty own id must be ruled out first, or it would match an empty entry in the list.
    return items.contains(any_account) || (!own.isEmpty() && items.contains(own));
}

bool record_locked(bool read_only, int my_type, const zv_string& my_record, const QString& cannot_edit_key,
                   const QString& account_id)
{
    // The page's lock comes before the type test, so a type 4 user, who passes the account rule,
    // is still held by the cannot-edit right.
    if (page_locked(read_only, my_type, my_record, cannot_edit_key))
        return true;
    if (my_type > 3)
        return false;
    const QString own = own_account_item(my_record);
    // The record must belong to the user's account and to no other. With own account 7, a list of
    // just 7 is open, while a list of 7 and 9 is locked, although visible_to is content to find 7
    // among the entries.
    return own.isEmpty() || account_id != own;
}

QString page_lock_reason(const zv_string& spec, bool read_only, int my_type, const zv_string& my_record,
                         const QString& cannot_edit_key)
{
    // These tests repeat page_locked in the same order. Change the two together, or a field could
    // be locked without a reason or show a reason while open.
    if (read_only)
        return spec.get_string(QStringLiteral("read_only_field_tooltip"));
    if (my_type < 5 && right(my_record, cannot_edit_key))
        return spec.get_string(QStringLiteral("cannot_edit_field_tooltip"));
    return QString();
}

QString record_lock_reason(const zv_string& spec, bool read_only, int my_type, const zv_string& my_record,
                           const QString& cannot_edit_key, const QString& account_id)
{
    const QString page = page_lock_reason(spec, read_only, my_type, my_record, cannot_edit_key);
    // With no page reason, a record that is still locked can owe it only to its account, which is
    // what the last message says.
    if (!page.isEmpty() || !record_locked(read_only, my_type, my_record, cannot_edit_key, account_id))
        return page;
    return spec.get_string(QStringLiteral("other_accounts_field_tooltip"));
}

bool confirm_count(QWidget* parent, const zv_string& spec, const QString& connection_name, int count,
                   const QString& key)
{
    // An answer other than Yes counts as a refusal.
    return zv_modal::question(parent, question_title(spec, connection_name), counted_text(spec, key, count),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

// Adds nothing to import_reader. It gives import_steps a nested type to hold by pointer, while the
// reader itself stays in the unnamed namespace.
struct import_steps::reader : import_reader
{
    using import_reader::import_reader;
};

import_steps::import_steps(const QByteArray& bytes, const QStringList& header)
{
    QByteArray data = bytes;
    // The UTF-8 mark is no part of the text and is taken off. Either UTF-16 mark ends the work
    // here with no reader made, which the other methods allow for.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    else if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        m_result.status = s_import::not_utf8; // UTF-16
        return;
    }

    QTextCodec* codec = QTextCodec::codecForName("UTF-8");
    // Invalid bytes are counted by the state. One of them, or a character cut short at the end of
    // the data, refuses the whole file, so a zero character that reaches the reader stood in the
    // file as such.
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QString text = codec->toUnicode(data.constData(), data.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0) {
        m_result.status = s_import::not_utf8;
        return;
    }
    m_reader = std::make_unique<reader>(text, header);
}

// Defaulted here because destroying the pointer needs the complete reader type, which is defined
// in this file.
import_steps::~import_steps() = default;

int import_steps::parts() const
{
    // Rounds up: a text one unit longer than part_chars makes two parts. An empty text or a
    // refused file makes none.
    return m_reader ? (m_reader->size() + part_chars - 1) / part_chars : 0;
}

void import_steps::read_part(int part)
{
    // The end is counted from the start of the text, not from the last part, so parts are read in
    // rising order and a part given twice adds nothing the second time.
    if (m_reader)
        m_reader->read_to((part + 1) * part_chars, m_result);
}

s_import import_steps::take()
{
    // Reads whatever the read_part calls left over, which is why parse_import can call take
    // straight away without any parts.
    if (m_reader)
        m_reader->read_to(m_reader->size(), m_result);
    // The notes stay in the result, so that no_lines_message can tell why nothing was left to
    // import.
    if (m_result.status == s_import::ok && m_result.rows.isEmpty())
        m_result.status = s_import::no_lines;
    // Frees the text, and the result is then moved out, so take is meant to be called once, at the
    // end.
    m_reader.reset();
    return std::move(m_result);
}

s_import parse_import(const QByteArray& bytes, const QStringList& header)
{
    return import_steps(bytes, header).take();
}

QString import_field(const QString& value, bool* cut)
{
    // The flag is written on both paths and must point to a bool.
    if (value.size() <= max_field_length) {
        *cut = false;
        return value;
    }
    *cut = true;
    // If the 100th unit is the first half of a surrogate pair, the cut falls after 99 units, so
    // that no half character is left at the end.
    const int end =
        value.at(max_field_length - 1).isHighSurrogate() ? max_field_length - 1 : max_field_length;
    return value.left(end);
}

QString import_report(const zv_string& spec, const s_import& import)
{
    // With no notes at all the report is an empty string, which no_lines_message tests for.
    QStringList parts;
    if (!import.left_out.isEmpty())
        parts << spec.get_string(QStringLiteral("import_report_left_out")) + QLatin1Char(' ') +
                     list_notes(spec, import.left_out);
    if (!import.changed.isEmpty())
        parts << spec.get_string(QStringLiteral("import_report_changed")) + QLatin1Char(' ') +
                     list_notes(spec, import.changed);
    return parts.join(QLatin1Char(' '));
}

int used_rows(const QTableWidget* table, int first_column, int second_column)
{
    int rows = table->rowCount();
    // Walks up from the bottom while both cells are blank, so gaps higher up still count: in five
    // rows with text in the first and third, the result is 3.
    while (rows > 0 && simplified_cell_text(table, rows - 1, first_column).isEmpty() &&
           simplified_cell_text(table, rows - 1, second_column).isEmpty())
        --rows;
    return rows;
}

namespace {
constexpr int default_creation_base_ms = 20000;
// A busy station gets 25 ms a record: 5,500 users wait up to about 2.7 minutes.
constexpr int creation_ms_per_row = 25;
constexpr int max_creation_time_out_ms = 30 * 60 * 1000;
int creation_base_ms = default_creation_base_ms;
} // namespace

int creation_time_out_ms(int rows)
{
    // Worked out in 64 bits so that a large row count cannot overflow before the cap is applied.
    // 1,000 rows give 20,000 + 25,000 = 45,000 ms, and the cap of 1,800,000 ms is reached at
    // 71,200 rows. A negative count is taken as 0.
    const qint64 wanted = qint64(creation_base_ms) + qint64(qMax(0, rows)) * creation_ms_per_row;
    return int(qMin<qint64>(wanted, max_creation_time_out_ms));
}

void set_creation_time_base_ms(int ms)
{
    // Holds for all later calls of creation_time_out_ms; zero or a negative value brings the
    // default back.
    creation_base_ms = ms > 0 ? ms : default_creation_base_ms;
}

e_import_into ask_import_into(QWidget* parent, const zv_string& spec, const QString& connection_name,
                              int used)
{
    // With nothing in the table there is nothing to choose between, so no question is put.
    if (used <= 0)
        return e_import_into::below;
    const QHash<int, QString> labels = {
        {QMessageBox::Yes, spec.get_string(QStringLiteral("import_below_button"))},
        {QMessageBox::No, spec.get_string(QStringLiteral("import_replace_button"))}};
    const auto answer = zv_modal::question(parent, question_title(spec, connection_name),
                                           counted_text(spec, QStringLiteral("import_into_question"), used),
                                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                           QMessageBox::Yes, labels);
    // The labels above give Yes the meaning below and No the meaning replace. Other answers,
    // Cancel among them, stop the import, so existing rows go only when replace was picked.
    if (answer == QMessageBox::Yes)
        return e_import_into::below;
    return answer == QMessageBox::No ? e_import_into::replace : e_import_into::stop;
}

int make_room_for_import(QTableWidget* table, e_import_into into, int used)
{
    // takeVerticalHeaderItem hands the item to the caller, hence the delete; a row without one
    // gives null, which delete accepts. This happens even when the rows themselves are kept.
    for (int row = 0; row < table->rowCount(); ++row)
        delete table->takeVerticalHeaderItem(row);
    // The result is the index of the first row to fill: with 3 used rows, numbered 0 to 2, the
    // import starts at row 3.
    if (into != e_import_into::replace)
        return used;
    table->clearContents();
    table->setRowCount(0);
    return 0;
}

void fill_import_row(QTableWidget* table, int at, const s_import_row& row, int first_column,
                     int second_column, QList<s_import_note>& changed)
{
    bool first_cut = false;
    bool second_cut = false;
    // The row must exist already, since neither this function nor make_room_for_import adds any. A
    // record with one field leaves the second cell empty, and fields after the second are not
    // used.
    table->setItem(at, first_column, new zv_marked_cell(import_field(row.fields.value(0), &first_cut)));
    table->setItem(at, second_column, new zv_marked_cell(import_field(row.fields.value(1), &second_cut)));
    // One note covers the record even if both fields were cut.
    if (first_cut || second_cut)
        changed.append({row.line, QStringLiteral("import_reason_field_cut")});
}

QString dialog_folder(const QString& wanted)
{
    const auto existing = [](const QString& folder) { return !folder.isEmpty() && QDir(folder).exists(); };
    // Tries the wanted folder, then the desktop, then the home folder, and takes the first that
    // exists.
    QString folder = wanted;
    if (!existing(folder))
        folder = zv_string().find_folder(folder_desktop);
    if (!existing(folder))
        folder = QDir::homePath();
    // The closing slash lets export_text append a file name directly.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

std::unique_ptr<import_steps> choose_import_steps(QWidget* parent, const zv_string& spec,
                                                  QString& last_directory, const QStringList& header,
                                                  QString* problem)
{
    // Cleared first so that a null result can be read: an empty problem means the user chose no
    // file, a filled one says what failed.
    problem->clear();
    QString path = zv_modal::open_file_name(parent, spec.get_string(QStringLiteral("import_dialog_title")),
                                            dialog_folder(last_directory),
                                            spec.get_string(QStringLiteral("import_dialog_file_spec")));
    if (path.isEmpty())
        return nullptr;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Keeps the slash, so "C:/lists/users.csv" gives "C:/lists/". It is stored before the file is
    // opened, so the next dialog starts there even if opening fails.
    last_directory = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = spec.get_string(QStringLiteral("problem_opening_file"));
        return nullptr;
    }
    auto steps = std::make_unique<import_steps>(file.readAll(), header);
    // Only the encoding can be judged here; whether there are rows to import is known once take
    // has run.
    if (steps->status() == s_import::not_utf8) {
        *problem = spec.get_string(QStringLiteral("import_not_utf8_warning"));
        return nullptr;
    }
    return steps;
}

QString no_lines_message(const zv_string& spec, const QString& no_lines_key, const s_import& import)
{
    const QString report = import_report(spec, import);
    return spec.get_string(no_lines_key) + (report.isEmpty() ? QString() : QLatin1Char(' ') + report);
}

QString export_line(const QStringList& fields)
{
    QStringList written;
    for (QString field : fields) {
        // A comma calls for quotes although the line is joined with tabs, because the import
        // reader splits at both. A field 5" pipe is written as "5"" pipe".
        if (field.contains(QRegularExpression(QStringLiteral("[,\t\"\r\n]")))) {
            field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            field = QLatin1Char('"') + field + QLatin1Char('"');
        }
        written << field;
    }
    return written.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

QPushButton* page_button(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAttribute(Qt::WA_MacNormalSize);
    zv_input_kit::keyboard_button(button);
    return button;
}

void set_search_sheet(zv_widget& field)
{
    if (field.m_line_edit)
        field.m_line_edit->setStyleSheet(search_sheet);
}

void add_level_buttons(QObject* page, const zv_string& spec, QWidget* frame, QGridLayout* grid, int row,
                       QPushButton*& minus, QPushButton*& plus)
{
    minus = page_button(QStringLiteral("-"), frame);
    minus->setToolTip(spec.get_string(QStringLiteral("find_minus_button_tooltip")));
    minus->setDisabled(true);
    // Connecting by name lets pages of different classes be passed as plain QObject, provided they
    // declare these slots. A name that does not match shows when the program runs, not when it is
    // compiled.
    QObject::connect(minus, SIGNAL(clicked(bool)), page, SLOT(find_hide_show_minus_slot(bool)));
    grid->addWidget(minus, row, 6);
    plus = page_button(QStringLiteral("+"), frame);
    plus->setToolTip(spec.get_string(QStringLiteral("find_plus_button_tooltip")));
    QObject::connect(plus, SIGNAL(clicked(bool)), page, SLOT(find_hide_show_plus_slot(bool)));
    grid->addWidget(plus, row, 7);
}

QLabel* add_found_count(QObject* page, const zv_string& spec, QWidget* frame, QGridLayout* grid, int row)
{
    auto* count =
        new QLabel(spec.get_string(QStringLiteral("found_number_label")) + QStringLiteral(" 0"), frame);
    count->setAttribute(Qt::WA_MacNormalSize);
    grid->addWidget(count, row, 0);
    QPushButton* find_button = page_button(spec.get_string(QStringLiteral("find_button_name")), frame);
    QObject::connect(find_button, SIGNAL(clicked(bool)), page, SLOT(find_button_slot(bool)));
    // Spans columns 6 and 7, the two that the minus and plus buttons take in their own row.
    grid->addWidget(find_button, row, 6, 1, 2);
    return count;
}

void add_change_button(QObject* page, const zv_string& spec, zv_widget& button, QWidget* frame,
                       QGridLayout* grid, int row)
{
    const QString key = QStringLiteral("global_edit_change_button");
    button.initialize(frame, zvw_push_button, spec.get_string(key), key);
    if (QPushButton* push = button.m_push_button) {
        push->setAttribute(Qt::WA_MacNormalSize);
        QObject::connect(push, SIGNAL(clicked(bool)), page, SLOT(global_edit_button_slot(bool)));
        grid->addWidget(push, row, 6, 1, 2);
    }
}

QStringList found_table_labels(const zv_string& spec, const QStringList& column_keys, const QString& last_key)
{
    // The first two places are fixed: stepped_zvid looks for the zvid in column 0, while ticked
    // and show_tick_column work on column 1.
    QStringList labels = {QStringLiteral("zvid"), QStringLiteral(" ")};
    for (const QString& key : column_keys)
        labels << spec.get_string(key);
    return labels << spec.get_string(last_key);
}

QPushButton* lay_out_find_tab(QObject* page, const zv_string& spec, QWidget* find_tab, QFrame* find_frame,
                              QTableWidget* table)
{
    QObject::connect(table->horizontalHeader(), SIGNAL(sectionClicked(int)), page, SLOT(header_clicked(int)));
    QPushButton* save = page_button(spec.get_string(QStringLiteral("save_button_label")), find_tab);
    QObject::connect(save, SIGNAL(clicked()), page, SLOT(save_button_slot()));
    auto* find_layout = new QVBoxLayout(find_tab);
    find_layout->addWidget(find_frame);
    find_layout->addWidget(table);
    find_layout->addWidget(save, 0, Qt::AlignRight);
    return save;
}

namespace {
QTableWidgetItem made_tick(bool locked)
{
    QTableWidgetItem tick;
    tick.setTextAlignment(Qt::AlignCenter);
    tick.setCheckState(Qt::Unchecked);
    // Without any flags the cell can be neither ticked nor selected.
    if (locked)
        tick.setFlags(Qt::NoItemFlags);
    return tick;
}
} // namespace

QTableWidgetItem* tick_item(bool locked)
{
    // A copy of one made once, for a found list has a tick a row: the copy shares its values until it
    // is ticked.
    static const QTableWidgetItem ticks[2] = {made_tick(false), made_tick(true)};
    return new QTableWidgetItem(ticks[locked ? 1 : 0]);
}

QList<int> sorted_as_table(const QList<int>& rows, const QStringList& texts, Qt::SortOrder order)
{
    // Should the lists differ in length, the entries beyond the shorter one are left out of the
    // result.
    const int count = qMin(rows.size(), texts.size());
    // Texts of many rows share their first units ("Content 1", "Content 2"): the keys begin after them.
    const int common = common_text_prefix(texts, count, 64);
    QVector<quint64> keys(count);
    for (int position = 0; position < count; ++position) {
        const QString& text = texts.at(position);
        // A null text is shorter than the units the others share, and before them all.
        keys[position] = text.size() >= common ? text_order_key(QStringView(text).mid(common)) : 0;
    }
    QVector<int> positions(count);
    std::iota(positions.begin(), positions.end(), 0);
    // Most comparisons can be settled by the two numbers. Equal keys say nothing beyond the units
    // they cover, so the full texts then decide.
    const auto less = [&](int left, int right) {
        return keys.at(left) != keys.at(right) ? keys.at(left) < keys.at(right)
                                               : texts.at(left) < texts.at(right);
    };
    // Descending order swaps the two sides instead of negating the result: negation would put
    // equal texts before each other, which the sort does not allow. Equal texts keep their given
    // order in both directions.
    const auto before = [&](int left, int right) {
        return order == Qt::AscendingOrder ? less(left, right) : less(right, left);
    };
    std::stable_sort(positions.begin(), positions.end(), before);
    QList<int> sorted;
    sorted.reserve(positions.size());
    // Positions were sorted in place of the rows, since keys and texts are looked up by position.
    // Rows 4, 7, 9 with texts b, a, c come out ascending as 7, 4, 9.
    for (int position : qAsConst(positions))
        sorted << rows.at(position);
    return sorted;
}

quint64 text_order_key(QStringView text)
{
    quint64 key = 0;
    // Packs the first four units, the first one highest, so that comparing numbers compares texts
    // unit by unit. Missing units count as 0: "ab" gives 0x0061006200000000, which is below "abc"
    // with 0x0061006200630000.
    for (int unit = 0; unit < 4; ++unit)
        key = key << 16 | (unit < text.size() ? text.at(unit).unicode() : 0u);
    return key;
}

void enable_sorting_as_ordered(QTableWidget* table)
{
    // Section and order are read before the indicator is moved, since the header keeps no memory
    // of where it stood.
    QHeaderView* header = table->horizontalHeader();
    const int section = header->sortIndicatorSection();
    const Qt::SortOrder order = header->sortIndicatorOrder();
    // Turning sorting on sorts by the indicator's column: one past the last holds no item, so every row
    // stays where it stands. The indicator then goes back without the signal that would sort.
    {
        const QSignalBlocker quiet(header);
        header->setSortIndicator(table->columnCount(), order);
    }
    // The first blocker has ended by now, so the header's signals work normally while sorting is
    // switched on; the second covers just the move back.
    table->setSortingEnabled(true);
    const QSignalBlocker quiet(header);
    header->setSortIndicator(section, order);
}

void enable_sorting_before_rows(QTableWidget* table, int rows)
{
    // Emptying the table first means that switching sorting on finds no rows to sort. The old
    // contents are lost, and the new rows come without items for the caller to fill.
    table->setRowCount(0);
    enable_sorting_as_ordered(table);
    table->horizontalHeader()->setSortIndicatorShown(false);
    table->setRowCount(rows);
}

bool sorts_cells(const QTableWidget* table)
{
    const int section = table->horizontalHeader()->sortIndicatorSection();
    // An indicator one past the last column counts as not sorting, so this is false while a
    // zv_unsorted_cells holds the table.
    return table->isSortingEnabled() && section >= 0 && section < table->columnCount();
}

// With sorting on, setting an item in the indicator's column can move its row at once, and a loop
// filling by row number would then write into the wrong one. Parking the indicator past the last
// column prevents that for this object's lifetime. The table must outlive it.
zv_unsorted_cells::zv_unsorted_cells(QTableWidget* table)
    : m_table(table), m_section(table->horizontalHeader()->sortIndicatorSection())
{
    QHeaderView* header = table->horizontalHeader();
    const QSignalBlocker quiet(header);
    header->setSortIndicator(table->columnCount(), header->sortIndicatorOrder());
}

zv_unsorted_cells::~zv_unsorted_cells()
{
    QHeaderView* header = m_table->horizontalHeader();
    const QSignalBlocker quiet(header);
    // Puts the column back without sorting, so rows stay as they were filled until something else
    // sorts them. The order is read afresh, so a change made in the meantime is kept.
    header->setSortIndicator(m_section, header->sortIndicatorOrder());
}

QString stepped_zvid(const QTableWidget* table, const QString& zvid, int step)
{
    const int rows = table->rowCount();
    // A table with fewer than two rows has no neighbour to step to.
    if (rows < 2 || zvid.isEmpty())
        return QString();
    for (int row = 0; row < rows; ++row) {
        const QTableWidgetItem* item = table->item(row, 0);
        if (item && item->text() == zvid) {
            // The remainder of a negative number is negative in C++, hence the second round.
            // Stepping by -1 from row 0 of 5 gives -1, then 4, the last row; stepping by 1 from
            // row 4 gives 0.
            const QTableWidgetItem* next = table->item(((row + step) % rows + rows) % rows, 0);
            return next ? next->text() : QString();
        }
    }
    return QString();
}

void place_field(zv_widget& field, QGridLayout* grid, int row, int column, int row_span, int column_span)
{
    int control_column = column;
    if (field.m_label) {
        grid->addWidget(field.m_label, row, column, Qt::AlignRight);
        // The label takes one cell and pushes the control one column to the right; the spans apply
        // to the control alone.
        control_column = column + 1;
    }
    if (QWidget* control = field.control())
        grid->addWidget(control, row, control_column, row_span, column_span);
}

void choose_first(zv_widget& field)
{
    if (field.m_combo_box && field.m_combo_box->count() > 0)
        field.m_combo_box->setCurrentIndex(0);
}

QString combo_data(const zv_widget& field)
{
    return field.m_combo_box ? field.m_combo_box->currentData().toString() : QString();
}

void show_tick_column(QTableWidget* table, bool visible)
{
    // Returning when the column already stands as wanted also spares the table the resize below.
    if (!table || table->isColumnHidden(1) == !visible)
        return;
    table->setColumnHidden(1, !visible);
    // A width one pixel less makes the table spread its column widths again.
    table->resize(table->width() - 1, table->height());
}

void commit_found_editor(QTableWidget* table, int column, int other_column, bool& filling)
{
    if (!table || table->rowCount() == 0)
        return;
    const bool was_filling = filling;
    // The flag is down while the commit's signals run, and afterwards goes back to what the caller
    // had, not simply to true.
    filling = false;
    commit_cell_editor(table, column, other_column);
    filling = was_filling;
}

void commit_cell_editor(QTableWidget* table, int column, int other_column)
{
    if (!table || table->rowCount() == 0)
        return;
    // An open cell editor is committed when the current cell changes. Two moves make sure of a
    // change even if the first names the cell that is already current, so the two columns must
    // differ. Afterwards no cell is left current or selected.
    table->setCurrentCell(0, column);
    table->setCurrentCell(0, other_column);
    table->setCurrentIndex(QModelIndex());
    table->clearSelection();
}

void remove_cell_widgets(QTableWidget* table)
{
    if (!table || table->columnCount() < 2)
        return;
    // Widgets in the last column stay in place, which is also why a table with a single column
    // returns early.
    const int last = table->columnCount() - 1;
    for (int column = 0; column < last; ++column) {
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->cellWidget(row, column))
                table->removeCellWidget(row, column);
        }
    }
}

QList<QWidget*> sparkle_buttons(const QTableWidget* table, int column)
{
    QList<QWidget*> buttons;
    // Looks at no more than the first 20 rows, and rows without a widget in the column add
    // nothing.
    const int rows = qMin(table->rowCount(), sparkle_rows);
    for (int row = 0; row < rows; ++row) {
        if (QWidget* button = table->cellWidget(row, column))
            buttons << button;
    }
    return buttons;
}

void empty_history(zv_widget& history)
{
    if (QTableWidget* table = history.m_history_table) {
        table->clearContents();
        table->setRowCount(0);
        table->hide();
    }
}

void show_history_waiting(zv_widget& history, const zv_string& spec)
{
    // The message is sent as a change record with only a user name, so the history table can show
    // it in the way it shows real changes.
    history.set(QStringLiteral("</change>"),
                QStringLiteral("<change><in_username>") +
                    spec.get_string(QStringLiteral("individual_change_waiting_message")) +
                    QStringLiteral("</in_username></change>"));
    if (history.m_history_table)
        history.m_history_table->show();
}

void show_history_reply(zv_widget& history, const QString& zvid, const QString& data, int my_type)
{
    // A reply that does not carry the zvid now shown is dropped, as the user may have moved on
    // since asking. The tags on both sides keep 17 from matching 170.
    if (zvid.isEmpty() || !data.contains(QStringLiteral("<zvid>") + zvid + QStringLiteral("</zvid>")))
        return;
    history.set(QStringLiteral("</change>"), data, QString(), my_type == 5 ? -20 : 0);
}

QString cell_text(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

QString simplified_text(const QString& text)
{
    const QChar* letters = text.constData();
    const int size = text.size();
    // Checks whether simplified() would change anything, so that a clean text is handed back
    // without building a new one. "a b" passes; a double space, a tab or a space at either end
    // does not. The loop starts at 1 because the first letter is already checked and the one
    // before i is read.
    bool simple = size == 0 || (!letters[0].isSpace() && !letters[size - 1].isSpace());
    for (int i = 1; simple && i < size; ++i)
        simple = !letters[i].isSpace() || (letters[i] == QLatin1Char(' ') && !letters[i - 1].isSpace());
    return simple ? text : text.simplified();
}

QStringView lower_case(const QString& text, QString& room)
{
    const int size = text.size();
    const QChar* letters = text.constData();
    // Outside ASCII, lower case can change a text's length, so toLower does the work there.
    if (!std::all_of(letters, letters + size, [](QChar letter) { return letter.unicode() < 0x80; })) {
        room = text.toLower();
        return room;
    }
    // Plain ASCII: a letter's lower case is its own, and the room is written in place.
    room.resize(size);
    QChar* lowered = room.data();
    for (int i = 0; i < size; ++i) {
        const ushort letter = letters[i].unicode();
        lowered[i] = QChar(letter >= 'A' && letter <= 'Z' ? letter + ('a' - 'A') : letter);
    }
    return room;
}

QString simplified_cell_text(const QTableWidget* table, int row, int column)
{
    return simplified_text(cell_text(table, row, column));
}

QTableWidgetItem* cell_item(QTableWidget* table, int row, int column, const QString& text)
{
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        // The text is used for a new item only; an existing one comes back with its own text
        // untouched.
        item = new zv_marked_cell(text);
        table->setItem(row, column, item);
    }
    return item;
}

void mark_cell(QTableWidgetItem* item, const QString& colour, const QString& tip)
{
    // An empty colour means transparent, which is how a mark is taken off; scroll_to_first_marked
    // passes over such cells.
    const QColor shade = colour.isEmpty() ? QColor(Qt::transparent) : QColor(colour);
    // The type is tested before the cast, because a table may also hold plain items, which are
    // coloured through the ordinary setters below.
    if (item->type() == zv_marked_cell::kind) {
        static_cast<zv_marked_cell*>(item)->mark(shade, tip);
        return;
    }
    item->setBackground(QBrush(shade));
    item->setToolTip(tip);
}

void scroll_to_first_marked(QTableWidget* table)
{
    if (!table)
        return;
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column) {
            QTableWidgetItem* item = table->item(row, column);
            // Goes row by row, so the topmost marked cell wins, then the leftmost. A cell counts
            // as marked when it has both a tip and a visible background.
            if (item && !item->toolTip().isEmpty() && item->background().style() != Qt::NoBrush &&
                item->background().color() != QColor(Qt::transparent)) {
                table->scrollToItem(item, QAbstractItemView::EnsureVisible);
                return;
            }
        }
}

bool ticked(const QTableWidget* table, int row)
{
    const QTableWidgetItem* tick = table->item(row, 1);
    // A missing item, or one without a check state, counts as not ticked.
    return tick && tick->data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

namespace {
// The file the last export_text wrote, for export_text_and_say to name.
QString last_export_path;
} // namespace

bool export_text(QWidget* parent, const zv_string& spec, const QString& text, bool* cancelled)
{
    const QString start = dialog_folder(zv_string().find_folder(folder_desktop)) +
                          spec.get_string(QStringLiteral("export_list.default_name"));
    const QString path =
        zv_modal::save_file_name(parent, spec.get_string(QStringLiteral("export_list.save_as_title")), start,
                                 spec.get_string(QStringLiteral("export_list.filter")));
    // Cancelling and failing both return false; this flag tells them apart, and callers who do not
    // care may pass null.
    if (cancelled)
        *cancelled = path.isEmpty();
    if (path.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed export
    // leaves an older file as it was. A failed write also makes commit return false, so the write
    // needs no test of its own.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text.toUtf8());
    if (!file.commit())
        return false;
    last_export_path = path;
    return true;
}

void export_text_and_say(QWidget* parent, const zv_string& spec, const QString& text,
                         const std::function<void(const QString&)>& say)
{
    bool cancelled = false;
    // The path is read after a successful export, so it names the file just written. After a
    // cancel nothing is said at all.
    if (export_text(parent, spec, text, &cancelled))
        say(spec.get_string(QStringLiteral("export_list.done"))
                .replace(QStringLiteral("__file__"), QDir::toNativeSeparators(last_export_path)));
    else if (!cancelled)
        say(spec.get_string(QStringLiteral("export_failed_warning")));
}

} // namespace zv_page_common
