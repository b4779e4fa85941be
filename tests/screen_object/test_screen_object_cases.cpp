// Case folders of object edits: object data in, a short action script, the change entries and the
// working data out. Each folder under cases/ holds object.txt, actions.txt, expected_changes.txt and
// expected_working.txt (lines "key=value" read back from the working data; "saved:key=value" from the
// saved data).
#include "zv_graphics_shape_item.h"
#include "zv_graphics_text_item.h"
#include "zv_item.h"
#include "zv_test_screen.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

namespace {

QString case_root()
{
    return qEnvironmentVariable("ZV_SCREEN_CASES",
                                QStringLiteral(ZV_SOURCE_DIR "/tests/screen_object/cases"));
}

QStringList read_lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
            lines << line;
    }
    return lines;
}

QString read_text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// Runs one action line on the object; false with a message for a line it does not know.
bool run(zv_test_screen& screen, zv_object* object, const QString& line, QString& problem)
{
    const QStringList words = line.split(QLatin1Char(' '));
    const QString& verb = words.first();
    auto number = [&](int index) { return words.value(index).toInt(); };
    auto rest = [&](int index) { return words.mid(index).join(QLatin1Char(' ')); };
    zv_item* edit = object->edit_item();
    if (verb == QLatin1String("grid"))
        object->set_grid(number(1));
    else if (verb == QLatin1String("select") && edit)
        edit->set_selected(true, true);
    else if (verb == QLatin1String("block"))
        object->set_blocked_state(true);
    else if (verb == QLatin1String("unblock"))
        object->set_blocked_state(false);
    else if (verb == QLatin1String("lock"))
        object->lock_changed(number(1));
    else if (verb == QLatin1String("hide"))
        object->hide_changed(number(1));
    else if (verb == QLatin1String("note"))
        object->note_changed(number(1));
    else if (verb == QLatin1String("layer_menu"))
        object->layer_menu_changed(number(1));
    else if (verb == QLatin1String("background_menu"))
        object->background_style_menu_changed(number(1));
    else if (verb == QLatin1String("name"))
        object->name_change(rest(1));
    else if (verb == QLatin1String("mark_if_selected"))
        object->mark_if_selected_change(words.value(1).toDouble());
    else if (verb == QLatin1String("edit_change"))
        object->edit_change(rest(1));
    else if (verb == QLatin1String("set_common_value"))
        object->set_common_value(e_common_type(number(1)), number(2));
    else if (verb == QLatin1String("item") && edit)
        edit->set_common_value(e_common_type(number(1)), number(2), true);
    else if (verb == QLatin1String("check_position"))
        object->check_position();
    else if (verb == QLatin1String("check_size"))
        object->check_size();
    else if (verb == QLatin1String("key"))
        object->key_action(e_common_type(number(1)), number(2));
    else if (verb == QLatin1String("key_complete"))
        object->register_key_action();
    else if (verb == QLatin1String("group_move"))
        object->move_object(number(1), number(2), number(3) == 1);
    else if (verb == QLatin1String("update_data"))
        object->update_data(words.value(1), words.value(2) == QLatin1String("-") ? QString() : words.value(2),
                            number(3) == 1);
    else if (verb == QLatin1String("finish_animation")) {
        if (object->m_animation)
            object->m_animation->setCurrentTime(object->m_animation->totalDuration());
    } else if (verb == QLatin1String("wait")) {
        // The time given, and then whatever delayed edit points a loaded machine has not set yet.
        QTest::qWait(number(1));
        QElapsedTimer waited;
        waited.start();
        while (object && object->m_edit_points_due > 0 && waited.elapsed() < 20000)
            QTest::qWait(10);
    } else if (verb == QLatin1String("restyle"))
        object->update_style(QString(), zv_test_style_settings());
    else {
        problem = QStringLiteral("unknown action: ") + line;
        return false;
    }
    Q_UNUSED(screen)
    return true;
}

} // namespace

class test_screen_object_cases : public QObject
{
    Q_OBJECT

private slots:
    void runs_the_case_data()
    {
        QTest::addColumn<QString>("folder");
        const QDir root(case_root());
        const QStringList folders = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QVERIFY2(!folders.isEmpty(), qPrintable(root.path()));
        for (const QString& folder : folders)
            QTest::newRow(qPrintable(folder)) << root.filePath(folder);
    }
    void runs_the_case()
    {
        QFETCH(QString, folder);
        zv_test_screen screen;
        screen.style_settings = zv_test_style_settings();
        QFile texts(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/screen.txt"));
        QVERIFY(texts.open(QIODevice::ReadOnly));
        screen.settings = QString::fromUtf8(texts.readAll());
        QPointer<zv_object> object =
            screen.add(QStringLiteral("zv_object-case"), read_text(folder + "/object.txt"));
        for (const QString& line : read_lines(folder + "/actions.txt")) {
            QString problem;
            QVERIFY2(object, qPrintable(QStringLiteral("the object is gone before: ") + line));
            QVERIFY2(run(screen, object, line, problem), qPrintable(problem));
        }
        QStringList changes;
        for (int index = 0; index < screen.changes.size(); ++index) {
            changes << screen.changes.at(index).line().replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            for (int point : qAsConst(screen.edit_points)) {
                if (point == index + 1)
                    changes << QStringLiteral("edit point");
            }
        }
        QCOMPARE(changes.join(QLatin1Char('\n')),
                 read_lines(folder + "/expected_changes.txt").join(QLatin1Char('\n')));
        for (const QString& line : read_lines(folder + "/expected_working.txt")) {
            const bool saved = line.startsWith(QStringLiteral("saved:"));
            const QString check = saved ? line.mid(6) : line;
            const QString key = check.section(QLatin1Char('='), 0, 0);
            const QString value = check.section(QLatin1Char('='), 1);
            const zv_string& data = saved ? object->m_saved_data : object->m_working_data;
            QCOMPARE(key + QLatin1Char('=') + data.get_string(key), key + QLatin1Char('=') + value);
        }
    }
};

QTEST_MAIN(test_screen_object_cases)
#include "test_screen_object_cases.moc"
