// The content editor of the content page's screens tab: the tree of versions and screens of one
// content, the layout and preview scenes of the screen chosen, the options and pass rules of the version
// on display, the queue of screen changes and the publish menu. Owned by its content page.
#pragma once

#include "zv_change.h"
#include "zv_encrypt.h"
#include "zv_paste_box.h"
#include "zv_publish.h"
#include "zv_screen.h"
#include "zv_screen_types.h"
#include "zv_shaded_rect.h"
#include "zv_string.h"
#include "zv_table_widget.h"
#include "zv_types.h"
#include "zv_widget.h"

#include <QByteArray>
#include <QByteArrayMatcher>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMultiHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGraphicsLineItem;
class QGridLayout;
class QGraphicsScene;
class QGraphicsView;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QProgressDialog;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTreeWidgetItem;
class connection_handler;
class zv_action;
class zv_button_holder;
class zv_check_box;
class zv_edit;
class zv_save_queue;
class zv_screen_tree;
class zv_server;
class zv_sparkle;
class zv_splitter;
class zv_table;
class zv_tree_item;
enum e_tree_item : int;

// One version held by the editor: -1 the next, editable version, 0 or more a published one.
struct s_screen_list
{
    int version = -1;
    QList<QPointer<zv_screen>> screens;
    // For a published version, its content record as its version file holds it.
    zv_string content_record;
};

// The object ids of the next version's screens taken so far for the check of ids used twice: views
// into the screens' data, the screen of each and each one's hash above its place. A check whose
// screens may change between its slices keeps copies, and the views look into them.
struct s_object_ids
{
    int screens = 0;
    QVector<QStringView> ids;
    QVector<int> screen_of;
    QVector<quint64> keys;
    bool copied = false;
    QVector<QString> copies;
};

// A large content's open under way: its screens made a slice per event-loop turn, held here until the
// last slice puts them and their rows in place at once.
struct s_screen_fill
{
    bool active = false;
    // Each open counts on: a slice posted for an open that has given way does nothing.
    int generation = 0;
    // The screens' zvids in table order, the next to make, and those made.
    QStringList zvids;
    int next = 0;
    // Once they are made, the step of putting them in place that comes next; the next version's row
    // while its rows are added (in no tree yet), its screens by zvid, and the rows added.
    int step = 0;
    zv_tree_item* next_row = nullptr;
    QHash<QString, zv_screen*> by_zvid;
    int rows_done = 0;
    s_object_ids ids;
    QList<QPointer<zv_screen>> made;
    QString cuid;
    bool read_only = true;
    // The editor was disabled by the fill (not before it).
    bool disabled = false;
    // What arrived meanwhile for the whole editor (feed entries, downloads), run in order at the end.
    QList<std::function<void()>> held;
};

class zv_edit : public QWidget, private zv_publish_host
{
    Q_OBJECT

public:
    // Sizes of a screen, in scene pixels, that a content may take.
    static constexpr int min_screen_side = 100;
    static constexpr int max_screen_side = 4000;
    static constexpr int save_time_out_ms = 20000;
    static constexpr int download_time_out_ms = 80000;

    zv_edit(QWidget* parent, QString texts, QString settings);
    ~zv_edit() override;

    // Frame: clearing, live controls, settings and the content id index.
    void clear(bool full);
    void update_live_controls(bool live);
    void sparkle();
    void update_settings(e_user_type user_type, QString rights, QString settings, zv_table* content_edit,
                         QStringList content_ids);
    QString grab_settings();
    void save_cid_hash();
    // The index written once for a run of changes (a paste of hundreds of screens), at most once a
    // cid_hash_save_ms; the next log-on indexes what a crash kept out of it (index_unindexed_records).
    void save_cid_hash_soon();
    static constexpr int cid_hash_save_ms = 500;
    // The content index file beside the content_edit table's own files; empty without a table.
    QString cid_hash_path() const;
    // Whether the shown content may be edited by this user; the page's rule for its own record.
    void set_content_read_only(bool read_only);

    // Loading, previous versions, downloads and switching. A content of more than one slice
    // (fill_whole_max) is made fill_slice_screens a turn, whatever its size: until filled_signal the
    // editor is disabled, its tree empty and filling() true; what the feed brings meanwhile is applied
    // when the last slice is in.
    static constexpr int fill_slice_screens = 500;
    static constexpr int fill_whole_max = fill_slice_screens;
    static constexpr int fill_slice_rows = 4000;
    void display_versions_and_questions(QString record);
    bool filling() const { return m_fill.active; }
    void get_screen_icon(zv_string screen_data, zv_tree_item* item);
    void set_screen_icon(long long type, bool flagged, zv_tree_item* item);
    QString display_in_tree(int version, zv_tree_item* item);
    void download_information(QString reply);
    void enable_or_disable_edit_controls();
    void update_category_selections();
    bool check_for_duplicate_objects_across_screens();
    // Sends the queue; true while a save is under way (sent now, or sent and not yet confirmed).
    bool check_for_save(bool ask);
    const QList<s_change>& in_flight() const { return m_in_flight; }
    // Screens whose change the station refused alone, with its reason: held apart from saves.
    const QHash<QString, QString>& refused_screens() const { return m_refused; }
    // The author asks to save: the screens held after a refusal go with the next save.
    void release_refused() { m_refused.clear(); }
    // The one road of a new screen of the shown content (create, template, duplicate, paste, imports):
    // the whole record goes to the station, and into the file of new screens first. Until the feed
    // brings the record back, or the request's time-out has passed, its zvid is pending: no
    // "screen_list" names it, so that the station's order names only screens it holds. Once it has
    // arrived and no screen is pending the order is queued (the page asked to save); a single creation
    // becomes the current row when it arrives, a screen of a run (in_run) is counted by the run.
    void send_new_screen(const zv_string& record, int time_out_ms, bool in_run = false);
    // The next version's screen order as the tree shows it.
    QString screen_list_text() const;
    void update_data(QString entry);
    void update_screen_order();
    // The version entry of the given number, or null.
    s_screen_list* version_entry(int version);
    // The next version's screen of that zvid, or null.
    zv_screen* next_version_screen(const QString& zvid);
    // The first live screen of the version on display that is shown in the scenes, or null.
    zv_screen* shown_screen();

    // Screen management and layout.
    void apply_screen_size();
    void grid_size_change(int size);
    void clear_layout_selections();
    void display_screen_settings(zv_string screen_data);
    void create_screen_menu();
    // The screen menu is rebuilt at once while its tab is shown, else when that tab is next shown.
    void screen_menu_changed();
    // The content's screen size text: its own, else the station's default entry of the size list.
    QString screen_size_text() const;
    QString get_unique_screen_id(QString name, int position);
    void remove_screen(QString zvid);
    // Whole screens: the screen clipboard file, export and import files, version-3 files.
    void copy_screens(QStringList zvids);
    void paste_screens(bool show_progress);
    void add_screens(QStringList texts, bool show_progress);
    // Screens a paste or import sends a turn; a run of up to this many goes out inside the call.
    static constexpr int added_slice_screens = 50;
    void export_screens();
    void import_screens();
    void import_v3_screens();
    void copy_pass_rules();
    // The tree's context menus, built apart from running them: the menu for the row (null for none)
    // and the operation of a chosen item's data text.
    QMenu* build_tree_menu(zv_tree_item* row);
    void dispatch_tree_menu(const QString& data);
    // The content report of the next version: its HTML, and the window showing it.
    QString content_report_html();
    void display_content_report();
    QMenu* build_report_menu();
    void dispatch_report_menu(const QString& data);
    // Screens sent to be created whose records the feed has not brought back yet, in the order sent.
    QStringList pending_screens() const;
    void edit_call(QString command);
    void end_text_editing();
    QStringList get_pasteboard_menu_items();
    void paste_text(QString target, QString text);

    // Options, pass rules and categories.
    void display_version_settings();
    void display_version_settings(QString record);
    void load_style(QString style_name);
    void display_categories(zv_string record, bool scroll_to_top);
    void display_selected_category_screens(QString category_id);
    int get_tree_selection_type();
    // Makes the next version's first screen the tree's current row, which shows it.
    void show_first_screen();
    void display_pass_rules(QString record, bool scroll_to_top);
    void read_in_rule_order();
    void read_in_category_order();
    void display_category_tick_boxes(QString record);
    // The next version's options and tables filled again from the working record; the screens stay.
    void refill_version_settings();
    // One changed tag of the shown content's record from the station's feed, the record already
    // holding its new value; false when the tag is none of the editor's.
    bool apply_content_feed(const QString& tag, const QString& record_text);
    // The shown content's record with every change still queued or on its way: the base of removals,
    // ticks and comparisons. The page gives its own (m_effective_record); without one, the stored
    // record with what the editor sent since the version's settings were shown.
    zv_string working_record() const;
    std::function<zv_string()> m_effective_record;

    // Publishing: the menu here, the runs and the preview in m_publish.
    void create_publish_menu();
    // The publish menu is rebuilt when it is next opened.
    void publish_menu_changed();
    // The publish menu's screen entries as the row chosen in the tree allows.
    void apply_preview_screen_state();
    void publish(e_pub type, QString item_id, QString browser_path);
    void publish();
    bool upload_complete();
    void upload_refused(QString reason);
    void upload_update(int part);

    // Members in the order of the data model; the layout controls take the layout tools' names.
    bool m_updating = true;
    bool m_station_connection = false;
    QString m_database_folder;
    zv_string m_content_record;
    zv_publish* m_publish = nullptr;
    QPointer<QMenu> m_publish_menu;
    QPointer<QPushButton> m_publish_button;
    QPointer<QPushButton> m_save_button;
    bool m_show_ticks = true;
    int m_show_percent_or_score = 2;
    bool m_show_overall_score = true;
    bool m_show_feedback_rules = true;
    zv_widget m_control_mark_button;
    zv_widget m_control_cheat_button;
    zv_widget m_control_pause_button;
    QPointer<QPushButton> m_mark_button;
    zv_widget m_control_finish_button;
    zv_widget m_control_confidence_menu;
    zv_widget m_control_unfinished_menu;
    zv_widget m_control_raise_issue_option;
    zv_widget m_feedback_show_ticks_button;
    zv_widget m_feedback_show_overall_score_button;
    zv_widget m_feedback_show_feedback_rules_button;
    zv_widget m_feedback_percent_or_score;
    QPointer<zv_table_widget> m_rules_table;
    QByteArray m_rules_header_state;
    zv_widget m_time_limit_group_box;
    zv_widget m_time_limit_number;
    zv_widget m_time_limit_countdown;
    zv_widget m_time_limit_warning;
    zv_widget m_try_again_group_box;
    zv_widget m_try_again_keep_result;
    zv_widget m_try_again_wipe_answers;
    zv_widget m_try_again_extra_time;
    zv_widget m_show_all_screens;
    zv_widget m_randomly_select_screens;
    zv_widget m_random_select_number;
    zv_widget m_forward_only;
    zv_widget m_random_screen_order;
    zv_widget m_category_label;
    QPointer<zv_table_widget> m_categories_table;
    QByteArray m_categories_header_state;
    zv_widget m_visual_style;
    zv_widget m_screen_size;
    zv_widget m_results_template;
    zv_widget m_cuid;
    QPointer<QPlainTextEdit> m_custom_results_template;
    zv_widget m_controls_group_box;
    zv_widget m_feedback_group_box;
    zv_widget m_screen_selection_group_box;
    zv_widget m_screen_options_group_box;
    zv_widget m_visual_appearance_group_box;
    int m_current_version_number = 0;
    QPointer<zv_screen_tree> m_tree;
    QList<s_screen_list> m_screens;
    zv_string m_settings;
    bool m_cid_hash_stale = false;
    QString m_content_id;
    QPointer<zv_sparkle> m_sparkle;
    // The screen templates of the screen menu, each stripped to its record text, sorted by zvid.
    QStringList m_templates;
    QList<QGraphicsLineItem*> m_grid_lines;
    QIcon m_icon_settings;
    QIcon m_icon_previous_version;
    QIcon m_icon_screen_edit_prep;
    QIcon m_icon_screen_edit_prep_flagged;
    QIcon m_icon_screen_edit_first;
    QIcon m_icon_screen_edit_first_flagged;
    QIcon m_icon_screen_edit;
    QIcon m_icon_screen_edit_flagged;
    QIcon m_icon_screen_edit_last;
    QIcon m_icon_screen_edit_last_flagged;
    QPointer<zv_table> m_content_edit_table;
    zv_string m_texts;
    QList<s_change> m_changes;
    // Every unconfirmed screen change, queued or sent, is also in an enciphered file of the database
    // folder, written before add_change_to_queue returns: a killed program loses none, and the next
    // log-on of the same user to the same database offers them again. Only its file and its keeping
    // over a log-off are used: the editor sends and confirms its changes itself.
    zv_save_queue* m_unsent = nullptr;
    // Each new screen sent, in a file of its own (tag "new_screen_data") until the station holds it and
    // an order naming it is queued: a kill loses none, and the next log-on sends it again.
    zv_save_queue* m_unsent_screens = nullptr;
    // The new screens a last run left unsent, sent again when their content is shown.
    QList<s_change> m_offered_screens;
    // A paste or import is sending its screens: the order is queued once after them.
    bool m_adding_screens = false;
    // How long a save waits for the feed before its changes come back; tests shorten it.
    QTimer m_save_timer;
    QTimer m_cell_draft_journal;
    QPersistentModelIndex m_cell_draft_index;
    // The cell whose draft is in the queue: the text the cell holds when its editor closes replaces it.
    QPersistentModelIndex m_cell_draft_queued;
    QString m_cell_draft_text;
    // Screens whose typed name was journalled before its editor closed: the commit is queued even when
    // it gives the stored name back.
    QSet<QString> m_drafted_names;
    // Queues a rule's note, and a screen's name (the row's text left alone while a draft is typed).
    void queue_rule_note(int row, const QString& text);
    void queue_screen_name(zv_tree_item* row, const QString& text, bool draft);
    zv_encrypt m_encrypt;
    QPointer<QScrollArea> m_categories_scroll;
    QPointer<QGroupBox> m_categories_box;
    QPointer<zv_splitter> m_screen_splitter;
    QPointer<zv_splitter> m_left_splitter;
    QList<int> m_left_splitter_sizes;
    QPointer<zv_splitter> m_settings_splitter;
    QPointer<QTabWidget> m_tabs;
    int m_last_screen_editing_tab = 2;
    int m_current_tab = 0;
    bool m_version_read_only = true;
    QPointer<QWidget> m_advanced_tab;
    zv_string m_rights;
    int m_user_type = user_none;
    bool m_read_only = true;
    QMultiHash<QString, QString> m_cid_hash;
    QTimer m_cid_hash_save;
    QStringList m_screen_order;
    QPointer<QAction> m_show_advanced_action;
    QPointer<QAction> m_show_links_action;
    QPointer<QAction> m_show_feedbacks_action;
    QPointer<QAction> m_hide_controls_action;
    QPointer<QAction> m_auto_save_action;
    QList<QPointer<QAction>> m_edit_change_actions;
    int m_current_version = -2;
    int m_import_expected = 0;
    int m_import_arrived = 0;
    bool m_import_running = false;
    // A paste or import whose screens do not all come back ends its wait after the requests' time-out
    // (the interval is a seam for tests).
    static constexpr int added_screen_time_out_ms = 80000;
    QTimer m_import_wait;
    zv_table_edit_combo m_rule_type_combo;
    zv_table_edit_combo m_rule_category_combo;
    zv_table_edit_combo m_rule_comparison_combo;
    zv_table_edit_combo m_rule_level_combo;
    zv_table_edit_combo m_rule_number_combo;
    zv_table_edit_combo m_rule_try_again_combo;
    zv_table_edit_combo m_cat_type_combo;
    zv_table_edit_combo m_cat_force_select_combo;
    s_style m_style;
    int m_screen_width = 400;
    int m_screen_height = 300;
    QPointer<QWidget> m_layout_tab;
    QPointer<QGraphicsView> m_layout_view;
    QPointer<QGraphicsScene> m_layout_scene;
    QList<zv_shaded_rect*> m_layout_shades;
    QPointer<QFrame> m_layout_toolbar;
    QPointer<QFrame> m_preview_toolbar;
    QPointer<zv_button_holder> m_screen_controls_holder;
    QPointer<QFrame> m_screen_controls_frame;
    QPointer<QPushButton> m_screen_button;
    QPointer<QPushButton> m_edit_button;
    QPointer<QPushButton> m_create_button;
    QPointer<QPushButton> m_align_button;
    QPointer<QPushButton> m_undo_button;
    QPointer<QPushButton> m_redo_button;
    QPointer<QCheckBox> m_flagged_box;
    QPointer<QComboBox> m_screen_type_combo;
    QPointer<QSpinBox> m_max_selections_spin;
    QPointer<QLabel> m_score_max_type_label;
    QPointer<QComboBox> m_score_max_type_combo;
    QPointer<QLabel> m_max_score_label;
    QPointer<QDoubleSpinBox> m_max_score_spin;
    QPointer<QLabel> m_min_score_label;
    QPointer<QDoubleSpinBox> m_min_score_spin;
    QList<QPointer<zv_check_box>> m_category_tick_boxes;
    QPointer<QWidget> m_preview_tab;
    QPointer<QGraphicsView> m_preview_view;
    QPointer<QGraphicsScene> m_preview_scene;
    QList<zv_shaded_rect*> m_preview_shades;
    // Below the preview view, not in its scene: Mark stays in sight however tall the screen is.
    QPointer<QFrame> m_preview_controls_frame;
    QPointer<QCheckBox> m_cheat_box;
    QPointer<QTextEdit> m_results_text;
    QPointer<zv_paste_box> m_paste_box;
    QPointer<QStackedWidget> m_left_stack;
    QPointer<QTextEdit> m_report_text;
    QPointer<zv_action> m_preview_screen_action;
    QPointer<QMenu> m_preview_screen_in_menu;
    // What a rebuilt publish menu's screen entries take from the row chosen in the tree.
    bool m_preview_screen_off = false;
    bool m_publish_menu_stale = false;
    bool m_screen_menu_stale = false;
    QList<QGraphicsItem*> m_items_to_remove;
    // Members the data model leaves to the shell and the page.
    bool m_check_published_images = false;
    QString m_pass_rules_source;
    QString m_pass_rules_source_name;
    // The layout grid of the editing scene; forgotten by the full clear.
    int m_grid_size = 0;
    // The outline of the screen area in the preview scene, replaced by each apply_screen_size.
    QGraphicsRectItem* m_preview_outline = nullptr;
    // The name of the connection the page works on, for the titles of publish questions.
    QString m_connection_name;

signals:
    void call_to_connection_signal(QString message, int time_out_ms);
    void add_change_to_content_record_queue(QString zvid, QString tag, QString value);
    // The same, made against a content record known to be behind the station's.
    void add_change_over_stale_to_content_record_queue(QString zvid, QString tag, QString value);
    void check_for_content_save(bool ask);
    void msg_display(QString text);
    void show_progress(int maximum, QString title);
    void move_progress(int position);
    // The last slice of a large content's open is in: the editor is whole.
    void filled_signal();

public slots:
    void remove_all_cell_widgets();
    void add_change_to_queue(QString zvid, QString s_name, QString tag, QString data, QString undo_tag,
                             QString undo_data);
    void set_undo_and_redo();
    void set_last_import_directory(QString dir);
    void ask_for_pasteboard(QString object_id);
    void content_report_context(QPoint pos);
    void print_content_report(QPrinter* printer);
    void preview_screen_slot();
    void publish_slot(QString browser_path, int type);
    void zoom_layout(e_scale_type scale_type);
    void zoom_preview(e_scale_type scale_type);
    void remove_graphic_items();
    // The screen menu's items.
    void create_screen(QString which, int type);
    void duplicate_screen(QString which, int type);
    void delete_screen();
    void save_as_template();

private slots:
    void tree_item_activated(QTreeWidgetItem* item, QTreeWidgetItem* previous);
    void tree_item_clicked(QTreeWidgetItem* item, int column);
    void tree_item_changed(QTreeWidgetItem* item, int column);
    // A screen's name or a rule's note being typed in its cell editor: journalled as text typed in
    // place is, at most a typing pause after the first key not yet queued; what the cell holds when
    // the editor closes (committed, or kept by Escape) replaces the draft.
    void cell_draft_typed(const QModelIndex& index, const QString& text);
    void cell_draft_closed(const QModelIndex& index);
    void journal_cell_draft();
    void tree_selection_changed();
    void tree_content_menu(QPoint pos);
    void screens_tab_changed(int value);
    void setting_splitter_move(int pos, int index);
    void drop_slot(zv_tree_item* item);
    void control_mark_button_slot(int state);
    void control_cheat_button_slot(int state);
    void control_pause_button_slot(int state);
    void control_finish_button_slot(int state);
    void control_confidence_menu_slot(int state);
    void feedback_show_ticks_button_slot(int state);
    void feedback_show_overall_score_button_slot(int state);
    void feedback_show_feedback_rules_button_slot(int state);
    void control_show_percent_or_score_slot(int state);
    void control_show_unfinised_menu_slot(int state);
    void control_show_raise_issue_option_slot(int state);
    void time_limit_slot(bool checked);
    void time_limit_number_slot(int value);
    void time_limit_show_countdown_slot(int state);
    void time_limit_warning_slot(int value);
    void try_again_keep_result_slot(int state);
    void try_again_wipe_slot(int state);
    void try_again_extra_time_slot(int value);
    void select_screens_show_all_slot(bool toggled);
    void select_screens_random_slot(bool toggled);
    void select_screens_random_number_slot(int value);
    void screen_options_forward_only_slot(int state);
    void screen_options_random_order_slot(int state);
    void unique_id_slot(QString changed);
    void visual_style_slot(int value);
    void screen_size_slot(int value);
    void results_template_slot(int value);
    void custom_results_template_slot();
    void results_cell_clicked(int row, int column);
    void rule_type_edit(int selection);
    void rule_category_edit(int selection);
    void rule_comparison_edit(int selection);
    void rule_try_again_edit(int selection);
    void rule_level_edit(int selection);
    void rule_number_edit(int value);
    void rule_text_changed(int row, int column);
    void rule_row_moved(int logical, int iold, int inew);
    void categories_cell_clicked(int row, int column);
    void category_text_changed(int row, int column);
    void category_row_moved(int logical, int iold, int inew);
    void cat_type_edit(int selection);
    void cat_force_select_edit(int value);
    void align_left();
    void align_top();
    void align_right();
    void align_bottom();
    void align_h_center();
    void align_v_center();
    void distribute_h();
    void distribute_v();
    void flagged_changed(int value);
    void screen_type_change(int value);
    void score_max_type_change(int value);
    void min_score_changed(double value);
    void max_score_changed(double value);
    void max_selections_changed(int value);
    void create_text_area();
    void create_shape();
    void create_picture();
    void create_field();
    void create_select_button();
    void create_hotspot_button();
    void create_true_false_button();
    void create_drag();
    void create_menu();
    void create_video();
    void create_audio();
    void create_feedback();
    void create_start_button();
    void undo();
    void redo();
    void grid_none();
    void grid_20();
    void grid_30();
    void grid_40();
    void grid_50();
    void grid_100();
    void grid_custom();
    void cut_object();
    void copy_object();
    void paste_object();
    void duplicate_object();
    void select_all();
    void group_objects();
    void ungroup_objects();
    void delete_object();
    void set_advanced_controls();
    void set_text_links();
    void set_feedback_display();
    void set_object_controls_display();
    void set_auto_save();
    void reset_call();
    void cheat_call(int state);
    void mark_call();
    void left_splitter_move(int pos, int index);
    // Widens the tree's side by what its heading misses, as far as the screens keep the larger share.
    void make_room_for_tree(int missing);
    void category_tick_box_slot(QString cat_id, int state);

private:
    void build_widgets(const zv_string& settings);
    void build_option_controls(QGridLayout* categories_grid);
    void build_advanced_tab();
    void load_icons();
    void apply_start_settings(const zv_string& settings);
    void build_layout_toolbar();
    void build_screen_controls();
    void build_preview_controls();
    // The flagged box's tip: its text and who changed the flag last (a station value), shown as text.
    QString flagged_tooltip(const QString& flagged_by) const;
    QPushButton* small_button(const QString& text, QWidget* parent);
    QAction* menu_action(QMenu* menu, const QString& key, const char* slot);
    void open_version_tabs();
    void show_screen_of(s_screen_list* entry, const QString& zvid);
    void deselect_all_screens();
    void drop_screens();
    static QHash<QString, zv_screen*> screens_by_zvid(const QList<QPointer<zv_screen>>& screens);
    // A row under parent for each zvid of order that one of the screens has, in that order.
    void add_screen_rows(zv_tree_item* parent, const QList<QPointer<zv_screen>>& screens,
                         const QStringList& order, int version, e_tree_item kind);
    // The same for the zvids of order from its place from up to (not with) to.
    void add_screen_rows(zv_tree_item* parent, const QHash<QString, zv_screen*>& by_zvid,
                         const QStringList& order, int from, int to, int version, e_tree_item kind);
    // The screen that a property control changes: shown, live and not applying data of its own.
    zv_screen* property_target();
    void queue_property(const QString& key, const QString& value);
    zv_screen* make_screen(const QString& data, const QString& reference, bool read_only);
    bool read_cid_hash();
    void rebuild_cid_hash(const QStringList& content_ids);
    void index_unindexed_records();
    void rebuild_style_folder(const zv_string& file, const QString& folder);
    int tab_index_of(QWidget* page) const;
    // The tab bar repaints on every call: a tab already in the state is left alone.
    void set_tab_enabled(int index, bool enabled);
    QString question_title() const;
    // Whether a version file name taken from a record or a reply stays inside its folder.
    static bool safe_file_name(const QString& name);
    // Turns a view setting of the text store from 0 to 1 or back, with its menu entry; the new value.
    int toggle_view_setting(const QString& key, QAction* action);
    // A new object of the shown screen of the next version, from the template under the key.
    void create_screen_item(const QString& template_key);
    // Where a new object of this size covers none of the screen's objects: the first such place in
    // reading order on a grid, else the middle of what the layout view shows, kept on the screen.
    QPoint free_place(const zv_screen* screen, const QSize& size) const;
    void requeue_in_flight();
    // A queued whole object list (and results text list) as the live screen holds it now, with this
    // author's queued object values over it.
    static void rebase_whole_lists(s_change& change, const zv_screen& screen);
    // own_status: the feed entry carries a status of this author's own (its deletion or restore), so the
    // record's status is no other author's deletion.
    void confirm_in_flight(const QString& zvid, const QString& tag, const QString& value,
                           bool own_status = false);
    zv_tree_item* next_version_row(const QString& zvid) const;
    void connect_screen(zv_screen* screen);
    // The open's parts: the screens made up to the given place of the fill, the next slice; then the
    // screens put in the version's list in screen order, the next version's rows, the published
    // versions' rows and the current row, and the checks (finish_display: all of those at once).
    void make_fill_screens(int until);
    void fill_slice(int generation);
    void place_fill_screens();
    // True once every row is in (the rows added a call at most) and the row is in the tree.
    bool add_next_version_rows(int rows);
    void show_versions();
    void finish_display();
    // The check of object ids in parts: the ids of up to the given screens more taken (false without a
    // next version), then the screens that repeat an id named; true when some do.
    bool take_object_ids(s_object_ids& taken, int screens);
    bool report_repeated_object_ids(s_object_ids& taken);
    // A fill under way gives way: its screens go, what it held runs on the editor as it stands.
    void end_fill();
    // The fill's end, whole or given way: the editor takes input again; what it held, to run.
    QList<std::function<void()>> release_fill();
    void wire_screen(zv_screen* screen);
    void apply_created_screen(const zv_string& record);
    void apply_screen_tag(zv_screen* screen, const QString& zvid, const QString& tag, const QString& value);
    // An object this author has changed (queued or typing) that another author's object list drops: its
    // block as this author has it, kept to be offered back once the feed batch is done.
    struct s_deleted_object
    {
        QString zvid;
        QString id;
        QString block;
        // The object's tags this author changed (its text among them when typed into).
        QStringList changed;
        // The object's data as this author last heard it stored, before those changes.
        QString base;
    };
    QList<s_deleted_object> m_deleted_objects;
    void note_deleted_objects(zv_screen* screen, const QString& zvid, const QString& list);
    // An object this author brought back: sent as that object's own entry of the list
    // ("object_list.<id>"), so that the station keeps the other objects as they are. Kept until another
    // author's copy of it has been heard after this author's was stored (or the content goes).
    struct s_restored_object
    {
        QString zvid;
        QString id;
        // The object's tags this author changed, their values before and as brought back.
        QStringList changed;
        zv_string base;
        zv_string mine;
    };
    QList<s_restored_object> m_restored_objects;
    // Another author's (or this author's own) copy of one object of the list, from the feed: shown
    // with this author's changes over it; a copy that crosses this author's restore of the object
    // makes the changes that the later stored one drops go again, as edits of the object's tags.
    void apply_listed_object(zv_screen* screen, const QString& zvid, const QString& id, const QString& value);
    // Whether this author's restore of an object of the screen is queued or on its way.
    bool restores_objects_of(const QString& zvid) const;
    // The step goes on the undo list of the screen it changed (or of the screen being edited).
    void add_undo_step(const QString& zvid, const QString& tag, const QString& data, const QString& undo_tag,
                       const QString& undo_data);
    // The author is told of each and chooses: the object back with the text (Yes) or dropped (No).
    void ask_about_deleted_objects();
    // A screen that another author deleted while this author held changes of it (queued, on their way
    // or typed in place), to be asked about once the feed batch is done. Changes on their way may be
    // confirmed meanwhile, stored in the deleted record only: the question stands all the same.
    struct s_deleted_screen
    {
        QString zvid;
        // The texts this author typed in it, as plain text.
        QStringList typed;
    };
    QList<s_deleted_screen> m_deleted_screens;
    // Whether this author holds changes of the screen other than its status, queued or on their way;
    // text being typed in it joins the queue first.
    bool holds_changes(const QString& zvid);
    // Whether this author's queue or save holds a status of the screen (a deletion or restore of theirs).
    bool own_status_change(const QString& zvid) const;
    // Deleted at the station, not by this author: stored with status -1, and no status of this
    // author's own on its way.
    bool deleted_by_another(const QString& zvid);
    // The screen is asked about when this author holds changes of it.
    void note_deleted_screen(const QString& zvid);
    // The changes of the shown content's screens deleted meanwhile (kept over a log-off) are asked about.
    void note_changes_of_deleted_screens();
    // One question at a time, once the feed batch is done: first each deleted screen (back with the
    // changes, Yes, or the changes in a new screen, No), then each deleted object.
    void ask_about_deleted_work_soon();
    void ask_about_deleted_work();
    bool m_deleted_question_due = false;
    bool m_asking_about_deleted = false;
    // The screen back in the next version with this author's changes, its status and order queued.
    void restore_screen_of_author(const QString& zvid);
    // An object list was merged with another author's while this author's was on its way: the merged
    // list goes once the save is confirmed.
    bool m_merged_while_sent = false;
    // Screens this author restored that the station's order does not name yet: an order that comes
    // meanwhile (another author's, made before the restore) leaves them in the tree and is sent again.
    QSet<QString> m_restored_screens;
    // A new screen made of the deleted one as this author has it; the deleted one's changes go.
    void keep_changes_in_new_screen(const QString& zvid);
    // This author's values of the screen's tags, queued or on their way (the queued one is the newer).
    QList<QPair<QString, QString>> authors_values(const QString& zvid) const;
    // The warning that changes wait unsaved; it names the deleted screens whose changes they are.
    QString changes_not_saved_text();
    // Queued tags of objects that the screen no longer holds are not sent (they would be written
    // outside its object list); those of objects still to be asked about wait.
    void drop_tags_of_missing_objects();
    QStringList selected_next_version_screens() const;
    // Stops the tree's highlight; whether whole screens of the next version may be made or removed now.
    bool may_change_screens();
    // A screen of the next version made from its record, with its row at place (-1: at the end); the
    // row, or null without a tree.
    zv_tree_item* add_next_version_screen(s_screen_list& next, const zv_string& record, int place);
    // An undo of a deletion: the screen back in the tree where it stood, and the order queued.
    void restore_deleted_screen(const QString& zvid);
    // The rows deleted screens had, by zvid.
    QHash<QString, int> m_deleted_places;
    // Queues the screen order (screen_list_text) and asks the page to save; the new screens it names
    // leave their file. Over a stale record: sent even where the stored copy still names what it names.
    void queue_screen_order(bool over_stale = false);
    // A screen sent from here arrived: the order goes once no other is on its way.
    void queue_screen_order_soon();
    bool m_order_due = false;
    s_screen_fill m_fill;
    // The publish's check of object ids used twice, taken between turns of the event loop.
    s_object_ids m_publish_ids;
    // A run's screens are sent: the order goes now unless some are still on their way.
    void end_adding_screens();
    // Sends the next count screens of the run under way (every one left when count < 0), and the rest
    // from the next turns.
    void send_added_screens(int count);
    struct s_add_run
    {
        QStringList texts;
        QStringList new_ids;
        QHash<QString, QString> screen_ids;
        QSet<QString> taken;
        QString owner;
        int next = 0;
    };
    s_add_run m_add_run;
    // Sends again the shown content's new screens that the last run left unsent; those the station
    // holds already join the order.
    void send_offered_screens();
    // Whether the content's stored order names every screen row of the next version.
    bool order_names_every_screen() const;
    void request_new_screen(const QString& zvid, const QString& record, int time_out_ms);
    // A refusal, or the content going: what is on its way is no longer waited for.
    void forget_pending_screens();
    // The screen texts wanted (all for an empty list) in screen order; false, with the user told, when
    // one of them holds the transfer separator.
    bool compose_transfer_text(const QStringList& wanted, QString& plain);
    bool write_transfer_file(const QString& path, const QString& plain);
    // The screen texts of a transfer file; false, with the user told, when it holds other things.
    bool read_transfer_file(const QString& path, QStringList& screens);
    void start_waiting(int expected, bool with_progress, const QString& title_key);
    // Ends the wait for added screens: with a message when some never came.
    void end_waiting(bool timed_out);
    QStringList next_version_names() const;
    // A screen whose name the next version (or a screen added before it) holds is renamed "import NNN";
    // the name it keeps or gets joins the names taken.
    static void zoom_view(QGraphicsView* view, e_scale_type scale_type);
    // Sizes and places the property strip below the screen.
    void place_strip(zv_button_holder* holder, QWidget* frame) const;
    void fit_scenes_to_strips();
    void fit_results_box();
    // The combo item of a stored property value; a screen that names none (an older or a new screen)
    // has the item of 0, as its rules read it.
    static int option_index(const QComboBox* combo, const QString& value);
    static void take_free_name(zv_string& record, int position, QSet<QString>& taken);

    // The file of unconfirmed changes follows the queue and the in-flight list: the tag's value that
    // the user sees, or nothing once neither holds it.
    void forget_unsent(const QString& zvid, const QString& tag);
    void save_timed_out();
    // Sends the changes as one request and keeps them in flight.
    void send_screen_changes(const QList<s_change>& sent);
    // After a refused save of several screens: the next screen's change alone; false when none is left.
    bool send_next_alone();
    // The station refused the last save (reason may be empty).
    void save_refused(const QString& reason);
    // The user is told which screen's change was refused and why: Yes keeps it to be corrected, No
    // drops it.
    void ask_about_refused(const QString& zvid);
    void drop_refused(const QString& zvid);
    // The name the author knows a screen or template by (typed form); empty when unknown.
    QString screen_name(const QString& zvid) const;
    // Screens still to go one at a time after a refused save of several.
    QStringList m_alone;
    // Screens whose change the station refused alone, with the station's reason; not sent again until
    // the author edits the screen or drops the change.
    QHash<QString, QString> m_refused;
    // The feed brings another author's value over one this author saved: the user is told which
    // screen changed; a text is kept to be offered back.
    void note_replaced_save(const zv_screen* screen, const QString& zvid, const QString& tag,
                            const zv_string& data);
    // A text this author saved that another author's later save replaced, asked about once the feed
    // batch is done: put back (queued over theirs and saved) or theirs kept.
    struct s_replaced_text
    {
        QString zvid;
        QString tag;
        QString mine;
    };
    QList<s_replaced_text> m_replaced_texts;
    void ask_about_replaced_texts();
    // Sent changes that the feed has not confirmed yet.
    QList<s_change> m_in_flight;
    // The values this author's saves stored, by screen and tag, until another value comes over them.
    QHash<QString, QHash<QString, QString>> m_own_saved;
    // New screens sent and not yet back, with the names they were sent under; those a single
    // creation sent become the current row when they arrive, those of a paste or import are counted.
    QStringList m_pending_screens;
    QHash<QString, QDeadlineTimer> m_pending_until;
    QHash<QString, QString> m_pending_names;
    QSet<QString> m_current_on_arrival;
    QSet<QString> m_counted_on_arrival;

    bool m_content_read_only = false;

    // Publishing: what the publisher asks of the editor.
    int shown_version() const;
    QWidget* publish_window() override;
    const zv_string& publish_texts() const override;
    const zv_string& publish_record() const override;
    const zv_string& publish_settings() const override;
    const zv_string& publish_rights() const override;
    QString publish_database_folder() const override;
    QString publish_content_id() const override;
    QSize publish_screen_size() const override;
    s_style& publish_style() override;
    int publish_version() const override;
    QList<QPointer<zv_screen>> publish_screens() override;
    zv_string publish_version_record() override;
    QString publish_version_folder() override;
    bool publish_check_duplicates(int& next, int screens, bool& found) override;
    bool publish_checks_images() const override;
    QString publish_title() const override;
    void publish_save_first() override;
    void publish_message(const QString& text) override;
    void publish_to_connection(const QString& message, int time_out_ms) override;

    // Options, rules and categories: whether their slots send nothing now, and the one road out.
    bool options_quiet() const;
    void send_content_change(const QString& tag, const QString& value);
    void set_dependent_options(const zv_string& record);
    void fill_version_settings(const QString& record_text);
    void fill_rule_row(int row, const QString& id, const zv_string& rule, const zv_string& record,
                       const zv_string& categories, bool writable);
    void clear_rule_row(int row, bool writable, const QString& type_tooltip);
    // A try-again cell's tool tip; on the personal database it says why the cell does not open.
    QString try_again_tooltip(const QString& option_tooltip) const;
    void fill_category_row(int row, const QString& id, const zv_string& category, const QStringList& screens,
                           bool writable);
    void clear_category_row(int row, bool writable);
    bool rules_read_only() const;
    // The ids of a table's ticked rows in the order the rows are shown, then the stored ids that the 100
    // rows cannot show, kept at the end.
    static QStringList table_order(const QTableWidget* table, int tick_column, int id_column,
                                   const QStringList& stored);
    void place_rule_combo(zv_table_edit_combo& editor, int row, int column, const char* slot,
                          const QList<QPair<QString, QString>>& items, bool level_icons);
    void rule_combo_chosen(zv_table_edit_combo& editor, int selection, const QString& tag);
    void close_combo_later(zv_table_edit_combo& editor);
    QList<QPair<QString, QString>> m_sent_since_fill;
};
