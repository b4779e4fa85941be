// What the content page pays on large stations: the whole log-on list from a local table and borrowing
// over it, a search by name and by any text over it (5,000 and 50,000 records), and a change batch of
// 5,000 renames; a feed push that changes what a lender lends, borrowed anew over the list; a click on
// the found table's header beside the table's own sort of the same rows.
// The log-on runs with the page shown, beside a plain table view over a model of the same rows, each
// with the longest stretch the event loop could not turn, and once more until its search begins;
// ratios and growth follow the figures.
// ZV_BENCH_SMOKE=1 runs the smallest size only.
#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableView>
#include <QTemporaryDir>

#include "zv_bench_ratios.h"
#include "zv_content_records.h"
#include "zv_page_content.h"
#include "zv_table.h"

namespace {

QString element(const QString& key, const QString& value)
{
    return "<" + key + ">" + value + "</" + key + ">";
}

// Every tenth record lends, the next one borrows from it.
QList<s_content_record_details> records(int count)
{
    QList<s_content_record_details> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString text = element("zvid", "c-" + QString::number(i)) +
                       element("name", "Content " + QString::number(i)) +
                       element("c_type", QString::number(1 + i % 3)) + element("status", "1") +
                       element("account_id", "<a>ac-" + QString::number(i % 20) + "</a>") +
                       element("availability", element("mon", "1"));
        if (i % 10 == 0)
            text += element("lend_settings", "1");
        else if (i % 10 == 1)
            text += element("availability_borrow", "c-" + QString::number(i - 1));
        list << content_details_from_record(zv_string(text));
    }
    return list;
}

void log_on_borrowing(benchmark::State& state)
{
    const QList<s_content_record_details> list = records(int(state.range(0)));
    for (auto _ : state) {
        QList<s_content_record_details> copy = list;
        zv_content_records::apply_borrowing(copy);
        benchmark::DoNotOptimize(copy);
    }
}

// A content records table of that many records, in a folder of its own.
struct s_records_table
{
    QTemporaryDir folder;
    zv_table table{nullptr, folder.path() + "/content_records", 100, "co", enc_plain, false};

    explicit s_records_table(int count)
    {
        for (const s_content_record_details& content : records(count))
            table.amend_record(content.record.m_text);
    }
};

// The content page shown over such a table; logged on, its listing let finish, where asked.
struct s_shown_page : s_records_table
{
    zv_page_content page{nullptr, QString(), QString()};

    s_shown_page(int count, bool log_on) : s_records_table(count)
    {
        page.resize(1100, 800);
        page.show();
        if (!log_on)
            return;
        page.update_settings(QString(), e_user_type(5), QString(), &table, nullptr, nullptr, nullptr);
        while (page.listing())
            QCoreApplication::processEvents();
    }
};

// update_settings as a log-on runs it, the page shown: the table read, visibility, borrowing, the lists
// of the view and access tabs and the first search. The whole log-on is measured until its last slice
// has run and the rows are painted; or, reading_only, until its search begins (the reading of the
// records and the borrowing over them, sliced, then the turn that starts the search), the listing let
// finish outside the measure. longest_block_ms is the longest the event loop could not turn meanwhile.
void log_on_run(benchmark::State& state, bool reading_only)
{
    s_shown_page shown(int(state.range(0)), false);
    zv_table& table = shown.table;
    zv_page_content& page = shown.page;
    QCoreApplication::processEvents();
    int round = 0;
    zv_bench_loop_gaps gaps;
    for (auto _ : state) {
        // A different rights text each round, so the page does not skip a repeated log-on.
        gaps.run(
            [&]() {
                page.update_settings(QString(), e_user_type(5),
                                     "<round>" + QString::number(++round) + "</round>", &table, nullptr,
                                     nullptr, nullptr);
            },
            [&]() { return reading_only ? !page.reading() : !page.listing(); });
        if (reading_only) {
            state.PauseTiming();
            while (page.listing())
                QCoreApplication::processEvents();
        }
        // The rows' former buttons deleted belong to the log-on too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (reading_only)
            state.ResumeTiming();
        benchmark::DoNotOptimize(page.m_content_records.size());
    }
    gaps.report(state);
    state.counters["rows"] =
        reading_only ? int(page.m_content_records.size()) : page.m_found_table->rowCount();
}

void log_on_list(benchmark::State& state)
{
    log_on_run(state, false);
}

void log_on_reading(benchmark::State& state)
{
    log_on_run(state, true);
}

// A feed push that changes what a lender lends, after a log-on as above: every borrower takes its own
// text again and borrows anew. longest_block_ms is the longest the event loop could not turn until the
// last borrower has borrowed.
void feed_lender_change(benchmark::State& state)
{
    s_shown_page shown(int(state.range(0)), true);
    zv_page_content& page = shown.page;
    int round = 0;
    zv_bench_loop_gaps gaps;
    for (auto _ : state) {
        const QString day = element("mon", QString::number(++round % 2));
        gaps.run(
            [&]() {
                page.update_data({"content_records"},
                                 {element("zvid", "c-0") +
                                  element("tags_changed", element("tag", "availability")) +
                                  element("data_changed", element("availability", day))});
            },
            [&]() { return !page.m_reading->running(); });
    }
    gaps.report(state);
    state.counters["rows"] = int(page.m_content_records.size());
}

// The anchor: a plain table view over a model of the same rows and columns, filled from the same table
// and shown at the same size.
class anchor_model : public QAbstractTableModel
{
public:
    QList<s_content_record_details> rows;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : rows.size();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : 7;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        const s_content_record_details& row = rows.at(index.row());
        switch (index.column()) {
        case 0:
            return row.zvid;
        case 2:
            return row.name;
        case 3:
            return row.c_type;
        case 4:
            return row.status;
        case 5:
            return row.account_id;
        default:
            return QVariant();
        }
    }
    void fill(QList<s_content_record_details> list)
    {
        beginResetModel();
        rows = std::move(list);
        endResetModel();
    }
};

void anchor_table_view(benchmark::State& state)
{
    s_records_table records_table(int(state.range(0)));
    zv_table& table = records_table.table;
    anchor_model model;
    QTableView view;
    view.setModel(&model);
    view.resize(1100, 800);
    view.show();
    QCoreApplication::processEvents();
    zv_bench_loop_gaps gaps;
    for (auto _ : state) {
        gaps.run(
            [&]() {
                QList<s_content_record_details> list;
                for (qint64 row = 0; row < table.m_row_count; ++row)
                    list << content_details_from_record(zv_string(table.get_record_at(row)));
                model.fill(std::move(list));
            },
            []() { return true; });
    }
    gaps.report(state);
}

// A click on a found table's header after a log-on as above (the page shown): the tick column (every
// row ticked or unticked, then sorted by name), the name column or the type column (many equal
// texts), each round the other direction, measured until the rows are in;
// longest_block_ms is the longest the event loop could not turn meanwhile. The anchor is the table's own
// sortItems of the same rows, which a click ran before.
void header_sort_run(benchmark::State& state, bool anchor)
{
    s_shown_page shown(int(state.range(0)), true);
    zv_page_content& page = shown.page;
    const int column = int(state.range(1));
    QHeaderView* header = page.m_found_table->horizontalHeader();
    zv_bench_loop_gaps gaps;
    for (auto _ : state) {
        const Qt::SortOrder order =
            header->sortIndicatorSection() == column && header->sortIndicatorOrder() == Qt::AscendingOrder
                ? Qt::DescendingOrder
                : Qt::AscendingOrder;
        gaps.run(
            [&]() {
                if (anchor) {
                    // The sort alone, as the table's own handler of the click ran it.
                    const QSignalBlocker quiet(header);
                    page.m_found_table->sortItems(column, order);
                } else {
                    // What a click does: the indicator flips, then the page hears of the click.
                    header->setSortIndicator(column, order);
                    page.header_clicked(column);
                }
            },
            [&]() { return !page.sorting(); });
    }
    gaps.report(state);
    state.counters["rows"] = page.m_found_table->rowCount();
}

void header_sort(benchmark::State& state)
{
    header_sort_run(state, false);
}

void header_sort_anchor(benchmark::State& state)
{
    header_sort_run(state, true);
}

void search(benchmark::State& state)
{
    const QList<s_content_record_details> list = records(int(state.range(0)));
    zv_content_records::s_find form;
    if (state.range(1) == 0)
        form.name = "content 12";
    else
        form.any_text = "ac-7";
    for (auto _ : state)
        benchmark::DoNotOptimize(zv_content_records::find(list, form));
}

void feed_batch(benchmark::State& state)
{
    zv_page_content page(nullptr, QString(), QString());
    page.m_content_records = records(int(state.range(0)));
    QStringList types;
    QStringList entries;
    for (int i = 0; i < 5000; ++i) {
        types << "content_records";
        entries << element("zvid", "c-" + QString::number(i * (state.range(0) / 5000))) +
                       element("tags_changed", element("tag", "name")) +
                       element("data_changed", element("name", "Renamed " + QString::number(i)));
    }
    for (auto _ : state)
        page.update_data(types, entries);
    state.SetItemsProcessed(state.iterations() * entries.size());
}

} // namespace

BENCHMARK(log_on_borrowing)->ArgsProduct({zv_bench_sizes({5000, 50000})})->Unit(benchmark::kMillisecond);
BENCHMARK(log_on_list)->ArgsProduct({zv_bench_sizes({500, 5000, 50000})})->Unit(benchmark::kMillisecond);
BENCHMARK(log_on_reading)->ArgsProduct({zv_bench_sizes({500, 5000, 50000})})->Unit(benchmark::kMillisecond);
BENCHMARK(feed_lender_change)->ArgsProduct({zv_bench_sizes({5000, 50000})})->Unit(benchmark::kMillisecond);
BENCHMARK(anchor_table_view)
    ->ArgsProduct({zv_bench_sizes({500, 5000, 50000})})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(header_sort)
    ->ArgsProduct({zv_bench_sizes({5000, 50000}), {1, 2, 3}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(header_sort_anchor)
    ->ArgsProduct({zv_bench_sizes({5000, 50000}), {2, 3}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(search)->ArgsProduct({zv_bench_sizes({5000, 50000}), {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(feed_batch)->ArgsProduct({zv_bench_sizes({5000, 50000})})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
    return zv_bench_run_with_ratios(argc, argv,
                                    {{"log_on_list", "anchor_table_view"},
                                     {"log_on_reading", "anchor_table_view"},
                                     {"header_sort", "header_sort_anchor"}});
}
