/*
 * Draws the backdrop of a screen in one scene: a colour, an optional picture and the screen's
 * reference label. In the editing scene it also turns a mouse drag into a selection: the press
 * starts a band, moves stretch it and the release selects what it touches. The picture is a child
 * of the backdrop, but the label and the band are scene items of their own, so adding, removing
 * and cleaning up must handle them separately.
 */
#include "zv_background.h"

#include "zv_item.h"
#include "zv_screen.h"

#include <QBrush>
#include <QFileInfo>
#include <QGraphicsSceneMouseEvent>
#include <QPixmap>
#include <QtDebug>

zv_background::zv_background(zv_screen* owner, QRectF rect, bool edit)
    : QGraphicsRectItem(rect.translated(0, 15)), m_screen(owner), m_edit(edit)
{
    setPen(Qt::NoPen);
}

zv_background::~zv_background()
{
    drop_band();
}

void zv_background::update_style(QString style_folder, QString style_settings)
{
    const zv_string style(style_settings);
    const int w = int(rect().width());
    const int h = int(rect().height());

    const QString colour = style.get_string(QStringLiteral("background.colour"));
    // The colour is stored without its '#': "ff8000" becomes #ff8000, and a text of five
    // characters or fewer leaves the backdrop unfilled.
    if (colour.size() > 5)
        setBrush(QBrush(QColor(QLatin1Char('#') + colour)));
    else
        setBrush(Qt::NoBrush);

    QPixmap picture;
    // The first file that loads wins, in the order jpg, gif, png; one that exists but can't be
    // loaded is logged and the next name is tried.
    for (const char* name : {"background.jpg", "background.gif", "background.png"}) {
        const QString path = style_folder + QLatin1String(name);
        if (!QFileInfo::exists(path))
            continue;
        if (picture.load(path))
            break;
        zv_string log(m_screen ? m_screen->m_settings : zv_string());
        log.log_event(
            sev_warning,
            QStringLiteral("Background image found, but failed to load. Could be a faulty image: ") + path,
            event_editor);
    }
    if (!picture.isNull()) {
        if (!m_image)
            m_image = new QGraphicsPixmapItem(this);
        const int pw = picture.width();
        const int ph = picture.height();
        switch (style.get_int(QStringLiteral("background.position"), 0)) {
        case 1:
            m_image->setPixmap(picture);
            m_image->setPos(4, 4);
            break;
        case 2:
            m_image->setPixmap(picture);
            // With w 802 and a picture 200 wide, the left edge lands at 802 - 200 - 4 = 598.
            m_image->setPos(w - pw - 4, 4);
            break;
        case 3:
            m_image->setPixmap(picture);
            m_image->setPos(4, h - ph - 4);
            break;
        case 4:
            m_image->setPixmap(picture);
            m_image->setPos(w - pw - 4, h - ph - 4);
            break;
        case 5:
            m_image->setPixmap(picture);
            m_image->setPos((w - pw - 4) / 2, (h - ph - 4) / 2);
            break;
        default:
            m_image->setPixmap(picture.scaled(w - 1, h - 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            m_image->setPos(0, 0);
            break;
        }
    } else if (m_image) {
        // Without its parent the picture remains in the scene as a top-level item, so it has to be
        // taken out by itself before it is handed over or deleted.
        m_image->setParentItem(nullptr);
        if (m_image->scene())
            m_image->scene()->removeItem(m_image);
        if (m_screen)
            m_screen->add_items_to_remove_list(m_image);
        else
            delete m_image;
        m_image = nullptr;
    }

    if (!m_label) {
        m_label = new QGraphicsSimpleTextItem;
        // If the backdrop isn't in a scene yet, the label waits for add_to_scene.
        if (scene())
            scene()->addItem(m_label);
        m_label->setPos(-100, -100);
        m_label->setZValue(199);
        m_label->hide();
    }
    m_label->setVisible(style.get_int(QStringLiteral("screen_reference.display"), 1) == 1);
    QFont font = m_label->font();
    // QFont needs a point size above zero, so a setting of 0 or less becomes 1.
    font.setPointSize(
        int(qBound<long long>(1, style.get_int(QStringLiteral("screen_reference.font_size"), 8), 1000)));
    font.setFamily(style.get_string(QStringLiteral("screen_reference.font_name")));
    font.setWeight(style.get_int(QStringLiteral("screen_reference.font_bold")) == 1 ? 75 : 50);
    m_label->setFont(font);
    m_label->setBrush(QBrush(QColor(style.get_string(QStringLiteral("screen_reference.font_colour")))));
    // The bounds keep the sums below within int. At position 2 with w 802 and an offset of 5, x is
    // 802 - 80 + 5 = 727.
    const int xo =
        int(qBound<long long>(-100000, style.get_int(QStringLiteral("position_x_offset")), 100000));
    const int yo =
        int(qBound<long long>(-100000, style.get_int(QStringLiteral("position_y_offset")), 100000));
    switch (style.get_int(QStringLiteral("screen_reference.position"), 0)) {
    case 1:
        m_label->setPos(10 + xo, 10 + yo);
        break;
    case 2:
        m_label->setPos(w - 80 + xo, 10 + yo);
        break;
    case 4:
        m_label->setPos(w - 80 + xo, h - 25 + yo);
        break;
    // Position 3 and unknown values also end up here, at the bottom left.
    default:
        m_label->setPos(10 + xo, h - 25 + yo);
        break;
    }
}

void zv_background::add_to_scene(QGraphicsScene* scene)
{
    if (!scene)
        return;
    if (!this->scene()) {
        if (scene->items().contains(this)) {
            qDebug() << "zv_background::add_to_scene, yet already there";
            return;
        }
        scene->addItem(this);
    }
    if (m_label && !m_label->scene())
        scene->addItem(m_label);
    // A child picture enters the scene together with the backdrop, so this applies only to one
    // that still has no scene.
    if (m_image && !m_image->scene())
        scene->addItem(m_image);
}

// Nothing but the band is deleted: label, picture and backdrop are kept, so that add_to_scene can
// bring them back.
void zv_background::remove_from_scene()
{
    drop_band();
    if (m_label && m_label->scene())
        m_label->scene()->removeItem(m_label);
    if (scene())
        scene()->removeItem(this);
}

// The caller takes over the returned items, this object among them, and has to delete them or
// queue them for removal.
QList<QGraphicsItem*> zv_background::clean_up()
{
    drop_band();
    QList<QGraphicsItem*> items;
    if (m_label) {
        if (m_label->scene())
            m_label->scene()->removeItem(m_label);
        items.append(m_label);
        m_label = nullptr;
    }
    // The picture is a child: it leaves the scene with the background and is deleted with it.
    m_image = nullptr;
    if (scene())
        scene()->removeItem(this);
    items.append(this);
    return items;
}

void zv_background::drop_band()
{
    if (!m_band)
        return;
    if (m_band->scene())
        m_band->scene()->removeItem(m_band);
    delete m_band;
    m_band = nullptr;
}

void zv_background::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_edit || event->button() != Qt::LeftButton || !scene()) {
        QGraphicsRectItem::mousePressEvent(event);
        return;
    }
    // A press clears the selection at once, before it is known whether a drag follows.
    if (m_screen)
        m_screen->select_items(QStringList());
    drop_band();
    m_band_start = event->scenePos();
    m_band = new QGraphicsRectItem(QRectF(m_band_start, QSizeF(0, 0)));
    m_band->setPen(QPen(Qt::DashLine));
    // Above the label, which lies at 199.
    m_band->setZValue(201);
    scene()->addItem(m_band);
    // Accepting the press makes this item the mouse grabber, so the moves and the release arrive
    // here.
    event->accept();
}

void zv_background::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_band)
        m_band->setRect(QRectF(m_band_start, event->scenePos()).normalized());
    QGraphicsRectItem::mouseMoveEvent(event);
}

void zv_background::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_band || !scene() || !m_screen) {
        drop_band();
        QGraphicsRectItem::mouseReleaseEvent(event);
        return;
    }
    // Touching is enough: every object whose edit view meets the rectangle is selected.
    const QList<QGraphicsItem*> touched = scene()->items(m_band->rect(), Qt::IntersectsItemShape);
    // Dropped only after its rectangle has been used, since this deletes the band.
    drop_band();
    QStringList ids;
    for (const QPointer<zv_object>& ob : qAsConst(m_screen->m_object_list)) {
        if (!ob)
            continue;
        auto* item = dynamic_cast<QGraphicsItem*>(ob->edit_item());
        if (item && touched.contains(item))
            ids.append(ob->m_id);
    }
    // With no object touched the list is empty, and the selection stays cleared.
    m_screen->select_items(ids);
}
