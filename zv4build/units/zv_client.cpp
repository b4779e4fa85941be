#include "zv_client.h"

#include "zv_string.h"

#include <QTcpSocket>

namespace {

// A pending message longer than this is worth a warning in the controller log.
const int large_pending_message = 20000;
// The parts written and not yet taken by the system that a long message may hold: past this the build
// waits for the editor to read, so the message is never held whole in the socket's buffer.
const qint64 max_unsent_bytes = qint64(1) << 20;
// The pieces in which received bytes are handed on: the build runs inside the hand-over of the piece
// that completes the start message, and that piece is held until the build ends.
const qint64 received_piece = qint64(1) << 16;
// How long one such wait may last; an editor that takes nothing for that long is no longer waited for.
const int unsent_wait_ms = 10000;

} // namespace

zv_client::zv_client(QObject* parent) : QObject(parent), m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &zv_client::error);
    // Queued: the build runs inside the receiving slot, and a socket does not announce new bytes
    // again while its own readyRead is being handled, so a close_down would wait for the whole build.
    connect(m_socket, &QIODevice::readyRead, this, &zv_client::read, Qt::QueuedConnection);
    connect(m_socket, &QAbstractSocket::connected, this, &zv_client::connected);
}

void zv_client::send(QString host, quint16 port, QString msg)
{
    m_host = host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
    m_port = port;
    if (m_socket->state() == QAbstractSocket::ConnectedState && m_socket->peerName() == m_host &&
        m_socket->peerPort() == m_port) {
        m_socket->write(msg.toUtf8());
    } else {
        m_pending_msg = msg;
        if (m_socket->state() != QAbstractSocket::UnconnectedState) {
            m_socket->abort();
        }
        m_socket->connectToHost(m_host, m_port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    }
    if (m_pending_msg.size() > large_pending_message) {
        zv_string().log_event(sev_warning,
                              QStringLiteral("m_pending_msg size in zv_client is growing large: ") +
                                  QString::number(m_pending_msg.size()),
                              event_controller);
    }
}

void zv_client::send(QString msg)
{
    send(m_host, m_port, msg);
}

void zv_client::send(const QByteArray& msg)
{
    if (is_linked()) {
        m_socket->write(msg);
        return;
    }
    send(m_host, m_port, QString::fromUtf8(msg));
}

bool zv_client::is_linked() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState && m_socket->peerName() == m_host &&
           m_socket->peerPort() == m_port;
}

void zv_client::send_part(const QByteArray& part)
{
    m_socket->write(part);
    // What the system takes now is not held twice.
    m_socket->flush();
    while (!m_editor_stalled && m_socket->bytesToWrite() > max_unsent_bytes &&
           m_socket->state() == QAbstractSocket::ConnectedState) {
        if (!m_socket->waitForBytesWritten(unsent_wait_ms)) {
            m_editor_stalled = m_socket->state() == QAbstractSocket::ConnectedState;
            if (m_editor_stalled) {
                zv_string().log_event(sev_warning,
                                      QStringLiteral("zv_client: the editor takes no more of the result; "
                                                     "the rest is held until it does"),
                                      event_controller);
            }
            break;
        }
    }
}

void zv_client::read()
{
    while (m_socket->bytesAvailable() > 0) {
        emit finished(m_socket->read(received_piece));
    }
}

void zv_client::connected()
{
    if (!m_pending_msg.isEmpty()) {
        m_socket->write(m_pending_msg.toUtf8());
        m_pending_msg.clear();
    }
}

void zv_client::error(QAbstractSocket::SocketError socketError)
{
    // A wait for the editor to take a part that ran out (send_part) leaves the link as it was.
    if (socketError == QAbstractSocket::SocketTimeoutError) {
        return;
    }
    QString text;
    switch (socketError) {
    case QAbstractSocket::ConnectionRefusedError:
        text = QStringLiteral("zv_client: ConnectionRefusedError");
        break;
    case QAbstractSocket::RemoteHostClosedError:
        break;
    case QAbstractSocket::HostNotFoundError:
        text = QStringLiteral("zv_client: HostNotFoundError");
        break;
    default:
        text = QStringLiteral("zv_client: Default - unknown socket error");
        break;
    }
    if (!text.isEmpty()) {
        zv_string().log_event(sev_info, text, event_editor);
    }
    m_socket->close();
}
