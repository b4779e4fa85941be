// The widgets' part of the application specification: its keys are defined once, its width texts and
// results texts are complete, and every sample field record builds its kind. Grabs a sample form, a
// results panel and a named splitter to PNG beside the build for a person to look at.
#include "../common/zv_test_grab.h"
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QParallelAnimationGroup>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

#include "../common/zv_test_home.h"
#include "zv_results.h"
#include "zv_splitter.h"
#include "zv_splitter_handle.h"
#include "zv_table_widget.h"
#include "zv_widget.h"

namespace {

// A file that cannot be opened gives a null string, the same as no content to the callers;
// initTestCase turns that into a failure with its emptiness checks.
QString read_text(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Names of the elements at the top level of a tagged text.
QStringList top_level_keys(const QString& text)
{
    QStringList keys;
    // The slash is not in the character class, so a closing tag never matches as an opening one.
    const QRegularExpression opening("<([A-Za-z0-9_]+)>");
    int position = 0;
    while (true) {
        const QRegularExpressionMatch match = opening.match(text, position);
        if (!match.hasMatch())
            break;
        const QString key = match.captured(1);
        keys << key;
        const int closing = text.indexOf("</" + key + ">", match.capturedEnd());
        // An element without its closing tag ends the scan: its own name is in the list, but
        // nothing after it is.
        if (closing < 0)
            break;
        // Jumps past the whole element, so tags nested in it are not listed. The 3 counts the "</"
        // and ">" around the name: for the key "abc" closing at 20, the search goes on at 26.
        position = closing + key.length() + 3;
    }
    return keys;
}

// The colour of the grabbed widget at a point of one of its children, given in that child's own
// coordinates.
QColor colour_at(const QImage& grab, const QWidget* top, const QWidget* child, QPoint point)
{
    // mapTo gives logical coordinates, while the grabbed image is in device pixels. At a ratio of
    // 2 the point (10, 5) is read at (20, 10). The top widget must be an ancestor of the child, as
    // mapTo requires.
    const QPoint at = child->mapTo(top, point) * grab.devicePixelRatio();
    return grab.pixelColor(at);
}

// Allows a difference of 8 in each channel and ignores alpha. For #f4f4f4, which is 244 in each
// channel, 236 to 252 passes.
bool near(const QColor& colour, const QColor& wanted)
{
    return qAbs(colour.red() - wanted.red()) <= 8 && qAbs(colour.green() - wanted.green()) <= 8 &&
           qAbs(colour.blue() - wanted.blue()) <= 8;
}

// True when the child's area of the grab holds pixels of the text colour: its text was painted.
bool shows_text(const QImage& grab, const QWidget* top, const QWidget* child)
{
    // The colour comes from the child's own palette and foreground role, so the check follows the
    // theme of the platform the test runs on.
    const QColor ink = child->palette().color(child->foregroundRole());
    for (int y = 0; y < child->height(); ++y) {
        for (int x = 0; x < child->width(); ++x) {
            // One matching pixel is enough, since the smoothed edges of letters blend with the
            // background and only their cores come near the full text colour.
            if (near(colour_at(grab, top, child, QPoint(x, y)), ink))
                return true;
        }
    }
    return false;
}

QString grab_folder()
{
    return zv_test_grab_folder(QString(ZV_BINARY_DIR), QStringLiteral("widgets_grabs"));
}

} // namespace

// Qt Test calls initTestCase first and then the test slots in their declared order. A slot ending
// in _data supplies the rows for the slot of the same name without that ending, which runs once
// per row.
class test_widgets_specification : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keys_are_defined_once();
    void width_texts_name_every_column_data();
    void width_texts_name_every_column();
    void rules_columns_hold_their_fixed_texts();
    void sample_records_build_their_kinds_data();
    void sample_records_build_their_kinds();
    void grabs_show_the_widgets();

private:
    // Built with the test object, so it is in place before initTestCase and lasts until the last
    // slot has run.
    zv_test_home m_home{QStringLiteral(".local/share")};
    // The widgets' own part, read from the source tree, and below it the joined specification,
    // read from the build folder. The build must have written the joined text before this test
    // runs. If either is empty, initTestCase fails and Qt Test skips the other tests.
    zv_string m_widgets;
    QString m_joined;
};

void test_widgets_specification::initTestCase()
{
    m_widgets = zv_string(read_text(QString(ZV_SOURCE_DIR) + "/resources/specification/widgets.txt"));
    m_joined = read_text(QString(ZV_BINARY_DIR) + "/Resources/specification.txt");
    QVERIFY(!m_widgets.is_empty());
    QVERIFY(!m_joined.isEmpty());
}

void test_widgets_specification::keys_are_defined_once()
{
    const QStringList keys = top_level_keys(m_widgets.m_text);
    // Guards the loop below, which would pass without checking anything if the scan found no keys.
    QVERIFY(keys.contains("widgets_sample_fields"));
    // Counts the opening tag at any depth of the joined text, so a nested element elsewhere may
    // not reuse one of these names either. A count of zero fails as well, which shows a joined
    // text that lacks the widgets' part.
    for (const QString& key : keys)
        QVERIFY2(m_joined.count("<" + key + ">") == 1, qPrintable(key + " is defined more than once"));

    // The element's content is wrapped in a zv_string of its own, so that the keys below are
    // looked up inside it and not in the whole widgets text.
    const zv_string results(m_widgets.get_string("widgets_results_texts"));
    for (const char* key :
         {"percent_correct_label", "pass_rate_label", "pass_cats_label", "num_results_label",
          "screen_cats_label", "explanation_label", "results_button_label", "default_green"})
        QVERIFY2(!results.get_string(key).isEmpty(), key);
    QVERIFY(results.get_string("progress_bar_style_sheet").contains("__colour__"));
}

void test_widgets_specification::width_texts_name_every_column_data()
{
    QTest::addColumn<QString>("key");
    // The last key is a single dotted path written as two adjacent literals. It leads to the
    // widths nested in a sample record, while the others are top-level keys.
    for (const char* key :
         {"user_table_widths", "groups_table_widths", "accounts_table_widths", "find_content_table_widths",
          "results_rules_table_widths", "categories_table_widths",
          "widgets_sample_fields.sample_category_table."
          "content_pass_category_table_widths"})
        QTest::newRow(key) << QString(key);
}

void test_widgets_specification::width_texts_name_every_column()
{
    QFETCH(QString, key);
    const zv_string width_text(m_widgets.get_string(key));
    // Nine or more numbers of its own, so the table does not fall back to the built-in list.
    QVERIFY(width_text.get_clean_list("default", ",").size() >= 9);
    // Compares the numbers read with the entries listed, so an entry that read_widths drops or
    // adds shows up as a difference in count.
    QCOMPARE(zv_table_widget::read_widths(width_text.m_text).size(),
             width_text.get_clean_list("default", ",").size());
}

// The rules table's fixed cell texts fit their columns with a menu's arrow beside them ("no pass
// level" was cut in the middle).
void test_widgets_specification::rules_columns_hold_their_fixed_texts()
{
    // The cell texts are looked up in the joined specification, the widths in the widgets' own
    // part.
    const zv_string joined(m_joined);
    const QList<int> widths =
        zv_table_widget::read_widths(m_widgets.get_string("results_rules_table_widths"));
    // The checks below index columns up to 8, so at() needs nine entries.
    QVERIFY(widths.size() >= 9);
    // Measured in the desktop's usual size, whatever the platform of the test.
    QFont font = QApplication::font();
    font.setPointSize(9);
    const QFontMetrics metrics(font);
    // A text 70 pixels wide needs a column of at least 100. A failed QVERIFY2 returns from this
    // lambda alone: the test is marked as failed, but the later calls still run.
    const auto fits = [&](int column, const QStringList& texts) {
        for (const QString& text : texts)
            QVERIFY2(metrics.horizontalAdvance(text) + 30 <= widths.at(column),
                     qPrintable(text + " in " + QString::number(widths.at(column))));
    };
    fits(2, {joined.get_string("rule_percentage"), joined.get_string("rule_score")});
    fits(5, joined.get_string("rule_comp_symbols").split(','));
    fits(7, {joined.get_string("rule_level_none_label")});
    fits(8, joined.get_string("rule_try_again_options").split(','));
}

void test_widgets_specification::sample_records_build_their_kinds_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("kind");

    // The order carries meaning: the name at index n is tested as kind n + 1, so sample_line_edit
    // at index 2 is kind 3. A name inserted in the middle shifts the kinds of all those after it.
    const char* const samples[] = {
        "sample_label",     "sample_group_box",    "sample_line_edit",     "sample_text_edit",
        "sample_combo_box", "sample_spin_box",     "sample_date_edit",     "sample_time_edit",
        "sample_check_box", "sample_radio_button", "sample_check_list",    "sample_category_table",
        "sample_text_list", "sample_push_button",  "sample_history_table", "sample_tab_widget"};
    for (int kind = 1; kind <= 16; ++kind)
        QTest::newRow(samples[kind - 1]) << QString(samples[kind - 1]) << kind;
    // Kind 3 again, the number of sample_line_edit: a password field is a line edit built from a
    // different record.
    QTest::newRow("sample_password") << "sample_password" << 3;
}

void test_widgets_specification::sample_records_build_their_kinds()
{
    QFETCH(QString, sample);
    QFETCH(int, kind);

    const QString record = m_widgets.get_string("widgets_sample_fields." + sample);
    QVERIFY(!record.isEmpty());
    QWidget page;
    zv_widget field;
    field.initialize(&page, e_zvw(kind), record);
    QVERIFY(field.control());
    const QString caption = zv_string(record).get_string("label");
    // A field built without a label widget must come from a record without a caption; a null
    // string and an empty one compare equal here.
    QCOMPARE(field.m_label ? field.m_label->text() : QString(), caption);
    if (kind == zvw_combo_box)
        QCOMPARE(field.m_combo_box->count(), 3);
    if (kind == zvw_check_list)
        QCOMPARE(field.m_check_list->rowCount(), 3);
    if (kind == zvw_category_table) {
        // Rows count from 0, so row 4 is the fifth level.
        QCOMPARE(field.m_category_table->item(4, 0)->text(), QString("Level 5"));
        field.set("pass_category", "<level_1><retake_access>2</retake_access><retake_time_period>9"
                                   "</retake_time_period></level_1>");
        // The period 9 set above must appear as this text in the first level's row, not as an
        // empty cell.
        QCOMPARE(field.m_category_table->item(0, 5)->text(), QString("unknown unit"));
    }
    if (kind == zvw_history_table) {
        field.set("</change>", "<tag>pass_category.level_1.pass</tag></change>");
        QCOMPARE(field.m_history_table->item(0, 2)->text(), QString("Pass levels"));
    }
}

void test_widgets_specification::grabs_show_the_widgets()
{
    const zv_string samples(m_widgets.get_string("widgets_sample_fields"));
    QWidget form;
    auto* grid = new QGridLayout(&form);
    QList<zv_widget> fields;
    // The order fixes the indexes used below: fields[3] is the combo box and fields[9] the
    // category table. The time edit at 6 and the push button at 10 are given no value.
    const QList<QPair<QString, e_zvw>> shown = {{"sample_label", zvw_label},
                                                {"sample_line_edit", zvw_line_edit},
                                                {"sample_password", zvw_line_edit},
                                                {"sample_combo_box", zvw_combo_box},
                                                {"sample_spin_box", zvw_spin_box},
                                                {"sample_date_edit", zvw_date_edit},
                                                {"sample_time_edit", zvw_time_edit},
                                                {"sample_check_box", zvw_check_box},
                                                {"sample_check_list", zvw_check_list},
                                                {"sample_category_table", zvw_category_table},
                                                {"sample_push_button", zvw_push_button}};
    for (const auto& entry : shown) {
        zv_widget field;
        field.initialize(&form, entry.second, samples.get_string(entry.first));
        // Read once, before anything is added, so that label and control share a row. Asking again
        // after adding the label would put the control one row lower.
        const int row = grid->rowCount();
        if (field.m_label)
            grid->addWidget(field.m_label, row, 0);
        grid->addWidget(field.control(), row, 1);
        // The list holds copies that outlive the local field, and their pointers are used below.
        // The widgets themselves belong to the form, which the layout makes their parent.
        fields << field;
    }
    fields[0].set("text_label", "75");
    fields[1].set("username", "alee");
    fields[2].set("password", "secret");
    fields[3].set("account", "acc-main");
    fields[4].set("time_allowed", "45");
    fields[5].set("from", "20240315");
    fields[7].set("show_results", "1");
    fields[8].set("rights", "<r>publish_content</r>", "r");
    // Put in place before the set call below, whose first level names the colour gold.
    fields[9].m_settings = zv_string("<colour_gold><value>ffd700</value></colour_gold>");
    fields[9].set("pass_category",
                  "<level_1><pass>1</pass><colour>gold</colour><result_description>Merit"
                  "</result_description><retake_access>2</retake_access><retake_time_number>2"
                  "</retake_time_number><retake_time_period>2</retake_time_period></level_1>");
    form.resize(700, 900);
    form.show();
    // The form must be on the screen before the grab: its layout then has given the children the
    // places and sizes that colour_at and shows_text rely on.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage form_image = form.grab().toImage();
    QVERIFY(form_image.save(grab_folder() + "/form_fields.png"));
    QCOMPARE(fields[1].m_line_edit->text(), QString("alee"));
    QVERIFY(shows_text(form_image, &form, fields[0].control()));
    QVERIFY(shows_text(form_image, &form, fields[1].m_line_edit));
    // The password is never readable on the screen.
    QCOMPARE(fields[2].m_line_edit->echoMode(), QLineEdit::Password);
    // displayText is what the field draws, while text() would still return the password itself.
    QVERIFY(fields[2].m_line_edit->displayText() != QString("secret"));

    QWidget panel_page;
    auto* panel_layout = new QGridLayout(&panel_page);
    zv_results results(&panel_page);
    s_results_package package;
    package.button_id = "0_0";
    const zv_string texts(m_widgets.get_string("widgets_results_texts"));
    // Creates the panel and its lines inside package, so it must come before panel_widget is laid
    // out and before the figures are filled in.
    results.create_results_package(package, &panel_page, texts);
    panel_layout->addWidget(package.panel_widget, 0, 0);
    QParallelAnimationGroup group;
    // The bar numbers are hundredths of a percent: 64% goes with 6400 and 80% with 8000. Figure
    // and bar are passed separately.
    results.fill_results_package(
        package,
        "<percent_correct><figure>64%</figure><bar>6400</bar></percent_correct>"
        "<pass_rate><figure>80%</figure><bar>8000</bar><colour>#4169e1</colour></pass_rate>"
        "<pass_categories><pass_cat><label>Merit</label><figure>12</figure><bar>3000</bar></pass_cat>"
        "</pass_categories><num_results>40</num_results><explanation>Figures of the last 40 attempts."
        "</explanation>",
        &group, texts.get_string("progress_bar_style_sheet"));
    group.start();
    // Runs the event loop until the animations end, for up to 60 seconds. Read earlier, the bars
    // could still be on their way to their final values.
    QTRY_COMPARE_WITH_TIMEOUT(int(group.state()), int(QAbstractAnimation::Stopped), 60000);
    panel_page.resize(500, 400);
    panel_page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel_page));
    QCOMPARE(package.percent_correct_line.progress_bar->value(), 6400);
    const QImage panel_image = panel_page.grab().toImage();
    QVERIFY(panel_image.save(grab_folder() + "/results_panel.png"));
    // The pass-rate bar is filled in its own colour to 80 % of its width, and empty beyond.
    const QProgressBar* pass_rate = package.pass_rate_line.progress_bar;
    const int middle = pass_rate->height() / 2;
    // Two fifths is 40 % of the width, well inside the 80 % fill, and the nine tenths below lies
    // beyond it. In a bar 300 pixels wide the fill ends near 240, and the points are at 120 and
    // 270.
    const QColor filled =
        colour_at(panel_image, &panel_page, pass_rate, QPoint(pass_rate->width() * 2 / 5, middle));
    QVERIFY2(near(filled, QColor("#4169e1")), qPrintable(filled.name()));
    const QColor empty =
        colour_at(panel_image, &panel_page, pass_rate, QPoint(pass_rate->width() * 9 / 10, middle));
    QVERIFY2(near(empty, QColor("#f4f4f4")), qPrintable(empty.name()));
    QVERIFY(shows_text(panel_image, &panel_page, package.pass_rate_line.figure_label));

    zv_splitter splitter(nullptr);
    splitter.setOrientation(Qt::Vertical);
    for (int index = 0; index < 3; ++index)
        splitter.addWidget(new QLabel(QString("Panel %1").arg(index)));
    // Handle 1 lies between the first and second panels; Qt keeps handle 0 hidden. The colour is
    // passed without a leading "#".
    qobject_cast<zv_splitter_handle*>(splitter.handle(1))->set_colour_and_name("Live exams (3)", "e0ffe0");
    splitter.resize(300, 240);
    splitter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitter));
    const QImage splitter_image = splitter.grab().toImage();
    QVERIFY(splitter_image.save(grab_folder() + "/named_splitter.png"));
    // The named handle starts in its own colour at the left.
    const QWidget* handle = splitter.handle(1);
    // Five pixels up from the handle's height: in a handle 20 high this reads row 15 at the left
    // edge.
    const QColor band = colour_at(splitter_image, &splitter, handle, QPoint(0, handle->height() - 5));
    QVERIFY2(near(band, QColor("#e0ffe0")), qPrintable(band.name()));
}

QTEST_MAIN(test_widgets_specification)
#include "test_widgets_specification.moc"
