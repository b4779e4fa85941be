/*
 * Adds the row index to Qt's textEdited signal, which setText does not raise, so show_text reports
 * nothing.
 */
#include "zv_line_edit.h"

namespace {
constexpr int longest_text = 400;
}

zv_line_edit::zv_line_edit(QWidget* parent, int index, int, QString text) : QLineEdit(parent), m_index(index)
{
    setAttribute(Qt::WA_MacSmallSize);
    show_text(text);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QLineEdit::textEdited, this, &zv_line_edit::text_changed);
}

void zv_line_edit::show_text(const QString& text)
{
    // The limit comes first because setText cuts to it. A stored text of 650 characters raises it
    // to 650; a short text shown next brings it back to 400.
    setMaxLength(qMax(longest_text, int(text.size())));
    setText(text);
}

void zv_line_edit::text_changed(QString text)
{
    emit text_edited(m_index, text);
}
