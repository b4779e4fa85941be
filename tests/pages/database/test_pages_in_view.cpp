// The database, logs and help pages inside a real view: the view makes them from the installed
// specification, hands the database page its settings at log-on without losing edits on later
// connection updates, asks before leaving it, wires the log views, shows context help and passes the
// Edit menu's copy to a log view.
#include "shell_fixture.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_log_view.h"
#include "zv_modal.h"
#include "zv_page_database.h"
#include "zv_page_help.h"
#include "zv_page_interface.h"
#include "zv_page_logs.h"
#include "zv_password_store.h"
#include "zv_table_widget.h"
#include "zv_tree_item.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

class tst_pages_in_view : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<shell_fixture> m_fixture;
    zv_string m_specification;
    QObject m_owner;
    QList<s_modal_request> m_asked;

    zv_connect* logged_on_super_user()
    {
        auto* connection =
            new zv_connect(&m_owner,
                           "<connection_name>Station</connection_name><connection_id>cnid-s"
                           "</connection_id><address>127.0.0.1</address><port>9</port>"
                           "<username>ann</username>",
                           0, m_fixture->data_folder(), m_specification.get_string("connection_strings"));
        connection->m_state = cs_connected;
        connection->m_user_type = 5;
        connection->m_user_details.m_text = "<zvid>u-5</zvid><user_type>5</user_type>";
        connection->m_database_cache.db_settings.m_text =
            "<service_name>Stand-in</service_name><tutor_title>Tutor</tutor_title>";
        connection->m_database_cache.db_folder = m_fixture->data_folder() + "dbtest/";
        return connection;
    }

private slots:
    void initTestCase() { zv_password_store::set_available(false); }
    void init()
    {
        m_fixture = std::make_unique<shell_fixture>();
        m_specification.load_file(m_fixture->resources() + "specification.txt");
        m_specification.set("local_preview_port", QStringLiteral("5999"));
        m_asked.clear();
        zv_modal::set_handler([this](const s_modal_request& request) {
            m_asked << request;
            s_modal_answer answer;
            answer.button = QMessageBox::No;
            return answer;
        });
    }
    void cleanup()
    {
        qDeleteAll(m_owner.children());
        zv_modal::set_handler(nullptr);
        m_fixture.reset();
    }

    void the_view_makes_and_feeds_the_real_pages()
    {
        zv_connect* connection = logged_on_super_user();
        zv_dock view("View", nullptr, m_specification.m_text, {connection}, QString(), QString());
        // Made when first asked for, each bound and logged on then.
        QVERIFY(!view.made_page("page_database"));
        auto* database = qobject_cast<zv_page_database*>(view.page("page_database"));
        auto* logs = qobject_cast<zv_page_logs*>(view.page("page_logs"));
        auto* help = qobject_cast<zv_page_help*>(view.page("page_help"));
        QVERIFY(database && logs && help);
        QCOMPARE(database->m_connection_name, QStringLiteral("Station"));
        QCOMPARE(database->m_database_folder, connection->m_database_cache.db_folder);
        auto* service = database->findChild<QLineEdit*>("service_name");
        QVERIFY(service);
        QCOMPARE(service->text(), QStringLiteral("Stand-in"));

        // Later connection updates with the same settings keep what the user typed.
        view.combo_change("page_database");
        QCOMPARE(view.m_stack->currentWidget(), view.m_database.data());
        service->setText("Typed");
        view.get_connection_state();
        emit connection->connection_update();
        QCOMPARE(service->text(), QStringLiteral("Typed"));

        // Leaving the page asks; No puts the stored value back.
        view.combo_change("page_help");
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_asked.first().text.contains("Service name"));
        QCOMPARE(service->text(), QStringLiteral("Stand-in"));

        // A settings change from the feed refills the form.
        connection->m_database_cache.db_settings.set("service_name", QStringLiteral("Renamed"));
        emit connection->data_change_signal({"settings"}, {});
        QCOMPARE(service->text(), QStringLiteral("Renamed"));

        // Each log view is wired: it knows the folder and hears the connection's replies.
        zv_log_view* second = logs->m_log_views.at(1);
        QCOMPARE(second->m_database_folder, connection->m_database_cache.db_folder);
        second->m_day_names = QStringList{"sync_20240301"};
        second->m_day_texts = QStringList{QString()};
        emit connection->data_available_signal(
            "log_files",
            "<log_tag>1</log_tag><log_file_data><fname>sync_20240301</fname><fdata>zvlogbrk"
            "20240301101010zvlogsepsynczvlogsepsrv1zvlogsep0zvlogsepall well</fdata></log_file_data>");
        QCOMPARE(second->m_log_model->rowCount(), 1);
        QCOMPARE(logs->m_log_views.at(0)->m_log_model->rowCount(), 0);

        // The Edit menu's copy reaches the log view through the page interface.
        second->m_log_table->selectRow(0);
        QVERIFY(zv_pages::edit_call(second, "c"));
        QVERIFY(QApplication::clipboard()->text().endsWith("all well"));

        // Context help on the database page shows its help page and selects its row.
        view.combo_change("page_database");
        view.show_help("context");
        QCOMPARE(view.m_stack->currentWidget(), view.m_help.data());
        QVERIFY(help->m_help_browser->source().toString().endsWith("page_database.html"));
        QCOMPARE(static_cast<zv_tree_item*>(help->m_contents_tree->currentItem())->m_id,
                 QStringLiteral("page_database"));
        QVERIFY(view.get_display_levels().startsWith("<help_splitter>"));
    }
};

QTEST_MAIN(tst_pages_in_view)
#include "test_pages_in_view.moc"
