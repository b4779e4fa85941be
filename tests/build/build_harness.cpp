/*
 * Plays the editor's side of a build for the tests. The constructor lays out a temporary
 * installation, and start() opens the server, issues the token and launches the program with both.
 * Incoming frames are deciphered in message_from_local_client, which picks the trusted connection
 * and appends its messages to m_messages; wait_for, commands and last all read that list. Sending
 * needs the trusted connection, so a test waits for build_ready before its first send. files_of
 * then turns a build_finished body into names and bytes.
 */
#include "build_harness.h"

#include "connection_handler.h"
#include "zv_local_message.h"
#include "zv_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QTcpSocket>
#include <QtTest>

namespace {

// A file that can't be opened reads as empty, just like an empty one, so log_text() can't tell the
// two apart.
QByteArray read_all(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write_all(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(data);
    }
}

} // namespace

build_harness::build_harness(const QString& template_folder) : m_server(new zv_server(this))
{
    m_cipher.initialize();
    QDir root(m_root.path());
    root.mkpath(QStringLiteral("bin"));
    root.mkpath(QStringLiteral("Resources"));
    root.mkpath(QStringLiteral("home/data/Zovira/logs"));
    write_all(m_root.path() + QStringLiteral("/home/data/Zovira/logs/editor.log"), QByteArray());
    const QString resources = QStringLiteral(ZV_BINARY_DIR "/Resources/");
    for (const char* name :
         {"zv_enabled.zveset", "zv_cipher_key_a.txt", "zv_cipher_key_b.txt", "zv_cipher_mask.txt"}) {
        QFile::copy(resources + QLatin1String(name),
                    m_root.path() + QStringLiteral("/Resources/") + QLatin1String(name));
    }
    if (template_folder == QLatin1String("-")) {
        return;
    }
    QString set;
    if (!template_folder.isEmpty()) {
        const QDir folder(template_folder);
        for (const QString& name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
            QString text = QString::fromUtf8(read_all(folder.filePath(name)));
            // Drops one final newline only: a text ending in two keeps the first.
            if (text.endsWith(QLatin1Char('\n'))) {
                text.chop(1);
            }
            // chopped(4) takes off ".txt", so page.txt becomes the template "page".
            set += QStringLiteral("<zvname>") + name.chopped(4) + QStringLiteral("</zvname><zvresource>") +
                   text + QStringLiteral("</zvresource>\n");
        }
    }
    // With no templates the file is written with zero bytes, not as an enciphered empty string.
    write_all(m_root.path() + QStringLiteral("/Resources/build.zvc"),
              set.isEmpty() ? QByteArray() : m_cipher.encrypt_string(set).toUtf8());
}

build_harness::~build_harness()
{
    // m_root is destroyed before m_process, so the program has to be stopped here, or its folder
    // would be removed while it still runs in it.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// A failed QVERIFY marks the test as failed but returns only from this function; the caller
// carries on.
void build_harness::start(const QStringList& arguments, const QStringList& environment)
{
    m_server->m_wait_for_end = true;
    QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
    m_token = m_server->issue_token();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_root.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_root.path() + QStringLiteral("/home/data"));
    env.insert(QStringLiteral("ZV_BUILD_TOKEN"), m_token);
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    // Applied after the defaults, so a test can replace or drop those too. "A=b=c" sets A to
    // "b=c", as only the first equals sign splits; a bare "A" removes the variable.
    for (const QString& pair : environment) {
        const int equals = pair.indexOf(QLatin1Char('='));
        if (equals < 0) {
            env.remove(pair);
        } else {
            env.insert(pair.left(equals), pair.mid(equals + 1));
        }
    }
    m_process.setProcessEnvironment(env);
    m_process.setWorkingDirectory(m_root.path() + QStringLiteral("/bin"));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // No arguments means the port alone is passed; the single argument "--none" starts the program
    // with an empty command line.
    m_process.start(QStringLiteral(ZV_BINARY_DIR "/bin/zv4build"),
                    arguments.isEmpty() ? QStringList{QString::number(port())}
                    : arguments == QStringList{QStringLiteral("--none")} ? QStringList()
                                                                         : arguments);
    QVERIFY(m_process.waitForStarted(10000));
}

quint16 build_harness::port() const
{
    return m_server->serverPort();
}

void build_harness::send(const QString& body)
{
    QVERIFY(m_trusted);
    m_trusted->send(zv_local_message::frame(m_cipher.encrypt_string(body).toUtf8()));
}

void build_harness::send_raw(const QByteArray& bytes)
{
    QVERIFY(m_trusted);
    m_trusted->send(bytes);
}

void build_harness::shrink_receive_buffer()
{
    QVERIFY(m_trusted && m_trusted->m_socket);
    m_trusted->m_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 131072);
}

QByteArray build_harness::frame(const QString& body) const
{
    return zv_local_message::frame(m_cipher.encrypt_string(body).toUtf8());
}

bool build_harness::wait_for(const QString& cmd, int timeout_ms)
{
    // The whole history is searched, so a message that came before the call ends the wait at once.
    // To wait for a second one of the same cmd, clear m_messages first.
    QElapsedTimer timer;
    timer.start();
    while (!commands().contains(cmd)) {
        if (timer.elapsed() > timeout_ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

int build_harness::wait_exit(int timeout_ms)
{
    QElapsedTimer timer;
    timer.start();
    while (m_process.state() != QProcess::NotRunning) {
        if (timer.elapsed() > timeout_ms) {
            return -1000;
        }
        QTest::qWait(10);
    }
    // The cast gives negative exit codes back their sign: 255 becomes -1. Results stay within -128
    // to 127, so they can't be confused with -1000 for a time-out or -2000 for a crash.
    return m_process.exitStatus() == QProcess::NormalExit ? qint8(m_process.exitCode()) : -2000;
}

QStringList build_harness::commands() const
{
    QStringList names;
    for (const zv_string& message : m_messages) {
        names.append(message.get_string(QStringLiteral("cmd")));
    }
    return names;
}

const zv_string* build_harness::last(const QString& cmd) const
{
    // Searches from the newest back. The pointer leads into m_messages, so use it before more
    // events are processed, as an arriving message may move the list's contents.
    for (int i = m_messages.size() - 1; i >= 0; --i) {
        if (m_messages.at(i).get_string(QStringLiteral("cmd")) == cmd) {
            return &m_messages.at(i);
        }
    }
    return nullptr;
}

QString build_harness::log_text() const
{
    return QString::fromUtf8(read_all(m_root.path() + QStringLiteral("/home/data/Zovira/logs/editor.log")));
}

void build_harness::message_from_local_client(connection_handler* handler)
{
    const QStringList frames = zv_string().process_message_queue(
        handler->m_buffer, zv_local_message::end_marker, zv_local_message::frame_tag);
    for (const QString& frame : frames) {
        const zv_string body(m_cipher.decrypt_to_string(frame.toUtf8()));
        // Until a connection is trusted, only a build_ready with the right token is accepted, and
        // that message is kept as well. Other frames just raise m_foreign_frames. m_trusted is a
        // QPointer, so it turns null when its handler is deleted and this check applies again.
        if (!m_trusted) {
            if (body.get_string(QStringLiteral("cmd")) == QLatin1String("build_ready") &&
                m_server->check_token(handler, body.get_string(QStringLiteral("token")))) {
                m_trusted = handler;
            } else {
                ++m_foreign_frames;
                continue;
            }
        } else if (handler != m_trusted) {
            ++m_foreign_frames;
            continue;
        }
        m_messages.append(body);
    }
}

built_files build_harness::files_of(const zv_string& body)
{
    built_files files;
    // The body's own elements, as the editor reads them: the screen files in a pack may hold any tag.
    const QString list = zv_local_message::top_level_field(body, QStringLiteral("all_zv792files"));
    if (!list.isEmpty()) {
        for (const QString& entry : list.split(QStringLiteral("zv954_f_marker"), Qt::SkipEmptyParts)) {
            const int marker = entry.indexOf(QLatin1String("zv392_f_name_mrker"));
            // 18 is the length of the name marker; the base64 content follows it.
            files.append({entry.left(marker), QByteArray::fromBase64(entry.mid(marker + 18).toLatin1())});
        }
        return files;
    }
    const QByteArray pack =
        zv_local_message::top_level_field(
            zv_string(zv_local_message::top_level_field(body, QStringLiteral("all_pack_files"))),
            QStringLiteral("pack_zv287files"))
            .toLatin1();
    const int marker = pack.indexOf("zvpckge281163");
    // The text before the marker decodes to "start;length" of the index, counted from the
    // beginning of the pack: "5000;200" means 200 bytes from position 5000.
    const QList<QByteArray> locator = QByteArray::fromBase64(pack.left(marker)).split(';');
    // A missing marker makes left(-1) return the whole pack above, so the result is judged here
    // before the locator is used.
    if (pack.size() < 80 || marker < 0 || locator.size() != 2) {
        return files;
    }
    const zv_string index(
        QString::fromUtf8(QByteArray::fromBase64(pack.mid(locator.at(0).toInt(), locator.at(1).toInt()))));
    // get_from_list moves position on past each entry, and an empty entry ends the list. Every s
    // and l counts characters of the still encoded pack, so the slice is cut first and decoded
    // afterwards.
    long long position = 0;
    for (;;) {
        const zv_string entry(index.get_from_list(position, QStringLiteral("zvf")));
        if (entry.is_empty()) {
            break;
        }
        files.append({entry.get_string(QStringLiteral("f")),
                      QByteArray::fromBase64(pack.mid(int(entry.get_int(QStringLiteral("s"))),
                                                      int(entry.get_int(QStringLiteral("l")))))});
    }
    return files;
}
