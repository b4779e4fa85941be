// The connections dialog: its controls and first selection, showing and editing records in place, the
// password rules, state words and enabled controls, and new, delete, clear cache, log on and off
// against the stand-in station.
#include "../common/zv_main_window.h"
#include "shell_fixture.h"
#include "station_process.h"
#include "zv_connect.h"
#include "zv_connections.h"
#include "zv_dock.h"
#include "zv_modal.h"
#include "zv_password_store.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <memory>

// Stands in for the main window: takes the connections the dialog makes.
class dialog_owner : public QWidget
{
    Q_OBJECT

public:
    // Connections in the order of arrival. A null pointer is kept as an entry too, which one test
    // relies on.
    QList<zv_connect*> m_received;

public slots:
    void new_connection_to_add(zv_connect* connection) { m_received << connection; }
};

// Each test gets a new fixture, owner and specification from init, makes connection records, opens
// a dialog on them and works its controls. Questions do not open a message box: the handler set in
// init records them in m_asked and answers with m_answer. Expected texts come from the same
// specification the dialog is given.
class test_connections : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<shell_fixture> m_fixture;
    std::unique_ptr<dialog_owner> m_owner;
    zv_string m_specification;
    QList<s_modal_request> m_asked;
    // A function and not a fixed button, so that a test can change something while the question is
    // open and then answer it.
    std::function<QMessageBox::StandardButton()> m_answer;

    // Makes a connection owned by no smart pointer here, with the owner passed as its first
    // argument. The tests give as number the connection's position in the list they hand to the
    // dialog.
    zv_connect* make(const QString& record, int number)
    {
        return new zv_connect(m_owner.get(), record, static_cast<quint16>(number), m_fixture->data_folder(),
                              m_specification.get_string(QStringLiteral("connection_strings")));
    }

    // The id is made from the name, "alpha" giving "cnid-alpha", so two records in one dialog need
    // different names. The extra text is added after the port as further tagged fields.
    zv_connect* station_record(const QString& name, int number, const QString& extra = QString())
    {
        return make(QStringLiteral("<connection_name>") + name +
                        QStringLiteral("</connection_name><connection_id>cnid-") + name +
                        QStringLiteral("</connection_id><address>127.0.0.1</address><port>9</port>") + extra,
                    number);
    }

    std::unique_ptr<zv_connections> make_dialog(QList<zv_connect*> connections)
    {
        return std::make_unique<zv_connections>(m_owner.get(), connections, m_fixture->data_folder(),
                                                m_specification.m_text);
    }

    // Searches the dialog's children at any depth by type and object name. It returns null when
    // nothing matches, and most tests use the result directly, so a renamed control ends the test
    // program instead of failing one check.
    template <typename T>
    static T* control(zv_connections& dialog, const char* name)
    {
        return dialog.findChild<T*>(QString::fromLatin1(name));
    }

    // Reads the expected wording from the specification, so a changed label does not break the
    // tests.
    QString text(const char* key) const { return m_specification.get_string(QString::fromLatin1(key)); }

private slots:
    // The keyring counts as absent for the whole run. A test that switches it on must switch it
    // off again, since init does not do so.
    void initTestCase() { zv_password_store::set_available(false); }

    void init()
    {
        // The fixture comes first: the specification is loaded from its Resources folder.
        m_fixture = std::make_unique<shell_fixture>();
        m_owner = std::make_unique<dialog_owner>();
        m_specification.load_file(m_fixture->resources() + QStringLiteral("specification.txt"));
        m_asked.clear();
        // Unless a test says otherwise each question is declined, so an unexpected one changes
        // nothing but still shows in m_asked.
        m_answer = []() { return QMessageBox::No; };
        // The handler looks up m_answer only when a question comes, so a test may replace it at
        // any time. The request is recorded first and is therefore in m_asked even while the
        // answer is being worked out.
        zv_modal::set_handler([this](const s_modal_request& request) {
            m_asked << request;
            s_modal_answer answer;
            answer.button = m_answer();
            return answer;
        });
    }

    void cleanup()
    {
        // The handler is taken out first, and the owner goes before the fixture, so that the
        // temporary folders still exist while the owner is destroyed.
        zv_modal::set_handler(nullptr);
        m_owner.reset();
        m_fixture.reset();
    }

    // Opens with one personal and two station connections. The personal one, known by its id
    // local_id, is listed by name alone; the others get a space and their state word after the
    // name.
    void shows_every_connection_and_selects_the_last()
    {
        QList<zv_connect*> connections = {
            make(QStringLiteral(
                     "<connection_name>Mine</connection_name><connection_id>local_id</connection_id>"),
                 0),
            station_record(QStringLiteral("alpha"), 1), station_record(QStringLiteral("beta"), 2)};
        auto dialog = make_dialog(connections);
        QCOMPARE(dialog->m_connection_list->count(), 3);
        QCOMPARE(dialog->m_connection_list->item(0)->text(), QStringLiteral("Mine"));
        QCOMPARE(dialog->m_connection_list->item(1)->text(),
                 QStringLiteral("alpha ") + text("dialog_disconnected_label"));
        // The last of the three is selected, index 2, and its entry alone is checked to be bold.
        // The cast matches the member's type, as QCOMPARE needs both sides to be of one type.
        QCOMPARE(dialog->m_current_connection, qint16(2));
        QCOMPARE(dialog->m_connection_list->currentRow(), 2);
        QVERIFY(dialog->m_connection_list->item(2)->font().bold());
        QVERIFY(!dialog->m_connection_list->item(1)->font().bold());
        QCOMPARE(control<QTabWidget>(*dialog, "tabs")->currentIndex(), 0);
        QCOMPARE(control<QLineEdit>(*dialog, "connection_name")->text(), QStringLiteral("beta"));
        QCOMPARE(control<QLineEdit>(*dialog, "password")->echoMode(), QLineEdit::Password);
        QCOMPARE(control<QLineEdit>(*dialog, "proxy_password")->echoMode(), QLineEdit::Password);
        QVERIFY(dialog->m_update_check_box->isHidden());
        QCOMPARE(dialog->minimumSize(), QSize(500, 350));
        QCOMPARE(dialog->maximumSize(), QSize(500, 450));
        // The dialog makes a connection of its own only when it is given none.
        QVERIFY(m_owner->m_received.isEmpty());

        // For the personal connection the update check box appears, while the address and the
        // log-on button are disabled.
        dialog->m_connection_list->setCurrentRow(0);
        QVERIFY(!dialog->m_update_check_box->isHidden());
        QVERIFY(!control<QLineEdit>(*dialog, "address")->isEnabled());
        QVERIFY(!control<QPushButton>(*dialog, "connect_button")->isEnabled());
    }

    // Two ways to a new connection: an empty dialog makes one by itself, and one with two entries
    // makes one when asked. The first is expected with auto_log_on 0, the second with 1.
    void without_connections_makes_a_new_one_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("auto_log_on");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("two") << 2 << 1;
    }
    void without_connections_makes_a_new_one()
    {
        QFETCH(int, existing);
        QFETCH(int, auto_log_on);
        QList<zv_connect*> connections;
        for (int i = 0; i < existing; ++i)
            connections << station_record(QStringLiteral("s%1").arg(i), i);
        auto dialog = make_dialog(connections);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        // Called only when there are connections already; in the empty case the dialog has made
        // its own, and a second one would break the count of 1 below.
        if (existing)
            dialog->create_new_connection(false);
        QCOMPARE(m_owner->m_received.size(), 1);
        zv_connect* made = m_owner->m_received.first();
        QCOMPARE(dialog->m_connections.last(), made);
        // The new connection is numbered after the existing ones: with s0 and s1 present it gets
        // 2, which is also its row in the list.
        QCOMPARE(int(made->m_connection_number), existing);
        const zv_string& record = made->m_connection;
        QCOMPARE(record.get_string(QStringLiteral("connection_name")), text("dialog_new_connection_label"));
        QVERIFY(record.get_string(QStringLiteral("connection_id")).startsWith(QStringLiteral("cnid-")));
        // 41 characters: the 5 of the prefix and 36 after it.
        QCOMPARE(record.get_string(QStringLiteral("connection_id")).size(), 41);
        QCOMPARE(record.get_int(QStringLiteral("auto_log_on")), auto_log_on);
        QCOMPARE(dialog->m_current_connection, qint16(existing));
        QVERIFY(dialog->m_connection_list->item(existing)->font().bold());
        // From here on the values a new record shows: ports 80 and 8080, the first choice in both
        // lists, content sync on and the image check off.
        QCOMPARE(control<QSpinBox>(*dialog, "port")->value(), 80);
        QCOMPARE(control<QSpinBox>(*dialog, "proxy_port")->value(), 8080);
        QCOMPARE(control<QComboBox>(*dialog, "proxy_type")->currentIndex(), 0);
        QCOMPARE(control<QComboBox>(*dialog, "remember_password")->currentIndex(), 0);
        QVERIFY(control<QCheckBox>(*dialog, "sync_content_edit_data")->isChecked());
        QVERIFY(!control<QCheckBox>(*dialog, "check_published_images")->isChecked());
        // Focus may arrive through the event loop, so it is waited for; this also needs the active
        // window that was waited for above.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), control<QLineEdit>(*dialog, "connection_name"),
                                  20000);
    }

    // Types into the controls and reads the connection's own record, without any save step
    // between.
    void edits_write_the_record_in_place()
    {
        zv_connect* connection = station_record(QStringLiteral("alpha"), 0);
        auto dialog = make_dialog({connection});
        QTest::keyClicks(control<QLineEdit>(*dialog, "address"), QStringLiteral("x"));
        QCOMPARE(connection->m_connection.get_string(QStringLiteral("address")),
                 QStringLiteral("127.0.0.1x"));
        QTest::keyClicks(control<QLineEdit>(*dialog, "connection_name"), QStringLiteral("2"));
        QCOMPARE(dialog->m_connection_list->item(0)->text(),
                 QStringLiteral("alpha2 ") + text("dialog_disconnected_label"));
        // After the address and name edits the owner has been told exactly once, with a null
        // pointer: there is a change to take note of, but no connection to add.
        QCOMPARE(m_owner->m_received, QList<zv_connect*>{nullptr});
        control<QSpinBox>(*dialog, "proxy_port")->setValue(3128);
        QCOMPARE(connection->m_connection.get_int(QStringLiteral("proxy_port")), 3128);
        QSignalSpy warnings(dialog.get(), &zv_connections::warning_message);
        control<QCheckBox>(*dialog, "sync_content_edit_data")->setChecked(false);
        // The record's key is sync_edit_data, shorter than the control's name. Switching it off
        // also brings one warning.
        QCOMPARE(connection->m_connection.get_string(QStringLiteral("sync_edit_data")), QStringLiteral("0"));
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings.first().first().toString(), text("content_sync_change_warning"));

        // An index of -1 means that no connection is shown. The entry loses its bold font, and
        // what is typed afterwards must not reach the record shown before, so the address still
        // ends in x and not in xy.
        dialog->display_connection(-1);
        QCOMPARE(dialog->m_current_connection, qint16(-1));
        QVERIFY(!dialog->m_connection_list->item(0)->font().bold());
        QTest::keyClicks(control<QLineEdit>(*dialog, "address"), QStringLiteral("y"));
        QCOMPARE(connection->m_connection.get_string(QStringLiteral("address")),
                 QStringLiteral("127.0.0.1x"));
        // With one connection only index 0 exists, so 1 is refused and the current index stays at
        // -1.
        dialog->display_connection(1);
        QCOMPARE(dialog->m_current_connection, qint16(-1));
    }

    // The port field runs from 1 to 65535. The top value is shown as it is, 0 is raised to 1, and
    // a text that is no number shows the default, 80.
    void ports_show_within_their_range_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("top") << "65535" << 65535;
        QTest::newRow("zero") << "0" << 1;
        QTest::newRow("junk") << "eighty" << 80;
    }
    void ports_show_within_their_range()
    {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        zv_connect* connection =
            make(QStringLiteral("<connection_name>a</connection_name><connection_id>cnid-a</connection_id>"
                                "<port>") +
                     stored + QStringLiteral("</port>"),
                 0);
        auto dialog = make_dialog({connection});
        QCOMPARE(control<QSpinBox>(*dialog, "port")->value(), shown);
        // Showing a record must not change it: for a stored "0" the field says 1 while the record
        // still holds "0".
        QCOMPARE(connection->m_connection.get_string(QStringLiteral("port")), stored);
    }

    // The same rule is checked for a plain name and for one that ends in a mark in brackets, so
    // the mark earns no exception.
    void station_rule_against_saved_passwords_holds_for_every_name_data()
    {
        QTest::addColumn<QString>("username");
        QTest::newRow("plain") << "ann";
        QTest::newRow("support mark") << "ann(w)";
    }
    void station_rule_against_saved_passwords_holds_for_every_name()
    {
        QFETCH(QString, username);
        zv_connect* connection =
            station_record(QStringLiteral("alpha"), 0,
                           QStringLiteral("<username>") + username +
                               QStringLiteral("</username><remember_password>0</remember_password>"));
        // Put into the cached settings before the dialog is made, because the dialog shows the
        // connection, and so applies the rule, while it is being built.
        connection->m_database_cache.db_settings.m_text =
            QStringLiteral("<editor_do_not_save_password>1</editor_do_not_save_password>");
        auto dialog = make_dialog({connection});
        auto* remember = control<QComboBox>(*dialog, "remember_password");
        // The record says 0, to remember the password, but the station forbids it, so the second
        // choice is shown.
        QCOMPARE(remember->currentIndex(), 1);
        QSignalSpy warnings(dialog.get(), &zv_connections::warning_message);
        // Choosing to remember all the same brings a single warning, and the record holds 0
        // afterwards.
        remember->setCurrentIndex(0);
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings.first().first().toString(), text("no_password_warning"));
        QCOMPARE(connection->m_connection.get_string(QStringLiteral("remember_password")),
                 QStringLiteral("0"));
    }

    // Without a keyring the choice to remember says that the password is asked for at log-on, and
    // choosing it says so in the dialog, not in a message behind it.
    void shows_that_no_keyring_answers()
    {
        zv_password_store::set_available(false);
        // Starts with 1, not to remember, so that the first change to index 0 below is a real
        // change and sends the combo box's signal.
        zv_connect* connection = station_record(QStringLiteral("alpha"), 0,
                                                QStringLiteral("<remember_password>1</remember_password>"));
        auto dialog = make_dialog({connection});
        auto* remember = control<QComboBox>(*dialog, "remember_password");
        QCOMPARE(remember->itemText(0), text("dialog_remem_password_no_keyring"));
        QSignalSpy warnings(dialog.get(), &zv_connections::warning_message);
        // Goes to remember, back and to remember again: even the repeated choice must send no
        // warning message, as the label in the dialog says it.
        remember->setCurrentIndex(0);
        remember->setCurrentIndex(1);
        remember->setCurrentIndex(0);
        QCOMPARE(warnings.count(), 0);
        auto* label = control<QLabel>(*dialog, "no_keyring_label");
        QVERIFY(label && !label->isHidden());
        QCOMPARE(label->text(), text("no_keyring_warning"));
        // The choice is stored although no keyring answers.
        QCOMPARE(connection->m_connection.get_string(QStringLiteral("remember_password")),
                 QStringLiteral("0"));

        // The wording of the first choice is renewed when a connection is displayed, so the same
        // dialog follows a keyring that appears later.
        zv_password_store::set_available(true);
        dialog->display_connection(0);
        QCOMPARE(remember->itemText(0), text("dialog_remem_password_opt_1"));
        zv_password_store::set_available(false);
    }

    // Every label of the dialog names one control only.
    void labels_name_one_control_each()
    {
        auto dialog = make_dialog({station_record(QStringLiteral("alpha"), 0)});
        QStringList labels;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                labels << label->text();
        }
        // Makes sure that the search found the dialog's labels; an empty list would pass the next
        // check.
        QVERIFY(labels.contains(text("dialog_connection_password_label")));
        // A set drops repeated texts, so its size falls short when two labels are alike: "a", "b",
        // "a" are 3 labels but 2 in the set.
        QCOMPARE(labels.size(), QSet<QString>(labels.begin(), labels.end()).size());
    }

    // Three disconnected connections have a password in their records: two with remember_password
    // 1, not to keep it, and one with 0. Once the dialog is open, only the last may still have it.
    void a_password_that_is_not_kept_leaves_at_log_off()
    {
        zv_connect* shown =
            station_record(QStringLiteral("alpha"), 0,
                           QStringLiteral("<password>pw</password><remember_password>1</remember_password>"));
        zv_connect* other =
            station_record(QStringLiteral("beta"), 1,
                           QStringLiteral("<password>pw</password><remember_password>1</remember_password>"));
        zv_connect* keeps =
            station_record(QStringLiteral("gamma"), 2,
                           QStringLiteral("<password>pw</password><remember_password>0</remember_password>"));
        auto dialog = make_dialog({shown, other, keeps});
        // The dialog opens on the last entry, so the first is shown explicitly to check its
        // password field as well.
        dialog->display_connection(0);
        QCOMPARE(shown->m_connection.get_string(QStringLiteral("password")), QString());
        QCOMPARE(control<QLineEdit>(*dialog, "password")->text(), QString());
        // This one is not the connection on display, so clearing the password must not depend on a
        // record being shown.
        QCOMPARE(other->m_connection.get_string(QStringLiteral("password")), QString());
        QCOMPARE(keeps->m_connection.get_string(QStringLiteral("password")), QStringLiteral("pw"));
    }

    // Here the label must really be on the screen, not just unhidden, so the dialog is shown and
    // its exposure waited for before isVisible is asked.
    void says_at_log_on_that_no_keyring_answers()
    {
        auto dialog = make_dialog({station_record(QStringLiteral("alpha"), 0)});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto* label = control<QLabel>(*dialog, "no_keyring_label");
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->text(), text("no_keyring_warning"));
        // The keyring answers only while the second dialog is built. It is switched off at once,
        // before any check that could leave the test early and hand the setting on to the next
        // test.
        zv_password_store::set_available(true);
        auto with_keyring = make_dialog({station_record(QStringLiteral("beta"), 0)});
        zv_password_store::set_available(false);
        with_keyring->show();
        QVERIFY(QTest::qWaitForWindowExposed(with_keyring.get()));
        QVERIFY(!control<QLabel>(*with_keyring, "no_keyring_label")->isVisible());
    }

    // F1 asks for help and leaves the dialog open. Return moves on from name to address, user name
    // and password instead of closing the dialog or pressing a button.
    void keys_of_the_dialog()
    {
        auto dialog = make_dialog({station_record(QStringLiteral("alpha"), 0)});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QSignalSpy help(dialog.get(), &zv_connections::pref_help);
        QTest::keyClick(dialog.get(), Qt::Key_F1);
        QCOMPARE(help.count(), 1);
        QVERIFY(dialog->isVisible());

        auto* name = control<QLineEdit>(*dialog, "connection_name");
        name->setFocus();
        // Each step waits for the focus before the next key is sent.
        QTRY_VERIFY_WITH_TIMEOUT(name->hasFocus(), 20000);
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(control<QLineEdit>(*dialog, "address")->hasFocus(), 20000);
        QTest::keyClick(control<QLineEdit>(*dialog, "address"), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(control<QLineEdit>(*dialog, "username")->hasFocus(), 20000);
        QTest::keyClick(control<QLineEdit>(*dialog, "username"), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(control<QLineEdit>(*dialog, "password")->hasFocus(), 20000);

        // Escape and the Close button put the dialog away.
        QTest::keyClick(control<QLineEdit>(*dialog, "password"), Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        // Shown again so that the Close button can be tested after Escape has hidden the dialog.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(control<QPushButton>(*dialog, "close_button")->text(), text("dialog_close_button_label"));
        control<QPushButton>(*dialog, "close_button")->click();
        QVERIFY(!dialog->isVisible());
    }

    // Without a mouse: Tab reaches New Connection, Delete and Log On, Space and Return press them, and
    // Return in a field presses none of them.
    void answers_its_buttons_by_the_keyboard()
    {
        auto dialog = make_dialog({station_record(QStringLiteral("alpha"), 0)});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        dialog->m_connection_list->setCurrentRow(0);
        auto* name = control<QLineEdit>(*dialog, "connection_name");
        name->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(name->hasFocus(), 20000);
        // Set up before Return is pressed in the field, so the count of 1 at the end also shows
        // that Return did not log on.
        QSignalSpy log_on(dialog.get(), &zv_connections::connection_from_dialog);
        // Sent straight to the password field. No question and no second list entry mean that
        // neither Delete nor New Connection was pressed.
        QTest::keyClick(control<QLineEdit>(*dialog, "password"), Qt::Key_Return);
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(dialog->m_connection_list->count(), 1);

        // Found by its text, which the specification also uses as the name of a new connection.
        QPushButton* new_button = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == text("dialog_new_connection_label"))
                new_button = button;
        QVERIFY(new_button);
        // Tab page and focus are set by hand to give the walk with the Tab key a known start.
        dialog->findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(2);
        dialog->m_connection_list->setFocus();
        QVERIFY(zv_test_main_window::tab_to(new_button));
        QTest::keyClick(new_button, Qt::Key_Space);
        QCOMPARE(dialog->m_connection_list->count(), 2);
        auto* delete_button = control<QPushButton>(*dialog, "delete_button");
        // Set again, because making a connection moves the focus to the name field.
        dialog->findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(2);
        dialog->m_connection_list->setFocus();
        QVERIFY(zv_test_main_window::tab_to(delete_button));
        QTest::keyClick(delete_button, Qt::Key_Return);
        // One question was asked; the default answer is No, so nothing is deleted.
        QCOMPARE(m_asked.size(), 1);

        // Back to the first connection and the first tab page, away from the one just made.
        dialog->m_connection_list->setCurrentRow(0);
        dialog->findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(0);
        control<QLineEdit>(*dialog, "username")->setFocus();
        QVERIFY(zv_test_main_window::tab_to(control<QPushButton>(*dialog, "connect_button")));
        // The walk has ended on the log-on button, so the focused widget is that button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(log_on.count(), 1);
    }

    // Deletes the first connection while the user changes to the second during the question. The
    // connection asked about must go, not the one shown when the answer comes.
    void delete_applies_to_the_connection_it_asked_about()
    {
        zv_connect* first = station_record(QStringLiteral("alpha"), 0);
        zv_connect* second = station_record(QStringLiteral("beta"), 1);
        auto dialog = make_dialog({first, second});
        dialog->m_connection_list->setCurrentRow(0);
        dialog->findChild<QPushButton*>(QStringLiteral("delete_button"))->click();
        // The first click is answered No: the state stays as it was, and No is also the default
        // button offered.
        QCOMPARE(first->m_state, cs_disconnected);
        QCOMPARE(m_asked.first().default_button, QMessageBox::No);

        // Runs inside the question, after the click has settled which connection is meant. The
        // local dialog is captured by reference and outlives the handler's use of it.
        m_answer = [&dialog]() {
            dialog->m_connection_list->setCurrentRow(1); // the user looks at another entry meanwhile
            return QMessageBox::Yes;
        };
        dialog->findChild<QPushButton*>(QStringLiteral("delete_button"))->click();
        QCOMPARE(first->m_state, cs_deleted);
        QCOMPARE(second->m_state, cs_disconnected);
        // A deleted connection keeps its row, struck out, so the count stays 2 and the rows still
        // match the connections' numbers.
        QVERIFY(dialog->m_connection_list->item(0)->font().strikeOut());
        QCOMPARE(dialog->m_connection_list->count(), 2);
        // The second connection is the one on display now, and it can still be edited.
        QVERIFY(control<QLineEdit>(*dialog, "address")->isEnabled());

        // Looking at the deleted entry disables its fields and the Delete button, so it cannot be
        // deleted twice.
        dialog->m_connection_list->setCurrentRow(0);
        QVERIFY(!control<QLineEdit>(*dialog, "address")->isEnabled());
        QVERIFY(!control<QPushButton>(*dialog, "delete_button")->isEnabled());
    }

    // Clears the cache twice, first answered No and then Yes, and looks for the file on the disk
    // each time.
    void clear_cache_removes_the_local_copies()
    {
        zv_connect* connection = station_record(QStringLiteral("alpha"), 0);
        const QString folder = connection->m_database_cache.db_folder;
        QVERIFY(!folder.isEmpty());
        // The folder may not exist before the first log-on, and the file below needs it.
        QDir().mkpath(folder);
        zv_string(QStringLiteral("cache")).save_file(folder + QStringLiteral("cache.zvc"));
        auto dialog = make_dialog({connection});
        dialog->findChild<QPushButton*>(QStringLiteral("clear_cache_button"))->click();
        QVERIFY(QFile::exists(folder + QStringLiteral("cache.zvc")));
        m_answer = []() { return QMessageBox::Yes; };
        // Watched only from here, so the one message counted belongs to the clearing that was
        // confirmed; it reports completion.
        QSignalSpy warnings(dialog.get(), &zv_connections::warning_message);
        dialog->findChild<QPushButton*>(QStringLiteral("clear_cache_button"))->click();
        QVERIFY(!QFile::exists(folder + QStringLiteral("cache.zvc")));
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings.first().first().toString(),
                 m_specification.get_string(QStringLiteral("clear_cache.completed_message")));
    }

    // The question may stay open while the connection logs on or goes: its tables then stay, and the
    // personal database's never go.
    void clear_cache_keeps_tables_in_use_data()
    {
        QTest::addColumn<QString>("during");
        QTest::newRow("logged on while asked") << "log_on";
        QTest::newRow("removed while asked") << "remove";
        QTest::newRow("personal database") << "personal";
    }
    void clear_cache_keeps_tables_in_use()
    {
        QFETCH(QString, during);
        // Guarded because one case deletes the connection during the question; the pointer is then
        // null instead of dangling.
        QPointer<zv_connect> connection =
            during == QLatin1String("personal")
                ? make(QStringLiteral("<connection_name>Mine</connection_name><connection_id>local_id"
                                      "</connection_id>"),
                       0)
                : station_record(QStringLiteral("alpha"), 0);
        // Copied now, since the connection may be gone when the file is looked for.
        const QString folder = connection->m_database_cache.db_folder;
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(zv_string(QStringLiteral("cache")).save_file(folder + QStringLiteral("cache.zvc")));
        auto dialog = make_dialog({connection});
        // Changes the connection while the question is open and then says Yes, so the state has to
        // be looked at again after the answer. The personal case changes nothing.
        m_answer = [&]() {
            if (during == QLatin1String("log_on"))
                connection->m_state = cs_connected;
            else if (during == QLatin1String("remove"))
                delete connection.data();
            return QMessageBox::Yes;
        };
        QSignalSpy warnings(dialog.get(), &zv_connections::warning_message);
        // Calls the slot by name, so that it runs whether or not the button is enabled for this
        // connection.
        QVERIFY(QMetaObject::invokeMethod(dialog.get(), "clear_cache_clicked", Q_ARG(bool, false)));
        QCOMPARE(m_asked.size(), 1);
        // The same result in all three cases: one question was asked, the file stays and no
        // completion message comes.
        QVERIFY(QFile::exists(folder + QStringLiteral("cache.zvc")));
        QCOMPARE(warnings.count(), 0);
        // Puts back the state that was only pretended, so that the connection is not destroyed as
        // if it were logged on; in the removed case there is nothing to put back.
        if (connection)
            connection->m_state = cs_disconnected;
    }

    // Goes through a full log-on and log-off against a running station process, and checks the
    // dialog's controls after each.
    void logs_on_and_off_against_the_station()
    {
        station_process station;
        QVERIFY(station.start());
        // The port typed after the address moves into the port field at log-on.
        zv_string record(station.connection_record(QStringLiteral("super"), QStringLiteral("super-pass")));
        const QString port = record.get_string(QStringLiteral("port"));
        // The address gets the real port as a suffix while the port field holds 9, so the log-on
        // can succeed only if the suffix is taken over.
        record.set(QStringLiteral("address"),
                   record.get_string(QStringLiteral("address")) + QStringLiteral(":") + port);
        record.set(QStringLiteral("port"), QStringLiteral("9"));
        zv_connect* connection = make(record.m_text, 0);
        auto dialog = make_dialog({connection});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QSignalSpy chosen(dialog.get(), &zv_connections::connection_from_dialog);
        control<QPushButton>(*dialog, "connect_button")->click();
        QCOMPARE(chosen.count(), 1);
        // Checked right after the click: the address has lost its suffix, and both the record and
        // the port field have the real port instead of 9.
        QCOMPARE(control<QLineEdit>(*dialog, "address")->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(connection->m_connection.get_string(QStringLiteral("port")), port);
        QCOMPARE(control<QSpinBox>(*dialog, "port")->value(), port.toInt());
        QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_connected, 20000);
        // Once the log-on it started has succeeded, the dialog steps aside.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 20000);
        // While connected, the address and the cache button are disabled, and the button's text is
        // the one the connection supplies. The controls are read although the dialog is hidden.
        QTRY_VERIFY_WITH_TIMEOUT(!control<QLineEdit>(*dialog, "address")->isEnabled(), 20000);
        QVERIFY(!control<QPushButton>(*dialog, "clear_cache_button")->isEnabled());
        QCOMPARE(control<QPushButton>(*dialog, "connect_button")->text(), connection->m_display.button_text);
        QVERIFY(dialog->m_connection_list->item(0)->text().endsWith(text("dialog_connected_label")));

        // A click on a disabled button does nothing, so the test waits until the button can be
        // used again.
        QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(*dialog, "connect_button")->isEnabled(), 20000);
        control<QPushButton>(*dialog, "connect_button")->click();
        QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, 20000);
        QVERIFY(control<QLineEdit>(*dialog, "address")->isEnabled());
        // The station must have received the log-off; a state changed on this side alone is not
        // enough.
        QVERIFY(station.request_count(QStringLiteral("log_off")) >= 1);
    }

    // Disconnect while the connection checks its link (a request went unanswered): it logs off at once,
    // which ends the check, and is disconnected; it does not wait for the check's end. The Connections
    // dialog's button and the view's own alike.
    void disconnects_while_the_link_is_checked_data()
    {
        QTest::addColumn<bool>("from_view");
        QTest::newRow("Connections dialog") << false;
        QTest::newRow("view's button") << true;
    }

    void disconnects_while_the_link_is_checked()
    {
        QFETCH(bool, from_view);
        station_process station;
        QVERIFY(station.start());
        // This record is used as the station gives it, with its port in the port field.
        zv_connect* connection =
            make(station.connection_record(QStringLiteral("super"), QStringLiteral("super-pass")), 0);
        auto dialog = make_dialog({connection});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto* button = control<QPushButton>(*dialog, "connect_button");
        button->click();
        QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_connected, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 20000);
        // The view works on the same connection object as the dialog, so a state changed through
        // one shows in the other.
        zv_dock view(QStringLiteral("View"), nullptr, m_specification.m_text, {connection},
                     connection->m_connection.get_string(QStringLiteral("connection_id")), QString());
        // An index below 0 means that the view took up no connection when it was made; it is then
        // given the only one.
        if (view.m_connection_index < 0)
            view.make_connection(0);

        // The keep-alive goes unanswered: the link is checked until the check's 30 s are over.
        QVERIFY(station.misbehave(QStringLiteral("ignore"), 1, QStringLiteral("stay_alive")));
        // The timer slots are called by hand in place of waiting. The first sends the keep-alive;
        // the second, called once the station has it, acts as its time-out and starts the link
        // check.
        QMetaObject::invokeMethod(connection, "activity_timer_slot");
        QVERIFY(station.wait_for_request(QStringLiteral("stay_alive"), 1, 20000));
        QMetaObject::invokeMethod(connection, "call_timer_slot");
        QCOMPARE(connection->m_state, cs_checking);
        // The button must stay usable during the check, or the click below would do nothing.
        QVERIFY(button->isEnabled());

        // Should disconnecting ask for confirmation, it is given.
        m_answer = []() { return QMessageBox::Yes; };
        if (from_view)
            view.connection_button_press(false);
        else
            button->click();
        // Checked with no waiting in between: the state changes within the press itself.
        QCOMPARE(connection->m_state, cs_disconnecting);
        QVERIFY(station.wait_for_request(QStringLiteral("log_off"), 1, 20000));
        // Before the check's end: the station's answer to the log-off ends it.
        QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_disconnected, 20000);
        // Log-off also resets the user type to 0.
        QCOMPARE(connection->m_user_type, 0);
        QVERIFY(control<QLineEdit>(*dialog, "address")->isEnabled());
    }
};

// Supplies a main function that runs the private slots as tests, each between init and cleanup.
// The moc output is included below because the Q_OBJECT classes are declared in this source and
// not in a header.
QTEST_MAIN(test_connections)
#include "test_connections.moc"
