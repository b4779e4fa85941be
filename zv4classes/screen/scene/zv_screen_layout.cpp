// Selection, moving the selection together, alignment, distribution and the Tab order of text objects.
#include "zv_item.h"
#include "zv_numbers.h"
#include "zv_screen.h"

#include <QSet>

#include <algorithm>

QList<zv_object*> zv_screen::selected_objects() const
{
    QList<zv_object*> out;
    for (const QPointer<zv_object>& ob : objects()) {
        if (ob && ob->m_selected)
            out.append(ob);
    }
    return out;
}

void zv_screen::select_all()
{
    QStringList ids;
    for (const QPointer<zv_object>& ob : objects()) {
        if (ob)
            ids.append(ob->m_id);
    }
    select_items(ids);
}

void zv_screen::object_focus_call(QString caller, bool deselect)
{
    for (const QPointer<zv_object>& ob : objects()) {
        if (ob && ob->m_id != caller)
            ob->end_editing(deselect);
    }
    if (deselect && !caller.isEmpty()) {
        for (const QString& group : qAsConst(m_groups_list)) {
            if (group.contains(caller))
                select_items(group.split(QLatin1Char(',')));
        }
    }
    emit wired().ask_for_pasteboard_action(QString());
}

void zv_screen::object_group_move(const zv_object* ob, int x, int y, bool finished)
{
    for (zv_object* other : selected_objects()) {
        if (other != ob)
            other->move_object(x, y, finished);
    }
    broadcast_results_text_list();
}

void zv_screen::object_common_value(e_common_type type, int value)
{
    for (zv_object* ob : selected_objects())
        ob->set_common_value(type, value);
}

void zv_screen::key_move(e_common_type type, int value)
{
    for (zv_object* ob : selected_objects())
        ob->move_to_key(type, value);
}

void zv_screen::key_move_complete()
{
    for (zv_object* ob : selected_objects())
        ob->key_move_register_action();
}

void zv_screen::align(e_align_type how)
{
    const QList<zv_object*> selected = selected_objects();
    int least = 20000;
    int greatest = -20000;
    const bool horizontal = how == align_to_left || how == align_to_right || how == align_to_h_center;
    for (const zv_object* ob : selected) {
        const QRect r = ob->get_rect();
        const int low = horizontal ? r.left() : r.top();
        const int high = horizontal ? r.left() + r.width() : r.top() + r.height();
        least = qMin(least, low);
        greatest = qMax(greatest, high);
    }
    const int centre = least + (greatest - least) / 2;
    for (zv_object* ob : selected) {
        const QRect r = ob->get_rect();
        const int size = horizontal ? r.width() : r.height();
        int value = least;
        if (how == align_to_right || how == align_to_bottom)
            value = greatest - size;
        else if (how == align_to_h_center || how == align_to_v_center)
            value = centre - size / 2;
        ob->set_common_value(horizontal ? common_left : common_top, value);
    }
}

void zv_screen::align_left()
{
    align(align_to_left);
}

void zv_screen::align_top()
{
    align(align_to_top);
}

void zv_screen::align_right()
{
    align(align_to_right);
}

void zv_screen::align_bottom()
{
    align(align_to_bottom);
}

void zv_screen::align_h_center()
{
    align(align_to_h_center);
}

void zv_screen::align_v_center()
{
    align(align_to_v_center);
}

void zv_screen::distribute(bool horizontal)
{
    QList<zv_object*> selected = selected_objects();
    if (selected.size() < 2)
        return;
    auto edge = [horizontal](const zv_object* ob) {
        const QRect r = ob->get_rect();
        return horizontal ? r.left() : r.top();
    };
    int least = 20000;
    int greatest = -20000;
    for (const zv_object* ob : qAsConst(selected)) {
        least = qMin(least, edge(ob));
        greatest = qMax(greatest, edge(ob));
    }
    const int step = (greatest - least) / (selected.size() - 1);
    std::stable_sort(selected.begin(), selected.end(), [&](const zv_object* a, const zv_object* b) {
        const int ea = edge(a);
        const int eb = edge(b);
        return ea != eb ? ea < eb : a->m_id < b->m_id;
    });
    for (int i = 0; i < selected.size(); ++i)
        selected.at(i)->set_common_value(horizontal ? common_left : common_top, least + i * step);
}

void zv_screen::distribute_h()
{
    distribute(true);
}

void zv_screen::distribute_v()
{
    distribute(false);
}

int zv_screen::next_tab_object(const QString& id) const
{
    struct s_text_object
    {
        int position;
        int left;
        int top;
    };
    QList<s_text_object> candidates;
    long long l0 = 0;
    long long t0 = 0;
    for (int i = 0; i < objects().size(); ++i) {
        const zv_object* ob = objects().at(i);
        if (!ob || (ob->m_type != zvob_text && ob->m_type != zvob_drag))
            continue;
        const zv_string position(ob->m_working_data.get_string(QStringLiteral("position")));
        const int left = zv_numbers::clamp_to_int(position.get_int(QStringLiteral("left")));
        const int top = zv_numbers::clamp_to_int(position.get_int(QStringLiteral("top")));
        if (ob->m_id == id) {
            l0 = left;
            t0 = top;
        } else {
            candidates.append({i, left, top});
        }
    }
    if (candidates.isEmpty())
        return -1;
    QSet<long long> visited;
    long long y = t0;
    for (;;) {
        visited.insert(y);
        int winner = -1;
        int winner_left = 0;
        for (const s_text_object& c : qAsConst(candidates)) {
            if (c.top != y || (y == t0 && c.left <= l0))
                continue;
            if (winner < 0 || c.left <= winner_left) {
                winner = c.position;
                winner_left = c.left;
            }
        }
        if (winner >= 0)
            return winner;
        const long long next = y > 999 ? 0 : y + 1;
        if (next == t0 || visited.contains(next))
            return -1;
        y = next;
    }
}

void zv_screen::tab_to_next_control_slot(QString obid)
{
    const int index = next_tab_object(obid);
    if (index < 0)
        return;
    zv_object* ob = objects().at(index);
    if (ob->m_type == zvob_text) {
        if (zv_item* item = ob->edit_item())
            item->set_selected(true, true);
    }
    ob->edit_button_pressed();
}
