// A publish request with its save handshake and checks, the start and supervision of the build
// program, and the browser start of a preview.
#include "zv_publish.h"

#include "connection_handler.h"
#include "zv_modal.h"
#include "zv_plain_text.h"
#include "zv_screen.h"
#include "zv_server.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QProgressDialog>
#include <QSaveFile>
#include <QThread>
#include <QUrl>

#include <utility>

namespace {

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

zv_publish::~zv_publish()
{
    // The host, whose child this is, is gone already: nothing that ends with the publisher (the build
    // program killed, the server's connections closed) may call back into it.
    if (m_build.build_process)
        disconnect(m_build.build_process, nullptr, this, nullptr);
    if (m_build.progress_dialog)
        disconnect(m_build.progress_dialog, nullptr, this, nullptr);
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    if (m_starter)
        m_starter->quit();
    // A frame being deciphered apart reads nothing of the publisher; its thread is a child.
    for (QThread* thread : findChildren<QThread*>(QString(), Qt::FindDirectChildrenOnly))
        thread->wait();
    // A build program started and not yet given to the publisher ends with it.
    if (m_build.build_process && m_build.build_process->parent() != this)
        delete m_build.build_process.data();
}

zv_publish::zv_publish(zv_publish_host* host, QObject* parent) : QObject(parent), m_host(host)
{
    m_encrypt.initialize();
    m_build.end_matcher.setPattern(QByteArrayLiteral("<zvend>"));
    m_clock.start();
    m_port_retry.setSingleShot(true);
    m_port_retry.setInterval(port_retry_ms);
    connect(&m_port_retry, &QTimer::timeout, this, [this]() {
        if (m_build.waiting_for_port)
            start_build_run();
    });
    m_sweep.setInterval(1000);
    connect(&m_sweep, &QTimer::timeout, this, [this]() {
        m_sweep.setInterval(qBound(20, m_http_time_out_ms / 4, 5000));
        sweep_connections();
    });
    m_build.build_commands = {{QStringLiteral("build_ready"), e_editor_comms::build_ready},
                              {QStringLiteral("build_progress"), e_editor_comms::build_progress},
                              {QStringLiteral("build_failed"), e_editor_comms::build_failed},
                              {QStringLiteral("build_finished"), e_editor_comms::build_finished}};
    m_build.mime_types = {{QStringLiteral(".html"), QByteArrayLiteral("text/html")},
                          {QStringLiteral(".css"), QByteArrayLiteral("text/css")},
                          {QStringLiteral(".jpg"), QByteArrayLiteral("image/jpeg")},
                          {QStringLiteral(".jpeg"), QByteArrayLiteral("image/jpeg")},
                          {QStringLiteral(".gif"), QByteArrayLiteral("image/gif")},
                          {QStringLiteral(".png"), QByteArrayLiteral("image/png")},
                          {QStringLiteral(".bmp"), QByteArrayLiteral("image/bmp")},
                          {QStringLiteral(".ico"), QByteArrayLiteral("image/x-icon")}};
}

void zv_publish::close_server()
{
    m_sweep.stop();
    log_repeats();
    if (m_build.local_server) {
        m_build.local_server->close();
        m_build.local_server->deleteLater();
        m_build.local_server = nullptr;
    }
}

void zv_publish::end_all()
{
    m_port_retry.stop();
    m_build.waiting_for_port = false;
    m_build.checks = s_checks();
    stop_preparation();
    let_go_held();
    close_server();
    // Closing a dialog reports a cancel, whose handler finds no dialog left.
    if (QProgressDialog* dialog = m_build.progress_dialog) {
        m_build.progress_dialog = nullptr;
        dialog->close();
        dialog->deleteLater();
    }
    if (m_build.build_process) {
        m_build.build_process->deleteLater();
        m_build.build_process = nullptr;
    }
}

bool zv_publish::pass_rules_cover_every_mark(int& uncovered, QStringList& categories) const
{
    const zv_string rules(record().get_string(QStringLiteral("pass_rules")));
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

void zv_publish::publish()
{
    if (!m_build.request_waiting)
        return;
    m_build.save_requested = true;
    m_build.request_waiting = false;
    publish(m_build.publish_type, m_build.item_id, m_build.browser);
}

void zv_publish::publish(e_pub kind, QString item_id, QString browser)
{
    m_build.browser = browser;
    if (m_build.build_process || m_build.progress_dialog || m_build.checks.active ||
        m_build.waiting_for_port) {
        m_host->publish_message(texts().get_string(QStringLiteral("publish.already_in_progress_1")));
        return;
    }
    const bool all_screens = kind >= pub_preview_all_screens && kind <= pub_publish_new_version;
    if (!m_build.save_requested) {
        m_build.publish_type = kind;
        m_build.item_id = item_id;
        m_build.request_waiting = true;
        m_build.save_requested = true;
        m_host->publish_save_first();
        return;
    }

    m_build.save_requested = false;
    if (kind == pub_preview_all_screens || kind == pub_preview_content || kind == pub_export ||
        kind == pub_publish_preview || kind == pub_publish_new_version) {
        // Once a request, on the screens as they are published. It reads every object of them, a
        // slice a turn; a second request meanwhile is one in progress.
        check_object_ids(begin_checks(kind, item_id));
        return;
    }
    publish_checked(kind, item_id);
}

int zv_publish::begin_checks(e_pub kind, const QString& item_id)
{
    s_checks& checks = m_build.checks;
    checks = s_checks();
    checks.active = true;
    checks.run = ++m_build.run_number;
    checks.kind = kind;
    checks.item_id = item_id;
    return checks.run;
}

void zv_publish::check_object_ids(int run)
{
    s_checks& checks = m_build.checks;
    if (!checks.active || checks.run != run)
        return;
    QElapsedTimer slice;
    slice.start();
    bool found = false;
    bool done = false;
    do
        done = m_host->publish_check_duplicates(checks.next_ids, ids_call_screens, found);
    while (!done && slice.elapsed() < m_slice_ms);
    if (!done) {
        QTimer::singleShot(0, this, [this, run]() { check_object_ids(run); });
        return;
    }
    const e_pub kind = checks.kind;
    const QString item_id = checks.item_id;
    checks = s_checks();
    if (!found)
        publish_checked(kind, item_id);
}

void zv_publish::publish_checked(e_pub kind, const QString& item_id)
{
    const bool all_screens = kind >= pub_preview_all_screens && kind <= pub_publish_new_version;
    m_build.screen_index = -1;
    // Anything an earlier run that ended early held; its scores go before these checks store theirs.
    let_scores_go(true);
    let_go_held();
    const QList<QPointer<zv_screen>> screens = m_host->publish_screens();
    if (all_screens) {
        bool preparation = false;
        bool start_button = false;
        for (const QPointer<zv_screen>& screen : screens) {
            if (!screen || screen->m_working_data.get_int(QStringLiteral("screen_type")) != 1)
                continue;
            preparation = true;
            if (screen->m_working_data.m_text.contains(QLatin1String("<otype>11</otype>"))) {
                start_button = true;
                break;
            }
        }
        if (preparation && !start_button) {
            m_host->publish_message(texts().get_string(QStringLiteral("publish.no_start_button")));
            return;
        }
        // Each screen's warnings are gathered a slice of screens at a time, the event loop running between.
        const int run = begin_checks(kind, item_id);
        m_build.checks.screens = screens;
        // The checks show their progress, a step a screen, in the run's dialog; its cancel ends the request.
        QProgressDialog* dialog = open_progress_dialog(QStringLiteral("publish_checking"), screens.size());
        connect(dialog, &QProgressDialog::canceled, this, [this]() {
            if (!m_build.checks.active)
                return;
            m_build.checks = s_checks();
            let_go_held();
            close_progress_dialog();
        });
        QTimer::singleShot(0, this, [this, run]() { check_screens(run); });
        return;
    }
    QString warnings;
    if (kind == pub_preview_screen || kind == pub_preview_version_screen) {
        for (int i = 0; i < screens.size(); ++i) {
            zv_screen* screen = screens.at(i);
            if (!screen || screen->m_zvid != item_id)
                continue;
            if (screen->m_working_data.get_int(QStringLiteral("screen_type")) == 1) {
                m_host->publish_message(
                    texts().get_string(QStringLiteral("publish.single_prep_screen_warning")));
                return;
            }
            warnings += screen->mark_call(false, ps_none, false, false, true);
            m_build.screen_index = i;
            break;
        }
    }
    go_on_after_checks(kind, warnings);
}

bool zv_publish::ask(const QString& text)
{
    return zv_modal::question(m_host->publish_window(), m_host->publish_title(), zv_plain_text(text),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void zv_publish::check_screens(int run)
{
    s_checks& checks = m_build.checks;
    if (!checks.active || checks.run != run)
        return;
    QElapsedTimer slice;
    slice.start();
    while (checks.next < checks.screens.size()) {
        const int i = checks.next++;
        zv_screen* screen = checks.screens.at(i);
        if (!screen)
            continue;
        if (screen->m_zvid == checks.item_id)
            m_build.screen_index = i;
        const bool built = screen->objects_built();
        checks.warnings += screen->mark_call(false, ps_none, false, false, true);
        if (!built)
            hold_for_run(screen);
        if (slice.elapsed() >= m_slice_ms)
            break;
    }
    if (m_build.progress_dialog)
        m_build.progress_dialog->setValue(checks.next);
    if (checks.next < checks.screens.size()) {
        QTimer::singleShot(0, this, [this, run]() { check_screens(run); });
        return;
    }
    checks.active = false;
    checks.screens.clear();
    // The questions stand alone; the build run opens its own dialog.
    close_progress_dialog();
    finish_checks(checks.kind, checks.warnings);
    // Asked not to go on, or stopped before the run: what the checks built goes.
    if (!m_build.build_process && !m_build.waiting_for_port)
        let_go_held();
}

void zv_publish::hold_for_run(zv_screen* screen)
{
    // A screen checked from its record holds at most its record's scores.
    if (!screen->objects_built()) {
        if (screen->holds_check_scores())
            m_scored_screens.append(screen);
        return;
    }
    const int count = int(screen->objects().size());
    m_held_screens.append({screen, count});
    m_held_objects += count;
    while (m_held_objects > m_held_objects_cap && !m_held_screens.isEmpty())
        let_go_held(m_held_screens.first().first);
}

bool zv_publish::let_go_held(zv_screen* screen)
{
    for (int i = 0; i < m_held_screens.size(); ++i) {
        if (m_held_screens.at(i).first != screen)
            continue;
        m_held_objects -= m_held_screens.at(i).second;
        m_held_screens.removeAt(i);
        if (screen)
            screen->let_objects_go();
        return true;
    }
    return false;
}

void zv_publish::let_go_held()
{
    while (!m_held_screens.isEmpty())
        let_go_held(m_held_screens.first().first);
    m_held_objects = 0;
    let_scores_go();
}

void zv_publish::let_scores_go(bool at_once)
{
    if (!at_once) {
        // Thousands of records' copies freed take a tenth of a second: a slice of them a turn, from
        // the next turn on.
        if (m_scores_going || m_scored_screens.isEmpty())
            return;
        m_scores_going = true;
        QTimer::singleShot(0, this, [this, round = m_scores_round]() {
            // Ended by a new run's checks, whose screens are not let go before their run sends them.
            if (round != m_scores_round)
                return;
            m_scores_going = false;
            QElapsedTimer slice;
            slice.start();
            while (!m_scored_screens.isEmpty()) {
                const QPointer<zv_screen> screen = m_scored_screens.takeFirst();
                if (screen)
                    screen->let_check_scores_go();
                if (slice.elapsed() >= m_slice_ms)
                    break;
            }
            let_scores_go();
        });
        return;
    }
    ++m_scores_round;
    m_scores_going = false;
    for (const QPointer<zv_screen>& screen : std::exchange(m_scored_screens, {}))
        if (screen)
            screen->let_check_scores_go();
}

void zv_publish::finish_checks(e_pub kind, const QString& warnings)
{
    int uncovered = 0;
    QStringList categories;
    if (!pass_rules_cover_every_mark(uncovered, categories)) {
        QString text = texts().get_string(QStringLiteral("publish.rule_warning"));
        text.replace(QLatin1String("__mark__"), QString::number(uncovered));
        if (!ask(text))
            return;
    }
    for (const QString& id : qAsConst(categories)) {
        if (id == QLatin1String("0"))
            continue;
        const zv_string category(record().get_string(QStringLiteral("zvcats.") + id));
        if (category.is_empty())
            continue;
        if (category.get_string(QStringLiteral("s_list")).isEmpty()) {
            QString text = texts().get_string(QStringLiteral("publish.category_rule_warning"));
            text.replace(QLatin1String("__cat_name__"),
                         zv_string::typed_text(category.get_string(QStringLiteral("cat_name"))));
            if (!ask(text))
                return;
            break;
        }
    }
    go_on_after_checks(kind, warnings);
}

void zv_publish::go_on_after_checks(e_pub kind, QString warnings)
{
    // Problems the author chose to go on with are not asked about again while they stay the same.
    const QString accepted_key = record().get_string(QStringLiteral("zvid")) + QLatin1Char('\n') + warnings;
    if (!warnings.isEmpty() && !warnings_accepted(accepted_key)) {
        m_host->publish_message(QString());
        const QString whole = zv_plain_text(warnings);
        // The box shows the start; the whole list is there to read under its details.
        QString shown = whole;
        if (shown.size() > 500) {
            int cut = shown.lastIndexOf(QLatin1Char('\n'), 500);
            if (cut < 200)
                cut = shown.lastIndexOf(QLatin1Char(' '), 500);
            shown =
                shown.left(qMax(cut, 200)) + texts().get_string(QStringLiteral("publish.too_many_warnings"));
        }
        const QString head = texts().get_string(QStringLiteral("publish.warning"));
        if (zv_modal::question_with_details(
                m_host->publish_window(), m_host->publish_title(), head + QStringLiteral("\n\n") + shown,
                shown == whole ? QString() : whole, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::No) != QMessageBox::Yes)
            return;
        accept_warnings(accepted_key);
    }
    m_build.new_version = -1;
    if (kind == pub_publish_new_version) {
        // One rule for a new version's number: the editor finds it and tells the build program.
        m_build.new_version = free_version_number();
        if (m_build.new_version < 0) {
            m_host->publish_message(texts().get_string(QStringLiteral("publish.no_free_version")));
            return;
        }
    }
    if (kind == pub_export) {
        const QString folder = zv_modal::folder_name(
            m_host->publish_window(), texts().get_string(QStringLiteral("publish.publish_export_save_as")),
            export_start_folder());
        if (folder.isEmpty())
            return;
        m_build.export_folder = folder;
        m_last_export_folder = folder;
    }
    if (kind < pub_preview_screen || kind > pub_publish_new_version)
        return;
    m_build.publish_type = kind;
    start_build_run();
}

namespace {

constexpr const char* accepted_checks_file = "accepted_checks";
// The newest digests kept: a file that never stops growing would be read at every check.
constexpr int accepted_checks_kept = 500;

QString check_digest(const QString& key)
{
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

bool zv_publish::warnings_accepted(const QString& key)
{
    const QString folder = m_host->publish_database_folder();
    if (folder != m_accepted_folder) {
        m_accepted_folder = folder;
        m_accepted_warnings.clear();
        QFile file(folder + QLatin1String(accepted_checks_file));
        if (!folder.isEmpty() && file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    m_accepted_warnings.insert(QString::fromLatin1(line.trimmed()));
    }
    return m_accepted_warnings.contains(check_digest(key));
}

void zv_publish::accept_warnings(const QString& key)
{
    const QString digest = check_digest(key);
    if (m_accepted_warnings.contains(digest))
        return;
    m_accepted_warnings.insert(digest);
    if (m_accepted_folder.isEmpty())
        return;
    // The file is written whole in place of the last: the newest digests, this one last.
    QStringList lines;
    QFile old(m_accepted_folder + QLatin1String(accepted_checks_file));
    if (old.open(QIODevice::ReadOnly))
        for (const QByteArray& line : old.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                lines << QString::fromLatin1(line.trimmed());
    old.close();
    lines << digest;
    lines = lines.mid(qMax(0, int(lines.size()) - accepted_checks_kept));
    QSaveFile file(m_accepted_folder + QLatin1String(accepted_checks_file));
    if (!file.open(QIODevice::WriteOnly) || file.write(lines.join(QLatin1Char('\n')).toLatin1() + '\n') < 0 ||
        !file.commit())
        zv_string().log_event(sev_warning,
                              QStringLiteral("could not keep the accepted checks in ") + m_accepted_folder,
                              event_editor);
}

QString zv_publish::export_start_folder() const
{
    // Named always: a dialog given a folder that does not exist opens where any other chooser was last.
    // The folder that holds the last export, not the export itself: opened inside it, the same clicks
    // would choose one of its subfolders.
    if (!m_last_export_folder.isEmpty()) {
        const QFileInfo last(m_last_export_folder);
        const QString holder = last.absolutePath();
        if (last.isDir() && QFileInfo(holder).isDir())
            return holder;
    }
    const QString desktop = zv_string().find_folder(folder_desktop);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return desktop;
    return QDir::homePath();
}

int zv_publish::free_version_number() const
{
    const long long current = qMax(0LL, record().get_int(QStringLiteral("current_version")));
    for (long long n = current; n <= 999; ++n)
        if (record().get_string(QStringLiteral("version") + QString::number(n)).isEmpty())
            return int(n);
    return -1;
}

void zv_publish::start_build_run()
{
    bool ok = false;
    const long long configured = texts().get_string(QStringLiteral("local_preview_port")).toLongLong(&ok);
    m_build.port = quint16((ok ? configured : 5858) & 0xffff);
    // The logs folder: the database folder's grandparent's logs, as the build program expects.
    QString logs = m_host->publish_database_folder();
    logs = logs.left(logs.lastIndexOf(QLatin1Char('/')));
    logs = logs.left(logs.lastIndexOf(QLatin1Char('/')));
    const QStringList arguments{QString::number(m_build.port), logs + QStringLiteral("/logs/")};
    m_build.receive_buffer.clear();
    m_build.progress_key = QStringLiteral("publish.build_msg_0");
    m_build.progress_shown.invalidate();
    m_build.cancelled = false;
    m_build.end_told = false;
    m_build.result_received = false;
    m_build.upload_sent = false;
    m_build.build_peer = nullptr;

    if (!m_build.local_server) {
        auto* server = new zv_server(this);
        if (!server->listen_loopback(m_build.port)) {
            const bool in_use = server->m_address_in_use;
            server->deleteLater();
            // A server that is still closing (a previous preview's, of this editor or of another
            // program) frees the port within moments: the run waits a little before it says so.
            if (!m_build.waiting_for_port)
                m_port_waited.start();
            if (in_use && m_port_waited.elapsed() < port_wait_ms) {
                m_build.waiting_for_port = true;
                m_port_retry.start();
                return;
            }
            m_build.waiting_for_port = false;
            zv_string().log_event(sev_warning,
                                  QStringLiteral("The preview port ") + QString::number(m_build.port) +
                                      QStringLiteral(" could not be taken: ") + server->m_listen_error,
                                  event_editor);
            m_host->publish_message(texts().get_string(QStringLiteral("publish.already_in_progress_2")));
            return;
        }
        m_build.waiting_for_port = false;
        server->m_wait_for_end = false;
        server->m_connection_cap = max_connections;
        server->m_refusal = reply_head(503, QByteArray(), 0, false);
        server->m_make_room = [this]() { return let_idle_connection_go(); };
        m_build.local_server = server;
        m_sweep.start();
    }
    m_build.token = m_build.local_server->issue_token();

    const QString program = m_build_program.isEmpty()
                                ? QCoreApplication::applicationDirPath() + QStringLiteral("/zv4build")
                                : m_build_program;
    // Without a parent until it has started: its start goes to a thread of its own and back.
    auto* process = new QProcess;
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

    QProgressDialog* dialog = open_progress_dialog(m_build.progress_key, 100);
    connect(dialog, SIGNAL(canceled()), this, SLOT(build_cancel()));
    // A start copies the editor's address space (a fork), which grows with the open content (a tenth
    // of a second and more at 20,000 screens): once the dialog is up, it runs on a thread of its own.
    const QPointer<QProcess> starting(process);
    QTimer::singleShot(0, this, [this, starting, program, arguments]() {
        if (!starting || starting != m_build.build_process)
            return;
        if (m_build.cancelled) {
            end_build_run(QString());
            return;
        }
        start_apart(starting, program, arguments);
    });
}

void zv_publish::start_apart(QProcess* process, const QString& program, const QStringList& arguments)
{
    if (!m_starter) {
        m_starter = new QThread(this);
        m_starter->start();
    }
    QThread* home = thread();
    process->moveToThread(m_starter);
    // The publisher outlives the call: its destructor waits for the thread.
    QMetaObject::invokeMethod(
        process,
        [this, process, program, arguments, home]() {
            process->start(program, arguments, QIODevice::ReadWrite);
            process->moveToThread(home);
            const QPointer<QProcess> started(process);
            QMetaObject::invokeMethod(
                this,
                [this, started]() {
                    if (started)
                        started->setParent(this);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

QProgressDialog* zv_publish::open_progress_dialog(const QString& label_key, int maximum)
{
    close_progress_dialog();
    auto* dialog = new QProgressDialog(
        texts().get_string(label_key), texts().get_string(QStringLiteral("publish.cancel")), 0, maximum,
        m_host->publish_window(), Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    m_build.progress_dialog = dialog;
    dialog->setWindowTitle(texts().get_string(QStringLiteral("application_title")));
    dialog->setMinimumWidth(400);
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->show();
    return dialog;
}

void zv_publish::close_progress_dialog()
{
    if (!m_build.progress_dialog)
        return;
    // Closing a progress dialog reports a cancel: the run's own end is no cancel by the user.
    disconnect(m_build.progress_dialog, nullptr, this, nullptr);
    m_build.progress_dialog->close();
    m_build.progress_dialog->deleteLater();
    m_build.progress_dialog = nullptr;
}

void zv_publish::end_build_run(const QString& reason)
{
    stop_preparation();
    close_progress_dialog();
    if (m_build.build_process) {
        m_build.build_process->deleteLater();
        m_build.build_process = nullptr;
    }
    m_build.build_peer = nullptr;
    if (!reason.isNull())
        m_host->publish_message(reason);
}

void zv_publish::build_process_output()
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

void zv_publish::build_process_error(QProcess::ProcessError process_error)
{
    // A crash also ends the process: the finished slot then finds nothing left to release.
    if (!m_build.build_process && !m_build.progress_dialog)
        return;
    zv_string().log_event(sev_critical,
                          QStringLiteral("Build Process Error - ") + QString::number(int(process_error)),
                          event_editor);
    end_build_run(texts().get_string(QStringLiteral("publish.build_error")));
}

void zv_publish::build_process_finished(int, QProcess::ExitStatus)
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
    if (failed && !m_build.cancelled && !m_build.end_told)
        m_host->publish_message(texts().get_string(QStringLiteral("publish.build_error")));
}

void zv_publish::build_cancel()
{
    m_build.cancelled = true;
}

void zv_publish::call_browser()
{
    const QString address =
        QStringLiteral("http://127.0.0.1:") + QString::number(m_build.port) + QLatin1Char('/');
    // A browser takes seconds to start: the message line says what is under way meanwhile.
    m_host->publish_message(texts()
                                .get_string(QStringLiteral("publish.browser_starting"))
                                .replace(QLatin1String("__address__"), address));
    m_browser_notice = true;
    if (m_build.browser.isEmpty()) {
        const QPointer<zv_publish> guard(this);
        const auto failed = [guard, address]() {
            if (guard)
                guard->browser_failed(address);
        };
        if (!zv_modal::open_url(QUrl(address, QUrl::TolerantMode), failed))
            browser_failed(address);
    } else {
        start_browser(address);
    }
    m_individual_result.start_time =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")).toLongLong();
    m_individual_result.internal_exam_status = 0;
    // A new preview: whichever browser asks first for its start page begins the attempt.
    m_attempt_owner.clear();
}

void zv_publish::start_browser(const QString& address)
{
    // Program and address travel as separate arguments: blanks in either reach the browser unchanged.
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // A shell of its own waits for the browser, so that one that cannot start or that fails at once is
    // seen; ending the shell (with the editor) leaves the browser running.
    auto* process = new QProcess(this);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer started;
    started.start();
    connect(process, &QProcess::errorOccurred, this, [this, process, address](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        browser_failed(address);
        process->deleteLater();
    });
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, process, address, started](int code, QProcess::ExitStatus status) {
                if ((code != 0 || status != QProcess::NormalExit) && started.elapsed() < browser_start_ms)
                    browser_failed(address);
                process->deleteLater();
            });
    process->start(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"), QStringLiteral("\"$0\" \"$@\""), m_build.browser, address});
#else
    if (!QProcess::startDetached(m_build.browser, {address}))
        browser_failed(address);
#endif
}

void zv_publish::browser_failed(const QString& address)
{
    m_browser_notice = false;
    QString text = texts().get_string(QStringLiteral("publish.browser_failed"));
    text.replace(QLatin1String("__address__"), address);
    // The remedy stands in the same menu: named as the menu shows it.
    text.replace(QLatin1String("__menu__"), texts().get_string(QStringLiteral("publish.label")) +
                                                QStringLiteral(" > ") +
                                                texts().get_string(QStringLiteral("publish.select_browser")));
    m_host->publish_message(text);
}

void zv_publish::upload_update(int part)
{
    if (m_build.progress_dialog)
        m_build.progress_dialog->setValue(part);
}

bool zv_publish::upload_complete()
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
    m_host->publish_to_connection(message, 180000);
    return true;
}

void zv_publish::upload_refused(QString reason)
{
    if (!m_build.upload_sent && !m_build.upload_starting)
        return;
    m_build.upload_sent = false;
    m_build.version_settings_message.clear();
    end_build_run(texts().get_string(QStringLiteral("publish.build_error")) + QStringLiteral(" - ") + reason);
}
