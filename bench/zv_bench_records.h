// The anchors of the records pages' benchmarks (accounts, user groups): the least that each page
// action has to do with the same records, in plain Qt, in the same run. A log-on reads every record
// of the local table, takes its fields out and sorts the rows; a search goes over the rows in memory
// and sets the first 300 as items of a shown table; an any-text search reads every record's text
// from the local table as well; a change batch reads each entry and puts the new name in place.
#ifndef ZV_BENCH_RECORDS_H
#define ZV_BENCH_RECORDS_H

#include "zv_bench.h"
#include "zv_string.h"
#include "zv_table.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTableWidget>

#include <algorithm>
#include <functional>

constexpr int zv_bench_found_limit = 300;

// Every record's fields, the first of them (the zvid) in front; rows without a zvid left out.
inline QList<QStringList> zv_bench_read_fields(zv_table* table, const QStringList& fields)
{
    QList<QStringList> rows;
    for (qint64 row = 0; row < table->m_row_count; ++row) {
        const zv_string record(table->get_record_at(row));
        QStringList values;
        for (const QString& field : fields)
            values << record.get_string(field);
        if (!values.first().isEmpty())
            rows << values;
    }
    return rows;
}

// The rows that match, at most the limit of them, as items of the shown table.
inline void zv_bench_fill_found(QTableWidget& found, const QList<QStringList>& rows)
{
    found.clearContents();
    const int shown = std::min(int(rows.size()), zv_bench_found_limit);
    found.setRowCount(shown);
    for (int row = 0; row < shown; ++row) {
        for (int column = 0; column < rows.at(row).size() && column < found.columnCount(); ++column)
            found.setItem(row, column, new QTableWidgetItem(rows.at(row).at(column)));
    }
}

inline void zv_bench_anchor_log_on(benchmark::State& state, zv_table* table, const QStringList& fields)
{
    for (auto _ : state) {
        QList<QStringList> rows = zv_bench_read_fields(table, fields);
        std::sort(rows.begin(), rows.end(),
                  [](const QStringList& a, const QStringList& b) { return a.value(1) < b.value(1); });
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A shown table of the found list's width, beside which the searches are measured.
class zv_bench_found_table
{
public:
    explicit zv_bench_found_table(int columns) : m_found(0, columns)
    {
        m_found.resize(1200, 900);
        m_found.show();
        QCoreApplication::processEvents();
    }
    QTableWidget m_found;
};

// The empty form finds every row in memory: the found rows set out, shown.
inline void zv_bench_anchor_search(benchmark::State& state, zv_table* table, const QStringList& fields,
                                   int columns)
{
    const QList<QStringList> rows = zv_bench_read_fields(table, fields);
    zv_bench_found_table shown(columns);
    for (auto _ : state) {
        QList<QStringList> found;
        for (const QStringList& row : rows)
            found << row;
        zv_bench_fill_found(shown.m_found, found);
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every record's whole text read from the local table and searched, then the found rows set out.
inline void zv_bench_anchor_any_text(benchmark::State& state, zv_table* table, const QStringList& fields,
                                     const QString& text, int columns)
{
    const QList<QStringList> rows = zv_bench_read_fields(table, fields);
    zv_bench_found_table shown(columns);
    for (auto _ : state) {
        QList<QStringList> found;
        for (const QStringList& row : rows) {
            if (table->get_record(row.first()).toLower().contains(text))
                found << row;
        }
        zv_bench_fill_found(shown.m_found, found);
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Each entry of a change batch read, its record found by zvid and its new name put in place.
inline void zv_bench_anchor_feed(benchmark::State& state, zv_table* table, const QStringList& entries)
{
    QList<QStringList> rows = zv_bench_read_fields(table, {QStringLiteral("zvid"), QStringLiteral("name")});
    QHash<QString, int> positions;
    for (int i = 0; i < rows.size(); ++i)
        positions.insert(rows.at(i).first(), i);
    for (auto _ : state) {
        for (const QString& text : entries) {
            const zv_string entry(text);
            const zv_string data(entry.get_string(QStringLiteral("data_changed")));
            const int at = positions.value(entry.get_string(QStringLiteral("zvid")), -1);
            if (at >= 0)
                rows[at][1] = data.get_string(QStringLiteral("name"));
        }
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetItemsProcessed(state.iterations() * entries.size());
}

// The four anchors registered for a page whose local table of a size comes from table_of, named
// anchor_log_on, anchor_search, anchor_any_text and anchor_feed.
inline void zv_bench_register_anchors(const std::function<zv_table*(int)>& table_of,
                                      const QStringList& fields, const QString& any_text, int columns,
                                      const std::function<QStringList(int)>& feed_entries,
                                      const std::vector<int64_t>& sizes)
{
    auto size = [](const benchmark::State& state) { return int(state.range(0)); };
    benchmark::RegisterBenchmark(
        "anchor_log_on",
        [=](benchmark::State& state) { zv_bench_anchor_log_on(state, table_of(size(state)), fields); })
        ->ArgsProduct({sizes})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("anchor_search",
                                 [=](benchmark::State& state) {
                                     zv_bench_anchor_search(state, table_of(size(state)), fields, columns);
                                 })
        ->ArgsProduct({sizes})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("anchor_any_text",
                                 [=](benchmark::State& state) {
                                     zv_bench_anchor_any_text(state, table_of(size(state)), fields, any_text,
                                                              columns);
                                 })
        ->ArgsProduct({sizes})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("anchor_feed",
                                 [=](benchmark::State& state) {
                                     zv_bench_anchor_feed(state, table_of(size(state)),
                                                          feed_entries(size(state)));
                                 })
        ->ArgsProduct({sizes})
        ->Unit(benchmark::kMillisecond);
}

#endif // ZV_BENCH_RECORDS_H
