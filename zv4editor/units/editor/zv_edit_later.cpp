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

void zv_edit::create_screen(QString, int)
{}

void zv_edit::duplicate_screen(QString, int)
{}

void zv_edit::delete_screen()
{}

void zv_edit::save_as_template()
{}

void zv_edit::create_screen_menu()
{}

void zv_edit::remove_screen(QString)
{}
