// What the users page's results area pays for a user with many results (10, 100 and 1,000 over 20
// exams), the page shown: a results reply read and the whole area rebuilt (every panel in slices, the
// bars' animations; detail rows wait for a panel's opening), with the peak memory of a rebuild, the
// longest stretch for which the event loop was blocked and one step of the links' glow, beside the
// anchor of the same closed panels made as plain widgets; and the opening and closing of one result's
// detail panel.
// ZV_BENCH_SMOKE=1 runs the smallest size only.
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

#include "zv_bench_ratios.h"
#include "zv_page_users.h"
#include "zv_table.h"

namespace {

QString element(const QString& key, const QString& value)
{
    return "<" + key + ">" + value + "</" + key + ">";
}

constexpr int exams = 20;

struct results_page
{
    QTemporaryDir folder;
    std::unique_ptr<zv_table> users;
    std::unique_ptr<zv_table> accounts;
    std::unique_ptr<zv_table> groups;
    std::unique_ptr<zv_table> contents;
    std::unique_ptr<zv_page_users> page;
    QString reply;

    explicit results_page(int results)
    {
        auto table = [this](const QString& name) {
            return std::make_unique<zv_table>(nullptr, folder.path() + "/" + name, 100, name.left(2),
                                              enc_plain, false);
        };
        users = table("users");
        accounts = table("accounts");
        groups = table("usergroups");
        contents = table("content_records");
        accounts->amend_record(element("zvid", "ac-1") + element("name", "School"));
        users->amend_record(element("zvid", "u-1") + element("username", "candidate") +
                            element("first_name", "Ann") + element("last_name", "Lee") +
                            element("account_id", "ac-1") + element("status", "1") +
                            element("user_type", "1"));
        const QString levels =
            element("pass_category",
                    element("level_1", element("colour", "1") + element("result_description", "Fail")) +
                        element("level_2", element("colour", "2") + element("result_description", "Pass")));
        QString linked;
        for (int e = 0; e < exams; ++e) {
            contents->amend_record(element("zvid", "c-" + QString::number(e)) +
                                   element("name", "Exam " + QString::number(e)) + element("c_type", "1") +
                                   element("status", "1") + element("account_id", "<a>ac-1</a>") + levels);
            linked += "<c>c-" + QString::number(e) + "</c>";
        }
        contents->amend_record(element("zvid", "c-course") + element("name", "Course") +
                               element("c_type", "0") + element("status", "1") +
                               element("account_id", "<a>ac-1</a>") + element("linked_content", linked));
        zv_string file;
        file.load_file(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/users.txt"));
        page = std::make_unique<zv_page_users>(nullptr, file.get_string("user_spec"), QString());
        QString settings = element("date_format_long_day", "yyyy-MM-dd hh:mm") +
                           element("colour_0", element("label", "grey") + element("value", "aaaaaa")) +
                           element("colour_1", element("label", "red") + element("value", "cc0000")) +
                           element("colour_2", element("label", "green") + element("value", "00aa00")) +
                           element("results_display_type", "all") +
                           element("results_display_show_cancelled_results", "1");
        page->update_settings(settings, user_super_user, element("zvid", "u-9") + element("user_type", "5"),
                              users.get(), accounts.get(), groups.get(), contents.get());
        page->view_button_slot("u-1");
        QStringList records;
        for (int r = 0; r < results; ++r) {
            const int percent = (r * 37) % 10001;
            records << element("ruid", "r-" + QString::number(r)) +
                           element("cid", "c-" + QString::number(r % exams)) +
                           element("percent_int", QString::number(percent)) +
                           element("percent_str", zv_string().insert_decimal_place(percent)) +
                           element("pass_level", percent >= 5000 ? "2" : "1") +
                           element("start_time", "2024030" + QString::number(1 + r % 9) + "100000") +
                           element("end_time", "20240310110000") + element("total", "12.00") +
                           element("max", "20.00") + element("min", "0.00") + element("duration", "0:45:10");
        }
        reply = element("zvid", "u-1") + records.join("zv_2711_result_delim");
    }
};

// The page shown, as the user sees it while the area is rebuilt.
struct shown_results_page : results_page, zv_bench_blocks
{
    explicit shown_results_page(int results) : results_page(results)
    {
        page->resize(1200, 900);
        page->show();
        QCoreApplication::processEvents();
    }
};

void reply_and_rebuild(benchmark::State& state)
{
    shown_results_page made(int(state.range(0)));
    double peak = 0;
    for (auto _ : state) {
        zv_bench_reset_peak();
        // The panels are made in slices: the rebuild ends when the last of them is made.
        made.run_until([&made] { made.page->data_available_slot("individual_results", made.reply); },
                       [&made] { return !made.page->results_listing(); });
        peak = qMax(peak, zv_bench_peak_mib());
        benchmark::DoNotOptimize(made.page->m_result_displays.size());
        // The panels leave by deferred deletion: let them go before the next round.
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = peak;
    made.report(state);
    // One step of the glow that runs over every name link after the listing.
    zv_bench_stretch glow;
    QMetaObject::invokeMethod(made.page.get(), "link_glow_slot");
    QCoreApplication::processEvents();
    state.counters["glow_step_ms"] = glow.wall_ms();
    state.counters["glow_step_cpu_ms"] = glow.cpu_ms();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The anchor: what a closed panel shows (name, percentage, bar, description, date, line), made as plain
// widgets in a column of the same window size, shown, and taken down again.
void anchor_panels(benchmark::State& state)
{
    zv_bench_blocks blocks;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    window.resize(1200, 900);
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QList<QWidget*> panels;
        blocks.run([&] {
            for (int r = 0; r < state.range(0); ++r) {
                auto* panel = new QWidget(&window);
                auto* grid = new QGridLayout(panel);
                grid->addWidget(new QLabel(QStringLiteral("Exam %1").arg(r % exams), panel), 0, 0, 1, 3);
                grid->addWidget(new QLabel(QStringLiteral("50.00 %"), panel), 1, 0);
                auto* bar = new QProgressBar(panel);
                bar->setValue(50);
                grid->addWidget(bar, 1, 1);
                grid->addWidget(new QLabel(QStringLiteral("Pass"), panel), 2, 0);
                grid->addWidget(new QLabel(QStringLiteral("2024-03-01 10:00"), panel), 2, 1);
                auto* line = new QFrame(panel);
                line->setMinimumHeight(1);
                grid->addWidget(line, 3, 0, 1, 3);
                column->addWidget(panel);
                panels << panel;
            }
        });
        state.PauseTiming();
        qDeleteAll(panels);
        state.ResumeTiming();
    }
    blocks.report(state);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every step of the links' glow over a listing, shown and painted, with the longest step.
void glow_steps(benchmark::State& state)
{
    shown_results_page made(int(state.range(0)));
    made.page->data_available_slot("individual_results", made.reply);
    while (made.page->results_listing())
        QCoreApplication::processEvents();
    made.page->m_glow_timer->stop();
    QCoreApplication::processEvents();
    made.reset();
    for (auto _ : state) {
        made.page->m_glow_step = 0;
        for (int step = 0; step < 20; ++step)
            made.run([&made] { QMetaObject::invokeMethod(made.page.get(), "link_glow_slot"); });
    }
    made.report(state);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The anchor: as many plain labels, in a column that scrolls as the results area does, recoloured by
// their palette 20 times.
void glow_anchor(benchmark::State& state)
{
    zv_bench_blocks blocks;
    QScrollArea window;
    auto* area = new QWidget;
    auto* column = new QVBoxLayout(area);
    QList<QLabel*> labels;
    for (int r = 0; r < state.range(0); ++r) {
        labels << new QLabel(QStringLiteral("Exam %1").arg(r % exams), area);
        column->addWidget(labels.last());
    }
    window.setWidget(area);
    window.resize(1200, 900);
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        for (int step = 0; step < 20; ++step)
            blocks.run([&] {
                const QColor colour(step * 10, 0, 0);
                for (QLabel* label : qAsConst(labels)) {
                    QPalette palette = label->palette();
                    palette.setColor(QPalette::WindowText, colour);
                    label->setPalette(palette);
                }
            });
    }
    blocks.report(state);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void open_panel(benchmark::State& state)
{
    shown_results_page made(int(state.range(0)));
    // The listing goes on in slices: it ends before the panel is opened, or its slices would be timed.
    made.page->data_available_slot("individual_results", made.reply);
    while (made.page->results_listing())
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    made.reset();
    for (auto _ : state) {
        // Open and close the first panel: the detail rows (built at the first opening) shown and their
        // animations made.
        made.run([&made] {
            QMetaObject::invokeMethod(made.page.get(), "individual_result_expand", Q_ARG(QString, "0"));
        });
        made.run([&made] {
            QMetaObject::invokeMethod(made.page.get(), "individual_result_expand", Q_ARG(QString, "0"));
        });
    }
    made.report(state);
    state.SetItemsProcessed(state.iterations() * 2);
}

} // namespace

BENCHMARK(reply_and_rebuild)->ArgsProduct({zv_bench_sizes({10, 100, 1000})})->Unit(benchmark::kMillisecond);
BENCHMARK(anchor_panels)->ArgsProduct({zv_bench_sizes({10, 100, 1000})})->Unit(benchmark::kMillisecond);
BENCHMARK(glow_steps)->ArgsProduct({zv_bench_sizes({100, 1000, 10000})})->Unit(benchmark::kMillisecond);
BENCHMARK(glow_anchor)->ArgsProduct({zv_bench_sizes({100, 1000, 10000})})->Unit(benchmark::kMillisecond);
BENCHMARK(open_panel)->ArgsProduct({zv_bench_sizes({10, 100, 1000})})->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
    return zv_bench_run_with_ratios(argc, argv,
                                    {{"reply_and_rebuild", "anchor_panels"}, {"glow_steps", "glow_anchor"}});
}
