// Shared set-up of the connection tests: a private home and data folder, the program folder as the
// working folder (the cipher and the personal-database seed are found from there), the
// connection's texts and connection records.
#pragma once

#include "../common/zv_test_home.h"
#include "zv_connect.h"
#include "zv_string.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class connect_fixture
{
public:
    connect_fixture()
    {
        zv_test_point_home(m_home.path(), "share");
        QDir().mkpath(m_home.path() + "/share");
        QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
        m_data_folder = m_home.path() + "/data/";
        QDir().mkpath(m_data_folder);
    }

    static QString texts()
    {
        static const QString all = []() {
            zv_string file;
            file.load_file(QStringLiteral(ZV_SOURCE_DIR) + "/resources/specification/connection.txt");
            return file.get_string("connection_strings");
        }();
        return all;
    }

    static QString text(const QString& key) { return zv_string(texts()).get_string(key); }

    static QString record(const QString& address, quint16 port, const QString& extra = QString())
    {
        return "<connection_id>c1</connection_id><connection_name>Test station</connection_name><address>" +
               address + "</address><port>" + QString::number(port) +
               "</port><username>ann</username><password>secret</password>" + extra;
    }

    // A station connection whose live-address text is kept as the main window keeps it.
    std::unique_ptr<zv_connect> station(const QString& record_text, quint16 number = 1,
                                        const QString& texts_text = texts())
    {
        auto connection =
            std::make_unique<zv_connect>(nullptr, record_text, number, m_data_folder, texts_text);
        zv_connect* raw = connection.get();
        m_all << raw;
        QObject::connect(raw, &zv_connect::update_live_connections, raw, [this](bool live, QString address) {
            QStringList list = m_live.split(' ', Qt::SkipEmptyParts);
            if (live)
                list << address;
            else
                list.removeAll(address);
            m_live = list.join(' ');
            for (zv_connect* each : qAsConst(m_all))
                each->m_live_addresses = m_live;
        });
        QObject::connect(raw, &QObject::destroyed, [this, raw]() { m_all.removeAll(raw); });
        return connection;
    }

    // Logs on and waits for the last exchange of a log-on, the station's status information.
    static void log_on(zv_connect& connection, int wait = 10000)
    {
        connection.m_server_status.station_status.clear();
        connection.change_state(cs_connected);
        QTRY_COMPARE_WITH_TIMEOUT(connection.m_state, cs_connected, wait);
        QTRY_VERIFY_WITH_TIMEOUT(!connection.m_server_status.station_status.isEmpty(), wait);
    }

    QTemporaryDir m_home;
    QString m_data_folder;
    QString m_live;
    QList<zv_connect*> m_all;
};
