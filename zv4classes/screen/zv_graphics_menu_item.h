// The scene item of a menu answer object: in the editing scene a rectangle with its edit controls and
// the marks area of accepted answers; in the preview the drop-down the candidate chooses from. Made and
// destroyed by its zv_object, which it reports every edit to.
#ifndef ZV_GRAPHICS_MENU_ITEM_H
#define ZV_GRAPHICS_MENU_ITEM_H

#include "zv_item_base.h"
#include "zv_screen_types.h"
#include "zv_string.h"

#include <QGraphicsRectItem>
#include <QList>
#include <QObject>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QFrame;
class QGraphicsPixmapItem;
class QLineEdit;
class zv_button_holder;
class zv_double_spin;
class zv_number_display;
class zv_object;

class zv_graphics_menu_item : public QObject, public QGraphicsRectItem, public zv_item_base
{
    Q_OBJECT
    Q_PROPERTY(QPointF pos READ pos WRITE set_position)
    Q_PROPERTY(int width READ width WRITE set_width)
    Q_PROPERTY(int height READ height WRITE set_height)
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(qreal rotation READ rotation WRITE setRotation)
    Q_PROPERTY(qreal scale READ scale WRITE setScale)

public:
    // The rows of the marks area: made once, rewritten in place.
    static constexpr int marks_rows = 100;
    static constexpr int minimum_width = 120;

    zv_graphics_menu_item(zv_object* owner, QString object_id, QString object_data, s_style style, int grid,
                          QString settings, bool edit_view, bool read_only);
    ~zv_graphics_menu_item() override;

    int width() const { return m_width; }
    int height() const { return m_height; }
    void set_width(int width);
    void set_height(int height);

    // Preview: the drop-down takes the non-empty answers in order, their marks kept alongside.
    void populate_menu(QString marks_array);
    // Makes the marks area of answer and mark rows, once.
    void create_marks_area();
    // Rewrites the rows from "marks_array" and enables rows 0 up to the first blank one.
    void fill_marks_area(const QString& marks_array);

    // Preview result marks and the answer control.
    void show_tick_cross(QString name);
    void display_percentage(QString text);
    void reset();
    void show_answer(int index);

    // zv_item.
    QGraphicsItem* graphics_item() override { return this; }
    void set_selected(bool selected, bool current) override;
    void show_controls(bool selected, bool current) override;
    void hide_controls(bool hide) override;
    void position_edit_controls() override;
    void illuminate(bool on, e_highlight_type type) override;
    void set_show_advanced(int show) override;
    int measured_width() const override { return m_width; }
    int measured_height() const override { return m_height; }
    QRect get_rect() const override;
    void set_common_value(e_common_type type, int value, bool apply) override;
    void set_layer(int layer) override;
    void set_locked(int state) override;
    void update_style(const s_style& style) override;
    void refresh_data(const QString& key, const zv_string& data) override;

    int m_width = 200;
    int m_height = 30;
    s_style m_style;
    zv_string m_data;
    zv_string m_settings;
    bool m_show_advanced = false;
    int m_locked_state = 0;
    zv_number_display* m_width_display = nullptr;
    zv_number_display* m_height_display = nullptr;
    QGraphicsRectItem* m_selection_outline = nullptr;
    QGraphicsRectItem* m_highlight_outline = nullptr;
    QGraphicsRectItem* m_shading = nullptr;
    QGraphicsSimpleTextItem* m_name_label = nullptr;
    QPointer<QComboBox> m_layer_menu;
    QPointer<zv_button_holder> m_layer_holder;
    QPointer<QCheckBox> m_lock_box;
    QPointer<zv_button_holder> m_lock_holder;
    QPointer<QComboBox> m_results_text_menu;
    QPointer<zv_button_holder> m_results_text_holder;
    QPointer<QComboBox> m_drop_down;
    QPointer<zv_button_holder> m_drop_down_holder;
    QPointer<QFrame> m_marks_area;
    QPointer<zv_button_holder> m_marks_holder;
    QList<QPointer<QLineEdit>> m_answer_boxes;
    QList<QPointer<zv_double_spin>> m_mark_boxes;
    QPointer<zv_double_spin> m_not_selected_box;
    QGraphicsPixmapItem* tick_cross_item = nullptr;
    QGraphicsSimpleTextItem* percentage_text = nullptr;
    QGraphicsRectItem* percentage_shade = nullptr;
    // Preview: the marks of the drop-down's entries, in hundredths.
    QList<int> m_marks;
    // While set, box changes are the item's own refill and go nowhere.
    bool m_filling = false;
    int m_hover_zone = 0;

signals:
    void entry_text_changed(int array_position, QString text);
    void entry_mark_changed(int array_position, double mark);

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build_edit_controls();
    void answer_edited(int row, const QString& text);
    void enable_rows(int entries);
    void resize_rectangle();
    QString text(const char* key) const;
};

#endif // ZV_GRAPHICS_MENU_ITEM_H
