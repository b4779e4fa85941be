#include "zv_build_template.h"

#include "zv_build_text.h"

#include <algorithm>

zv_build_template::zv_build_template(const QString& text, const QStringList& keys)
    : m_read(true), m_text(text), m_keys(keys)
{
    m_in_turn = !zv_build_text::key_places(m_text, m_keys, m_places);
}

const QVector<zv_build_template::s_part>& zv_build_template::parts() const
{
    // Read on the first fill that needs them: a large page whose keys do not overlap, filled with
    // plain values, never does, and each key would be looked for in the whole of it.
    if (m_parts_read) {
        return m_parts;
    }
    m_parts_read = true;
    // Each key is looked for in what earlier keys left of the text, as fill_in_turn does it.
    m_parts = {{0, int(m_text.size()), -1}};
    QVector<s_part> next;
    for (int k = 0; k < m_keys.size(); ++k) {
        const QString& key = m_keys.at(k);
        if (key.isEmpty()) {
            continue;
        }
        next.clear();
        for (const s_part& part : qAsConst(m_parts)) {
            if (part.key >= 0) {
                next.append(part);
                continue;
            }
            const QStringView piece = QStringView(m_text).mid(part.from, part.size);
            int from = 0;
            for (int at = int(piece.indexOf(key)); at >= 0; at = int(piece.indexOf(key, from))) {
                if (at > from) {
                    next.append({part.from + from, at - from, -1});
                }
                next.append({0, 0, k});
                from = at + int(key.size());
            }
            if (from < piece.size()) {
                next.append({part.from + from, int(piece.size()) - from, -1});
            }
        }
        m_parts.swap(next);
    }
    return m_parts;
}

namespace {

// Room for length more characters, grown by at least half of what there is, so that a page filled
// template by template is copied a few times in all, not at every fill.
void make_room(QString& out, qsizetype length)
{
    const qsizetype wanted = out.size() + length;
    if (out.capacity() < wanted) {
        out.reserve(int(qMax(wanted, qsizetype(out.capacity()) * 3 / 2)));
    }
}

// The text grown by length characters, made room for as above; where they go. The pieces of a fill are
// copied straight in: an append each would check the room and end the text again every time.
QChar* grow_by(QString& out, qsizetype length)
{
    const qsizetype size = out.size();
    make_room(out, length);
    out.resize(int(size + length));
    return out.data() + size;
}

} // namespace

bool zv_build_template::read_from(const QString& text) const
{
    return m_read && m_text.isSharedWith(text);
}

void zv_build_template::fill_into(QString& out, const QStringView* values, int count,
                                  quint64 template_values) const
{
    if (count != m_keys.size()) {
        out += zv_build_text::fill_in_turn(m_text, m_keys, values, count, template_values);
        return;
    }
    if (m_in_turn || template_values != 0) {
        fill_parts_into(out, values, count, template_values);
        return;
    }
    qsizetype length = m_text.size();
    for (const QPair<int, int>& place : m_places) {
        length += values[place.second].size() - m_keys.at(place.second).size();
    }
    QChar* to = grow_by(out, length);
    const QChar* text = m_text.constData();
    int from = 0;
    for (const QPair<int, int>& place : m_places) {
        to = std::copy(text + from, text + place.first, to);
        const QStringView value = values[place.second];
        to = std::copy(value.begin(), value.end(), to);
        from = place.first + int(m_keys.at(place.second).size());
    }
    std::copy(text + from, text + m_text.size(), to);
}

void zv_build_template::fill_into(QString& out, std::initializer_list<QStringView> values) const
{
    fill_into(out, values.begin(), int(values.size()));
}

void zv_build_template::fill_parts_into(QString& out, const QStringView* values, int count,
                                        quint64 template_values) const
{
    const auto held_keys = [template_values](int key) {
        return key < 64 && (template_values >> key & 1) != 0;
    };
    const QVector<s_part>& all_parts = parts();
    qsizetype length = 0;
    for (const s_part& part : all_parts) {
        length += part.key < 0 ? part.size : values[part.key].size();
    }
    if (template_values == 0) {
        QChar* to = grow_by(out, length);
        for (const s_part& part : all_parts) {
            const QChar* const from = part.key < 0 ? m_text.constData() + part.from : values[part.key].data();
            to = std::copy(from, from + (part.key < 0 ? part.size : values[part.key].size()), to);
        }
        return;
    }
    make_room(out, length);
    for (const s_part& part : all_parts) {
        if (part.key < 0) {
            out.append(m_text.constData() + part.from, part.size);
        } else if (!held_keys(part.key)) {
            out.append(values[part.key].data(), int(values[part.key].size()));
        } else {
            const int after = part.key + 1;
            out += zv_build_text::fill_in_turn(values[part.key], m_keys.mid(after), values + after,
                                               count - after, after < 64 ? template_values >> after : 0);
        }
    }
}
