// The view of a start button object: the visual style's start button in its three states (normal,
// pointer over it, pressed). In the editing scene it is dragged into place; in the preview it answers
// the pointer and does nothing else. Made and destroyed by its zv_object.
#ifndef ZV_GRAPHICS_START_BUTTON_ITEM_H
#define ZV_GRAPHICS_START_BUTTON_ITEM_H

#include "zv_item_base.h"
#include "zv_screen_types.h"
#include "zv_string.h"

#include <QGraphicsPixmapItem>
#include <QObject>
#include <QPixmap>

class zv_graphics_start_button_item : public QObject, public QGraphicsPixmapItem, public zv_item_base
{
    Q_OBJECT
    ZV_ITEM_ANIMATED_PROPERTIES

public:
    static constexpr int start_button_z = 40;

    zv_graphics_start_button_item(zv_object* owner, QString object_id, QString object_data, s_style style,
                                  int grid, QString settings, bool edit_view, bool read_only);
    ~zv_graphics_start_button_item() override;

    // Loads the normal, over and down pictures of the current style; a missing or unreadable one is
    // logged and ends the loading there.
    void display_button_image();

    // zv_item.
    void set_selected(bool selected, bool current) override;
    void show_controls(bool selected, bool current) override;
    void hide_controls(bool hide) override;
    void position_edit_controls() override;
    void set_show_advanced(int) override {}
    int measured_width() const override { return qRound(boundingRect().width()); }
    int measured_height() const override { return qRound(boundingRect().height()); }
    void set_layer(int) override {}
    void set_locked(int) override {}
    void update_style(const s_style& style) override;

    s_style m_style;
    QGraphicsRectItem* m_selection_outline = nullptr;
    QGraphicsRectItem* m_shading = nullptr;
    QPixmap m_main_image;
    QGraphicsPixmapItem* m_over_image = nullptr;
    QGraphicsPixmapItem* m_down_image = nullptr;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

#endif // ZV_GRAPHICS_START_BUTTON_ITEM_H
