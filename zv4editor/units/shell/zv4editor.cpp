/*
 * Brings the editor up: the constructor reads the configuration, installation id, specification
 * and ports, places the window, makes the connections and views, and sends a first message to the
 * local server port. The order matters, since the cipher must be ready before enciphered files are
 * read, user texts come from the specification, and the ports are written into it before its index
 * is used. Without a specification or ports text the start shows an error, sets m_start_failed and
 * leaves the constructor early, with the quit on a timer. A configuration that does not read whole
 * gives way to defaults, and m_damaged_configuration then changes several later steps.
 */
#include "zv4editor.h"

#include "zv_client.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_folder_cleanup.h"
#include "zv_input_kit.h"
#include "zv_message.h"
#include "zv_modal.h"
#include "zv_password_store.h"
#include "zv_server.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLocale>
#include <QPushButton>
#include <QTextCodec>
#include <QTimer>

namespace {

// A relative path, so it depends on the working directory of the process at the time a file is
// opened.
const QString resources = QStringLiteral("../Resources/");

// True when the text is nothing but whole elements one after the other, as a quit writes them: a cut
// or garbled file leaves an element open or text outside every element.
bool reads_whole(const QString& text)
{
    // Only the outermost elements are walked. In "<a>1</a> <b>2</b>" the first step finds the
    // close of a at 4 and goes on from 8, then skips the space and reads b the same way. Blank
    // text passes, which is why is_configuration() looks for a key first.
    int at = 0;
    for (;;) {
        while (at < text.size() && text.at(at).isSpace())
            ++at;
        if (at == text.size())
            return true;
        if (text.at(at) != QLatin1Char('<'))
            return false;
        const int name_end = text.indexOf(QLatin1Char('>'), at + 1);
        if (name_end < 0)
            return false;
        const QString name = text.mid(at + 1, name_end - at - 1);
        // A slash means a closing tag with nothing open, and a second "<" means a tag that was cut
        // short, as in "<a<b>".
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('<')))
            return false;
        const QString close = QStringLiteral("</") + name + QLatin1Char('>');
        // The first closing tag of that name ends the element, so an outermost element must not
        // hold one of its own name: "<a><a>x</a></a>" leaves a stray "</a>" and is refused.
        const int close_at = text.indexOf(close, name_end + 1);
        if (close_at < 0)
            return false;
        at = close_at + close.size();
    }
}

// Every configuration that a quit writes holds these keys, and reads whole.
bool is_configuration(const QString& text)
{
    // One of the keys is enough to go on to reads_whole(). Text with none of them, blank text
    // included, is no configuration.
    for (const char* key : {"<window_maximized>", "<db_connections>", "<all_docks>", "<not_first_run>"}) {
        if (text.contains(QLatin1String(key)))
            return reads_whole(text);
    }
    return false;
}

// A copy of the file beside it under a name of its own, stamped with the time; the copy's path, or
// empty when none could be made.
QString keep_aside(const QString& path)
{
    const QString stamped = path + QStringLiteral(".damaged-") +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString copy = stamped;
    // A second copy within the same second gets "-2", the next "-3", up to "-99". If that is taken
    // too, QFile::copy() fails rather than overwrite it, and the result is empty.
    for (int n = 2; QFile::exists(copy) && n < 100; ++n)
        copy = stamped + QLatin1Char('-') + QString::number(n);
    return QFile::copy(path, copy) ? copy : QString();
}

// The title bar and borders a window manager adds are known only once the window is shown; a start
// leaves this much room for them so that the title and the menus land on the screen.
constexpr int frame_allowance_top = 40;
constexpr int frame_allowance_side = 8;

// The window's client rectangle for a start: the wanted size where its frame fits the available screen,
// otherwise as much of it as fits, and a position that keeps the whole frame on that screen.
QRect fitted_on_screen(const QSize& wanted, const QPoint& stored, bool has_stored, const QRect& screen)
{
    // For 1130 by 870 on a 1920 by 1080 screen at 0,0 the size stays, the frame is 1146 by 918 and
    // the centred position is 387,81. On 1024 by 768 the size shrinks to 1008 by 720, so that the
    // frame fills the screen exactly. The floor of 200 wins over a smaller screen.
    const int width = qMax(200, qMin(wanted.width(), screen.width() - 2 * frame_allowance_side));
    const int height =
        qMax(200, qMin(wanted.height(), screen.height() - frame_allowance_top - frame_allowance_side));
    const int frame_width = width + 2 * frame_allowance_side;
    const int frame_height = height + frame_allowance_top + frame_allowance_side;
    QPoint at = has_stored ? stored
                           : QPoint(screen.x() + (screen.width() - frame_width) / 2,
                                    screen.y() + (screen.height() - frame_height) / 2);
    // A stored x of 1500 with a frame 1146 wide on a 1920 screen is pulled back to 774. The outer
    // qMax comes last, so a frame larger than the screen still begins at its top left corner.
    at.setX(qMax(screen.x(), qMin(at.x(), screen.x() + screen.width() - frame_width)));
    at.setY(qMax(screen.y(), qMin(at.y(), screen.y() + screen.height() - frame_height)));
    // The position is that of the frame and the size that of the client area, as move() and
    // resize() take them for a window.
    return {at, QSize(width, height)};
}

} // namespace

zv4editor::zv4editor(QWidget* parent, Qt::WindowFlags flags, QString database_folder, QRect screen)
    : QMainWindow(parent, flags)
{
    // From here on local 8-bit text is converted as UTF-8, which includes the system error texts
    // that the saving messages show.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QCoreApplication::setOrganizationName(QStringLiteral("Ferrow UK Ltd"));
    QCoreApplication::setApplicationName(QStringLiteral("Zovira Editor"));

    m_database_folder = database_folder;
    m_update.application_folder = QCoreApplication::applicationDirPath() + QStringLiteral("/");
    m_update.update_client = nullptr;
    // The same mark that local_message() puts at the end of a message.
    m_end_matcher.setPattern(QByteArrayLiteral("<zvend>"));

    // Has to come before the configuration below, the first text to be deciphered.
    m_cipher.initialize();
    // Seeds Qt's own generator as the start-up always has; the system's shared random source is zv_random.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(static_cast<uint>(QDateTime::currentSecsSinceEpoch()));
    QT_WARNING_POP

    m_data_folder = zv_string().find_folder(folder_library) + QStringLiteral("Zovira/");
    if (!QDir(m_data_folder).exists())
        QDir().mkpath(m_data_folder);

    setWindowIcon(QIcon(resources + QStringLiteral("resources/owl_icon.png")));

    const QString configuration_file = m_data_folder + QStringLiteral("configuration.zvc");
    zv_string stored;
    stored.load_file(configuration_file);
    m_configuration.m_text = m_cipher.decrypt_to_string(stored.m_text.toUtf8());
    // A file that does not decipher to a whole configuration is kept aside, each time, since the quit
    // writes a new one; the start goes on from the defaults, but it is no first run.
    if (QFile::exists(configuration_file) && !is_configuration(m_configuration.m_text)) {
        // With not_first_run set here, the test at the end of the constructor does not ask the
        // first-run question of a user who had a configuration.
        m_configuration.m_text.clear();
        m_configuration.set(QStringLiteral("not_first_run"), 1);
        m_damaged_configuration = keep_aside(configuration_file);
        // The path must not stay empty even if no copy was made: a filled m_damaged_configuration
        // is what brings up the warning later and keeps make_connections() from cleaning the
        // database folder.
        if (m_damaged_configuration.isEmpty())
            m_damaged_configuration = configuration_file;
        zv_string().log_event(sev_critical,
                              QStringLiteral("The configuration did not read whole and was kept aside as ") +
                                  m_damaged_configuration,
                              event_editor);
    }
    // The plain copy is refreshed only where a configuration.txt already exists, and its text goes
    // through without_passwords() first.
    if (QFile::exists(m_data_folder + QStringLiteral("configuration.txt")))
        zv_string(zv_password_store::without_passwords(m_configuration.m_text))
            .save_file(m_data_folder + QStringLiteral("configuration.txt"));

    m_update.installation_id.load_file(m_data_folder + QStringLiteral("installation_id.zvc"));
    m_update.last_version_checked.load_file(m_data_folder + QStringLiteral("last_version_checked"));
    // The id is made once and saved at once, so that later starts read the same one. The number at
    // its end is Qt's value for the country of the system locale.
    if (m_update.installation_id.is_empty()) {
        QString id = zv_string().generate_unique_id(QStringLiteral("in"));
        id.replace(QLatin1Char('-'), QLatin1Char('_'));
        id += QStringLiteral("_") + QString::number(static_cast<int>(QLocale::system().country()));
        m_update.installation_id.m_text = id;
        m_update.installation_id.save_file(m_data_folder + QStringLiteral("installation_id.zvc"));
    }

    // The plain file comes first; the enciphered one is read only when the plain one gives no
    // text.
    m_specification.load_file(resources + QStringLiteral("specification.txt"));
    if (m_specification.is_empty()) {
        zv_string enciphered;
        enciphered.load_file(resources + QStringLiteral("specification.zvc"));
        m_specification.m_text = m_cipher.decrypt_to_string(enciphered.m_text.toUtf8());
        // A file that does not decipher to a specification counts as no specification.
        if (m_specification.get_string(QStringLiteral("application_title")).isEmpty())
            m_specification.m_text.clear();
    } else {
        // The enciphered copy is for installations without the plain file; making it waits until the
        // window is up, since the plain text is the one in use.
        QTimer::singleShot(1000, this, [this, plain = m_specification.m_text]() {
            // plain was captured as the specification was loaded, so the ports set further down do
            // not get into the enciphered copy. With this as the timer's context, nothing is
            // written once the window is gone.
            zv_string(m_cipher.encrypt_string(plain))
                .save_file(resources + QStringLiteral("specification.zvc"));
        });
    }
    if (m_specification.is_empty()) {
        m_start_failed = true;
        // The words stand in the code because there is no specification to take them from.
        zv_modal::critical(this, QStringLiteral("Zovira Editor"),
                           QStringLiteral("An application specification file cannot be found. This "
                                          "application will now quit."));
        // The quit waits on a timer because the constructor normally runs before the event loop,
        // where a request to quit would have no loop to end.
        QTimer::singleShot(100, this, &zv4editor::try_quit);
        return;
    }

    // The update host is installation data: a test points it at a stand-in on the loopback address.
    m_update_host = m_specification.get_string(QStringLiteral("update_host")).trimmed();
    m_update_port = static_cast<quint16>(m_specification.get_int(QStringLiteral("update_port"), 80));

    zv_input_kit::set_refusal_words(
        m_specification.get_string(QStringLiteral("number_decimal_point_refused")),
        m_specification.get_string(QStringLiteral("number_whole_only_refused")));
    m_message = new zv_message(this, m_specification.get_string(QStringLiteral("application_title")),
                               m_specification.get_string(QStringLiteral("ok_button")));

    // Told here and not where the damage was found, because the words come from the specification
    // loaded since.
    if (!m_damaged_configuration.isEmpty())
        zv_modal::warning(this, m_specification.get_string(QStringLiteral("application_title")),
                          m_specification.get_string(QStringLiteral("damaged_configuration_warning")) +
                              QStringLiteral("\n\n") + QDir::toNativeSeparators(m_damaged_configuration));

    zv_string ports;
    ports.load_file(resources + QStringLiteral("ports.txt"));
    if (ports.is_empty()) {
        m_start_failed = true;
        // The program ends after this, so the message waits for the user as the one above does.
        zv_modal::critical(this, m_specification.get_string(QStringLiteral("application_title")),
                           QStringLiteral("An application ports file cannot be found. This application will "
                                          "now quit."));
        QTimer::singleShot(100, this, &zv4editor::try_quit);
        return;
    }
    const auto server_port = static_cast<quint16>(ports.get_int(QStringLiteral("local_server_port"), 5857));
    const auto preview_port = static_cast<quint16>(ports.get_int(QStringLiteral("local_preview_port"), 5858));
    // Equal ports do not stop the start: the user is told that preview will not work, and the
    // start goes on.
    if (server_port == preview_port)
        m_message->display(QStringLiteral("The local server port and local preview port are set to the same "
                                          "value. Content preview in a browser will not work. The ports.txt "
                                          "file needs to be altered."));
    // The texts above are read without the index: writing the ports into the text would make it anew.
    m_specification.set(QStringLiteral("local_server_port"), static_cast<int>(server_port));
    // send_probe() reads the server port back from the specification, so the ports have to be in
    // it by then.
    m_specification.set(QStringLiteral("local_preview_port"), static_cast<int>(preview_port));

    const QSize wanted(static_cast<int>(m_configuration.get_int(QStringLiteral("window_width"), 1130)),
                       static_cast<int>(m_configuration.get_int(QStringLiteral("window_height"), 870)));
    // Both coordinates must be stored, otherwise the window is centred. The test is on the text,
    // so a stored 0 counts as a position.
    const bool has_stored = !m_configuration.get_string(QStringLiteral("window_left")).isEmpty() &&
                            !m_configuration.get_string(QStringLiteral("window_top")).isEmpty();
    const QRect placed =
        fitted_on_screen(wanted,
                         QPoint(static_cast<int>(m_configuration.get_int(QStringLiteral("window_left"))),
                                static_cast<int>(m_configuration.get_int(QStringLiteral("window_top")))),
                         has_stored, screen);
    // Size and place are set for a maximized window too, which gives it a geometry to return to
    // when it is restored.
    resize(placed.size());
    move(placed.topLeft());
    if (m_configuration.get_int(QStringLiteral("window_maximized")) == 1)
        setWindowState(windowState() | Qt::WindowMaximized);

    setWindowTitle(spec_text(QStringLiteral("application_title")));
    build_menus();
    qApp->installEventFilter(this);
    make_save_status();
    make_connections();

    setDockOptions(QMainWindow::AllowNestedDocks | QMainWindow::VerticalTabs);
    // Comes after make_connections(), since the views are created with the connection they last
    // used.
    restore_views();
    for (zv_dock* view : qAsConst(m_views))
        view->m_connection_button->setEnabled(false);

    // Turns the command names of local messages into the values of e_editor_comms; editor_starting
    // is the one that send_probe() sends.
    m_command_table.insert(QStringLiteral("editor_starting"), e_editor_comms::editor_starting);
    m_command_table.insert(QStringLiteral("shut_down"), e_editor_comms::shut_down);
    m_command_table.insert(QStringLiteral("no_server_connection"), e_editor_comms::no_server_connection);
    m_command_table.insert(QStringLiteral("other_editor"), e_editor_comms::other_editor);
    m_local_server = nullptr;

    send_probe();
    // The time runs from the sending of the probe, not from an answer to it.
    QTimer::singleShot(5000, this, &zv4editor::start_up_actions);

    const QString paste_file = m_data_folder + QStringLiteral("zv_editor_paste_file");
    if (QFile::exists(paste_file))
        QFile::remove(paste_file);

    if (m_configuration.get_int(QStringLiteral("do_not_check_for_updates")) == 0)
        QTimer::singleShot(4000, this, &zv4editor::check_for_update);
    // The key is set before the question is shown, so the question does not depend on the user's
    // answer to count as asked. It comes 2 seconds after the start, ahead of the update check at 4
    // and start_up_actions() at 5.
    if (m_configuration.get_int(QStringLiteral("not_first_run")) == 0) {
        m_configuration.set(QStringLiteral("not_first_run"), 1);
        QTimer::singleShot(2000, this, &zv4editor::ask_about_editing);
    }
}

zv4editor::~zv4editor() = default;

QString zv4editor::spec_text(const QString& key) const
{
    // Reads through an index over the specification, which is made anew when that text changes;
    // set() on the specification between lookups is therefore costly.
    return m_spec_index.get_string(m_specification, key);
}

long long zv4editor::spec_int(const QString& key, long long default_value) const
{
    bool ok = false;
    const long long value = spec_text(key).toLongLong(&ok, 10);
    // The default stands for a missing key and also for text that is not wholly a decimal number:
    // "12a" gives the default, not 12.
    return ok ? value : default_value;
}

QString zv4editor::main_text(const QString& key) const
{
    // Two lookups: main_app_strings holds a set of elements of its own, and key is searched for
    // within that.
    return zv_string(spec_text(QStringLiteral("main_app_strings"))).get_string(key);
}

// Builds a connection for each stored record, the local one first if it is shown, and fills in
// passwords from the keyring. The folders in use are collected on the way for the cleanup at the
// end.
void zv4editor::make_connections()
{
    QStringList entries;
    long long position = 0;
    // At most 20 records are read, and the first empty one ends the list.
    for (int count = 0; count < 20; ++count) {
        const QString record = m_configuration.get_from_list(position, QStringLiteral("connection"));
        if (record.isEmpty())
            break;
        // The name stands in front so that the plain sort orders by it; the record follows in its
        // element and is taken out again in the loop below. The sort minds case, so "Zebra" comes
        // before "apple".
        entries << zv_string(record).get_string(QStringLiteral("connection_name")) +
                       QStringLiteral("<connection>") + record + QStringLiteral("</connection>");
    }
    entries.sort(Qt::CaseSensitive);
    // Added after the sort so that the local connection stays first whatever its name. It is shown
    // unless the specification sets show_local_db to something other than 1.
    if (spec_int(QStringLiteral("show_local_db"), 1) == 1)
        entries.prepend(
            QStringLiteral("<connection><connection_name>") + main_text(QStringLiteral("local_db_label")) +
            QStringLiteral("</connection_name><connection_id>local_id</connection_id></connection>"));

    QStringList kept_folders = {QStringLiteral("logs"), QStringLiteral("personal_db")};
    const QString texts = spec_text(QStringLiteral("connection_strings"));
    bool wants_saved_password = false;
    for (int i = 0; i < entries.size(); ++i) {
        zv_string record(zv_string(entries.at(i)).get_string(QStringLiteral("connection")));
        const QString id = record.get_string(QStringLiteral("connection_id"));
        // Saved passwords come from the keyring; a password still held in an older configuration is
        // used once and moves to the keyring at quit.
        if (record.get_int(QStringLiteral("remember_password")) == 0 &&
            record.get_string(QStringLiteral("password")).isEmpty() && !id.isEmpty() &&
            id != QLatin1String("local_id")) {
            // Set whether or not a password is found: the message about a missing keyring is
            // considered only if some connection wanted a saved password.
            wants_saved_password = true;
            const QString saved = zv_password_store::read(zv_password_store::password_key(record));
            if (!saved.isEmpty())
                record.set(QStringLiteral("password"), saved);
        }
        // A proxy password is looked up only for a record that names a proxy user and holds no
        // password for it.
        if (record.get_string(QStringLiteral("proxy_password")).isEmpty() &&
            !record.get_string(QStringLiteral("proxy_username")).isEmpty()) {
            const QString saved = zv_password_store::read(zv_password_store::proxy_password_key(record));
            if (!saved.isEmpty())
                record.set(QStringLiteral("proxy_password"), saved);
        }

        // The number given is the place in the sorted list, so it can differ at the next start
        // when connections are added or renamed.
        auto* connection =
            new zv_connect(this, record.m_text, static_cast<quint16>(i), m_database_folder, texts);
        // Cuts the base path off by its length, so db_folder must begin with m_database_folder.
        // With "/data/" as the base, "/data/one/" gives "one/" and then "one", the bare form of
        // the names already in kept_folders.
        QString folder = connection->m_database_cache.db_folder.mid(m_database_folder.size());
        if (folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        kept_folders << folder;
        connect(connection, &zv_connect::warning_message, this, &zv4editor::message_from_connection);
        // Asked after the warning, outside the connection's own call.
        connect(connection, &zv_connect::log_on_again_offered, this, &zv4editor::offer_log_on_again,
                Qt::QueuedConnection);
        connect(connection, &zv_connect::need_log_on_details, this, &zv4editor::show_log_on);
        connect(connection, &zv_connect::update_live_connections, this,
                &zv4editor::update_live_connection_list);
        m_connections.append(connection);
    }
    if (wants_saved_password && zv_password_store::tell_unavailable())
        m_message->display(spec_text(QStringLiteral("no_keyring_warning")));
    // After a damaged configuration the stored connections are missing from m_connections, so
    // their folders would not be in kept_folders and could be taken for leftovers.
    if (m_damaged_configuration.isEmpty())
        clean_database_folder(m_database_folder, kept_folders);
}

void zv4editor::restore_views()
{
    // The base view is made first because the docked views below are tabbed onto it.
    zv_dock* base = create_dock(m_configuration.get_string(QStringLiteral("base_dock_last_connection")),
                                m_configuration.get_string(QStringLiteral("base_dock_display")));
    base->restored_page = m_configuration.get_string(QStringLiteral("base_dock_page"));
    if (!base->restored_page.isEmpty())
        base->get_connection_state();
    // The old title widget is fetched before it is replaced, since setTitleBarWidget() does not
    // delete it. The empty widget in its place leaves the base view without a title bar to drag it
    // by.
    QWidget* old_title = base->titleBarWidget();
    base->setTitleBarWidget(new QWidget(base));
    delete old_title;

    const zv_string all_docks(m_configuration.get_string(QStringLiteral("all_docks")));
    long long position = 0;
    // At most ten further views are restored, and an empty record ends the list sooner.
    for (int count = 0; count < 10; ++count) {
        const zv_string record(all_docks.get_from_list(position, QStringLiteral("zv_dock")));
        if (record.is_empty())
            break;
        zv_dock* view = create_dock(record.get_string(QStringLiteral("last_connection")),
                                    record.get_string(QStringLiteral("dock_display")));
        view->restored_page = record.get_string(QStringLiteral("dock_page"));
        if (!view->restored_page.isEmpty())
            view->get_connection_state();
        if (record.get_int(QStringLiteral("docked")) == 1) {
            tabifyDockWidget(base, view);
        } else {
            // Floating comes before move() and resize(), because the place and size of a docked
            // view are ruled by the main window's layout.
            view->setFloating(true);
            view->setObjectName(QStringLiteral("zv_dock"));
            view->move(static_cast<int>(record.get_int(QStringLiteral("x"))),
                       static_cast<int>(record.get_int(QStringLiteral("y"))));
            view->resize(static_cast<int>(record.get_int(QStringLiteral("width"))),
                         static_cast<int>(record.get_int(QStringLiteral("height"))));
        }
    }
}

QByteArray zv4editor::local_message(const QString& command, const QString& fields) const
{
    // Command and fields are enciphered together, while the tags around them and the end mark stay
    // plain, so that a reader can find the end before deciphering. For shut_down without fields
    // the enciphered text is "<cmd>shut_down</cmd>".
    return QByteArrayLiteral("<zv_message>") +
           m_cipher.encrypt_string(QStringLiteral("<cmd>") + command + QStringLiteral("</cmd>") + fields)
               .toUtf8() +
           QByteArrayLiteral("</zv_message><zvend>");
}

void zv4editor::send_probe()
{
    m_probe_client = new zv_client(this, false);
    // Connected before the message is sent, so that no early finish is missed.
    connect(m_probe_client, &zv_client::finished, this, &zv4editor::message_from_local_server);
    m_probe_client->client_send(
        QString(), static_cast<quint16>(spec_int(QStringLiteral("local_server_port"), 5857)),
        QString::fromUtf8(local_message(QStringLiteral("editor_starting"), owner_field())));
}
