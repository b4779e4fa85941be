// Feeds arbitrary "start" messages to the build program's application object, one object per input
// as each process builds once: the build may refuse or fall back, but never crash, hang or name a
// built file outside the published folder. The build runs from an installation of its own whose
// template set is the small one of the build tests, so that thousands of inputs are tried in the
// time that the full set would allow a handful.
#include "zv_encrypt.h"
#include "zv_main_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void make_installation(const QString& root)
{
    QDir(root).mkpath(QStringLiteral("bin"));
    QDir(root).mkpath(QStringLiteral("Resources"));
    const QString resources = QStringLiteral(ZV_BINARY_DIR "/Resources/");
    for (const char* name :
         {"zv_enabled.zveset", "zv_cipher_key_a.txt", "zv_cipher_key_b.txt", "zv_cipher_mask.txt"}) {
        QFile::copy(resources + QLatin1String(name),
                    root + QStringLiteral("/Resources/") + QLatin1String(name));
    }
    QDir::setCurrent(root + QStringLiteral("/bin"));
    // Joined as the build joins resources/build/: one element pair per file, without its last line feed.
    QString set;
    const QDir folder(QStringLiteral(ZV_SOURCE_DIR "/tests/build/templates"));
    for (const QString& name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        QString text = QString::fromUtf8(file.readAll());
        if (text.endsWith(QLatin1Char('\n'))) {
            text.chop(1);
        }
        set += QStringLiteral("<zvname>") + name.chopped(4) + QStringLiteral("</zvname><zvresource>") + text +
               QStringLiteral("</zvresource>\n");
    }
    zv_encrypt cipher;
    cipher.initialize();
    QFile out(root + QStringLiteral("/Resources/build.zvc"));
    if (set.isEmpty() || !out.open(QIODevice::WriteOnly) ||
        out.write(cipher.encrypt_string(set).toUtf8()) < 0) {
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir root;
    make_installation(root.path());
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
