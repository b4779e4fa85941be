/*
 * Builds a results panel with every line it can show, then writes each results text into those
 * same widgets, so a refill creates only animations. Creation adds rows to one grid in call order,
 * with the category lines made up front and hidden. A fill reads the text's fields, hides the
 * category lines and shows again as many as there are items for. The package carries the state
 * between the two steps through guarded pointers, and a fill passes over those that are null.
 * Given an animation group, the bars grow once the caller starts it; without one they take their
 * values at once.
 */
#include "zv_results.h"

#include <QPropertyAnimation>
#include <QSpacerItem>

namespace {

const int pass_category_lines = 5;
const int screen_category_lines = 100;
// The "bar" field counts in these steps: 7250 fills 72.5 percent of the bar.
const int bar_full = 10000;
const int bar_duration_ms = 1000;
const char colour_marker[] = "__colour__";
// A station's explanation of any length keeps its row within a screen or two.
const int explanation_row_cap = 2000;

// A line made without a bar has a null progress_bar, so each pointer is tested on its own.
void set_line_visible(const s_results_line& line, bool visible)
{
    if (line.caption_label)
        line.caption_label->setVisible(visible);
    if (line.figure_label)
        line.figure_label->setVisible(visible);
    if (line.progress_bar)
        line.progress_bar->setVisible(visible);
}

// style_sheet is a copy, so the caller's template keeps its marker for the next line's colour.
QString bar_sheet(QString style_sheet, const QString& colour)
{
    return style_sheet.replace(QLatin1String(colour_marker), colour, Qt::CaseSensitive);
}

} // namespace

zv_results::zv_results(QObject* parent) : QObject(parent)
{}

// package.button_id must be set before the call, as the button takes it here. explanation_row
// stays -1 until the explanation's labels are in the grid, and a fill leaves the row height alone
// while it is negative.
void zv_results::create_results_package(s_results_package& package, QWidget* parent, zv_string texts)
{
    package.explanation_row = -1;
    package.panel_widget = new QWidget(parent);
    package.grid_layout = new QGridLayout(package.panel_widget);
    QWidget* panel = package.panel_widget;
    QGridLayout* grid = package.grid_layout;
    // A hidden heading and its hidden lines, which a fill shows as far as the results hold categories.
    auto add_category_lines = [&](QPointer<QLabel>& heading, const char* label, QList<s_results_line>& lines,
                                  int count) {
        heading = new QLabel(texts.get_string(label), panel);
        grid->addWidget(heading, grid->rowCount(), 0);
        heading->hide();
        lines.clear();
        lines.reserve(count);
        for (int index = 0; index < count; ++index) {
            s_results_line line;
            create_results_line(package, line, QString(), true, texts);
            // A child widget appears with its parent unless hidden explicitly, so without this the
            // unused lines would show as blank captions and empty bars.
            set_line_visible(line, false);
            lines.append(line);
        }
    };

    // The order of these calls fixes the rows, hidden ones included. An empty grid already counts
    // one row, so this line stands in row 1, the pass rate in 2, the pass heading in 3 with its
    // five lines in 4 to 8, and the number of results in 9.
    create_results_line(package, package.percent_correct_line, texts.get_string("percent_correct_label"),
                        true, texts);
    create_results_line(package, package.pass_rate_line, texts.get_string("pass_rate_label"), true, texts);
    add_category_lines(package.pass_cats_heading, "pass_cats_label", package.pass_cat_lines,
                       pass_category_lines);
    create_results_line(package, package.num_results_line, texts.get_string("num_results_label"), false,
                        texts);
    add_category_lines(package.screen_cats_heading, "screen_cats_label", package.screen_cat_lines,
                       screen_category_lines);

    const int explanation_row = grid->rowCount();
    package.explanation_heading = new QLabel(texts.get_string("explanation_label"), panel);
    // The row can be taller than its text; top alignment keeps the heading level with the
    // explanation's first line.
    grid->addWidget(package.explanation_heading, explanation_row, 0, Qt::AlignTop);
    package.explanation_text = new QLabel(panel);
    package.explanation_text->setWordWrap(true);
    grid->addWidget(package.explanation_text, explanation_row, 1, 1, 2, Qt::AlignTop);
    package.explanation_row = explanation_row;

    package.results_button =
        new zv_push_button(texts.get_string("results_button_label"), panel, package.button_id, 0);
    grid->addWidget(package.results_button, grid->rowCount(), 1, 1, 2, Qt::AlignLeft);

    package.message_label = new zv_report_label(panel);
    grid->addWidget(package.message_label, grid->rowCount(), 1, 1, 2);

    // The last row takes the spare height, so the lines stay at the top.
    const int spacer_row = grid->rowCount();
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Minimum), spacer_row, 0, 1, 3);
    grid->setRowStretch(spacer_row, 9);
}

void zv_results::create_results_line(s_results_package package, s_results_line& line, QString caption,
                                     bool with_bar, zv_string texts)
{
    QWidget* panel = package.panel_widget;
    QGridLayout* grid = package.grid_layout;
    if (!panel || !grid)
        return;
    // Read once, before anything is added: the caption makes the grid grow, so asking again for
    // the figure or the bar would put them a row lower.
    const int row = grid->rowCount();
    // Captions are names as someone typed them and figures are station text: both show as plain text.
    line.caption_label = new QLabel(caption, panel);
    line.caption_label->setTextFormat(Qt::PlainText);
    grid->addWidget(line.caption_label, row, 0);
    line.figure_label = new QLabel(panel);
    line.figure_label->setTextFormat(Qt::PlainText);
    grid->addWidget(line.figure_label, row, 1);
    if (!with_bar)
        return;
    line.progress_bar = new QProgressBar(panel);
    line.progress_bar->setRange(0, bar_full);
    line.progress_bar->setTextVisible(false);
    line.progress_bar->setValue(0);
    line.progress_bar->setMaximumHeight(17);
    line.progress_bar->setStyleSheet(
        bar_sheet(texts.get_string("progress_bar_style_sheet"), texts.get_string("default_green")));
    grid->addWidget(line.progress_bar, row, 2);
}

void zv_results::fill_results_package(s_results_package& package, QString results,
                                      QPointer<QParallelAnimationGroup> group, QString bar_style_sheet)
{
    const zv_string text(results);
    fill_results_line(package.percent_correct_line, text.get_string("percent_correct"), group,
                      bar_style_sheet);
    fill_results_line(package.pass_rate_line, text.get_string("pass_rate"), group, bar_style_sheet);

    // Hidden before filling, since filling a line shows it: when five categories are followed by
    // three, the last two lines stay hidden.
    for (const s_results_line& line : qAsConst(package.screen_cat_lines))
        set_line_visible(line, false);
    for (const s_results_line& line : qAsConst(package.pass_cat_lines))
        set_line_visible(line, false);

    fill_category_lines(package.pass_cat_lines, package.pass_cats_heading,
                        zv_string(text.get_string("pass_categories")), QStringLiteral("pass_cat"), group,
                        bar_style_sheet);
    if (package.num_results_line.figure_label)
        package.num_results_line.figure_label->setText(text.get_string("num_results"));
    fill_category_lines(package.screen_cat_lines, package.screen_cats_heading,
                        zv_string(text.get_string("screen_categories")), QStringLiteral("screen_cat"), group,
                        bar_style_sheet);

    const QString explanation = text.get_string("explanation");
    if (package.explanation_text)
        package.explanation_text->setText(explanation);
    // One pixel for every 8 characters plus 10: 800 characters give 110, and the cap takes hold
    // from 15920. Each fill sets the height anew, so a shorter explanation lets the row shrink.
    if (package.explanation_row >= 0 && package.grid_layout)
        package.grid_layout->setRowMinimumHeight(
            package.explanation_row, int(qMin<qint64>(explanation.length() / 8 + 10, explanation_row_cap)));
    if (package.message_label)
        package.message_label->setText(QString());
}

// Stops at the first empty item or when the lines run out, so items past the last line are not
// read. Three items for five lines leave filled at 3 and the heading shown; none leave it at 0 and
// the heading hidden.
void zv_results::fill_category_lines(QList<s_results_line>& lines, QLabel* heading, zv_string list,
                                     const QString& tag, const QPointer<QParallelAnimationGroup>& group,
                                     const QString& bar_style_sheet)
{
    // Declared outside the loop so that successive get_from_list calls share it; the loop itself
    // does not change it.
    long long position = 0;
    int filled = 0;
    for (; filled < lines.size(); ++filled) {
        const QString item = list.get_from_list(position, tag);
        if (item.isEmpty())
            break;
        fill_results_line(lines[filled], item, group, bar_style_sheet);
    }
    if (heading)
        heading->setVisible(filled > 0);
}

void zv_results::fill_results_line(s_results_line& line, QString item,
                                   QPointer<QParallelAnimationGroup> group, QString bar_style_sheet)
{
    const zv_string fields(item);
    // A label travels as its name was stored.
    const QString caption = zv_string::typed_text(fields.get_string("label"));
    if (line.caption_label) {
        // An item without a label leaves the caption as it was, so a fixed line can keep the one
        // it was created with.
        if (!caption.isEmpty())
            line.caption_label->setText(caption);
        line.caption_label->show();
    }
    if (line.figure_label) {
        line.figure_label->setText(fields.get_string("figure"));
        line.figure_label->show();
    }
    if (!line.progress_bar)
        return;
    // A station's figure outside the bar's range would stall the animation.
    const int target = int(qBound<long long>(0, fields.get_int("bar", 0), bar_full));
    // The group takes ownership of the animation. Nothing here starts or empties the group, so
    // both are left to the caller. All bars take the same time, whatever their targets.
    if (group) {
        auto* animation = new QPropertyAnimation(line.progress_bar, "value");
        animation->setStartValue(0);
        animation->setEndValue(target);
        animation->setDuration(bar_duration_ms);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        group->addAnimation(animation);
        // Clears the length left by an earlier fill, which would otherwise show until the group
        // starts.
        line.progress_bar->setValue(0);
    } else {
        line.progress_bar->setValue(target); // nothing to animate with: show the figure at once
    }
    const QString colour = fields.get_string("colour");
    // Without a colour the bar keeps its present sheet, at first the default green one, and
    // bar_style_sheet goes unused.
    if (!colour.isEmpty())
        line.progress_bar->setStyleSheet(bar_sheet(bar_style_sheet, colour));
    line.progress_bar->show();
}
