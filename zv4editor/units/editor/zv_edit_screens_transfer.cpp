// Whole screens through the screen transfer text: copying to and pasting from the screen clipboard
// file, exporting to and importing from a file of the user's, and importing version-3 screen files.
// Every screen added gets new screen and object ids, goes to the station as a new record and joins the
// content's screen order; the feed brings it back into the tree.
#include "zv_edit.h"

#include "zv_modal.h"
#include "zv_screen_transfer.h"
#include "zv_screen_tree.h"
#include "zv_sparkle.h"
#include "zv_tree_item.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTimer>

namespace {

const int max_copied_objects = 20000;
const int max_screen_objects = 500;
const int max_v3_categories = 30;
const int max_category_screens = 1000;
// The version-3 addend when the text store names none.
const int default_v3_addend = 23;

using namespace zv_screen_transfer;

// A new zvid for every screen text, and the old zvids mapped to them, so that screens of one text
// that name each other follow in one pass.
QHash<QString, QString> new_screen_ids(const QStringList& texts, QStringList& new_ids)
{
    QHash<QString, QString> ids;
    const zv_string maker;
    for (const QString& text : texts) {
        const QString old_id = zv_string(text).get_string(QStringLiteral("zvid"));
        new_ids << maker.generate_unique_id(QStringLiteral("screen"));
        if (!old_id.isEmpty() && !ids.contains(old_id))
            ids.insert(old_id, new_ids.last());
    }
    return ids;
}

} // namespace

bool zv_edit::compose_transfer_text(const QStringList& wanted, QString& plain)
{
    plain.clear();
    const s_screen_list* next = version_entry(-1);
    if (!next)
        return false;
    QStringList texts;
    for (const QString& zvid : qAsConst(m_screen_order)) {
        if (!wanted.isEmpty() && !wanted.contains(zvid))
            continue;
        for (const QPointer<zv_screen>& screen : next->screens)
            if (screen && screen->m_zvid == zvid) {
                // What the author sees, unsaved moves and text being typed included.
                screen->store_typing();
                const zv_string current = screen->current_text();
                const QString& text = current.m_text;
                // The separator inside a screen would cut it in two on reading.
                if (text.contains(separator)) {
                    emit msg_display(m_texts.get_string(QStringLiteral("screen_holds_separator_warning")) +
                                     QLatin1Char(' ') +
                                     zv_string::typed_text(current.get_string(QStringLiteral("screen_id"))));
                    return false;
                }
                texts << text;
                break;
            }
    }
    if (texts.isEmpty())
        return false;
    plain = texts.join(separator);
    return true;
}

bool zv_edit::write_transfer_file(const QString& path, const QString& plain)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(m_encrypt.encrypt_string(plain).toUtf8());
    return file.commit();
}

bool zv_edit::read_transfer_file(const QString& path, QStringList& screens)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    if (split(m_encrypt.decrypt_to_string(bytes), screens))
        return true;
    emit msg_display(m_texts.get_string(QStringLiteral("not_a_transfer_text_warning")));
    zv_string().log_event(sev_warning, QStringLiteral("A screen file was refused: it holds no screens."),
                          event_editor);
    return false;
}

void zv_edit::copy_screens(QStringList zvids)
{
    const QString folder = zv_string().find_folder(folder_library) + QStringLiteral("Zovira/");
    if (!QDir().mkpath(folder))
        return;
    QString plain;
    if (!compose_transfer_text(zvids, plain))
        return;
    // Each copy gives its objects ids of their own, however often the screens are copied.
    write_transfer_file(clipboard_path(), renew_object_ids(plain, max_copied_objects));
}

void zv_edit::paste_screens(bool show_progress)
{
    if (m_read_only || m_content_read_only)
        return;
    if (m_sparkle)
        m_sparkle->stop();
    if (!QFile::exists(clipboard_path()))
        return;
    QStringList screens;
    if (read_transfer_file(clipboard_path(), screens))
        add_screens(screens, show_progress);
}

void zv_edit::export_screens()
{
    const QString path =
        zv_modal::save_file_name(this, m_texts.get_string(QStringLiteral("export_screens.save_as_title")),
                                 zv_string().find_folder(folder_desktop) +
                                     m_texts.get_string(QStringLiteral("export_screens.default_name")),
                                 m_texts.get_string(QStringLiteral("export_screens.filter")));
    if (path.isEmpty())
        return;
    QString plain;
    if (compose_transfer_text(QStringList(), plain))
        write_transfer_file(path, plain);
}

void zv_edit::import_screens()
{
    if (m_read_only || m_content_read_only)
        return;
    const QString path = zv_modal::open_file_name(
        this, m_texts.get_string(QStringLiteral("import_screens.open_title")),
        zv_string().find_folder(folder_desktop), m_texts.get_string(QStringLiteral("import_screens.filter")));
    if (path.isEmpty())
        return;
    QStringList screens;
    if (read_transfer_file(path, screens))
        add_screens(screens, true);
}

void zv_edit::start_waiting(int expected, bool with_progress, const QString& title_key)
{
    // Screens added while earlier ones are still on their way join that wait, which they count towards.
    if (m_import_running && expected > 0) {
        m_import_expected += expected;
        if (with_progress)
            emit show_progress(m_import_expected, m_texts.get_string(title_key));
        emit move_progress(m_import_arrived);
        m_import_wait.start();
        return;
    }
    m_import_running = expected > 0;
    m_import_expected = expected;
    m_import_arrived = 0;
    if (with_progress && expected > 0)
        emit show_progress(expected, m_texts.get_string(title_key));
    // Nothing to wait for: a window opened by an earlier run closes too.
    if (expected == 0)
        emit move_progress(-1);
    if (m_import_running)
        m_import_wait.start();
    else
        m_import_wait.stop();
}

void zv_edit::end_waiting(bool timed_out)
{
    m_import_wait.stop();
    if (!m_import_running)
        return;
    m_import_running = false;
    emit move_progress(-1);
    if (timed_out) {
        zv_string().log_event(sev_warning,
                              QStringLiteral("Added screens did not all come back: %1 of %2.")
                                  .arg(m_import_arrived)
                                  .arg(m_import_expected),
                              event_editor);
        emit msg_display(m_texts.get_string(QStringLiteral("screens_not_arrived_warning"))
                             .replace(QStringLiteral("%arrived"), QString::number(m_import_arrived))
                             .replace(QStringLiteral("%expected"), QString::number(m_import_expected)));
        // Those that came are named; the others stay in their file for the next log-on.
        if (!m_adding_screens)
            queue_screen_order();
    }
}

void zv_edit::add_screens(QStringList texts, bool show_progress)
{
    auto* next_row = m_tree ? dynamic_cast<zv_tree_item*>(m_tree->topLevelItem(0)) : nullptr;
    if (!next_row || !version_entry(-1) || texts.isEmpty())
        return;
    const QString owner = m_content_record.get_string(QStringLiteral("zvid"));
    QStringList new_ids;
    const QHash<QString, QString> screen_ids = new_screen_ids(texts, new_ids);
    // A set: a paste of many screens onto many stays linear.
    const QStringList names = next_version_names();
    QSet<QString> taken(names.cbegin(), names.cend());
    start_waiting(int(texts.size()), show_progress, QStringLiteral("import_screens.progress_title"));
    // A run still sending goes out whole first: its screens keep their place before these.
    send_added_screens(-1);
    m_adding_screens = true;
    m_add_run.texts = std::move(texts);
    m_add_run.new_ids = std::move(new_ids);
    m_add_run.screen_ids = screen_ids;
    m_add_run.taken = std::move(taken);
    m_add_run.owner = owner;
    m_add_run.next = 0;
    send_added_screens(added_slice_screens);
}

void zv_edit::send_added_screens(int count)
{
    s_add_run& run = m_add_run;
    if (run.next >= run.texts.size())
        return;
    const int until = count < 0 ? int(run.texts.size()) : qMin(int(run.texts.size()), run.next + count);
    for (; run.next < until; ++run.next) {
        const int i = run.next;
        zv_string record(replace_ids(run.texts.at(i), run.screen_ids));
        record.set(QStringLiteral("zvid"), run.new_ids.at(i));
        record.set(QStringLiteral("content_id"), run.owner);
        take_free_name(record, i + 1, run.taken);
        record.m_text = renew_object_ids(record.m_text, max_screen_objects);
        send_new_screen(record, added_screen_time_out_ms, true);
    }
    if (run.next < run.texts.size()) {
        // The rest from the next turns; a content switched or a log-off meanwhile sends them at once
        // (clear), as they are the user's paste.
        QTimer::singleShot(0, this, [this] { send_added_screens(added_slice_screens); });
        return;
    }
    run = s_add_run();
    end_adding_screens();
}

void zv_edit::import_v3_screens()
{
    if (m_read_only || m_content_read_only)
        return;
    const QString path =
        zv_modal::open_file_name(this, m_texts.get_string(QStringLiteral("import_v3_screens.open_title")),
                                 zv_string().find_folder(folder_desktop),
                                 m_texts.get_string(QStringLiteral("import_v3_screens.filter")));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const int addend = int(m_texts.get_int(QStringLiteral("import_v3_screens.addend"), default_v3_addend));
    QString clear = v3_clear_text(file.readAll(), addend);
    file.close();
    clear.replace(QStringLiteral("<style>0</style>\n\t<style>1</style>"), QStringLiteral("<style>0</style>"));
    clear.replace(QStringLiteral("<zvml>0<zvs>0<zvs>M</zvml>"),
                  QStringLiteral("<zvml>14<zvs>0<zvs>M</zvml>"));
    QStringList parts;
    if (!split(clear, parts)) {
        emit msg_display(m_texts.get_string(QStringLiteral("not_a_transfer_text_warning")));
        zv_string().log_event(sev_warning, QStringLiteral("A version-3 screen file was refused."),
                              event_editor);
        return;
    }
    auto* next_row = m_tree ? dynamic_cast<zv_tree_item*>(m_tree->topLevelItem(0)) : nullptr;
    if (!next_row)
        return;
    const QString owner = m_content_record.get_string(QStringLiteral("zvid"));
    QStringList new_ids;
    const QHash<QString, QString> screen_ids = new_screen_ids(parts, new_ids);
    const zv_string maker;
    const bool has_next = version_entry(-1);
    // A set: a paste of many screens onto many stays linear.
    const QStringList names = next_version_names();
    QSet<QString> taken(names.cbegin(), names.cend());
    // Each category value met, in the order first met, with the new zvids of its screens.
    QStringList category_names;
    QList<QStringList> category_screens;
    start_waiting(has_next ? int(parts.size()) : 0, true, QStringLiteral("import_v3_screens.progress_title"));
    m_adding_screens = true;
    for (int i = 0; i < parts.size(); ++i) {
        zv_string record(replace_ids(parts.at(i), screen_ids));
        record.set(QStringLiteral("zvid"), new_ids.at(i));
        record.set(QStringLiteral("content_id"), owner);
        zv_string list(record.get_string(QStringLiteral("object_list")));
        long long position = 0;
        for (int n = 0; n < max_screen_objects; ++n) {
            QString name = QStringLiteral("zv_object");
            const long long start = position;
            const QString content = list.get_string_part_tag(position, name);
            // An empty object is passed over; no further object ends the walk.
            if (position == start)
                break;
            zv_string object(content);
            const QString zvml = object.get_string(QStringLiteral("zvml"));
            if (zvml.isEmpty())
                continue;
            object.set(QStringLiteral("zvml"), clean_v3_zvml(zvml));
            const QString element = QLatin1Char('<') + name + QLatin1Char('>') + object.m_text +
                                    QStringLiteral("</") + name + QLatin1Char('>');
            const int at = list.m_text.indexOf(QLatin1Char('<') + name + QLatin1Char('>'), int(start));
            if (at < 0)
                break;
            list.m_text.replace(at, int(position) - at, element);
            position = at + element.size();
        }
        record.set(QStringLiteral("object_list"), list.m_text);
        const zv_string categories(record.get_string(QStringLiteral("export_categories")));
        record.remove(QStringLiteral("export_categories"));
        long long cat_position = 0;
        QStringList seen;
        for (int n = 0; n < max_v3_categories; ++n) {
            const QString value = categories.get_from_list(cat_position, QStringLiteral("cat"));
            if (value.isEmpty())
                break;
            if (seen.contains(value))
                continue;
            seen << value;
            int index = int(category_names.indexOf(value));
            if (index < 0) {
                category_names << value;
                category_screens << QStringList();
                index = int(category_names.size()) - 1;
            }
            category_screens[index] << new_ids.at(i);
        }
        take_free_name(record, i + 1, taken);
        record.m_text = renew_object_ids(record.m_text, max_screen_objects);
        if (has_next)
            send_new_screen(record, added_screen_time_out_ms, true);
    }

    // The screens' categories join the content's: by name, new ones made with force and type 0.
    const zv_string zvcats(m_content_record.get_string(QStringLiteral("zvcats")));
    QStringList ids = zvcats.get_clean_list(QStringLiteral("cat_list"), QStringLiteral(","));
    QStringList records;
    for (const QString& id : qAsConst(ids))
        records << zvcats.get_string(id);
    bool made_category = false;
    for (int c = 0; c < category_names.size(); ++c) {
        QString name = category_names.at(c);
        long long force = 0;
        if (name.contains(QLatin1Char('('))) {
            zv_string marked(name);
            marked.m_text.replace(QLatin1Char('('), QStringLiteral("<cat_force_number>"));
            marked.m_text.replace(QLatin1Char(')'), QStringLiteral("</cat_force_number>"));
            force = marked.get_int(QStringLiteral("cat_force_number"), 0);
            marked.remove(QStringLiteral("cat_force_number"));
            name = marked.m_text;
        }
        name = name.trimmed();
        const QStringList screens = category_screens.at(c).mid(0, max_category_screens);
        int found = -1;
        for (int r = 0; r < records.size(); ++r)
            if (zv_string(records.at(r)).get_string(QStringLiteral("cat_name")) == name) {
                found = r;
                break;
            }
        if (found >= 0) {
            QStringList s_list =
                zv_string(records.at(found)).get_clean_list(QStringLiteral("s_list"), QStringLiteral(","));
            for (const QString& zvid : screens)
                if (!s_list.contains(zvid))
                    s_list << zvid;
            emit add_change_to_content_record_queue(
                m_content_id, QStringLiteral("zvcats.") + ids.at(found) + QStringLiteral(".s_list"),
                s_list.join(QLatin1Char(',')));
        } else {
            const QString id = maker.generate_unique_id(QStringLiteral("cat"));
            const QString text = QStringLiteral("<cat_name>") + name + QStringLiteral("</cat_name><force>") +
                                 QString::number(force) +
                                 QStringLiteral("</force><cat_type>0</cat_type><s_list>") +
                                 screens.join(QLatin1Char(',')) + QStringLiteral("</s_list><text></text>");
            emit add_change_to_content_record_queue(m_content_id, QStringLiteral("zvcats.") + id, text);
            ids << id;
            records << text;
            made_category = true;
        }
    }
    if (made_category)
        emit add_change_to_content_record_queue(m_content_id, QStringLiteral("zvcats.cat_list"),
                                                ids.join(QLatin1Char(',')));
    // The order goes with them, or once the last screen is back.
    m_adding_screens = false;
    if (pending_screens().isEmpty())
        queue_screen_order();
    else
        emit check_for_content_save(false);
}
