// The handle with which an author ties an object to another: dragged from its item onto a target, it
// hands the target's id to its owner and draws a dashed line to it. A child item of the owner's item.
#ifndef ZV_TEXT_LINK_H
#define ZV_TEXT_LINK_H

#include "zv_screen_types.h"

#include <QColor>
#include <QGraphicsPixmapItem>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>

class QGraphicsLineItem;
class zv_object;

class zv_text_link : public QGraphicsPixmapItem
{
public:
    zv_text_link(QGraphicsItem* parent, zv_object* owner, int x, int y, int z, e_link_type type,
                 QString target, QString key, bool read_only);
    ~zv_text_link() override;

    // The home position, moved to at once; the handle returns there after every drag.
    void setPosition(int x, int y);
    void show_link(bool show);
    void update_object_list(QList<QPointer<zv_object>> objects);
    // Whether an object of this type may be the target of a link of this kind.
    static bool takes_type(e_link_type type, int object_type);

    QString m_target;
    QPointF m_home;
    QList<QPointer<zv_object>> m_candidates;
    QPointer<zv_object> m_owner;
    e_link_type m_type;
    QGraphicsLineItem* m_line = nullptr;
    QString m_key;
    QColor m_colour;
    bool m_read_only;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    // Outlines the candidates under the point and returns the last of them in list order, or empty.
    QString target_at(const QPoint& point);
};

#endif // ZV_TEXT_LINK_H
