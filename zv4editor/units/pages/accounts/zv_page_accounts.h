// The accounts page of a view: finds, shows, edits, creates, imports and exports the station's
// organisation accounts with their quotas, expiry, logo and icon, and follows the change feed. Built
// once by the view (its parent), which wires it to a connection and calls the page operations.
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

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QDateEdit;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidgetItem;
class QVBoxLayout;
class zv_sparkle;
class zv_table;

// The column names of the found list's export, its first line; the import leaves that line out.
inline const QStringList accounts_export_columns = {QStringLiteral("Name"), QStringLiteral("Users"),
                                                    QStringLiteral("Results"), QStringLiteral("ID Number"),
                                                    QStringLiteral("Expiry")};

// The slot that a field builder connects to its control.
enum e_slot_accounts : int
{
    slot_accounts_none = records_slot_none,
    slot_accounts_find = 1,
    slot_accounts_name = 2,
    slot_accounts_id_number = 3,
    slot_accounts_status = 4,
    slot_accounts_expiry = 5,
    slot_accounts_max_users = 6,
    slot_accounts_max_logged_on_users = 7,
    slot_accounts_max_results = 8,
    slot_accounts_service_display_name = 9,
    slot_accounts_email = 10,
    slot_accounts_payment_method = 11,
    slot_accounts_address_1 = 12,
    slot_accounts_address_2 = 13,
    slot_accounts_address_3 = 14,
    slot_accounts_email_filter = 15
};

class zv_page_accounts : public zv_records_page
{
    Q_OBJECT

public:
    zv_page_accounts(QWidget* parent, QString spec, QString display_levels);
    ~zv_page_accounts() override;

    void update_settings(QString settings, e_user_type my_type, QString my_record, zv_table* accounts);
    bool check_for_save(bool ask) override;
    bool check_name(QString zvid, QString name, int row);
    void clear();
    void display_individual_account(QString zvid);
    void individual_text_change(QString key, QString value);
    void update_table(int column, QString zvid, QString value);
    void update_logo(QString logo_data);
    void update_fav_icon(QString name);
    void adjust_find_display() override;
    void individual_hide_show() override;

    // The logo_data text of a picture file's bytes: kept as they are when the picture is PNG, JPEG or GIF
    // and fits 200 x 90 pixels, else scaled to fit and stored as PNG. Empty, with the spec key of the
    // reason in problem, when the bytes are no picture.
    static QString logo_text(const QByteArray& file_bytes, QString* problem);

    // Today's date; tests put in a clock of their own.
    std::function<QDate()> m_today = [] { return QDate::currentDate(); };

    int m_my_type = 0;
    zv_widget m_find_name;
    zv_widget m_find_id_number;
    zv_widget m_find_status;
    zv_widget m_global_edit_numbers;
    zv_widget m_global_edit_expiry;
    zv_widget m_global_edit_status;
    zv_table* m_accounts_table = nullptr;
    QList<s_account_details> m_account_list;
    int m_edit_row = -1;
    int m_edit_column = -1;
    QPointer<QDateEdit> m_expiry_edit;
    int m_individual_index = -1;
    zv_widget m_individual_name;
    zv_widget m_individual_id_number;
    zv_widget m_individual_status;
    zv_widget m_individual_expiry;
    zv_widget m_individual_max_users;
    zv_widget m_individual_max_logged_on_users;
    zv_widget m_individual_results_credits;
    zv_widget m_individual_number_of_users;
    zv_widget m_individual_log_entry;
    // Each queued change of result credits with its reason: the shown account's from the reason
    // line; false when one has none.
    bool credits_reasons_given();
    static QString credits_log_entry(const QString& reason, const QString& credits);
    zv_widget m_individual_service_display_name;
    zv_widget m_individual_email_results_list;
    zv_widget m_individual_payment_method;
    zv_widget m_individual_address_1;
    zv_widget m_individual_address_2;
    zv_widget m_individual_address_3;
    zv_widget m_individual_email_filter;
    QLabel* m_fav_icon_label = nullptr;
    QPushButton* m_fav_icon_button = nullptr;
    QLabel* m_logo_label = nullptr;
    QPushButton* m_logo_button = nullptr;
    zv_widget m_create_expiry;

public slots:
    void find_button_slot(bool clicked) override;
    void user_cell_clicked(int row, int column) override;
    void global_edit_button_slot(bool clicked) override;
    void global_edit_what_change(int selection) override;
    void show_change_history_slot() override;
    void update_data(QStringList type_list, QStringList data_list) override;
    void data_available_slot(QString type, QString data);
    void find_accounts_slot();
    void user_cell_changed(int row, int column) override;
    void account_expiry_edit_slot(QDate selection);
    void accounts_tab_changed(int new_tab);
    void ic_name_slot(QString text);
    void ic_id_number_slot(QString text);
    void ic_status_slot(int value);
    void ic_expiry_slot(QDate selection);
    void ic_max_users_slot(int value);
    void ic_max_logged_on_users_slot(int value);
    void ic_max_results_slot(int value);
    void ic_service_display_name_slot(QString text);
    void ic_email_slot(QString text);
    void ic_payment_method_slot(int value);
    void ic_address_1_slot(QString text);
    void ic_address_2_slot(QString text);
    void ic_address_3_slot(QString text);
    void ic_email_filter_slot(QString text);
    void change_fav_icon();
    void change_logo();
    void create_cell_clicked(int row, int column);
    void create_table_cell_move(int new_row, int new_column, int old_row, int old_column);
    void create_accounts_slot();
    void remove_all_cell_widgets() override;

protected:
    // An emptied quota cell shows 0, as a clicked row's does.
    QString create_cell_default(int column) const override;
    QString shown_zvid() const override;
    QHash<QString, int> record_name_counts() const override;
    zv_table* records_table() const override { return m_accounts_table; }
    bool is_pseudo_row(const QString& zvid) const override;
    void display_record(const QString& zvid) override;
    void refill_found_row(const QString& zvid) override;
    void connect_field(zv_widget& field, int slot) override;

private:
    // The page's m_creation: its command, feedback, texts and columns.
    void wire_creation();
    bool page_is_locked() const;
    // Why the page, or the shown account beyond it (one that belongs to the system), is shut to the
    // user; empty when it is open.
    QString shown_lock_reason() const;
    void set_save_buttons();
    // The view tab's Save, logo and icon buttons, by the shown account's lock, saying why when shut.
    void set_view_buttons();
    int account_index(const QString& zvid) const;
    // The shown account, or null when none is shown.
    const s_account_details* shown_account() const;
    void reset_view_tab() override;
    void colour_expiry(QTableWidgetItem* item, long long expiry) const;
    QString usage_text(const QString& users, const QString& results) const;

    void wire_save_queue();
    // What the settings decide on the page: the new accounts' expiry and the history's dates.
    void apply_settings();
};
