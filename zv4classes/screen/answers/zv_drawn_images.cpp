// The key of a region's drawing and the kept drawings.
#include "zv_drawn_images.h"

#include <QFont>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QHash>
#include <QImage>
#include <QPen>
#include <QTextDocument>

#include <cstring>

namespace {

// The one store behind every function here: drawings by their full key, picture contents by pixmap
// cache key, and the number of hits since the last clear.
struct s_kept
{
    QHash<QString, QString> drawings;
    // A pixmap's content by its cache key: the same picture loaded for each screen draws the same.
    QHash<qint64, QString> pixmaps;
    int found = 0;
};

// Made at the first call and kept until the program ends; callers get a reference, so a change
// made through it is seen by all of them.
s_kept& kept()
{
    static s_kept made;
    return made;
}

// Every kept drawing is small; past this many the oldest are not worth telling apart.
constexpr int most_kept = 4096;

// A value as its four 16-bit parts: two values give the same parts exactly when they are the same
// number (their shortest exact decimals would tell them apart no better), and nothing is formatted.
void add(QString& key, qreal value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const QChar parts[4] = {QChar(ushort(bits >> 48)), QChar(ushort(bits >> 32)), QChar(ushort(bits >> 16)),
                            QChar(ushort(bits))};
    // The explicit length keeps zero parts in the key: 1.0 has the bits 3FF0000000000000 and adds
    // 3FF0, 0, 0, 0. As each number takes exactly four characters, no separator is needed after
    // it.
    key.append(parts, 4);
}

void add(QString& key, const QRectF& rect)
{
    for (qreal value : {rect.x(), rect.y(), rect.width(), rect.height()})
        add(key, value);
}

void add(QString& key, const QBrush& brush)
{
    // The style goes to the qreal overload, because a built-in conversion is preferred to making a
    // QBrush or QPen from the enum.
    add(key, brush.style());
    key += QString::number(brush.color().rgba64(), 16);
    // The hexadecimal colour varies in length, so the comma stops its digits from running into
    // whatever follows.
    key += QLatin1Char(',');
}

void add(QString& key, const QPen& pen)
{
    for (qreal value : {qreal(pen.style()), qreal(pen.capStyle()), qreal(pen.joinStyle()), pen.widthF(),
                        pen.miterLimit(), qreal(pen.isCosmetic())})
        add(key, value);
    add(key, pen.brush());
}

// Describes a pixmap by size, format, pixel ratio and two hashes of its bytes. Reading the bytes
// is the slow part, so the result is remembered by cache key; two pixmaps loaded separately from
// the same picture have different cache keys but end with the same content text.
QString pixmap_content(const QPixmap& pixmap)
{
    s_kept& store = kept();
    const auto found = store.pixmaps.constFind(pixmap.cacheKey());
    if (found != store.pixmaps.constEnd())
        return *found;
    const QImage image = pixmap.toImage();
    QString content = QString::number(image.width()) + QLatin1Char('x') + QString::number(image.height()) +
                      QLatin1Char(':') + QString::number(int(image.format())) + QLatin1Char(':') +
                      QString::number(pixmap.devicePixelRatio()) + QLatin1Char(':');
    const QByteArray bits(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()));
    // The same bytes are hashed with two seeds, so two pictures of equal size, format and ratio
    // are taken for the same one only if both hashes agree.
    content += QString::number(qHashBits(bits.constData(), size_t(bits.size()), 0x5a17), 16) +
               QLatin1Char(':') +
               QString::number(qHashBits(bits.constData(), size_t(bits.size()), 0x3c91), 16);
    store.pixmaps.insert(pixmap.cacheKey(), content);
    return content;
}

// The look of one item by its kind; false for a kind not known here.
bool add_look(QString& key, const QGraphicsItem* item)
{
    // The type value alone decides the cast, so an item class may return one of these four values
    // only if it derives from the matching Qt class. On false, part of the look may already be in
    // the key, and the caller must drop the whole key.
    switch (item->type()) {
    case QGraphicsRectItem::Type: {
        const auto* rect = static_cast<const QGraphicsRectItem*>(item);
        add(key, rect->rect());
        add(key, rect->pen());
        add(key, rect->brush());
        // A brush enters the key by style and colour only, so two different textures would look
        // the same there; textured items are refused instead.
        return rect->brush().style() != Qt::TexturePattern &&
               rect->pen().brush().style() != Qt::TexturePattern;
    }
    case QGraphicsSimpleTextItem::Type: {
        const auto* text = static_cast<const QGraphicsSimpleTextItem*>(item);
        key += text->font().toString() + QLatin1Char('|') + text->text() + QLatin1Char('|');
        add(key, text->pen());
        add(key, text->brush());
        return text->brush().style() != Qt::TexturePattern;
    }
    case QGraphicsTextItem::Type: {
        const auto* text = static_cast<const QGraphicsTextItem*>(item);
        const QTextDocument* document = text->document();
        add(key, text->textWidth());
        add(key, document->documentMargin());
        key += QString::number(text->defaultTextColor().rgba64(), 16) + QLatin1Char('|') +
               text->font().toString() + QLatin1Char('|') + document->defaultStyleSheet() + QLatin1Char('|') +
               document->toHtml() + QLatin1Char('|');
        // A text item with the focus can show its cursor, so it must not share a drawing with the
        // same text without focus.
        add(key, text->hasFocus());
        return true;
    }
    case QGraphicsPixmapItem::Type: {
        const auto* picture = static_cast<const QGraphicsPixmapItem*>(item);
        add(key, picture->offset().x());
        add(key, picture->offset().y());
        // The mode decides whether a scaled picture is smoothed, which changes the pixels drawn.
        add(key, picture->transformationMode());
        key += pixmap_content(picture->pixmap()) + QLatin1Char('|');
        return true;
    }
    default:
        return false;
    }
}

} // namespace

namespace zv_drawn_images {

// Only the size of source is written, not its position, so that the same content at another place
// in a scene gives the same key. An empty result means the drawing cannot be shared; find and keep
// both ignore an empty key.
QString key(const QGraphicsScene& scene, const QRectF& source, const QSize& size)
{
    QString made;
    add(made, size.width());
    add(made, size.height());
    add(made, source.width());
    add(made, source.height());
    add(made, scene.backgroundBrush());
    add(made, scene.foregroundBrush());
    // Any background or foreground brush gives up the key, so a key that is returned always stands
    // for a scene without either.
    if (scene.backgroundBrush().style() != Qt::NoBrush || scene.foregroundBrush().style() != Qt::NoBrush)
        return QString();
    // In the order the drawing paints them, bottom first.
    for (const QGraphicsItem* item :
         scene.items(source, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder)) {
        if (!item->isVisible() || (item->flags() & QGraphicsItem::ItemHasNoContents))
            continue;
        // Effects and widgets paint things that add_look does not read.
        if (item->graphicsEffect() || item->isWidget())
            return QString();
        made += QLatin1Char('[');
        add(made, item->type());
        // Includes the opacity of the parents, which may not be in the key themselves, for
        // instance when they have no contents.
        add(made, item->effectiveOpacity());
        add(made, item->isSelected());
        add(made,
            int(item->flags() & (QGraphicsItem::ItemClipsToShape | QGraphicsItem::ItemClipsChildrenToShape)));
        // Also takes in the transforms of all parents. The shift is stored relative to source: an
        // item at x 130 in a region starting at 100 and one at 30 in a region starting at 0 both
        // give 30.
        const QTransform place = item->sceneTransform();
        for (qreal value : {place.m11(), place.m12(), place.m13(), place.m21(), place.m22(), place.m23(),
                            place.dx() - source.x(), place.dy() - source.y(), place.m33()})
            add(made, value);
        add(made, item->boundingRect());
        // A parent that clips its children changes what they draw: its shape is its bounding rect here.
        for (const QGraphicsItem* parent = item->parentItem(); parent; parent = parent->parentItem())
            if (parent->flags() & QGraphicsItem::ItemClipsChildrenToShape)
                return QString();
        if (!add_look(made, item))
            return QString();
        made += QLatin1Char(']');
    }
    return made;
}

// Writes to drawing only on a hit, so the caller's text is unchanged when the result is false.
bool find(const QString& key, QString& drawing)
{
    if (key.isEmpty())
        return false;
    s_kept& store = kept();
    const auto found = store.drawings.constFind(key);
    if (found == store.drawings.constEnd())
        return false;
    drawing = *found;
    ++store.found;
    return true;
}

void keep(const QString& key, const QString& drawing)
{
    if (key.isEmpty())
        return;
    s_kept& store = kept();
    // A full store is emptied before the insert: with 4096 drawings kept, the next call leaves
    // just the new one. Picture contents and the hit count are not touched by this.
    if (store.drawings.size() >= most_kept)
        store.drawings.clear();
    store.drawings.insert(key, drawing);
}

// Resets the hit count together with both tables, so found_count afterwards speaks only of the new
// run.
void clear()
{
    s_kept& store = kept();
    store.drawings.clear();
    store.pixmaps.clear();
    store.found = 0;
}

int found_count()
{
    return kept().found;
}

} // namespace zv_drawn_images
