// One plain HTTP exchange with the update host: sends the request once connected and hands every piece
// of the answer to its owner, the main window, which decides when the answer is complete.
#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QPointer>

class QTcpSocket;

class zv_update_client : public QObject
{
    Q_OBJECT

public:
    explicit zv_update_client(QObject* parent);

    void send(QString host, quint16 port, QString text);

    QPointer<QTcpSocket> m_socket;
    QString m_pending_text;
    QString m_host;
    quint16 m_port = 2000;
    bool m_closing = false;

signals:
    void finished(QByteArray);

public slots:
    void die();
    void read();
    void disconnect();
    void connected();
    void error(QAbstractSocket::SocketError socket_error);
};
