// The scene item of a drag answer object: a text item that can show a picture in place of its text, with
// the answer's target records (one per shape object of the screen, with a tick and a mark). The edit view
// carries the targets panel; the preview view keeps the targets' places for the drop. Made and destroyed
// by its zv_object.
#ifndef ZV_GRAPHICS_DRAG_ITEM_H
#define ZV_GRAPHICS_DRAG_ITEM_H

#include "zv_graphics_text_item.h"

#include <QList>
#include <QPixmap>
#include <QPointer>

class zv_check_box;
class zv_double_spin;
class zv_drag_image;
class zv_score;

class zv_graphics_drag_item : public zv_graphics_text_item
{
public:
    // The rows of the targets panel: made once, rewritten in place.
    static constexpr int target_rows = 100;
    // A label this long or longer is cut to its first 12 characters and "...".
    static constexpr int longest_label = 15;
    // Files of this many bytes or more are refused as pictures.
    static constexpr qint64 picture_file_limit = 500001;

    zv_graphics_drag_item(zv_object* owner, QString object_id, QString object_data, s_style style, int grid,
                          QString settings, bool edit_view, bool read_only);
    ~zv_graphics_drag_item() override;

    // The drag form of "marks_array" read into the records: known targets updated, new ones appended.
    void populate_drag_targets(QString marks_array);
    void populate_answers(const QString& marks_array) override { populate_drag_targets(marks_array); }
    QList<s_drag_mark>* drag_marks() override { return &m_drag_marks; }
    void enable_target_mark(const QString& shape_id, bool enabled) override;
    // Brings the records in line with the screen's shape objects and binds the rows to them.
    void update_shape_object_list(QList<zv_object*> shapes) override;
    // Shows each record's label, tick and mark in the row that carries its id.
    void update_marks_in_boxes();
    void fit_targets_panel();

    // The picture answer: shown from Base64 file bytes, chosen or removed by the author, and the text
    // answer rendered for publishing.
    void change_image(QString image) override;
    void select_image();
    QString save_image() override;

    // Preview result marks and the answer's place.
    void show_tick_cross(QString name);
    void display_percentage(QString text);
    void display_score(int maximum, int minimum, int mark, int percent, e_show_ps mode);
    // The preview interface the object marks and answers through.
    void hide_result_marks();
    void hide_tick_cross();
    void show_answer_text(QString target) { show_answer(target); }
    void show_answer(QString target);

    // The picture child hands its mouse events to the text item's handlers.
    void forward_mouse(QGraphicsSceneMouseEvent* event);

    // zv_item.
    void select_file() override { select_image(); }
    void refresh_data(const QString& key, const zv_string& data) override;

    QPixmap m_picture;
    QList<QPointer<zv_double_spin>> m_mark_boxes;
    QList<QPointer<zv_check_box>> m_target_boxes;
    // Set for the whole of one picture choice, dialogs included.
    bool m_busy = false;
    zv_score* m_score = nullptr;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    void build_targets_panel(const zv_string& data);
    void show_label(int row, const QString& label);
    zv_drag_image* picture_child() const;
    void finish_image_choice(int background_style);
};

#endif // ZV_GRAPHICS_DRAG_ITEM_H
