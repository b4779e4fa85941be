// The frame of local messages between the client and the build program: an enciphered body between
// "<zv_message>" and "</zv_message><zvend>", and the fields of a body. Named once here, for both programs.
#ifndef ZV_LOCAL_MESSAGE_H
#define ZV_LOCAL_MESSAGE_H

#include "zv_string.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace zv_local_message {

inline const QString end_marker = QStringLiteral("<zvend>");
inline const QString frame_tag = QStringLiteral("zv_message");

// What stands before and after the enciphered body.
inline QByteArray frame_head()
{
    return QByteArrayLiteral("<zv_message>");
}
inline QByteArray frame_tail()
{
    return QByteArrayLiteral("</zv_message><zvend>");
}

// The frame around an already enciphered body.
inline QByteArray frame(const QByteArray& cipher_text)
{
    return frame_head() + cipher_text + frame_tail();
}

// plain where no part holds what marks it, or else the first of made(1), made(2), ... that none holds.
template <typename Mark, typename Made>
QString first_unheld(const QStringList& parts, const QString& plain, Mark mark, Made made)
{
    const auto held = [&parts, &mark](const QString& candidate) {
        const QString text = mark(candidate);
        return std::any_of(parts.cbegin(), parts.cend(),
                           [&text](const QString& part) { return part.contains(text); });
    };
    if (!held(plain)) {
        return plain;
    }
    for (int n = 1;; ++n) {
        const QString candidate = made(n);
        if (!held(candidate)) {
            return candidate;
        }
    }
}

// A field is "<name>value</name>". A value that holds its own closing tag (a screen file, a record or
// a style file from outside) goes under its name with a marker, " zvm" and the first number whose
// closing tag none of its parts holds ("<name zvm1>value</name zvm1>"), so that it arrives whole; every
// other field is written as it always was. A closing tag has one "<", so it never spans two parts.
inline QString field_tag(const QString& name, const QStringList& value_parts)
{
    return first_unheld(
        value_parts, name, [](const QString& tag) { return QLatin1String("</") + tag + QLatin1Char('>'); },
        [&name](int n) { return name + QLatin1String(" zvm") + QString::number(n); });
}

inline void append_field(QString& body, const QString& name, const QString& value)
{
    const QString tag = field_tag(name, QStringList{value});
    body += QLatin1Char('<') + tag + QLatin1Char('>');
    body += value;
    body += QLatin1String("</") + tag + QLatin1Char('>');
}

// The field a tag stands for: its name without the marker.
inline QString field_name(const QString& tag)
{
    const int marker = tag.indexOf(QLatin1Char(' '));
    return marker < 0 ? tag : tag.left(marker);
}

// The body's own elements, in order from position on: take(name, value) for each while it returns
// true. A field's value may hold an element named like a later field (a screen file, a record, a style
// file, the specification), which is never taken for that field.
template <typename F>
void walk_fields(const zv_string& body, long long position, F take)
{
    while (position < body.m_text.size()) {
        const long long from = position;
        QString tag;
        QString value = body.get_string_part_tag(position, tag);
        if (position <= from || !take(field_name(tag), std::move(value))) {
            return;
        }
    }
}

// Each field's first.
inline QHash<QString, QString> top_level_fields(const zv_string& body)
{
    QHash<QString, QString> fields;
    walk_fields(body, 0, [&fields](const QString& name, QString value) {
        if (!fields.contains(name)) {
            fields.insert(name, std::move(value));
        }
        return true;
    });
    return fields;
}

// The first field of the name from position on.
inline QString top_level_field(const zv_string& body, const QString& name, long long position = 0)
{
    QString found;
    walk_fields(body, position, [&](const QString& field, QString value) {
        if (field != name) {
            return true;
        }
        found = std::move(value);
        return false;
    });
    return found;
}

// The screens' files of a start message, an answer and a version file stand one after another with a
// separator. It is "zvv66qk" as it always was, unless a file holds that (an author can type it); then it
// is "zvv66qk", the first number whose separator no file holds, and "q", and the list begins with it, so
// that each file arrives whole. The separator holds no "<" and no second "z", so it never spans a file's
// end and the next separator.
inline const QString plain_screen_separator = QStringLiteral("zvv66qk");

inline QString screen_separator(const QStringList& files)
{
    return first_unheld(
        files, plain_screen_separator, [](const QString& separator) { return separator; },
        [](int n) { return plain_screen_separator + QString::number(n) + QLatin1Char('q'); });
}

// What a list with the separator begins with: nothing for the plain one.
inline QString screen_list_head(const QString& separator)
{
    return separator == plain_screen_separator ? QString() : separator;
}

// The files, the separator after each (the editor's form).
inline QString screen_list_each_ended(const QStringList& files)
{
    const QString separator = screen_separator(files);
    QString list = screen_list_head(separator);
    for (const QString& file : files) {
        list += file + separator;
    }
    return list;
}

// The files, the separator between them (the build program's form).
inline QString screen_list_joined(const QStringList& files)
{
    const QString separator = screen_separator(files);
    return screen_list_head(separator) + files.join(separator);
}

// The files of a list in either form; empty ones are left out.
inline QStringList split_screens(const QString& list)
{
    QString separator = plain_screen_separator;
    if (list.startsWith(plain_screen_separator)) {
        int end = plain_screen_separator.size();
        while (end < list.size() && list.at(end).isDigit() && list.at(end).unicode() < 128) {
            ++end;
        }
        if (end > plain_screen_separator.size() && end < list.size() && list.at(end) == QLatin1Char('q')) {
            separator = list.left(end + 1);
        }
    }
    return list.split(separator, Qt::SkipEmptyParts, Qt::CaseSensitive);
}

} // namespace zv_local_message

#endif // ZV_LOCAL_MESSAGE_H
