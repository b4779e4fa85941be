// What the home page pays for the station's pushes: a feed of live exam updates (each exam started,
// then updated again and again) into a page that already shows 2,000 logged-on users, measured per
// update at growing numbers of running exams, and one status message with 2,000 users. Rows are
// refreshed in place, so the time per update must stay flat as the feed goes on. The page is shown;
// each figure stands beside a plain widget update of the same rows (a shown grid of labels and a
// bar per row, their texts set), with the ratio and its growth.
// ZV_BENCH_SMOKE=1 runs the smallest sizes only.
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

#include <memory>
#include <vector>

#include "zv_bench_ratios.h"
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
    page->resize(1200, 800);
    page->show();
    return page;
}

// The anchor: a shown grid whose rows are a bar and five labels, set as the page sets an exam's row.
class plain_rows
{
public:
    explicit plain_rows(int rows)
    {
        auto* grid = new QGridLayout(&m_widget);
        for (int i = 0; i < rows; ++i)
            add_row(grid);
        m_widget.resize(1200, 800);
        m_widget.show();
    }

    int size() const { return int(m_rows.size()); }

    void add_row(QGridLayout* grid = nullptr)
    {
        if (!grid)
            grid = static_cast<QGridLayout*>(m_widget.layout());
        row made;
        const int at = int(m_rows.size());
        for (int column = 0; column < 5; ++column) {
            made.labels[column] = new QLabel(&m_widget);
            grid->addWidget(made.labels[column], at, column);
        }
        made.bar = new QProgressBar(&m_widget);
        grid->addWidget(made.bar, at, 5);
        m_rows.push_back(made);
    }

    // The row's texts from the same update text the page reads.
    void set(int index, const zv_string& update)
    {
        row& target = m_rows.at(std::size_t(index));
        target.labels[0]->setText(update.get_string("exam_name"));
        target.labels[1]->setText(update.get_string("udn"));
        target.labels[2]->setText(update.get_string("logged_in"));
        target.labels[3]->setText(update.get_string("last_contact"));
        target.labels[4]->setText(update.get_string("c_percent"));
        target.bar->setValue(int(update.get_string("progress").remove('%').toDouble()));
    }

private:
    struct row
    {
        QLabel* labels[5] = {};
        QProgressBar* bar = nullptr;
    };
    QWidget m_widget;
    std::vector<row> m_rows;
};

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

int step_row(int step, int exams)
{
    return step * 7919 % exams;
}

void plain_update(benchmark::State& state)
{
    const int exams = int(state.range(0));
    plain_rows rows(exams);
    std::vector<zv_string> feed;
    for (int step = 0; step < 100; ++step)
        feed.emplace_back(exam(step_row(step, exams), step));
    int next = 0;
    for (auto _ : state) {
        rows.set(step_row(next, exams), feed.at(std::size_t(next)));
        next = (next + 1) % int(feed.size());
    }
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

// The anchor: every row the page shows for that many users set again, as one status message
// refreshes them.
void plain_status(benchmark::State& state)
{
    int users = 0;
    {
        auto page = logged_on_page();
        page->data_available_slot("status_information", status(int(state.range(0))));
        users = page->m_users.size();
    }
    plain_rows rows(users);
    std::vector<zv_string> texts;
    for (int i = 0; i < users; ++i)
        texts.emplace_back(exam(i, i));
    for (auto _ : state)
        for (int i = 0; i < users; ++i)
            rows.set(i, texts.at(std::size_t(i)));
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

// The anchor: the same feed into a grid that gains a row for each exam it has not shown yet.
void plain_feed(benchmark::State& state)
{
    const int updates = int(state.range(0));
    std::vector<zv_string> feed;
    for (int i = 0; i < updates; ++i)
        feed.emplace_back(exam(i % 1000, i / 1000));
    for (auto _ : state) {
        state.PauseTiming();
        auto rows = std::make_unique<plain_rows>(0);
        state.ResumeTiming();
        for (int i = 0; i < updates; ++i) {
            if (i % 1000 >= rows->size())
                rows->add_row();
            rows->set(i % 1000, feed.at(std::size_t(i)));
        }
        state.PauseTiming();
        rows.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * updates);
}

void register_benchmarks()
{
    for (int64_t exams : zv_bench_sizes({10, 100, 1000})) {
        benchmark::RegisterBenchmark("live_update", live_updates)->Arg(exams)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("plain_row_update", plain_update)
            ->Arg(exams)
            ->Unit(benchmark::kMicrosecond);
    }
    for (int64_t users : zv_bench_sizes({200, 2000})) {
        benchmark::RegisterBenchmark("status_with_users", status_message)
            ->Arg(users)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("plain_rows_update", plain_status)
            ->Arg(users)
            ->Unit(benchmark::kMillisecond);
    }
    for (int64_t updates : zv_bench_sizes({1000, 10000})) {
        benchmark::RegisterBenchmark("whole_feed", whole_feed)
            ->Arg(updates)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark("plain_feed", plain_feed)
            ->Arg(updates)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    register_benchmarks();
    return zv_bench_run_with_ratios(argc, argv,
                                    {{"live_update", "plain_row_update"},
                                     {"status_with_users", "plain_rows_update"},
                                     {"whole_feed", "plain_feed"}});
}
