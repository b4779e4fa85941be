/*
 * Turns table records, held as zv_string text, into the plain row structs that lists keep, and
 * works out the rights flags of a user. Each conversion starts from a fresh struct, reads its
 * values by key and derives the lower-case copies from the fields just filled, so those lines must
 * stay after the reads. Both account conversions share one helper for the common fields, and
 * content rows are read by position from a fixed key list. The key list is the one thing kept
 * between calls.
 */
#include "zv_rows.h"

#include "zv_numbers.h"

namespace {
// A special account counts as active whatever its record holds.
void fill_account_choice(s_account_details& account, const zv_string& record)
{
    account.zvid = record.get_string(QStringLiteral("zvid"));
    account.name = record.get_string(QStringLiteral("name"));
    account.special = record.get_int(QStringLiteral("special")) == 1;
    // With special 1 and status 0 the account gets status 1; with special 0 and no status it gets
    // -2, which keeps a missing status apart from a stored 0.
    account.status =
        account.special ? 1 : zv_numbers::clamp_to_int(record.get_int(QStringLiteral("status"), -2));
}
} // namespace

// service_name is left empty as well, since no key of the record is read for it.
s_user_details user_details_from_record(const zv_string& record)
{
    s_user_details user;
    user.zvid = record.get_string(QStringLiteral("zvid"));
    user.user_type = zv_numbers::clamp_to_int(record.get_int(QStringLiteral("user_type"), 0));
    user.status = zv_numbers::clamp_to_int(record.get_int(QStringLiteral("status"), -2));
    user.first_name = record.get_string(QStringLiteral("first_name"));
    user.last_name = record.get_string(QStringLiteral("last_name"));
    user.username = record.get_string(QStringLiteral("username"));
    user.first_name_lower = user.first_name.toLower();
    user.last_name_lower = user.last_name.toLower();
    user.account_id = record.get_string(QStringLiteral("account_id"));
    user.user_groups = record.get_string(QStringLiteral("user_groups"));
    user.linked_content = record.get_string(QStringLiteral("linked_content"));
    // Kept in lower case only, so the row cannot give back the number as it was written.
    user.studentno_lower = record.get_string(QStringLiteral("studentno")).toLower();
    return user;
}

// The user_type argument decides, not user.user_type, so the caller must pass the right one. Each
// branch writes all three can_ flags, so a second call leaves nothing over from the first.
void set_user_rights(s_user_details& user, int user_type, const zv_string& user_record,
                     const zv_string& station_settings)
{
    user.read_only = user_record.get_int(QStringLiteral("edit_rs.read_only")) == 1;
    switch (user_type) {
    case 4: // database manager
    case 5: // super user
        user.can_cancel = true;
        user.can_resurrect = true;
        user.can_amend_results = true;
        break;
    case 2: // tutor
    case 3: // learning manager
        // The setting is the lowest user type that has the right. With 3, a learning manager
        // passes (3 <= 3) and a tutor does not (3 <= 2); the default of 4 shuts out both.
        user.can_cancel = station_settings.get_int(QStringLiteral("can_cancel"), 4) <= user_type;
        user.can_resurrect = station_settings.get_int(QStringLiteral("can_resurrect"), 4) <= user_type;
        // This right comes from the user's own record rather than the station, and any value but 0
        // grants it.
        user.can_amend_results = user_record.get_int(QStringLiteral("edit_rs.can_amend_results")) != 0;
        break;
    default:
        user.can_cancel = false;
        user.can_resurrect = false;
        user.can_amend_results = false;
        break;
    }
}

s_account_details account_details_from_record(const zv_string& record)
{
    s_account_details account;
    fill_account_choice(account, record);
    account.name_lower = account.name.toLower();
    account.id_number = record.get_string(QStringLiteral("id_number"));
    account.id_number_lower = account.id_number.toLower();
    account.expiry = record.get_int(QStringLiteral("expiry"), 0);
    account.number_of_users = record.get_int(QStringLiteral("number_of_users"), 0);
    account.number_of_results = record.get_int(QStringLiteral("number_of_results"), 0);
    // Made from the record's text, so the row does not depend on the caller's record staying
    // alive.
    account.account_record = zv_string(record.m_text);
    return account;
}

// Fields outside the shared helper keep their defaults: name_lower and account_record stay empty
// and the counts 0, so a choice entry cannot stand in for an accounts-page row.
s_account_details account_choice_from_record(const zv_string& record)
{
    s_account_details account;
    fill_account_choice(account, record);
    return account;
}

const QStringList& content_record_keys()
{
    // Built on the first call and then shared by reference. content_details_from_values reads by
    // index, 0 for zvid up to 6 for linked_content, so a change of order here needs the same
    // change there.
    static const QStringList keys{QStringLiteral("zvid"),          QStringLiteral("name"),
                                  QStringLiteral("description"),   QStringLiteral("status"),
                                  QStringLiteral("c_type"),        QStringLiteral("account_id"),
                                  QStringLiteral("linked_content")};
    return keys;
}

// values must hold at least seven entries, because at() does not accept an index past the end.
// Further entries are ignored.
s_content_record_details content_details_from_values(const zv_string& record, const QStringList& values)
{
    // Text that is empty, not a whole decimal number or too large for a long long takes the
    // missing value: an empty status gives -2, an empty c_type gives 0.
    const auto number = [&](int i, long long missing) {
        bool ok = false;
        const long long value = values.at(i).toLongLong(&ok, 10);
        return zv_numbers::clamp_to_int(ok ? value : missing);
    };
    s_content_record_details content;
    content.record = record;
    content.zvid = values.at(0);
    content.name = zv_string::typed_text(values.at(1));
    content.description = zv_string::typed_text(values.at(2));
    content.name_lower = content.name.toLower();
    content.status = number(3, -2);
    content.c_type = number(4, 0);
    content.account_id = values.at(5);
    content.linked_content = values.at(6);
    return content;
}

// One walk over the text for all its keys: a list of tens of thousands of records reads each.
s_content_record_details content_details_from_record(const zv_string& record)
{
    // Relies on get_strings returning one entry for each key, in key order, also for a key the
    // record lacks.
    return content_details_from_values(record, record.get_strings(content_record_keys()));
}

s_usergroup_details usergroup_details_from_record(const zv_string& record)
{
    s_usergroup_details group;
    group.zvid = record.get_string(QStringLiteral("zvid"));
    group.status = zv_numbers::clamp_to_int(record.get_int(QStringLiteral("status"), -2));
    group.name = zv_string::typed_text(record.get_string(QStringLiteral("name")));
    group.name_lower = group.name.toLower();
    group.description = zv_string::typed_text(record.get_string(QStringLiteral("description")));
    // Lowered from the converted description, so a search compares with the text that is shown and
    // not with its stored form.
    group.description_lower = group.description.toLower();
    group.account_id = record.get_string(QStringLiteral("account_id"));
    group.linked_content = record.get_string(QStringLiteral("linked_content"));
    return group;
}
