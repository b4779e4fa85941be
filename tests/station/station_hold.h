// Requests the stand-in holds back until a number of them have come, then carries out in one turn, as
// a busy station serves requests that reach it together: control `hold <command> <count>`. Owned by
// the station_server.
#ifndef STATION_HOLD_H
#define STATION_HOLD_H

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

class station_hold
{
public:
    // From now on the next count requests of the command are held; count 0 lets go of none and holds
    // no more.
    void start(const QString& command, int count);
    // Whether the request is held (its command is the one held and more are awaited).
    bool take(const QString& command, QTcpSocket* socket, const QByteArray& request);
    // The held requests once all have come, in the order they came; empty before.
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> release();
    // Set while the released requests are carried out: they are not held again.
    bool m_releasing = false;

private:
    QString m_command;
    int m_count = 0;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> m_held;
};

#endif // STATION_HOLD_H
