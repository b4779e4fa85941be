// The create run of a records page over many imported rows, made in slices: the rows of a file
// imported into the create table, the run started with a few rows to a slice and the event loop let
// run until it ends. What it sent, the progress it showed and whether the table took no edits
// meanwhile, for the page's own test to compare with the same run made in one go.
#pragma once

#include "zv_dialog_answers.h"
#include "zv_row_run.h"

#include <QFile>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

struct zv_create_run
{
    QStringList sent;
    QStringList messages;
    QString last_message;
    // Whether the table was disabled between the first slice and the end.
    bool locked_meanwhile = false;
    int passes = 0;
    // Every row's cells as "text|background|tool tip", so that the marks can be compared too.
    QStringList cells;
};

// The lines written whole to path, an import file: false when it cannot be written.
inline bool zv_write_import_file(const QString& path, const QByteArray& lines)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(lines) == lines.size() && file.flush();
}

// Writes the lines to a file, imports it through the page's import, then runs the page's create with
// slice rows to a slice (0: in one go).
template <typename Page>
zv_create_run zv_run_create(Page& page, const QString& folder, const QByteArray& lines, int slice,
                            void (Page::*create)())
{
    zv_create_run made;
    zv_dialog_answers answers;
    const QString path = folder + "/rows.txt";
    if (!zv_write_import_file(path, lines))
        return made;
    answers.paths << path;
    page.create_import_slot();
    QTableWidget* table = page.m_create_table;
    zv_row_run* run = page.m_create_run;
    QSignalSpy sent(&page, &Page::call_to_connection_signal);
    QSignalSpy messages(&page, &Page::msg_display);
    run->m_slice_rows = slice;
    (page.*create)();
    if (run->running())
        made.locked_meanwhile = !table->isEnabled();
    while (run->running() && made.passes < 10000) {
        made.locked_meanwhile = made.locked_meanwhile && !table->isEnabled();
        QCoreApplication::processEvents();
        ++made.passes;
    }
    for (const QList<QVariant>& signal : qAsConst(sent))
        made.sent << signal.at(0).toString();
    for (const QList<QVariant>& signal : qAsConst(messages))
        made.messages << signal.at(0).toString();
    made.last_message = made.messages.isEmpty() ? QString() : made.messages.last();
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList shown;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* item = table->item(row, column);
            shown << (item ? item->text() + "|" + item->background().color().name() + "|" + item->toolTip()
                           : QStringLiteral("-"));
        }
        made.cells << shown.join(QLatin1Char(' '));
    }
    return made;
}

// The run in slices of five against the same run in one go: the same marks and the same command,
// locked and showing progress between the slices. Rows is how many the table had.
inline void zv_compare_sliced_create(const zv_create_run& sliced, const zv_create_run& at_once,
                                     const QString& progress_message, int rows)
{
    QCOMPARE(sliced.cells, at_once.cells);
    QCOMPARE(sliced.sent, at_once.sent);
    QCOMPARE(at_once.passes, 0);
    QVERIFY(sliced.passes >= (rows - 1) / 5);
    QVERIFY(sliced.locked_meanwhile);
    QVERIFY(sliced.messages.contains(QString(progress_message)
                                         .replace(QStringLiteral("__done__"), QStringLiteral("10"))
                                         .replace(QStringLiteral("__rows__"), QString::number(rows))));
}
