// A screen under test with its two scenes, and a recorder that stands in for the content editor: it
// records every queued change and files the ones with undo data on the screen's undo list.
#pragma once

#include "zv_screen.h"

#include <QGraphicsScene>
#include <QStringList>

#include <memory>

// Builds a screen on its own two scenes and listens to its signals, so a test can read what was
// queued and then walk the undo list. Each queued change goes into the list of texts first, and
// one with an undo tag is then also placed at the screen's undo position.
class zv_screen_recorder
{
public:
    QGraphicsScene edit_scene;
    QGraphicsScene preview_scene;
    // Declared after the scenes, so it is destroyed before them and the scene pointers it was
    // given stay valid for its whole life.
    std::unique_ptr<zv_screen> screen;
    // "tag|data|undo tag|undo data" for each queued change.
    QStringList changes;
    int undo_and_redo_calls = 0;

    explicit zv_screen_recorder(const QString& screen_data, const QString& settings = QString(),
                                bool read_only = false)
    {
        screen = std::make_unique<zv_screen>(nullptr, screen_data, settings, QString(), &edit_scene,
                                             &preview_scene, QStringLiteral("cuid screen"), read_only);
        zv_screen* s = screen.get();
        // The screen is both sender and context, so the connection ends with it. The lambda keeps
        // the recorder's address, which stays good because the scene members make the recorder
        // impossible to copy or move.
        QObject::connect(
            s, &zv_screen::add_change_to_queue, s,
            [this, s](QString, QString, QString tag, QString data, QString undo_tag, QString undo_data) {
                changes.append(tag + '|' + data + '|' + undo_tag + '|' + undo_data);
                // A change without an undo tag leaves the undo list and its position as they were,
                // so entries that could be redone survive it.
                if (undo_tag.isEmpty())
                    return;
                // Entries past the position are undone steps, and a new change drops them. With
                // five entries and position 3, the last two go, the new one becomes the fourth and
                // the position moves to 4.
                while (s->m_undo_list.size() > s->m_undo_position)
                    s->m_undo_list.removeLast();
                s_undo_change entry;
                entry.zvid = s->m_zvid;
                entry.tag = tag;
                entry.data = data;
                entry.undo_tag = undo_tag;
                entry.undo_data = undo_data;
                s->m_undo_list.append(entry);
                s->m_undo_position = s->m_undo_list.size();
            });
        QObject::connect(s, &zv_screen::set_undo_and_redo, s, [this] { ++undo_and_redo_calls; });
    }

    QStringList ids() const
    {
        QStringList out;
        for (const QPointer<zv_object>& ob : screen->objects()) {
            // The pointers are guarded and turn null when their object is deleted, so such entries
            // are skipped.
            if (ob)
                out.append(ob->m_id);
        }
        return out;
    }
};

inline QString zv_object_element(const QString& id, const QString& data)
{
    return QLatin1String("\n<") + id + QLatin1Char('>') + data + QLatin1String("</") + id +
           QLatin1String(">\n");
}

// An object's "position" element.
inline QString zv_place(int left, int top, int width, int height)
{
    return QStringLiteral("<position><left>%1</left><top>%2</top><width>%3</width><height>%4</height>"
                          "</position>")
        .arg(left)
        .arg(top)
        .arg(width)
        .arg(height);
}

inline QString zv_typed(int type)
{
    return QStringLiteral("<otype>%1</otype>").arg(type);
}
