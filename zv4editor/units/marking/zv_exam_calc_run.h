// Working data of one call of zv_exam_calc::calc_result, shared by the files of the engine. It lives
// for that call only; the engine keeps nothing between calls.
#ifndef ZV_EXAM_CALC_RUN_H
#define ZV_EXAM_CALC_RUN_H

#include "zv_exam_calc.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

namespace zv_marking {
// Hundredths as text with two decimals ("0.05", "-1.50").
QString decimal(qint64 hundredths);
} // namespace zv_marking

struct s_marking_run
{
    // Marks repeat across elements and screens; their text forms are made once per call.
    const QString& decimal_of(qint64 hundredths)
    {
        auto found = decimals.constFind(hundredths);
        if (found == decimals.constEnd()) {
            found = decimals.insert(hundredths, zv_marking::decimal(hundredths));
        }
        return *found;
    }

    s_marking_run(s_individual_result& marked, bool timed) : attempt(marked), timed_out(timed) {}

    s_individual_result& attempt;
    bool timed_out;
    // The content record's name and ": ", or empty.
    QString prefix;
    // Whole attempt first, then one per category; category_screens[i] belongs to summaries[i + 1].
    QList<s_result_summary> summaries;
    QList<QSet<qint64>> category_screens;
    long long classify = 1;
    QStringList screen_scores;
    QStringList screen_times;
    QStringList screen_confidence;
    QList<QList<int>> element_types;
    QList<QList<QList<int>>> element_marks;
    QVector<s_max_min> limits;
    QStringList results_texts;
    QStringList feedback_criteria;
    QStringList object_names;
    QStringList answers;
    QString feedback_template;
    QString confidence_template;
    bool show_confidence = false;
    QStringList failed;
    QHash<qint64, QString> decimals;
    // The score-mismatch lines of the screens marked so far, written into the final result once.
    QString warning;
    // The text of a category's records, built by the totals and written into the final result.
    QString categories;
};

// One screen's turn in the screen loop.
struct s_screen_turn
{
    int n = 0;
    int position = 0;
    QString entry;
    qint64 reported_max = 0;
    qint64 reported_min = 0;
    qint64 reported_score = 0;
    zv_string text;
    QStringList answers;
    QStringList names;
    QVector<s_max_min> records;
    // The engine's own score of the screen, the sum of the awarded element marks.
    qint64 score = 0;
};

// The mark of one typed answer of a field element.
struct s_field_mark
{
    // The normalised answer as shown in the results text.
    QString shown;
    int mark = 0;
    // False when a numeric field's answer holds no number; it then has the unmatched mark.
    bool converted = true;
};

namespace zv_marking {

// The field answer rules: the mark that a typed answer earns against the field's correct answers, which
// are published in the typed-text form (zv_string::stored_text) and compared as typed.
s_field_mark field_mark(int type, const QString& answer, const QList<int>& marks, const QStringList& correct);

// A percentage in hundredths of a percent as text: "0.00" when the range is empty.
QString percent_text(qint64 score, qint64 min, qint64 max);
qint64 add_saturated(qint64 a, qint64 b);
// A "[..],[..]" list split into its entries, every bracket removed.
QStringList bracket_entries(const QString& value);
// One screen's answers split at "," (empty answers kept), the player's escapes decoded.
QStringList decode_answers(const QString& entry);
// One leading and one trailing double quote dropped: the typed and the accepted answers are unquoted
// alike, or an accepted answer that begins or ends with a quote could never be met.
QString unquoted(QString text);
// A typed answer with white space simplified, then unquoted.
QString normalised_answer(const QString& answer);
// Each part read as a whole number, 0 when it is not one.
QList<int> to_numbers(const QVector<QStringRef>& parts);

} // namespace zv_marking

#endif // ZV_EXAM_CALC_RUN_H
