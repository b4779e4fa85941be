// A template of the build program with the placeholders filled into it, in their order: read once into
// the places of its placeholders, then filled again and again. Held by the run.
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
    // Appends the text with each key replaced by its value (one value per key, in the keys' order), as
    // zv_build_text::fill_in_turn gives it: a value goes in as it is, unless its bit in template_values
    // is set, when the keys after its own are filled into it.
    void fill_into(QString& out, const QStringView* values, int count, quint64 template_values = 0) const;
    void fill_into(QString& out, std::initializer_list<QStringView> values) const;

private:
    void fill_parts_into(QString& out, const QStringView* values, int count, quint64 template_values) const;

    bool m_read = false;
    QString m_text;
    QStringList m_keys;
    // Two keys overlap somewhere in the text: every fill replaces the keys in turn.
    bool m_in_turn = false;
    // Each place of a key in the text as (position, key index), in order.
    QVector<QPair<int, int>> m_places;
    // The text as the keys replaced in turn leave it: pieces of the text (key -1) and the places of
    // values, in order; for a fill whose keys overlap or whose values hold keys, read at the first one.
    struct s_part
    {
        int from;
        int size;
        int key;
    };
    mutable QVector<s_part> m_parts;
    mutable bool m_parts_read = false;
    const QVector<s_part>& parts() const;
};

#endif // ZV_BUILD_TEMPLATE_H
