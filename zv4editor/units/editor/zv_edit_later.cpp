// Operations whose behaviour comes with the editor's saving, screen management, options and
// publishing: each exists now, so that every connection finds its slot and every caller links.
#include "zv_edit.h"

#include <QPoint>

void zv_edit::content_report_context(QPoint)
{}

void zv_edit::print_content_report(QPrinter*)
{}

void zv_edit::tree_content_menu(QPoint)
{}

void zv_edit::control_mark_button_slot(int)
{}

void zv_edit::control_cheat_button_slot(int)
{}

void zv_edit::control_pause_button_slot(int)
{}

void zv_edit::control_finish_button_slot(int)
{}

void zv_edit::control_confidence_menu_slot(int)
{}

void zv_edit::feedback_show_ticks_button_slot(int)
{}

void zv_edit::feedback_show_overall_score_button_slot(int)
{}

void zv_edit::feedback_show_feedback_rules_button_slot(int)
{}

void zv_edit::control_show_percent_or_score_slot(int)
{}

void zv_edit::control_show_unfinised_menu_slot(int)
{}

void zv_edit::control_show_raise_issue_option_slot(int)
{}

void zv_edit::time_limit_slot(bool)
{}

void zv_edit::time_limit_number_slot(int)
{}

void zv_edit::time_limit_show_countdown_slot(int)
{}

void zv_edit::time_limit_warning_slot(int)
{}

void zv_edit::try_again_keep_result_slot(int)
{}

void zv_edit::try_again_wipe_slot(int)
{}

void zv_edit::try_again_extra_time_slot(int)
{}

void zv_edit::select_screens_show_all_slot(bool)
{}

void zv_edit::select_screens_random_slot(bool)
{}

void zv_edit::select_screens_random_number_slot(int)
{}

void zv_edit::screen_options_forward_only_slot(int)
{}

void zv_edit::screen_options_random_order_slot(int)
{}

void zv_edit::unique_id_slot(QString)
{}

void zv_edit::visual_style_slot(int)
{}

void zv_edit::screen_size_slot(int)
{}

void zv_edit::results_template_slot(int)
{}

void zv_edit::custom_results_template_slot()
{}

void zv_edit::results_cell_clicked(int, int)
{}

void zv_edit::rule_type_edit(int)
{}

void zv_edit::rule_category_edit(int)
{}

void zv_edit::rule_comparison_edit(int)
{}

void zv_edit::rule_try_again_edit(int)
{}

void zv_edit::rule_level_edit(int)
{}

void zv_edit::rule_number_edit(int)
{}

void zv_edit::rule_text_changed(int, int)
{}

void zv_edit::rule_row_moved(int, int, int)
{}

void zv_edit::categories_cell_clicked(int, int)
{}

void zv_edit::category_text_changed(int, int)
{}

void zv_edit::category_row_moved(int, int, int)
{}

void zv_edit::cat_type_edit(int)
{}

void zv_edit::cat_force_select_edit(int)
{}

void zv_edit::create_screen(QString, int)
{}

void zv_edit::duplicate_screen(QString, int)
{}

void zv_edit::delete_screen()
{}

void zv_edit::save_as_template()
{}

void zv_edit::category_tick_box_slot(QString, int)
{}

void zv_edit::create_screen_menu()
{}

void zv_edit::remove_screen(QString)
{}

void zv_edit::display_version_settings()
{}

void zv_edit::display_version_settings(QString)
{}

void zv_edit::load_style(QString)
{}

void zv_edit::display_categories(zv_string, bool)
{}

void zv_edit::display_selected_category_screens(QString)
{}

int zv_edit::get_tree_selection_type()
{
    return 0;
}
