// Feeds arbitrary tagged text to a station connection's package reader, as the Base64 of its
// compressed form that a station sends: table blocks, sync positions, settings with style packs and
// sync chunks with held changes, all inside a private data folder.
#include "fuzz_connection_home.h"
#include "zv_connect.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

namespace {

zv_connect* g_connection = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const QString data = fuzz_connection_home(argc, argv);
    static zv_connect connection(
        nullptr,
        "<connection_id>f</connection_id><connection_name>F</connection_name><address>"
        "127.0.0.1</address><port>9</port>",
        1, data, "<connected_label>c</connected_label>");
    g_connection = &connection;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    g_connection->m_user_details = zv_string("<zvid>u-1</zvid>");
    g_connection->process_download_package(QString::fromLatin1(qCompress(text, 1).toBase64()));
    g_connection->release_held_items(zv_string(QString::fromUtf8(text)));
    // The reader's own limits keep a queue and the lists bounded; the tables are let go each time.
    if (g_connection->m_database_cache.changed_object_zvid_list.size() > 10)
        std::abort();
    g_connection->remove_table("all");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
