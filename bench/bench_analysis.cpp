// What the reports cost: the station's computation of a results summary (candidates of 3 attempts each)
// and of a question analysis over 50 versions, both growing with the number of candidates; and the
// analysis page's display of each reply (eight panels with their bar animations; 50 version panes).
// ZV_BENCH_SMOKE=1 runs the smallest size only.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <random>

#include "station_report_figures.h"
#include "zv_bench.h"
#include "zv_page_analysis.h"
#include "zv_table.h"

namespace {

QString element(const QString& key, const QString& value)
{
    return "<" + key + ">" + value + "</" + key + ">";
}

const QString levels = element(
    "pass_category", element("level_1", element("pass", "0") + element("result_description", "Fail")) +
                         element("level_2", element("pass", "1") + element("result_description", "Pass")) +
                         element("level_3", element("pass", "1") + element("result_description", "Merit")));

zv_string exam(int current_version)
{
    return zv_string(element("zvid", "c-1") + element("name", "Exam") + element("c_type", "1") +
                     element("status", "1") + element("account_id", "<a>ac-1</a>") +
                     element("current_version", QString::number(current_version)) + levels);
}

// Candidates of three attempts, ten questions each, spread over the versions.
QList<s_report_result> results(int candidates, int versions)
{
    std::mt19937 random(7);
    QList<s_report_result> list;
    for (int c = 0; c < candidates; ++c) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int version = int(random() % unsigned(versions));
            QString answers;
            int total = 0;
            int max = 0;
            for (int q = 1; q <= 10; ++q) {
                const int available = 1 + q % 3;
                const int mark = int(random() % unsigned(available + 1));
                total += mark;
                max += available;
                answers += element("q", element("id", "q" + QString::number(q)) +
                                            element("mark", QString::number(mark)) +
                                            element("max", QString::number(available)));
            }
            const QString day = QString::number(10 + attempt);
            list << s_report_result{
                "u-" + QString::number(c),
                zv_string(element("ruid", QString("r-%1-%2").arg(c).arg(attempt)) + element("cid", "c-1") +
                          element("version", QString::number(version)) +
                          element("start_time", "202403" + day + "090000") +
                          element("end_time", "202403" + day + "093000") +
                          element("total", QString::number(total)) + element("max", QString::number(max)) +
                          element("percent_int", QString::number(total * 10000 / max)) +
                          element("pass_level", total * 2 < max ? "1" : "2") + element("answers", answers))};
        }
    }
    return list;
}

void BM_station_summary(benchmark::State& state)
{
    const zv_string content = exam(1);
    const QList<s_report_result> stored = results(int(state.range(0)), 2);
    const zv_string settings;
    for (auto _ : state)
        benchmark::DoNotOptimize(station_report_figures::summary(content, stored, settings));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_station_summary)
    ->ArgsProduct({zv_bench_sizes({100, 1000, 4000})})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_station_question_analysis(benchmark::State& state)
{
    const zv_string content = exam(49);
    const QList<s_report_result> stored = results(int(state.range(0)), 50);
    for (auto _ : state)
        benchmark::DoNotOptimize(station_report_figures::question_analysis(content, stored));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_station_question_analysis)
    ->ArgsProduct({zv_bench_sizes({100, 1000, 4000})})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

struct analysis_page
{
    QTemporaryDir folder;
    std::unique_ptr<zv_table> contents;
    std::unique_ptr<zv_page_analysis> page;

    analysis_page()
    {
        QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
        zv_string file;
        file.load_file(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/analysis.txt"));
        contents = std::make_unique<zv_table>(nullptr, folder.path() + "/content_records", 100, "co",
                                              enc_plain, false);
        contents->amend_record(exam(49).m_text);
        page = std::make_unique<zv_page_analysis>(nullptr, file.get_string("analysis_spec"));
        page->update_db_settings(QString(), QString(), user_super_user, contents.get());
    }

    // Asks as a user would and shows the reply.
    void show(QComboBox* selector, const QString& folder, const QString& fields)
    {
        selector->setCurrentIndex(0);
        selector->setCurrentIndex(1);
        page->data_available_slot("report_file", element("target", "reports") + element("folder", folder) +
                                                     element("suffix", "_e") + element("c_zvid", "c-1") +
                                                     element("found", "1") + fields);
        // The program's event loop lays the page out again; without it posted events pile up.
        QCoreApplication::sendPostedEvents();
    }
};

void BM_page_summary(benchmark::State& state)
{
    analysis_page page;
    const QString fields =
        station_report_figures::summary(exam(1), results(int(state.range(0)), 2), zv_string());
    for (auto _ : state) {
        page.show(page.page->m_results_browser.selector, "results", fields);
        page.page->m_animation_group->setCurrentTime(page.page->m_animation_group->duration());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_page_summary)
    ->ArgsProduct({zv_bench_sizes({100, 1000, 4000})})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_page_question_analysis(benchmark::State& state)
{
    analysis_page page;
    const QString fields =
        station_report_figures::question_analysis(exam(49), results(int(state.range(0)), 50));
    for (auto _ : state)
        page.show(page.page->m_qa_browser.selector, "questions", fields);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_page_question_analysis)
    ->ArgsProduct({zv_bench_sizes({100, 1000, 4000})})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return zv_bench_run(argc, argv);
}
