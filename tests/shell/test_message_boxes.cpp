// The boxes of the real main window as a user meets them, the real dialogs shown: a box that shows takes
// the keyboard and the key where the keyboard is answers it, and the window's message, which keeps on
// top, never stands over a box that waits for an answer.
#include "../common/zv_main_window.h"
#include "zv_image_checker.h"
#include "zv_message.h"
#include "zv_modal.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace {

enum e_box
{
    box_question,
    box_details,
    box_warning,
    box_save_file,
    box_picture_check
};

// What was seen while the box waited, and how it was answered.
struct s_seen
{
    bool shown = false;
    bool box_had_keyboard = false;
    bool message_over_box = false;
    int presses = 0;
};

// Once a box waits: notes what stands where, lets `meanwhile` run once, then presses key where the
// keyboard is (the focus window, as the system delivers keys), each turn until the box is gone; after
// twenty presses the box is closed, so that a box that takes no key fails the test rather than hanging it.
class box_answerer : public QObject
{
public:
    box_answerer(int key, QWidget* message, std::function<void()> meanwhile)
        : m_key(key), m_message(message), m_meanwhile(std::move(meanwhile))
    {
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, [this]() { turn(); });
        m_timer.start();
    }

    s_seen m_seen;

private:
    void turn()
    {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible())
            return;
        if (!m_seen.shown) {
            m_seen.shown = true;
            if (m_meanwhile) {
                m_meanwhile();
                return;
            }
        }
        QWindow* keyboard = QGuiApplication::focusWindow();
        m_seen.box_had_keyboard = m_seen.box_had_keyboard || (keyboard && keyboard == box->windowHandle());
        m_seen.message_over_box = m_seen.message_over_box || m_message->isVisible();
        if (++m_seen.presses > 20) {
            box->close();
            return;
        }
        if (keyboard)
            QTest::keyClick(keyboard, Qt::Key(m_key));
    }

    QTimer m_timer;
    int m_key;
    QWidget* m_message;
    std::function<void()> m_meanwhile;
};

} // namespace

class test_message_boxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { zv_modal::set_handler(nullptr); }

    void answers_by_its_key_with_no_message_over_it_data();
    void answers_by_its_key_with_no_message_over_it();
};

void test_message_boxes::answers_by_its_key_with_no_message_over_it_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("key");
    // A message that comes while the box waits, as a page's feed or a finished save writes one.
    QTest::addColumn<bool>("message_meanwhile");
    QTest::addColumn<QString>("answer");
    QTest::newRow("question, Return") << int(box_question) << int(Qt::Key_Return) << false << "No";
    QTest::newRow("question, a message meanwhile")
        << int(box_question) << int(Qt::Key_Return) << true << "No";
    QTest::newRow("question with details, Return")
        << int(box_details) << int(Qt::Key_Return) << false << "No";
    QTest::newRow("warning, Return") << int(box_warning) << int(Qt::Key_Return) << false << "Ok";
    QTest::newRow("warning, a message meanwhile") << int(box_warning) << int(Qt::Key_Return) << true << "Ok";
    QTest::newRow("save file dialog, Escape") << int(box_save_file) << int(Qt::Key_Escape) << false << "";
    QTest::newRow("save file dialog, a message meanwhile")
        << int(box_save_file) << int(Qt::Key_Escape) << true << "";
    QTest::newRow("picture check, Return") << int(box_picture_check) << int(Qt::Key_Return) << false << "Yes";
    QTest::newRow("picture check, a message meanwhile")
        << int(box_picture_check) << int(Qt::Key_Return) << true << "Yes";
}

// The window's message shows; then a box asks: the message gives way while it waits and the box has the
// keyboard; the key answers it; the message is back once it is answered.
void test_message_boxes::answers_by_its_key_with_no_message_over_it()
{
    QFETCH(int, box);
    QFETCH(int, key);
    QFETCH(bool, message_meanwhile);
    QFETCH(QString, answer);
    zv_test_main_window main;
    QWidget* view = new QWidget;
    QVERIFY(main.hold(view));
    zv4editor& window = main.window();
    zv_message& message = *window.m_message;
    if (!message_meanwhile) {
        message.display(QStringLiteral("The list was exported."));
        QVERIFY(message.isVisible());
    }
    box_answerer answerer(key, &message, [&]() {
        if (message_meanwhile)
            message.display(QStringLiteral("Saved while you were asked."));
    });

    QString answered;
    switch (box) {
    case box_question:
    case box_details: {
        const QMessageBox::StandardButton button =
            box == box_question
                ? zv_modal::question(view, "Import", "Replace the rows?", QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No)
                : zv_modal::question_with_details(view, "Check", "Go on?", "The whole list of problems.",
                                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        answered = button == QMessageBox::Yes ? "Yes" : button == QMessageBox::No ? "No" : "none";
        break;
    }
    case box_warning:
        zv_modal::warning(view, "Import", "Nothing was imported.");
        answered = answerer.m_seen.presses <= 20 ? "Ok" : "closed";
        break;
    case box_save_file:
        answered = zv_modal::save_file_name(view, "Export", QDir::tempPath(), "*.txt");
        if (answerer.m_seen.presses > 20)
            answered = "closed";
        break;
    case box_picture_check: {
        // The picture check of a publish, whose buttons take no focus.
        zv_image_checker check(view, QString(), window.m_specification.m_text);
        answered = zv_modal::exec(check) == QDialog::Accepted ? "Yes" : "No";
        if (answerer.m_seen.presses > 20)
            answered = "closed";
        break;
    }
    }
    const s_seen seen = answerer.m_seen;
    QVERIFY(seen.shown);
    QCOMPARE(answered, answer);
    QVERIFY(seen.box_had_keyboard);
    QVERIFY(!seen.message_over_box);
    QVERIFY(seen.presses <= 2);
    // The message that waited shows again, with the keyboard.
    QTRY_VERIFY(message.isVisible());
    QVERIFY(!zv_modal::waiting());
}

QTEST_MAIN(test_message_boxes)
#include "test_message_boxes.moc"
