/*
 * Shows a button picture with three states and, in the editing scene, lets it be dragged.
 * display_button_image loads the pictures of the current style: the normal one becomes the item's
 * own pixmap, while the other two sit on hidden child items that the pointer handlers show and
 * hide in the preview. A drag is reported through report_move and finished by end_move, with the
 * outline and background hidden on the way and put back on release. m_drag_action and
 * m_controls_hidden carry the state between these steps.
 */
#include "zv_graphics_start_button_item.h"

#include "zv_item_geometry.h"
#include "zv_item_kit.h"
#include "zv_number_display.h"
#include "zv_numbers.h"
#include "zv_object.h"

#include <QCursor>
#include <QFileInfo>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPen>
#include <QTimer>

using namespace zv_item_kit;

namespace {
constexpr double lowest_shading = 0.5;
constexpr int highlight_width = 3;
const QString which = QStringLiteral("__which__");
} // namespace

// update_style comes last because a full load of the pictures ends in position_edit_controls,
// which works on the outline, background and highlight made before it. Until then the bounds are
// those of an empty pixmap, so the sizes given here are only placeholders.
zv_graphics_start_button_item::zv_graphics_start_button_item(zv_object* owner, QString object_id,
                                                             QString object_data, s_style style, int grid,
                                                             QString settings, bool edit_view, bool read_only)
    : QObject(nullptr), QGraphicsPixmapItem(nullptr),
      zv_item_base(this, owner, grid, edit_view, read_only, settings), m_style(std::move(style))
{
    m_over_image = new QGraphicsPixmapItem(this);
    m_over_image->setZValue(1);
    m_over_image->hide();
    m_down_image = new QGraphicsPixmapItem(this);
    // Above the over picture, so the pressed one is seen while both are shown.
    m_down_image->setZValue(2);
    m_down_image->hide();
    const zv_string data(object_data);
    // The setting can raise the opacity but not take it below 0.5: 0.2 gives 0.5, and 0.8 stays
    // 0.8.
    m_shading_opacity = qMax(lowest_shading, m_settings.get_double(QStringLiteral("shading_opacity")));
    setData(0, object_id);
    m_left = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.left")));
    m_top = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.top")));
    m_layer = start_button_z;
    setPos(m_left, m_top);
    setZValue(start_button_z);
    const QRectF bounds = boundingRect();
    if (m_edit_view) {
        setCursor(Qt::OpenHandCursor);
        setFlag(QGraphicsItem::ItemIsSelectable);
        setFlag(QGraphicsItem::ItemIsFocusable);
        setAcceptHoverEvents(true);
        // The whole rectangle can be grabbed in the editing scene, transparent pixels included.
        setShapeMode(QGraphicsPixmapItem::BoundingRectShape);
        const QString settings_text = m_settings.m_text;
        m_left_display = new zv_number_display(
            this, owner, m_settings.get_string(QStringLiteral("ob_graphic_button.left")), common_left, -25, 0,
            m_left, settings_text, m_read_only);
        m_top_display =
            new zv_number_display(this, owner, m_settings.get_string(QStringLiteral("ob_graphic_button.top")),
                                  common_top, 1, -15, m_top, settings_text, m_read_only);
        m_selection_outline = selection_frame(this, bounds);
        m_shading = control_background(this, bounds.adjusted(-32, -20, 20, 20), m_shading_opacity);
    } else {
        // The shape stays the picture's mask: transparent pixels take no pointer.
        setAcceptHoverEvents(true);
    }
    m_highlight = new QGraphicsRectItem(bounds, this);
    m_highlight->setPen(QPen(Qt::red, highlight_width, Qt::SolidLine));
    if (m_shading_opacity < 1.0)
        m_highlight->setOpacity(m_shading_opacity);
    m_highlight->setFlag(QGraphicsItem::ItemIgnoresParentOpacity);
    m_highlight->hide();
    update_style(m_style);
}

zv_graphics_start_button_item::~zv_graphics_start_button_item() = default;

void zv_graphics_start_button_item::update_style(const s_style& style)
{
    m_style = style;
    display_button_image();
}

// Each path comes from putting 0, 1 or 2 in place of the marker in the pattern, so a file_name of
// start with the suffix .png gives start0.png, start1.png and start2.png in the style's folder.
// The normal picture is loaded first, so a style that lacks it leaves the item as it was.
void zv_graphics_start_button_item::display_button_image()
{
    const zv_string& settings = m_style.style_settings;
    const QString pattern = m_style.style_folder +
                            settings.get_string(QStringLiteral("start_button.file_name")) + which +
                            settings.get_string(QStringLiteral("start_button.suffix"));
    zv_string log;
    for (const char* digit : {"0", "1", "2"}) {
        const QString path = QString(pattern).replace(which, QLatin1String(digit));
        if (!QFileInfo(path).isFile()) {
            log.log_event(sev_warning,
                          (digit[0] == '0' ? QStringLiteral("Could not find main button image. Filename: ")
                                           : QStringLiteral("Could not find over button image: ")) +
                              path,
                          event_editor);
            return;
        }
        QPixmap picture;
        if (!picture.load(path)) {
            log.log_event(sev_warning,
                          m_settings.get_string(QStringLiteral("ob_graphic_button.cannot_open_image")) +
                              QLatin1Char(' ') + path,
                          event_editor);
            return;
        }
        if (digit[0] == '0') {
            m_main_image = picture;
            setPixmap(picture);
        } else if (digit[0] == '1') {
            m_over_image->setPixmap(picture);
        } else {
            m_down_image->setPixmap(picture);
        }
    }
    position_edit_controls();
}

void zv_graphics_start_button_item::position_edit_controls()
{
    const QRectF bounds = boundingRect();
    if (!fit_outlines(bounds, m_highlight, m_selection_outline, m_edit_view))
        return;
    // Leaves 32 at the left and 20 above, where the position displays stand at -25 and -15, and 6
    // on the other two sides. Bounds of 100 by 40 at 0, 0 give a rectangle at -32, -20 of 138 by
    // 66.
    if (m_shading)
        m_shading->setRect(bounds.x() - 32, bounds.y() - 20, bounds.width() + 38, bounds.height() + 26);
}

// The outline follows selected and the background follows current, so an item that is selected but
// not current shows the outline alone.
void zv_graphics_start_button_item::set_selected(bool selected, bool current)
{
    if (!m_owner)
        return;
    apply_selection(selected, current, {m_left_display, m_top_display});
    set_visible(m_selection_outline, selected);
    set_visible(m_shading, current);
}

// While the controls are hidden, a selected item is left as it is; a call with selected false
// still goes through, so the outline can be cleared.
void zv_graphics_start_button_item::show_controls(bool selected, bool current)
{
    if (m_controls_hidden && selected)
        return;
    set_visible(m_selection_outline, selected);
    set_visible(m_shading, current);
}

// The flag is set even without an owner, because show_controls and mouseReleaseEvent read it.
// Showing again brings back the outline and displays of a selected item only, and leaves the
// background off until a later call turns it on.
void zv_graphics_start_button_item::hide_controls(bool hide)
{
    m_controls_hidden = hide;
    if (!m_owner)
        return;
    if (hide) {
        for (QGraphicsItem* item :
             {static_cast<QGraphicsItem*>(m_selection_outline), static_cast<QGraphicsItem*>(m_shading),
              static_cast<QGraphicsItem*>(m_left_display), static_cast<QGraphicsItem*>(m_top_display)})
            set_visible(item, false);
    } else if (m_owner->m_selected) {
        for (QGraphicsItem* item :
             {static_cast<QGraphicsItem*>(m_selection_outline), static_cast<QGraphicsItem*>(m_left_display),
              static_cast<QGraphicsItem*>(m_top_display)})
            set_visible(item, true);
        set_visible(m_shading, false);
    }
}

void zv_graphics_start_button_item::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    if (!m_edit_view)
        m_over_image->show();
    QGraphicsPixmapItem::hoverEnterEvent(event);
}

void zv_graphics_start_button_item::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    if (!m_edit_view) {
        // Both pictures go, so a press does not stay drawn after the pointer has left the button.
        m_over_image->hide();
        m_down_image->hide();
    }
    QGraphicsPixmapItem::hoverLeaveEvent(event);
}

void zv_graphics_start_button_item::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_owner)
        return;
    if (!m_edit_view) {
        m_down_image->show();
        QGraphicsPixmapItem::mousePressEvent(event);
        return;
    }
    if (press_edit(event, false, 0))
        QGraphicsPixmapItem::mousePressEvent(event);
}

void zv_graphics_start_button_item::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_owner)
        return;
    m_down_image->hide();
    // A move is reported only for drag action 1 in a scene that can be edited. The outline and
    // background stay hidden during the drag, and mouseReleaseEvent shows them again.
    if (m_edit_view && !m_read_only && m_drag_action == 1) {
        report_move(scenePos());
        set_visible(m_selection_outline, false);
        set_visible(m_shading, false);
    }
    QGraphicsPixmapItem::mouseMoveEvent(event);
}

void zv_graphics_start_button_item::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!begin_release())
        return;
    if (!m_edit_view) {
        m_down_image->hide();
        QGraphicsPixmapItem::mouseReleaseEvent(event);
        return;
    }
    if (!m_owner->m_selected)
        return;
    if (m_read_only || m_drag_action != 1) {
        QGraphicsPixmapItem::mouseReleaseEvent(event);
        return;
    }
    if (!end_move(scenePos(), true))
        return;
    // Reached only when end_move has accepted a move. The outline and background come back unless
    // the controls are hidden, are then fitted to the picture again, and m_drag_action is cleared
    // so that the next mouse move is not taken as part of this drag.
    setPixmap(m_main_image);
    if (!m_controls_hidden) {
        set_visible(m_selection_outline, true);
        set_visible(m_shading, true);
    }
    position_edit_controls();
    m_drag_action = 0;
    QGraphicsPixmapItem::mouseReleaseEvent(event);
}

void zv_graphics_start_button_item::keyPressEvent(QKeyEvent* event)
{
    // A key that passes_tab accepts is not offered to key_move.
    if (!zv_item_kit::passes_tab(event))
        key_move(event, true);
}
