// What the home page pays for the station's pushes: a feed of live exam updates (each exam started,
// then updated again and again) into a page that already shows 2,000 logged-on users, measured per
// update at growing numbers of running exams, and one status message with 2,000 users. Rows are
// refreshed in place, so the time per update must stay flat as the feed goes on.
// ZV_BENCH_SMOKE=1 runs the smallest sizes only.
#include <QApplication>

#include <memory>

#include "zv_bench.h"
#include "zv_page_me.h"

namespace {

QString element(const QString& key, const QString& value)
{
    return "<" + key + ">" + value + "</" + key + ">";
}

QString exam(int number, int step)
{
    const QString zvid = QStringLiteral("u-%1").arg(number, 5, 10, QLatin1Char('0'));
    return element("cmd", "live_result_summary_update") + element("zvid", zvid) +
           element("ruid", "r-" + zvid) + element("udn", QStringLiteral("First%1 Last%1").arg(number)) +
           element("account_id", "ac-1") + element("account_name", "Account") +
           element("start_time", "20260310100000") + element("exam_name", "Exam") +
           element("exam_status", "1") + element("logged_in", "1") +
           element("last_contact", "20260310110000") +
           element("progress", QStringLiteral("%1.5%").arg(step % 100)) + element("c_percent", "50");
}

QString status(int users)
{
    QString text = element("cmd", "status_information");
    for (int i = 0; i < users; ++i)
        text += element("user", element("zvid", QStringLiteral("g-%1").arg(i)) + element("user_type", "1") +
                                    element("first_name", "Gen") +
                                    element("last_name", QStringLiteral("L%1").arg(i)) +
                                    element("service_name", "Service") + element("host_name", "127.0.0.1"));
    return text;
}

std::unique_ptr<zv_page_me> logged_on_page()
{
    auto page =
        std::make_unique<zv_page_me>(nullptr, element("exam_status_list", "Not started|In progress|Paused") +
                                                  element("logged_on_list", "Logged off|Logged on") +
                                                  element("live_heading", "Live: __results_number__"));
    page->m_my_details.user_type = 5;
    page->m_my_details.service_name = "Service";
    page->update_db_settings(element("date_format_long_no_day", "d MMM yyyy") +
                             element("date_format_time_only", "hh:mm") + element("show_live_button", "1") +
                             element("show_status_button", "1"));
    page->display_main_screen();
    return page;
}

// Exams: the number of running exams; each iteration is one update of one of them.
void live_updates(benchmark::State& state)
{
    const int exams = int(state.range(0));
    auto page = logged_on_page();
    page->data_available_slot("status_information", status(2000));
    for (int i = 0; i < exams; ++i)
        page->data_available_slot("live_result_summary_update", exam(i, 0));
    QStringList feed;
    for (int step = 0; step < 100; ++step)
        feed << exam(step * 7919 % exams, step);
    int next = 0;
    for (auto _ : state) {
        page->data_available_slot("live_result_summary_update", feed.at(next));
        next = (next + 1) % feed.size();
    }
    state.counters["rows"] = double(page->m_live_results.size());
    state.SetItemsProcessed(state.iterations());
}

// One status message with 2,000 users, into a page that already shows them.
void status_message(benchmark::State& state)
{
    auto page = logged_on_page();
    const QString text = status(int(state.range(0)));
    page->data_available_slot("status_information", text);
    for (auto _ : state)
        page->data_available_slot("status_information", text);
    state.counters["rows"] = double(page->m_users.size());
}

// The whole feed of 10,000 updates over 1,000 exams, started from an empty monitor.
void whole_feed(benchmark::State& state)
{
    const int updates = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto page = logged_on_page();
        page->data_available_slot("status_information", status(2000));
        state.ResumeTiming();
        for (int i = 0; i < updates; ++i)
            page->data_available_slot("live_result_summary_update", exam(i % 1000, i / 1000));
        state.PauseTiming();
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * updates);
}

void register_benchmarks()
{
    for (int64_t exams : zv_bench_sizes({10, 100, 1000}))
        benchmark::RegisterBenchmark("live_update", live_updates)->Arg(exams)->Unit(benchmark::kMicrosecond);
    for (int64_t users : zv_bench_sizes({200, 2000}))
        benchmark::RegisterBenchmark("status_with_users", status_message)
            ->Arg(users)
            ->Unit(benchmark::kMillisecond);
    for (int64_t updates : zv_bench_sizes({1000, 10000}))
        benchmark::RegisterBenchmark("whole_feed", whole_feed)
            ->Arg(updates)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    register_benchmarks();
    return zv_bench_run(argc, argv);
}
