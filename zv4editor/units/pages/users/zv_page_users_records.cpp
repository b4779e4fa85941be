// The results area's entry points, which the record view and the feed call.
#include "zv_page_users.h"

#include <QDate>

void zv_page_users::update_results_display()
{}

void zv_page_users::live_user_info_slot(QString, QString)
{}

void zv_page_users::ic_results_type_slot(int)
{}

void zv_page_users::ic_result_date_slot(QDate)
{}

void zv_page_users::results_shortcut_slot(int)
{}

void zv_page_users::results_display_cancelled_slot(int)
{}

void zv_page_users::results_display_expand(QString)
{}
