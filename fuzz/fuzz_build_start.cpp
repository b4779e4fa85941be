// Feeds arbitrary "start" messages to the build program's application object, one object per input
// as each process builds once: the build may refuse or fall back, but never crash, hang or name a
// built file outside the published folder.
#include "zv_main_app.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Nobody listens on port 1: the messages stay pending and the build runs as with an editor.
    zv_main_app app(1);
    const QString body = QStringLiteral("<cmd>start</cmd>") +
                         QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    app.msg_received(QByteArrayLiteral("<zv_message>") + app.m_encrypt.encrypt_string(body).toUtf8() +
                     QByteArrayLiteral("</zv_message><zvend>"));
    for (const QString& name : app.built_file_names) {
        if (name.contains(QLatin1String("..")) || name.startsWith(QLatin1Char('/')) ||
            name.contains(QLatin1Char('\\'))) {
            abort();
        }
    }
    if (app.built_file_names.size() != app.built_file_data.size()) {
        abort();
    }
    return 0;
}
