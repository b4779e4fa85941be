/*
 * Socket signals drive everything here. Reads are checked against the cap, kept in one buffer or
 * as separate pieces, and announced either as still growing or as ready to take. Writes go
 * straight to the socket unless an earlier message is still held, and then queue behind it. A
 * close that arrives while a receiver is handling a message waits until that handling returns, so
 * the reading and closing paths share a counter and a flag.
 */
#include "connection_handler.h"

#include "zv_string.h"

#include <QTcpSocket>

namespace {
const QByteArray end_marker = QByteArrayLiteral("<zvend>");
}

connection_handler::connection_handler(QObject* parent, QTcpSocket* socket, bool wait_for_end)
    : QObject(parent), m_socket(socket), m_wait_for_end(wait_for_end)
{
    m_end_matcher.setPattern(end_marker);
    if (!m_socket)
        return;
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &connection_handler::socket_error);
    connect(m_socket, &QIODevice::readyRead, this, &connection_handler::read_socket_data);
    connect(m_socket, &QAbstractSocket::disconnected, this, &connection_handler::close_connection);
    connect(m_socket, &QIODevice::bytesWritten, this, &connection_handler::write_held);
}

void connection_handler::send(QByteArray bytes)
{
    if (!m_socket)
        return;
    if (m_held.isEmpty())
        m_socket->write(bytes);
    else
        m_held.append(std::move(bytes));
}

void connection_handler::send_in_pieces(QByteArray bytes)
{
    if (!m_socket || bytes.isEmpty())
        return;
    m_held.append(std::move(bytes));
    write_held();
}

qint64 connection_handler::bytes_held() const
{
    // The first message is summed whole although m_held_at bytes of it are already with the
    // socket, so those are taken off up front: 10 MB with 4 MB written, followed by 1 MB, gives 7
    // MB.
    qint64 held = -m_held_at;
    for (const QByteArray& bytes : m_held)
        held += bytes.size();
    return held;
}

// Runs from send_in_pieces and again whenever the socket reports bytes written. A piece is added
// only while the socket has less than 4 MiB unsent, so topping up leaves it with less than 8 MiB.
void connection_handler::write_held()
{
    if (m_held.isEmpty())
        return;
    const QPointer<connection_handler> self(this);
    while (m_socket && !m_held.isEmpty() && m_socket->bytesToWrite() < piece_bytes) {
        const QByteArray& first = m_held.first();
        const int part = qMin(first.size() - m_held_at, piece_bytes);
        if (m_socket->write(first.constData() + m_held_at, part) != part) {
            // A socket that no longer writes is going: what it did not take goes with it.
            m_held.clear();
            m_held_at = 0;
            return;
        }
        m_held_at += part;
        // The reference first points into m_held and is dead after removeFirst, so the size
        // comparison has to come before it.
        if (m_held_at == first.size()) {
            m_held.removeFirst();
            m_held_at = 0;
        }
    }
    if (self)
        emit pieces_written(this, bytes_held());
}

qint64 connection_handler::bytes_buffered() const
{
    qint64 buffered = m_buffer.size();
    for (const QByteArray& piece : m_pieces)
        buffered += piece.size();
    return buffered;
}

// The choice depends on what is already kept, not on the new read: with m_pieces_from at 1000 and
// 600 bytes buffered, a read of 700 still joins m_buffer, and the next read becomes the first
// piece.
bool connection_handler::keep_received(QByteArray bytes)
{
    if (m_wait_for_end && m_pieces_from > 0 && (!m_pieces.isEmpty() || m_buffer.size() >= m_pieces_from)) {
        // The marker may begin in the bytes before these.
        const QByteArray& before = m_pieces.isEmpty() ? m_buffer : m_pieces.last();
        // The marker has 7 bytes, so at most 6 of them can lie in the earlier bytes. With "<zv"
        // ending one read and "end>" starting the next, only the search over the joined edges
        // finds it.
        const int overlap = qMin(before.size(), end_marker.size() - 1);
        const bool ended =
            m_end_matcher.indexIn(bytes) >= 0 ||
            m_end_matcher.indexIn(before.right(overlap) + bytes.left(end_marker.size() - 1)) >= 0;
        if (!bytes.isEmpty())
            m_pieces.append(std::move(bytes));
        m_pieces_ended = m_pieces_ended || ended;
        return ended;
    }
    // Search from just before the new bytes, so that a marker split over two reads is found.
    const int search_from = qMax(0, m_buffer.size() - (end_marker.size() - 1));
    m_buffer.append(bytes);
    return !m_wait_for_end || m_end_matcher.indexIn(m_buffer, search_from) >= 0;
}

void connection_handler::join_pieces()
{
    if (m_pieces.isEmpty())
        return;
    // One reservation for the full size keeps the appends below from growing and copying the block
    // again and again.
    m_buffer.reserve(int(bytes_buffered()));
    for (const QByteArray& piece : qAsConst(m_pieces))
        m_buffer.append(piece);
    m_pieces.clear();
    m_pieces_ended = false;
}

// Relies on sender(), so it may be called only from a slot that a socket signal has started; in a
// direct call sender() is null and m_socket would be cleared.
QTcpSocket* connection_handler::live_socket()
{
    // A socket that is being destroyed (with the server that accepted it) still signals, but is then
    // no QTcpSocket any more and must not be touched.
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket)
        m_socket = nullptr;
    return socket;
}

bool connection_handler::read_within_cap(bool& ended)
{
    ended = false;
    if (!m_socket)
        return false;
    QByteArray bytes = m_socket->readAll();
    // The sum is tested before the new bytes are kept; a total exactly at the cap still passes.
    if (bytes_buffered() + bytes.size() > m_buffer_cap) {
        // A peer that never ends its message must not grow the buffer without bound.
        zv_string log;
        log.log_event(sev_warning,
                      "Local connection closed: more than " + QString::number(m_buffer_cap) +
                          " bytes arrived without being taken.",
                      event_editor);
        // A browser is told why before its connection goes.
        if (m_buffer.startsWith("GET ") || m_buffer.startsWith("POST ")) {
            m_socket->write(
                "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            // abort drops whatever is unsent, so the reply has to be pushed out first.
            m_socket->flush();
        }
        m_buffer.clear();
        m_pieces.clear();
        m_pieces_ended = false;
        // A receiver may delete this handler in its slot, so the members are touched again only if
        // it still exists.
        const QPointer<connection_handler> self(this);
        emit buffer_cap_passed(this);
        if (self && m_socket)
            m_socket->abort();
        return false;
    }
    ended = keep_received(std::move(bytes));
    return true;
}

void connection_handler::read_socket_data()
{
    if (!live_socket() || !m_socket)
        return;
    bool ended = false;
    if (!read_within_cap(ended))
        return;
    if (!ended) {
        emit message_growing(this, bytes_buffered());
        return;
    }
    const QPointer<connection_handler> self(this);
    // Counted rather than flagged, so that with nested arrivals a waiting close runs only when the
    // outermost one returns.
    ++m_handling;
    emit message_arrived(this);
    if (!self)
        return;
    if (--m_handling == 0 && m_close_waiting)
        finish_close();
}

void connection_handler::close_connection()
{
    if (!live_socket() || !m_socket) {
        deleteLater();
        return;
    }
    if (m_handling > 0) {
        m_close_waiting = true;
        return;
    }
    finish_close();
}

// Can run inside one of the socket's own signals, hence deleteLater for both objects. With
// m_socket null, a later send does nothing.
void connection_handler::finish_close()
{
    m_close_waiting = false;
    if (m_socket) {
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->close();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    deleteLater();
}

void connection_handler::socket_error(QAbstractSocket::SocketError err)
{
    QString entry;
    switch (err) {
    case QAbstractSocket::ConnectionRefusedError:
        entry = "editor: ConnectionRefusedError";
        break;
    // The peer hanging up is the normal end of a connection and is not logged.
    case QAbstractSocket::RemoteHostClosedError:
        return;
    case QAbstractSocket::HostNotFoundError:
        entry = "editor: HostNotFoundError";
        break;
    default:
        entry = "editor: Default - unknown socket error: " + QString::number(int(err));
        break;
    }
    zv_string log;
    log.log_event(sev_info, entry, event_editor);
}
