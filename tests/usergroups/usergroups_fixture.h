// Shared set-up of the user groups page tests: a private home, the three local tables in a temporary
// folder, the page built from the installation's page description, and answers for its dialogs.
#pragma once

#include "../common/zv_dialog_answers.h"
#include "../common/zv_page_fixture.h"
#include "../common/zv_test_home.h"
#include "zv_modal.h"
#include "zv_page_user_groups.h"
#include "zv_string.h"
#include "zv_table.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace ug {

using zv_page_fixture::zvid;

using zv_page_fixture::item;

inline QString page_spec()
{
    return zv_page_fixture::page_spec("usergroups.txt", "user_groups_spec");
}

// Looks the message up in the same page description that the page is built from, so expected texts
// follow a change of wording.
inline QString text(const QString& key)
{
    return zv_string(page_spec()).get_string(key);
}

// The description is derived from the name: "Everyone" gets "Everyone group". Whatever is in extra
// goes behind the standard fields.
inline QString group(int number, const QString& name, const QString& accounts,
                     const QString& extra = QString())
{
    return item("zvid", zvid("ug", number)) + item("name", name) + item("description", name + " group") +
           item("account_id", accounts) + item("status", "1") + extra;
}

// The item form used in account lists. Two calls joined with + make a group of two accounts.
inline QString account_item(int number)
{
    return "<a>" + zvid("ac", number) + "</a>";
}

using dialog_answers = zv_dialog_answers;

// The order matters here: home folder first, then the tables and their records, and the page last.
// A test still has to call log_on() to hand the page its user and tables.
class page_fixture
{
public:
    page_fixture()
    {
        // The cipher of the tables is found from the program folder.
        QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
        // The folder must exist before the home is pointed at it, as the page is built with that
        // home.
        QDir().mkpath(m_home.path() + "/Desktop");
        zv_test_point_home(m_home.path());
        m_accounts = table("accounts");
        m_groups = table("usergroups");
        m_contents = table("content_records");
        m_accounts->amend_record(item("zvid", "any_account") + item("name", "Every account") +
                                 item("special", "1"));
        m_accounts->amend_record(item("zvid", zvid("ac", 1)) + item("name", "Beta school"));
        // The one account name with a small first letter, which tells sorting with regard to case
        // from sorting without.
        m_accounts->amend_record(item("zvid", zvid("ac", 2)) + item("name", "alpha college"));
        m_accounts->amend_record(item("zvid", zvid("ac", 3)) + item("name", "Zeta trust") +
                                 item("special", "1"));
        m_groups->amend_record(group(1, "Evening class", account_item(1)));
        m_groups->amend_record(group(2, "Everyone", "<a>any_account</a>"));
        // Belongs to accounts 1 and 2 at once, so it is neither one's own group alone.
        m_groups->amend_record(group(3, "Shared staff", account_item(1) + account_item(2)));
        m_groups->amend_record(group(4, "College team", account_item(2)));
        // Names account 1 in its description only: not account 1's group.
        m_groups->amend_record(group(5, "Moved", account_item(2), item("notes", zvid("ac", 1))));
        m_contents->amend_record(item("zvid", zvid("c", 1)) + item("name", "Group course") +
                                 item("account_id", account_item(1)) +
                                 item("candidate_access", item("available", "see_usergroup_membership")));
        // Has no candidate_access of its own but names content 1 in access_borrow, and content 1
        // asks for group membership. Content 3 is open to everyone.
        m_contents->amend_record(item("zvid", zvid("c", 2)) + item("name", "Borrowing course") +
                                 item("account_id", account_item(1)) + item("access_borrow", zvid("c", 1)));
        m_contents->amend_record(item("zvid", zvid("c", 3)) + item("name", "Open course") +
                                 item("account_id", account_item(1)) +
                                 item("candidate_access", item("available", "everyone")));
        m_page = std::make_unique<zv_page_user_groups>(nullptr, page_spec(), QString());
        m_page->m_connection_name = "Test station";
        m_page->resize(900, 700);
    }

    // Each table gets its own path in the temporary folder, and the first two letters of its name
    // as a further argument: "us" for "usergroups".
    std::unique_ptr<zv_table> table(const QString& name)
    {
        return std::make_unique<zv_table>(nullptr, m_folder.path() + "/" + name, 100, name.left(2), enc_plain,
                                          false);
    }

    // The type doubles as the user's number, so log_on(5) logs on user 5 of type 5 in account 1.
    static QString user(int type, const QString& rights = QString(), int account = 1)
    {
        return item("zvid", zvid("u", type)) + item("account_id", zvid("ac", account)) +
               item("user_type", QString::number(type)) + item("edit_rs", rights);
    }

    // Can be called again to change the user or the settings. The page gets bare pointers, and the
    // fixture keeps ownership of the tables.
    void log_on(int type, const QString& rights = QString(), const QString& settings = QString())
    {
        m_page->update_settings(item("tutor_title", "Coach") + settings, e_user_type(type),
                                user(type, rights), m_accounts.get(), m_groups.get(), m_contents.get());
    }

    // The found table's rows as "name|description|account" lines, in table order.
    QStringList found_rows() const { return zv_page_fixture::found_rows(m_page->m_found_table, {2, 3, 4}); }

    int found_row(const QString& name) const { return zv_found_row(m_page->m_found_table, name); }

    // Members are destroyed from the bottom up: the page goes before the tables it points to, and
    // the tables before the folder that holds their files.
    QTemporaryDir m_home;
    QTemporaryDir m_folder;
    std::unique_ptr<zv_table> m_accounts;
    std::unique_ptr<zv_table> m_groups;
    std::unique_ptr<zv_table> m_contents;
    std::unique_ptr<zv_page_user_groups> m_page;
};

} // namespace ug
