/*
 * Each message either goes out at once on a matching open connection or is held while a new one is
 * made, and is then written when the socket reports that it is connected. Replies are passed on as
 * raw chunks, just as they are read, so putting a message together is left to the receiver.
 */
#include "zv_client.h"

#include "zv_encrypt.h"
#include "zv_local_message.h"

#include <QTcpSocket>

zv_client::zv_client(QObject* parent, bool flag) : QObject(parent), m_socket(new QTcpSocket(this))
{
    Q_UNUSED(flag)
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &zv_client::error);
    connect(m_socket, &QAbstractSocket::disconnected, this, &zv_client::disconnect);
    connect(m_socket, &QIODevice::readyRead, this, &zv_client::read);
    connect(m_socket, &QAbstractSocket::connected, this, &zv_client::connected);
}

QByteArray zv_client::frame(const QByteArray& cipher_text)
{
    return zv_local_message::frame(cipher_text);
}

void zv_client::client_send(QString host, quint16 port, QString message)
{
    m_host = host;
    if (!m_socket)
        return;
    if (m_host.isEmpty())
        m_host = QStringLiteral("127.0.0.1");
    if (port != 0)
        m_port = port;
    // peerName is the name given to connectToHost, so the same machine under another name counts
    // as a different peer and gets a new connection.
    if (m_socket->state() == QAbstractSocket::ConnectedState && m_socket->peerName() == m_host &&
        m_socket->peerPort() == m_port) {
        m_socket->write(message.toUtf8());
        return;
    }
    m_pending_msg = message;
    // connectToHost needs an unconnected socket. The disconnected signal that abort may cause is
    // ignored by the slot, as m_closing is false.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    m_socket->connectToHost(m_host, m_port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void zv_client::client_send(QString message)
{
    client_send(QString(), 0, message);
}

void zv_client::connected()
{
    if (m_socket && !m_pending_msg.isEmpty()) {
        m_socket->write(m_pending_msg.toUtf8());
        m_pending_msg.clear();
    }
}

void zv_client::read()
{
    if (m_socket)
        emit finished(m_socket->readAll());
}

void zv_client::error(QAbstractSocket::SocketError socketError)
{
    Q_UNUSED(socketError)
    zv_encrypt cipher;
    cipher.initialize();
    emit finished(frame(cipher.encrypt_array(QByteArrayLiteral("<cmd>no_server_connection</cmd>"))));
}

void zv_client::close_down()
{
    // Set before the close, which can signal disconnected straight away; the slot would otherwise
    // take it for an ordinary loss and keep the object.
    m_closing = true;
    if (m_socket)
        m_socket->close();
}

void zv_client::disconnect()
{
    if (!m_closing)
        return;
    if (m_socket) {
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->close();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    deleteLater();
}
