// The result marks that every answer item shows in the preview: the tick or cross picture from the
// style folder and the shaded percentage text. One helper for all answer item classes; each passes its
// own text family and the offsets of its percentage.
#ifndef ZV_RESULT_MARKS_H
#define ZV_RESULT_MARKS_H

#include "zv_screen_types.h"
#include "zv_string.h"

#include <QPointF>
#include <QString>

class QGraphicsItem;
class QGraphicsPixmapItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class zv_score;

namespace zv_result_marks {

// The first of name.gif, name.png and name.jpg in the style folder, else of name0.gif, name0.png and
// name0.jpg, or "" when there is none.
QString style_picture(const QString& style_folder, const QString& name);

// Shows the "tick" or "cross" picture on `tick_cross` near the right edge, 20 pixels above the bottom of
// `parent`. A missing picture is a warning naming it; an unreadable one a log entry. `family` is the
// item's text family ("ob_graphic_menu"). Returns whether the picture shows.
bool show_tick_cross(QGraphicsItem* parent, QGraphicsPixmapItem* tick_cross, const QString& name,
                     const s_style& style, const zv_string& settings, const QString& family);

// Shows `text` beside `parent` at `place` (made on first use, reused after) on a ground of the style's
// "score.shade_colour", one pixel wider than the text on every side.
void display_percentage(QGraphicsItem* parent, QGraphicsSimpleTextItem*& percentage_text,
                        QGraphicsRectItem*& percentage_shade, const QPointF& place, const QString& text,
                        const s_style& style);

// Shows the score badge of `parent` (made on first use, reused after) beside an item of the given size,
// placed by `mode`; `family` gives the label ("ob_graphic_menu" + ".score").
void display_score(QGraphicsItem* parent, zv_score*& badge, int maximum, int minimum, int mark, int percent,
                   const s_style& style, const zv_string& settings, const QString& family, int width,
                   int height, e_show_ps mode);

// Hides whichever of the four marking display children exist.
void hide_all(QGraphicsItem* tick_cross, QGraphicsItem* percentage_text, QGraphicsItem* percentage_shade,
              QGraphicsItem* score_badge);

// Makes the hidden tick or cross child of a preview item.
QGraphicsPixmapItem* make_tick_cross(QGraphicsItem* parent, bool ignores_opacity);

} // namespace zv_result_marks

#endif // ZV_RESULT_MARKS_H
