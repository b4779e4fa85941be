/*
 * Draws the backdrop of a screen's scene from a style record: a colour, an optional picture as a
 * child item, and a reference label that is a scene item of its own. The label may be made before
 * there is a scene; add_to_scene then brings it in. In the edit scene a left press starts a dashed
 * band, moves stretch it, and the release passes the ids of the touched items to the screen. The
 * band is no child either, so each way of leaving the scene drops it separately. A second item
 * lies over the preview and answers presses with a warning.
 */
#include "zv_background.h"

#include "zv_item.h"
#include "zv_modal.h"
#include "zv_screen.h"

#include <QApplication>
#include <QBrush>
#include <QDateTime>
#include <QFileInfo>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPixmap>
#include <QtDebug>

#include <functional>

namespace {

// The style's background picture as loaded, and as scaled to each size, made once: every screen's
// background shares it (a pixmap shares its data), so that thousands of screens hold one picture and
// no screen scales it again. Keyed by the file's path, size and change time; main thread only.
QPixmap style_picture(const QString& key, const std::function<void(QPixmap&)>& make)
{
    static QHash<QString, QPixmap> made;
    auto found = made.find(key);
    if (found != made.end())
        return *found;
    // A few styles and sizes at a time; anything older is made again when asked for.
    if (made.size() >= 16)
        made.clear();
    QPixmap picture;
    make(picture);
    // A picture that failed to load is stored too, as a null pixmap, so a faulty file is not read
    // again while its entry lasts.
    return *made.insert(key, picture);
}

} // namespace

// Only the rectangle is moved down by 15; the item itself stays at position 0,0, so its own
// coordinates equal those of the scene.
zv_background::zv_background(zv_screen* owner, QRectF rect, bool edit)
    : QGraphicsRectItem(rect.translated(0, 15)), m_screen(owner), m_edit(edit)
{}

zv_background::~zv_background()
{
    // The band is not a child and would not be deleted along with this item.
    drop_band();
    if (m_screen)
        m_screen->forget_scene_item(this);
}

void zv_background::update_style(QString style_folder, QString style_settings)
{
    const zv_string style(style_settings);
    const int w = int(rect().width());
    const int h = int(rect().height());

    const QString colour = style.get_string(QStringLiteral("background.colour"));
    // A colour such as "ffcc00" is long enough and becomes "#ffcc00"; with five characters or
    // fewer the background is left unfilled.
    if (colour.size() > 5)
        setBrush(QBrush(QColor(QLatin1Char('#') + colour)));
    else
        setBrush(Qt::NoBrush);

    QPixmap picture;
    QString picture_key;
    // The first name that exists and loads wins, in this order. The name is appended directly, so
    // the folder must end with its separator.
    for (const char* name : {"background.jpg", "background.gif", "background.png"}) {
        const QString path = style_folder + QLatin1String(name);
        const QFileInfo file(path);
        if (!file.exists())
            continue;
        // Size and change time are part of the key, so a replaced file is loaded anew instead of
        // being served from the store.
        picture_key = path + QLatin1Char('|') + QString::number(file.size()) + QLatin1Char('|') +
                      QString::number(file.lastModified().toMSecsSinceEpoch());
        // Set only if the loader really runs. A null picture with this still false came from the
        // store, which means its failure was met before.
        bool tried = false;
        picture = style_picture(picture_key, [&path, &tried](QPixmap& made) {
            tried = true;
            made.load(path);
        });
        if (!picture.isNull())
            break;
        if (!tried)
            continue; // a faulty picture known already: said once
        zv_string log(m_screen ? m_screen->m_settings : zv_string());
        log.log_event(
            sev_warning,
            QStringLiteral("Background image found, but failed to load. Could be a faulty image: ") + path,
            event_editor);
    }
    if (!picture.isNull()) {
        // Made once and reused by later styles; as a child it follows the background into and out
        // of the scene.
        if (!m_image)
            m_image = new QGraphicsPixmapItem(this);
        const int pw = picture.width();
        const int ph = picture.height();
        // Values 1 to 4 are the corners top left, top right, bottom left and bottom right, 5 is
        // the middle, and anything else stretches the picture over the area without keeping its
        // proportions.
        switch (style.get_int(QStringLiteral("background.position"), 0)) {
        case 1:
            m_image->setPixmap(picture);
            m_image->setPos(4, 4);
            break;
        case 2:
            m_image->setPixmap(picture);
            // In a width of 800, a picture 200 wide starts at 596, which leaves a margin of 4.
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
            // The target size is added to the key, "|799x599" for an area of 800 by 600, so each
            // size has its own entry beside the unscaled picture.
            m_image->setPixmap(style_picture(
                picture_key + QStringLiteral("|%1x%2").arg(w - 1).arg(h - 1), [&](QPixmap& made) {
                    made = picture.scaled(w - 1, h - 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                }));
            m_image->setPos(0, 0);
            break;
        }
    } else if (m_image) {
        // Taken from its parent first, or the background would still own an item that is handed to
        // the screen's remove list.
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
        // Not a child, so that its z value ranks it among the scene's own items instead of only
        // within the background.
        m_label = new QGraphicsSimpleTextItem;
        if (scene())
            scene()->addItem(m_label);
        m_label->setPos(-100, -100);
        m_label->setZValue(199);
        m_label->hide();
    }
    m_label->setVisible(style.get_int(QStringLiteral("screen_reference.display"), 1) == 1);
    QFont font = m_label->font();
    // Qt accepts only point sizes above zero, hence the lower bound.
    font.setPointSize(
        int(qBound<long long>(1, style.get_int(QStringLiteral("screen_reference.font_size"), 8), 1000)));
    font.setFamily(style.get_string(QStringLiteral("screen_reference.font_name")));
    // On the weight scale used here 75 is bold and 50 is normal.
    font.setWeight(style.get_int(QStringLiteral("screen_reference.font_bold")) == 1 ? 75 : 50);
    m_label->setFont(font);
    m_label->setBrush(QBrush(QColor(style.get_string(QStringLiteral("screen_reference.font_colour")))));
    // Bounded before the cast, so that a huge value neither wraps in the conversion nor overflows
    // the sums below.
    const int xo =
        int(qBound<long long>(-100000, style.get_int(QStringLiteral("position_x_offset")), 100000));
    const int yo =
        int(qBound<long long>(-100000, style.get_int(QStringLiteral("position_y_offset")), 100000));
    // 1 is top left, 2 top right and 4 bottom right; anything else is bottom left. The 80 and 25
    // are fixed room, not the measured label: a width of 800 and an offset of 5 give x = 725.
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
        if (scene->items().contains(this))
            return;
        scene->addItem(this);
    }
    // Brings in a label that update_style made while there was no scene, or one that
    // remove_from_scene took out.
    if (m_label && !m_label->scene())
        scene->addItem(m_label);
    if (m_image && !m_image->scene())
        scene->addItem(m_image);
}

void zv_background::remove_from_scene()
{
    drop_band();
    // The label leaves the scene but stays in m_label, so a later add_to_scene can put it back.
    if (m_label && m_label->scene())
        m_label->scene()->removeItem(m_label);
    if (scene())
        scene()->removeItem(this);
}

QList<QGraphicsItem*> zv_background::clean_up()
{
    // After this the caller holds the label and the background itself, both out of the scene. The
    // members are cleared so that nothing here reaches an item that has been handed over.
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
    // Having no band is normal, so callers need not check first.
    if (!m_band)
        return;
    if (m_band->scene())
        m_band->scene()->removeItem(m_band);
    delete m_band;
    m_band = nullptr;
}

void zv_background::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (!m_screen)
        return;
    event->accept();
    // The menu's own loop takes the release that would end a band: none stays drawn.
    drop_band();
    // Ends the highlight that a left press may have switched on, since its release may not arrive
    // here.
    m_screen->highlight_all_objects(false);
    m_screen->show_screen_context_menu(event->screenPos(), m_edit);
}

void zv_background::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The press is taken in both scenes; only the edit scene's background starts a band.
    event->accept();
    if (!m_screen || !m_edit)
        return;
    m_screen->object_focus_call(QString(), true);
    // Only the left button draws a band; the right one opens the zoom menu.
    if (event->button() != Qt::LeftButton)
        return;
    if (!m_band) {
        m_band = new QGraphicsRectItem;
        m_band->setPen(QPen(QColor(Qt::red), 1, Qt::DashLine));
        if (m_screen->m_edit_scene)
            m_screen->m_edit_scene->addItem(m_band);
        m_band->setRect(QRectF(event->pos(), QSizeF(1, 1)));
        m_band->setZValue(201);
    }
    // The band is a scene item but gets its place in this item's coordinates; the two agree only
    // while the background stays at 0,0.
    m_band_start = event->pos();
    m_screen->highlight_all_objects(true);
}

void zv_background::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // Dragging up or left gives a negative size, which normalized() turns round: from 100,100 to
    // 60,80 the size is -40 by -20, and the band becomes 40 by 20 at 60,80.
    if (m_band)
        m_band->setRect(QRectF(m_band_start, QSizeF(event->pos().x() - m_band_start.x(),
                                                    event->pos().y() - m_band_start.y()))
                            .normalized());
}

void zv_background::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    Q_UNUSED(event)
    if (!m_screen || !m_screen->m_edit_scene)
        return;
    // Done before the band is checked, so the highlight goes off after a press that drew none as
    // well.
    m_screen->highlight_all_objects(false);
    if (!m_band)
        return;
    // Touching is enough: every object item that meets the band counts, topmost first.
    const QList<QGraphicsItem*> touched = m_screen->m_edit_scene->items(
        m_band->rect().normalized(), Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform());
    QStringList ids;
    for (QGraphicsItem* item : touched) {
        const QVariant id = item->data(0);
        // The band meets itself and is among the touched items, but it carries no id under key 0
        // and so drops out here.
        if (id.isValid())
            ids.append(id.toString());
    }
    if (m_band->scene())
        m_band->scene()->removeItem(m_band);
    m_screen->add_items_to_remove_list(m_band);
    // Cleared before the selection changes, so later moves do not stretch a band that has been
    // given up.
    m_band = nullptr;
    m_screen->select_items(ids);
}

// Reaches 200 beyond the left, top and right edges but ends level with the bottom: 800 by 600 at
// 0,0 gives 1200 by 800 at -200,-200, ending at y = 600.
zv_protective_screen::zv_protective_screen(QRectF rect, QString texts)
    : QGraphicsRectItem(rect.x() - 200, rect.y() - 200, rect.width() + 400, rect.height() + 200),
      m_texts(texts)
{
    // With neither outline nor fill the cover is invisible, yet its shape is still the full
    // rectangle and takes the presses.
    QPen pen;
    pen.setBrush(Qt::NoBrush);
    setPen(pen);
    // Above the band at 201 and the label at 199.
    setZValue(260);
}

void zv_protective_screen::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Accepting keeps the press from going on to the items underneath.
    event->accept();
    zv_modal::warning(QApplication::activeWindow(), m_texts.get_string(QStringLiteral("application_title")),
                      m_texts.get_string(QStringLiteral("ob_results_text.cannot_touch_with_cheat")));
}
