// The editor's visual style: a style folder of the database read once by its resolved name, handed to
// the next version's screens and, through its editor style sheet, to the paste box; names that are not
// one folder, or folders without a settings file, leave the loaded style as it was.
#include "editor_fixture.h"
#include "zv_paste_box.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

using namespace editor_test;

namespace {

void write(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

QString editor_log()
{
    QFile log(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Zovira/logs/editor.log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

QString style_text(const QString& name)
{
    return item("style_name", name) + item("editor_css", "p { color: #" + name.left(1) + "00000; }");
}

} // namespace

class test_edit_style : public QObject
{
    Q_OBJECT

private slots:
    void loads_a_style_once_by_its_resolved_name();
    void keeps_the_loaded_style_when_a_name_fails_data();
    void keeps_the_loaded_style_when_a_name_fails();
    void styles_the_content_report_by_the_loaded_style();
};

void test_edit_style::loads_a_style_once_by_its_resolved_name()
{
    editor_fixture f;
    zv_edit& editor = f.editor();
    write(f.m_folder + "styles/house/style.txt", style_text("house"));
    write(f.m_folder + "styles/both/style.txt", style_text("both"));
    write(f.m_folder + "styles/both/style.q", style_text("quiet"));
    write(f.m_folder + "styles/old/style.q", style_text("old"));
    f.m_table->amend_record(screen_record("s-1", "c-1", "One", text_object("zv_object-a", 10, 10)));
    f.log_on(QString(), item("default_visual_style", "house"));
    editor.display_versions_and_questions(f.content("c-1", {"s-1"}));
    zv_screen* screen = editor.version_entry(-1)->screens.first();

    // "0" is the station's default, loaded under its own name and handed to the screen and the box.
    editor.load_style("0");
    QCOMPARE(editor.m_style.first_text, QString("house"));
    QCOMPARE(editor.m_style.style_folder, f.m_folder + "styles/house/");
    QCOMPARE(screen->m_style_folder, f.m_folder + "styles/house/");
    QCOMPARE(screen->m_style_settings, style_text("house"));
    QCOMPARE(editor.m_paste_box->document()->defaultStyleSheet(), QString("p { color: #h00000; }"));

    // The same style asked for again, by either name, reads nothing: a changed file is not seen.
    write(f.m_folder + "styles/house/style.txt", style_text("changed"));
    editor.load_style("house");
    editor.load_style("0");
    QCOMPARE(screen->m_style_settings, style_text("house"));

    // style.txt goes before style.q; a folder with style.q alone loads that.
    editor.load_style("both");
    QCOMPARE(screen->m_style_settings, style_text("both"));
    editor.load_style("old");
    QCOMPARE(editor.m_style.style_settings.m_text, style_text("old"));
    QCOMPARE(screen->m_style_folder, f.m_folder + "styles/old/");
}

void test_edit_style::keeps_the_loaded_style_when_a_name_fails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("logged");
    QTest::newRow("no folder") << "missing"
                               << "Invalid style load: missing";
    QTest::newRow("no settings file") << "empty"
                                      << "Invalid style load: empty";
    QTest::newRow("parent folder") << "../house"
                                   << "Invalid style load: ../house";
    QTest::newRow("two folders") << "a/house"
                                 << "Invalid style load: a/house";
    QTest::newRow("empty name") << ""
                                << "Invalid style load: ";
}

void test_edit_style::keeps_the_loaded_style_when_a_name_fails()
{
    QFETCH(QString, name);
    QFETCH(QString, logged);
    editor_fixture f;
    QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME") + "/Zovira/logs");
    write(qEnvironmentVariable("XDG_DATA_HOME") + "/Zovira/logs/editor.log", QString());
    zv_edit& editor = f.editor();
    write(f.m_folder + "styles/house/style.txt", style_text("house"));
    QDir().mkpath(f.m_folder + "styles/empty");
    // A style outside the styles folder that a path could reach.
    write(f.m_folder + "house/style.txt", style_text("outside"));
    write(f.m_folder + "styles/a/house/style.txt", style_text("nested"));
    f.log_on();

    // An empty name while nothing is loaded is no request at all.
    editor.load_style(QString());
    QVERIFY(!editor_log().contains("Invalid style load"));

    editor.load_style("house");
    editor.load_style(name);
    QVERIFY2(editor_log().contains(logged), qPrintable(editor_log()));
    QCOMPARE(editor.m_style.first_text, QString("house"));
    QCOMPARE(editor.m_style.style_settings.m_text, style_text("house"));
    QCOMPARE(editor.m_paste_box->document()->defaultStyleSheet(), QString("p { color: #h00000; }"));
}

// The installed default style's sheet reaches the content report's HTML: its heading takes the style's
// colour, and the report window itself keeps no widget style sheet it could not parse.
void test_edit_style::styles_the_content_report_by_the_loaded_style()
{
    editor_fixture f;
    zv_edit& editor = f.editor();
    QFile installed(QStringLiteral(ZV_SOURCE_DIR "/resources/pdb/styles/zovira_default/style.txt"));
    QVERIFY(installed.open(QIODevice::ReadOnly));
    write(f.m_folder + "styles/zovira_default/style.txt", QString::fromUtf8(installed.readAll()));
    f.m_table->amend_record(screen_record("s-1", "c-1", "One", text_object("zv_object-a", 10, 10)));
    f.log_on(QString(), item("default_visual_style", "zovira_default"));
    editor.display_versions_and_questions(f.content("c-1", {"s-1"}));
    editor.load_style("0");
    const QString css = editor.m_style.style_settings.get_string("editor_css");
    QVERIFY(css.contains("h1 { font-size: 20px; color: #2a6fb0; }"));
    editor.display_content_report();
    QVERIFY(editor.m_report_text);
    QCOMPARE(editor.m_report_text->document()->defaultStyleSheet(), css);
    QVERIFY(editor.m_report_text->styleSheet().isEmpty());
    const QTextBlock heading = editor.m_report_text->document()->firstBlock();
    QCOMPARE(heading.charFormat().foreground().color(), QColor("#2a6fb0"));
    editor.m_report_text->hide();
}

QTEST_MAIN(test_edit_style)
#include "test_edit_style.moc"
