// The screen's answers to its objects' requests: selection, broadcasts and the slots of the preview.
#include "zv_screen.h"

// Each object still alive receives the complete id list, whether or not its own id is in it, so an
// object left out of the new selection hears of the change too.
void zv_screen::select_items(QStringList object_ids)
{
    // qAsConst keeps the loop from detaching, and so copying, a list that shares its data.
    for (const QPointer<zv_object>& ob : qAsConst(m_object_list)) {
        // A QPointer turns null when its object is deleted, so the list can hold empty entries
        // that must be skipped.
        if (ob)
            ob->select_items(object_ids);
    }
}

void zv_screen::release_scene_items() {}

void zv_screen::broadcast_results_text_list() {}

void zv_screen::broadcast_shape_objects_now() {}

void zv_screen::broadcast_shape_objects() {}

void zv_screen::update_object_area_info() {}

void zv_screen::object_focus_call(QString, bool) {}

void zv_screen::object_group_move(const zv_object*, int, int, bool) {}

void zv_screen::object_common_value(e_common_type, int) {}

void zv_screen::key_move(e_common_type, int) {}

void zv_screen::key_move_complete() {}

void zv_screen::update_results_text(QString, int) {}

void zv_screen::select_button_play_toggled(zv_object*, bool) {}

void zv_screen::drag_moved(zv_object*, bool) {}

void zv_screen::context_menu_slot(zv_object*, e_zvob, QPoint) {}

void zv_screen::hide_show_feedback_objects(bool, QStringList) {}

void zv_screen::hide_object_if_linked(QString) {}

void zv_screen::hide_onscreen_score() {}

void zv_screen::forbid_hide_slot(QString) {}

void zv_screen::tab_to_next_control_slot(QString) {}

void zv_screen::highlight_object_slot(QString, e_highlight_type) {}

void zv_screen::highlight_all_objects(bool) {}

void zv_screen::remove_all_highlights() {}
