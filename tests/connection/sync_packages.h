// Download packages and their chunks as a station builds them, for the connection's tests: table
// blocks, sync positions, the settings record and sync items.
#pragma once

#include "zv_connect_protocol.h"

#include <QString>
#include <QStringList>

// Builds nested text from the inside out: rows or items go into a chunk, chunks may be
// concatenated, and the whole is compressed and encoded once as a package. Arguments are inserted
// without escaping, so they must already be valid markup.
inline QString package(const QString& text)
{
    // Base64 output is pure ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(qCompress(text.toUtf8(), 1).toBase64());
}

inline QString block_chunk(const QString& table, int number, const QStringList& rows)
{
    // The separator stands only between rows: one row has none, and an empty list leaves
    // table_data empty.
    return "<zv_chunk><transfer>table</transfer><table_type>" + table + "</table_type><t_num>" +
           QString::number(number) + "</t_num><table_data>" + rows.join(zv_protocol::row_separator) +
           "</table_data></zv_chunk>";
}

inline QString position_chunk(const QString& table, const QString& db, qint64 max)
{
    return "<zv_chunk><transfer>table</transfer><table_type>" + table +
           "</table_type><t_num>-20</t_num><sync_position><sync_log><db_name>" + db +
           "</db_name><table_name>" + table + "</table_name><max>" + QString::number(max) +
           "</max><min>0</min></sync_log></sync_position>"
           "</zv_chunk>";
}

inline QString settings_chunk(const QString& extra = QString())
{
    return "<zv_chunk><transfer>table</transfer><table_type>settings</table_type><t_num>-30</"
           "t_num><table_data>"
           "<db_name>db1</db_name><service_name>Service one</service_name><padding>" +
           QString(220, 'p') + "</padding>" + extra + "</table_data></zv_chunk>";
}

// Tags are passed as markup, such as <tag>create</tag>; a deletion passes empty data.
inline QString item(const QString& zvid, qint64 log_num, const QString& tags, const QString& data)
{
    return "<zv_sync_data><zvid>" + zvid + "</zvid><log_num>" + QString::number(log_num) +
           "</log_num><tags_changed>" + tags + "</tags_changed><data_changed>" + data +
           "</data_changed></zv_sync_data>";
}

inline QString sync_chunk(const QString& table, const QString& items, const QString& db = "db1")
{
    // The default db1 matches the db_name in settings_chunk.
    return "<zv_chunk><transfer>sync</transfer><zv_db_name>" + db + "</zv_db_name><sync_type>" + table +
           "</sync_type>" + items + "</zv_chunk>";
}

inline QString user_row(int n)
{
    // For n = 11 this gives zvid u-11 and username user11; an item carrying this row should use
    // the same zvid.
    return "<zvid>u-" + QString::number(n) + "</zvid><username>user" + QString::number(n) +
           "</username><status>1</status><first_name>First</first_name>";
}
