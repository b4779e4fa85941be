// The changes of the table crash tests: change n stores, replaces or deletes one of a few hundred
// records, always the same for the same n, so that a test knows what every acknowledged change did.
// Changes 40 to 51 only replace records that are there, each in its row, so that a checkpoint of them
// alone (the crash sweep's second) moves no record.
#ifndef ZV_TABLE_WORKLOAD_H
#define ZV_TABLE_WORKLOAD_H

#include "zv_string.h"
#include "zv_table.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <random>

namespace zv_table_workload {

const int k_records = 300;
const qint64 k_first_in_place = 40;
const qint64 k_end_in_place = 52;

struct s_change
{
    QString zvid;
    // Empty for a deletion.
    QString record;
};

inline QMap<QString, QString> expected(qint64 count);

inline s_change change(qint64 n)
{
    std::mt19937 random(static_cast<unsigned>(n * 2654435761U + 17));
    s_change result;
    result.zvid = QStringLiteral("k-") + QString::number(random() % k_records);
    const bool in_place = n >= k_first_in_place && n < k_end_in_place;
    if (in_place) {
        // The records there are those of the changes before the range.
        static const QStringList present = expected(k_first_in_place).keys();
        result.zvid = present.at(int(random() % unsigned(present.size())));
    }
    if (in_place || random() % 4 != 0) {
        // Records of different lengths, so that lines move within their blocks.
        result.record = QStringLiteral("<zvid>") + result.zvid + QStringLiteral("</zvid><change>") +
                        QString::number(n) + QStringLiteral("</change><text>") +
                        QString(int(random() % 900), QLatin1Char('a' + char(n % 26))) +
                        QStringLiteral("</text>");
    }
    return result;
}

inline void apply(zv_table& table, qint64 n)
{
    const s_change c = change(n);
    if (c.record.isEmpty()) {
        table.delete_record(c.zvid);
    } else {
        table.amend_record(c.record);
    }
}

// What the table holds after changes 0 to count - 1: zvid to record.
inline QMap<QString, QString> expected(qint64 count)
{
    QMap<QString, QString> records;
    for (qint64 n = 0; n < count; ++n) {
        const s_change c = change(n);
        if (c.record.isEmpty()) {
            records.remove(c.zvid);
        } else {
            records.insert(c.zvid, c.record);
        }
    }
    return records;
}

// Every record of a table by zvid, read row by row; each must also be found by its zvid.
inline QMap<QString, QString> contents(zv_table& table)
{
    QMap<QString, QString> records;
    for (qint64 row = 0; row < table.m_row_count; ++row) {
        const QString text = table.get_record_at(row);
        if (text.isEmpty()) {
            continue;
        }
        const QString zvid = zv_string(text).get_string(QStringLiteral("zvid"));
        if (records.contains(zvid) || table.find_row_number(zvid) != row) {
            records.insert(QStringLiteral("broken index at row ") + QString::number(row), text);
        }
        records.insert(zvid, text);
    }
    return records;
}

inline QString describe(const QMap<QString, QString>& actual, const QMap<QString, QString>& expected)
{
    QStringList differences;
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        if (actual.value(it.key()) != it.value()) {
            differences << it.key() + QStringLiteral(" differs or is missing");
        }
    }
    for (auto it = actual.constBegin(); it != actual.constEnd(); ++it) {
        if (!expected.contains(it.key())) {
            differences << it.key() + QStringLiteral(" should not be there");
        }
    }
    return differences.mid(0, 5).join(QStringLiteral("; "));
}

} // namespace zv_table_workload

#endif // ZV_TABLE_WORKLOAD_H
