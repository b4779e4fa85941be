// The content editor tests against the stand-in station: a content page's view logged on as a fixture
// user with its editor, and the rows and screens of the next version that the tests look at.
#pragma once

#include "../common/zv_station_page_test.h"
#include "zv_edit.h"
#include "zv_page_content.h"
#include "zv_screen_tree.h"
#include "zv_tree_item.h"

#include <QStringList>

struct editor_client : zv_page_client<zv_page_content>
{
    zv_edit* editor = nullptr;
};

class editor_station_test : protected zv_station_page_test
{
protected:
    // The fixture user (password "<user>-pass") logged on as connection number, the fixture's content
    // shown; no editor when the log-on failed.
    editor_client log_on(const QString& user, quint16 number)
    {
        editor_client made;
        static_cast<zv_page_client<zv_page_content>&>(made) =
            log_on_page<zv_page_content>(user, number, "page_content");
        if (made.page) {
            made.editor = made.page->m_edit;
            made.page->view_button_slot(zv_fixture_zvid("c", 1));
        }
        return made;
    }

    // The client's tree row of that screen of the next version, or null.
    static zv_tree_item* next_row(const editor_client& c, const QString& zvid)
    {
        QTreeWidgetItem* next = c.editor->m_tree->topLevelItem(0);
        for (int i = 0; next && i < next->childCount(); ++i)
            if (static_cast<zv_tree_item*>(next->child(i))->m_id == zvid)
                return static_cast<zv_tree_item*>(next->child(i));
        return nullptr;
    }

    // The zvids of the client's screen rows of the next version, in the tree's order.
    static QStringList next_rows(const editor_client& c)
    {
        QStringList zvids;
        QTreeWidgetItem* next = c.editor->m_tree->topLevelItem(0);
        for (int i = 0; next && i < next->childCount(); ++i)
            zvids << static_cast<zv_tree_item*>(next->child(i))->m_id;
        return zvids;
    }

    // The client's screen of the next version of that zvid, or null.
    static zv_screen* next_screen(const editor_client& c, const QString& zvid)
    {
        const s_screen_list* next = c.editor ? c.editor->version_entry(-1) : nullptr;
        for (int i = 0; next && i < next->screens.size(); ++i)
            if (next->screens.at(i) && next->screens.at(i)->m_zvid == zvid)
                return next->screens.at(i);
        return nullptr;
    }

    // The station's order of the content's screens.
    QStringList station_order(const QString& content)
    {
        return zv_string(m_station.record("content_records", content)).get_clean_list("screen_list", ",");
    }

    // Two authors' changes of an object's place ("position") met value by value: each value the second
    // author's where that author changed it from before, else the first author's.
    static zv_string met_place(const zv_string& before, const zv_string& first, const zv_string& second)
    {
        zv_string place;
        for (const QString& side : place_sides())
            place.set(side, second.get_string(side) != before.get_string(side) ? second.get_string(side)
                                                                               : first.get_string(side));
        return place;
    }

    // Whether the position holds each value of the place.
    static bool at_place(const QString& position, const zv_string& place)
    {
        const zv_string values(position);
        for (const QString& side : place_sides())
            if (values.get_string(side) != place.get_string(side))
                return false;
        return true;
    }

    static QStringList place_sides() { return {"left", "top", "width", "height"}; }

    static zv_screen* fixture_screen(const editor_client& c)
    {
        const s_screen_list* next = c.editor ? c.editor->version_entry(-1) : nullptr;
        return next && !next->screens.isEmpty() ? next->screens.first().data() : nullptr;
    }
};
