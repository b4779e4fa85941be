#pragma once

#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>

#include <algorithm>
#include <utility>

// A port of 127.0.0.1 that nothing listens on now, for a program a test starts to listen on later,
// or to find closed. It lies outside the kernel's range of ephemeral ports: the kernel hands ports of
// that range to every listen on port 0 and every outgoing connection of the tests running beside
// this one, so that a port taken from it and let go may soon be another test's station or host, and
// this test's program would then meet that test's (a starting editor's probe arriving at a stand-in
// update host, for one).
inline quint16 zv_test_free_port()
{
    int low = 32768;
    int high = 60999;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> bounds = range.readAll().simplified().split(' ');
        bool low_ok = false;
        bool high_ok = false;
        const int read_low = bounds.value(0).toInt(&low_ok);
        const int read_high = bounds.value(1).toInt(&high_ok);
        if (low_ok && high_ok && read_low <= read_high) {
            low = read_low;
            high = read_high;
        }
    }
    // Ports from 10000 below the range, or above it, chosen at random so that tests beside each other
    // seldom pick the same one; each is checked free at the moment it is picked.
    constexpr int first = 10000;
    const int below = std::max(0, low - first);
    const int above = std::max(0, 65535 - high);
    for (int attempt = 0; below + above > 0 && attempt < 200; ++attempt) {
        const int pick = int(QRandomGenerator::global()->bounded(below + above));
        const auto port = quint16(pick < below ? first + pick : high + 1 + pick - below);
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Two different free ports, for a window's local server and its preview.
inline std::pair<quint16, quint16> zv_test_free_port_pair()
{
    const quint16 first = zv_test_free_port();
    quint16 second = zv_test_free_port();
    while (second == first)
        second = zv_test_free_port();
    return {first, second};
}
