// The field answer rules: exact and flexible text, real numbers and integers.
#include "zv_exam_calc_run.h"
#include "zv_marking_format.h"
#include "zv_numbers.h"

#include <QStringView>

using zv_marking::normalised_answer;

namespace {

// Turns one typed answer into the mark it earns. Control enters at field_mark, which normalises
// the answer, picks number or text comparison by the field type and tries the correct answers in
// order; entry k of the marks belongs to entry k of the correct answers. Mark 0 is for an empty
// answer and mark 1 for one that matches nothing, so correct answers count from index 2. The
// helpers only report whether an answer matches, and the highest mark among the matches wins.
const QString case_sensitive = QStringLiteral("[CS]");

// A published correct answer as typed; most hold no "&" and are taken as they stand.
QString typed_answer(const QString& published)
{
    return published.contains(QLatin1Char('&')) ? zv_string::typed_text(published) : published;
}

// True when removing one character at a position from 1 on from longer gives shorter.
bool one_removed(QStringView longer, QStringView shorter)
{
    // Finds the first difference, then skips that character of longer: "cart" and "cat" share
    // "ca", and the rests "t" and "t" agree. longer must have exactly one character more, which
    // also keeps longer.at(common) in range. common stays 0 when the first characters differ, and
    // that is refused.
    int common = 0;
    while (common < shorter.size() && longer.at(common) == shorter.at(common)) {
        ++common;
    }
    return common > 0 && longer.mid(common + 1) == shorter.mid(common);
}

// One missing, extra or wrong character is forgiven anywhere but in the first character.
bool near_match(QStringView answer, QStringView correct)
{
    if (answer == correct) {
        return true;
    }
    if (answer.size() + 1 == correct.size()) {
        return one_removed(correct, answer);
    }
    if (answer.size() == correct.size() + 1) {
        return one_removed(answer, correct);
    }
    // A one-character text could only differ in its first character, so it has to match exactly.
    if (answer.size() != correct.size() || answer.size() < 2) {
        return false;
    }
    int differences = 0;
    int where = -1;
    // "cut" for "cat" differs once, at 1, and passes; "bat" differs at 0 and fails. A second
    // difference ends the loop.
    for (int i = 0; i < answer.size() && differences < 2; ++i) {
        if (answer.at(i) != correct.at(i)) {
            ++differences;
            where = i;
        }
    }
    return differences == 1 && where != 0;
}

bool text_matches(int type, const QString& answer, const QString& lower_answer, const QString& correct)
{
    const bool flexible =
        type == zv_marking::field_flexible_text || type == zv_marking::field_flexible_no_spaces;
    // The prefix is looked for before quotes are dropped, so it stands outside them, as in
    // [CS]"Paris". With nothing behind it, no answer matches.
    if (correct.startsWith(case_sensitive)) {
        const QString exact = zv_marking::unquoted(correct.mid(case_sensitive.size()));
        return !exact.isEmpty() && (flexible ? near_match(answer, exact) : answer == exact);
    }
    const QString lower = zv_marking::unquoted(correct).toLower();
    if (lower.isEmpty()) {
        return false;
    }
    return flexible ? near_match(lower_answer, lower) : lower_answer == lower;
}

// The number that a typed answer holds: its digits (and "." in a real field) with a leading minus sign
// kept. False when they do not convert.
bool typed_number(int type, const QString& answer, double& value)
{
    const bool real = type == zv_marking::field_real_number;
    QString digits;
    if (answer.startsWith(QLatin1Char('-'))) {
        digits.append(QLatin1Char('-'));
    }
    // Other characters are dropped, not refused: "12 kg" reads as 12. Without a digit nothing
    // convertible is left and the conversion fails.
    for (const QChar c : real ? zv_numbers::decimal_point_text(answer) : answer) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (real && c == QLatin1Char('.'))) {
            digits.append(c);
        }
    }
    bool ok = false;
    value = digits.toDouble(&ok);
    return ok;
}

bool number_matches(const QString& typed, double value, QString correct)
{
    const QString answer = zv_numbers::decimal_point_text(typed);
    correct = zv_numbers::decimal_point_text(normalised_answer(correct));
    if (correct.isEmpty()) {
        return false;
    }
    // "DP2:1.50-1.60" asks for two decimals and a value in the range: "1.55" has its point at 1
    // and 4 - 1 - 1 = 2 places. A negative count skips the places check.
    if (correct.startsWith(QLatin1String("DP"))) {
        const QStringList parts = correct.mid(2).split(QLatin1Char(':'));
        bool ok = false;
        const int places = parts.size() == 2 ? parts.at(0).toInt(&ok) : 0;
        if (!ok) {
            return false;
        }
        if (places >= 0) {
            const int point = answer.indexOf(QLatin1Char('.'));
            if (point < 0 || answer.size() - point - 1 != places) {
                return false;
            }
        }
        correct = zv_numbers::decimal_point_text(parts.at(1));
    }
    // The search starts at 1 so that a leading minus is not taken for the range dash: "-5--2"
    // splits at 2 into -5 and -2.
    const int dash = correct.indexOf(QLatin1Char('-'), 1);
    bool ok = false;
    if (dash < 0) {
        const double single = correct.toDouble(&ok);
        return ok && single == value;
    }
    bool high_ok = false;
    const double low = zv_numbers::decimal_point_text(correct.left(dash)).toDouble(&ok);
    const double high = zv_numbers::decimal_point_text(correct.mid(dash + 1)).toDouble(&high_ok);
    if (!ok || !high_ok) {
        return false;
    }
    // The bounds may be published in either order; both ends belong to the range.
    return high <= low ? high <= value && value <= low : low <= value && value <= high;
}

} // namespace

s_field_mark zv_marking::field_mark(int type, const QString& answer, const QList<int>& marks,
                                    const QStringList& correct)
{
    s_field_mark result;
    result.shown = normalised_answer(answer);
    if (result.shown.isEmpty()) {
        result.mark = marks.at(0);
        return result;
    }
    // marks must hold at least two entries here. A correct answer whose mark is not above this one
    // has no effect and is not compared.
    result.mark = marks.at(1);
    const int count = qMin(marks.size(), correct.size());
    if (type == zv_marking::field_real_number || type == zv_marking::field_integer) {
        double value = 0;
        if (!typed_number(type, result.shown, value)) {
            result.converted = false;
            return result;
        }
        // An integer field's answer with a point holds digits but no whole number: unmatched, no fault.
        if (type == zv_marking::field_integer && result.shown.contains(QLatin1Char('.'))) {
            return result;
        }
        for (int k = 2; k < count; ++k) {
            if (marks.at(k) > result.mark &&
                number_matches(result.shown, value, typed_answer(correct.at(k)))) {
                result.mark = marks.at(k);
            }
        }
        return result;
    }
    const QString lower = result.shown.toLower();
    for (int k = 2; k < count; ++k) {
        if (marks.at(k) > result.mark && !correct.at(k).isEmpty() &&
            text_matches(type, result.shown, lower, typed_answer(correct.at(k)))) {
            result.mark = marks.at(k);
        }
    }
    return result;
}
