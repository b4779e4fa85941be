// Shared set-up of the accounts page tests: a private home, the local accounts table in a temporary
// folder, the page built from the installation's page description on a fixed day, and answers for
// its dialogs.
#pragma once

#include "../common/zv_dialog_answers.h"
#include "../common/zv_page_fixture.h"
#include "../common/zv_test_home.h"
#include "zv_modal.h"
#include "zv_page_accounts.h"
#include "zv_string.h"
#include "zv_table.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace acc {

// The day every page test runs on.
inline QDate today()
{
    return QDate(2030, 6, 15);
}

// An expiry date in the form the accounts table stores, counted from the fixed day: day(-1) is
// 20300614 and day(40) is 20300725.
inline QString day(int offset)
{
    return today().addDays(offset).toString("yyyyMMdd");
}

inline QString zvid(int number)
{
    return "ac-" + QString::number(number);
}

using zv_page_fixture::item;

inline QString page_spec()
{
    return zv_page_fixture::page_spec("accounts.txt", "accounts_spec");
}

// Looks a text up in the same description the page is built from, so tests name a key and needn't
// repeat the wording.
inline QString text(const QString& key)
{
    return zv_string(page_spec()).get_string(key);
}

// Joins the items of one account record; only the name, expiry and number vary, and extra goes at
// the end for items that just some accounts have.
inline QString account(int number, const QString& name, const QString& expiry,
                       const QString& extra = QString())
{
    return item("zvid", zvid(number)) + item("name", name) +
           item("id_number", "ORG-" + QString::number(number)) + item("expiry", expiry) +
           item("maximum_users", "50") + item("maximum_logged_on_users", "10") +
           item("result_credits", "100") + item("number_of_users", "3") + item("number_of_results", "12") +
           item("status", "1") + extra;
}

using dialog_answers = zv_dialog_answers;

// Each instance has its own folders, table and page, so changes made by one test don't reach the
// next. The page has no user until log_on is called.
class page_fixture
{
public:
    page_fixture()
    {
        // The cipher of the tables is found from the program folder.
        QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
        QDir().mkpath(m_home.path() + "/Desktop");
        zv_test_point_home(m_home.path());
        m_accounts =
            std::make_unique<zv_table>(nullptr, m_folder.path() + "/accounts", 100, "ac", enc_plain, false);
        // Unlike the numbered accounts, this one is marked special, has status 0 and carries none
        // of the limits or counts.
        m_accounts->amend_record(item("zvid", "any_account") + item("name", "Every account") +
                                 item("special", "1") + item("status", "0") + item("expiry", "20991231"));
        // The expiries fall yesterday, today, and 39 and 40 days ahead (20300724 and 20300725).
        // The names are stored out of alphabetical order, one of them with a small first letter.
        m_accounts->amend_record(account(1, "Beta school", day(-1)));
        m_accounts->amend_record(account(2, "alpha college", day(0)));
        m_accounts->amend_record(account(3, "Gamma trust", day(39), item("payment_method", "")));
        m_accounts->amend_record(
            account(4, "Delta institute", day(40), item("service_display_name", "Delta")));
        m_page = std::make_unique<zv_page_accounts>(nullptr, page_spec(), QString());
        // Set after construction but before any log_on, so dates worked out from m_today at log-on
        // or later use the fixed day.
        m_page->m_today = [] { return today(); };
        m_page->m_connection_name = "Test station";
        m_page->resize(1000, 700);
    }

    // The id comes from the type alone: type 5 is u-5 whichever account it belongs to.
    static QString user(int type, const QString& rights = QString(), int account = 1)
    {
        return item("zvid", "u-" + QString::number(type)) + item("account_id", zvid(account)) +
               item("user_type", QString::number(type)) + item("edit_rs", rights);
    }

    // The default account is number 1, which expired yesterday; pass another number where that
    // matters. The page gets a plain pointer to the table, which the fixture goes on owning.
    void log_on(int type, const QString& rights = QString(), const QString& settings = QString(),
                int account = 1)
    {
        m_page->update_settings(item("date_format_long_no_day", "d MMMM yyyy") + settings, e_user_type(type),
                                user(type, rights, account), m_accounts.get());
    }

    int found_row(const QString& name) const { return zv_found_row(m_page->m_found_table, name); }

    QStringList found_names() const { return zv_page_fixture::found_rows(m_page->m_found_table, {2}); }

    // Members are destroyed from the last to the first: the page goes before the table it points
    // to, and both before their folders are removed. Keep this order.
    QTemporaryDir m_home;
    QTemporaryDir m_folder;
    std::unique_ptr<zv_table> m_accounts;
    std::unique_ptr<zv_page_accounts> m_page;
};

} // namespace acc
