/*
 * Plays the station's side of the client protocol on a loopback port. Bytes from each socket
 * gather in a buffer of its own until a whole request is framed; the request is then deciphered,
 * recorded and passed to the handler, and the texts it returns go back over the same socket. A
 * request without a session id uses the default keys, and the first reply to it carries the two
 * session keys that later traffic is enciphered with. Recording comes before answering, because
 * the answer takes its keys and its socket from the last request.
 */
#include "fake_station.h"

namespace {

// Builds a repeatable key as two-digit hex bytes parted by spaces: seed 1 gives 16, 53, 90 and so
// on, written "10 35 5a".
QByteArray key_text(int length, int seed)
{
    QStringList parts;
    for (int i = 0; i < length; ++i)
        parts << QString("%1").arg((i * 37 + seed * 11 + 5) % 256, 2, 16, QChar('0'));
    return parts.join(' ').toLatin1();
}

} // namespace

fake_station::fake_station(QObject* parent, const QString& host) : QObject(parent)
{
    m_cipher.initialize();
    m_key_a = m_cipher.convert_key(key_text(60, 1));
    m_key_b = m_cipher.convert_key(key_text(70, 2));
    connect(&m_server, &QTcpServer::newConnection, this, &fake_station::accept);
    // Port 0 lets the system choose a free port, which port() then reports.
    m_server.listen(QHostAddress(host), 0);
    m_handler = [this](const s_fake_request& request) { return default_replies(request); };
}

// The lambda on destroyed is cut as well, since it was connected with this object as its context.
fake_station::~fake_station()
{
    // The sockets die with the server, after the buffers; they must not reach them.
    for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>())
        disconnect(socket, nullptr, this, nullptr);
}

QString fake_station::log_on_reply(int user_type, const QString& extra)
{
    return "<cmd>log_on_successful</cmd><user_type>" + QString::number(user_type) +
           "</user_type><user_details><zvid>u-me</zvid><status>1</status><username>ann</username></"
           "user_details>"
           "<session_id>session-1</session_id><version_number>9.1</version_number>"
           "<editor_minimum_version>4.0.0</editor_minimum_version><lrs>live</lrs><prs>paused</prs>" +
           extra;
}

QStringList fake_station::default_replies(const s_fake_request& request) const
{
    const QString& command = request.command;
    if (command == "database_log_on" || command == "server_log_on")
        return {log_on_reply()};
    if (command == "stay_alive")
        return {"<cmd>stay_alive_acknowleged</cmd>"};
    if (command == "log_off")
        return {"<cmd>log_off_accepted</cmd>"};
    // Zero packs are announced, so this default download has no package to ask for.
    if (command == "send_whole_database" || command == "sync_database")
        return {"<cmd>sync_request_being_prepared</cmd>",
                "<cmd>download_packets_available</cmd><number_of_packs>0</number_of_packs>"};
    if (command == "send_status_info")
        return {"<cmd>status_information</cmd><servers>1</servers>"};
    if (command == "editor_c_edit_upload_part")
        return {"<cmd>part_received</cmd><part_number>" + zv_string(request.text).get_string("part_number") +
                "</part_number>"};
    // An unknown command gets no reply, and the client is left waiting.
    return {};
}

QStringList fake_station::download_replies(const s_fake_request& request, const QString& sync_command,
                                           const QStringList& packs)
{
    if (request.command == sync_command)
        return {"<cmd>sync_request_being_prepared</cmd>",
                "<cmd>download_packets_available</cmd><number_of_packs>" + QString::number(packs.size()) +
                    "</number_of_packs>"};
    if (request.command == "send_pack") {
        const int number = int(zv_string(request.text).get_int("pack_number", 0));
        // Packs count from 0, and a number outside the list yields an empty zv_data.
        return {"<cmd>data_package</cmd><pack_number>" + QString::number(number) + "</pack_number><zv_data>" +
                packs.value(number) + "</zv_data>"};
    }
    return {};
}

// With default_keys the session keys travel inside the message, each enciphered by itself first;
// otherwise the message is enciphered with those session keys.
QByteArray fake_station::reply(const QString& text, bool default_keys) const
{
    QByteArray body;
    if (default_keys) {
        const QString keys =
            "<qqverk>" +
            QString::fromLatin1(m_cipher.encrypt_array(m_cipher.convert_to_byte_array(m_key_a))) +
            "</qqverk><qqhozk>" +
            QString::fromLatin1(m_cipher.encrypt_array(m_cipher.convert_to_byte_array(m_key_b))) +
            "</qqhozk>";
        body = m_cipher.encrypt_string("<zv_msg>" + text + keys + "</zv_msg>").toUtf8();
    } else {
        body = m_cipher.encrypt(("<zv_msg>" + text + "</zv_msg>").toUtf8(), m_key_a, m_key_b);
    }
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n<zv_msg>" + body + "</zv_msg><zv_ed_end>";
}

QStringList fake_station::commands() const
{
    QStringList list;
    for (const s_fake_request& request : m_requests)
        list << request.command;
    return list;
}

void fake_station::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, &fake_station::read);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The buffer is keyed by the socket's address, so it must go with the socket, or a new
        // socket at the same address would inherit old bytes.
        connect(socket, &QObject::destroyed, this, [this, socket]() { m_buffers.remove(socket); });
    }
}

void fake_station::write_raw(const QByteArray& bytes)
{
    // m_last turns null once its socket is deleted, and the write is then skipped.
    if (m_last)
        m_last->write(bytes);
}

void fake_station::answer(const QStringList& replies)
{
    if (!m_last || replies.isEmpty())
        return;
    const bool default_keys = !m_requests.isEmpty() && m_requests.last().default_keys;
    QByteArray out;
    // Only the first reply uses the default keys: of two replies to a request without a session,
    // the second already needs the keys that the first delivered.
    for (int i = 0; i < replies.size(); ++i)
        out += reply(replies.at(i), default_keys && i == 0);
    m_last->write(out);
    // Qt sends the bytes still waiting before it closes the connection.
    if (m_close_after_reply)
        m_last->disconnectFromHost();
}

void fake_station::read()
{
    QTcpSocket* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket)
        return;
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const QByteArray end = "</zv_msg><zvend><zvend>";
    // One read may bring half a request or several: a part stays buffered for the next readyRead,
    // and whole ones are answered in order of arrival.
    for (int at = buffer.indexOf(end); at >= 0; at = buffer.indexOf(end)) {
        const QByteArray request = buffer.left(at);
        buffer.remove(0, at + end.size());
        const int body_at = request.indexOf("<zv_msg>");
        s_fake_request parsed;
        parsed.head = request.left(body_at);
        const int session_at = parsed.head.indexOf("<session_id>");
        // 12 is the length of "<session_id>"; an empty element gives length 0, hence an empty
        // session and the default keys.
        parsed.session =
            parsed.head.mid(session_at + 12, parsed.head.indexOf("</session_id>") - session_at - 12);
        const QByteArray body = request.mid(body_at + 8);
        parsed.default_keys = parsed.session.isEmpty();
        if (parsed.default_keys)
            parsed.text = m_cipher.decrypt_to_string(body);
        else
            parsed.text = QString::fromUtf8(m_cipher.decrypt(body, m_key_a, m_key_b));
        // The random prefix stands before the first tag.
        const int tag = parsed.text.indexOf('<');
        parsed.command = zv_string(tag > 0 ? parsed.text.mid(tag) : parsed.text).get_string("cmd");
        m_requests << parsed;
        m_last = socket;
        answer(m_handler(parsed));
    }
}
