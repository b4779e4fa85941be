// The options panel of the version on display, offscreen without a page: what a record shows in the
// controls, which controls a version, a borrow, the personal database or the user's type freezes or
// hides, and the one tag each edit of a control sends through the content page's queue.
#include "editor_fixture.h"
#include "zv_screen_tree.h"
#include "zv_tree_item.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <vector>

using namespace editor_test;

namespace {

// Tags wrapped here are reported by the editor with the prefix "options_and_buttons.", as in
// options_and_buttons.mark_button. Tags at the top level of the record, such as
// screen_selection_type and cuid, go without one and must not be passed through this helper.
QString options(const QString& inner)
{
    return item("options_and_buttons", inner);
}

// The tag and value of each change the editor sent, in order.
QStringList sent(const QSignalSpy& spy)
{
    QStringList changes;
    // Argument 0 of the signal is the content's id. It is left out here, so a test that cares
    // about it has to look at the spy itself.
    for (const QList<QVariant>& change : spy)
        changes << change.at(1).toString() + "=" + change.at(2).toString();
    return changes;
}

// isEnabled also takes the parents into account: a control inside a disabled group box counts as
// disabled though nobody disabled the control itself. A field without a control counts as disabled
// too.
bool enabled(const zv_widget& field)
{
    QWidget* control = field.control();
    return control && control->isEnabled();
}

// The first of check box, radio button and group box that exists decides. A field with none of
// them, such as a spin box, reads as unticked, so callers must read its value instead.
bool ticked(const zv_widget& field)
{
    if (field.m_check_box)
        return field.m_check_box->isChecked();
    if (field.m_radio_button)
        return field.m_radio_button->isChecked();
    return field.m_group_box && field.m_group_box->isChecked();
}

} // namespace

// Each test makes its own fixture and fills it through show(). Where a test spies on edits, the
// spy is attached after the filling so that it holds the edits alone; the first test attaches it
// before, to prove that filling sends nothing.
class test_edit_options : public QObject
{
    Q_OBJECT

private slots:
    void fills_every_control_from_the_record();
    void follows_the_dependent_rules_data();
    void follows_the_dependent_rules();
    void sends_one_tag_for_each_edit();
    void keeps_frozen_and_previous_versions_quiet();
    void freezes_by_connection_and_user_type_data();
    void freezes_by_connection_and_user_type();
    void reopening_changes_only_what_differs();

private:
    // Logs on as the given type, shows the content and leaves its next version on display.
    static void show(editor_fixture& f, const QString& extra, e_user_type type = user_super_user,
                     bool live = true, const QString& rights = QString())
    {
        f.m_table->amend_record(screen_record("s-1", "c-1", "One"));
        // The connection and the user's type are set before the content is displayed, because the
        // freezing of the controls under test depends on both.
        f.editor().update_live_controls(live);
        f.editor().update_settings(type, editor_fixture::user(rights),
                                   item("db_path", f.m_folder) +
                                       item("results_tempate", item("t1", "Standard")),
                                   f.m_table.get(), {"zv_special_template", "c-1"});
        f.editor().display_versions_and_questions(editor_fixture::content("c-1", {"s-1"}, extra));
    }
};

void test_edit_options::fills_every_control_from_the_record()
{
    editor_fixture f;
    zv_edit& editor = f.editor();
    // Attached before show(), so the empty list compared at the end covers the whole filling of
    // the panel.
    QSignalSpy changes(&editor, &zv_edit::add_change_to_content_record_queue);
    // The record mixes "1", "0", the unreadable "x" and tags left out altogether, so that both the
    // stored values and the fallbacks are seen. The screen selection and its number stand outside
    // the options because they are top-level tags.
    show(f, options(item("mark_button", "1") + item("cheat_button", "0") + item("show_unfinished_menu", "1") +
                    item("raise_issue_option", "1") + item("show_confidence_menu", "1") +
                    item("show_ticks", "0") + item("show_feedback_rules", "x") + item("time_limit", "1") +
                    item("time_limit_number", "30") + item("time_limit_show_countdown", "1") +
                    item("try_again_keep_result", "1") + item("try_again_extra", "7") +
                    item("random_order", "1") + item("visual_style", "0") + item("screen_size", "800x600") +
                    item("results_template", "1") + item("custom_results_template", "<p>Well done</p>")) +
                item("screen_selection_type", "1") + item("random_select_number", "4"));
    QVERIFY(ticked(editor.m_control_mark_button));
    QVERIFY(!ticked(editor.m_control_cheat_button));
    QVERIFY(ticked(editor.m_control_unfinished_menu) && enabled(editor.m_control_unfinished_menu));
    QVERIFY(ticked(editor.m_control_raise_issue_option) && enabled(editor.m_control_raise_issue_option));
    // Menus are compared by their item data, the value that is stored, and not by the text shown,
    // which may be reworded freely.
    QCOMPARE(editor.m_control_confidence_menu.m_combo_box->currentData().toString(), QString("1"));
    // Missing or unreadable feedback flags are on; the score display falls back to 2.
    QVERIFY(!ticked(editor.m_feedback_show_ticks_button) && !editor.m_show_ticks);
    // The "x" counts as on, and so does the overall score below, whose tag is missing. Of the
    // three flags checked here only show_ticks, stored as "0", is off.
    QVERIFY(ticked(editor.m_feedback_show_feedback_rules_button) && editor.m_show_feedback_rules);
    QVERIFY(ticked(editor.m_feedback_show_overall_score_button));
    QCOMPARE(editor.m_show_percent_or_score, 2);
    QCOMPARE(editor.m_feedback_percent_or_score.m_combo_box->currentData().toString(), QString("2"));
    QVERIFY(ticked(editor.m_time_limit_group_box));
    QCOMPARE(editor.m_time_limit_number.m_spin_box->value(), 30);
    QVERIFY(ticked(editor.m_time_limit_countdown));
    // An empty warning shows 5 and is not written.
    QCOMPARE(editor.m_time_limit_warning.m_spin_box->value(), 5);
    QVERIFY(ticked(editor.m_try_again_keep_result));
    QCOMPARE(editor.m_try_again_extra_time.m_spin_box->value(), 7);
    QVERIFY(ticked(editor.m_randomly_select_screens));
    QCOMPARE(editor.m_random_select_number.m_spin_box->value(), 4);
    QVERIFY(enabled(editor.m_random_select_number));
    QVERIFY(ticked(editor.m_random_screen_order));
    // This code comes from the fixture's content; the record above does not set it.
    QCOMPARE(editor.m_cuid.m_line_edit->text(), QString("ex"));
    QCOMPARE(editor.m_visual_style.m_combo_box->currentData().toString(), QString("0"));
    QCOMPARE(editor.m_screen_size.m_combo_box->currentData().toString(), QString("800x600"));
    QCOMPARE(editor.m_results_template.m_combo_box->currentData().toString(), QString("1"));
    // The test never shows the editor, so isVisible would be false whatever the panel did.
    // isHidden tells the widget's own state. The field is filled even while hidden, as the next
    // check shows.
    QVERIFY(editor.m_custom_results_template->isHidden());
    QCOMPARE(editor.m_custom_results_template->toPlainText(), QString("<p>Well done</p>"));
    QVERIFY(!editor.m_visual_appearance_group_box.m_group_box->isHidden());
    QVERIFY(enabled(editor.m_screen_size));
    QCOMPARE(sent(changes), QStringList());
}

void test_edit_options::follows_the_dependent_rules_data()
{
    QTest::addColumn<QString>("record");
    // Shown as: unfinished menu, raise issue, all screens, random number, forward only, random order;
    // each "+" ticked and enabled, "-" unticked and enabled, "0" unticked and disabled.
    QTest::addColumn<QString>("expected");
    const QString both = item("show_unfinished_menu", "1") + item("raise_issue_option", "1");
    // The record asks for the unfinished menu and the raise-issue option, yet forward only clears
    // and disables both: "00". All screens is the selection, so the random number is 0 and
    // disabled as well.
    QTest::newRow("forward only") << options(item("forward_only", "1") + both) << "00+0+-";
    // Raising an issue depends on the unfinished menu: without the menu it is unticked and
    // disabled, even though the record sets it to 1.
    QTest::newRow("no unfinished menu") << options(item("raise_issue_option", "1")) << "-0+0--";
    // Selection 2 leaves the all-screens button ticked and shuts the random number, forward only
    // and random order, hence the "000" at the end.
    QTest::newRow("adaptive selection") << options(both) + item("screen_selection_type", "2") << "+++000";
    // A selection that is not known gives the same result as one that is not a number: all
    // screens, with the random number shut.
    QTest::newRow("unknown selection") << item("screen_selection_type", "3") << "-0+0--";
    QTest::newRow("selection not a number") << item("screen_selection_type", "x") << "-0+0--";
    // The one row where the number is open: 25 is not 0, so it shows as "+", while the all-screens
    // button is off.
    QTest::newRow("random selection")
        << item("screen_selection_type", "1") + item("random_select_number", "25") << "-0-+--";
}

void test_edit_options::follows_the_dependent_rules()
{
    QFETCH(QString, record);
    QFETCH(QString, expected);
    editor_fixture f;
    zv_edit& editor = f.editor();
    show(f, record);
    QString shown;
    // The fields must stand in the order of the letters in the expected column, since the string
    // is built one letter for each field.
    for (const zv_widget* field :
         {&editor.m_control_unfinished_menu, &editor.m_control_raise_issue_option, &editor.m_show_all_screens,
          &editor.m_random_select_number, &editor.m_forward_only, &editor.m_random_screen_order}) {
        // A spin box has no tick, so a value other than 0 stands for one.
        const bool on = field->m_spin_box ? field->m_spin_box->value() != 0 : ticked(*field);
        // A field that is ticked but disabled gives "!". No row expects that letter, so a control
        // frozen without being cleared fails the comparison.
        shown += !enabled(*field) ? (on ? "!" : "0") : on ? "+" : "-";
    }
    QCOMPARE(shown, expected);
}

void test_edit_options::sends_one_tag_for_each_edit()
{
    editor_fixture f;
    zv_edit& editor = f.editor();
    // Starting from selection 2 means that the random number and forward only are shut at first;
    // the click on the random button below has to open them before they can be edited.
    show(f, item("screen_selection_type", "2"));
    QSignalSpy changes(&editor, &zv_edit::add_change_to_content_record_queue);

    // The all-screens button is already on: clicking it changes nothing.
    editor.m_show_all_screens.m_radio_button->click();
    QCOMPARE(sent(changes), QStringList());
    editor.m_randomly_select_screens.m_radio_button->click();
    QVERIFY(enabled(editor.m_random_select_number) && enabled(editor.m_forward_only));
    editor.m_random_select_number.m_spin_box->setValue(3);
    editor.m_control_mark_button.m_check_box->setChecked(true);
    // A half-ticked box is not a ticked one: it is sent as 0.
    editor.m_control_pause_button.m_check_box->setCheckState(Qt::PartiallyChecked);
    editor.m_feedback_show_ticks_button.m_check_box->setChecked(false);
    editor.m_feedback_percent_or_score.m_combo_box->setCurrentIndex(1);
    // Emitting the signal reaches the editor's slots as a click would, but does not itself toggle
    // the box.
    emit editor.m_time_limit_group_box.m_group_box->clicked(true);
    editor.m_time_limit_warning.m_spin_box->setValue(9);
    editor.m_try_again_wipe_answers.m_check_box->setChecked(true);
    editor.m_forward_only.m_check_box->setChecked(true);
    editor.m_screen_size.m_combo_box->setCurrentIndex(2);
    // An emptied menu has no item data: nothing goes.
    editor.m_results_template.m_combo_box->setCurrentIndex(-1);
    // This text is sent with its markup as it stands, unlike the unique id, whose "<" is escaped
    // at the end of this test.
    editor.m_custom_results_template->setPlainText("<b>x</b>");
    // Clearing from code sends nothing; only typed keys do.
    editor.m_cuid.m_line_edit->clear();
    // Six keys give six changes, trimmed and in lower case: the first space sends an empty value,
    // "A" sends a, "b" sends ab, the space sends ab again, "1" sends ab1 and the last space
    // repeats it. A repeated value is sent all the same.
    QTest::keyClicks(editor.m_cuid.m_line_edit, " Ab 1 ");
    QCOMPARE(
        sent(changes),
        QStringList({"screen_selection_type=1", "random_select_number=3", "options_and_buttons.mark_button=1",
                     "options_and_buttons.pause_button=0", "options_and_buttons.show_ticks=0",
                     "options_and_buttons.show_percent_or_score=1", "options_and_buttons.time_limit=1",
                     "options_and_buttons.time_limit_warning=9", "options_and_buttons.try_again_wipe=1",
                     "options_and_buttons.forward_only=1", "options_and_buttons.screen_size=1024x768",
                     "options_and_buttons.custom_results_template=<b>x</b>", "cuid=", "cuid=a", "cuid=ab",
                     "cuid=ab", "cuid=ab1", "cuid=ab1"}));
    QCOMPARE(changes.first().at(0).toString(), QString("c-1"));
    // The field keeps what was typed; the preview options follow their boxes at once.
    QCOMPARE(editor.m_cuid.m_line_edit->text(), QString(" Ab 1 "));
    // Both members are read by the preview, so they have to change with the edit and not wait for
    // the record to come back.
    QVERIFY(!editor.m_show_ticks);
    QCOMPARE(editor.m_show_percent_or_score, 1);
    // Ticking forward only freezes nothing before the next display.
    QVERIFY(enabled(editor.m_control_unfinished_menu));

    // A typed tag character is kept as text, never as a tag.
    changes.clear();
    // As above, clearing sends nothing, so the one entry expected below belongs to the typed key.
    editor.m_cuid.m_line_edit->clear();
    QTest::keyClicks(editor.m_cuid.m_line_edit, "<");
    QCOMPARE(sent(changes), QStringList({"cuid=&lt;"}));
}

void test_edit_options::keeps_frozen_and_previous_versions_quiet()
{
    {
        // Borrowed options freeze their boxes; the screen selection and the unique id still send.
        editor_fixture f;
        zv_edit& editor = f.editor();
        // Borrowing concerns the options block alone, which is why the top-level tags further down
        // are still open to edits.
        show(f, item("options_and_buttons_borrow", "c-lender"));
        for (const zv_widget* box :
             {&editor.m_controls_group_box, &editor.m_feedback_group_box,
              &editor.m_visual_appearance_group_box, &editor.m_screen_options_group_box,
              &editor.m_time_limit_group_box, &editor.m_try_again_group_box})
            QVERIFY(!box->m_group_box->isEnabled());
        QVERIFY(editor.m_screen_selection_group_box.m_group_box->isEnabled());
        QSignalSpy changes(&editor, &zv_edit::add_change_to_content_record_queue);
        editor.m_randomly_select_screens.m_radio_button->click();
        QTest::keyClicks(editor.m_cuid.m_line_edit, "z");
        // The key is added to the fixture's code "ex", which makes "exz".
        QCOMPARE(sent(changes), QStringList({"screen_selection_type=1", "cuid=exz"}));
    }
    {
        // A user who may not edit sees every option and sends none.
        editor_fixture f;
        zv_edit& editor = f.editor();
        show(f, QString(), user_super_user, true, item("read_only", "1"));
        QVERIFY(editor.m_version_read_only);
        QVERIFY(!editor.m_cuid.m_line_edit->isEnabled());
        QVERIFY(!editor.m_screen_selection_group_box.m_group_box->isEnabled());
        QSignalSpy changes(&editor, &zv_edit::add_change_to_content_record_queue);
        // Setters called from code work on disabled widgets and still raise their signals. The
        // empty list at the end thus shows that the sending itself is barred, not merely that the
        // controls cannot be reached.
        editor.m_control_mark_button.m_check_box->setChecked(true);
        editor.m_randomly_select_screens.m_radio_button->setChecked(true);
        editor.m_custom_results_template->setPlainText("x");
        // A disabled widget ignores key events. The field is enabled by hand so that the key
        // arrives and the refusal to send is really put to the test.
        editor.m_cuid.m_line_edit->setEnabled(true);
        QTest::keyClicks(editor.m_cuid.m_line_edit, "z");
        QCOMPARE(sent(changes), QStringList());
    }
}

void test_edit_options::freezes_by_connection_and_user_type_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("live");
    QTest::addColumn<QString>("extra");
    // Appearance box shown, screen size enabled, screen options box enabled, results template enabled.
    QTest::addColumn<QString>("expected");
    QTest::newRow("super user on a station") << int(user_super_user) << true << QString() << "++++";
    // A version0 in the record freezes the screen size even for a super user; nothing else in this
    // row changes.
    QTest::newRow("published content") << int(user_super_user) << true << item("version0", "v") << "+-++";
    // Without a station the screen size, the screen options box and the results template are all
    // shut, though the appearance box still shows.
    QTest::newRow("personal database") << int(user_super_user) << false << QString() << "+---";
    QTest::newRow("database manager") << int(user_database_manager) << true << QString() << "+-++";
    // The whole appearance box is hidden from this type, and the screen size inside the panel is
    // disabled as well.
    QTest::newRow("learning manager") << int(user_learning_manager) << true << QString() << "--++";
}

void test_edit_options::freezes_by_connection_and_user_type()
{
    QFETCH(int, type);
    QFETCH(bool, live);
    QFETCH(QString, extra);
    QFETCH(QString, expected);
    editor_fixture f;
    zv_edit& editor = f.editor();
    show(f, extra, e_user_type(type), live);
    QString shown;
    shown += editor.m_visual_appearance_group_box.m_group_box->isHidden() ? "-" : "+";
    shown += enabled(editor.m_screen_size) ? "+" : "-";
    shown += editor.m_screen_options_group_box.m_group_box->isEnabled() ? "+" : "-";
    shown += enabled(editor.m_results_template) ? "+" : "-";
    QCOMPARE(shown, expected);
    // The time limit box and the pause button follow the connection alone, whatever the user's
    // type; the mark button below stays open in all the rows.
    QCOMPARE(editor.m_time_limit_group_box.m_group_box->isEnabled(), live);
    QCOMPARE(editor.m_control_pause_button.m_check_box->isEnabled(), live);
    QVERIFY(editor.m_control_mark_button.m_check_box->isEnabled());
    // What the personal database shuts says why; on a station the controls keep their own tips.
    const QString reason = f.m_specification.get_string("personal_database_field_tooltip");
    // contains() is true for an empty string, so without this check a missing text would let the
    // personal database row pass for no reason.
    QVERIFY(!reason.isEmpty());
    // The casts give the list one element type; without them the differing widget pointers could
    // not be deduced as one list.
    for (QWidget* control : {static_cast<QWidget*>(editor.m_time_limit_group_box.m_group_box.data()),
                             static_cast<QWidget*>(editor.m_control_pause_button.m_check_box.data()),
                             static_cast<QWidget*>(editor.m_categories_table.data()),
                             editor.m_results_template.control(), editor.m_screen_size.control()})
        QCOMPARE(control->toolTip().contains(reason), !live);
    // The screen size tells each of its reasons.
    const QString size_tip = editor.m_screen_size.control()->toolTip();
    // The database manager's row also expects "+-++", so the user's type is needed to pick out the
    // published one.
    QCOMPARE(size_tip.contains(f.m_specification.get_string("screen_size_published_tooltip")),
             expected == "+-++" && type == user_super_user);
    // Both manager rows must name this reason, and the three super user rows must not.
    QCOMPARE(size_tip.contains(f.m_specification.get_string("screen_size_super_user_tooltip")),
             type != user_super_user);
    // The reasons are added after the control's usual tip and do not replace it.
    QVERIFY(size_tip.startsWith(f.m_specification.get_string("screen_size.tool_tip")));
}

void test_edit_options::reopening_changes_only_what_differs()
{
    editor_fixture f;
    zv_edit& editor = f.editor();
    // The three arguments are the values that change between the displays; the time limit, the
    // screen size and the template number stay the same in all of them.
    const auto record = [](const QString& mark, const QString& minutes, const QString& results) {
        return options(item("mark_button", mark) + item("time_limit", "1") +
                       item("time_limit_number", minutes) + item("screen_size", "800x600") +
                       item("results_template", "0") + item("custom_results_template", results));
    };
    show(f, record("1", "30", "<p>Well done</p>"));
    // These spies listen to the controls themselves. The editor's own change signal would tell
    // nothing here, since filling the panel does not send it.
    QSignalSpy ticks(editor.m_control_mark_button.m_check_box.data(), &QCheckBox::stateChanged);
    // The signal is overloaded in Qt 5, so QOverload names the int form; the combo box below needs
    // the same.
    QSignalSpy minutes(editor.m_time_limit_number.m_spin_box.data(),
                       QOverload<int>::of(&QSpinBox::valueChanged));
    QSignalSpy code(editor.m_cuid.m_line_edit.data(), &QLineEdit::textChanged);
    QSignalSpy size(editor.m_screen_size.m_combo_box.data(),
                    QOverload<int>::of(&QComboBox::currentIndexChanged));
    QSignalSpy results(editor.m_custom_results_template.data(), &QPlainTextEdit::textChanged);
    const std::vector<QSignalSpy*> spies{&ticks, &minutes, &code, &size, &results};

    // The same values again: no control changes, not even to a cleared value and back.
    editor.display_versions_and_questions(
        editor_fixture::content("c-1", {"s-1"}, record("1", "30", "<p>Well done</p>")));
    for (QSignalSpy* spy : spies)
        QCOMPARE(spy->count(), 0);

    // A value that differs changes its control once and shows; the others stay as they were.
    editor.display_versions_and_questions(
        editor_fixture::content("c-1", {"s-1"}, record("0", "45", "<p>Try again</p>")));
    // Exactly one change means that the new value was set directly. Resetting the minutes on the
    // way, 30 to 0 to 45, would count 2. These counts also prove that the spies do see a filling,
    // which gives the zeros above their meaning.
    QCOMPARE(ticks.count(), 1);
    QCOMPARE(results.count(), 1);
    QCOMPARE(minutes.count(), 1);
    QCOMPARE(code.count(), 0);
    QCOMPARE(size.count(), 0);
    QVERIFY(!ticked(editor.m_control_mark_button));
    QCOMPARE(editor.m_time_limit_number.m_spin_box->value(), 45);
    QCOMPARE(editor.m_cuid.m_line_edit->text(), QString("ex"));
    QCOMPARE(editor.m_custom_results_template->toPlainText(), QString("<p>Try again</p>"));
}

// The macro makes a QApplication before it runs the tests, which the widgets need.
QTEST_MAIN(test_edit_options)
#include "test_edit_options.moc"
