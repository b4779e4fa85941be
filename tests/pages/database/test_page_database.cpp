// The database settings form on the offscreen platform: building from control elements, filling,
// reading back only what the user changed, the question, super-user-only and read-only rules, the
// colour swatch answered through the dialog seam, the title placeholders and the style packing.
#include "zv_colour_square.h"
#include "zv_modal.h"
#include "zv_page_database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QString control(const QString& inner)
{
    return QStringLiteral("<control>") + inner + QStringLiteral("</control>");
}

QString tagged(const QString& key, const QString& value)
{
    return "<" + key + ">" + value + "</" + key + ">";
}

// The form of the acceptance cases, with one control of every other type after it.
QString fixture_spec()
{
    return QStringLiteral(
               "<application_title>Zovira Editor</application_title>"
               "<db_settings_change_question>Save these?</db_settings_change_question>"
               "<db_settings_brackets_warning>No brackets</db_settings_brackets_warning>"
               "<database_changes_not_saved_warning>Kept</database_changes_not_saved_warning>"
               "<database_changes_timed_out_warning>Late</database_changes_timed_out_warning>"
               "<database_change_refused_question>Refused \"%name\"</database_change_refused_question>") +
           control("<type>title</type><display_name>Station</display_name>") +
           control("<type>spin</type><name>max_users</name><display_name>Users</display_name><min>1</min>"
                   "<max>100</max><description>How many</description>") +
           control("<type>line</type><name>org</name><display_name>Organisation of "
                   "__tutor_title__s</display_name>") +
           control("<type>checkbox</type><name>flag</name><display_name>Flag</display_name>") +
           control("<type>named_long</type><name>notes</name><display_name>Notes</display_name>"
                   "<description>Beside the text</description>") +
           control("<type>menu</type><name>mode</name><display_name>Mode</display_name><options>a\nb\nc</"
                   "options>") +
           control("<type>description</type><name>about</name><display_name>About</display_name>") +
           control("<type>colour</type><name>shade</name><display_name>Shade</display_name>") +
           control(
               "<type>date</type><name>day</name><display_name>Day</display_name><min>20200101000000</min>"
               "<max>20301231235959</max><display_format>yyyy-MM-dd</display_format>") +
           control("<type>checkbox</type><name>secret</name><display_name>Secret</display_name>"
                   "<super_user_only>1</super_user_only>") +
           control("<type>checkbox</type><name>zv_update_style</name><display_name>Styles</display_name>") +
           control("<type>save_button</type><display_name>Save</display_name>");
}

QString fixture_settings()
{
    return tagged("max_users", "5") + tagged("org", "X") + tagged("flag", "1") + tagged("notes", "N") +
           tagged("notes_data", "l1zv44return67l2") + tagged("mode", "2") +
           tagged("about", "line one\nline two") +
           tagged("shade", "<value>1f8a9e</value><label>Teal</label>") + tagged("day", "20240305") +
           tagged("secret", "0") + tagged("tutor_title", "Tutor");
}

const QString super_record = QStringLiteral("<zvid>u-5</zvid><user_type>5</user_type>");
const QString manager_record = QStringLiteral("<zvid>u-4</zvid><user_type>4</user_type>");
const QString read_only_record =
    QStringLiteral("<zvid>u-4</zvid><user_type>4</user_type><edit_rs><read_only>1</read_only></edit_rs>");

void press(zv_colour_square* square)
{
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
    event.setButton(Qt::LeftButton);
    QApplication::sendEvent(square, &event);
}

} // namespace

class tst_page_database : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<zv_page_database> m_page;
    std::unique_ptr<QSignalSpy> m_sent;
    QList<s_modal_request> m_asked;
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;
    QColor m_colour;

    zv_page_database& make(const QString& spec = fixture_spec())
    {
        m_page = std::make_unique<zv_page_database>(nullptr, spec);
        m_sent = std::make_unique<QSignalSpy>(m_page.get(), &zv_page_database::call_to_connection_signal);
        return *m_page;
    }
    template <typename T>
    T* find(const QString& name)
    {
        return m_page->findChild<T*>(name);
    }
    QString last_request() const { return m_sent->isEmpty() ? QString() : m_sent->last().at(0).toString(); }

private slots:
    void init()
    {
        m_asked.clear();
        m_answer = QMessageBox::Yes;
        m_colour = QColor();
        zv_modal::set_handler([this](const s_modal_request& request) {
            m_asked << request;
            s_modal_answer answer;
            answer.button = m_answer;
            answer.colour = m_colour;
            return answer;
        });
    }
    void cleanup()
    {
        zv_modal::set_handler(nullptr);
        m_sent.reset();
        m_page.reset();
    }

    void builds_and_fills_every_control_type()
    {
        zv_page_database& page = make();
        page.display_settings(fixture_settings(), true, super_record);

        QCOMPARE(find<QSpinBox>("max_users")->value(), 5);
        QCOMPARE(find<QLineEdit>("org")->text(), QStringLiteral("X"));
        QVERIFY(find<QCheckBox>("flag")->isChecked());
        // A tick box is named once, by its caption.
        QVERIFY(find<QCheckBox>("flag")->text().isEmpty());
        int flag_captions = 0;
        for (QLabel* label : page.findChildren<QLabel*>())
            flag_captions += label->text() == QLatin1String("Flag");
        QCOMPARE(flag_captions, 1);
        QCOMPARE(find<QLineEdit>("notes")->text(), QStringLiteral("N"));
        QCOMPARE(find<QPlainTextEdit>("notes_data")->toPlainText(), QStringLiteral("l1\nl2"));
        QCOMPARE(find<QComboBox>("mode")->currentText(), QStringLiteral("c"));
        QCOMPARE(find<QComboBox>("mode")->count(), 3);
        QCOMPARE(find<QPlainTextEdit>("about")->toPlainText(), QStringLiteral("line one\nline two"));
        QCOMPARE(find<zv_colour_square>("shade_value")->backgroundBrush().color(), QColor("#1f8a9e"));
        QVERIFY(find<zv_colour_square>("shade_value")->m_editable);
        QCOMPARE(find<QLineEdit>("shade")->text(), QStringLiteral("Teal"));
        QCOMPARE(find<QDateEdit>("day")->date(), QDate(2024, 3, 5));
        QCOMPARE(find<QDateEdit>("day")->maximumDate(), QDate(2030, 12, 31));
        for (const char* name :
             {"max_users", "org", "flag", "notes", "notes_data", "mode", "about", "shade", "day"})
            QVERIFY2(m_page->findChild<QWidget*>(name)->isEnabled(), name);
        QVERIFY(page.m_save_button && page.m_save_button->isEnabled());

        // The title placeholder took the station's name for tutors; the description sits beside the
        // text of a named_long control, and a title has none.
        QList<QLabel*> labels = m_page->findChildren<QLabel*>();
        auto has_label = [&](const QString& text) {
            return std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == text; });
        };
        QVERIFY(has_label("Organisation of Tutors"));
        QVERIFY(has_label("Beside the text"));

        // A second fill shows new values in the same widgets, without duplicating the menu's items.
        page.display_settings(tagged("mode", "7") + tagged("tutor_title", "Tutor"), true, super_record);
        QCOMPARE(find<QComboBox>("mode")->count(), 3);
        QCOMPARE(find<QComboBox>("mode")->currentIndex(), -1);
        QCOMPARE(find<QLineEdit>("org")->text(), QString());
        QCOMPARE(m_page->findChildren<QSpinBox*>().size(), 1);
    }

    void sends_exactly_the_changed_spin()
    {
        zv_page_database& page = make();
        page.display_settings(fixture_settings(), true, super_record);
        find<QSpinBox>("max_users")->setValue(7);
        page.m_save_button->click();
        QCOMPARE(m_sent->size(), 1);
        QCOMPARE(last_request(),
                 QStringLiteral("<cmd>db_settings_change</cmd><change_data><max_users>7</max_users>\n"
                                "</change_data><change_list><tag>max_users</tag></change_list>"));
        QCOMPARE(m_sent->last().at(1).toInt(), 40000);
        QVERIFY(m_asked.isEmpty());
        QVERIFY(!page.m_save_button->isEnabled());
        // The sent value waits for the station: a second save sends nothing and says it is still out.
        QVERIFY(page.check_for_save(false));
        QCOMPARE(m_sent->size(), 1);
    }

    void asks_before_leaving_and_restores_on_no()
    {
        zv_page_database& page = make();
        page.m_connection_name = QStringLiteral("Stand-in");
        page.display_settings(fixture_settings(), true, super_record);
        find<QPlainTextEdit>("notes_data")->setPlainText("l1\nl2\nl3");
        find<QLineEdit>("org")->setText("Y");
        m_answer = QMessageBox::No;
        QVERIFY(!page.check_for_save(true));
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().title, QStringLiteral("Zovira Editor: Stand-in"));
        QCOMPARE(m_asked.first().text, QStringLiteral("Save these?\n\nOrganisation of Tutors\nNotes"));
        QVERIFY(m_sent->isEmpty());
        QCOMPARE(find<QPlainTextEdit>("notes_data")->toPlainText(), QStringLiteral("l1\nl2"));
        QCOMPARE(find<QLineEdit>("org")->text(), QStringLiteral("X"));
        QVERIFY(page.m_save_button->isEnabled());

        find<QPlainTextEdit>("notes_data")->setPlainText("l1\nl2\nl3");
        m_answer = QMessageBox::Yes;
        QVERIFY(page.check_for_save(true));
        QCOMPARE(last_request(), QStringLiteral("<cmd>db_settings_change</cmd><change_data><notes_data>"
                                                "l1zv44return67l2zv44return67l3</notes_data>\n</change_data>"
                                                "<change_list><tag>notes_data</tag></change_list>"));
        // Without new changes nothing is asked, while the sent one is still out.
        m_asked.clear();
        QVERIFY(page.check_for_save(true));
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(m_sent->size(), 1);
    }

    void never_rewrites_untouched_settings_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::newRow("checkbox 2") << tagged("flag", "2");
        QTest::newRow("missing colour") << QString();
        QTest::newRow("upper-case colour") << tagged("shade", "<value>1F8A9E</value><label>T</label>");
        QTest::newRow("date with time") << tagged("day", "20240305101010");
        QTest::newRow("no date") << QString();
        QTest::newRow("spin over the maximum") << tagged("max_users", "5000");
        QTest::newRow("menu past the options") << tagged("mode", "9");
        QTest::newRow("plain line break") << tagged("notes_data", "a\nb");
    }
    void never_rewrites_untouched_settings()
    {
        QFETCH(QString, settings);
        zv_page_database& page = make();
        page.display_settings(settings, true, super_record);
        QVERIFY(!page.check_for_save(false));
        QVERIFY(m_sent->isEmpty());
    }

    void reads_back_each_type_when_changed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("entry");
        QTest::newRow("checkbox") << "flag"
                                  << "<flag>0</flag>";
        QTest::newRow("menu") << "mode"
                              << "<mode>0</mode>";
        QTest::newRow("description") << "about"
                                     << "<about>changed\ntext</about>";
        QTest::newRow("date") << "day"
                              << "<day>20250102</day>";
        QTest::newRow("colour label") << "shade"
                                      << "<shade><value>1f8a9e</value><label>Sea</label></shade>";
    }
    void reads_back_each_type_when_changed()
    {
        QFETCH(QString, name);
        QFETCH(QString, entry);
        zv_page_database& page = make();
        page.display_settings(fixture_settings(), true, super_record);
        if (name == "flag")
            find<QCheckBox>(name)->setChecked(false);
        else if (name == "mode")
            find<QComboBox>(name)->setCurrentIndex(0);
        else if (name == "about")
            find<QPlainTextEdit>(name)->setPlainText("changed\ntext");
        else if (name == "day")
            find<QDateEdit>(name)->setDate(QDate(2025, 1, 2));
        else
            find<QLineEdit>(name)->setText("Sea");
        QVERIFY(page.check_for_save(false));
        QVERIFY2(last_request().contains("<change_data>" + entry + "\n</change_data><change_list><tag>" +
                                         name + "</tag></change_list>"),
                 qPrintable(last_request()));
    }

    void colour_swatch_answers_through_the_seam()
    {
        zv_page_database& page = make();
        page.display_settings(tagged("tutor_title", "Tutor"), true, super_record);
        auto* square = find<zv_colour_square>("shade_value");
        // Without a stored record the swatch is not clickable.
        press(square);
        QVERIFY(m_asked.isEmpty());

        page.display_settings(fixture_settings(), true, super_record);
        m_colour = QColor();
        press(square);
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().kind, modal_colour);
        QCOMPARE(m_asked.first().colour, QColor("#1f8a9e"));
        QCOMPARE(square->backgroundBrush().color(), QColor("#1f8a9e"));

        m_colour = QColor(0xAB, 0x01, 0xFF);
        press(square);
        QVERIFY(page.check_for_save(false));
        QVERIFY2(last_request().contains("<shade><value>ab01ff</value><label>Teal</label></shade>"),
                 qPrintable(last_request()));
    }

    void super_user_controls_follow_the_current_user()
    {
        zv_page_database& page = make();
        page.display_settings(fixture_settings(), true, super_record);
        auto* secret = find<QCheckBox>("secret");
        QVERIFY(secret && secret->isEnabled() && !secret->isHidden());

        // A database manager later in the same view neither sees nor sends it.
        page.display_settings(fixture_settings(), false, manager_record);
        QVERIFY(secret->isHidden());
        QVERIFY(!secret->isEnabled());
        secret->setChecked(true);
        QVERIFY(!page.check_for_save(false));

        // Built first for a database manager, it comes for a later super user.
        zv_page_database& second = make();
        second.display_settings(fixture_settings(), false, manager_record);
        QVERIFY(find<QCheckBox>("secret")->isHidden());
        second.display_settings(fixture_settings() + tagged("x", "1"), true, super_record);
        QVERIFY(!find<QCheckBox>("secret")->isHidden());
        find<QCheckBox>("secret")->setChecked(true);
        QVERIFY(second.check_for_save(false));
        QVERIFY(last_request().contains("<tag>secret</tag>"));
    }

    void read_only_user_changes_nothing()
    {
        zv_page_database& page = make();
        page.display_settings(fixture_settings(), false, read_only_record);
        for (const char* name :
             {"max_users", "org", "flag", "notes", "notes_data", "mode", "about", "shade", "day"})
            QVERIFY2(!m_page->findChild<QWidget*>(name)->isEnabled(), name);
        QVERIFY(!page.m_save_button->isEnabled());
        find<QSpinBox>("max_users")->setValue(9);
        page.display_settings(fixture_settings() + tagged("y", "1"), false, read_only_record);
        QVERIFY(!page.m_save_button->isEnabled());
        QVERIFY(!page.check_for_save(false));
        page.m_save_button->click();
        QVERIFY(m_sent->isEmpty());
    }

    void repeated_log_on_calls_keep_edits()
    {
        zv_page_database& page = make();
        page.display_settings(fixture_settings(), true, super_record);
        find<QLineEdit>("org")->setText("Typing");
        page.display_settings(fixture_settings(), true, super_record);
        QCOMPARE(find<QLineEdit>("org")->text(), QStringLiteral("Typing"));

        // A refusal (a settings batch without entries) keeps the edit, asks once and gives the button
        // back; No drops it and shows the stored value.
        QVERIFY(page.check_for_save(false));
        QVERIFY(!page.m_save_button->isEnabled());
        m_answer = QMessageBox::No;
        page.update_data({"settings"}, {});
        page.display_settings(fixture_settings(), true, super_record);
        QCOMPARE(find<QLineEdit>("org")->text(), QStringLiteral("Typing"));
        QVERIFY(page.m_save_button->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(m_asked.size(), 1, 20000);
        QVERIFY2(m_asked.first().text.contains("Organisation of Tutors"), qPrintable(m_asked.first().text));
        QCOMPARE(find<QLineEdit>("org")->text(), QStringLiteral("X"));
        QVERIFY(page.m_save_queue->unconfirmed().isEmpty());
    }

    // Every change not confirmed by the station lives in the database folder's file from the moment it
    // is made: a page started again on the same folder and user offers it, with a message, and the
    // feed's equal value takes it out of the file.
    void keeps_unconfirmed_settings_in_their_file()
    {
        // The file's cipher reads its key from the installation.
        QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
        QTemporaryDir folder;
        QString file;
        {
            zv_page_database& page = make();
            page.m_database_folder = folder.path() + "/";
            page.display_settings(fixture_settings(), true, super_record);
            find<QSpinBox>("max_users")->setValue(9);
            QVERIFY(page.check_for_save(false));
            // Typed after the save and never saved: it joins the file once the edit's event is done.
            find<QLineEdit>("org")->setText("Typed only");
            file = page.m_save_queue->file_path();
            QTRY_COMPARE_WITH_TIMEOUT(page.m_save_queue->queued().size(), 1, 20000);
            QVERIFY(QFile::exists(file));
        }
        zv_page_database& again = make();
        again.m_database_folder = folder.path() + "/";
        QSignalSpy messages(&again, &zv_page_database::msg_display);
        // Another user of the same folder is offered nothing.
        again.display_settings(fixture_settings(), true, manager_record);
        QCOMPARE(find<QLineEdit>("org")->text(), QStringLiteral("X"));
        again.display_settings(fixture_settings(), true, super_record);
        QCOMPARE(find<QSpinBox>("max_users")->value(), 9);
        QCOMPARE(find<QLineEdit>("org")->text(), QStringLiteral("Typed only"));
        QVERIFY(!messages.isEmpty());
        QCOMPARE(messages.last().at(0).toString(),
                 again.m_page_spec.get_string("database_changes_not_saved_warning"));
        QVERIFY(again.check_for_save(false));
        QVERIFY(last_request().contains("<max_users>9</max_users>"));
        QVERIFY(last_request().contains("<org>Typed only</org>"));
        // The feed brings one of them: the other stays in the file and on the form.
        QString stored = fixture_settings();
        stored.replace("<max_users>5</max_users>", "<max_users>9</max_users>");
        again.display_settings(stored, true, super_record);
        QCOMPARE(again.m_save_queue->unconfirmed().size(), 1);
        QCOMPARE(find<QLineEdit>("org")->text(), QStringLiteral("Typed only"));
        QVERIFY(QFile::exists(file));
        stored.replace("<org>X</org>", "<org>Typed only</org>");
        again.display_settings(stored, true, super_record);
        QVERIFY(again.m_save_queue->unconfirmed().isEmpty());
        QVERIFY(again.m_save_button->isEnabled());
        QVERIFY(!QFile::exists(file));
    }

    // A silent station gives the changes back at the time-out, with a word and the button; a settings
    // change of another manager meanwhile leaves what is sent and what is typed in place.
    void gives_changes_back_at_the_time_out_and_keeps_them_over_a_settings_change()
    {
        zv_page_database& page = make();
        QSignalSpy messages(&page, &zv_page_database::msg_display);
        page.display_settings(fixture_settings(), true, super_record);
        find<QSpinBox>("max_users")->setValue(9);
        QVERIFY(page.check_for_save(false));
        find<QLineEdit>("org")->setText("Typing");
        page.display_settings(fixture_settings().replace("<flag>1</flag>", "<flag>0</flag>"), true,
                              super_record);
        QVERIFY(!find<QCheckBox>("flag")->isChecked());
        QCOMPARE(find<QSpinBox>("max_users")->value(), 9);
        QCOMPARE(find<QLineEdit>("org")->text(), QStringLiteral("Typing"));
        QVERIFY(m_asked.isEmpty());
        QVERIFY(!page.m_save_button->isEnabled());

        page.m_save_queue->time_out();
        QCOMPARE(messages.last().at(0).toString(),
                 page.m_page_spec.get_string("database_changes_timed_out_warning"));
        QVERIFY(page.m_save_button->isEnabled());
        QCOMPARE(find<QSpinBox>("max_users")->value(), 9);
        QVERIFY(page.check_for_save(false));
        QVERIFY(last_request().contains("<max_users>9</max_users>"));
        QVERIFY(last_request().contains("<org>Typing</org>"));
        QVERIFY(!last_request().contains("<tag>flag</tag>"));
    }

    // A refused save of several settings goes again one setting at a time: the refused one is held
    // apart and asked about by name, the others are saved.
    void holds_a_refused_setting_apart()
    {
        zv_page_database& page = make();
        page.display_settings(fixture_settings(), true, super_record);
        find<QSpinBox>("max_users")->setValue(9);
        find<QLineEdit>("org")->setText("Refused");
        QVERIFY(page.check_for_save(false));
        QCOMPARE(m_sent->size(), 1);
        page.update_data({"settings"}, {});
        QCOMPARE(m_sent->size(), 2);
        QVERIFY(last_request().contains("<change_list><tag>max_users</tag></change_list>"));
        page.update_data({"settings"}, {});
        QCOMPARE(m_sent->size(), 3);
        QVERIFY(last_request().contains("<change_list><tag>org</tag></change_list>"));
        QCOMPARE(page.m_save_queue->refused().keys(), QStringList{"max_users"});
        page.display_settings(fixture_settings().replace("<org>X</org>", "<org>Refused</org>"), true,
                              super_record);
        // Asked once the other is stored too; kept (Yes), it waits apart and is not sent again.
        QTRY_COMPARE_WITH_TIMEOUT(m_asked.size(), 1, 20000);
        QVERIFY2(m_asked.first().text.contains("\"Users\""), qPrintable(m_asked.first().text));
        QCOMPARE(m_sent->size(), 3);
        QCOMPARE(find<QSpinBox>("max_users")->value(), 9);
        QVERIFY(page.m_save_button->isEnabled());
        // Corrected, it goes again.
        find<QSpinBox>("max_users")->setValue(8);
        QVERIFY(page.check_for_save(false));
        QVERIFY(last_request().contains("<change_list><tag>max_users</tag></change_list>"));
    }

    void new_titles_rebuild_the_form()
    {
        zv_page_database& page = make();
        page.display_settings(fixture_settings(), true, super_record);
        QString other = fixture_settings();
        other.replace("<tutor_title>Tutor</tutor_title>", "<tutor_title>Teacher</tutor_title>");
        page.display_settings(other, true, super_record);
        QTRY_VERIFY_WITH_TIMEOUT(m_page->findChildren<QLineEdit*>("org").size() == 1, 20000);
        QList<QLabel*> labels = m_page->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [](QLabel* l) { return l->text() == "Organisation of Teachers"; }));
        QCOMPARE(find<QLineEdit>("org")->text(), QStringLiteral("X"));
        QCOMPARE(m_page->findChildren<zv_colour_square*>().size(), 1);
    }

    void refuses_angle_brackets()
    {
        zv_page_database& page = make();
        QSignalSpy messages(&page, &zv_page_database::msg_display);
        page.display_settings(fixture_settings(), true, super_record);
        find<QLineEdit>("org")->setText("</org><x>");
        find<QSpinBox>("max_users")->setValue(8);
        QVERIFY(page.check_for_save(false));
        QVERIFY(!last_request().contains("<tag>org</tag>"));
        QVERIFY(last_request().contains("<tag>max_users</tag>"));
        QVERIFY(!messages.isEmpty());
        QCOMPARE(messages.first().at(0).toString(), QStringLiteral("No brackets"));
    }

    void copes_with_broken_forms_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<int>("lines");
        QString many;
        for (int i = 0; i < 500; ++i)
            many += control(QStringLiteral("<type>line</type><name>l%1</name>").arg(i));
        QTest::newRow("500 controls") << many << 200;
        QTest::newRow("no control") << QString() << 0;
        QTest::newRow("empty control ends the form")
            << control("<type>line</type><name>a</name>") + "<control></control>" +
                   control("<type>line</type><name>b</name>")
            << 1;
        QTest::newRow("unknown type and no name")
            << control("<type>knob</type>") + control("<type>line</type>") << 1;
    }
    void copes_with_broken_forms()
    {
        QFETCH(QString, spec);
        QFETCH(int, lines);
        zv_page_database& page = make(spec);
        page.display_settings(QString(), true, super_record);
        QCOMPARE(m_page->findChildren<QLineEdit*>().size(), lines);
        QVERIFY(!page.m_save_button);
        QVERIFY(!page.check_for_save(true));
    }

    void builds_the_installed_form()
    {
        QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
        zv_string specification;
        QVERIFY(specification.load_file("../Resources/specification.txt"));
        const zv_string form(specification.get_string("database_spec"));
        zv_page_database& page = make(form.m_text + "<application_title>Zovira Editor</application_title>");
        page.display_settings(tagged("tutor_title", "Tutor"), true, super_record);
        QVERIFY(page.m_save_button);
        QVERIFY(!form.get_string("db_settings_change_question").isEmpty());
        QStringList names;
        long long position = 0;
        for (zv_string control(form.get_from_list(position, "control")); !control.is_empty();
             control = zv_string(form.get_from_list(position, "control"))) {
            const QString name = control.get_string("name");
            const QString type = control.get_string("type");
            if (type == "title" || type == "save_button")
                continue;
            // The main window's Save looks for "page_" up the focus chain: no control may stop it early.
            QVERIFY2(!name.contains("page_") && !name.isEmpty(), qPrintable(name));
            QVERIFY2(!names.contains(name), qPrintable(name));
            names << name;
            QVERIFY2(m_page->findChild<QWidget*>(name), qPrintable(name));
        }
        QVERIFY(names.contains("zv_update_style"));
        page.resize(800, 1400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(page.grab().save(QStringLiteral(ZV_BINARY_DIR) + "/tests/database_page.png"));
    }

    void packs_the_style_folders()
    {
        QTemporaryDir database;
        const QString styles = database.path() + "/styles/";
        auto write = [&](const QString& path, const QByteArray& bytes) {
            QDir().mkpath(QFileInfo(styles + path).path());
            QFile file(styles + path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        write("b/style.txt", "bee");
        write("b/Extra.png", QByteArray("\x89PNG\0\x01", 6));
        write("A/style.q", "a");
        write("A/.hidden", "h");
        write("A/sub/deep.txt", "d");
        write("c/other.txt", "c");
        write(".dot/style.txt", "x");
        // Names that are no plain file name on every client stay out, as the station would refuse them.
        for (const QString& name :
             {QStringLiteral("b/x.png:evil"), QStringLiteral("b/NUL.png"), QStringLiteral("b/a\u2215b.png"),
              QStringLiteral("b/dot."), QStringLiteral("d\u200b/style.txt")})
            write(name, "n");
        const QString packing = zv_page_database::style_packing(database.path() + "/");
        QCOMPARE(
            packing,
            QStringLiteral("<zv_folders>A<zvfolder>b</zv_folders>"
                           "<zvf><zv_fldr>A</zv_fldr><zv_nme>style.q</zv_nme><zv_fdata>YQ==</zv_fdata></zvf>"
                           "<zvf><zv_fldr>b</zv_fldr><zv_nme>Extra.png</zv_nme><zv_fdata>") +
                QString::fromLatin1(QByteArray("\x89PNG\0\x01", 6).toBase64()) +
                QStringLiteral("</zv_fdata></zvf><zvf><zv_fldr>b</zv_fldr><zv_nme>style.txt</zv_nme>"
                               "<zv_fdata>YmVl</zv_fdata></zvf>"));
        QCOMPARE(zv_page_database::style_packing(database.path() + "/none/"),
                 QStringLiteral("<zv_folders></zv_folders>"));
    }

    void sends_the_packing_from_1000_characters_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("packed");
        QTest::newRow("999") << 999 << false;
        QTest::newRow("1000") << 1000 << true;
    }
    void sends_the_packing_from_1000_characters()
    {
        QFETCH(int, target);
        QFETCH(bool, packed);
        QTemporaryDir database;
        const QString folder = database.path() + "/styles/s/";
        QDir().mkpath(folder);
        QFile(folder + "style.txt").open(QIODevice::WriteOnly);
        // A second file of 600 bytes (800 Base64 characters) whose name makes up the rest exactly.
        const int so_far = zv_page_database::style_packing(database.path() + "/").size();
        const int record =
            QStringLiteral("<zvf><zv_fldr>s</zv_fldr><zv_nme></zv_nme><zv_fdata></zv_fdata></zvf>").size();
        const int name_length = target - so_far - record - 800;
        QVERIFY(name_length > 0);
        QFile filler(folder + QString(name_length, QLatin1Char('x')));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        filler.write(QByteArray(600, 'y'));
        filler.close();
        QCOMPARE(zv_page_database::style_packing(database.path() + "/").size(), target);

        zv_page_database& page = make();
        page.m_database_folder = database.path() + "/";
        page.display_settings(fixture_settings(), true, super_record);
        find<QCheckBox>("zv_update_style")->setChecked(true);
        // Too little to pack sends nothing; a packing is sent once and not waited for.
        QCOMPARE(page.check_for_save(false), packed);
        QCOMPARE(m_sent->size(), packed ? 1 : 0);
        QCOMPARE(last_request().contains("<tag>zv_update_style</tag>"), packed);
        QCOMPARE(last_request().contains("<zv_folders>s</zv_folders>"), packed);
        QVERIFY(!find<QCheckBox>("zv_update_style")->isChecked());
        QVERIFY(page.m_save_queue->unconfirmed().isEmpty());
    }
};

QTEST_MAIN(tst_page_database)
#include "test_page_database.moc"
