/*
 * Works through rows in slices on the event loop, so that a long pass leaves the window time to
 * respond, and builds long text in chunks. A run does its first slice inside start; while rows
 * remain, each slice locks the controls if they are not locked yet, reports progress and re-arms a
 * zero-interval timer. The last slice releases the run's state and then calls the end callback.
 * Stopping a run releases it too, but without that callback.
 */
#include "zv_row_run.h"

#include "zv_cell_batch.h"

zv_row_run::zv_row_run(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &zv_row_run::slice);
}

void zv_row_run::start(QTableWidget* table, const QList<QWidget*>& controls, std::function<void(int)> each,
                       std::function<void(int, int)> progress, std::function<void()> end)
{
    // A table deleted during the run counts as no rows, so the next slice finds nothing left and
    // finishes the run.
    const QPointer<QTableWidget> rows(table);
    start([rows]() { return rows ? rows->rowCount() : 0; }, QList<QWidget*>{table} + controls,
          std::move(each), std::move(progress), std::move(end), table);
}

void zv_row_run::start(std::function<int()> count, const QList<QWidget*>& controls,
                       std::function<void(int)> each, std::function<void(int, int)> progress,
                       std::function<void()> end, QTableWidget* cells, int cells_from)
{
    // An earlier run is dropped first, while m_controls still lists the controls it has to enable
    // again.
    stop();
    m_cells = cells;
    m_cells_from = cells_from;
    m_count = std::move(count);
    m_controls.clear();
    for (QWidget* control : controls) {
        if (control)
            m_controls << control;
    }
    m_each = std::move(each);
    m_progress = std::move(progress);
    m_end = std::move(end);
    m_next = 0;
    m_running = true;
    m_disabled = false;
    slice();
}

void zv_row_run::stop()
{
    m_timer.stop();
    if (m_running)
        release();
}

void zv_row_run::lock(bool locked)
{
    m_disabled = locked;
    for (const QPointer<QWidget>& control : qAsConst(m_controls)) {
        if (control)
            control->setEnabled(!locked);
    }
}

void zv_row_run::release()
{
    m_running = false;
    if (m_disabled)
        lock(false);
    m_controls.clear();
    m_each = nullptr;
    m_progress = nullptr;
    m_count = nullptr;
    m_cells = nullptr;
}

void zv_row_run::slice()
{
    if (!m_running)
        return;
    // The rows are counted anew each slice: the table may have lost rows meanwhile.
    const int rows = m_count ? m_count() : 0;
    // With m_slice_rows at 200 and 450 rows, the slices end at 200, 400 and 450. Zero or less
    // takes all rows in one slice. If the count falls below m_next, the loop does nothing and the
    // run ends.
    const int last = m_slice_rows > 0 ? qMin(rows, m_next + m_slice_rows) : rows;
    {
        // The inner block destroys the batch before controls are locked, progress is reported or
        // the end callback runs.
        const zv_cell_batch batch(m_cells, m_cells_from + m_next, m_cells_from + last);
        for (; m_next < last; ++m_next)
            m_each(m_next);
    }
    if (m_next < rows) {
        // Nothing may change the rows while the rest are checked from the loop.
        if (!m_disabled)
            lock(true);
        if (m_progress)
            m_progress(m_next, rows);
        m_timer.start();
        return;
    }
    // Moved out before release() clears m_each, and so that the end callback can start a new run
    // without overwriting the function being executed.
    std::function<void()> end = std::move(m_end);
    std::function<void(int)> each = std::move(m_each);
    m_end = nullptr;
    release();
    if (end)
        end();
    // What the run gathered (every name it checked, the parts of its command) is let go in a pass
    // of its own: for many rows that alone takes a while.
    QTimer::singleShot(0, this, [spent = std::make_pair(std::move(each), std::move(end))] {});
}

QString zv_row_run::progress_text(const zv_string& spec, int done, int rows)
{
    return spec.get_string(QStringLiteral("create_checking_rows_message"))
        .replace(QStringLiteral("__done__"), QString::number(done))
        .replace(QStringLiteral("__rows__"), QString::number(rows));
}

zv_text_chunks& zv_text_chunks::operator+=(const QString& text)
{
    constexpr int chunk_size = 1 << 20;
    m_chunk += text;
    // Checked after appending, so a chunk may exceed 1048576 characters and an added text is never
    // split.
    if (m_chunk.size() >= chunk_size) {
        m_chunks << m_chunk;
        m_chunk.clear();
    }
    return *this;
}

QString zv_text_chunks::joined(const QString& prefix) const
{
    int size = prefix.size() + m_chunk.size();
    for (const QString& chunk : m_chunks)
        size += chunk.size();
    QString text;
    text.reserve(size);
    text += prefix;
    for (const QString& chunk : m_chunks)
        text += chunk;
    text += m_chunk;
    return text;
}
