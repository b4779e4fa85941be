#include "zv_paste_box.h"

#include "zv_edit.h"

#include <QContextMenuEvent>
#include <QMenu>

zv_paste_box::zv_paste_box(zv_edit* editor, QString text) : QTextEdit(editor), m_editor(editor)
{
    setAcceptRichText(false);
    setPlainText(text);
}

zv_paste_box::~zv_paste_box() = default;

void zv_paste_box::contextMenuEvent(QContextMenuEvent* event)
{
    // The paste targets of the shown screen come with the paste commands; until then the box offers
    // the usual text menu.
    QTextEdit::contextMenuEvent(event);
}
