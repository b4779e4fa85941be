// The select button and true/false items: their style menu and pictures (stock and custom sets), their
// marks boxes and the marks they record, the set-correct shortcuts, answering in the preview, moving in
// the editing scene and the marking display, on a style folder drawn by the fixture.
#include "../common/zv_dialog_answers.h"
#include "../screen_object/zv_test_screen.h"
#include "zv_answer_items.h"
#include "zv_button_holder.h"
#include "zv_graphics_button_item.h"
#include "zv_graphics_hotspot_item.h"
#include "zv_graphics_true_false_item.h"
#include "zv_number_display.h"
#include "zv_score.h"
#include "zv_string.h"
#include "zv_style_fixture.h"
#include "zv_text_link.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QtTest>

// Each test builds objects from short tagged texts and then compares three things: the edit view,
// the preview view and the list of changes recorded on the screen. QtTest runs init() before every
// test function and every data row and cleanup() after it, so object numbers start again at
// zv_object-0 and no change is left over from an earlier row. Slots ending in _data supply the
// rows that the slot of the same name fetches. Tests that use the pointer first show a
// QGraphicsView on the preview or editing scene and send events to its viewport.
class test_picture_items : public QObject
{
    Q_OBJECT

    zv_test_screen* screen = nullptr;
    // Both pointers are owned here and replaced for each row. The screen is given the folder path
    // and settings text of this fixture, so the fixture has to outlive it.
    zv_style_fixture* style = nullptr;

    // The id comes from the number of objects already on the screen: the first is zv_object-0, the
    // next zv_object-1, and the expected change lines rely on that. Each object stands at (40,
    // 50), so an 80 by 40 button covers x 40 to 120 and y 50 to 90, which is where the scene
    // points of the pointer tests come from.
    zv_object* add(int type, const QString& extra = QString(), bool read_only = false, int grid = 0)
    {
        return screen->add(
            QStringLiteral("zv_object-%1").arg(screen->objects.size()),
            QStringLiteral("<otype>%1</otype><position><left>40</left><top>50</top></position>").arg(type) +
                extra,
            read_only, grid);
    }
    // The cast gives nullptr for an object whose edit view is not a picture item, so this serves
    // buttons and true/false objects.
    static zv_answer_picture_item* edit_of(zv_object* object)
    {
        return dynamic_cast<zv_answer_picture_item*>(object->edit_item());
    }
    // The caller names the concrete class because the overlays are reached through it:
    // selected_overlay() on a button, overlay(number) on a true/false item.
    template <class item_class>
    static item_class* preview_of(zv_object* object)
    {
        return dynamic_cast<item_class*>(object->preview_item());
    }
    // The text-link handle of a view of either item family, or nullptr.
    static zv_text_link* text_link_of(zv_item* view)
    {
        // A null view fails both casts and ends at nullptr as well, so an object without a preview
        // item needs no check of its own.
        if (auto* box = dynamic_cast<zv_answer_box_item*>(view))
            return box->m_text_link_handle;
        if (auto* picture = dynamic_cast<zv_answer_picture_item*>(view))
            return picture->m_text_link_handle;
        return nullptr;
    }
    // Samples the middle column in the third row, for example (40, 2) in an 80-pixel picture. The
    // picture must therefore be loaded and at least three pixels high.
    static QRgb centre_colour(const QPixmap& picture)
    {
        return picture.toImage().pixel(picture.width() / 2, 2);
    }
    // A press or release at a scene point of the view's scene.
    static void mouse(QGraphicsView* view, QEvent::Type type, QPointF scene_point)
    {
        // The view maps to whole viewport pixels, and the event goes to the viewport because that
        // is the widget through which a QGraphicsView receives its mouse input.
        const QPoint point = view->mapFromScene(scene_point);
        // Qt expects button() to be empty for a move, and buttons() to hold the state after the
        // event: left for a press or a drag, nothing after a release. A move without the left
        // button in buttons() would not count as a drag.
        QMouseEvent event(type, point, view->viewport()->mapToGlobal(point),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton
                                                             : Qt::MouseButtons(Qt::LeftButton),
                          Qt::NoModifier);
        // sendEvent delivers before it returns, so a test can check the result on its next line
        // without waiting.
        QApplication::sendEvent(view->viewport(), &event);
    }
    static void click(QGraphicsView* view, QPointF scene_point)
    {
        mouse(view, QEvent::MouseButtonPress, scene_point);
        mouse(view, QEvent::MouseButtonRelease, scene_point);
    }

private slots:
    // Runs once, ahead of the first init(), so the item kinds are registered before any object is
    // added.
    void initTestCase() { zv_answer_items::register_kinds(); }
    void init()
    {
        // The fixture comes first because the screen's settings below quote its paths.
        style = new zv_style_fixture;
        screen = new zv_test_screen;
        QFile texts(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/answer_pictures.txt"));
        // A failed check in init() makes QtTest skip the test function, so no test runs with its
        // texts absent.
        QVERIFY(texts.open(QIODevice::ReadOnly));
        screen->settings = QString::fromUtf8(texts.readAll()) +
                           QStringLiteral("<application_title>Zovira</application_title><last_import_dir>") +
                           style->dir.path() + QStringLiteral("</last_import_dir>");
        // Folder and settings are in place before any object is added. Tests that need others
        // replace them before their own call of add().
        screen->style_folder = style->folder();
        // Three stock styles are the default, which gives a style menu of four entries with the
        // custom one.
        screen->style_settings = style->settings(3);
    }
    void cleanup()
    {
        // The screen goes first, while the style folder its objects draw from still exists.
        delete screen;
        delete style;
    }

    void style_menu_lists_the_set_data()
    {
        QTest::addColumn<int>("styles");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("current");
        // Three styles take entries 0 to 2 and the custom entry is 3, four in all. Number 5 has no
        // entry, so the menu falls back to 0.
        QTest::newRow("unknown number shows style 0") << 3 << 5 << 4 << 0;
        // The stock entries run from 0 to 49 and the custom entry is 50, so 49 is the last number
        // that still selects a stock style.
        QTest::newRow("fifty styles keep 49") << 50 << 49 << 51 << 49;
        QTest::newRow("no styles: the custom entry alone") << 0 << 2 << 1 << 0;
        // 100 is the stored number of a custom set, not a position: it selects the last entry,
        // here index 3.
        QTest::newRow("custom set") << 3 << 100 << 4 << 3;
    }
    void style_menu_lists_the_set()
    {
        QFETCH(int, styles);
        QFETCH(int, stored);
        QFETCH(int, entries);
        QFETCH(int, current);
        // Replaces the three styles of init() before the objects are made, so that both menus are
        // filled from this row's count.
        screen->style_settings = style->settings(styles);
        for (int type : {zvob_button, zvob_true_false}) {
            zv_answer_picture_item* item =
                edit_of(add(type, QStringLiteral("<style>%1</style>").arg(stored)));
            // Stops the row here if the cast or the menu is missing, before the comparisons below
            // use the pointers.
            QVERIFY(item && item->m_style_menu);
            QCOMPARE(item->m_style_menu->count(), entries);
            QCOMPARE(item->m_style_menu->currentIndex(), current);
            // The custom entry is last whatever the number of styles, which other tests use when
            // they pick count() - 1.
            QCOMPARE(item->m_style_menu->itemText(entries - 1), item->text(QStringLiteral("custom_option")));
        }
        // Filling the menus is no edit.
        QVERIFY(screen->changes.isEmpty());
    }

    void stock_pictures_fill_the_picture_and_overlays()
    {
        // A button uses three pictures: number 1 is the item's own pixmap, 2 and 3 are overlays 0
        // and 1. Overlay 1 is therefore compared with colour 3.
        zv_answer_picture_item* button = edit_of(add(zvob_button));
        QCOMPARE(button->pixmap().size(), QSize(80, 40));
        QCOMPARE(centre_colour(button->pixmap()), zv_style_fixture::colour_of(1).rgb());
        QCOMPARE(centre_colour(button->m_overlays[1]->pixmap()), zv_style_fixture::colour_of(3).rgb());
        // A true/false item uses seven pictures, one for itself and six overlays, so the overlay
        // at index 5 holds picture 7.
        zv_answer_picture_item* true_false = edit_of(add(zvob_true_false));
        QCOMPARE(true_false->pixmap().size(), QSize(200, 40));
        QCOMPARE(true_false->m_overlays.size(), 6);
        QCOMPARE(centre_colour(true_false->m_overlays[5]->pixmap()), zv_style_fixture::colour_of(7).rgb());
        // The overlays never show in the editing scene.
        for (QGraphicsPixmapItem* overlay : qAsConst(true_false->m_overlays))
            QVERIFY(!overlay->isVisible());

        // A missing second picture stops the load there: the main picture still changes.
        QVERIFY(QFile::remove(style->folder() + QStringLiteral("button2.png")));
        // This button has to be new, made after the file was removed, so that its load meets the
        // gap.
        zv_answer_picture_item* partial = edit_of(add(zvob_button));
        QCOMPARE(partial->pixmap().size(), QSize(80, 40));
        QVERIFY(partial->m_overlays[0]->pixmap().isNull());
        // Picture 3 is still in the folder, yet its overlay stays empty, because loading ends at
        // the first gap and does not skip over it.
        QVERIFY(partial->m_overlays[1]->pixmap().isNull());
    }

    void marks_boxes_show_and_record_hundredths_data()
    {
        QTest::addColumn<double>("typed");
        QTest::addColumn<QString>("stored");
        // In binary floating point 0.29 * 100 is slightly below 29, so cutting off the fraction
        // would store 28. The value has to be rounded, and the next three rows fall just short in
        // the same way.
        QTest::newRow("0.29") << 0.29 << "29";
        QTest::newRow("0.57") << 0.57 << "57";
        QTest::newRow("1.13") << 1.13 << "113";
        QTest::newRow("2.01") << 2.01 << "201";
        // The product lies just above -29. Adding a half and cutting off the fraction would give
        // -28, so negative marks need rounding that respects the sign.
        QTest::newRow("-0.29") << -0.29 << "-29";
        // 2.5 is exact in binary, so this row holds with or without rounding.
        QTest::newRow("2.5") << 2.5 << "250";
    }
    void marks_boxes_show_and_record_hundredths()
    {
        QFETCH(double, typed);
        QFETCH(QString, stored);
        // The static_cast is valid because add() was asked for a button just here.
        auto* button = static_cast<zv_graphics_button_item*>(edit_of(add(zvob_button)));
        button->mark_if_selected_box()->setValue(typed);
        // A change line reads tag, new value, tag, old value. Typing 0.29 gives 29 as the new
        // value, and the last field is empty because the object had no such mark.
        QCOMPARE(
            screen->change_lines(),
            QStringList{
                QStringLiteral("zv_object-0.mark_if_selected|%1|zv_object-0.mark_if_selected|").arg(stored)});
    }

    void marks_boxes_start_from_the_data()
    {
        // Marks are stored in hundredths and shown in units: 250 becomes 2.5 and -150 becomes
        // -1.5.
        zv_object* object =
            add(zvob_true_false, QStringLiteral("<mark_if_true_selected>250</mark_if_true_selected>"
                                                "<mark_if_false_selected>-150</mark_if_false_selected>"
                                                "<mark_if_not_selected>1234567</mark_if_not_selected>"));
        zv_answer_picture_item* item = edit_of(object);
        QCOMPARE(item->mark_box(QStringLiteral("mark_if_true_selected"))->value(), 2.5);
        QCOMPARE(item->mark_box(QStringLiteral("mark_if_false_selected"))->value(), -1.5);
        // 1234567 hundredths would be 12345.67, which the box limits to 9999.
        QCOMPARE(item->mark_box(QStringLiteral("mark_if_not_selected"))->value(), 9999.0);
        // Although one box shows less than the stored mark, nothing is recorded: limiting the
        // display must not overwrite the data.
        QVERIFY(screen->changes.isEmpty());

        // A missing mark set to 0 records nothing; a blocked object records nothing at all.
        auto* button = static_cast<zv_graphics_button_item*>(edit_of(add(zvob_button)));
        button->mark_if_selected_box()->setValue(1.0);
        button->mark_if_selected_box()->setValue(0.0);
        // Both steps count. The first stores 100, and the return to 0 is then a real change
        // because a mark is present.
        QCOMPARE(screen->changes.size(), 2);
        screen->changes.clear();
        button->mark_if_not_selected_box()->setValue(0.0);
        QVERIFY(screen->changes.isEmpty());
        // The last object is the button just added. Once it is blocked, even a new value such as
        // 3.0 leaves the list empty.
        screen->objects.last()->set_blocked_state(true);
        button->mark_if_not_selected_box()->setValue(3.0);
        QVERIFY(screen->changes.isEmpty());

        // Marks that arrive from outside reach the boxes without being recorded again.
        object->update_data(QStringLiteral("mark_if_true_selected"), QStringLiteral("75"), false);
        // The stored 75 is shown as 0.75, in the same scale as a typed mark.
        QCOMPARE(item->mark_box(QStringLiteral("mark_if_true_selected"))->value(), 0.75);
        QVERIFY(screen->changes.isEmpty());
    }

    void shortcuts_set_one_answer_correct()
    {
        // The object starts with 50 for no answer and 100 for false, and has no mark for true, so
        // the first shortcut has to change all three.
        zv_object* true_false =
            add(zvob_true_false, QStringLiteral("<mark_if_not_selected>50</mark_if_not_selected>"
                                                "<mark_if_false_selected>100</mark_if_false_selected>"));
        true_false->set_to_correct_call();
        // The order is fixed: no answer, true, false. The old value of the true mark is empty
        // because none was stored, while the other two lines carry the 50 and 100 they replace.
        QCOMPARE(
            screen->change_lines(),
            (QStringList{"zv_object-0.mark_if_not_selected|0|zv_object-0.mark_if_not_selected|50",
                         "zv_object-0.mark_if_true_selected|100|zv_object-0.mark_if_true_selected|",
                         "zv_object-0.mark_if_false_selected|0|zv_object-0.mark_if_false_selected|100"}));
        screen->changes.clear();
        true_false->set_false_to_correct_call();
        // The marks were 0, 100 and 0 after the first shortcut. Only true and false swap, and the
        // no-answer mark is already 0, so two changes are recorded.
        QCOMPARE(screen->changes.size(), 2);
        screen->changes.clear();
        true_false->set_to_incorrect_call();
        // Only the false mark is still above 0 at this point, so a single line is enough to make
        // every answer score nothing.
        QCOMPARE(screen->change_lines(),
                 QStringList{"zv_object-0.mark_if_false_selected|0|zv_object-0.mark_if_false_selected|100"});

        // This is the second object on the screen, hence zv_object-1 below. Its mark is already
        // the 100 that the correct shortcut would set.
        zv_object* button = add(zvob_button, QStringLiteral("<mark_if_selected>100</mark_if_selected>"));
        screen->changes.clear();
        button->set_to_correct_call();
        button->set_false_to_correct_call();
        // Neither call leaves a trace: the first finds its value in place, and the second, which
        // concerns the false answer, does nothing to a button.
        QVERIFY(screen->changes.isEmpty());
        button->set_to_incorrect_call();
        QCOMPARE(screen->change_lines(),
                 QStringList{"zv_object-1.mark_if_selected|0|zv_object-1.mark_if_selected|100"});
    }

    void custom_set_is_chosen_or_refused_data()
    {
        QTest::addColumn<qint64>("second_size");
        QTest::addColumn<bool>("third_present");
        QTest::addColumn<QString>("warning");
        // The limit itself is refused: 200000 bytes pass and 200001 do not.
        QTest::newRow("one byte under the limit") << qint64(200000) << true << QString();
        QTest::newRow("at the limit") << qint64(200001) << true << "file_too_large";
        // A size of 0 leaves the second picture as the fixture wrote it. Only the third is left
        // out.
        QTest::newRow("a picture missing") << qint64(0) << false << "missing_custom_files";
    }
    void custom_set_is_chosen_or_refused()
    {
        QFETCH(qint64, second_size);
        QFETCH(bool, third_present);
        QFETCH(QString, warning);
        const QString folder = style->folder() + QStringLiteral("set/");
        QDir().mkpath(folder);
        // 60 by 30 differs from the 80 by 40 of the stock buttons, so the pixmap size shows later
        // which set is in use.
        style->write_set(QStringLiteral("arrow"), third_present ? 3 : 2, 60, 30, folder);
        if (second_size > 0) {
            // Trailing bytes after the end of the picture make the file the size under test.
            QFile second(folder + QStringLiteral("arrow2.png"));
            QVERIFY(second.open(QIODevice::Append));
            // Only the difference is appended, so the file ends at exactly second_size bytes. A
            // PNG reader stops at the end chunk, so the picture still loads.
            second.write(QByteArray(static_cast<int>(second_size - second.size()), '\0'));
        }
        zv_object* object = add(zvob_button);
        zv_answer_picture_item* item = edit_of(object);
        // Takes the place of the real dialogs: paths holds the files to choose and asked lists the
        // dialogs that were opened.
        zv_dialog_answers answers;
        // The second picture is chosen on purpose. The set must still be stored from arrow1
        // onwards, whichever member was picked.
        answers.paths << folder + QStringLiteral("arrow2.png");
        QSignalSpy folders(object, &zv_object::set_last_import_directory);
        item->m_style_menu->setCurrentIndex(item->m_style_menu->count() - 1);
        QCOMPARE(answers.asked.first().kind, modal_open_file);
        // The folder is reported for a refused set as well, since this check comes before the
        // branch on the warning.
        QCOMPARE(folders.size(), 1);
        // A refused set opens a second dialog with the reason, puts the menu back to style 0 and
        // leaves the data untouched.
        if (!warning.isEmpty()) {
            QCOMPARE(answers.asked.size(), 2);
            QCOMPARE(answers.asked[1].kind, modal_warning);
            QCOMPARE(answers.asked[1].text, item->text(warning));
            QCOMPARE(item->m_style_menu->currentIndex(), 0);
            QVERIFY(screen->changes.isEmpty());
            return;
        }
        QCOMPARE(answers.asked.size(), 1);
        // The image, the size of its first picture, then the style.
        QCOMPARE(screen->changes.size(), 4);
        // The image text holds one base64 entry per file, counted from 0: arrow1.png is cf0,
        // arrow2.png is cf1 and arrow3.png is cf2.
        const zv_string image(screen->changes[0].data);
        QCOMPARE(screen->changes[0].tag, QStringLiteral("zv_object-0.image"));
        QFile first(folder + QStringLiteral("arrow1.png"));
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(QByteArray::fromBase64(image.get_bytes(QStringLiteral("cf0"))), first.readAll());
        // The padded file comes back with all 200000 bytes, so the files are stored as they are
        // and not encoded again.
        QCOMPARE(QByteArray::fromBase64(image.get_bytes(QStringLiteral("cf1"))).size(), 200000);
        QVERIFY(!image.get_bytes(QStringLiteral("cf2")).isEmpty());
        // The style comes fourth, after the image and the two size values. Its old value is empty
        // because the object was added without a style.
        QCOMPARE(screen->change_lines()[3], QStringLiteral("zv_object-0.style|100|zv_object-0.style|"));
        QCOMPARE(item->pixmap().size(), QSize(60, 30));
        // The preview has taken over the custom set from the same choice, including picture 3 as
        // its selected overlay.
        auto* preview = preview_of<zv_graphics_button_item>(object);
        QCOMPARE(preview->pixmap().size(), QSize(60, 30));
        QCOMPARE(centre_colour(preview->selected_overlay()->pixmap()), zv_style_fixture::colour_of(3).rgb());

        // Back to a stock style: the custom set is ended first, then the style stored.
        screen->changes.clear();
        item->m_style_menu->setCurrentIndex(1);
        // An image of 0 ends the custom set, and the line keeps the whole former image as its old
        // value. The style then goes from 100 to 1.
        QCOMPARE(screen->change_lines(), (QStringList{"zv_object-0.image|0|zv_object-0.image|" + image.m_text,
                                                      "zv_object-0.style|1|zv_object-0.style|100"}));
        QCOMPARE(item->pixmap().size(), QSize(80, 40));
    }

    void cancelled_choice_and_short_images_change_nothing()
    {
        zv_object* object = add(zvob_true_false, QStringLiteral("<style>1</style>"));
        zv_answer_picture_item* item = edit_of(object);
        {
            zv_dialog_answers answers;
            item->m_style_menu->setCurrentIndex(item->m_style_menu->count() - 1);
            QCOMPARE(answers.asked.size(), 1);
        }
        // The menu returns to the stored style 1, not to the first entry.
        QCOMPARE(item->m_style_menu->currentIndex(), 1);
        QVERIFY(screen->changes.isEmpty());
        // Two pixmaps have the same cache key only if they share their contents, so an unchanged
        // key shows that the picture was not replaced.
        const qint64 key = item->pixmap().cacheKey();
        item->change_image(QStringLiteral("0"));
        // This image has no cf0 entry, so there is no first picture to show and the current one
        // stays.
        item->change_image(QStringLiteral("<cf1>short</cf1>"));
        QCOMPARE(item->pixmap().cacheKey(), key);
        // A negative number is ignored and style 1 stays current.
        item->change_to_style(-1);
        QCOMPARE(item->m_current_style, 1);
        item->change_to_style(100);
        // Style 100 moves the menu to the custom entry, but as no usable custom image has arrived,
        // the stock picture remains.
        QCOMPARE(item->m_style_menu->currentIndex(), item->m_style_menu->count() - 1);
        QCOMPARE(item->pixmap().cacheKey(), key);
    }

    void preview_button_toggles_and_hovers()
    {
        zv_object* first = add(zvob_button);
        QGraphicsView view(&screen->preview_scene);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(820, 620);
        view.show();
        // Events and hover need a window that is really on screen, so the test waits for it before
        // the first click.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* button = preview_of<zv_graphics_button_item>(first);
        QSignalSpy toggled(first, &zv_object::select_button_toggled);
        // (80, 70) is the middle of the button, which covers x 40 to 120 and y 50 to 90.
        click(&view, QPointF(80, 70));
        QCOMPARE(first->answer, 1);
        QVERIFY(button->selected_overlay()->isVisible());
        QCOMPARE(toggled.size(), 1);
        click(&view, QPointF(80, 70));
        // The second click at the same point takes the answer back from 1 to 0 and hides the
        // overlay again.
        QCOMPARE(first->answer, 0);
        QVERIFY(!button->selected_overlay()->isVisible());

        QTest::mouseMove(view.viewport(), view.mapFromScene(QPointF(80, 70)));
        // Hover may reach the item some time after the pointer has moved, so this check polls for
        // up to 20 seconds instead of looking once.
        QTRY_VERIFY_WITH_TIMEOUT(button->hover_overlay()->isVisible(), 20000);
        QTest::mouseMove(view.viewport(), view.mapFromScene(QPointF(400, 400)));
        QTRY_VERIFY_WITH_TIMEOUT(!button->hover_overlay()->isVisible(), 20000);

        button->show_answer(true);
        // The overlay can be shown without a click, and reset() removes it again.
        QVERIFY(button->selected_overlay()->isVisible());
        button->reset();
        QVERIFY(!button->selected_overlay()->isVisible());
        // The editing view has no answer to show.
        auto* edit = static_cast<zv_graphics_button_item*>(edit_of(first));
        edit->show_answer(true);
        QVERIFY(!edit->selected_overlay()->isVisible());
    }

    void true_false_halves_answer_and_hover()
    {
        zv_object* object = add(zvob_true_false);
        QGraphicsView view(&screen->preview_scene);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(820, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* item = preview_of<zv_graphics_true_false_item>(object);
        // overlay() takes the picture number, 2 to 7, and not the index from 0 that m_overlays
        // uses. Pictures 4 and 5 are the chosen true and the chosen false.
        const auto shown = [item](int picture) { return item->overlay(picture)->isVisible(); };
        // Half of 200 is 100: x 40 and 60 are true, 100 and 150 false (the item stands at x 40).
        click(&view, QPointF(40 + 40, 60));
        QCOMPARE(object->answer, 1);
        QVERIFY(shown(4) && !shown(5));
        click(&view, QPointF(40 + 60, 60));
        // Another point in the same half withdraws the answer, so 1 becomes 0 and picture 4 goes.
        QCOMPARE(object->answer, 0);
        QVERIFY(!shown(4));
        click(&view, QPointF(40 + 40, 60));
        click(&view, QPointF(40 + 150, 60));
        // From true, a click on the false half goes straight to 2, with no empty answer in
        // between.
        QCOMPARE(object->answer, 2);
        QVERIFY(!shown(4) && shown(5));
        click(&view, QPointF(40 + 100, 60));
        // x 100 is exactly half of 200 and belongs to false. As false was chosen, the click
        // withdraws it and gives 0; had the point counted as true, the answer would be 1.
        QCOMPARE(object->answer, 0);

        // Sets the answer without a click, so the pictures checked below result from the pointer's
        // movement alone.
        object->answer = 1;
        QTest::mouseMove(view.viewport(), view.mapFromScene(QPointF(40 + 150, 60)));
        QTRY_VERIFY_WITH_TIMEOUT(shown(3), 20000);
        // With true chosen and the pointer over the false half, pictures 3 and 6 show together.
        // Over the chosen half itself, picture 2 shows alone.
        QVERIFY(shown(6) && !shown(2) && !shown(7));
        QTest::mouseMove(view.viewport(), view.mapFromScene(QPointF(40 + 20, 60)));
        QTRY_VERIFY_WITH_TIMEOUT(shown(2), 20000);
        QVERIFY(!shown(3) && !shown(6) && !shown(7));
        QTest::mouseMove(view.viewport(), view.mapFromScene(QPointF(500, 500)));
        QTRY_VERIFY_WITH_TIMEOUT(!shown(2), 20000);
    }

    // The default style draws the true and the false half apart, as the published pages show them: a
    // first click on the true half shows the chosen true there (green), never a red cross.
    void default_style_true_half_shows_true_chosen()
    {
        const QString folder =
            QStringLiteral(ZV_BINARY_DIR "/Resources/resources/pdb/styles/zovira_default/");
        zv_string style_text;
        QVERIFY(style_text.load_file(folder + QStringLiteral("style.txt")));
        // The real style replaces the fixture's folder and settings before the object is added,
        // because the pictures are loaded for the new object.
        screen->style_folder = folder;
        screen->style_settings = style_text.m_text;
        zv_object* object = add(zvob_true_false);
        QGraphicsView view(&screen->preview_scene);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* item = preview_of<zv_graphics_true_false_item>(object);
        // The style menu of the edit view is as wide as its longest entry ("Check box" was cut short).
        zv_answer_picture_item* edit = edit_of(object);
        QComboBox* menu = edit->m_style_menu;
        int longest = 0;
        for (int entry = 0; entry < menu->count(); ++entry)
            longest = qMax(longest, menu->fontMetrics().horizontalAdvance(menu->itemText(entry)));
        // The holder must leave at least 20 pixels beyond the longest text, measured in the menu's
        // own font.
        QVERIFY2(edit->m_style_holder->size().width() >= longest + 20,
                 qPrintable(QString::number(edit->m_style_holder->size().width()) + " < " +
                            QString::number(longest + 20)));
        const QImage true_file(folder + QStringLiteral("tf1.png"));
        // tf1.png holds one half only, and the item places two halves side by side, so its pixmap
        // is twice as wide.
        QCOMPARE(item->pixmap().width(), 2 * true_file.width());
        const int half = true_file.width();
        // Side 0 is the true half and side 1 the false half. With a half of 40 pixels the sample
        // points are (20, 10) and (60, 10).
        const auto centre = [half](const QPixmap& picture, int side) {
            return QColor::fromRgba(picture.toImage().pixel(side * half + half / 2, half / 4));
        };
        click(&view, QPointF(40 + half / 2, 50 + half / 2));
        QCOMPARE(object->answer, 1);
        const QPixmap chosen = item->overlay(4)->pixmap();
        QVERIFY(item->overlay(4)->isVisible());
        // Compares the channels with a margin of 60 instead of naming a colour, so a slightly
        // different green in the style still passes.
        QVERIFY2(centre(chosen, 0).green() > centre(chosen, 0).red() + 60,
                 qPrintable(centre(chosen, 0).name()));
        // The overlay is fully transparent over the false half, so the item's own picture stays
        // visible there.
        QCOMPARE(centre(chosen, 1).alpha(), 0);
        click(&view, QPointF(40 + half + half / 2, 50 + half / 2));
        QCOMPARE(object->answer, 2);
        const QPixmap refused = item->overlay(5)->pixmap();
        // The mirrored case: red over the false half, and nothing drawn over the true half.
        QVERIFY(centre(refused, 1).red() > centre(refused, 1).green() + 60);
        QCOMPARE(centre(refused, 0).alpha(), 0);
        view.ensureVisible(item);
        QDir().mkpath(QStringLiteral(ZV_BINARY_DIR "/tests/answer_items_grabs"));
        // Only the saving is checked. The grab itself is left in the build folder to be looked at.
        QVERIFY(view.grab().save(
            QStringLiteral(ZV_BINARY_DIR "/tests/answer_items_grabs/true_false_default_style.png")));
    }

    void true_false_shows_the_best_answer_data()
    {
        QTest::addColumn<int>("none");
        QTest::addColumn<int>("yes");
        QTest::addColumn<int>("no");
        QTest::addColumn<int>("shown");
        QTest::newRow("true best") << 0 << 100 << 50 << 1;
        QTest::newRow("false best") << 0 << 50 << 100 << 2;
        // When true and false have equal marks, true is shown, so the order of comparison matters.
        QTest::newRow("tie: true") << 0 << 100 << 100 << 1;
        // If giving no answer earns as much as the best answer, nothing is shown. An answer has to
        // be strictly better than none.
        QTest::newRow("no answer ties true") << 100 << 100 << 0 << 0;
        QTest::newRow("no answer ties false") << 100 << 0 << 100 << 0;
        // 0 for no answer beats both -50 and -20, so neither half is marked.
        QTest::newRow("all negative, none best") << 0 << -50 << -20 << 0;
        // Here -20 is the highest of the three although it is negative, so false is shown.
        QTest::newRow("all negative, false best") << -100 << -50 << -20 << 2;
    }
    void true_false_shows_the_best_answer()
    {
        QFETCH(int, none);
        QFETCH(int, yes);
        QFETCH(int, no);
        QFETCH(int, shown);
        zv_object* object = add(zvob_true_false);
        auto* item = preview_of<zv_graphics_true_false_item>(object);
        // This form takes the marks for no answer, true and false and works out the best. The form
        // with one argument, used below, takes the answer itself.
        item->show_answer(none, yes, no);
        QCOMPARE(item->overlay(4)->isVisible(), shown == 1);
        QCOMPARE(item->overlay(5)->isVisible(), shown == 2);
        // Showing the best answer is display only; the object's own answer stays 0.
        QCOMPARE(object->answer, 0);
        item->show_answer(shown);
        QCOMPARE(item->overlay(4)->isVisible(), shown == 1);
        item->reset();
        QVERIFY(!item->overlay(4)->isVisible() && !item->overlay(5)->isVisible());
    }

    void editing_press_selects_and_moves_on_the_grid()
    {
        // The grid of 20 is what turns the free pointer movement below into steps.
        zv_object* object = add(zvob_button, QString(), false, 20);
        QGraphicsView view(&screen->edit_scene);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(820, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        zv_answer_picture_item* item = edit_of(object);
        mouse(&view, QEvent::MouseButtonPress, QPointF(80, 70));
        // Selection, the raised z value and the half opacity come with the press itself, before
        // any movement.
        QVERIFY(object->m_selected);
        QCOMPARE(item->zValue(), 250.0);
        QCOMPARE(item->opacity(), 0.5);
        QVERIFY(item->m_style_holder->isVisible() && item->m_marks_holder->isVisible());
        mouse(&view, QEvent::MouseMove, QPointF(117, 79));
        mouse(&view, QEvent::MouseButtonRelease, QPointF(117, 79));
        // The press was 40 right of and 20 below the item's corner. At (117, 79) the corner would
        // be at (77, 59), and the nearest grid point is (80, 60).
        QCOMPARE(item->pos(), QPointF(80, 60));
        QCOMPARE(item->opacity(), 1.0);
        QCOMPARE(screen->changes.last().tag, QStringLiteral("zv_object-0.position"));
        QCOMPARE(object->m_working_data.get_int(QStringLiteral("position.left")), 80);
        // The preview item has moved along with the edit item.
        QCOMPARE(preview_of<zv_graphics_button_item>(object)->pos(), QPointF(80, 60));

        // Locked, it is selected but stays where it is.
        screen->changes.clear();
        // This call records a change of its own, which is why one line is expected below although
        // nothing moves.
        item->set_locked(2);
        // The item now covers x 80 to 160 and y 60 to 100, so this press still lands on it.
        // Unlocked, the drag would carry it 60 to the right and 60 down.
        mouse(&view, QEvent::MouseButtonPress, QPointF(100, 80));
        mouse(&view, QEvent::MouseMove, QPointF(160, 140));
        mouse(&view, QEvent::MouseButtonRelease, QPointF(160, 140));
        QCOMPARE(item->pos(), QPointF(80, 60));
        QCOMPARE(screen->change_lines(), QStringList{"zv_object-0.locked|2|zv_object-0.locked|"});
        // Arrow keys on a locked item do nothing.
        QTest::keyClick(&view, Qt::Key_Right);
        QCOMPARE(item->pos(), QPointF(80, 60));
    }

    void read_only_views_disable_their_inputs()
    {
        // Read-only is passed when the object is made, and a true/false object is used because it
        // has three marks boxes.
        zv_answer_picture_item* item = edit_of(add(zvob_true_false, QString(), true));
        QList<QWidget*> inputs{item->m_style_menu, item->m_layer_menu, item->m_results_text_menu,
                               item->m_lock_box};
        for (const QPointer<QDoubleSpinBox>& box : qAsConst(item->m_mark_boxes))
            inputs << box;
        // Four fixed inputs and three marks boxes. The count makes sure the loop below does not
        // pass on a shorter list.
        QCOMPARE(inputs.size(), 7);
        for (QWidget* input : qAsConst(inputs))
            QVERIFY(!input->isEnabled());
    }

    void edit_view_has_a_text_link_handle_data()
    {
        QTest::addColumn<int>("type");
        // The column is declared as int, and QtTest compares the type of each value with its
        // column, so the enumerators are converted.
        QTest::newRow("select button") << int(zvob_button);
        QTest::newRow("hotspot") << int(zvob_hotspot);
        QTest::newRow("true/false") << int(zvob_true_false);
        QTest::newRow("menu") << int(zvob_menu);
    }
    void edit_view_has_a_text_link_handle()
    {
        QFETCH(int, type);
        // The handle's picture is found from the program folder; without it nothing could be grabbed.
        QVERIFY(QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin")));
        screen->settings = QStringLiteral("<show_text_links>1</show_text_links>") + screen->settings;
        // Both objects begin with a stored link to zv_object-t, so the handles have a target
        // before anything is dragged.
        const auto object_at = [&](const QString& id, int top, bool read_only) {
            return screen->add(id,
                               QStringLiteral("<otype>%1</otype><position><left>40</left><top>%2</top>"
                                              "</position><text_link>zv_object-t</text_link>")
                                   .arg(type)
                                   .arg(top),
                               read_only);
        };
        zv_object* editable = object_at(QStringLiteral("zv_object-e"), 50, false);
        zv_object* locked = object_at(QStringLiteral("zv_object-r"), 300, true);
        // The link target stands well away from the drags of the first loop and is added last,
        // which the objects.last() further down depends on.
        screen->add(QStringLiteral("zv_object-t"), QStringLiteral("<otype>1</otype><position><left>600</left>"
                                                                  "<top>500</top></position>"));
        QGraphicsView view(&screen->edit_scene);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(820, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        for (zv_object* object : {editable, locked}) {
            const bool read_only = object == locked;
            // Only the edit view carries a handle, since links are set while editing.
            QVERIFY(!text_link_of(object->preview_item()));
            zv_text_link* handle = text_link_of(object->edit_item());
            QVERIFY(handle);
            // As a child of the edit item the handle moves with it, and its pos() is relative to
            // that item. The test therefore compares scene positions.
            QCOMPARE(handle->parentItem(), object->edit_item()->graphics_item());
            QCOMPARE(handle->m_type, link_text);
            QCOMPARE(handle->zValue(), 110.0);
            QCOMPARE(handle->m_key, QString());
            QCOMPARE(handle->m_owner.data(), object);
            QCOMPARE(handle->m_read_only, read_only);
            QCOMPARE(handle->m_target, QStringLiteral("zv_object-t"));
            QVERIFY(handle->isVisible());
            QVERIFY(!handle->pixmap().isNull());

            // Dragged towards empty space: an editable handle follows the pointer and returns to its
            // laid-out place; a read-only one stays and reports nothing.
            const QPointF place = handle->scenePos();
            // Not at the item's corner, which shows that the handle has been laid out.
            QVERIFY(handle->pos() != QPointF(0, 0));
            // Five pixels inside the handle's corner, so that the press hits the handle and not
            // the item around it.
            const QPointF grip = handle->mapToScene(QPointF(5, 5));
            const int changes = screen->changes.size();
            mouse(&view, QEvent::MouseButtonPress, grip);
            mouse(&view, QEvent::MouseMove, grip + QPointF(75, 0));
            mouse(&view, QEvent::MouseMove, grip + QPointF(150, 0));
            // One comparison serves both objects: an editable handle must have moved and a
            // read-only one must not.
            QCOMPARE(handle->scenePos() != place, !read_only);
            mouse(&view, QEvent::MouseButtonRelease, grip + QPointF(150, 0));
            QCOMPARE(handle->scenePos(), place);
            // A drop on empty space still records a change for the editable object.
            QCOMPARE(screen->changes.size() > changes, !read_only);
        }

        // Dropped on the text object, the handle links the editable object to it; a link set from
        // outside (an undo, the station's value) moves the handle's target and line along.
        zv_object* text = screen->objects.last();
        QCOMPARE(text->m_id, QStringLiteral("zv_object-t"));
        // Gives the object the current list, with the text object in it, before the drop that has
        // to find its target there.
        editable->update_object_list({editable, locked, text});
        zv_text_link* handle = text_link_of(editable->edit_item());
        const QPointF grip = handle->mapToScene(QPointF(5, 5));
        const QPointF onto = text->edit_item()->graphics_item()->sceneBoundingRect().center();
        mouse(&view, QEvent::MouseButtonPress, grip);
        mouse(&view, QEvent::MouseButtonRelease, grip);
        // The link is empty at this point, so the value found after the next drag can only come
        // from the drop.
        QCOMPARE(editable->m_working_data.get_string(QStringLiteral("text_link")), QString());
        mouse(&view, QEvent::MouseButtonPress, grip);
        mouse(&view, QEvent::MouseMove, onto);
        mouse(&view, QEvent::MouseButtonRelease, onto);
        QCOMPARE(editable->m_working_data.get_string(QStringLiteral("text_link")),
                 QStringLiteral("zv_object-t"));
        QCOMPARE(handle->m_target, QStringLiteral("zv_object-t"));
        // The link is updated once with the last argument false and once with true, and the handle
        // must follow in both cases.
        editable->update_data(QStringLiteral("text_link"), QString(), false);
        QCOMPARE(handle->m_target, QString());
        editable->update_data(QStringLiteral("text_link"), QStringLiteral("zv_object-t"), true);
        QCOMPARE(handle->m_target, QStringLiteral("zv_object-t"));
        // The line is there again once the link is back.
        QVERIFY(handle->m_line && handle->m_line->isVisible());

        // The object's lists reach the handle: without its target it forgets it, the stored link stays.
        locked->update_object_list({locked});
        // The new list holds only the object itself, so the target id no longer matches anything
        // and the handle drops it.
        QCOMPARE(text_link_of(locked->edit_item())->m_target, QString());
        QCOMPARE(locked->m_working_data.get_string(QStringLiteral("text_link")),
                 QStringLiteral("zv_object-t"));
    }

    void selection_shows_controls_and_lays_them_out()
    {
        // Layer 4 is given so that the z value after selection can be told apart from the raised
        // 250.
        zv_object* object = add(zvob_true_false, QStringLiteral("<layer>4</layer>"));
        zv_answer_picture_item* item = edit_of(object);
        // The second argument decides how much is shown. With true the item rises to 250 and is
        // shaded; with false, further down, it returns to its layer 4 and keeps only the outline.
        item->set_selected(true, true);
        QCOMPARE(item->zValue(), 250.0);
        QVERIFY(item->m_left_display->isVisible() && item->m_outline->isVisible() &&
                item->m_shading->isVisible());
        QVERIFY(item->m_style_holder->isVisible() && item->m_marks_holder->isVisible());
        // Without advanced controls the layer, lock and results-text holders stay hidden.
        QVERIFY(!item->m_layer_holder->isVisible() && !item->m_results_text_holder->isVisible());
        // Marks frame right of the 200-pixel picture; the style menu below the picture and the frame.
        QCOMPARE(item->m_marks_holder->pos(), QPointF(215, 0));
        // The row lies 6 below whichever reaches lower, the 40-pixel picture plus 14 or the marks
        // frame. A frame 90 high gives 96, and one 30 high gives 60.
        const int row = qMax(40 + 14, qRound(item->m_marks_holder->size().height())) + 6;
        QCOMPARE(item->m_style_holder->pos(), QPointF(0, row));

        item->set_show_advanced(1);
        QVERIFY(item->m_layer_holder->isVisible() && item->m_results_text_holder->isVisible());
        // With advanced controls on, the results-text holder stands at the start of that row.
        QCOMPARE(item->m_results_text_holder->pos(), QPointF(0, row));
        item->set_selected(true, false);
        QCOMPARE(item->zValue(), 4.0);
        QVERIFY(!item->m_layer_holder->isVisible() && item->m_results_text_holder->isVisible());
        QVERIFY(!item->m_shading->isVisible() && item->m_outline->isVisible());
        item->hide_controls(true);
        QVERIFY(!item->m_left_display->isVisible() && !item->m_outline->isVisible());
        item->hide_controls(false);
        // Ending the hiding brings back the display on the left, but not the style menu, which
        // this state of selection does not show.
        QVERIFY(item->m_left_display->isVisible() && !item->m_style_holder->isVisible());
        item->illuminate(true, highlight_dark_green);
        QCOMPARE(item->m_highlight->pen().color(), QColor(Qt::darkGreen));
        QCOMPARE(item->m_highlight->pen().width(), 3);
    }

    void shading_opacity_is_at_least_a_half_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<double>("opacity");
        // Without a setting the lower limit of 0.5 applies, as it does for a setting below it such
        // as 0.3.
        QTest::newRow("missing") << QString() << 0.5;
        QTest::newRow("0.3") << "<shading_opacity>0.3</shading_opacity>" << 0.5;
        QTest::newRow("0.8") << "<shading_opacity>0.8</shading_opacity>" << 0.8;
        // QGraphicsItem itself limits opacity to the range 0 to 1, so 1.2 reads back as 1.0.
        QTest::newRow("1.2 stays opaque") << "<shading_opacity>1.2</shading_opacity>" << 1.0;
    }
    void shading_opacity_is_at_least_a_half()
    {
        QFETCH(QString, setting);
        QFETCH(double, opacity);
        // Added before the object is made, because the view takes its opacity from the screen's
        // settings.
        screen->settings += setting;
        zv_answer_picture_item* item = edit_of(add(zvob_button, QStringLiteral("<layer>12</layer>")));
        QCOMPARE(item->m_shading->opacity(), opacity);
        QCOMPARE(item->m_highlight->opacity(), opacity);
        QCOMPARE(item->zValue(), 12.0);
        // The unselected item takes its z value from layer 12, but the layer menu has no entry for
        // 12 and so shows no choice.
        QCOMPARE(item->m_layer_menu->currentIndex(), -1);
    }

    void marking_display_shows_on_the_preview_only()
    {
        zv_object* object = add(zvob_button);
        auto* preview = preview_of<zv_graphics_button_item>(object);
        // Catches the warning about the missing picture, so that no real dialog stops the test.
        zv_dialog_answers answers;
        // A GIF comes before a PNG of the same name.
        style->write_gif(QStringLiteral("tick"));
        preview->show_tick_cross(QStringLiteral("tick"));
        QVERIFY(preview->tick_cross_item->isVisible());
        // The single pixel is the GIF's size, which shows that it was preferred to the PNG.
        QCOMPARE(preview->tick_cross_item->pixmap().size(), QSize(1, 1));
        // Measured from the item's corner: 5 left of the right edge at 80 and 20 above the lower
        // edge at 40, which gives (75, 20).
        QCOMPARE(preview->tick_cross_item->pos(), QPointF(80 - 5, 40 - 20));
        QCOMPARE(preview->tick_cross_item->zValue(), 31.0);
        QVERIFY(QFile::remove(style->folder() + QStringLiteral("cross.png")));
        preview->show_tick_cross(QStringLiteral("cross"));
        // With cross.png removed and no GIF of that name, one warning appears, ending with the
        // name that was asked for.
        QCOMPARE(answers.asked.size(), 1);
        QCOMPARE(answers.asked[0].text, preview->text(QStringLiteral("tick_cross_missing")) + " cross");

        preview->display_percentage(QStringLiteral("75.00%"));
        // The percentage stands 5 beyond the right edge of the 80-pixel picture and 5 above its
        // top.
        QCOMPARE(preview->percentage_text->pos(), QPointF(85, -5));
        QCOMPARE(preview->percentage_text->text(), QStringLiteral("75.00%"));
        preview->display_score(200, -100, 100, 6666, ps_score_below);
        QVERIFY(preview->score_badge->isVisible());
        QCOMPARE(preview->score_badge->pos(), QPointF(0, 40 + 14));
        // The badge shows the third argument, 100 hundredths, as 1.00. The 200 and -100 before it
        // do not appear in this text.
        QCOMPARE(preview->score_badge->score_text->text(), preview->text(QStringLiteral("score")) + " 1.00");
        preview->hide_result_marks();
        QVERIFY(!preview->tick_cross_item->isVisible());
        QVERIFY(!preview->score_badge->isVisible() && !preview->percentage_text->isVisible());

        auto* edit = static_cast<zv_graphics_button_item*>(edit_of(object));
        edit->show_tick_cross(QStringLiteral("tick"));
        edit->display_percentage(QStringLiteral("1%"));
        edit->display_score(1, 0, 1, 10000, ps_score_right);
        // On the edit view the three calls create nothing at all, so the pointers themselves are
        // still null.
        QVERIFY(!edit->tick_cross_item && !edit->percentage_text && !edit->score_badge);
    }
};

// Supplies main() with an application object, which the widgets need. The moc output is included
// below it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(test_picture_items)
#include "test_picture_items.moc"
