// What a page pays for its forms and lists: building form controls from specification records (a mix
// of the kinds the pages use, 500 at full size), filling a found-records table of 10,000 rows the way
// the pages do, and filling a tick list of the same size. ZV_BENCH_SMOKE=1 runs the smallest sizes only.
#include <QApplication>
#include <QTableWidget>

#include <memory>

#include "zv_bench.h"
#include "zv_table_widget.h"
#include "zv_view_button.h"
#include "zv_widget.h"

namespace {

struct sample_field
{
    e_zvw kind;
    QString record;
};

QList<sample_field> sample_fields()
{
    QString options;
    for (int index = 0; index < 20; ++index)
        options += QStringLiteral("<opt><name>Option %1</name><value>v%1</value></opt>").arg(index);
    return {
        {zvw_label, "<label>Status</label><text_label>Saved</text_label><bold>1</bold>"},
        {zvw_line_edit,
         "<label>User name</label><line_edit_max>40</line_edit_max><tool_tip>Log-on name</tool_tip>"},
        {zvw_combo_box, "<label>Account</label>" + options},
        {zvw_spin_box, "<label>Time</label><min>1</min><max>600</max><suffix> min</suffix>"},
        {zvw_date_edit,
         "<label>From</label><min>-30</min><max>365</max><display_format>dd MMM yyyy</display_format>"},
        {zvw_check_box, "<check_box_label>Show results</check_box_label><display_level>2</display_level>"},
        {zvw_check_list, "<label>Rights</label><list_label>Rights</list_label>" + options},
        {zvw_text_edit, "<label>Description</label>"},
    };
}

void build_form_controls(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QList<sample_field> samples = sample_fields();
    for (auto _ : state) {
        auto page = std::make_unique<QWidget>();
        QList<zv_widget> fields;
        fields.reserve(count);
        for (int index = 0; index < count; ++index) {
            const sample_field& sample = samples.at(index % samples.size());
            zv_widget field;
            field.initialize(page.get(), sample.kind, sample.record);
            field.set("key", "v3");
            field.hide(1);
            fields.append(field);
        }
        benchmark::DoNotOptimize(fields.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// As the found-records tables are filled: id, blank, five texts and the row's view button.
void fill_found_table(benchmark::State& state)
{
    const int rows = int(state.range(0));
    QWidget page;
    for (auto _ : state) {
        zv_table_widget table(0, 9, &page,
                              {"zvid", " ", "First", "Last", "User", "Password", "Type", "E-mail", ""},
                              tt_found_users, "<default>0,30,0,0,0,70,0,60,0</default>");
        table.setUpdatesEnabled(false);
        table.setRowCount(rows);
        for (int row = 0; row < rows; ++row) {
            table.setItem(row, 0, new QTableWidgetItem(QStringLiteral("user-%1").arg(row)));
            table.setItem(row, 1, new QTableWidgetItem(QString()));
            for (int column = 2; column < 8; ++column)
                table.setItem(row, column, new QTableWidgetItem(QStringLiteral("text %1").arg(row)));
        }
        // View buttons go into the rows on display only; the pages add them as the table scrolls.
        for (int row = 0; row < qMin(rows, 20); ++row)
            table.setCellWidget(row, 8,
                                new zv_view_button(QString(), nullptr, QStringLiteral("user-%1").arg(row)));
        table.setUpdatesEnabled(true);
        benchmark::DoNotOptimize(table.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void populate_tick_list(benchmark::State& state)
{
    const int rows = int(state.range(0));
    QStringList records;
    records.reserve(rows);
    for (int row = 0; row < rows; ++row)
        records << QStringLiteral("<zvid>g-%1</zvid><name>Group %1</name>").arg(row);
    QString ticks;
    for (int row = 0; row < rows; row += 10)
        ticks += QStringLiteral("<g>g-%1</g>").arg(row);
    QWidget page;
    zv_widget list;
    list.initialize(&page, zvw_check_list, "<list_label>Groups</list_label>");
    for (auto _ : state) {
        list.populate(records, "zvid");
        list.set("groups", ticks, "g");
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void register_benchmarks()
{
    const bool smoke = zv_bench_smoke();
    auto* build = benchmark::RegisterBenchmark("build_form_controls", build_form_controls);
    auto* fill = benchmark::RegisterBenchmark("fill_found_table", fill_found_table);
    auto* tick = benchmark::RegisterBenchmark("populate_tick_list", populate_tick_list);
    build->Arg(16)->Unit(benchmark::kMillisecond);
    fill->Arg(100)->Unit(benchmark::kMillisecond);
    tick->Arg(100)->Unit(benchmark::kMillisecond);
    if (!smoke) {
        build->Arg(500);
        fill->Arg(10000);
        tick->Arg(10000);
    }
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
