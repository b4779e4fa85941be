// The paste box's menu entries for a screen and the paste of its text into one object or spread over the
// question stem and the answers.
#include "../common/zv_test_home.h"
#include "zv_screen_recorder.h"

#include <QFile>
#include <QtTest>

namespace {

// Each kind of object has a different label, so a menu entry shows which text was looked up for
// it.
const QString texts = QStringLiteral("<ob_graphic_text><paste_into>Text</paste_into></ob_graphic_text>"
                                     "<ob_graphic_drag><paste_into>Drag</paste_into></ob_graphic_drag>"
                                     "<ob_graphic_field><paste_into>Field</paste_into></ob_graphic_field>"
                                     "<ob_graphic_menu><paste_into>Menu</paste_into></ob_graphic_menu>"
                                     "<ob_graphic_shape><paste_into>Shape</paste_into></ob_graphic_shape>"
                                     "<magic_paste>Spread</magic_paste>");

QString screen_of(const QString& objects)
{
    return QStringLiteral("<zvid>scr</zvid><object_list>") + objects + QStringLiteral("</object_list>");
}

QString text_with(const QString& words, const QString& extra = QString())
{
    // The words form a single line with its two leading fields, while extra lands beside <zvml> as
    // further fields of the object, such as its name.
    return zv_typed(1) + QStringLiteral("<zvml>0<zvs>0<zvs>") + words + QStringLiteral("</zvml>") + extra;
}

} // namespace

// The paste tests hand the labels above to the recorder as settings; the specification test is the
// exception and reads the built resource file.
class test_screen_paste_box : public QObject
{
    Q_OBJECT

    zv_test_home m_home;

private slots:
    void menu_entries()
    {
        zv_screen_recorder empty(screen_of(QString()), texts);
        // An entry is the label, <zvsp> and the target that paste_text() takes. The spreading
        // entry is offered even when there is no object to paste into.
        QCOMPARE(empty.screen->get_pasteboard_menu_items(), QStringList({"Spread<zvsp>magic_entry"}));

        // Thirty characters are the longest text shown whole. With one more, it is cut to 27 and
        // "..." brings it back to 30.
        const QString thirty(30, 'x');
        // The objects are listed out of menu order on purpose of the comparison below: entries are
        // grouped by kind and keep the list order only within a kind. The last object, of type 4,
        // gets no entry.
        const QString objects =
            zv_object_element("zv_object-s1", zv_typed(2) + "<name>  Box </name>") +
            zv_object_element("zv_object-s2", zv_typed(2) + "<name>   </name>") +
            zv_object_element("zv_object-m1", zv_typed(7)) + zv_object_element("zv_object-m2", zv_typed(7)) +
            zv_object_element("zv_object-f1", zv_typed(8)) +
            zv_object_element("zv_object-t1", text_with(thirty)) +
            zv_object_element("zv_object-t2", text_with(thirty + "y")) +
            zv_object_element("zv_object-t3", zv_typed(1) + "<zvml>0<zvs>0</zvml>") +
            zv_object_element("zv_object-t4",
                              zv_typed(1) + "<zvml>0<zvs>0<zvs>First<zvb>1<zvs>0<zvs>Second</zvml>") +
            zv_object_element("zv_object-d1", zv_typed(9) + "<zvml>0<zvs>0<zvs>Drop me</zvml>") +
            zv_object_element("zv_object-b1", zv_typed(4));
        zv_screen_recorder r(screen_of(objects), texts);
        // A shape's name is trimmed and replaces the label, while a blank name falls back to label
        // and number. The number counts named shapes too, so the blank one is "Shape 2". A text
        // without words still gets an entry, with nothing after the colon.
        QCOMPARE(
            r.screen->get_pasteboard_menu_items(),
            QStringList({"Text: " + thirty + "<zvsp>zv_object-t1",
                         "Text: " + QString(27, 'x') + "...<zvsp>zv_object-t2", "Text: <zvsp>zv_object-t3",
                         "Text: First1<zvsp>zv_object-t4", "Drag: Drop me<zvsp>zv_object-d1",
                         "Field 1<zvsp>zv_object-f1", "Menu 1<zvsp>zv_object-m1", "Menu 2<zvsp>zv_object-m2",
                         "Box<zvsp>zv_object-s1", "Shape 2<zvsp>zv_object-s2", "Spread<zvsp>magic_entry"}));
    }

    void paste_into_one_object_keeps_the_text()
    {
        zv_screen_recorder r(screen_of(zv_object_element("zv_object-t", text_with("old"))), texts);
        r.screen->select(true);
        // Drops whatever showing the screen may have recorded, so that the comparison sees the
        // paste alone.
        r.changes.clear();
        r.screen->paste_text("zv_object-t", "one\n  two  ");
        // A record holds path and new value, then path and old value. The line break became <zvb>
        // with two new leading fields, and the spaces around "two" survive, unlike in the
        // spreading paste.
        QCOMPARE(r.changes,
                 QStringList({"zv_object-t.zvml|0<zvs>0<zvs>one<zvb>0<zvs>0<zvs>  two  |zv_object-t.zvml|"
                              "0<zvs>0<zvs>old"}));
        r.changes.clear();
        r.screen->paste_text("zv_object-none", "x");
        QVERIFY(r.changes.isEmpty());
    }

    void magic_paste_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pasted");
        // The label is cut just behind its "." and the space after it stays, hence " Paris".
        QTest::newRow("stem and answers")
            << QStringList({"Question Stem", "Answer 1", "Answer 2"}) << "Q?\nA. Paris\nB. Rome"
            << QStringList({"Q?", " Paris", " Rome"});
        // Runs of spaces shrink to one and the outer ones go, before any label is cut.
        QTest::newRow("answer 0 takes the first line too")
            << QStringList({"Question Stem", "Answer 0"}) << "  Why   so?\n"
            << QStringList({"Why so?", "Why so?"});
        QTest::newRow("Answer 10 is not Answer 1")
            << QStringList({"Answer 10", "Answer 1"}) << "zero\none" << QStringList({"-", "one"});
        // A "." up to position 3 and a ")" up to position 4 end a label.
        QTest::newRow("labels")
            << QStringList({"Answer 0", "Answer 1", "Answer 2", "Answer 3", "Answer 4", "Answer 5"})
            << "Mr. Smith\n(a) red\n12345. x\nAnswer) x\nMrs. Jones\n(vii) blue"
            << QStringList({" Smith", " red", "12345. x", "Answer) x", " Jones", " blue"});
        QTest::newRow("empty lines do not count, blank ones do")
            << QStringList({"Answer 0", "Answer 1", "Answer 2"}) << "Q\n\nA\n   "
            << QStringList({"Q", "A", ""});
    }
    void magic_paste()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, text);
        QFETCH(QStringList, pasted);
        QString objects;
        // The number in the id is the index into keys, which lets the loop below find the change
        // that belongs to each name.
        for (int i = 0; i < keys.size(); ++i)
            objects += zv_object_element(QStringLiteral("zv_object-%1").arg(i),
                                         text_with("x", "<name>" + keys.at(i) + "</name>"));
        zv_screen_recorder r(screen_of(objects), texts);
        r.screen->select(true);
        r.changes.clear();
        r.screen->paste_text("magic_entry", text);
        QStringList got;
        for (int i = 0; i < keys.size(); ++i) {
            // Stays "-" when no change names this object, which keeps an untouched object apart
            // from one that received an empty text.
            QString value = "-";
            for (const QString& change : qAsConst(r.changes)) {
                // Field 1 between the "|" signs is the new value, and the part behind its second
                // <zvs> is the words. This relies on rows whose texts contain no "|".
                if (change.startsWith(QStringLiteral("zv_object-%1.zvml|").arg(i)))
                    value = change.section('|', 1, 1).section("<zvs>", 2);
            }
            got.append(value);
        }
        QCOMPARE(got, pasted);
    }

    void interface_texts_are_in_the_specification()
    {
        // Reads the file from the build directory, so the resources have to be built before this
        // test can pass.
        QFile file(QStringLiteral(ZV_BINARY_DIR "/Resources/specification.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const zv_string specification(QString::fromUtf8(file.readAll()));
        // A dot in a key steps into a nested element. The key is also the failure message, and the
        // first one without a text ends the test.
        for (const char* key :
             {"ob_zoom.zoom_in", "ob_zoom.zoom_normal", "ob_zoom.zoom_out", "ob_zoom.zoom_fit", "magic_paste",
              "duplicate_content_edit_id_error", "paste_too_many_objects", "ob_graphic_text.paste_into",
              "ob_graphic_shape.paste_into", "ob_graphic_menu.paste_into",
              "ob_results_text.cannot_touch_with_cheat"})
            QVERIFY2(!specification.get_string(QString::fromLatin1(key)).isEmpty(), key);
    }

    void read_only_screen_takes_no_paste()
    {
        // The name "Answer 0" makes the object a target for the spreading paste as well; without
        // it, the second paste would change nothing even on a writable screen.
        zv_screen_recorder r(
            screen_of(zv_object_element("zv_object-t", text_with("old", "<name>Answer 0</name>"))), texts,
            true);
        r.screen->select(true);
        r.screen->paste_text("zv_object-t", "new");
        r.screen->paste_text("magic_entry", "new");
        QVERIFY(r.changes.isEmpty());
        // An empty change list alone would not show a silent edit, so the stored text is compared
        // too.
        QCOMPARE(r.screen->find_object("zv_object-t")->m_working_data.get_string("zvml"),
                 QStringLiteral("0<zvs>0<zvs>old"));
    }
};

QTEST_MAIN(test_screen_paste_box)
#include "test_screen_paste_box.moc"
