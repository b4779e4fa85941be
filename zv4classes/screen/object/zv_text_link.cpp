/*
 * Lets an author drag a small picture from one object onto another to link the two.
 * update_object_list must come first: it keeps the objects this kind of link accepts, and both the
 * drag and the line look for targets only among them. A press drops the old target, each move
 * finds and outlines a new one, and the release reports the id to the owner, redraws the line and
 * sends the handle home. The owner and the candidates are held by guarded pointers, since they may
 * be deleted while the handle lives.
 */
#include "zv_text_link.h"

#include "zv_object.h"

#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPen>

namespace {

// The line starts here, in the handle's own coordinates, and ends this far inside the target's corner.
constexpr int line_start = 5;
constexpr int target_inset = 15;

QString picture_of(e_link_type type)
{
    switch (type) {
    case link_text:
        return QStringLiteral("../Resources/resources/text_link.png");
    case link_display:
        return QStringLiteral("../Resources/resources/display_link.png");
    default:
        return QStringLiteral("../Resources/resources/control_link.png");
    }
}

QColor colour_of(e_link_type type)
{
    switch (type) {
    case link_text:
        return Qt::darkGreen;
    case link_display:
        return Qt::blue;
    default:
        return Qt::darkRed;
    }
}

} // namespace

zv_text_link::zv_text_link(QGraphicsItem* parent, zv_object* owner, int x, int y, int z, e_link_type type,
                           QString target, QString key, bool read_only)
    : QGraphicsPixmapItem(parent), m_owner(owner), m_type(type), m_key(std::move(key)),
      m_colour(colour_of(type)), m_read_only(read_only)
{
    setZValue(z);
    setPixmap(QPixmap(picture_of(type)));
    setPosition(x, y);
    if (!read_only)
        setFlag(QGraphicsItem::ItemIsMovable);
    // The handle starts out hidden and without a line, even when a target is given: the line needs
    // the target's rectangle, which is known only once the candidates have arrived.
    hide();
    m_target = std::move(target);
}

zv_text_link::~zv_text_link() = default;

bool zv_text_link::takes_type(e_link_type type, int object_type)
{
    switch (type) {
    case link_text:
        return object_type == zvob_text;
    case link_display:
        return object_type == zvob_text || object_type == zvob_shape || object_type == zvob_picture ||
               object_type == zvob_video || object_type == zvob_audio;
    case link_control:
        // Relies on the numbering of e_zvob: 4 to 9 covers button, hotspot, true/false, menu,
        // field and drag. A new type numbered in between would be accepted too.
        return object_type >= zvob_button && object_type <= zvob_drag;
    }
    return false;
}

void zv_text_link::setPosition(int x, int y)
{
    m_home = QPointF(x, y);
    setPos(m_home);
}

QString zv_text_link::target_at(const QPoint& point)
{
    QString found;
    // Goes through the whole list without stopping at a hit, because each candidate not under the
    // point must lose its outline. Where two overlap, the later one in the list wins.
    for (const QPointer<zv_object>& candidate : qAsConst(m_candidates)) {
        if (!candidate)
            continue;
        const bool inside = candidate->get_rect().contains(point);
        if (inside)
            found = candidate->m_id;
        candidate->highlight_object(inside, highlight_dark_green);
    }
    return found;
}

void zv_text_link::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_read_only) {
        // An ignored press is passed on to the item beneath, so a read-only handle does not
        // swallow the click.
        event->ignore();
        return;
    }
    m_target.clear();
    if (scene())
        scene()->clearSelection();
    if (m_owner)
        m_owner->ask_for_object_area_update();
    event->accept();
}

void zv_text_link::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_read_only) {
        // Only what stands under the pointer now is a target: leaving every candidate links nothing.
        m_target = target_at(event->scenePos().toPoint());
    }
    QGraphicsPixmapItem::mouseMoveEvent(event);
}

void zv_text_link::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_read_only) {
        QGraphicsPixmapItem::mouseReleaseEvent(event);
        return;
    }
    // The object released on is the target; a release over nothing links nothing.
    m_target = target_at(event->scenePos().toPoint());
    // target_at has just outlined the object released on, so the outlines of all candidates are
    // taken off here.
    for (const QPointer<zv_object>& candidate : qAsConst(m_candidates)) {
        if (candidate)
            candidate->highlight_object(false, highlight_red);
    }
    QPointer<zv_object> owner = m_owner;
    if (owner)
        owner->update_link(m_target, m_type, m_key);
    // The line is worked out from m_home and not from the present position, so it is right as soon
    // as the next statement has put the handle back.
    show_link(true);
    setPos(m_home);
    QGraphicsPixmapItem::mouseReleaseEvent(event);
}

// Replaces the candidates and checks the present target against them. A target still in the list
// is kept; one that has gone, or is no longer of a fitting type, is cleared, its line collapsed
// and an empty id reported to the owner.
void zv_text_link::update_object_list(QList<QPointer<zv_object>> objects)
{
    m_candidates.clear();
    bool found = false;
    for (const QPointer<zv_object>& object : qAsConst(objects)) {
        if (!object || !takes_type(m_type, object->m_type))
            continue;
        m_candidates.append(object);
        if (!m_target.isEmpty() && object->m_id == m_target)
            found = true;
    }
    if (found) {
        if (m_type != link_text)
            show_link(true);
        return;
    }
    m_target.clear();
    show_link(true);
    // The owner holds its flag up while it hands out lists, so its stored link stays as it was.
    if (m_owner)
        m_owner->update_link(QString(), m_type, m_key);
}

void zv_text_link::show_link(bool show)
{
    if (m_target.isEmpty()) {
        // The line is shrunk to a point and not deleted, so the same item serves the next target.
        if (m_line)
            m_line->setLine(QLineF(line_start, line_start, line_start, line_start));
        return;
    }
    zv_object* target = nullptr;
    for (const QPointer<zv_object>& candidate : qAsConst(m_candidates)) {
        if (candidate && candidate->m_id == m_target) {
            target = candidate.data();
            break;
        }
    }
    // A target outside the candidates leaves the line as it was.
    if (!target)
        return;
    const QRect rect = target->get_rect();
    if (!m_line) {
        m_line = new QGraphicsLineItem(this);
        m_line->setFlag(QGraphicsItem::ItemStacksBehindParent);
        m_line->setPen(QPen(m_colour, 1, Qt::DashLine));
    }
    const QPointF parent_pos = parentItem() ? parentItem()->pos() : QPointF();
    // Turns scene coordinates into the handle's own, taking the parent to be a top-level item
    // without rotation or scale. With the target's left at 300, the parent at 100 and home at 20,
    // the line ends at 300 + 15 - 100 - 20 = 195.
    const int end_x = rect.left() + target_inset - qRound(parent_pos.x()) - qRound(m_home.x());
    const int end_y = rect.top() + target_inset - qRound(parent_pos.y()) - qRound(m_home.y());
    m_line->setLine(QLineF(line_start, line_start, end_x, end_y));
    // Only text links obey `show`, and their line stays hidden while the owner is selected; the
    // lines of the other kinds are not hidden here.
    if (m_type == link_text && m_owner)
        m_line->setVisible(show && !m_owner->m_selected);
}
