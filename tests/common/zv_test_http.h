// One HTTP exchange with a loopback server of the program under test, the way a browser makes it: the
// event loop turns while the reply comes, so the server may be the test's own process.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QString>
#include <QTcpSocket>
#include <QtTest>

struct s_reply
{
    QByteArray head;
    QByteArray body;
    bool complete = false;
};

// Connects the socket to the loopback port and writes the request; false when it cannot connect.
inline bool send_request(QTcpSocket& socket, quint16 port, const QByteArray& request)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return false;
    socket.write(request);
    return true;
}

// One HTTP exchange on a fresh loopback connection, read until its Content-Length is in.
inline s_reply http(quint16 port, const QByteArray& request, int wait_ms = 60000)
{
    QTcpSocket socket;
    s_reply reply;
    if (!send_request(socket, port, request))
        return reply;
    QByteArray bytes;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < wait_ms) {
        QTest::qWait(5);
        bytes += socket.readAll();
        const int end = bytes.indexOf("\r\n\r\n");
        if (end < 0)
            continue;
        reply.head = bytes.left(end);
        const int at = reply.head.indexOf("Content-Length: ");
        const int length = reply.head.mid(at + 16, reply.head.indexOf("\r\n", at) - at - 16).toInt();
        if (bytes.size() >= end + 4 + length) {
            reply.body = bytes.mid(end + 4, length);
            reply.complete = true;
            break;
        }
    }
    return reply;
}

inline QByteArray get(const QString& path, const QByteArray& cookie = QByteArray())
{
    return "GET " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           (cookie.isEmpty() ? QByteArray() : "Cookie: a=b; " + cookie + "\r\n") + "\r\n";
}
