// A creation that the stand-in station carries out but does not answer, on the groups and accounts
// pages as on the users page: once the answer is overdue the page says that the station has not
// answered yet, gives the create tab back, and takes the rows that the station has made meanwhile
// (which the feed brought, by name) out of the create table, naming them; Create again makes no
// duplicate.
#include "../../common/zv_station_page_test.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_page_accounts.h"
#include "zv_page_common.h"
#include "zv_page_user_groups.h"
#include "zv_records_page.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

namespace {

const int k_wait = 60000;

// The names typed into the create table's rows, one a row.
QStringList used_names(const QTableWidget* table)
{
    QStringList names;
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 2) && !table->item(row, 2)->text().trimmed().isEmpty())
            names << table->item(row, 2)->text();
    return names;
}

} // namespace

class test_creation_unanswered : public QObject, zv_station_page_test
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(set_up_and_start());
        // 1 s and 25 ms a row, then the grace: the answer is overdue some 6 s after the request.
        zv_page_common::set_creation_time_base_ms(1000);
    }
    void cleanupTestCase() { zv_page_common::set_creation_time_base_ms(0); }

    void says_so_and_takes_out_the_rows_made_data();
    void says_so_and_takes_out_the_rows_made();
};

void test_creation_unanswered::says_so_and_takes_out_the_rows_made_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("groups") << "page_user_groups";
    QTest::newRow("accounts") << "page_accounts";
}

void test_creation_unanswered::says_so_and_takes_out_the_rows_made()
{
    QFETCH(QString, page);
    static int row = 0;
    const int index = ++row;
    const bool groups = page == "page_user_groups";
    const QString table_name = groups ? "usergroups" : "accounts";
    const QString command = groups ? "editor_new_user_groups" : "editor_new_accounts";
    QVERIFY(put_user(980 + index, "unanswered_" + QString::number(index), 5, QString(), "Unanswered"));
    zv_station_view client = log_on_view("unanswered_" + QString::number(index), quint16(400 + index));
    QVERIFY(client.view);
    auto* target = qobject_cast<zv_records_page*>(client.view->page(page));
    QVERIFY(target);
    QTRY_VERIFY_WITH_TIMEOUT(!target->m_read_only && target->m_create_button->isEnabled(), k_wait);

    QTableWidget* table = target->m_create_table;
    const QStringList names = {"Unanswered " + QString::number(index) + " one",
                               "Unanswered " + QString::number(index) + " two",
                               "Unanswered " + QString::number(index) + " three"};
    table->setRowCount(names.size() + 1);
    for (int i = 0; i < names.size(); ++i) {
        table->setItem(i, 2, new QTableWidgetItem(names.at(i)));
        if (!groups) {
            table->setItem(i, 3, new QTableWidgetItem("40"));
            table->setItem(i, 4, new QTableWidgetItem("300"));
            table->setItem(i, 5, new QTableWidgetItem("UN-" + QString::number(index * 10 + i)));
        }
    }
    const qint64 before = m_station.table_max(table_name);
    QVERIFY(m_station.misbehave("silent", 1, command));
    QSignalSpy messages(target, &zv_records_page::msg_display);
    if (groups) {
        auto* page_groups = qobject_cast<zv_page_user_groups*>(target);
        QComboBox* accounts = page_groups->m_create_account.m_combo_box;
        accounts->setCurrentIndex(accounts->findData(zv_fixture_zvid("ac", 1)));
        page_groups->create_user_groups_slot();
    } else {
        qobject_cast<zv_page_accounts*>(target)->create_accounts_slot();
    }
    QVERIFY(m_station.wait_for_request(command));
    QTRY_COMPARE_WITH_TIMEOUT(m_station.table_max(table_name), before + names.size(), k_wait);

    // Overdue: said, the tab back, and the rows made gone from the table, named.
    const QString overdue = target->m_spec.get_string("create_no_answer_warning");
    QVERIFY(!overdue.isEmpty());
    const auto said = [&] {
        for (const QList<QVariant>& message : messages)
            if (message.at(0).toString().startsWith(overdue))
                return message.at(0).toString();
        return QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!said().isEmpty(), k_wait);
    QVERIFY(target->m_create_button->isEnabled() && table->isEnabled());
    for (const QString& name : names)
        QVERIFY2(said().contains(name), qPrintable(said()));
    QCOMPARE(used_names(table), QStringList());

    // Create again has nothing to make: the station holds each name once.
    if (groups)
        qobject_cast<zv_page_user_groups*>(target)->create_user_groups_slot();
    else
        qobject_cast<zv_page_accounts*>(target)->create_accounts_slot();
    QCOMPARE(
        messages.last().at(0).toString(),
        target->m_spec.get_string(groups ? "create_no_user_groups_warning" : "create_no_accounts_warning"));
    QVERIFY(target->m_create_button->isEnabled());
    QCOMPARE(m_station.table_max(table_name), before + names.size());
}

QTEST_MAIN(test_creation_unanswered)
#include "test_creation_unanswered.moc"
