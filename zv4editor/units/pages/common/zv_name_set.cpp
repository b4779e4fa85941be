#include "zv_name_set.h"

#include <QHash>

void zv_name_set::reserve(int names)
{
    int slot_count = 16;
    while (slot_count < 2 * names && slot_count < (1 << 30))
        slot_count *= 2;
    if (slot_count > m_slots.size())
        spread(slot_count);
    m_hashes.reserve(names);
    m_starts.reserve(names + 1);
}

int zv_name_set::slot_of(QStringView name, uint hash) const
{
    const int mask = m_slots.size() - 1;
    for (int slot = int(hash & uint(mask));; slot = (slot + 1) & mask) {
        const int held = m_slots.at(slot) - 1;
        if (held < 0)
            return slot;
        if (m_hashes.at(held) == hash &&
            QStringView(m_text).mid(m_starts.at(held), m_starts.at(held + 1) - m_starts.at(held)) == name)
            return slot;
    }
}

bool zv_name_set::contains(QStringView name) const
{
    return !m_slots.isEmpty() && m_slots.at(slot_of(name, qHash(name))) > 0;
}

void zv_name_set::insert(QStringView name)
{
    if (2 * (m_hashes.size() + 1) > m_slots.size())
        spread(qMax(16, 2 * m_slots.size()));
    const uint hash = qHash(name);
    const int slot = slot_of(name, hash);
    if (m_slots.at(slot) > 0)
        return;
    m_text.append(name.data(), int(name.size()));
    m_starts << m_text.size();
    m_hashes << hash;
    m_slots[slot] = m_hashes.size();
}

void zv_name_set::spread(int slot_count)
{
    m_slots = QVector<int>(slot_count, 0);
    const int mask = slot_count - 1;
    for (int held = 0; held < m_hashes.size(); ++held) {
        int slot = int(m_hashes.at(held) & uint(mask));
        while (m_slots.at(slot) > 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = held + 1;
    }
}
