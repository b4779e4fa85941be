// The editor's publish menu, a publish request with its save handshake and checks, the start and
// supervision of the build program, and the browser start of a preview.
#include "connection_handler.h"
#include "zv_action.h"
#include "zv_edit.h"
#include "zv_modal.h"
#include "zv_plain_text.h"
#include "zv_screen_tree.h"
#include "zv_server.h"
#include "zv_sparkle.h"
#include "zv_tree_item.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcessEnvironment>
#include <QProgressDialog>
#include <QPushButton>
#include <QUrl>

namespace {

const QString browser_separator = QStringLiteral("<zvbrowser_5522>");
const QString browser_part = QStringLiteral("<zvspec_split_3562>");

struct s_browser
{
    QString name;
    QString path;
};

QList<s_browser> browsers_of(const QStringList& entries)
{
    QList<s_browser> browsers;
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(browser_part);
        if (parts.size() >= 2)
            browsers.append({parts.at(0), parts.at(1)});
    }
    return browsers;
}

// Whether a pass rule of the given comparison holds for the mark.
bool rule_holds(int comparison, int number, int mark)
{
    switch (comparison) {
    case 0:
        return number != 100 && mark < number;
    case 1:
        return mark <= number;
    case 2:
        return mark > number;
    case 3:
        return mark >= number;
    case 4:
        return mark == number;
    case 5:
        return mark != number;
    default:
        return false;
    }
}

} // namespace

int zv_edit::shown_version() const
{
    // Before any screen is shown the tree stands on the next version.
    return m_current_version == -2 ? -1 : m_current_version;
}

QString zv_edit::publish_title() const
{
    return question_title() + zv_string::typed_text(m_content_record.get_string(QStringLiteral("name")));
}

void zv_edit::create_publish_menu()
{
    if (!m_publish_button)
        return;
    if (!m_publish_menu) {
        m_publish_menu = new QMenu(m_publish_button);
        m_publish_button->setMenu(m_publish_menu);
    }
    m_publish_menu->clear();
    m_publish_menu->setAttribute(Qt::WA_MacNormalSize);
    m_preview_screen_in_menu = nullptr;

    const int content_type = int(m_content_record.get_int(QStringLiteral("c_type")));
    const QList<s_browser> browsers =
        browsers_of(m_texts.get_clean_list(QStringLiteral("browser_list"), browser_separator));
    auto text = [this](const char* key) { return m_texts.get_string(QLatin1String(key)); };
    auto add = [this](const QString& label, QWidget* parent, const QString& id, int value) {
        auto* action = new zv_action(label, parent, id, value);
        connect(action, SIGNAL(view_signal(QString, int)), this, SLOT(publish_slot(QString, int)));
        return action;
    };
    auto add_browsers = [&](const QString& title, int value) -> QMenu* {
        if (browsers.isEmpty())
            return nullptr;
        QMenu* submenu = m_publish_menu->addMenu(title);
        for (const s_browser& browser : browsers)
            submenu->addAction(add(browser.name, m_publish_menu, browser.path, value));
        return submenu;
    };
    const QString in = QLatin1Char(' ') + text("publish.in");
    const QString web = QLatin1Char(' ') + text("publish.web_browser");

    m_preview_screen_action = add(text("publish.preview_screen") + web, m_publish_menu, QString(), 1);
    m_publish_menu->addAction(m_preview_screen_action);
    m_preview_screen_in_menu = add_browsers(text("publish.preview_screen") + in, 1);
    m_publish_menu->addAction(add(text("publish.preview_all_screens") + web, m_publish_menu, QString(), 3));
    add_browsers(text("publish.preview_all_screens") + in, 3);
    const char* whole = content_type == 3   ? "publish.preview_lesson"
                        : content_type == 2 ? "publish.preview_survey"
                                            : "publish.preview_exam";
    m_publish_menu->addAction(add(text(whole) + web, m_publish_menu, QString(), 5));
    add_browsers(text(whole) + in, 5);
    if (m_user_type == user_super_user || !m_station_connection) {
        m_publish_menu->addSeparator();
        m_publish_menu->addAction(add(text("publish.publish_export"), m_publish_menu, QString(), 7));
    }
    if (m_station_connection) {
        m_publish_menu->addSeparator();
        m_publish_menu->addAction(add(text("publish.publish_preview"), m_publish_menu, QString(), 8));
        m_publish_menu->addAction(add(text("publish.publish_new_version"), m_publish_menu, QString(), 9));
    }
    m_publish_menu->addSeparator();
    m_publish_menu->addAction(add(text("publish.select_browser"), m_publish_menu, QString(), 10));
}

void zv_edit::preview_screen_slot()
{
    publish_slot(QString(), 1);
}

void zv_edit::publish_slot(QString browser_path, int type)
{
    if (!m_tree)
        return;
    if (m_sparkle)
        m_sparkle->stop();
    QTreeWidgetItem* current = m_tree->currentItem();
    if (!current) {
        emit msg_display(QStringLiteral(
            "Oops, it is not clear what to build from the selection in the versions and screens tree!"));
        return;
    }
    auto* item = dynamic_cast<zv_tree_item*>(current);
    if (!item)
        return;
    const QString id = item->m_id;
    const int kind = item->m_kind;
    const bool next_version = kind == tree_next_version || kind == tree_next_version_screen;
    switch (type) {
    case 1:
        if (kind == tree_next_version_screen)
            publish(pub_preview_screen, id, browser_path);
        else if (kind == tree_previous_version_screen)
            publish(pub_preview_version_screen, id, browser_path);
        return;
    case 3:
        publish(next_version ? pub_preview_all_screens : pub_preview_version_all_screens, id, browser_path);
        return;
    case 5:
        publish(next_version ? pub_preview_content : pub_preview_version_content, id, browser_path);
        return;
    case 7:
        publish(pub_export, id, QString());
        return;
    case 8:
        publish(pub_publish_preview, id, QString());
        return;
    case 9: {
        emit msg_display(QString());
        const auto answer = zv_modal::question(this, question_title() + m_connection_name,
                                               m_texts.get_string(QStringLiteral("publish_check")),
                                               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer == QMessageBox::Yes)
            publish(pub_publish_new_version, id, QString());
        return;
    }
    case 10:
        break;
    default:
        return;
    }

    // Adding or removing a browser application; on Linux any executable file is one.
    const QString chosen = zv_modal::open_file_name(
        this, m_texts.get_string(QStringLiteral("select_browser_title")),
        zv_string().find_folder(folder_desktop),
        m_texts.get_string(QStringLiteral("select_browser_types")) + QStringLiteral(" (*.exe *.app);;(*)"));
    if (chosen.isEmpty())
        return;
    QString name = chosen.mid(chosen.lastIndexOf(QLatin1Char('/')) + 1);
    name.remove(QStringLiteral(".exe"));
    name.remove(QStringLiteral(".app"));
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    QStringList entries = m_texts.get_clean_list(QStringLiteral("browser_list"), browser_separator);
    bool removed = false;
    for (int i = 0; i < entries.size(); ++i) {
        const QStringList parts = entries.at(i).split(browser_part);
        if (parts.size() >= 2 && parts.at(1) == chosen) {
            entries.removeAt(i);
            removed = true;
            break;
        }
    }
    if (!removed)
        entries.append(name + browser_part + chosen);
    m_texts.set(QStringLiteral("browser_list"), entries.join(browser_separator));
    create_publish_menu();
}

bool zv_edit::pass_rules_cover_every_mark(int& uncovered, QStringList& categories) const
{
    const zv_string rules(m_content_record.get_string(QStringLiteral("pass_rules")));
    struct s_rule
    {
        int comparison;
        int number;
        int level;
    };
    QList<s_rule> list;
    for (const QString& id : rules.get_clean_list(QStringLiteral("rule_list"), QStringLiteral(","))) {
        const zv_string rule(rules.get_string(id));
        if (rule.is_empty())
            continue;
        const QString category = rule.get_string(QStringLiteral("cat"));
        if (!categories.contains(category))
            categories.append(category);
        list.append({int(rule.get_int(QStringLiteral("comp"))), int(rule.get_int(QStringLiteral("num"))),
                     int(rule.get_int(QStringLiteral("level")))});
    }
    for (int mark = 0; mark <= 100; ++mark) {
        int level = 0;
        for (const s_rule& rule : qAsConst(list))
            if (rule.level > 0 && rule_holds(rule.comparison, rule.number, mark))
                level = rule.level;
        if (level == 0) {
            uncovered = mark;
            return false;
        }
    }
    return true;
}

void zv_edit::publish()
{
    if (!m_build.request_waiting)
        return;
    m_build.save_requested = true;
    m_build.request_waiting = false;
    publish(m_build.publish_type, m_build.item_id, m_build.browser);
}

void zv_edit::publish(e_pub kind, QString item_id, QString browser)
{
    m_build.browser = browser;
    if (m_build.build_process || m_build.progress_dialog) {
        emit msg_display(m_texts.get_string(QStringLiteral("publish.already_in_progress_1")));
        return;
    }
    const bool all_screens = kind >= pub_preview_all_screens && kind <= pub_publish_new_version;
    if ((kind == pub_preview_all_screens || kind == pub_preview_content || kind == pub_export ||
         kind == pub_publish_preview || kind == pub_publish_new_version) &&
        check_for_duplicate_objects_across_screens())
        return;
    if (!m_build.save_requested) {
        m_build.publish_type = kind;
        m_build.item_id = item_id;
        m_build.request_waiting = true;
        m_build.save_requested = true;
        emit check_for_content_save(true);
        return;
    }

    m_build.save_requested = false;
    QString warnings;
    m_build.screen_index = -1;
    auto ask = [this](const QString& text) {
        return zv_modal::question(this, publish_title(), zv_plain_text(text),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    s_screen_list* entry = version_entry(shown_version());
    if (all_screens) {
        if (entry) {
            bool preparation = false;
            bool start_button = false;
            for (const QPointer<zv_screen>& screen : qAsConst(entry->screens)) {
                if (!screen || screen->m_working_data.get_int(QStringLiteral("screen_type")) != 1)
                    continue;
                preparation = true;
                if (screen->m_working_data.m_text.contains(QLatin1String("<otype>11</otype>"))) {
                    start_button = true;
                    break;
                }
            }
            if (preparation && !start_button) {
                emit msg_display(m_texts.get_string(QStringLiteral("publish.no_start_button")));
                return;
            }
            for (int i = 0; i < entry->screens.size(); ++i) {
                zv_screen* screen = entry->screens.at(i);
                if (!screen)
                    continue;
                if (screen->m_zvid == item_id)
                    m_build.screen_index = i;
                warnings += screen->mark_call(false, ps_none, false, false, true);
            }
        }
        int uncovered = 0;
        QStringList categories;
        if (!pass_rules_cover_every_mark(uncovered, categories)) {
            QString text = m_texts.get_string(QStringLiteral("publish.rule_warning"));
            text.replace(QLatin1String("__mark__"), QString::number(uncovered));
            if (!ask(text))
                return;
        }
        for (const QString& id : qAsConst(categories)) {
            if (id == QLatin1String("0"))
                continue;
            const zv_string category(m_content_record.get_string(QStringLiteral("zvcats.") + id));
            if (category.is_empty())
                continue;
            if (category.get_string(QStringLiteral("s_list")).isEmpty()) {
                QString text = m_texts.get_string(QStringLiteral("publish.category_rule_warning"));
                text.replace(QLatin1String("__cat_name__"),
                             zv_string::typed_text(category.get_string(QStringLiteral("cat_name"))));
                if (!ask(text))
                    return;
                break;
            }
        }
    } else if ((kind == pub_preview_screen || kind == pub_preview_version_screen) && entry) {
        for (int i = 0; i < entry->screens.size(); ++i) {
            zv_screen* screen = entry->screens.at(i);
            if (!screen || screen->m_zvid != item_id)
                continue;
            if (screen->m_working_data.get_int(QStringLiteral("screen_type")) == 1) {
                emit msg_display(m_texts.get_string(QStringLiteral("publish.single_prep_screen_warning")));
                return;
            }
            warnings += screen->mark_call(false, ps_none, false, false, true);
            m_build.screen_index = i;
            break;
        }
    }
    if (!warnings.isEmpty()) {
        emit msg_display(QString());
        if (warnings.size() > 500)
            warnings = warnings.left(500) + m_texts.get_string(QStringLiteral("publish.too_many_warnings"));
        if (!ask(m_texts.get_string(QStringLiteral("publish.warning")) + QStringLiteral("\n\n") + warnings))
            return;
    }
    m_build.new_version = -1;
    if (kind == pub_publish_new_version) {
        // One rule for a new version's number: the editor finds it and tells the build program.
        m_build.new_version = free_version_number();
        if (m_build.new_version < 0) {
            emit msg_display(m_texts.get_string(QStringLiteral("publish.no_free_version")));
            return;
        }
    }
    if (kind == pub_export) {
        const QString folder =
            zv_modal::folder_name(this, m_texts.get_string(QStringLiteral("publish.publish_export_save_as")),
                                  zv_string().find_folder(folder_desktop));
        if (folder.isEmpty())
            return;
        m_build.export_folder = folder;
    }
    if (kind < pub_preview_screen || kind > pub_publish_new_version)
        return;
    m_build.publish_type = kind;
    start_build_run();
}

int zv_edit::free_version_number() const
{
    const long long current = qMax(0LL, m_content_record.get_int(QStringLiteral("current_version")));
    for (long long n = current; n <= 999; ++n)
        if (m_content_record.get_string(QStringLiteral("version") + QString::number(n)).isEmpty())
            return int(n);
    return -1;
}

void zv_edit::start_build_run()
{
    bool ok = false;
    const long long configured = m_texts.get_string(QStringLiteral("local_preview_port")).toLongLong(&ok);
    m_build.port = quint16((ok ? configured : 5858) & 0xffff);
    // The logs folder: the database folder's grandparent's logs, as the build program expects.
    QString logs = m_database_folder;
    logs = logs.left(logs.lastIndexOf(QLatin1Char('/')));
    logs = logs.left(logs.lastIndexOf(QLatin1Char('/')));
    const QStringList arguments{QString::number(m_build.port), logs + QStringLiteral("/logs/")};
    m_build.receive_buffer.clear();
    m_build.progress_key = QStringLiteral("publish.build_msg_0");
    m_build.cancelled = false;
    m_build.result_received = false;
    m_build.upload_sent = false;
    m_build.build_peer = nullptr;

    if (!m_build.local_server) {
        auto* server = new zv_server(this);
        if (!server->listen(QHostAddress::LocalHost, m_build.port)) {
            server->deleteLater();
            emit msg_display(m_texts.get_string(QStringLiteral("publish.already_in_progress_2")));
            return;
        }
        server->m_wait_for_end = false;
        m_build.local_server = server;
    }
    m_build.token = m_build.local_server->issue_token();

    const QString program = m_build_program.isEmpty()
                                ? QCoreApplication::applicationDirPath() + QStringLiteral("/zv4build")
                                : m_build_program;
    auto* process = new QProcess(this);
    m_build.build_process = process;
    process->setProcessChannelMode(QProcess::MergedChannels);
    // The build program finds its installation data from its own folder.
    process->setWorkingDirectory(QFileInfo(program).absolutePath());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZV_BUILD_TOKEN"), m_build.token);
    process->setProcessEnvironment(environment);
    connect(process, SIGNAL(errorOccurred(QProcess::ProcessError)), this,
            SLOT(build_process_error(QProcess::ProcessError)));
    connect(process, SIGNAL(finished(int, QProcess::ExitStatus)), this,
            SLOT(build_process_finished(int, QProcess::ExitStatus)));
    connect(process, SIGNAL(readyReadStandardOutput()), this, SLOT(build_process_output()));

    auto* dialog = new QProgressDialog(m_texts.get_string(m_build.progress_key),
                                       m_texts.get_string(QStringLiteral("publish.cancel")), 0, 100, this,
                                       Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    m_build.progress_dialog = dialog;
    dialog->setWindowTitle(m_texts.get_string(QStringLiteral("application_title")));
    dialog->setMinimumWidth(400);
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    connect(dialog, SIGNAL(canceled()), this, SLOT(build_cancel()));
    dialog->show();
    process->start(program, arguments, QIODevice::ReadWrite);
}

void zv_edit::close_progress_dialog()
{
    if (!m_build.progress_dialog)
        return;
    // Closing a progress dialog reports a cancel: the run's own end is no cancel by the user.
    disconnect(m_build.progress_dialog, nullptr, this, nullptr);
    m_build.progress_dialog->close();
    m_build.progress_dialog->deleteLater();
    m_build.progress_dialog = nullptr;
}

void zv_edit::end_build_run(const QString& reason)
{
    close_progress_dialog();
    if (m_build.build_process) {
        m_build.build_process->deleteLater();
        m_build.build_process = nullptr;
    }
    m_build.build_peer = nullptr;
    if (!reason.isNull())
        emit msg_display(reason);
}

void zv_edit::build_process_output()
{
    if (!m_build.build_process)
        return;
    QByteArray bytes = m_build.build_process->readAllStandardOutput();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    zv_string().log_event(sev_warning, QStringLiteral("Build Process: ") + QString::fromUtf8(bytes),
                          event_editor);
}

void zv_edit::build_process_error(QProcess::ProcessError process_error)
{
    // A crash also ends the process: the finished slot then finds nothing left to release.
    if (!m_build.build_process && !m_build.progress_dialog)
        return;
    zv_string().log_event(sev_critical,
                          QStringLiteral("Build Process Error - ") + QString::number(int(process_error)),
                          event_editor);
    end_build_run(m_texts.get_string(QStringLiteral("publish.build_error")));
}

void zv_edit::build_process_finished(int, QProcess::ExitStatus)
{
    if (m_build.build_process) {
        m_build.build_process->deleteLater();
        m_build.build_process = nullptr;
    }
    const bool uploading =
        (m_build.publish_type == pub_publish_preview || m_build.publish_type == pub_publish_new_version) &&
        m_build.upload_sent;
    if (uploading)
        return;
    // A run always ends: without its built files (a failure, a cancel, a program that died) it says so.
    const bool failed = !m_build.result_received;
    close_progress_dialog();
    m_build.build_peer = nullptr;
    if (failed && !m_build.cancelled)
        emit msg_display(m_texts.get_string(QStringLiteral("publish.build_error")));
}

void zv_edit::build_cancel()
{
    m_build.cancelled = true;
}

void zv_edit::call_browser()
{
    const QString address =
        QStringLiteral("http://127.0.0.1:") + QString::number(m_build.port) + QLatin1Char('/');
    if (m_build.browser.isEmpty())
        zv_modal::open_url(QUrl(address, QUrl::TolerantMode));
    else
        // Program and address travel as separate arguments: blanks in either reach the browser unchanged.
        QProcess::startDetached(m_build.browser, {address});
    m_individual_result.start_time =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")).toLongLong();
    m_individual_result.internal_exam_status = 0;
}

void zv_edit::upload_update(int part)
{
    if (m_build.progress_dialog)
        m_build.progress_dialog->setValue(part);
}

bool zv_edit::upload_complete()
{
    // Only the editor whose upload it was has a pending command; an empty one is never sent.
    if (!m_build.upload_sent)
        return false;
    m_build.upload_sent = false;
    end_build_run(QString());
    const QString message = m_build.version_settings_message;
    m_build.version_settings_message.clear();
    if (message.isEmpty())
        return false;
    emit call_to_connection_signal(message, 180000);
    return true;
}

void zv_edit::upload_refused(QString reason)
{
    if (!m_build.upload_sent && !m_build.upload_starting)
        return;
    m_build.upload_sent = false;
    m_build.version_settings_message.clear();
    end_build_run(m_texts.get_string(QStringLiteral("publish.build_error")) + QStringLiteral(" - ") + reason);
}
