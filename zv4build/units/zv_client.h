// The build program's end of the local link to the editor: one socket, opened by the first send, one
// message held back while it connects, every received chunk handed on unparsed. Owned by zv_main_app.
#ifndef ZV_BUILD_CLIENT_H
#define ZV_BUILD_CLIENT_H

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;

class zv_client : public QObject
{
    Q_OBJECT

public:
    QTcpSocket* m_socket;
    QString m_pending_msg;
    QString m_host;
    quint16 m_port = 2000;

    explicit zv_client(QObject* parent);

    // An empty host means 127.0.0.1.
    void send(QString host, quint16 port, QString msg);
    void send(QString msg);
    // The same for a message that is already bytes (a framed message is ASCII): a large result is
    // written without a text copy of it when the link is up.
    void send(const QByteArray& msg);
    // True when the link to the editor is up, so that a long message can go out in parts.
    bool is_linked() const;
    // One part of a message, handed to the system at once when it takes it. While more than about a
    // megabyte waits for the editor to read, the call waits for it (at most 10 s at a time).
    void send_part(const QByteArray& part);

signals:
    void finished(QByteArray data);

private:
    // Set once a wait for the editor to read has timed out: later parts are only held, not waited for.
    bool m_editor_stalled = false;

private slots:
    void read();
    void connected();
    void error(QAbstractSocket::SocketError socketError);
};

#endif // ZV_BUILD_CLIENT_H
