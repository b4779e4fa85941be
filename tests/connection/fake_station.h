// A scripted station on loopback for the connection's tests: it reads the client's framed requests,
// deciphers them with the default or the session keys, records them and answers through a
// handler that each test can replace.
#pragma once

#include "zv_encrypt.h"
#include "zv_string.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

struct s_fake_request
{
    QString command;
    QString text; // the deciphered request text, prefix included while default keys are in use
    QByteArray head;
    QByteArray session;
    bool default_keys = false;
};

class fake_station : public QObject
{
    Q_OBJECT
public:
    explicit fake_station(QObject* parent = nullptr, const QString& host = "127.0.0.1");
    ~fake_station() override;

    quint16 port() const { return m_server.serverPort(); }

    // One reply body (a tagged text with its "cmd"), framed and enciphered as the client expects.
    QByteArray reply(const QString& text, bool default_keys) const;
    // Writes replies to the socket of the last request.
    void answer(const QStringList& replies);
    void write_raw(const QByteArray& bytes);

    // Called for every request; returns the replies to send (none keeps the client waiting).
    std::function<QStringList(const s_fake_request&)> m_handler;
    QList<s_fake_request> m_requests;
    QStringList commands() const;
    bool m_close_after_reply = false;
    QString m_session_id = "session-1";
    QList<unsigned char> m_key_a;
    QList<unsigned char> m_key_b;
    zv_encrypt m_cipher;
    QPointer<QTcpSocket> m_last;
    QTcpServer m_server;

    QStringList default_replies(const s_fake_request& request) const;
    // The replies of a download of these packages: its announcement for `sync_command`, then each
    // package asked for; empty for any other request.
    static QStringList download_replies(const s_fake_request& request, const QString& sync_command,
                                        const QStringList& packs);
    static QString log_on_reply(int user_type = 4, const QString& extra = QString());

private slots:
    void accept();
    void read();

private:
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
