// The scene item of a field answer object: in the editing scene a rectangle with its edit controls, the
// field-type menu and the marks area of accepted answers; in the preview the entry box the candidate
// types into, with the validator of the field type. Made and destroyed by its zv_object.
#ifndef ZV_GRAPHICS_FIELD_ITEM_H
#define ZV_GRAPHICS_FIELD_ITEM_H

#include "zv_answer_box_item.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class QDoubleSpinBox;
class QFrame;
class QGraphicsPixmapItem;
class QGraphicsSimpleTextItem;
class QLineEdit;
class zv_double_spin;
class zv_line_edit;
class zv_score;

class zv_graphics_field_item : public zv_answer_box_item
{
    Q_OBJECT

public:
    // The rows of the marks area: made once, rewritten in place; also the answers read at the most.
    static constexpr int marks_rows = 100;
    static constexpr int field_minimum_width = 60;

    zv_graphics_field_item(zv_object* owner, QString object_id, QString object_data, s_style style, int grid,
                           QString settings, bool edit_view, bool read_only);
    ~zv_graphics_field_item() override;

    // The accepted answers: the lists (always 100 entries) and the rows of the marks area from
    // "marks_array"; the preview's entry box is emptied.
    void populate_field(QString marks_array);
    // Makes the marks area of answer and mark rows and the two mark-if boxes, once.
    void create_marks_area() override;
    // Rewrites the rows from "marks_array" and enables rows 0 up to the first blank one.
    void fill_marks_area(const QString& marks_array);
    void resize_answer_widget(int width, int height) override;

    // Preview result marks and the answer control.
    void show_tick_cross(QString name);
    void display_percentage(QString text);
    void display_score(int maximum, int minimum, int mark, int percent, e_show_ps mode);
    // The preview interface the object marks and answers through.
    bool has_answer_control() const;
    void hide_result_marks();
    void hide_tick_cross();
    void show_answer_index(int index) { show_answer(index); }
    void show_answer_text(QString text) { show_answer(text); }
    void reset();
    void show_answer(QString text);
    void show_answer(int index);

    void position_edit_controls() override;
    void update_style(const s_style& style) override;
    void refresh_data(const QString& key, const zv_string& data) override;

    QGraphicsSimpleTextItem* m_name_label = nullptr;
    QPointer<QDoubleSpinBox> m_not_selected_box;
    QPointer<QDoubleSpinBox> m_unmatched_box;
    QGraphicsPixmapItem* tick_cross_item = nullptr;
    QList<int> m_marks;
    QStringList m_answers;
    QPointer<QLineEdit> m_entry_box;
    QPointer<zv_button_holder> m_entry_holder;
    QPointer<QComboBox> m_field_type_menu;
    QPointer<zv_button_holder> m_field_type_holder;
    QGraphicsSimpleTextItem* percentage_text = nullptr;
    QGraphicsRectItem* percentage_shade = nullptr;
    zv_score* score_badge = nullptr;
    QPointer<QFrame> m_marks_frame;
    QList<QPointer<zv_line_edit>> m_answer_boxes;
    QList<QPointer<zv_double_spin>> m_mark_boxes;

protected:
    void show_class_controls(bool selected, bool current) override;

private:
    void build_preview();
    int menu_width() const;
    void enable_rows(int entries);
};

#endif // ZV_GRAPHICS_FIELD_ITEM_H
