// The content editor end to end against the stand-in station: two real views logged on as two users
// show the fixture content; a screen change saved in one reaches the other's screen, and a read-only
// user's change is refused by the station, nothing changes there, and the change waits in the queue.
#include "../common/zv_station_client.h"
#include "../common/zv_test_home.h"
#include "station_process.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_edit.h"
#include "zv_modal.h"
#include "zv_page_content.h"
#include "zv_password_store.h"
#include "zv_screen_tree.h"
#include "zv_tree_item.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProgressDialog>
#include <QTableWidget>
#include <QTcpServer>
#include <QtTest>

#include <algorithm>

#include <memory>

namespace {

const int k_wait = 60000;

struct client
{
    std::unique_ptr<zv_connect> connection;
    std::unique_ptr<zv_dock> view;
    zv_page_content* page = nullptr;
    zv_edit* editor = nullptr;
};

} // namespace

class test_edit_station : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        zv_password_store::set_available(false);
        QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
        zv_test_point_home(m_home.path());
        QVERIFY(m_specification.load_file(QStringLiteral(ZV_BINARY_DIR "/Resources/specification.txt")));
        zv_modal::set_handler([](const s_modal_request&) {
            s_modal_answer answer;
            answer.button = QMessageBox::Yes;
            return answer;
        });
        QVERIFY(m_station.start("127.0.0.1"));
        QVERIFY(
            m_station.put_record("users", "<zvid>" + zv_fixture_zvid("u", 130) +
                                              "</zvid><username>ed_reader</username><password>ed_reader-pass"
                                              "</password><first_name>Rea</first_name><account_id>" +
                                              zv_fixture_zvid("ac", 1) +
                                              "</account_id><status>1</status><user_type>5</user_type>"
                                              "<edit_rs><read_only>1</read_only></edit_rs>") >= 0);
    }
    void cleanupTestCase() { zv_modal::set_handler(nullptr); }

    void shows_a_saved_screen_change_in_a_second_client();
    void refuses_a_read_only_users_change();
    void puts_a_refused_save_back_into_the_queue();
    void publishes_a_new_version_for_a_second_client();
    void carries_the_default_style_to_station_clients();
    void shows_another_clients_options_rules_and_order();

private:
    client log_on(const QString& user, quint16 number)
    {
        client made;
        const QString folder = m_home.path() + "/data" + QString::number(number) + "/";
        QDir().mkpath(folder);
        made.connection =
            std::make_unique<zv_connect>(nullptr, m_station.connection_record(user, user + "-pass"), number,
                                         folder, m_specification.get_string("connection_strings"));
        if (!zv_log_on_and_wait(*made.connection))
            return made;
        made.view = std::make_unique<zv_dock>(
            "View", nullptr, m_specification.m_text, QList<zv_connect*>{made.connection.get()},
            made.connection->m_connection.get_string("connection_id"), QString());
        if (made.view->m_connection_index < 0)
            made.view->make_connection(0);
        made.page = qobject_cast<zv_page_content*>(made.view->page("page_content"));
        if (made.page) {
            made.editor = made.page->m_edit;
            made.page->view_button_slot(zv_fixture_zvid("c", 1));
        }
        return made;
    }

    static zv_screen* fixture_screen(const client& c)
    {
        const s_screen_list* next = c.editor ? c.editor->version_entry(-1) : nullptr;
        return next && !next->screens.isEmpty() ? next->screens.first().data() : nullptr;
    }

    QTemporaryDir m_home;
    zv_string m_specification;
    station_process m_station;
};

void test_edit_station::shows_a_saved_screen_change_in_a_second_client()
{
    client first = log_on("super", 1);
    client second = log_on("dbmanager", 2);
    QVERIFY(first.editor && second.editor);
    QVERIFY(first.editor->m_station_connection);
    zv_screen* mine = fixture_screen(first);
    zv_screen* theirs = fixture_screen(second);
    QVERIFY(mine && theirs);
    first.editor->m_tree->setCurrentItem(first.editor->m_tree->topLevelItem(0)->child(0));
    first.editor->add_change_to_queue(mine->m_zvid, mine->m_screen_reference, "max_selections", "6",
                                      "max_selections", "");
    first.page->save_button_slot();
    QVERIFY(!first.editor->in_flight().isEmpty());
    // The station's echo confirms the sender's value; the other client's screen takes it as saved.
    QTRY_VERIFY_WITH_TIMEOUT(first.editor->in_flight().isEmpty(), k_wait);
    QCOMPARE(mine->m_saved_data.get_string("max_selections"), QString("6"));
    QTRY_COMPARE_WITH_TIMEOUT(theirs->m_saved_data.get_string("max_selections"), QString("6"), k_wait);
    QCOMPARE(zv_string(m_station.record("content_edit", mine->m_zvid)).get_string("max_selections"),
             QString("6"));
}

void test_edit_station::refuses_a_read_only_users_change()
{
    client reader = log_on("ed_reader", 3);
    QVERIFY(reader.editor);
    QVERIFY(reader.editor->m_read_only);
    zv_screen* screen = fixture_screen(reader);
    QVERIFY(screen);
    // The editor itself queues nothing for a read-only user; a request made anyway is refused by the
    // station and changes nothing there.
    reader.editor->add_change_to_queue(screen->m_zvid, screen->m_screen_reference, "screen_id", "Taken", "",
                                       "");
    QVERIFY(reader.editor->m_changes.isEmpty());
    const QString before = m_station.record("content_edit", screen->m_zvid);
    emit reader.editor->call_to_connection_signal(
        "<cmd>editor_c_edit_change</cmd><c_edit0><zvid>" + screen->m_zvid +
            "</zvid><c_nme>x</c_nme><s_name>x</s_name><change_list><tag>screen_id</tag></change_list>"
            "<change_data><screen_id>Taken</screen_id></change_data></c_edit0>",
        20000);
    QTest::qWait(1500);
    QCOMPARE(m_station.record("content_edit", screen->m_zvid), before);
}

void test_edit_station::puts_a_refused_save_back_into_the_queue()
{
    client writer = log_on("super", 4);
    QVERIFY(writer.editor);
    zv_screen* screen = fixture_screen(writer);
    QVERIFY(screen);
    writer.editor->m_tree->setCurrentItem(writer.editor->m_tree->topLevelItem(0)->child(0));
    writer.editor->add_change_to_queue(screen->m_zvid, screen->m_screen_reference, "min_score_limit", "-3.00",
                                       "", "");
    // The user's rights change at the station after the log-on: the station refuses the save, and the
    // change waits in the queue again instead of being lost.
    const QString super = zv_fixture_zvid("u", 5);
    QVERIFY(m_station.change_record("users", super, {"edit_rs.read_only", "1"}) >= 0);
    writer.page->save_button_slot();
    QVERIFY(!writer.editor->in_flight().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(writer.editor->in_flight().isEmpty(), k_wait);
    QCOMPARE(writer.editor->m_changes.size(), 1);
    QCOMPARE(writer.editor->m_changes.first().change_data.get_string("min_score_limit"), QString("-3.00"));
    QVERIFY(
        zv_string(m_station.record("content_edit", screen->m_zvid)).get_string("min_score_limit").isEmpty());
    QVERIFY(m_station.change_record("users", super, {"edit_rs.read_only", "0"}) >= 0);
}

// The editor builds the fixture content with the real build program, uploads the pack in parts, and
// once the station has all of it sends the version's settings; the station records the version with
// its uploaded pack, and the second client's page is told of the new current version.
void test_edit_station::publishes_a_new_version_for_a_second_client()
{
    client first = log_on("super", 1);
    client second = log_on("dbmanager", 2);
    QVERIFY(first.editor && second.editor && first.page && second.page);
    QTemporaryDir style;
    const QString installed = QStringLiteral(ZV_SOURCE_DIR "/resources/pdb/styles/zovira_default/");
    for (const QString& name : QDir(installed).entryList(QDir::Files))
        QFile::copy(installed + name, style.path() + "/" + name);
    first.editor->m_style.style_folder = style.path() + "/";
    first.editor->m_style.style_settings.load_file(style.path() + "/style.txt");
    first.editor->m_build_program = QStringLiteral(ZV_BINARY_DIR "/bin/zv4build");
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    first.editor->m_texts.set("local_preview_port", QString::number(probe.serverPort()));
    probe.close();
    const int number = first.editor->free_version_number();
    QVERIFY(number >= 0);
    QSignalSpy messages(first.page, SIGNAL(msg_display(QString)));
    first.editor->m_tree->setCurrentItem(first.editor->m_tree->topLevelItem(0));
    // The fixture's preparation screen has no start button: published here as a question screen.
    for (const QPointer<zv_screen>& screen : first.editor->version_entry(-1)->screens)
        if (screen)
            screen->m_working_data.set("screen_type", "0");
    first.editor->publish_slot(QString(), 9);
    const QString content = zv_fixture_zvid("c", 1);
    const QString prefix = QString(content).replace('-', '_') + "_v" + QString::number(number) + "__";
    auto version = [&]() {
        return zv_string(zv_string(m_station.record("content_records", content))
                             .get_string("version" + QString::number(number)));
    };
    QTRY_VERIFY_WITH_TIMEOUT(version().get_string("version_file").startsWith(prefix), 4 * k_wait);
    QCOMPARE(zv_string(m_station.record("content_records", content)).get_string("current_version"),
             QString::number(number));
    QVERIFY(QFile::exists(first.editor->m_database_folder + "zvcontent/" +
                          version().get_string("version_file") + ".zvef"));
    const QString confirmed = first.editor->m_texts.get_string("publish.publish_confirm");
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(messages.begin(), messages.end(),
                    [&](const QList<QVariant>& m) { return m.at(0).toString().startsWith(confirmed); }),
        k_wait);
    QVERIFY(!first.editor->m_build.progress_dialog);
    // The second client's page holds the record with its new current version.
    QTRY_VERIFY_WITH_TIMEOUT(second.page->m_content_records.size() > 0, k_wait);
    bool seen = false;
    for (int i = 0; i < 600 && !seen; ++i) {
        for (const auto& record : second.page->m_content_records)
            if (record.zvid == content &&
                record.record.get_string("current_version") == QString::number(number))
                seen = true;
        if (!seen)
            QTest::qWait(100);
    }
    QVERIFY(seen);
}

void test_edit_station::carries_the_default_style_to_station_clients()
{
    client manager = log_on("dbmanager", 4);
    QVERIFY(manager.editor);
    // The settings push brings the installed default style's folder; the menu lists it and "0" loads it.
    const QString folder = manager.editor->m_database_folder + "styles/zovira_default/";
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + "style.txt"), k_wait);
    QVERIFY(QFile::exists(folder + "start0.png"));
    QVERIFY(manager.editor->m_visual_style.m_combo_box->findData("zovira_default") > 0);
    manager.editor->load_style("0");
    QCOMPARE(manager.editor->m_style.first_text, QString("zovira_default"));
    QVERIFY(manager.editor->m_style.style_settings.get_string("editor_css").contains("font-family"));
}

void test_edit_station::shows_another_clients_options_rules_and_order()
{
    // A content of two screens of its own, so that the order can change.
    const QString account = zv_fixture_zvid("ac", 1);
    const QString content = zv_fixture_zvid("c", 71);
    const QStringList screens = {zv_fixture_zvid("screen", 71), zv_fixture_zvid("screen", 72)};
    QVERIFY(m_station.put_record(
                "content_records",
                "<zvid>" + content +
                    "</zvid><name>Options content</name><c_type>1</c_type>"
                    "<status>0</status><account_id><a>" +
                    account +
                    "</a></account_id>"
                    "<cuid>op</cuid><screen_list>" +
                    screens.join(",") +
                    "</screen_list>"
                    "<options_and_buttons><visual_style>0</visual_style></options_and_buttons>") >= 0);
    for (int i = 0; i < screens.size(); ++i)
        QVERIFY(m_station.put_record("content_edit", "<zvid>" + screens.at(i) + "</zvid><content_id>" +
                                                         content +
                                                         "</content_id><status>1</status><screen_id>S" +
                                                         QString::number(i + 1) +
                                                         "</screen_id>"
                                                         "<object_list></object_list>") >= 0);
    client first = log_on("super", 5);
    client second = log_on("dbmanager", 6);
    QVERIFY(first.editor && second.editor);
    for (client* c : {&first, &second}) {
        c->page->view_button_slot(content);
        QCOMPARE(c->editor->m_content_id, content);
        QCOMPARE(c->editor->m_tree->topLevelItem(0)->childCount(), 2);
    }
    zv_edit* mine = first.editor;
    zv_edit* theirs = second.editor;
    // The first client ticks an option, adds a rule and a category with a typed name, and swaps the
    // screens, then saves.
    mine->m_control_mark_button.m_check_box->setChecked(true);
    mine->m_rules_table->item(0, 1)->setCheckState(Qt::Checked);
    emit mine->m_rules_table->cellClicked(0, 1);
    const QString rule = mine->m_rules_table->item(0, 0)->text();
    mine->m_categories_table->item(0, 1)->setCheckState(Qt::Checked);
    emit mine->m_categories_table->cellClicked(0, 1);
    const QString category = mine->m_categories_table->item(0, 0)->text();
    mine->m_categories_table->item(0, 1)->setText("Nouns <b>");
    emit mine->add_change_to_content_record_queue(content, "screen_list",
                                                  screens.at(1) + "," + screens.at(0));
    first.page->save_button_slot();

    // The second client's editor shows all of it, with the next version on display.
    QTRY_VERIFY_WITH_TIMEOUT(theirs->m_control_mark_button.m_check_box->isChecked(), k_wait);
    QTRY_COMPARE_WITH_TIMEOUT(theirs->m_rules_table->item(0, 0)->text(), rule, k_wait);
    QTRY_COMPARE_WITH_TIMEOUT(theirs->m_categories_table->item(0, 1)->text(), QString("Nouns <b>"), k_wait);
    QCOMPARE(theirs->m_categories_table->item(0, 0)->text(), category);
    QCOMPARE(theirs->m_category_tick_boxes.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(static_cast<zv_tree_item*>(theirs->m_tree->topLevelItem(0)->child(0))->m_id,
                              screens.at(1), k_wait);
    const zv_string stored(m_station.record("content_records", content));
    QCOMPARE(stored.get_string("zvcats." + category + ".cat_name"), QString("Nouns &lt;b&gt;"));
    QCOMPARE(stored.get_string("pass_rules.rule_list"), rule);
    QVERIFY(second.page->changes().isEmpty());
}

QTEST_MAIN(test_edit_station)
#include "test_edit_station.moc"
