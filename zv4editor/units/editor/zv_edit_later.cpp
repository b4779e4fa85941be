// Operations whose behaviour comes with the editor's saving, screen management, options and
// publishing: each exists now, so that every connection finds its slot and every caller links.
#include "zv_edit.h"

#include <QPoint>

void zv_edit::preview_screen_slot()
{}

void zv_edit::publish_slot(QString, int)
{}

void zv_edit::build_process_error(QProcess::ProcessError)
{}

void zv_edit::build_process_finished(int, QProcess::ExitStatus)
{}

void zv_edit::build_process_output()
{}

void zv_edit::message_from_local_client(connection_handler*)
{}

void zv_edit::build_cancel()
{}

void zv_edit::call_browser()
{}

void zv_edit::create_publish_menu()
{}

void zv_edit::publish(e_pub, QString, QString)
{}

void zv_edit::publish()
{}
