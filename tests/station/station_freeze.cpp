/*
 * One single-shot timer is the frozen state: while it runs, keep() queues what would be sent, and
 * when it ends the whole queue goes to the callback. arm() either starts it at once or remembers a
 * command for request() to start it on.
 */
#include "station_freeze.h"

#include "station_server.h"

#include <utility>

station_freeze::station_freeze(std::function<void(const QList<kept_write>&)> thawed)
    : m_thawed(std::move(thawed))
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { thaw(); });
}

void station_freeze::arm(int ms, const QString& command)
{
    // Each new order replaces a command still waiting for its request.
    m_command.clear();
    m_ms = 0;
    if (ms <= 0) {
        if (frozen()) {
            m_timer.stop();
            thaw();
        }
        return;
    }
    if (command.isEmpty()) {
        start(ms);
        return;
    }
    m_command = command;
    m_ms = ms;
}

void station_freeze::request(const QString& command)
{
    if (m_ms <= 0 || command != m_command)
        return;
    // Cleared before the start, so one order freezes once.
    const int ms = std::exchange(m_ms, 0);
    m_command.clear();
    start(ms);
}

void station_freeze::start(int ms)
{
    // A freeze that starts while one lasts ends at the later time.
    if (!frozen() || m_timer.remainingTime() < ms)
        m_timer.start(ms);
}

bool station_freeze::keep(QTcpSocket* socket, const QByteArray& bytes, const QString& mode, bool reply)
{
    if (!frozen())
        return false;
    m_kept.append({socket, bytes, mode, reply});
    return true;
}

void station_freeze::thaw()
{
    // The timer is no longer active here and the queue is already empty, so what the callback
    // sends is not kept again.
    m_thawed(std::exchange(m_kept, {}));
}

namespace {

// freeze <ms> [command]
QString freeze(station_server& server, const QStringList& words, bool& ok)
{
    bool number = false;
    const int ms = words.value(1).toInt(&number);
    // The control word itself counts, so two or three words; ten minutes is the longest freeze.
    ok = (words.size() == 2 || (words.size() == 3 && !words.at(2).isEmpty())) && number && ms >= 0 &&
         ms <= 10 * 60 * 1000;
    if (!ok)
        return QStringLiteral("freeze <ms> [command]");
    server.freeze().arm(ms, words.value(2));
    return {};
}

const station_controls freeze_controls({{"freeze", freeze}});

} // namespace
