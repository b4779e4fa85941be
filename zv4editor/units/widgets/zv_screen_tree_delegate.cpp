/*
 * Draws a tree row with a single text layout when the row and style are ones it can reproduce, and
 * otherwise leaves the row to QStyledItemDelegate. paint() completes a copy of the option and
 * offers it to paint_row(), whose result decides which painter is used and which counter grows.
 * paint_row() settles every refusal before its first painter call, so a false result means nothing
 * has been drawn yet. The order inside it is metrics, text layout, fit test, then panel, tick,
 * icon, text and focus frame.
 */
#include "zv_screen_tree_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QTextLayout>
#include <QtMath>

#include <memory>
#include <typeinfo>

namespace {

// The style whose item drawing paint_row follows: exactly Fusion, not a subclass, proxy or style sheet.
bool replicated_style(const QStyle* style)
{
    // A throwaway Fusion style is made once, on the first call, just to learn its dynamic type;
    // the type_info outlives the deleted style. If the factory makes none, the pointer stays null
    // and every row goes to the base.
    static const std::type_info* const fusion = [] {
        const std::unique_ptr<QStyle> made(QStyleFactory::create(QStringLiteral("Fusion")));
        return made ? &typeid(*made) : nullptr;
    }();
    // Comparing typeid accepts the exact class only, where a cast would also let subclasses
    // through. A style wrapped in a QProxyStyle returns the wrapper from proxy(), so it fails the
    // last test.
    return fusion && typeid(*style) == *fusion && style->proxy() == style;
}

} // namespace

bool zv_screen_tree_delegate::simple_text(const QString& text)
{
    // Accepts 0x20 up to 0x02FF, and an empty text. A precomposed "é" (U+00E9) passes, while "e"
    // followed by U+0301 fails, as do tabs, line feeds and both halves of a surrogate pair.
    for (const QChar c : text)
        if (c.unicode() >= simple_text_end || c.unicode() < 0x20)
            return false;
    return true;
}

void zv_screen_tree_delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    // The filled copy serves paint_row() only; the base is handed the original option, because it
    // runs initStyleOption() itself.
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    if (paint_row(painter, row)) {
        ++m_own_rows;
        return;
    }
    ++m_base_rows;
    QStyledItemDelegate::paint(painter, option, index);
}

// The style's item drawing, step for step, for one line of simple text beside its tick and icon that
// fits its room: the base measures the text for the rectangles, again to elide it, and once more to
// draw it; here one layout, shaped once, gives the width, the height and the drawing.
bool zv_screen_tree_delegate::paint_row(QPainter* painter, const QStyleOptionViewItem& option) const
{
    const QWidget* widget = option.widget;
    if (!widget)
        return false;
    QStyle* style = widget->style();
    if (!replicated_style(style))
        return false;
    const auto features = option.features;
    // The geometry below assumes tick, icon and text in that order from the left, on one unwrapped
    // line; an option that breaks this is refused here.
    if (option.direction != Qt::LeftToRight || option.decorationPosition != QStyleOptionViewItem::Left ||
        !option.showDecorationSelected || (features & QStyleOptionViewItem::WrapText) ||
        !(features & QStyleOptionViewItem::HasDisplay) || (option.state & QStyle::State_Editing) ||
        !simple_text(option.text))
        return false;

    const QRect& rect = option.rect;
    // Where the text is drawn: the row's room after the tick and the icon, less the text's margins.
    const QSize check_size = (features & QStyleOptionViewItem::HasCheckIndicator)
                                 ? QSize(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, widget),
                                         style->pixelMetric(QStyle::PM_IndicatorHeight, &option, widget))
                                 : QSize(0, 0);
    const QSize icon_size =
        (features & QStyleOptionViewItem::HasDecoration) ? option.decorationSize : QSize(0, 0);
    // With text, every part has its margin.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, widget) + 1;
    // A part that is absent takes no room, not even its margins. With a margin of 3, a 13 px tick
    // takes 19 and a 16 px icon 22.
    const int check_width = !check_size.isEmpty() ? check_size.width() + 2 * margin : 0;
    const int icon_width = !icon_size.isEmpty() ? icon_size.width() + 2 * margin : 0;
    const QRect check_room(rect.x(), rect.y(), check_width, rect.height());
    const QRect icon_room(rect.x() + check_width, rect.y(), icon_width, rect.height());
    // QRect::right() is x + width - 1, hence the + 1, which also holds for an icon room of zero
    // width. With the widths 19 and 22 in a row 200 wide at x = 0, the text room starts at 41 and
    // is 159 wide.
    const QRect text_room(icon_room.right() + 1, rect.y(), rect.width() - icon_width - check_width,
                          rect.height());
    const int draw_margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect text_rect = text_room.adjusted(draw_margin, 0, -draw_margin, 0);

    QTextOption text_option;
    // ManualWrap does not break the line at the room's width, so a text that is too long shows up
    // as a natural width above it.
    text_option.setWrapMode(QTextOption::ManualWrap);
    text_option.setTextDirection(option.direction);
    text_option.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    QTextLayout layout(option.text, option.font);
    layout.setTextOption(text_option);
    // The glyphs shaped for the line are kept for its drawing, not shaped again.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(text_rect.width());
        line.setPosition(QPointF(0, 0));
    }
    // A second createLine() gives an invalid line only when the first has taken the whole text.
    const bool one_line = line.isValid() && !layout.createLine().isValid();
    layout.endLayout();
    // One line that fits: the base would elide it, or place a line above the room.
    if (!one_line || line.textLength() != option.text.size() || line.naturalTextWidth() > text_rect.width() ||
        qCeil(line.naturalTextWidth()) + 2 * margin <= 0 || qCeil(line.height()) <= 0)
        return false;
    // Places the line's height in the room: centred, a 14 px line in a 20 px row starts 3 px down.
    const QRect layout_rect = QStyle::alignedRect(Qt::LayoutDirectionAuto, option.displayAlignment,
                                                  layout.boundingRect().size().toSize(), text_rect);
    if (line.height() + layout_rect.top() <= text_rect.top())
        return false;

    // Drawing starts here, so no false may be returned from this point on: the base would paint
    // the row a second time over it.
    painter->save();
    painter->setClipRect(rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);

    if (features & QStyleOptionViewItem::HasCheckIndicator) {
        QStyleOptionViewItem check(option);
        check.rect = QStyle::alignedRect(option.direction, Qt::AlignCenter, check_size, check_room);
        // The focus is drawn once, round the text room at the end, and not on the tick as well.
        check.state = check.state & ~QStyle::State_HasFocus;
        switch (option.checkState) {
        case Qt::Unchecked:
            check.state |= QStyle::State_Off;
            break;
        case Qt::PartiallyChecked:
            check.state |= QStyle::State_NoChange;
            break;
        case Qt::Checked:
            check.state |= QStyle::State_On;
            break;
        }
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
    }

    QIcon::Mode mode = QIcon::Normal;
    // Disabled is tested first, so a row that is both disabled and selected gets the disabled
    // icon.
    if (!(option.state & QStyle::State_Enabled))
        mode = QIcon::Disabled;
    else if (option.state & QStyle::State_Selected)
        mode = QIcon::Selected;
    const QIcon::State state = option.state & QStyle::State_Open ? QIcon::On : QIcon::Off;
    option.icon.paint(painter,
                      QStyle::alignedRect(option.direction, option.decorationAlignment, icon_size, icon_room),
                      option.decorationAlignment, mode, state);

    const QPalette::ColorGroup enabled_group =
        option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (!option.text.isEmpty()) {
        QPalette::ColorGroup group = enabled_group;
        // Only an enabled row turns Inactive with its window; a disabled one keeps the Disabled
        // colours.
        if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(option.palette.color(
            group, option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        // The line has already aligned itself across the width of text_rect, so only the vertical
        // position comes from layout_rect.
        layout.draw(painter, QPointF(text_rect.x(), layout_rect.top()));
    }

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // The qualified call copies just the QStyleOption part, such as state and palette, into an
        // option of another type; the copied rect is replaced next.
        focus.QStyleOption::operator=(option);
        focus.rect = text_room;
        // Fusion draws no focus frame unless State_KeyboardFocusChange is set.
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = option.palette.color(
            enabled_group, option.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
    return true;
}
