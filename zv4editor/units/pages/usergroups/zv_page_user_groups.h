// The user groups page of a view: finds, shows, edits, creates, imports and exports the station's user
// groups, and follows the change feed. Built once by the view (its parent), which wires it to a
// connection and calls the page operations.
#pragma once

#include "zv_change.h"
#include "zv_records_page.h"
#include "zv_row_run.h"
#include "zv_rows.h"
#include "zv_save_queue.h"
#include "zv_string.h"
#include "zv_table_widget.h"
#include "zv_types.h"
#include "zv_widget.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QFrame;
class QGridLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class zv_sparkle;
class zv_table;

// The column names of the found list's export, its first line; the import leaves that line out.
inline const QStringList user_groups_export_columns = {QStringLiteral("Name"), QStringLiteral("Description"),
                                                       QStringLiteral("Account")};

// The slot that a field builder connects to its control.
enum e_slot_ugroup : int
{
    slot_ugroup_none = records_slot_none,
    slot_ugroup_find = 1,
    slot_ugroup_name = 2,
    slot_ugroup_description = 3,
    slot_ugroup_status = 4,
    slot_ugroup_accounts = 5,
    slot_ugroup_linked_content = 6
};

class zv_page_user_groups : public zv_records_page
{
    Q_OBJECT

public:
    zv_page_user_groups(QWidget* parent, QString spec, QString display_levels);
    ~zv_page_user_groups() override;

    void update_settings(QString settings, e_user_type my_type, QString my_record, zv_table* accounts,
                         zv_table* usergroups, zv_table* content_records);
    // The connection's users, of which the shown group's members are listed; null lists none.
    void set_users_table(zv_table* users);
    bool check_for_save(bool ask) override;
    void clear();
    void display_individual_group(QString zvid);
    void individual_text_change(QString key, QString value);
    void update_table(int column, QString zvid, QString value);
    void adjust_find_display() override;
    void individual_hide_show() override;

    // A station keeps typed names as plain values; the personal database in the typed-text stored form.
    bool m_station_connection = true;
    int m_my_type = 0;
    zv_widget m_find_name;
    zv_widget m_find_description;
    zv_widget m_find_status;
    zv_widget m_find_account;
    zv_widget m_find_linked_content;
    zv_widget m_global_edit_account;
    zv_widget m_global_edit_status;
    zv_widget m_global_edit_linked_content;
    zv_table* m_accounts_table = nullptr;
    zv_table* m_usergroups_table = nullptr;
    zv_table* m_content_records_table = nullptr;
    QList<s_usergroup_details> m_group_list;
    QHash<QString, QString> m_account_names;
    QList<s_account_details> m_account_list;
    zv_string m_individual_record;
    zv_widget m_individual_name;
    zv_widget m_individual_description;
    zv_widget m_individual_status;
    zv_widget m_individual_accounts;
    zv_widget m_individual_linked_content;
    zv_widget m_create_account;
    // The shown group's members, read-only: one item per user of the group that the client holds,
    // "First Last (username)" with the user's zvid as its data; a click opens the user.
    zv_table* m_users_table = nullptr;
    // Users read in one turn of the event loop.
    qint64 m_members_slice_rows = 2000;
    QLabel* m_members_label = nullptr;
    QListWidget* m_members_list = nullptr;

signals:
    // "user:" + a member's zvid, for the view to open on the users page.
    void user_link(QString link);

public slots:
    void find_button_slot(bool clicked) override;
    void user_cell_clicked(int row, int column) override;
    void global_edit_button_slot(bool clicked) override;
    void global_edit_what_change(int selection) override;
    void show_change_history_slot() override;
    void update_data(QStringList type_list, QStringList data_list) override;
    void data_available_slot(QString type, QString data);
    void find_user_groups_slot();
    void user_cell_changed(int row, int column) override;
    void account_edit(int selection);
    void user_groups_tab_changed(int new_tab);
    void ic_name_slot(QString text);
    void ic_description_slot(QString text);
    void ic_status_slot(int value);
    void ic_account_id_slot(int row, int column);
    void ic_linked_content_slot(int row, int column);
    void create_cell_clicked(int row, int column);
    void create_table_cell_move(int new_row, int new_column, int old_row, int old_column);
    void create_user_groups_slot();
    void remove_all_cell_widgets() override;
    void member_clicked(QListWidgetItem* item);

protected:
    QString shown_zvid() const override;
    QHash<QString, int> record_name_counts() const override;
    zv_table* records_table() const override { return m_usergroups_table; }
    void display_record(const QString& zvid) override;
    void refill_found_row(const QString& zvid) override;
    void connect_field(zv_widget& field, int slot) override;

private:
    // The page's m_creation: its command, feedback, texts and columns.
    void wire_creation();
    void add_check_box_list(zv_widget& field, QGridLayout* grid, QString record, int row, int column,
                            e_slot_ugroup slot);
    void set_edit_controls();
    // Why the shown group is shut to the user (the page's lock, or a group beyond the user's own
    // account); the page's lock alone when none is shown; empty when it is open.
    QString shown_lock_reason() const;
    // The save buttons as a save gives them back: the found table's by the page's lock, the view tab's
    // by the shown group's.
    void set_save_buttons();
    bool row_locked(const s_usergroup_details& group) const;
    QString account_text(const QString& account_id) const;
    s_usergroup_details group_from_record(const zv_string& record) const;
    int group_index(const QString& zvid) const;
    // The first position of each zvid in the group list.
    QHash<QString, int> group_positions() const;
    void apply_group_tag(const zv_string& entry_data, int index, const QString& tag, bool shown);
    void reset_view_tab() override;

    void wire_save_queue();
    void prune_changes();

    // The members list: made on the view tab; filled for the shown group, the users read in slices
    // from the event loop (all at once for a table of one slice); emptied when no group is shown.
    void add_members_list(QWidget* view_tab, QGridLayout* view_grid, int row);
    void list_members();
    void read_members_slice();
    void show_members();
    // Whether a users batch of the feed changes what the members list shows.
    static bool changes_members(const zv_string& entry);
    struct s_member
    {
        QString name;
        QString zvid;
    };
    QList<s_member> m_members;
    QString m_members_group;
    qint64 m_members_row = 0;
    // Bumped at each new listing, so that a slice of an earlier one stops.
    int m_members_run = 0;
    // The page specification as built, before the station's titles were put in.
    QString m_original_spec;
};
