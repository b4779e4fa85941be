// The hostile texts that the typed-text tests type and paste into every text-bearing field, and the
// top-level element names of a tagged text (to see that no record gained or lost an element).
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace typed_text_cases {

// Name and text of each case.
inline QList<QPair<QString, QString>> hostile_texts()
{
    QString long_text;
    while (long_text.size() < 10000)
        long_text += QStringLiteral("a<&>b</zvml>");
    long_text.truncate(10000);
    return {{QStringLiteral("closing zvml"), QStringLiteral("See </zvml> and <b>")},
            {QStringLiteral("closing object list"), QStringLiteral(" see </object_list> here")},
            {QStringLiteral("closing name"), QStringLiteral("Box </name> 2")},
            {QStringLiteral("entry separator"), QStringLiteral("x<z6v>y")},
            {QStringLiteral("mark separator"), QStringLiteral("x<q3m>50")},
            {QStringLiteral("markup"), QStringLiteral("<b>x</b>")},
            {QStringLiteral("entity typed"), QStringLiteral("&lt; and &amp;")},
            {QStringLiteral("lone angle"), QStringLiteral("a < b")},
            {QStringLiteral("quotes"), QStringLiteral("\"q\" 'r'")},
            {QStringLiteral("only an angle"), QStringLiteral("<")},
            {QStringLiteral("ten thousand characters"), long_text}};
}

// The names of the elements at the top level of a tagged text, in order. Values in the stored form
// hold no "<", so an element ends at the first closing tag of its name.
inline QStringList element_names(const QString& text)
{
    QStringList names;
    int at = 0;
    while ((at = text.indexOf(QLatin1Char('<'), at)) >= 0) {
        const int end = text.indexOf(QLatin1Char('>'), at);
        if (end < 0)
            break;
        const QString name = text.mid(at + 1, end - at - 1);
        const int close = text.indexOf(QStringLiteral("</") + name + QLatin1Char('>'), end);
        if (name.startsWith(QLatin1Char('/')) || close < 0) {
            names << QStringLiteral("?") + name;
            at = end + 1;
            continue;
        }
        names << name;
        at = close + name.size() + 3;
    }
    return names;
}

} // namespace typed_text_cases
