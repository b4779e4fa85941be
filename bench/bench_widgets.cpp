// What a page pays for its forms and lists: building form controls from specification records (a mix
// of the kinds the pages use, 500 at full size), filling a found-records table of 10,000 rows the way
// the pages do, and filling a tick list of the same size, each beside plain Qt doing the same (controls,
// a table view over a model, a list widget), with ratios and growth. ZV_BENCH_SMOKE=1 runs the smallest
// sizes only.
#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>

#include <memory>

#include "zv_bench_ratios.h"
#include "zv_table_widget.h"
#include "zv_view_button.h"
#include "zv_widget.h"

namespace {

// The record is the tagged text that initialize() receives together with the kind.
struct sample_field
{
    e_zvw kind;
    QString record;
};

// The eight samples stand in the order of the switch in anchor_form_controls, so that field number
// index is of the same kind on both sides. A sample added, removed or moved here needs the same
// change in that switch and in its literal 8.
QList<sample_field> sample_fields()
{
    QString options;
    // One arg() call fills both %1 marks, so index 3 gives the name "Option 3" with the value
    // "v3", the value that build_form_controls sets later.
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
    // Made once before the timed loop, so composing the records is not counted.
    const QList<sample_field> samples = sample_fields();
    for (auto _ : state) {
        // The page is declared before the list of fields, so at the end of each pass the fields go
        // first and the page, with the child widgets it owns, after them. Both happen inside the
        // loop and are part of the measured time.
        auto page = std::make_unique<QWidget>();
        QList<zv_widget> fields;
        fields.reserve(count);
        for (int index = 0; index < count; ++index) {
            // The kinds come round in turn: 5 fields cover the label to the date edit only, while
            // 500 make 62 full rounds of eight plus the first four kinds once more.
            const sample_field& sample = samples.at(index % samples.size());
            zv_widget field;
            field.initialize(page.get(), sample.kind, sample.record);
            // Each kind gets the same value, whatever its control; for the combo box it names the
            // fourth option, as setCurrentIndex(3) does in the anchor.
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
        // The column count 9 has to agree with the nine headings and the nine numbers in the
        // default record. A new table is made and destroyed in each pass, so both costs are
        // counted.
        zv_table_widget table(0, 9, &page,
                              {"zvid", " ", "First", "Last", "User", "Password", "Type", "E-mail", ""},
                              tt_found_users, "<default>0,30,0,0,0,70,0,60,0</default>");
        table.setUpdatesEnabled(false);
        // The rows must exist before the loops below put items and buttons into them.
        table.setRowCount(rows);
        for (int row = 0; row < rows; ++row) {
            table.setItem(row, 0, new QTableWidgetItem(QStringLiteral("user-%1").arg(row)));
            // The blank column gets an item of its own too, which makes eight items a row, or
            // 80,000 at 10,000 rows.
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

// The anchor of the form controls: plain Qt controls of the same kinds with their labels, made in the
// same page, each given a value and hidden again.
void anchor_form_controls(benchmark::State& state)
{
    const int count = int(state.range(0));
    QStringList options;
    for (int index = 0; index < 20; ++index)
        options << QStringLiteral("Option %1").arg(index);
    for (auto _ : state) {
        auto page = std::make_unique<QWidget>();
        for (int index = 0; index < count; ++index) {
            // The page owns the label through the parent argument, so the pointer need not be
            // kept.
            new QLabel(QStringLiteral("Label"), page.get());
            QWidget* control = nullptr;
            switch (index % 8) {
            case 0:
                control = new QLabel(QStringLiteral("Saved"), page.get());
                break;
            case 1: {
                auto* edit = new QLineEdit(page.get());
                edit->setMaxLength(40);
                edit->setToolTip(QStringLiteral("Log-on name"));
                control = edit;
                break;
            }
            case 2: {
                auto* combo = new QComboBox(page.get());
                for (int option = 0; option < options.size(); ++option)
                    combo->addItem(options.at(option), QStringLiteral("v%1").arg(option));
                combo->setCurrentIndex(3);
                control = combo;
                break;
            }
            case 3: {
                auto* spin = new QSpinBox(page.get());
                spin->setRange(1, 600);
                spin->setSuffix(QStringLiteral(" min"));
                control = spin;
                break;
            }
            case 4: {
                auto* date = new QDateEdit(page.get());
                date->setDisplayFormat(QStringLiteral("dd MMM yyyy"));
                control = date;
                break;
            }
            case 5:
                control = new QCheckBox(QStringLiteral("Show results"), page.get());
                break;
            case 6: {
                auto* list = new QListWidget(page.get());
                for (const QString& option : qAsConst(options)) {
                    // Passing the list as parent appends the item to it and hands over ownership.
                    auto* item = new QListWidgetItem(option, list);
                    // A list item shows a tick box only once a check state has been set, even if
                    // that state is unchecked.
                    item->setCheckState(Qt::Unchecked);
                }
                control = list;
                break;
            }
            default:
                control = new QTextEdit(page.get());
                break;
            }
            // The default case takes the remainder 7, so control is set on every path that arrives
            // here.
            control->hide();
        }
        // Each round adds a label and a control, so 500 fields leave 1,000 children.
        benchmark::DoNotOptimize(page->children().size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The anchor of the found table: a plain table view over a model of the same texts.
class text_rows : public QAbstractTableModel
{
public:
    // Change the rows through fill() once a view is attached, or the view is not told.
    QVector<QStringList> rows;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A valid parent means a cell, and cells of a flat table have no children.
        return parent.isValid() ? 0 : rows.size();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : 9;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The validity test must come before rows.at(), which needs a row in range. The filled
        // rows hold eight cells against nine columns, so column 8 gives an empty value here.
        if (role != Qt::DisplayRole || !index.isValid() || index.column() >= rows.at(index.row()).size())
            return QVariant();
        return rows.at(index.row()).at(index.column());
    }
    void fill(QVector<QStringList> list)
    {
        // The reset calls must enclose the replacement, so that an attached view drops its old
        // indexes and reads the new row count.
        beginResetModel();
        rows = std::move(list);
        endResetModel();
    }
};

void anchor_table_model(benchmark::State& state)
{
    const int rows = int(state.range(0));
    QWidget page;
    for (auto _ : state) {
        // Declared before the view, so that the view is destroyed first and never outlives its
        // model.
        text_rows model;
        QTableView view(&page);
        view.setModel(&model);
        QVector<QStringList> list;
        list.reserve(rows);
        for (int row = 0; row < rows; ++row) {
            QStringList cells{QStringLiteral("user-%1").arg(row), QString()};
            for (int column = 2; column < 8; ++column)
                cells << QStringLiteral("text %1").arg(row);
            list << cells;
        }
        // The view is already attached, so its handling of the reset is counted; the move spares a
        // copy of the rows.
        model.fill(std::move(list));
        benchmark::DoNotOptimize(model.rowCount());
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
    // Every tenth group is ticked: 100 rows give g-0, g-10 and so on to g-90, ten in all, the same
    // rows that the anchor checks.
    QString ticks;
    for (int row = 0; row < rows; row += 10)
        ticks += QStringLiteral("<g>g-%1</g>").arg(row);
    QWidget page;
    zv_widget list;
    list.initialize(&page, zvw_check_list, "<list_label>Groups</list_label>");
    // One list serves all passes, so from the second pass on populate() meets a list that is
    // already filled.
    for (auto _ : state) {
        // The tag names must match the texts composed above: zvid in the records, g in the ticks.
        list.populate(records, "zvid");
        list.set("groups", ticks, "g");
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// The anchor of the tick list: a plain list widget of checkable items, every tenth ticked.
void anchor_tick_list(benchmark::State& state)
{
    const int rows = int(state.range(0));
    QWidget page;
    QListWidget list(&page);
    for (auto _ : state) {
        // From the second pass on this deletes the items of the pass before, and that is counted.
        list.clear();
        for (int row = 0; row < rows; ++row) {
            auto* item = new QListWidgetItem(QStringLiteral("Group %1").arg(row), &list);
            item->setData(Qt::UserRole, QStringLiteral("g-%1").arg(row));
            item->setCheckState(row % 10 == 0 ? Qt::Checked : Qt::Unchecked);
        }
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void register_benchmarks()
{
    // The order matters: the first two entries get the form sizes through the test i < 2 below,
    // the others the row counts. The names must equal those paired in main.
    const std::vector<std::pair<const char*, void (*)(benchmark::State&)>> families = {
        {"build_form_controls", build_form_controls}, {"anchor_form_controls", anchor_form_controls},
        {"fill_found_table", fill_found_table},       {"anchor_table_model", anchor_table_model},
        {"populate_tick_list", populate_tick_list},   {"anchor_tick_list", anchor_tick_list}};
    for (std::size_t i = 0; i < families.size(); ++i) {
        auto* bench = benchmark::RegisterBenchmark(families[i].first, families[i].second);
        for (int64_t size : zv_bench_sizes(i < 2 ? std::vector<int64_t>{5, 50, 500}
                                                 : std::vector<int64_t>{100, 1000, 10000}))
            bench->Arg(size);
        bench->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // QApplication picks its platform when it is constructed, so the variable has to be set before
    // that. A value given from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need a living QApplication; the benchmarks create theirs only when they run, in the
    // last call below.
    QApplication app(argc, argv);
    register_benchmarks();
    return zv_bench_run_with_ratios(argc, argv,
                                    {{"build_form_controls", "anchor_form_controls"},
                                     {"fill_found_table", "anchor_table_model"},
                                     {"populate_tick_list", "anchor_tick_list"}});
}
