// The save queue on its own: what a feed value confirms, a value set back while a save is in flight,
// a refusal that holds one record apart, the time-out, and the file of unsent changes that a second
// queue (a later run of the program) reads back.
#include "zv_save_queue.h"

#include "../common/zv_child_process.h"
#include "../common/zv_dialog_answers.h"
#include "../common/zv_failing_writes.h"
#include "../common/zv_power_loss_disk.h"
#include "zv_encrypt.h"
#include "zv_queue_state.h"
#include "zv_string.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

const QString command = QStringLiteral("editor_content_change");
const QString element = QStringLiteral("content");

// The value of a tag in a queue, or "-" when the queue does not hold it.
QString held(const QList<s_change>& queue, const QString& zvid, const QString& tag)
{
    const int index = find_change(queue, zvid);
    if (index < 0 || !change_tags(queue.at(index)).contains(tag))
        return QStringLiteral("-");
    return queue.at(index).change_data.get_string(tag);
}

// The records of each sent command, in order.
QStringList sent_records(const QSignalSpy& sends)
{
    QStringList sent;
    for (const QList<QVariant>& send : sends) {
        const zv_string text(send.at(0).toString());
        QStringList records;
        for (int i = 0; !text.get_string(element + QString::number(i)).isEmpty(); ++i)
            records << zv_string(text.get_string(element + QString::number(i))).get_string("zvid");
        sent << records.join(QLatin1Char('+'));
    }
    return sent;
}

// Edits from step first to step last - 1 of a run that queues values over a few records, sends, is
// confirmed, sets values back and drops records, as a page's user does; after each call, when given.
void run_edits(zv_save_queue& queue, int first, int last, const std::function<void()>& after = {})
{
    const auto then = [&after] {
        if (after)
            after();
    };
    for (int step = first; step < last; ++step) {
        const QString zvid = QStringLiteral("r") + QString::number(step % 7);
        const QString tag = QStringLiteral("t") + QString::number(step % 3);
        queue.queue(zvid, tag, QStringLiteral("v") + QString::number(step));
        then();
        if (step % 5 == 0) {
            queue.send();
            then();
        }
        if (step % 5 == 2 && !queue.in_flight().isEmpty()) {
            const s_change& sent = queue.in_flight().first();
            const QString sent_tag = change_tags(sent).first();
            queue.confirm(sent.zvid, sent_tag, sent.change_data.get_string(sent_tag));
            then();
        }
        if (step % 11 == 4) {
            queue.unqueue(zvid, tag);
            then();
        }
        if (step % 13 == 6) {
            queue.drop_record(zvid);
            then();
        }
    }
}

// What a later run of the program offers from the file as it is now (read from a copy, in a folder of
// its own), as zv_queue_state lines.
QStringList offered_from(const zv_save_queue& queue)
{
    QTemporaryDir later_folder;
    const QString copy = later_folder.filePath(QFileInfo(queue.file_path()).fileName());
    if (QFile::exists(queue.file_path()) && !QFile::copy(queue.file_path(), copy))
        return {QStringLiteral("the file could not be copied")};
    zv_save_queue later("content", command, element);
    later.open(later_folder.path(), "u1");
    return zv_queue_state(later).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::vector<zv_power_loss::s_operation> g_observed;

void observe(const zv_table_files::s_file_operation& operation)
{
    g_observed.push_back(zv_power_loss::observed(operation));
}

} // namespace

class test_save_queue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin"); }

    void confirms_only_an_equal_value_tag_by_tag();
    void keeps_a_value_set_back_while_its_save_is_in_flight();
    // A change made over a stored copy known to be behind (a screen order brought back before the
    // deletion's order has arrived) is sent although that copy holds its value, until the feed brings
    // the tag; a plain change of the same value is not.
    void sends_a_change_made_over_a_stale_copy();
    void holds_a_refused_record_apart_and_saves_the_others();
    void tells_of_a_refused_save_once_every_record_is_answered();
    void finds_a_few_refused_among_many_in_a_few_requests();
    void names_the_fields_of_the_reasons_by_their_titles();
    void gives_changes_back_at_the_time_out();
    void names_the_records_that_a_no_drops();
    void forgets_a_password_awaited_over_a_log_off();
    void keeps_unconfirmed_changes_in_an_enciphered_file();
    void cuts_off_a_torn_last_entry();
    void reads_a_file_of_the_unchained_entries_as_before();
    void starts_its_chain_again_in_a_file_cut_to_nothing();
    void gives_a_second_program_on_the_folder_a_file_of_its_own();
    void says_once_that_the_file_fails_and_writes_it_whole_again_data();
    void says_once_that_the_file_fails_and_writes_it_whole_again();
    void keeps_each_step_whole_through_a_kill_after_every_file_operation();
    void keeps_what_was_safe_and_offers_nothing_stale_after_a_kill_on_a_failing_disk_data();
    void keeps_what_was_safe_and_offers_nothing_stale_after_a_kill_on_a_failing_disk();
    void keeps_what_it_held_at_the_last_pause_through_a_power_loss_data();
    void keeps_what_it_held_at_the_last_pause_through_a_power_loss();
    void forgets_a_value_whose_parts_were_set_before_its_save();
    void sends_the_records_of_one_settings_record_as_one();
    void leaves_a_file_it_cannot_open_as_it_is_and_keeps_one_of_its_own_data();
    void leaves_a_file_it_cannot_open_as_it_is_and_keeps_one_of_its_own();
    void keeps_appending_to_its_file_in_a_folder_it_cannot_write();
    void writes_the_file_whole_at_a_quit_that_passes_no_close_data();
    void writes_the_file_whole_at_a_quit_that_passes_no_close();
};

void test_save_queue::confirms_only_an_equal_value_tag_by_tag()
{
    zv_save_queue queue("content", command, element);
    QSignalSpy sends(&queue, &zv_save_queue::send_signal);
    QSignalSpy confirmed(&queue, &zv_save_queue::confirmed_signal);
    queue.queue("r1", "name", "New name");
    queue.queue("r1", "description", "Words");
    QVERIFY(queue.send());
    QCOMPARE(sends.count(), 1);
    QCOMPARE(sends.first().at(1).toInt(), zv_save_queue::default_time_out_ms);
    QVERIFY(queue.queued().isEmpty());

    queue.confirm("r1", "name", "Another client's name");
    QCOMPARE(held(queue.in_flight(), "r1", "name"), QString("New name"));
    queue.confirm("r1", "name", "New name");
    QCOMPARE(held(queue.in_flight(), "r1", "name"), QString("-"));
    QCOMPARE(held(queue.in_flight(), "r1", "description"), QString("Words"));
    QCOMPARE(confirmed.count(), 0);
    queue.confirm("r1", "description", "Words");
    QVERIFY(!queue.sending());
    QCOMPARE(confirmed.count(), 1);
    // Nothing left: a save sends nothing.
    QVERIFY(!queue.send());
}

void test_save_queue::keeps_a_value_set_back_while_its_save_is_in_flight()
{
    zv_save_queue queue("content", command, element);
    const auto stored = [](const QString&, const QString&, QString& value) {
        value = QStringLiteral("Stored");
        return true;
    };
    queue.queue("r1", "name", "Sent");
    QVERIFY(queue.send());
    // The stored value is stale while "Sent" is on its way: setting it back is a change of its own.
    queue.set_back("r1", "name", "Stored");
    queue.prune(stored);
    QCOMPARE(held(queue.queued(), "r1", "name"), QString("Stored"));
    QVERIFY(queue.send());
    QCOMPARE(held(queue.in_flight(), "r1", "name"), QString("Stored"));

    // With nothing in flight, setting back takes the change out.
    queue.confirm("r1", "name", "Stored");
    queue.queue("r1", "name", "Edited");
    queue.set_back("r1", "name", "Stored");
    QVERIFY(queue.queued().isEmpty());
    queue.queue("r1", "name", "Stored");
    queue.prune(stored);
    QVERIFY(queue.queued().isEmpty());
}

void test_save_queue::sends_a_change_made_over_a_stale_copy()
{
    zv_save_queue queue("content", command, element);
    const auto stored = [](const QString&, const QString&, QString& value) {
        value = QStringLiteral("s1,s2");
        return true;
    };
    queue.queue_over_stale("c1", "screen_list", "s1,s2");
    queue.queue("c2", "screen_list", "s1,s2");
    queue.prune(stored);
    QCOMPARE(held(queue.queued(), "c1", "screen_list"), QString("s1,s2"));
    QCOMPARE(held(queue.queued(), "c2", "screen_list"), QString("-"));
    QVERIFY(queue.send());
    QCOMPARE(held(queue.in_flight(), "c1", "screen_list"), QString("s1,s2"));

    // Once the feed has brought the tag the stored copy is the station's again.
    queue.confirm("c1", "screen_list", "s1,s2");
    queue.queue("c1", "screen_list", "s1,s2");
    queue.prune(stored);
    QVERIFY(queue.queued().isEmpty());
    // Taken out by the user, it is a plain change the next time.
    queue.queue_over_stale("c1", "screen_list", "s2");
    queue.unqueue("c1", "screen_list");
    queue.queue("c1", "screen_list", "s1,s2");
    queue.prune(stored);
    QVERIFY(queue.queued().isEmpty());
}

void test_save_queue::holds_a_refused_record_apart_and_saves_the_others()
{
    zv_save_queue queue("content", command, element);
    QSignalSpy sends(&queue, &zv_save_queue::send_signal);
    QSignalSpy refusals(&queue, &zv_save_queue::refused_signal);
    for (const char* zvid : {"r1", "r2", "r3"})
        queue.queue(zvid, "name", QStringLiteral("Name of ") + zvid);
    QVERIFY(queue.send());
    // The station refuses the whole request: it goes again as its two halves, a refused half halved
    // again, down to the record refused alone.
    queue.refuse("A name is taken.");
    QCOMPARE(sent_records(sends), QStringList({"r1+r2+r3", "r1"}));
    queue.confirm("r1", "name", "Name of r1");
    QCOMPARE(sent_records(sends).last(), QString("r2+r3"));
    queue.refuse("A name is taken.");
    QCOMPARE(sent_records(sends).last(), QString("r2"));
    QCOMPARE(refusals.count(), 0);
    queue.refuse("A name is taken.");
    QCOMPARE(refusals.count(), 1);
    QCOMPARE(refusals.first().at(0).toString(), QString("r2"));
    QCOMPARE(refusals.first().at(1).toString(), QString("A name is taken."));
    QCOMPARE(sent_records(sends).last(), QString("r3"));
    queue.confirm("r3", "name", "Name of r3");
    QVERIFY(!queue.sending());

    // The refused change is kept, shown, and not sent with later saves.
    QCOMPARE(held(queue.queued(), "r2", "name"), QString("Name of r2"));
    QVERIFY(queue.refused().contains("r2"));
    queue.queue("r4", "name", "Name of r4");
    QVERIFY(queue.send());
    QCOMPARE(sent_records(sends).last(), QString("r4"));
    queue.confirm("r4", "name", "Name of r4");
    // Correcting it sends it again; dropping it leaves the others.
    queue.queue("r2", "name", "Corrected");
    QVERIFY(queue.refused().isEmpty());
    QVERIFY(queue.send());
    QCOMPARE(sent_records(sends).last(), QString("r2"));
    queue.refuse("Still taken.");
    queue.queue("r5", "name", "Name of r5");
    queue.drop_record("r2");
    QCOMPARE(held(queue.queued(), "r2", "name"), QString("-"));
    QCOMPARE(held(queue.queued(), "r5", "name"), QString("Name of r5"));
}

void test_save_queue::tells_of_a_refused_save_once_every_record_is_answered()
{
    zv_save_queue queue("content", command, element);
    QSignalSpy batches(&queue, &zv_save_queue::refused_batch_signal);
    QSignalSpy confirmed(&queue, &zv_save_queue::confirmed_signal);
    for (const char* zvid : {"r1", "r2", "r3", "r4"})
        queue.queue(zvid, "name", QStringLiteral("Name of ") + zvid);
    QVERIFY(queue.send());
    // The station's words come before the refusal that has none of its own.
    queue.note_refusal_reason("Refused whole.");
    queue.refuse(QString());
    queue.refuse("The first half refused.");
    queue.confirm("r1", "name", "Name of r1");
    queue.note_refusal_reason("A name is taken.");
    queue.refuse(QString());
    QCOMPARE(queue.refused().value("r2"), QString("A name is taken."));
    queue.refuse("The second half refused.");
    queue.refuse("Too long.");
    QCOMPARE(batches.count(), 0);
    queue.confirm("r4", "name", "Name of r4");
    // One word for the save, and none saying it is saved.
    QCOMPARE(batches.count(), 1);
    QCOMPARE(batches.first().at(0).toStringList(), QStringList({"r2", "r3"}));
    QCOMPARE(batches.first().at(1).toInt(), 4);
    QCOMPARE(confirmed.count(), 0);

    // A save whose records are all stored alone is confirmed as ever.
    queue.drop_record("r2");
    queue.drop_record("r3");
    queue.queue("r5", "name", "Five");
    queue.queue("r6", "name", "Six");
    QVERIFY(queue.send());
    queue.refuse("Whole.");
    queue.confirm("r5", "name", "Five");
    queue.confirm("r6", "name", "Six");
    QCOMPARE(confirmed.count(), 1);
    QCOMPARE(batches.count(), 1);

    // One record refused on its own is one question too; a refusal with nothing out keeps its words.
    QSignalSpy messages(&queue, &zv_save_queue::message_signal);
    queue.queue("r7", "name", "Seven");
    QVERIFY(queue.send());
    queue.refuse("Alone.");
    QCOMPARE(batches.count(), 2);
    QCOMPARE(batches.last().at(0).toStringList(), QStringList({"r7"}));
    QCOMPARE(batches.last().at(1).toInt(), 1);
    queue.refuse("Nothing was out.");
    QCOMPARE(messages.last().at(0).toString(), QString("Nothing was out."));
}

void test_save_queue::finds_a_few_refused_among_many_in_a_few_requests()
{
    zv_save_queue queue("content", command, element);
    QSignalSpy sends(&queue, &zv_save_queue::send_signal);
    QSignalSpy batches(&queue, &zv_save_queue::refused_batch_signal);
    const QSet<QString> bad = {"r37", "r38", "r450"};
    for (int i = 0; i < 500; ++i)
        queue.queue("r" + QString::number(i), "name", "Name " + QString::number(i));
    QVERIFY(queue.send());
    // A station that refuses every request holding a bad record and stores the others.
    for (int answered = 0; queue.sending() && answered < 1000; ++answered) {
        const QStringList records = sent_records(sends).last().split('+');
        bool refused = false;
        for (const QString& zvid : records)
            refused = refused || bad.contains(zvid);
        if (refused) {
            queue.refuse("Taken.");
            continue;
        }
        for (const QString& zvid : records)
            queue.confirm(zvid, "name", "Name " + zvid.mid(1));
    }
    QVERIFY(!queue.sending());
    QCOMPARE(QSet<QString>(queue.refused().keyBegin(), queue.refused().keyEnd()), bad);
    QCOMPARE(queue.queued().size(), 3);
    QCOMPARE(batches.count(), 1);
    QCOMPARE(batches.first().at(1).toInt(), 500);
    // Each refused record costs two requests at each of about nine halvings, not one a record.
    QVERIFY2(sends.count() <= 1 + 2 * 3 * 9, qPrintable(QString::number(sends.count())));
}

void test_save_queue::names_the_fields_of_the_reasons_by_their_titles()
{
    const zv_string spec(
        QStringLiteral("<individual_change_history><tag><code>user_type</code><name>Type</name>"
                       "</tag><tag><code>name</code><name>Name</name></tag><tag><code>status"
                       "</code><name>Status</name></tag></individual_change_history>"
                       "<refused_reasons_label>Why:</refused_reasons_label>"));
    struct s_case
    {
        const char* reason;
        const char* titled;
    };
    const QList<s_case> cases = {
        {"The user_type is out of reach.", "The \"Type\" is out of reach."},
        {"The status is not a whole number.", "The \"Status\" is not a whole number."},
        // A plain word is a key only after "The": "name" here is English.
        {"Another user has that user name.", "Another user has that user name."},
        {"Rights for user_type_r only.", "Rights for user_type_r only."},
        {"", ""}};
    for (const s_case& one : cases)
        QCOMPARE(zv_saving::field_titled(spec, one.reason), QString(one.titled));
    QCOMPARE(zv_saving::grouped_reasons(
                 spec, {"The status is bad.", "", "The name is taken.", "The status is bad."}),
             QString("Why:\nThe \"Status\" is bad. (2)\nThe \"Name\" is taken."));
    QCOMPARE(zv_saving::grouped_reasons(spec, {"", " "}), QString());
}

void test_save_queue::gives_changes_back_at_the_time_out()
{
    zv_save_queue queue("content", command, element);
    queue.set_time_out_ms(50);
    QSignalSpy returned(&queue, &zv_save_queue::returned_signal);
    queue.queue("r1", "name", "Sent");
    QVERIFY(queue.send());
    queue.queue("r1", "name", "Newer");
    queue.queue("r1", "description", "Words");
    QTRY_COMPARE_WITH_TIMEOUT(returned.count(), 1, 20000);
    QCOMPARE(returned.first().at(0).toBool(), true);
    QVERIFY(!queue.sending());
    // The newer value stays over the sent one.
    QCOMPARE(held(queue.queued(), "r1", "name"), QString("Newer"));
    QCOMPARE(held(queue.queued(), "r1", "description"), QString("Words"));
    // The station may hold what was sent: the stored value is no reason to drop a change.
    queue.set_back("r1", "name", "Stored");
    queue.prune([](const QString&, const QString&, QString& value) {
        value = QStringLiteral("Stored");
        return true;
    });
    QCOMPARE(held(queue.queued(), "r1", "name"), QString("Stored"));
}

void test_save_queue::names_the_records_that_a_no_drops()
{
    zv_dialog_answers answers;
    zv_save_queue queue("content", command, element);
    QSignalSpy dropped(&queue, &zv_save_queue::dropped_signal);
    QSignalSpy sends(&queue, &zv_save_queue::send_signal);
    // An earlier save of r1 is still out, and r3 is held apart after a refusal.
    queue.queue("r3", "name", "Refused");
    QVERIFY(queue.send());
    queue.refuse("Taken.");
    queue.queue("r1", "name", "Sent");
    QVERIFY(queue.send());
    queue.queue("r1", "name", "Typed");
    queue.queue("r2", "description", "Typed");
    answers.buttons << QMessageBox::No;
    // The save still out is waited for; what was queued goes, and the page is told whose it was.
    QVERIFY(queue.save(true, "Title", "Save?", [] { return true; }));
    QCOMPARE(answers.asked.size(), 1);
    QCOMPARE(dropped.count(), 1);
    QStringList names = dropped.first().at(0).toStringList();
    names.sort();
    QCOMPARE(names, QStringList({"r1", "r2", "r3"}));
    QVERIFY(queue.queued().isEmpty() && queue.refused().isEmpty());
    QCOMPARE(held(queue.in_flight(), "r1", "name"), QString("Sent"));
    QCOMPARE(sends.count(), 2);

    // Yes sends, and drops nothing.
    queue.queue("r4", "name", "Four");
    answers.buttons << QMessageBox::Yes;
    QVERIFY(queue.save(true, "Title", "Save?", [] { return true; }));
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(sent_records(sends).last(), QString("r1+r4"));
}

void test_save_queue::forgets_a_password_awaited_over_a_log_off()
{
    zv_save_queue queue("users", command, element);
    queue.set_secret_tags({"password"});
    QSignalSpy confirmed(&queue, &zv_save_queue::confirmed_signal);
    queue.open(QString(), "u1");
    queue.queue("r1", "password", "Secret");
    QVERIFY(queue.send());
    QVERIFY(!queue.sending());
    // Logged off before the feed brought r1; the next log-on's feed of r1 confirms no save of its own.
    queue.keep();
    queue.open(QString(), "u2");
    queue.fed("r1");
    QCOMPARE(confirmed.count(), 0);
    // Under one log-on the feed's change of the record takes the password as stored.
    queue.queue("r1", "password", "Again");
    QVERIFY(queue.send());
    queue.fed("r1");
    QCOMPARE(confirmed.count(), 1);
}

void test_save_queue::keeps_unconfirmed_changes_in_an_enciphered_file()
{
    QTemporaryDir folder;
    QList<s_change> offered;
    QString path;
    {
        zv_save_queue queue("content", command, element);
        queue.set_secret_tags({"password"});
        QVERIFY(queue.open(folder.path(), "u1").isEmpty());
        queue.queue("r1", "password", "never on disk");
        queue.queue("r1", "name", "Secret title");
        queue.queue("r2", "name", "Second");
        QVERIFY(queue.send());
        // A password goes once and is not waited for.
        QCOMPARE(held(queue.in_flight(), "r1", "password"), QString("-"));
        queue.queue("r3", "status", "1");
        queue.confirm("r2", "name", "Second");
        queue.queue("r4", "name", "Dropped");
        queue.unqueue("r4", "name");
        path = queue.file_path();
        QVERIFY(QFile::exists(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("Secret"));
        // The queue goes without keep(), as at a crash.
    }
    {
        zv_save_queue other_user("content", command, element);
        QVERIFY(other_user.open(folder.path(), "u2").isEmpty());
    }
    zv_save_queue later("content", command, element);
    offered = later.open(folder.path(), "u1");
    QCOMPARE(held(offered, "r1", "name"), QString("Secret title"));
    QCOMPARE(held(offered, "r1", "password"), QString("-"));
    QCOMPARE(held(offered, "r2", "name"), QString("-"));
    QCOMPARE(held(offered, "r3", "status"), QString("1"));
    QCOMPARE(held(offered, "r4", "name"), QString("-"));

    // Confirmed, the file has nothing left and goes.
    for (const s_change& change : qAsConst(offered))
        for (const QString& tag : change_tags(change))
            later.queue(change.zvid, tag, change.change_data.get_string(tag));
    QVERIFY(later.send());
    later.confirm("r1", "name", "Secret title");
    later.confirm("r3", "status", "1");
    QVERIFY(!QFile::exists(path));

    // A log-off keeps them in memory for the next log-on too, a save still in flight among them: the
    // next log-on offers it again and waits for no answer to the earlier one.
    later.queue("r5", "name", "Kept");
    QVERIFY(later.send());
    later.queue("r6", "name", "Queued");
    later.keep();
    QVERIFY(later.queued().isEmpty());
    QVERIFY(later.in_flight().isEmpty());
    offered = later.open(folder.path(), "u1");
    QCOMPARE(held(offered, "r5", "name"), QString("Kept"));
    QCOMPARE(held(offered, "r6", "name"), QString("Queued"));
    QVERIFY(later.in_flight().isEmpty());
    QVERIFY(!later.sending());
}

void test_save_queue::forgets_a_value_whose_parts_were_set_before_its_save()
{
    // A new category, then its name typed and the screens ticked before the save: the feed brings
    // the category whole with its parts in it. The file must forget it, or the next run would send the
    // first value again over what was saved.
    QTemporaryDir folder;
    zv_save_queue queue("content", command, element);
    QVERIFY(queue.open(folder.path(), "u1").isEmpty());
    queue.queue("r1", "zvcats.c1", "<cat_name>New category</cat_name><s_list></s_list>");
    queue.queue("r1", "zvcats.cat_list", "c1");
    queue.queue("r1", "zvcats.c1.cat_name", "Authored");
    queue.queue("r1", "zvcats.c1.s_list", "s-1");
    // A whole group set over parts already on file: it holds them, or their removal.
    queue.queue("r1", "pass_rules.p1.level", "3");
    queue.queue("r1", "pass_rules.p2.level", "2");
    queue.queue("r1", "pass_rules", "<p1><level>1</level></p1><rule_list>p1</rule_list>");
    QVERIFY(queue.send());
    const zv_string category(held(queue.in_flight(), "r1", "zvcats.c1"));
    QCOMPARE(category.get_string("cat_name"), QString("Authored"));
    const QString path = queue.file_path();
    QVERIFY(QFile::exists(path));
    QSignalSpy confirmed(&queue, &zv_save_queue::confirmed_signal);
    for (const QString& tag : change_tags(queue.in_flight().first()))
        queue.confirm("r1", tag, queue.in_flight().first().change_data.get_string(tag));
    QCOMPARE(confirmed.count(), 1);
    QVERIFY2(!QFile::exists(path), "every entry of the file was confirmed");
    zv_save_queue later("content", command, element);
    QVERIFY(later.open(folder.path(), "u1").isEmpty());

    // Unsaved at a crash, the next run gets the group as it was last set, whatever order it reads in:
    // the removed rule does not come back.
    {
        zv_save_queue crashed("content", command, element);
        QVERIFY(crashed.open(folder.path(), "u1").isEmpty());
        crashed.queue("r1", "pass_rules.p2.level", "2");
        crashed.queue("r1", "pass_rules", "<p1><level>1</level></p1><rule_list>p1</rule_list>");
    }
    const QList<s_change> offered = later.open(folder.path(), "u1");
    QCOMPARE(change_tags(offered.value(0)), QStringList({"pass_rules"}));
    QVERIFY(!held(offered, "r1", "pass_rules").contains("p2"));
}

void test_save_queue::says_once_that_the_file_fails_and_writes_it_whole_again_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<long long>("allowed");
    // Whether the file holds changes when the disk begins to refuse it.
    QTest::addColumn<bool>("held");
    QTest::newRow("disk full, the last entry torn") << ENOSPC << 150LL << true;
    QTest::newRow("disk full") << ENOSPC << 0LL << true;
    QTest::newRow("disk full, no file yet") << ENOSPC << 0LL << false;
    QTest::newRow("folder not writable, no file yet") << EACCES << 0LL << false;
    // Nothing on such a disk can be changed: the file keeps what it held when the disk turned.
    QTest::newRow("read-only file system") << EROFS << 0LL << true;
}

// The disk refuses the file in the middle of a run of edits: the queue says so once, holds every edit,
// leaves no file that would offer a value it no longer holds, and writes the file whole once it can.
void test_save_queue::says_once_that_the_file_fails_and_writes_it_whole_again()
{
    QFETCH(int, error);
    QFETCH(long long, allowed);
    QFETCH(bool, held);
    QTemporaryDir folder;
    zv_save_queue queue("content", command, element);
    QSignalSpy failed(&queue, &zv_save_queue::file_failed_signal);
    QSignalSpy kept_again(&queue, &zv_save_queue::file_kept_again_signal);
    queue.open(folder.path(), "u1");
    run_edits(queue, 0, 40);
    if (!held) {
        queue.drop_queued();
        while (!queue.in_flight().isEmpty())
            queue.drop_record(queue.in_flight().first().zvid);
        QVERIFY(!QFile::exists(queue.file_path()));
    }
    queue.sync_file();
    QCOMPARE(offered_from(queue), zv_queue_state(queue).split('\n', Qt::SkipEmptyParts));
    {
        const zv_failing_writes::scope disk(folder.path(), allowed, error);
        run_edits(queue, 40, 160);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).toString(), folder.path());
        QCOMPARE(failed.first().at(1).toInt(), error);
        QVERIFY(!queue.file_kept());
        // A crash now: what the file offers, the queue still holds.
        const QStringList holds = zv_queue_state(queue).split('\n');
        if (error != EROFS)
            for (const QString& line : offered_from(queue))
                QVERIFY2(holds.contains(line),
                         qPrintable(line + " offered, the queue holds:\n" + holds.join('\n')));
        queue.retry_file();
        queue.sync_file();
        QVERIFY(!queue.file_kept());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(kept_again.count(), 0);
    }
    queue.retry_file();
    QCOMPARE(kept_again.count(), 1);
    QVERIFY(queue.file_kept());
    QCOMPARE(offered_from(queue), zv_queue_state(queue).split('\n', Qt::SkipEmptyParts));
    run_edits(queue, 160, 200);
    QCOMPARE(offered_from(queue), zv_queue_state(queue).split('\n', Qt::SkipEmptyParts));
    QCOMPARE(failed.count(), 1);

    // The first change that the disk refuses drops a record the file holds: the file offers it no more.
    const QString dropped = queue.unconfirmed().first().zvid;
    {
        const zv_failing_writes::scope disk(folder.path(), 0, error);
        queue.drop_record(dropped);
        // A folder without write permission still takes the entry at the end of its file.
        QCOMPARE(failed.count(), error == EACCES ? 1 : 2);
        for (const QString& line : offered_from(queue))
            QVERIFY2(error == EROFS || !line.startsWith(dropped + '|'), qPrintable(line));
    }
    queue.retry_file();
    QCOMPARE(offered_from(queue), zv_queue_state(queue).split('\n', Qt::SkipEmptyParts));

    // Through a page: its message line says why, naming the folder.
    QWidget page;
    zv_string spec;
    QVERIFY(spec.load_file(QStringLiteral(ZV_BINARY_DIR) + "/Resources/specification.txt"));
    const QString name = "Local";
    s_save_queue_page attached(&page, spec, name, "content");
    attached.quiet_confirmations = true;
    attached.save_buttons = [] { return QList<QPushButton*>(); };
    attached.buttons_back = [] {};
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No such signal QWidget::msg_display"));
    queue.attach(attached);
    QSignalSpy messages(&queue, &zv_save_queue::message_signal);
    queue.drop_queued();
    while (!queue.in_flight().isEmpty())
        queue.drop_record(queue.in_flight().first().zvid);
    const zv_failing_writes::scope disk(folder.path(), 0, error);
    run_edits(queue, 200, 210);
    QCOMPARE(messages.count(), 1);
    const QString said = messages.first().at(0).toString();
    QVERIFY2(said.startsWith("Your edits are not being kept on this computer") &&
                 said.contains(folder.path()),
             qPrintable(said));
}

void test_save_queue::keeps_what_it_held_at_the_last_pause_through_a_power_loss_data()
{
    QTest::addColumn<bool>("out_of_order");
    QTest::newRow("writes land in order") << false;
    QTest::newRow("each write lands or not") << true;
}

// A power loss after each file operation of a run of edits that pauses now and then (a log-on that
// writes the file whole included): every disk state that the writes and renames not yet synced allow
// (in order, or each write apart from the others) offers what the queue held at some moment since the
// last pause before the loss, never an earlier or another state.
void test_save_queue::keeps_what_it_held_at_the_last_pause_through_a_power_loss()
{
    QFETCH(bool, out_of_order);
    QTemporaryDir folder;
    QString name;
    {
        zv_save_queue earlier("content", command, element);
        earlier.open(folder.path(), "u1");
        run_edits(earlier, 0, 40);
        name = QFileInfo(earlier.file_path()).fileName();
    }
    QFile held(folder.filePath(name));
    QVERIFY(held.open(QIODevice::ReadOnly));
    zv_power_loss::zv_disk disk;
    disk.set_out_of_order(out_of_order);
    disk.seed(name.toUtf8(), held.readAll());
    held.close();

    // What the queue held after each step, and for each file operation the step that it belongs to and
    // the step of the last pause before it.
    QStringList states;
    std::vector<int> step_of;
    std::vector<int> pause_of;
    int pause = 0;
    g_observed.clear();
    zv_table_files::set_file_observer(observe);
    {
        zv_save_queue queue("content", command, element);
        queue.open(folder.path(), "u1");
        const auto stepped = [&] {
            states << zv_queue_state(queue);
            while (step_of.size() < g_observed.size()) {
                step_of.push_back(states.size() - 1);
                pause_of.push_back(pause);
            }
        };
        stepped();
        // Out of order, each loss has many more states: a shorter run, through the same kinds of step.
        const int last = out_of_order ? 170 : 300;
        for (int step = 40; step < last; ++step) {
            run_edits(queue, step, step + 1, stepped);
            // Once every change is confirmed or dropped: the file goes, and the next edit makes it anew.
            if (step == 150) {
                queue.drop_queued();
                stepped();
                while (!queue.in_flight().isEmpty()) {
                    queue.drop_record(queue.in_flight().first().zvid);
                    stepped();
                }
                QVERIFY(!QFile::exists(queue.file_path()));
            }
            if (step % 9 == 8) {
                queue.sync_file();
                stepped();
                pause = states.size() - 1;
            }
        }
    }
    zv_table_files::set_file_observer(nullptr);
    QVERIFY(g_observed.size() > (out_of_order ? 150 : 300));

    QHash<QByteArray, QString> opened;
    int checked = 0;
    for (size_t i = 0; i < step_of.size(); ++i) {
        disk.apply(g_observed[i]);
        for (const auto& state : disk.states()) {
            const auto file = state.find(name.toUtf8());
            const QByteArray bytes = file == state.end() ? QByteArray("-") : "+" + file->second;
            if (!opened.contains(bytes)) {
                QTemporaryDir later_folder;
                if (bytes != "-") {
                    QFile out(later_folder.filePath(name));
                    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes.mid(1)) == bytes.size() - 1);
                }
                zv_save_queue later("content", command, element);
                later.open(later_folder.path(), "u1");
                opened.insert(bytes, zv_queue_state(later));
            }
            const QString offered = opened.value(bytes);
            const QStringList allowed = states.mid(pause_of[i], step_of[i] - pause_of[i] + 1);
            QVERIFY2(
                allowed.contains(offered),
                qPrintable(
                    QStringLiteral("power lost after operation %1 (%2 %3), step %4, last pause at %5: "
                                   "offered\n%6")
                        .arg(i)
                        .arg(QString::fromUtf8(g_observed[i].kind), QString::fromUtf8(g_observed[i].name))
                        .arg(step_of[i])
                        .arg(pause_of[i])
                        .arg(offered)));
            ++checked;
        }
    }
    qInfo("%d disk states after %d file operations, %d of them read", checked, int(step_of.size()),
          int(opened.size()));
}

void test_save_queue::cuts_off_a_torn_last_entry()
{
    QTemporaryDir folder;
    QString path;
    {
        zv_save_queue queue("users", command, element);
        queue.open(folder.path(), "u1");
        queue.queue("r1", "name", "Whole");
        queue.queue("r2", "name", "Torn");
        path = queue.file_path();
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    QVERIFY(file.resize(bytes.size() - 20));
    file.close();
    zv_save_queue later("users", command, element);
    const QList<s_change> offered = later.open(folder.path(), "u1");
    QCOMPARE(held(offered, "r1", "name"), QString("Whole"));
    QCOMPARE(held(offered, "r2", "name"), QString("-"));
}

// A file written before entries were chained (each line an enciphered entry checked on its own, without
// the value it was made against) is offered as it was, up to a damaged line; the next write makes it
// chained.
void test_save_queue::reads_a_file_of_the_unchained_entries_as_before()
{
    QTemporaryDir folder;
    QString name;
    {
        zv_save_queue queue("content", command, element);
        queue.open(folder.path(), "u1");
        name = QFileInfo(queue.file_path()).fileName();
    }
    zv_encrypt cipher;
    cipher.initialize();
    const auto line = [&cipher](qint32 op, const QString& zvid, const QString& tag, const QString& value) {
        QByteArray payload;
        QDataStream stream(&payload, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_5_15);
        stream << quint32(0x7a765131) << op << zvid << tag << value;
        return cipher.encrypt_array(payload + QCryptographicHash::hash(payload, QCryptographicHash::Md5)) +
               '\n';
    };
    QFile file(folder.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(line(1, "r1", "name", "Old one") + line(1, "r2", "name", "Old two") +
               line(3, "r2", "name", "") + line(1, "r3", "name", "Old three") + "garbage\n" +
               line(1, "r4", "name", "After the damage"));
    file.close();
    zv_save_queue later("content", command, element);
    later.open(folder.path(), "u1");
    QCOMPARE(zv_queue_state(later), QString("r1|name=Old one\nr3|name=Old three"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith('*'));
}

// In a folder that refuses new names, a file whose changes are all confirmed is cut to nothing rather
// than removed; the next change goes at its start with a head of its own, and a later run reads it.
void test_save_queue::starts_its_chain_again_in_a_file_cut_to_nothing()
{
    QTemporaryDir folder;
    zv_save_queue queue("content", command, element);
    queue.open(folder.path(), "u1");
    queue.queue("r1", "name", "Confirmed");
    queue.sync_file();
    const zv_failing_writes::scope disk(folder.path(), 0, EACCES);
    QVERIFY(queue.send());
    queue.confirm("r1", "name", "Confirmed");
    QVERIFY(QFile::exists(queue.file_path()));
    QCOMPARE(QFileInfo(queue.file_path()).size(), 0);
    queue.queue("r2", "name", "After the cut");
    QVERIFY(queue.file_kept());
    QCOMPARE(offered_from(queue), QStringList({"r2|name=After the cut"}));
}

// Two programs on one data folder, as two editors of two installations in one home: the first holds the
// user's file while it goes on writing; the second is told so and keeps a file of its own. The first
// killed and the second gone, the next run offers what each held and keeps it in one file.
void test_save_queue::gives_a_second_program_on_the_folder_a_file_of_its_own()
{
    QTemporaryDir home;
    const QString folder = home.filePath("data");
    QVERIFY(QDir().mkpath(folder));
    zv_child_process first;
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(QStringLiteral(ZV_BINARY_DIR "/tests/bin/zv_queue_writer"),
                {folder, home.filePath("first.log"), "0", "9", "19"});
    const auto said = [&first](const QByteArray& word) {
        QByteArray output;
        while (!output.contains(word) && first.state() != QProcess::NotRunning)
            if (first.waitForReadyRead(60000))
                output += first.readAllStandardOutput();
            else
                break;
        return output.contains(word);
    };
    QVERIFY(said("paused"));
    QStringList second_held;
    {
        zv_save_queue second("writer", command, element);
        QSignalSpy shared(&second, &zv_save_queue::file_shared_signal);
        second.open(folder, "u-1");
        QVERIFY(second.file_shared());
        QCOMPARE(shared.count(), 1);
        QCOMPARE(shared.first().at(0).toString(), second.file_path());
        QVERIFY2(second.file_path().endsWith("_2.zvq"), qPrintable(second.file_path()));
        second.queue("s1", "t1", "w1");
        second.queue("s2", "t1", "w2");
        second.sync_file();
        // The first goes on writing its file while the second has its own open.
        first.write("go\n");
        QVERIFY(said("done"));
        second.queue("s3", "t1", "w3");
        second.unqueue("s2", "t1");
        second_held = zv_queue_state(second).split('\n');
        first.kill();
        QVERIFY(first.waitForFinished(60000));
    }
    QFile log(home.filePath("first.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QString first_held;
    for (const QByteArray& line : log.readAll().split('\n'))
        if (line.startsWith("done "))
            first_held = QString::fromUtf8(QByteArray::fromBase64(line.split(' ').value(2)));
    QStringList both = first_held.split('\n', Qt::SkipEmptyParts) + second_held;
    std::sort(both.begin(), both.end());
    QVERIFY2(!first_held.isEmpty() && second_held.size() == 2, qPrintable(both.join(' ')));

    zv_save_queue later("writer", command, element);
    later.open(folder, "u-1");
    QVERIFY(!later.file_shared());
    QCOMPARE(zv_queue_state(later), both.join('\n'));
    QCOMPARE(QDir(folder).entryList({"*.zvq"}).size(), 1);
}

// The queue's writer (tests/bin/zv_queue_writer) killed right after each of its file operations in turn:
// the next run offers what the queue held after the last step done or after the step under way, never
// a part of a step (a record dropped with several tags queued and in flight among them).
void test_save_queue::keeps_each_step_whole_through_a_kill_after_every_file_operation()
{
    QTemporaryDir home;
    // The states logged after each step, and the file operations of the whole run.
    const auto run = [&](const QString& name, qint64 kill_after, QStringList& states, qint64& operations) {
        QDir().mkpath(home.filePath(name));
        zv_child_process writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(ZV_BINARY_DIR "/tests/bin/zv_queue_writer"),
                     {home.filePath(name), home.filePath(name + ".log"), QString::number(kill_after)});
        if (!writer.waitForFinished(60000))
            return false;
        QFile log(home.filePath(name + ".log"));
        if (!log.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : log.readAll().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.at(0) == "done")
                states << QString::fromUtf8(QByteArray::fromBase64(words.value(2)));
            else if (words.at(0) == "operations")
                operations = words.value(1).toLongLong();
        }
        return kill_after > 0 ? writer.exitStatus() == QProcess::CrashExit
                              : writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0;
    };
    const auto reopened = [&](const QString& name) {
        zv_save_queue queue("writer", command, element);
        queue.open(home.filePath(name), "u-1");
        return zv_queue_state(queue);
    };
    QStringList states;
    qint64 operations = 0;
    QVERIFY(run("whole", 0, states, operations));
    QVERIFY(states.size() > 10 && operations >= states.size());
    QCOMPARE(reopened("whole"), states.last());
    QStringList faults;
    for (qint64 kill_after = 1; kill_after <= operations; ++kill_after) {
        const QString name = "kill" + QString::number(kill_after);
        QStringList done;
        qint64 unused = 0;
        QVERIFY2(run(name, kill_after, done, unused), qPrintable(name));
        const int step = int(done.size());
        const QString offered = reopened(name);
        if (offered != (step > 0 ? done.last() : QString()) && offered != states.value(step))
            faults << name + " in step " + QString::number(step) + ": " + QString(offered).replace('\n', ' ');
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
}

void test_save_queue::keeps_what_was_safe_and_offers_nothing_stale_after_a_kill_on_a_failing_disk_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<long long>("allowed");
    QTest::newRow("disk full") << ENOSPC << 0LL;
    QTest::newRow("disk full, the first entry after it torn") << ENOSPC << 40LL;
    QTest::newRow("read-only file system") << EROFS << 0LL;
}

// Values kept on file, then the disk refuses the file while the user goes on: a value superseded and
// stored, one stored, one dropped, one that a second user changes meanwhile, one superseded by a value
// the disk did not take, one never written; then a kill. The next log-on offers every value that was
// safe (the last one kept of a value set since), none that the record holds, and holds apart (never
// sends unasked) an edit made against a value the record no longer holds.
void test_save_queue::keeps_what_was_safe_and_offers_nothing_stale_after_a_kill_on_a_failing_disk()
{
    QFETCH(int, error);
    QFETCH(long long, allowed);
    QTemporaryDir folder;
    // The station's records: each one's name.
    QHash<QString, QString> station;
    for (const char* zvid : {"r1", "r2", "r3", "r4", "r5", "r6"})
        station.insert(zvid, "Stored");
    const auto stored = [&station](const QString& zvid, const QString& tag, QString& value) {
        if (tag != "name" || !station.contains(zvid))
            return false;
        value = station.value(zvid);
        return true;
    };
    QString held;
    QStringList killed;
    {
        zv_save_queue queue("content", command, element);
        queue.set_stored(stored);
        queue.open(folder.path(), "u1");
        for (const char* zvid : {"r1", "r2", "r3", "r4", "r5"})
            queue.queue(zvid, "name", QStringLiteral("Safe ") + zvid);
        queue.sync_file();
        // Refused until the queue is gone: its end, which writes the file whole, finds it refused too.
        zv_failing_writes::fail_after(folder.path(), allowed, error);
        queue.queue("r1", "name", "Superseded");
        QVERIFY(!queue.file_kept());
        QVERIFY(queue.send());
        station["r1"] = "Superseded";
        queue.confirm("r1", "name", "Superseded");
        station["r2"] = "Safe r2";
        queue.confirm("r2", "name", "Safe r2");
        station["r3"] = "Another user's";
        queue.drop_record("r4");
        queue.queue("r5", "name", "Typed after");
        queue.queue("r6", "name", "Never written");
        held = zv_queue_state(queue);
        // The kill: the file as it stands.
        killed = offered_from(queue);
    }
    zv_failing_writes::stop();
    QCOMPARE(held, QString("r3|name=Safe r3\nr5|name=Typed after\nr6|name=Never written"));
    for (const char* safe : {"r3|name=Safe r3", "r5|name=Safe r5"})
        QVERIFY2(killed.contains(safe), qPrintable(killed.join(' ')));

    zv_save_queue later("content", command, element);
    QSignalSpy conflicts(&later, &zv_save_queue::conflict_signal);
    QSignalSpy sends(&later, &zv_save_queue::send_signal);
    later.open(folder.path(), "u1");
    later.prune(stored);
    // Where nothing could be marked (a read-only disk), the superseded and the dropped values are still
    // offered: the first is held apart, the record holding neither it nor its base; the second is the
    // user's to save or drop.
    const QStringList offered = zv_queue_state(later).split('\n', Qt::SkipEmptyParts);
    const QStringList expected =
        error == EROFS
            ? QStringList({"r1|name=Safe r1", "r3|name=Safe r3", "r4|name=Safe r4", "r5|name=Safe r5"})
            : QStringList({"r3|name=Safe r3", "r5|name=Safe r5"});
    QCOMPARE(offered, expected);
    QCOMPARE(conflicts.count(), 1);
    QStringList apart = conflicts.first().at(0).toStringList();
    apart.sort();
    QCOMPARE(apart, error == EROFS ? QStringList({"r1", "r3"}) : QStringList({"r3"}));
    // A save sends the others, not those held apart.
    QVERIFY(later.send());
    QCOMPARE(sent_records(sends).size(), 1);
    for (const QString& zvid : sent_records(sends).first().split('+'))
        QVERIFY2(!apart.contains(zvid), qPrintable(zvid));
}

void test_save_queue::leaves_a_file_it_cannot_open_as_it_is_and_keeps_one_of_its_own_data()
{
    // Which of the user's two files no open may open (as another user's with mode 600), and how many
    // programs then log on to the folder.
    QTest::addColumn<QString>("refused");
    QTest::addColumn<int>("programs");
    QTest::newRow("the file") << ".zvq" << 1;
    QTest::newRow("the file, two programs") << ".zvq" << 2;
    QTest::newRow("its lock") << ".zvqlock" << 1;
    QTest::newRow("its lock, two programs") << ".zvqlock" << 2;
}

// The file of an earlier session (or its lock) left by a run as another user: the next log-on neither
// reads nor replaces nor shares it; it says which file and whose, and keeps the session's changes in a
// file of its own; once the file can be opened again, a log-on offers both sessions' changes.
void test_save_queue::leaves_a_file_it_cannot_open_as_it_is_and_keeps_one_of_its_own()
{
    QFETCH(QString, refused);
    QFETCH(int, programs);
    QTemporaryDir folder;
    QString path;
    QStringList earlier;
    {
        zv_save_queue first("content", command, element);
        first.open(folder.path(), "u1");
        for (int i = 0; i < 25; ++i)
            first.queue(QStringLiteral("e%1").arg(i), "name", QStringLiteral("earlier %1").arg(i));
        earlier = zv_queue_state(first).split('\n');
        path = first.file_path();
    }
    const QString unusable = path.left(path.size() - 4) + refused;
    QVERIFY(QFile::exists(unusable));
    // Run as root (as CI does), the file is given to another user as well, whose name the words carry.
    const bool other_owner =
        ::geteuid() == 0 && ::chown(QFile::encodeName(unusable).constData(), 65534, 65534) == 0;
    QFile before_file(path);
    QVERIFY(before_file.open(QIODevice::ReadOnly));
    const QByteArray before = before_file.readAll();
    before_file.close();

    zv_failing_writes::refuse_opens(unusable, EACCES);
    QStringList later;
    QStringList own_paths;
    {
        std::vector<std::unique_ptr<zv_save_queue>> queues;
        for (int program = 0; program < programs; ++program) {
            queues.push_back(std::make_unique<zv_save_queue>("content", command, element));
            zv_save_queue& queue = *queues.back();
            QSignalSpy not_owned(&queue, &zv_save_queue::file_not_owned_signal);
            QVERIFY(queue.open(folder.path(), "u1").isEmpty());
            QCOMPARE(not_owned.count(), 1);
            QCOMPARE(not_owned.first().at(0).toString(), unusable);
            QCOMPARE(not_owned.first().at(2).toInt(), EACCES);
            QCOMPARE(not_owned.first().at(3).toString(), queue.file_path());
            QVERIFY2(queue.file_path() != path && !own_paths.contains(queue.file_path()),
                     qPrintable(queue.file_path()));
            own_paths << queue.file_path();
            const QString owner = not_owned.first().at(1).toString();
            if (other_owner)
                QVERIFY2(owner != "root" && !owner.isEmpty(), qPrintable(owner));
            // The words the page says.
            zv_string spec;
            QVERIFY(spec.load_file(QStringLiteral(ZV_BINARY_DIR) + "/Resources/specification.txt"));
            const QString said = zv_saving::not_owned_text(spec, unusable, owner, EACCES, queue.file_path());
            QVERIFY2(said.contains(unusable) && said.contains(owner) && said.contains(queue.file_path()) &&
                         said.contains(QString::fromLocal8Bit(std::strerror(EACCES))),
                     qPrintable(said));
        }
        for (int i = 0; i < 31; ++i) {
            zv_save_queue& queue = *queues.at(size_t(i % programs));
            queue.queue(QStringLiteral("n%1").arg(i), "name", QStringLiteral("new %1").arg(i));
        }
        for (auto& queue : queues) {
            queue->sync_file();
            later += zv_queue_state(*queue).split('\n');
        }
    }
    zv_failing_writes::refuse_opens(QString());
    QFile after_file(path);
    QVERIFY(after_file.open(QIODevice::ReadOnly));
    QCOMPARE(after_file.readAll(), before);

    zv_save_queue next("content", command, element);
    next.open(folder.path(), "u1");
    QStringList both = earlier + later;
    std::sort(both.begin(), both.end());
    QCOMPARE(zv_queue_state(next), both.join('\n'));
}

// The data folder's write permission taken away between two sessions, the user's file left writable:
// the next session's changes go on at the end of that file (what an earlier run kept in memory too), the
// quit names no record, and the session after offers every change.
void test_save_queue::keeps_appending_to_its_file_in_a_folder_it_cannot_write()
{
    QTemporaryDir folder;
    {
        zv_save_queue first("content", command, element);
        first.open(folder.path(), "u1");
        for (int i = 0; i < 25; ++i)
            first.queue(QStringLiteral("e%1").arg(i), "name", QStringLiteral("earlier %1").arg(i));
    }
    QStringList held;
    {
        const zv_failing_writes::scope folder_not_writable(folder.path(), 0, EACCES);
        zv_save_queue second("content", command, element);
        QSignalSpy failed(&second, &zv_save_queue::file_failed_signal);
        QCOMPARE(second.open(folder.path(), "u1").size(), 25);
        for (int i = 0; i < 11; ++i)
            second.queue(QStringLiteral("n%1").arg(i), "name", QStringLiteral("new %1").arg(i));
        second.queue("e3", "name", "earlier 3, renamed");
        QVERIFY(second.file_kept());
        QCOMPARE(failed.count(), 0);
        QCOMPARE(second.hold_on_disk(), QStringList());
        held = zv_queue_state(second).split('\n');
    }
    zv_save_queue next("content", command, element);
    next.open(folder.path(), "u1");
    QCOMPARE(zv_queue_state(next).split('\n'), held);
}

void test_save_queue::writes_the_file_whole_at_a_quit_that_passes_no_close_data()
{
    QTest::addColumn<QString>("door");
    // The pause whose sync fails once (a network home's one error).
    QTest::addColumn<int>("failing");
    for (const char* door : {"aboutToQuit", "the queue's end"})
        for (int failing = 0; failing < 6; ++failing)
            QTest::newRow(qPrintable(QStringLiteral("%1, pause %2").arg(door).arg(failing + 1)))
                << door << failing;
}

// The program ends without a window's close (the desktop session's end, a quit from elsewhere) after a
// sync failed at one of the pauses of a run of edits: the next log-on offers what the queue held.
void test_save_queue::writes_the_file_whole_at_a_quit_that_passes_no_close()
{
    QFETCH(QString, door);
    QFETCH(int, failing);
    QTemporaryDir folder;
    auto queue = std::make_unique<zv_save_queue>("content", command, element);
    queue->open(folder.path(), "u1");
    for (int pause = 0; pause < 6; ++pause) {
        run_edits(*queue, pause * 6, pause * 6 + 6);
        if (pause == failing)
            zv_failing_writes::fail_syncs(folder.path(), 1);
        queue->sync_file();
        if (pause == failing)
            QVERIFY(!queue->file_kept());
    }
    // Edits since the last pause, as a quit finds them.
    queue->queue("r1", "t1", "last");
    queue->queue("r9", "t2", "after the pauses");
    const QStringList held = zv_queue_state(*queue).split('\n', Qt::SkipEmptyParts);
    if (door == "aboutToQuit") {
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        // Judged as the program may be ended right after.
        QCOMPARE(offered_from(*queue), held);
    } else {
        queue.reset();
        zv_save_queue next("content", command, element);
        next.open(folder.path(), "u1");
        QCOMPARE(zv_queue_state(next).split('\n', Qt::SkipEmptyParts), held);
    }
}

QTEST_MAIN(test_save_queue)
#include "test_save_queue.moc"

// Without an element name, every record of a save is a part of one record (the settings): one
// change_data and change_list, nested keys sharing their parents.
void test_save_queue::sends_the_records_of_one_settings_record_as_one()
{
    zv_save_queue queue("database", "db_settings_change", QString());
    QSignalSpy sends(&queue, &zv_save_queue::send_signal);
    queue.queue("editor_pages.tutor_access.users_page", "editor_pages.tutor_access.users_page", "0");
    queue.queue("service_name", "service_name", "Renamed");
    queue.queue("editor_pages.tutor_access.content_page", "editor_pages.tutor_access.content_page", "1");
    QVERIFY(queue.send());
    QCOMPARE(sends.size(), 1);
    const zv_string sent(sends.first().at(0).toString());
    QCOMPARE(sent.get_string("cmd"), QString("db_settings_change"));
    QCOMPARE(sent.get_string("change_list"),
             QString("<tag>editor_pages.tutor_access.users_page</tag><tag>service_name</tag>"
                     "<tag>editor_pages.tutor_access.content_page</tag>"));
    const zv_string data(sent.get_string("change_data"));
    QCOMPARE(data.get_string("editor_pages.tutor_access.users_page"), QString("0"));
    QCOMPARE(data.get_string("editor_pages.tutor_access.content_page"), QString("1"));
    QCOMPARE(data.get_string("service_name"), QString("Renamed"));
    QCOMPARE(data.m_text.count("<editor_pages>"), 1);
}
