// What every view of a screen object offers its zv_object: selection, edit controls, geometry values,
// moves and the refresh of applied data. Each item class derives from a QObject graphics class and
// from this interface; the object holds its views through guarded QObject pointers.
#ifndef ZV_ITEM_H
#define ZV_ITEM_H

#include "zv_preview_answers.h"
#include "zv_screen_types.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>

class QComboBox;
class QDoubleSpinBox;
class QGraphicsItem;
class zv_object;

class zv_item : public zv_preview_answers
{
public:
    virtual ~zv_item() = default;

    virtual QGraphicsItem* graphics_item() = 0;

    // Selection and edit controls.
    virtual void set_selected(bool selected, bool current) = 0;
    virtual void show_controls(bool selected, bool current) = 0;
    virtual void hide_controls(bool hide) = 0;
    virtual void position_edit_controls() = 0;
    virtual void illuminate(bool on, e_highlight_type type) = 0;
    virtual void set_show_advanced(int show) = 0;

    // Geometry as the item stores it, in whole scene pixels.
    virtual int stored_left() const = 0;
    virtual int stored_top() const = 0;
    // The size that a size check compares with the working data.
    virtual int measured_width() const = 0;
    virtual int measured_height() const = 0;
    virtual QRect get_rect() const = 0;
    virtual void set_common_value(e_common_type type, int value, bool apply) = 0;
    virtual void move_object(int x, int y, bool finished) = 0;
    virtual void check_movement() = 0;
    virtual void set_grid(int spacing) = 0;

    // State setters of the edit controls.
    virtual void set_layer(int layer) = 0;
    virtual void set_locked(int state) = 0;
    virtual void set_hidden(int) {}

    // Style and content.
    virtual void update_style(const s_style& style) = 0;
    virtual void change_to_style(int) {}
    virtual void set_zvml(QString) {}
    virtual void change_to_background_style(int) {}
    // Keys of applied data that concern only this item class (marks, links, answers); the object handles
    // "position", "hidden" and the keys above itself.
    virtual void refresh_data(const QString&, const zv_string&) {}

    // Ends in-place editing and applies the selection rule of a click elsewhere.
    virtual void end_editing(bool deselect) = 0;
    // Hands what in-place editing holds so far to the object without ending the editing.
    virtual void store_typing() {}

    // The property panel's file and link buttons and the text-link switch, for the classes that have them.
    virtual void select_file() {}
    virtual void select_remote_link() {}
    virtual void set_show_text_links(int) {}
    // The results-text menu, when the class has one and it is built; and the refresh of the text-link
    // handle after the order changed (classes with a handle).
    virtual QComboBox* results_text_menu() { return nullptr; }
    virtual void refresh_link_handle() {}

    // Media views stop and release their players before they are deleted.
    virtual void stop() {}
    virtual void clean_up() {}
    // Media preview views: start the local file, or toggle between playing and paused.
    virtual void play() {}
    virtual void pause_or_play() {}

    // In-place text editing, for the classes that edit text (text and drag items): the markup shown, the
    // edit button, the editor's selection moved, the paragraph and character menus, and whether the
    // item is refilling its menus itself.
    virtual bool edits_text() const { return false; }
    virtual QString markup() const { return QString(); }
    virtual void start_editing() {}
    virtual void selection_changed() {}
    virtual void paragraph_menu_changed(int) {}
    virtual void character_menu_changed(int) {}
    virtual bool refilling() const { return false; }
    // Answers kept in "marks_array": the views take it anew (menu, field, drag targets), and the edit
    // view's marks area is rewritten (menu, field).
    virtual void populate_answers(const QString&) {}
    virtual void fill_marks_area(const QString&) {}
    // A field's entry box takes the field type's validator.
    virtual void apply_field_type(int) {}
    // The mark boxes that the right and wrong shortcuts set: not selected, then selected (button,
    // hotspot) or true and false selected; none for the other classes.
    virtual QList<QDoubleSpinBox*> shortcut_mark_boxes() const { return {}; }
    // Drag objects: the records of the targets, the mark box of a target enabled with its tick, and the
    // screen's shapes that may be targets.
    virtual QList<s_drag_mark>* drag_marks() { return nullptr; }
    virtual void enable_target_mark(const QString&, bool) {}
    virtual void update_shape_object_list(QList<zv_object*>) {}
    // The title a shape shows while not selected, for the classes that have one.
    virtual void set_title_visible(bool) {}
    // Pictures: how a size value changes the picture (0 not at all, 1 keeping the proportions of
    // natural_size, 2 stretching it); -1 for the classes that size freely.
    virtual int picture_size_mode() const { return -1; }
    virtual QSize natural_size() const { return QSize(); }

    // The screen's objects handed to the item's link handles.
    virtual void update_object_list(const QList<QPointer<zv_object>>&) {}
    // A style menu's choice (shape, media, picture and the styled answer items).
    virtual void style_menu_changed(int) {}
    // Enables the controls that suit the stored settings (feedback item).
    virtual void update_controls() {}
    // Pictures held in "image", and the drawing of the view that publishing sends.
    virtual void change_image(QString) {}
    virtual QString save_image() { return QString(); }
    // The folder the item's file dialogs open in, in the item's own settings copy.
    virtual void update_last_import_dir(const QString&) {}
};

#endif // ZV_ITEM_H
