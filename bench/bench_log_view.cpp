// What the logs page and the database page pay as their data grows, each beside its anchor: a log view
// shown on screen filled from day texts held in memory and from the enciphered cache (30 days), one
// keystroke of the text filter and the rows fitted to their text (ticked and unticked), beside a plain
// table view over a model of the same rows split from the same texts (Qt's own filter proxy for the
// keystroke, Qt's fitting of every row for the tick); two header clicks (details, then time) beside
// the same clicks on the plain table sorted by Qt's proxy; and the packing of the style folders for a
// settings save beside reading the same files. The page benchmarks report the longest stretch for which
// the event loop was blocked (longest_block_ms).
// ZV_BENCH_SMOKE=1 runs the smallest sizes only.
#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

#include "zv_bench_ratios.h"
#include "zv_log_view.h"
#include "zv_page_database.h"

namespace {

const QString k_spec =
    QStringLiteral("<log_type><opt><name>Sync</name><value>sync</value></opt></log_type>"
                   "<log_start_date></log_start_date><log_end_date></log_end_date>"
                   "<log_view_tick><check_box_label>Whole</check_box_label></log_view_tick>"
                   "<log_filter></log_filter><log_types>Info|Warning|Critical|Fatal</log_types>");

constexpr int k_days = 30;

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

// A log view shown as the logs page shows it.
struct shown_log_view : zv_bench_blocks
{
    std::unique_ptr<zv_log_view> view;
    QStringList texts;

    explicit shown_log_view(int count)
        : view(std::make_unique<zv_log_view>(nullptr, k_spec, 0)), texts(day_texts(count, k_days))
    {
        for (int day = 0; day < k_days; ++day)
            view->m_day_names << QStringLiteral("sync_2024%1").arg(day, 4, 10, QLatin1Char('0'));
        view->m_day_texts = texts;
        view->resize(1000, 600);
        view->show();
        QCoreApplication::processEvents();
    }
    // The display, and a long one's slices from the event loop, each pass one stretch.
    void display_days()
    {
        run([this] { view->display_log_files(); });
        if (view->m_display_run->running())
            run_until([] {}, [this] { return !view->m_display_run->running(); });
    }
    void display()
    {
        view->m_day_texts = texts;
        display_days();
    }
};

// The anchor's model: the rows' fields as split, nothing more.
class plain_log_model : public QAbstractTableModel
{
public:
    QVector<QStringList> rows;

    int rowCount(const QModelIndex& = QModelIndex()) const override { return rows.size(); }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 6; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || index.column() < 1)
            return QVariant();
        return rows.at(index.row()).value(index.column() - 1);
    }
    void fill(const QStringList& texts)
    {
        beginResetModel();
        rows.clear();
        for (const QString& text : texts) {
            for (const QString& entry : text.split(QStringLiteral("zvlogbrk"), Qt::SkipEmptyParts)) {
                QStringList fields = entry.split(QStringLiteral("zvlogsep"));
                if (fields.size() >= 5)
                    rows << fields;
            }
        }
        endResetModel();
    }
};

// A plain table view over the plain model, shown at the size of the log view, its rows filtered by
// Qt's proxy.
struct shown_anchor : zv_bench_blocks
{
    plain_log_model model;
    QSortFilterProxyModel proxy;
    QTableView table;
    QStringList texts;

    explicit shown_anchor(int count) : texts(day_texts(count, k_days))
    {
        proxy.setSourceModel(&model);
        proxy.setFilterKeyColumn(5);
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        table.setModel(&proxy);
        table.setWordWrap(true);
        table.resize(1000, 560);
        table.show();
        QCoreApplication::processEvents();
    }
};

void finish(benchmark::State& state, const zv_bench_blocks& blocks)
{
    blocks.report(state);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void display_shown(benchmark::State& state)
{
    shown_log_view shown(int(state.range(0)));
    for (auto _ : state)
        shown.display();
    if (shown.view->m_log_model->rowCount() != state.range(0))
        state.SkipWithError("the view did not show every entry");
    finish(state, shown);
}

void anchor_display(benchmark::State& state)
{
    shown_anchor anchor(int(state.range(0)));
    for (auto _ : state)
        anchor.run([&anchor] { anchor.model.fill(anchor.texts); });
    finish(state, anchor);
}

void display_from_cache(benchmark::State& state)
{
    QTemporaryDir folder;
    shown_log_view shown(int(state.range(0)));
    shown.view->m_database_folder = folder.path() + QStringLiteral("/");
    QDir().mkpath(folder.path() + QStringLiteral("/logs"));
    for (int day = 0; day < k_days; ++day) {
        QFile file(shown.view->cache_path(shown.view->m_day_names.at(day)));
        file.open(QIODevice::WriteOnly);
        file.write(shown.view->m_cipher.encrypt_string(shown.texts.at(day)).toUtf8());
    }
    const QStringList empty_texts = QVector<QString>(k_days).toList();
    for (auto _ : state) {
        shown.view->m_day_texts = empty_texts;
        shown.display_days();
    }
    if (shown.view->m_log_model->rowCount() != state.range(0))
        state.SkipWithError("the view did not show every entry");
    finish(state, shown);
}

void filter_shown(benchmark::State& state)
{
    shown_log_view shown(int(state.range(0)));
    shown.display();
    shown.reset();
    int i = 0;
    for (auto _ : state)
        shown.run([&] { shown.view->filter_changed(QStringLiteral("entry %1").arg(i++ % 10)); });
    finish(state, shown);
}

void anchor_filter(benchmark::State& state)
{
    shown_anchor anchor(int(state.range(0)));
    anchor.model.fill(anchor.texts);
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state)
        anchor.run([&] { anchor.proxy.setFilterFixedString(QStringLiteral("entry %1").arg(i++ % 10)); });
    finish(state, anchor);
}

// A click on the details column's header, then on the time column's, of the shown rows.
void sort_shown(benchmark::State& state)
{
    shown_log_view shown(int(state.range(0)));
    shown.display();
    shown.reset();
    QHeaderView* header = shown.view->m_log_table->horizontalHeader();
    for (auto _ : state) {
        shown.run([header] { header->setSortIndicator(zv_log_model::log_details, Qt::AscendingOrder); });
        shown.run([header] { header->setSortIndicator(zv_log_model::log_time, Qt::AscendingOrder); });
    }
    finish(state, shown);
}

// The same clicks on the plain table's header, sorted by Qt's proxy.
void anchor_sort(benchmark::State& state)
{
    shown_anchor anchor(int(state.range(0)));
    anchor.model.fill(anchor.texts);
    anchor.table.setSortingEnabled(true);
    QCoreApplication::processEvents();
    QHeaderView* header = anchor.table.horizontalHeader();
    for (auto _ : state) {
        anchor.run([header] { header->setSortIndicator(5, Qt::AscendingOrder); });
        anchor.run([header] { header->setSortIndicator(2, Qt::AscendingOrder); });
    }
    finish(state, anchor);
}

void fit_rows_shown(benchmark::State& state)
{
    shown_log_view shown(int(state.range(0)));
    shown.display();
    shown.reset();
    for (auto _ : state)
        shown.run([&shown] {
            shown.view->view_change(true);
            shown.view->view_change(false);
        });
    finish(state, shown);
}

void anchor_fit_rows(benchmark::State& state)
{
    shown_anchor anchor(int(state.range(0)));
    anchor.model.fill(anchor.texts);
    QCoreApplication::processEvents();
    for (auto _ : state)
        anchor.run([&anchor] {
            anchor.table.resizeRowsToContents();
            for (int row = 0; row < anchor.proxy.rowCount(); ++row)
                anchor.table.setRowHeight(row, 30);
        });
    finish(state, anchor);
}

void make_styles(const QString& folder, int kilobytes)
{
    for (int style = 0; style < 4; ++style) {
        const QString path = folder + QStringLiteral("/styles/style%1/").arg(style);
        QDir().mkpath(path);
        for (const char* name : {"style.txt", "background.png", "logo.png"}) {
            QFile file(path + QLatin1String(name));
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray(kilobytes * 1024 / 12, 'p'));
        }
    }
}

void pack_styles(benchmark::State& state)
{
    QTemporaryDir folder;
    make_styles(folder.path(), int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(zv_page_database::style_packing(folder.path() + QStringLiteral("/")).size());
    state.SetBytesProcessed(state.iterations() * state.range(0) * 1024);
}

// The same files read and put in base64, one after the other.
void anchor_read_styles(benchmark::State& state)
{
    QTemporaryDir folder;
    make_styles(folder.path(), int(state.range(0)));
    for (auto _ : state) {
        QByteArray packed;
        for (int style = 0; style < 4; ++style) {
            for (const char* name : {"style.txt", "background.png", "logo.png"}) {
                QFile file(folder.path() + QStringLiteral("/styles/style%1/").arg(style) +
                           QLatin1String(name));
                file.open(QIODevice::ReadOnly);
                packed += file.readAll().toBase64();
            }
        }
        benchmark::DoNotOptimize(packed.size());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 1024);
}

void register_benchmarks()
{
    for (auto* bench : {benchmark::RegisterBenchmark("display_shown", display_shown),
                        benchmark::RegisterBenchmark("anchor_display", anchor_display),
                        benchmark::RegisterBenchmark("display_from_cache", display_from_cache),
                        benchmark::RegisterBenchmark("filter_shown", filter_shown),
                        benchmark::RegisterBenchmark("anchor_filter", anchor_filter),
                        benchmark::RegisterBenchmark("sort_shown", sort_shown),
                        benchmark::RegisterBenchmark("anchor_sort", anchor_sort)}) {
        for (int64_t size : zv_bench_sizes({1000, 10000, 100000}))
            bench->Arg(size)->Unit(benchmark::kMillisecond);
    }
    // The anchor fits every row to its text, the view only those in view: three smaller sizes.
    for (auto* bench : {benchmark::RegisterBenchmark("fit_rows_shown", fit_rows_shown),
                        benchmark::RegisterBenchmark("anchor_fit_rows", anchor_fit_rows)}) {
        for (int64_t size : zv_bench_sizes({100, 1000, 10000}))
            bench->Arg(size)->Unit(benchmark::kMillisecond);
    }
    for (auto* bench : {benchmark::RegisterBenchmark("pack_styles", pack_styles),
                        benchmark::RegisterBenchmark("anchor_read_styles", anchor_read_styles)}) {
        for (int64_t size : zv_bench_sizes({64, 640, 6400}))
            bench->Arg(size)->Unit(benchmark::kMillisecond);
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
    return zv_bench_run_with_ratios(argc, argv,
                                    {{"display_shown", "anchor_display"},
                                     {"display_from_cache", "anchor_display"},
                                     {"filter_shown", "anchor_filter"},
                                     {"sort_shown", "anchor_sort"},
                                     {"fit_rows_shown", "anchor_fit_rows"},
                                     {"pack_styles", "anchor_read_styles"}});
}
