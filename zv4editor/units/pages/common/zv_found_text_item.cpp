#include "zv_found_text_item.h"

#include <QDataStream>
#include <QVector>

#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZV_POISON(place, size) ASAN_POISON_MEMORY_REGION(place, size)
#define ZV_UNPOISON(place, size) ASAN_UNPOISON_MEMORY_REGION(place, size)
#else
#define ZV_POISON(place, size) ((void)(place), (void)(size))
#define ZV_UNPOISON(place, size) ((void)(place), (void)(size))
#endif

namespace {

// The free places of items, each holding the next; a free place is poisoned for the address
// sanitizer, so that a use after its item is deleted is caught as with the heap's own.
struct s_free_place
{
    s_free_place* next;
};
s_free_place* free_places = nullptr;
// Held, never given back: the places serve the next list.
std::vector<void*>& blocks()
{
    static std::vector<void*>* made = new std::vector<void*>;
    return *made;
}
constexpr int places_a_block = 2048;

} // namespace

void* zv_found_text_item::operator new(std::size_t size)
{
    if (size != sizeof(zv_found_text_item))
        return ::operator new(size);
    if (!free_places) {
        const std::size_t bytes = size * places_a_block;
        char* block = static_cast<char*>(::operator new(bytes));
        blocks().push_back(block);
        for (int index = places_a_block - 1; index >= 0; --index) {
            auto* place = reinterpret_cast<s_free_place*>(block + std::size_t(index) * size);
            place->next = free_places;
            free_places = place;
            ZV_POISON(place, size);
        }
    }
    s_free_place* place = free_places;
    ZV_UNPOISON(place, size);
    free_places = place->next;
    return place;
}

void zv_found_text_item::operator delete(void* place, std::size_t size)
{
    if (size != sizeof(zv_found_text_item)) {
        ::operator delete(place);
        return;
    }
    auto* free_place = static_cast<s_free_place*>(place);
    free_place->next = free_places;
    free_places = free_place;
    ZV_POISON(place, size);
}

zv_found_text_item::zv_found_text_item(const QString& text) : m_text(text)
{}

void zv_found_text_item::hold_icon(const QIcon& icon)
{
    m_icon = icon;
    m_held |= held_icon;
}

void zv_found_text_item::hold_user_value(const QString& value)
{
    m_user = value;
    m_held |= held_user;
}

zv_found_text_item::e_held zv_found_text_item::held_for(int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return held_text;
    case Qt::DecorationRole:
        return held_icon;
    case Qt::UserRole:
        return held_user;
    default:
        return e_held(0);
    }
}

QVariant zv_found_text_item::data(int role) const
{
    switch (m_held & held_for(role)) {
    case held_text:
        return m_text;
    case held_icon:
        return m_icon;
    case held_user:
        return m_user;
    default:
        return QTableWidgetItem::data(role);
    }
}

void zv_found_text_item::setData(int role, const QVariant& value)
{
    const e_held held = e_held(m_held & held_for(role));
    if (held != 0) {
        // The same value again changes nothing and tells nobody, as with a plain item.
        if (data(role) == value)
            return;
        m_held &= quint8(~held);
        if (held == held_text)
            m_text = QString();
        else if (held == held_icon)
            m_icon = QIcon();
        else
            m_user = QString();
    }
    QTableWidgetItem::setData(role, value);
}

QTableWidgetItem* zv_found_text_item::clone() const
{
    return new zv_found_text_item(*this);
}

void zv_found_text_item::write(QDataStream& out) const
{
    // As a plain item set with the held values first, then the rest in the order they were set.
    QByteArray rest;
    {
        QDataStream plain(&rest, QIODevice::WriteOnly);
        plain.setVersion(out.version());
        QTableWidgetItem::write(plain);
    }
    QDataStream in(rest);
    in.setVersion(out.version());
    quint32 count = 0;
    in >> count;
    QVector<int> held;
    for (const int role : {int(Qt::DisplayRole), int(Qt::DecorationRole), int(Qt::UserRole)}) {
        if (m_held & held_for(role))
            held << role;
    }
    out << quint32(count + quint32(held.size()));
    for (const int role : qAsConst(held))
        out << role << data(role);
    out.writeRawData(rest.constData() + sizeof(quint32), rest.size() - int(sizeof(quint32)));
}
