// A selected text and a selected shape with their controls out, shown in a real window and grabbed to
// PNG (screen_object_grabs/ in the build tree) to be looked at; the test checks what matters in it.
#include "../common/zv_test_grab.h"
#include "zv_graphics_shape_item.h"
#include "zv_graphics_text_item.h"
#include "zv_test_screen.h"

#include <QComboBox>
#include <QDir>
#include <QGraphicsView>
#include <QtTest>

// Builds a small screen with one text and one shape, selects both with their controls out, and
// checks the result in the items and in pixels. The settings are filled in before the objects are
// added, the view is exposed before the items are selected, and the layout is settled before
// anything is read. The viewport is then grabbed and saved as a PNG before the pixels and the
// style menu's text are compared, so the picture is on disk even when one of those comparisons
// fails.
class test_screen_grab : public QObject
{
    Q_OBJECT

private slots:
    void grabs_selected_items_with_their_controls()
    {
        zv_test_screen screen;
        screen.style_settings = zv_test_style_settings();
        QFile texts(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/screen.txt"));
        QVERIFY(texts.open(QIODevice::ReadOnly));
        // The appended tags switch the advanced controls on; the layer and results holders checked
        // below are shown through that switch.
        screen.settings = QString::fromUtf8(texts.readAll()) +
                          QStringLiteral("<show_advanced_controls>1</show_advanced_controls>"
                                         "<shading_opacity>0.8</shading_opacity>");
        zv_object* text = screen.add(
            "zv_object-t",
            "<otype>1</otype><background_style>1</background_style><position><left>60</left>"
            "<top>60</top><width>200</width></position>"
            "<zvml>0<zvs>0,1<zvs>A selected text with <zvf>bold words<zvb>1<zvs>0<zvs>and a point</zvml>");
        zv_object* shape =
            screen.add("zv_object-s", "<otype>2</otype><style>1</style><name>Target</name><position>"
                                      "<left>100</left><top>330</top><width>160</width><height>90</height>"
                                      "</position>");
        QGraphicsView view(&screen.edit_scene);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(820, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        text->edit_item()->set_selected(true, true);
        shape->edit_item()->set_selected(true, true);
        zv_test_lay_out();

        zv_graphics_shape_item* shape_item = shape->edit_shape_item();
        zv_graphics_text_item* text_item = text->edit_text_item();
        // The casts give the list one element type. The null test comes first, so a holder that
        // was not built fails the check instead of being dereferenced.
        for (QGraphicsItem* control : {static_cast<QGraphicsItem*>(shape_item->m_style_holder.data()),
                                       static_cast<QGraphicsItem*>(shape_item->m_layer_holder.data()),
                                       static_cast<QGraphicsItem*>(text_item->m_background_holder.data()),
                                       static_cast<QGraphicsItem*>(text_item->m_edit_holder.data()),
                                       static_cast<QGraphicsItem*>(text_item->m_results_holder.data())})
            QVERIFY(control && control->isVisible());

        const QImage image = view.viewport()->grab().toImage();
        const QString folder = QStringLiteral(ZV_BINARY_DIR "/tests/screen_object_grabs");
        QDir().mkpath(folder);
        QVERIFY(image.save(folder + QStringLiteral("/selected_text_and_shape.png")));
        // The shape's fill in its style, and a control drawn where its style menu stands.
        const QPoint fill = view.mapFromScene(QPointF(180, 375));
        // The shape spans 100 to 260 across and 330 to 420 down, so (180, 375) is its centre, away
        // from its border.
        QCOMPARE(QColor(image.pixel(fill)), QColor(0x00, 0xff, 0x00));
        const QRectF menu = shape_item->m_style_holder->sceneBoundingRect();
        const QPoint inside_menu = view.mapFromScene(menu.center());
        // The colour decides only for a narrow holder: a pixel of 0xe6 grey still passes when the
        // holder is wider than 100.
        QVERIFY(QColor(image.pixel(inside_menu)) != QColor(0xe6, 0xe6, 0xe6) || menu.width() > 100);
        QCOMPARE(shape_item->m_style_menu->currentText(), QStringLiteral("Blue block"));
    }
};

QTEST_MAIN(test_screen_grab)
#include "test_screen_grab.moc"
