// Hands a large batch of the change feed to its receiver a slice at a time, one slice per turn of the
// event loop, so that no turn keeps the window from answering for long. Batches keep their order; a
// small batch that finds nothing waiting goes at once.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class zv_feed_slices : public QObject
{
    Q_OBJECT

public:
    using receiver = std::function<void(const QStringList& types, const QStringList& entries)>;
    // Entries per slice: a slice of new users costs the pages some tens of milliseconds.
    static constexpr int slice_entries = 500;

    explicit zv_feed_slices(receiver deliver, QObject* parent = nullptr);
    void add(const QStringList& types, const QStringList& entries);
    // Forgets what waits, as when the view lets its connection go.
    void clear();
    bool waiting() const { return !m_waiting.isEmpty(); }
    // While held, batches wait whatever their size, and none is handed on; letting go goes on in order.
    void hold(bool held);
    bool held() const { return m_held; }
    // then() once every batch waiting now has been handed on: at once when none waits.
    void after_waiting(std::function<void()> then);

private slots:
    void next();

private:
    void schedule();

    struct s_slice
    {
        QStringList types;
        QStringList entries;
        std::function<void()> then; // a mark in the order rather than a slice, when set
    };
    receiver m_deliver;
    QList<s_slice> m_waiting;
    bool m_scheduled = false;
    bool m_held = false;
};
