// Pictures in their three size modes and a text being edited in place, shown in a real window and
// grabbed to PNG (screen_media_grabs/ in the build tree) to be looked at; the test checks what matters.
#include "../common/zv_test_grab.h"
#include "zv_graphics_picture_item.h"
#include "zv_graphics_text_item.h"
#include "zv_media_fixture.h"
#include "zv_text_edit.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QPainter>
#include <QtTest>

namespace {

// A picture with a frame and a cross, so that stretching and scaling show in the grab.
QByteArray marked_png(int width, int height)
{
    // An opaque format and a lossless file keep the fill colour exact, so the test can compare
    // grabbed pixels with it by equality.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(250, 220, 90));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(30, 60, 160), 4));
    painter.drawRect(2, 2, width - 4, height - 4);
    painter.drawLine(0, 0, width, height);
    painter.drawLine(width, 0, 0, height);
    // Painting has to be finished before the image is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString picture(int left, int mode)
{
    // The picture is twice as wide as high while its box is square, so each mode gives a different
    // size. The image text goes in last, and base64 holds no percent signs that could be mistaken
    // for place markers.
    return QStringLiteral("<otype>3</otype><style>%1</style><position><left>%2</left><top>60</top>"
                          "<width>200</width><height>200</height></position><image>%3</image>")
        .arg(mode)
        .arg(left)
        .arg(QString::fromLatin1(marked_png(160, 80).toBase64()));
}

QString grab_folder()
{
    const QString folder = QStringLiteral(ZV_BINARY_DIR "/tests/screen_media_grabs");
    QDir().mkpath(folder);
    return folder;
}

} // namespace

// Each test builds a screen, shows its edit scene in a view and saves what the viewport draws,
// then checks sizes, visible controls and some pixels or text. The grab is saved before those
// checks, so there is a picture to look at even when one of them fails.
class test_media_grab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(zv_enter_program_folder()); }

    void grabs_the_three_picture_modes()
    {
        zv_test_screen screen;
        screen.settings = zv_media_settings(QStringLiteral("<shading_opacity>0.8</shading_opacity>"));
        // With lefts of 40, 300 and 560 and boxes 200 wide, the three pictures stand 60 apart and
        // end at 760, inside the 820 wide view.
        zv_object* original = screen.add("zv_object-o", picture(40, 0));
        zv_object* resized = screen.add("zv_object-r", picture(300, 1));
        zv_object* stretched = screen.add("zv_object-s", picture(560, 2));
        QGraphicsView view(&screen.edit_scene);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(820, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        stretched->edit_item()->set_selected(true, true);
        // The selection brings up controls, which have to be laid out before the grab to appear in
        // it.
        zv_test_lay_out();
        // The viewport is grabbed rather than the whole view, because the points checked below are
        // mapped from the scene to viewport coordinates.
        const QImage image = view.viewport()->grab().toImage();
        QVERIFY(image.save(grab_folder() + QStringLiteral("/picture_modes.png")));

        auto item = [](zv_object* object) {
            // The edit item is reached through an interface, so it is first cast across to
            // QObject, which the second cast needs.
            return qobject_cast<zv_graphics_picture_item*>(dynamic_cast<QObject*>(object->edit_item()));
        };
        // The 160 by 80 picture keeps its size in the first mode. In the second it grows by 200 /
        // 160 = 1.25 to 200 by 100, keeping its shape, and in the third it fills the whole box.
        QCOMPARE(item(original)->pixmap().size(), QSize(160, 80));
        QCOMPARE(item(resized)->pixmap().size(), QSize(200, 100));
        QCOMPARE(item(stretched)->pixmap().size(), QSize(200, 200));
        // The yellow of each picture where it stands, and the stretched one reaching down to its size.
        const QColor yellow(250, 220, 90);
        // Each point lies on the middle column of its picture, clear of the frame and of the
        // centre where the lines cross. The last is 180 below the top, which only a picture
        // stretched to the full height reaches.
        for (const QPointF& inside : {QPointF(120, 75), QPointF(400, 80), QPointF(660, 240)})
            QCOMPARE(QColor(image.pixel(view.mapFromScene(inside))), yellow);
        // This point is inside the first picture's box but 140 below its top, while the unscaled
        // picture is only 80 high.
        QVERIFY(QColor(image.pixel(view.mapFromScene(QPointF(120, 200)))) != yellow);
        QVERIFY(item(stretched)->m_size_holder->isVisible());
    }

    void grabs_a_text_being_edited_in_place()
    {
        zv_test_screen screen;
        screen.style_settings = zv_test_style_settings();
        screen.settings = zv_media_settings(QStringLiteral("<shading_opacity>0.8</shading_opacity>"));
        zv_object* text =
            screen.add("zv_object-t",
                       "<otype>1</otype><position><left>80</left><top>80</top><width>260</width></position>"
                       "<zvml>0<zvs>0,1<zvs>Edited in place, with <zvf>bold words<zvb>1<zvs>0<zvs>and a "
                       "point</zvml>");
        QGraphicsView view(&screen.edit_scene);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(820, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        zv_graphics_text_item* item = text->edit_text_item();
        item->set_selected(true, true);
        text->edit_button_pressed();
        // The editor is expected only once editing has begun, and the lines below use it without
        // asking again.
        QVERIFY(item->m_editor);
        // Moves the cursor behind the last word, so that the typed text follows it and gives the
        // ending checked below.
        item->m_editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(item->m_editor, QStringLiteral(" typed"));
        zv_test_lay_out();
        const QImage image = view.viewport()->grab().toImage();
        QVERIFY(image.save(grab_folder() + QStringLiteral("/text_edited_in_place.png")));
        QVERIFY(item->m_editor_proxy && item->m_editor_proxy->isVisible());
        QVERIFY(item->m_paragraph_holder->isVisible());
        QVERIFY(item->m_editor->toPlainText().endsWith(QStringLiteral("point typed")));
        text->end_editing(true);
        // The typed words are looked for in the editor while it is open, and in the object's
        // stored data only after editing has ended.
        QVERIFY(text->m_working_data.get_string("zvml").contains(QStringLiteral("point typed")));
    }
};

QTEST_MAIN(test_media_grab)
#include "test_media_grab.moc"
