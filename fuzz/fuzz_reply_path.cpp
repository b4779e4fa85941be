// Feeds bytes to a logged-on station connection as its socket would deliver them: the reassembly of
// replies split anywhere, deciphering with the session keys, and dispatch to every reply handler,
// the package reader and the held changes included. The first byte chooses how the rest is read
// (bit 0: reply texts, one a line, enciphered and framed as a station sends them, else raw bytes;
// bit 1: a download runs; bit 2: an upload runs); the second gives the size of the pieces.
#include "fuzz_connection_home.h"
#include "zv_connect.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

namespace {

zv_connect* g_connection = nullptr;

QList<unsigned char> session_key(int length, int seed)
{
    QList<unsigned char> key;
    for (int i = 0; i < length; ++i)
        key << static_cast<unsigned char>((i * 37 + seed * 11 + 5) % 256);
    return key;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const QString data = fuzz_connection_home(argc, argv);
    zv_string texts;
    texts.load_file(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/connection.txt"));
    static zv_connect connection(
        nullptr,
        "<connection_id>f</connection_id><connection_name>F</connection_name><address>"
        "127.0.0.1</address><port>9</port><username>f</username><password>f</password>",
        1, data, texts.get_string("connection_strings"));
    connection.m_session_key_a = session_key(60, 1);
    connection.m_session_key_b = session_key(70, 2);
    g_connection = &connection;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    zv_connect& connection = *g_connection;
    const uint8_t mode = data[0];
    const int piece = data[1] == 0 ? 1 << 30 : int(data[1]) * 16;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 2, int(size) - 2);

    connection.m_state = cs_connected;
    connection.m_user_type = 4;
    connection.m_session_keys_set = true;
    connection.m_reply_deadline = zv_deadline::in_ms(300000);
    connection.m_user_details = zv_string("<zvid>u-1</zvid><status>1</status>");
    connection.m_display.downloading = (mode & 2) != 0;
    connection.m_upload_part = (mode & 4) != 0 ? 0 : -1;
    connection.m_receive_cap = 1024 * 1024;

    QByteArray bytes;
    if ((mode & 1) != 0) {
        for (const QByteArray& line : rest.split('\n'))
            bytes += "<zv_msg>" +
                     connection.m_encrypt.encrypt("<zv_msg>" + line + "</zv_msg>", connection.m_session_key_a,
                                                  connection.m_session_key_b) +
                     "</zv_msg><zv_ed_end>";
    } else {
        bytes = rest;
    }
    for (int at = 0; at < bytes.size() && connection.m_state != cs_deleted; at += piece)
        connection.take_bytes(bytes.mid(at, piece));

    // Every queue stays within the reader's own bounds.
    for (const s_sync_state& state : connection.m_database_cache.sync_states)
        if (state.queue.size() > 200)
            std::abort();
    if (connection.m_receive_buffer.size() > connection.m_receive_cap)
        std::abort();
    connection.m_pending_requests.clear();
    connection.m_receive_buffer.clear();
    connection.remove_table("all");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
