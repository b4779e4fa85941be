// The matching of a typed field answer against the field's accepted answers, by the field type: text
// exact or tolerant of one character, with or without case ("[CS]"), and numbers with ranges and a
// decimal-places condition ("DP"). Pure functions, used by zv_object in the preview.
#ifndef ZV_FIELD_MATCH_H
#define ZV_FIELD_MATCH_H

#include "zv_marks_array.h"

#include <QList>
#include <QString>

namespace zv_field_match {

// "field_type" values.
enum e_field_type
{
    free_text_flexible = 0,
    free_text_no_error = 1,
    free_text_no_spaces_flexible = 2,
    free_text_no_spaces_no_error = 3,
    integer_number = 4,
    real_number = 5
};

// Typed text as stored in the answer state: trimmed, every pair of blanks made one until none is left
// (only the blank; tabs inside stay).
QString cleaned(const QString& typed);

// The index of the matching accepted answer with the highest mark above `unmatched` (the field's
// "mark_if_unmatched"; the earliest on a tie), or -2 when none does, the type is outside 0 to 5, or a
// number type's text holds no number. `typed` is cleaned and not empty. The marking engine marks the
// published exam by the same rule, so the preview shows what a candidate gets.
int best_match(const QString& typed, int field_type, const QList<zv_marks_array::s_answer_entry>& answers,
               int unmatched);

// The number a typed answer stands for under a number type: every character but the digits (and for a
// real number the decimal point, "." or a lone ",") dropped, then read; false when nothing readable is left.
bool typed_number(const QString& typed, bool real, double& value);

// One accepted answer against the typed text, for the text types (tolerant: one wrong, missing or extra
// character, never the first).
bool text_matches(const QString& accepted, const QString& typed, bool tolerant);
// One accepted answer ("DPn:value", "low-high" or a number) against the typed number.
bool number_matches(const QString& accepted, const QString& typed, double value);

} // namespace zv_field_match

#endif // ZV_FIELD_MATCH_H
