/*
 * take() collects requests of one command and release() hands them over in a single list when the
 * count is reached. The caller sets m_releasing around carrying them out.
 */
#include "station_hold.h"

#include "station_server.h"

#include <utility>

void station_hold::start(const QString& command, int count)
{
    m_command = command;
    m_count = qMax(0, count);
    m_held.clear();
}

bool station_hold::take(const QString& command, QTcpSocket* socket, const QByteArray& request)
{
    if (m_releasing || m_count == 0 || command != m_command)
        return false;
    m_held.append({socket, request});
    return true;
}

QList<QPair<QPointer<QTcpSocket>, QByteArray>> station_hold::release()
{
    if (m_count == 0 || m_held.size() < m_count)
        return {};
    // Zero ends the hold, so later requests of the command pass through until start() is called
    // again.
    m_count = 0;
    return std::exchange(m_held, {});
}

namespace {

// hold <command> <count>
QString hold(station_server& server, const QStringList& words, bool& ok)
{
    bool number = false;
    const int count = words.value(2).toInt(&number);
    // The control word, the command and the count make three words.
    ok = words.size() == 3 && !words.at(1).isEmpty() && number && count >= 0 && count <= 100;
    if (!ok)
        return QStringLiteral("hold <command> <count>");
    server.hold().start(words.at(1), count);
    return {};
}

const station_controls hold_controls({{"hold", hold}});

} // namespace
