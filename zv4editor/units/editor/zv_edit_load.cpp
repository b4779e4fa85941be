// Loading a content's screens into the tree, showing a published version from its version file, the
// arrival of a downloaded version, and object ids used twice across the next version's screens.
#include "zv_edit.h"

#include "zv_local_message.h"
#include "zv_plain_text.h"
#include "zv_screen_tree.h"
#include "zv_sparkle.h"
#include "zv_table.h"
#include "zv_text_rules.h"
#include "zv_tree_item.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVector>
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Published screens are joined with this in a version file, as the writer and the build program do.
const int max_versions = 1000;
const int max_style_files = 20000;

// Sorted by their upper 32 bits, the order of equal ones kept: two stable counting passes of 16 bits
// each; a comparison sort of the 600,000 object ids of 20,000 screens took most of their check.
void sort_by_upper_half(QVector<quint64>& keys)
{
    if (keys.size() < 4096) {
        std::stable_sort(keys.begin(), keys.end(), [](quint64 a, quint64 b) { return a >> 32 < b >> 32; });
        return;
    }
    QVector<quint64> sorted(keys.size());
    std::vector<int> start(65537);
    for (int shift = 32; shift < 64; shift += 16) {
        std::fill(start.begin(), start.end(), 0);
        for (const quint64 key : qAsConst(keys))
            ++start[((key >> shift) & 0xffff) + 1];
        for (int i = 1; i < 65537; ++i)
            start[i] += start[i - 1];
        for (const quint64 key : qAsConst(keys))
            sorted[start[(key >> shift) & 0xffff]++] = key;
        keys.swap(sorted);
    }
}

} // namespace

bool zv_edit::safe_file_name(const QString& name)
{
    return !name.contains(QLatin1String("..")) && zv_text_rules::plain_file_name(name);
}

zv_screen* zv_edit::make_screen(const QString& data, const QString& reference, bool read_only)
{
    auto* screen = new zv_screen(this, data, m_texts.m_text, m_rights.m_text, m_layout_scene, m_preview_scene,
                                 reference, read_only);
    return screen;
}

QHash<QString, zv_screen*> zv_edit::screens_by_zvid(const QList<QPointer<zv_screen>>& screens)
{
    // The first screen of a zvid wins, as a walk over the list would find it.
    QHash<QString, zv_screen*> by_zvid;
    by_zvid.reserve(screens.size());
    for (const QPointer<zv_screen>& screen : screens)
        if (screen && !by_zvid.contains(screen->m_zvid))
            by_zvid.insert(screen->m_zvid, screen);
    return by_zvid;
}

void zv_edit::add_screen_rows(zv_tree_item* parent, const QList<QPointer<zv_screen>>& screens,
                              const QStringList& order, int version, e_tree_item kind)
{
    add_screen_rows(parent, screens_by_zvid(screens), order, 0, int(order.size()), version, kind);
}

void zv_edit::add_screen_rows(zv_tree_item* parent, const QHash<QString, zv_screen*>& by_zvid,
                              const QStringList& order, int from, int to, int version, e_tree_item kind)
{
    const QString tooltip = m_texts.get_string(QStringLiteral("screen_tooltip"));
    for (int place = from; place < to; ++place) {
        const QString& zvid = order.at(place);
        zv_screen* screen = by_zvid.value(zvid);
        if (!screen)
            continue;
        // Names are stored as typed text's stored form and shown as typed.
        auto* row = new zv_tree_item(
            m_icon_screen_edit,
            zv_string::typed_text(screen->m_saved_data.get_string(QStringLiteral("screen_id"))), tooltip,
            zvid, version, kind);
        // The icon first: set on a row in the tree, it would tell the view of a change. A screen
        // unchanged since it was made has its type and flag read already.
        if (screen->m_working_data.m_text.isSharedWith(screen->m_saved_data.m_text))
            set_screen_icon(screen->m_screen_type, screen->m_opened_flagged == 2, row);
        else
            get_screen_icon(screen->m_working_data, row);
        parent->addChild(row);
    }
}

void zv_edit::drop_screens()
{
    // The lists themselves go to the cleanup (a gone screen in them is passed over there).
    QList<QPointer<zv_screen>> going;
    for (s_screen_list& entry : m_screens) {
        for (const QPointer<zv_screen>& screen : qAsConst(entry.screens))
            if (screen)
                screen->select(false);
        going += entry.screens;
        entry.screens.clear();
    }
    m_screens.clear();
    zv_screen::cleanup(going);
}

void zv_edit::display_versions_and_questions(QString record)
{
    if (!m_content_edit_table || !m_tree || !m_layout_scene || !m_preview_scene)
        return;
    end_fill();
    m_updating = true;
    remove_all_cell_widgets();
    if (m_report_text) {
        m_report_text->clear();
        m_report_text->hide();
    }
    m_current_version = -2;
    m_current_version_number = 0;
    // The highlight keeps row pointers: it lets them go before the rows go, unpainted.
    if (m_sparkle)
        m_sparkle->forget();
    {
        const QSignalBlocker blocker(m_tree);
        m_tree->clear();
    }
    m_content_record = zv_string(record);
    m_content_id = m_content_record.get_string(QStringLiteral("zvid"));
    drop_screens();

    m_fill.read_only = m_read_only || m_content_read_only;
    m_fill.cuid = m_content_record.get_string(QStringLiteral("cuid"));
    // The index keeps no order of its own: the screens are made in table order.
    // Each row number is looked up once, not at every comparison of the sort.
    QVector<std::pair<qint64, QString>> rows;
    for (const QString& zvid : m_cid_hash.values(m_content_id))
        rows.append({m_content_edit_table->find_row_number(zvid), zvid});
    std::sort(rows.begin(), rows.end(),
              [](const std::pair<qint64, QString>& a, const std::pair<qint64, QString>& b) {
                  return a.first < b.first;
              });
    m_fill.zvids.clear();
    m_fill.zvids.reserve(rows.size());
    for (const auto& row : qAsConst(rows))
        m_fill.zvids << row.second;
    m_fill.next = 0;
    m_fill.step = 0;
    m_fill.ids = s_object_ids();
    if (m_fill.zvids.size() <= fill_whole_max) {
        make_fill_screens(int(m_fill.zvids.size()));
        finish_display();
        return;
    }
    // Past that the open would block the window for most of a second: a slice a turn, the editor
    // taking no input until it is whole.
    m_fill.active = true;
    m_fill.disabled = !testAttribute(Qt::WA_ForceDisabled);
    if (m_fill.disabled)
        setEnabled(false);
    emit show_progress(int(m_fill.zvids.size()),
                       m_texts.get_string(QStringLiteral("filling_screens.progress_title")));
    emit move_progress(0);
    QTimer::singleShot(0, this, [this, generation = m_fill.generation] { fill_slice(generation); });
}

void zv_edit::make_fill_screens(int until)
{
    until = qMin(until, int(m_fill.zvids.size()));
    for (; m_fill.next < until; ++m_fill.next) {
        const QString& zvid = m_fill.zvids.at(m_fill.next);
        const zv_string screen_record(m_content_edit_table->get_record(zvid));
        const QString status = screen_record.get_string(QStringLiteral("status"));
        if (status.trimmed() == QLatin1String("-1"))
            continue;
        if (status.isEmpty()) {
            m_cid_hash_stale = true;
            continue;
        }
        zv_screen* screen = make_screen(screen_record.m_text,
                                        m_fill.cuid + QLatin1Char(' ') +
                                            screen_record.get_string(QStringLiteral("screen_id")),
                                        m_fill.read_only);
        screen->update_style(m_style.style_folder, m_style.style_settings.m_text);
        connect_screen(screen);
        m_fill.made << screen;
    }
}

void zv_edit::fill_slice(int generation)
{
    if (!m_fill.active || generation != m_fill.generation)
        return;
    if (!m_content_edit_table || !m_tree || !m_layout_scene || !m_preview_scene) {
        end_fill();
        return;
    }
    // The screens a slice a turn, then each step of putting them in place a turn of its own.
    if (m_fill.next < m_fill.zvids.size()) {
        make_fill_screens(m_fill.next + fill_slice_screens);
        emit move_progress(m_fill.next);
    } else if (m_fill.step == 0) {
        place_fill_screens();
        ++m_fill.step;
    } else if (m_fill.step == 1) {
        if (add_next_version_rows(fill_slice_rows))
            ++m_fill.step;
    } else if (m_fill.step == 2) {
        show_versions();
        ++m_fill.step;
    } else if (m_fill.step == 3) {
        if (!take_object_ids(m_fill.ids, fill_slice_rows) ||
            m_fill.ids.screens >= version_entry(-1)->screens.size())
            ++m_fill.step;
    } else if (m_fill.step == 4) {
        report_repeated_object_ids(m_fill.ids);
        m_fill.ids = s_object_ids();
        ++m_fill.step;
    } else {
        const QList<std::function<void()>> held = release_fill();
        send_offered_screens();
        note_changes_of_deleted_screens();
        for (const std::function<void()>& run : held)
            run();
        emit filled_signal();
        return;
    }
    QTimer::singleShot(0, this, [this, generation] { fill_slice(generation); });
}

QList<std::function<void()>> zv_edit::release_fill()
{
    m_fill.active = false;
    ++m_fill.generation;
    emit move_progress(-1);
    if (m_fill.disabled)
        setEnabled(true);
    m_fill.disabled = false;
    QList<std::function<void()>> held;
    held.swap(m_fill.held);
    return held;
}

void zv_edit::end_fill()
{
    if (!m_fill.active)
        return;
    const QList<std::function<void()>> held = release_fill();
    delete std::exchange(m_fill.next_row, nullptr);
    m_fill.by_zvid.clear();
    m_fill.ids = s_object_ids();
    zv_screen::cleanup(m_fill.made);
    m_fill.made.clear();
    m_fill.zvids.clear();
    for (const std::function<void()>& run : held)
        run();
}

void zv_edit::finish_display()
{
    place_fill_screens();
    add_next_version_rows(std::numeric_limits<int>::max());
    show_versions();
    check_for_duplicate_objects_across_screens();
    send_offered_screens();
    note_changes_of_deleted_screens();
}

void zv_edit::place_fill_screens()
{
    // The screens in table order; the version's list is made once, in the screen order.
    QVector<zv_screen*> made;
    made.reserve(m_fill.made.size());
    for (const QPointer<zv_screen>& screen : qAsConst(m_fill.made))
        if (screen)
            made.append(screen);
    m_fill.made.clear();
    m_fill.zvids.clear();
    s_screen_list next;
    next.version = -1;
    m_screen_order = m_content_record.get_gap_list(QStringLiteral("screen_list"), QStringLiteral(","));
    if (m_screen_order.isEmpty())
        m_screen_order << QString();
    if (m_screen_order.size() != made.size())
        zv_string().log_event(
            sev_warning,
            QStringLiteral("The number of screens in the exam ") +
                m_content_record.get_string(QStringLiteral("name")) + QStringLiteral(" - ") + m_content_id +
                QStringLiteral(" does not equal the number of screens found in the content edit table. "
                               "Screens listed: ") +
                QString::number(m_screen_order.size()) + QStringLiteral(", Screens found: ") +
                QString::number(made.size()) + QLatin1Char('\n'),
            event_editor);
    // The version's screens follow the screen order, so that every walk over them meets them as the
    // tree shows them; a screen the list lacks is always appended (with equal counts a stale entry
    // would hide it). The first place of an id that the list repeats is its place.
    QHash<QString, int> order;
    order.reserve(m_screen_order.size() + made.size());
    for (int i = m_screen_order.size() - 1; i >= 0; --i)
        order.insert(m_screen_order.at(i), i);
    for (const zv_screen* screen : qAsConst(made))
        if (!order.contains(screen->m_zvid)) {
            order.insert(screen->m_zvid, m_screen_order.size());
            m_screen_order << screen->m_zvid;
        }
    // Each screen's place is looked up once, not at every comparison of the sort.
    QVector<std::pair<int, int>> places;
    places.reserve(made.size());
    for (int i = 0; i < made.size(); ++i)
        places.append({order.value(made.at(i)->m_zvid, -1), i});
    std::stable_sort(
        places.begin(), places.end(),
        [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
    next.screens.reserve(places.size());
    for (const auto& place : qAsConst(places))
        next.screens.append(made.at(place.second));
    m_screens << next;
}

bool zv_edit::add_next_version_rows(int rows)
{
    if (!m_fill.next_row) {
        const s_screen_list* next = version_entry(-1);
        if (!next)
            return true;
        m_fill.next_row = new zv_tree_item(
            m_icon_settings, m_texts.get_string(QStringLiteral("next_version_label")),
            m_texts.get_string(QStringLiteral("next_version_tooltip")), m_content_id, -1, tree_next_version);
        m_fill.by_zvid = screens_by_zvid(next->screens);
        m_fill.rows_done = 0;
    }
    const int until = int(qMin(qint64(m_screen_order.size()), qint64(m_fill.rows_done) + rows));
    add_screen_rows(m_fill.next_row, m_fill.by_zvid, m_screen_order, m_fill.rows_done, until, -1,
                    tree_next_version_screen);
    m_fill.rows_done = until;
    if (until < m_screen_order.size())
        return false;
    // The rows go into the tree once, all of them: the view lays them out once.
    zv_tree_item* next_row = std::exchange(m_fill.next_row, nullptr);
    m_fill.by_zvid.clear();
    m_tree->addTopLevelItem(next_row);
    next_row->setExpanded(true);
    return true;
}

void zv_edit::show_versions()
{

    m_current_version_number = int(m_content_record.get_int(QStringLiteral("current_version"), 0));
    QList<zv_string> versions;
    for (int n = 0; n < max_versions; ++n) {
        const QString text = m_content_record.get_string(QStringLiteral("version") + QString::number(n));
        if (text.isEmpty())
            break;
        versions << zv_string(text);
    }
    for (int n = versions.size() - 1; n >= 0; --n) {
        const zv_string& version = versions.at(n);
        const QString file = version.get_string(QStringLiteral("version_file"));
        const bool held = safe_file_name(file) && !m_database_folder.isEmpty() &&
                          QFileInfo::exists(m_database_folder + QStringLiteral("zvcontent/") + file +
                                            QStringLiteral(".zvef"));
        const QString tooltip = m_texts.get_string(QStringLiteral("old_version_tooltip")) +
                                version.get_string(QStringLiteral("in_first_name")) + QLatin1Char(' ') +
                                version.get_string(QStringLiteral("in_last_name")) + QStringLiteral(" - ") +
                                version.get_string(QStringLiteral("version_date")) + QLatin1Char('\n') +
                                m_texts.get_string(QStringLiteral("publish.version")) + QLatin1Char(' ') +
                                QString::number(n + 1);
        // Who published the version is a station value: shown as it stands.
        auto* row =
            new zv_tree_item(m_icon_previous_version, version.get_string(QStringLiteral("version_name")),
                             zv_plain_text(tooltip), QString(), n,
                             held ? tree_previous_version_local : tree_previous_version_remote);
        row->setCheckState(0, n == m_current_version_number ? Qt::Checked : Qt::Unchecked);
        m_tree->addTopLevelItem(row);
    }

    apply_screen_size();
    // The menu names the content's type: built for it when next opened.
    publish_menu_changed();
    if (QTreeWidgetItem* next_row = m_tree->topLevelItem(0))
        m_tree->setCurrentItem(next_row);
    m_tree->setIconSize(QSize(20, 20));
    sparkle();
    m_version_read_only = m_fill.read_only;
    m_updating = false;
}

void zv_edit::get_screen_icon(zv_string screen_data, zv_tree_item* item)
{
    if (!item)
        return;
    const QStringList values =
        screen_data.get_strings({QStringLiteral("screen_type"), QStringLiteral("flagged")});
    set_screen_icon(values.at(0).toLongLong(), values.at(1).toLongLong() == 2, item);
}

void zv_edit::set_screen_icon(long long type, bool flagged, zv_tree_item* item)
{
    const QIcon* icon = &m_icon_screen_edit;
    switch (type) {
    case 0:
        icon = flagged ? &m_icon_screen_edit_flagged : &m_icon_screen_edit;
        break;
    case 1:
        icon = flagged ? &m_icon_screen_edit_prep_flagged : &m_icon_screen_edit_prep;
        break;
    case 2:
        icon = flagged ? &m_icon_screen_edit_first_flagged : &m_icon_screen_edit_first;
        break;
    case 3:
        icon = flagged ? &m_icon_screen_edit_last_flagged : &m_icon_screen_edit_last;
        break;
    default:
        break;
    }
    item->setIcon(0, *icon);
}

QString zv_edit::display_in_tree(int version, zv_tree_item* item)
{
    if (!m_tree)
        return QString();
    if (m_sparkle)
        m_sparkle->stop();
    if (!m_layout_scene || !m_preview_scene)
        return QString();
    if (!item) {
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
            auto* row = dynamic_cast<zv_tree_item*>(m_tree->topLevelItem(i));
            if (row && row->m_number == version) {
                item = row;
                break;
            }
        }
    }
    if (!item) {
        zv_string().log_event(sev_warning, QStringLiteral("display_in_tree could not find zv_item in tree"),
                              event_editor);
        return QString();
    }
    if (s_screen_list* held = version_entry(version))
        return held->content_record.m_text;

    s_screen_list entry;
    entry.version = version;
    const zv_string version_record(
        m_content_record.get_string(QStringLiteral("version") + QString::number(version)));
    const QString name = version_record.get_string(QStringLiteral("version_file"));
    zv_string file;
    QString style_folder;
    QString style_settings;
    // A name from the station or a file never leaves the version folder.
    if (!safe_file_name(name) || m_database_folder.isEmpty()) {
        zv_string().log_event(sev_warning, QStringLiteral("A version file name was refused: ") + name,
                              event_editor);
    } else {
        const QString base = m_database_folder + QStringLiteral("zvcontent/") + name;
        // Read as bytes: an enciphered file is no text, and a text reading would garble it.
        QFile version_file(base + QStringLiteral(".zvef"));
        const QByteArray bytes =
            version_file.open(QIODevice::ReadOnly) ? version_file.readAll() : QByteArray();
        if (bytes.contains("<content_record>"))
            file.m_text = QString::fromUtf8(bytes);
        else if (!bytes.isEmpty())
            file.m_text = m_encrypt.decrypt_to_string(bytes);
        style_folder = base + QLatin1Char('/');
        QDir().mkpath(style_folder);
        const QDir folder(style_folder);
        if (!folder.exists(QStringLiteral("style.txt")) && !folder.exists(QStringLiteral("style.q")))
            rebuild_style_folder(file, style_folder);
        const QString settings_file = folder.exists(QStringLiteral("style.txt")) ? QStringLiteral("style.txt")
                                                                                 : QStringLiteral("style.q");
        zv_string settings;
        settings.load_file(style_folder + settings_file);
        style_settings = settings.m_text;
    }
    entry.content_record = zv_string(file.get_string(QStringLiteral("content_record")));
    const QString cuid = entry.content_record.get_string(QStringLiteral("cuid"));
    const QStringList parts =
        zv_local_message::split_screens(file.get_string(QStringLiteral("screen_list_data")));
    for (const QString& part : parts) {
        if (part.isEmpty())
            continue;
        const zv_string data(part);
        zv_screen* screen =
            make_screen(part, cuid + QLatin1Char(' ') + data.get_string(QStringLiteral("screen_id")), true);
        screen->update_style(style_folder, style_settings);
        entry.screens << screen;
    }
    m_screens << entry;

    add_screen_rows(item, entry.screens,
                    entry.content_record.get_gap_list(QStringLiteral("screen_list"), QStringLiteral(",")),
                    version, tree_previous_version_screen);
    if (item->treeWidget())
        item->setExpanded(true);
    item->m_kind = tree_previous_version_local;
    return entry.content_record.m_text;
}

void zv_edit::rebuild_style_folder(const zv_string& file, const QString& folder)
{
    const zv_string style_data(file.get_string(QStringLiteral("style_data")));
    long long position = 0;
    for (int i = 0; i < max_style_files; ++i) {
        const QString element = style_data.get_from_list(position, QStringLiteral("zvf"));
        if (element.isEmpty())
            break;
        const zv_string style_file(element);
        const QString name = style_file.get_string(QStringLiteral("zv_nme"));
        if (!safe_file_name(name)) {
            zv_string().log_event(sev_warning, QStringLiteral("A style file name was refused: ") + name,
                                  event_editor);
            continue;
        }
        const QByteArray bytes =
            QByteArray::fromBase64(style_file.get_string(QStringLiteral("zv_fdata")).toUtf8());
        QFile::remove(folder + name);
        QFile out(folder + name);
        if (!out.open(QIODevice::WriteOnly))
            continue;
        out.write(bytes);
        out.close();
    }
    const QDir written(folder);
    if (!written.exists(QStringLiteral("style.txt")) && !written.exists(QStringLiteral("style.q")))
        zv_string().log_event(sev_warning, QStringLiteral("old version style could not be found or created."),
                              event_editor);
}

void zv_edit::download_information(QString reply)
{
    if (m_fill.active) {
        m_fill.held << [this, reply] { download_information(reply); };
        return;
    }
    const zv_string answer(reply);
    if (answer.get_string(QStringLiteral("cid")) != m_content_id)
        return;
    emit msg_display(m_texts.get_string(QStringLiteral("publish.download_arrived")));
    const int version = int(answer.get_int(QStringLiteral("version"), 0));
    const QString record = display_in_tree(version, nullptr);
    if (version != m_current_version || record.isEmpty())
        return;
    m_version_read_only = true;
    display_version_settings(record);
    if (m_tabs)
        m_tabs->setCurrentIndex(0);
    enable_or_disable_edit_controls();
}

bool zv_edit::check_for_duplicate_objects_across_screens()
{
    s_object_ids ids;
    return take_object_ids(ids, std::numeric_limits<int>::max()) && report_repeated_object_ids(ids);
}

bool zv_edit::take_object_ids(s_object_ids& taken, int screens)
{
    const s_screen_list* entry = version_entry(-1);
    if (!entry)
        return false;
    // Every id with its screen, in screen order, with its hash beside its place.
    // The ids are views into the screens' texts and objects, none copied: nothing changes them until
    // they are compared (a fill takes no input and holds the feed meanwhile).
    const int until = int(qMin(qint64(entry->screens.size()), qint64(taken.screens) + screens));
    for (; taken.screens < until; ++taken.screens)
        if (const zv_screen* screen = entry->screens.at(taken.screens)) {
            const int first = int(taken.ids.size());
            if (taken.copied) {
                // A string's characters stay where they are when the list that holds it grows.
                for (const QStringView id : screen->object_id_views()) {
                    taken.copies.append(id.toString());
                    taken.ids.append(QStringView(taken.copies.last()));
                }
            } else {
                taken.ids += screen->object_id_views();
            }
            taken.screen_of.insert(first, int(taken.ids.size()) - first, taken.screens);
            for (int i = first; i < taken.ids.size(); ++i)
                taken.keys.append(quint64(qHash(taken.ids.at(i))) << 32 | quint32(i));
        }
    return true;
}

bool zv_edit::report_repeated_object_ids(s_object_ids& taken)
{
    const s_screen_list* entry = version_entry(-1);
    if (!entry)
        return false;
    // The ids are sorted by their hash (one sort of plain numbers); only ids of one hash are compared as
    // text, in their order, so that each one after the first of its id repeats it.
    const QVector<QStringView>& ids = taken.ids;
    const QVector<int>& screen_of = taken.screen_of;
    QVector<quint64>& keys = taken.keys;
    // The ids were taken in screen order: within a hash they stay in it.
    sort_by_upper_half(keys);
    QVector<bool> repeated(entry->screens.size(), false);
    QVector<int> group;
    for (int begin = 0; begin < keys.size();) {
        int end = begin + 1;
        while (end < keys.size() && keys.at(end) >> 32 == keys.at(begin) >> 32)
            ++end;
        if (end - begin > 1) {
            group.clear();
            for (int k = begin; k < end; ++k)
                group.append(int(quint32(keys.at(k))));
            std::stable_sort(group.begin(), group.end(),
                             [&ids](int a, int b) { return ids.at(a) < ids.at(b); });
            // Screens taken away while the ids were taken leave fewer than there were.
            for (int g = 1; g < group.size(); ++g)
                if (ids.at(group.at(g)) == ids.at(group.at(g - 1)) &&
                    screen_of.at(group.at(g)) < repeated.size())
                    repeated[screen_of.at(group.at(g))] = true;
        }
        begin = end;
    }
    QStringList names;
    for (int index = 0; index < entry->screens.size(); ++index)
        if (repeated.at(index) && entry->screens.at(index))
            names << zv_string::typed_text(entry->screens.at(index)->m_screen_reference);
    if (names.isEmpty())
        return false;
    emit msg_display(zv_plain_text(m_texts.get_string(QStringLiteral("publish.duplicate_object_id_warning")) +
                                   QLatin1Char(' ') + names.join(QStringLiteral(", "))));
    return true;
}
