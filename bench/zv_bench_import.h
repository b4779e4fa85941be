// What the import benchmarks of the accounts and user groups pages share: a file of tab-separated lines
// imported into the page's create table, shown, and the create run that checks every row against the
// names the page knows and sends the command, the event loop run until both are done; and the anchor,
// the same lines read into a plain table widget of the same window size, shown, each name looked up in
// a set and the command built.
#ifndef ZV_BENCH_IMPORT_H
#define ZV_BENCH_IMPORT_H

#include "zv_bench.h"
#include "zv_modal.h"

#include <QApplication>
#include <QFile>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>

// The file to import, and every dialog answered: the file picked, each question answered Yes.
class zv_bench_import_file
{
public:
    explicit zv_bench_import_file(const QByteArray& lines) : m_path(m_folder.path() + "/import.txt")
    {
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            file.write(lines);
        zv_modal::set_handler([this](const s_modal_request&) {
            s_modal_answer answer;
            answer.button = QMessageBox::Yes;
            answer.paths << m_path;
            return answer;
        });
    }
    ~zv_bench_import_file() { zv_modal::set_handler(nullptr); }
    zv_bench_import_file(const zv_bench_import_file&) = delete;
    zv_bench_import_file& operator=(const zv_bench_import_file&) = delete;

private:
    QTemporaryDir m_folder;
    QString m_path;
};

// The page shown at the tab that holds the table.
inline void zv_bench_show_tab_of(QWidget* page, QTabWidget* tabs, QWidget* table)
{
    for (int tab = 0; tabs && tab < tabs->count(); ++tab) {
        if (tabs->widget(tab)->isAncestorOf(table))
            tabs->setCurrentIndex(tab);
    }
    page->resize(1200, 900);
    page->show();
    QCoreApplication::processEvents();
}

// Between iterations, untimed: the create table emptied to its one row, as a page's table starts.
inline void zv_bench_empty_create_table(benchmark::State& state, QTableWidget* table)
{
    state.PauseTiming();
    table->clearContents();
    table->setRowCount(1);
    table->setEnabled(true);
    QCoreApplication::processEvents();
    state.ResumeTiming();
}

// The page shown at its create tab, one import and create per iteration, the table emptied between
// them; the longest blocked stretch of each and of both, and the size of the command sent.
template <typename Page>
void zv_bench_import_and_create(benchmark::State& state, Page& page, const QByteArray& lines,
                                void (Page::*create)())
{
    zv_bench_show_tab_of(&page, page.m_tab_widget, page.m_create_table);
    int sent = 0;
    QObject::connect(&page, &Page::call_to_connection_signal,
                     [&sent](const QString& command, int) { sent = command.size(); });
    zv_bench_import_file file(lines);
    zv_bench_blocks importing;
    zv_bench_blocks creating;
    auto running = [&page] { return page.m_create_run->running(); };
    QTableWidget* table = page.m_create_table;
    for (auto _ : state) {
        importing.run_until([&page] { page.create_import_slot(); }, [&running] { return !running(); });
        creating.run_until([&page, create] { (page.*create)(); }, [&running] { return !running(); });
        zv_bench_empty_create_table(state, table);
    }
    state.counters["longest_block_ms"] = std::max(importing.longest_ms, creating.longest_ms);
    state.counters["longest_block_cpu_ms"] = std::max(importing.longest_cpu_ms, creating.longest_cpu_ms);
    importing.report(state, "import_block");
    creating.report(state, "create_block");
    state.counters["sent_MiB"] = double(sent) * 2 / (1024.0 * 1024.0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The station's records an import is checked against; a smoke run takes a small station.
inline int zv_bench_known_records()
{
    return zv_bench_smoke() ? 100 : 10000;
}

// The names a station of count records holds, "prefix0" to "prefix<count - 1>", lower-cased.
inline QSet<QString> zv_bench_known_names(const QString& prefix, int count)
{
    QSet<QString> known;
    for (int i = 0; i < count; ++i)
        known.insert(prefix + QString::number(i));
    return known;
}

// The plain anchor: the lines read and split, their first fields set as items of a shown plain
// table from column 2 on, then check(table) (empty for none), timed as one block per iteration.
template <typename Check>
void zv_bench_plain_import(benchmark::State& state, const QByteArray& lines, int fields, int columns,
                           Check check)
{
    zv_bench_import_file file(lines);
    zv_bench_blocks blocks;
    QTableWidget table(0, columns);
    table.resize(1200, 900);
    table.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        blocks.run([&] {
            const QStringList rows = QString::fromUtf8(lines).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            table.setRowCount(rows.size());
            for (int row = 0; row < rows.size(); ++row) {
                const QStringList values = rows.at(row).split(QLatin1Char('\t'));
                for (int field = 0; field < fields; ++field)
                    table.setItem(row, 2 + field, new QTableWidgetItem(values.value(field)));
            }
            check(table);
        });
        state.PauseTiming();
        table.clearContents();
        table.setRowCount(0);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    blocks.report(state);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The anchor of the accounts and user groups: the two fields filled, each name looked up in the known
// set and one command built.
inline void zv_bench_anchor_import(benchmark::State& state, const QByteArray& lines,
                                   const QSet<QString>& known)
{
    zv_bench_plain_import(state, lines, 2, 4, [&known](const QTableWidget& table) {
        QString body;
        int clashes = 0;
        for (int row = 0; row < table.rowCount(); ++row) {
            const QString name = table.item(row, 2)->text().simplified();
            clashes += known.contains(name.toLower()) ? 1 : 0;
            body += QStringLiteral("<row>\n\t<name>") + name + QStringLiteral("</name>\n\t<second>") +
                    table.item(row, 3)->text().simplified() + QStringLiteral("</second>\n</row>");
        }
        benchmark::DoNotOptimize(body.size() + clashes);
    });
}

#endif // ZV_BENCH_IMPORT_H
