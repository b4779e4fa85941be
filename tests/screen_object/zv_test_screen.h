// A stand-in for the screen in tests of screen objects: it owns the scenes and the objects, records
// every change entry and edit point, and hands group moves, key moves and set-all values to the
// selected objects as the real screen does.
#pragma once

#include "zv_object.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

// One entry of the change queue, with its four strings in the order in which add_to_change_queue
// delivers them.
struct s_recorded_change
{
    QString tag;
    QString data;
    QString undo_tag;
    QString undo_data;

    // Joins the four fields with bars so that a test can compare a whole entry as one string: tag
    // "a", data "1", undo_tag "a" and undo_data "0" give "a|1|a|0". Empty fields keep their bars,
    // and a bar inside the data is not escaped.
    QString line() const
    {
        return tag + QLatin1Char('|') + data + QLatin1Char('|') + undo_tag + QLatin1Char('|') + undo_data;
    }
};

class zv_test_screen : public QObject
{
    Q_OBJECT

public:
    // The scenes are members, so they outlive the destructor's body, in which the objects placed
    // on them are deleted.
    QGraphicsScene edit_scene;
    QGraphicsScene preview_scene;
    // Guarded pointers: an object deleted elsewhere turns null here but keeps its place, so the
    // loops below test each entry before use.
    QList<QPointer<zv_object>> objects;
    QList<s_recorded_change> changes;
    // The number of changes recorded when each edit point came.
    QList<int> edit_points;
    // One entry for each focus call: the caller's id followed by ":alone" when the others are to
    // be deselected, else by ":add".
    QStringList focus_calls;
    // Read by add(), as are the style settings and folder, so a test sets these before it adds the
    // object they are meant for.
    QString settings;
    QString style_settings;
    QString style_folder;

    zv_test_screen()
    {
        // A fixed rectangle keeps the scene from growing with its items, which a QGraphicsScene
        // without one does.
        edit_scene.setSceneRect(0, 0, 800, 600);
        preview_scene.setSceneRect(0, 0, 800, 600);
    }

    ~zv_test_screen() override
    {
        // Deleting a null pointer does nothing, so entries whose object has already gone need no
        // test here.
        for (const QPointer<zv_object>& object : qAsConst(objects))
            delete object.data();
    }

    // Creates, styles and shows an object as the screen does, and leaves it unblocked.
    zv_object* add(const QString& id, const QString& data, bool read_only = false, int grid = 0)
    {
        auto* object = new zv_object(this, id, data, settings, &edit_scene, &preview_scene, read_only);
        // Connected before the object is styled and shown, so that whatever it emits during those
        // steps is recorded too.
        connect(object, &zv_object::add_to_change_queue, this, &zv_test_screen::object_change);
        connect(object, &zv_object::set_edit_point, this, &zv_test_screen::set_edit_point);
        connect(object, &zv_object::object_move, this, &zv_test_screen::object_group_move);
        connect(object, &zv_object::key_move, this, &zv_test_screen::key_move);
        connect(object, &zv_object::key_move_complete, this, &zv_test_screen::key_move_complete);
        connect(object, &zv_object::broadcast_value, this, &zv_test_screen::object_common_value);
        connect(object, &zv_object::is_focussed, this, &zv_test_screen::object_focus_call);
        // Numbers start at 1: the object is not yet in the list, so the first gets 0 + 1 and the
        // second 1 + 1. Entries that turned null still count, so no number is given twice.
        object->m_object_number = objects.size() + 1;
        object->update_style(style_folder, style_settings);
        object->display(animation_none, screen_ordinary);
        object->set_grid(grid);
        object->set_blocked_state(false);
        // Appended last, so moves and values handed out while the object is being set up do not
        // reach it.
        objects.append(object);
        return object;
    }

    QStringList change_lines() const
    {
        QStringList lines;
        for (const s_recorded_change& change : changes)
            lines << change.line();
        return lines;
    }

public slots:
    void object_change(QString tag, QString data, QString undo_tag, QString undo_data)
    {
        changes.append({tag, data, undo_tag, undo_data});
    }
    // With three changes recorded this appends 3, so changes.at(3) is the first entry after that
    // edit point. Two points with no change between them give the same number twice.
    void set_edit_point() { edit_points.append(changes.size()); }
    // Passes the same x, y and finished flag to the selected objects but leaves out the source,
    // even if it is selected.
    void object_group_move(const zv_object* source, int x, int y, bool finished)
    {
        for (const QPointer<zv_object>& object : qAsConst(objects)) {
            if (object && object != source && object->m_selected)
                object->move_object(x, y, finished);
        }
    }
    // No source is passed, so the object that sent the key move is moved by this loop as well,
    // provided it is selected.
    void key_move(const e_common_value type, const int step)
    {
        for (const QPointer<zv_object>& object : qAsConst(objects)) {
            if (object && object->m_selected)
                object->move_to_key(type, step);
        }
    }
    // Follows the key moves: each selected object registers its own action, so a group gets one
    // call per object.
    void key_move_complete()
    {
        for (const QPointer<zv_object>& object : qAsConst(objects)) {
            if (object && object->m_selected)
                object->key_move_register_action();
        }
    }
    void object_common_value(const e_common_value type, const int value)
    {
        for (const QPointer<zv_object>& object : qAsConst(objects)) {
            if (object && object->m_selected)
                object->set_common_value(type, value);
        }
    }
    // The caller is told apart by id, not by pointer, so an object with the same id as the caller
    // keeps its editing too. The others end theirs whether or not they are selected, and the flag
    // tells them whether to deselect.
    void object_focus_call(QString caller, bool deselect)
    {
        focus_calls << caller + (deselect ? QStringLiteral(":alone") : QStringLiteral(":add"));
        for (const QPointer<zv_object>& object : qAsConst(objects)) {
            if (object && object->m_id != caller)
                object->end_editing(deselect);
        }
    }
};

// Style settings with three paragraph styles, two character styles and two shape styles.
inline QString zv_test_style_settings()
{
    // Each group is numbered from 0. The tags inside start_tag and end_tag stand unescaped, so the
    // text is not well-formed XML. The first shape style has no line_width and the second has 4,
    // which covers both a missing and a given width.
    return QStringLiteral(
        "<editor_css>p { margin: 0; }</editor_css>"
        "<ps0><name>Body</name><start_tag><p></start_tag><end_tag></p></end_tag><list_type>0</list_type></"
        "ps0>"
        "<ps1><name>Bullets</name><start_tag><li></start_tag><end_tag></li></end_tag><list_type>1</"
        "list_type></ps1>"
        "<ps2><name>Numbers</name><start_tag><li></start_tag><end_tag></li></end_tag><list_type>4</"
        "list_type></ps2>"
        "<cs0><name>Plain</name><start_tag></start_tag><end_tag></end_tag></cs0>"
        "<cs1><name>Bold</name><start_tag><b></start_tag><end_tag></b></end_tag></cs1>"
        "<shape_styles>"
        "<ss0><name>Red on "
        "white</name><line_colour>ff0000</line_colour><fill_colour>ffffff</fill_colour></ss0>"
        "<ss1><name>Blue block</name><line_colour>0000ff</line_colour><line_width>4</line_width>"
        "<fill_colour>00ff00</fill_colour></ss1>"
        "</shape_styles>");
}
