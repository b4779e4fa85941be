// The accepted answers of menu, field and drag objects ("marks_array"): separators, the one reader
// and the one writer of each form, shared by the answer items, the object's row edits and marking.
#ifndef ZV_MARKS_ARRAY_H
#define ZV_MARKS_ARRAY_H

#include <QList>
#include <QString>
#include <QStringList>

namespace zv_marks_array {

inline const QString entry_separator = QStringLiteral("<z6v>");
inline const QString mark_separator = QStringLiteral("<q3m>");
// Entries read at the most; padding slots beyond the read entries never count.
const int max_entries = 100;
// A drag record's missing "tg" reads as ticked (Qt::Checked).
const int default_target_tick = 2;

struct s_answer_entry
{
    QString answer;
    int mark = 0; // hundredths
};

struct s_drag_record
{
    QString sid;
    int mk = 0; // hundredths, truncated toward zero
    int tg = default_target_tick;
};

// Menu and field entries: the first 100 non-empty pieces; for a menu only those with an answer that is
// not blank and a mark, in the drop-down's order. Answers are stored in the typed-text form
// (zv_string::stored_text) and read back as typed; one stored before that form, raw, reads the same unless it
// held an entity itself. A mark that is not a number reads as 0.
QList<s_answer_entry> read_entries(const QString& marks_array, bool menu);
// The highest and lowest mark of the entries (0 and 0 when there are none).
int highest_mark(const QList<s_answer_entry>& entries);
int lowest_mark(const QList<s_answer_entry>& entries);

// A row's mark (shown in whole marks) as stored: times 100, ten significant digits ("29" for 0.29).
QString mark_text(double mark);
// A typed answer as it is kept: trimmed, runs of blanks made one blank (still typed text).
QString normalised_answer(const QString& text);
// A typed answer in its stored form: normalised, then zv_string::stored_text, so that no typed text
// holds a separator or a tag.
QString stored_answer(const QString& typed);

// The row writer: row `position` (0 to 99) takes the typed `answer` (stored_answer) or `mark`; rows past
// the end append; empty entries are dropped. Returns the new "marks_array" text.
QString write_row_answer(const QString& marks_array, int position, const QString& answer);
QString write_row_mark(const QString& marks_array, int position, double mark);
// The pieces split at the entry separator, empty ones dropped (the rows as the writer sees them).
QStringList pieces(const QString& marks_array);

// Drag records: one tagged entry per target shape, "sid", "mk" and "tg".
QList<s_drag_record> read_drag_records(const QString& marks_array);
QString write_drag_records(const QList<s_drag_record>& records);

} // namespace zv_marks_array

#endif // ZV_MARKS_ARRAY_H
