// The start button item: its three pictures from a style folder fixture, the over and down states of the
// preview, what a missing or unreadable picture leaves and logs, restyling, and its stacking.
#include "../common/zv_test_home.h"
#include "../screen_object/zv_test_screen.h"
#include "zv_answer_item_texts.h"
#include "zv_answer_items.h"
#include "zv_graphics_start_button_item.h"
#include "zv_number_display.h"

#include <QDir>
#include <QFile>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// QVERIFY here returns from this helper alone: a failed save marks the test as failed, but the
// calling test goes on. One plain colour fills the whole picture, so any pixel tells which file
// was loaded.
void write_picture(const QString& path, const QColor& colour, int width = 60)
{
    QImage picture(width, 24, QImage::Format_ARGB32);
    picture.fill(colour);
    QVERIFY(picture.save(path, "PNG"));
}

} // namespace

// Every test writes pictures into a folder of its own under styles, adds a button to the screen,
// and then looks at the object's two items, one in the edit scene and one in the preview scene.
// The screen and the temporary folder are made anew in init, so neither pictures nor objects carry
// over.
class test_start_button_item : public QObject
{
    Q_OBJECT

    zv_test_screen* screen = nullptr;
    QTemporaryDir* styles = nullptr;

    // The id takes the current number of objects, so the first button is sb0 and further ones
    // differ. The pictures are asked for by update_style, so a test must write its files before it
    // calls this.
    zv_object* add_button(const QString& folder)
    {
        zv_object* object = screen->add(
            QStringLiteral("zv_object-sb%1").arg(screen->objects.size()),
            QStringLiteral("<otype>11</otype><position><left>100</left><top>200</top></position>"));
        object->update_style(folder, screen->style_settings);
        return object;
    }
    // The cast gives null when the object's item is of another class. The first test checks both
    // items for that before it uses them.
    static zv_graphics_start_button_item* edit_of(zv_object* object)
    {
        return dynamic_cast<zv_graphics_start_button_item*>(object->edit_item());
    }
    static zv_graphics_start_button_item* preview_of(zv_object* object)
    {
        return dynamic_cast<zv_graphics_start_button_item*>(object->preview_item());
    }
    // The path ends in a slash because the tests put file names straight behind it.
    QString folder(const QString& name) const
    {
        const QString path = styles->path() + QLatin1Char('/') + name + QLatin1Char('/');
        QDir().mkpath(path);
        return path;
    }
    // The environment variable is read at each call, so the path follows its current value. A log
    // that can't be opened reads as empty, and a search in it then fails.
    static QString editor_log()
    {
        QFile log(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Zovira/logs/editor.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

private slots:
    // Runs once, before the first init, so the kinds are registered before any test adds an
    // object.
    void initTestCase()
    {
        qRegisterMetaType<e_zvob_type>("e_zvob_type");
        zv_answer_items::register_kinds();
    }
    void init()
    {
        styles = new QTemporaryDir;
        screen = new zv_test_screen;
        screen->settings = zv_answer_item_texts();
        // File name and suffix frame the picture's digit: start, 0 and .png make start0.png. Digit
        // 0 is the normal picture, 1 the over picture and 2 the down picture.
        screen->style_settings = QStringLiteral("<start_button><file_name>start</file_name><suffix>.png</"
                                                "suffix></start_button>");
    }
    // Runs after every test and every data row, also after a failed one. Deleting the
    // QTemporaryDir removes the folder with its pictures from the disk.
    void cleanup()
    {
        delete screen;
        delete styles;
    }

    void shows_the_three_states_in_the_preview()
    {
        const QString base = folder("full");
        write_picture(base + "start0.png", Qt::green);
        write_picture(base + "start1.png", Qt::yellow);
        write_picture(base + "start2.png", Qt::red);
        zv_object* object = add_button(base);
        zv_graphics_start_button_item* preview = preview_of(object);
        zv_graphics_start_button_item* edit = edit_of(object);
        QVERIFY(preview && edit);
        QCOMPARE(preview->pixmap().toImage().pixelColor(5, 5), QColor(Qt::green));
        QCOMPARE(edit->pixmap().toImage().pixelColor(5, 5), QColor(Qt::green));
        QCOMPARE(preview->zValue(), 40.0);

        // The events go straight to the item through its scene, so the test needs no view and no
        // real pointer. No release follows the press: leaving alone must hide the over and the
        // down picture.
        QGraphicsSceneHoverEvent enter(QEvent::GraphicsSceneHoverEnter);
        screen->preview_scene.sendEvent(preview, &enter);
        QVERIFY(preview->m_over_image->isVisible());
        QCOMPARE(preview->m_over_image->pixmap().toImage().pixelColor(5, 5), QColor(Qt::yellow));
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButton(Qt::LeftButton);
        screen->preview_scene.sendEvent(preview, &press);
        QVERIFY(preview->m_down_image->isVisible());
        QGraphicsSceneHoverEvent leave(QEvent::GraphicsSceneHoverLeave);
        screen->preview_scene.sendEvent(preview, &leave);
        QVERIFY(!preview->m_over_image->isVisible());
        QVERIFY(!preview->m_down_image->isVisible());

        // The edit view keeps its normal picture whatever the pointer does.
        screen->edit_scene.sendEvent(edit, &enter);
        QVERIFY(!edit->m_over_image->isVisible());
        edit->set_selected(true, true);
        QCOMPARE(edit->zValue(), 250.0);
        // 32 to the left, 20 above, 6 to the right and below the picture's bounds.
        const QRectF bounds = edit->boundingRect();
        // With bounds of 60 by 24 at the origin this gives a rectangle at (-32, -20) of 98 by 50,
        // since the margins of both sides add to the size.
        QCOMPARE(edit->m_shading->rect(), bounds.adjusted(-32, -20, 6, 6));
        edit->set_selected(false, false);
        QCOMPARE(edit->zValue(), 40.0);
    }

    void missing_pictures_end_the_loading_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("logged");
        // Loading stops at the first digit that is missing. Here start1.png ends it, so start2.png
        // isn't looked for. The folder takes the place of %1 when the test compares.
        QTest::newRow("only the normal picture")
            << QStringList{"0"} << "Could not find over button image: %1start1.png";
        QTest::newRow("no down picture")
            << QStringList{"0", "1"} << "Could not find over button image: %1start2.png";
        QTest::newRow("no picture") << QStringList{}
                                    << "Could not find main button image. Filename: %1start0.png";
    }
    void missing_pictures_end_the_loading()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, logged);
        zv_test_home home;
        QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME") + "/Zovira/logs");
        QFile log(qEnvironmentVariable("XDG_DATA_HOME") + "/Zovira/logs/editor.log");
        // Opening for writing creates or empties the log, so a text found later stems from this
        // row. The folder has to be made first, as QFile doesn't create folders.
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.close();
        const QString base = folder("part");
        for (const QString& digit : present)
            write_picture(base + "start" + digit + ".png", Qt::blue);
        zv_object* object = add_button(base);
        QVERIFY(editor_log().contains(logged.arg(base)));
        QCOMPARE(preview_of(object)->pixmap().isNull(), present.isEmpty());
        QVERIFY(preview_of(object)->m_down_image->pixmap().isNull());
    }

    void a_new_style_keeps_the_old_over_picture_it_lacks()
    {
        const QString first = folder("first");
        write_picture(first + "start0.png", Qt::green);
        write_picture(first + "start1.png", Qt::yellow);
        write_picture(first + "start2.png", Qt::red);
        const QString second = folder("second");
        write_picture(second + "start0.png", Qt::blue, 80);
        zv_object* object = add_button(first);
        // The second folder has a start0.png alone. Loading therefore ends after the normal
        // picture turns blue, and the yellow over picture of the first style must still be there.
        object->update_style(second, screen->style_settings);
        zv_graphics_start_button_item* preview = preview_of(object);
        QCOMPARE(preview->pixmap().toImage().pixelColor(5, 5), QColor(Qt::blue));
        QCOMPARE(preview->m_over_image->pixmap().toImage().pixelColor(5, 5), QColor(Qt::yellow));
    }

    void a_doubled_marker_is_replaced_twice()
    {
        // The marker inside the file name is replaced by the digit, and the digit also follows the
        // name as usual: b__which__/s becomes b0/s0.png, b1/s1.png and b2/s2.png.
        screen->style_settings =
            QStringLiteral("<start_button><file_name>b__which__/s</file_name><suffix>.png</"
                           "suffix></start_button>");
        const QString base = folder("twice");
        for (const char* digit : {"0", "1", "2"}) {
            QDir().mkpath(base + "b" + digit);
            write_picture(base + "b" + digit + "/s" + digit + ".png", Qt::green);
        }
        zv_object* object = add_button(base);
        // The down picture is the last of the three to load, and a missing one ends the loading,
        // so having it shows that all three paths were built rightly.
        QVERIFY(!preview_of(object)->m_down_image->pixmap().isNull());
    }

    void moves_only_its_position()
    {
        const QString base = folder("moves");
        write_picture(base + "start0.png", Qt::green);
        zv_object* object = add_button(base);
        zv_graphics_start_button_item* edit = edit_of(object);
        // A width must leave the button where it is, while common_left_change is a step and not a
        // place: 100 and 5 give 105, which the display of the left edge must show too.
        edit->set_common_value(common_width, 100, true);
        QCOMPARE(edit->pos(), QPointF(100, 200));
        edit->set_common_value(common_left_change, 5, true);
        QCOMPARE(edit->pos(), QPointF(105, 200));
        QCOMPARE(edit->m_left_display->value(), 105);
    }
};

// The items hold pixmaps, which need a GUI application object. QTEST_MAIN makes it before the
// slots run.
QTEST_MAIN(test_start_button_item)
#include "test_start_button_item.moc"
