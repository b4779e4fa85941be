// The scene item of a menu answer object: in the editing scene a rectangle with its edit controls and
// the marks area of accepted answers; in the preview the drop-down the candidate chooses from. Made and
// destroyed by its zv_object, which it reports every edit to.
#ifndef ZV_GRAPHICS_MENU_ITEM_H
#define ZV_GRAPHICS_MENU_ITEM_H

#include "zv_answer_box_item.h"

#include <QList>
#include <QPointer>

class QComboBox;
class QFrame;
class QGraphicsPixmapItem;
class QLineEdit;
class zv_double_spin;
class zv_score;

class zv_graphics_menu_item : public zv_answer_box_item
{
    Q_OBJECT

public:
    static constexpr int menu_minimum_width = 120;

    zv_graphics_menu_item(zv_object* owner, QString object_id, QString object_data, s_style style, int grid,
                          QString settings, bool edit_view, bool read_only);
    ~zv_graphics_menu_item() override;

    // Preview: the drop-down takes the non-empty answers in order, their marks kept alongside.
    void populate_menu(QString marks_array);
    void populate_answers(const QString& marks_array) override { populate_menu(marks_array); }
    // Makes the marks area of answer and mark rows, once.
    void create_marks_area() override;
    void fill_marks_area(const QString& marks_array) override;
    void resize_answer_widget(int width, int height) override;

    // The preview interface the object marks and answers through.
    bool has_answer_control() const override;
    void show_answer_index(int index) override { show_answer(index); }
    void reset() override;
    void show_answer(int index);

    void position_edit_controls() override;
    void refresh_data(const QString& key, const zv_string& data) override;

    QGraphicsSimpleTextItem* m_name_label = nullptr;
    QPointer<QComboBox> m_drop_down;
    QPointer<zv_button_holder> m_drop_down_holder;
    QPointer<QFrame> m_marks_area;
    QList<QPointer<QLineEdit>> m_answer_boxes;
    QList<QPointer<zv_double_spin>> m_mark_boxes;
    QPointer<zv_double_spin> m_not_selected_box;
    // Preview: the marks of the drop-down's entries, in hundredths.
    QList<int> m_marks;
    // While set, box changes are the item's own refill and go nowhere.
    bool m_filling = false;

signals:
    void entry_text_changed(int array_position, QString text);
    void entry_mark_changed(int array_position, double mark);

private:
    void answer_edited(int row, const QString& text);
};

#endif // ZV_GRAPHICS_MENU_ITEM_H
