/*
 * Keeps one socket and at most one waiting text: send() writes at once on an open connection to
 * the same host and port, otherwise it stores the text for connected() to write. Received bytes go
 * out through finished() as they arrive. die() ends the object, by way of the socket's
 * disconnected signal when it is still connected.
 */
#include "zv_update_client.h"

#include "zv_string.h"

#include <QTcpSocket>

zv_update_client::zv_update_client(QObject* parent) : QObject(parent)
{
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &zv_update_client::error);
    connect(m_socket, &QAbstractSocket::disconnected, this, &zv_update_client::disconnect);
    connect(m_socket, &QIODevice::readyRead, this, &zv_update_client::read);
    connect(m_socket, &QAbstractSocket::connected, this, &zv_update_client::connected);
}

void zv_update_client::send(QString host, quint16 port, QString text)
{
    if (!m_socket)
        return;
    m_host = host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
    m_port = port;
    if (m_socket->peerName() == m_host && m_socket->peerPort() == m_port) {
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->write(text.toUtf8());
        else
            m_pending_text = text;
        return;
    }
    // Stored before connecting, since the write happens in connected(); a text still waiting is
    // replaced.
    m_pending_text = text;
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->close();
    m_socket->connectToHost(m_host, m_port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void zv_update_client::connected()
{
    if (!m_socket)
        return;
    m_socket->write(m_pending_text.toUtf8());
    m_pending_text.clear();
}

void zv_update_client::read()
{
    if (m_socket)
        emit finished(m_socket->readAll());
}

void zv_update_client::error(QAbstractSocket::SocketError socket_error)
{
    switch (socket_error) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::HostNotFoundError:
        break;
    default:
        zv_string().log_event(sev_info, QStringLiteral("zv_update_client: Default - unknown socket error"),
                              event_editor);
        break;
    }
}

void zv_update_client::disconnect()
{
    // Without die() a disconnect, such as the one from changing hosts in send(), leaves the object
    // alive for another request.
    if (m_closing)
        die();
}

void zv_update_client::die()
{
    m_closing = true;
    // Closing brings die() back through disconnect(), and that second pass finds the socket
    // unconnected and schedules both objects for deletion.
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->close();
        return;
    }
    if (m_socket)
        m_socket->deleteLater();
    m_socket = nullptr;
    deleteLater();
}
