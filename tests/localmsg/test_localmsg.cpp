// Local messaging through real loopback sockets: the client's pending message and reconnection, the
// framed error message, the handler's end-marker announcements, its clean-up, log entries, buffer cap
// and one-time token, and the single-instance exchange end to end.
#include "../common/zv_test_home.h"
#include "connection_handler.h"
#include "zv_client.h"
#include "zv_encrypt.h"
#include "zv_server.h"
#include "zv_string.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// Stands in for a server's owner: records each announcement and, when told, takes the bytes.
class owner : public QObject
{
    Q_OBJECT

public:
    // What the buffer held at each announcement, after joining. This may include bytes that follow
    // the end marker, and, when take is false, messages announced before.
    QList<QByteArray> announced;
    // How many pieces each announced message was kept in.
    QList<int> pieces;
    // Becomes null by itself when the handler is destroyed, which is how the slots see that a
    // connection has been cleaned up.
    QPointer<connection_handler> last;
    // When true the buffer is emptied after each announcement, so each entry holds only new bytes.
    // When false the bytes stay in the handler, for tests that look at its buffer or read frames
    // from it later.
    bool take = true;
    // Runs inside the announcement, as a receiver's progress step does.
    std::function<void(connection_handler*)> on_arrival;

public slots:
    // The pieces are counted before join_pieces() gathers them into m_buffer. The callback comes
    // last, so that a callback which runs events leaves a complete record for anyone looking in
    // the meantime.
    void message_from_local_client(connection_handler* handler)
    {
        last = handler;
        pieces << handler->m_pieces.size();
        handler->join_pieces();
        announced << handler->m_buffer;
        if (take)
            handler->m_buffer.clear();
        if (on_arrival)
            on_arrival(handler);
    }
};

namespace {

// A listening server with its owner and one connected peer socket.
struct listening_pair
{
    // Declared before the server, which gets its address. Destruction runs the other way, so the
    // receiver outlives the server and its connections.
    owner receiver;
    zv_server server{&receiver};
    QTcpSocket peer;

    // Listens, connects the peer and returns true only when the server has accepted it. The
    // receiver is set to leave bytes in the handler's buffer. A caller must check the result
    // before using the pair.
    bool open(bool wait_for_end = true)
    {
        receiver.take = false;
        // Port 0 lets the system choose a free port, so tests do not collide with each other or
        // with a running program.
        if (!server.listen(QHostAddress::LocalHost, 0))
            return false;
        // Set before the peer connects, so that the mode is already in place when the connection
        // arrives.
        server.m_wait_for_end = wait_for_end;
        QSignalSpy accepted(&server, &QTcpServer::newConnection);
        peer.connectToHost(QHostAddress::LocalHost, server.serverPort());
        // The signal may have come while the peer was connecting, and wait() only notices later
        // ones; the count is therefore looked at first.
        return peer.waitForConnected(5000) && (accepted.count() > 0 || accepted.wait(5000));
    }
};

// A port on which nobody listens: the probe gets it from the system and gives it up when the
// function returns. The number is read before that happens.
quint16 free_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// The slots share only the cipher and one log file in a temporary home. Servers, clients and
// handlers are made anew in each slot, on ports the system picks. The log grows through the run,
// so a slot that cares about new lines compares with what was there before.
class test_localmsg : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    zv_encrypt m_cipher;

    // Reads the whole log on each call, and gives an empty string when the file cannot be opened.
    // initTestCase() creates the file, so that empty normally means nothing has been logged.
    QString log_text() const
    {
        QFile file(m_home.path() + "/data/Zovira/logs/editor.log");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Comes before the cipher and any handler is used, so that what they look up under the
        // home lands in the temporary folder.
        zv_test_point_home(m_home.path());
        QVERIFY(QDir().mkpath(m_home.path() + "/data/Zovira/logs"));
        QFile log(m_home.path() + "/data/Zovira/logs/editor.log");
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.close();
        // The cipher finds its table through "../Resources/", as in the installed programs.
        QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
        m_cipher.initialize();
        QVERIFY(!m_cipher.m_not_initialised);
    }

    // A new client aims at the default local port; port 0 and no host keep the ones it has. The
    // default port itself is never used here, since a running editor may hold it.
    void new_client_sends_to_the_port_it_has()
    {
        owner receiver;
        zv_server server(&receiver);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        zv_client client(nullptr, false);
        QCOMPARE(client.m_port, quint16(5857));
        client.m_port = server.serverPort();
        // An empty host and port 0 leave the client's own values in force, so the message goes to
        // the port assigned just above.
        client.client_send("", 0, "<zv_message>a</zv_message><zvend>");
        QTRY_COMPARE_WITH_TIMEOUT(receiver.announced, QList<QByteArray>{"<zv_message>a</zv_message><zvend>"},
                                  20000);
        QCOMPARE(client.m_host, QString("127.0.0.1"));
        QCOMPARE(client.m_port, server.serverPort());
    }

    // A client that is still connecting holds a single pending message, and a later one replaces
    // it. Two messages sent in quick succession to a new peer therefore do not both arrive.
    void writes_only_the_last_message_sent_while_connecting()
    {
        owner receiver;
        zv_server server(&receiver);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        zv_client client(nullptr, false);
        client.client_send("", server.serverPort(), "first<zvend>");
        // No events run between the two calls, so the first connection attempt is still under way
        // when this message is handed over.
        client.client_send("second<zvend>");
        QTRY_COMPARE_WITH_TIMEOUT(receiver.announced.size(), 1, 20000);
        // Leaves time for a second message to turn up; without it the check below could pass
        // before a wrongly sent "first" arrived.
        QTest::qWait(50);
        QCOMPARE(receiver.announced, QList<QByteArray>{"second<zvend>"});
        QVERIFY(client.m_pending_msg.isEmpty());
    }

    void writes_at_once_to_its_peer_and_reconnects_for_another()
    {
        owner first_receiver;
        owner second_receiver;
        zv_server first(&first_receiver);
        zv_server second(&second_receiver);
        QVERIFY(first.listen(QHostAddress::LocalHost, 0) && second.listen(QHostAddress::LocalHost, 0));
        zv_client client(nullptr, false);
        client.client_send("", first.serverPort(), "one<zvend>");
        QTRY_COMPARE_WITH_TIMEOUT(first_receiver.announced.size(), 1, 20000);
        // A mark to tell the two ways of sending apart. A message that had to wait for a
        // connection would overwrite it; one written straight to the open connection leaves it
        // alone.
        client.m_pending_msg = "untouched";
        client.client_send("", 0, "two<zvend>");
        QCOMPARE(client.m_pending_msg, QString("untouched"));
        QTRY_COMPARE_WITH_TIMEOUT(first_receiver.announced.size(), 2, 20000);
        QCOMPARE(first_receiver.announced.at(1), QByteArray("two<zvend>"));

        // Another port means another peer: the client drops the open connection and makes a new
        // one. The second receiver must get exactly this message, not the mark left in the pending
        // text.
        client.client_send("", second.serverPort(), "three<zvend>");
        QTRY_COMPARE_WITH_TIMEOUT(second_receiver.announced, QList<QByteArray>{"three<zvend>"}, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!first_receiver.last, 20000); // the first peer saw the old connection close
    }

    void reports_a_refused_connection_as_one_framed_message()
    {
        zv_client client(nullptr, false);
        QSignalSpy finished(&client, &zv_client::finished);
        client.client_send("", free_port(), "nobody listens");
        QVERIFY(finished.wait(5000));
        // Room for a second report, so that the count below shows that one failed attempt gives
        // one message.
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
        // A copy that can be changed: process_message_queue() takes the frames it has read out of
        // the buffer, and the last check of the slot expects nothing left over.
        QByteArray buffer = finished.first().first().toByteArray();
        QVERIFY(buffer.endsWith("</zv_message><zvend>"));
        const QStringList bodies = zv_string().process_message_queue(buffer, "<zvend>", "zv_message");
        QCOMPARE(bodies.size(), 1);
        // The error has the same form as a message from a real peer, framed and encrypted, so the
        // receiving side needs no separate path for it.
        QCOMPARE(m_cipher.decrypt_to_string(bodies.first().toUtf8()),
                 QString("<cmd>no_server_connection</cmd>"));
        QVERIFY(buffer.isEmpty());
    }

    void announces_a_frame_once_its_split_end_marker_completes()
    {
        listening_pair pair;
        QVERIFY(pair.open());
        owner& receiver = pair.receiver;
        QTcpSocket& peer = pair.peer;
        peer.write("<zv_message>abc</zv_message><zv");
        peer.flush();
        // With the flush, this makes the two parts arrive as separate reads, the cut falling
        // inside the marker. Sent together they would not test a marker put together from two
        // reads.
        QTest::qWait(100);
        QVERIFY(receiver.announced.isEmpty());
        peer.write("end>");
        QTRY_COMPARE_WITH_TIMEOUT(receiver.announced.size(), 1, 20000);
        QCOMPARE(receiver.announced.first(), QByteArray("<zv_message>abc</zv_message><zvend>"));
        // Bytes without a completed marker stay unannounced in the buffer.
        peer.write("<zv_message>half");
        // The first message is still in the buffer, as the pair's receiver does not take bytes, so
        // only the end is compared.
        QTRY_VERIFY_WITH_TIMEOUT(receiver.last->m_buffer.endsWith("half"), 20000);
        QTest::qWait(50);
        QCOMPARE(receiver.announced.size(), 1);
    }

    // Past its first bytes a long message is kept as the reads it came in; it is announced once its end
    // marker has come, wherever the reads split the marker, and handed over whole.
    void keeps_a_long_message_in_pieces_until_its_end_data()
    {
        // Each row moves the cut between the second and third read: 0 leaves the whole marker to
        // the third read, 7 puts all of it into the second, and the values between cut it in the
        // middle.
        QTest::addColumn<int>("split");
        for (int split : {0, 1, 3, 6, 7})
            QTest::newRow(
                qPrintable(QStringLiteral("%1 of the marker's bytes in the first piece").arg(split)))
                << split;
    }
    void keeps_a_long_message_in_pieces_until_its_end()
    {
        QFETCH(int, split);
        listening_pair pair;
        QVERIFY(pair.open());
        owner& receiver = pair.receiver;
        // The server's handlers are children of its owner. They can be found there before anything
        // has been announced, while receiver.last is still null.
        connection_handler* handler = receiver.findChild<connection_handler*>();
        QVERIFY(handler);
        // Lowered so that the 20 bytes of the first read already go beyond it and the following
        // reads are kept as pieces; the test then needs no large message.
        handler->m_pieces_from = 16;
        const QByteArray marker("<zvend>");
        const QByteArray message = "<zv_message>" + QByteArray(100, 'a') + "</zv_message>" + marker;
        const int body = message.size() - marker.size();
        // The message has 132 bytes, 125 of them before the marker. With a split of 3 the reads
        // hold 20, 108 and 20 bytes: after the second, 128 bytes have come and 4 of the marker are
        // missing; the third brings these and the 16 bytes of the next message's start.
        const QList<QByteArray> reads{message.left(20), message.mid(20, body - 20 + split),
                                      message.mid(body + split) + "<zv_message>next"};
        qint64 sent = 0;
        for (const QByteArray& read : reads) {
            pair.peer.write(read);
            sent += read.size();
            // Waiting for all bytes sent so far keeps the next write from joining this one in a
            // single read, which would undo the chosen split.
            QTRY_COMPARE_WITH_TIMEOUT(handler->bytes_buffered(), sent, 20000);
            // Announced at the read that completes the marker.
            QCOMPARE(receiver.announced.isEmpty(), sent < message.size());
        }
        QCOMPARE(receiver.announced.size(), 1);
        // The receiver gets what has been read by then. A marker completed by the third read
        // brings the start of the next message along; with a split of 7 the announcement came one
        // read earlier, without it.
        QCOMPARE(receiver.announced.first(), split < marker.size() ? message + "<zv_message>next" : message);
        // The reads past the first (the socket may split them further).
        QVERIFY(receiver.pieces.first() >= (split < marker.size() ? 2 : 1));
    }

    void announces_every_read_when_not_waiting_for_the_end()
    {
        listening_pair pair;
        // With false the handler does not look for an end marker, which an HTTP request does not
        // have.
        QVERIFY(pair.open(false));
        owner& receiver = pair.receiver;
        QTcpSocket& peer = pair.peer;
        peer.write("GET /start.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(receiver.announced.size(), 1, 20000);
        QVERIFY(receiver.announced.first().startsWith("GET /start.html"));
        // The reply goes out through the same handler that brought the request, and it arrives
        // unframed, just as it was given.
        receiver.last->send("HTTP/1.1 200 OK\r\n\r\nhello");
        QTRY_VERIFY_WITH_TIMEOUT(peer.bytesAvailable() > 0 || peer.waitForReadyRead(100), 20000);
        QCOMPARE(peer.readAll(), QByteArray("HTTP/1.1 200 OK\r\n\r\nhello"));
    }

    void removes_a_handler_whose_peer_goes()
    {
        listening_pair pair;
        QVERIFY(pair.open());
        owner& receiver = pair.receiver;
        QTcpSocket& peer = pair.peer;
        peer.write("x<zvend>");
        QTRY_VERIFY_WITH_TIMEOUT(receiver.last, 20000);
        // The socket is watched separately from its handler, since both have to disappear and the
        // handler's pointer to it cannot be used once the handler is gone.
        const QPointer<QTcpSocket> socket = receiver.last->m_socket.data();
        const qint64 log_size = log_text().size();
        peer.disconnectFromHost();
        QTRY_VERIFY_WITH_TIMEOUT(!receiver.last, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!socket, 20000);
        QCOMPARE(log_text().size(), log_size); // a remote close is no error worth a line
        receiver.last = nullptr;
        // A handler without owner or socket: send() must cope with having nothing to write to.
        connection_handler gone(nullptr, nullptr, true);
        gone.send("nothing happens"); // no socket: nothing written, nothing fails
    }

    // A receiver that lets events through while it handles a message (the editor's progress steps) sees
    // the peer go meanwhile: the socket, still inside its own readyRead, stays until the handling ends.
    void keeps_the_socket_while_its_message_is_handled()
    {
        listening_pair pair;
        QVERIFY(pair.open());
        bool alive_after_the_close = false;
        QPointer<QTcpSocket> socket;
        // Runs inside the announcement, and so inside the socket's readyRead. It closes the peer
        // and lets events through until the socket has noticed.
        pair.receiver.on_arrival = [&](connection_handler* handler) {
            socket = handler->m_socket.data();
            pair.peer.disconnectFromHost();
            QElapsedTimer clock;
            clock.start();
            while (socket && socket->state() == QAbstractSocket::ConnectedState && clock.elapsed() < 5000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                // Deferred deletions asked for in an outer event loop level are not carried out by
                // processEvents(). Sending them by hand makes a deletion requested too early
                // happen here, where the guarded pointer shows it as null.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Both must hold: the object still exists, and it has really seen the close. A socket
            // that was still connected would prove nothing.
            alive_after_the_close = socket && socket->state() != QAbstractSocket::ConnectedState;
        };
        pair.peer.write("x<zvend>");
        // The callback runs within this wait. By the time the condition is looked at again the
        // callback has returned, so its result can be checked on the next line.
        QTRY_COMPARE_WITH_TIMEOUT(pair.receiver.announced.size(), 1, 20000);
        QVERIFY(alive_after_the_close);
        QTRY_VERIFY_WITH_TIMEOUT(!pair.receiver.last, 20000);
        // Once the handling is over, the close it waited for removes both.
        QTRY_VERIFY_WITH_TIMEOUT(!socket, 20000);
    }

    // An empty entry means that the error must add nothing to the log, as for a peer that simply
    // closes. An error without a text of its own is logged with its number;
    // QAbstractSocket::NetworkError is 7.
    void logs_socket_errors_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("entry");
        QTest::newRow("refused") << int(QAbstractSocket::ConnectionRefusedError)
                                 << "editor: ConnectionRefusedError";
        QTest::newRow("remote close") << int(QAbstractSocket::RemoteHostClosedError) << "";
        QTest::newRow("host not found")
            << int(QAbstractSocket::HostNotFoundError) << "editor: HostNotFoundError";
        QTest::newRow("network") << int(QAbstractSocket::NetworkError)
                                 << "editor: Default - unknown socket error: 7";
    }
    void logs_socket_errors()
    {
        QFETCH(int, error);
        QFETCH(QString, entry);
        connection_handler handler(nullptr, nullptr, true);
        const QString before = log_text();
        // Calls the slot by name. It returns false when no slot has this name and argument type,
        // so a renamed slot fails here. The call is direct within one thread, so the log can be
        // read straight afterwards.
        QVERIFY(QMetaObject::invokeMethod(
            &handler, "socket_error",
            Q_ARG(QAbstractSocket::SocketError, QAbstractSocket::SocketError(error))));
        // Only what this call added; entries from earlier rows and slots are cut off.
        const QString added = log_text().mid(before.size());
        if (entry.isEmpty())
            QVERIFY(added.isEmpty());
        else
            QVERIFY2(added.contains(entry), qPrintable(added));
    }

    void closes_a_connection_that_overruns_its_buffer()
    {
        listening_pair pair;
        QVERIFY(pair.open());
        owner& receiver = pair.receiver;
        QTcpSocket& peer = pair.peer;
        peer.write("<zv_message>");
        QTRY_VERIFY_WITH_TIMEOUT(receiver.findChild<connection_handler*>(), 20000);
        connection_handler* handler = receiver.findChild<connection_handler*>();
        // The first bytes must be in before the cap is lowered, so that the overrun comes from the
        // second write: 12 bytes held and 2000 more against a cap of 1000.
        QTRY_COMPARE_WITH_TIMEOUT(handler->m_buffer, QByteArray("<zv_message>"), 20000);
        handler->m_buffer_cap = 1000;
        const QPointer<connection_handler> guard(handler);
        peer.write(QByteArray(2000, 'a'));
        QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QAbstractSocket::UnconnectedState, 20000);
        // The handler must go as well as the connection. The guarded pointer is needed because the
        // plain one cannot be used after that.
        QTRY_VERIFY_WITH_TIMEOUT(!guard, 20000);
        QVERIFY(receiver.announced.isEmpty());
        QVERIFY(log_text().contains("Local connection closed"));
    }

    // A long message goes to the socket a piece at a time as it takes them, never whole in one turn, and
    // what is sent after it arrives after it, every byte in order.
    void sends_a_long_message_in_pieces_as_the_socket_takes_them()
    {
        listening_pair pair;
        QVERIFY(pair.open());
        pair.peer.write("x<zvend>");
        QTRY_VERIFY_WITH_TIMEOUT(pair.receiver.last, 20000);
        connection_handler* handler = pair.receiver.last;
        // Six full pieces and a remainder, so that the last piece is a short one.
        QByteArray message(6 * connection_handler::piece_bytes + 12345, '\0');
        // Neighbouring letters are 7 apart and the pattern shifts by one letter every 4099 bytes:
        // byte 0 is 'a', byte 1 'h', and byte 4099 is 'q' where the unshifted pattern would give
        // 'p'. Without the shift it would repeat every 26 bytes and could hide a lost or swapped
        // piece.
        for (int i = 0; i < message.size(); ++i)
            message[i] = char('a' + (i * 7 + i / 4099) % 26);
        handler->send_in_pieces(message);
        // No events have run since the call, so this is what one turn hands to the socket: at most
        // one piece. The next check accounts for the rest, which the handler holds.
        QVERIFY(handler->m_socket->bytesToWrite() <= connection_handler::piece_bytes);
        QCOMPARE(handler->bytes_held() + handler->m_socket->bytesToWrite(), qint64(message.size()));
        // Sent while most of the long message is still held back, so it has to queue behind it and
        // must not go straight to the socket.
        handler->send("<after>");
        QByteArray received;
        QElapsedTimer clock;
        clock.start();
        qint64 most_buffered = 0;
        // The 7 is the length of "<after>". The time limit turns a stalled transfer into a failed
        // comparison below instead of an endless loop.
        while (received.size() < message.size() + 7 && clock.elapsed() < 60000) {
            if (handler->m_socket)
                most_buffered = qMax(most_buffered, handler->m_socket->bytesToWrite());
            QTest::qWait(1);
            received += pair.peer.readAll();
        }
        // Two pieces and not one, since a new piece may be handed over while part of the one
        // before is still waiting to be written.
        QVERIFY(most_buffered <= 2 * connection_handler::piece_bytes);
        QCOMPARE(handler->bytes_held(), qint64(0));
        QCOMPARE(received.size(), message.size() + 7);
        QVERIFY(received == message + "<after>");
    }

    // The newest token is the only valid one, and it belongs to the first connection that presents
    // it. That connection may present it again; another is turned away, until a new token is
    // issued and the binding starts afresh.
    void trusts_only_the_connection_that_brought_the_token()
    {
        owner receiver;
        zv_server server(&receiver);
        // Handlers without sockets are enough here, as only which handler asks makes a difference.
        connection_handler first(nullptr, nullptr, true);
        connection_handler second(nullptr, nullptr, true);
        QVERIFY(!server.check_token(&first, QString())); // no token issued yet
        const QString token = server.issue_token();
        QCOMPARE(token.size(), 32);
        // The value is only compared, but the call still issues a token, which replaces the one
        // before.
        QVERIFY(server.issue_token() != token);
        const QString current = server.issue_token();
        QVERIFY(!server.check_token(&first, token));
        QVERIFY(!server.check_token(&first, current.left(31) + "x"));
        QVERIFY(server.check_token(&first, current));
        QVERIFY(server.check_token(&first, current));
        QVERIFY(!server.check_token(&second, current));
        const QString next = server.issue_token();
        QVERIFY(server.check_token(&second, next));
        // The first handler was accepted with the token before; issuing a new one ended that, and
        // the second has now claimed it.
        QVERIFY(!server.check_token(&first, next));
    }

    void closes_down_and_removes_itself()
    {
        owner receiver;
        zv_server server(&receiver);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        // Created with new because close_down() leads to the client deleting itself, which an
        // object on the stack must not do.
        QPointer<zv_client> client = new zv_client(nullptr, false);
        client->client_send("", server.serverPort(), "hello<zvend>");
        QTRY_COMPARE_WITH_TIMEOUT(receiver.announced.size(), 1, 20000);
        client->close_down();
        // The flag is set at once, while the object itself goes later, when events run; hence the
        // wait below.
        QVERIFY(client->m_closing);
        QTRY_VERIFY_WITH_TIMEOUT(!client, 20000);
    }

    void answers_a_second_instance_with_shut_down()
    {
        // The running instance's side: read the frames, answer editor_starting with shut_down.
        class instance : public owner
        {
        public:
            zv_encrypt* cipher = nullptr;
            QStringList commands;
            void handle(connection_handler* handler)
            {
                // Takes complete frames out of the handler's own buffer, so a frame is handled
                // once and an unfinished one would stay for the next call.
                for (const QString& body :
                     zv_string().process_message_queue(handler->m_buffer, "<zvend>", "zv_message")) {
                    const QString cmd = zv_string(cipher->decrypt_to_string(body.toUtf8())).get_string("cmd");
                    commands << cmd;
                    if (cmd == "editor_starting")
                        handler->send(
                            zv_client::frame(cipher->encrypt_string("<cmd>shut_down</cmd>").toUtf8()));
                }
            }
        } running;
        running.cipher = &m_cipher;
        // handle() reads the frames from the handler's buffer after the announcement. With take
        // left on, the receiver would have emptied that buffer before.
        running.take = false;
        zv_server server(&running);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        zv_client probe(nullptr, false);
        QByteArray answer;
        // Appends, since the answer may come in more than one read; the wait further down looks
        // for the end marker.
        connect(&probe, &zv_client::finished, [&answer](const QByteArray& data) { answer += data; });
        const QByteArray frame =
            zv_client::frame(m_cipher.encrypt_string("<cmd>editor_starting</cmd>").toUtf8());
        // Delivered in two pieces, the message is still read once.
        probe.client_send("", server.serverPort(), QString::fromUtf8(frame.left(20)));
        QTRY_VERIFY_WITH_TIMEOUT(running.findChild<connection_handler*>(), 20000);
        // The first 20 bytes must have arrived before the rest is sent; otherwise both parts could
        // come as one read.
        QTRY_COMPARE_WITH_TIMEOUT(running.findChild<connection_handler*>()->m_buffer.size(), 20, 20000);
        QVERIFY(running.announced.isEmpty());
        // Without host and port the rest goes to the same peer over the open connection, so it
        // lands in the same handler's buffer behind the first part.
        probe.client_send(QString::fromUtf8(frame.mid(20)));
        QTRY_COMPARE_WITH_TIMEOUT(running.announced.size(), 1, 20000);
        running.handle(running.last);
        QCOMPARE(running.commands, QStringList{"editor_starting"});
        QTRY_VERIFY_WITH_TIMEOUT(answer.contains("<zvend>"), 20000);
        const QStringList bodies = zv_string().process_message_queue(answer, "<zvend>", "zv_message");
        QCOMPARE(bodies.size(), 1);
        QCOMPARE(zv_string(m_cipher.decrypt_to_string(bodies.first().toUtf8())).get_string("cmd"),
                 QString("shut_down"));
    }
};

// Creates a QCoreApplication: sockets, timers and the event loop are available, but widgets are
// not.
QTEST_GUILESS_MAIN(test_localmsg)
#include "test_localmsg.moc"
