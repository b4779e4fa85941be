/*
 * Builds the panel as a frame holding a scroll area, which holds a content widget with the rows.
 * make returns the content grid, whose rows start at 1 under the headings, and the frame's grid,
 * whose free rows start at 3. fitted_width later finds the scroll area again as a direct child of
 * the frame, so the two functions depend on the same nesting.
 */
#include "zv_rows_panel.h"

#include "zv_input_kit.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace {
constexpr int inner_margin = 20;
constexpr int spacing = 2;
constexpr int bold = 75;
constexpr double largest_mark = 9999;
} // namespace

namespace zv_rows_panel {

// The label has no parent yet; the layout that takes it gives it one, and with it an owner.
QLabel* small_label(const QString& text, bool heading)
{
    auto* label = new QLabel(text);
    label->setAttribute(Qt::WA_MacSmallSize);
    if (heading) {
        QFont font = label->font();
        font.setWeight(bold);
        label->setFont(font);
    }
    return label;
}

void see_through(QWidget* widget)
{
    // Replaces the widget's own object name. The rule matches by that name, so renaming the widget
    // later would bring its background back.
    widget->setObjectName(QStringLiteral("zv_see_through"));
    widget->setStyleSheet(QStringLiteral("#zv_see_through { background: transparent; }"));
}

QGridLayout* make(QFrame* frame, const QString& first_heading, const QString& second_heading,
                  QGridLayout*& frame_grid)
{
    see_through(frame);
    // Installs the grid as the frame's layout, so the frame must not have one yet.
    frame_grid = new QGridLayout(frame);
    frame_grid->setContentsMargins(0, 0, 0, 0);
    frame_grid->setSpacing(spacing);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    // Always shown, so the row width does not jump as rows are added, and fitted_width can always
    // count the bar in.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows stand on the panel's own background: what lies under an open panel does not show through.
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(inner_margin, inner_margin, inner_margin, inner_margin);
    grid->setSpacing(spacing);
    grid->addWidget(small_label(first_heading, true), 0, 0);
    grid->addWidget(small_label(second_heading, true), 0, 1);
    scroll->setWidget(content);
    // Adding it to the grid makes the scroll area a direct child of the frame, which the search in
    // fitted_width relies on.
    frame_grid->addWidget(scroll, 0, 0, 3, 2);
    return grid;
}

int fitted_width(const QFrame* frame, int least)
{
    int width = least;
    if (frame->layout())
        width = qMax(width, frame->layout()->minimumSize().width());
    // The scroll area's own size hint keeps the rows' first size: the rows are measured afresh.
    const auto* scroll = frame->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    // Rows 240 wide, a frame line of 1 and a bar of 16 need 240 + 2 + 16 = 258 pixels, which wins
    // over a `least` of 200.
    if (scroll && scroll->widget())
        width = qMax(width, scroll->widget()->sizeHint().width() + 2 * scroll->frameWidth() +
                                scroll->verticalScrollBar()->sizeHint().width());
    return width;
}

QDoubleSpinBox* mark_box(double hundredths)
{
    auto* box = new QDoubleSpinBox;
    box->setAttribute(Qt::WA_MacSmallSize);
    // Range and decimals are set before the value, because setValue clamps and rounds to those in
    // force: 1234 hundredths show as 12.34.
    box->setRange(-largest_mark, largest_mark);
    box->setDecimals(2);
    box->setSingleStep(1);
    box->setValue(hundredths / 100.0);
    zv_input_kit::locale_numbers(box);
    return box;
}

} // namespace zv_rows_panel
