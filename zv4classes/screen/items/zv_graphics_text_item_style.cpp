// The text item's styles: the paragraph style list with its rendered formats, the style menus, the
// background rectangle in a shape style, and restyling the in-place editor's selection.
#include "zv_button_holder.h"
#include "zv_graphics_text_item.h"

#include "zv_object.h"
#include "zv_style_families.h"
#include "zv_text_edit.h"

#include <QComboBox>
#include <QGraphicsRectItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

// Applies a style record to the text item and restyles what is selected in its open editor.
// update_style rebuilds the style lists, menus and rendered text, then hands the background to
// change_to_background_style. The two menu handlers validate an entry, open an edit block and
// leave the work to style_change, which goes through the selected blocks. m_updating is shared by
// these methods and makes the handlers ignore menu signals that come from their own changes.
void zv_graphics_text_item::update_style(const s_style& style)
{
    if (!m_owner)
        return;
    m_style_record = style;
    const zv_string& settings = m_style_record.style_settings;
    // Has to come before setHtml, since a document's default style sheet applies to HTML inserted
    // after it is set.
    document()->setDefaultStyleSheet(settings.get_string(QStringLiteral("editor_css")));

    m_paragraph_styles = zv_style_families::paragraph_styles(settings);
    if (m_paragraph_menu) {
        m_paragraph_menu->clear();
        for (const s_style_setting& record : qAsConst(m_paragraph_styles))
            m_paragraph_menu->addItem(record.name);
    }
    if (m_character_menu) {
        m_character_menu->clear();
        m_character_menu->addItems(zv_style_families::character_style_names(settings));
    }

    if (!m_edit_view && m_owner->m_type == zvob_drag && m_drag_image)
        setPlainText(QStringLiteral(" "));
    else
        setHtml(get_html_from_zvml(m_zvml));

    // Clearing and filling the menu changes its current entry. The flag makes
    // change_to_background_style ignore that, so m_background_style survives the refill.
    m_updating = true;
    // The empty record in front makes entry 0 the choice without a background, so a menu index is
    // also an index into this list.
    m_background_styles = QList<zv_string>{zv_string()} + zv_style_families::shape_styles(settings);
    if (m_background_menu) {
        m_background_menu->clear();
        const QString background = text("ob_graphic_text.background") + QStringLiteral(": ");
        m_background_menu->addItem(background + text("ob_graphic_text.background_style_none"));
        for (int entry = 1; entry < m_background_styles.size(); ++entry)
            m_background_menu->addItem(background +
                                       m_background_styles.at(entry).get_string(QStringLiteral("name")));
    }
    m_updating = false;
    if (m_background_menu)
        resize_menus();
    // Must follow the reset of m_updating, as the call returns at once while the flag is set.
    change_to_background_style(m_background_style);
    if (m_owner)
        m_owner->check_size();
}

void zv_graphics_text_item::change_to_background_style(int number)
{
    if (number < 0 || m_updating || number >= m_background_styles.size())
        return;
    // Setting the menu's index below can signal a change and lead back here; the flag ends that
    // second call.
    m_updating = true;
    m_background_style = number;
    const zv_string& style = m_background_styles.at(number);
    if (style.is_empty()) {
        // Deleting the child item also takes it out of its parent and the scene. The pointer is
        // cleared because the other methods test it.
        delete m_background_rect;
        m_background_rect = nullptr;
    } else {
        if (!m_background_rect) {
            // The rectangle reaches 2 beyond the text on all four sides, as in
            // position_edit_controls, so bounds of 200 by 40 give 204 by 44. As a child it moves
            // with the text, and the flag below draws it behind.
            m_background_rect = new QGraphicsRectItem(bounding_rect().adjusted(-2, -2, 2, 2), this);
            m_background_rect->setFlag(QGraphicsItem::ItemStacksBehindParent);
        }
        m_background_rect->setPen(zv_style_families::style_pen(style, Qt::MiterJoin));
        m_background_rect->setBrush(zv_style_families::style_brush(style));
    }
    if (m_background_menu)
        m_background_menu->setCurrentIndex(m_background_style);
    m_updating = false;
}

void zv_graphics_text_item::paragraph_menu_changed(int number)
{
    if (!m_editor || number < 0 || m_updating || number >= m_paragraph_styles.size())
        return;
    m_updating = true;
    QTextCursor cursor = m_editor->textCursor();
    // An edit block belongs to the document, so the changes style_change makes through its own
    // cursor fall into it too, and one undo takes them back together.
    cursor.beginEditBlock();
    m_editor->setTextCursor(cursor);
    style_change(number);
    cursor.endEditBlock();
    m_editor->setTextCursor(cursor);
    m_updating = false;
}

void zv_graphics_text_item::character_menu_changed(int number)
{
    // The first paragraph style's format count sets the range here; style_change checks the number
    // again against the style of the block it is in.
    if (!m_editor || number < 0 || m_updating || m_paragraph_styles.isEmpty() ||
        number >= m_paragraph_styles.first().char_formats.size())
        return;
    m_updating = true;
    QTextCursor cursor = m_editor->textCursor();
    cursor.beginEditBlock();
    QTextCharFormat format = cursor.charFormat();
    // Marks the selected text with the number alone. style_change then finds it on the fragments
    // and puts the matching format of the block's paragraph style in its place.
    format.setProperty(zv_character_style_property, number);
    cursor.setCharFormat(format);
    m_editor->setTextCursor(cursor);
    // -1 names no paragraph style, so the blocks keep the one they have.
    style_change(-1);
    cursor.endEditBlock();
    m_updating = false;
}

void zv_graphics_text_item::style_change(int paragraph_style)
{
    if (!m_editor)
        return;
    QTextCursor cursor = m_editor->textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QTextDocument* doc = m_editor->document();
    // The work is done by whole blocks: a selection that starts or ends in the middle of a
    // paragraph restyles that paragraph in full.
    const int first = doc->findBlock(start).blockNumber();
    const int last = doc->findBlock(end).blockNumber();
    cursor.setPosition(start);

    QTextListFormat list_format;
    int current_list = 0;
    int list_start = -1;
    int list_style = -1;
    for (int number = first; number <= last; ++number) {
        const QTextBlock block = doc->findBlockByNumber(number);
        if (!block.isValid())
            break;
        cursor.setPosition(block.position());
        int run_start = block.position();

        int style_number = paragraph_style;
        // Without a usable number from the caller, the one stored in the character format at the
        // block's start is taken, and 0 when that one is unreadable or out of range.
        if (style_number < 0 || style_number >= m_paragraph_styles.size()) {
            const QVariant stored = cursor.charFormat().property(zv_paragraph_style_property);
            bool ok = false;
            style_number = stored.toInt(&ok);
            if (!ok) {
                m_settings.log_event(
                    sev_warning,
                    QStringLiteral("Failed to convert paragraph style number in style_change: ") +
                        stored.toString(),
                    event_editor);
                style_number = 0;
            }
            if (style_number < 0 || style_number >= m_paragraph_styles.size())
                style_number = 0;
        }
        // Has to precede the lookup, because even the fallback 0 is out of range in an empty list.
        if (m_paragraph_styles.isEmpty())
            return;
        const s_style_setting& record = m_paragraph_styles.at(style_number);
        QTextBlockFormat block_format = record.block_format;
        const int list_type = record.list_type;

        // The runs are recorded before anything is changed, because setting formats can split or
        // merge the fragments being walked. A block at 10 with fragments of 5 and 3 characters
        // gives the ends 15 and 18.
        QList<QTextCharFormat> run_formats;
        QList<int> run_ends;
        int position = block.position();
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            bool ok = false;
            int character = fragment.charFormat().property(zv_character_style_property).toInt(&ok);
            // A character style that this paragraph style does not have falls back to 0.
            if (!ok || character < 0 || character >= record.char_formats.size())
                character = 0;
            run_formats.append(record.char_formats.value(character));
            position += fragment.length();
            run_ends.append(position);
        }

        cursor.setPosition(block.position());
        // length() counts the paragraph separator, so one less keeps the selection inside this
        // block; otherwise the block format would reach the next one as well.
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.setBlockFormat(block_format);

        if (list_type < 1) {
            list_start = -1;
            current_list = 0;
        } else {
            // Qt numbers its list styles downwards from -1 for a disc, in the order of these
            // types: 4 gives -4, decimal numbers, which agrees with list_opening.
            if (list_type <= 6)
                list_style = -list_type;
            if (list_type != current_list) {
                // The indent moves from the block to the list so that it does not count twice: a
                // block indent of 1 becomes a list indent of 2 and a block indent of 0.
                list_format.setIndent(block_format.indent() + 1);
                block_format.setIndent(0);
                cursor.setBlockFormat(block_format);
                list_format.setStyle(static_cast<QTextListFormat::Style>(list_style));
                list_start = cursor.position();
                current_list = list_type;
            }
            if (list_start >= 0 && list_type <= 6) {
                const int here = cursor.position();
                // Reaches back to the list's first block so that the blocks form one list with
                // running numbers. If that block starts at 10 and holds 5 characters, list_start
                // is 15; for the next block at 16 the selection starts at min(15, 16) = 15, still
                // inside the first.
                cursor.setPosition(qMin(list_start, block.position()));
                cursor.setPosition(here, QTextCursor::KeepAnchor);
                cursor.createList(list_format);
            }
        }
        for (int run = 0; run < run_formats.size(); ++run) {
            // Puts the recorded runs back in the new style's formats, a run starting where the one
            // before it ended. setCharFormat replaces the old format outright, so nothing of the
            // former style is left on the text.
            cursor.setPosition(run_start);
            cursor.setPosition(run_ends.at(run), QTextCursor::KeepAnchor);
            cursor.setCharFormat(run_formats.at(run));
            run_start = run_ends.at(run);
        }
        cursor.movePosition(QTextCursor::NextWord);
    }
    // Restores the selection the loop has moved away from, with its cursor at the end even if it
    // was made backwards. The focus then returns to the editor, so typing can go on after a menu
    // choice.
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
    m_editor->setFocus(Qt::OtherFocusReason);
}
