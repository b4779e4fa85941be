// The preview answer of one screen object: the paths by which an answer enters its state, reset,
// show-answers, the drag movement, media calls and the marking of one object; and the two pure
// helpers behind them, the typed-answer matching and the best drag assignment.
#include "../screen_object/zv_test_screen.h"
#include "zv_drag_pattern.h"
#include "zv_fake_answer_item.h"
#include "zv_field_match.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds the XML text of one object. Extra tags are joined on after arg() has run, so they land
// beside the type and position as siblings, and a percent sign in them is never read as a
// placeholder. The left 10 and top 20 are the home position that the drag tests compare against.
QString object_data(int type, const QString& extra = QString())
{
    return QStringLiteral("<otype>%1</otype><position><left>10</left><top>20</top><width>80</width>"
                          "<height>20</height></position>")
               .arg(type) +
           extra;
}

// Joins accepted answers, each written as text, the q3m tag and its mark, into one marks array.
// The index of a pair in the list is the answer number that menus and fields store, counted from
// 0.
QString entries(const QStringList& pairs)
{
    return QStringLiteral("<marks_array>") + pairs.join(QStringLiteral("<z6v>")) +
           QStringLiteral("</marks_array>");
}

// Same wrapping as entries(), but the records are the ones target() builds: a drag's marks are
// kept per target id and not per answer text.
QString drag_records(const QStringList& records)
{
    return QStringLiteral("<marks_array>") + records.join(QStringLiteral("<z6v>")) +
           QStringLiteral("</marks_array>");
}

// One target record of a drag: target id, mark and tick state. The default 2 is the only state
// that makes the target count; the rows with 0 and 1 show such targets being left out.
QString target(const QString& sid, int mark, int tick = 2)
{
    return QStringLiteral("<sid>%1</sid><mk>%2</mk><tg>%3</tg>").arg(sid).arg(mark).arg(tick);
}

// Turns "text=mark" into an entry. "=100" gives an empty text with mark 100, and a pair without
// "=" would get mark 0, because value(1) returns an empty string there and toInt() makes that 0.
// The text itself must not contain "=".
QList<zv_marks_array::s_answer_entry> answer_list(const QStringList& pairs)
{
    QList<zv_marks_array::s_answer_entry> out;
    for (const QString& pair : pairs) {
        const QStringList parts = pair.split(QLatin1Char('='));
        out.append({parts.at(0), parts.value(1).toInt()});
    }
    return out;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot of
// the same name without that ending then runs once per row, reading its columns with QFETCH or
// comparing against them with QTEST. Tests build their own screen or objects, so no answer carries
// over from one to the next.
class test_preview_answers : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before any other, so the fake kinds are registered before the
    // first screen adds an object and fake_preview() is used on it.
    void initTestCase() { register_fake_kinds(); }

    void button_toggle_reports_each_change()
    {
        zv_test_screen screen;
        zv_object* button = screen.add(QStringLiteral("zv_object-b"), object_data(zvob_button));
        QSignalSpy toggled(button, &zv_object::select_button_toggled);
        // Each press flips the state and returns the new one; the second argument of the signal
        // must carry that same value.
        QCOMPARE(button->select_button_pressed(), true);
        QCOMPARE(button->select_button_pressed(), false);
        QCOMPARE(toggled.size(), 2);
        QCOMPARE(toggled.at(0).at(1).toBool(), true);
        QCOMPARE(toggled.at(1).at(1).toBool(), false);
    }

    void drop_stores_target_and_truncated_mark_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<double>("mark");
        QTest::addColumn<int>("drop_mark");
        QTest::addColumn<bool>("on_target");
        // The fraction is cut toward zero on both sides: 150.9 becomes 150 and -150.9 becomes
        // -150, where rounding down would give -151.
        QTest::newRow("decimals cut") << "zv_object-t" << 150.9 << 150 << true;
        QTest::newRow("negative cut toward zero") << "zv_object-t" << -150.9 << -150 << true;
        // With an empty target the mark passed in (300) is ignored and the object's own
        // mark_if_not_selected (-25) is stored.
        QTest::newRow("nothing: not-selected mark") << "" << 300.0 << -25 << false;
    }
    void drop_stores_target_and_truncated_mark()
    {
        QFETCH(QString, target);
        QFETCH(double, mark);
        zv_test_screen screen;
        zv_object* drag =
            screen.add(QStringLiteral("zv_object-d"),
                       object_data(zvob_drag, "<mark_if_not_selected>-25</mark_if_not_selected>"));
        QSignalSpy moved(drag, &zv_object::drag_is_moved);
        drag->ask_for_drag_selected_update(target, mark);
        // Target and mark are stored together, since marking later reads both, and one drop must
        // give exactly one signal. Its second argument tells a drop on a target from a drop on
        // nothing.
        QCOMPARE(drag->answer_text, target);
        QTEST(drag->drop_mark, "drop_mark");
        QCOMPARE(moved.size(), 1);
        QTEST(moved.at(0).at(1).toBool(), "on_target");
    }

    void drag_move_animates_and_cuts_a_running_move_short()
    {
        zv_test_screen screen;
        zv_object* drag = screen.add(QStringLiteral("zv_object-d"), object_data(zvob_drag));
        QGraphicsItem* item = drag->preview_item()->graphics_item();
        // The item already stands at 10,20, so this move has no distance to cover and must not
        // create an animation.
        drag->drag_move(10, 20);
        QVERIFY(!drag->drag_animation);
        drag->drag_move(300, 200);
        QVERIFY(drag->drag_animation);
        QCOMPARE(drag->drag_animation->totalDuration(), 800);
        QCOMPARE(drag->drag_animation->state(), QAbstractAnimation::Running);
        QParallelAnimationGroup* group = drag->drag_animation;
        // Called while the 800 ms movement is still running, to force the case where one move
        // interrupts another.
        drag->drag_move(0, 0);
        // The first movement ended where it was going before the second began from there.
        auto* second = qobject_cast<QPropertyAnimation*>(group->animationAt(0));
        // The same group object is used again and the finished movement is taken out of it. A
        // count of 2 would mean that two animations pull the item to different places at once.
        QCOMPARE(group->animationCount(), 1);
        QCOMPARE(second->startValue().toPointF(), QPointF(300, 200));
        QCOMPARE(drag->drag_animation.data(), group);
        // Polls with the event loop running until the item arrives. The long limit only matters on
        // a slow machine, because the check ends as soon as the position is right.
        QTRY_COMPARE_WITH_TIMEOUT(item->pos(), QPointF(0, 0), 60000);
    }

    void reset_clears_by_type_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("item_calls");
        // The answer starts at 7 in each row. Buttons and true/false go back to 0, their
        // unanswered value, while menus, fields and drags go to -1.
        QTest::newRow("button") << int(zvob_button) << 0 << "hide_marks,reset,illuminate 0 1";
        QTest::newRow("true/false") << int(zvob_true_false) << 0 << "hide_marks,reset,illuminate 0 1";
        QTest::newRow("menu -1, not entry 0") << int(zvob_menu) << -1 << "hide_marks,reset,illuminate 0 1";
        // Emptying the entry box moves its cursor, which hides the marks once more.
        QTest::newRow("field") << int(zvob_field) << -1 << "hide_marks,reset,hide_marks,illuminate 0 1";
        QTest::newRow("drag goes home at once") << int(zvob_drag) << -1 << "hide_marks,illuminate 0 1";
        QTest::newRow("start button") << int(zvob_start_button) << 0 << "hide_marks,illuminate 0 1";
        // Media previews carry no outline to take away.
        QTest::newRow("video keeps its answer") << int(zvob_video) << 7 << "stop,hide_marks";
    }
    void reset_clears_by_type()
    {
        QFETCH(int, type);
        zv_test_screen screen;
        zv_object* ob = screen.add(QStringLiteral("zv_object-x"),
                                   object_data(type, "<mark_if_not_selected>40</mark_if_not_selected>"));
        // State that a reset has to remove: an answer, a text, an occupied target and a position
        // away from home.
        ob->answer = 7;
        ob->answer_text = QStringLiteral("typed");
        ob->occupied_targets = QStringLiteral("t1 ");
        ob->preview_item()->graphics_item()->setPos(400, 300);
        // take() hands over the recorded calls and empties the record, so the later comparison
        // sees only what reset() causes.
        fake_preview(ob)->take();
        QSignalSpy score(ob, &zv_object::hide_overall_score);
        ob->reset(tab_layout);
        QCOMPARE(ob->current_tab, tab_layout);
        QTEST(ob->answer, "answer");
        QTEST(fake_preview(ob)->take().join(','), "item_calls");
        QVERIFY(!score.isEmpty());
        // These types also hold a text, occupied targets and a mark. The mark falls back to
        // mark_if_not_selected, here 40, and not to 0, so an untouched object still earns its
        // unplaced mark.
        if (type == zvob_menu || type == zvob_field || type == zvob_drag) {
            QVERIFY(ob->answer_text.isEmpty());
            QVERIFY(ob->occupied_targets.isEmpty());
            QCOMPARE(ob->drop_mark, 40);
        }
        // Outside the preview tab the drag is home as soon as reset() returns; the next test
        // covers the animated way back.
        if (type == zvob_drag)
            QCOMPARE(ob->preview_item()->graphics_item()->pos(), QPointF(10, 20));
    }

    void reset_into_preview_animates_the_drag_and_restarts_media()
    {
        zv_test_screen screen;
        zv_object* drag = screen.add(QStringLiteral("zv_object-d"), object_data(zvob_drag));
        zv_object* video = screen.add(QStringLiteral("zv_object-v"), object_data(zvob_video));
        zv_object* audio = screen.add(QStringLiteral("zv_object-a"), object_data(zvob_audio));
        drag->preview_item()->graphics_item()->setPos(400, 300);
        drag->reset(tab_preview);
        QVERIFY(drag->drag_animation);
        QCOMPARE(drag->drag_animation->state(), QAbstractAnimation::Running);
        fake_preview(video)->take();
        fake_preview(audio)->take();
        video->reset(tab_preview);
        audio->reset(tab_preview);
        // Compared right after reset(), before the event loop runs again: "play" must not be there
        // yet, as the start is delayed.
        QCOMPARE(fake_preview(video)->calls, QStringList({"stop", "hide_marks"}));
        // 100 ms later the video plays; the audio only when it autostarts.
        QTRY_VERIFY_WITH_TIMEOUT(fake_preview(video)->calls.contains("play"), 60000);
        QVERIFY(!fake_preview(audio)->calls.contains("play"));
        audio->m_working_data.set(QStringLiteral("autostart"), 2);
        audio->reset(tab_preview);
        QTRY_VERIFY_WITH_TIMEOUT(fake_preview(audio)->calls.contains("play"), 60000);
        fake_preview(audio)->take();
        // Unlike the start after a reset, these two reach the item at once, so their calls are
        // compared without waiting.
        audio->play_feedback_audio();
        audio->pause_or_play_video();
        QCOMPARE(fake_preview(audio)->calls, QStringList({"play", "pause_or_play"}));
    }

    void feedback_reset_on_layout_shows_its_objects_when_current()
    {
        zv_test_screen screen;
        // Links 0 and 2 are filled and link 1 is left out, so the list in the signal must skip the
        // gap and give a, c without an empty entry between them.
        zv_object* feedback =
            screen.add(QStringLiteral("zv_object-f"),
                       object_data(zvob_feedback,
                                   "<display_link_0>a</display_link_0><display_link_2>c</display_link_2>"));
        QSignalSpy shown(feedback, &zv_object::hide_show_fb_obs);
        // The signal needs two things together: the layout tab and the edit item raised to Z value
        // 250. This reset has only the tab, the second has only the Z value, and the third has
        // both.
        feedback->reset(tab_layout);
        QCOMPARE(shown.size(), 0);
        feedback->edit_item()->graphics_item()->setZValue(250);
        feedback->reset(tab_preview);
        QCOMPARE(shown.size(), 0);
        feedback->reset(tab_layout);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).at(0).toBool(), false);
        QCOMPARE(shown.at(0).at(1).toStringList(), QStringList({"a", "c"}));
    }

    void menu_choice_is_taken_on_a_read_only_screen()
    {
        zv_test_screen screen;
        zv_object* menu = screen.add(QStringLiteral("zv_object-m"), object_data(zvob_menu), true);
        // The object is blocked as well as read only, yet a choice in the drop-down must still be
        // stored: answering is not editing.
        menu->set_blocked_state(true);
        fake_preview(menu)->drop_down->setCurrentIndex(2);
        QCOMPARE(menu->answer, 2);
        QVERIFY(fake_preview(menu)->calls.contains("hide_marks"));
    }

    void show_answers_menu_and_field()
    {
        zv_test_screen screen;
        // Both objects are set so that no listed answer beats the default. The best menu entry
        // earns 100, equal to the not-selected mark, and the best field answer earns 300, equal to
        // the unmatched mark. A best answer has to earn strictly more.
        zv_object* menu =
            screen.add(QStringLiteral("zv_object-m"),
                       object_data(zvob_menu, "<mark_if_not_selected>100</mark_if_not_selected>" +
                                                  entries({"a<q3m>50", "b<q3m>100", "c<q3m>0"})));
        zv_object* field =
            screen.add(QStringLiteral("zv_object-f"),
                       object_data(zvob_field, "<mark_if_unmatched>300</mark_if_unmatched>" +
                                                   entries({"Paris<q3m>100", "Lyon<q3m>300"})));
        fake_preview(menu)->drop_down->setCurrentIndex(1);
        fake_preview(field)->entry_box->setText(QStringLiteral("Paris"));
        QCOMPARE(menu->answer, 1);
        // Paris earns less than the unmatched mark: it counts as unmatched.
        QCOMPARE(field->answer, -2);
        fake_preview(menu)->take();
        fake_preview(field)->take();
        // Checked shows the best answer in the preview item only. The user's own answer stays
        // stored in the object, which is what lets Unchecked bring it back.
        menu->show_answer(Qt::Checked);
        field->show_answer(Qt::Checked);
        // Nothing beats the not-selected mark; the unmatched mark beats every accepted answer.
        QCOMPARE(fake_preview(menu)->take(), QStringList({"hide_marks", "index -1"}));
        QCOMPARE(fake_preview(field)->take(), QStringList({"hide_marks", "index -2", "hide_marks"}));
        QCOMPARE(menu->answer, 1);
        QCOMPARE(field->answer, -2);
        QCOMPARE(field->answer_text, QStringLiteral("Paris"));
        // The flag must be down again after showing. Were it left set, the object would go on
        // treating changes in the control as its own refill and not as the user's answer.
        QVERIFY(!menu->m_answer_refill);
        menu->show_answer(Qt::Unchecked);
        field->show_answer(Qt::Unchecked);
        // The drop-down's own signal stores the same answer again, hiding the marks once more.
        QCOMPARE(fake_preview(menu)->take(), QStringList({"hide_marks", "index 1", "hide_marks"}));
        QCOMPARE(menu->answer, 1);
        // Only the first three calls are compared. Putting the text back makes the entry box send
        // signals of its own, and the calls they add are left open here.
        QCOMPARE(fake_preview(field)->take().mid(0, 3),
                 QStringList({"hide_marks", "text Paris", "hide_tick_cross"}));
        QCOMPARE(fake_preview(field)->entry_box->text(), QStringLiteral("Paris"));
        QCOMPARE(field->answer, -2);
    }

    void show_answers_other_types()
    {
        zv_test_screen screen;
        // Three different marks, so that the recorded "best 1 2 3" proves their order: not
        // selected, true, false.
        zv_object* tf = screen.add(
            QStringLiteral("zv_object-t"),
            object_data(zvob_true_false,
                        "<mark_if_not_selected>1</mark_if_not_selected><mark_if_true_selected>2"
                        "</mark_if_true_selected><mark_if_false_selected>3</mark_if_false_selected>"));
        zv_object* button = screen.add(QStringLiteral("zv_object-b"), object_data(zvob_button));
        zv_object* drag = screen.add(QStringLiteral("zv_object-d"), object_data(zvob_drag));
        zv_object* text = screen.add(QStringLiteral("zv_object-s"), object_data(zvob_start_button));
        // Drops the calls recorded so far, which lets the comparisons below be exact lists.
        for (zv_object* ob : {tf, button, drag, text})
            fake_preview(ob)->take();
        tf->show_answer(Qt::Checked);
        button->show_answer(Qt::Checked);
        QCOMPARE(fake_preview(tf)->take(), QStringList({"hide_marks", "best 1 2 3"}));
        // This button has no marks in its data, so showing the answers changes nothing on it
        // beyond hiding the marks.
        QCOMPARE(fake_preview(button)->take(), QStringList({"hide_marks"}));
        button->answer = 1;
        tf->answer = 2;
        drag->answer_text = QStringLiteral("zv_object-t1");
        // 0 is Qt::Unchecked: each type puts back what it has stored, a state for the button, an
        // index for true/false and the target id for the drag.
        button->show_answer(0);
        tf->show_answer(0);
        drag->show_answer(0);
        QCOMPARE(fake_preview(button)->take(), QStringList({"hide_marks", "selected 1"}));
        QCOMPARE(fake_preview(tf)->take(), QStringList({"hide_marks", "index 2"}));
        QCOMPARE(fake_preview(drag)->take(), QStringList({"hide_marks", "text zv_object-t1"}));
        // These calls show a given answer directly and skip the stored one; the two last checks
        // prove that the stored answers stay as they were.
        button->show_select_answer(false);
        drag->show_drag_answer(QString());
        text->show_drag_answer(QStringLiteral("x"));
        QCOMPARE(fake_preview(button)->take(), QStringList({"hide_marks", "selected 0"}));
        QCOMPARE(fake_preview(drag)->take(), QStringList({"hide_marks", "text "}));
        // A start button takes no drag answer, so the call leaves no trace at all, not even
        // hide_marks.
        QVERIFY(fake_preview(text)->take().isEmpty());
        QCOMPARE(button->answer, 1);
        QCOMPARE(drag->answer_text, QStringLiteral("zv_object-t1"));
    }

    void typed_field_answer_is_cleaned_and_matched()
    {
        zv_test_screen screen;
        zv_object* field = screen.add(QStringLiteral("zv_object-f"),
                                      object_data(zvob_field, entries({"paris is big<q3m>100"})));
        QLineEdit* box = fake_preview(field)->entry_box.get();
        // Outer spaces are removed and inner runs become one space before storing and matching.
        // The stored text keeps its capital P, while the match with "paris is big" ignores case.
        box->setText(QStringLiteral("  Paris   is  big "));
        QCOMPARE(field->answer_text, QStringLiteral("Paris is big"));
        QCOMPARE(field->answer, 0);
        box->setText(QStringLiteral("Rome"));
        // -2 stands for typed but not matched, and -1 for nothing typed. A box with only spaces
        // counts as nothing typed.
        QCOMPARE(field->answer, -2);
        box->setText(QStringLiteral("    "));
        QCOMPARE(field->answer, -1);
        QVERIFY(field->answer_text.isEmpty());
        box->setText(QStringLiteral("Paris is big"));
        fake_preview(field)->take();
        // Moving the cursor without changing the text hides the marks, but must not disturb the
        // stored answer 0.
        box->setCursorPosition(2);
        QCOMPARE(fake_preview(field)->take(), QStringList({"hide_marks"}));
        QCOMPARE(field->answer, 0);
    }

    void matching_a_typed_answer_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("unmatched");
        // The [CS] prefix makes an entry case sensitive. "LONDON" therefore fits only entry 0,
        // while "London" fits both and the greater mark, 200 against 100, picks entry 1.
        const QStringList cases{"london=100", "[CS]London=200"};
        QTest::newRow("exact, case ignored") << 1 << cases << "LONDON" << 0 << 0;
        QTest::newRow("exact, greater mark wins") << 1 << cases << "London" << 1 << 0;
        QTest::newRow("equal marks: the first") << 1 << QStringList{"a=100", "A=100"} << "a" << 0 << 0;
        // The unmatched mark is the floor (0 in the other rows): a match must earn more.
        QTest::newRow("a match below unmatched is not taken") << 3 << QStringList{"x=-500"} << "x" << -2 << 0;
        QTest::newRow("a match at unmatched is not taken") << 3 << QStringList{"x=50"} << "x" << -2 << 50;
        QTest::newRow("a match above unmatched is taken") << 3 << QStringList{"x=60"} << "x" << 0 << 50;
        // 20 is not above the floor of 50, so entry 0 is passed over. Entry 1 earns 70 and is
        // taken, and entry 2 only ties with it, which never replaces an earlier match.
        QTest::newRow("the first above unmatched wins")
            << 1 << QStringList{"x=20", "X=70", "x=70"} << "x" << 1 << 50;
        QTest::newRow("nothing matches") << 1 << cases << "Paris" << -2 << 0;
        QTest::newRow("empty accepted answer never matches") << 1 << QStringList{"=100"} << "x" << -2 << 0;
        // One slip is forgiven after the first letter: a letter missing (ct), doubled (caat),
        // wrong (cot) or added at the end (cats).
        for (const char* typed : {"ct", "caat", "cot", "cats"})
            QTest::newRow(qPrintable(QStringLiteral("tolerant %1").arg(typed)))
                << 0 << QStringList{"cat=1"} << typed << 0 << 0;
        // The first letter has to be right, which rules out at, xcat and bat although each is a
        // single slip away; "c" lacks two letters.
        for (const char* typed : {"at", "xcat", "bat", "c"})
            QTest::newRow(qPrintable(QStringLiteral("not tolerant of %1").arg(typed)))
                << 2 << QStringList{"cat=1"} << typed << -2 << 0;
        QTest::newRow("type 2 tolerant too") << 2 << QStringList{"cat=1"} << "cot" << 0 << 0;
        QTest::newRow("two wrong, one the first") << 0 << QStringList{"cat=1"} << "bot" << -2 << 0;
        // With [CS] the small c is a wrong first letter, so the tolerance does not help.
        QTest::newRow("tolerant keeps case with CS") << 0 << QStringList{"[CS]Cat=1"} << "cat" << -2 << 0;
        QTest::newRow("no tolerance on exact type") << 1 << QStringList{"cat=1"} << "cot" << -2 << 0;
        // Both ends belong to the range, and a real number between them matches too.
        for (const char* typed : {"10", "20", "15.5"})
            QTest::newRow(qPrintable(QStringLiteral("range %1").arg(typed)))
                << 5 << QStringList{"10-20=1"} << typed << 0 << 0;
        QTest::newRow("range either order") << 4 << QStringList{"20-10=1"} << "12" << 0 << 0;
        QTest::newRow("outside range") << 4 << QStringList{"10-20=1"} << "21" << -2 << 0;
        // A typed number keeps only its digits (and a real number its "."): the sign is dropped.
        QTest::newRow("negative range is out of reach") << 4 << QStringList{"-5--1=1"} << "-3" << -2 << 0;
        // "-3" is read as 3, so the entry "-3" cannot be reached and the entry "3" at index 1
        // matches.
        QTest::newRow("typed sign dropped") << 4 << QStringList{"-3=1", "3=1"} << "-3" << 1 << 0;
        // DP2 looks at the typed text and not just at its value: 3.140 equals 3.14 but has three
        // decimal places, so it fails.
        QTest::newRow("DP2 exact places") << 5 << QStringList{"DP2:3.14=1"} << "3.14" << 0 << 0;
        QTest::newRow("DP2 too many places") << 5 << QStringList{"DP2:3.14=1"} << "3.140" << -2 << 0;
        QTest::newRow("DP2 too few places") << 5 << QStringList{"DP2:3.14=1"} << "3.1" << -2 << 0;
        // DP0 still asks for a point in the typed text, so a plain 5 does not match; DP-1 switches
        // the condition off, and 5.0 equals 5.
        QTest::newRow("DP0 needs a point") << 5 << QStringList{"DP0:5=1"} << "5" << -2 << 0;
        QTest::newRow("DP-1 no condition") << 5 << QStringList{"DP-1:5=1"} << "5.0" << 0 << 0;
        QTest::newRow("DP2 range") << 5 << QStringList{"DP2:3-4=1"} << "3.50" << 0 << 0;
        QTest::newRow("DP2 range, places short") << 5 << QStringList{"DP2:3-4=1"} << "3.5" << -2 << 0;
        QTest::newRow("accepted number simplified") << 5 << QStringList{"  DP2:3.14 =1"} << "3.14" << 0 << 0;
        // Without the colon and a number after it the entry matches nothing, even a typed 2.
        QTest::newRow("DP malformed") << 5 << QStringList{"DP2=1"} << "2" << -2 << 0;
        // A lone comma is the decimal point, never a thousands mark that makes the number ten times larger.
        QTest::newRow("lone comma is the point") << 5 << QStringList{"1.5=1", "15=1"} << "1,5" << 0 << 0;
        QTest::newRow("accepted with a comma") << 5 << QStringList{"15=1", "1,5=1"} << "1.5" << 1 << 0;
        // With a point present the comma can only be a separator: 1,234.5 becomes 1234.5.
        QTest::newRow("comma beside a point is dropped")
            << 5 << QStringList{"1234.5=1"} << "1,234.5" << 0 << 0;
        // The integer type keeps digits only, so 1.5 turns into 15 and matches entry 1. The real
        // type in the next row keeps the point and matches entry 0.
        QTest::newRow("integer drops the point") << 4 << QStringList{"1.5=1", "15=1"} << "1.5" << 1 << 0;
        QTest::newRow("real keeps the point") << 5 << QStringList{"1.5=1", "15=1"} << "1.5" << 0 << 0;
        // Text without digits must not turn into 0, or it would match the accepted answer 0.
        QTest::newRow("no digits is no number") << 4 << QStringList{"0=1"} << "abc" << -2 << 0;
        QTest::newRow("two points is no number") << 5 << QStringList{"1.5=1"} << "1.5.1" << -2 << 0;
        QTest::newRow("type out of range") << 6 << QStringList{"x=1"} << "x" << -2 << 0;
        // All three entries fit a typed 5. The mark rises from 100 to 200 at entry 1, and the 150
        // after it cannot replace that.
        QTest::newRow("later higher mark") << 4 << QStringList{"1-10=100", "5=200", "5=150"} << "5" << 1 << 0;
    }
    void matching_a_typed_answer()
    {
        QFETCH(int, type);
        QFETCH(QStringList, answers);
        QFETCH(QString, typed);
        QFETCH(int, unmatched);
        QTEST(zv_field_match::best_match(typed, type, answer_list(answers), unmatched), "answer");
    }

    // One object's marking: what its preview item is asked to show.
    void marking_one_object_data()
    {
        // A recorded score call lists the highest mark, the lowest mark, the mark earned, the
        // percentage in hundredths and the mode. In the true/false row 100 -50 -50 0 2 means an
        // earned -50 on a scale from -50 to 100, so 0 percent.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("answer_text");
        QTest::addColumn<int>("drop_mark");
        QTest::addColumn<bool>("show_ticks");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("calls");
        const QString button = "<mark_if_selected>200</mark_if_selected>";
        QTest::newRow("nothing asked") << int(zvob_button) << button << 1 << "" << 0 << false << 0 << "";
        QTest::newRow("percent only")
            << int(zvob_button) << button << 1 << "" << 0 << false << 1 << "percentage 100.00%";
        QTest::newRow("selected button") << int(zvob_button) << button << 1 << "" << 0 << true << 1
                                         << "tick_cross tick,percentage 100.00%";
        // An object without an answer gets no tick or cross even when ticks are asked for, but its
        // result is still shown.
        QTest::newRow("unselected button")
            << int(zvob_hotspot) << button << 0 << "" << 0 << true << 1 << "percentage 0.00%";
        QTest::newRow("true/false answered false")
            << int(zvob_true_false)
            << "<mark_if_true_selected>100</mark_if_true_selected><mark_if_false_selected>-50</"
               "mark_if_false_selected>"
            << 2 << "" << 0 << true << 2 << "tick_cross cross,score 100 -50 -50 0 2";
        const QString menu = entries({"a<q3m>0", "b<q3m>100", "c<q3m>300"});
        // The entry earns 100 on a scale from 0 to 300, which is 33.33 percent. It gets a tick
        // although a better entry exists.
        QTest::newRow("menu entry 1")
            << int(zvob_menu) << menu << 1 << "" << 0 << true << 1 << "tick_cross tick,percentage 33.33%";
        QTest::newRow("menu nothing chosen")
            << int(zvob_menu) << menu << -1 << "" << 0 << true << 3 << "score 300 0 0 0 3";
        QTest::newRow("field unmatched")
            << int(zvob_field) << "<mark_if_unmatched>-100</mark_if_unmatched>" + entries({"x<q3m>100"}) << -2
            << "y" << 0 << true << 4 << "tick_cross cross,score 100 -100 -100 0 4";
        QTest::newRow("field empty") << int(zvob_field) << entries({"x<q3m>100"}) << -1 << "" << 0 << true
                                     << 1 << "percentage 0.00%";
        // The drag keeps its unplaced mark of 10, which is also the lowest possible, so it sits at
        // the bottom of the scale from 10 to 150.
        QTest::newRow("drag on nothing")
            << int(zvob_drag)
            << "<mark_if_not_selected>10</mark_if_not_selected>" + drag_records({target("t", 150)}) << -1
            << "" << 10 << true << 1 << "percentage 0.00%";
        // Counting the unticked 900 would raise the top of the scale and push the result below 100
        // percent. The next row does the same at the lower end with -900.
        QTest::newRow("drag on a target; unticked marks left out")
            << int(zvob_drag) << drag_records({target("t", 150), target("u", 900, 0)}) << -1 << "t" << 150
            << true << 5 << "tick_cross tick,score 150 0 150 10000 5";
        QTest::newRow("drag range: a half-ticked target left out")
            << int(zvob_drag) << drag_records({target("t", 150), target("u", -900, 1)}) << -1 << "t" << 150
            << true << 5 << "tick_cross tick,score 150 0 150 10000 5";
        // Highest and lowest are both 0 here, so the division by their difference has to be
        // avoided; the result is 0 percent.
        QTest::newRow("all marks equal")
            << int(zvob_button) << "" << 1 << "" << 0 << true << 1 << "tick_cross cross,percentage 0.00%";
        // The scale is 1999800 wide, and multiplied by 10000 that no longer fits in 32 bits.
        QTest::newRow("near the limits of the boxes")
            << int(zvob_true_false)
            << "<mark_if_true_selected>999900</mark_if_true_selected><mark_if_false_selected>-999900"
               "</mark_if_false_selected>"
            << 1 << "" << 0 << false << 1 << "percentage 100.00%";
        QTest::newRow("mode 7 still a badge")
            << int(zvob_button) << button << 0 << "" << 0 << false << 7 << "score 200 0 0 0 7";
        QTest::newRow("negative mode shows no result")
            << int(zvob_button) << button << 1 << "" << 0 << true << -1 << "tick_cross tick";
        QTest::newRow("no start button marks")
            << int(zvob_start_button) << "" << 1 << "" << 0 << true << 1 << "";
    }
    void marking_one_object()
    {
        QFETCH(int, type);
        QFETCH(QString, data);
        zv_test_screen screen;
        zv_object* ob = screen.add(QStringLiteral("zv_object-x"), object_data(type, data));
        QFETCH(int, answer);
        QFETCH(QString, answer_text);
        QFETCH(int, drop_mark);
        // The state is set directly and not through clicks or drops, so a row can hold just the
        // values that mark() reads.
        ob->answer = answer;
        ob->answer_text = answer_text;
        ob->drop_mark = drop_mark;
        fake_preview(ob)->take();
        QFETCH(bool, show_ticks);
        QFETCH(int, mode);
        // The cast lets rows pass modes such as 7 and -1: 0 and below show no result, 1 shows the
        // percentage, and the greater modes tested show a score.
        ob->mark(show_ticks, e_show_ps(mode));
        // Every marking first takes away the marks of the one before.
        QStringList calls = fake_preview(ob)->take();
        QCOMPARE(calls.value(0), QStringLiteral("hide_marks"));
        calls.removeFirst();
        QTEST(calls.join(','), "calls");
    }

    void marking_a_menu_without_its_drop_down_shows_nothing()
    {
        zv_test_screen screen;
        zv_object* menu = screen.add(QStringLiteral("zv_object-m"), object_data(zvob_menu));
        // Makes the fake item act as if it had no drop-down. The stored answer 0 would otherwise
        // be marked.
        fake_preview(menu)->control = false;
        menu->answer = 0;
        fake_preview(menu)->take();
        menu->mark(true, ps_percent);
        QCOMPARE(fake_preview(menu)->calls, QStringList{QStringLiteral("hide_marks")});
    }

    void best_drag_assignment_data()
    {
        // Each drag: "ns:sid=mk,sid=mk" (or "sid=mk=tg"); expected: the placed targets in the returned order,
        // and totals.
        QTest::addColumn<QStringList>("drags");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("placed");
        QTest::addColumn<int>("highest");
        QTest::addColumn<int>("lowest");
        // With no drags the two totals come back exactly as the caller set them.
        QTest::newRow("no drags") << QStringList{} << 0 << "" << -100000 << 100000;
        QTest::newRow("one drag takes its best") << QStringList{"0:a=50,b=100"} << 0 << "d0>b" << 100 << 0;
        // Staying unplaced earns 100 and target a only 50, so the drag is left out. The unplaced
        // mark thus sets the highest total and the target the lowest.
        QTest::newRow("one drag, nothing above unplaced")
            << QStringList{"100:a=50"} << 0 << "d0>-" << 100 << 50;
        // d0 has the larger gain; both want "s". Trial 1 runs d1, d0; trial 2 d0, d1.
        QTest::newRow("two drags share a best target")
            << QStringList{"0:s=300,t=100", "0:s=200,u=200"} << 0 << "d0>s,d1>u" << 500 << 0;
        // Both trials reach 400: 200 for d1 on s plus 200 for d0 on t, or 300 for d0 on s plus 100
        // for d1 on u. Only a strictly greater total replaces the first.
        QTest::newRow("a tie keeps the first trial")
            << QStringList{"0:s=300,t=200", "0:s=200,u=100"} << 0 << "d1>s,d0>t" << 400 << 0;
        QTest::newRow("second trial wins")
            << QStringList{"0:s=300", "0:s=200,u=150"} << 0 << "d0>s,d1>u" << 450 << 0;
        // The limit caps how many drags may be placed, so only the best gain counts. The others
        // stay in the result as unplaced records.
        QTest::newRow("limit 1") << QStringList{"0:a=100", "0:b=300", "0:c=200"} << 1 << "d1>b,d2>-,d0>-"
                                 << 300 << 0;
        QTest::newRow("no ticked target") << QStringList{"70:"} << 0 << "d0>-" << 70 << 70;
        QTest::newRow("negative marks") << QStringList{"0:a=-100,b=50"} << 0 << "d0>b" << 50 << -100;
        QTest::newRow("mark equal to unplaced never chosen")
            << QStringList{"50:a=50"} << 0 << "d0>-" << 50 << 50;
        // Equal gains keep their order: the first trial runs d1 first, and a later tie never wins.
        QTest::newRow("equal gains keep their order")
            << QStringList{"0:s=100", "0:s=100"} << 0 << "d1>s,d0>-" << 100 << 0;
        // The lowest pass takes only a target below the unplaced mark: an equal one stays free for d4.
        QTest::newRow("lowest pass takes only lower marks")
            << QStringList{"50:x=50", "50:x=50", "50:x=50", "50:x=50", "50:x=-100"} << 0
            << "d1>-,d2>-,d3>-,d0>-,d4>-" << 250 << 100;
        QTest::newRow("only tick state 2 is a target")
            << QStringList{"0:a=100=1,b=50,c=-70=0"} << 0 << "d0>b" << 50 << 0;
        // d4 would prefer a, but d0 holds it with 500, so d4 gets e: 400 + 300 + 200 + 500 + 50 =
        // 1450.
        QTest::newRow("fifth drag stays last")
            << QStringList{"0:a=500", "0:b=400", "0:c=300", "0:d=200", "0:a=100,e=50"} << 0
            << "d1>b,d2>c,d3>d,d0>a,d4>e" << 1450 << 0;
    }
    void best_drag_assignment()
    {
        QFETCH(QStringList, drags);
        QFETCH(int, limit);
        QList<s_ob_mark> records;
        // Keeps the objects alive through the check loop, since the records hold plain pointers to
        // them.
        QList<std::shared_ptr<zv_object>> objects;
        for (int n = 0; n < drags.size(); ++n) {
            const QStringList parts = drags.at(n).split(QLatin1Char(':'));
            QStringList records_text;
            for (const QString& pair : parts.at(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QStringList tm = pair.split(QLatin1Char('='));
                records_text.append(
                    target(tm.at(0), tm.at(1).toInt(), tm.value(2, QStringLiteral("2")).toInt()));
            }
            auto ob = std::make_shared<zv_object>(nullptr, QStringLiteral("d%1").arg(n), QString(), QString(),
                                                  nullptr, nullptr, false);
            objects.append(ob);
            records.append(zv_drag_pattern::drag_record(ob.get(), parts.at(0).toInt(),
                                                        records_text.join(QStringLiteral("<z6v>"))));
        }
        // Starting values beyond any total in the table; find() changes both variables in place.
        int highest = -100000;
        int lowest = 100000;
        const QList<s_ob_mark> result = zv_drag_pattern::find(records, highest, lowest, limit);
        QStringList placed;
        for (const s_ob_mark& record : result) {
            placed.append(record.object->m_id + '>' +
                          (record.chosen ? record.pass_target : QStringLiteral("-")));
            // A chosen record names its target twice, by id and by an index held as text, and the
            // two must agree.
            if (record.chosen)
                QCOMPARE(record.target_ids.at(record.target_index.toInt()), record.pass_target);
        }
        QTEST(placed.join(','), "placed");
        QTEST(highest, "highest");
        QTEST(lowest, "lowest");
    }

    void percent_in_sixty_four_bits()
    {
        // The arguments are the mark earned, the lowest and the highest. The result is in
        // hundredths of a percent and is cut, not rounded: 100 of 300 gives 3333.
        QCOMPARE(zv_numbers::percent_hundredths(999900, -999900, 999900), 10000LL);
        QCOMPARE(zv_numbers::percent_hundredths(0, -999900, 999900), 5000LL);
        QCOMPARE(zv_numbers::percent_hundredths(100, 0, 300), 3333LL);
        QCOMPARE(zv_numbers::percent_hundredths(5, 5, 5), 0LL);
        // 1.15 times 100 is slightly below 115 in binary floating point, so a plain cut would give
        // 114. 12.345 must still give 1234 and not be rounded up.
        QCOMPARE(zv_numbers::truncated_hundredths(1.15), 115LL);
        QCOMPARE(zv_numbers::truncated_hundredths(12.345), 1234LL);
        QCOMPARE(zv_numbers::truncated_hundredths(-0.5), -50LL);
        QCOMPARE(zv_numbers::truncated_hundredths(-9999.0), -999900LL);
    }
};

// Supplies main() with the application object that the widgets, timers and animations need. The
// moc include after it is required because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(test_preview_answers)
#include "test_preview_answers.moc"
