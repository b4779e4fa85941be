#include "zv_server.h"

#include "connection_handler.h"
#include "zv_string.h"

#include <QRandomGenerator>
#include <QTcpSocket>

zv_server::zv_server(QObject* parent)
    : QTcpServer(parent), m_wait_for_end(true), m_parent(parent),
      m_buffer_cap(connection_handler::default_buffer_cap)
{
    connect(this, &QTcpServer::newConnection, this, &zv_server::new_connection);
}

void zv_server::new_connection()
{
    QTcpSocket* socket = nextPendingConnection();
    if (!socket)
        return;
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
    if (m_parent)
        connect(handler, SIGNAL(message_arrived(connection_handler*)), m_parent,
                SLOT(message_from_local_client(connection_handler*)));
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
