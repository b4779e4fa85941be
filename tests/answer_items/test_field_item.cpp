// The field answer item: its geometry and settings as read, the six field types and the preview entry
// box's validators, the marks area and the answers lists, sorting and copying answer lists, and the
// preview's answer control, through a stand-in screen and a change recorder.
#include "../screen_object/zv_test_screen.h"
#include "zv_answer_item_texts.h"
#include "zv_answer_items.h"
#include "zv_button_holder.h"
#include "zv_double_spin.h"
#include "zv_graphics_field_item.h"
#include "zv_graphics_menu_item.h"
#include "zv_graphics_shape_item.h"
#include "zv_line_edit.h"
#include "zv_marks_array.h"
#include "zv_score.h"
#include "zv_text_link.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QValidator>
#include <QtTest>

// Drives the otype 8 object through its edit view and its preview view together. A test adds an
// object from a data string to a new zv_test_screen, works the widgets or calls the object, then
// compares the stored marks_array text, both views and the recorded changes. In that text z6v
// parts the entries and q3m parts an answer from its mark; stored marks are hundredths, so 50
// shows as 0.5 in a mark box. The kinds are registered once before the first object is added, and
// settings a test needs go into the screen before its add call.
class test_field_item : public QObject
{
    Q_OBJECT

    zv_test_screen* screen = nullptr;

    // The id ends in the number of objects already on the screen, so the first one on a fresh
    // screen is zv_object-f0. The expected change lines spell that id out, and a test that adds
    // another object first gets f1 instead.
    zv_object* add_field(const QString& marks_array, const QString& extra = QString(), bool read_only = false)
    {
        return screen->add(QStringLiteral("zv_object-f%1").arg(screen->objects.size()),
                           QStringLiteral("<otype>8</otype><marks_array>") + marks_array +
                               QStringLiteral("</marks_array>") + extra,
                           read_only);
    }
    // The cast gives null for an object whose edit item is of another kind, so callers use the
    // result directly just for objects made with otype 8.
    static zv_graphics_field_item* edit_of(zv_object* object)
    {
        return dynamic_cast<zv_graphics_field_item*>(object->edit_item());
    }
    static zv_graphics_field_item* preview_of(zv_object* object)
    {
        return dynamic_cast<zv_graphics_field_item*>(object->preview_item());
    }
    // Reads the object's working data and not the widgets, so a comparison with it proves that an
    // edit has reached the data.
    static QString stored(zv_object* object) { return object->m_working_data.get_string("marks_array"); }

private slots:
    void initTestCase()
    {
        // Qt can carry an enum by name, as in a queued signal, once the name is registered, so
        // this comes before any object exists.
        qRegisterMetaType<e_zvob_type>("e_zvob_type");
        zv_answer_items::register_kinds();
    }
    // Qt Test calls this before each test function and again for each data row, so object ids and
    // recorded changes don't run over from one row to the next.
    void init()
    {
        screen = new zv_test_screen;
        screen->settings = zv_answer_item_texts();
    }
    // Runs after a failed comparison too. QCOMPARE and QVERIFY leave the test function early, so a
    // delete at the end of a test would be skipped.
    void cleanup() { delete screen; }

    void reads_geometry_and_settings_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("shading");
        QTest::addColumn<int>("layer_index");
        // The empty shading element stands in front of the screen's texts and is the one found, so
        // the row shows that an empty value gives 0.5. With no position the size is 100 by 100.
        QTest::newRow("defaults") << QString() << "<shading_opacity></shading_opacity>" << 100 << 100 << 0.5
                                  << 0;
        // The width has a floor and this height has none that shows: 30 becomes 60 while 5 stays
        // 5. An opacity of 0.2 comes out as 0.5.
        QTest::newRow("narrow and low") << "<position><width>30</width><height>5</height></position>"
                                        << "<shading_opacity>0.2</shading_opacity>" << 60 << 5 << 0.5 << 0;
        // Layers count from 1 and menu entries from 0, so layer 10 is entry 9. An opacity of 0.8
        // is taken as given.
        QTest::newRow("front layer") << "<layer>10</layer>"
                                     << "<shading_opacity>0.8</shading_opacity>" << 100 << 100 << 0.8 << 9;
        // Values past the top are held at it: layer 12 selects entry 9 as layer 10 does, and 1.5
        // becomes 1.0.
        QTest::newRow("layer beyond the front")
            << "<layer>12</layer>"
            << "<shading_opacity>1.5</shading_opacity>" << 100 << 100 << 1.0 << 9;
    }
    void reads_geometry_and_settings()
    {
        QFETCH(QString, data);
        QFETCH(QString, settings);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, shading);
        QFETCH(int, layer_index);
        // The test's settings come first: a lookup takes the first element of a key.
        screen->settings = settings + screen->settings;
        // The settings have to be complete by now, because the item's opacity is compared straight
        // after the object is added, with no update call between.
        zv_graphics_field_item* item = edit_of(add_field(QString(), data));
        QVERIFY(item);
        QCOMPARE(item->m_width, width);
        QCOMPARE(item->m_height, height);
        // Shading and highlight both take their opacity from the one shading_opacity setting.
        QCOMPARE(item->m_shading->opacity(), shading);
        QCOMPARE(item->m_highlight->opacity(), shading);
        QCOMPARE(item->m_layer_menu->currentIndex(), layer_index);
        // The two end entries carry a suffix in their text, so the rows that land on entry 0 or 9
        // check it as well.
        if (layer_index == 0)
            QVERIFY(item->m_layer_menu->itemText(0).endsWith(QStringLiteral("(back)")));
        if (layer_index == 9)
            QVERIFY(item->m_layer_menu->itemText(9).endsWith(QStringLiteral("(front)")));
    }

    void entry_box_takes_what_the_field_type_allows_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("free text takes blanks") << 0 << "New York" << true;
        // The blank is refused as it is typed, which leaves "NewYork" in the box. That differs
        // from the typed text, so the row expects false.
        QTest::newRow("one word refuses a blank") << 2 << "New York" << false;
        QTest::newRow("one word, exact") << 3 << "York" << true;
        QTest::newRow("integer takes a negative") << 4 << "-42" << true;
        // With the point refused the box holds "15", a valid whole number. Acceptable input alone
        // would pass here; the comparison with the typed text is what makes the row false.
        QTest::newRow("integer refuses a decimal point") << 4 << "1.5" << false;
        // No letter gets in and the box stays empty, which an integer validator counts as
        // unfinished and not as acceptable.
        QTest::newRow("integer refuses letters") << 4 << "abc" << false;
        QTest::newRow("real takes a decimal") << 5 << "2.5" << true;
        // The menu has entries 0 to 5, so 7 matches none of them: the box gets no validator and
        // the menu shows no choice, index -1.
        QTest::newRow("unknown type has no validator") << 7 << "any thing" << true;
    }
    void entry_box_takes_what_the_field_type_allows()
    {
        QFETCH(int, type);
        QFETCH(QString, typed);
        QFETCH(bool, acceptable);
        zv_object* object = add_field(QString(), QStringLiteral("<field_type>%1</field_type>").arg(type));
        QLineEdit* box = preview_of(object)->m_entry_box;
        QVERIFY(box);
        // The candidate's box stops at 100 characters, while an answer box in the edit view takes
        // 400 typed ones.
        QCOMPARE(box->maxLength(), 100);
        if (type == 7) {
            QVERIFY(!box->validator());
            QCOMPARE(edit_of(object)->m_field_type_menu->currentIndex(), -1);
        }
        // Key clicks are inserted into what the box already holds, so it has to be empty for the
        // comparison with the typed text to mean anything.
        box->clear();
        QTest::keyClicks(box, typed);
        QCOMPARE(box->text() == typed && box->hasAcceptableInput(), acceptable);
    }

    void field_type_menu_queues_and_sets_the_validator()
    {
        zv_object* object = add_field(QString());
        zv_graphics_field_item* edit = edit_of(object);
        QCOMPARE(edit->m_field_type_menu->count(), 6);
        QCOMPARE(edit->m_field_type_menu->itemText(4), QStringLiteral("Whole number"));
        edit->m_field_type_menu->setCurrentIndex(2);
        // A change line gives the key with its new value, then the key with its old one. The old
        // value is empty because add_field was given no field_type. Comparing the whole list also
        // proves that the menu queued one change and no more.
        QCOMPARE(screen->change_lines(),
                 QStringList{QStringLiteral("zv_object-f0.field_type|2|zv_object-f0.field_type|")});
        // The choice made in the edit view's menu reaches the preview's entry box at once, without
        // a reload of the object.
        QVERIFY(qobject_cast<const QRegExpValidator*>(preview_of(object)->m_entry_box->validator()));
        // Type 2 is already stored, so setting it again queues nothing and the count stays at 1.
        object->field_type_changed(2);
        QCOMPARE(screen->changes.size(), 1);

        // Blocked: nothing queued, the validator untouched.
        object->set_blocked_state(true);
        object->field_type_changed(4);
        QVERIFY(qobject_cast<const QRegExpValidator*>(preview_of(object)->m_entry_box->validator()));
        // Undo or the station's data brings the menu and the validator along.
        object->update_data("field_type", "4", false);
        QCOMPARE(edit->m_field_type_menu->currentIndex(), 4);
        QVERIFY(qobject_cast<const QIntValidator*>(preview_of(object)->m_entry_box->validator()));
        // Still the one change from the menu. Moving the menu to follow new data must not count as
        // a choice by the user, or an undo would queue a change of its own.
        QCOMPARE(screen->changes.size(), 1);
    }

    void marks_area_and_lists_follow_the_stored_answers()
    {
        // Four entries go in: Paris with 100, an empty one, paris with 50, and Lyon with no mark
        // at all.
        zv_object* object = add_field(
            QStringLiteral("Paris<q3m>100<z6v><z6v>paris<q3m>50<z6v>Lyon"),
            QStringLiteral("<mark_if_not_selected>-25</mark_if_not_selected><mark_if_unmatched>250</"
                           "mark_if_unmatched>"));
        zv_graphics_field_item* preview = preview_of(object);
        QCOMPARE(preview->m_answers.size(), 100);
        // The empty entry is dropped, so paris moves up to index 1. Case keeps Paris and paris
        // apart, Lyon's missing mark reads as 0, and both lists are padded up to 100 places.
        QCOMPARE(preview->m_answers.mid(0, 4), (QStringList{"Paris", "paris", "Lyon", QString()}));
        QCOMPARE(preview->m_marks.mid(0, 4), (QList<int>{100, 50, 0, 0}));
        zv_graphics_field_item* edit = edit_of(object);
        // The marks area is not built with the item but on the first selection, so its boxes can't
        // be used before set_selected(true, true).
        QVERIFY(!edit->m_marks_holder);
        edit->set_selected(true, true);
        QVERIFY(edit->m_marks_holder->isVisible());
        QVERIFY(edit->m_field_type_holder->isVisible());
        QCOMPARE(edit->m_answer_boxes.size(), 100);
        QCOMPARE(edit->m_answer_boxes[1]->text(), QStringLiteral("paris"));
        QCOMPARE(edit->m_mark_boxes[1]->value(), 0.5);
        QCOMPARE(edit->m_not_selected_box->value(), -0.25);
        QCOMPARE(edit->m_unmatched_box->value(), 2.5);
        // The boxes open one past the last answer. With three answers, box 3 takes the next one
        // and box 4 stays closed, so the list fills without gaps.
        QVERIFY(edit->m_answer_boxes[3]->isEnabled());
        QVERIFY(!edit->m_answer_boxes[4]->isEnabled());
        // Filling the boxes from the data must not look like typing, or merely selecting the item
        // would queue changes.
        QVERIFY(screen->changes.isEmpty());
        // Selecting without the second flag and then with it again shows the same holder. A
        // rebuilt one would fail this comparison and lose the boxes' state.
        QPointer<zv_button_holder> holder = edit->m_marks_holder;
        edit->set_selected(true, false);
        edit->set_selected(true, true);
        QCOMPARE(edit->m_marks_holder, holder);

        // Each typed character is stored at once, so the four letters of Nice make four changes.
        // The rewritten text no longer has the empty entry, and Lyon still has no mark because it
        // was not edited.
        QTest::keyClicks(edit->m_answer_boxes[3], QStringLiteral("Nice"));
        QCOMPARE(stored(object), QStringLiteral("Paris<q3m>100<z6v>paris<q3m>50<z6v>Lyon<z6v>Nice<q3m>0"));
        QCOMPARE(screen->changes.size(), 4);
        // In binary floating point 0.29 times 100 falls just below 29. The expected 29 holds
        // because the product is rounded; cutting it off would store 28.
        edit->m_mark_boxes[3]->setValue(0.29);
        QVERIFY(stored(object).endsWith(QStringLiteral("Nice<q3m>29")));
        QCOMPARE(preview->m_answers[3], QStringLiteral("Nice"));
        edit->m_unmatched_box->setValue(-1.5);
        QCOMPARE(object->m_working_data.get_string("mark_if_unmatched"), QStringLiteral("-150"));

        // A separator typed into an answer is kept as typed; the stored list keeps its entries.
        QTest::keyClicks(edit->m_answer_boxes[0], QStringLiteral("<q3m>"));
        QCOMPARE(edit->m_answer_boxes[0]->text(), QStringLiteral("Paris<q3m>"));
        QCOMPARE(preview->m_answers[0], QStringLiteral("Paris<q3m>"));
        // The angle brackets of the typed separator are stored escaped, so the entry still splits
        // at its real separator and keeps its mark of 100. The preview gets the text back
        // unescaped.
        QCOMPARE(preview->m_marks[0], 100);
        QVERIFY(stored(object).startsWith(QStringLiteral("Paris&lt;q3m&gt;<q3m>100<z6v>")));

        // A refill clears what the candidate typed.
        preview->m_entry_box->setText(QStringLiteral("typed"));
        // One answer replaces the four, so box 1 is now the open empty one and box 2, which held
        // Lyon, is closed again.
        object->update_data("marks_array", QStringLiteral("a<q3m>1"), false);
        QCOMPARE(preview->m_entry_box->text(), QString());
        QCOMPARE(edit->m_answer_boxes[0]->text(), QStringLiteral("a"));
        QVERIFY(!edit->m_answer_boxes[2]->isEnabled());
    }

    void reads_at_most_a_hundred_answers()
    {
        // Entry k is "e" plus k with the mark k. The hundredth entry therefore has the mark 99,
        // and the twenty after it must not appear in the lists.
        QStringList entries;
        for (int k = 0; k < 120; ++k)
            entries << QStringLiteral("e%1<q3m>%1").arg(k);
        zv_object* object = add_field(entries.join("<z6v>"));
        QCOMPARE(preview_of(object)->m_answers.size(), 100);
        QCOMPARE(preview_of(object)->m_marks.last(), 99);
        edit_of(object)->set_selected(true, true);
        QCOMPARE(edit_of(object)->m_answer_boxes[99]->text(), QStringLiteral("e99"));
    }

    void edits_a_longer_pasted_text_whole_data()
    {
        QTest::addColumn<QString>("data");
        QTest::newRow("field answer") << QStringLiteral("<otype>8</otype>");
        // The paste replaces the name Box as a whole; the stored name is compared with the pasted
        // text alone.
        QTest::newRow("shape name") << QStringLiteral("<otype>2</otype><name>Box</name>");
    }

    // A box takes 400 typed characters, a paste keeps a line whole: the box shows the whole stored
    // text, and an edit of it changes only what was edited.
    void edits_a_longer_pasted_text_whole()
    {
        QFETCH(QString, data);
        zv_object* object = screen->add(QStringLiteral("zv_object-p"), data);
        // The text runs past 1000 characters, well over the 400 that can be typed, and its
        // ampersands and angle brackets have to survive escaping. Each piece ends in a blank, so
        // the last one is trimmed off and the comparison doesn't depend on how a paste treats it.
        QString pasted;
        for (int k = 0; pasted.size() < 1000; ++k)
            pasted += QStringLiteral("w%1 & <b> ").arg(k);
        pasted = pasted.trimmed();
        object->paste_text(pasted);
        object->edit_item()->set_selected(true, true);
        // This is null for the field row, and the rest of the test uses that to pick between the
        // shape's name box and the field's first answer box.
        zv_graphics_shape_item* shape = object->edit_shape_item();
        zv_line_edit* box =
            shape ? shape->m_name_box.data() : edit_of(object)->m_answer_boxes.value(0).data();
        QVERIFY(box);
        // Both branches return the text unescaped, so it compares directly with what was pasted.
        // value(0) gives an empty entry when the list is empty, where an index would be out of
        // range.
        const auto stored_text = [object, shape]() {
            return shape ? zv_string::typed_text(object->m_working_data.get_string("name"))
                         : zv_marks_array::read_entries(stored(object), false).value(0).answer;
        };
        QCOMPARE(stored_text(), pasted);

        box->setFocus();
        box->setCursorPosition(1);
        // Deletes the "0" of "w0" and nothing else. If the box had cut the text to its typing
        // limit, storing this edit would lose the tail, and the comparison with the full text
        // would fail.
        QTest::keyClick(box, Qt::Key_Delete);
        QString edited = pasted;
        edited.remove(1, 1);
        QCOMPARE(stored_text(), edited);
        QCOMPARE(box->text(), edited);
        // New text is still typed up to the limit only.
        box->show_text(QString());
        // Of the 450 characters typed into the emptied box, the last 50 are refused.
        QTest::keyClicks(box, QString(450, QLatin1Char('x')));
        QCOMPARE(box->text().size(), 400);
    }

    void read_only_field_takes_no_edits()
    {
        zv_object* object = add_field(QStringLiteral("a<q3m>1"), QString(), true);
        zv_graphics_field_item* edit = edit_of(object);
        QVERIFY(!edit->acceptDrops());
        for (QWidget* widget : {static_cast<QWidget*>(edit->m_layer_menu.data()),
                                static_cast<QWidget*>(edit->m_lock_box.data()),
                                static_cast<QWidget*>(edit->m_results_text_menu.data()),
                                static_cast<QWidget*>(edit->m_field_type_menu.data())})
            QVERIFY(!widget->isEnabled());
        // Selecting a read-only item still builds the marks area, with its boxes disabled, so the
        // answers can be seen.
        edit->set_selected(true, true);
        QVERIFY(!edit->m_answer_boxes[0]->isEnabled());
        QVERIFY(!edit->m_unmatched_box->isEnabled());
        // A disabled menu still reports an index set from code. This checks that the change is
        // refused behind the menu too and not just by the widget being greyed out.
        edit->m_field_type_menu->setCurrentIndex(3);
        QVERIFY(screen->changes.isEmpty());
        // The candidate can still type in the preview.
        QVERIFY(preview_of(object)->m_entry_box->isEnabled());
    }

    void sorts_and_copies_answer_lists()
    {
        zv_object* field = add_field(QStringLiteral("b<q3m>0<z6v>B<q3m>100<z6v><z6v>a<q3m>50"));
        edit_of(field)->set_selected(true, true);
        field->sort_object_answers();
        // The order follows the character codes, where capitals come first: B is 66, a is 97 and b
        // is 98. The empty entry is dropped as the list is written back.
        QCOMPARE(stored(field), QStringLiteral("B<q3m>100<z6v>a<q3m>50<z6v>b<q3m>0"));
        QCOMPARE(edit_of(field)->m_answer_boxes[0]->text(), QStringLiteral("B"));
        QCOMPARE(preview_of(field)->m_answers[2], QStringLiteral("b"));
        QCOMPARE(screen->changes.size(), 1);
        // The list is already in order, so a second sort gives the same text and queues nothing.
        field->sort_object_answers();
        QCOMPARE(screen->changes.size(), 1);

        // "ab" sorts after "ab c" and "ab1" and before "abc": the separator is part of the entry.
        field->insert_answer_list(QStringLiteral("abc<q3m>1<z6v>ab<q3m>1<z6v>ab1<q3m>1<z6v>ab c<q3m>1"));
        field->sort_object_answers();
        // After the shared "ab" the next characters decide: the blank is 32, "1" is 49, the
        // separator's opening bracket is 60 and "c" is 99.
        QCOMPARE(stored(field), QStringLiteral("ab c<q3m>1<z6v>ab1<q3m>1<z6v>ab<q3m>1<z6v>abc<q3m>1"));

        zv_object* menu = screen->add(QStringLiteral("zv_object-m"), QStringLiteral("<otype>7</otype>"));
        // The field's changes are on the same recorder, so the menu's are counted from here.
        const int before = screen->changes.size();
        menu->insert_answer_list(QStringLiteral("x<q3m>5"));
        QCOMPARE(screen->changes.size(), before + 1);
        QCOMPARE(dynamic_cast<zv_graphics_menu_item*>(menu->preview_item())->m_drop_down->itemText(0),
                 QStringLiteral("x"));
        // The same list again equals what is stored, so no change is queued.
        menu->insert_answer_list(QStringLiteral("x<q3m>5"));
        QCOMPARE(screen->changes.size(), before + 1);

        // A blocked object (a read-only screen) takes neither.
        menu->set_blocked_state(true);
        menu->insert_answer_list(QStringLiteral("y<q3m>5"));
        menu->sort_object_answers();
        QCOMPARE(screen->changes.size(), before + 1);
        QVERIFY(menu->m_blocked);
    }

    void preview_answer_control_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shown");
        QTest::newRow("first answer as stored") << 0 << "[CS]Paris";
        // Index 5 lies inside the 100 padded places but holds no answer, so the box is emptied.
        QTest::newRow("past the answers") << 5 << QString();
        QTest::newRow("negative empties") << -2 << QString();
        // The last place is 99, so 100 is the first index outside the list, and it leaves the box
        // as it was. A negative index differs: it empties the box.
        QTest::newRow("end of the list changes nothing") << 100 << "kept";
    }
    void preview_answer_control()
    {
        QFETCH(int, index);
        QFETCH(QString, shown);
        zv_object* object = add_field(QStringLiteral("[CS]Paris<q3m>200"));
        zv_graphics_field_item* preview = preview_of(object);
        // Puts a known text in the box through the string overload, so that a call that empties it
        // can be told from one that does nothing.
        preview->show_answer(QStringLiteral("kept"));
        preview->show_answer(index);
        QCOMPARE(preview->m_entry_box->text(), shown);
        preview->reset();
        QCOMPARE(preview->m_entry_box->text(), QString());
        // The edit view has no answer control.
        edit_of(object)->show_answer(QStringLiteral("x"));
        edit_of(object)->display_percentage(QStringLiteral("1%"));
        QVERIFY(!edit_of(object)->percentage_text);
    }

    void result_marks_show_beside_the_preview_and_hide()
    {
        QTemporaryDir folder;
        QImage tick(16, 16, QImage::Format_ARGB32);
        tick.fill(Qt::darkGreen);
        // The file name without its ending is what show_tick_cross is given later, and the folder
        // reaches the object through update_style, with a slash added at its end.
        QVERIFY(tick.save(folder.path() + "/tick.png"));
        screen->style_settings =
            QStringLiteral("<score><width>100</width><height>20</height><fill_colour>ffffff</"
                           "fill_colour><bar_colour>33aa33</bar_colour><shade_colour>ffee88</"
                           "shade_colour></score>");
        zv_object* object =
            add_field(QStringLiteral("Paris<q3m>100"),
                      QStringLiteral("<position><left>40</left><top>60</top><width>160</width>"
                                     "<height>24</height></position>"));
        object->update_style(folder.path() + QLatin1Char('/'), screen->style_settings);
        zv_graphics_field_item* preview = preview_of(object);
        QVERIFY(preview->has_answer_control());
        QVERIFY(!edit_of(object)->has_answer_control());
        preview->show_answer_text(QStringLiteral("Paris"));
        preview->show_tick_cross(QStringLiteral("tick"));
        preview->display_percentage(QStringLiteral("100.00%"));
        preview->display_score(100, 0, 100, 10000, static_cast<e_show_ps>(2));
        QVERIFY(preview->tick_cross_item->isVisible());
        QVERIFY(preview->percentage_text->isVisible());
        QVERIFY(preview->score_badge);
        QCOMPARE(preview->score_badge->parentItem(), preview);
        QVERIFY(preview->score_badge->isVisible());
        // A second score has to update the badge that is there. A new one for each call would pile
        // up on the item.
        zv_score* badge = preview->score_badge;
        preview->display_score(100, 0, 50, 5000, static_cast<e_show_ps>(2));
        QCOMPARE(preview->score_badge, badge);

        QGraphicsView view(&screen->preview_scene);
        view.resize(500, 200);
        const QString grabs = QStringLiteral(ZV_BINARY_DIR "/tests/answer_items_grabs");
        // Saving a picture doesn't create folders, so the path is made first. The grab is only
        // saved, not compared with anything.
        QDir().mkpath(grabs);
        QVERIFY(view.grab().save(grabs + "/field_marks.png"));

        // Hiding keeps the items: their pointers are used again right after, and the next
        // show_tick_cross brings the picture back.
        preview->hide_result_marks();
        QVERIFY(!preview->tick_cross_item->isVisible());
        QVERIFY(!preview->percentage_text->isVisible());
        QVERIFY(!preview->score_badge->isVisible());
        preview->show_tick_cross(QStringLiteral("tick"));
        preview->hide_tick_cross();
        QVERIFY(!preview->tick_cross_item->isVisible());
    }

    void text_link_handle_shows_while_not_selected()
    {
        screen->settings = QStringLiteral("<show_text_links>1</show_text_links>") + screen->settings;
        // The link's target is added before the field that names it.
        zv_object* text = screen->add(QStringLiteral("zv_object-t"), QStringLiteral("<otype>1</otype>"));
        zv_object* object =
            add_field(QString(), QStringLiteral("<text_link>zv_object-t</text_link><position><width>"
                                                "200</width><height>30</height></position>"));
        zv_graphics_field_item* edit = edit_of(object);
        QVERIFY(edit->m_text_link_handle);
        QCOMPARE(edit->m_text_link_handle->m_target, QStringLiteral("zv_object-t"));
        const QRectF bounds = edit->boundingRect();
        // The handle sits 8 left of the right edge, at 192, and 4 below the last pixel row of the
        // bounds. With a top of 0 and a height of 30 that row is 29 and the handle's y is 33.
        QCOMPARE(edit->m_text_link_handle->pos(),
                 QPointF(200 - 8, qRound(bounds.top()) + qRound(bounds.height()) - 1 + 4));
        QVERIFY(edit->m_text_link_handle->isVisible());
        edit->set_selected(true, true);
        QVERIFY(!edit->m_text_link_handle->isVisible());
        edit->set_selected(false, false);
        QVERIFY(edit->m_text_link_handle->isVisible());
        // A target that is gone leaves the handle.
        edit->update_object_list({text});
        QCOMPARE(edit->m_text_link_handle->m_target, QStringLiteral("zv_object-t"));
        // The list now lacks zv_object-t, so the target is cleared, while the handle itself stays.
        // The list before it held the text object, which kept the link.
        edit->update_object_list({object});
        QCOMPARE(edit->m_text_link_handle->m_target, QString());
    }

    void edit_view_takes_the_style_colours()
    {
        // The colours are six hex digits without a leading hash sign.
        screen->style_settings = QStringLiteral("<menu_edit_style><border_colour>ff0000</border_colour>"
                                                "<background_colour>00ff00</background_colour></"
                                                "menu_edit_style><editor_css>QLineEdit { color: red; }</"
                                                "editor_css>");
        zv_object* object = add_field(QString());
        QCOMPARE(edit_of(object)->pen().color(), QColor(Qt::red));
        QCOMPARE(edit_of(object)->brush().color(), QColor(Qt::green));
        // The preview draws no frame or fill of its own; of this style it shows just the style
        // sheet on its entry box.
        QCOMPARE(preview_of(object)->pen().style(), Qt::NoPen);
        QCOMPARE(preview_of(object)->brush().style(), Qt::NoBrush);
        QCOMPARE(preview_of(object)->m_entry_box->styleSheet(), QStringLiteral("QLineEdit { color: red; }"));
    }
};

QTEST_MAIN(test_field_item)
#include "test_field_item.moc"
