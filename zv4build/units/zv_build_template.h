// A template of the build program with the placeholders filled into it, in their order: read once into
// its literal pieces and the places of the placeholders, then filled again and again. Held by the run.
#ifndef ZV_BUILD_TEMPLATE_H
#define ZV_BUILD_TEMPLATE_H

#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

#include <initializer_list>

class zv_build_template
{
public:
    zv_build_template() = default;
    zv_build_template(const QString& text, const QStringList& keys);

    // Whether this template was read from this very text (the same shared text, unchanged since).
    bool read_from(const QString& text) const;
    // Appends the text that replacing each key in turn by its value gives (one value per key, in the
    // keys' order), as zv_build_text::replace_in_order gives it.
    void fill_into(QString& out, const QStringView* values, int count) const;
    void fill_into(QString& out, std::initializer_list<QStringView> values) const;

private:
    // Whether the value of key k, put in, may form an occurrence of a later key; then the keys are
    // replaced in turn.
    bool may_form_later(int k, QStringView value) const;
    bool forms_at_places(int k, QStringView value) const;
    // Whether a key after k lies wholly inside value.
    bool holds_later_key(int k, QStringView value) const;

    // The characters beside one place of a key as they stand when its key is replaced: 0 at an end of
    // the text; open where another place of the same or an earlier key touches it (its value is there).
    struct s_sides
    {
        ushort left = 0;
        ushort right = 0;
        bool open = false;
    };

    bool m_read = false;
    QString m_text;
    QStringList m_keys;
    // Two keys overlap somewhere in the text: every fill replaces the keys in turn.
    bool m_in_turn = false;
    // Each place of a key in the text as (position, key index), in order.
    QVector<QPair<int, int>> m_places;
    QVector<bool> m_occurs;
    // Per place, in the order of m_places.
    QVector<s_sides> m_sides;
    // Per key: whether a place of it is open.
    QVector<bool> m_open;
    // Every two characters that stand side by side in a key (first << 16 | second, sorted), with the
    // last key that holds them.
    QVector<QPair<uint, int>> m_pairs;
    // The characters of the keys: a value with none of them cannot form one.
    quint64 m_key_chars[4] = {0, 0, 0, 0};
    // For each key, the last value looked at and whether it may form a later key (-1: none yet). The
    // style's values come again and again.
    mutable QVector<QString> m_checked;
    mutable QVector<int> m_checked_forms;
};

#endif // ZV_BUILD_TEMPLATE_H
