// The connecting side of local messaging: one socket, one peer at a time, one message held back while
// the connection is set up. Every socket error reaches the receiver as a framed no_server_connection
// message. Owned (Qt parent) by its creator; after close_down it deletes itself once disconnected.
#ifndef ZV_CLIENT_H
#define ZV_CLIENT_H

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpSocket;

class zv_client : public QObject
{
    Q_OBJECT

public:
    QPointer<QTcpSocket> m_socket;
    QString m_pending_msg;
    QString m_host;
    quint16 m_port = 5857;
    bool m_closing = false;

    // The flag has no effect; callers pass false.
    zv_client(QObject* parent, bool flag);

    // An empty host means 127.0.0.1; port 0 keeps the port last used.
    void client_send(QString host, quint16 port, QString message);
    void client_send(QString message);

    // The local message frame around an already enciphered body.
    static QByteArray frame(const QByteArray& cipher_text);

signals:
    void finished(QByteArray data);

public slots:
    void close_down();

private slots:
    void read();
    void disconnect();
    void connected();
    void error(QAbstractSocket::SocketError socketError);
};

#endif // ZV_CLIENT_H
