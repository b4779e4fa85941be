// Shared set-up of the users page tests: a private home, the four local tables in a temporary folder,
// the page built from the installation's page description, and answers for its questions.
#pragma once

#include "../common/zv_page_fixture.h"
#include "../common/zv_test_home.h"
#include "zv_modal.h"
#include "zv_page_users.h"
#include "zv_string.h"
#include "zv_table.h"

#include <QDir>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace users {

using zv_page_fixture::zvid;

using zv_page_fixture::item;

inline QString page_spec()
{
    return zv_page_fixture::page_spec("users.txt", "user_spec");
}

inline QString text(const QString& key)
{
    return zv_string(page_spec()).get_string(key);
}

inline const QString& titles()
{
    static const QString settings = item("user_title", "Candidate") + item("tutor_title", "Tutor") +
                                    item("learning_manager_title", "Manager") +
                                    item("database_manager_title", "Database manager") +
                                    item("super_user_title", "Super user");
    return settings;
}

// The modal seam answers from a list: each question takes the next button (Yes when the list is
// empty), each file dialog the next path. Every request is kept.
struct dialog_answers
{
    QList<QMessageBox::StandardButton> buttons;
    QStringList paths;
    QList<s_modal_request> asked;
    std::function<void()> while_asking;

    dialog_answers()
    {
        zv_modal::set_handler([this](const s_modal_request& request) {
            asked << request;
            if (while_asking)
                while_asking();
            s_modal_answer answer;
            if (request.kind == modal_question)
                answer.button = buttons.isEmpty() ? QMessageBox::Yes : buttons.takeFirst();
            else if (!paths.isEmpty())
                answer.paths << paths.takeFirst();
            return answer;
        });
    }
    ~dialog_answers() { zv_modal::set_handler(nullptr); }
};

// One user record: number n gives zvid "u-n"; account 1 unless told.
inline QString user_record(int number, const QString& username, const QString& first, const QString& last,
                           int type, const QString& extra = QString(), int account = 1)
{
    // The extra fields come first: a lookup takes the first element of a name.
    return item("zvid", zvid("u", number)) + extra + item("username", username) +
           item("password", "secret" + username) + item("first_name", first) + item("last_name", last) +
           item("account_id", zvid("ac", account)) + item("studentno", "N" + QString::number(number)) +
           item("status", "1") + item("user_type", QString::number(type));
}

class page_fixture
{
public:
    explicit page_fixture(const QString& display_levels = QString())
    {
        // The cipher of the tables is found from the program folder.
        QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
        QDir().mkpath(m_home.path() + "/Desktop");
        zv_test_point_home(m_home.path());
        m_users = table("users");
        m_accounts = table("accounts");
        m_groups = table("usergroups");
        m_contents = table("content_records");
        m_accounts->amend_record(item("zvid", "any_account") + item("name", "Every account") +
                                 item("special", "1"));
        m_accounts->amend_record(item("zvid", zvid("ac", 1)) + item("name", "Beta school"));
        m_accounts->amend_record(item("zvid", zvid("ac", 2)) + item("name", "Alpha college"));
        m_groups->amend_record(item("zvid", zvid("ug", 1)) + item("name", "Group") +
                               item("account_id", "<a>" + zvid("ac", 1) + "</a>"));
        m_groups->amend_record(item("zvid", zvid("ug", 2)) + item("name", "Group 2") +
                               item("account_id", "<a>any_account</a>"));
        m_contents->amend_record(item("zvid", zvid("c", 1)) + item("name", "Linked exam") +
                                 item("c_type", "1") + item("account_id", "<a>" + zvid("ac", 1) + "</a>") +
                                 item("candidate_access", item("available", "see_individual_membership")));
        const QString group = "<g>" + zvid("ug", 1) + "</g>";
        const QString linked = "<c>" + zvid("c", 1) + "</c>";
        add(user_record(1, "amy", "Amy", "Archer", 1, item("user_groups", group)));
        add(user_record(2, "tamy", "Tamy", "Baker", 1, item("linked_content", linked)));
        add(user_record(3, "amy2", "Amelia", "Carter", 1, item("status", "0"), 2));
        add(user_record(4, "bob", "Bob", "Dawson", 1, item("user_groups", group)));
        add(user_record(5, "terry", "Terry", "Evans", 2));
        add(user_record(6, "lena", "Lena", "Fisher", 3));
        add(user_record(7, "dora", "Dora", "Grant", 4));
        add(user_record(8, "sam", "Sam", "Hughes", 5));
        m_page = std::make_unique<zv_page_users>(nullptr, page_spec(), display_levels);
        m_page->m_connection_name = "Test station";
        m_page->resize(1000, 700);
    }

    void add(const QString& record) { m_users->amend_record(record); }

    std::unique_ptr<zv_table> table(const QString& name)
    {
        return std::make_unique<zv_table>(nullptr, m_folder.path() + "/" + name, 100, name.left(2), enc_plain,
                                          false);
    }

    // Logs on as the fixture user of that type (zvid "u-" + 9 + type), with the rights given.
    void log_on(int type, const QString& rights = QString(), const QString& settings = QString())
    {
        const QString me = item("zvid", zvid("u", 90 + type)) + item("account_id", zvid("ac", 1)) +
                           item("user_type", QString::number(type)) + item("edit_rs", rights);
        m_page->update_settings(settings + titles(), e_user_type(type), me, m_users.get(), m_accounts.get(),
                                m_groups.get(), m_contents.get());
    }

    // The user names of the found table, in table order.
    QStringList found() const
    {
        QStringList names;
        QTableWidget* table = m_page->m_found_table;
        for (int row = 0; row < table->rowCount(); ++row)
            names << table->item(row, 4)->text();
        return names;
    }

    int row_of(const QString& username) const
    {
        QTableWidget* table = m_page->m_found_table;
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, 4)->text() == username)
                return row;
        return -1;
    }

    QTemporaryDir m_home;
    QTemporaryDir m_folder;
    std::unique_ptr<zv_table> m_users;
    std::unique_ptr<zv_table> m_accounts;
    std::unique_ptr<zv_table> m_groups;
    std::unique_ptr<zv_table> m_contents;
    std::unique_ptr<zv_page_users> m_page;
};

} // namespace users
