// What the tests that run real connections against the stand-in station share: the fixtures'
// identifiers, a log-on that waits for the download, and a plain-mode
// session of the test's own.
#pragma once

#include "zv_connect.h"
#include "zv_page_fixture.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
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

// A session in the client's plain mode on a socket of its own, speaking to the station as any client
// could, forged or not: requests go as tagged text, and the replies and the pushes that reach the
// session come back as tagged text, kept apart (a reply follows an HTTP head, a push does not).
class zv_plain_session
{
public:
    bool open(const QString& address, quint16 port)
    {
        m_socket.connectToHost(address, port);
        return m_socket.waitForConnected(5000);
    }

    // Logs on; the reply's command word ("log_on_successful" or a refusal). extra goes into the request.
    QString log_on(const QString& username, const QString& password, const QString& extra = QString())
    {
        m_log_on = request("<cmd>database_log_on</cmd><username>" + username + "</username><password>" +
                           password + "</password><host>127.0.0.1</host>" + extra);
        const QString cmd = zv_string(m_log_on).get_string("cmd");
        if (cmd == "log_on_successful")
            m_session = zv_string(m_log_on).get_string("session_id");
        return cmd;
    }

    // Sends the request and waits for its reply of count frames; the frames joined (empty on time-out).
    QString request(const QString& text, int count = 1, int timeout_ms = 60000)
    {
        m_replies.clear();
        m_due = -count;
        m_socket.write("POST /zv_station.zv HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Zovira-Editor-4.0 "
                       "<agent_type>zv_editor</agent_type><platform>1</platform>\r\nSession: <session_id>" +
                       m_session.toUtf8() + "</session_id>\r\nConnection: keep-alive\r\n\r\n<zv_msg>" +
                       text.toUtf8() + "</zv_msg><zvend><zvend>");
        m_socket.flush();
        QElapsedTimer clock;
        clock.start();
        while (m_replies.size() < count && clock.elapsed() < timeout_ms &&
               m_socket.state() == QAbstractSocket::ConnectedState) {
            if (m_socket.bytesAvailable() == 0)
                m_socket.waitForReadyRead(20);
            read();
        }
        m_due = 0;
        return m_replies.join(QString());
    }

    // A round trip behind everything the station sent before: the pushes of an earlier request are in.
    bool settle()
    {
        return zv_string(request("<cmd>stay_alive</cmd>")).get_string("cmd") == "stay_alive_acknowleged";
    }

    // The pushes received since the last call.
    QStringList take_pushes()
    {
        read();
        const QStringList pushes = m_pushes;
        m_pushes.clear();
        return pushes;
    }

    // Every frame that this session ever received, replies and pushes.
    const QStringList& received() const { return m_received; }
    const QString& log_on_reply() const { return m_log_on; }
    bool is_open() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

private:
    void read()
    {
        m_buffer += m_socket.readAll();
        for (;;) {
            if (m_buffer.startsWith("HTTP/")) {
                const int head = m_buffer.indexOf("\r\n\r\n");
                if (head < 0)
                    return;
                m_buffer.remove(0, head + 4);
                if (m_due < 0)
                    m_due = -m_due;
                continue;
            }
            const int end = m_buffer.indexOf("<zv_ed_end>");
            if (end < 0)
                return;
            QString frame = QString::fromUtf8(m_buffer.left(end));
            m_buffer.remove(0, end + 11);
            if (frame.startsWith("<zv_msg>") && frame.endsWith("</zv_msg>"))
                frame = frame.mid(8, frame.size() - 17);
            m_received << frame;
            if (m_due > 0) {
                m_replies << frame;
                --m_due;
            } else {
                m_pushes << frame;
            }
        }
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
    QString m_session;
    QString m_log_on;
    QStringList m_replies;
    QStringList m_pushes;
    QStringList m_received;
    int m_due = 0; // reply frames still expected; negative until the reply's head arrived
};
