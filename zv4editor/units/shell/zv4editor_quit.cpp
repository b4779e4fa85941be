#include "zv4editor.h"

#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_message.h"
#include "zv_modal.h"
#include "zv_password_store.h"
#include "zv_quit.h"
#include "zv_quit_progress.h"
#include "zv_save_queue.h"
#include "zv_server.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStackedWidget>
#include <QTimer>

#include <cerrno>
#include <cstring>

void zv4editor::quit_action()
{
    close();
}

QString zv4editor::build_all_docks()
{
    QString text;
    if (m_views.isEmpty())
        return text;
    zv_dock* base = m_views.first();
    const auto shown = [](const zv_dock* view) {
        const QWidget* page = view->m_stack ? view->m_stack->currentWidget() : nullptr;
        return page ? page->objectName() : QString();
    };
    text = QStringLiteral("<base_dock_last_connection>") + base->last_connection +
           QStringLiteral("</base_dock_last_connection>") + QStringLiteral("\n<base_dock_display>\n") +
           base->get_display_levels() + QStringLiteral("\n</base_dock_display>") +
           QStringLiteral("\n<base_dock_page>") + shown(base) + QStringLiteral("</base_dock_page>");
    for (int i = 1; i < m_views.size(); ++i) {
        zv_dock* view = m_views.at(i);
        text += QStringLiteral("\n<zv_dock>");
        if (view->isFloating()) {
            text += QStringLiteral("<docked>0</docked><height>") + QString::number(view->height()) +
                    QStringLiteral("</height><width>") + QString::number(view->width()) +
                    QStringLiteral("</width><x>") + QString::number(view->x()) + QStringLiteral("</x><y>") +
                    QString::number(view->y()) + QStringLiteral("</y>");
        } else {
            text += QStringLiteral("<docked>1</docked>");
        }
        text += QStringLiteral("\n<last_connection>") + view->last_connection +
                QStringLiteral("</last_connection>") + QStringLiteral("\n<dock_display>\n") +
                view->get_display_levels() + QStringLiteral("\n</dock_display>") +
                QStringLiteral("\n<dock_page>") + shown(view) + QStringLiteral("</dock_page>") +
                QStringLiteral("\n</zv_dock>");
    }
    return text;
}

QString zv4editor::build_db_connections()
{
    QString text = QStringLiteral("\n");
    for (zv_connect* connection : qAsConst(m_connections)) {
        zv_string& record = connection->m_connection;
        if (connection->m_state == cs_deleted || connection->m_database_cache.local_database) {
            if (connection->m_state == cs_deleted) {
                zv_password_store::write(zv_password_store::password_key(record), QString());
                zv_password_store::write(zv_password_store::proxy_password_key(record), QString());
            }
            continue;
        }
        // The station's rule against saved passwords holds for every user name.
        if (connection->m_database_cache.db_settings.get_own_int(
                QStringLiteral("editor_do_not_save_password")) == 1)
            record.set(QStringLiteral("remember_password"), QStringLiteral("1"));
        if (record.get_int(QStringLiteral("remember_password")) == 1)
            record.set(QStringLiteral("password"), QString());
        zv_password_store::write(zv_password_store::password_key(record),
                                 record.get_string(QStringLiteral("password")));
        zv_password_store::write(zv_password_store::proxy_password_key(record),
                                 record.get_string(QStringLiteral("proxy_password")));
        // Passwords stay out of the configuration file: the keyring holds those that are kept.
        text += QStringLiteral("<connection>") + zv_password_store::without_passwords(record.m_text) +
                QStringLiteral("</connection>\n");
    }
    return text;
}

void zv4editor::write_configuration()
{
    write_configuration_now(false);
}

void zv4editor::write_configuration_now(bool closing)
{
    if (m_start_failed)
        return;
    if (windowState() & Qt::WindowMaximized) {
        m_configuration.set(QStringLiteral("window_maximized"), 1);
    } else {
        m_configuration.set(QStringLiteral("window_maximized"), 0);
        m_configuration.set(QStringLiteral("window_width"), geometry().width());
        m_configuration.set(QStringLiteral("window_height"), geometry().height());
        m_configuration.set(QStringLiteral("window_left"), pos().x());
        m_configuration.set(QStringLiteral("window_top"), pos().y());
    }
    m_configuration.set(QStringLiteral("all_docks"), build_all_docks());
    m_configuration.set(QStringLiteral("db_connections"), build_db_connections());
    const QString file = m_data_folder + QStringLiteral("configuration.zvc");
    errno = 0;
    if (zv_string(m_cipher.encrypt_string(m_configuration.m_text)).save_file(file)) {
        m_configuration_not_kept = false;
        return;
    }
    // The file in place is left whole; the settings of this session are what is lost.
    const int error = errno != 0 ? errno : EIO;
    if (m_configuration_not_kept)
        return;
    m_configuration_not_kept = true;
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    zv_string().log_event(sev_warning,
                          QStringLiteral("The settings could not be written to ") + file +
                              QStringLiteral(": ") + reason,
                          event_editor);
    const QString text =
        spec_text(error == ENOSPC || error == EDQUOT ? QStringLiteral("settings_not_kept_full_warning")
                                                     : QStringLiteral("settings_not_kept_warning"))
            .replace(QStringLiteral("%file"), QDir::toNativeSeparators(file))
            .replace(QStringLiteral("%reason"), reason);
    if (closing)
        zv_modal::warning(this, spec_text(QStringLiteral("application_title")), text);
    else if (m_message)
        m_message->display(text);
}

void zv4editor::save_layout_later()
{
    if (!m_layout_timer) {
        m_layout_timer = new QTimer(this);
        m_layout_timer->setSingleShot(true);
        m_layout_timer->setInterval(1000);
        connect(m_layout_timer, &QTimer::timeout, this, &zv4editor::write_configuration);
    }
    m_layout_timer->start();
}

void zv4editor::closeEvent(QCloseEvent* event)
{
    if (m_start_failed) {
        event->ignore();
        try_quit();
        return;
    }
    if (m_quit_waiting.isValid() && m_quit_waiting.elapsed() >= m_quit_wait_ms) {
        // Asked once: the pages would otherwise send their changes again and wait for ever.
        m_quit_waiting.invalidate();
        const auto answer =
            zv_modal::question(this, spec_text(QStringLiteral("application_title")),
                               spec_text(QStringLiteral("quit_without_confirmation_question")),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    } else {
        // The user's save goes at the quit itself, the changes held after a refusal too; the later
        // looks only wait for the station, so that a change refused again and kept is asked about once.
        const bool first_look = !m_quit_waiting.isValid();
        if (first_look)
            for (zv_dock* view : qAsConst(m_views))
                if (!view->may_drop_create_rows("create_rows_quit_question")) {
                    event->ignore();
                    return;
                }
        bool sending = false;
        for (zv_dock* view : qAsConst(m_views))
            sending = (first_look ? view->save_all(true) : view->check_all_for_save(true)) || sending;
        if (sending) {
            if (!m_quit_waiting.isValid())
                m_quit_waiting.start();
            event->ignore();
            QTimer::singleShot(500, this, &zv4editor::quit_action);
            return;
        }
        m_quit_waiting.invalidate();
    }
    // Before the window goes, every page's unsent changes are made to last on disk, or the user hears
    // which cannot be.
    QStringList lost;
    for (zv_save_queue* queue : findChildren<zv_save_queue*>())
        lost += queue->hold_on_disk();
    if (!lost.isEmpty()) {
        const auto answer =
            zv_modal::question(this, spec_text(QStringLiteral("application_title")),
                               spec_text(QStringLiteral("unsent_lost_names_question"))
                                   .replace(QStringLiteral("%names"), zv_saving::lost_names(lost)),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    if (m_message)
        m_message->display(QString());
    if (m_local_server)
        m_local_server->close();

    write_configuration_now(true);
    for (int i = 1; i < m_views.size(); ++i)
        m_views.at(i)->show_summary();

    for (zv_connect* connection : qAsConst(m_connections)) {
        if (connection->m_database_cache.local_database)
            continue;
        connect(connection, &zv_connect::connection_update, this, &zv4editor::try_quit, Qt::UniqueConnection);
        connection->change_state(cs_quit);
    }
    for (zv_dock* view : qAsConst(m_views))
        view->get_connection_state();
    try_quit();

    auto* progress = new zv_quit_progress(this, spec_text(QStringLiteral("quit_progress_dialog_title")));
    progress->setModal(true);
    progress->show();
    event->ignore();
}

void zv4editor::try_quit()
{
    const QString paste_file =
        zv_string().find_folder(folder_library) + QStringLiteral("Zovira/zv_editor_paste_file");
    if (QFile::exists(paste_file))
        QFile::remove(paste_file);
    for (zv_connect* connection : qAsConst(m_connections)) {
        if (connection->m_database_cache.local_database)
            continue;
        switch (connection->m_state) {
        case cs_deleting:
        case cs_quitting:
        case cs_disconnecting:
        case cs_connecting:
        case cs_connected:
            return;
        default:
            break;
        }
    }
    qInstallMessageHandler(nullptr);
    QTimer::singleShot(100, qApp, &zv_quit);
}
