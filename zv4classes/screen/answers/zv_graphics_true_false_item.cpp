/*
 * Answers a true/false question with one picture whose halves are told apart by the pointer's x. A
 * press in the preview changes the owner's answer (0 none, 1 true, 2 false), and show_markers then
 * draws it; hovering only switches overlay pictures. true_false_kind describes the pictures and
 * marks to the base class at construction, and layout_controls places the edit controls. reset and
 * the show_answer methods change the markers only and leave the owner's answer as it is.
 */
#include "zv_graphics_true_false_item.h"

#include "zv_button_holder.h"
#include "zv_item_kit.h"
#include "zv_object.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

using namespace zv_item_kit;

namespace {
// These are the picture numbers that overlay takes. Picture 1 is the main picture, so the list
// laid out below holds picture n at place n - 1, and its order must match these values.
enum e_picture
{
    true_hover = 2,
    false_hover = 3,
    true_marker = 4,
    false_marker = 5,
    false_hover_on_true = 6,
    true_hover_on_false = 7
};

// A stock style may draw a true/false as two halves, as the published pages show it: file 1 the true half
// and file 2 the false half, files 3 and 4 the chosen true and false, files 5 and 6 the true and false
// under the pointer. The item's seven pictures are laid out from them over the whole item, so that a
// click on the true half shows the chosen true.
QList<QPixmap> true_false_from_halves(const QList<QPixmap>& files)
{
    if (files.size() < 6)
        return files;
    // Two halves 60 wide, 30 and 28 high, give pictures of 120 by 30 with the right half drawn
    // from x 60. A side that is not drawn stays transparent, so what lies beneath shows through.
    const int half = files.at(0).width();
    const QSize size(half + files.at(1).width(), qMax(files.at(0).height(), files.at(1).height()));
    const auto laid_out = [&size, half](const QPixmap& left, const QPixmap& right) {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        if (!left.isNull())
            painter.drawPixmap(0, 0, left);
        if (!right.isNull())
            painter.drawPixmap(half, 0, right);
        return picture;
    };
    const QPixmap none;
    return {laid_out(files.at(0), files.at(1)), // the item
            laid_out(files.at(4), none),        // the pointer over the true half
            laid_out(none, files.at(5)),        // the pointer over the false half
            laid_out(files.at(2), none),        // true chosen
            laid_out(none, files.at(3)),        // false chosen
            laid_out(none, files.at(5)),        // the pointer over false while true is chosen
            laid_out(files.at(4), none)};       // the pointer over true while false is chosen
}

s_picture_item_kind true_false_kind()
{
    s_picture_item_kind kind;
    kind.family = QStringLiteral("ob_graphic_true_false");
    kind.file_key = QStringLiteral("tf");
    kind.pictures = 7;
    kind.first_tag = 1;
    // Heights for pictures 2 to 7. The plain hover pictures lie under the markers, and the two for
    // an item already answered lie over them, so that they can be seen while a marker shows.
    kind.overlay_z = {1.0, 1.0, 2.0, 2.0, 3.0, 3.0};
    kind.marks = {{QStringLiteral("mark_if_true_selected"), QStringLiteral("mark_if_true_selected")},
                  {QStringLiteral("mark_if_false_selected"), QStringLiteral("mark_if_false_selected")},
                  {QStringLiteral("mark_if_not_selected"), QStringLiteral("mark_if_not_selected")}};
    kind.missing_texts = QStringList{QStringLiteral("Could not find main button image: "),
                                     QStringLiteral("Could not find true over button image: "),
                                     QStringLiteral("Could not find over button image: ")};
    kind.highlight_ignores_opacity = false;
    kind.stock_pictures = true_false_from_halves;
    return kind;
}
} // namespace

zv_graphics_true_false_item::zv_graphics_true_false_item(zv_object* owner, QString object_id,
                                                         QString object_data, s_style style, int grid,
                                                         QString settings, bool edit_view, bool read_only)
    : zv_answer_picture_item(owner, object_id, object_data, std::move(style), grid, settings, edit_view,
                             read_only, true_false_kind())
{
    // Called from here because a virtual call made during the base class's construction cannot
    // reach this class's layout_controls.
    position_edit_controls();
}

// row is the next free line below the picture and x the next free place to its right. With bounds
// 40 high at y 0, row starts at 54; a marks holder that ends at 120 moves it to 126.
void zv_graphics_true_false_item::layout_controls(const QRectF& bounds, int& right_extent, int& bottom_extent)
{
    int row = qRound(bounds.y()) + qRound(bounds.height()) + 14;
    int x = m_main_picture.width() + 15;
    if (m_marks_holder) {
        m_marks_holder->setPosition(x, 0);
        x = static_cast<int>(x + m_marks_holder->size().width() + 15);
        row = qMax(row, lower_edge(m_marks_holder)) + 6;
    }
    // The order depends on the mode: the results text stands above the style holder with the
    // advanced controls, and below it without them.
    if (m_show_advanced) {
        if (m_results_text_holder) {
            m_results_text_holder->setPosition(0, row);
            row += static_cast<int>(m_results_text_holder->size().height()) + 6;
        }
        m_style_holder->setPosition(0, row);
    } else {
        m_style_holder->setPosition(0, row);
        if (m_results_text_holder)
            m_results_text_holder->setPosition(0,
                                               row + static_cast<int>(m_style_holder->size().height()) + 6);
    }
    if (m_layer_holder)
        m_layer_holder->setPosition(x, 0);
    if (m_lock_holder)
        m_lock_holder->setPosition(x, 30);
    bottom_extent = qMax(20, lower_edge(m_style_holder));
    right_extent = qMax(20, right_edge(m_marks_holder));
    if (m_show_advanced) {
        bottom_extent = qMax(bottom_extent, lower_edge(m_results_text_holder));
        right_extent = qMax(right_extent, right_edge(m_layer_holder));
    }
}

// One rule for the hover and the press: what the pointer shows is what a press answers.
bool zv_graphics_true_false_item::on_true_half(qreal x) const
{
    // The division is between whole numbers: for a width of 101 the border is 50, so x 49.9 is
    // true and x 50 is false.
    return x < m_main_picture.width() / 2;
}

void zv_graphics_true_false_item::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_owner)
        return;
    if (m_edit_view) {
        edit_press(event);
        return;
    }
    // A reference into the owner, so the assignments below change its answer directly. Pressing
    // the chosen half again clears it: on the true half, answer 1 becomes 0, while 0 or 2 becomes
    // 1.
    int& answer = m_owner->answer;
    if (on_true_half(event->pos().x()))
        answer = answer == 1 ? 0 : 1;
    else
        answer = answer == 2 ? 0 : 2;
    show_markers(answer);
    m_owner->hide_tick_and_crosses();
    // Tested again after the call into the owner; the base class gets the event only if the owner
    // is still set.
    if (m_owner)
        QGraphicsPixmapItem::mousePressEvent(event);
}

void zv_graphics_true_false_item::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    if (m_edit_view || !m_owner)
        return;
    const bool true_half = on_true_half(event->pos().x());
    const int answer = m_owner->answer;
    // With false chosen and the pointer on the true half, pictures 2 and 7 show and 3 and 6 are
    // hidden.
    set_visible(overlay(true_hover), true_half);
    set_visible(overlay(false_hover), !true_half);
    set_visible(overlay(true_hover_on_false), true_half && answer == 2);
    set_visible(overlay(false_hover_on_true), !true_half && answer == 1);
}

void zv_graphics_true_false_item::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    if (m_edit_view)
        return;
    // The two markers are not in this list, so the chosen answer stays visible after the pointer
    // leaves.
    for (int picture : {true_hover, false_hover, false_hover_on_true, true_hover_on_false})
        set_visible(overlay(picture), false);
}

void zv_graphics_true_false_item::show_markers(int answer)
{
    set_visible(overlay(true_marker), answer == 1);
    set_visible(overlay(false_marker), answer == 2);
}

void zv_graphics_true_false_item::reset()
{
    if (!m_edit_view)
        show_markers(0);
}

void zv_graphics_true_false_item::show_answer(int answer)
{
    if (!m_edit_view)
        show_markers(answer);
}

void zv_graphics_true_false_item::show_answer(int mark_not_selected, int mark_true_selected,
                                              int mark_false_selected)
{
    if (m_edit_view)
        return;
    // No answer wins unless a half scores strictly more, and a tie between the halves goes to
    // true. Marks of 0, 50, 100 give 2; 0, 100, 100 give 1; 0, 0, 0 give 0; and 0, -50, 100 give 2
    // through the second test.
    int best = 0;
    if (mark_true_selected > mark_not_selected)
        best = mark_false_selected > mark_true_selected ? 2 : 1;
    else if (mark_false_selected > mark_not_selected)
        best = 2;
    show_markers(best);
}
