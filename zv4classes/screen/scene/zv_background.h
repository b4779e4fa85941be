// The item under each scene of a shown screen: the fill colour, the background picture and the screen
// reference label of the style set. The edit scene's background also draws the selection rectangle.
#ifndef ZV_BACKGROUND_H
#define ZV_BACKGROUND_H

#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>

#include "zv_string.h"

class zv_screen;

class zv_background : public QGraphicsRectItem
{
public:
    zv_background(zv_screen* owner, QRectF rect, bool edit);
    ~zv_background() override;

    void update_style(QString style_folder, QString style_settings);
    void add_to_scene(QGraphicsScene* scene);
    void remove_from_scene();
    QList<QGraphicsItem*> clean_up();

    QGraphicsSimpleTextItem* m_label = nullptr;
    QPointer<zv_screen> m_screen;
    QGraphicsPixmapItem* m_image = nullptr;
    QGraphicsRectItem* m_band = nullptr;
    bool m_edit = false;
    QPointF m_band_start;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void drop_band();
};

// Lies over the whole preview while the answers are shown and answers every click with a warning.
class zv_protective_screen : public QGraphicsRectItem
{
public:
    zv_protective_screen(QRectF rect, QString texts);

    zv_string m_texts;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
};

#endif // ZV_BACKGROUND_H
