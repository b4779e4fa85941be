// A request, or a record inside one, read as a structure: its own top-level elements, each key once
// (unless the request lists it as an item key), their values kept opaque. A key written only inside
// another key's value is not that key.
#ifndef STATION_FIELDS_H
#define STATION_FIELDS_H

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class station_fields
{
public:
    // An element nested in itself deeper than this makes the text unsound.
    static constexpr int max_depth = 64;

    station_fields() = default;
    // Reads the text; a text that is not a sequence of well-nested elements, or that holds a key twice
    // that item_keys does not name, reads as no fields at all, with the problem kept.
    explicit station_fields(const QString& text, const QStringList& item_keys = QStringList());

    bool sound() const { return m_problem.isEmpty(); }
    const QString& problem() const { return m_problem; }

    // The value of a top-level key; a dotted key reads each name inside the value before it. Empty when
    // there is none.
    QString get_string(const QString& key) const;
    long long get_int(const QString& key, long long fallback = 0) const;
    bool contains(const QString& key) const;
    // Every value of an item key, in order.
    QStringList items(const QString& key) const;
    // A record-valued key read in turn.
    station_fields fields(const QString& key) const { return station_fields(get_string(key)); }
    const QList<QPair<QString, QString>>& elements() const { return m_elements; }
    // Makes the text unsound for a problem found beyond its own elements.
    void refuse(const QString& problem);
    // The text of the record with the key (dotted: inside the values before it) holding the value, every
    // other element as it was; a key it lacks is added at the end.
    QString with_value(const QString& key, const QString& value) const;

    // The whole text as it came.
    QString m_text;

private:
    QList<QPair<QString, QString>> m_elements;
    QString m_problem;
};

#endif // STATION_FIELDS_H
