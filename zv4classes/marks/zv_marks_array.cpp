// The one reader and writer of the "marks_array" forms.
#include "zv_marks_array.h"

#include "zv_numbers.h"
#include "zv_string.h"

#include <QRegularExpression>
#include <algorithm>

namespace zv_marks_array {

namespace {

// A number text as whole hundredths, truncated toward zero; anything else reads as 0.
int hundredths(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? zv_numbers::clamp_to_int(static_cast<long long>(value)) : 0;
}

QString write_row(const QString& marks_array, int position, int part, const QString& value)
{
    // An out-of-range position leaves the text as it was.
    if (position < 0 || position >= max_entries)
        return marks_array;
    QStringList list = pieces(marks_array);
    // Positions count non-empty entries only. Padding makes the index valid and is dropped again
    // below, so with two entries a write at position 5 becomes the third entry.
    while (list.size() <= position)
        list.append(QString());
    QStringList parts = list[position].split(mark_separator);
    // Splitting an empty slot gives one empty part, so a new row starts with an empty answer and
    // mark "0". Writing "cat" there gives "cat<q3m>0"; writing mark 29 gives "<q3m>29".
    while (parts.size() < 2)
        parts.append(QStringLiteral("0"));
    parts[part] = value;
    list[position] = parts.join(mark_separator);
    // Removes just the padding: the written entry holds a separator, so it stays even with a blank
    // answer.
    list.removeAll(QString());
    return list.join(entry_separator);
}

} // namespace

QStringList pieces(const QString& marks_array)
{
    return marks_array.split(entry_separator, Qt::SkipEmptyParts);
}

QList<s_answer_entry> read_entries(const QString& marks_array, bool menu)
{
    QList<s_answer_entry> entries;
    // The limit applies before the menu filter, so skipped entries use up places too.
    const QStringList list = pieces(marks_array).mid(0, max_entries);
    for (const QString& piece : list) {
        const int split = piece.indexOf(mark_separator);
        s_answer_entry entry;
        // A piece without a separator is all answer: a field keeps it with mark 0, a menu leaves
        // it out.
        entry.answer = zv_string::typed_text(split < 0 ? piece : piece.left(split));
        const QString mark =
            split < 0 ? QString() : piece.mid(split + mark_separator.size()).section(mark_separator, 0, 0);
        // The menu test below looks at the mark's text, not its value, so an entry marked "0"
        // stays in the list.
        entry.mark = hundredths(mark);
        // A menu offers only answers that have a text and a mark.
        if (menu && (mark.isEmpty() || entry.answer.trimmed().isEmpty()))
            continue;
        entries.append(entry);
    }
    return entries;
}

int highest_mark(const QList<s_answer_entry>& entries)
{
    if (entries.isEmpty())
        return 0;
    return std::max_element(entries.begin(), entries.end(),
                            [](const s_answer_entry& a, const s_answer_entry& b) { return a.mark < b.mark; })
        ->mark;
}

int lowest_mark(const QList<s_answer_entry>& entries)
{
    if (entries.isEmpty())
        return 0;
    return std::min_element(entries.begin(), entries.end(),
                            [](const s_answer_entry& a, const s_answer_entry& b) { return a.mark < b.mark; })
        ->mark;
}

QString mark_text(double mark)
{
    // Ten digits round away the binary error: 0.29 * 100 is slightly below 29, and hundredths,
    // which truncates, would read the unrounded text as 28.
    return QString::number(mark * 100.0, 'g', 10);
}

QString normalised_answer(const QString& text)
{
    // Matches spaces only; a tab inside the answer stays.
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    return text.trimmed().replace(blanks, QStringLiteral(" "));
}

QString stored_answer(const QString& typed)
{
    return zv_string::stored_text(normalised_answer(typed));
}

QString write_row_answer(const QString& marks_array, int position, const QString& answer)
{
    return write_row(marks_array, position, 0, stored_answer(answer));
}

QString write_row_mark(const QString& marks_array, int position, double mark)
{
    return write_row(marks_array, position, 1, mark_text(mark));
}

QList<s_drag_record> read_drag_records(const QString& marks_array)
{
    QList<s_drag_record> records;
    // No entry limit applies here, unlike in read_entries.
    for (const QString& piece : pieces(marks_array)) {
        const zv_string entry(piece);
        s_drag_record record;
        record.sid = entry.get_string(QStringLiteral("sid"));
        record.mk = hundredths(entry.get_string(QStringLiteral("mk")));
        bool ok = false;
        const int tick = entry.get_string(QStringLiteral("tg")).trimmed().toInt(&ok);
        // Only text that is not an integer falls back to ticked; a stored "0" stays 0.
        record.tg = ok ? tick : default_target_tick;
        records.append(record);
    }
    return records;
}

QString write_drag_records(const QList<s_drag_record>& records)
{
    QStringList list;
    // The three tags in this order and nothing between them, as the build program and the stored
    // screens have them.
    for (const s_drag_record& record : records)
        list.append(QStringLiteral("<sid>%1</sid><mk>%2</mk><tg>%3</tg>")
                        .arg(record.sid)
                        .arg(record.mk)
                        .arg(record.tg));
    return list.join(entry_separator);
}

} // namespace zv_marks_array
