// Case folders of screen operations: screen data in, an operation list, the change queue, the working
// screen data and the screen's state out. Each folder under cases/ holds screen.txt, operations.txt,
// expected_changes.txt, expected_working.txt and expected_state.txt. Ids made during the run read
// "zv_object-new1", "zv_object-new2" ... in the order they first appear. With ZV_SCREEN_WRITE_CASES=1
// the expected files are written from the run (check them by hand before committing them).
#include "../common/zv_test_home.h"
#include "zv_answer_items.h"
#include "zv_screen_recorder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The environment variable replaces the folder in the source tree, so another set of cases can be
// run without rebuilding.
QString case_root()
{
    return qEnvironmentVariable("ZV_SCREEN_CASES", QStringLiteral(ZV_SOURCE_DIR "/tests/screen/cases"));
}

// A file that cannot be opened reads as empty. The texts compared with the expected files end in a
// newline even when nothing happened, so a missing expected file fails its comparison.
QString read_text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Only a # in the first column marks a remark. Kept lines are not trimmed, so leading and trailing
// spaces stay part of the operation.
QStringList read_lines(const QString& path)
{
    QStringList lines;
    for (const QString& line : read_text(path).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
            lines << line;
    }
    return lines;
}

// QVERIFY returns from this function only, which is why it must return void; a failed write marks
// the test as failed but the caller carries on.
void write_text(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// Fresh ids are random: each becomes zv_object-new<n> by order of first appearance.
class id_names
{
public:
    // The names are remembered between calls, so one instance must serve all outputs of a case for
    // an id to read the same in each. Text that already held an id of this form in screen.txt is
    // renamed as well.
    QString apply(QString text)
    {
        static const QRegularExpression fresh(
            QStringLiteral("zv_object-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
        // Names are collected over the whole text before anything is replaced, so numbers follow
        // the order of appearance: the first unknown id gets size 0 plus 1, the next gets 2, and a
        // repeated id keeps its number.
        auto it = fresh.globalMatch(text);
        while (it.hasNext()) {
            const QString id = it.next().captured(0);
            if (!m_names.contains(id))
                m_names.insert(id, QStringLiteral("zv_object-new%1").arg(m_names.size() + 1));
        }
        // The hash gives its entries in no fixed order. That does no harm, because the ids all
        // have one length and none can be part of another or of a replacement name.
        for (auto name = m_names.constBegin(); name != m_names.constEnd(); ++name)
            text.replace(name.key(), name.value());
        return text;
    }

private:
    QHash<QString, QString> m_names;
};

// Writes one labelled line per aspect after the notes. An empty list still leaves its label and
// the space after it, which the expected file has to keep.
QString state_of(const zv_screen& screen, const QStringList& notes)
{
    QStringList objects;
    QStringList selected;
    // The list holds guarded pointers, which turn null when their object is destroyed, so empty
    // entries are passed over.
    for (const QPointer<zv_object>& ob : screen.objects()) {
        if (!ob)
            continue;
        objects << ob->m_id + QLatin1Char(':') + QString::number(ob->m_object_number);
        if (ob->m_selected)
            selected << ob->m_id;
    }
    QStringList points;
    // Points are counted from 1 to match the undo position: an edit point on the second of two
    // entries prints as "undo: 2/2 points 2" when nothing is undone.
    for (int i = 0; i < screen.m_undo_list.size(); ++i) {
        if (screen.m_undo_list.at(i).edit_point)
            points << QString::number(i + 1);
    }
    QStringList lines = notes;
    lines << QStringLiteral("objects: ") + objects.join(QLatin1Char(' '))
          << QStringLiteral("selected: ") + selected.join(QLatin1Char(' '))
          << QStringLiteral("undo: %1/%2 points %3")
                 .arg(screen.m_undo_position)
                 .arg(screen.m_undo_list.size())
                 .arg(points.join(QLatin1Char(',')))
          << QStringLiteral("groups: ") + screen.m_groups_list.join(QLatin1Char(';'))
          << QStringLiteral("results: ") + screen.m_results_text_order.join(QLatin1Char(';'));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Runs one operation line; false with a message for a line it does not know.
bool run(zv_screen_recorder& r, const QString& line, QStringList& notes, QString& problem)
{
    zv_screen* s = r.screen.get();
    // A line is cut at its first two spaces only. For "apply a b c" the verb is "apply", first is
    // "a" and after_first is "b c", so data may itself contain spaces.
    const QString verb = line.section(QLatin1Char(' '), 0, 0);
    const QString rest = line.section(QLatin1Char(' '), 1);
    const QString first = rest.section(QLatin1Char(' '), 0, 0);
    const QString after_first = rest.section(QLatin1Char(' '), 1);
    // A lone dash in the operation file stands for an empty value, which would otherwise be
    // invisible at the end of a line.
    auto value_of = [](const QString& text) { return text == QLatin1String("-") ? QString() : text; };
    // Operations that take no argument are called through this table of member pointers; one that
    // needs arguments has to get its own branch below.
    static const QHash<QString, void (zv_screen::*)()> plain{{"select_all", &zv_screen::select_all},
                                                             {"undo", &zv_screen::undo},
                                                             {"redo", &zv_screen::redo},
                                                             {"edit_point", &zv_screen::set_edit_point},
                                                             {"align_left", &zv_screen::align_left},
                                                             {"align_top", &zv_screen::align_top},
                                                             {"align_right", &zv_screen::align_right},
                                                             {"align_bottom", &zv_screen::align_bottom},
                                                             {"align_h_center", &zv_screen::align_h_center},
                                                             {"align_v_center", &zv_screen::align_v_center},
                                                             {"distribute_h", &zv_screen::distribute_h},
                                                             {"distribute_v", &zv_screen::distribute_v},
                                                             {"paste", &zv_screen::paste_object},
                                                             {"duplicate", &zv_screen::duplicate_object},
                                                             {"delete", &zv_screen::delete_object},
                                                             {"group", &zv_screen::group_selected},
                                                             {"ungroup", &zv_screen::ungroup_selected},
                                                             {"wipe", &zv_screen::wipe_changes},
                                                             {"key_complete", &zv_screen::key_move_complete}};
    // The operation file gives the id before the data for "create", while create_object takes them
    // the other way round. "click" passes true unless the word "keep" follows the id. Numbers go
    // through toInt, so a word that is no number counts as 0.
    if (plain.contains(verb))
        (s->*plain.value(verb))();
    else if (verb == QLatin1String("show"))
        s->select(true);
    else if (verb == QLatin1String("leave"))
        s->select(false);
    else if (verb == QLatin1String("select"))
        s->select_items(rest.split(QLatin1Char(','), Qt::SkipEmptyParts));
    else if (verb == QLatin1String("click"))
        s->object_focus_call(first, after_first != QLatin1String("keep"));
    else if (verb == QLatin1String("copy"))
        s->copy_or_cut_object(false);
    else if (verb == QLatin1String("cut"))
        s->copy_or_cut_object(true);
    else if (verb == QLatin1String("create"))
        s->create_object(after_first, first, true);
    else if (verb == QLatin1String("apply") || verb == QLatin1String("apply_saved"))
        s->update_data(first, value_of(after_first), verb == QLatin1String("apply_saved"));
    else if (verb == QLatin1String("results"))
        s->update_results_text(first, after_first.toInt());
    else if (verb == QLatin1String("common"))
        s->object_common_value(e_common_type(first.toInt()), after_first.toInt());
    else if (verb == QLatin1String("key"))
        s->key_move(e_common_type(first.toInt()), after_first.toInt());
    else if (verb == QLatin1String("tab")) {
        // This query changes no data that the other outputs would show, so its answer goes into
        // the notes and from there to the top of the state text. A negative index means there is
        // no next object.
        const int index = s->next_tab_object(first);
        notes << QStringLiteral("tab ") + first + QStringLiteral(" -> ") +
                     (index < 0 ? QStringLiteral("none") : s->objects().at(index)->m_id);
    } else {
        problem = QStringLiteral("unknown operation: ") + line;
        return false;
    }
    return true;
}

} // namespace

// Each case folder becomes one data row. The row replays its operations on a fresh screen, turns
// changes, working data and state into text with stable ids, and compares the three with the
// stored files.
class test_screen_cases : public QObject
{
    Q_OBJECT

    zv_test_home m_home;

private slots:
    void initTestCase()
    {
        // Working folder and answer kinds are set once, before any row builds a screen.
        QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
        zv_answer_items::register_kinds();
    }

    void runs_the_case_data()
    {
        QTest::addColumn<QString>("folder");
        const QDir root(case_root());
        const QStringList folders = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        // A wrong or empty case root fails here; otherwise the run would have no rows and could go
        // unnoticed.
        QVERIFY2(!folders.isEmpty(), qPrintable(root.path()));
        for (const QString& folder : folders)
            QTest::newRow(qPrintable(folder)) << root.filePath(folder);
    }
    void runs_the_case()
    {
        QFETCH(QString, folder);
        QString screen_data = read_text(folder + "/screen.txt");
        // Takes off just the one newline that ends the text file, so it does not become part of
        // the screen data.
        screen_data.chop(screen_data.endsWith(QLatin1Char('\n')) ? 1 : 0);
        zv_screen_recorder r(screen_data);
        // The signal is recorded in the same list as the changes, so the expected file also fixes
        // when it comes relative to them.
        QObject::connect(r.screen.get(), &zv_screen::set_undo_and_redo, r.screen.get(),
                         [&r] { r.changes << QStringLiteral("set_undo_and_redo"); });
        QStringList notes;
        for (const QString& line : read_lines(folder + "/operations.txt")) {
            QString problem;
            // An unknown operation ends the case at once, before later lines run or expected files
            // are written.
            QVERIFY2(run(r, line, notes, problem), qPrintable(problem));
        }
        // Shared by the three texts below. The changes go through it first, so they decide the
        // numbering, and the working data and state follow it.
        id_names names;
        QStringList changes;
        // Line breaks inside a change are written as a backslash and an n, which keeps one change
        // on one line of the file.
        for (const QString& change : qAsConst(r.changes))
            changes << names.apply(change).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        const QString got_changes = changes.join(QLatin1Char('\n')) + QLatin1Char('\n');
        const QString got_working = names.apply(r.screen->m_working_data.m_text) + QLatin1Char('\n');
        const QString got_state = names.apply(state_of(*r.screen, notes));
        // The comparisons below still run after writing and then read back the new files, so a
        // writing run passes whenever the files could be written.
        if (qEnvironmentVariableIntValue("ZV_SCREEN_WRITE_CASES") == 1) {
            write_text(folder + "/expected_changes.txt", got_changes);
            write_text(folder + "/expected_working.txt", got_working);
            write_text(folder + "/expected_state.txt", got_state);
        }
        QCOMPARE(got_changes, read_text(folder + "/expected_changes.txt"));
        QCOMPARE(got_working, read_text(folder + "/expected_working.txt"));
        QCOMPARE(got_state, read_text(folder + "/expected_state.txt"));
    }
};

QTEST_MAIN(test_screen_cases)
#include "test_screen_cases.moc"
