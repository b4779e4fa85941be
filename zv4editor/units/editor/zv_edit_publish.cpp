// The editor's publish menu, its requests from the tree's selection, and what the publisher asks of
// the editor.
#include "zv_action.h"
#include "zv_edit.h"
#include "zv_modal.h"
#include "zv_screen_tree.h"
#include "zv_sparkle.h"
#include "zv_tree_item.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcessEnvironment>
#include <QPushButton>

namespace {

// The browser list is one text: browser_separator stands between entries, and browser_part between
// the name and the path within an entry. Both must stay as they are, or lists already stored no
// longer split.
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
        // An entry without a path is skipped, and parts after the second are ignored.
        const QStringList parts = entry.split(browser_part);
        if (parts.size() >= 2)
            browsers.append({parts.at(0), parts.at(1)});
    }
    return browsers;
}

// Where the choice of a browser starts, and which files it offers: applications bundles and
// programs on macOS and Windows, any file (an executable without extension) elsewhere.
QString applications_folder()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("/Applications");
#elif defined(Q_OS_WIN)
    // The home folder is used when the environment has no ProgramFiles variable.
    return QProcessEnvironment::systemEnvironment().value(QStringLiteral("ProgramFiles"), QDir::homePath());
#else
    return QFileInfo(QStringLiteral("/usr/bin")).isDir() ? QStringLiteral("/usr/bin") : QDir::homePath();
#endif
}

// Begins with a space because publish_slot appends it directly to the translated file type label.
QString application_filter()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral(" (*.app)");
#elif defined(Q_OS_WIN)
    return QStringLiteral(" (*.exe)");
#else
    return QStringLiteral(" (*)");
#endif
}

} // namespace

// Turns -2 into -1, the number under which version_entry finds the next version; other numbers
// pass unchanged. The publish_ methods go through here so that they agree on the version.
int zv_edit::shown_version() const
{
    // Before any screen is shown the tree stands on the next version.
    return m_current_version == -2 ? -1 : m_current_version;
}

QString zv_edit::publish_title() const
{
    return question_title();
}

// Can be called repeatedly: the first call creates the menu and ties it to the button, later calls
// empty and refill the same menu.
void zv_edit::create_publish_menu()
{
    if (!m_publish_button)
        return;
    if (!m_publish_menu) {
        m_publish_menu = new QMenu(m_publish_button);
        m_publish_button->setMenu(m_publish_menu);
        // A stale menu is refilled only when it is about to open. The refill creates new actions,
        // which start enabled, so the state of the screen preview has to be applied again
        // afterwards.
        connect(m_publish_menu, &QMenu::aboutToShow, this, [this] {
            if (!m_publish_menu_stale)
                return;
            create_publish_menu();
            apply_preview_screen_state();
        });
    }
    m_publish_menu_stale = false;
    m_publish_menu->clear();
    m_publish_menu->setAttribute(Qt::WA_MacNormalSize);
    m_preview_screen_in_menu = nullptr;

    const int content_type = int(m_content_record.get_int(QStringLiteral("c_type")));
    const QList<s_browser> browsers =
        browsers_of(m_texts.get_clean_list(QStringLiteral("browser_list"), browser_separator));
    auto text = [this](const char* key) { return m_texts.get_string(QLatin1String(key)); };
    // Each action carries a browser path, empty for the default entry, and a number. Both arrive
    // in publish_slot, whose switch must know every number used here.
    auto add = [this](const QString& label, QWidget* parent, const QString& id, int value) {
        auto* action = new zv_action(label, parent, id, value);
        connect(action, SIGNAL(view_signal(QString, int)), this, SLOT(publish_slot(QString, int)));
        return action;
    };
    // With no browsers listed no submenu is made and the result is null, so
    // m_preview_screen_in_menu can be null and is tested before use.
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
    // Type 3 reads as a lesson and type 2 as a survey; every other value gets the exam label.
    const char* whole = content_type == 3   ? "publish.preview_lesson"
                        : content_type == 2 ? "publish.preview_survey"
                                            : "publish.preview_exam";
    m_publish_menu->addAction(add(text(whole) + web, m_publish_menu, QString(), 5));
    add_browsers(text(whole) + in, 5);
    // Export is offered to a super user in any case, and to others only while there is no station
    // connection. The two entries that publish need the connection, so a connected super user sees
    // all three.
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

void zv_edit::publish_menu_changed()
{
    // Only marks the menu; the aboutToShow handler does the work, so several changes in a row cost
    // one refill.
    m_publish_menu_stale = true;
}

void zv_edit::apply_preview_screen_state()
{
    if (m_preview_screen_action)
        m_preview_screen_action->setDisabled(m_preview_screen_off);
    if (m_preview_screen_in_menu)
        m_preview_screen_in_menu->setDisabled(m_preview_screen_off);
}

void zv_edit::preview_screen_slot()
{
    publish_slot(QString(), 1);
}

// Carries out a menu choice for the row selected in the tree: the number says what to do, and the
// row's kind says whether it applies to the next version or to an earlier one.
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
    // True for the row of the next version and for the rows of its screens. Types 3 and 5 treat
    // every other kind of row as an earlier version.
    const bool next_version = kind == tree_next_version || kind == tree_next_version_screen;
    switch (type) {
    // Previewing one screen needs a screen row; on a version row nothing happens.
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
        // Said before, not only after: a version of an inactive content is taken by nobody. The status
        // is the one the user sees, a change not saved yet included (the save goes before the publish).
        QString check = m_texts.get_string(QStringLiteral("publish_check"));
        // A record without a status counts as active through the default of 1. With a status of 0,
        // for example, the warning is added as a second paragraph of the question.
        if (working_record().get_int(QStringLiteral("status"), 1) != 1)
            check += QStringLiteral("\n\n") +
                     m_texts.get_string(QStringLiteral("publish.publish_but_inactive_warning"));
        const auto answer = zv_modal::question(this,
                                               m_texts.get_string(QStringLiteral("application_title")) +
                                                   QStringLiteral(": ") + m_connection_name,
                                               check, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer == QMessageBox::Yes)
            publish(pub_publish_new_version, id, QString());
        return;
    }
    // The only case that leaves the switch without returning, so the code after it belongs to the
    // choice of a browser alone.
    case 10:
        break;
    default:
        return;
    }

    // Adding or removing a browser application, from where applications stand on this system.
    const QString chosen = zv_modal::open_file_name(
        this, m_texts.get_string(QStringLiteral("select_browser_title")), applications_folder(),
        m_texts.get_string(QStringLiteral("select_browser_types")) + application_filter());
    if (chosen.isEmpty())
        return;
    // The name is the last part of the path, without its extension and with a capital first
    // letter: "/usr/bin/firefox" gives "Firefox". Without a slash lastIndexOf returns -1, and
    // mid(0) keeps the whole text.
    QString name = chosen.mid(chosen.lastIndexOf(QLatin1Char('/')) + 1);
    name.remove(QStringLiteral(".exe"));
    name.remove(QStringLiteral(".app"));
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    // Works as a toggle: choosing a program already listed removes it, choosing another adds it.
    // Entries are compared by path, so two programs with the same name can both be listed.
    QStringList entries = m_texts.get_clean_list(QStringLiteral("browser_list"), browser_separator);
    bool removed = false;
    for (int i = 0; i < entries.size(); ++i) {
        const QStringList parts = entries.at(i).split(browser_part);
        if (parts.size() >= 2 && parts.at(1) == chosen) {
            entries.removeAt(i);
            removed = true;
            // Leaving the loop at once matters, since removeAt has shifted the entries that
            // follow.
            break;
        }
    }
    if (!removed)
        entries.append(name + browser_part + chosen);
    // The list must be stored before the menu is rebuilt, because create_publish_menu reads it
    // back from m_texts.
    m_texts.set(QStringLiteral("browser_list"), entries.join(browser_separator));
    create_publish_menu();
}

void zv_edit::publish()
{
    // A request waiting for a save waits on until the screens are all made.
    if (!m_fill.active)
        m_publish->publish();
}

// Requests from publish_slot pass through here. While screens are still being filled the request
// is refused with a notice and not kept for later, unlike the overload above, which returns
// silently.
void zv_edit::publish(e_pub kind, QString item_id, QString browser)
{
    if (m_fill.active) {
        emit msg_display(m_texts.get_string(QStringLiteral("filling_screens.busy_notice")));
        return;
    }
    m_publish->publish(kind, item_id, browser);
}

bool zv_edit::upload_complete()
{
    return m_publish->upload_complete();
}

void zv_edit::upload_refused(QString reason)
{
    m_publish->upload_refused(reason);
}

void zv_edit::upload_update(int part)
{
    m_publish->upload_update(part);
}

QWidget* zv_edit::publish_window()
{
    return this;
}

// Hands out a reference to the editor's own texts, not a copy, so the publisher sees later
// changes. The record, settings and rights below are handed out the same way.
const zv_string& zv_edit::publish_texts() const
{
    return m_texts;
}

const zv_string& zv_edit::publish_record() const
{
    return m_content_record;
}

const zv_string& zv_edit::publish_settings() const
{
    return m_settings;
}

const zv_string& zv_edit::publish_rights() const
{
    return m_rights;
}

QString zv_edit::publish_database_folder() const
{
    return m_database_folder;
}

QString zv_edit::publish_content_id() const
{
    return m_content_id;
}

QSize zv_edit::publish_screen_size() const
{
    return QSize(m_screen_width, m_screen_height);
}

// The reference is not const: what the publisher changes in the style changes the editor's own.
s_style& zv_edit::publish_style()
{
    return m_style;
}

int zv_edit::publish_version() const
{
    return shown_version();
}

QList<QPointer<zv_screen>> zv_edit::publish_screens()
{
    const s_screen_list* entry = version_entry(shown_version());
    // An unknown version gives an empty list. The copied list holds QPointers, so a screen deleted
    // later turns null in it and must be tested before use.
    return entry ? entry->screens : QList<QPointer<zv_screen>>();
}

zv_string zv_edit::publish_version_record()
{
    const s_screen_list* entry = version_entry(shown_version());
    return entry ? entry->content_record : zv_string();
}

QString zv_edit::publish_version_folder()
{
    // The content record keeps each version as a nested record under "version" and its number, so
    // version 3 is read from "version3".
    const zv_string version(
        m_content_record.get_string(QStringLiteral("version") + QString::number(shown_version())));
    const QString name = version.get_string(QStringLiteral("version_file"));
    // The name becomes part of a path, so one that safe_file_name refuses gives an empty result,
    // which callers must expect. Nothing is put between the folder and "zvcontent/", so
    // m_database_folder has to end with a slash.
    return safe_file_name(name) ? m_database_folder + QStringLiteral("zvcontent/") + name + QLatin1Char('/')
                                : QString();
}

// Does its work in steps: the caller starts with next at 0 and calls again with the returned next
// until the result is true. With 45 screens and next at 20 after a call, the result is false. Only
// the last call can set found.
bool zv_edit::publish_check_duplicates(int& next, int screens, bool& found)
{
    // The author may edit between the calls: the ids taken are kept as copies.
    if (next == 0) {
        m_publish_ids = s_object_ids();
        m_publish_ids.copied = true;
    }
    const s_screen_list* entry = version_entry(-1);
    found = false;
    // Also ends the check, with found false, when there is no next version or the ids cannot be
    // taken. The collected ids are dropped.
    if (!entry || !take_object_ids(m_publish_ids, screens)) {
        m_publish_ids = s_object_ids();
        return true;
    }
    next = m_publish_ids.screens;
    // The size is read anew in each call, so screens added between calls move the end of the
    // check.
    if (next < entry->screens.size())
        return false;
    // The report needs the ids of all the steps, so they are released only after it.
    found = report_repeated_object_ids(m_publish_ids);
    m_publish_ids = s_object_ids();
    return true;
}

bool zv_edit::publish_checks_images() const
{
    return m_check_published_images;
}

void zv_edit::publish_save_first()
{
    emit check_for_content_save(true);
}

void zv_edit::publish_message(const QString& text)
{
    emit msg_display(text);
}

void zv_edit::publish_to_connection(const QString& message, int time_out_ms)
{
    emit call_to_connection_signal(message, time_out_ms);
}
