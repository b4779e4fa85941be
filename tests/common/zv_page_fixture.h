// What the records pages' tests build their records and page texts from: a tagged item, a numbered
// zvid, the page's description read from the installation's specification source, and the found
// table read back by row.
#pragma once

#include "zv_string.h"

#include <QString>
#include <QStringList>

namespace zv_page_fixture {

inline QString item(const QString& tag, const QString& value)
{
    return "<" + tag + ">" + value + "</" + tag + ">";
}

inline QString zvid(const char* prefix, int number)
{
    return QString::fromLatin1(prefix) + "-" + QString::number(number);
}

#ifdef ZV_SOURCE_DIR
// The page description under key in resources/specification/<file>, with the title its questions end.
inline QString page_spec(const char* file, const char* key)
{
    zv_string source;
    source.load_file(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/") + QString::fromLatin1(file));
    return source.get_string(QString::fromLatin1(key)) +
           "<application_title>Zovira Editor</application_title>";
}
#endif

// The found table's rows, each as its columns' texts joined by "|", in table order. Templates, so that
// tests without the widgets module can include this header.
template <class table_widget>
QStringList found_rows(const table_widget* table, const QList<int>& columns)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column : columns)
            cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
        rows << cells.join('|');
    }
    return rows;
}

} // namespace zv_page_fixture

// The first row of a page's found table whose name column (2) shows the name; -1 when none does.
template <class table_widget>
int zv_found_row(const table_widget* table, const QString& name)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 2) && table->item(row, 2)->text() == name)
            return row;
    return -1;
}
