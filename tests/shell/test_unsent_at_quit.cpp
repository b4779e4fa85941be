// The file of unsent changes at the doors by which the window goes: File > Quit, the window's close and
// a log-off, after one sync of the file failed a moment before. The window writes the file whole once
// more, or says whose edits it cannot keep before it goes; judged by what a fresh queue offers at the
// next log-on. And the window's settings, which the quit writes too, on a full disk.
#include "../common/zv_dialog_answers.h"
#include "../common/zv_failing_writes.h"
#include "../saving/zv_queue_state.h"
#include "shell_fixture.h"
#include "zv4editor.h"
#include "zv_message.h"
#include "zv_password_store.h"
#include "zv_quit.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include <memory>

namespace {

const QString command = QStringLiteral("editor_content_change");
const QString element = QStringLiteral("content");
const QString user = QStringLiteral("u1");

// What a later run offers from the folder, as zv_queue_state lines.
QString offered_at_next_log_on(const QString& folder)
{
    zv_save_queue later(QStringLiteral("content"), command, element);
    later.open(folder, user);
    return zv_queue_state(later);
}

// The window's File > Quit.
QAction* quit_entry(zv4editor& window)
{
    for (QAction* action : window.menuBar()->actions().first()->menu()->actions())
        if (action->text() == window.m_specification.get_string(QStringLiteral("quit_menu_label")))
            return action;
    return nullptr;
}

} // namespace

class test_unsent_at_quit : public QObject
{
    Q_OBJECT

private:
    int m_quits = 0;

private slots:
    void initTestCase()
    {
        zv_password_store::set_available(false);
        zv_set_quit([this]() { ++m_quits; });
        zv_save_queue::set_file_timing(0, 0);
    }

    void keeps_every_unsent_value_through_a_failed_sync_before_the_window_goes_data();
    void keeps_every_unsent_value_through_a_failed_sync_before_the_window_goes();
    void says_once_that_the_settings_could_not_be_kept_data();
    void says_once_that_the_settings_could_not_be_kept();
};

void test_unsent_at_quit::keeps_every_unsent_value_through_a_failed_sync_before_the_window_goes_data()
{
    QTest::addColumn<QString>("door");
    // Whether the disk still refuses the file at the door (full), and the answer to the question then.
    QTest::addColumn<bool>("still_full");
    QTest::addColumn<int>("answer");
    for (const char* door : {"File > Quit", "close", "log-off"})
        QTest::newRow(door) << door << false << int(QMessageBox::Yes);
    for (const char* door : {"File > Quit", "close"}) {
        QTest::newRow(qPrintable(QString(door) + ", disk full, stay"))
            << door << true << int(QMessageBox::No);
        QTest::newRow(qPrintable(QString(door) + ", disk full, quit"))
            << door << true << int(QMessageBox::Yes);
    }
    QTest::newRow("log-off, disk full") << "log-off" << true << int(QMessageBox::Ok);
}

void test_unsent_at_quit::keeps_every_unsent_value_through_a_failed_sync_before_the_window_goes()
{
    QFETCH(QString, door);
    QFETCH(bool, still_full);
    QFETCH(int, answer);
    shell_fixture fixture;
    fixture.write_configuration(QStringLiteral("<not_first_run>1</not_first_run>"
                                               "<do_not_check_for_updates>1</do_not_check_for_updates>"));
    m_quits = 0;
    zv_dialog_answers answers;
    answers.buttons << QMessageBox::StandardButton(answer);
    QTemporaryDir folder;
    auto window =
        std::make_unique<zv4editor>(nullptr, Qt::Window, fixture.data_folder(), QRect(0, 0, 1920, 1080));
    QWidget* page = new QWidget(window.get());
    zv_string spec;
    QVERIFY(spec.load_file(QStringLiteral(ZV_BINARY_DIR) + "/Resources/specification.txt"));
    const QString name = "Local";
    s_save_queue_page attached(page, spec, name, "content");
    attached.save_buttons = [] { return QList<QPushButton*>(); };
    attached.buttons_back = [] {};
    attached.record_name = [](const QString& zvid) { return QStringLiteral("Record ") + zvid; };
    auto* queue = new zv_save_queue(QStringLiteral("content"), command, element, page);
    queue->attach(attached);
    queue->open(folder.path(), user);
    for (const char* zvid : {"r1", "r2", "r3", "r4"})
        queue->queue(zvid, "name", QStringLiteral("Name of ") + zvid);
    queue->sync_file();
    // One sync that fails, as one error of a network home: the queue waits 2 s to write the file whole.
    zv_failing_writes::fail_syncs(folder.path(), 1);
    queue->queue("r5", "name", "Fifth");
    queue->sync_file();
    QVERIFY(!queue->file_kept());
    // The next change while it waits.
    queue->queue("r1", "name", "Renamed");
    const QString held = zv_queue_state(*queue);
    if (still_full)
        zv_failing_writes::fail_after(folder.path(), 0, ENOSPC);

    if (door == "log-off") {
        queue->keep();
    } else if (door == "close") {
        window->close();
    } else {
        QAction* quit = quit_entry(*window);
        QVERIFY(quit);
        quit->trigger();
    }
    // A disk still full stays full while the window goes: its queues' end finds it full too.
    if (!still_full)
        zv_failing_writes::stop();
    const bool asked = !answers.asked.isEmpty();
    QCOMPARE(asked, still_full);
    if (still_full) {
        // The records whose edits the file does not hold are named before the window goes.
        const QString text = answers.asked.first().text;
        QVERIFY2(text.contains("Record r1") && text.contains("Record r5") && !text.contains("Record r2"),
                 qPrintable(text));
    }
    if (door != "log-off") {
        const bool goes = !still_full || answer == QMessageBox::Yes;
        if (goes)
            QTRY_VERIFY_WITH_TIMEOUT(m_quits >= 1, 20000);
        else
            QCOMPARE(m_quits, 0);
    }
    window.reset();
    zv_failing_writes::stop();
    if (!still_full) {
        QCOMPARE(offered_at_next_log_on(folder.path()), held);
    } else {
        // What was safe before the failure stays offered, of r1 the value before the one not kept.
        QCOMPARE(offered_at_next_log_on(folder.path()),
                 QString("r1|name=Name of r1\nr2|name=Name of r2\nr3|name=Name of r3\nr4|name=Name of r4\n"
                         "r5|name=Fifth"));
    }
}

void test_unsent_at_quit::says_once_that_the_settings_could_not_be_kept_data()
{
    // How many times the window stores its layout (a view moved, say) before the quit.
    QTest::addColumn<int>("layout_writes");
    QTest::newRow("at the quit") << 0;
    QTest::newRow("during the session, then at the quit") << 2;
}

// The disk fills during a session: the configuration file stays as it was, and the user hears once,
// in the message line during the session or before the window goes at the quit, that this session's
// settings are not kept.
void test_unsent_at_quit::says_once_that_the_settings_could_not_be_kept()
{
    QFETCH(int, layout_writes);
    shell_fixture fixture;
    fixture.write_configuration(QStringLiteral("<not_first_run>1</not_first_run>"
                                               "<do_not_check_for_updates>1</do_not_check_for_updates>"
                                               "<window_width>900</window_width>"));
    m_quits = 0;
    zv_dialog_answers answers;
    const QString file = fixture.data_folder() + "configuration.zvc";
    const auto bytes = [&file] {
        QFile stored(file);
        return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray("missing");
    };
    auto window =
        std::make_unique<zv4editor>(nullptr, Qt::Window, fixture.data_folder(), QRect(0, 0, 1920, 1080));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->resize(1000, 700);
    const QByteArray before = bytes();
    const QString said_once = window->m_specification.get_string("settings_not_kept_full_warning")
                                  .replace("%file", QDir::toNativeSeparators(file));
    {
        const zv_failing_writes::scope disk(fixture.data_folder(), 0, ENOSPC);
        for (int write = 0; write < layout_writes; ++write)
            window->write_configuration();
        if (layout_writes > 0) {
            QVERIFY(window->m_message->isVisible());
            QCOMPARE(window->m_message->m_label->text(), said_once);
        }
        QAction* quit = quit_entry(*window);
        QVERIFY(quit);
        quit->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(m_quits >= 1, 20000);
    }
    QStringList warnings;
    for (const s_modal_request& request : qAsConst(answers.asked))
        warnings << request.text;
    QCOMPARE(warnings, layout_writes > 0 ? QStringList() : QStringList{said_once});
    QCOMPARE(bytes(), before);
    window.reset();
}

QTEST_MAIN(test_unsent_at_quit)
#include "test_unsent_at_quit.moc"
