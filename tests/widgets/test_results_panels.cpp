// The results panels: built once with every line, filled from a results text with growing bars.
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QParallelAnimationGroup>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTextTable>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

#include "../common/zv_test_grab.h"
#include "../common/zv_test_home.h"
#include "zv_report_table.h"
#include "zv_results.h"

namespace {

const char texts[] = "<percent_correct_label>Average score</percent_correct_label>"
                     "<pass_rate_label>Pass rate</pass_rate_label><pass_cats_label>Levels</pass_cats_label>"
                     "<num_results_label>Results</num_results_label><screen_cats_label>Categories"
                     "</screen_cats_label><explanation_label>About</explanation_label>"
                     "<results_button_label>Details</results_button_label>"
                     "<progress_bar_style_sheet>QProgressBar::chunk { background-color: __colour__; }"
                     "</progress_bar_style_sheet><default_green>#00aa00</default_green>";
const char sheet[] = "QProgressBar::chunk { background-color: __colour__; }";

QString item(const QString& label, const QString& figure, const QString& bar,
             const QString& colour = QString())
{
    QString text = "<figure>" + figure + "</figure><bar>" + bar + "</bar>";
    if (!label.isEmpty())
        text += "<label>" + label + "</label>";
    if (!colour.isEmpty())
        text += "<colour>" + colour + "</colour>";
    return text;
}

QString categories(const QString& tag, int count)
{
    QString text;
    for (int index = 0; index < count; ++index)
        text += "<" + tag + ">" + item(QString("C%1").arg(index), "1", "100") + "</" + tag + ">";
    return text;
}

int shown_lines(const QList<s_results_line>& lines)
{
    int shown = 0;
    for (const s_results_line& line : lines)
        shown += !line.caption_label->isHidden() ? 1 : 0;
    return shown;
}

// A report of one table of rows rows, its cells written in every way rich text reads them.
QString report_table(int rows)
{
    const QStringList cells{"Ann &amp; Bo &lt;3&gt;",
                            "  spaced \n  out  ",
                            "<b>bold</b> and <i>it</i>al",
                            "two<br>lines",
                            "&#65;&#x42;&quot;&nbsp;x",
                            "&unknown; &amp",
                            "&lt;td&gt;",
                            "7.5%"};
    QString html =
        "<div><table border=\"1\"><tr><th>User</th><th>Started &amp; ended</th><th>Score</th></tr>";
    for (int row = 0; row < rows; ++row)
        html += "<tr><td>" + cells.at(row % cells.size()) + QString::number(row) + "</td><td>" +
                cells.at((row + 3) % cells.size()) + "</td><td>" + QString::number(row * 1.5, 'f', 1) +
                "</td></tr>";
    return html + "</table></div>";
}

// Each cell of the only table as rich text lays it out.
QList<QStringList> shown_cells(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    QTextTable* table = nullptr;
    for (QTextBlock block = document.begin(); block.isValid() && !table; block = block.next())
        table = QTextCursor(block).currentTable();
    QList<QStringList> rows;
    for (int row = 0; table && row < table->rows(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            QTextCursor cursor = cell.firstCursorPosition();
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            cells << cursor.selectedText()
                         .replace(QChar::ParagraphSeparator, '\n')
                         .replace(QChar::LineSeparator, '\n');
        }
        rows << cells;
    }
    return rows;
}

// The characters of text laid out in a QTextDocument that lives under the widget: a label showing rich
// text builds one, and lays the whole of it out, at the first key or click it is handed.
int laid_out_characters(const QWidget* widget)
{
    int characters = 0;
    for (const QTextDocument* document : widget->findChildren<QTextDocument*>())
        characters += document->characterCount();
    return characters;
}

// How many bands of rows hold ink (a pixel far from the cell's own background) in the cell's rect of
// the grab: one for each line of text painted.
int painted_lines(const QImage& grab, const QRect& cell)
{
    const QRect inner = cell.adjusted(2, 2, -2, -2);
    const QRgb background = grab.pixel(inner.topLeft());
    int bands = 0;
    bool in_band = false;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        bool ink = false;
        for (int x = inner.left(); x <= inner.right() && !ink; ++x)
            ink = qAbs(qGray(grab.pixel(x, y)) - qGray(background)) > 80;
        if (ink && !in_band)
            ++bands;
        in_band = ink;
    }
    return bands;
}

} // namespace

class test_results_panels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void builds_every_line_hidden();
    void fills_lines_and_categories_data();
    void fills_lines_and_categories();
    void second_fill_hides_unused_lines();
    void bars_grow_to_their_figure_data();
    void bars_grow_to_their_figure();
    void keeps_caption_and_style_without_them();
    void explanation_sizes_its_row();
    void results_button_reports_panel();
    void shows_a_long_report_table_in_a_view_data();
    void shows_a_long_report_table_in_a_view();
    void keeps_only_the_rows_near_sight_of_a_report_read_whole();
    void no_key_or_click_lays_the_whole_report_out_data();
    void no_key_or_click_lays_the_whole_report_out();
    void cuts_long_names_and_shows_every_figure_whole();
    void view_cells_read_as_rich_text_shows_them();
    void reads_cells_as_rich_text_does_data();
    void reads_cells_as_rich_text_does();

private:
    // The panel laid out as a browser's splitter lays it out, in a window width wide, showing html;
    // the report's view, or nullptr.
    QTableView* show_in_panel(const QString& html, int width);

    zv_test_home m_home{QStringLiteral(".local/share")};
    QWidget* m_page = nullptr;
    zv_results* m_results = nullptr;
    s_results_package m_package;
    QPointer<QParallelAnimationGroup> m_group;
};

void test_results_panels::init()
{
    m_page = new QWidget;
    m_results = new zv_results(m_page);
    m_group = new QParallelAnimationGroup;
    m_package = s_results_package();
    m_package.button_id = "0_1";
    m_results->create_results_package(m_package, m_page, zv_string(texts));
}

void test_results_panels::cleanup()
{
    delete m_group;
    delete m_page;
}

QTableView* test_results_panels::show_in_panel(const QString& html, int width)
{
    auto* layout = new QVBoxLayout(m_page);
    layout->addWidget(m_package.panel_widget);
    m_page->resize(width, 700);
    m_page->show();
    if (!QTest::qWaitForWindowExposed(m_page))
        return nullptr;
    m_package.message_label->setText(html);
    zv_test_lay_out();
    return m_package.message_label->report_view();
}

void test_results_panels::builds_every_line_hidden()
{
    QCOMPARE(m_package.panel_widget->parentWidget(), m_page);
    QCOMPARE(m_package.pass_cat_lines.size(), 5);
    QCOMPARE(m_package.screen_cat_lines.size(), 100);
    QCOMPARE(m_package.panel_widget->findChildren<QProgressBar*>().size(), 107);
    QCOMPARE(shown_lines(m_package.pass_cat_lines), 0);
    QCOMPARE(shown_lines(m_package.screen_cat_lines), 0);
    QVERIFY(m_package.pass_cats_heading->isHidden());
    QVERIFY(!m_package.num_results_line.progress_bar);
    QCOMPARE(m_package.percent_correct_line.caption_label->text(), QString("Average score"));
    QCOMPARE(m_package.results_button->text(), QString("Details"));
    QVERIFY(m_package.explanation_row >= 0);
    QProgressBar* bar = m_package.pass_rate_line.progress_bar;
    QCOMPARE(bar->maximum(), 10000);
    QVERIFY(!bar->isTextVisible());
    QCOMPARE(bar->maximumHeight(), 17);
    QCOMPARE(bar->styleSheet(), QString("QProgressBar::chunk { background-color: #00aa00; }"));
    QCOMPARE(m_package.grid_layout->rowStretch(m_package.grid_layout->rowCount() - 1), 9);

    // A copy of a package is a second handle on the same widgets.
    s_results_package copy = m_package;
    QCOMPARE(copy.results_button.data(), m_package.results_button.data());
}

void test_results_panels::fills_lines_and_categories_data()
{
    QTest::addColumn<QString>("results");
    QTest::addColumn<int>("pass_lines");
    QTest::addColumn<int>("screen_lines");

    QTest::newRow("seven levels show five")
        << "<pass_categories>" + categories("pass_cat", 7) + "</pass_categories>" << 5 << 0;
    QTest::newRow("empty element ends the list") << "<pass_categories><pass_cat>" + item("A", "1", "1") +
                                                        "</pass_cat><pass_cat></pass_cat><pass_cat>" +
                                                        item("B", "1", "1") + "</pass_cat></pass_categories>"
                                                 << 1 << 0;
    QTest::newRow("no categories") << "<pass_categories>nothing</pass_categories>" << 0 << 0;
    QTest::newRow("screen categories capped")
        << "<screen_categories>" + categories("screen_cat", 120) + "</screen_categories>" << 0 << 100;
    QTest::newRow("empty text") << "" << 0 << 0;
}

void test_results_panels::fills_lines_and_categories()
{
    QFETCH(QString, results);
    QFETCH(int, pass_lines);
    QFETCH(int, screen_lines);

    m_package.message_label->setText("Nothing found");
    m_results->fill_results_package(m_package, results + "<num_results>42</num_results>", m_group, sheet);
    QCOMPARE(shown_lines(m_package.pass_cat_lines), pass_lines);
    QCOMPARE(shown_lines(m_package.screen_cat_lines), screen_lines);
    QCOMPARE(!m_package.pass_cats_heading->isHidden(), pass_lines > 0);
    QCOMPARE(!m_package.screen_cats_heading->isHidden(), screen_lines > 0);
    QCOMPARE(m_package.num_results_line.figure_label->text(), QString("42"));
    QCOMPARE(m_package.num_results_line.caption_label->text(), QString("Results"));
    QVERIFY(m_package.message_label->text().isEmpty());
    // One animation for each bar filled: the two fixed lines and each category line.
    QCOMPARE(m_group->animationCount(), 2 + pass_lines + screen_lines);
    if (pass_lines > 0)
        QCOMPARE(m_package.pass_cat_lines.at(0).caption_label->text(),
                 QString(results.contains("C0") ? "C0" : "A"));
}

void test_results_panels::second_fill_hides_unused_lines()
{
    m_results->fill_results_package(
        m_package, "<pass_categories>" + categories("pass_cat", 4) + "</pass_categories>", m_group, sheet);
    QCOMPARE(shown_lines(m_package.pass_cat_lines), 4);
    m_group->clear();
    m_results->fill_results_package(
        m_package, "<pass_categories>" + categories("pass_cat", 2) + "</pass_categories>", m_group, sheet);
    QCOMPARE(shown_lines(m_package.pass_cat_lines), 2);
    QVERIFY(m_package.pass_cat_lines.at(3).progress_bar->isHidden());
}

void test_results_panels::bars_grow_to_their_figure_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("value");

    QTest::newRow("half") << "5000" << 5000;
    QTest::newRow("full") << "10000" << 10000;
    QTest::newRow("missing") << "" << 0;
    QTest::newRow("not a number") << "lots" << 0;
    QTest::newRow("beyond full") << "25000" << 10000;
    QTest::newRow("negative") << "-40" << 0;
}

void test_results_panels::bars_grow_to_their_figure()
{
    QFETCH(QString, bar);
    QFETCH(int, value);

    QProgressBar* progress = m_package.percent_correct_line.progress_bar;
    progress->setValue(700);
    m_results->fill_results_package(
        m_package, "<percent_correct>" + item("", "50%", bar) + "</percent_correct>", m_group, sheet);
    QCOMPARE(progress->value(), 0);
    QCOMPARE(m_package.percent_correct_line.figure_label->text(), QString("50%"));

    m_group->start();
    QTRY_COMPARE_WITH_TIMEOUT(int(m_group->state()), int(QAbstractAnimation::Stopped), 60000);
    QCOMPARE(progress->value(), value);

    // Without an animation group the bar shows its figure at once.
    m_results->fill_results_line(m_package.pass_rate_line, item("", "1", bar), nullptr, sheet);
    QCOMPARE(m_package.pass_rate_line.progress_bar->value(), value);
}

void test_results_panels::keeps_caption_and_style_without_them()
{
    const QString first = "<percent_correct>" + item("", "1", "1", "red") + "</percent_correct><pass_rate>" +
                          item("", "1", "1") + "</pass_rate>";
    m_results->fill_results_package(m_package, first, m_group, sheet);
    QCOMPARE(m_package.percent_correct_line.caption_label->text(), QString("Average score"));
    QCOMPARE(m_package.pass_rate_line.caption_label->text(), QString("Pass rate"));
    QCOMPARE(m_package.percent_correct_line.progress_bar->styleSheet(),
             QString("QProgressBar::chunk { background-color: red; }"));
    QCOMPARE(m_package.pass_rate_line.progress_bar->styleSheet(),
             QString("QProgressBar::chunk { background-color: #00aa00; }"));

    m_results->fill_results_package(
        m_package, "<percent_correct>" + item("Mean", "2", "1") + "</percent_correct>", m_group, sheet);
    QCOMPARE(m_package.percent_correct_line.caption_label->text(), QString("Mean"));
    QCOMPARE(m_package.percent_correct_line.progress_bar->styleSheet(),
             QString("QProgressBar::chunk { background-color: red; }"));
}

void test_results_panels::explanation_sizes_its_row()
{
    m_results->fill_results_package(m_package, "<explanation>" + QString(100, 'x') + "</explanation>",
                                    m_group, sheet);
    QCOMPARE(m_package.explanation_text->text(), QString(100, 'x'));
    QCOMPARE(m_package.grid_layout->rowMinimumHeight(m_package.explanation_row), 22);
    m_results->fill_results_package(m_package, "", m_group, sheet);
    QCOMPARE(m_package.grid_layout->rowMinimumHeight(m_package.explanation_row), 10);

    // A package that was never built is left alone.
    s_results_package unbuilt;
    m_results->fill_results_package(unbuilt, "<explanation>x</explanation>", m_group, sheet);
}

void test_results_panels::results_button_reports_panel()
{
    QSignalSpy spy(m_package.results_button.data(), SIGNAL(click_signal(QString, int)));
    m_package.results_button->click();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("0_1"));
    QCOMPARE(spy.at(0).at(1).toInt(), 0);
}

void test_results_panels::shows_a_long_report_table_in_a_view_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("in_view");
    QTest::newRow("long table") << report_table(5000) << 5000 << true;
    // One way for every size: a label once laid out tables of up to 200 rows, a third of a second.
    QTest::newRow("table of 200 rows") << report_table(200) << 200 << true;
    QTest::newRow("short table") << report_table(3) << 3 << true;
    QTest::newRow("text beside the table") << "<p>Note</p>" + report_table(5000) << 0 << false;
    QTest::newRow("two tables") << report_table(3000) + report_table(3000) << 0 << false;
    QTest::newRow("plain text") << QString(20000, 'x') << 0 << false;
}

// Only the rows in sight (and those measured for the columns' widths) are ever read; the label's text
// and its height stay those of a label, not of the whole table.
void test_results_panels::shows_a_long_report_table_in_a_view()
{
    QFETCH(QString, report);
    QFETCH(int, rows);
    QFETCH(bool, in_view);
    m_page->resize(800, 600);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
    zv_report_label* label = m_package.message_label;
    label->setText(report);
    QCOMPARE(label->text(), report);
    QCOMPARE(label->report_view() != nullptr, in_view);
    if (!in_view)
        return;
    zv_report_table* table = label->report_table();
    QCOMPARE(table->rowCount(), rows);
    QCOMPARE(table->columnCount(), 3);
    m_page->grab();
    QVERIFY2(table->rows_read() < 1000, qPrintable(QString::number(table->rows_read())));
    QVERIFY(label->sizeHint().height() < 40 * zv_report_label::rows_in_sight);
    // A short table is no higher than its rows.
    if (rows < zv_report_label::rows_in_sight)
        QVERIFY(label->sizeHint().height() < 40 * (rows + 1));
    QVERIFY(label->report_view()->isVisible());

    // Scrolled to the end, the last rows are read and shown as the label showed them.
    label->report_view()->scrollToBottom();
    m_page->grab();
    const QModelIndex last = table->index(rows - 1, 2);
    QVERIFY(label->report_view()->visualRect(last).isValid());
    QCOMPARE(table->data(last, Qt::DisplayRole).toString(), QString::number((rows - 1) * 1.5, 'f', 1));

    // A short text afterwards is the label's own again, through this type or through QLabel.
    label->setText("Retrieving");
    QVERIFY(!label->report_view());
    QVERIFY(label->findChild<QTableView*>()->isHidden());
    label->setText(report);
    QVERIFY(label->report_view());
    static_cast<QLabel*>(label)->setText("Through QLabel");
    QVERIFY(!label->report_view());
    QTRY_VERIFY(label->findChild<QTableView*>()->isHidden());
}

// A user who reads a long report to its end, a page at a time, keeps no more of it read than the rows
// near those in sight (the whole of it took a long turn to let go of at the next report); the rows
// dropped show what they showed when they come back into sight, by the scroll bar or a key.
void test_results_panels::keeps_only_the_rows_near_sight_of_a_report_read_whole()
{
    const int rows = 6000;
    const auto cell = [](int row, int column) {
        return QStringList{QString("User %1"), QString("%1.5%"), QString("1:%1")}.at(column).arg(row);
    };
    QString html = "<table><tr><th>User</th><th>Score</th><th>Time</th></tr>";
    for (int row = 0; row < rows; ++row)
        html += "<tr><td>" + cell(row, 0) + "</td><td>" + cell(row, 1) + "</td><td>" + cell(row, 2) +
                "</td></tr>";
    html += "</table>";
    QTableView* view = show_in_panel(html, 800);
    QVERIFY(view);
    const zv_report_table* table = m_package.message_label->report_table();
    QWidget* viewport = view->viewport();
    // The rows in sight, as painted: what is wrong with them, or nothing.
    const auto wrong_in_sight = [&]() -> QString {
        viewport->grab();
        const int first = view->rowAt(0);
        const int last =
            view->rowAt(viewport->height() - 1) < 0 ? rows - 1 : view->rowAt(viewport->height() - 1);
        if (first < 0 || last - first < 5)
            return QString("rows %1 to %2 in sight").arg(first).arg(last);
        for (int row = first; row <= last; ++row)
            for (int column = 0; column < 3; ++column)
                if (view->model()->index(row, column).data().toString() != cell(row, column))
                    return QString("row %1 column %2").arg(row).arg(column);
        return QString();
    };

    QScrollBar* bar = view->verticalScrollBar();
    int most_kept = 0;
    while (true) {
        const QString wrong = wrong_in_sight();
        QVERIFY2(wrong.isEmpty(), qPrintable("paging down: " + wrong));
        most_kept = qMax(most_kept, table->rows_read());
        if (bar->value() == bar->maximum())
            break;
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    }
    QVERIFY(view->visualRect(table->index(rows - 1, 0)).isValid());
    QVERIFY2(most_kept <= zv_report_table::rows_kept && most_kept < rows / 2,
             qPrintable(QString::number(most_kept)));

    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    QString wrong = wrong_in_sight();
    QVERIFY2(wrong.isEmpty(), qPrintable("back at the top: " + wrong));
    view->setFocus();
    for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home, Qt::Key_End}) {
        QTest::keyClick(view, key, Qt::ControlModifier);
        wrong = wrong_in_sight();
        QVERIFY2(wrong.isEmpty(),
                 qPrintable(QString("Ctrl+%1: ").arg(key == Qt::Key_Home ? "Home" : "End") + wrong));
    }
    // Asked for out of sight and out of order, as a copy or a tooltip may ask.
    for (const int row : {0, rows - 1, rows / 2, 1, rows - 2})
        QCOMPARE(table->data(table->index(row, 0), Qt::DisplayRole).toString(), cell(row, 0));
    QVERIFY(table->rows_read() <= zv_report_table::rows_kept);
}

void test_results_panels::no_key_or_click_lays_the_whole_report_out_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("button");
    const int none = int(Qt::NoModifier);
    QTest::newRow("Shift") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << 0;
    QTest::newRow("Ctrl") << int(Qt::Key_Control) << int(Qt::ControlModifier) << 0;
    QTest::newRow("Alt") << int(Qt::Key_Alt) << int(Qt::AltModifier) << 0;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << 0;
    QTest::newRow("Return") << int(Qt::Key_Return) << none << 0;
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << 0;
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << 0;
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << int(Qt::ControlModifier) << 0;
    QTest::newRow("right click") << 0 << none << int(Qt::RightButton);
    QTest::newRow("Shift+click") << 0 << int(Qt::ShiftModifier) << int(Qt::LeftButton);
    QTest::newRow("context menu") << 0 << none << -1;
}

// The keys and clicks the view leaves to its parent reach the label, which holds the report as plain
// text: none of them builds and lays out a document of the whole report (80 s at 100,000 rows).
void test_results_panels::no_key_or_click_lays_the_whole_report_out()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, button);
    m_page->resize(800, 600);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
    zv_report_label* label = m_package.message_label;
    const QString report = report_table(3000);
    label->setText(report);
    QTableView* view = label->report_view();
    QVERIFY(view);
    view->setFocus();
    QWidget* viewport = view->viewport();
    const QPoint cell = view->visualRect(label->report_table()->index(1, 1)).center();
    const auto shift = Qt::KeyboardModifiers(modifiers);
    if (button > 0) {
        QTest::mouseClick(viewport, Qt::MouseButton(button), shift, cell);
    } else if (button < 0) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, cell, viewport->mapToGlobal(cell));
        QApplication::sendEvent(viewport, &menu);
    } else {
        // As the keyboard sends them, to the focused view; what it leaves goes on to its parents.
        for (const QEvent::Type type : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, shift);
            QApplication::sendEvent(view, &event);
        }
    }
    zv_test_lay_out();
    QVERIFY2(laid_out_characters(label) < 1000, qPrintable(QString::number(laid_out_characters(label))));
    QCOMPARE(label->text(), report);
    QCOMPARE(label->report_view(), view);
    // The label's own texts are rich text again once the view goes.
    label->setText("<b>Retrieving</b>");
    QVERIFY(!label->report_view());
    QCOMPARE(label->textFormat(), Qt::AutoText);
    QCOMPARE(label->textInteractionFlags(), Qt::TextInteractionFlags(Qt::LinksAccessibleByMouse));
    label->grab();
    QVERIFY(laid_out_characters(label) < 100);
}

// A report as a station writes one: a name of 201 characters (an import's 100 and 100), a figure with
// a line break, figures beside them. Judged as painted: every figure in sight lies whole in the view,
// the cell of two lines shows both, the long name is cut and its whole text is the cell's tooltip.
void test_results_panels::cuts_long_names_and_shows_every_figure_whole()
{
    const QString long_name = QString(100, 'A') + ' ' + QString(100, 'B');
    QString html = "<table><tr><th>User</th><th>Score</th><th>Time</th></tr>"
                   "<tr><td>" +
                   long_name + "</td><td>50.0%<br>(amended)</td><td>12:30</td></tr>";
    for (int row = 0; row < 60; ++row)
        html += QString("<tr><td>User %1</td><td>%2%</td><td>1:%3</td></tr>").arg(row).arg(row).arg(row + 10);
    html += "</table>";
    // In the width of a laptop's window.
    QTableView* view = show_in_panel(html, 1160);
    QVERIFY(view);
    zv_report_label* label = m_package.message_label;
    zv_report_table* table = label->report_table();
    const QImage grab = view->viewport()->grab().toImage();
    const QRect sight = view->viewport()->rect();
    for (int row = 0; row < 10; ++row) {
        for (int column = 1; column < 3; ++column) {
            const QModelIndex figure = table->index(row, column);
            const QRect cell = view->visualRect(figure);
            QVERIFY2(sight.contains(cell), qPrintable(QString("row %1 column %2").arg(row).arg(column)));
            QVERIFY(cell.width() >= view->sizeHintForIndex(figure).width());
            QVERIFY(painted_lines(grab, cell) >= 1);
        }
    }
    const QModelIndex amended = table->index(0, 1);
    QCOMPARE(painted_lines(grab, view->visualRect(amended)), 2);
    QCOMPARE(painted_lines(grab, view->visualRect(table->index(1, 1))), 1);

    const QModelIndex name = table->index(0, 0);
    const QRect name_cell = view->visualRect(name);
    QVERIFY(name_cell.width() < view->sizeHintForIndex(name).width());
    QHelpEvent help(QEvent::ToolTip, name_cell.center(), view->viewport()->mapToGlobal(name_cell.center()));
    QApplication::sendEvent(view->viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), long_name);
    QToolTip::hideText();
    // Rows scrolled into sight are fitted as they come: each name whole beside its figures.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    zv_test_lay_out();
    const QModelIndex last = table->index(table->rowCount() - 1, 0);
    QVERIFY(view->visualRect(last).width() >= view->sizeHintForIndex(last).width());
}

// The figures the view shows are what a label shows for the same table, heading and cells alike.
void test_results_panels::view_cells_read_as_rich_text_shows_them()
{
    const QString html = report_table(240);
    const QList<QStringList> expected = shown_cells(html);
    std::unique_ptr<zv_report_table> table(zv_report_table::read(html, nullptr));
    QVERIFY(table);
    QCOMPARE(table->rowCount() + 1, expected.size());
    QStringList headings;
    for (int column = 0; column < table->columnCount(); ++column)
        headings << table->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(headings, expected.first());
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << table->data(table->index(row, column), Qt::DisplayRole).toString();
        QCOMPARE(cells, expected.at(row + 1));
    }
}

// What rich text makes of a report's HTML, case by case: its entities, its comments and its quoted
// attribute values.
void test_results_panels::reads_cells_as_rich_text_does_data()
{
    QTest::addColumn<QString>("rows");
    QTest::newRow("named entities")
        << "<tr><td>caf&eacute;</td><td>&minus;5</td><td>&copy;&hellip;&euro;</td></tr>";
    QTest::newRow("an unknown entity stays") << "<tr><td>&nosuch;</td><td>&AMP;</td><td>&amp</td></tr>";
    QTest::newRow("entity names with digits")
        << "<tr><td>&frac12;</td><td>&sup2;&sup3;</td><td>3&frac34; &there4;</td></tr>";
    QTest::newRow("comment between cells")
        << "<tr><td>1</td><!-- <td>hidden</td> --><td>2</td><td>3</td></tr>";
    QTest::newRow("comment in a cell") << "<tr><td>1<!-- a > b --></td><td>2</td><td>3</td></tr>";
    QTest::newRow("comment that holds a row")
        << "<tr><td>1</td><td>2</td><td>3</td></tr><!-- <tr><td>x</td></tr> "
           "--><tr><td>4</td><td>5</td><td>6</td></tr>";
    QTest::newRow("quoted > in an attribute")
        << "<tr><td title=\"a>b\">1</td><td title='c > d'>2</td><td>3</td></tr>";
    QTest::newRow("quoted row tag in an attribute")
        << "<tr><td title=\"<tr><td>x\">1</td><td>2</td><td>3</td></tr>";
    QTest::newRow("apostrophe in an unquoted value") << "<tr><td class=don't>1</td><td>2</td><td>3</td></tr>";
}

void test_results_panels::reads_cells_as_rich_text_does()
{
    QFETCH(QString, rows);
    const QString html = "<table><tr><th>A</th><th>B &amp; C</th><th>D</th></tr>" + rows + "</table>";
    const QList<QStringList> expected = shown_cells(html);
    std::unique_ptr<zv_report_table> table(zv_report_table::read(html, nullptr));
    QVERIFY(table);
    QCOMPARE(table->rowCount() + 1, expected.size());
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << table->data(table->index(row, column), Qt::DisplayRole).toString();
        QCOMPARE(cells, expected.at(row + 1));
    }
}

QTEST_MAIN(test_results_panels)
#include "test_results_panels.moc"
