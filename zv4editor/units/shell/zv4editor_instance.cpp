/*
 * Settles which editor owns the single-instance port on localhost, and finishes the start-up once
 * that is known. Replies to this start's probe gather in m_probe_buffer; each deciphered command
 * ends this start, lets it run without the port, or goes straight to start_up_actions, which
 * listens, enables the controls and logs connections on. An editor that holds the port answers
 * newcomers in message_from_local_client, by comparing their owner digest with its own. Both sides
 * must therefore build instance_owner alike and share the cipher and the end marker.
 */
#include "zv4editor.h"

#include "connection_handler.h"
#include "zv_client.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_message.h"
#include "zv_modal.h"
#include "zv_quit.h"
#include "zv_server.h"

#include <QAction>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QHostAddress>
#include <QPushButton>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// The digest is SHA-256, in hex, of user, newline and folder, so neither value travels in readable
// form. Changing any ingredient makes running and starting editors take each other for strangers.
QString zv4editor::instance_owner() const
{
#ifdef Q_OS_UNIX
    const QString user = QString::number(static_cast<qulonglong>(::getuid()));
#else
    const QString user = qEnvironmentVariable("USERNAME");
#endif
    // The canonical path resolves links, so two routes to one folder give the same digest. It is
    // empty for a folder that does not exist, and the path as configured then stands in.
    const QString folder = QDir(m_data_folder).canonicalPath();
    return QString::fromLatin1(
        QCryptographicHash::hash(
            (user + QLatin1Char('\n') + (folder.isEmpty() ? m_data_folder : folder)).toUtf8(),
            QCryptographicHash::Sha256)
            .toHex());
}

QString zv4editor::owner_field() const
{
    return QStringLiteral("<owner>") + instance_owner() + QStringLiteral("</owner>");
}

void zv4editor::message_from_local_server(QByteArray data)
{
    // A reply may arrive in several pieces; nothing is read until the end marker is in the buffer.
    m_probe_buffer.append(data);
    if (m_end_matcher.indexIn(m_probe_buffer) < 0)
        return;
    const QStringList bodies = zv_string().process_message_queue(m_probe_buffer, QStringLiteral("<zvend>"),
                                                                 QStringLiteral("zv_message"));
    for (const QString& body : bodies) {
        const zv_string message(m_cipher.decrypt_to_string(body.toUtf8()));
        // A command missing from the table reads as none and is passed over.
        switch (m_command_table.value(message.get_string(QStringLiteral("cmd")), e_editor_comms::none)) {
        case e_editor_comms::no_server_connection:
            if (m_probe_client)
                m_probe_client->close_down();
            // Cleared first, so that start_up_actions does not close the same client again.
            m_probe_client = nullptr;
            start_up_actions();
            break;
        case e_editor_comms::shut_down:
            // A reply without an owner gives an empty string, which never equals the digest, so it
            // counts as another editor's.
            if (message.get_string(QStringLiteral("owner")) == instance_owner()) {
                // This user's editor on the same data runs and came to the front: this one ends at once,
                // saving nothing, and says why.
                const QString reason =
                    QStringLiteral("Zovira Editor already runs for this user and data folder (") +
                    QDir::toNativeSeparators(m_data_folder) +
                    QStringLiteral("): its window was brought to the front and this start ends.");
                zv_string().log_event(sev_info, reason, event_editor);
                std::fprintf(stderr, "%s\n", reason.toLocal8Bit().constData());
                qInstallMessageHandler(nullptr);
                zv_quit();
                return;
            }
            port_taken_by_another_editor();
            return;
        case e_editor_comms::other_editor:
            port_taken_by_another_editor();
            return;
        default:
            break;
        }
    }
}

void zv4editor::port_taken_by_another_editor()
{
    // Another user's editor, or one on another data folder (or one that does not say whose it is),
    // answered: this one runs on without the single-instance port.
    if (m_probe_client)
        m_probe_client->close_down();
    m_probe_client = nullptr;
    // Must be set before start_up_actions, which reads it to skip listening; otherwise the listen
    // would be tried on the held port and its failure would end the editor.
    m_instance_port_taken = true;
    zv_string().log_event(
        sev_warning,
        QStringLiteral("The single-instance port ") +
            QString::number(spec_int(QStringLiteral("local_server_port"), 5857)) +
            QStringLiteral(" is taken by an editor of another user or data folder: this editor runs without "
                           "it, and a second start of it is not brought to this window."),
        event_editor);
    start_up_actions();
}

void zv4editor::start_up_actions()
{
    if (m_probe_client) {
        m_probe_client->close_down();
        m_probe_client = nullptr;
    }
    // A repeated call stops here, so connections are not logged on twice.
    if (m_local_server)
        return;
    const auto port = static_cast<quint16>(spec_int(QStringLiteral("local_server_port"), 5857));
    m_local_server = new zv_server(this);
    // With the port taken, the left side is already true and listen is never called; the idle
    // server object still makes the guard above hold.
    if (m_instance_port_taken || m_local_server->listen(QHostAddress::LocalHost, port)) {
        m_connections_action->setEnabled(true);
        for (zv_dock* view : qAsConst(m_views))
            view->m_connection_button->setEnabled(true);
        setMinimumSize(740, 440);
        // Views stay 40 pixels below the window each way (740 - 40 = 700, 440 - 40 = 400), the
        // same margin as in reset_size_minimum.
        for (zv_dock* view : qAsConst(m_views))
            view->setMinimumSize(700, 400);
        for (zv_connect* connection : qAsConst(m_connections)) {
            // Here 0 is the value that logs on; a connection without the entry reads as 1 and is
            // left alone.
            if (connection->m_connection.get_int(QStringLiteral("auto_log_on"), 1) == 0)
                connection->change_state(cs_connected);
        }
        return;
    }
    if (m_message)
        m_message->display(QString());
    zv_modal::warning(this, spec_text(QStringLiteral("application_title")),
                      spec_text(QStringLiteral("server_cannot_listen_warning")) + QString::number(port));
    zv_string().log_event(sev_fatal,
                          QStringLiteral("Editor internal server failed to listen on localhost, port ") +
                              QString::number(port) + QStringLiteral(", Error: ") +
                              m_local_server->errorString(),
                          event_editor);
    // Puts Qt's default message handler back before quitting.
    qInstallMessageHandler(nullptr);
    zv_quit();
}

void zv4editor::message_from_local_client(connection_handler* socket)
{
    // Each socket keeps its own buffer, so half-received messages of two starting editors do not
    // mix.
    if (!socket || m_end_matcher.indexIn(socket->m_buffer) < 0)
        return;
    const QStringList bodies = zv_string().process_message_queue(socket->m_buffer, QStringLiteral("<zvend>"),
                                                                 QStringLiteral("zv_message"));
    for (const QString& body : bodies) {
        const QString text = m_cipher.decrypt_to_string(body.toUtf8());
        const zv_string message(text);
        if (m_command_table.value(message.get_string(QStringLiteral("cmd")), e_editor_comms::none) ==
            e_editor_comms::editor_starting) {
            const QString owner = message.get_string(QStringLiteral("owner"));
            // A start that does not say whose it is comes from an older editor, which gives way to any.
            if (!owner.isEmpty() && owner != instance_owner()) {
                zv_string().log_event(sev_info,
                                      QStringLiteral("An editor of another user or data folder started while "
                                                     "this one holds the single-instance port."),
                                      event_editor);
                socket->send(local_message(QStringLiteral("other_editor")));
                // The window stays where it is, and any further messages in the buffer are still
                // handled.
                continue;
            }
            // showNormal alone would bring back a minimized window but shrink a maximized one.
            if (isMaximized())
                showMaximized();
            else
                showNormal();
            raise();
            activateWindow();
            // The owner must go along: without it the starting editor would take this shut_down
            // for a stranger's and run on beside this one.
            socket->send(local_message(QStringLiteral("shut_down"), owner_field()));
        } else {
            // Anyone on this machine can write to the port: the entry is cut so that junk cannot fill the
            // log.
            zv_string().log_event(
                sev_warning, QStringLiteral("Unrecognized local message: ") + text.left(2000), event_editor);
        }
    }
}
