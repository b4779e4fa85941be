// The score badge of a marking result in the preview: a framed bar filled to where the gained mark lies
// between the lowest and the highest, with both ends written beside it and the gained mark below. An
// item badge is a child of a marked answer item; the screen's overall badge stands alone in the scene.
#ifndef ZV_SCORE_H
#define ZV_SCORE_H

#include "zv_screen_types.h"

#include <QGraphicsRectItem>
#include <QString>

class QGraphicsSimpleTextItem;

class zv_score : public QGraphicsRectItem
{
public:
    zv_score(QGraphicsItem* parent, bool overall);

    // Marks in hundredths; `position` in hundredths of a percent (0 at the lowest, 10000 at the highest).
    // `settings` is the style settings text; an item badge stands beside (owner_width, owner_height) as
    // `mode` says, the overall badge where "score.overall_position" says within the scene.
    void display(int maximum, int minimum, int score, int position, QString settings, QString label,
                 int owner_width, int owner_height, e_show_ps mode);

    // The preview scene's height, read by the overall badge only.
    int scene_height = 0;
    QGraphicsRectItem* bar_item = nullptr;
    QGraphicsRectItem* shade_item = nullptr;
    QGraphicsSimpleTextItem* maximum_text = nullptr;
    QGraphicsSimpleTextItem* minimum_text = nullptr;
    QGraphicsSimpleTextItem* score_text = nullptr;
    const bool overall;
};

#endif // ZV_SCORE_H
