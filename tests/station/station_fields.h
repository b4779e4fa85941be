// A request, or a record inside one, read as a structure: its own top-level elements, each key once
// (unless the request lists it as an item key), their values kept opaque. A key written only inside
// another key's value is not that key.
#ifndef STATION_FIELDS_H
#define STATION_FIELDS_H

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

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

    // The value of a top-level key; a dotted key reads each name inside the value before it, each value
    // read once however many keys go through it. Empty when there is none.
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
    // The text with each key (dotted: inside the values before it) set to its value in turn, as
    // zv_string::set would leave it, every byte between the elements kept; the text and each value on
    // the way read once, however many keys the pairs hold. A text that is not sound is set key by key.
    static QString with_values(const QString& text, const QList<QPair<QString, QString>>& pairs);

    // The whole text as it came.
    QString m_text;

private:
    const station_fields& nested(int element) const;

    QList<QPair<QString, QString>> m_elements;
    QList<QPair<int, int>> m_spans; // where each element's value begins and ends in m_text
    QHash<QString, int> m_first;    // the first element of each name
    QString m_problem;
    // Values read as records of their own, by element, for dotted keys.
    mutable QHash<int, std::shared_ptr<const station_fields>> m_nested;
};

#endif // STATION_FIELDS_H
