// What the logs page and the database page pay as their data grows: filling a log view's table from
// day texts held in memory and from the enciphered cache (30 days), one keystroke of the text filter,
// fitting every row to its text, and packing the style folders for a settings save.
// ZV_BENCH_SMOKE=1 runs the smallest sizes only.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "zv_bench.h"
#include "zv_log_view.h"
#include "zv_page_database.h"
#include "zv_table_widget.h"

namespace {

const QString k_spec =
    QStringLiteral("<log_type><opt><name>Sync</name><value>sync</value></opt></log_type>"
                   "<log_start_date></log_start_date><log_end_date></log_end_date>"
                   "<log_view_tick><check_box_label>Whole</check_box_label></log_view_tick>"
                   "<log_filter></log_filter><log_types>Info|Warning|Critical|Fatal</log_types>");

// count entries spread over days day texts of the layout the station writes.
QStringList day_texts(int count, int days)
{
    QStringList texts;
    for (int day = 0; day < days; ++day) {
        QString text;
        for (int i = day; i < count; i += days)
            text += QStringLiteral(
                        "\nzvlogbrk2024030%1%2zvlogsepsynczvlogsepsrv1zvlogsep%3zvlogsepentry %4 of the "
                        "synchronisation with a few words of detail (zv_station)")
                        .arg(day % 9 + 1)
                        .arg(100000 + i % 86400, 6, 10, QLatin1Char('0'))
                        .arg(i % 4)
                        .arg(i);
        texts << text;
    }
    return texts;
}

std::unique_ptr<zv_log_view> filled_view(int count, int days)
{
    auto view = std::make_unique<zv_log_view>(nullptr, k_spec, 0);
    const QStringList texts = day_texts(count, days);
    for (int day = 0; day < days; ++day)
        view->m_day_names << QStringLiteral("sync_2024%1").arg(day, 4, 10, QLatin1Char('0'));
    view->m_day_texts = texts;
    return view;
}

void display_from_memory(benchmark::State& state)
{
    auto view = filled_view(int(state.range(0)), 30);
    const QStringList texts = view->m_day_texts;
    for (auto _ : state) {
        view->m_day_texts = texts;
        view->display_log_files();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void display_from_cache(benchmark::State& state)
{
    QTemporaryDir folder;
    auto view = filled_view(int(state.range(0)), 30);
    view->m_database_folder = folder.path() + QStringLiteral("/");
    QDir().mkpath(folder.path() + QStringLiteral("/logs"));
    for (int day = 0; day < 30; ++day) {
        QFile file(view->cache_path(view->m_day_names.at(day)));
        file.open(QIODevice::WriteOnly);
        file.write(view->m_cipher.encrypt_string(view->m_day_texts.at(day)).toUtf8());
    }
    const QStringList empty_texts = QVector<QString>(30).toList();
    for (auto _ : state) {
        view->m_day_texts = empty_texts;
        view->display_log_files();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void filter_keystroke(benchmark::State& state)
{
    auto view = filled_view(int(state.range(0)), 30);
    view->display_log_files();
    int i = 0;
    for (auto _ : state)
        view->filter_changed(QStringLiteral("entry %1").arg(i++ % 10));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void fit_rows(benchmark::State& state)
{
    auto view = filled_view(int(state.range(0)), 30);
    view->display_log_files();
    for (auto _ : state)
        view->view_change(true);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void pack_styles(benchmark::State& state)
{
    QTemporaryDir folder;
    const int kilobytes = int(state.range(0));
    for (int style = 0; style < 4; ++style) {
        const QString path = folder.path() + QStringLiteral("/styles/style%1/").arg(style);
        QDir().mkpath(path);
        for (const char* name : {"style.txt", "background.png", "logo.png"}) {
            QFile file(path + QLatin1String(name));
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray(kilobytes * 1024 / 12, 'p'));
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(zv_page_database::style_packing(folder.path() + QStringLiteral("/")).size());
    state.SetBytesProcessed(state.iterations() * kilobytes * 1024);
}

void register_benchmarks()
{
    const bool smoke = zv_bench_smoke();
    auto* memory = benchmark::RegisterBenchmark("display_from_memory", display_from_memory);
    auto* cache = benchmark::RegisterBenchmark("display_from_cache", display_from_cache);
    auto* filter = benchmark::RegisterBenchmark("filter_keystroke", filter_keystroke);
    auto* fit = benchmark::RegisterBenchmark("fit_rows", fit_rows);
    auto* pack = benchmark::RegisterBenchmark("pack_styles", pack_styles);
    for (auto* bench : {memory, cache, filter, fit})
        bench->Arg(100)->Unit(benchmark::kMillisecond);
    pack->Arg(64)->Unit(benchmark::kMillisecond);
    if (!smoke) {
        for (auto* bench : {memory, cache, filter})
            bench->Arg(10000)->Arg(100000);
        fit->Arg(10000);
        pack->Arg(4096)->Arg(65536);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + QStringLiteral("/bin"));
    register_benchmarks();
    return zv_bench_run(argc, argv);
}
