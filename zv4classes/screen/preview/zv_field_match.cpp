/*
 * Finds which of a field's accepted answers a typed answer matches and is worth the most.
 * best_match reads the typed number once if the field is numeric, then tries each answer through
 * text_matches or number_matches. Number texts go through the same decimal-point conversion and
 * the same strict reader on both sides. No state is kept between calls, and best_match does not
 * call cleaned itself, so tidying spaces is up to the caller.
 */
#include "zv_field_match.h"

#include "zv_numbers.h"

#include <QLocale>

namespace {

const QString case_sensitive_mark = QStringLiteral("[CS]");

// Removing the character at some position 1 .. length - 1 of `longer` gives `shorter`.
bool one_removed(const QString& longer, const QString& shorter)
{
    // Starts at 1, so the first character must agree. For "colour" and "color", position 4 fits:
    // "colo" before it and "r" after it are the same in both.
    for (int position = 1; position < longer.size(); ++position) {
        if (QStringView(longer).left(position) == QStringView(shorter).left(position) &&
            QStringView(longer).mid(position + 1) == QStringView(shorter).mid(position))
            return true;
    }
    return false;
}

// Same length, and they differ at exactly one position 1 .. length - 1.
bool one_replaced(const QString& a, const QString& t)
{
    if (a.size() != t.size() || a.size() < 2 || a.at(0) != t.at(0))
        return false;
    // Two swapped letters count as two differences, so "from" does not pass for "form", while
    // "cut" passes for "cat".
    int differences = 0;
    for (int position = 1; position < a.size(); ++position) {
        if (a.at(position) != t.at(position))
            ++differences;
    }
    return differences == 1;
}

// C locale: "." as the decimal point and no group separators.
bool read_number(const QString& text, double& value)
{
    static const QLocale numbers = [] {
        QLocale locale = QLocale::c();
        // Without this option the C locale would read commas as group separators and accept them.
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        return locale;
    }();
    bool ok = false;
    value = numbers.toDouble(text, &ok);
    return ok;
}

} // namespace

QString zv_field_match::cleaned(const QString& typed)
{
    QString text = typed.trimmed();
    // One pass turns four spaces into two, so it repeats until no pair is left.
    while (text.contains(QLatin1String("  ")))
        text.replace(QLatin1String("  "), QLatin1String(" "));
    return text;
}

bool zv_field_match::text_matches(const QString& accepted, const QString& typed, bool tolerant)
{
    QString a = accepted;
    QString t = typed;
    // The mark keeps case significant on both sides, also in the tolerant comparison: for
    // "[CS]Paris", "paris" fails on its first letter, but a tolerant field accepts "PAris".
    if (a.startsWith(case_sensitive_mark)) {
        a.remove(0, case_sensitive_mark.size());
    } else {
        a = a.toLower();
        t = t.toLower();
    }
    if (a == t)
        return true;
    if (!tolerant)
        return false;
    if (t.size() + 1 == a.size())
        return one_removed(a, t);
    if (t.size() == a.size() + 1)
        return one_removed(t, a);
    return one_replaced(a, t);
}

bool zv_field_match::number_matches(const QString& accepted, const QString& typed_text, double value)
{
    QString answer = zv_numbers::decimal_point_text(accepted);
    const QString typed = zv_numbers::decimal_point_text(typed_text);
    // The form is DP, a number of places, a colon, then a value or range. "DP2:1.5-2.5" accepts
    // 2.00 but not 2.0, which has one place. A negative number of places skips this check.
    if (answer.startsWith(QLatin1String("DP"))) {
        const QStringList parts = answer.mid(2).split(QLatin1Char(':'));
        if (parts.size() != 2)
            return false;
        bool ok = false;
        const int places = parts.at(0).toInt(&ok, 10);
        if (!ok)
            return false;
        if (places >= 0) {
            const int point = typed.indexOf(QLatin1Char('.'));
            if (point < 0 || typed.size() - point - 1 != places)
                return false;
        }
        answer = zv_numbers::decimal_point_text(parts.at(1));
    }
    // The search starts at 1 so that a leading minus stays a sign: "-5-3" is the range -5 to 3,
    // and "-5" is a single number.
    const int dash = answer.indexOf(QLatin1Char('-'), 1);
    if (dash > 0) {
        double low = 0;
        double high = 0;
        if (!read_number(zv_numbers::decimal_point_text(answer.left(dash)), low) ||
            !read_number(zv_numbers::decimal_point_text(answer.mid(dash + 1)), high))
            return false;
        // The ends of a range may be stored in either order.
        return (low <= value && value <= high) || (high <= value && value <= low);
    }
    double single = 0;
    return read_number(answer, single) && single == value;
}

bool zv_field_match::typed_number(const QString& typed, bool real, double& value)
{
    QString digits;
    // Other characters are dropped, so "12 kg" reads as 12. With no digits at all the text is
    // empty and the reading fails.
    for (const QChar c : real ? zv_numbers::decimal_point_text(typed) : typed) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (real && c == QLatin1Char('.')))
            digits.append(c);
    }
    return read_number(digits, value);
}

// Returns the index of the chosen answer, or -2 when nothing matches, the field type is out of
// range or a numeric field holds no number.
int zv_field_match::best_match(const QString& typed, int field_type,
                               const QList<zv_marks_array::s_answer_entry>& answers, int unmatched)
{
    if (field_type < free_text_flexible || field_type > real_number)
        return -2;
    const bool numbers = field_type == integer_number || field_type == real_number;
    double value = 0;
    if (numbers && !typed_number(typed, field_type == real_number, value))
        return -2;
    const bool tolerant = field_type == free_text_flexible || field_type == free_text_no_spaces_flexible;
    int best = -2;
    int best_mark = unmatched;
    for (int index = 0; index < answers.size(); ++index) {
        const zv_marks_array::s_answer_entry& entry = answers.at(index);
        const QString accepted = numbers ? entry.answer.simplified() : entry.answer;
        // An answer must be worth more than `unmatched` and than the best so far. With unmatched 0
        // and matching answers of marks 1, 3 and 3, the result is index 1: the earlier of two
        // equals stays.
        if (accepted.isEmpty() || entry.mark <= best_mark)
            continue;
        const bool matches =
            numbers ? number_matches(accepted, typed, value) : text_matches(accepted, typed, tolerant);
        if (matches) {
            best = index;
            best_mark = entry.mark;
        }
    }
    return best;
}
