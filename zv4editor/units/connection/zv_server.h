// A listening loopback server that wraps each accepted connection in a connection_handler and hands it
// to its owner's slot message_from_local_client(connection_handler*). Owned (Qt parent) by that owner.
#ifndef ZV_SERVER_H
#define ZV_SERVER_H

#include <QPointer>
#include <QString>
#include <QTcpServer>

class connection_handler;

class zv_server : public QTcpServer
{
    Q_OBJECT

public:
    // Given to every new handler; an owner may change it after listen.
    bool m_wait_for_end;
    QObject* m_parent;
    // What each new handler may hold before its receiver takes it.
    qint64 m_buffer_cap;

    explicit zv_server(QObject* parent);

    // The one-time token of a program that the owner starts and that must be the only peer it
    // trusts: pass the token to that program and have it echo the token in its messages. A new
    // token replaces the old one and frees the binding.
    QString issue_token();
    // True only for the issued token on the connection that first presented it; any other
    // connection is refused, also when it knows the token.
    bool check_token(connection_handler* handler, const QString& token);

protected slots:
    void new_connection();

private:
    QString m_token;
    QPointer<connection_handler> m_token_holder;
    bool m_token_bound = false;
};

#endif // ZV_SERVER_H
