// A creation of 5,000 users through the users page's create table while the stand-in station is frozen
// (it carries the creation out, then answers nobody for a time): the page says it waits for the station
// rather than leaving its check's progress standing; a freeze shorter than the creation's time-out does
// not log the editor off; a freeze past it logs off with words that do not call the creation kept and
// sent again; and after a new log-on the station holds each user once, nothing of the creation is sent
// again, and a change saved during the freeze comes back to be saved again, as the words say.
#include "../../common/zv_dialog_answers.h"
#include "../../common/zv_station_page_test.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_page_users.h"
#include "zv_records_page.h"
#include "zv_table.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

namespace {

const int k_wait = 60000;
const int k_users = 5000;

QStringList texts(const QSignalSpy& spy)
{
    QStringList said;
    for (const QList<QVariant>& signal : spy)
        said << signal.at(0).toString();
    return said;
}

} // namespace

class test_creation_frozen : public QObject, zv_station_page_test
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(set_up_and_start());
        QVERIFY(m_station.change_record("accounts", zv_fixture_zvid("ac", 1), {"maximum_users", "0"}) >= 0);
    }

    void keeps_its_word_while_the_station_is_frozen_data();
    void keeps_its_word_while_the_station_is_frozen();
};

void test_creation_frozen::keeps_its_word_while_the_station_is_frozen_data()
{
    QTest::addColumn<bool>("past_time_out");
    QTest::addRow("frozen shorter than the creation's time-out") << false;
    QTest::addRow("frozen past the creation's time-out") << true;
}

void test_creation_frozen::keeps_its_word_while_the_station_is_frozen()
{
    QFETCH(bool, past_time_out);
    zv_dialog_answers answers;
    static int run = 0;
    const int index = ++run;
    const QString user = "frozen_" + QString::number(index);
    const quint16 number = quint16(410 + index);
    QVERIFY(put_user(970 + index, user, 5, QString(), "Frozen"));
    zv_station_view client = log_on_view(user, number);
    QVERIFY(client.view);
    auto* page = qobject_cast<zv_page_users*>(client.view->page("page_users"));
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(!page->m_read_only && page->m_create_button->isEnabled(), k_wait);

    // A keep-alive goes out early in the freeze, as after a quiet minute; the 30 s look at a silent
    // link is shortened to 1.5 s. Past the time-out: the creation's own wait is cut to 20 s.
    zv_connect& connection = *client.connection;
    connection.m_activity_timer->setInterval(1000);
    connection.m_visible_timer->setInterval(5);
    if (past_time_out)
        connection.m_timeout_cap = 20000;

    QTableWidget* table = page->m_create_table;
    table->setRowCount(k_users);
    const QString prefix = "frz" + QString::number(index) + "u";
    for (int row = 0; row < k_users; ++row) {
        const QStringList values = {"Fro", "Zen " + QString::number(row), prefix + QString::number(row),
                                    "pass1234", "Candidate"};
        for (int column = 0; column < values.size(); ++column)
            table->setItem(row, column + 2, new QTableWidgetItem(values.at(column)));
    }
    QComboBox* account = page->m_create_account_menu.m_combo_box;
    account->setCurrentIndex(account->findData(zv_fixture_zvid("ac", 1)));

    const qint64 before = m_station.table_max("users");
    const int creations = m_station.request_count("editor_new_users");
    bool ok = false;
    m_station.command({"freeze", past_time_out ? "600000" : "28000", "editor_new_users"}, &ok);
    QVERIFY(ok);
    QSignalSpy said(page, &zv_records_page::msg_display);
    QSignalSpy warnings(&connection, &zv_connect::warning_message);
    page->m_create_button->click();
    QVERIFY(m_station.wait_for_request("editor_new_users", creations + 1, k_wait));
    QTRY_COMPARE_WITH_TIMEOUT(m_station.table_max("users"), before + k_users, k_wait);

    // While the station is silent the page says it waits for it, not how far its check had come.
    const QString waiting = page->m_spec.get_string("create_waiting_message");
    QVERIFY(!waiting.isEmpty());
    QVERIFY(!said.isEmpty());
    QCOMPARE(said.last().at(0).toString(), waiting);

    const QString edited = zv_fixture_zvid("u", 1);
    const QString value = "Saved while frozen " + QString::number(index);
    if (!past_time_out) {
        // The station answers after the freeze: still logged on, every user said created.
        const QString created = page->m_spec.get_string("create_all_users_created_message");
        QTRY_VERIFY_WITH_TIMEOUT(texts(said).contains(created) || connection.m_user_type == 0, k_wait);
        QVERIFY2(warnings.isEmpty(), qPrintable(texts(warnings).join('\n')));
        QVERIFY(texts(said).contains(created));
        // A keep-alive behind the long push may be late on a busy machine: a look, no log-off.
        QTRY_COMPARE_WITH_TIMEOUT(connection.m_state, cs_connected, k_wait);
        QVERIFY(warnings.isEmpty());
    } else {
        // A change of an existing user saved meanwhile is what is kept, to be saved again.
        page->add_change_to_queue(edited, "last_name", value);
        page->m_save_button->click();
        QVERIFY(page->m_save_queue->sending());
        // Given up: the words do not count the creation among the changes kept and sent again.
        QTRY_COMPARE_WITH_TIMEOUT(connection.m_state, cs_disconnected, k_wait);
        const QString words = zv_string(m_specification.get_string("connection_strings"))
                                  .get_string("lost_contact_creation_warning");
        QVERIFY(!words.isEmpty());
        QCOMPARE(texts(warnings), QStringList{connection.m_connection.get_string("connection_name") + " - " +
                                              words + " " + m_station.address()});
        // The save went with the closed connection, unread: the station never stores it.
        QTRY_COMPARE_WITH_TIMEOUT(m_station.held("receive"), 0, k_wait);
        m_station.command({"freeze", "0"}, &ok);
        QVERIFY(ok);
        QVERIFY(zv_string(m_station.record("users", edited)).get_string("last_name") != value);
    }
    const qint64 made = m_station.table_max("users");
    QCOMPARE(made, before + k_users);
    QVERIFY(zv_log_off(client));

    // A new log-on sends nothing again, and the station holds each user once.
    zv_station_view again = log_on_view(user, number);
    QVERIFY(again.view);
    auto* next = qobject_cast<zv_page_users*>(again.view->page("page_users"));
    QVERIFY(next);
    QTRY_VERIFY_WITH_TIMEOUT(!next->m_read_only && next->m_create_button->isEnabled(), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(!again.connection->m_display.downloading, k_wait);
    QTest::qWait(500);
    QCOMPARE(m_station.request_count("editor_new_users"), creations + 1);
    if (past_time_out) {
        // The one change kept comes back to be saved again, and is stored; nothing of the creation is.
        QTRY_COMPARE_WITH_TIMEOUT(next->changes().size(), 1, k_wait);
        QCOMPARE(next->changes().first().zvid, edited);
        next->m_save_button->click();
        QTRY_COMPARE_WITH_TIMEOUT(zv_string(m_station.record("users", edited)).get_string("last_name"), value,
                                  k_wait);
        QTRY_VERIFY_WITH_TIMEOUT(next->changes().isEmpty() && !next->m_save_queue->sending(), k_wait);
        QCOMPARE(m_station.table_max("users"), made + 1);
    } else {
        QCOMPARE(m_station.table_max("users"), made);
    }
    for (const int row : {0, k_users / 2, k_users - 1}) {
        const QString name = prefix + QString::number(row);
        QCOMPARE(zv_string(m_station.command({"user_named", name})).get_string("username"), name);
        QVERIFY(zv_string(again.connection->m_users->get_record(
                              zv_string(m_station.command({"user_named", name})).get_string("zvid")))
                    .get_string("username") == name);
    }
    QVERIFY(zv_log_off(again));
}

QTEST_MAIN(test_creation_frozen)
#include "test_creation_frozen.moc"
