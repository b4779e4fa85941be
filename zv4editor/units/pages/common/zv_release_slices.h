// Large containers let go of a slice of elements per turn of the event loop, so that no turn frees
// them all: freeing the hundred thousand rows of a log view, or their sort keys, at once held the
// window up for up to a fifth of a second, most of it the allocator merging its lists of small free
// blocks at the next large allocation. One queue for the main thread, owned by the application;
// without one a container goes at once.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVector>

#include <functional>
#include <memory>

class zv_release_slices : public QObject
{
public:
    // Elements let go of in one turn (a test makes it small); a container of no more goes at once.
    static int slice_elements();
    static void set_slice_elements(int elements);

    // Takes the container over and lets go of it from the event loop, in the order handed over. A
    // container that shares its elements with another copy, or a small one, goes at once.
    template <typename T>
    static void let_go(QSet<T>&& items)
    {
        let_go_erasing(std::move(items));
    }
    template <typename K, typename V>
    static void let_go(QHash<K, V>&& items)
    {
        let_go_erasing(std::move(items));
    }
    template <typename T>
    static void let_go(QVector<T>&& items)
    {
        let_go_from_back(std::move(items));
    }
    template <typename T>
    static void let_go(QList<T>&& items)
    {
        let_go_from_back(std::move(items));
    }

    // The elements still held, over every container.
    static int waiting_elements();

private:
    // Lets go of up to that many elements; returns how many are left.
    using release = std::function<int(int)>;

    explicit zv_release_slices(QObject* parent);
    // The application's queue; nullptr without an application or off the main thread.
    static zv_release_slices* queue();
    static void add(int elements, release step);
    void slice();

    template <typename C>
    static bool goes_at_once(const C& items)
    {
        return items.size() <= slice_elements() || !items.isDetached() || !queue();
    }
    template <typename C>
    static void let_go_erasing(C&& items)
    {
        if (goes_at_once(items)) {
            C().swap(items);
            return;
        }
        auto held = std::make_shared<C>(std::move(items));
        auto at = std::make_shared<typename C::iterator>(held->begin());
        // Erasing keeps the table's size, so the iterator stays good from one turn to the next.
        add(held->size(), [held, at](int count) {
            for (; count > 0 && *at != held->end(); --count)
                *at = held->erase(*at);
            return held->size();
        });
    }
    template <typename C>
    static void let_go_from_back(C&& items)
    {
        if (goes_at_once(items)) {
            C().swap(items);
            return;
        }
        auto held = std::make_shared<C>(std::move(items));
        add(held->size(), [held](int count) {
            for (; count > 0 && !held->isEmpty(); --count)
                held->removeLast();
            return held->size();
        });
    }

    struct s_held
    {
        int left = 0;
        release step;
    };
    QList<s_held> m_held;
    int m_waiting = 0;
    QTimer m_timer;
};
