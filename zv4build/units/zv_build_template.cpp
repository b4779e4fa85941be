#include "zv_build_template.h"

#include "zv_build_text.h"

#include <algorithm>

namespace {

// Values up to this length are searched key by key and remembered.
const int short_value = 64;

} // namespace

zv_build_template::zv_build_template(const QString& text, const QStringList& keys)
    : m_read(true), m_text(text), m_keys(keys), m_occurs(keys.size(), false), m_checked(keys.size()),
      m_checked_forms(keys.size(), -1)
{
    m_in_turn = !zv_build_text::key_places(m_text, m_keys, m_places);
    for (const QPair<int, int>& place : qAsConst(m_places)) {
        m_occurs[place.second] = true;
    }
    m_open.fill(false, keys.size());
    for (int n = 0; n < m_places.size(); ++n) {
        const int k = m_places.at(n).second;
        const int start = m_places.at(n).first;
        const int end = start + int(keys.at(k).size());
        s_sides sides;
        // A neighbour that touches the place: a later key is still its own text, an earlier one (or
        // the same) holds its value by then.
        const auto touching = [&](int other, ushort& side, bool left) {
            const int j = m_places.at(other).second;
            if (j <= k) {
                sides.open = true;
            } else {
                side = left ? keys.at(j).back().unicode() : keys.at(j).front().unicode();
            }
        };
        if (start > 0) {
            if (n > 0 && m_places.at(n - 1).first + keys.at(m_places.at(n - 1).second).size() == start) {
                touching(n - 1, sides.left, true);
            } else {
                sides.left = m_text.at(start - 1).unicode();
            }
        }
        if (end < m_text.size()) {
            if (n + 1 < m_places.size() && m_places.at(n + 1).first == end) {
                touching(n + 1, sides.right, false);
            } else {
                sides.right = m_text.at(end).unicode();
            }
        }
        m_sides.append(sides);
        m_open[k] = m_open[k] || sides.open;
    }
    for (int k = 0; k < keys.size(); ++k) {
        const QString& key = keys.at(k);
        for (int c = 0; c + 1 < key.size(); ++c) {
            m_pairs.append({uint(key.at(c).unicode()) << 16 | key.at(c + 1).unicode(), k});
        }
    }
    // Each pair once, with the last key that holds it.
    std::sort(m_pairs.begin(), m_pairs.end());
    int kept = 0;
    for (int n = 0; n < m_pairs.size(); ++n) {
        if (kept > 0 && m_pairs.at(kept - 1).first == m_pairs.at(n).first) {
            m_pairs[kept - 1].second = m_pairs.at(n).second;
        } else {
            m_pairs[kept++] = m_pairs.at(n);
        }
    }
    m_pairs.resize(kept);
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
    const bool is_short = value.size() <= short_value;
    if (is_short && m_checked_forms.at(k) >= 0 && value == QStringView(m_checked.at(k))) {
        return m_checked_forms.at(k) == 1;
    }
    bool forms = false;
    if (!m_open.at(k)) {
        forms = forms_at_places(k, value);
    } else if (is_short) {
        for (int later = k + 1; later < m_keys.size() && !forms; ++later) {
            forms = zv_build_text::may_form(value, m_keys.at(later));
        }
    } else {
        // A long value holds no key but where it does; only its ends can overlap one.
        forms = holds_later_key(k, value);
        for (int later = k + 1; later < m_keys.size() && !forms; ++later) {
            const QString& key = m_keys.at(later);
            forms = zv_build_text::may_form(value.left(key.size() - 1), key) ||
                    zv_build_text::may_form(value.right(key.size() - 1), key);
        }
    }
    if (is_short) {
        m_checked[k] = value.toString();
        m_checked_forms[k] = forms ? 1 : 0;
    }
    return forms;
}

bool zv_build_template::holds_later_key(int k, QStringView value) const
{
    if (value.size() <= short_value) {
        for (int later = k + 1; later < m_keys.size(); ++later) {
            const QString& key = m_keys.at(later);
            if (key.size() <= value.size() &&
                std::search(value.begin(), value.end(), key.begin(), key.end()) != value.end()) {
                return true;
            }
        }
        return false;
    }
    // One scan over a long value (a page's data) for all of them; keys that overlap there count too.
    QVector<QPair<int, int>> places;
    return !zv_build_text::key_places(value.toString(), m_keys.mid(k + 1), places) || !places.isEmpty();
}

// A new occurrence of a later key that takes in part of the value lies inside the value, or crosses
// one of its ends (an empty value: the place where it stood), and then holds the two characters that
// meet there side by side.
bool zv_build_template::forms_at_places(int k, QStringView value) const
{
    if (holds_later_key(k, value)) {
        return true;
    }
    const auto side_by_side = [&](ushort first, ushort second) {
        if (first == 0 || second == 0) {
            return false;
        }
        const uint pair = uint(first) << 16 | second;
        const auto found =
            std::lower_bound(m_pairs.begin(), m_pairs.end(), pair,
                             [](const QPair<uint, int>& entry, uint p) { return entry.first < p; });
        return found != m_pairs.end() && found->first == pair && found->second > k;
    };
    for (int n = 0; n < m_places.size(); ++n) {
        if (m_places.at(n).second != k) {
            continue;
        }
        const s_sides& sides = m_sides.at(n);
        if (value.isEmpty() ? side_by_side(sides.left, sides.right)
                            : side_by_side(sides.left, value.front().unicode()) ||
                                  side_by_side(value.back().unicode(), sides.right)) {
            return true;
        }
    }
    return false;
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
        // A copy of its own: replace_in_order fills a shared text from its held templates.
        QString text = m_text;
        text.detach();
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
