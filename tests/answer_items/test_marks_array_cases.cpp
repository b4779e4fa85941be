// Edits of the accepted answers of menu, field and drag objects, as case folders: each folder holds the
// object's data ("object.txt"), the screen's shape objects for a drag ("shapes.txt", one
// "id|name|left|top|width|height" a line), the edits made in its edit view ("edits.txt") and the expected
// stored "marks_array" and the data of each change queued ("expected.txt": the text, then one line per
// change). Adding a case is adding a folder.
//
// Edits, one a line: "answer <row> <text>" types the text at the end of a row's answer box, "mark <row>
// <marks>" sets a row's mark box, "tick <shape id> <0|2>" and "target <shape id> <marks>" set a drag target's
// row, "sort" and "copy <marks_array>" come from the context menu, "paste <text>" from the paste box ("\n"
// between lines), "apply <marks_array>" is data from the station or undo.
#include "../screen_object/zv_test_screen.h"
#include "zv_answer_item_texts.h"
#include "zv_answer_items.h"
#include "zv_check_box.h"
#include "zv_double_spin.h"
#include "zv_graphics_drag_item.h"
#include "zv_graphics_field_item.h"
#include "zv_graphics_menu_item.h"
#include "zv_line_edit.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

namespace {

QString read_text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList lines_of(const QString& path)
{
    QStringList lines = read_text(path).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class test_marks_array_cases : public QObject
{
    Q_OBJECT

    // The answer and mark boxes of a row of the object's edit view, whichever class it is.
    static QLineEdit* answer_box(zv_object* object, int row)
    {
        if (auto* menu = dynamic_cast<zv_graphics_menu_item*>(object->edit_item()))
            return menu->m_answer_boxes.value(row);
        if (auto* field = dynamic_cast<zv_graphics_field_item*>(object->edit_item()))
            return field->m_answer_boxes.value(row);
        return nullptr;
    }
    static zv_double_spin* mark_box(zv_object* object, int row)
    {
        if (auto* menu = dynamic_cast<zv_graphics_menu_item*>(object->edit_item()))
            return menu->m_mark_boxes.value(row);
        if (auto* field = dynamic_cast<zv_graphics_field_item*>(object->edit_item()))
            return field->m_mark_boxes.value(row);
        return nullptr;
    }
    static int target_row(zv_graphics_drag_item* drag, const QString& sid)
    {
        for (int row = 0; row < drag->m_target_boxes.size(); ++row) {
            if (drag->m_target_boxes.at(row)->id() == sid)
                return row;
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<e_zvob_type>("e_zvob_type");
        zv_answer_items::register_kinds();
    }

    void edits_store_the_expected_list_data()
    {
        QTest::addColumn<QString>("folder");
        const QDir cases(QString::fromLocal8Bit(qgetenv("ZV_MARKS_CASES")));
        QVERIFY2(cases.exists(), "ZV_MARKS_CASES names no folder");
        for (const QString& name : cases.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            QTest::newRow(name.toUtf8().constData()) << cases.filePath(name);
    }
    void edits_store_the_expected_list()
    {
        QFETCH(QString, folder);
        zv_test_screen screen;
        screen.settings = zv_answer_item_texts();
        QList<zv_object*> shapes;
        for (const QString& line : lines_of(folder + "/shapes.txt")) {
            const QStringList parts = line.split(QLatin1Char('|'));
            QCOMPARE(parts.size(), 6);
            shapes << screen.add(parts[0],
                                 QStringLiteral("<otype>2</otype><name>%1</name><position><left>%2</"
                                                "left><top>%3</top><width>%4</width><height>%5</"
                                                "height></position>")
                                     .arg(parts[1], parts[2], parts[3], parts[4], parts[5]));
        }
        zv_object* object =
            screen.add(QStringLiteral("zv_object-case"), read_text(folder + "/object.txt").trimmed());
        if (object->m_type == zvob_drag)
            object->here_is_the_shape_object_list(shapes);
        object->edit_item()->set_selected(true, true);
        screen.changes.clear();

        for (const QString& line : lines_of(folder + "/edits.txt")) {
            const QString verb = line.section(QLatin1Char(' '), 0, 0);
            const QString first = line.section(QLatin1Char(' '), 1, 1);
            const QString rest = line.section(QLatin1Char(' '), 2);
            if (verb == QLatin1String("answer")) {
                QLineEdit* box = answer_box(object, first.toInt());
                QVERIFY2(box && box->isEnabled(), qPrintable(line));
                QTest::keyClicks(box, rest);
            } else if (verb == QLatin1String("mark")) {
                zv_double_spin* box = mark_box(object, first.toInt());
                QVERIFY2(box && box->isEnabled(), qPrintable(line));
                box->setValue(rest.toDouble());
            } else if (verb == QLatin1String("tick") || verb == QLatin1String("target")) {
                auto* drag = object->edit_drag_item();
                const int row = drag ? target_row(drag, first) : -1;
                QVERIFY2(row >= 0, qPrintable(line));
                if (verb == QLatin1String("tick"))
                    drag->m_target_boxes[row]->setCheckState(static_cast<Qt::CheckState>(rest.toInt()));
                else
                    drag->m_mark_boxes[row]->setValue(rest.toDouble());
            } else if (verb == QLatin1String("sort")) {
                object->sort_object_answers();
            } else if (verb == QLatin1String("copy")) {
                object->insert_answer_list(line.section(QLatin1Char(' '), 1));
            } else if (verb == QLatin1String("paste")) {
                object->paste_text(line.section(QLatin1Char(' '), 1).replace(QStringLiteral("\\n"), "\n"));
            } else if (verb == QLatin1String("apply")) {
                object->update_data(QStringLiteral("marks_array"), line.section(QLatin1Char(' '), 1), false);
            } else {
                QFAIL(qPrintable("unknown edit: " + line));
            }
        }

        const QStringList expected = lines_of(folder + "/expected.txt");
        QVERIFY(!expected.isEmpty());
        QCOMPARE(object->m_working_data.get_string(QStringLiteral("marks_array")), expected.first());
        QStringList queued;
        for (const s_recorded_change& change : qAsConst(screen.changes)) {
            if (change.tag.endsWith(QLatin1String(".marks_array")))
                queued << change.data;
        }
        QCOMPARE(queued, expected.mid(1));
    }

    // The build program's case "edited_answer_marks" publishes these lists and marks answers to them with
    // the marking engine: what the items write is what the engine reads.
    void published_case_holds_the_edited_lists()
    {
        const QString published =
            read_text(QStringLiteral(ZV_SOURCE_DIR "/tests/build/cases/edited_answer_marks/start.txt"));
        const QDir cases(QString::fromLocal8Bit(qgetenv("ZV_MARKS_CASES")));
        for (const QString& name :
             {QStringLiteral("menu_typed_below_the_last_answer"),
              QStringLiteral("field_runs_of_blanks_folded"), QStringLiteral("drag_target_marks_and_ticks")}) {
            const QString edited = lines_of(cases.filePath(name) + "/expected.txt").value(0);
            QVERIFY2(!edited.isEmpty() && published.contains("<marks_array>" + edited + "</marks_array>"),
                     qPrintable(name));
        }
    }
};

QTEST_MAIN(test_marks_array_cases)
#include "test_marks_array_cases.moc"
