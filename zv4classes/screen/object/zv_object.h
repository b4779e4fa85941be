// One object of a screen: its object data (saved and working copies), its views in the editing and
// preview scenes, the checks that turn an edited view into queued changes with their undo data, and the
// slots behind the views' edit controls. Owned by its screen, which connects every signal.
#ifndef ZV_OBJECT_H
#define ZV_OBJECT_H

#include "zv_preview_answers.h"
#include "zv_screen_types.h"
#include "zv_string.h"

#include <QGraphicsScene>
#include <QObject>
#include <QParallelAnimationGroup>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <utility>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QGraphicsItem;
class zv_item;
class zv_line_edit;
class zv_graphics_text_item;
class zv_graphics_shape_item;
class zv_graphics_drag_item;
class zv_check_box;
class zv_double_spin;
class QDoubleSpinBox;
struct s_item_kind;
class zv_object;

// One of an object's timers, made on first use: most objects of a content never start one. `->` makes
// it (a caller reading or setting it gets the timer); start, stop and is_active make nothing they do
// not need. Once retired it stays gone: starts do nothing and `->` gives null.
class zv_object_timer
{
public:
    using slot = void (zv_object::*)();
    zv_object_timer(zv_object* owner, int interval, slot timeout)
        : m_owner(owner), m_interval(interval), m_timeout(timeout)
    {}
    zv_object_timer(const zv_object_timer&) = delete;
    zv_object_timer& operator=(const zv_object_timer&) = delete;

    QTimer* get();
    QTimer* operator->() { return get(); }
    void start();
    void stop();
    bool is_active() const;
    bool retired() const { return m_retired; }
    // Stopped, deleted after the current event and never made again.
    void retire();

private:
    zv_object* m_owner;
    int m_interval;
    slot m_timeout;
    QTimer* m_timer = nullptr;
    bool m_retired = false;
};

class zv_object : public QObject
{
    Q_OBJECT

public:
    zv_object(QObject* parent, QString id, QString data, QString settings, QGraphicsScene* edit_scene,
              QGraphicsScene* preview_scene, bool read_only);
    ~zv_object() override;

    // The record.
    QString m_id;
    int m_type = 0;
    bool m_selected = false;
    // Preview answer: select button and hotspot 0 or 1, true/false 0 to 2, menu the chosen entry, field the
    // matched entry (-1 nothing yet, -2 no match).
    int answer = 0;
    // Preview: the typed field answer, or the target a drag answer was dropped on.
    QString answer_text;
    zv_string m_saved_data;
    zv_string m_working_data;
    // Shape, menu and field objects: the number among the screen's objects of its type, from 1.
    int m_object_number = -1;
    bool m_blocked = true;
    bool m_read_only = false;
    zv_object_timer m_key_timer;
    zv_object_timer m_movement_timer;
    // The editor tab last passed to reset; 3 is the preview tab.
    e_screen_tab_type current_tab = tab_layout;
    s_style m_style;
    QGraphicsScene* m_edit_scene = nullptr;
    QGraphicsScene* m_preview_scene = nullptr;
    int m_grid = 0;
    QPointer<QParallelAnimationGroup> m_animation;
    // Edit points started with a delay and not yet set.
    int m_edit_points_due = 0;
    // An edit_change queued without ending its undo step.
    bool m_step_open = false;
    zv_object_timer m_redisplay_timer;
    // Editor settings and interface texts handed to every item.
    zv_string m_settings;
    // Preview: the mark, in hundredths, of the target a drag answer was dropped on.
    int drop_mark = 0;
    // Preview: the targets taken by the screen's drag answers, each followed by a blank.
    QString occupied_targets;

    // The views: exactly the pair of the object's type, null while it does not exist.
    zv_item* edit_item() const;
    zv_item* preview_item() const;
    zv_graphics_text_item* edit_text_item() const;
    zv_graphics_text_item* preview_text_item() const;
    zv_graphics_shape_item* edit_shape_item() const;
    zv_graphics_shape_item* preview_shape_item() const;
    const s_item_kind* kind() const;

    // Views.
    // Places the views in their scenes and starts the animation; an object that appears becomes the
    // current selection unless current is false (several appear at once and are selected after).
    void display(e_edit_animation_type animation, e_screen_type screen_type, bool current = true);
    // Places the views as display does; the views a fade-in would run on wait at opacity 0 for
    // animate(animation_fade_in). With preview_later the preview view is not made until
    // show_waiting_preview (nobody sees the preview scene meanwhile); the edit view fades as with it.
    void display_before_fade(e_screen_type screen_type, bool preview_later = false);
    // Makes the preview view held back, if any: true when one waited.
    bool show_waiting_preview(e_screen_type screen_type);
    // The length of a fade-in, in ms.
    static constexpr int fade_duration = 300;
    // The views a fade-in runs on, each with its graphics item: a screen fading many objects in at once
    // sets their opacity itself.
    QList<std::pair<QPointer<QObject>, QGraphicsItem*>> fade_views() const;
    // The object's own animation runs.
    bool animating() const;
    void animate(e_edit_animation_type animation);
    void hide();
    void cleanup(bool fade);
    // Cleanup for an object whose screen goes too: views gone and timers retired, the object itself left
    // to the screen's deletion (no timer or deferred delete of its own).
    void cleanup_with_screen();
    void destroy_all_objects(bool delete_object);
    void set_blocked_state(bool blocked);

    // Geometry checks, moves and keys.
    void check_position();
    void check_size();
    void register_move(int x, int y, bool finished);
    void move_object(int x, int y, bool finished);
    void key_action(e_common_type type, int step);
    void move_to_key(e_common_type type, int value);
    void key_move_register_action();
    void animate_change();

    // The edit path.
    // step_ends false queues the value within an undo step that a later call ends.
    void edit_change(QString value, bool step_ends = true);
    void set_common_value(e_common_type type, int value);
    void broadcast_common_value(e_common_type type, int value);
    QRect get_rect() const;
    void set_grid(int spacing);
    void select_items(const QSet<QString>& object_ids);
    void item_mouse_press(bool deselect);
    void end_editing(bool deselect);
    void update_data(QString key, QString value, bool saved_too);
    void update_style(QString style_folder, QString style_settings);
    void reset(e_screen_tab_type tab);
    void set_advanced_controls(int value);
    void hide_object_controls(bool hide);

    // Requests of the views that the screen answers.
    void show_context_menu(QPoint point);
    void ask_for_paste_text();
    void ask_for_shape_positions();
    void pause_or_play_video();
    void hide_tick_and_crosses();
    void ask_for_drag_selected_update(QString sid, double mk);
    void drag_move(int x, int y);
    // Glides the drag answer to its stored place (its preview item's own position follows the glide).
    void drag_move_home();
    void highlight_drag_targets();
    // Drag objects: the screen's shape list for the views, the records written back, the picture.
    void here_is_the_shape_object_list(QList<zv_object*> shapes);
    void gather_drag_marks_array();
    // The edit view's drag target records, or nullptr when it keeps none.
    const QList<s_drag_mark>* edit_drag_marks() const;
    zv_graphics_drag_item* edit_drag_item() const;
    zv_graphics_drag_item* preview_drag_item() const;
    void link_up_drag_check_box(const zv_check_box* box);
    void link_up_mark_list_box(QPointer<zv_double_spin> box);
    void link_up_mark_list_box_select(QPointer<zv_double_spin> box);
    // Menu and field objects: the answer rows and type menu, sorting, a whole list from another object.
    void link_up_entry_box(QPointer<zv_line_edit> box);
    void link_up_field_type_menu(const QComboBox* menu);
    // The screen's context menu reaches these two by name.
    Q_INVOKABLE void sort_object_answers();
    Q_INVOKABLE void insert_answer_list(QString marks_array);

    // Connections of the views' edit controls.
    void link_up_menus(QComboBox* paragraph_menu, QComboBox* character_menu);
    void link_up_editor(const QTextEdit* editor);
    // Gives every paragraph of the text the paragraph style numbered by `style`.
    void change_paragraph_style(QString style);
    void link_up_edit_button(const QPushButton* button);
    void link_up_select_button(const QPushButton* button);
    void link_up_video_button(const QPushButton* button);
    void set_show_text_links(int value);
    // Media files and links chosen in the edit item, and the folder its file dialog last opened.
    void set_local_video_file(QString path);
    void set_local_audio_file(QString path);
    void set_remote_video_file(QString link);
    void set_remote_audio_file(QString link);
    void import_directory_set(QString folder);
    void update_last_import_dir(QString folder);
    void ask_for_object_area_update();
    // The results-text menu: its link-up, the screen's order handed to the object, and the fill of a
    // menu from the last order (also for a menu built after the order came).
    void link_up_results_text_menu(const QComboBox* menu);
    void update_results_text_setting(QStringList results_text_list);
    void fill_results_text_menu(QComboBox* menu);
    QStringList m_results_text_list;
    void link_up_layer_menu(QComboBox* menu);
    void link_up_background_shape_style_menu(QComboBox* menu);
    void link_up_menu(QComboBox* menu);
    void link_up_lock_box(QCheckBox* box);
    void link_up_note_box(QCheckBox* box);
    void link_up_hide_box(QCheckBox* box);
    void link_up_autostart_box(QCheckBox* box);
    void link_up_name_box(zv_line_edit* box);
    // The single marks' spin boxes of the answer items, each to the mark slot of its key.
    void link_up_marks_boxes(const QDoubleSpinBox* not_selected, const QDoubleSpinBox* selected);
    void link_up_marks_boxes(const QDoubleSpinBox* not_selected, const QDoubleSpinBox* true_selected,
                             const QDoubleSpinBox* false_selected);
    void link_up_mark_box_not_selected(const QDoubleSpinBox* not_selected);
    void link_up_mark_boxes_for_fields(const QDoubleSpinBox* not_selected, const QDoubleSpinBox* unmatched);
    void link_up_feedback_mark_boxes(const QDoubleSpinBox* first, const QDoubleSpinBox* second);

    // Preview answers and marking: the answer state above is changed only through these.
    // The drag answer's movement in the preview; made by the first one, reused after, without parent.
    QPointer<QParallelAnimationGroup> drag_animation;
    // Raised while show-answers puts a correct answer into a drop-down or entry box, so that the
    // control's own signals are not taken as the candidate's answer. Not the blocked flag: answers are
    // taken on a read-only screen too.
    bool m_answer_refill = false;
    void link_up_answer_change(const QComboBox* menu);
    void link_up_answer_change(const QLineEdit* box);
    // Button and hotspot: toggles the answer; true when now selected.
    bool select_button_pressed();
    void show_answer(int state);
    void show_select_answer(bool selected);
    void show_drag_answer(QString target);
    // Shows the object's result on its preview item: tick or cross, percentage or score badge.
    void mark(bool show_ticks, e_show_ps mode);

    // Text from the paste box: paragraphs of a text or drag, a shape's name, a menu's or field's answers.
    void paste_text(QString text);

    // Links, display objects and feedback settings.
    void update_link(QString target_id, e_link_type type, QString number);
    void update_object_list(QList<QPointer<zv_object>> objects);
    void highlight_object(bool on, e_highlight_type type);
    // The outline on the layout item alone: a fault to mend there, which on the preview would read as a
    // verdict on the answer. Switched off with the other outlines.
    void highlight_layout_object(e_highlight_type type);
    void show_hide_display_objects(bool show);
    void hide_if_linked();
    void feedback_hide(bool hide, bool keep_edit_items);
    void link_up_feedback_menus(const QComboBox* target_menu, const QComboBox* condition_menu);
    // Preview playback of video and audio objects.
    void play_video_or_audio();
    void play_feedback_audio();
    // Pictures chosen in an item, and the fragments of published images.
    void check_new_image(QString image);
    QString get_picture_image() const;
    QString get_drag_image() const;
    // The published fragment of a drag or picture object found from its record: a picture answer and a
    // picture in its original size need no view, and a drawing makes only the preview view.
    QString published_image(e_screen_type screen_type);
    // The key under which the build program finds an object's published images.
    static QString published_key(const QString& id);

signals:
    void add_to_change_queue(QString tag, QString data, QString undo_tag, QString undo_data);
    void set_edit_point();
    void is_focussed(QString id, bool deselect);
    void object_move(const zv_object* source, int x, int y, bool finished);
    void broadcast_value(const e_common_value type, const int value);
    void key_move(const e_common_value type, const int step);
    void key_move_complete();
    void set_last_import_directory(QString folder);
    void object_info_update_needed();
    void results_text_order_change(QString id, int position);
    void select_button_toggled(zv_object* source, bool selected);
    void drag_is_moved(zv_object* source, bool on_target);
    void context_menu_call(zv_object* source, e_zvob_type type, QPoint point);
    void ask_for_text_paste(QString id);
    void ask_for_shape_objects();
    void hide_show_fb_obs(bool hide, QStringList ids);
    void hide_ob_if_linked(QString id);
    void hide_overall_score();
    void remove_graphic_item(QGraphicsItem* item);
    void forbid_hide(QString id);
    void mouse_press(QString id, e_highlight_type type);
    // Kept last: the screen connects it first (see connect_object).
    void tab_to_next_control(QString id);

public slots:
    void cleanup();
    void paragraph_menu_changed(int index);
    void character_menu_changed(int index);
    void style_menu_changed(int index);
    void background_style_menu_changed(int index);
    void layer_menu_changed(int layer);
    void lock_changed(int state);
    void note_changed(int state);
    void hide_changed(int state);
    void autostart_changed(int state);
    void register_key_action();
    void mark_if_not_selected_change(double value);
    void mark_if_unmatched_change(double value);
    void mark_if_selected_change(double value);
    void mark_if_true_selected_change(double value);
    void mark_if_false_selected_change(double value);
    void feedback_mark_1_change(double value);
    void feedback_mark_2_change(double value);
    // Context-menu shortcuts: one answer correct (true, or false), or none.
    void set_to_correct_call();
    void set_false_to_correct_call();
    void set_to_incorrect_call();
    void name_change(QString text);
    // Row edits of the accepted answers of a menu or field object.
    void entry_changed(int array_position, QString text);
    void entry_changed(int array_position, double mark);
    void entry_changed(QString shape_id, double mark);
    void drag_check_box_entry_changed(QString shape_id, int state);
    void drag_target_pressed(QString id);
    void field_type_changed(int index);
    void display_again();
    void editing_tab();
    void selection_changed();
    void edit_button_pressed();
    void image_button_pressed();
    void results_text_change(int index);
    void video_button_pressed();
    void fb_target_changed(int index);
    void fb_condition_changed(int index);
    void menu_answer_change(int selection);
    void field_cursor_move(int old_position, int new_position);
    void field_answer_change(const QString& text);

private slots:
    void timed_set_edit_point();
    void destroy_all_objects();
    void track_movement();

private:
    QObject* make_view(bool edit);
    bool place_view(QPointer<QObject>& view, bool edit);
    // Whether the kind shows a preview view on this screen type, and placing it where it does.
    bool wants_preview_view(e_screen_type screen_type) const;
    void show_preview_view(e_screen_type screen_type);
    void display_views(e_edit_animation_type animation, e_screen_type screen_type, bool current,
                       bool preview_later);
    // The fragment of a drag whose answer is the author's picture, from the data alone.
    QString drag_picture_fragment() const;
    void apply_hidden();
    void start_edit_point(int delay);
    // The handler of a plain property: unless blocked or unchanged, queue, write, edit point in 400 ms.
    bool queue_property(const QString& key, const QString& value);
    // A file or link value: unless blocked or already stored, queue, write, edit point in 400 ms.
    void queue_file_value(const QString& key, const QString& value);
    void queue_mark(const QString& key, double value);
    // A check state or menu index read as a number (missing: the default); queued unless equal.
    bool queue_number(const QString& key, long long missing, int value);
    void record_feedback_setting(const QString& key, long long missing, int index);
    // Stores a new "marks_array" (queued when it differs) and refreshes the answer items.
    void write_marks_array(const QString& marks_array);
    // Queues a new "marks_array" when it differs; refills the answer views (the edit view too on request).
    bool queue_marks_array(const QString& marks_array);
    void refill_answer_views(const QString& marks_array, bool edit_too);
    void clear_animation();
    // The views an animation runs on: none when the kind has both views and one is missing.
    QList<QObject*> animated_views() const;
    zv_item* item_of(const QPointer<QObject>& view) const;

    QPointer<QObject> m_edit_view;
    QPointer<QObject> m_preview_view;
    // Displayed with its preview view held back (display_before_fade with preview_later).
    bool m_preview_waits = false;
};

#endif // ZV_OBJECT_H
