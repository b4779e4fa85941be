#include "station_control.h"

#include "station_server.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

station_control::station_control(station_server* server, QObject* parent)
    : QObject(parent), m_server(server),
      m_notifier(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &station_control::read_input);
    connect(m_server, &station_server::event, this,
            [](const QString& line) { write_line("event " + line.toUtf8()); });
}

void station_control::write_line(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void station_control::read_input()
{
    char chunk[65536];
    const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (count <= 0) {
        m_notifier->setEnabled(false);
        QCoreApplication::quit();
        return;
    }
    m_pending.append(chunk, int(count));
    int end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        run(line.trimmed());
    }
    if (m_pending.size() > line_cap) {
        m_pending.clear();
        write_line("error control%20line%20too%20long");
    }
}

void station_control::run(const QByteArray& line)
{
    if (line.isEmpty())
        return;
    QStringList words;
    for (const QByteArray& word : line.split(' '))
        if (!word.isEmpty())
            words << QUrl::fromPercentEncoding(word);
    if (words.value(0) == "quit") {
        write_line("ok");
        QCoreApplication::quit();
        return;
    }
    bool ok = false;
    const QString result = m_server->control(words, ok);
    write_line((ok ? "ok " : "error ") + QUrl::toPercentEncoding(result));
}
