#include "zv_server.h"

#include "connection_handler.h"
#include "zv_string.h"

#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

#if defined(__GLIBC__)
#include <cerrno>
#include <cstring>
#include <malloc.h>
#endif
#if defined(Q_OS_UNIX)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
// A burst smaller than this leaves too little behind to be worth handing back; it is over once no more
// connections stay than a browser keeps open.
constexpr int trim_after_peak = 64;
constexpr int burst_over_at = 8;
// The trim waits for this long a quiet: the refused sockets of a burst and the last handlers go in
// later turns of the event loop than the connection that ended the burst.
constexpr int trim_quiet_ms = 250;
} // namespace

zv_server::zv_server(QObject* parent)
    : QTcpServer(parent), m_wait_for_end(true), m_parent(parent),
      m_buffer_cap(connection_handler::default_buffer_cap)
{
    connect(this, &QTcpServer::newConnection, this, &zv_server::new_connection);
    m_trim.setSingleShot(true);
    m_trim.setInterval(trim_quiet_ms);
    connect(&m_trim, &QTimer::timeout, this, []() {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    });
}

void zv_server::put_off_trim()
{
    if (m_trim.isActive())
        m_trim.start();
}

bool zv_server::listen_loopback(quint16 port)
{
#if defined(Q_OS_UNIX)
    // The queue that QTcpServer::listen asks for holds 50; past it a connection of a burst can be
    // dropped unseen while its peer counts it as open.
    m_address_in_use = false;
    m_listen_error.clear();
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        m_listen_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const int on = 1;
    ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(descriptor, SOMAXCONN) != 0) {
        m_address_in_use = errno == EADDRINUSE;
        m_listen_error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(descriptor);
        return false;
    }
    if (!setSocketDescriptor(descriptor)) {
        m_listen_error = errorString();
        ::close(descriptor);
        return false;
    }
    return true;
#else
    const bool listening = listen(QHostAddress::LocalHost, port);
    m_address_in_use = !listening && serverError() == QAbstractSocket::AddressInUseError;
    m_listen_error = listening ? QString() : errorString();
    return listening;
#endif
}

void zv_server::new_connection()
{
    while (QTcpSocket* socket = nextPendingConnection())
        take_connection(socket);
}

void zv_server::take_connection(QTcpSocket* socket)
{
    put_off_trim();
    // A connection let go for this one is still counted until its handler is gone, a turn of the event
    // loop later; the next one past the cap lets another go.
    if (m_connection_cap > 0 && m_live >= m_connection_cap && !(m_make_room && m_make_room())) {
        // Past the bound a peer learns at once that it must come back later.
        if (!m_refusal.isEmpty()) {
            socket->write(m_refusal);
            socket->flush();
        }
        connect(socket, &QObject::destroyed, this, &zv_server::put_off_trim);
        socket->disconnectFromHost();
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
        else
            connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        return;
    }
    if (!socket->peerAddress().isLoopback()) {
        // Local messages never come from another machine, whatever address the owner chose.
        zv_string log;
        log.log_event(sev_warning, "Local server refused a connection from outside this machine.",
                      event_editor);
        socket->abort();
        socket->deleteLater();
        return;
    }
    auto* handler = new connection_handler(m_parent, socket, m_wait_for_end);
    handler->m_buffer_cap = m_buffer_cap;
    m_peak = qMax(m_peak, ++m_live);
    connect(handler, &QObject::destroyed, this, &zv_server::connection_gone);
    if (m_parent)
        connect(handler, SIGNAL(message_arrived(connection_handler*)), m_parent,
                SLOT(message_from_local_client(connection_handler*)));
}

void zv_server::connection_gone()
{
    put_off_trim();
    if (--m_live > burst_over_at || m_peak < trim_after_peak)
        return;
    m_peak = m_live;
    // The heap keeps what a burst of connections took; once the burst and its sockets are gone, the
    // free pages go back to the system.
    m_trim.start();
}

QString zv_server::issue_token()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    m_token.clear();
    for (quint32 word : words)
        m_token += QString::number(word, 16).rightJustified(8, '0');
    m_token_holder = nullptr;
    m_token_bound = false;
    return m_token;
}

bool zv_server::check_token(connection_handler* handler, const QString& token)
{
    if (!handler || m_token.isEmpty() || token.size() != m_token.size())
        return false;
    // Compare every character so the time taken tells nothing about the token.
    ushort difference = 0;
    for (int i = 0; i < token.size(); ++i)
        difference |= token.at(i).unicode() ^ m_token.at(i).unicode();
    if (difference != 0)
        return false;
    if (!m_token_bound) {
        m_token_bound = true;
        m_token_holder = handler;
        return true;
    }
    // Once bound, the token stays with its connection even after that connection is gone.
    return m_token_holder == handler;
}
