// The users page of a view: finds the station's users, edits them in the found table, saves the queued
// changes as one command and follows the change feed. Built once by the view (its parent), which wires
// it to a connection and calls the page operations.
#pragma once

#include "zv_change.h"
#include "zv_page_users_results.h"
#include "zv_records_page.h"
#include "zv_row_run.h"
#include "zv_rows.h"
#include "zv_save_queue.h"
#include "zv_string.h"
#include "zv_table_widget.h"
#include "zv_types.h"
#include "zv_widget.h"

#include <QByteArray>
#include <QDate>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractItemDelegate;
#include <functional>

namespace zv_page_common {
struct s_import;
enum class e_import_into;
} // namespace zv_page_common

class QFrame;
class QGridLayout;
class QLabel;
class QParallelAnimationGroup;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QVBoxLayout;
class zv_label;
class zv_sparkle;
class zv_table;

// The column names of the found list's export, its first line; the import leaves that line out.
// The export's columns are the import's: the password's stays empty, as passwords are never shown.
inline const QStringList users_export_columns = {QStringLiteral("First Name"), QStringLiteral("Last Name"),
                                                 QStringLiteral("Username"),   QStringLiteral("Password"),
                                                 QStringLiteral("Type"),       QStringLiteral("E-mail")};

// The page slot that a field builder connects to its control; values owned by another builder, and 0
// and 8, connect nothing.
enum e_slot_users : int
{
    slot_users_none = 0,
    slot_users_find = 1,
    slot_users_title = 2,
    slot_users_first_name = 3,
    slot_users_middle_name = 4,
    slot_users_last_name = 5,
    slot_users_username = 6,
    slot_users_password = 7,
    slot_users_email = 8,
    slot_users_studentno = 9,
    slot_users_address = 10,
    slot_users_town = 11,
    slot_users_county = 12,
    slot_users_postcode = 13,
    slot_users_other_line_1 = 14,
    slot_users_other_line_2 = 15,
    slot_users_other_line_3 = 16,
    slot_users_extra_time = 17,
    slot_users_user_type = 18,
    slot_users_status = 19,
    slot_users_account_id = 20,
    slot_users_gender = 21,
    slot_users_other_menu_1 = 22,
    slot_users_other_menu_2 = 23,
    slot_users_dob = 24,
    slot_users_regdate = 25,
    slot_users_email_to = 26,
    slot_users_user_groups = 27,
    slot_users_linked_content = 28,
    slot_users_privileges = 29,
    slot_users_results_type = 30,
    slot_users_result_date = 31,
    slot_users_results_shortcut = 32,
    slot_users_results_cancelled = 33
};

// One stored result of the shown user, as the station's results reply gives it.
struct s_result_details
{
    QString zvid;
    QString ruid;
    QString cid;
    int percent_int = 0;
    QString percent_str;
    qint16 pass_level = 0;
    int percent_int_manual = -1;
    QString percent_str_manual;
    qint16 pass_level_manual = -1;
    qint64 start_time = 0;
    qint64 end_time = 0;
    QString total;
    QString max;
    QString min;
    QString custom_result_note;
    int list_state = 0; // 2 once a group of the results area has claimed the result
    QString categories;
    QString verifier;
    QString verifier_form_of_id;
    QString verifier_explanation;
    QString completer;
    QString amender;
    QString amender_explanation;
    qint64 amended_date = 0;
    QString canceller;
    QString duration;
    QString cancel_explanation;
    QString screen_confidence;
    QString force_finish;
    QString pause_info;
    QString ip_address;
    int finish_type = 0;
    bool timed_out = false;
    qint64 cancel_date = 0;
    bool cancelled = false;
    QByteArray zv_compressed;
    int content_version = 0;
};

// A result record of a results reply read into one result; zvid is the reply's user.
s_result_details result_from_record(const zv_string& record, const QString& zvid);

class zv_page_users : public zv_records_page
{
    Q_OBJECT

public:
    zv_page_users(QWidget* parent, QString spec, QString display_levels);
    ~zv_page_users() override;

    void update_settings(QString settings, e_user_type my_type, QString my_record, zv_table* users,
                         zv_table* accounts, zv_table* usergroups, zv_table* content_records);
    QString find_display_level() override;
    void adjust_find_display() override;
    void individual_hide_show() override;
    bool check_for_save(bool ask) override;
    void update_table(int column, QString zvid, QString value);
    void clear();
    void display_individual_user(QString zvid);
    void individual_text_change(QString tag, QString value);
    void update_results_display();
    void create_users_feedback(QString data);
    // The rows of the create table that the creation's answer neither made nor listed (a station that
    // examines only the first users of a command), in table order; listed is how many it listed.
    QList<QStringList> rows_not_taken(const zv_string& reply, int listed) const;

    s_user_details m_my_details;

    QPointer<QTimer> m_glow_timer;
    int m_glow_step = 0;

    zv_widget m_find_first_name;
    zv_widget m_find_last_name;
    zv_widget m_find_username;
    zv_widget m_find_user_type;
    zv_widget m_find_status;
    zv_widget m_find_user_group;
    zv_widget m_find_accounts;
    zv_widget m_find_linked_content;
    zv_widget m_find_student_number;

    zv_widget m_global_edit_user_groups;
    zv_widget m_global_edit_extra_time;
    zv_widget m_global_edit_yes_no;
    zv_widget m_global_edit_accounts;
    zv_widget m_global_edit_status;
    zv_widget m_global_edit_user_type;
    zv_widget m_global_edit_linked_content;

    zv_table* m_db_users = nullptr;
    zv_table* m_db_accounts = nullptr;
    zv_table* m_db_usergroups = nullptr;
    zv_table* m_db_content_records = nullptr;
    QList<s_user_details> m_users;
    QHash<QString, QString> m_account_names;
    QList<s_content_record_details> m_content_records;
    QStringList m_user_type_titles;
    // The create table's own in-cell type combo, apart from the found table's.
    QPointer<QComboBox> m_create_type_combo;
    int m_create_row = -1;
    int m_create_column = -1;
    // Every reason the last check of the create table gave, one line a cell, to read and copy.
    QPointer<QPlainTextEdit> m_create_reasons;

    zv_string m_individual_record;
    zv_widget m_individual_title;
    zv_widget m_individual_first_name;
    zv_widget m_individual_middle_name;
    zv_widget m_individual_last_name;
    zv_widget m_individual_username;
    zv_widget m_individual_password;
    zv_widget m_individual_user_type;
    zv_widget m_individual_status;
    zv_widget m_individual_accounts;
    zv_widget m_individual_extra_time;
    zv_widget m_individual_email;
    zv_widget m_individual_student_number;
    zv_widget m_individual_address;
    zv_widget m_individual_town;
    zv_widget m_individual_county;
    zv_widget m_individual_postcode;
    zv_widget m_individual_gender;
    zv_widget m_individual_date_of_birth;
    zv_widget m_individual_registered_date;
    zv_widget m_individual_other_menu_1;
    zv_widget m_individual_other_line_1;
    zv_widget m_individual_other_line_2;
    zv_widget m_individual_other_line_3;
    zv_widget m_individual_other_menu_2;
    zv_widget m_individual_user_groups;
    zv_widget m_individual_linked_content;
    zv_widget m_individual_privileges;
    zv_widget m_individual_email_results;
    QPushButton* m_individual_email_button = nullptr;
    QPushButton* m_individual_save_as_button = nullptr;
    QPushButton* m_individual_activity_button = nullptr;
    int m_individual_max_display_level = 2;

    QPointer<QParallelAnimationGroup> m_animation_group;
    QList<QPointer<QWidget>> m_hide_after_animation;
    QPointer<QVBoxLayout> m_results_layout;
    QPointer<QVBoxLayout> m_results_list_layout;
    QPointer<zv_label> m_results_heading;
    QList<QPointer<QLabel>> m_result_labels;
    zv_widget m_results_display_type;
    zv_widget m_results_shortcut;
    zv_widget m_results_start_date;
    zv_widget m_results_end_date;
    zv_widget m_results_display_cancelled;
    QList<s_result_details> m_results;
    QHash<QString, QString> m_colours;
    QString m_date_format_long_day;
    QString m_date_format_long_no_day;
    QString m_date_format_time_only;
    QString m_date_format_short;

    zv_widget m_create_account_menu;
    zv_widget m_create_email_users;

    // ---- The results area and the live exam panel ------------------------------------------------
public:
    void clear_results_display();
    void list_course_results(QList<int> indices, QString title, QString title_style_sheet, long long from,
                             long long to, bool show_cancelled, e_result_type result_type);
    void animate_change(QWidget* widget, int collapsed_size, int expanded_size, e_animation_type type,
                        bool expand);
    // Readies the results column for a user just shown: a new, empty live panel and an empty area.
    void start_results_of(const QString& zvid);

    zv_user_result_display m_live_result;
    QList<s_result_display> m_result_displays;
    // The panels of a listing are made this many at a time, the first slice at once and the rest from
    // the event loop, so that a long listing never freezes the page; results_listed() follows the last.
    int m_results_slice = 40;
    // Whether panels of the current listing are still to be made.
    bool results_listing() const;
    // The fills of the shown bars, one group per slice; they run on when a panel opens.
    QList<QPointer<QParallelAnimationGroup>> m_fill_groups;
    // Builds the detail rows of a result panel, hidden, once; an opening builds them.
    void build_result_details(int index);
    // Today, for the date shortcut and the live panel's last contact; a test may move it.
    std::function<QDate()> m_today = [] { return QDate::currentDate(); };

private slots:
    void find_button_slot(bool clicked) override;
    void user_cell_clicked(int row, int column) override;
    void global_edit_button_slot(bool clicked) override;
    void global_edit_what_change(int selection) override;
    void show_change_history_slot() override;
    void individual_result_expand(QString link);
    void individual_result_amend_expand(QString link);
    void individual_result_amend(QString link);
    void individual_result_cancel_expand(QString link);
    void individual_result_resurrect_expand(QString link);
    void individual_result_cancel_resurrect(QString link);
    void individual_result_view_button_slot(QString link);
    void individual_result_pdf_button_slot(QString link);
    void live_result_pause_finish(QString type);

private:
    struct s_panel_rows;
    void add_attempt_rows(s_panel_rows& rows, const s_result_details& result);
    void add_detail_sections(s_panel_rows& rows, const s_result_details& result);
    void add_amend_rows(s_panel_rows& rows, const s_result_details& result,
                        const s_content_record_details& content);
    void add_cancel_rows(s_panel_rows& rows, s_result_details& result);
    // One step of a listing: a group's title (no content), a content's no-result panel (no result)
    // or one result's panel.
    struct s_listing_step
    {
        QString title;
        QString title_style_sheet;
        int content = -1;
        int result = -1;
        bool marks_hidden = false;
    };
    QList<s_listing_step> m_listing;
    int m_listing_next = 0;
    QPointer<QTimer> m_listing_timer;
    // The global edit's pass over the chosen users, in slices with its progress on the message line.
    zv_row_run* m_global_run = nullptr;
    // The columns of the slices made, in order, and the one being filled.
    QList<QPointer<QWidget>> m_listing_chunks;
    QPointer<QVBoxLayout> m_listing_column;
    QString m_listing_bar_sheet;
    QString m_listing_line_sheet;
    QFont m_listing_title_font;
    void make_listing_slice();
    // Ends the making of a listing where it stands: the panels made stay, the rest are not made.
    void stop_listing();
    void add_result_panel(const s_listing_step& step, QParallelAnimationGroup* fills);
    // What a result's line shows: its percentage, its bar and its pass level's description.
    struct s_result_score
    {
        QString percent_text;
        int bar_value = 0;
        QString description;
    };
    s_result_score result_score(const s_result_details& result, const s_content_record_details& content,
                                bool marks_hidden) const;
    // The shown line of a result brought up to date (after an amendment).
    void show_result_score(s_result_display& display, const s_result_details& result);
    void add_no_result_panel(const s_content_record_details& content);
    void place_panel(s_result_display& display);
    // The display a link names; none while the page fills its controls or for a link of no display.
    const s_result_display* resolve_display(const QString& link) const;
    s_result_details* result_by_ruid(const QString& ruid);
    QList<int> displays_of(const QString& ruid) const;
    // The result that a successful amend or cancel reply names; a refusal shows the fail_key text.
    s_result_details* accepted_result(const zv_string& reply, const QString& fail_key);
    void restart_group();
    void start_glow();
    void toggle_sub_panel(const QString& link, QList<QPointer<QWidget>> s_result_display::*list);
    QString bar_colour(const s_result_details& result, const s_content_record_details* content) const;
    QString amended_change_text(const s_result_details& result, bool percent, bool level,
                                const s_content_record_details* content) const;
    const s_content_record_details* content_of(const QString& cid) const;
    QString long_date(long long stamp) const;
    void amend_reply(const QString& data);
    void cancel_reply(const QString& data);
    void take_down_live_panel();

signals:
    void get_live_user_info(QString zvid);
    // The last panel of a listing is made.
    void results_listed();

public slots:
    void update_data(QStringList type_list, QStringList data_list) override;
    void data_available_slot(QString type, QString data);
    void live_user_info_slot(QString zvid, QString data);
    // The Create tab's buttons: the rows checked and sent, a file read into the rows.
    void create_users_slot();
    void create_import_slot();

private slots:
    void find_users_slot();
    void user_cell_changed(int row, int column) override;
    void user_type_edit(int selection);
    void users_tab_changed(int new_tab);
    void remove_all_cell_widgets() override;
    void animation_finished();
    void link_glow_slot();

    // The record view's field slots: each queues its field for the shown user.
    void ic_title_slot(QString text);
    void ic_first_name_slot(QString text);
    void ic_middle_name_slot(QString text);
    void ic_last_name_slot(QString text);
    void ic_username_slot(QString text);
    void ic_password_slot(QString text);
    void ic_email_slot(QString text);
    void ic_studentno_slot(QString text);
    void ic_address_slot(QString text);
    void ic_town_slot(QString text);
    void ic_county_slot(QString text);
    void ic_postcode_slot(QString text);
    void ic_other_line_1_slot(QString text);
    void ic_other_line_2_slot(QString text);
    void ic_other_line_3_slot(QString text);
    void ic_extra_time_slot(int value);
    void ic_user_type_slot(int value);
    void ic_status_slot(int value);
    void ic_account_id_slot(int value);
    void ic_gender_slot(int value);
    void ic_other_menu_1_slot(int value);
    void ic_other_menu_2_slot(int value);
    void ic_dob_slot(QDate date);
    void ic_regdate_slot(QDate date);
    void ic_email_to_slot(int row, int column);
    void ic_user_groups_slot(int row, int column);
    void ic_linked_content_slot(int row, int column);
    void ic_privileges_slot(int row, int column);

    // The record view's commands, the global edit and the creation of users.
    void show_activity_history_slot();
    void save_as_template_slot();
    void email_details_slot();
    void create_table_cell_move(int new_row, int new_column, int old_row, int old_column);

    // The results area.
    void ic_results_type_slot(int value);
    void ic_result_date_slot(QDate date);
    void results_shortcut_slot(int value);
    void results_display_cancelled_slot(int state);
    void results_display_expand(QString link);

protected:
    // A type cell goes back to the first type; the reasons go with the emptied cells.
    bool empty_chosen_create_cells() override;
    QString create_cell_default(int column) const override;
    QString shown_zvid() const override;
    void give_create_tab_back() override;
    // User names, told apart by case as the create check tells them.
    QHash<QString, int> record_name_counts() const override;
    QString name_key(const QString& name) const override { return name; }
    zv_table* records_table() const override { return m_db_users; }
    void display_record(const QString& zvid) override;
    void refill_found_row(const QString& zvid) override;
    void connect_field(zv_widget& field, int slot) override;

private:
    void add_check_box(zv_widget& field, QGridLayout* grid, QString record, int row, int column, int span,
                       e_slot_users slot);
    void add_check_box_list(zv_widget& field, QGridLayout* grid, QString record, int row, int column,
                            e_slot_users slot);
    void add_text_list(zv_widget& field, QGridLayout* grid, QString record, int row, int column,
                       e_slot_users slot);
    void build_view_tab(QWidget* view_tab);
    void build_create_tab(QWidget* create_tab);
    void refresh_table();
    void read_lists();
    // Why the shown user is shut to the viewer (a read-only viewer, or the viewer's own record); empty
    // when open.
    QString shown_lock_reason() const;
    // The found table's Save by the page's lock, the view tab's Save, Save as and e-mail buttons by the
    // shown user's, each saying why when shut.
    void set_save_buttons();
    void fill_type_combos();
    void reset_view_tab() override;
    void apply_user_tag(int index, const QString& tag, const QString& value, bool shown);
    void refresh_heading();
    void activity_reply(const QString& data);
    int user_index(const QString& zvid) const;
    // Why a field is shut by the viewer's "_r" right key: the right's name and meaning.
    QString held_back_reason(const QString& key) const;
    // Why the create tab is shut for the viewer: read-only, or the right to create no users.
    QString creation_lock_reason() const;
    void wire_save_queue();
    // Takes back the changes kept over a log-off or left on disk by an earlier run.
    void restore_kept_changes();
    void prune_changes();
    // A settings change of the same log-on: applied without a search or a reset of the page.
    void apply_settings(const QString& settings);

    // The page specification as built, before the station's titles were put in.
    QString m_original_spec;
    // Where each zvid stands in m_users, so that a feed batch finds its users in constant time.
    QHash<QString, int> m_user_index;

    // ---- One user's record, the global edit and the creation of users ----
public:
    void update_individual_user_group(QString account_id);
    void update_linked_content(QString account_id, e_user_type type);
    void update_privileges_options(e_user_type type);
    void create_table_activate_cell(int row, int column);
    // The create table's password column shows a mask; the cell keeps the typed text.
    static QAbstractItemDelegate* password_delegate(QObject* parent);
    // The settings key of a type's template for new users; empty outside 1 to 5.
    static QString template_key(int type);

    // The Create table's rows up to the last one with a name, user name or password in it.
    int filled_create_rows() const;
    // Puts an import file's users into the Create table, in slices of the create run.
    void fill_imported_users(zv_page_common::s_import taken, zv_page_common::e_import_into into);
    // True while an "editor_new_users" command waits for its answer.
    bool m_create_pending = false;
    // The users the last "editor_new_users" command carried, which its answer accounts for.
    long long m_create_sent = 0;

private slots:
    void create_user_type_edit(int index);

private:
    bool within_reach(int type) const;
    bool field_right(const QString& key) const;
    void queue_choice(const zv_widget& field, const QString& tag, int index);
    void show_individual_lists(const QString& old_account, int old_type);
    // The global edit's change of one user: 1 when it queued a change, 0 when the user needed none;
    // refused is set for a type move the viewer may not make.
    using global_step = std::function<int(const QString& zvid, bool& refused)>;
    // The step of a record operation; ended is set (and no step given) when it cannot run.
    global_step global_record_step(const QString& operation, bool& ended);
    global_step global_rights_step(const QString& operation);
    // The global edit's question and save once every chosen user has been gone over.
    void global_edit_done(int affected, bool refused);
    void global_email(const QStringList& chosen);
    // The found rows in the import's columns: no password, the address from the stored record.
    void global_export(bool selected);
    void enable_creation(bool enabled);
    // The create table's row numbers back to 1, 2, 3...
    void reset_create_row_numbers();
    // Offers generated passwords to the imported rows from first on that have none.
    void offer_generated_passwords(int first);
    QString email_block(const zv_string& record) const;
    // An address the station can write to: it holds an "@" and a ".".
    static bool usable_email(const QString& address);
    // The e-mail field marked as holding an address that is not usable, or unmarked.
    void mark_email_field(bool unusable);
    void email_edit_finished();
};
