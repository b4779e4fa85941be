// The scene item of a field answer object: in the editing scene a rectangle with its edit controls, the
// field-type menu and the marks area of accepted answers; in the preview the entry box the candidate
// types into, with the validator of the field type. Made and destroyed by its zv_object.
#ifndef ZV_GRAPHICS_FIELD_ITEM_H
#define ZV_GRAPHICS_FIELD_ITEM_H

#include "zv_item_base.h"
#include "zv_screen_types.h"
#include "zv_string.h"

#include <QGraphicsRectItem>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGraphicsPixmapItem;
class QGraphicsSimpleTextItem;
class QLineEdit;
class zv_button_holder;
class zv_double_spin;
class zv_line_edit;
class zv_number_display;
class zv_object;

class zv_graphics_field_item : public QObject, public QGraphicsRectItem, public zv_item_base
{
    Q_OBJECT
    Q_PROPERTY(QPointF pos READ pos WRITE set_position)
    Q_PROPERTY(int width READ width WRITE set_width)
    Q_PROPERTY(int height READ height WRITE set_height)
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(qreal rotation READ rotation WRITE setRotation)
    Q_PROPERTY(qreal scale READ scale WRITE setScale)

public:
    // The rows of the marks area: made once, rewritten in place; also the answers read at the most.
    static constexpr int marks_rows = 100;
    static constexpr int minimum_width = 60;
    static constexpr int minimum_height = 15;

    zv_graphics_field_item(zv_object* owner, QString object_id, QString object_data, s_style style, int grid,
                           QString settings, bool edit_view, bool read_only);
    ~zv_graphics_field_item() override;

    int width() const { return m_width; }
    int height() const { return m_height; }
    void set_width(int width) { set_common_value(common_width, width, true); }
    void set_height(int height) { set_common_value(common_height, height, true); }

    // The accepted answers: the lists (always 100 entries) and the rows of the marks area from
    // "marks_array"; the preview's entry box is emptied.
    void populate_field(QString marks_array);
    // Makes the marks area of answer and mark rows and the two mark-if boxes, once.
    void create_marks_area();
    // Rewrites the rows from "marks_array" and enables rows 0 up to the first blank one.
    void fill_marks_area(const QString& marks_array);

    // Preview result marks and the answer control.
    void show_tick_cross(QString name);
    void display_percentage(QString text);
    void reset();
    void show_answer(QString text);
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
    QComboBox* results_text_menu() override;

    int m_width = 100;
    int m_height = 100;
    zv_number_display* m_width_display = nullptr;
    zv_number_display* m_height_display = nullptr;
    QPointer<QDoubleSpinBox> m_not_selected_box;
    QPointer<QDoubleSpinBox> m_unmatched_box;
    QPointer<QComboBox> m_results_text_menu;
    bool m_show_text_links = false;
    QString m_text_link_target;
    QGraphicsPixmapItem* tick_cross_item = nullptr;
    QList<int> m_marks;
    QStringList m_answers;
    QPointer<QLineEdit> m_entry_box;
    QPointer<QComboBox> m_field_type_menu;
    QGraphicsSimpleTextItem* percentage_text = nullptr;
    QGraphicsRectItem* percentage_shade = nullptr;
    int m_hover_zone = 0;
    QGraphicsRectItem* m_selection_outline = nullptr;
    QGraphicsRectItem* m_highlight_outline = nullptr;
    QGraphicsRectItem* m_shading = nullptr;
    QGraphicsSimpleTextItem* m_name_label = nullptr;
    QPointer<zv_button_holder> m_layer_holder;
    QPointer<QComboBox> m_layer_menu;
    QPointer<zv_button_holder> m_entry_holder;
    QPointer<zv_button_holder> m_lock_holder;
    QPointer<QCheckBox> m_lock_box;
    QPointer<zv_button_holder> m_results_text_holder;
    QPointer<zv_button_holder> m_field_type_holder;
    zv_string m_settings;
    bool m_show_advanced = false;
    QPointer<QFrame> m_marks_frame;
    QPointer<zv_button_holder> m_marks_holder;
    QList<QPointer<zv_line_edit>> m_answer_boxes;
    QList<QPointer<zv_double_spin>> m_mark_boxes;
    zv_string m_data;
    s_style m_style;
    double m_shading_opacity = 0.5;
    int m_locked_state = 0;

private:
    void build_edit_controls();
    void build_preview();
    void resize_rectangle();
    int menu_width() const;
    void answer_edited(int row, const QString& text);
    void enable_rows(int entries);
    QString text(const char* key) const;
};

#endif // ZV_GRAPHICS_FIELD_ITEM_H
