// The user and account rows that several pages keep in their lists, with the one way of filling them
// from a table record. Plain values: each list holds its own copies.
#ifndef ZV_ROWS_H
#define ZV_ROWS_H

#include "zv_string.h"

#include <QString>
#include <QStringList>

// One user: a row of the users list, the record of the logged-on user, or a candidate's names.
struct s_user_details
{
    QString zvid;
    int user_type = 0; // an e_user_type value
    int status = 0;
    QString first_name;
    QString last_name;
    QString username;
    QString first_name_lower;
    QString last_name_lower;
    QString account_id;
    QString service_name; // only in the home page's record of the logged-on user
    QString user_groups;
    QString linked_content;
    QString studentno_lower;
    // Rights of the logged-on user.
    bool read_only = false;
    bool can_cancel = false;
    bool can_resurrect = false;
    bool can_amend_results = false;
};

// One organisation account of a page's list or of an account choice.
struct s_account_details
{
    QString zvid;
    QString name;
    QString name_lower;
    QString id_number;
    QString id_number_lower;
    int status = 0;
    long long expiry = 0; // yyyyMMdd as a number
    long long number_of_users = 0;
    long long number_of_results = 0;
    bool special = false;
    zv_string account_record; // the accounts page only
};

// One content record of a page's list: the fields that pages search, sort and show, and the whole record.
struct s_content_record_details
{
    QString zvid;
    int c_type = 0;  // 0 course, 1 exam, 2 survey, 3 lesson, 4 message
    int status = -2; // 1 active, 2 active but closed, 0 inactive, -1 deleted; -2 when missing
    QString name;
    QString name_lower;
    QString description;
    QString linked_content; // "<c>" items
    QString account_id;     // "<a>" items
    zv_string record;
    int list_state = 0; // a page's own mark of the row
};

// One user group of a page's list. account_text is the page's to fill (it needs the account names).
struct s_usergroup_details
{
    QString zvid;
    int status = -2; // 1 active; -2 when missing
    QString name;
    QString name_lower;
    QString description;
    QString description_lower;
    QString account_id; // "<a>" items
    QString account_text;
    QString linked_content; // "<c>" items
};

// A users-list row made from a users-table record; the rights flags stay false.
s_user_details user_details_from_record(const zv_string& record);

// Sets the rights flags of the logged-on user from the user's type, own record and the station settings.
void set_user_rights(s_user_details& user, int user_type, const zv_string& user_record,
                     const zv_string& station_settings);

// An accounts-page row made from an accounts-table record, with the whole record kept.
s_account_details account_details_from_record(const zv_string& record);

// The entry behind an account choice: identifier, name, status and the special flag only.
s_account_details account_choice_from_record(const zv_string& record);

// A content-list entry made from a content_records record.
s_content_record_details content_details_from_record(const zv_string& record);
// The keys a content-list entry is made of, in the order content_details_from_values takes them.
const QStringList& content_record_keys();
// The entry from the record and values, of which the first are those of content_record_keys (read in
// the same walk as a caller's own keys that follow them).
s_content_record_details content_details_from_values(const zv_string& record, const QStringList& values);

// A user-group entry made from a usergroups record; account_text stays empty.
s_usergroup_details usergroup_details_from_record(const zv_string& record);

#endif // ZV_ROWS_H
