#include "zv_screen.h"

#include "zv_background.h"
#include "zv_graphics_text_item.h"
#include "zv_item.h"
#include "zv_score.h"

#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {

const QString object_prefix = QStringLiteral("zv_object");
const QString object_list_key = QStringLiteral("object_list");
const QString groups_list_key = QStringLiteral("groups_list");
const QString results_list_key = QStringLiteral("results_text_list");

bool is_numbered(int type)
{
    return type == zvob_shape || type == zvob_menu || type == zvob_field;
}

bool is_answer(int type)
{
    return type >= zvob_button && type <= zvob_drag;
}

// A number of a record, 0 when it is none, held to the range of an int.
int bounded_number(const QString& text)
{
    return int(qBound<long long>(INT_MIN, text.toLongLong(nullptr, 10), INT_MAX));
}

int screen_type_of(const zv_string& data)
{
    return bounded_number(data.get_string(QStringLiteral("screen_type")));
}

// Two copies of an object's data hold the same edits: the number the edit view writes in (and the line
// end written after it) is no edit.
bool same_object_data(zv_string a, zv_string b)
{
    const QString number = QStringLiteral("object_number");
    a.remove(number);
    b.remove(number);
    return a.m_text.trimmed() == b.m_text.trimmed();
}

// The author has changed the object since the save, or is typing into it (showing it again would drop
// the typing).
bool edited_since_save(zv_object* ob)
{
    const zv_graphics_text_item* text = ob->edit_text_item();
    return (text && text->m_editor) || !same_object_data(ob->m_working_data, ob->m_saved_data);
}

// Screens let go together: deleting the batch deletes those still there.
class screen_batch : public QObject
{
public:
    explicit screen_batch(const QList<QPointer<zv_screen>>& screens) : m_screens(screens) {}
    ~screen_batch() override
    {
        for (const QPointer<zv_screen>& screen : qAsConst(m_screens))
            delete screen.data();
    }

private:
    const QList<QPointer<zv_screen>> m_screens;
};

} // namespace

zv_screen::zv_screen(QObject* parent, QString screen_data, QString settings, QString rights,
                     QGraphicsScene* edit_scene, QGraphicsScene* preview_scene, QString screen_reference,
                     bool read_only)
    : QObject(parent), m_saved_data(screen_data), m_working_data(screen_data), m_edit_scene(edit_scene),
      m_screen_reference(screen_reference), m_settings(settings), m_rights(rights),
      m_preview_scene(preview_scene), m_read_only(read_only)
{
    // The record's keys read in one pass: a missing one would otherwise cost a walk over the whole text.
    QVector<zv_string::s_place> ids;
    const QStringList values = m_saved_data.get_strings({QStringLiteral("zvid"), QStringLiteral("file_type"),
                                                         QStringLiteral("screen_type"), groups_list_key,
                                                         results_list_key, QStringLiteral("flagged")},
                                                        object_list_key, object_prefix, ids);
    m_zvid = values.at(0);
    m_file_type = bounded_number(values.at(1));
    m_screen_type = bounded_number(values.at(2));
    m_opened_flagged = bounded_number(values.at(5));
    if (m_file_type == 1) {
        m_built = true;
        return;
    }
    hold_record_ids(m_saved_data.m_text, ids);
    m_groups_list = values.at(3).split(QStringLiteral(";"), Qt::KeepEmptyParts, Qt::CaseSensitive);
    m_results_text_order = values.at(4).split(QStringLiteral(";"), Qt::SkipEmptyParts, Qt::CaseSensitive);
    clean_results_text_order();
}

zv_screen::~zv_screen()
{
    stop_leaving();
    stop_fade();
    // Items still held or waiting for their timer belong to the screen.
    release_scene_items();
    remove_graphic_items();
}

void zv_screen::hold_record_ids(const QString& text, QVector<zv_string::s_place> places)
{
    m_opened_text = text;
    m_opened_ids = std::move(places);
    // The ids copied together: read later from one small text, not from all over the records.
    int length = 0;
    for (const zv_string::s_place& place : qAsConst(m_opened_ids))
        length += place.size;
    m_opened_names.m_text.clear();
    m_opened_names.m_text.reserve(length);
    for (zv_string::s_place& place : m_opened_ids) {
        const int begin = m_opened_names.m_text.size();
        m_opened_names.m_text.append(QStringView(m_opened_text).mid(place.begin, place.size));
        place.begin = begin;
    }
}

void zv_screen::hold_record_ids()
{
    if (!m_built && !m_working_data.m_text.isSharedWith(m_opened_text))
        hold_record_ids(m_working_data.m_text,
                        m_working_data.get_part_tag_places(object_list_key, object_prefix));
}

template <typename Make>
void zv_screen::walk_object_list(const zv_string& list, Make make) const
{
    // Every element is read: objects beyond any limit or after an empty element would otherwise be lost
    // at the next save, which rebuilds the list from the objects alone.
    long long pos = 0;
    for (;;) {
        QString name = object_prefix;
        const long long before = pos;
        const QString data = list.get_string_part_tag(pos, name);
        if (pos == before)
            break;
        if (data.isEmpty())
            continue; // an element without data makes no object
        make(name, data);
    }
}

const QList<QPointer<zv_object>>& zv_screen::objects() const
{
    if (!m_built)
        const_cast<zv_screen*>(this)->build_objects();
    return m_objects;
}

void zv_screen::build_objects()
{
    build_some(INT_MAX);
}

bool zv_screen::build_some(int count)
{
    if (m_built)
        return true;
    if (m_building)
        return false; // asked again from within the build: what is made so far stands
    // Objects made from a record that has changed since stand for nothing: all are made at once from the
    // new one, as a build in one go would have made them.
    if (m_build && (!m_build->working.isSharedWith(m_working_data.m_text) ||
                    !m_build->saved.isSharedWith(m_saved_data.m_text))) {
        drop_partial_build();
        count = INT_MAX;
    }
    if (!m_build) {
        m_build = std::make_unique<s_build>();
        m_build->working = m_working_data.m_text;
        m_build->saved = m_saved_data.m_text;
        const QString working = m_working_data.get_string(object_list_key);
        const QString saved = m_saved_data.get_string(object_list_key);
        // Applied data since the open may have changed the list: each object's saved data is then its
        // element of the saved list, and an object that list lacks has none, as when it came in shown.
        m_build->unchanged = working == saved;
        if (!m_build->unchanged)
            m_build->saved_objects = list_elements(saved);
        m_build->list = zv_string(working);
    }
    const bool unchanged = m_build->unchanged;
    m_building = true;
    // Every element is read, as walk_object_list does.
    bool done = false;
    for (int made = 0; made < count;) {
        QString name = object_prefix;
        const long long before = m_build->position;
        const QString data = m_build->list.get_string_part_tag(m_build->position, name);
        if (m_build->position == before) {
            done = true;
            break;
        }
        if (data.isEmpty())
            continue; // an element without data makes no object
        zv_object* ob = make_object(name, data);
        if (!unchanged)
            ob->m_saved_data = zv_string(m_build->saved_objects.value(name));
        ob->update_style(m_style_folder, m_style_settings);
        ob->set_grid(m_grid);
        ++made;
    }
    m_building = false;
    if (!done)
        return false;
    m_build.reset();
    m_built = true;
    m_opened_text.clear();
    m_opened_names.m_text.clear();
    m_opened_ids.clear();
    number_objects();
    return true;
}

void zv_screen::drop_partial_build()
{
    m_build.reset();
    if (m_built)
        return;
    // Made but never shown: no view to take away.
    for (const QPointer<zv_object>& ob : std::exchange(m_objects, {}))
        if (ob)
            ob->deleteLater();
}

bool zv_screen::let_objects_go()
{
    if (!m_built || m_file_type == 1 || m_building || m_build || m_selected || showing() || leaving() ||
        m_fade || !m_preview_queue.isEmpty() || m_cover || m_overall_score || !m_undo_list.isEmpty() ||
        !m_restored_tags.isEmpty())
        return false;
    // Built anew, each object takes its element of the working list, and its saved data from the saved
    // list where the two lists differ: nothing an object holds may be lost by that.
    const QList<std::pair<QString, QString>> listed = record_objects();
    if (listed.size() != m_objects.size())
        return false;
    const QString saved_list = m_saved_data.get_string(object_list_key);
    const bool unchanged = m_working_data.get_string(object_list_key) == saved_list;
    const QHash<QString, QString> saved = unchanged ? QHash<QString, QString>() : list_elements(saved_list);
    for (int i = 0; i < m_objects.size(); ++i) {
        const zv_object* ob = m_objects.at(i);
        const std::pair<QString, QString>& element = listed.at(i);
        if (!ob || ob->m_selected || ob->edit_item() || ob->preview_item() || ob->m_id != element.first ||
            ob->m_working_data.m_text != element.second ||
            ob->m_saved_data.m_text != (unchanged ? element.second : saved.value(ob->m_id)))
            return false;
    }
    // Never shown: no view to take away.
    for (const QPointer<zv_object>& ob : std::exchange(m_objects, {}))
        ob->deleteLater();
    m_selection_order.clear();
    m_placed_drags_order.clear();
    m_built = false;
    hold_record_ids();
    return true;
}

QHash<QString, QString> zv_screen::list_elements(const QString& list) const
{
    QHash<QString, QString> found;
    walk_object_list(zv_string(list), [&](const QString& id, const QString& data) {
        if (!found.contains(id))
            found.insert(id, data);
    });
    return found;
}

void zv_screen::number_objects()
{
    QHash<int, int> highest;
    for (const QPointer<zv_object>& ob : qAsConst(m_objects)) {
        if (ob && is_numbered(ob->m_type))
            ob->m_object_number = ++highest[ob->m_type];
    }
}

QList<std::pair<QString, QString>> zv_screen::record_objects() const
{
    QList<std::pair<QString, QString>> found;
    walk_object_list(zv_string(m_working_data.get_string(object_list_key)),
                     [&](const QString& id, const QString& data) {
                         found.append({id, data});
                     });
    return found;
}

QList<std::pair<QString, int>> zv_screen::record_types() const
{
    QList<std::pair<QString, int>> found;
    walk_object_list(
        zv_string(m_working_data.get_string(object_list_key)), [&](const QString& id, const QString& data) {
            // As an object built from the element reads its type.
            found.append({id, static_cast<int>(zv_string(data).get_int(QStringLiteral("otype")))});
        });
    return found;
}

bool zv_screen::record_is_passive() const
{
    return is_passive(record_types());
}

bool zv_screen::is_passive(const QList<std::pair<QString, int>>& types)
{
    return std::none_of(types.cbegin(), types.cend(), [](const std::pair<QString, int>& object) {
        return is_answer(object.second) || object.second == zvob_feedback || object.second == zvob_video ||
               object.second == zvob_audio;
    });
}

QStringList zv_screen::object_ids() const
{
    QStringList ids;
    if (m_built) {
        for (const QPointer<zv_object>& ob : m_objects) {
            if (ob)
                ids.append(ob->m_id);
        }
    } else if (m_working_data.m_text.isSharedWith(m_opened_text)) {
        ids = m_opened_names.names_at(m_opened_ids);
    } else {
        ids = m_working_data.get_part_tag_names(object_list_key, object_prefix);
    }
    return ids;
}

QVector<QStringView> zv_screen::object_id_views() const
{
    QVector<QStringView> ids;
    if (m_built) {
        ids.reserve(m_objects.size());
        for (const QPointer<zv_object>& ob : m_objects) {
            if (ob)
                ids.append(ob->m_id);
        }
        return ids;
    }
    const bool opened = m_working_data.m_text.isSharedWith(m_opened_text);
    const QString& text = opened ? m_opened_names.m_text : m_working_data.m_text;
    const QVector<zv_string::s_place> places =
        opened ? m_opened_ids : m_working_data.get_part_tag_places(object_list_key, object_prefix);
    ids.reserve(places.size());
    for (const zv_string::s_place& place : places)
        ids.append(QStringView(text).mid(place.begin, place.size));
    return ids;
}

zv_object* zv_screen::make_object(const QString& id, const QString& data)
{
    auto* ob = new zv_object(this, id, data, m_settings.m_text, m_edit_scene.data(), m_preview_scene.data(),
                             m_read_only);
    connect_object(ob);
    m_objects.append(ob);
    return ob;
}

zv_screen& zv_screen::wired()
{
    if (m_wire) {
        const std::function<void(zv_screen*)> wire = std::move(m_wire);
        m_wire = nullptr;
        wire(this);
    }
    return *this;
}

void zv_screen::connect_object(zv_object* ob)
{
    // Two of the object's signals are passed on as the screen's own.
    wired();
    // The object's last signal first: its table of connections is sized once, not grown step by step
    // (a screen connects thousands of objects).
    connect(ob, &zv_object::tab_to_next_control, this, &zv_screen::tab_to_next_control_slot);
    connect(ob, &zv_object::add_to_change_queue, this, &zv_screen::object_change);
    connect(ob, &zv_object::forbid_hide, this, &zv_screen::forbid_hide_slot);
    connect(ob, &zv_object::set_edit_point, this, &zv_screen::set_edit_point);
    connect(ob, &zv_object::is_focussed, this, &zv_screen::object_focus_call);
    connect(ob, &zv_object::ask_for_text_paste, this, &zv_screen::ask_for_pasteboard_action);
    connect(ob, &zv_object::ask_for_shape_objects, this, &zv_screen::broadcast_shape_objects);
    connect(ob, &zv_object::results_text_order_change, this, &zv_screen::update_results_text);
    connect(ob, &zv_object::select_button_toggled, this, &zv_screen::select_button_play_toggled);
    connect(ob, &zv_object::drag_is_moved, this, &zv_screen::drag_moved);
    connect(ob, &zv_object::object_move, this, &zv_screen::object_group_move);
    connect(ob, &zv_object::broadcast_value, this, &zv_screen::object_common_value);
    connect(ob, &zv_object::mouse_press, this, &zv_screen::highlight_object_slot);
    connect(ob, &zv_object::key_move, this, &zv_screen::key_move);
    connect(ob, &zv_object::key_move_complete, this, &zv_screen::key_move_complete);
    connect(ob, &zv_object::set_last_import_directory, this, &zv_screen::set_last_import_directory);
    connect(ob, &zv_object::object_info_update_needed, this, &zv_screen::update_object_area_info);
    connect(ob, &zv_object::context_menu_call, this, &zv_screen::context_menu_slot);
    connect(ob, &zv_object::hide_show_fb_obs, this, &zv_screen::hide_show_feedback_objects);
    connect(ob, &zv_object::hide_ob_if_linked, this, &zv_screen::hide_object_if_linked);
    connect(ob, &zv_object::hide_overall_score, this, &zv_screen::hide_onscreen_score);
    connect(ob, &zv_object::remove_graphic_item, this, &zv_screen::add_items_to_remove_list);
}

int zv_screen::object_count() const
{
    return object_ids().size();
}

zv_object* zv_screen::find_object(const QString& id) const
{
    for (const QPointer<zv_object>& ob : objects()) {
        if (ob && ob->m_id == id)
            return ob;
    }
    return nullptr;
}

void zv_screen::clean_results_text_order()
{
    if (m_results_text_order.isEmpty())
        return;
    const QStringList listed = object_ids();
    const QSet<QString> ids(listed.cbegin(), listed.cend());
    QStringList kept;
    for (const QString& id : qAsConst(m_results_text_order)) {
        if (ids.contains(id))
            kept.append(id);
    }
    m_results_text_order = kept;
}

QString zv_screen::object_block(const zv_object* ob)
{
    return object_block(ob->m_id, ob->m_working_data.m_text);
}

QString zv_screen::object_block(const QString& id, const QString& data)
{
    return QLatin1String("\n<") + id + QLatin1Char('>') + data + QLatin1String("</") + id +
           QLatin1String(">\n");
}

QString zv_screen::object_list_text() const
{
    // Unbuilt objects are their record: the list goes as stored, so that saving them changes nothing.
    if (!m_built)
        return m_working_data.get_string(object_list_key);
    QString text;
    for (const QPointer<zv_object>& ob : m_objects) {
        if (ob)
            text += object_block(ob);
    }
    return text;
}

zv_string zv_screen::current_text() const
{
    if (!m_built)
        return m_working_data;
    zv_string text = m_working_data;
    text.set(object_list_key, object_list_text());
    return text;
}

void zv_screen::store_typing()
{
    for (const QPointer<zv_object>& ob : qAsConst(m_objects))
        if (ob)
            if (zv_item* edit = ob->edit_item())
                edit->store_typing();
}

QPointer<zv_object> zv_screen::create_object(QString data, QString id, bool record)
{
    if (!m_edit_scene)
        return nullptr;
    build_objects();
    if (record && !m_replacing && object_count() >= max_objects) {
        // The limit holds where the author adds objects; data from the station is taken whole.
        m_settings.log_event(
            sev_warning,
            QStringLiteral("A screen holds at most %1 objects; the object was not made.").arg(max_objects),
            event_editor);
        return nullptr;
    }
    select_items(QStringList());
    // The undo values are the working values this change replaces.
    const QString undo_list = object_list_text();
    const QString undo_results = m_working_data.get_string(results_list_key);
    QHash<int, int> highest = highest_numbers();
    QPointer<zv_object> ob = build_object(data, id, highest, true);
    finish_new_objects(undo_list, undo_results, record);
    return ob;
}

QHash<int, int> zv_screen::highest_numbers() const
{
    QHash<int, int> highest;
    for (const QPointer<zv_object>& ob : objects()) {
        if (ob && is_numbered(ob->m_type))
            highest[ob->m_type] = qMax(highest.value(ob->m_type), ob->m_object_number);
    }
    return highest;
}

zv_object* zv_screen::build_object(const QString& data, const QString& id, QHash<int, int>& highest,
                                   bool current)
{
    zv_object* ob = make_object(id, data);
    if (is_numbered(ob->m_type)) {
        // Numbered after the others of its type.
        int& number = highest[ob->m_type];
        ob->m_object_number = ++number;
    }
    ob->update_style(m_style_folder, m_style_settings);
    if (m_selected)
        ob->display(animation_appear, e_screen_type(m_screen_type), current);
    ob->set_show_text_links(int(m_settings.get_int(QStringLiteral("show_text_links"), 0)));
    ob->set_grid(m_grid);
    if (is_answer(ob->m_type))
        m_results_text_order.append(ob->m_id);
    return ob;
}

void zv_screen::finish_new_objects(const QString& undo_list, const QString& undo_results, bool record)
{
    const QString list_text = object_list_text();
    if (record)
        emit wired().add_change_to_queue(m_zvid, m_screen_reference, object_list_key, list_text,
                                         object_list_key, undo_list);
    m_working_data.set(object_list_key, list_text);

    clean_results_text_order();
    const QString results = m_results_text_order.join(QLatin1Char(';'));
    if (record)
        emit wired().add_change_to_queue(m_zvid, m_screen_reference, results_list_key, results,
                                         results_list_key, undo_results);
    m_working_data.set(results_list_key, results);

    broadcast_results_text_list();
    update_object_area_info();
    broadcast_shape_objects();
    if (record && !m_undo_list.isEmpty()) {
        m_undo_list.last().edit_point = true;
        emit wired().set_undo_and_redo();
    }
}

bool zv_screen::check_object_ids(QStringList& ids) const
{
    bool found = false;
    for (const QString& id : object_ids()) {
        if (ids.contains(id))
            found = true;
        else
            ids.append(id);
    }
    return found;
}

void zv_screen::add_items_to_remove_list(QGraphicsItem* item)
{
    if (!item || m_remove_list.contains(item))
        return;
    m_remove_list.append(item);
    QTimer::singleShot(50, this, &zv_screen::remove_graphic_items);
}

void zv_screen::forget_scene_item(QGraphicsItem* item)
{
    if (item == m_edit_background)
        m_edit_background = nullptr;
    if (item == m_preview_background)
        m_preview_background = nullptr;
    if (item == m_overall_score)
        m_overall_score = nullptr;
    if (item == m_cover)
        m_cover = nullptr;
    m_remove_list.removeAll(item);
}

void zv_screen::remove_graphic_items()
{
    const QList<QGraphicsItem*> items = m_remove_list;
    m_remove_list.clear();
    for (QGraphicsItem* item : items)
        delete item;
}

void zv_screen::cleanup()
{
    release();
    QTimer::singleShot(30, this, &zv_screen::remove_graphic_items);
    QTimer::singleShot(50, this, &QObject::deleteLater);
}

void zv_screen::cleanup(const QList<QPointer<zv_screen>>& screens)
{
    // Two timers for the whole list: a timer each would make every start and stop walk thousands.
    for (const QPointer<zv_screen>& screen : screens)
        if (screen)
            screen->release();
    if (screens.isEmpty())
        return;
    QTimer::singleShot(30, [screens] {
        for (const QPointer<zv_screen>& screen : screens)
            if (screen)
                screen->remove_graphic_items();
    });
    // One deferred delete for the whole list, taken where each screen's own would be: a posted event
    // each would wake the event loop once for every screen.
    QTimer::singleShot(50, [screens] { (new screen_batch(screens))->deleteLater(); });
}

void zv_screen::release()
{
    m_blocked = true;
    stop_leaving();
    stop_fade();
    // The objects built are the screen's children: its deferred delete below takes them. The screen is
    // going: none is built from here on.
    for (const QPointer<zv_object>& ob : qAsConst(m_objects)) {
        if (ob)
            ob->cleanup_with_screen();
    }
    m_objects.clear();
    m_build.reset();
    m_built = true;
    m_undo_list.clear();
    m_undo_position = 0;
    release_scene_items();
}

void zv_screen::remove_object_at(int index, bool fade)
{
    if (zv_object* ob = m_objects.at(index))
        ob->cleanup(fade);
    m_objects.removeAt(index);
}

QString zv_screen::publish_warning_text(const QList<e_publish_warning>& warnings) const
{
    static const char* const keys[] = {"missing_linked_text",
                                       "multiple_linked_text_areas",
                                       "missing_feedback_text",
                                       "answer_elements_in_pretest",
                                       "screen_title_missing",
                                       "maximum_is_zero",
                                       "objects_missing_from_results_text_list",
                                       "video_link",
                                       "audio_link"};
    QString text;
    if (warnings.isEmpty())
        return text;
    // The texts are looked up in their family, taken from the long settings text once.
    const zv_string family(m_settings.get_string(QStringLiteral("publish")));
    for (int value = 1; value <= 9; ++value) {
        if (warnings.contains(e_publish_warning(value)))
            text += family.get_string(QLatin1String(keys[value - 1])) + QLatin1Char('\n');
    }
    if (text.isEmpty())
        return text;
    return family.get_string(QStringLiteral("screen_label")) + QLatin1Char(' ') +
           m_working_data.get_string(QStringLiteral("screen_id")) + QLatin1Char('\n') + text +
           QLatin1String("\n\n");
}

// Applied data and the change path.

void zv_screen::update_data(QString tag, QString value, bool saved)
{
    const bool was_blocked = m_blocked;
    m_blocked = true;
    if (tag == object_list_key && !m_built) {
        // Unbuilt objects are their record: the list is written below and read when they are built. The
        // answers it adds join the results text order, as they would on arriving in built objects.
        const QStringList had = object_ids();
        QSet<QString> ids(had.cbegin(), had.cend());
        bool added = false;
        walk_object_list(zv_string(value), [&](const QString& id, const QString& data) {
            if (ids.contains(id))
                return;
            ids.insert(id);
            added = true;
            if (is_answer(int(zv_string(data).get_int(QStringLiteral("otype")))))
                m_results_text_order.append(id);
        });
        if (added && m_edit_scene) {
            QStringList kept;
            for (const QString& id : qAsConst(m_results_text_order))
                if (ids.contains(id))
                    kept.append(id);
            m_results_text_order = kept;
            m_working_data.set(results_list_key, m_results_text_order.join(QLatin1Char(';')));
        }
    } else if (tag == object_list_key) {
        // The saved list as it stands after this change: what each object has stored.
        const QHash<QString, QString> stored =
            list_elements(saved ? value : m_saved_data.get_string(object_list_key));
        const QHash<QString, QString> applied = list_elements(value);
        // The objects the list names that the screen lacks (a redone paste, a peer's new objects) are
        // built in one pass and the lists handed out once.
        QSet<QString> ids;
        for (const QPointer<zv_object>& ob : qAsConst(m_objects)) {
            if (!ob)
                continue;
            ids.insert(ob->m_id);
            const auto at = applied.constFind(ob->m_id);
            if (at != applied.constEnd())
                follow_saved_data(ob, at.value(), stored);
        }
        QList<std::pair<QString, QString>> missing;
        walk_object_list(zv_string(value), [&](const QString& id, const QString& data) {
            if (!ids.contains(id)) {
                ids.insert(id);
                missing.append({id, data});
            }
        });
        if (!missing.isEmpty() && m_edit_scene) {
            select_items(QStringList());
            QHash<int, int> highest = highest_numbers();
            QList<zv_object*> built;
            for (int i = 0; i < missing.size(); ++i) {
                // As when they came one by one: the last one made stays selected and current.
                const bool last = i + 1 == missing.size();
                built.append(build_object(missing.at(i).second, missing.at(i).first, highest, last));
                // A stored object (a peer's, or a deleted one brought back by undo) keeps what is stored;
                // one the saved list lacks counts as made since the save.
                built.last()->m_saved_data = zv_string(stored.value(missing.at(i).first));
            }
            for (int i = 0; i + 1 < built.size(); ++i)
                built.at(i)->select_items(QSet<QString>());
            finish_new_objects(QString(), QString(), false);
        }
        for (int i = m_objects.size() - 1; i >= 0; --i) {
            const zv_object* ob = m_objects.at(i);
            if (!ob)
                m_objects.removeAt(i);
            else if (!value.contains(ob->m_id))
                remove_object_at(i, true);
        }
        broadcast_shape_objects();
    } else if (tag == groups_list_key) {
        m_groups_list = value.split(QLatin1Char(';'));
    } else if (tag == results_list_key) {
        m_results_text_order = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        broadcast_results_text_list();
    } else {
        const QStringList parts = tag.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        // An unbuilt object takes the value with the record, written below.
        if (parts.size() >= 2 && m_built) {
            if (zv_object* ob = find_object(parts.first()))
                ob->update_data(parts.mid(1).join(QLatin1Char('.')), value, saved);
        }
    }

    bool write = true;
    if (tag.startsWith(object_prefix)) {
        const int dot = tag.indexOf(QLatin1Char('.'));
        const QString id = dot < 0 ? tag : tag.left(dot);
        if (!m_working_data.m_text.contains(id)) {
            write = false;
            m_settings.log_event(
                sev_warning,
                QStringLiteral(
                    "An attempt has been made to create an object outside of the object list. Tag: ") +
                    tag,
                event_editor);
        }
    }
    if (write) {
        m_working_data.set(tag, value);
        if (saved)
            m_saved_data.set(tag, value);
        // The type the screen is shown with follows its data, shown or not.
        if (tag == QLatin1String("screen_type"))
            m_screen_type = screen_type_of(m_working_data);
    }
    m_blocked = was_blocked;
}

void zv_screen::follow_saved_data(zv_object* ob, const QString& applied, const QHash<QString, QString>& saved)
{
    const auto at = saved.constFind(ob->m_id);
    if (at == saved.constEnd())
        return; // not stored: made since the save, its data stays the author's
    const bool unedited = !edited_since_save(ob);
    ob->m_saved_data = zv_string(at.value());
    // A list from the undo history carries copies from its time, which a newer stored change outranks;
    // the author's unsaved edits are kept over either.
    if (!unedited || applied != at.value() || same_object_data(ob->m_working_data, ob->m_saved_data))
        return;
    ob->m_working_data = ob->m_saved_data;
    if (m_selected) {
        ob->hide();
        ob->display(animation_none, e_screen_type(m_screen_type), false);
        ob->set_blocked_state(m_read_only);
    }
}

void zv_screen::merge_object_list(const QString& theirs)
{
    const QHash<QString, QString> base = list_elements(m_saved_data.get_string(object_list_key));
    // This author's list as it stands, in list order: each object's block and whether the author has
    // changed it since the save; from the objects, or from the record while they are unbuilt.
    struct s_mine
    {
        QString id;
        QString block;
        bool edited;
    };
    QList<s_mine> mine;
    if (m_built) {
        for (const QPointer<zv_object>& ob : qAsConst(m_objects))
            if (ob)
                mine.append({ob->m_id, object_block(ob), edited_since_save(ob)});
    } else {
        for (const std::pair<QString, QString>& ob : record_objects()) {
            const auto at = base.constFind(ob.first);
            const bool edited = at == base.constEnd() || !same_object_data(ob.second, at.value());
            mine.append({ob.first, object_block(ob.first, ob.second), edited});
        }
    }
    QHash<QString, const s_mine*> shown;
    for (const s_mine& ob : qAsConst(mine))
        if (!shown.contains(ob.id))
            shown.insert(ob.id, &ob);
    QSet<QString> listed;
    QString merged;
    QHash<QString, QString> remerged;
    walk_object_list(zv_string(theirs), [&](const QString& id, const QString& data) {
        listed.insert(id);
        const s_mine* ob = shown.value(id);
        // An object both lists hold shows their stored data unless this author has changed it.
        const auto restored = ob ? m_restored_tags.constFind(id) : m_restored_tags.cend();
        if (ob && ob->edited && restored != m_restored_tags.cend()) {
            const zv_string own(zv_string(ob->block).get_string(id));
            zv_string both(data);
            for (const QString& tag : restored.value())
                both.set(tag, own.get_string(tag));
            merged += object_block(id, both.m_text);
            remerged.insert(id, both.m_text);
            m_restored_tags.remove(id);
        } else if (ob && ob->edited) {
            merged += ob->block;
        } else if (ob || !base.contains(id)) {
            merged += object_block(id, data);
        }
    });
    for (const s_mine& ob : qAsConst(mine))
        if (!listed.contains(ob.id) && !base.contains(ob.id))
            merged += ob.block;
    // Their list is the saved one before the merged list is applied: the objects take their saved data
    // from it.
    m_saved_data.set(object_list_key, theirs);
    update_data(object_list_key, merged, false);
    // An edited object keeps its working data through the list: a merged one takes the merge.
    for (auto at = remerged.cbegin(); at != remerged.cend(); ++at)
        if (zv_object* ob = m_built ? find_object(at.key()) : nullptr) {
            ob->m_working_data = zv_string(at.value());
            if (m_selected) {
                ob->hide();
                ob->display(animation_none, e_screen_type(m_screen_type), false);
                ob->set_blocked_state(m_read_only);
            }
        }
}

void zv_screen::wipe_changes()
{
    m_working_data = m_saved_data;
    m_screen_type = screen_type_of(m_working_data);
    if (!m_built)
        return; // the record is the objects
    // The objects become the saved list's: in its order, each with its stored data; those it lacks (made
    // since the save) go and those it holds that are gone (deleted since the save) come back.
    QHash<QString, zv_object*> had;
    for (const QPointer<zv_object>& ob : qAsConst(m_objects))
        if (ob && !had.contains(ob->m_id))
            had.insert(ob->m_id, ob);
    QList<QPointer<zv_object>> kept;
    QSet<const zv_object*> staying;
    QList<zv_object*> restored;
    walk_object_list(m_saved_data.get_string(object_list_key), [&](const QString& id, const QString& data) {
        zv_object* ob = had.take(id);
        if (ob) {
            ob->m_saved_data = zv_string(data);
            ob->m_working_data = ob->m_saved_data;
        } else {
            ob = make_object(id, data);
            m_objects.removeLast();
            restored.append(ob);
        }
        kept.append(ob);
        staying.insert(ob);
    });
    for (const QPointer<zv_object>& ob : qAsConst(m_objects))
        if (ob && !staying.contains(ob))
            ob->cleanup(true);
    m_objects = kept;
    number_objects();
    for (zv_object* ob : qAsConst(restored)) {
        ob->update_style(m_style_folder, m_style_settings);
        ob->set_show_text_links(int(m_settings.get_int(QStringLiteral("show_text_links"), 0)));
        ob->set_grid(m_grid);
        if (m_selected) {
            ob->display(animation_appear, e_screen_type(m_screen_type), false);
            ob->set_blocked_state(m_read_only);
        }
    }
    if (!restored.isEmpty()) {
        broadcast_results_text_list();
        update_object_area_info();
    }
    broadcast_shape_objects();
}

void zv_screen::object_change(QString tag, QString data, QString undo_tag, QString undo_data)
{
    if (m_blocked)
        return;
    emit wired().add_change_to_queue(m_zvid, m_screen_reference, tag, data, undo_tag, undo_data);
}

// Undo history.

void zv_screen::set_edit_point()
{
    if (m_undo_list.isEmpty())
        return;
    m_undo_list.last().edit_point = true;
    emit wired().set_undo_and_redo();
}

void zv_screen::undo()
{
    int walked = 0;
    while (m_undo_position > 0 && m_undo_position <= m_undo_list.size()) {
        const s_undo_change entry = m_undo_list.at(m_undo_position - 1);
        update_data(entry.undo_tag, entry.undo_data, false);
        emit wired().add_change_to_queue(entry.zvid, m_screen_reference, entry.undo_tag, entry.undo_data,
                                         QString(), QString());
        --m_undo_position;
        ++walked;
        if (m_undo_position == 0 || m_undo_list.at(m_undo_position - 1).edit_point || walked >= max_walk)
            break;
    }
}

void zv_screen::redo()
{
    int walked = 0;
    while (m_undo_position >= 0 && m_undo_position < m_undo_list.size()) {
        const s_undo_change entry = m_undo_list.at(m_undo_position);
        update_data(entry.tag, entry.data, false);
        emit wired().add_change_to_queue(entry.zvid, m_screen_reference, entry.tag, entry.data, QString(),
                                         QString());
        ++m_undo_position;
        ++walked;
        if (entry.edit_point || m_undo_position >= m_undo_list.size() || walked >= max_walk)
            break;
    }
}
