// The scene item of a text object (and the base of the drag answer's item): the styled markup on an
// optional background rectangle and, in the editing scene, the edit controls beside it. Made and
// destroyed by its zv_object, which it reports every edit to.
#ifndef ZV_GRAPHICS_TEXT_ITEM_H
#define ZV_GRAPHICS_TEXT_ITEM_H

#include "zv_button_holder.h"
#include "zv_item_view.h"
#include "zv_screen_types.h"
#include "zv_text_edit.h"

#include <QGraphicsTextItem>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGraphicsProxyWidget;
class QGraphicsPixmapItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QPushButton;
class QTextDocument;
class QTimer;
class zv_number_display;
class zv_object;

// The plain text and the paragraph records (block format, list type, run formats and ends) that a markup
// loads into the in-place editor as.
struct zv_text_edit_load
{
    QString plain_text;
    QList<s_style_setting> records;
};

class zv_graphics_text_item : public zv_item_view<QGraphicsTextItem>
{
    Q_OBJECT
    ZV_ITEM_ANIMATED_PROPERTIES
    Q_PROPERTY(int width READ width WRITE set_width)

public:
    zv_graphics_text_item(zv_object* owner, QString object_id, QString object_data, s_style style, int grid,
                          QString settings, bool edit_view, bool read_only);
    ~zv_graphics_text_item() override;

    QRectF bounding_rect() const;
    void set_note(int state);

    // Markup.
    QString get_html_from_zvml(QString markup) const;
    QString get_zvml_from_editor() const;
    void set_zvml(QString markup) override;
    // The conversions on their own, for a given style list and document.
    static QString html_from_zvml(const QString& markup, const QList<s_style_setting>& styles);
    static QString zvml_from_document(const QTextDocument* document);

    // In-place editing.
    void start_editing() override;
    void selection_changed() override;
    bool edits_text() const override { return true; }
    QString markup() const override { return m_zvml; }
    bool refilling() const override { return m_updating; }
    void end_editing(bool deselect) override;
    // What is typed so far reaches the object's working data and the change queue (one change and one
    // undo step per pause of typing); the editor stays open.
    void store_typing() override;
    static zv_text_edit_load load_for_editing(const QString& markup, const QList<s_style_setting>& styles,
                                              zv_string& settings);
    static void apply_loaded_formats(QTextDocument* document, const QList<s_style_setting>& records);

    // Styles.
    void update_style(const s_style& style) override;
    void change_to_background_style(int number) override;
    void paragraph_menu_changed(int number) override;
    void character_menu_changed(int number) override;
    void style_change(int paragraph_style);

    // zv_item.
    void set_selected(bool selected, bool current) override;
    void show_controls(bool selected, bool current) override;
    void position_edit_controls() override;
    void set_show_advanced(int show) override;
    int measured_width() const override;
    int measured_height() const override;
    QRect get_rect() const override;
    void set_hidden(int state) override;
    void refresh_data(const QString& key, const zv_string& data) override;
    QComboBox* results_text_menu() override;

    // What a selected edit item shows, its readouts, frame and panel, built when first selected; the edit
    // controls, built with them when the item is first current (or first selected, while the advanced
    // controls show the results menu of every selected item).
    void build_selection_look();
    void build_edit_controls();
    bool m_edit_controls_built = false;

    QString m_zvml;
    QPointer<zv_text_edit> m_editor;
    // Restarted by every edit in the open editor; its end stores the typing.
    QTimer* m_typing_pause = nullptr;
    // Started by the first edit not yet stored and not restarted; its end journals the typing.
    QTimer* m_typing_journal = nullptr;
    void typed();
    void journal_typing();
    // The pause after which typing is stored: the edit point of an edit.
    static constexpr int typing_pause_ms = 400;
    QPointer<QComboBox> m_results_menu;
    bool m_hide_box_allowed = true;
    QList<s_drag_mark> m_drag_marks;
    QPointer<QDoubleSpinBox> m_not_selected_box;
    QGraphicsPixmapItem* m_tick_cross = nullptr;
    QGraphicsSimpleTextItem* m_percentage_text = nullptr;
    QGraphicsRectItem* m_percentage_back = nullptr;
    QGraphicsPixmapItem* m_drag_image = nullptr;
    QPointer<zv_button_holder> m_drag_area_holder;
    QPointer<QFrame> m_drag_area;
    bool m_updating = false;
    s_style m_style_record;
    QGraphicsRectItem* m_background_rect = nullptr;
    int m_background_style = 0;
    QList<zv_string> m_background_styles;
    bool m_in_resize_zone = false;
    QPointer<QGraphicsProxyWidget> m_editor_proxy;
    QPointer<zv_button_holder> m_paragraph_holder;
    QPointer<QComboBox> m_paragraph_menu;
    QPointer<zv_button_holder> m_character_holder;
    QPointer<QComboBox> m_character_menu;
    QPointer<zv_button_holder> m_note_holder;
    QPointer<QCheckBox> m_note_box;
    // The note box's check state, kept while the box is not built yet.
    int m_note_state = 0;
    QPointer<zv_button_holder> m_results_holder;
    QPointer<zv_button_holder> m_background_holder;
    QPointer<QComboBox> m_background_menu;
    QList<s_style_setting> m_paragraph_styles;
    QPointer<zv_button_holder> m_edit_holder;
    QPointer<QPushButton> m_edit_button;

protected:
    bool set_size(e_common_type side, int value, bool change, bool apply) override;
    // Shift with an arrow key widens a text; its height follows the text.
    bool shift_sizes_height() const override { return false; }
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    // Return, Enter or F2 on the selected text opens it for typing; a typed character opens it and replaces
    // the text, as in a table's cell.
    void keyPressEvent(QKeyEvent* event) override;

private:
    int menu_width() const;
    void resize_menus();
    void drop_drag_answer();
    QString text(const char* key) const;
};

#endif // ZV_GRAPHICS_TEXT_ITEM_H
