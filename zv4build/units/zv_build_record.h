// A record that a build run reads many times and never changes: a screen's file or one object. Its
// tags are indexed in one pass on the first look-up, and every look-up then gives exactly what
// zv_string's linear search gives (the first opening tag of the name anywhere in the range, nested
// ones included, and the first closing tag after it).
#ifndef ZV_BUILD_RECORD_H
#define ZV_BUILD_RECORD_H

#include "zv_string.h"

#include <QStringList>
#include <QStringRef>
#include <QStringView>

#include <vector>

class zv_build_record : public zv_string
{
public:
    zv_build_record() = default;
    explicit zv_build_record(QString text);

    // As zv_string's, from the index.
    QString get_string(const QString& key) const;
    QByteArray get_bytes(const QString& key) const;
    QStringList get_clean_list(const QString& key, const QString& separator) const;
    long long get_int(const QString& key, long long default_value) const;
    long long get_int(const QString& key) const;
    double get_double(const QString& key, double default_value) const;
    double get_double(const QString& key) const;

private:
    // An opening or closing tag "<name>" (name without "<" or ">"), at its "<".
    struct s_tag
    {
        int position;
        int length;
        uint hash;
        // The next tag of the same bucket, later in the text; -1 for none.
        int next;
    };
    // The value range [begin, end) of the first element of name within [begin, end); false for none.
    bool find(QStringView name, int& begin, int& end) const;
    // The first tag "<" + prefix + name + ">" (prefix "/" or nothing) that lies within [from, end);
    // hash is that of prefix + name.
    const s_tag* first_tag(uint hash, QStringView prefix, QStringView name, int from, int end) const;
    void index() const;
    // The value of key in the indexed text (null where the record holds none), found in one walk over
    // the key; false for a key that names no indexed tag.
    bool indexed_value(const QString& key, QStringRef& value) const;

    // The text the index was made from: a change to m_text detaches it from this copy, and the index
    // is then made again.
    mutable QString m_indexed_text;
    mutable bool m_indexed = false;
    // Every tag of the text in the order of their places, and the first of each bucket of their names'
    // hashes (a power of two of them; -1 for an empty one).
    mutable std::vector<s_tag> m_tags;
    mutable std::vector<int> m_buckets;
};

#endif // ZV_BUILD_RECORD_H
