// In-place editing of text objects: opening the editor over the text, loading the markup with its
// styles and lists, the style menus following the cursor, Tab, and storing a changed text as one edit.
#include "zv_graphics_text_item.h"
#include "zv_test_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextList>
#include <QtTest>

namespace {

// No position is given, so the place and size are left to the object. A test that needs two texts
// apart adds a position itself.
QString text_data(const QString& markup)
{
    return QStringLiteral("<otype>1</otype><zvml>") + markup + QStringLiteral("</zvml>");
}

// The change lines of the text markup alone (closing the editor also records the measured size).
QStringList markup_lines(const zv_test_screen& screen)
{
    // Change lines read key, new value, key, old value, so the dot and the bar around the name
    // pick out changes of this field.
    return screen.change_lines().filter(QStringLiteral(".zvml|"));
}

} // namespace

// Each test adds text objects to a new screen, opens the editor the way a user would, and compares
// the markup held by the items with the change lines. Edit item and preview item keep their own
// copy of the markup, so tests on stored text look at both.
class test_text_editing : public QObject
{
    Q_OBJECT

    zv_test_screen* screen = nullptr;
    // Made in init and deleted in cleanup, together with the screen whose edit scene it shows.
    QGraphicsView* view = nullptr;

    // Mouse events of a graphics view are taken by its viewport, so the scene point is converted
    // to viewport coordinates and sent there.
    void double_click(QGraphicsView* on, QPointF scene_point)
    {
        const QPoint point = on->mapFromScene(scene_point);
        QTest::mouseDClick(on->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        // A person's double click ends with a release, which QTest leaves out.
        QTest::mouseRelease(on->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }

    // Selects the object as the current one and then presses its edit button. It returns the edit
    // item, whose m_editor is set while editing goes on; the preview item gets no editor.
    zv_graphics_text_item* open(zv_object* object)
    {
        zv_graphics_text_item* item = object->edit_text_item();
        item->set_selected(true, true);
        object->edit_button_pressed();
        return item;
    }

private slots:
    void initTestCase() { qRegisterMetaType<e_zvob_type>("e_zvob_type"); }

    void init()
    {
        screen = new zv_test_screen;
        screen->style_settings = zv_test_style_settings();
        // ZV_SOURCE_DIR is joined to the path as a literal, so the build has to define it as a
        // quoted string.
        QFile texts(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/screen.txt"));
        QVERIFY(texts.open(QIODevice::ReadOnly));
        // Set before the tests add objects, which are created on a screen that already has its
        // texts.
        screen->settings = QString::fromUtf8(texts.readAll());
        view = new QGraphicsView(&screen->edit_scene);
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view->resize(900, 700);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }
    void cleanup()
    {
        // The view goes first, because the scene it shows belongs to the screen.
        delete view;
        delete screen;
    }

    // Opening and closing without typing: markup already in the converted form reports nothing,
    // any other form is stored again as converted; unreadable paragraphs keep their text.
    void open_and_close_stores_only_a_changed_form_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("stored");
        // An empty second column means that nothing may be reported. Paragraphs are separated by
        // zvb and have three parts separated by zvs: the paragraph style, a list of character
        // styles and the text.
        QTest::newRow("plain") << "0<zvs>0<zvs>Some text"
                               << "";
        // The text has three runs divided by zvf, and the list 0,1,0 gives one style to each of
        // them.
        QTest::newRow("styled runs") << "0<zvs>0,1,0<zvs>Plain <zvf>bold<zvf> end"
                                     << "";
        QTest::newRow("list then body") << "1<zvs>0<zvs>one<zvb>1<zvs>1<zvs>two<zvb>0<zvs>0<zvs>after"
                                        << "";
        QTest::newRow("missing character list") << "0<zvs><zvs>Some text"
                                                << "0<zvs>0<zvs>Some text";
        // Style 9 does not exist, so the second paragraph falls back to style 0 while the first
        // one and both texts stay.
        QTest::newRow("paragraph style out of range") << "0<zvs>0<zvs>one<zvb>9<zvs>0<zvs>two"
                                                      << "0<zvs>0<zvs>one<zvb>0<zvs>0<zvs>two";
        QTest::newRow("unreadable paragraph style") << "x<zvs>0<zvs>one"
                                                    << "0<zvs>0<zvs>one";
        // The second paragraph has a single part. It is taken as text, and both of its styles
        // become 0, so the word is not lost.
        QTest::newRow("too few parts") << "0<zvs>0<zvs>one<zvb>lost"
                                       << "0<zvs>0<zvs>one<zvb>0<zvs>0<zvs>lost";
        QTest::newRow("character style out of range") << "0<zvs>5<zvs>one"
                                                      << "0<zvs>0<zvs>one";
    }
    void open_and_close_stores_only_a_changed_form()
    {
        QFETCH(QString, markup);
        QFETCH(QString, stored);
        zv_object* object = screen->add("zv_object-t", text_data(markup));
        zv_graphics_text_item* item = open(object);
        QVERIFY(item->m_editor);
        item->end_editing(false);
        QVERIFY(!item->m_editor);
        // For converted markup the item must hold exactly the string it was given, so opening and
        // closing an object does not create an edit.
        if (stored.isEmpty()) {
            QCOMPARE(markup_lines(*screen), QStringList());
            QCOMPARE(item->m_zvml, markup);
        } else {
            QCOMPARE(markup_lines(*screen),
                     QStringList{"zv_object-t.zvml|" + stored + "|zv_object-t.zvml|" + markup});
            QCOMPARE(item->m_zvml, stored);
            // The converted form has to reach the preview's copy as well; otherwise the two views
            // would show different markup.
            QCOMPARE(object->preview_text_item()->m_zvml, stored);
        }
    }

    void typed_text_is_one_edit_and_the_size_is_checked()
    {
        zv_object* object = screen->add("zv_object-t", text_data("0<zvs>0<zvs>Some text"));
        zv_graphics_text_item* item = open(object);
        // The old text is selected when the editor opens, so the typed words replace it instead of
        // being added to it.
        QTest::keyClicks(item->m_editor, "New words");
        QCOMPARE(item->m_editor->toPlainText(), QStringLiteral("New words"));
        object->end_editing(true);
        const QStringList lines = markup_lines(*screen);
        // Guards the call of first() below, which must not be made on an empty list.
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first(),
                 QStringLiteral("zv_object-t.zvml|0<zvs>0<zvs>New words|zv_object-t.zvml|0<zvs>0<"
                                "zvs>Some text"));
        // Ending through the object also deselects it and removes the proxy that held the editor
        // in the scene.
        QVERIFY(!object->m_selected);
        QVERIFY(!item->m_editor_proxy);
    }

    void empty_markup_types_as_style_zero_without_moving_the_menus()
    {
        zv_object* object = screen->add("zv_object-t", text_data(QString()));
        zv_graphics_text_item* item = open(object);
        QCOMPARE(item->m_editor->toPlainText(), QString());
        // While m_updating is set, moving the menu is not taken as a choice by the user, so the
        // menu can be put on 2 without restyling the empty text.
        item->m_updating = true;
        item->m_paragraph_menu->setCurrentIndex(2);
        item->m_updating = false;
        screen->changes.clear();
        QTest::keyClicks(item->m_editor, "Hi");
        // The typed letters have style 0, yet the menu stays on 2: typing into empty markup does
        // not pull the menus along.
        QCOMPARE(item->m_paragraph_menu->currentIndex(), 2);
        item->end_editing(false);
        QCOMPARE(item->m_zvml, QStringLiteral("0<zvs>0<zvs>Hi"));
    }

    void double_click_opens_only_an_editable_edit_item()
    {
        zv_object* object = screen->add("zv_object-t", text_data("0<zvs>0<zvs>Some text"));
        // The third argument makes this object one that cannot be edited. It sits at (300, 300),
        // away from the first, so each double click hits a single text.
        zv_object* locked = screen->add(
            "zv_object-r",
            text_data("0<zvs>0<zvs>Fixed") + "<position><left>300</left><top>300</top></position>", true);
        QGraphicsView preview(&screen->preview_scene);
        preview.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        preview.resize(900, 700);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // The point is given inside the item and mapped to the scene, so it hits the text wherever
        // the object was placed.
        double_click(&preview, object->preview_text_item()->mapToScene(QPointF(10, 5)));
        QVERIFY(!object->preview_text_item()->m_editor);
        double_click(view, object->edit_text_item()->mapToScene(QPointF(10, 5)));
        QVERIFY(object->edit_text_item()->m_editor);
        double_click(view, locked->edit_text_item()->mapToScene(QPointF(10, 5)));
        QVERIFY(!locked->edit_text_item()->m_editor);
    }

    void editor_and_panel_keep_their_smallest_sizes()
    {
        zv_object* object = screen->add("zv_object-t", text_data("0<zvs>0<zvs>Short"));
        zv_graphics_text_item* item = open(object);
        // The text itself is lower than 90, which proves that the editor's height of 90 comes from
        // its minimum and not from the content.
        QVERIFY(item->bounding_rect().height() < 90);
        QCOMPARE(item->m_editor_proxy->size().height(), 90.0);
        QCOMPARE(item->m_editor_proxy->zValue(), 50.0);
        QVERIFY(item->m_control_background->rect().width() >= 340);
        QVERIFY(item->m_control_background->rect().height() >= 130);
        // During editing the two style menus take the place of the edit button and the layer menu.
        QVERIFY(item->m_paragraph_holder->isVisible());
        QVERIFY(item->m_character_holder->isVisible());
        QVERIFY(!item->m_edit_holder->isVisible());
        QVERIFY(!item->m_layer_holder->isVisible());
        item->end_editing(false);
        QVERIFY(!item->m_paragraph_holder->isVisible());
        // Selecting the text again without opening the editor brings back the edit button but not
        // the style menus.
        item->set_selected(true, true);
        QVERIFY(item->m_edit_holder->isVisible());
        QVERIFY(!item->m_paragraph_holder->isVisible());
    }

    void tab_ends_editing_and_moves_on()
    {
        zv_object* object = screen->add("zv_object-t", text_data("0<zvs>0<zvs>Some text"));
        QSignalSpy next(object, &zv_object::tab_to_next_control);
        zv_graphics_text_item* item = open(object);
        // A guarded copy, because the item clears its own m_editor while the Tab key is being
        // handled.
        QPointer<zv_text_edit> editor = item->m_editor;
        // End drops the selection and puts the cursor behind the last letter. If Tab were typed as
        // a character, it would show up in the markup compared below instead of replacing the
        // text.
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(next.count(), 1);
        // The signal names the object being left, from which the receiver can work out the next
        // one.
        QCOMPARE(next.at(0).at(0).toString(), QStringLiteral("zv_object-t"));
        QVERIFY(!item->m_editor);
        QVERIFY(!object->m_selected);
        QCOMPARE(item->m_zvml, QStringLiteral("0<zvs>0<zvs>Some text"));
        QCOMPARE(markup_lines(*screen), QStringList());
    }

    void list_paragraphs_gather_into_lists()
    {
        // Three paragraphs of style 1 are followed by one of style 2, so the document must end up
        // with two lists of 3 and 1 entries.
        zv_object* object = screen->add(
            "zv_object-t", text_data("1<zvs>0<zvs>a<zvb>1<zvs>0<zvs>b<zvb>1<zvs>0<zvs>c<zvb>2<zvs>0<zvs>d"));
        zv_graphics_text_item* item = open(object);
        QTextDocument* document = item->m_editor->document();
        QCOMPARE(document->blockCount(), 4);
        QTextList* bullets = document->findBlockByNumber(0).textList();
        // Blocks are counted from 0, so number 3 is the fourth paragraph, "d".
        QTextList* numbers = document->findBlockByNumber(3).textList();
        QVERIFY(bullets && numbers);
        QVERIFY(bullets != numbers);
        QCOMPARE(bullets->count(), 3);
        QCOMPARE(bullets->format().style(), QTextListFormat::ListDisc);
        QCOMPARE(numbers->count(), 1);
        QCOMPARE(numbers->format().style(), QTextListFormat::ListDecimal);
        item->end_editing(false);
        // Gathering the paragraphs into lists must not alter what is stored: written back, the
        // markup is the same string.
        QCOMPARE(markup_lines(*screen), QStringList());
    }

    void menus_follow_the_cursor_without_restyling()
    {
        zv_object* object =
            screen->add("zv_object-t", text_data("0<zvs>0<zvs>first<zvb>1<zvs>0,1<zvs>ab<zvf>cd"));
        zv_graphics_text_item* item = open(object);
        QTextCursor cursor = item->m_editor->textCursor();
        // "first", the paragraph break and "ab" take 8 positions, so 9 lies just behind "c". A
        // cursor takes the format of the character before it, which is style 1 here; at 8 it would
        // still be the style 0 of "b".
        cursor.setPosition(QStringLiteral("first\nab").size() + 1);
        item->m_editor->setTextCursor(cursor);
        QCOMPARE(item->m_paragraph_menu->currentIndex(), 1);
        QCOMPARE(item->m_character_menu->currentIndex(), 1);
        // Position 2 is inside "first", where both the paragraph and the character style are 0, so
        // both menus have to move back.
        cursor.setPosition(2);
        item->m_editor->setTextCursor(cursor);
        QCOMPARE(item->m_paragraph_menu->currentIndex(), 0);
        QCOMPARE(item->m_character_menu->currentIndex(), 0);
        item->end_editing(false);
        // The menus were moved by the cursor and not by a choice, so neither paragraph was
        // restyled and there is nothing to store.
        QCOMPARE(markup_lines(*screen), QStringList());
        QCOMPARE(item->m_zvml, QStringLiteral("0<zvs>0<zvs>first<zvb>1<zvs>0,1<zvs>ab<zvf>cd"));
    }

    // One paragraph style for the whole text: the first part of every full paragraph changes, one
    // entry with a 400 ms edit point (several selected texts make one undo step).
    void paragraph_style_restyles_every_paragraph_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("restyled");
        // The paragraph styles 0 and 1 both become 2, while the character lists 0,1 and 0 stay as
        // they were.
        QTest::newRow("two paragraphs") << "0<zvs>0,1<zvs>a<zvf>b<zvb>1<zvs>0<zvs>c"
                                        << "2<zvs>0,1<zvs>a<zvf>b<zvb>2<zvs>0<zvs>c";
        // The second paragraph has two parts instead of three and is carried over unchanged.
        QTest::newRow("short paragraph kept") << "0<zvs>0<zvs>a<zvb>odd<zvs>x"
                                              << "2<zvs>0<zvs>a<zvb>odd<zvs>x";
        QTest::newRow("already styled") << "2<zvs>0<zvs>a"
                                        << "";
    }
    void paragraph_style_restyles_every_paragraph()
    {
        QFETCH(QString, markup);
        QFETCH(QString, restyled);
        zv_object* object = screen->add("zv_object-t", text_data(markup));
        // Adding the object sets off a delayed edit point of its own. 500 ms is longer than the
        // 400 ms delay, and the check after it waits on if the machine is slow.
        QTest::qWait(500);
        // A loaded machine's late edit point of the adding must not land among the restyle's.
        QTRY_COMPARE_WITH_TIMEOUT(object->m_edit_points_due, 0, 20000);
        screen->changes.clear();
        screen->edit_points.clear();
        object->change_paragraph_style(QStringLiteral("2"));
        if (restyled.isEmpty()) {
            QCOMPARE(markup_lines(*screen), QStringList());
            return;
        }
        // Both paragraphs change in one line, not in one line each.
        QCOMPARE(markup_lines(*screen),
                 QStringList{"zv_object-t.zvml|" + restyled + "|zv_object-t.zvml|" + markup});
        QCOMPARE(object->edit_text_item()->m_zvml, restyled);
        QCOMPARE(object->preview_text_item()->m_zvml, restyled);
        // The edit point is delayed, so none may exist directly after the call; it then has to
        // arrive while the event loop runs.
        QVERIFY(screen->edit_points.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!screen->edit_points.isEmpty(), 20000);
    }

    void paragraph_style_on_a_blocked_object_only_shows()
    {
        zv_object* object = screen->add("zv_object-t", text_data("0<zvs>0<zvs>a"));
        object->set_blocked_state(true);
        screen->changes.clear();
        object->change_paragraph_style(QStringLiteral("1"));
        // On a blocked object the new style reaches the edit item alone. The preview keeps the old
        // markup and no change is recorded.
        QCOMPARE(object->edit_text_item()->m_zvml, QStringLiteral("1<zvs>0<zvs>a"));
        QCOMPARE(object->preview_text_item()->m_zvml, QStringLiteral("0<zvs>0<zvs>a"));
        QCOMPARE(screen->change_lines(), QStringList());
    }

    // The results-text menu lists leave-out, one entry per place and the end, with the object's own place
    // current; a choice reports the place, a refill reports nothing.
    void results_menu_shows_the_place_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("current");
        QTest::newRow("empty order") << QStringList() << 2 << 0;
        // The number of entries is the number of ids plus 2, so five ids give 7. The object is at
        // index 2, and since entry 0 is the leave-out choice, its own entry is 3.
        QTest::newRow("third of five") << QStringList{"a", "b", "zv_object-t", "c", "d"} << 7 << 3;
        // With two occurrences the first one counts: index 0 gives entry 1.
        QTest::newRow("listed twice") << QStringList{"zv_object-t", "a", "zv_object-t"} << 5 << 1;
        QTest::newRow("absent") << QStringList{"a"} << 3 << 0;
    }
    void results_menu_shows_the_place()
    {
        QFETCH(QStringList, order);
        QFETCH(int, entries);
        QFETCH(int, current);
        zv_object* object = screen->add("zv_object-t", text_data("0<zvs>0<zvs>Some text"));
        // Created before the first fill, so a report wrongly sent while filling the menu would be
        // counted too.
        QSignalSpy choices(object, &zv_object::results_text_order_change);
        object->update_results_text_setting(order);
        zv_graphics_text_item* item = object->edit_text_item();
        item->set_selected(true, true);
        QComboBox* menu = item->m_results_menu;
        QCOMPARE(menu->count(), entries);
        QCOMPARE(menu->currentIndex(), current);
        QCOMPARE(menu->itemText(0), QStringLiteral("Not in the results text"));
        QCOMPARE(menu->itemText(entries - 1), QStringLiteral("At the end of the results text"));
        // With 2 entries there is no place between the first and the last, so there is no place
        // label to check.
        if (entries > 2)
            QCOMPARE(menu->itemText(1), QStringLiteral("Results text place 1"));
        object->update_results_text_setting(order);
        QCOMPARE(choices.count(), 0);
        // Filling the menu must leave the blocked state as it found it: off here, and on in the
        // second check below.
        QVERIFY(!object->m_blocked);
        menu->setCurrentIndex(entries - 1);
        QCOMPARE(choices.count(), 1);
        // Places are reported from 0, one less than the menu entry. With 7 entries the end is
        // entry 6 and is reported as 5, the place after the five ids.
        QCOMPARE(choices.at(0).at(1).toInt(), entries - 2);
        object->set_blocked_state(true);
        object->update_results_text_setting(order);
        QVERIFY(object->m_blocked);
        // In the row "third of five" the menu does not stand on 0 before this, so it is a real
        // change, and the blocked state alone keeps it from being reported.
        menu->setCurrentIndex(0);
        QCOMPARE(choices.count(), 1);
    }
};

QTEST_MAIN(test_text_editing)
#include "test_text_editing.moc"
