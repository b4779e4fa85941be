/*
 * Adds the editor's paste targets to the standard context menu and hands a chosen target, with the
 * box's text, to the editor; the menu event runs build_menu, shows the menu, then passes the pick
 * to take_choice.
 */
#include "zv_paste_box.h"

#include "zv_edit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocumentFragment>

zv_paste_box::zv_paste_box(zv_edit* editor, QString text) : QTextEdit(editor), m_editor(editor)
{
    setAcceptRichText(false);
    // Tab leaves the box for the next control; a pasted text keeps its tabs.
    setTabChangesFocus(true);
    setPlainText(text);
}

zv_paste_box::~zv_paste_box() = default;

QString zv_paste_box::paste_text() const
{
    const QString selected = textCursor().selection().toPlainText();
    return selected.isEmpty() ? toPlainText() : selected;
}

QMenu* zv_paste_box::build_menu()
{
    if (!m_editor)
        return nullptr;
    QMenu* menu = createStandardContextMenu();
    const QList<QAction*> standard = menu->actions();
    if (standard.size() < 2) {
        delete menu;
        return nullptr;
    }
    // Taken before anything is inserted: targets put before this same entry keep their list order,
    // and the separator lands after them.
    QAction* anchor = standard.at(1);
    for (const QString& entry : m_editor->get_pasteboard_menu_items()) {
        const QStringList parts =
            entry.split(QStringLiteral("<zvsp>"), Qt::KeepEmptyParts, Qt::CaseSensitive);
        if (parts.size() < 2)
            continue;
        // An entry split into "Title" and "obj7" shows "Title" and carries "obj7" as its data. The
        // menu owns the action.
        auto* target = new QAction(parts.at(0), menu);
        target->setData(parts.at(1));
        menu->insertAction(anchor, target);
    }
    menu->insertSeparator(anchor);
    return menu;
}

void zv_paste_box::take_choice(QAction* chosen)
{
    // The standard entries carry no data and have done their work already.
    if (!chosen || !m_editor || !chosen->data().isValid())
        return;
    m_editor->paste_text(chosen->data().toString(), paste_text());
}

void zv_paste_box::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = build_menu();
    if (!menu)
        return;
    take_choice(menu->exec(event->globalPos()));
    // Comes after take_choice, which reads the data of an action that is deleted with its menu.
    delete menu;
}
