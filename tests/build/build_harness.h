// A stand-in editor for the build program: a loopback zv_server with a one-time token, a temporary
// installation (bin/ and Resources/ with the cipher files and a template set) and the real
// bin/zv4build started in it. Collects the messages of the one connection that echoed the token.
#ifndef BUILD_HARNESS_H
#define BUILD_HARNESS_H

#include "../common/zv_child_process.h"
#include "zv_encrypt.h"
#include "zv_string.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

class connection_handler;
class zv_server;

using built_files = QList<QPair<QString, QByteArray>>;

class build_harness : public QObject
{
    Q_OBJECT

public:
    // The template set is made from one file per template in the folder (the installation's sources
    // or a test set); an empty folder name gives an empty build.zvc, "-" none at all.
    explicit build_harness(const QString& template_folder);
    ~build_harness() override;

    // Listens on a free loopback port and starts the program with it (or with the arguments given).
    void start(const QStringList& arguments = QStringList(), const QStringList& environment = QStringList());
    quint16 port() const;
    void send(const QString& body);
    // Bytes as they stand, for frames cut into pieces.
    void send_raw(const QByteArray& bytes);
    QByteArray frame(const QString& body) const;
    // Keeps the system's receive buffer of the trusted connection small, so that an editor that stops
    // reading holds the program's sending back soon.
    void shrink_receive_buffer();
    // Waits until a message with this cmd has arrived from the trusted connection.
    bool wait_for(const QString& cmd, int timeout_ms);
    // The program's exit code, or -1000 when it is still running after the time-out.
    int wait_exit(int timeout_ms);
    QStringList commands() const;
    const zv_string* last(const QString& cmd) const;
    // The editor log of the program's data folder.
    QString log_text() const;
    QString root() const { return m_root.path(); }

    // The built files of a build_finished body, from the file list or the pack.
    static built_files files_of(const zv_string& body);

    zv_encrypt m_cipher;
    QList<zv_string> m_messages;
    int m_foreign_frames = 0;
    QString m_token;
    zv_child_process m_process;

public slots:
    void message_from_local_client(connection_handler* handler);

private:
    QTemporaryDir m_root;
    zv_server* m_server;
    QPointer<connection_handler> m_trusted;
};

#endif // BUILD_HARNESS_H
