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
    static constexpr int field_minimum_width = 60;

    zv_graphics_field_item(zv_object* owner, QString object_id, QString object_data, s_style style, int grid,
                           QString settings, bool edit_view, bool read_only);
    ~zv_graphics_field_item() override;

    // The accepted answers: the lists (always 100 entries) and the rows of the marks area from
    // "marks_array"; the preview's entry box is emptied.
    void populate_field(QString marks_array);
    void populate_answers(const QString& marks_array) override { populate_field(marks_array); }
    void apply_field_type(int type) override;
    // Makes the marks area of answer and mark rows and the two mark-if boxes, once.
    void create_marks_area() override;
    void fill_marks_area(const QString& marks_array) override;
    void resize_answer_widget(int width, int height) override;

    // The preview interface the object marks and answers through.
    bool has_answer_control() const override;
    void show_answer_index(int index) override { show_answer(index); }
    void show_answer_text(QString text) override { show_answer(text); }
    void reset() override;
    void show_answer(QString text);
    void show_answer(int index);

    void position_edit_controls() override;
    void update_style(const s_style& style) override;
    void refresh_data(const QString& key, const zv_string& data) override;

    QGraphicsSimpleTextItem* m_name_label = nullptr;
    QPointer<QDoubleSpinBox> m_not_selected_box;
    QPointer<QDoubleSpinBox> m_unmatched_box;
    QList<int> m_marks;
    QStringList m_answers;
    QPointer<QLineEdit> m_entry_box;
    QPointer<zv_button_holder> m_entry_holder;
    QPointer<QComboBox> m_field_type_menu;
    QPointer<zv_button_holder> m_field_type_holder;
    QPointer<QFrame> m_marks_frame;
    QList<QPointer<zv_line_edit>> m_answer_boxes;
    QList<QPointer<zv_double_spin>> m_mark_boxes;

protected:
    void show_class_controls(bool selected, bool current) override;

private:
    void build_preview();
    int menu_width() const;
};

#endif // ZV_GRAPHICS_FIELD_ITEM_H
