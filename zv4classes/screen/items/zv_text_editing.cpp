// In-place editing of a text item: the editor over the text, loading the markup into it with the
// paragraph and character formats, following the cursor with the style menus, and storing the text back.
#include "zv_graphics_text_item.h"
#include "zv_object.h"
#include "zv_text_edit.h"

#include "zv_button_holder.h"
#include "zv_item_kit.h"
#include "zv_number_display.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTimer>

namespace {

constexpr int editor_z = 50;
constexpr int lowest_editor_height = 90;
constexpr int lowest_panel_width = 340;
constexpr int lowest_panel_height = 130;
constexpr int panel_margin = 5;
constexpr int panel_bottom = 30;

// Paragraphs are separated by the first mark. Each has three parts separated by the second: the
// paragraph style number, the character style numbers with commas between them, and the text,
// whose runs are separated by the third. "1<zvs>0,2<zvs>Hello <zvf>world" is one paragraph in
// style 1 with two runs in character styles 0 and 2.
const QString paragraph_mark = QStringLiteral("<zvb>");
const QString part_mark = QStringLiteral("<zvs>");
const QString run_mark = QStringLiteral("<zvf>");

} // namespace

// Splits the markup into plain text and one record per paragraph for apply_loaded_formats. Run
// ends are positions in the whole text, not in the paragraph:
// "0<zvs>0,1<zvs>ab<zvf>cd<zvb>0<zvs>0<zvs>ef" gives "abcd", a line feed and "ef", with run ends 2
// and 4, then 7.
zv_text_edit_load zv_graphics_text_item::load_for_editing(const QString& markup,
                                                          const QList<s_style_setting>& styles,
                                                          zv_string& settings)
{
    zv_text_edit_load load;
    // Splitting an empty markup still gives one empty paragraph, so there is at least one record.
    const QStringList paragraphs = markup.split(paragraph_mark);
    for (int p = 0; p < paragraphs.size(); ++p) {
        QStringList parts = paragraphs.at(p).split(part_mark);
        // A paragraph the editor cannot read keeps its text under style 0, so an edit loses nothing.
        int style_number = 0;
        if (parts.size() < 3) {
            if (markup.isEmpty())
                parts = QStringList{QStringLiteral("0"), QString(), QString()};
            else
                parts = QStringList{QStringLiteral("0"), QString(), parts.constLast()};
        } else {
            bool ok = false;
            style_number = parts.at(0).toInt(&ok);
            if (!ok) {
                settings.log_event(sev_warning,
                                   QStringLiteral("Failed to convert p_style_number ") + parts.at(0),
                                   event_editor);
                style_number = 0;
            }
        }
        // A number beyond the present styles falls back to 0, as can happen when the text was
        // written under a style with more entries.
        if (style_number < 0 || style_number >= styles.size())
            style_number = 0;
        // Stands in when there are no paragraph styles at all, where at(0) would fail. It must
        // outlive the reference below.
        const s_style_setting fallback;
        const s_style_setting& style = styles.isEmpty() ? fallback : styles.at(style_number);

        const QStringList runs = parts.at(2).split(run_mark);
        QStringList numbers = parts.at(1).split(QLatin1Char(','));
        // Every run needs a number: three runs with the list "2" become 2, 0, 0.
        while (numbers.size() < runs.size())
            numbers.append(QStringLiteral("0"));

        s_style_setting record;
        record.block_format = style.block_format;
        record.list_type = style.list_type;
        for (int run = 0; run < runs.size(); ++run) {
            bool ok = false;
            int character = numbers.at(run).toInt(&ok);
            if (!ok) {
                settings.log_event(sev_warning,
                                   QStringLiteral("failed to convert c_style_number ") + numbers.at(run),
                                   event_editor);
                character = 0;
            }
            if (character < 0 || character >= style.char_formats.size())
                character = 0;
            // value() gives a default format when the style has no character formats, a case in
            // which character is 0 and still out of range.
            record.char_formats.append(style.char_formats.value(character));
            load.plain_text += zv_string::typed_text(runs.at(run));
            record.run_ends.append(load.plain_text.size());
        }
        // No line feed after the last paragraph, or the editor would show an extra empty one.
        if (p != paragraphs.size() - 1)
            load.plain_text += QLatin1Char('\n');
        load.records.append(record);
    }
    return load;
}

// Walks the blocks of the document alongside the records. The document must already hold the plain
// text made together with them, because the run ends are positions in it.
void zv_graphics_text_item::apply_loaded_formats(QTextDocument* document,
                                                 const QList<s_style_setting>& records)
{
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::Start);
    QTextListFormat list_format;
    int list_start = -1;
    int current_list = 0;
    QTextListFormat::Style list_style = QTextListFormat::ListDisc;
    int previous_end = 0;
    for (const s_style_setting& record : records) {
        QTextBlockFormat block_format = record.block_format;
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.setBlockFormat(block_format);
        // A paragraph outside a list ends the current one, so a later paragraph of the same type
        // starts a new list.
        if (record.list_type < 1) {
            list_start = -1;
            current_list = 0;
        } else {
            // Qt numbers its list styles downwards from -1, so type 1 is a disc and type 4 is
            // decimal. A type above 6 keeps the style last used, a disc at first.
            if (record.list_type <= 6)
                list_style = static_cast<QTextListFormat::Style>(-record.list_type);
            if (record.list_type != current_list) {
                current_list = record.list_type;
                // The indent moves from the block to the list, so that it is not applied twice: a
                // block indent of 2 becomes a list indent of 3 and a block indent of 0.
                list_format.setIndent(block_format.indent() + 1);
                block_format.setIndent(0);
                cursor.setBlockFormat(block_format);
                list_format.setStyle(list_style);
                list_start = cursor.position();
            }
            if (list_start >= 0) {
                const int here = cursor.position();
                // The selection reaches back to the list's first paragraph, so createList takes in
                // all its paragraphs so far and the numbering runs on. With "ab" and "cd" as two
                // items, list_start is 2: the first pass selects 0 to 2 and the second 2 to 5,
                // which touches both blocks.
                cursor.setPosition(qMin(list_start, cursor.block().position()));
                cursor.setPosition(here, QTextCursor::KeepAnchor);
                cursor.createList(list_format);
            }
        }
        for (int run = 0; run < record.run_ends.size(); ++run) {
            const int end = record.run_ends.at(run);
            cursor.setPosition(previous_end);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursor.setCharFormat(record.char_formats.value(run));
            previous_end = end;
        }
        cursor.setPosition(previous_end);
        // The move steps over the line feed: after a paragraph ending at 4 the next run starts at
        // 5. It fails in the last block, which ends the loop even if records are left.
        if (!cursor.movePosition(QTextCursor::NextBlock))
            break;
        // The line feed between paragraphs belongs to neither run.
        previous_end = cursor.position();
    }
}

void zv_graphics_text_item::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    if (m_edit_view && !m_read_only)
        start_editing();
}

void zv_graphics_text_item::keyPressEvent(QKeyEvent* event)
{
    const bool opening_key =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_F2;
    // Keys with Ctrl, Alt or Meta are shortcuts rather than text and must not open the editor.
    // Return, Enter and F2 open it but do not count as typed.
    const bool typed = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Whatever does not open the editor, arrow keys and Tab included, gets the handling shared by
    // the items.
    if (!m_edit_view || m_read_only || m_editor || owner_locked() || (!opening_key && !typed)) {
        zv_item_view::keyPressEvent(event);
        return;
    }
    event->accept();
    start_editing();
    if (typed && m_editor) {
        // The key that opened the editor is sent on to it, or the first letter would be lost.
        // start_editing has selected the whole text, so this letter replaces it.
        QKeyEvent first(QEvent::KeyPress, event->key(), event->modifiers(), event->text());
        QCoreApplication::sendEvent(m_editor.data(), &first);
    }
}

void zv_graphics_text_item::start_editing()
{
    if (!m_owner)
        return;
    setToolTip(QString());
    if (m_editor)
        return;
    build_edit_controls();

    // Made without a parent, because a proxy widget embeds only top-level widgets; the proxy then
    // owns it.
    m_editor = new zv_text_edit();
    m_editor->setAcceptRichText(false);
    m_editor->document()->setDefaultStyleSheet(document()->defaultStyleSheet());
    connect(m_editor.data(), &zv_text_edit::tab_pressed, m_owner.data(), &zv_object::editing_tab);

    const zv_text_edit_load load = load_for_editing(m_zvml, m_paragraph_styles, m_settings);
    // The text goes in first: the formats are applied by position and need it in place.
    m_editor->setPlainText(load.plain_text);
    apply_loaded_formats(m_editor->document(), load.records);
    m_editor->selectAll();
    // Typing is stored at each pause as one undo step, and journalled at most typing_pause_ms after the
    // first key not yet stored however steady the typing, so that a kill while the editor is open loses
    // no more than the last moment's keys.
    if (!m_typing_pause) {
        m_typing_pause = new QTimer(this);
        m_typing_pause->setSingleShot(true);
        m_typing_pause->setInterval(typing_pause_ms);
        connect(m_typing_pause, &QTimer::timeout, this, &zv_graphics_text_item::store_typing);
        m_typing_journal = new QTimer(this);
        m_typing_journal->setSingleShot(true);
        m_typing_journal->setInterval(typing_pause_ms);
        connect(m_typing_journal, &QTimer::timeout, this, &zv_graphics_text_item::journal_typing);
    }
    // Connected only after loading, so that filling the editor does not count as typing and starts
    // no timer.
    connect(m_editor.data(), &QTextEdit::textChanged, this, &zv_graphics_text_item::typed);

    if (!m_editor_proxy) {
        m_editor_proxy = new QGraphicsProxyWidget(this);
        m_editor_proxy->setZValue(editor_z);
    }
    m_editor_proxy->setWidget(m_editor);
    m_editor_proxy->setPos(0, 0);
    QRectF r = bounding_rect();
    if (r.height() < lowest_editor_height)
        r.setHeight(lowest_editor_height);
    m_editor_proxy->resize(r.width(), r.height());

    m_editor->setFocus(Qt::OtherFocusReason);
    m_owner->link_up_editor(m_editor);

    zv_item_kit::set_visible(m_paragraph_holder, true);
    zv_item_kit::set_visible(m_character_holder, true);
    // While the editor is open the item's other controls give way to the two style menus. Some may
    // not be built; set_visible passes over a null one.
    for (QGraphicsItem* item :
         {static_cast<QGraphicsItem*>(m_drag_area_holder.data()),
          static_cast<QGraphicsItem*>(m_hide_holder.data()),
          static_cast<QGraphicsItem*>(m_edit_holder.data()),
          static_cast<QGraphicsItem*>(m_layer_holder.data()),
          static_cast<QGraphicsItem*>(m_lock_holder.data()),
          static_cast<QGraphicsItem*>(m_note_holder.data()),
          static_cast<QGraphicsItem*>(m_select_holder.data()),
          static_cast<QGraphicsItem*>(m_results_holder.data()),
          static_cast<QGraphicsItem*>(m_background_holder.data()),
          static_cast<QGraphicsItem*>(m_left_display), static_cast<QGraphicsItem*>(m_top_display),
          static_cast<QGraphicsItem*>(m_width_display)}) {
        zv_item_kit::set_visible(item, false);
    }

    // Measured from the editor, not the item. An item of 200 by 40 gets an editor of 200 by 90;
    // the panel comes to 205 by 125 and is raised to 340 by 130.
    QRectF panel(r.x() - panel_margin, r.y() - panel_margin, r.width() + panel_margin,
                 r.height() + panel_margin + panel_bottom);
    panel.setWidth(qMax<qreal>(panel.width(), lowest_panel_width));
    panel.setHeight(qMax<qreal>(panel.height(), lowest_panel_height));
    if (m_control_background)
        m_control_background->setRect(panel);

    // Called once here so that the menus start with the style of the loaded text, before the
    // cursor has moved.
    selection_changed();
}

// Reads the two style numbers stored in the character format at the cursor and sets the menus to
// match. Text whose format lacks a number leaves that menu as it is. m_updating is set around each
// change because setCurrentIndex emits its signal at once, and the flag tells this from a choice
// made by the user.
void zv_graphics_text_item::selection_changed()
{
    if (!m_editor || m_updating || !m_paragraph_menu || !m_character_menu)
        return;
    const QTextCharFormat format = m_editor->textCursor().charFormat();
    bool ok = false;
    const int character = format.property(zv_character_style_property).toInt(&ok);
    if (ok && format.hasProperty(zv_character_style_property)) {
        m_updating = true;
        m_character_menu->setCurrentIndex(character);
        m_updating = false;
    }
    const int paragraph = format.property(zv_paragraph_style_property).toInt(&ok);
    if (ok && format.hasProperty(zv_paragraph_style_property)) {
        m_updating = true;
        m_paragraph_menu->setCurrentIndex(paragraph);
        m_updating = false;
    }
}

void zv_graphics_text_item::typed()
{
    // Starting a running timer restarts it, so the pause counts from the latest key.
    m_typing_pause->start();
    // Not pushed back by later keys: steady typing is journalled all the same.
    if (!m_typing_journal->isActive())
        m_typing_journal->start();
}

void zv_graphics_text_item::journal_typing()
{
    // Queued without ending the undo step: the pause ends it.
    if (m_owner && m_editor)
        m_owner->edit_change(get_zvml_from_editor(), false);
}

void zv_graphics_text_item::store_typing()
{
    // Both timers stop because the store below covers what either would have written.
    if (m_typing_pause)
        m_typing_pause->stop();
    if (m_typing_journal)
        m_typing_journal->stop();
    // The object compares with its working data: an unchanged text makes no change and no undo step.
    if (m_owner && m_editor)
        m_owner->edit_change(get_zvml_from_editor());
}

// Takes the text back from the editor, stores it, and then restores the controls hidden by
// start_editing. The timers stop first, so neither fires for an editor that is closing.
void zv_graphics_text_item::end_editing(bool deselect)
{
    if (!m_owner)
        return;
    if (m_typing_pause)
        m_typing_pause->stop();
    if (m_typing_journal)
        m_typing_journal->stop();
    if (m_editor) {
        const QString markup = get_zvml_from_editor();
        if (markup != m_zvml)
            set_zvml(markup);
        // Also when the text is back as it was: journalled typing is set back and its undo step ended.
        m_owner->edit_change(markup);
        // Deleted later rather than now, since this may run inside one of the editor's own events.
        // The pointer is cleared at once, so code that tests m_editor already sees editing as
        // over.
        m_editor->deleteLater();
        m_editor = nullptr;
        zv_item_kit::set_visible(m_paragraph_holder, false);
        zv_item_kit::set_visible(m_character_holder, false);
        if (m_show_advanced)
            zv_item_kit::set_visible(m_results_holder, true);
        zv_item_kit::set_visible(m_edit_holder, true);
        zv_item_kit::set_visible(m_drag_area_holder, true);
        zv_item_kit::set_visible(m_background_holder, true);
    }
    if (m_editor_proxy) {
        m_editor_proxy->deleteLater();
        m_editor_proxy = nullptr;
        m_owner->check_size();
    }
    // Runs with or without an open editor, so the call also serves an item that was only selected.
    zv_item_base::end_editing(deselect);
    position_edit_controls();
}
