// Two administrators on one record, each through a real view on the stand-in station: A types a new
// value into the found table and does not save; B saves another. A's page keeps showing A's value
// (which its queue holds and the status line counts) and asks with both values: kept, A's Save stores
// it; taken, A's cell shows B's value and nothing of A's waits. Neither is overwritten unasked.
#include "../../common/zv_station_page_test.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_modal.h"
#include "zv_records_page.h"
#include "zv_save_queue.h"

#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

const int k_wait = 60000;

// A field of a records page's found table, the values the two users type into it.
struct s_field_case
{
    QString page;
    QString table;
    QString zvid;
    QString key;
    int column;
    QString mine;
    QString theirs;
};

int found_row(const QTableWidget* table, const QString& zvid)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 0) && table->item(row, 0)->text() == zvid)
            return row;
    return -1;
}

QString found_text(const QTableWidget* table, const QString& zvid, int column)
{
    const int row = found_row(table, zvid);
    return row >= 0 && table->item(row, column) ? table->item(row, column)->text() : QString();
}

// What A's page showed and held while the question was open.
struct s_seen
{
    QString text;
    QString cell;
    QString queued;
};

} // namespace

class test_changed_meanwhile : public QObject, zv_station_page_test
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(set_up_and_start()); }
    void cleanup() { zv_modal::set_handler(nullptr); }

    void asks_before_another_users_save_replaces_an_unsaved_change_data();
    void asks_before_another_users_save_replaces_an_unsaved_change();
};

void test_changed_meanwhile::asks_before_another_users_save_replaces_an_unsaved_change_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("keep");
    const char* const pages[] = {"users", "groups", "accounts"};
    for (int page = 0; page < 3; ++page) {
        QTest::addRow("%s, keep mine", pages[page]) << page << true;
        QTest::addRow("%s, take theirs", pages[page]) << page << false;
    }
}

void test_changed_meanwhile::asks_before_another_users_save_replaces_an_unsaved_change()
{
    QFETCH(int, page);
    QFETCH(bool, keep);
    const QList<s_field_case> cases = {
        {"page_users", "users", zv_fixture_zvid("u", 1), "last_name", 3, "Alpha", "Bravo"},
        {"page_user_groups", "usergroups", zv_fixture_zvid("ug", 1), "description", 3, "Alpha group",
         "Bravo group"},
        {"page_accounts", "accounts", zv_fixture_zvid("ac", 1), "id_number", 5, "ALPHA-1", "BRAVO-1"}};
    s_field_case of = cases.at(page);
    static int row = 0;
    const int index = ++row;
    of.mine += " " + QString::number(index);
    of.theirs += " " + QString::number(index);
    const auto stored = [&] { return zv_string(m_station.record(of.table, of.zvid)).get_string(of.key); };
    QVERIFY(put_user(900 + index, "meanwhile_a" + QString::number(index), 5, QString(), "Meanwhile"));
    QVERIFY(put_user(950 + index, "meanwhile_b" + QString::number(index), 5, QString(), "Meanwhile"));
    zv_station_view a = log_on_view("meanwhile_a" + QString::number(index), quint16(300 + index));
    zv_station_view b = log_on_view("meanwhile_b" + QString::number(index), quint16(350 + index));
    QVERIFY(a.view && b.view);
    auto* mine = qobject_cast<zv_records_page*>(a.view->page(of.page));
    auto* theirs = qobject_cast<zv_records_page*>(b.view->page(of.page));
    QVERIFY(mine && theirs);
    QTRY_VERIFY_WITH_TIMEOUT(found_row(mine->m_found_table, of.zvid) >= 0 &&
                                 found_row(theirs->m_found_table, of.zvid) >= 0 && !mine->m_read_only &&
                                 !theirs->m_read_only,
                             k_wait);

    QList<s_seen> seen;
    zv_modal::set_handler([&](const s_modal_request& request) {
        seen.append(
            {request.text, found_text(mine->m_found_table, of.zvid, of.column),
             mine->changes().isEmpty() ? QString() : mine->changes().first().change_data.get_string(of.key)});
        s_modal_answer answer;
        answer.button = keep ? QMessageBox::Yes : QMessageBox::No;
        return answer;
    });
    // A types and does not save; B saves another value of the same field.
    mine->m_found_table->item(found_row(mine->m_found_table, of.zvid), of.column)->setText(of.mine);
    QCOMPARE(mine->changes().size(), 1);
    theirs->m_found_table->item(found_row(theirs->m_found_table, of.zvid), of.column)->setText(of.theirs);
    QVERIFY(theirs->user_save(false));
    QTRY_COMPARE_WITH_TIMEOUT(stored(), of.theirs, k_wait);

    // A is asked once with both values; meanwhile its cell shows what its queue holds, A's own value.
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 1, k_wait);
    QVERIFY2(seen.first().text.contains(of.mine) && seen.first().text.contains(of.theirs),
             qPrintable(seen.first().text));
    QCOMPARE(seen.first().cell, of.mine);
    QCOMPARE(seen.first().queued, of.mine);
    QTRY_VERIFY_WITH_TIMEOUT(theirs->changes().isEmpty() && !theirs->m_save_queue->sending(), k_wait);
    if (keep) {
        QCOMPARE(found_text(mine->m_found_table, of.zvid, of.column), of.mine);
        QCOMPARE(mine->changes().size(), 1);
        mine->m_save_button->click();
        QTRY_COMPARE_WITH_TIMEOUT(stored(), of.mine, k_wait);
        QTRY_COMPARE_WITH_TIMEOUT(found_text(theirs->m_found_table, of.zvid, of.column), of.mine, k_wait);
        QTRY_VERIFY_WITH_TIMEOUT(mine->changes().isEmpty() && !mine->m_save_queue->sending(), k_wait);
    } else {
        QCOMPARE(found_text(mine->m_found_table, of.zvid, of.column), of.theirs);
        QVERIFY(mine->changes().isEmpty());
        QVERIFY(!mine->user_save(false));
        QCOMPARE(stored(), of.theirs);
    }
    QCOMPARE(seen.size(), 1);
    QCOMPARE(found_text(mine->m_found_table, of.zvid, of.column), stored());
}

QTEST_MAIN(test_changed_meanwhile)
#include "test_changed_meanwhile.moc"
