// The drag answer item: its target records kept in line with the screen's shape objects, the 100 rows of
// the targets panel, ticks and marks written back into "marks_array", outlines of targets, the picture
// answer and its rendering, and the answer moved onto a target in the preview.
#include "../common/zv_test_home.h"
#include "../screen_object/zv_test_screen.h"
#include "zv_answer_item_texts.h"
#include "zv_answer_items.h"
#include "zv_button_holder.h"
#include "zv_check_box.h"
#include "zv_double_spin.h"
#include "zv_drag_image.h"
#include "zv_graphics_drag_item.h"
#include "zv_modal.h"
#include "zv_number_display.h"

#include <QBuffer>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGraphicsSceneContextMenuEvent>
#include <QImage>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The position given here is relied on further down: the left and top of 10 and 20 are where an
// answer glides home to, and the width of 80 is what an answer keeps after a refused or very
// narrow picture. The extra tags go in after the position, at the top level, so a test can add an
// image element there.
QString drag_data(const QString& marks_array, const QString& extra = QString())
{
    return QStringLiteral("<otype>9</otype><zvml>0<zvs>0<zvs>Answer</zvml><marks_array>") + marks_array +
           QStringLiteral(
               "</marks_array><position><left>10</left><top>20</top><width>80</width></position>") +
           extra;
}

// The name may be empty; the object then gets its label from its number. Since arg calls are
// chained, a name holding a place marker such as %2 would be filled in by the next call, so test
// names stay free of percent signs.
QString shape_data(const QString& name, int left, int top, int width, int height)
{
    return QStringLiteral("<otype>2</otype><name>%1</name><position><left>%2</left><top>%3</top><width>%4</"
                          "width><height>%5</height></position>")
        .arg(name)
        .arg(left)
        .arg(top)
        .arg(width)
        .arg(height);
}

// Encodes a real picture in memory, so that the code under test decodes a true PNG. The fill
// matters because a new QImage holds uninitialised pixels; without it the bytes and their number
// could differ from run to run.
QByteArray png_bytes(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Each test adds a drag object and mostly some shapes, hands the shape list over by hand, and then
// compares three things: the text stored in "marks_array", the widgets of the edit view, and the
// records held by the preview view. Qt Test runs the private slots on one instance, so the members
// are shared between tests and have to be reset in init.
class test_drag_item : public QObject
{
    Q_OBJECT

    zv_test_screen* screen = nullptr;
    // Holds the shapes in the order they were added, which is also the order of records and panel
    // rows that the tests expect. The pointers belong to the current screen's objects, so the list
    // is emptied for each new screen.
    QList<zv_object*> shapes;

    // The id is built from the number of objects already on the screen. A drag object added first
    // is zv_object-d0, a name that one test expects in its change record; added after one shape it
    // would be zv_object-d1.
    zv_object* add_drag(const QString& marks_array, bool read_only = false, const QString& extra = QString())
    {
        return screen->add(QStringLiteral("zv_object-d%1").arg(screen->objects.size()),
                           drag_data(marks_array, extra), read_only);
    }
    // Adding a shape tells the drag object nothing: a test must still call
    // here_is_the_shape_object_list with the shapes list. The default left of 300 is checked later
    // in the preview's records, so changing it breaks that check.
    zv_object* add_shape(const QString& id, const QString& name, int left = 300, int top = 50,
                         int width = 200, int height = 100)
    {
        zv_object* shape = screen->add(id, shape_data(name, left, top, width, height));
        shapes.append(shape);
        return shape;
    }
    // One object has two views on the same data: the edit view carries the targets panel and its
    // boxes, the preview view carries the answer that is dropped. Many checks look at both, since
    // a write made through the first must reach the second.
    static zv_graphics_drag_item* edit_of(zv_object* object) { return object->edit_drag_item(); }
    static zv_graphics_drag_item* preview_of(zv_object* object) { return object->preview_drag_item(); }
    // Reads the raw text, not parsed records, so comparisons with it also pin the order of the
    // tags and the separators between records.
    static QString stored(zv_object* object) { return object->m_working_data.get_string("marks_array"); }
    // Builds one record as it is stored. The mark is in hundredths, so 1.5 marks is 150, and tg
    // has the numbers of Qt::CheckState: 2 for ticked, 0 for not ticked. Several records are
    // joined by "<z6v>", with none after the last.
    static QString record(const QString& sid, int mk, int tg)
    {
        return QStringLiteral("<sid>%1</sid><mk>%2</mk><tg>%3</tg>").arg(sid).arg(mk).arg(tg);
    }

private slots:
    // Runs once, before the first object is added; the kinds have to be registered by then for the
    // screen to build drag items.
    void initTestCase()
    {
        qRegisterMetaType<e_zvob_type>("e_zvob_type");
        zv_answer_items::register_kinds();
    }
    // Runs before each test and also before each row of a data-driven one, so object ids count
    // from zero again and no change record is carried over. Settings are in place before a test
    // adds its first object.
    void init()
    {
        screen = new zv_test_screen;
        screen->settings = zv_answer_item_texts();
        screen->style_settings = zv_test_style_settings();
        shapes.clear();
    }
    // Qt Test calls this after a failed check too, so a handler never leaks into the next test.
    // The handler set by the picture test captures that function's locals by reference; they are
    // gone by now, so it is unset before the screen's deletion could call it.
    void cleanup()
    {
        zv_modal::set_handler(nullptr);
        delete screen;
    }

    // Starts from an empty "marks_array": the panel has its 100 rows from the beginning, disabled
    // until a target takes them. The first list then gives each shape a record with mark 0 and a
    // tick, without anyone touching the panel.
    void first_shape_list_makes_ticked_targets()
    {
        zv_object* drag = add_drag(QString());
        zv_graphics_drag_item* edit = edit_of(drag);
        QVERIFY(edit);
        QCOMPARE(edit->m_target_boxes.size(), 100);
        QVERIFY(!edit->m_target_boxes[0]->isEnabled());
        add_shape("zv_object-s1", "Red box");
        add_shape("zv_object-s2", QString());
        add_shape("zv_object-s3", "A very long shape name");
        // The second shape has no name, so its row falls back on this number and reads "Shape 7".
        shapes[1]->m_working_data.set("object_number", 7);
        // Drops whatever was recorded during the set-up, so that the count below belongs to the
        // shape list alone.
        screen->changes.clear();
        drag->here_is_the_shape_object_list(shapes);

        QCOMPARE(stored(drag), record("zv_object-s1", 0, 2) + "<z6v>" + record("zv_object-s2", 0, 2) +
                                   "<z6v>" + record("zv_object-s3", 0, 2));
        // Three new targets make one change, not three, so a single undo takes them back together.
        // Its undo data is the empty text stored before.
        QCOMPARE(screen->changes.size(), 1);
        QCOMPARE(screen->changes[0].tag, QStringLiteral("zv_object-d0.marks_array"));
        QCOMPARE(screen->changes[0].undo_data, QString());
        QCOMPARE(edit->m_target_boxes[0]->text(), QStringLiteral("Red box"));
        QCOMPARE(edit->m_target_boxes[1]->text(), QStringLiteral("Shape 7"));
        // The 22 characters are cut to the first 12, the last of them a space, and three dots
        // follow; the whole name moves to the tool tip.
        QCOMPARE(edit->m_target_boxes[2]->text(), QStringLiteral("A very long ..."));
        QCOMPARE(edit->m_target_boxes[2]->toolTip(), QStringLiteral("A very long shape name"));
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(edit->m_target_boxes[row]->checkState(), Qt::Checked);
            QVERIFY(edit->m_mark_boxes[row]->isEnabled());
            QCOMPARE(edit->m_target_boxes[row]->id(), shapes[row]->m_id);
        }
        // Rows past the last target stay disabled and have an empty id, so no shape can be looked
        // up through them.
        QVERIFY(!edit->m_target_boxes[3]->isEnabled());
        QCOMPARE(edit->m_target_boxes[3]->id(), QString());
        // The preview view keeps the targets' places for the drop.
        QCOMPARE(preview_of(drag)->m_drag_marks.size(), 3);
        QCOMPARE(preview_of(drag)->m_drag_marks[0].left, 300);
        // A second list of the same shapes changes nothing.
        drag->here_is_the_shape_object_list(shapes);
        QCOMPARE(screen->changes.size(), 1);
    }

    // The two rows sit on either side of the limit. Fifteen characters show whole and leave the
    // tool tip empty; sixteen become 12 plus three dots, which is again 15, so no label is longer
    // than that in either case.
    void labels_are_cut_at_sixteen_characters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("tip");
        QTest::newRow("15 characters") << "abcdefghijklmno"
                                       << "abcdefghijklmno" << QString();
        QTest::newRow("16 characters") << "abcdefghijklmnop"
                                       << "abcdefghijkl..."
                                       << "abcdefghijklmnop";
    }
    void labels_are_cut_at_sixteen_characters()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(QString, tip);
        zv_object* drag = add_drag(QString());
        add_shape("zv_object-s1", name);
        drag->here_is_the_shape_object_list(shapes);
        QCOMPARE(edit_of(drag)->m_target_boxes[0]->text(), shown);
        QCOMPARE(edit_of(drag)->m_target_boxes[0]->toolTip(), tip);
    }

    // Works the boxes as a user would and reads the whole stored text after each step, so a write
    // to one row that disturbed the other would show.
    void ticks_and_marks_write_the_records()
    {
        zv_object* drag = add_drag(QString());
        add_shape("zv_object-s1", "One");
        add_shape("zv_object-s2", "Two");
        drag->here_is_the_shape_object_list(shapes);
        zv_graphics_drag_item* edit = edit_of(drag);
        screen->changes.clear();

        edit->m_mark_boxes[0]->setValue(1.5);
        QCOMPARE(stored(drag), record("zv_object-s1", 150, 2) + "<z6v>" + record("zv_object-s2", 0, 2));
        // In floating point 0.29 times 100 is slightly below 29, so plain truncation would store
        // 28. The expected 29 therefore requires rounding when a mark is written.
        edit->m_mark_boxes[1]->setValue(0.29);
        QCOMPARE(stored(drag), record("zv_object-s1", 150, 2) + "<z6v>" + record("zv_object-s2", 29, 2));
        // Negative marks are allowed, and keep their sign in the hundredths: -2 is stored as -200.
        edit->m_mark_boxes[1]->setValue(-2);
        QCOMPARE(stored(drag), record("zv_object-s1", 150, 2) + "<z6v>" + record("zv_object-s2", -200, 2));

        // Taking the tick away changes tg alone. The mark of 150 stays in the record while its box
        // is disabled, which is why ticking again two steps later brings back the old mark and not
        // 0.
        edit->m_target_boxes[0]->setCheckState(Qt::Unchecked);
        QCOMPARE(stored(drag), record("zv_object-s1", 150, 0) + "<z6v>" + record("zv_object-s2", -200, 2));
        QVERIFY(!edit->m_mark_boxes[0]->isEnabled());
        edit->m_target_boxes[0]->setCheckState(Qt::Checked);
        QVERIFY(edit->m_mark_boxes[0]->isEnabled());
        QCOMPARE(stored(drag), record("zv_object-s1", 150, 2) + "<z6v>" + record("zv_object-s2", -200, 2));
        // Three marks and two ticks: each edit was recorded exactly once, with no second record
        // from refreshing the widgets afterwards.
        QCOMPARE(screen->changes.size(), 5);
        // The preview view takes every write.
        QCOMPARE(preview_of(drag)->m_drag_marks[1].mk, -200.0);

        // A blocked object stores nothing and leaves the box as it was.
        drag->set_blocked_state(true);
        edit->m_target_boxes[1]->setCheckState(Qt::Unchecked);
        QCOMPARE(screen->changes.size(), 5);
        QVERIFY(edit->m_mark_boxes[1]->isEnabled());
        // Refusing the edit must not lift the block as a side effect.
        QCOMPARE(drag->m_blocked, true);
    }

    // The third row gets a mark and loses its tick first, so that its record differs from the
    // defaults. When the middle shape goes, a record made afresh instead of moved would show mark
    // 0 and a tick.
    void deleted_shapes_leave_and_rows_move_up()
    {
        zv_object* drag = add_drag(QString());
        add_shape("zv_object-s1", "One");
        add_shape("zv_object-s2", "Two");
        add_shape("zv_object-s3", "Three");
        drag->here_is_the_shape_object_list(shapes);
        zv_graphics_drag_item* edit = edit_of(drag);
        edit->m_mark_boxes[2]->setValue(3);
        edit->m_target_boxes[2]->setCheckState(Qt::Unchecked);
        screen->changes.clear();

        // The shape is taken out of the list alone; being absent from the list is what counts as
        // deleted. Row 2 then moves to row 1 with its mark of 300 and tg of 0, and the old row 2
        // is cleared and disabled.
        shapes.removeAt(1);
        drag->here_is_the_shape_object_list(shapes);
        QCOMPARE(stored(drag), record("zv_object-s1", 0, 2) + "<z6v>" + record("zv_object-s3", 300, 0));
        QCOMPARE(screen->changes.size(), 1);
        QCOMPARE(edit->m_target_boxes[1]->text(), QStringLiteral("Three"));
        QCOMPARE(edit->m_target_boxes[1]->checkState(), Qt::Unchecked);
        QVERIFY(!edit->m_mark_boxes[1]->isEnabled());
        QCOMPARE(edit->m_mark_boxes[1]->value(), 3.0);
        QVERIFY(!edit->m_target_boxes[2]->isEnabled());
    }

    // The stored record has no tg and a mark with a fraction. Reading takes a missing tg as ticked
    // and cuts 150.9 down to 150, unlike the writing of a box value, which rounds.
    void reads_stored_records_and_only_adds_or_updates()
    {
        zv_object* drag = add_drag(QStringLiteral("<sid>zv_object-s1</sid><mk>150.9</mk>"));
        zv_graphics_drag_item* edit = edit_of(drag);
        QCOMPARE(edit->m_drag_marks.size(), 1);
        QCOMPARE(edit->m_drag_marks[0].tg, 2);
        QCOMPARE(edit->m_drag_marks[0].mk, 150.0);
        // Records do not store a place, so until a shape list arrives the left is this value, far
        // outside the places used for shapes.
        QCOMPARE(edit->m_drag_marks[0].left, -2000);
        add_shape("zv_object-s1", "One");
        add_shape("zv_object-s2", "Two");
        drag->here_is_the_shape_object_list(shapes);
        // Undo to a list that lacks a target leaves its record as it was.
        drag->update_data("marks_array", record("zv_object-s1", 50, 0), false);
        QCOMPARE(edit->m_drag_marks.size(), 2);
        QCOMPARE(edit->m_drag_marks[0].tg, 0);
        QCOMPARE(edit->m_drag_marks[1].sid, QStringLiteral("zv_object-s2"));
        QVERIFY(!edit->m_mark_boxes[0]->isEnabled());
        QCOMPARE(edit->m_mark_boxes[0]->value(), 0.5);
    }

    // The panel ends at row 99, but data does not: all 120 records are stored, and the preview
    // still knows the place of the last one, 20 times 119 or 2380, so a drop there can be matched.
    void keeps_records_beyond_the_hundredth_row()
    {
        zv_object* drag = add_drag(QString());
        for (int k = 0; k < 120; ++k)
            add_shape(QStringLiteral("zv_object-s%1").arg(k), QStringLiteral("S%1").arg(k), 20 * k);
        drag->here_is_the_shape_object_list(shapes);
        QCOMPARE(stored(drag).split("<z6v>").size(), 120);
        QCOMPARE(edit_of(drag)->m_target_boxes[99]->id(), QStringLiteral("zv_object-s99"));
        QCOMPARE(preview_of(drag)->m_drag_marks.last().left, 20 * 119);
    }

    // The shape's record is ticked, which in an editable object would enable both boxes of the
    // row; here they stay disabled even after the shape list has refreshed the panel.
    void read_only_views_change_nothing()
    {
        add_shape("zv_object-s1", "One");
        zv_object* drag = add_drag(record("zv_object-s1", 100, 2), true);
        drag->here_is_the_shape_object_list(shapes);
        zv_graphics_drag_item* edit = edit_of(drag);
        QVERIFY(!edit->m_target_boxes[0]->isEnabled());
        QVERIFY(!edit->m_mark_boxes[0]->isEnabled());
        QVERIFY(!edit->m_not_selected_box->isEnabled());
        int menus = 0;
        connect(drag, &zv_object::context_menu_call, this, [&menus]() { ++menus; });
        // A QEvent starts out accepted, so the check at the end shows that it was actively ignored
        // and not merely left alone.
        QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
        screen->edit_scene.sendEvent(edit, &event);
        QCOMPARE(menus, 0);
        QVERIFY(!event.isAccepted());
    }

    // No shapes are added: the outlines come from the records alone and are sent out as
    // mouse_press signals with the target's id. The list below joins id and highlight type, so
    // "zv_object-s1:2" means type 2 for the first target.
    void outlines_targets_by_their_marks()
    {
        zv_object* drag = add_drag(record("zv_object-s1", 100, 2) + "<z6v>" + record("zv_object-s2", 0, 2) +
                                   "<z6v>" + record("zv_object-s3", 500, 0));
        QStringList outlines;
        connect(drag, &zv_object::mouse_press, this, [&outlines](QString id, e_highlight_type type) {
            outlines << id + QLatin1Char(':') + QString::number(type);
        });
        // Ticked targets are outlined by mark: 100 gives type 2 and 0 gives type 3. The third has
        // a mark of 500 but no tick, so it is passed over.
        drag->highlight_drag_targets();
        QCOMPARE(outlines, (QStringList{"zv_object-s1:2", "zv_object-s2:3"}));
        outlines.clear();
        // A pressed target is judged by its mark whether or not it is ticked, so the third now
        // gets type 2. An id without a record counts as one without marks and gets type 3.
        drag->drag_target_pressed("zv_object-s3");
        drag->drag_target_pressed("zv_object-s2");
        drag->drag_target_pressed("zv_object-none");
        QCOMPARE(outlines, (QStringList{"zv_object-s3:2", "zv_object-s2:3", "zv_object-none:3"}));
    }

    // A file size of 0 leaves the encoded file at its own length. The answer takes over the
    // picture's width, 200 or 40, but a picture of 10 is too narrow and the answer stays at 80.
    // The last two rows show that the limit of 500000 bytes is inclusive.
    void chooses_and_removes_a_picture_answer_data()
    {
        QTest::addColumn<int>("picture_width");
        QTest::addColumn<int>("file_size");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("answer_width");
        QTest::newRow("200 wide") << 200 << 0 << true << 200;
        QTest::newRow("10 wide keeps the width") << 10 << 0 << true << 80;
        QTest::newRow("500000 bytes") << 40 << 500000 << true << 40;
        QTest::newRow("500001 bytes") << 40 << 500001 << false << 80;
    }
    void chooses_and_removes_a_picture_answer()
    {
        QFETCH(int, picture_width);
        QFETCH(int, file_size);
        QFETCH(bool, accepted);
        QFETCH(int, answer_width);
        zv_test_home home;
        QTemporaryDir folder;
        QByteArray bytes = png_bytes(picture_width, 30);
        if (file_size > 0)
            bytes.append(QByteArray(file_size - bytes.size(), '\0'));
        const QString path = folder.path() + "/answer.png";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        zv_object* drag = add_drag(QString());
        QList<s_modal_request> asked;
        QString import_folder;
        connect(drag, &zv_object::set_last_import_directory, this,
                [&import_folder](QString chosen) { import_folder = chosen; });
        // Stands in for the dialogs and answers at once, so the button call below returns with the
        // whole exchange done. A warning gets a default answer, with no paths.
        zv_modal::set_handler([&](const s_modal_request& request) {
            asked << request;
            s_modal_answer answer;
            if (request.kind == modal_open_file)
                answer.paths << path;
            return answer;
        });
        zv_graphics_drag_item* edit = edit_of(drag);
        edit->set_selected(true, true);
        drag->image_button_pressed();

        QCOMPARE(asked[0].kind, modal_open_file);
        QCOMPARE(asked[0].filter, QStringLiteral("Pictures (*.png *.jpg *.jpeg *.gif)"));
        // No folder chosen before: the dialog starts in the user's home, not in the program's folder.
        QCOMPARE(asked[0].folder, QDir::homePath());
        // Checked ahead of the branch: the folder is remembered even when the picture chosen from
        // it is then refused.
        QCOMPARE(import_folder, folder.path());
        QCOMPARE(edit->m_width, answer_width);
        QVERIFY(!edit->m_busy);
        // A refusal asks twice, first for the file and then to warn, and leaves both the data and
        // the view without a picture.
        if (!accepted) {
            QCOMPARE(asked.size(), 2);
            QCOMPARE(asked[1].kind, modal_warning);
            QCOMPARE(asked[1].text,
                     QStringLiteral("The picture file is too large: choose one of at most 500000 "
                                    "bytes."));
            QVERIFY(!edit->m_drag_image);
            QCOMPARE(drag->m_working_data.get_string("image"), QString());
            return;
        }
        QCOMPARE(asked.size(), 1);
        // The file's own bytes are stored, padding included, not a picture decoded and encoded
        // again.
        QCOMPARE(drag->m_working_data.get_string("image"), QString::fromLatin1(bytes.toBase64()));
        QVERIFY(edit->m_drag_image);
        QVERIFY(preview_of(drag)->m_drag_image);
        // The picture replaces the background, so the style drops to 0 and goes back to 1 on
        // removal. While it shows, its width rules and the width display is fixed.
        QCOMPARE(drag->m_working_data.get_int("background_style"), 0);
        QCOMPARE(edit->m_select_button->text(), QStringLiteral("Remove picture"));
        QVERIFY(edit->m_width_display->m_fixed);

        // Pressed again, the button removes the picture without a dialog.
        asked.clear();
        drag->image_button_pressed();
        QVERIFY(asked.isEmpty());
        QVERIFY(!edit->m_drag_image);
        QVERIFY(!preview_of(drag)->m_drag_image);
        QCOMPARE(drag->m_working_data.get_string("image"), QString());
        QCOMPARE(drag->m_working_data.get_int("background_style"), 1);
        QCOMPARE(edit->m_select_button->text(), QStringLiteral("Select picture"));
        QVERIFY(!edit->m_width_display->m_fixed);
        // The text was kept in the data all along, so it comes back once the picture is gone.
        QCOMPARE(preview_of(drag)->toPlainText(), QStringLiteral("Answer"));
    }

    // The same child pointer is compared throughout: updating the image must reuse the pixmap item
    // and not make another. Data that gives no picture leaves the old pixmap of 50 pixels in
    // place.
    void damaged_stored_picture_keeps_what_shows()
    {
        const QString picture = QString::fromLatin1(png_bytes(50, 20).toBase64());
        zv_object* drag = add_drag(QString(), false, "<image>" + picture + "</image>");
        zv_graphics_drag_item* preview = preview_of(drag);
        QVERIFY(preview->m_drag_image);
        QGraphicsPixmapItem* shown = preview->m_drag_image;
        drag->update_data("image", QStringLiteral("bm90IGEgcGljdHVyZQ=="), false);
        QCOMPARE(preview->m_drag_image, shown);
        QCOMPARE(shown->pixmap().width(), 50);
        // A new picture goes to the same child and leaves the answer's width as it is.
        const int width = preview->m_width;
        // Unlike choosing a picture with the button, an update of the data does not resize the
        // answer: the width has its own tag, and undo restores that separately.
        drag->update_data("image", QString::fromLatin1(png_bytes(90, 20).toBase64()), false);
        QCOMPARE(preview->m_drag_image, shown);
        QCOMPARE(shown->pixmap().width(), 90);
        QCOMPARE(preview->m_width, width);
    }

    // Read only stops editing, not answering: the picture can still be dragged in the preview,
    // while its counterpart in the edit view is disabled.
    void picture_answers_move_in_a_read_only_preview()
    {
        const QString picture = QString::fromLatin1(png_bytes(50, 20).toBase64());
        zv_object* drag = add_drag(QString(), true, "<image>" + picture + "</image>");
        auto* image = static_cast<zv_drag_image*>(preview_of(drag)->m_drag_image);
        QVERIFY(!image->m_disabled);
        QVERIFY(static_cast<zv_drag_image*>(edit_of(drag)->m_drag_image)->m_disabled);
    }

    // The adjustment is the margin added on each side for the outline. It is 0 without a
    // background, 4 for a style with that line width, and falls back to 2 when the style gives no
    // line width.
    void renders_the_text_answer_for_publishing_data()
    {
        QTest::addColumn<int>("background_style");
        QTest::addColumn<int>("adjustment");
        QTest::newRow("no background") << 0 << 0;
        QTest::newRow("line width 4") << 2 << 4;
        QTest::newRow("line width missing") << 1 << 2;
    }
    void renders_the_text_answer_for_publishing()
    {
        QFETCH(int, background_style);
        QFETCH(int, adjustment);
        zv_object* drag = add_drag(QString());
        drag->update_data("background_style", QString::number(background_style), false);
        zv_graphics_drag_item* preview = preview_of(drag);
        // The result is a text of tags, so it is wrapped in a zv_string to read the single values
        // out of it.
        const zv_string tags(preview->save_image());
        QCOMPARE(tags.get_int("__obid___drag_adjustment"), adjustment);
        const int height = qRound(preview->bounding_rect().height());
        // The margin counts on both sides and one pixel is added: 81 for no adjustment, 85 for 2
        // and 89 for 4. The decoded PNG below must have the same width, or the published picture
        // would not fit its stated size.
        QCOMPARE(tags.get_int("__obid___width"), 80 + 2 * adjustment + 1);
        QCOMPARE(tags.get_int("__obid___height"), height + 2 * adjustment + 1);
        QImage image;
        QVERIFY(image.loadFromData(QByteArray::fromBase64(tags.get_string("__obid___drag_image").toLatin1()),
                                   "PNG"));
        QCOMPARE(image.width(), 80 + 2 * adjustment + 1);
    }

    // The shape list has to be handed over first, because the preview finds the target's place in
    // its own records.
    void shows_the_answer_on_its_target()
    {
        add_shape("zv_object-s1", "One", 300, 50, 200, 100);
        zv_object* drag = add_drag(QString());
        drag->here_is_the_shape_object_list(shapes);
        zv_graphics_drag_item* preview = preview_of(drag);
        preview->setPlainText(QStringLiteral("x"));
        preview->set_common_value(common_width, 80, true);
        const QRectF rect = preview->bounding_rect();
        preview->show_answer("zv_object-s1");
        // The object glides its preview item in one animation group that it keeps and reuses.
        QVERIFY(drag->drag_animation);
        auto* glide = drag->drag_animation->findChild<QPropertyAnimation*>();
        QVERIFY(glide);
        const int w = qRound(rect.width());
        const int h = qRound(rect.height());
        // The answer is centred on the target with whole-number division. For a w of 80 the left
        // is 300 plus half of 120, so 360.
        QCOMPARE(glide->endValue().toPointF(), QPointF(300 + (200 - w) / 2, 50 + (100 - h) / 2));
        // Once on the target, showing no answer glides it home.
        drag->drag_animation->setCurrentTime(drag->drag_animation->totalDuration());
        preview->show_answer(QString());
        // The child is looked up again, since the group is what lasts from one glide to the next
        // and the earlier pointer may no longer be valid.
        glide = drag->drag_animation->findChild<QPropertyAnimation*>();
        QVERIFY(glide);
        QCOMPARE(glide->endValue().toPointF(), QPointF(10, 20));
    }
};

// Makes the main function with a QApplication, which the widgets need. The moc file is included
// after it because a class with Q_OBJECT is defined in this source file; without that the program
// would not link.
QTEST_MAIN(test_drag_item)
#include "test_drag_item.moc"
