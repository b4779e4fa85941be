// The colour swatch of a colour setting on the database form: a scene whose background brush is the
// colour; a click opens the colour dialog once the fill has made it editable. Owned by the page.
#pragma once

#include <QGraphicsScene>
#include <QPointer>

class QWidget;

class zv_colour_square : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit zv_colour_square(QWidget* parent);

    bool m_editable = false;
    QPointer<QWidget> m_dialog_parent;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
};
