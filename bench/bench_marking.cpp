// Marking a finished attempt of 20 to 2,000 screens with 20 marked elements each (time per attempt, which
// must grow linearly with the screens), the same with every screen's reported score disagreeing with the
// engine's (a warning line per screen, 40 to 4,000 screens), and selecting 50 screens from a pool of 100
// to 10,000. Each beside its anchor, the bare computation over the same data: the stored lists split and
// every element's mark looked up and summed into the total and percent (and a line per disagreeing
// screen), or the pool's lists split and shuffled for the forced and the free screens; ratios and growth
// follow the figures. ZV_BENCH_SMOKE=1 runs the smallest sizes only.
#include "zv_bench.h"
#include "zv_bench_ratios.h"
#include "zv_exam_calc.h"
#include "zv_random.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Five elements of each of the four kinds built below. The 2000 written into the limits and
// reported scores is this count times the best mark of 100, so both texts have to change with it,
// and a count that is no multiple of four moves the expected 75.00 percent.
const int elements_per_screen = 20;

// Published screen data and answers of the given number of screens; every element is marked and the
// answers agree with the reported scores, so that marking writes no log entry, unless every screen is to
// report one hundredth more than the engine finds.
s_individual_result attempt_of(int screens, bool mismatching = false)
{
    // Parallel lists with one entry per screen, entry n belonging to screen n. They are joined
    // after the loop, so an entry left out for one screen would shift the later ones against the
    // other lists.
    QStringList types, marks, limits, texts, feedback, names, answers, scores, numbers, times;
    for (int screen = 0; screen < screens; ++screen) {
        QStringList screen_types, screen_marks, screen_names, screen_answers;
        QString text = QStringLiteral("<a href=\"#\" onclick=\"return false;\">Screen %1</a><p>").arg(screen);
        int score = 0;
        for (int e = 0; e < elements_per_screen; ++e) {
            // The four kinds take turns and three of them earn their 100, so a screen scores 15 *
            // 100 = 1500 of 2000, the 75.00 percent that mark_bare and mark_attempt check.
            switch (e % 4) {
            case 0:
                screen_types << QStringLiteral("1");
                screen_marks << QStringLiteral("100,0");
                screen_answers << QStringLiteral("1");
                text += QStringLiteral("__selected_%1__ ").arg(e);
                score += 100;
                break;
            case 1:
                // The one kind answered at a loss: answer 2 picks the third mark of 100,0,0, which
                // is 0, so score stays as it is.
                screen_types << QStringLiteral("3");
                screen_marks << QStringLiteral("100,0,0");
                screen_answers << QStringLiteral("2");
                text += QStringLiteral("__tf_selected_%1__ ").arg(e);
                break;
            case 2:
                screen_types << QStringLiteral("5");
                screen_marks << QStringLiteral("0,0,100");
                screen_answers << QStringLiteral("colours");
                text += QStringLiteral("<zvmu7ops%1>zvmu4chicezvmu4chicecolour</zvmu7ops%1> ").arg(e);
                score += 100;
                break;
            default:
                // The answer counts from 0, so 1 picks the second mark of 0,100,50, the best one.
                screen_types << QStringLiteral("11");
                screen_marks << QStringLiteral("0,100,50");
                screen_answers << QStringLiteral("1");
                text += QStringLiteral("<zvmu7ops%1>zvmu4chiceRedzvmu4chiceBlue</zvmu7ops%1> ").arg(e);
                score += 100;
                break;
            }
            // Both places carry %1, so the single arg(e) fills the two of them.
            text += QStringLiteral("__score_%1__/__max_%1__ | ").arg(e);
            screen_names << QStringLiteral("o%1_%2").arg(screen).arg(e);
        }
        text += QStringLiteral(
            "__screen_score__ of __screen_max__ in __screen_time_number__</p>__all_feedback_text__");
        types << screen_types.join(QLatin1Char(','));
        // The marks of one element already contain commas, so elements are parted by a word of
        // their own: 100,0 and 100,0,0 become 100,0zvelmk100,0,0.
        marks << screen_marks.join(QStringLiteral("zvelmk"));
        limits << QStringLiteral("[2000,0,0,2000,-999900]");
        texts << text;
        // The name o%1_0 in this text is the one the screen's first element gets in screen_names.
        feedback << QStringLiteral("1zv8t0zv8t0zv8t0zv8tzv8tNot yetzvfb770zv8t1zv8t0zv8t0zv8to%1_0zv8tGood")
                        .arg(screen);
        names << screen_names.join(QLatin1Char(','));
        answers << QLatin1Char('[') + screen_answers.join(QLatin1Char(',')) + QLatin1Char(']');
        // An agreeing screen reports 1500, a mismatching one 1501. The score is the third of
        // exactly three values, a position bare_marking counts on.
        scores << QStringLiteral("[2000,0,%1]").arg(mismatching ? score + 1 : score);
        numbers << QString::number(screen);
        times << QStringLiteral("61000");
    }
    zv_string info;
    info.set(QStringLiteral("zvid"), QStringLiteral("c-1"));
    // The word between screens has to be the one bare_marking splits on, for the types as for the
    // marks.
    info.set(QStringLiteral("g_element_types_list"), types.join(QStringLiteral("zvsrn86marker")));
    info.set(QStringLiteral("g_screen_marks_list"), marks.join(QStringLiteral("zvsrn86marker")));
    info.set(QStringLiteral("g_screen_max_min_list"),
             QLatin1Char('[') + limits.join(QLatin1Char(',')) + QLatin1Char(']'));
    info.set(QStringLiteral("results_text"), texts.join(QStringLiteral("zv812screen")));
    info.set(QStringLiteral("screen_info_feedback_criteria"), feedback.join(QStringLiteral("zvsrn86marker")));
    info.set(QStringLiteral("object_names_list"), names.join(QStringLiteral("zvsrn86marker")));
    info.set(QStringLiteral("feedback_template"), QStringLiteral("<div>__feedback_text__</div>"));
    // The category takes the first half of the screens, for 20 screens the numbers 0 to 9; the
    // rest belong to none.
    info.set(QStringLiteral("screen_cats"),
             QStringLiteral("<cat><cat_name>Half</cat_name><cat_id>c1</cat_id><s_list>%1</s_list></cat>")
                 .arg(numbers.mid(0, screens / 2).join(QLatin1Char(','))));
    zv_string result;
    result.set(QStringLiteral("screen_scores"), scores.join(QLatin1Char(',')));
    result.set(QStringLiteral("screen_times"), times.join(QLatin1Char(',')));
    // Each screen's answers keep their brackets, giving [1,2],[1,2] for two screens, so that the
    // bounds between screens can be told from the commas between answers.
    result.set(QStringLiteral("qalist"), answers.join(QLatin1Char(',')));

    s_individual_result attempt;
    attempt.content_record = zv_string(QStringLiteral("<name>Benchmark</name>"));
    attempt.screens_info = info;
    attempt.result = result;
    attempt.screen_number_list = numbers.join(QLatin1Char(','));
    attempt.ruid = QStringLiteral("r-bench");
    attempt.end_time = 20261216120000;
    return attempt;
}

// The bare marking of the attempt's stored lists: each element's mark by its answer (a tick's first or
// second mark, a choice's mark by its number, a typed answer's best mark), summed with the best marks into
// the percent; with `warnings`, a line for each screen whose reported score differs.
QString bare_marking(const s_individual_result& attempt, bool warnings, int& warned)
{
    const QString marker = QStringLiteral("zvsrn86marker");
    const QStringList types =
        attempt.screens_info.get_string(QStringLiteral("g_element_types_list")).split(marker);
    const QStringList marks =
        attempt.screens_info.get_string(QStringLiteral("g_screen_marks_list")).split(marker);
    const QString all_answers = attempt.result.get_string(QStringLiteral("qalist"));
    // The outermost brackets are cut off first, then the text is split at the inner ones:
    // [1,2],[3,4] becomes 1,2],[3,4 and then the two entries 1,2 and 3,4.
    const QStringList answers = all_answers.mid(1, all_answers.size() - 2).split(QStringLiteral("],["));
    const QStringList scores =
        attempt.result.get_string(QStringLiteral("screen_scores")).split(QLatin1Char(','));
    long long total = 0;
    long long best = 0;
    QString lines;
    // Set back on every call, so that after many passes the caller reads the count of the last one
    // and not a sum over all of them.
    warned = 0;
    for (int screen = 0; screen < types.size(); ++screen) {
        const QStringList element_types = types.at(screen).split(QLatin1Char(','));
        // value() gives an empty string past the end of a list, here and below, so a screen or
        // element without stored marks or answers counts 0 or its default instead of reading out
        // of range.
        const QStringList element_marks = marks.value(screen).split(QStringLiteral("zvelmk"));
        const QStringList given = answers.value(screen).split(QLatin1Char(','));
        long long screen_total = 0;
        for (int e = 0; e < element_types.size(); ++e) {
            const QStringList values = element_marks.value(e).split(QLatin1Char(','));
            // Starting from 0 means that an element whose marks are all negative adds nothing to
            // the best total.
            int top = 0;
            for (const QString& value : values)
                top = std::max(top, value.toInt());
            // value() returns a temporary; binding it to a const reference keeps it alive until
            // the end of this pass of the loop.
            const QString& answer = given.value(e);
            const int type = element_types.at(e).toInt();
            int mark = 0;
            // Anything but a 1, an empty answer included, counts as not ticked and takes the
            // second mark. A typed answer is not compared with any text: if there is one, it earns
            // the best mark. For the other types an empty or non-numeric answer converts to 0 and
            // so takes the first mark.
            if (type == 1)
                mark = values.value(answer == QLatin1String("1") ? 0 : 1).toInt();
            else if (type == 5)
                mark = answer.isEmpty() ? 0 : top;
            else
                mark = values.value(answer.toInt()).toInt();
            screen_total += mark;
            best += top;
        }
        total += screen_total;
        // The split at commas also cut each [2000,0,1500] into three pieces, so the score of
        // screen n stands at n * 3 + 2, for screen 1 at index 5, with a closing bracket that
        // chopped(1) removes before the conversion.
        if (warnings && scores.value(screen * 3 + 2).chopped(1).toLongLong() != screen_total) {
            lines += QStringLiteral("__screen_score_mismatch__ %1\n").arg(screen);
            ++warned;
        }
    }
    // The check on best avoids a division by zero when there are no marks to earn, and the
    // conversion to double keeps the fraction. Without warnings the text is the bare percent,
    // 75.00 for 1500 of 2000, which mark_bare compares as a whole.
    return QString::number(best > 0 ? 100.0 * double(total) / double(best) : 0.0, 'f', 2) + lines;
}

void mark_bare(benchmark::State& state)
{
    // Built ahead of the loop, so the time covers the splitting and marking but not the making of
    // the data.
    const s_individual_result attempt = attempt_of(int(state.range(0)));
    int warned = 0;
    QString percent;
    for (auto _ : state) {
        percent = bare_marking(attempt, false, warned);
        benchmark::DoNotOptimize(percent);
    }
    // A wrong percent turns the benchmark into an error, so that no ratio is taken against an
    // anchor that did other work.
    if (percent != QLatin1String("75.00"))
        state.SkipWithError("the bare marking did not find the attempt's percent");
    state.SetComplexityN(state.range(0));
}

void mark_mismatching_bare(benchmark::State& state)
{
    const int screens = int(state.range(0));
    const s_individual_result attempt = attempt_of(screens, true);
    int warned = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bare_marking(attempt, true, warned));
    // The count comes from the last pass, and each of the screens was built to disagree.
    if (warned != screens)
        state.SkipWithError("the bare marking did not warn of every screen");
    state.SetComplexityN(screens);
}

void mark_attempt(benchmark::State& state)
{
    // Not const, unlike in mark_bare: the engine is handed the attempt itself and the result is
    // read back from it after the loop.
    s_individual_result attempt = attempt_of(int(state.range(0)));
    zv_exam_calc engine(nullptr);
    for (auto _ : state) {
        // Set before each call, so every pass starts from the same status whatever the previous
        // one left in the reused attempt.
        attempt.internal_exam_status = 1;
        benchmark::DoNotOptimize(engine.calc_result(false, attempt, s_user_details()));
    }
    if (attempt.final_result.get_string(QStringLiteral("percent_str")) != QLatin1String("75.00")) {
        state.SkipWithError("the benchmark attempt was not marked as built");
    }
    state.SetComplexityN(state.range(0));
}

void mark_mismatching_attempt(benchmark::State& state)
{
    const int screens = int(state.range(0));
    s_individual_result attempt = attempt_of(screens, true);
    zv_exam_calc engine(nullptr);
    for (auto _ : state) {
        attempt.internal_exam_status = 1;
        benchmark::DoNotOptimize(engine.calc_result(false, attempt, s_user_details()));
    }
    // One line break is expected per screen. As the attempt is reused, the equality also shows
    // that the warnings of earlier passes have not piled up in the text.
    if (attempt.final_result.get_string(QStringLiteral("warning")).count(QLatin1Char('\n')) != screens) {
        state.SkipWithError("the benchmark attempt did not warn of every screen");
    }
    state.SetComplexityN(screens);
}

// A pool of half uncategorised screens and half of one category that forces 10 of its screens.
struct s_pool
{
    // The even screen numbers, 0 to 98 in a pool of 100.
    QStringList uncategorised;
    // The odd screen numbers, 1 to 99 in a pool of 100. There have to be at least the 10 that are
    // forced, which the smallest pool meets with 50.
    QStringList category;
};

s_pool pool_of(int pool)
{
    s_pool made;
    // The condition chooses the list that the number is appended to.
    for (int screen = 0; screen < pool; ++screen)
        (screen % 2 == 0 ? made.uncategorised : made.category) << QString::number(screen);
    return made;
}

void select_from_pool(benchmark::State& state)
{
    const int pool = int(state.range(0));
    const s_pool lists = pool_of(pool);
    s_individual_result attempt;
    attempt.screens_info = zv_string(
        QStringLiteral(
            "<screen_selection_type>1</screen_selection_type><random_select_number>50</random_select_number>"
            "<non_category_screens>%1</non_category_screens><screen_cats><cat><cat_force>10</cat_force>"
            "<s_list>%2</s_list></cat></screen_cats><random_order>1</random_order>")
            .arg(lists.uncategorised.join(QLatin1Char(',')), lists.category.join(QLatin1Char(','))));
    // Seeded once, ahead of the timed loop, as the generator of select_bare is.
    zv_random::seed(1);
    zv_exam_calc engine(nullptr);
    for (auto _ : state) {
        engine.select_screens(attempt);
        benchmark::DoNotOptimize(attempt.screen_number_list);
    }
    state.SetComplexityN(pool);
}

// The bare selection from the same stored lists: 10 forced screens of the category, the other 40 from
// every screen left, in a shuffled order.
void select_bare(benchmark::State& state)
{
    const int pool = int(state.range(0));
    const s_pool lists = pool_of(pool);
    const zv_string info(
        QStringLiteral("<non_category_screens>%1</non_category_screens><s_list>%2</s_list>")
            .arg(lists.uncategorised.join(QLatin1Char(',')), lists.category.join(QLatin1Char(','))));
    std::mt19937 random(1);
    QString chosen;
    for (auto _ : state) {
        // Split afresh in every pass, both because the shuffling below changes the lists and
        // because taking the stored text apart is part of the measured work.
        QStringList category = info.get_string(QStringLiteral("s_list")).split(QLatin1Char(','));
        QStringList rest = info.get_string(QStringLiteral("non_category_screens")).split(QLatin1Char(','));
        std::shuffle(category.begin(), category.end(), random);
        // After the shuffle the first 10 are the random forced ones and the others join the free
        // screens. The two parts do not overlap, so no screen can be chosen twice. With a pool of
        // 100 that leaves 50 + 40 = 90 screens for the 40 free places.
        rest << category.mid(10);
        std::shuffle(rest.begin(), rest.end(), random);
        QStringList selected = category.mid(0, 10) + rest.mid(0, 40);
        // Without this last shuffle the forced screens would always come first.
        std::shuffle(selected.begin(), selected.end(), random);
        chosen = selected.join(QLatin1Char(','));
        benchmark::DoNotOptimize(chosen);
    }
    // Fifty numbers joined by commas hold 49 of them.
    if (chosen.count(QLatin1Char(',')) != 49)
        state.SkipWithError("the bare selection did not choose 50 screens");
    state.SetComplexityN(pool);
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = zv_bench_smoke();
    const auto sized = [smoke](benchmark::internal::Benchmark* benchmark, const std::vector<int64_t>& sizes) {
        for (const int64_t size : zv_bench_sizes(sizes))
            benchmark->Arg(size);
        // The linear fit needs figures from several sizes, so it is left out of the smoke run,
        // which has the smallest alone.
        if (!smoke)
            benchmark->Complexity(benchmark::oN);
    };
    sized(benchmark::RegisterBenchmark("mark_attempt", mark_attempt)->Unit(benchmark::kMicrosecond),
          {20, 200, 2000});
    sized(benchmark::RegisterBenchmark("mark_bare", mark_bare)->Unit(benchmark::kMicrosecond),
          {20, 200, 2000});
    // The warning runs are shown in milliseconds, engine and anchor alike, and use sizes twice
    // those of the plain marking.
    sized(benchmark::RegisterBenchmark("mark_mismatching_attempt", mark_mismatching_attempt)
              ->Unit(benchmark::kMillisecond),
          {40, 400, 4000});
    sized(benchmark::RegisterBenchmark("mark_mismatching_bare", mark_mismatching_bare)
              ->Unit(benchmark::kMillisecond),
          {40, 400, 4000});
    // Registered under a name that differs from the function's; the pairs below go by the
    // registered name.
    sized(benchmark::RegisterBenchmark("select_screens", select_from_pool)->Unit(benchmark::kMicrosecond),
          {100, 1000, 10000});
    sized(benchmark::RegisterBenchmark("select_bare", select_bare)->Unit(benchmark::kMicrosecond),
          {100, 1000, 10000});
    // Each pair names the engine's benchmark first and its anchor second, spelled as registered
    // above, so a renamed benchmark has to be renamed here too.
    return zv_bench_run_with_ratios(argc, argv,
                                    {{"mark_attempt", "mark_bare"},
                                     {"mark_mismatching_attempt", "mark_mismatching_bare"},
                                     {"select_screens", "select_bare"}});
}
