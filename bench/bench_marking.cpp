// Marking a finished attempt of 25 to 200 screens with 20 marked elements each (time per attempt, which
// must grow linearly with the screens), the same with every screen's reported score disagreeing with the
// engine's (a warning line per screen, 250 to 4,000 screens), and selecting 50 screens from a pool of
// 1,000.
// ZV_BENCH_SMOKE=1 runs the smallest sizes only.
#include "zv_bench.h"
#include "zv_exam_calc.h"
#include "zv_random.h"

#include <vector>

namespace {

const int elements_per_screen = 20;

// Published screen data and answers of the given number of screens; every element is marked and the
// answers agree with the reported scores, so that marking writes no log entry, unless every screen is to
// report one hundredth more than the engine finds.
s_individual_result attempt_of(int screens, bool mismatching = false)
{
    QStringList types, marks, limits, texts, feedback, names, answers, scores, numbers, times;
    for (int screen = 0; screen < screens; ++screen) {
        QStringList screen_types, screen_marks, screen_names, screen_answers;
        QString text = QStringLiteral("<a href=\"#\" onclick=\"return false;\">Screen %1</a><p>").arg(screen);
        int score = 0;
        for (int e = 0; e < elements_per_screen; ++e) {
            switch (e % 4) {
            case 0:
                screen_types << QStringLiteral("1");
                screen_marks << QStringLiteral("100,0");
                screen_answers << QStringLiteral("1");
                text += QStringLiteral("__selected_%1__ ").arg(e);
                score += 100;
                break;
            case 1:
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
                screen_types << QStringLiteral("11");
                screen_marks << QStringLiteral("0,100,50");
                screen_answers << QStringLiteral("1");
                text += QStringLiteral("<zvmu7ops%1>zvmu4chiceRedzvmu4chiceBlue</zvmu7ops%1> ").arg(e);
                score += 100;
                break;
            }
            text += QStringLiteral("__score_%1__/__max_%1__ | ").arg(e);
            screen_names << QStringLiteral("o%1_%2").arg(screen).arg(e);
        }
        text += QStringLiteral(
            "__screen_score__ of __screen_max__ in __screen_time_number__</p>__all_feedback_text__");
        types << screen_types.join(QLatin1Char(','));
        marks << screen_marks.join(QStringLiteral("zvelmk"));
        limits << QStringLiteral("[2000,0,0,2000,-999900]");
        texts << text;
        feedback << QStringLiteral("1zv8t0zv8t0zv8t0zv8tzv8tNot yetzvfb770zv8t1zv8t0zv8t0zv8to%1_0zv8tGood")
                        .arg(screen);
        names << screen_names.join(QLatin1Char(','));
        answers << QLatin1Char('[') + screen_answers.join(QLatin1Char(',')) + QLatin1Char(']');
        scores << QStringLiteral("[2000,0,%1]").arg(mismatching ? score + 1 : score);
        numbers << QString::number(screen);
        times << QStringLiteral("61000");
    }
    zv_string info;
    info.set(QStringLiteral("zvid"), QStringLiteral("c-1"));
    info.set(QStringLiteral("g_element_types_list"), types.join(QStringLiteral("zvsrn86marker")));
    info.set(QStringLiteral("g_screen_marks_list"), marks.join(QStringLiteral("zvsrn86marker")));
    info.set(QStringLiteral("g_screen_max_min_list"),
             QLatin1Char('[') + limits.join(QLatin1Char(',')) + QLatin1Char(']'));
    info.set(QStringLiteral("results_text"), texts.join(QStringLiteral("zv812screen")));
    info.set(QStringLiteral("screen_info_feedback_criteria"), feedback.join(QStringLiteral("zvsrn86marker")));
    info.set(QStringLiteral("object_names_list"), names.join(QStringLiteral("zvsrn86marker")));
    info.set(QStringLiteral("feedback_template"), QStringLiteral("<div>__feedback_text__</div>"));
    info.set(QStringLiteral("screen_cats"),
             QStringLiteral("<cat><cat_name>Half</cat_name><cat_id>c1</cat_id><s_list>%1</s_list></cat>")
                 .arg(numbers.mid(0, screens / 2).join(QLatin1Char(','))));
    zv_string result;
    result.set(QStringLiteral("screen_scores"), scores.join(QLatin1Char(',')));
    result.set(QStringLiteral("screen_times"), times.join(QLatin1Char(',')));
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

void mark_attempt(benchmark::State& state)
{
    s_individual_result attempt = attempt_of(int(state.range(0)));
    zv_exam_calc engine(nullptr);
    for (auto _ : state) {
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
    if (attempt.final_result.get_string(QStringLiteral("warning")).count(QLatin1Char('\n')) != screens) {
        state.SkipWithError("the benchmark attempt did not warn of every screen");
    }
    state.SetComplexityN(screens);
}

void select_from_pool(benchmark::State& state)
{
    const int pool = int(state.range(0));
    QStringList uncategorised, category;
    for (int screen = 0; screen < pool; ++screen) {
        (screen % 2 == 0 ? uncategorised : category) << QString::number(screen);
    }
    s_individual_result attempt;
    attempt.screens_info = zv_string(
        QStringLiteral(
            "<screen_selection_type>1</screen_selection_type><random_select_number>50</random_select_number>"
            "<non_category_screens>%1</non_category_screens><screen_cats><cat><cat_force>10</cat_force>"
            "<s_list>%2</s_list></cat></screen_cats><random_order>1</random_order>")
            .arg(uncategorised.join(QLatin1Char(',')), category.join(QLatin1Char(','))));
    zv_random::seed(1);
    zv_exam_calc engine(nullptr);
    for (auto _ : state) {
        engine.select_screens(attempt);
        benchmark::DoNotOptimize(attempt.screen_number_list);
    }
    state.SetComplexityN(pool);
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = zv_bench_smoke();
    auto* marking = benchmark::RegisterBenchmark("mark_attempt", mark_attempt)->Unit(benchmark::kMicrosecond);
    for (const int64_t screens : zv_bench_sizes({25, 50, 100, 200})) {
        marking->Arg(screens);
    }
    auto* mismatching = benchmark::RegisterBenchmark("mark_mismatching_attempt", mark_mismatching_attempt)
                            ->Unit(benchmark::kMillisecond);
    for (const int64_t screens : zv_bench_sizes({250, 1000, 4000})) {
        mismatching->Arg(screens);
    }
    auto* selection =
        benchmark::RegisterBenchmark("select_screens", select_from_pool)->Unit(benchmark::kMicrosecond);
    for (const int64_t pool : zv_bench_sizes({100, 1000})) {
        selection->Arg(pool);
    }
    if (!smoke) {
        marking->Complexity(benchmark::oN);
        mismatching->Complexity(benchmark::oN);
        selection->Complexity(benchmark::oN);
    }
    return zv_bench_run(argc, argv);
}
