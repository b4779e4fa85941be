// The object's side of in-place text editing (the edit button, the editor's cursor signals, one paragraph
// style for a whole text) and the panel's file and link buttons and text-link switch.
#include "zv_item.h"
#include "zv_object.h"

#include <QPushButton>
#include <QStringList>
#include <QTextEdit>

namespace {

// Restyling several selected texts one after another makes one undo step.
constexpr int paragraph_style_edit_point_delay = 400;

} // namespace

// Puts one style name on each well-formed paragraph of the edit item's text, then hands the result
// on in a fixed order: edit item, change queue, working data, preview.
void zv_object::change_paragraph_style(QString style)
{
    zv_item* edit = edit_item();
    if (!edit || !edit->edits_text())
        return;
    const QString paragraph_mark = QStringLiteral("<zvb>");
    const QString part_mark = QStringLiteral("<zvs>");
    QStringList paragraphs = edit->markup().split(paragraph_mark);
    for (QString& paragraph : paragraphs) {
        QStringList parts = paragraph.split(part_mark);
        // A paragraph needs at least three fields to count as styled text; shorter ones pass
        // through unchanged. With style "s", "a<zvs>b<zvs>c" becomes "s<zvs>b<zvs>c", while
        // "a<zvs>b" stays as it is.
        if (parts.size() < 3)
            continue;
        parts[0] = style;
        paragraph = parts.join(part_mark);
    }
    const QString markup = paragraphs.join(paragraph_mark);
    edit->set_zvml(markup);
    // While the object is blocked the edit item still shows the new style, but nothing is queued
    // and the working data, the preview and the size stay untouched.
    if (m_blocked)
        return;
    const QString key = QStringLiteral("zvml");
    const QString old_text = m_working_data.get_string(key);
    if (old_text != markup) {
        const QString tag = m_id + QLatin1Char('.') + key;
        emit add_to_change_queue(tag, markup, tag, old_text);
        start_edit_point(paragraph_style_edit_point_delay);
        m_working_data.set(key, markup);
        if (zv_item* preview = preview_item())
            preview->set_zvml(markup);
    }
    // Runs even when the markup did not change; a text in another style can measure differently,
    // and check_size queues that as an entry of its own.
    check_size();
}

void zv_object::link_up_editor(const QTextEdit* editor)
{
    if (!editor)
        return;
    connect(editor, &QTextEdit::selectionChanged, this, &zv_object::selection_changed);
    // Moving the cursor without selecting anything does not emit selectionChanged, so both signals
    // are needed. One action can therefore call the slot twice.
    connect(editor, &QTextEdit::cursorPositionChanged, this, &zv_object::selection_changed);
}

void zv_object::link_up_edit_button(const QPushButton* button)
{
    if (button)
        connect(button, &QPushButton::clicked, this, &zv_object::edit_button_pressed);
}

void zv_object::selection_changed()
{
    if (zv_item* edit = edit_item())
        edit->selection_changed();
}

void zv_object::edit_button_pressed()
{
    if (m_type != zvob_text && m_type != zvob_drag)
        return;
    if (zv_item* edit = edit_item())
        edit->start_editing();
}

void zv_object::link_up_select_button(const QPushButton* button)
{
    if (button)
        connect(button, &QPushButton::clicked, this, &zv_object::image_button_pressed);
}

void zv_object::link_up_video_button(const QPushButton* button)
{
    if (button)
        connect(button, &QPushButton::clicked, this, &zv_object::video_button_pressed);
}

void zv_object::image_button_pressed()
{
    if (zv_item* edit = edit_item())
        edit->select_file();
}

void zv_object::video_button_pressed()
{
    if (zv_item* edit = edit_item())
        edit->select_remote_link();
}

void zv_object::set_show_text_links(int value)
{
    // The switch is kept in the settings, not in the working data, so it makes no entry in the
    // change queue.
    m_settings.set(QStringLiteral("show_text_links"), value);
    if (zv_item* edit = edit_item())
        edit->set_show_text_links(value);
}

void zv_object::ask_for_object_area_update()
{
    emit object_info_update_needed();
}
