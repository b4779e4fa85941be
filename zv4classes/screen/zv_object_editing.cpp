// The object's side of in-place text editing: the edit button and the editor's cursor signals.
#include "zv_graphics_text_item.h"
#include "zv_object.h"

#include <QPushButton>
#include <QTextEdit>

void zv_object::link_up_editor(const QTextEdit* editor)
{
    if (!editor)
        return;
    // Both signals are needed: a cursor that moves with nothing selected emits only
    // cursorPositionChanged. Linking the same editor twice would run the slot twice for each
    // signal.
    connect(editor, &QTextEdit::selectionChanged, this, &zv_object::selection_changed);
    connect(editor, &QTextEdit::cursorPositionChanged, this, &zv_object::selection_changed);
}

void zv_object::link_up_edit_button(const QPushButton* button)
{
    if (button)
        connect(button, &QPushButton::clicked, this, &zv_object::edit_button_pressed);
}

void zv_object::selection_changed()
{
    if (zv_graphics_text_item* text = edit_text_item())
        text->selection_changed();
}

void zv_object::edit_button_pressed()
{
    // Only the two types whose content paste_text writes as zvml paragraphs open for editing; a
    // click on another type does nothing.
    if (m_type != zvob_text && m_type != zvob_drag)
        return;
    if (zv_graphics_text_item* text = edit_text_item())
        text->start_editing();
}
