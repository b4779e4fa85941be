// One accepted local connection: collects the received bytes for its receiver, announces arrivals,
// writes replies and removes itself when the peer goes. Owned (Qt parent) by the server's owner.
#ifndef CONNECTION_HANDLER_H
#define CONNECTION_HANDLER_H

#include <QAbstractSocket>
#include <QByteArray>
#include <QByteArrayMatcher>
#include <QList>
#include <QObject>
#include <QPointer>

#include <climits>

class QTcpSocket;

class connection_handler : public QObject
{
    Q_OBJECT

public:
    // A peer may send no more than this before the receiver takes it. Tests lower it.
    static constexpr qint64 default_buffer_cap = 256LL * 1024 * 1024;
    // The most one frame can be held in: a byte array's bound, with room for its growth. A trusted peer
    // whose single message is that long (the build program's built files) is given it.
    static constexpr qint64 largest_frame_cap = qint64(INT_MAX) - (1 << 20);

    QPointer<QTcpSocket> m_socket;
    // Every byte received and not yet taken, m_buffer then m_pieces; the receiver removes what it has
    // consumed.
    QByteArray m_buffer;
    // A message still coming (m_wait_for_end) is kept, past its first m_pieces_from bytes, as the reads
    // it came in, so that the window's thread never grows it as one block: a block of hundreds of MB is
    // copied whenever the heap has room for its growth. 0 keeps every message in m_buffer.
    QList<QByteArray> m_pieces;
    qint64 m_pieces_from = 0;
    // The end marker came in the pieces.
    bool m_pieces_ended = false;
    QByteArrayMatcher m_end_matcher;
    bool m_wait_for_end;
    qint64 m_buffer_cap = default_buffer_cap;

    connection_handler(QObject* parent, QTcpSocket* socket, bool wait_for_end);

    // The most a message sent in pieces puts into the socket's own buffer at a time.
    static constexpr int piece_bytes = 4 << 20;

    // Writes the bytes unframed; framed local messages and HTTP replies alike. Behind a message still
    // going out in pieces, they wait for it.
    void send(QByteArray bytes);
    // Writes a long message as the socket takes it, a piece at a time from the event loop: it is never
    // copied whole into the socket's buffer in one turn. The bytes on the wire are the same as send's.
    void send_in_pieces(QByteArray bytes);
    // Bytes handed to the connection and not yet given to its socket.
    qint64 bytes_held() const;
    // Bytes received and not yet taken.
    qint64 bytes_buffered() const;
    // Reads what the socket holds into the kept bytes, within m_buffer_cap: false when they would pass
    // it (a browser is told why, the bytes go, buffer_cap_passed is emitted and the connection ends).
    // ended: the read bytes are to be taken (see keep_received). Every read of the socket comes here.
    bool read_within_cap(bool& ended);
    // The pieces appended to m_buffer, for a receiver that reads it whole where it stands.
    void join_pieces();

signals:
    void message_arrived(connection_handler* socket);
    // The peer sent more than m_buffer_cap without its message being taken; the connection goes.
    void buffer_cap_passed(connection_handler* socket);
    // Bytes of a message still coming (m_wait_for_end) are in the buffer: how many, so far.
    void message_growing(connection_handler* socket, qint64 buffered);
    // A message sent in pieces went further into the socket: how many bytes are still held.
    void pieces_written(connection_handler* socket, qint64 held);

protected slots:
    void read_socket_data();
    void close_connection();
    void socket_error(QAbstractSocket::SocketError err);

private:
    // Keeps bytes read from the socket, in m_buffer or as a piece; whether they are to be taken: always,
    // or where a message is waited for (m_wait_for_end), once its end marker is in them or across their
    // start.
    bool keep_received(QByteArray bytes);
    QTcpSocket* live_socket();
    void finish_close();
    // Tops the socket's buffer up from the held messages, in order.
    void write_held();

    // While an arrival is being handled the socket is inside its own readyRead: a receiver that lets
    // events through must not get it deleted there, so a close that comes meanwhile waits for the end.
    int m_handling = 0;
    bool m_close_waiting = false;
    // Messages waiting for the socket, the first one written up to m_held_at.
    QList<QByteArray> m_held;
    int m_held_at = 0;
};

#endif // CONNECTION_HANDLER_H
