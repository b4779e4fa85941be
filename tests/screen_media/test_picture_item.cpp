// The picture item: its three size modes, the choice of a picture file through the dialog seam (size
// limits, fitting into 600 x 400, bad files), pictures that do not load from the data, sizes set as
// numbers, moving and sizing with the mouse, and the drawing that publishing sends.
#include "zv_graphics_picture_item.h"
#include "zv_media_fixture.h"
#include "zv_number_display.h"
#include "zv_scene_mouse.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The mode goes into the style tag and the bytes into the image tag as base64, so broken bytes can
// be stored as easily as a real picture. The picture's corner is at (100, 100), and the mouse
// tests compute their points from that.
QString picture_data(const QByteArray& image, int mode, int width = 100, int height = 100)
{
    return QStringLiteral("<otype>3</otype><style>%1</style><position><left>100</left><top>100</top>"
                          "<width>%2</width><height>%3</height></position><image>%4</image>")
        .arg(mode)
        .arg(width)
        .arg(height)
        .arg(QString::fromLatin1(image.toBase64()));
}

// qobject_cast needs a QObject, so the item is first cast across to that side. The result is null
// when the object has no such item or its class is another one.
zv_graphics_picture_item* picture_of(zv_object* object, bool edit = true)
{
    return qobject_cast<zv_graphics_picture_item*>(edit ? dynamic_cast<QObject*>(object->edit_item())
                                                        : dynamic_cast<QObject*>(object->preview_item()));
}

// A PNG header naming a picture far too large to hold, with a real checksum and no picture data.
QByteArray huge_png_header()
{
    auto crc = [](const QByteArray& bytes) {
        quint32 value = 0xffffffffu;
        // The cast to quint8 keeps bytes above 127 from being sign-extended. The size 60000
        // contains the byte 0xEA, which would otherwise enter as 0xFFFFFFEA where char is signed,
        // and spoil the checksum.
        for (char c : bytes) {
            value ^= static_cast<quint8>(c);
            // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
            // polynomial is applied exactly when the bit shifted out was 1.
            for (int bit = 0; bit < 8; ++bit)
                value = (value >> 1) ^ (0xedb88320u & (0u - (value & 1u)));
        }
        return ~value;
    };
    // PNG stores numbers with the highest byte first: 60000 becomes 00 00 EA 60.
    auto be32 = [](quint32 v) {
        QByteArray out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
        return out;
    };
    // The type word is part of this array because the checksum covers it together with the data.
    // The length written in front does not count it: 4 + 4 + 5 = 13.
    QByteArray header("IHDR");
    // 60000 x 60000 is 3.6 thousand million pixels, over 14 GB at 4 bytes each, named by a file of
    // 33 bytes. A limit on the file's size cannot catch it.
    header += be32(60000) + be32(60000);
    header += QByteArray::fromHex("0802000000");
    return QByteArray::fromHex("89504e470d0a1a0a") + be32(13) + header + be32(crc(header));
}

} // namespace

class test_picture_item : public QObject
{
    Q_OBJECT

    zv_test_screen* screen = nullptr;
    // The folder lives as long as the test object. Rows of one test write to the same file name
    // and replace each other's picture.
    QTemporaryDir folder;

private slots:
    void initTestCase()
    {
        qRegisterMetaType<e_zvob_type>("e_zvob_type");
        QVERIFY(zv_enter_program_folder());
        QVERIFY(folder.isValid());
        // The path is relative, so the program folder must be the working directory by now.
        // Without this check a missing file would give a null pixmap of size 0 x 0, and later
        // comparisons with the placeholder's size would mean nothing.
        QVERIFY(!QPixmap(QStringLiteral("../Resources/resources/empty_picture.png")).isNull());
    }
    // Runs before each data row too, so no row sees objects or recorded changes of another.
    void init()
    {
        screen = new zv_test_screen;
        screen->settings = zv_media_settings();
    }
    void cleanup() { delete screen; }

    void fits_new_pictures_into_600_by_400_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("1200x800") << QSize(1200, 800) << QSize(600, 400);
        QTest::newRow("1000x300") << QSize(1000, 300) << QSize(600, 180);
        // The other side is cut off, not rounded: 100 * 600 / 601 is 99.8 and gives 99.
        QTest::newRow("601x100") << QSize(601, 100) << QSize(600, 99);
        // Here the height is the limit: 600 * 400 / 401 is 598.5 and gives 598.
        QTest::newRow("600x401") << QSize(600, 401) << QSize(598, 400);
        // The width would come to 400 / 539, which is 0.7 and cuts to 0, so a side is held at 1
        // pixel at least.
        QTest::newRow("1x539 keeps a pixel") << QSize(1, 539) << QSize(1, 400);
        QTest::newRow("600x400 fits") << QSize(600, 400) << QSize(600, 400);
    }
    void fits_new_pictures_into_600_by_400()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, shown);
        QCOMPARE(zv_graphics_picture_item::fitted_size(picture), shown);
    }

    void chooses_a_picture_file_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("start_mode");
        // An empty warning means that the file is taken. For refused files the test returns before
        // it reads the last two columns.
        QTest::addColumn<QString>("warning");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("size");
        // Zero bytes after the end of a PNG do not stop it from loading, so the file can be
        // brought to exactly 500000 bytes, the largest size taken. One more byte makes the refused
        // file.
        QByteArray padded = zv_png_bytes(300, 200);
        padded.append(QByteArray(500000 - padded.size(), '\0'));
        QByteArray too_big = padded + QByteArray(1, '\0');
        const QByteArray whole = zv_png_bytes(300, 200);
        // A picture that has to be shrunk ends in mode 1, while one that fits goes to mode 0 at
        // its own size, whatever mode was set before.
        QTest::newRow("1200x800 in mode 0 ends resized")
            << zv_png_bytes(1200, 800) << 0 << QString() << 1 << QSize(600, 400);
        QTest::newRow("600x400 in mode 2 ends original")
            << zv_png_bytes(600, 400) << 2 << QString() << 0 << QSize(600, 400);
        QTest::newRow("500000 bytes taken") << padded << 0 << QString() << 0 << QSize(300, 200);
        QTest::newRow("500001 bytes refused")
            << too_big << 0 << QStringLiteral("ob_graphic_picture.file_too_large") << 0 << QSize();
        QTest::newRow("no picture") << QByteArray("just some words") << 0
                                    << QStringLiteral("ob_graphic_picture.cannot_open_image") << 0 << QSize();
        QTest::newRow("header of a huge picture")
            << huge_png_header() << 0 << QStringLiteral("ob_graphic_picture.cannot_open_image") << 0
            << QSize();
        // The signature and header are whole but the picture data breaks off, so looking at the
        // header alone would not be enough to refuse it.
        QTest::newRow("truncated") << whole.left(whole.size() / 3) << 0
                                   << QStringLiteral("ob_graphic_picture.cannot_open_image") << 0 << QSize();
    }
    void chooses_a_picture_file()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, start_mode);
        QFETCH(QString, warning);
        QFETCH(int, mode);
        QFETCH(QSize, size);
        // The first picture has a size that no accepted row ends with, so a refused file that
        // changed the item after all would show.
        const QByteArray first = zv_png_bytes(80, 60, Qt::blue);
        zv_object* object = screen->add("zv_object-p", picture_data(first, start_mode, 80, 60));
        const QString before = object->m_working_data.m_text;
        const QString path = folder.filePath(QStringLiteral("chosen.png"));
        QVERIFY(zv_write_file(path, bytes));
        // The recorder has to be installed before the button is pressed, so that the file dialog
        // and the warning are answered and noted instead of waiting for a user.
        zv_modal_recorder dialogs;
        dialogs.install();
        dialogs.choose_file(path);
        QSignalSpy folders(object, &zv_object::set_last_import_directory);
        // Clearing here leaves just the changes that the button press causes.
        screen->changes.clear();
        object->image_button_pressed();

        QCOMPARE(dialogs.requests.first().kind, modal_open_file);
        QCOMPARE(dialogs.requests.first().title, QStringLiteral("Choose a picture file"));
        QCOMPARE(dialogs.requests.first().folder, QStringLiteral("/elsewhere"));
        // This stands before the branch for warnings: the folder is reported once even when the
        // file is then refused.
        QCOMPARE(folders.count(), 1);
        zv_graphics_picture_item* item = picture_of(object);
        // The busy mark must be down again on both paths, the refused one included.
        QVERIFY(!item->m_busy);
        if (!warning.isEmpty()) {
            QCOMPARE(dialogs.requests.size(), 2);
            QCOMPARE(dialogs.requests.at(1).kind, modal_warning);
            // The expected text is looked up in the same settings by its key, so the test does not
            // depend on the wording.
            QCOMPARE(dialogs.requests.at(1).text, screen->settings.isEmpty()
                                                      ? QString()
                                                      : zv_string(screen->settings).get_string(warning));
            QVERIFY(screen->changes.isEmpty());
            QCOMPARE(object->m_working_data.m_text, before);
            QCOMPARE(QSize(item->width(), item->height()), QSize(80, 60));
            return;
        }
        QCOMPARE(dialogs.requests.size(), 1);
        // The file's own bytes are stored, then the mode when it changed, then the size.
        QCOMPARE(screen->changes.first().tag, QStringLiteral("zv_object-p.image"));
        // The comparison is with the whole file, so in the padded row the zero bytes at the end
        // must be stored too; a picture encoded anew would fail here.
        QCOMPARE(screen->changes.first().data, QString::fromLatin1(bytes.toBase64()));
        QCOMPARE(screen->changes.first().undo_data, QString::fromLatin1(first.toBase64()));
        QCOMPARE(object->m_working_data.get_int("style"), mode);
        // A style change is expected exactly when the mode differs from the starting one. The size
        // is tested first because at(1) on a shorter list is out of range.
        QCOMPARE(screen->changes.size() > 1 &&
                     screen->changes.at(1).tag == QLatin1String("zv_object-p.style"),
                 mode != start_mode);
        QCOMPARE(item->m_size_mode, mode);
        QCOMPARE(QSize(item->width(), item->height()), size);
        QCOMPARE(item->pixmap().size(), size);
        QCOMPARE(QSize(int(object->m_working_data.get_int("position.width")),
                       int(object->m_working_data.get_int("position.height"))),
                 size);
        zv_graphics_picture_item* preview = picture_of(object, false);
        QCOMPARE(preview->m_size_mode, mode);
        QCOMPARE(QSize(preview->width(), preview->height()), size);
        // In mode 0 the picture keeps its own size, so the number display is fixed; in the other
        // modes it takes input.
        QCOMPARE(item->m_width_display->m_fixed, mode == 0);
    }

    void shows_the_empty_picture_for_data_that_does_not_load_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no picture") << QByteArray("garbage that is no picture");
        QTest::newRow("huge header") << huge_png_header();
    }
    void shows_the_empty_picture_for_data_that_does_not_load()
    {
        QFETCH(QByteArray, image);
        // The data asks for mode 2 at 300 x 200. The checks below show that neither is used while
        // the placeholder stands in.
        zv_object* object = screen->add("zv_object-p", picture_data(image, 2, 300, 200));
        const QSize placeholder = QPixmap(QStringLiteral("../Resources/resources/empty_picture.png")).size();
        // Both scenes have an item of their own, and each must fall back in the same way.
        for (bool edit : {true, false}) {
            zv_graphics_picture_item* item = picture_of(object, edit);
            QCOMPARE(item->m_size_mode, 0);
            QCOMPARE(QSize(item->width(), item->height()), placeholder);
        }
        // The stored mode stays until the author chooses one.
        QCOMPARE(object->m_working_data.get_int("style"), 2);
        QVERIFY(screen->changes.isEmpty());
        // A picture that comes with applied data shows again; the choice still works afterwards.
        object->update_data(QStringLiteral("image"), QString::fromLatin1(zv_png_bytes(40, 30).toBase64()),
                            true);
        // The picture shows at its own 40 x 30, not at the 300 x 200 from the data.
        QCOMPARE(picture_of(object)->pixmap().size(), QSize(40, 30));
        object->update_data(QStringLiteral("image"), QString(), false);
        QCOMPARE(picture_of(object)->pixmap().size(), placeholder);
        const QString path = folder.filePath(QStringLiteral("again.png"));
        QVERIFY(zv_write_file(path, zv_png_bytes(50, 20)));
        zv_modal_recorder dialogs;
        dialogs.install();
        dialogs.choose_file(path);
        object->image_button_pressed();
        QCOMPARE(picture_of(object)->pixmap().size(), QSize(50, 20));
    }

    void size_menu_applies_and_records_the_mode()
    {
        zv_object* object = screen->add("zv_object-p", picture_data(zv_png_bytes(200, 100), 0));
        zv_graphics_picture_item* item = picture_of(object);
        // The data says 100 x 100, but in mode 0 the size comes from the picture itself.
        QCOMPARE(QSize(item->width(), item->height()), QSize(200, 100));
        QVERIFY(item->m_height_display->m_fixed);
        // In mode 0 a width set as a number is ignored and records nothing.
        object->set_common_value(common_width, 300);
        QVERIFY(screen->changes.isEmpty());
        // The menu's index is the mode number. A change line reads tag, new value, tag, old value,
        // the second pair being what undo puts back.
        item->m_size_menu->setCurrentIndex(2);
        QCOMPARE(screen->change_lines().first(), QStringLiteral("zv_object-p.style|2|zv_object-p.style|0"));
        QVERIFY(!item->m_height_display->m_fixed);
        // Stretched: a height set alone stretches the picture.
        screen->changes.clear();
        object->set_common_value(common_height, 50);
        QCOMPARE(
            screen->change_lines(),
            QStringList{QStringLiteral("zv_object-p.position.height|50|zv_object-p.position.height|100")});
        // The change is recorded when the value is set, while the picture reaches its size through
        // an animation. Jumping to the animation's end gives the final size without waiting.
        object->m_animation->setCurrentTime(object->m_animation->totalDuration());
        QCOMPARE(item->pixmap().size(), QSize(200, 50));
    }

    void resized_picture_derives_the_other_side()
    {
        zv_object* object = screen->add("zv_object-p", picture_data(zv_png_bytes(600, 400), 1, 600, 400));
        object->set_common_value(common_width, 300);
        // Mode 1 keeps the proportions: a width of 300 gives a height of 400 * 300 / 600 = 200.
        // Both sides are recorded, the height first, each with its old value for undo.
        QCOMPARE(
            screen->change_lines(),
            (QStringList{QStringLiteral("zv_object-p.position.height|200|zv_object-p.position.height|400"),
                         QStringLiteral("zv_object-p.position.width|300|zv_object-p.position.width|600")}));
        object->m_animation->setCurrentTime(object->m_animation->totalDuration());
        QCOMPARE(picture_of(object)->pixmap().size(), QSize(300, 200));
        // The preview has to follow the edit item to the same size.
        QCOMPARE(picture_of(object, false)->pixmap().size(), QSize(300, 200));
    }

    void moves_and_sizes_with_the_mouse()
    {
        // The last argument is the grid step, 20 here. The picture covers 100 to 150 in both
        // directions, so the drag starts at its middle, away from the edges.
        zv_object* moved = screen->add("zv_object-m", picture_data(zv_png_bytes(50, 50), 0), false, 20);
        // Moved to left 400 so that the two pictures do not overlap; it covers 400 to 600 by 100
        // to 200.
        zv_object* sized = screen->add("zv_object-s", picture_data(zv_png_bytes(200, 100), 1, 200, 100)
                                                          .replace("<left>100</left>", "<left>400</left>"));
        QGraphicsView view(&screen->edit_scene);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(820, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // A move snaps to the grid: (109, 110) ends at (100, 120), recorded once.
        zv_drag(view, QPointF(125, 125), QPointF(134, 135));
        QCOMPARE(picture_of(moved)->pos(), QPointF(100, 120));
        QCOMPARE(screen->changes.size(), 1);
        QCOMPARE(screen->changes.first().tag, QStringLiteral("zv_object-m.position"));
        QCOMPARE(moved->m_working_data.get_int("position.top"), 120);

        // A corner drag of a resized picture keeps its proportions.
        screen->changes.clear();
        // The grip is 2 pixels inside the lower right corner. The pointer's way of 99 by 49 alone
        // would give 299 x 149, which is not 2 : 1; the result of 294 x 147 is, and the left edge
        // stays at 400.
        zv_drag(view, QPointF(598, 198), QPointF(697, 247));
        zv_graphics_picture_item* item = picture_of(sized);
        QCOMPARE(QSize(item->width(), item->height()), QSize(294, 147));
        QCOMPARE(sized->m_working_data.get_int("position.width"), 294);
        QCOMPARE(sized->m_working_data.get_int("position.height"), 147);
        QCOMPARE(sized->m_working_data.get_int("position.left"), 400);
    }

    void resize_zones_follow_the_size_mode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QPointF>("point");
        // Zone 0 means no sizing, 1 the right edge, 2 the bottom edge and 3 the corner.
        QTest::addColumn<int>("zone");
        // The picture covers 100 to 300 by 100 to 200, so this point is 3 pixels inside its
        // corner. The same point gives a zone in mode 1 but none in mode 0, where the size is the
        // picture's own.
        QTest::newRow("original corner") << 0 << QPointF(297, 197) << 0;
        QTest::newRow("resized corner") << 1 << QPointF(297, 197) << 3;
        // In mode 1 an edge gives no zone, since pulling one side alone would break the
        // proportions that this mode keeps.
        QTest::newRow("resized edge") << 1 << QPointF(297, 150) << 0;
        QTest::newRow("stretched right edge") << 2 << QPointF(297, 150) << 1;
        QTest::newRow("stretched bottom edge") << 2 << QPointF(200, 197) << 2;
        QTest::newRow("stretched inside") << 2 << QPointF(200, 150) << 0;
    }
    void resize_zones_follow_the_size_mode()
    {
        QFETCH(int, mode);
        QFETCH(QPointF, point);
        QFETCH(int, zone);
        zv_object* object = screen->add("zv_object-p", picture_data(zv_png_bytes(200, 100), mode, 200, 100));
        QGraphicsView view(&screen->edit_scene);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(820, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The first move brings the pointer onto the picture, so the second one is a move within
        // it and sets the zone for the tested point.
        zv_send_mouse(view, QEvent::MouseMove, QPointF(150, 150), Qt::NoButton);
        zv_send_mouse(view, QEvent::MouseMove, point, Qt::NoButton);
        QCOMPARE(picture_of(object)->m_hover_zone, zone);
    }

    void arrow_keys_move_and_size_the_selection()
    {
        zv_object* resized =
            screen->add("zv_object-r", picture_data(zv_png_bytes(200, 100), 1, 200, 100), false, 25);
        zv_object* original = screen->add("zv_object-o", picture_data(zv_png_bytes(40, 40), 0), false, 25);
        resized->edit_item()->set_selected(true, true);
        original->edit_item()->set_selected(true, false);
        // The key goes to one picture only; the other has to follow because it is selected too.
        auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
            QKeyEvent event(QEvent::KeyPress, key, modifiers);
            screen->edit_scene.sendEvent(picture_of(resized), &event);
        };
        // Shift with an arrow sizes by one grid step, here 25: the height goes from 100 to 125.
        // The picture in mode 0 has a fixed size and stays at 40 while still selected.
        press(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(picture_of(resized)->height(), 125);
        QCOMPARE(picture_of(original)->height(), 40);
        press(Qt::Key_Right, Qt::NoModifier);
        QCOMPARE(picture_of(resized)->pos(), QPointF(125, 100));
        QCOMPARE(picture_of(original)->pos(), QPointF(125, 100));
        // Recorded once the keys stop; a locked picture takes no keys.
        QVERIFY(screen->changes.isEmpty());
        // Called directly, so the test need not wait for the pause that follows the last key.
        // Until then the items have moved but the data still holds the old values.
        resized->register_key_action();
        QCOMPARE(resized->m_working_data.get_int("position.left"), 125);
        QCOMPARE(resized->m_working_data.get_int("position.height"), 125);
        picture_of(resized)->m_lock_box->setCheckState(Qt::Checked);
        screen->changes.clear();
        // Without the lock this key would move the picture on to 150.
        press(Qt::Key_Right, Qt::NoModifier);
        QCOMPARE(picture_of(resized)->pos(), QPointF(125, 100));
    }

    void publishes_resized_pictures_as_png()
    {
        const QString id = QStringLiteral("zv_object-12345678-9abc-def0-1234-56789abcdef0");
        // The key is zv followed by the 32 hex digits of the id, with the word object and the
        // dashes left out.
        const QString key = QStringLiteral("zv123456789abcdef0123456789abcdef0");
        QCOMPARE(zv_object::published_key(id), key);
        zv_object* resized = screen->add(id, picture_data(zv_png_bytes(400, 200), 1, 200, 100));
        const QString fragment = resized->get_picture_image();
        const zv_string tags(fragment);
        QVERIFY(fragment.startsWith(QLatin1Char('<') + key + QStringLiteral("_pic_image>")));
        QImage image;
        QVERIFY(image.loadFromData(QByteArray::fromBase64(tags.get_string(key + "_pic_image").toLatin1()),
                                   "PNG"));
        // The size sent is the one shown, 200 x 100, not the 400 x 200 of the stored picture.
        QCOMPARE(image.size(), QSize(200, 100));
        // Drawn from the preview scene: the picture's red inside.
        QCOMPARE(QColor(image.pixel(100, 50)), QColor(200, 40, 40));

        zv_object* original = screen->add("zv_object-o", picture_data(zv_png_bytes(40, 40), 0));
        // A picture in mode 0 is not drawn anew, so there is no fragment for it.
        QCOMPARE(original->get_picture_image(), QString());
        // The calls must also cope with an object that is no picture and answer with an empty
        // string.
        zv_object* shape = screen->add("zv_object-s", "<otype>2</otype>");
        QCOMPARE(shape->get_picture_image(), QString());
        QCOMPARE(shape->get_drag_image(), QString());
    }

    void read_only_picture_offers_nothing()
    {
        // The third argument makes the object read-only.
        zv_object* object = screen->add("zv_object-p", picture_data(zv_png_bytes(60, 60), 1), true);
        zv_graphics_picture_item* item = picture_of(object);
        QVERIFY(!item->m_size_menu->isEnabled());
        // A disabled combo box still takes an index set from code and signals it, so this shows
        // that the item itself refuses the change and does not rely on the menu being greyed out.
        item->m_size_menu->setCurrentIndex(2);
        QVERIFY(screen->changes.isEmpty());
    }
};

QTEST_MAIN(test_picture_item)
#include "test_picture_item.moc"
