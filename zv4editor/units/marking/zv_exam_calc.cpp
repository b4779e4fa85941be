/*
 * Marks an exam attempt and writes the outcome into its final_result. calc_result drives the work:
 * it clears earlier results, reads the inputs, marks the listed screens in order, then writes
 * totals, attempt fields, the pass decision and times. The steps share one s_marking_run, whose
 * first summary is the whole attempt and whose later ones are categories. write_totals has to run
 * before the other two writers, since it fills the percentages, category records and failed screen
 * list they use. Summaries hold marks and percentages as whole hundredths.
 */
#include "zv_exam_calc.h"

#include "zv_exam_calc_run.h"
#include "zv_marking_format.h"

#include <QDateTime>

#include <limits>

using zv_marking::add_saturated;
using zv_marking::decimal;
using zv_marking::percent_text;

namespace {

// Brings a 128-bit intermediate back to 64 bits by holding it at the nearest limit; a plain cast
// would keep only the low bits and could turn a huge score negative.
qint64 clamp_to_64(__int128 value)
{
    if (value > std::numeric_limits<qint64>::max()) {
        return std::numeric_limits<qint64>::max();
    }
    if (value < std::numeric_limits<qint64>::min()) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(value);
}

// Turns a two-place decimal text into its hundredths: "75.00" becomes "7500", which get_int can
// read as a whole number.
QString without_points(QString text)
{
    return text.remove(QLatin1Char('.'));
}

} // namespace

QString zv_marking::decimal(qint64 hundredths)
{
    static const zv_string formatter;
    return formatter.insert_decimal_place(hundredths);
}

// Places the score between min and max in hundredths of a percent. With min 0, max 1000 and score
// 750 that is 750 * 10000 / 1000 = 7500, or 75.00 percent. A score under min comes out negative
// when max is above min. The division cuts toward zero, so 100 out of 300 gives 3333.
QString zv_marking::percent_text(qint64 score, qint64 min, qint64 max)
{
    // Widened before the subtraction, because both this difference and the product below can pass
    // 64 bits.
    const __int128 range = static_cast<__int128>(max) - min;
    // With min equal to max there is no scale to place the score on, and the division below would
    // be by zero.
    if (range == 0) {
        return QStringLiteral("0.00");
    }
    return decimal(clamp_to_64((static_cast<__int128>(score) - min) * 10000 / range));
}

qint64 zv_marking::add_saturated(qint64 a, qint64 b)
{
    return clamp_to_64(static_cast<__int128>(a) + b);
}

zv_exam_calc::zv_exam_calc(QObject* parent) : QObject(parent), m_parent(parent)
{}

zv_exam_calc::~zv_exam_calc() = default;

void zv_exam_calc::log_critical(const s_marking_run& run, const QString& text)
{
    m_log.log_event(sev_critical, run.prefix + text, event_shared_classes);
}

// The result is always false, so a step that returns bool can log a fault and give up in one
// statement.
bool zv_exam_calc::fault(const s_marking_run& run, const QString& text)
{
    log_critical(run, text);
    return false;
}

QString zv_exam_calc::calc_result(bool timed_out, s_individual_result& attempt, s_user_details user)
{
    s_marking_run run(attempt, timed_out);
    const QString name = zv_string::typed_text(attempt.content_record.get_string(QStringLiteral("name")));
    if (!name.isEmpty()) {
        run.prefix = name + QStringLiteral(": ");
    }
    // Clears what an earlier marking left, so that marking the same attempt again starts empty.
    // The try_again_original copies are not touched here.
    attempt.final_result.m_text.clear();
    attempt.results_text_preparation.clear();
    attempt.results_text_passed.clear();
    attempt.results_text_failed.clear();
    s_result_summary whole;
    whole.id = QStringLiteral("0");
    // Has to be the first summary: write_totals takes index 0 as the whole attempt and starts the
    // categories at index 1.
    run.summaries.append(whole);

    if (!read_inputs(run)) {
        return QString();
    }
    const QStringList entries = attempt.screen_number_list.split(QLatin1Char(','));
    bool marked = true;
    for (int position = 0; position < entries.size() && marked; ++position) {
        marked = mark_screen(run, position, entries.at(position));
    }
    // The final result holds nothing else yet; a fault keeps the lines of the screens before it.
    if (!run.warning.isEmpty()) {
        attempt.final_result.set(QStringLiteral("warning"), run.warning);
    }
    // After a fault no totals, pass level or times are written, and the pass rules do not move the
    // status on.
    if (!marked) {
        return QString();
    }

    write_totals(run);
    // With a proxy selected, the result is stored and returned under the proxy's id instead of the
    // id of the user passed in.
    const QString uid = attempt.proxy_selected ? attempt.proxy_zvid : user.zvid;
    write_attempt_fields(run, uid);
    apply_pass_rules(run);

    zv_string& final_result = attempt.final_result;
    // Has to follow apply_pass_rules, which settles the status: 3 gets an end time here, while an
    // offered second try (2) does not. An end time already set is kept, and a timed-out attempt is
    // given none. The clock is local time, written year first, so that later times are larger
    // numbers.
    if (attempt.end_time == 0 && attempt.internal_exam_status == 3 && !timed_out) {
        attempt.end_time =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")).toLongLong();
    }
    final_result.set(QStringLiteral("start_time"), QString::number(attempt.start_time));
    final_result.set(QStringLiteral("end_time"), QString::number(attempt.end_time));
    if (!attempt.pause_info.is_empty()) {
        final_result.set(QStringLiteral("pause_info"), attempt.pause_info.m_text);
    }
    return uid;
}

void zv_exam_calc::write_totals(s_marking_run& run)
{
    s_individual_result& attempt = run.attempt;
    zv_string& final_result = attempt.final_result;
    s_result_summary& whole = run.summaries[0];
    final_result.set(QStringLiteral("total"), decimal(whole.score));
    final_result.set(QStringLiteral("max"), decimal(whole.max));
    final_result.set(QStringLiteral("min"), decimal(whole.min));
    const QString percent = percent_text(whole.score, whole.min, whole.max);
    final_result.set(QStringLiteral("percent_str"), percent);
    final_result.set(QStringLiteral("percent_int"), without_points(percent));
    // Read back from the stored text so that the pass rules compare the same cut figure the record
    // shows, 7500 for "75.00".
    whole.percent = final_result.get_int(QStringLiteral("percent_int"));
    attempt.failed_screen_list = run.failed.join(QLatin1Char(','));

    for (int i = 1; i < run.summaries.size(); ++i) {
        s_result_summary& category = run.summaries[i];
        zv_string record;
        record.set(QStringLiteral("cat_name"), category.name);
        record.set(QStringLiteral("cat_text"), category.text);
        record.set(QStringLiteral("cat_id"), category.id);
        record.set(QStringLiteral("cat_score"), decimal(category.score));
        record.set(QStringLiteral("cat_max"), decimal(category.max));
        record.set(QStringLiteral("cat_min"), decimal(category.min));
        const QString cat_percent = percent_text(category.score, category.min, category.max);
        record.set(QStringLiteral("cat_percent"), cat_percent);
        record.set(QStringLiteral("cat_percent_int"), without_points(cat_percent));
        category.percent = record.get_int(QStringLiteral("cat_percent_int"));
        // Gathered in the run so that write_attempt_fields can store all categories as one field.
        run.categories += QStringLiteral("<category>") + record.m_text + QStringLiteral("</category>\n");
    }
}

void zv_exam_calc::write_attempt_fields(s_marking_run& run, const QString& uid)
{
    s_individual_result& attempt = run.attempt;
    zv_string& final_result = attempt.final_result;
    final_result.set(QStringLiteral("categories"), run.categories);
    final_result.set(QStringLiteral("verifier_id"), attempt.verifier_id);
    final_result.set(QStringLiteral("user_display_name"), attempt.user_display_name);
    final_result.set(QStringLiteral("verifier_username"), attempt.verifier_username);
    final_result.set(QStringLiteral("verifier_first_name"), attempt.verifier_first_name);
    final_result.set(QStringLiteral("verifier_last_name"), attempt.verifier_last_name);
    final_result.set(QStringLiteral("verification_explanation"), attempt.verification_explanation);
    final_result.set(QStringLiteral("verification_form_of_id"), attempt.verification_form_of_id);
    final_result.set(QStringLiteral("unpause_verifier_id"), attempt.unpause_verifier_id);
    final_result.set(QStringLiteral("unpause_verifier_username"), attempt.unpause_verifier_username);
    final_result.set(QStringLiteral("unpause_verifier_first_name"), attempt.unpause_verifier_first_name);
    final_result.set(QStringLiteral("unpause_verifier_last_name"), attempt.unpause_verifier_last_name);
    final_result.set(QStringLiteral("verification_needed"), QString::number(attempt.verification_needed));
    final_result.set(QStringLiteral("external_approval"), QString::number(attempt.external_approval));
    zv_string response;
    response.set_bytes(attempt.external_response);
    final_result.set(QStringLiteral("external_response"), response.m_text);
    final_result.set(QStringLiteral("screen_number_list"), attempt.screen_number_list);
    final_result.set(QStringLiteral("try_again_screen_number_list"), attempt.try_again_screen_number_list);
    final_result.set(QStringLiteral("failed_screen_list"), attempt.failed_screen_list);
    if (attempt.proxy_selected) {
        final_result.set(QStringLiteral("completer"), attempt.completer);
    }
    final_result.set(QStringLiteral("uid"), uid);
    // An attempt that already has a ruid keeps it, so marking it again does not change its
    // identifier.
    if (attempt.ruid.isEmpty()) {
        attempt.ruid = m_log.generate_unique_id(QStringLiteral("r"));
    }
    final_result.set(QStringLiteral("ruid"), attempt.ruid);
    final_result.set(QStringLiteral("cid"), attempt.screens_info.get_string(QStringLiteral("zvid")));
    final_result.set(QStringLiteral("content_version"),
                     attempt.screens_info.get_string(QStringLiteral("content_version")));
    // Passed on as they stand from the player's answers, under the same names.
    for (const char* key : {"screen_scores", "screen_times", "t_record", "palist", "qalist"}) {
        const QString tag = QString::fromLatin1(key);
        final_result.set(tag, attempt.result.get_string(tag));
    }
}

namespace {

bool comparison_holds(long long comp, qint64 value, qint64 threshold)
{
    switch (comp) {
    case 0:
        return value < threshold;
    case 1:
        return value <= threshold;
    case 2:
        return value > threshold;
    case 3:
        return value >= threshold;
    case 4:
        return value == threshold;
    case 5:
        return value != threshold;
    // An unknown code holds for nothing, so a rule without "comp", read as -1, does not apply.
    default:
        return false;
    }
}

} // namespace

// The rules run in list order, and a later rule that holds overrides the level of an earlier one:
// if rules for levels 2 and 3 both hold, the level is 3. Notes add up instead. When no rule holds,
// the level is 1 and no second try is offered.
void zv_exam_calc::apply_pass_rules(s_marking_run& run)
{
    s_individual_result& attempt = run.attempt;
    zv_string& final_result = attempt.final_result;
    const zv_string rules(attempt.screens_info.get_string(QStringLiteral("pass_rules")));
    long long level = 1;
    bool offer = false;
    QStringList notes;
    for (const QString& key : rules.get_clean_list(QStringLiteral("rule_list"), QStringLiteral(","))) {
        const zv_string rule(rules.get_string(key));
        if (rule.is_empty()) {
            // A listed rule with an empty record ends the reading, so the rules after it are not
            // applied.
            break;
        }
        const QString cat = rule.get_string(QStringLiteral("cat"));
        const bool by_percent = rule.get_int(QStringLiteral("rule_type"), 0) == 0;
        const long long comp = rule.get_int(QStringLiteral("comp"), -1);
        // Rules give whole percent or points while summaries hold hundredths: num 75 becomes 7500.
        // The product is widened first so that a very large num stops at the limit instead of
        // overflowing.
        const qint64 threshold =
            clamp_to_64(static_cast<__int128>(rule.get_int(QStringLiteral("num"), 0)) * 100);
        bool holds = false;
        // A cat of "0" tests the whole attempt, since that is the id calc_result gives the first
        // summary. An id that matches no summary leaves the rule unmet.
        for (const s_result_summary& summary : run.summaries) {
            if (summary.id == cat &&
                comparison_holds(comp, by_percent ? summary.percent : summary.score, threshold)) {
                holds = true;
                break;
            }
        }
        if (!holds) {
            continue;
        }
        const long long rule_level = rule.get_int(QStringLiteral("level"), 0);
        // A level of 0 or less keeps the level reached so far, so a rule can add just a note or a
        // second try.
        if (rule_level > 0) {
            level = rule_level;
        }
        const QString text = rule.get_string(QStringLiteral("text"));
        if (!text.isEmpty()) {
            notes.append(text);
        }
        const long long try_again = rule.get_int(QStringLiteral("try_again"), 0);
        // 1 offers a second try, 0 leaves an earlier decision alone, and any other value withdraws
        // an earlier offer.
        if (try_again != 0) {
            offer = try_again == 1;
        }
    }

    // Level 2 reads "pass_category.level_2". A category without a "pass" entry is stored as pass
    // 0.
    const zv_string category(
        attempt.screens_info.get_string(QStringLiteral("pass_category.level_") + QString::number(level)));
    final_result.set(QStringLiteral("pass_level"), QString::number(level));
    final_result.set(QStringLiteral("pass"), QString::number(category.get_int(QStringLiteral("pass"), 0)));
    final_result.set(QStringLiteral("result_description"),
                     category.get_string(QStringLiteral("result_description")));
    final_result.set(QStringLiteral("custom_result_note"), notes.join(zv_marking::note_separator));
    if (run.timed_out) {
        final_result.set(QStringLiteral("timed_out"), QStringLiteral("1"));
    }

    // An offer needs status 1 and moves it to 2. Marking the attempt again at status 2 takes the
    // other branch and finishes it at 3, even if the rules would offer once more.
    if (offer && attempt.internal_exam_status == 1) {
        attempt.internal_exam_status = 2;
        // Keeps the results of the first try. The copy is taken once the pass fields are in
        // final_result but before calc_result adds the start and end times, so it does not hold
        // those.
        attempt.try_again_original_final_result = attempt.final_result;
        attempt.try_again_original_result = attempt.result;
        attempt.try_again_original_results_text_preparation = attempt.results_text_preparation;
        attempt.try_again_original_results_text_failed = attempt.results_text_failed;
        attempt.try_again_original_results_text_passed = attempt.results_text_passed;
        attempt.try_again_original_failed_screen_list = attempt.failed_screen_list;
        const zv_string& copy = attempt.try_again_original_final_result;
        m_log.log_event(sev_info,
                        QStringLiteral("Try again offered as an option for ") + attempt.user_display_name +
                            QStringLiteral(". Screen list: ") + attempt.failed_screen_list +
                            QStringLiteral(". Total: ") + copy.get_string(QStringLiteral("total")) +
                            QStringLiteral(". Max: ") + copy.get_string(QStringLiteral("max")) +
                            QStringLiteral(". Min: ") + copy.get_string(QStringLiteral("min")) +
                            QStringLiteral(". Percent: ") + copy.get_string(QStringLiteral("percent_str")) +
                            QStringLiteral(". At point where try again offered."),
                        event_user);
    } else {
        attempt.internal_exam_status = 3;
    }
}
