// A listening loopback server that wraps each accepted connection in a connection_handler and hands it
// to its owner's slot message_from_local_client(connection_handler*). Owned (Qt parent) by that owner.
#ifndef ZV_SERVER_H
#define ZV_SERVER_H

#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTimer>

#include <functional>

class connection_handler;
class QTcpSocket;

class zv_server : public QTcpServer
{
    Q_OBJECT

public:
    // Given to every new handler; an owner may change it after listen.
    bool m_wait_for_end;
    QObject* m_parent;
    // What each new handler may hold before its receiver takes it.
    qint64 m_buffer_cap;
    // Connections held at once; one more is sent m_refusal and closed at once. 0 holds any number.
    int m_connection_cap = 0;
    QByteArray m_refusal;
    // At the cap, asked to let one held connection go for the new one (one that owes nothing, such as
    // a peer that has not sent a whole request); false when none may go, and the new one is refused.
    std::function<bool()> m_make_room;

    explicit zv_server(QObject* parent);

    // Listens on the loopback address with the system's largest queue of connections not yet taken,
    // so that a burst waits there for its turn rather than being lost; false when the port is taken.
    bool listen_loopback(quint16 port);
    // Why the last listen_loopback failed: another socket listens on the port, and its text.
    bool m_address_in_use = false;
    QString m_listen_error;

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
    void take_connection(QTcpSocket* socket);
    void connection_gone();
    // A trim that waits restarts its wait: connections still come or go.
    void put_off_trim();

    QString m_token;
    int m_live = 0;
    int m_peak = 0;
    QPointer<connection_handler> m_token_holder;
    bool m_token_bound = false;
    // Hands the heap's free pages back once a burst is over and quiet.
    QTimer m_trim;
};

#endif // ZV_SERVER_H
