// The whole stand-in silent for a time, as a station busy with one long request answers nobody:
// control `freeze <ms> [command]`. While frozen, nothing new is read and every reply and push waits;
// the request that started the freeze is carried out all the same. At the thaw the waiting bytes go
// out in the order they were made, then the requests that came meanwhile are read. Owned by the
// station_server.
#ifndef STATION_FREEZE_H
#define STATION_FREEZE_H

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

class station_freeze
{
public:
    struct kept_write
    {
        QPointer<QTcpSocket> socket;
        QByteArray bytes;
        QString mode;       // the misbehaviour of a reply; empty for a push
        bool reply = false; // a reply is delivered, a push written in turn
    };

    // thawed() is called once a freeze has ended, with what it kept.
    explicit station_freeze(std::function<void(const QList<kept_write>&)> thawed);

    // A freeze of ms, from now or, when command is given, from the next request of that word on (that
    // request carried out within it). 0 ends a freeze at once and arms none.
    void arm(int ms, const QString& command);
    // Called as a request of the command is about to be carried out: starts an armed freeze.
    void request(const QString& command);
    bool frozen() const { return m_timer.isActive(); }
    // Keeps what a connection is sent while frozen; false (nothing kept) when not frozen.
    bool keep(QTcpSocket* socket, const QByteArray& bytes, const QString& mode, bool reply);

private:
    void start(int ms);
    void thaw();

    std::function<void(const QList<kept_write>&)> m_thawed;
    QString m_command;
    int m_ms = 0;
    QList<kept_write> m_kept;
    QTimer m_timer;
};

#endif // STATION_FREEZE_H
