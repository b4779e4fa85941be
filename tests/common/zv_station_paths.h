// The paths on which a records page of a real view loses no edit, driven against the stand-in station
// for any of the pages that queue their changes (content, user groups, accounts): a settings change
// taken in place mid-edit, a refusal that holds back no other change, and a kill that loses nothing.
// Each check stops at its first failure, as a test function does.
#pragma once

#include "station_process.h"
#include "zv_dialog_answers.h"
#include "zv_message.h"
#include "zv_records_page.h"
#include "zv_station_view.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>

#include <functional>

// The station's refusals of a connection's writes: a warning, or for the records pages' tables the
// refusal reply whose reason the page asks about.
class zv_refusals
{
public:
    explicit zv_refusals(zv_connect* connection)
        : m_warnings(connection, &zv_connect::warning_message),
          m_replies(connection, &zv_connect::data_available_signal),
          m_asker_replies(connection, &zv_connect::asker_reply_signal)
    {}
    int count() const
    {
        int refusals = m_warnings.count();
        for (const QSignalSpy* spy : {&m_replies, &m_asker_replies})
            for (const QList<QVariant>& reply : *spy)
                refusals += reply.value(0).toString() == QLatin1String("save_refused") ? 1 : 0;
        return refusals;
    }

private:
    QSignalSpy m_warnings;
    QSignalSpy m_replies;
    QSignalSpy m_asker_replies;
};

// A records page of the stand-in's fixtures.
struct zv_records_page_case
{
    QString page;        // the view's object name of the page
    QString table;       // the station's table of its records
    QString command;     // its change command
    QString text_prefix; // of its texts, as "<prefix>_changes_not_saved_warning"
    // The record that the page shows on its View tab, or empty.
    std::function<QString()> shown;
};

inline QString zv_stored(station_process& station, const zv_records_page_case& of, const QString& zvid,
                         const QString& key = QStringLiteral("name"))
{
    return zv_string(station.record(of.table, zvid)).get_string(key);
}

// Another administrator's settings change reaches the user in the middle of a rename in the found
// table, with the record shown on the View tab: the tab and its record stay, nothing is asked, the
// rename stays queued and is saved afterwards.
template <class page_type>
void zv_check_settings_change_in_place(station_process& station, page_type* page,
                                       const zv_records_page_case& of, const QString& zvid, int wait_ms)
{
    QVERIFY(page);
    page->view_button_slot(zvid);
    const int tab = page->m_tab_widget->currentIndex();
    QVERIFY(tab > 0);
    QCOMPARE(of.shown(), zvid);
    const int row = zv_found_row(page->m_found_table, zv_stored(station, of, zvid));
    QVERIFY(row >= 0);
    page->m_found_table->item(row, 2)->setText("Renamed while the settings change");
    QCOMPARE(page->changes().size(), 1);
    zv_dialog_answers answers;

    const QString welcome = "Changed during an edit of " + of.page;
    QVERIFY(station.change_record("settings", "settings", {"welcome_message", welcome}) >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(page->m_settings.get_string("welcome_message"), welcome, wait_ms);
    QVERIFY(answers.asked.isEmpty());
    QCOMPARE(page->m_tab_widget->currentIndex(), tab);
    QCOMPARE(of.shown(), zvid);
    QCOMPARE(page->changes().size(), 1);
    QVERIFY(zv_found_row(page->m_found_table, "Renamed while the settings change") >= 0);
    QVERIFY(page->check_for_save(false));
    QTRY_COMPARE_WITH_TIMEOUT(zv_stored(station, of, zvid), QString("Renamed while the settings change"),
                              wait_ms);
}

// One change of a record of a page.
struct zv_record_change
{
    QString zvid;
    QString key;
    QString value;
};

// One save of two records, the second of which the station refuses: the first is stored and reaches
// another client (seen_elsewhere gives its value of a record's key), the refused one is asked about
// once by name and dropped (No), and the next save is not held up by it.
template <class page_type>
void zv_check_refusal_holds_back_nothing(
    station_process& station, page_type* sender,
    const std::function<QString(const QString&, const QString&)>& seen_elsewhere,
    const zv_records_page_case& of, const zv_record_change& saved, const zv_record_change& refused,
    int wait_ms)
{
    QVERIFY(sender);
    const QString kept = zv_stored(station, of, refused.zvid, refused.key);
    zv_dialog_answers answers;
    answers.buttons << QMessageBox::No;
    sender->add_change_to_queue(saved.zvid, saved.key, saved.value);
    sender->add_change_to_queue(refused.zvid, refused.key, refused.value);
    QVERIFY(sender->check_for_save(false));
    QTRY_COMPARE_WITH_TIMEOUT(seen_elsewhere(saved.zvid, saved.key), saved.value, wait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(answers.asked.size(), 1, wait_ms);
    QVERIFY2(answers.asked.first().text.contains(zv_stored(station, of, refused.zvid)),
             qPrintable(answers.asked.first().text));
    QTRY_VERIFY_WITH_TIMEOUT(sender->changes().isEmpty() && !sender->m_save_queue->sending(), wait_ms);
    QVERIFY(sender->m_save_button->isEnabled());
    QCOMPARE(zv_stored(station, of, refused.zvid, refused.key), kept);

    sender->add_change_to_queue(saved.zvid, saved.key, "Next save");
    QVERIFY(sender->check_for_save(false));
    QTRY_COMPARE_WITH_TIMEOUT(zv_stored(station, of, saved.zvid, saved.key), QString("Next save"), wait_ms);
    QCOMPARE(answers.asked.size(), 1);
}

// A change saved while its writer (the user writer) had just been made read-only at the station: refused,
// kept to correct (Keep all), and the page says that it was kept. Once the right is back, the user's
// Save sends it, and the station's record holds it.
template <class page_type>
void zv_check_held_change_sent_by_save(station_process& station, page_type* page,
                                       const zv_records_page_case& of, const QString& writer,
                                       const zv_record_change& change, int wait_ms)
{
    QVERIFY(page);
    const QString kept = zv_stored(station, of, change.zvid, change.key);
    QVERIFY(kept != change.value);
    zv_dialog_answers answers;
    QSignalSpy messages(page, &zv_records_page::msg_display);
    page->add_change_to_queue(change.zvid, change.key, change.value);
    QCOMPARE(page->changes().size(), 1);
    // Read-only at the station before the save reaches it, which the page hears only afterwards.
    QVERIFY(station.change_record("users", writer, {"edit_rs.read_only", "1"}) >= 0);
    QVERIFY(page->check_for_save(false));
    QTRY_COMPARE_WITH_TIMEOUT(answers.asked.size(), 1, wait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(
        !page->m_save_queue->sending() && page->m_save_queue->refused().contains(change.zvid), wait_ms);
    const QString said = page->m_spec.get_counted("refused_kept_message", 1);
    QVERIFY(!said.isEmpty());
    const auto told = [&] {
        for (const QList<QVariant>& message : messages)
            if (message.at(0).toString().endsWith(said))
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(told(), wait_ms);
    QCOMPARE(zv_stored(station, of, change.zvid, change.key), kept);

    QVERIFY(station.change_record("users", writer, {"edit_rs.read_only", "0"}) >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(!page->m_read_only && page->m_save_button->isEnabled(), wait_ms);
    page->m_save_button->click();
    QTRY_COMPARE_WITH_TIMEOUT(zv_stored(station, of, change.zvid, change.key), change.value, wait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(page->changes().isEmpty() && !page->m_save_queue->sending(), wait_ms);
    QCOMPARE(answers.asked.size(), 1);
}

// A client of the user (tests/bin/zv_unsent_child, data in folder) renames one record and saves it,
// which the station stores without a word, renames a second without saving and is killed (SIGKILL).
// The next log-on to the same folder as connection number offers only the second, with the page's
// message, and a save stores it and ends the file of unsent changes.
template <class page_type>
void zv_check_kept_through_a_kill(station_process& station, const zv_string& specification,
                                  const zv_records_page_case& of, const QString& user, const QString& folder,
                                  quint16 number, const QString& saved, const QString& typed, int wait_ms)
{
    const QString record = station.connection_record(user, user + "-pass");
    QVERIFY(station.misbehave("silent", 1, of.command));
    QVERIFY(station.drop_pushes(1));
    QVERIFY(zv_run_and_kill(
        {folder, record, of.page + "/" + zv_stored(station, of, saved), "save:Saved before the kill",
         of.page + "/" + zv_stored(station, of, typed), "Typed before the kill"},
        [&] {
            return zv_wait_until([&] { return zv_stored(station, of, saved) == "Saved before the kill"; },
                                 wait_ms);
        },
        wait_ms));

    zv_station_view again = zv_view_on_station(record, number, folder, specification);
    page_type* page = again.find_page<page_type>(of.page);
    QVERIFY(page);
    QTRY_COMPARE_WITH_TIMEOUT(page->changes().size(), 1, wait_ms);
    QCOMPARE(page->changes().first().zvid, typed);
    QCOMPARE(page->changes().first().change_data.get_string("name"), QString("Typed before the kill"));
    QCOMPARE(again.view->m_message->m_label->text(),
             page->m_spec.get_string(of.text_prefix + "_changes_not_saved_warning"));
    const QString file = page->m_save_queue->file_path();
    QVERIFY(QFile::exists(file));
    QVERIFY(page->check_for_save(false));
    QTRY_COMPARE_WITH_TIMEOUT(zv_stored(station, of, typed), QString("Typed before the kill"), wait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(!page->m_save_queue->sending() && !QFile::exists(file), wait_ms);
}

// Sends a write request of the writer's and checks how the station took it: refused with one warning
// and nothing stored; a creation (no zvid) answered by its feedback, whose counter_key counts one; or
// the record's key holding value, as stored and as kept.
inline void zv_check_write(zv_connect& writer, station_process& station, const QString& table,
                           const QString& command, const QString& zvid, const QString& key,
                           const QString& value, bool accepted, const QString& feedback,
                           const QString& counter_key, int wait_ms)
{
    zv_refusals warnings(&writer);
    QSignalSpy replies(&writer, &zv_connect::data_available_signal);
    writer.send(command, 20000);
    if (!accepted) {
        QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 1, wait_ms);
    } else if (zvid.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 1, wait_ms);
        QCOMPARE(replies.first().at(0).toString(), feedback);
        QCOMPARE(zv_string(replies.first().at(1).toString()).get_string(counter_key), QString("1"));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(zv_string(station.record(table, zvid)).get_string(key), value, wait_ms);
    }
    if (!zvid.isEmpty())
        QCOMPARE(zv_string(station.record(table, zvid)).get_string(key), value);
    QCOMPARE(warnings.count(), accepted ? 0 : 1);
}

// The columns of a records table's rights test: the user who writes, the write request, the record's
// zvid (empty for a creation), its key and the value the key then holds, and whether it is accepted.
inline void zv_write_columns()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("zvid");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
}

// One row of those columns: the user logged on by log_on_writer sends the request, checked as
// zv_check_write checks it.
inline void zv_check_write_row(const std::function<zv_station_view(const QString&)>& log_on_writer,
                               station_process& station, const QString& table, const QString& feedback,
                               const QString& counter_key, int wait_ms)
{
    QFETCH(QString, user);
    QFETCH(QString, command);
    QFETCH(QString, zvid);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    const zv_station_view writer = log_on_writer(user);
    QVERIFY(writer.connection && writer.connection->m_state == cs_connected);
    zv_check_write(*writer.connection, station, table, command, zvid, key, value, accepted, feedback,
                   counter_key, wait_ms);
}
