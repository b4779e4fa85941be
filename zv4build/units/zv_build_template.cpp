#include "zv_build_template.h"

#include "zv_build_text.h"

zv_build_template::zv_build_template(const QString& text, const QStringList& keys)
    : m_read(true), m_text(text), m_keys(keys)
{
    m_in_turn = !zv_build_text::key_places(m_text, m_keys, m_places);
}

bool zv_build_template::read_from(const QString& text) const
{
    return m_read && m_text.isSharedWith(text);
}

void zv_build_template::fill_into(QString& out, const QStringView* values, int count) const
{
    if (m_in_turn || count != m_keys.size()) {
        out += zv_build_text::fill_in_turn(m_text, m_keys, values, count);
        return;
    }
    if (out.isEmpty()) {
        qsizetype length = m_text.size();
        for (const QPair<int, int>& place : m_places) {
            length += values[place.second].size() - m_keys.at(place.second).size();
        }
        out.reserve(int(length));
    }
    const QChar* text = m_text.constData();
    int from = 0;
    for (const QPair<int, int>& place : m_places) {
        out.append(text + from, place.first - from);
        const QStringView value = values[place.second];
        out.append(value.data(), int(value.size()));
        from = place.first + int(m_keys.at(place.second).size());
    }
    out.append(text + from, int(m_text.size()) - from);
}

void zv_build_template::fill_into(QString& out, std::initializer_list<QStringView> values) const
{
    fill_into(out, values.begin(), int(values.size()));
}
