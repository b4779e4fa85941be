#include "zv_release_slices.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <cstdlib>

namespace {

// glibc keeps small freed blocks on lists of their own and merges them all into the heap at the next
// large allocation, however many there are: a slice's blocks are merged in its own turn, by one.
void merge_freed_blocks()
{
#ifdef __GLIBC__
    void* volatile block = std::malloc(4096);
    std::free(block);
#endif
}

int slice_size = 5000;

} // namespace

zv_release_slices::zv_release_slices(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &zv_release_slices::slice);
}

zv_release_slices* zv_release_slices::queue()
{
    static QPointer<zv_release_slices> made;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return nullptr;
    if (!made)
        made = new zv_release_slices(application);
    return made;
}

int zv_release_slices::slice_elements()
{
    return slice_size;
}

void zv_release_slices::set_slice_elements(int elements)
{
    slice_size = qMax(1, elements);
}

int zv_release_slices::waiting_elements()
{
    zv_release_slices* held = queue();
    return held ? held->m_waiting : 0;
}

void zv_release_slices::add(int elements, release step)
{
    zv_release_slices* held = queue();
    held->m_held.append({elements, std::move(step)});
    held->m_waiting += elements;
    held->m_timer.start();
}

void zv_release_slices::slice()
{
    int budget = slice_size;
    while (budget > 0 && !m_held.isEmpty()) {
        s_held& first = m_held.first();
        const int step = qMin(budget, first.left);
        const int left = first.step(step);
        m_waiting -= first.left - left;
        budget -= qMax(1, first.left - left);
        first.left = left;
        if (left == 0)
            m_held.removeFirst();
    }
    merge_freed_blocks();
    if (!m_held.isEmpty())
        m_timer.start();
}
