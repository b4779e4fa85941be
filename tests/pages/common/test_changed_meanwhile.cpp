// Two administrators on one record, each through a real view on the stand-in station: A types a new
// value into the found table and does not save; B saves another. A's page keeps showing A's value
// (which its queue holds and the status line counts) and asks with both values: kept, A's Save stores
// it; taken, A's cell shows B's value and nothing of A's waits. Neither is overwritten unasked.
// Two saves of one field at the same moment (carried out in one turn of the station, or one right after
// the other): the administrator whose saved value the other's replaced is told with both values and
// puts it back or keeps theirs, and every answer of either question is carried out.
#include "../../common/zv_station_page_test.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_modal.h"
#include "zv_records_page.h"
#include "zv_save_queue.h"

#include <QPushButton>
#include <QScopeGuard>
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

s_field_case field_case(int page)
{
    const QList<s_field_case> cases = {
        {"page_users", "users", zv_fixture_zvid("u", 1), "last_name", 3, "Alpha", "Bravo"},
        {"page_user_groups", "usergroups", zv_fixture_zvid("ug", 1), "description", 3, "Alpha group",
         "Bravo group"},
        {"page_accounts", "accounts", zv_fixture_zvid("ac", 1), "id_number", 5, "ALPHA-1", "BRAVO-1"}};
    return cases.at(page);
}

const char* const save_commands[] = {"editor_users_change", "editor_user_groups_change",
                                     "editor_accounts_change"};

// The two administrators' pages of the case, once each lists the record and may change it.
bool both_on_the_record(const s_field_case& of, const zv_station_view& a, const zv_station_view& b,
                        zv_records_page** mine, zv_records_page** theirs)
{
    if (!a.view || !b.view)
        return false;
    *mine = qobject_cast<zv_records_page*>(a.view->page(of.page));
    *theirs = qobject_cast<zv_records_page*>(b.view->page(of.page));
    if (!*mine || !*theirs)
        return false;
    return zv_wait_until(
        [&] {
            return found_row((*mine)->m_found_table, of.zvid) >= 0 &&
                   found_row((*theirs)->m_found_table, of.zvid) >= 0 && !(*mine)->m_read_only &&
                   !(*theirs)->m_read_only;
        },
        k_wait);
}

// When B saves, against A's save of the same field.
enum class e_moment
{
    // Both saves carried out in one turn of the station.
    one_turn,
    // Both sent at once, carried out one after the other.
    no_hold,
    // B's save once A's has reached B's page (B is asked first, as a person then saves seconds later).
    after,
    // B's save sent and confirmed while B's question is open.
    while_asked
};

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
    void tells_whose_saved_value_a_save_at_the_same_moment_replaced_data();
    void tells_whose_saved_value_a_save_at_the_same_moment_replaced();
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
    s_field_case of = field_case(page);
    static int row = 0;
    const int index = ++row;
    of.mine += " " + QString::number(index);
    of.theirs += " " + QString::number(index);
    const auto stored = [&] { return zv_string(m_station.record(of.table, of.zvid)).get_string(of.key); };
    QVERIFY(put_user(900 + index, "meanwhile_a" + QString::number(index), 5, QString(), "Meanwhile"));
    QVERIFY(put_user(950 + index, "meanwhile_b" + QString::number(index), 5, QString(), "Meanwhile"));
    zv_station_view a = log_on_view("meanwhile_a" + QString::number(index), quint16(300 + index));
    zv_station_view b = log_on_view("meanwhile_b" + QString::number(index), quint16(350 + index));
    zv_records_page* mine = nullptr;
    zv_records_page* theirs = nullptr;
    QVERIFY(both_on_the_record(of, a, b, &mine, &theirs));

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
        // A person answers after B's save has left the moment in which two saves cross: B is not told.
        QTRY_VERIFY_WITH_TIMEOUT(!theirs->watching_saved(of.zvid, of.key), k_wait);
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

Q_DECLARE_METATYPE(e_moment)

void test_changed_meanwhile::tells_whose_saved_value_a_save_at_the_same_moment_replaced_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<e_moment>("moment");
    // A's answer to "saved over yours" (put mine back), B's to either question (keep mine).
    QTest::addColumn<bool>("a_puts_back");
    QTest::addColumn<bool>("b_keeps");
    QTest::addColumn<bool>("a_wins");
    QTest::addColumn<int>("a_asked");
    QTest::addColumn<int>("b_asked");
    struct s_row
    {
        const char* name;
        e_moment moment;
        bool a_puts_back;
        bool b_keeps;
        bool a_wins;
        int a_asked;
        int b_asked;
    };
    const s_row rows[] = {
        {"one turn, both put back", e_moment::one_turn, true, true, false, 1, 1},
        {"one turn, A puts back, B keeps theirs", e_moment::one_turn, true, false, true, 1, 1},
        {"no hold, A keeps theirs", e_moment::no_hold, false, true, false, 1, 0},
        {"no hold, A puts back", e_moment::no_hold, true, false, true, 1, 1},
        {"after, B keeps mine, A puts back", e_moment::after, true, true, true, 1, 1},
        {"after, B takes theirs", e_moment::after, true, false, true, 0, 1},
        {"B saved while asked, takes theirs", e_moment::while_asked, false, false, true, 1, 1},
        {"B saved while asked, keeps mine", e_moment::while_asked, false, true, false, 1, 1}};
    const char* const pages[] = {"users", "groups", "accounts"};
    for (int page = 0; page < 3; ++page)
        for (const s_row& row : rows)
            QTest::addRow("%s, %s", pages[page], row.name)
                << page << row.moment << row.a_puts_back << row.b_keeps << row.a_wins << row.a_asked
                << row.b_asked;
}

void test_changed_meanwhile::tells_whose_saved_value_a_save_at_the_same_moment_replaced()
{
    QFETCH(int, page);
    QFETCH(e_moment, moment);
    QFETCH(bool, a_puts_back);
    QFETCH(bool, b_keeps);
    QFETCH(bool, a_wins);
    QFETCH(int, a_asked);
    QFETCH(int, b_asked);
    s_field_case of = field_case(page);
    static int row = 0;
    const int index = ++row;
    of.mine += " at once " + QString::number(index);
    of.theirs += " at once " + QString::number(index);
    const auto stored = [&] { return zv_string(m_station.record(of.table, of.zvid)).get_string(of.key); };
    const QString a_user = "at_once_a" + QString::number(index);
    const QString b_user = "at_once_b" + QString::number(index);
    QVERIFY(put_user(1000 + index, a_user, 5, QString(), "At once"));
    QVERIFY(put_user(1050 + index, b_user, 5, QString(), "At once"));
    // Every crossing is watched for, however slow the machine: what is told does not hang on its speed.
    zv_records_page::set_saved_watch_ms(10 * k_wait);
    const auto restore = qScopeGuard([] { zv_records_page::set_saved_watch_ms(0); });
    const QString expected = a_wins ? of.mine : of.theirs;
    {
        zv_station_view a = log_on_view(a_user, quint16(400 + index));
        zv_station_view b = log_on_view(b_user, quint16(450 + index));
        zv_records_page* mine = nullptr;
        zv_records_page* theirs = nullptr;
        QVERIFY(both_on_the_record(of, a, b, &mine, &theirs));
        const auto settled = [](zv_records_page* page) {
            return page->changes().isEmpty() && !page->m_save_queue->sending();
        };

        QStringList asked_a;
        QStringList asked_b;
        // Gone before the views, whose ends may still ask.
        const auto unanswered = qScopeGuard([] { zv_modal::set_handler(nullptr); });
        zv_modal::set_handler([&](const s_modal_request& request) {
            s_modal_answer answer;
            const bool of_a = request.parent == mine;
            (of_a ? asked_a : asked_b) << request.text;
            if (!of_a && moment == e_moment::while_asked && asked_b.size() == 1) {
                // The question is open while B's save goes and the station confirms it.
                theirs->user_save(false);
                if (!zv_wait_until([&] { return settled(theirs) && stored() == of.theirs; }, k_wait))
                    qWarning("B's save was not confirmed while asked");
            }
            answer.button = (of_a ? a_puts_back : b_keeps) ? QMessageBox::Yes : QMessageBox::No;
            return answer;
        });
        mine->m_found_table->item(found_row(mine->m_found_table, of.zvid), of.column)->setText(of.mine);
        theirs->m_found_table->item(found_row(theirs->m_found_table, of.zvid), of.column)->setText(of.theirs);
        QCOMPARE(mine->changes().size(), 1);
        QCOMPARE(theirs->changes().size(), 1);
        switch (moment) {
        case e_moment::one_turn:
            QVERIFY(m_station.hold_requests(save_commands[page], 2));
            QVERIFY(mine->user_save(false));
            QVERIFY(theirs->user_save(false));
            break;
        case e_moment::no_hold:
            QVERIFY(mine->user_save(false));
            QVERIFY(theirs->user_save(false));
            break;
        case e_moment::after:
        case e_moment::while_asked:
            QVERIFY(mine->user_save(false));
            QTRY_COMPARE_WITH_TIMEOUT(asked_b.size(), 1, k_wait);
            if (moment == e_moment::after)
                theirs->user_save(false);
            break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(asked_a.size() == a_asked && asked_b.size() == b_asked && settled(mine) &&
                                     settled(theirs) && stored() == expected,
                                 k_wait);
        const QString told = mine->m_spec.get_string("changed_over_saved_question");
        // Settled: one more round trip of each brings no further question.
        QVERIFY(zv_log_off(a));
        QVERIFY(zv_log_off(b));
        QCOMPARE(asked_a.size(), a_asked);
        QCOMPARE(asked_b.size(), b_asked);
        // Every question names both values.
        for (const QString& text : asked_a + asked_b)
            QVERIFY2(text.contains(of.mine) && text.contains(of.theirs), qPrintable(text));
        if (a_asked)
            QVERIFY2(!told.isEmpty() && asked_a.first().contains(told), qPrintable(asked_a.first()));
    }
    QCOMPARE(stored(), expected);

    // A fresh log-on shows the stored value and offers nothing again.
    zv_station_view again = log_on_view(a_user, quint16(400 + index));
    QVERIFY(again.view);
    auto* page_again = qobject_cast<zv_records_page*>(again.view->page(of.page));
    QVERIFY(page_again);
    QTRY_COMPARE_WITH_TIMEOUT(found_text(page_again->m_found_table, of.zvid, of.column), expected, k_wait);
    QVERIFY(page_again->changes().isEmpty());
    QVERIFY(zv_log_off(again));
}

QTEST_MAIN(test_changed_meanwhile)
#include "test_changed_meanwhile.moc"
