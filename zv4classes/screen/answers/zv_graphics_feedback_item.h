// The only view of a feedback object, in the editing scene: an icon that carries, while selected, the
// rule's controls (which result it looks at, how it compares, one or two marks) and its link handles (a
// text link, a control link to an answer object and five display links to the objects it shows). Made
// and destroyed by its zv_object; it judges nothing itself.
#ifndef ZV_GRAPHICS_FEEDBACK_ITEM_H
#define ZV_GRAPHICS_FEEDBACK_ITEM_H

#include "zv_item_base.h"
#include "zv_screen_types.h"
#include "zv_string.h"

#include <QGraphicsPixmapItem>
#include <QList>
#include <QObject>
#include <QPointer>

class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class zv_button_holder;
class zv_text_link;

class zv_graphics_feedback_item : public QObject, public QGraphicsPixmapItem, public zv_item_base
{
    Q_OBJECT
    ZV_ITEM_ANIMATED_PROPERTIES

public:
    static constexpr int display_links = 5;
    // The feedback item stands above the objects of every layer.
    static constexpr int feedback_z = 30;

    // Targets and conditions, the indexes of the two menus.
    enum e_target
    {
        show_overall = 0,
        show_selected = 1,
        show_always = 2,
        last_resort = 3
    };
    enum e_condition
    {
        equals_max = 0,
        less_than_max = 1,
        equals_min = 2,
        equals = 3,
        between = 4
    };

    zv_graphics_feedback_item(zv_object* owner, QString object_id, QString object_data, QString settings,
                              bool read_only);
    ~zv_graphics_feedback_item() override;

    // zv_item.
    void set_selected(bool selected, bool current) override;
    void show_controls(bool selected, bool current) override;
    void hide_controls(bool) override {}
    void position_edit_controls() override;
    void set_show_advanced(int) override {}
    void set_show_text_links(int show) override;
    int measured_width() const override { return qRound(boundingRect().width()); }
    int measured_height() const override { return qRound(boundingRect().height()); }
    void move_object(int x, int y, bool finished) override;
    void check_movement() override {}
    void set_layer(int) override {}
    void set_locked(int) override {}
    void update_style(const s_style&) override {}
    void refresh_data(const QString& key, const zv_string& data) override;
    void update_object_list(const QList<QPointer<zv_object>>& objects) override;
    // Enables and shows the controls that the chosen target and condition use.
    void update_controls() override;

    zv_text_link* m_text_link_handle = nullptr;
    QString m_text_link_target;
    bool m_show_text_links = false;
    QPointer<QComboBox> m_target_menu;
    QPointer<QComboBox> m_condition_menu;
    QPointer<QDoubleSpinBox> m_first_mark_box;
    QPointer<QDoubleSpinBox> m_second_mark_box;
    QList<zv_text_link*> m_display_link_handles;
    zv_text_link* m_control_link_handle = nullptr;
    QGraphicsRectItem* m_selection_outline = nullptr;
    QGraphicsRectItem* m_shading = nullptr;
    QPointer<zv_button_holder> m_target_holder;
    QPointer<zv_button_holder> m_condition_holder;
    QPointer<QFrame> m_mark_frame;
    QPointer<zv_button_holder> m_mark_holder;
    QPointer<QLabel> m_and_label;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    // The menus and mark boxes of a read-only item take no input.
    void disable_controls();
    void redraw_link_lines();
    QString text(const char* key) const;
};

#endif // ZV_GRAPHICS_FEEDBACK_ITEM_H
