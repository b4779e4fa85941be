// A check that goes over every row of a table, in slices from the event loop, so that a table of
// many imported rows never freezes the page: the first slice at once (a short table is done when
// start() returns), then one slice per pass of the loop, the progress reported after each, and the
// end called once the last row is done. While rows wait for the loop, the table and the given
// controls are disabled.
#pragma once

#include "zv_string.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>

#include <functional>

// A long text written bit by bit, as a create run writes its command: kept in chunks of about a
// mebibyte and joined once, so that no growing copy of the whole text is made on the way.
class zv_text_chunks
{
public:
    zv_text_chunks& operator+=(const QString& text);
    bool isEmpty() const { return m_chunks.isEmpty() && m_chunk.isEmpty(); }
    // The prefix, then every chunk in order.
    QString joined(const QString& prefix) const;

private:
    QStringList m_chunks;
    QString m_chunk;
};

class zv_row_run : public QObject
{
public:
    explicit zv_row_run(QObject* parent = nullptr);

    // Rows checked in one slice; 0 checks every row in one go.
    int m_slice_rows = 5000;

    // Goes over the table's rows in order with each(row), which may set the row's cells but add or
    // remove no row: the table's views hear of a slice's cells once. progress(done, rows) follows every
    // slice that leaves rows to do; end() follows the last, after the table and the controls are
    // enabled again. A run still going is stopped first.
    void start(QTableWidget* table, const QList<QWidget*>& controls, std::function<void(int)> each,
               std::function<void(int, int)> progress, std::function<void()> end);
    // The same over rows of anything else: count() tells how many there are, anew each slice (a list
    // may grow or shrink meanwhile); only the given controls are disabled while rows wait. Where each(i)
    // sets cells of row cells_from + i of `cells` (adding or removing none), its views hear once a slice.
    void start(std::function<int()> count, const QList<QWidget*>& controls, std::function<void(int)> each,
               std::function<void(int, int)> progress, std::function<void()> end,
               QTableWidget* cells = nullptr, int cells_from = 0);
    // Ends a run without its end(): the table and the controls are enabled again.
    void stop();
    bool running() const { return m_running; }

    // "Checking the rows: 5000 of 100000" in the page's words (its create_checking_rows_message).
    static QString progress_text(const zv_string& spec, int done, int rows);

private:
    void slice();
    void release();
    void lock(bool locked);

    std::function<int()> m_count;
    QList<QPointer<QWidget>> m_controls;
    std::function<void(int)> m_each;
    std::function<void(int, int)> m_progress;
    std::function<void()> m_end;
    QPointer<QTableWidget> m_cells;
    int m_cells_from = 0;
    int m_next = 0;
    bool m_running = false;
    bool m_disabled = false;
    QTimer m_timer;
};
