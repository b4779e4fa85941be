// One screen of a content version: its screen data (saved and working copies), the objects it holds,
// its undo history, and the hub between those objects and the content editor. Every change the screen
// or its objects make leaves through add_change_to_queue.
#ifndef ZV_SCREEN_H
#define ZV_SCREEN_H

#include "zv_change.h"
#include "zv_drag_pattern.h"
#include "zv_encrypt.h"
#include "zv_object.h"
#include "zv_screen_types.h"
#include "zv_string.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantAnimation>

#include <functional>
#include <memory>

#include <utility>

class QMenu;
class zv_background;
class zv_score;
class zv_protective_screen;

// The zoom requests of the background's context menu.
enum e_scale_type
{
    scale_in = 1,
    scale_out = 2,
    scale_normal = 3,
    scale_fit = 4
};

// The findings of the pre-publish check; each stands for the interface text "publish." + enumerator.
enum e_publish_warning
{
    missing_linked_text = 1,
    multiple_linked_text_areas = 2,
    missing_feedback_text = 3,
    answer_elements_in_pretest = 4,
    screen_title_missing = 5,
    maximum_is_zero = 6,
    objects_missing_from_results_text_list = 7,
    video_link = 8,
    audio_link = 9
};

enum e_align_type
{
    align_to_left,
    align_to_top,
    align_to_right,
    align_to_bottom,
    align_to_h_center,
    align_to_v_center
};

class zv_screen : public QObject
{
    Q_OBJECT

public:
    // The most objects one screen takes from the author; data read or applied is never cut.
    static constexpr int max_objects = 500;
    // The most undo entries one undo or redo walks.
    static constexpr int max_walk = 50000;

    zv_screen(QObject* parent, QString screen_data, QString settings, QString rights,
              QGraphicsScene* edit_scene, QGraphicsScene* preview_scene, QString screen_reference,
              bool read_only);
    ~zv_screen() override;

    zv_string m_saved_data;
    zv_string m_working_data;
    QString m_zvid;
    int m_file_type = 0;
    bool m_selected = false;
    bool m_blocked = true;
    QPointer<QGraphicsScene> m_edit_scene;
    QList<s_undo_change> m_undo_list;
    int m_undo_position = 0;
    int m_screen_type = screen_ordinary;
    // The record's flag as the screen was made, read with its other keys (its tree row's icon).
    int m_opened_flagged = 0;
    // The object ids listed in the text the screen was made from, read with its keys: one text of them
    // all and their places in it. They stand for object_ids() while the working data is still that text.
    QString m_opened_text;
    zv_string m_opened_names;
    QVector<zv_string::s_place> m_opened_ids;
    QString m_screen_reference;
    zv_string m_settings;
    // Kept for the editor; the screen does not read it.
    zv_string m_rights;
    QPointer<QGraphicsScene> m_preview_scene;
    zv_background* m_edit_background = nullptr;
    zv_background* m_preview_background = nullptr;
    zv_score* m_overall_score = nullptr;
    QString m_style_folder;
    QString m_style_settings;
    // One element per group: the member ids joined by ",".
    QStringList m_groups_list;
    QStringList m_results_text_order;
    zv_protective_screen* m_cover = nullptr;
    QList<QPointer<zv_object>> m_selection_order;
    QList<QPointer<zv_object>> m_placed_drags_order;
    int m_grid = 0;
    bool m_read_only = false;
    QList<QGraphicsItem*> m_remove_list;
    // Made at the first copy or paste: a screen is opened thousands at a time and most never copy.
    std::unique_ptr<zv_encrypt> m_cipher;

    // Objects. A screen is opened as its record: its objects are built from the working data's object
    // list on first need (showing it, an edit, its preview or publishing); until then the ids, the count
    // and the object list text are read from the record, and applied data changes only the record.
    const QList<QPointer<zv_object>>& objects() const;
    bool objects_built() const { return m_built; }
    // Lets go of objects built only to be read (a publish's checks and drawings): the screen stands for
    // its record again, as when opened, and builds them anew on the next need. Refused (false) while
    // the screen is on view or on its way there or away, has an undo history, or where any object has
    // views or data other than its element of the record.
    bool let_objects_go();
    // Lets go of the scores a publish check stored in an unbuilt screen's record (check_record), once
    // the run has sent them: the record is its saved one again, held once, as when opened. Nothing
    // changes (false) where the record, its saved one or its objects changed since the check.
    bool let_check_scores_go();
    bool holds_check_scores() const { return bool(m_checked); }
    // The record holds no object that the preview's marking reads beyond its type (no answer, feedback
    // or media object), so that an unbuilt screen is checked from it.
    bool record_is_passive() const;
    // The object ids in list order.
    QStringList object_ids() const;
    // The same as views into the objects' ids or the screen's data, no id copied: valid while neither
    // changes.
    QVector<QStringView> object_id_views() const;
    QPointer<zv_object> create_object(QString data, QString id, bool record);
    bool check_object_ids(QStringList& ids) const;
    void cleanup();
    // The same for many screens at once, with two timers for them all.
    static void cleanup(const QList<QPointer<zv_screen>>& screens);
    // The object list text built from every object's working data, in object list order; the working
    // data's list as stored while the objects are unbuilt.
    QString object_list_text() const;
    // The screen as the author sees it: its working data with the objects' working data in the object
    // list (an object's move or text reaches the screen's working data only with the feed's echo).
    zv_string current_text() const;
    // Hands text being typed in place to its object; the editing goes on.
    void store_typing();
    // One object's block of the object list text: a newline, its element, a newline.
    static QString object_block(const zv_object* ob);
    static QString object_block(const QString& id, const QString& data);
    int object_count() const;
    zv_object* find_object(const QString& id) const;

    // Applied data and discarded edits.
    void update_data(QString tag, QString value, bool saved);
    // Another author's saved object list while this author's list changes are unsaved: their new
    // objects join and the objects they removed go, the objects this author added stay and those this
    // author removed stay away; an object both hold shows their data unless this author changed it.
    // The list becomes the saved one.
    void merge_object_list(const QString& theirs);
    // Objects this author brought back after another author deleted them, with the tags this author had
    // changed, by id. Where another author's list holds such an object again, the merge takes their
    // data with this author's values of those tags over it, as edits of one object merge.
    QHash<QString, QStringList> m_restored_tags;
    // Drops the unsaved edits: the working data becomes the saved data and the objects those of the
    // saved list, each with its stored data (the items of kept objects show it when next shown).
    void wipe_changes();

    // Undo history.
    void undo();
    void redo();

    // The warning text of the pre-publish check from the findings collected.
    QString publish_warning_text(const QList<e_publish_warning>& warnings) const;

    // Showing the screen, its style and the editor settings handed to every object.
    void select(bool show);
    // Shows the screen as select(true) does, a slice of objects at a time over turns of the event loop,
    // then calls `then`; the screen stays blocked until its last object is shown. Leaving the screen
    // (any select) drops what still waits, `then` with it.
    void show_in_slices(std::function<void()> then);
    // A sliced show has objects still waiting (to be built, shown or finished).
    bool showing() const { return m_show_next >= 0; }
    // While later is set a sliced show makes no preview views (the editor's preview tab is not
    // shown): half the views of a switch.
    void show_preview_later(bool later) { m_preview_later = later; }
    // Ends show_preview_later and makes the preview views held back, preview_slice a turn of the loop
    // past the first slice, then calls `then` (at once when one slice holds them all). Any select drops
    // what still waits, `then` with it.
    void show_waiting_previews(std::function<void()> then);
    static constexpr int preview_slice = 125;
    // Objects shown a turn; objects built a turn while a sliced show builds them first.
    static constexpr int show_slice = 25;
    static constexpr int build_slice = 250;
    // The views whose opacity a sliced show's fade-in sets a tick: on a screen of thousands each view
    // takes every few ticks.
    static constexpr int fade_step = 2000;
    // Leaves the screen as select(false) does, its objects' views taken out of the scenes and deleted a
    // slice a turn of the loop; a show in the same scenes waits for the last. Showing the screen again
    // keeps the views still there.
    void leave_in_slices();
    bool leaving() const { return !m_hide_queue.isEmpty(); }
    static constexpr int hide_slice = 125;
    void update_style(QString style_folder, QString style_settings);
    void grid_size_change(int spacing);
    void update_last_import_dir(QString folder);
    void set_advanced_controls(int value);
    void set_show_text_links(int value);
    void set_hide_object_controls(int value);

    void update_screen_id(QString reference);
    // The zoom menu of the backgrounds: built, run at point, and its choice passed on as zoom, or as
    // preview_zoom when the menu was opened on the preview scene.
    void show_screen_context_menu(QPoint point, bool edit_scene = true);
    QMenu* build_zoom_menu() const;
    void zoom_choice(const QString& data, bool edit_scene = true);

    // Layout of the selected objects.
    void select_all();
    void align_left();
    void align_top();
    void align_right();
    void align_bottom();
    void align_h_center();
    void align_v_center();
    void distribute_h();
    void distribute_v();
    QList<zv_object*> selected_objects() const;
    // The list position of the text or drag object that Tab goes to from id, or -1.
    int next_tab_object(const QString& id) const;

    // Selection: every object whose id is listed is selected, every other one deselected.
    void select_items(QStringList object_ids);
    void broadcast_results_text_list();
    // Refills the objects' menus, queues the results text order and writes it into the working data.
    void commit_results_text();

    // The object clipboard, deletion and groups of the selected objects.
    void copy_or_cut_object(bool cut);
    void paste_object();
    void duplicate_object();
    void delete_object();
    void group_selected();
    void ungroup_selected();

    // The paste box: its menu entries ("label<zvsp>target") and the paste into one object or spread.
    QStringList get_pasteboard_menu_items() const;
    void paste_text(QString target, QString text);

    // Publishing: the renderings of the drag and of the picture objects, joined without separator. From
    // the record, publishing's way: only an object whose image is a drawing gets a view, its preview
    // view. From the views: every object of the kind is displayed with both views first, as showing the
    // screen does; the same list, which the record's way must keep.
    enum e_image_source
    {
        images_from_record,
        images_from_views
    };
    QString get_drag_images(e_image_source source = images_from_record);
    QString get_resized_images(e_image_source source = images_from_record);

    // Visibility of the objects that feedback and picture objects show through display links.
    void hide_all_feedback_areas();
    void set_show_feedbacks(int value);

    // Preview answering and marking. mark_call returns the results text, or with publish_check the
    // pre-publish warnings; cheat_call shows the correct answers under the cover (state 2) or the given
    // ones again; reset_call puts the preview back unanswered.
    QString mark_call(bool show_ticks, e_show_ps show_percent_or_score, bool show_overall_score,
                      bool show_feedback_rules, bool publish_check);
    void cheat_call(int state);
    void reset_call(e_screen_tab_type tab);
    QList<s_ob_mark> find_optimal_drag_pattern(int& highest_total, int& lowest_total, int limit);
    // The object context menu, built without running it, and the carrying out of a chosen entry's data.
    QMenu* build_object_menu(zv_object* ob, e_zvob type);
    void object_menu_choice(zv_object* ob, e_zvob type, const QString& data);
    // The typed text of each paragraph of a text's markup, without its styles, escaped for HTML.
    static QStringList plain_paragraphs(const QString& zvml);
    void show_overall_badge(bool show, long long maximum, long long minimum, long long final_score);

signals:
    void add_change_to_queue(QString zvid, QString screen_reference, QString tag, QString data,
                             QString undo_tag, QString undo_data);
    void set_undo_and_redo();
    void set_last_import_directory(QString folder);
    void ask_for_pasteboard_action(QString id);
    void msg_display(QString text);
    void zoom(e_scale_type scale);
    void preview_zoom(e_scale_type scale);

public slots:
    void object_focus_call(QString caller, bool deselect);
    void object_change(QString tag, QString data, QString undo_tag, QString undo_data);
    void object_group_move(const zv_object* ob, int x, int y, bool finished);
    void object_common_value(e_common_type type, int value);
    void set_edit_point();
    void key_move(e_common_type type, int value);
    void key_move_complete();
    void update_object_area_info();
    void update_results_text(QString id, int position);
    void select_button_play_toggled(zv_object* button, bool selected);
    void drag_moved(zv_object* button, bool selected);
    void context_menu_slot(zv_object* ob, e_zvob type, QPoint point);
    void broadcast_shape_objects();
    void hide_show_feedback_objects(bool hide, QStringList object_ids);
    void hide_object_if_linked(QString obid);
    void hide_onscreen_score();
    void add_items_to_remove_list(QGraphicsItem* item);
    void forbid_hide_slot(QString obid);
    void tab_to_next_control_slot(QString obid);
    void highlight_object_slot(QString obid, e_highlight_type highlight_type);
    void highlight_all_objects(bool display);
    void remove_graphic_items();
    void remove_all_highlights();

public:
    // Called by a held scene item as it is deleted, by the screen or by its scene when the scene goes
    // first: the screen forgets it.
    void forget_scene_item(QGraphicsItem* item);
    // `wire` connects the screen's signals to its listener, called once before the screen first
    // signals anything (or makes an object, whose signals it passes on): a content opens hundreds of
    // screens, most of which never signal, and each connection costs at the open and at the close.
    void wire_when_needed(std::function<void(zv_screen*)> wire) { m_wire = std::move(wire); }

private:
    // The screen, wired first: every emit of its own signals goes through it.
    zv_screen& wired();
    std::function<void(zv_screen*)> m_wire;
    QList<QPointer<zv_object>> m_objects;
    bool m_built = false;
    // A sliced show: the next object to show (-1 when none waits), the show's number (a later select
    // ends it) and what follows it.
    int m_show_next = -1;
    quint64 m_show_round = 0;
    std::function<void()> m_show_then;
    // The show runs over several turns (its views wait for one fade), and its finish_show has run.
    bool m_show_sliced = false;
    bool m_show_finished = false;
    bool m_preview_later = false;
    // The objects whose held-back preview views show_waiting_previews makes next, its number and what
    // follows it.
    QList<QPointer<zv_object>> m_preview_queue;
    quint64 m_preview_round = 0;
    std::function<void()> m_preview_then;
    void preview_next_slice(quint64 round);
    // A build over turns of the loop: the object list read so far and the record texts the objects in
    // m_objects were made from (while m_built is false they stand for nothing else; a changed record
    // drops them).
    struct s_build
    {
        QString working;
        QString saved;
        zv_string list;
        long long position = 0;
        bool unchanged = true;
        QHash<QString, QString> saved_objects;
    };
    std::unique_ptr<s_build> m_build;
    bool m_building = false;
    // Makes up to count more objects of the working data's list; true once all are made and the
    // screen's.
    bool build_some(int count);
    void drop_partial_build();
    // The fade-in after a sliced show: one animation setting the waiting views' opacity, fade_step
    // views a tick in turn.
    QPointer<QVariantAnimation> m_fade;
    QList<std::pair<QPointer<zv_object>, std::pair<QPointer<QObject>, QGraphicsItem*>>> m_fade_views;
    int m_fade_next = 0;
    quint64 m_fade_round = 0;
    // Sets the opacity of the next views in turn, or with `all` of every view.
    void set_fade_opacity(qreal opacity, bool all = false);
    // The fade's end: the views still fading at full opacity, fade_step a turn.
    void finish_fade(quint64 round);
    // Ends a fade where it stands: the views are taken away or shown again, which sets their opacity.
    void stop_fade();
    // The left screen's objects whose views are still in the scenes, and the leave's number.
    QList<QPointer<zv_object>> m_hide_queue;
    quint64 m_hide_round = 0;
    void hide_next_slice(quint64 round);
    // Drops what still waits of a leave (the screen is shown again or released).
    void stop_leaving();
    // A left screen sharing this screen's scenes that still has views in them; the first, if any.
    zv_screen* leaving_in_scenes() const;
    // Takes every view of left screens out of this screen's scenes at once.
    void finish_leaving_in_scenes();
    void start_fade(quint64 round);
    // The parts of select: leaving (its views taken out over turns with hide_later) or blocking, and the
    // backgrounds (true when objects are to be shown);
    // the objects of [from, to) shown (their fade-in held back when it is to start with the last
    // slice); what follows the last object.
    bool start_select(bool show, bool hide_later = false);
    void show_objects(int from, int to, bool fade_later = false);
    void finish_show();
    void show_next_slice(quint64 round);
    // Makes the objects of the working data's object list, each with its saved data from the saved list
    // (none for an object the saved list lacks), and hands them the screen's settings and style.
    void build_objects();
    // The objects' ids and data as the record holds them, in list order.
    QList<std::pair<QString, QString>> record_objects() const;
    // The objects' ids and types as the record holds them, in list order, nothing built.
    QList<std::pair<QString, int>> record_types() const;
    static bool is_passive(const QList<std::pair<QString, int>>& types);
    // The object ids of text (at places in it) held as the opened record's, for object_ids(); without
    // arguments those of the working data, where the screen is unbuilt and they are not held already.
    void hold_record_ids(const QString& text, QVector<zv_string::s_place> places);
    void hold_record_ids();
    // The pre-publish check of an unbuilt passive screen, from its record's types: the same warnings
    // and stored scores as the marking of its built objects.
    QString check_record(const QList<std::pair<QString, int>>& types);
    // A record as opened and as the check left it, with the opened record's ids: set while the check's
    // scores are its only change.
    struct s_checked_record
    {
        QString opened;
        QString scored;
        QVector<zv_string::s_place> ids;
        zv_string names;
    };
    std::unique_ptr<s_checked_record> m_checked;
    // Each object's data in an object list text, by id (the first element of an id).
    QHash<QString, QString> list_elements(const QString& list) const;
    // Numbers the shapes, menus and fields per type in list order.
    void number_objects();
    // Brings a built object's saved data to its element of the saved list, and its working data too
    // when the author has not changed it and the applied list carries that stored data; a shown object
    // is shown again with the data taken.
    void follow_saved_data(zv_object* ob, const QString& applied, const QHash<QString, QString>& saved);
    zv_object* make_object(const QString& id, const QString& data);
    void connect_object(zv_object* ob);
    // The highest object number of each numbered type on the screen.
    QHash<int, int> highest_numbers() const;
    // Makes one new object last in the list and shows it, as the current selection when current is set;
    // highest is updated with its number. Writes neither the lists nor the broadcasts: finish_new_objects
    // does, once for all objects made.
    zv_object* build_object(const QString& data, const QString& id, QHash<int, int>& highest, bool current);
    // Writes the object list and the results text order after objects were built, queues both as one
    // undo step when record is set (the undo values are those before the first new object), and hands
    // the lists to every object.
    void finish_new_objects(const QString& undo_list, const QString& undo_results, bool record);
    // Drops from the results text order every id that is no object of the screen.
    void clean_results_text_order();
    // Reads every object element of an object list text; calls make for each one not yet on the screen.
    template <typename Make>
    void walk_object_list(const zv_string& list, Make make) const;
    void remove_object_at(int index, bool fade);
    // Hands the backgrounds, the cover and the score badge to the removal list.
    void release_scene_items();
    // What cleanup does before its deferred removal and delete.
    void release();
    void drop_cover();
    void take_badge_out_of_scene();
    void align(e_align_type how);
    void distribute(bool horizontal);
    zv_background* make_background(QGraphicsScene* scene, QRectF rect, bool edit);
    void repair_duplicate_ids();
    // Set while the id repair replaces an object, which the object limit does not refuse.
    bool m_replacing = false;
    // The first text object whose text is being edited in place, or null.
    zv_object* edited_text_object() const;
    void ready_cipher();
    QString decipher_clipboard_text(const QString& text);
    void queue_groups();
    QString published_images(int type, e_image_source source);
    // Every display link of the feedback and picture objects, unselected ones only when asked.
    QStringList display_links(bool unselected_only) const;
};

// A scene item the screen holds (the cover, the overall badge) that tells the screen when it is deleted.
template <typename Item>
class zv_held_item : public Item
{
public:
    template <typename... Args>
    explicit zv_held_item(zv_screen* screen, Args&&... args)
        : Item(std::forward<Args>(args)...), m_screen(screen)
    {}
    ~zv_held_item() override
    {
        if (m_screen)
            m_screen->forget_scene_item(this);
    }
    zv_held_item(const zv_held_item&) = delete;
    zv_held_item& operator=(const zv_held_item&) = delete;

private:
    QPointer<zv_screen> m_screen;
};

#endif // ZV_SCREEN_H
