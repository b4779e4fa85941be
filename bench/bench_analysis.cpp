// What the reports cost: the station's computation of a results summary (candidates of 3 attempts each)
// and of a question analysis over 50 versions, both growing with the number of candidates (40, 400 and
// 4,000), each beside the bare computation over the same results (the eight groups' averages, pass rates
// and levels; each version's questions' difficulty and item-rest correlation); and the analysis page's
// display of each reply, shown (eight panels with their bar animations; 50 version panes), beside a plain
// widget build of the same reply, shown (a label per figure), each with its longest blocked stretch. Ratios
// and growth follow the figures. A panel's report of 1,000, 5,000 and 100,000 rows shown: the first
// press of each key or click the view leaves to the label (Shift, Escape, a right click), beside the
// second; and the switch from the report of 100,000 rows to one of 150, the report pressed on or read
// whole. ZV_BENCH_SMOKE=1 runs the smallest size only.
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <random>

#include "station_report_figures.h"
#include "zv_bench.h"
#include "zv_bench_ratios.h"
#include "zv_page_analysis.h"
#include "zv_report_table.h"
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
            // Written as marking writes its final result: ten screens, two categories.
            s_marked_attempt marked;
            marked.ruid = QString("r-%1-%2").arg(c).arg(attempt);
            marked.cid = "c-1";
            marked.content_version = int(random() % unsigned(versions));
            s_category_mark odd{"Odd screens"};
            s_category_mark even{"Even screens"};
            for (int q = 0; q < 10; ++q) {
                const qint64 available = (1 + (q + 1) % 3) * 100;
                const qint64 mark = qint64(random() % unsigned(available / 100 + 1)) * 100;
                marked.screens << s_screen_mark{available, 0, mark};
                marked.seen << q;
                s_category_mark& category = q % 2 == 0 ? odd : even;
                category.score += mark;
                category.max += available;
            }
            marked.categories = {odd, even};
            const QString day = QString::number(10 + attempt);
            marked.start_time = "202403" + day + "090000";
            marked.end_time = "202403" + day + "093000";
            zv_string record(station_report_figures::marked_result(marked));
            record.set("pass_level", record.get_int("percent_int", 0) < 5000 ? "1" : "2");
            list << s_report_result{"u-" + QString::number(c), record};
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

void BM_station_question_analysis(benchmark::State& state)
{
    const zv_string content = exam(49);
    const QList<s_report_result> stored = results(int(state.range(0)), 50);
    for (auto _ : state)
        benchmark::DoNotOptimize(station_report_figures::question_analysis(content, stored));
    state.SetComplexityN(state.range(0));
}

// The eight groups of the summary, computed plainly: current version or all, and all, latest, best or
// first attempts; for each the average score, the pass rate and the count at each level.
QString bare_summary(const zv_string& content, const QList<s_report_result>& stored)
{
    const long long current = content.get_int(QStringLiteral("current_version"), 0);
    QString figures;
    for (const bool current_only : {true, false}) {
        for (int choice = 0; choice < 4; ++choice) {
            QHash<QString, const zv_string*> chosen;
            QList<const zv_string*> all;
            for (const s_report_result& result : stored) {
                const zv_string& record = result.record;
                if (current_only && record.get_int(QStringLiteral("content_version"), -1) != current)
                    continue;
                if (choice == 0) {
                    all << &record;
                    continue;
                }
                const zv_string*& kept = chosen[result.user];
                const auto key = [choice](const zv_string& r) {
                    return choice == 2 ? double(r.get_int(QStringLiteral("percent_int"), 0))
                                       : double(r.get_int(QStringLiteral("end_time"), 0));
                };
                if (!kept || (choice == 3 ? key(record) < key(*kept) : key(record) > key(*kept)))
                    kept = &record;
            }
            if (choice != 0)
                all = chosen.values();
            long long total = 0;
            long long max = 0;
            long long passed = 0;
            QVector<long long> levels(4, 0);
            for (const zv_string* record : qAsConst(all)) {
                total += station_report_figures::hundredths(record->get_string(QStringLiteral("total")));
                max += station_report_figures::hundredths(record->get_string(QStringLiteral("max")));
                const long long level = record->get_int(QStringLiteral("pass_level"), 0);
                passed += level >= 2 ? 1 : 0;
                levels[int(qBound(0LL, level, 3LL))] += 1;
            }
            figures += QString::number(max > 0 ? 100.0 * double(total) / double(max) : 0.0, 'f', 1) +
                       QLatin1Char(' ') +
                       QString::number(all.isEmpty() ? 0.0 : 100.0 * double(passed) / all.size(), 'f', 1);
            for (const long long count : levels)
                figures += QLatin1Char(' ') + QString::number(count);
            figures += QLatin1Char('\n');
        }
    }
    return figures;
}

// Each version's questions computed plainly: the difficulty (marks over marks available among those who
// saw the question) and the item-rest correlation.
QString bare_question_analysis(const QList<s_report_result>& stored)
{
    struct s_sums
    {
        double n = 0, mark = 0, max = 0, xx = 0, rest = 0, rr = 0, xr = 0;
    };
    QHash<QString, s_sums> sums;
    for (const s_report_result& result : stored) {
        // Every screen of these attempts is seen: screen_scores alone, "[max,min,score]" each.
        const QString version = result.record.get_string(QStringLiteral("content_version"));
        const QStringList screens = result.record.get_string(QStringLiteral("screen_scores"))
                                        .mid(1)
                                        .chopped(1)
                                        .split(QStringLiteral("],["));
        QList<QStringList> marks;
        double total = 0;
        for (const QString& screen : screens) {
            marks << screen.split(QLatin1Char(','));
            total += marks.last().value(2).toDouble();
        }
        for (int n = 0; n < marks.size(); ++n) {
            s_sums& sum = sums[version + QLatin1Char('/') + QString::number(n)];
            const double mark = marks.at(n).value(2).toDouble();
            const double rest = total - mark;
            sum.n += 1;
            sum.mark += mark;
            sum.max += marks.at(n).value(0).toDouble();
            sum.xx += mark * mark;
            sum.rest += rest;
            sum.rr += rest * rest;
            sum.xr += mark * rest;
        }
    }
    QString figures;
    for (auto it = sums.constBegin(); it != sums.constEnd(); ++it) {
        const s_sums& s = it.value();
        const double cov = s.xr - s.mark * s.rest / s.n;
        const double spread = std::sqrt((s.xx - s.mark * s.mark / s.n) * (s.rr - s.rest * s.rest / s.n));
        figures += it.key() + QLatin1Char(' ') + QString::number(s.max > 0 ? s.mark / s.max : 0.0, 'f', 2) +
                   QLatin1Char(' ') +
                   (spread > 0 ? QString::number(cov / spread, 'f', 2) : QStringLiteral("-")) +
                   QLatin1Char('\n');
    }
    return figures;
}

void BM_bare_summary(benchmark::State& state)
{
    const zv_string content = exam(1);
    const QList<s_report_result> stored = results(int(state.range(0)), 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(bare_summary(content, stored));
    state.SetComplexityN(state.range(0));
}

void BM_bare_question_analysis(benchmark::State& state)
{
    const QList<s_report_result> stored = results(int(state.range(0)), 50);
    for (auto _ : state)
        benchmark::DoNotOptimize(bare_question_analysis(stored));
    state.SetComplexityN(state.range(0));
}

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
        page->resize(1000, 700);
        page->show();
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
    zv_bench_blocks blocks;
    for (auto _ : state) {
        blocks.run([&]() {
            page.show(page.page->m_results_browser.selector, "results", fields);
            page.page->m_animation_group->setCurrentTime(page.page->m_animation_group->duration());
        });
    }
    blocks.report(state);
    state.SetComplexityN(state.range(0));
}

void BM_page_question_analysis(benchmark::State& state)
{
    analysis_page page;
    const QString fields =
        station_report_figures::question_analysis(exam(49), results(int(state.range(0)), 50));
    zv_bench_blocks blocks;
    for (auto _ : state)
        blocks.run([&]() { page.show(page.page->m_qa_browser.selector, "questions", fields); });
    blocks.report(state);
    state.SetComplexityN(state.range(0));
}

// One panel's own report (every attempt at every version: a row per result) shown on the page, as a
// click on the panel's button asks for it; 146 results are the anchor, and 200 the most a label once
// laid out whole: every size now goes to the view.
void BM_page_panel_report(benchmark::State& state)
{
    analysis_page page;
    const int count = int(state.range(0));
    QList<s_report_result> stored = results((count + 2) / 3, 2);
    stored = stored.mid(0, count);
    page.show(page.page->m_results_browser.selector, "results",
              station_report_figures::summary(exam(1), stored, zv_string()));
    const QString report =
        element("report", station_report_figures::panel_report(exam(1), stored, 1, 0,
                                                               [](const QString& user) { return user; }));
    const QString reply = element("target", "reports") + element("folder", "results") +
                          element("suffix", "_1_0") + element("c_zvid", "c-1") + element("found", "1") +
                          report;
    s_results_package& panel = page.page->m_results_browser.panel_1_0;
    zv_bench_blocks blocks;
    for (auto _ : state) {
        panel.results_button->click();
        blocks.run([&]() {
            page.page->data_available_slot("report_file", reply);
            QCoreApplication::sendPostedEvents();
        });
    }
    blocks.report(state);
    state.counters["rows"] =
        panel.message_label->report_table() ? panel.message_label->report_table()->rowCount() : 0;
    state.SetComplexityN(state.range(0));
}

// A panel's report reply of count results, as the station sends it.
QString panel_report_reply(int count)
{
    QList<s_report_result> stored = results((count + 2) / 3, 2);
    stored = stored.mid(0, count);
    return element("target", "reports") + element("folder", "results") + element("suffix", "_1_0") +
           element("c_zvid", "c-1") + element("found", "1") +
           element("report", station_report_figures::panel_report(exam(1), stored, 1, 0,
                                                                  [](const QString& user) { return user; }));
}

// The page showing a panel's report of count results in its view.
void show_panel_report(analysis_page& page, const QString& reply)
{
    page.show(page.page->m_results_browser.selector, "results",
              station_report_figures::summary(exam(1), results(10, 2), zv_string()));
    page.page->m_results_browser.panel_1_0.results_button->click();
    page.page->data_available_slot("report_file", reply);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A press the view leaves to its parent: a key to the focused view, or a right click on a cell.
void press(QTableView* view, int door)
{
    const QPoint cell = view->visualRect(view->model()->index(1, 1)).center();
    if (door == 2) {
        QMouseEvent down(QEvent::MouseButtonPress, cell, view->viewport()->mapToGlobal(cell), Qt::RightButton,
                         Qt::RightButton, Qt::NoModifier);
        QMouseEvent up(QEvent::MouseButtonRelease, cell, view->viewport()->mapToGlobal(cell), Qt::RightButton,
                       Qt::NoButton, Qt::NoModifier);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, cell, view->viewport()->mapToGlobal(cell));
        QApplication::sendEvent(view->viewport(), &down);
        QApplication::sendEvent(view->viewport(), &up);
        QApplication::sendEvent(view->viewport(), &menu);
        return;
    }
    const int key = door == 0 ? Qt::Key_Shift : Qt::Key_Escape;
    for (const QEvent::Type type : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, door == 0 ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
}

// The first press on a freshly shown report (each iteration shows it anew), then a second; doors 0
// Shift, 1 Escape, 2 a right click.
void BM_report_first_press(benchmark::State& state)
{
    analysis_page page;
    const QString reply = panel_report_reply(int(state.range(0)));
    const int door = int(state.range(1));
    s_results_package& panel = page.page->m_results_browser.panel_1_0;
    zv_bench_blocks first;
    zv_bench_blocks second;
    zv_bench_reset_peak();
    for (auto _ : state) {
        state.PauseTiming();
        show_panel_report(page, reply);
        QTableView* view = panel.message_label->report_view();
        if (!view) {
            state.SkipWithError("the report is not in a view");
            return;
        }
        view->setFocus();
        state.ResumeTiming();
        zv_bench_stretch stretch;
        first.run([&] { press(view, door); });
        state.SetIterationTime(stretch.wall_ms() / 1e3);
        second.run([&] { press(view, door); });
    }
    first.report(state, "first_press");
    second.report(state, "second_press");
    state.counters["peak_MiB"] = zv_bench_peak_mib();
}

// From a report of 100,000 rows to the next of 150: the longest block the window waits, from the click
// that asks for it through its reply and the turns that follow. Read 0: the report pressed on and
// scrolled to its end; read 1: read whole, a page at a time, as a click in the scroll bar's groove below
// its handle turns a page (every page in sight and painted once), then back to its top. held_MiB is the
// heap in use just before the click, after_MiB once the next report is shown; rows_cached the report's
// rows whose cells are kept before the click; peak_MiB the resident peak.
void BM_report_switch(benchmark::State& state)
{
    analysis_page page;
    const QString large = panel_report_reply(int(state.range(0)));
    const QString small = panel_report_reply(150);
    const bool read_whole = state.range(1) == 1;
    zv_bench_blocks blocks;
    zv_bench_reset_peak();
    for (auto _ : state) {
        state.PauseTiming();
        show_panel_report(page, large);
        s_results_package& panel = page.page->m_results_browser.panel_1_0;
        zv_report_table* table = panel.message_label->report_table();
        const int rows = table ? table->rowCount() : 0;
        if (QTableView* view = panel.message_label->report_view()) {
            view->setFocus();
            if (read_whole) {
                QScrollBar* bar = view->verticalScrollBar();
                while (bar->value() < bar->maximum()) {
                    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
                    QCoreApplication::processEvents();
                }
                bar->triggerAction(QAbstractSlider::SliderToMinimum);
                QCoreApplication::processEvents();
            } else {
                // A key, a right click, Ctrl+End.
                press(view, 0);
                press(view, 2);
                view->scrollToBottom();
                QCoreApplication::processEvents();
            }
        }
        state.counters["rows_cached"] = table ? table->rows_read() : 0;
        state.counters["held_MiB"] = zv_bench_heap_mib();
        state.ResumeTiming();
        blocks.reset();
        // The click that asks for the next report puts the label's waiting text in its place.
        blocks.run([&] { panel.results_button->click(); });
        blocks.run([&] {
            page.page->data_available_slot("report_file", small);
            QCoreApplication::sendPostedEvents();
        });
        for (int pass = 0; pass < 20; ++pass)
            blocks.run([] {});
        state.SetIterationTime(blocks.longest_ms / 1e3);
        state.counters["after_MiB"] = zv_bench_heap_mib();
        state.counters["rows_before"] = rows;
        state.counters["rows_after"] =
            panel.message_label->report_table() ? panel.message_label->report_table()->rowCount() : 0;
    }
    blocks.report(state);
    state.counters["peak_MiB"] = zv_bench_peak_mib();
}

// The reply's top-level fields, each as its tag and its text.
QList<QPair<QString, QString>> fields_of(const QString& reply)
{
    QList<QPair<QString, QString>> fields;
    int at = 0;
    while ((at = reply.indexOf(QLatin1Char('<'), at)) >= 0) {
        const int close = reply.indexOf(QLatin1Char('>'), at);
        if (close < 0)
            break;
        const QString tag = reply.mid(at + 1, close - at - 1);
        const int end = reply.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), close);
        if (end < 0)
            break;
        fields << qMakePair(tag, reply.mid(close + 1, end - close - 1));
        at = end + tag.size() + 3;
    }
    return fields;
}

// Labels for every figure of a field: its text, or each of its own fields in turn.
void add_labels(QLayout* layout, const QString& text)
{
    const QList<QPair<QString, QString>> inner =
        text.startsWith(QLatin1Char('<')) ? fields_of(text) : QList<QPair<QString, QString>>();
    if (inner.isEmpty()) {
        auto* label = new QLabel(text);
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
        return;
    }
    for (const auto& field : inner)
        add_labels(layout, field.second);
}

// A plain widget build of a reply inside a shown window, as the page fills itself: a label per figure, in
// a column for each field, or with `panes` the fields whose tag starts so as the pages of a stack; the
// window's previous build is replaced.
void plain_build(QWidget& window, const QString& reply, const QString& panes)
{
    delete window.findChild<QWidget*>(QStringLiteral("reply"), Qt::FindDirectChildrenOnly);
    auto* built = new QWidget(&window);
    built->setObjectName(QStringLiteral("reply"));
    auto* layout = new QVBoxLayout(built);
    auto* stack = new QStackedWidget(built);
    layout->addWidget(stack);
    for (const auto& field : fields_of(reply)) {
        auto* column = new QWidget;
        add_labels(new QVBoxLayout(column), field.second);
        if (!panes.isEmpty() && field.first.startsWith(panes))
            stack->addWidget(column);
        else
            layout->addWidget(column);
    }
    window.layout()->addWidget(built);
    QCoreApplication::sendPostedEvents();
}

void plain_builds(benchmark::State& state, const QString& reply, const QString& panes)
{
    QWidget window;
    new QVBoxLayout(&window);
    window.resize(1000, 700);
    window.show();
    zv_bench_blocks blocks;
    for (auto _ : state)
        blocks.run([&]() { plain_build(window, reply, panes); });
    blocks.report(state);
    state.SetComplexityN(state.range(0));
}

void BM_plain_summary(benchmark::State& state)
{
    const QString fields =
        station_report_figures::summary(exam(1), results(int(state.range(0)), 2), zv_string());
    plain_builds(state, fields, QString());
}

void BM_plain_question_analysis(benchmark::State& state)
{
    const QString fields =
        station_report_figures::question_analysis(exam(49), results(int(state.range(0)), 50));
    plain_builds(state, fields, QStringLiteral("version_"));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const auto& family : std::vector<std::pair<const char*, void (*)(benchmark::State&)>>{
             {"BM_station_summary", BM_station_summary},
             {"BM_station_question_analysis", BM_station_question_analysis},
             {"BM_bare_summary", BM_bare_summary},
             {"BM_bare_question_analysis", BM_bare_question_analysis},
             {"BM_page_summary", BM_page_summary},
             {"BM_page_question_analysis", BM_page_question_analysis},
             {"BM_plain_summary", BM_plain_summary},
             {"BM_plain_question_analysis", BM_plain_question_analysis},
         })
        for (const int64_t candidates : zv_bench_sizes({40, 400, 4000}))
            benchmark::RegisterBenchmark(family.first, family.second)
                ->Arg(candidates)
                ->Unit(benchmark::kMillisecond)
                ->Complexity(benchmark::oN);
    for (const int64_t count : zv_bench_sizes({146, 200, 10000, 100000}))
        benchmark::RegisterBenchmark("BM_page_panel_report", BM_page_panel_report)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(zv_bench_smoke() ? 1
                         : count > 10000  ? 2
                                          : 5);
    for (const int64_t rows : zv_bench_sizes({1000, 5000, 100000}))
        for (const int64_t door : {0, 1, 2})
            benchmark::RegisterBenchmark("BM_report_first_press", BM_report_first_press)
                ->Args({rows, door})
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(zv_bench_smoke() || rows > 5000 ? 1 : 3);
    for (const int64_t rows : zv_bench_sizes({100000}))
        for (const int64_t read : {0, 1})
            benchmark::RegisterBenchmark("BM_report_switch", BM_report_switch)
                ->Args({rows, read})
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(zv_bench_smoke() || read == 1 ? 1 : 3);
    return zv_bench_run_with_ratios(argc, argv,
                                    {{"BM_station_summary", "BM_bare_summary"},
                                     {"BM_station_question_analysis", "BM_bare_question_analysis"},
                                     {"BM_page_summary", "BM_plain_summary"},
                                     {"BM_page_question_analysis", "BM_plain_question_analysis"}});
}
