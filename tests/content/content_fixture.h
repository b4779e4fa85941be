// Shared set-up of the content page tests: a private home, the local tables in a temporary folder, the
// page built from the installation's page description, and answers for its questions.
#pragma once

#include "../common/zv_page_fixture.h"

#include "../common/zv_test_home.h"
#include "zv_modal.h"
#include "zv_page_content.h"
#include "zv_string.h"
#include "zv_table.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace content_test {

using zv_page_fixture::item;

// One entry of an account list. A record of several accounts has its entries joined with nothing
// between them, as in account_item("ac-1") + account_item("ac-2").
inline QString account_item(const QString& account)
{
    return "<a>" + account + "</a>";
}

inline QString page_spec()
{
    zv_string file;
    file.load_file(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/content.txt"));
    zv_string analysis;
    analysis.load_file(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/analysis.txt"));
    // As the view gives it: the page's own texts, then the analysis page's.
    return file.get_string("content_spec") + analysis.get_string("analysis_spec") +
           "<application_title>Zovira Editor</application_title>";
}

// Looks the wording up in the same description that the page is built from, so an expected text
// follows the specification files instead of being repeated in a test. The files are read again on
// each call.
inline QString text(const QString& key)
{
    return zv_string(page_spec()).get_string(key);
}

// One content record: zvid, name, type, status and account list, then any further tags.
inline QString content(const QString& zvid, const QString& name, int c_type, int status,
                       const QString& accounts, const QString& extra = QString())
{
    return item("zvid", zvid) + item("name", name) + item("c_type", QString::number(c_type)) +
           item("status", QString::number(status)) + item("account_id", accounts) + extra;
}

// One change as the feed brings it: the tags name what changed and the data holds the new values.
// "create" and "delete_record" stand in the tag list in place of a field name; a delete carries
// empty data.
inline QString feed_entry(const QString& zvid, const QStringList& tags, const QString& data)
{
    QString list;
    for (const QString& tag : tags)
        list += item("tag", tag);
    return item("zvid", zvid) + item("tags_changed", list) + item("data_changed", data);
}

// Each question takes the next button (Yes when the list is empty); every question is kept.
struct dialog_answers
{
    QList<QMessageBox::StandardButton> buttons;
    QList<s_modal_request> asked;
    // The file that a save-file dialog chooses; empty cancels.
    QString save_path;

    // The handler keeps this object's address, so the object must stay where it was made until its
    // destructor takes the handler out again.
    dialog_answers()
    {
        zv_modal::set_handler([this](const s_modal_request& request) {
            // Kept before the kind is looked at, so a test that expects an empty list also rules
            // out requests that are not questions.
            asked << request;
            s_modal_answer answer;
            if (request.kind == modal_question)
                answer.button = buttons.isEmpty() ? QMessageBox::Yes : buttons.takeFirst();
            if (request.kind == modal_save_file && !save_path.isEmpty())
                answer.paths << save_path;
            return answer;
        });
    }
    ~dialog_answers() { zv_modal::set_handler(nullptr); }
};

class page_fixture
{
public:
    page_fixture()
    {
        QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
        zv_test_point_home(m_home.path());
        m_accounts = table("accounts");
        m_groups = table("usergroups");
        m_contents = table("content_records");
        // The names sort differently from the zvids: Alpha college is ac-2 and Beta school ac-1,
        // which shows whether a choice is ordered by name.
        m_accounts->amend_record(item("zvid", "any_account") + item("name", "Every organization") +
                                 item("special", "1"));
        m_accounts->amend_record(item("zvid", "ac-1") + item("name", "Beta school"));
        m_accounts->amend_record(item("zvid", "ac-2") + item("name", "Alpha college"));
        // One group of status 1 and one of status 0 in the same account: a log-on to ac-1 is
        // expected to hold just the first.
        m_groups->amend_record(item("zvid", "ug-1") + item("name", "Evening class") +
                               item("account_id", account_item("ac-1")) + item("status", "1"));
        m_groups->amend_record(item("zvid", "ug-2") + item("name", "Old class") +
                               item("account_id", account_item("ac-1")) + item("status", "0"));
    }

    // Writes to the local table only. A page that has already read its list learns of the record
    // through update_data or a new log-on.
    void add(const QString& record) { m_contents->amend_record(record); }

    std::unique_ptr<zv_table> table(const QString& name)
    {
        return std::make_unique<zv_table>(nullptr, m_folder.path() + "/" + name, 100, name.left(2), enc_plain,
                                          false);
    }

    // The zvid comes from the type alone, so type 5 is "u-5" whatever the rights or account.
    static QString user(int type, const QString& rights = QString(), const QString& account = "ac-1")
    {
        return item("zvid", "u-" + QString::number(type)) + item("account_id", account) +
               item("user_type", QString::number(type)) + item("edit_rs", rights);
    }

    // Made on the first call, and only that call's display levels count. A test that needs levels
    // must ask for the page before log_on, which calls this with none.
    zv_page_content& page(const QString& display_levels = QString())
    {
        if (!m_page) {
            m_page = std::make_unique<zv_page_content>(nullptr, page_spec(), display_levels);
            m_page->m_connection_name = "Test station";
            m_page->m_station_connection = true;
            m_page->resize(1000, 700);
        }
        return *m_page;
    }

    // A database folder of the fixture's, made when needed.
    QString database_folder(const QString& name) const
    {
        const QString folder = m_folder.path() + "/" + name;
        QDir().mkpath(folder);
        return folder;
    }

    // Without a database argument the log-on goes to db_one, so repeated log-ons meet the same
    // database; another folder stands for another database. The page gets bare pointers to the
    // tables, which stay the fixture's.
    void log_on(int type, const QString& rights = QString(), const QString& account = "ac-1",
                const QString& database = QString())
    {
        const QString folder = database.isEmpty() ? database_folder("db_one") : database;
        page().update_settings(item("date_format_short", "dd/MM/yyyy") + item("db_path", folder),
                               e_user_type(type), user(type, rights, account), m_contents.get(), nullptr,
                               m_groups.get(), m_accounts.get());
    }

    // The found table's rows as "name|type|status|account" lines, sorted by the table.
    QStringList found_rows() const
    {
        return zv_page_fixture::found_rows(m_page->m_found_table, {2, 3, 4, 5});
    }

    int found_row(const QString& name) const { return zv_found_row(m_page->m_found_table, name); }

    // Members are destroyed from the last to the first: the page goes before the tables it points
    // to, and those before the folder that holds their files.
    QTemporaryDir m_home;
    QTemporaryDir m_folder;
    std::unique_ptr<zv_table> m_accounts;
    std::unique_ptr<zv_table> m_groups;
    std::unique_ptr<zv_table> m_contents;
    std::unique_ptr<zv_page_content> m_page;
};

} // namespace content_test
