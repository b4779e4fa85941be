// What the tests that run real connections against the stand-in station share: the fixtures'
// identifiers, a log-on that waits for the download, and a found table's row by name.
#pragma once

#include "zv_connect.h"

#include <QElapsedTimer>
#include <QString>
#include <QtTest>

// The identifier the stand-in gives fixture record number of a table's prefix.
inline QString zv_fixture_zvid(const char* prefix, int number)
{
    return QString::fromLatin1(prefix) + "-00000000-0000-4000-8000-" +
           QString::number(number).rightJustified(12, '0');
}

// Logs on and waits until the download after the log-on has ended with the station's status.
inline bool zv_log_on_and_wait(zv_connect& connection, int wait_ms = 60000)
{
    connection.m_server_status.station_status.clear();
    connection.change_state(cs_connected);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < wait_ms) {
        if (connection.m_state == cs_connected && !connection.m_display.downloading &&
            !connection.m_server_status.station_status.isEmpty())
            return true;
        if (connection.m_state == cs_disconnected)
            return false;
        QTest::qWait(5);
    }
    return false;
}

// The first row of a page's found table whose name column (2) shows the name; -1 when none does.
// A template so that connection tests without the widgets module can include this header.
template <class table_widget>
int zv_found_row(const table_widget* table, const QString& name)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 2) && table->item(row, 2)->text() == name)
            return row;
    return -1;
}
