// The scene item of a hotspot object: a clickable rectangle filled in the colour of its hotspot style.
// In the editing scene it is placed, sized and set up with the controls beside it; in the preview a
// click selects or deselects it, and its opacity follows the style's normal, over and down states.
#ifndef ZV_GRAPHICS_HOTSPOT_ITEM_H
#define ZV_GRAPHICS_HOTSPOT_ITEM_H

#include "zv_answer_box_item.h"

#include <QList>
#include <QPointer>

class QDoubleSpinBox;
class QFrame;
class QGraphicsPixmapItem;
class zv_score;

class zv_graphics_hotspot_item : public zv_answer_box_item
{
    Q_OBJECT

public:
    static constexpr int hotspot_styles = 50;

    zv_graphics_hotspot_item(zv_object* owner, QString object_id, QString object_data, s_style style,
                             int grid, QString settings, bool edit_view, bool read_only);

    // Paints the state "normal", "over" or "down"; only the preview view's opacity follows it.
    void set_visual_state(QString state);
    void change_to_style(int style) override;
    void style_menu_changed(int index);

    // Marking display of the preview view (the tick or cross as every box answer's).
    void display_percentage(QString text) override;
    void display_score(int maximum, int minimum, int score, int position, e_show_ps mode) override;
    // Preview answers: "normal" after a reset, "down" or "normal" for a shown answer.
    void reset() override;
    void show_selected_answer(bool selected) override;

    void set_selected(bool selected, bool current) override;
    void position_edit_controls() override;
    void update_style(const s_style& style) override;
    void refresh_data(const QString& key, const zv_string& data) override;

    QList<QDoubleSpinBox*> shortcut_mark_boxes() const override;

    QPointer<QDoubleSpinBox> m_not_selected_box;
    QPointer<QDoubleSpinBox> m_selected_box;
    bool m_style_menu_guard = false;
    QPointer<zv_button_holder> m_style_holder;
    QPointer<QComboBox> m_style_menu;
    QList<zv_string> m_styles;
    int m_style_number = 0;
    QPointer<QFrame> m_marks_frame;

protected:
    void show_class_controls(bool selected, bool current) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void build_edit_controls();
};

#endif // ZV_GRAPHICS_HOTSPOT_ITEM_H
