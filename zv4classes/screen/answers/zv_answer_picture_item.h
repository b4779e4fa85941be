// What the answer items drawn from pictures (select button and true/false) share: the main picture and
// the overlays above it from a stock style or a custom set, the edit controls beside the view (readouts,
// style menu, marks frame, layer, lock and results-text controls), selection and layout, moving without
// resizing, and the marking display of the preview. Each class adds its mark boxes and its answering.
#ifndef ZV_ANSWER_PICTURE_ITEM_H
#define ZV_ANSWER_PICTURE_ITEM_H

#include "zv_item_base.h"
#include "zv_screen_types.h"
#include "zv_string.h"

#include <QGraphicsPixmapItem>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
#include <QDoubleSpinBox>
class QFrame;
class zv_button_holder;
class zv_score;
class zv_text_link;

// What sets the two classes apart: texts, pictures, marks and a few looks.
struct s_picture_item_kind
{
    // The text family ("ob_graphic_button") and the style set's file-name key ("select" or "tf").
    QString family;
    QString file_key;
    // Pictures in all; picture k of a custom set is stored under "cf" + (k - 1 + first_tag).
    int pictures = 3;
    int first_tag = 0;
    // The z value of each overlay, pictures 2 and up.
    QList<double> overlay_z;
    // The mark boxes in the frame, top to bottom: data key and label text name.
    QList<QPair<QString, QString>> marks;
    // The log texts of a stock picture that is missing, for pictures 1, 2 and the rest.
    QStringList missing_texts;
    bool highlight_ignores_opacity = false;
    // Turns the files of a stock style that declares them halves ("halves" 1 beside its file name), in
    // their order, into the pictures shown; otherwise file k is picture k.
    std::function<QList<QPixmap>(const QList<QPixmap>&)> stock_pictures;
};

class zv_answer_picture_item : public QObject, public QGraphicsPixmapItem, public zv_item_base
{
    Q_OBJECT
    ZV_ITEM_ANIMATED_PROPERTIES

public:
    static constexpr int custom_style = 100;
    static constexpr int stock_styles = 50;
    // A custom file of this many bytes or more is refused.
    static constexpr qint64 too_large = 200001;

    zv_answer_picture_item(zv_object* owner, const QString& object_id, const QString& object_data,
                           s_style style, int grid, const QString& settings, bool edit_view, bool read_only,
                           s_picture_item_kind kind);

    // Pictures: the stock ones of the current style, a style made current, the author's menu choice, and
    // the custom set held in an "image" value.
    void display_button_image();
    void change_to_style(int style) override;
    void style_menu_changed(int index);
    void change_image(QString image);

    // Marking display of the preview view.
    void show_tick_cross(QString name) override;
    void display_percentage(QString text) override;
    void display_score(int maximum, int minimum, int score, int position, e_show_ps mode) override;
    void hide_tick_cross() override;
    void hide_result_marks() override;

    // zv_item.
    void set_selected(bool selected, bool current) override;
    void show_controls(bool selected, bool current) override;
    void position_edit_controls() override;
    void set_show_advanced(int show) override;
    void set_show_text_links(int show) override;
    int measured_width() const override { return m_main_picture.width(); }
    int measured_height() const override { return m_main_picture.height(); }
    void update_style(const s_style& style) override;
    void refresh_data(const QString& key, const zv_string& data) override;
    QComboBox* results_text_menu() override;
    void update_object_list(const QList<QPointer<zv_object>>& objects) override;
    // An interface text of the class's family.
    QString text(const QString& name) const;
    // The mark box of a data key ("mark_if_selected"), or nullptr.
    QDoubleSpinBox* mark_box(const QString& key) const;
    QList<QDoubleSpinBox*> shortcut_mark_boxes() const override;

    const s_picture_item_kind m_kind;
    s_style m_style;
    zv_text_link* m_text_link_handle = nullptr;
    QString m_text_link_target;
    bool m_show_text_links = false;
    QGraphicsPixmapItem* tick_cross_item = nullptr;
    QGraphicsSimpleTextItem* percentage_text = nullptr;
    QGraphicsRectItem* percentage_shade = nullptr;
    zv_score* score_badge = nullptr;
    bool m_style_menu_guard = false;
    int m_current_style = 0;
    QPixmap m_main_picture;
    // Pictures 2 and up.
    QList<QGraphicsPixmapItem*> m_overlays;
    QGraphicsRectItem* m_outline = nullptr;
    QGraphicsRectItem* m_shading = nullptr;
    QPointer<QComboBox> m_style_menu;
    QPointer<zv_button_holder> m_style_holder;
    QPointer<QFrame> m_marks_frame;
    QPointer<zv_button_holder> m_marks_holder;
    QList<QPointer<QDoubleSpinBox>> m_mark_boxes;
    QPointer<QComboBox> m_results_text_menu;
    QPointer<zv_button_holder> m_results_text_holder;

protected:
    // The overlay of picture k (2 and up), or nullptr.
    QGraphicsPixmapItem* overlay(int picture) const;
    // The class's part of the layout: where the marks holder and the advanced holders stand. Nothing while
    // the base is built; each class lays out again at the end of its constructor.
    virtual void layout_controls(const QRectF&, int&, int&) {}
    // The editing press: layout, lock, start of a move and the selection rule.
    void edit_press(QGraphicsSceneMouseEvent* event);
    void warn(const QString& name) const;
    void log_warning(const QString& message) const;

    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    void build_edit_controls(const zv_string& data);
    // Puts the style menu back on the current style after a refused custom choice.
    void restore_style_menu();
    void show_pictures(const QList<QPixmap>& pictures);
    bool choose_custom_set();
    void repaint_scene();
};

#endif // ZV_ANSWER_PICTURE_ITEM_H
