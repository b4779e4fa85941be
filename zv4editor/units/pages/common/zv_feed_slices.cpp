#include "zv_feed_slices.h"

#include <QTimer>

zv_feed_slices::zv_feed_slices(receiver deliver, QObject* parent)
    : QObject(parent), m_deliver(std::move(deliver))
{}

void zv_feed_slices::add(const QStringList& types, const QStringList& entries)
{
    const int count = qMin(types.size(), entries.size());
    if (!m_held && m_waiting.isEmpty() && count <= slice_entries) {
        m_deliver(types, entries);
        return;
    }
    for (int first = 0; first < count; first += slice_entries)
        m_waiting.append({types.mid(first, slice_entries), entries.mid(first, slice_entries), {}});
    schedule();
}

void zv_feed_slices::after_waiting(std::function<void()> then)
{
    if (!m_held && m_waiting.isEmpty()) {
        then();
        return;
    }
    m_waiting.append({{}, {}, std::move(then)});
    schedule();
}

void zv_feed_slices::clear()
{
    m_waiting.clear();
}

void zv_feed_slices::hold(bool held)
{
    m_held = held;
    schedule();
}

void zv_feed_slices::schedule()
{
    if (m_held || m_scheduled || m_waiting.isEmpty())
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, &zv_feed_slices::next);
}

void zv_feed_slices::next()
{
    m_scheduled = false;
    if (m_held || m_waiting.isEmpty())
        return;
    const s_slice slice = m_waiting.takeFirst();
    // The receiver may add a batch of its own meanwhile: it queues behind this one.
    schedule();
    if (slice.then)
        slice.then();
    else
        m_deliver(slice.types, slice.entries);
}
