/*
 * Turns the Tab key into the tab_pressed signal and hands the other keys to QTextEdit.
 */
#include "zv_text_edit.h"

#include <QKeyEvent>

zv_text_edit::zv_text_edit() : QTextEdit(nullptr)
{}

void zv_text_edit::keyPressEvent(QKeyEvent* event)
{
    // Shift+Tab arrives as Key_Backtab and so is not caught here.
    if (event->key() == Qt::Key_Tab) {
        emit tab_pressed();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}
