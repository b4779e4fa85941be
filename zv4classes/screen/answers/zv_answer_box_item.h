// What the rectangle answer items (menu, field and hotspot) share in their edit view: the geometry with
// its readouts, the layer, lock and results-text controls, the outlines and the shading panel, selection
// and the showing of the controls, and moving and sizing by mouse, keys, drops and set values; in the
// preview, the result marks. Each class adds its own marks area, preview widget and layout.
#ifndef ZV_ANSWER_BOX_ITEM_H
#define ZV_ANSWER_BOX_ITEM_H

#include "zv_item_base.h"
#include "zv_screen_types.h"
#include "zv_string.h"

#include <QGraphicsRectItem>
#include <QObject>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QGraphicsPixmapItem;
class QGraphicsSimpleTextItem;
class zv_button_holder;
class zv_number_display;
class zv_object;
class zv_score;

class zv_answer_box_item : public QObject, public QGraphicsRectItem, public zv_item_base
{
    Q_OBJECT
    ZV_ITEM_ANIMATED_PROPERTIES
    ZV_ITEM_SIZE_PROPERTIES

public:
    static constexpr int minimum_height = 15;
    // The rows of a marks area (menu and field): made once, rewritten in place; also the answers a
    // field reads at the most.
    static constexpr int marks_rows = 100;

    // `family` is the class's text family ("ob_graphic_menu"); widths below `minimum_width` are raised.
    zv_answer_box_item(zv_object* owner, const QString& object_id, const QString& object_data, s_style style,
                       int grid, const QString& settings, bool edit_view, bool read_only,
                       const QString& family, int minimum_width, int default_width, int default_height = 30);

    int minimum_width() const { return m_minimum_width; }

    // The class's marks area, made the first time the object becomes current.
    virtual void create_marks_area() {}
    // The preview's answer widget follows the edit view's size.
    virtual void resize_answer_widget(int, int) {}

    // zv_item.
    void set_selected(bool selected, bool current) override;
    void show_controls(bool selected, bool current) override;
    void set_show_advanced(int show) override;
    void set_show_text_links(int show) override;
    void update_style(const s_style& style) override { m_style = style; }
    QComboBox* results_text_menu() override;
    void update_object_list(const QList<QPointer<zv_object>>& objects) override;

    // Preview result marks: the tick or cross, the percentage beside the right edge and the score badge
    // of the preview view; hiding them.
    void show_tick_cross(QString name) override;
    void display_percentage(QString text) override;
    void display_score(int maximum, int minimum, int mark, int percent, e_show_ps mode) override;
    void hide_result_marks() override;
    void hide_tick_cross() override;

    int m_minimum_width = 0;
    QString m_family;
    s_style m_style;
    zv_string m_data;
    bool m_show_text_links = false;
    QString m_text_link_target;
    QGraphicsRectItem* m_selection_outline = nullptr;
    QGraphicsRectItem* m_shading = nullptr;
    // The text-link handle, where the class has one built.
    zv_text_link* m_text_link_handle = nullptr;
    QPointer<QComboBox> m_results_text_menu;
    QPointer<zv_button_holder> m_results_text_holder;
    QPointer<zv_button_holder> m_marks_holder;
    // The result marks of the preview view, made as marking first shows them.
    QGraphicsPixmapItem* tick_cross_item = nullptr;
    QGraphicsSimpleTextItem* percentage_text = nullptr;
    QGraphicsRectItem* percentage_shade = nullptr;
    zv_score* score_badge = nullptr;

protected:
    bool set_size(e_common_type side, int value, bool change, bool apply) override;
    // The readouts, the advanced controls, the outline and the shading of the edit view, connected to
    // the owner unless read only.
    void build_common_controls(int results_menu_width);
    // Class controls beside the shared ones, shown while selected and current (the field's type menu).
    virtual void show_class_controls(bool, bool) {}
    void show_text_link(bool show);
    // Redraws the rectangle and the size readouts; the height readout stands below the item.
    void resize_rectangle();
    QString text(const char* key) const;
    // Row n of a marks area is open to typing only while no row past the first blank one can be typed
    // into: the answer boxes up to the first blank row, the mark boxes before it.
    template <class Answer, class Mark>
    void enable_marks_rows(const QList<QPointer<Answer>>& answers, const QList<QPointer<Mark>>& marks,
                           int entries) const
    {
        for (int row = 0; row < qMax(answers.size(), marks.size()); ++row) {
            const bool open = !m_read_only && row <= entries;
            if (Answer* answer = answers.value(row))
                answer->setEnabled(open);
            if (Mark* mark = marks.value(row))
                mark->setEnabled(open && row < entries);
        }
    }

    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
};

#endif // ZV_ANSWER_BOX_ITEM_H
