#include "zv_text_index.h"

#include "zv_string.h"
#include "zv_string_search.h"

#include <cstring>

namespace {

using s_tags = zv_text_index::s_tags;

uint name_hash(const QChar* name, int size)
{
    uint hash = 2166136261u;
    for (int i = 0; i < size; ++i)
        hash = (hash ^ name[i].unicode()) * 16777619u;
    return hash;
}

// The slot of the name: where it is, or the empty one where it would go.
size_t slot_of(const QChar* text, const std::vector<s_tags::s_slot>& table, const QChar* name, int size)
{
    const size_t mask = table.size() - 1;
    for (size_t at = name_hash(name, size) & mask;; at = (at + 1) & mask) {
        const s_tags::s_slot& slot = table[at];
        if (slot.name_begin < 0 || (slot.name_size == size && std::memcmp(text + slot.name_begin, name,
                                                                          size_t(size) * sizeof(QChar)) == 0))
            return at;
    }
}

// Doubles the table once it is half full.
void grow(s_tags& tags, int names)
{
    if (size_t(names) * 2 < tags.table.size())
        return;
    std::vector<s_tags::s_slot> old(tags.table.size() * 2);
    old.swap(tags.table);
    for (const s_tags::s_slot& slot : old) {
        if (slot.name_begin >= 0)
            tags.table[slot_of(tags.text.constData(), tags.table, tags.text.constData() + slot.name_begin,
                               slot.name_size)] = slot;
    }
}

std::shared_ptr<const s_tags> build(const QString& source)
{
    auto tags = std::make_shared<s_tags>();
    tags->text = source;
    tags->table.resize(1024);
    // QString's search for one character, which scans many at a time.
    const QString& whole = tags->text;
    const QChar* const text = whole.constData();
    int names = 0;
    // Each "<" opens the one tag text that ends at the next ">"; every "<" before that ">" shares it.
    int next_end = -1;
    for (int at = int(whole.indexOf(QChar(u'<'))); at >= 0; at = int(whole.indexOf(QChar(u'<'), at + 1))) {
        if (next_end <= at) {
            next_end = int(whole.indexOf(QChar(u'>'), at + 1));
            if (next_end < 0)
                break;
        }
        const int name_begin = at + 1;
        const int name_size = next_end - name_begin;
        if (name_size > 0 && text[name_begin] == QLatin1Char('/')) {
            // The closing tag of the name after the "/", when it is the first one after the end of that
            // name's first opening tag. Names that begin with "/" are not kept (they are searched for).
            s_tags::s_slot& opened =
                tags->table[slot_of(text, tags->table, text + name_begin + 1, name_size - 1)];
            if (opened.name_begin >= 0 && opened.close < 0 && at >= opened.open + name_size + 1)
                opened.close = at;
            continue;
        }
        s_tags::s_slot& slot = tags->table[slot_of(text, tags->table, text + name_begin, name_size)];
        if (slot.name_begin < 0) {
            slot = {name_begin, name_size, at, -1};
            grow(*tags, ++names);
        }
    }
    return tags;
}

} // namespace

QString zv_text_index::get_string(const zv_string& text, const QString& key)
{
    if (!m_tags || !m_tags->text.isSharedWith(text.m_text)) {
        // The last text indexed on this thread, for the other holders of the same text.
        thread_local std::shared_ptr<const s_tags> last;
        if (!last || !last->text.isSharedWith(text.m_text))
            last = build(text.m_text);
        m_tags = last;
    }
    // A name is kept only as the whole text between "<" and ">", and not when it begins with "/": such
    // keys are searched for.
    if (key.contains(QLatin1Char('>')) || key.startsWith(QLatin1Char('/')))
        return text.get_string(key);
    const QString& indexed = m_tags->text;
    zv_text::range found{0, indexed.size()};
    bool first = true;
    const bool all = zv_string::walk_key_names(key, [&](QStringView name) {
        if (first) {
            first = false;
            const s_tags::s_slot& element =
                m_tags->table[slot_of(indexed.constData(), m_tags->table, name.data(), int(name.size()))];
            if (element.name_begin < 0 || element.close < 0)
                return false;
            found = {element.open + int(name.size()) + 2, element.close};
            return true;
        }
        // Inside the first element's value, which is short: searched.
        zv_text::element element;
        if (!zv_text::find_element(indexed, found, name, element))
            return false;
        found = {element.value_begin, element.value_end};
        return true;
    });
    return all ? indexed.mid(found.begin, found.end - found.begin) : QString();
}
