/*
 * Draws the badge as one rectangle, the frame, with child items for the bar, the shade and the
 * three texts. The constructor leaves a hidden, empty frame; display reads the style, places the
 * frame, arranges the children and shows the whole. The children are made at the first display and
 * updated at later ones, so it can be called for each new result. Their positions are relative to
 * the frame and follow it. An overall badge needs scene_height set before display, because its
 * lower positions are reckoned from it.
 */
#include "zv_score.h"

#include "zv_string.h"

#include <QBrush>
#include <QFont>
#include <QGraphicsSimpleTextItem>
#include <QPen>

namespace {
constexpr int badge_z = 30;
constexpr int bar_z = 2;
constexpr double shade_opacity = 0.8;
constexpr int text_pixel_size = 10;

// The style holds its colours without the leading "#", which QColor needs to read hex digits.
QColor colour(const zv_string& settings, const char* key)
{
    return QColor(QLatin1Char('#') + settings.get_string(QString::fromLatin1(key)));
}

// Fills the caller's member through the reference, so a second call returns the same item instead
// of adding another.
QGraphicsSimpleTextItem* text_child(QGraphicsSimpleTextItem*& text, QGraphicsItem* parent)
{
    if (!text)
        text = new QGraphicsSimpleTextItem(parent);
    return text;
}
} // namespace

zv_score::zv_score(QGraphicsItem* parent, bool overall) : QGraphicsRectItem(parent), overall(overall)
{
    // Keeps the badge at full strength on a faded answer item.
    setFlag(QGraphicsItem::ItemIgnoresParentOpacity);
    setZValue(badge_z);
    hide();
}

void zv_score::display(int maximum, int minimum, int score, int position, QString settings, QString label,
                       int owner_width, int owner_height, e_show_ps mode)
{
    const zv_string style(settings);
    // Only the size differs by prefix ("score.overall_width" against "score.width"); both sorts of
    // badge share the colour keys below.
    const QString prefix = overall ? QStringLiteral("score.overall_") : QStringLiteral("score.");
    const int width = static_cast<int>(style.get_int(prefix + QStringLiteral("width"), 100));
    const int height = static_cast<int>(style.get_int(prefix + QStringLiteral("height"), 20));
    if (overall) {
        // The 17 pixels left under the frame are just what the shade reaches below it: scene
        // height 600 and badge height 20 give 563, and the shade ends at 600.
        const int bottom = scene_height - height - 17;
        // Here owner_width is the width to lay out in: at 800 with a badge 100 wide, 0 centres it
        // at x 350 and 2 puts it top right at x 663. Any value without a case, such as 3, means
        // bottom left.
        switch (style.get_int(QStringLiteral("score.overall_position"), 0)) {
        case 0:
            setPos(owner_width / 2 - width / 2, bottom);
            break;
        case 1:
            setPos(37, 17);
            break;
        case 2:
            setPos(owner_width - width - 37, 17);
            break;
        case 4:
            setPos(owner_width - width - 37, bottom);
            break;
        default:
            setPos(37, bottom);
            break;
        }
    } else {
        // Positions are relative to the answer item. The shade reaches 40 pixels past each side of
        // the frame, so an offset of 44 leaves 4 pixels between shade and item; change the two
        // together.
        switch (mode) {
        case ps_score_left:
            setPos(-width - 44, -12);
            break;
        case ps_score_below:
            setPos(0, owner_height + 14);
            break;
        case ps_score_above:
            setPos(0, -height - 20);
            break;
        default:
            setPos(owner_width + 44, -12);
            break;
        }
    }
    setRect(0, 0, width, height);
    setPen(QPen(QBrush(colour(style, "score.line_colour")), 1, Qt::SolidLine));
    setBrush(QBrush(colour(style, "score.fill_colour"), Qt::SolidPattern));

    if (!bar_item) {
        bar_item = new QGraphicsRectItem(this);
        bar_item->setPen(Qt::NoPen);
        bar_item->setZValue(bar_z);
    }
    // Truncated toward zero and not clamped: a position beyond the range draws past the frame.
    const long long bar = static_cast<long long>(width - 1) * position / 10000;
    // At width 100, position 5000 gives 99 * 5000 / 10000 = 49 pixels. The product is reckoned in
    // long long so that it cannot overflow an int before the division.
    bar_item->setRect(1, 1, static_cast<double>(bar), height - 1);
    bar_item->setBrush(QBrush(colour(style, "score.bar_colour"), Qt::SolidPattern));

    if (!shade_item) {
        shade_item = new QGraphicsRectItem(this);
        shade_item->setPen(Qt::NoPen);
        shade_item->setOpacity(shade_opacity);
        // Puts the shade under the frame although it is the frame's child; otherwise it would tint
        // the frame's fill.
        shade_item->setFlag(QGraphicsItem::ItemStacksBehindParent);
    }
    // Leaves 40 pixels at each side for the lowest and highest mark, 5 above the frame and 17
    // below it for the gained mark.
    shade_item->setRect(-40, -5, width + 80, height + 22);
    shade_item->setBrush(QBrush(colour(style, "score.shade_colour"), Qt::SolidPattern));

    // All three must exist before the loop below, which copies the pointers and uses them without
    // a test.
    text_child(maximum_text, this);
    text_child(minimum_text, this);
    text_child(score_text, this);
    QFont font = maximum_text->font();
    font.setPixelSize(text_pixel_size);
    const QBrush font_brush(colour(style, "score.font_colour"), Qt::SolidPattern);
    for (QGraphicsSimpleTextItem* text : {maximum_text, minimum_text, score_text}) {
        // The overall badge keeps the default font of its text items; only an item badge gets the
        // 10 pixel size.
        if (!overall)
            text->setFont(font);
        text->setBrush(font_brush);
    }
    maximum_text->setText(style.insert_decimal_place(maximum));
    maximum_text->setPos(width + 4, -3);
    minimum_text->setText(style.insert_decimal_place(minimum));
    // The overall badge's larger text moves further left when it would otherwise reach into the frame.
    minimum_text->setPos(overall ? qMin(-30.0, -minimum_text->boundingRect().width() - 4) : -25.0, -3);
    score_text->setText(label + QLatin1Char(' ') + style.insert_decimal_place(score));
    score_text->setPos(3, height + 3);
    // Undoes the hiding by the constructor or by a caller that cleared the marks.
    show();
}
