// A minimal client of the station tests' own, written from the protocol and not from the client's
// classes: one request per call on one keep-alive socket, enciphered behind a prefix until the
// session keys come, then under them.
#pragma once

#include "station_process.h"
#include "zv_encrypt.h"
#include "zv_string.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QUuid>

// One request per call on one keep-alive socket, as the client does it.
class raw_client
{
public:
    explicit raw_client(zv_encrypt& cipher) : m_cipher(cipher) {}

    bool open(const station_process& station)
    {
        m_socket.connectToHost(station.address(), station.port());
        return m_socket.waitForConnected(5000);
    }

    void send(const QString& text, bool plain = false)
    {
        QByteArray body;
        if (plain)
            body = text.toUtf8();
        else if (m_keys_set)
            body = m_cipher.encrypt(text.toUtf8(), m_key_a, m_key_b);
        else
            body = m_cipher
                       .encrypt_string(
                           (prefix.isEmpty() ? "k3y" + QUuid::createUuid().toString(QUuid::Id128) : prefix) +
                           text)
                       .toUtf8();
        send_body(body);
    }

    // A body as it is, enciphered or not, behind the client's head.
    void send_body(const QByteArray& body)
    {
        m_last_body = body;
        send_unfinished(body + "</zv_msg><zvend><zvend>");
    }

    // The client's head under its session, then the bytes given, which may leave the request unfinished.
    void send_unfinished(const QByteArray& bytes)
    {
        m_socket.write(
            "POST /zv_station.zv HTTP/1.1\r\nHost: " + m_socket.peerName().toUtf8() +
            "\r\nUser-Agent: Zovira-Editor-4.0 <agent_type>zv_editor</agent_type><platform>1</platform>\r\n"
            "Accept: text/xml, text/plain, \r\nSession: <session_id>" +
            m_session + "</session_id>\r\nConnection: keep-alive\r\n\r\n<zv_msg>" + bytes);
        m_socket.flush();
    }

    // The next count replies, deciphered; fewer when the station stays silent or closes.
    QList<zv_string> replies(int count = 1, int timeout_ms = 60000, bool plain = false)
    {
        QList<zv_string> result;
        QElapsedTimer clock;
        clock.start();
        while (result.size() < count && clock.elapsed() < timeout_ms) {
            if (m_buffer.count("<zv_ed_end>") < count - result.size() &&
                m_socket.state() == QAbstractSocket::ConnectedState)
                m_socket.waitForReadyRead(50);
            m_buffer += m_socket.readAll();
            if (!m_buffer.contains("<zv_ed_end>")) {
                if (m_socket.state() != QAbstractSocket::ConnectedState)
                    break;
                continue;
            }
            for (const QString& body : zv_string().process_message_queue(m_buffer, "<zv_ed_end>", "zv_msg"))
                result << decipher(body, plain);
        }
        return result;
    }

    zv_string reply(const QString& text, bool plain = false)
    {
        send(text, plain);
        return replies(1, 60000, plain).value(0);
    }

    bool log_on(const QString& username, const QString& password)
    {
        const zv_string answer =
            reply("<cmd>database_log_on</cmd><username>" + username + "</username><password>" + password +
                  "</password><host>127.0.0.1</host>");
        return answer.get_string("cmd") == "log_on_successful";
    }

    // What goes ahead of a request before the session keys: a fresh random run unless set.
    QString prefix;
    QByteArray m_last_body;
    QTcpSocket m_socket;
    QByteArray m_buffer;
    QByteArray m_session;
    QList<unsigned char> m_key_a;
    QList<unsigned char> m_key_b;
    bool m_keys_set = false;

private:
    zv_string decipher(const QString& body, bool plain)
    {
        if (plain)
            return zv_string(body);
        zv_string text;
        if (m_keys_set) {
            text.set_bytes(m_cipher.decrypt(body.toUtf8(), m_key_a, m_key_b));
        } else {
            text.m_text = m_cipher.decrypt_to_string(body.toUtf8());
        }
        zv_string reply(text.get_string("zv_msg"));
        if (!m_keys_set && reply.get_string("cmd") == "log_on_successful") {
            m_key_a = m_cipher.convert_key(m_cipher.decrypt_to_array(reply.get_bytes("qqverk")));
            m_key_b = m_cipher.convert_key(m_cipher.decrypt_to_array(reply.get_bytes("qqhozk")));
            m_session = reply.get_bytes("session_id");
            m_keys_set = true;
        }
        return reply;
    }

    zv_encrypt& m_cipher;
};
