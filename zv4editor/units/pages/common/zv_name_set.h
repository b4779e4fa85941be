// A set of names held in a few flat buffers, for a create run that checks up to a hundred thousand
// imported names against the station's and each other: a set of strings and nodes of their own for
// every name held the event loop for about a fifth of a second when the run let go of it, and
// letting go of them in slices left the heap in pieces that the next import paid for. Names are
// compared as given: the caller lower-cases them. Owned by its run.
#pragma once

#include <QString>
#include <QStringView>
#include <QVector>

class zv_name_set
{
public:
    // Room for that many names without growing.
    void reserve(int names);
    bool contains(QStringView name) const;
    void insert(QStringView name);
    int size() const { return m_hashes.size(); }

private:
    // The slot that holds the name, or the empty one where it would go.
    int slot_of(QStringView name, uint hash) const;
    void spread(int slot_count);

    // The names one after the other; name i runs from m_starts[i] to m_starts[i + 1].
    QString m_text;
    QVector<int> m_starts{0};
    QVector<uint> m_hashes;
    // Per slot the name's number + 1, 0 when empty; a power of two, at most half of them used.
    QVector<int> m_slots;
};
