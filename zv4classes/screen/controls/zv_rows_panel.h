// The scrolled panel of answer or target rows beside an answer item (a field's accepted answers, a drag's
// targets): the frame's layout, the scroll area with its two column headings, and its small boxes.
#ifndef ZV_ROWS_PANEL_H
#define ZV_ROWS_PANEL_H

#include <QString>

class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QLabel;
class QWidget;

namespace zv_rows_panel {

QLabel* small_label(const QString& text, bool heading);
// Lays out the frame: a scroll area over its rows 0 to 2 and both columns, whose content grid holds the
// two headings in row 0 and is returned for the rows. The frame's own grid is returned in `frame_grid`
// for the boxes below the scroll area.
QGridLayout* make(QFrame* frame, const QString& first_heading, const QString& second_heading,
                  QGridLayout*& frame_grid);
// The width at which the frame shows its rows and its boxes below them whole, at least `least`.
int fitted_width(const QFrame* frame, int least);
// Draws the widget itself without a background, and nothing inside it: a background rule that reached
// a spin box would fill its buttons black.
void see_through(QWidget* widget);
// A box for a mark in whole marks (the data holds hundredths): small, -9999 to 9999, two decimals.
QDoubleSpinBox* mark_box(double hundredths);

} // namespace zv_rows_panel

#endif // ZV_ROWS_PANEL_H
