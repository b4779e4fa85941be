#include "zv_build_template.h"

#include "zv_build_text.h"

#include <algorithm>

zv_build_template::zv_build_template(const QString& text, const QStringList& keys)
    : m_read(true), m_text(text), m_keys(keys), m_occurs(keys.size(), false), m_checked(keys.size()),
      m_checked_forms(keys.size(), -1)
{
    m_in_turn = !zv_build_text::key_places(m_text, m_keys, m_places);
    for (const QPair<int, int>& place : qAsConst(m_places)) {
        m_occurs[place.second] = true;
    }
    for (const QString& key : keys) {
        for (const QChar c : key) {
            if (c.unicode() <= 255) {
                m_key_chars[c.unicode() >> 6] |= quint64(1) << (c.unicode() & 63);
            }
        }
    }
}

bool zv_build_template::read_from(const QString& text) const
{
    return m_read && m_text.isSharedWith(text);
}

bool zv_build_template::may_form_later(int k, QStringView value) const
{
    if (!m_occurs.at(k) || k + 1 >= m_keys.size()) {
        return false;
    }
    if (!value.isEmpty() && std::none_of(value.begin(), value.end(), [this](QChar c) {
            return c.unicode() > 255 || (m_key_chars[c.unicode() >> 6] & (quint64(1) << (c.unicode() & 63)));
        })) {
        return false;
    }
    if (m_checked_forms.at(k) >= 0 && value == QStringView(m_checked.at(k))) {
        return m_checked_forms.at(k) == 1;
    }
    bool forms = false;
    for (int later = k + 1; later < m_keys.size() && !forms; ++later) {
        forms = zv_build_text::may_form(value, m_keys.at(later));
    }
    m_checked[k] = value.toString();
    m_checked_forms[k] = forms ? 1 : 0;
    return forms;
}

void zv_build_template::fill_into(QString& out, const QStringView* values, int count) const
{
    bool in_turn = m_in_turn || count != m_keys.size();
    for (int k = 0; !in_turn && k < count; ++k) {
        in_turn = may_form_later(k, values[k]);
    }
    if (in_turn) {
        QList<QPair<QString, QString>> pairs;
        for (int k = 0; k < qMin(count, int(m_keys.size())); ++k) {
            pairs.append({m_keys.at(k), values[k].toString()});
        }
        QString text = m_text;
        zv_build_text::replace_in_order(text, pairs);
        out += text;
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
