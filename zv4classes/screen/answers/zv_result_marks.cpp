/*
 * Finds, makes, places and hides the scene children that show a marking result on an item. These
 * functions keep no state between calls: the caller holds the pointers, and the percentage and
 * score functions take them by reference, fill them on first use and reuse them, so they must
 * start as null. hide_all hides the children without deleting them, and the next display call
 * shows the same ones again.
 */
#include "zv_result_marks.h"

#include "zv_modal.h"
#include "zv_score.h"

#include <QApplication>
#include <QBrush>
#include <QFileInfo>
#include <QFont>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QPen>
#include <QPixmap>

namespace {
// Above the percentage text, so that the picture stays visible where the two overlap on the same
// item.
constexpr int tick_cross_z = 31;
constexpr int percentage_z = 30;
constexpr int percentage_pixel_size = 10;
constexpr int tick_child_z = 3;
} // namespace

namespace zv_result_marks {

// Folder and name are joined as they stand, so style_folder must end in a slash: "styles/a/" and
// "tick" try "styles/a/tick.gif" first. The plain name goes through all three extensions before
// "tick0" is tried, so "tick.jpg" wins over "tick0.gif".
QString style_picture(const QString& style_folder, const QString& name)
{
    // A style made for the published pages names its pictures by state ("tick0"): the first state
    // stands in where the plain name is missing.
    for (const QString& base : {name, name + QLatin1Char('0')}) {
        for (const char* extension : {".gif", ".png", ".jpg"}) {
            const QString path = style_folder + base + QLatin1String(extension);
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    return QString();
}

bool show_tick_cross(QGraphicsItem* parent, QGraphicsPixmapItem* tick_cross, const QString& name,
                     const s_style& style, const zv_string& settings, const QString& family)
{
    if (!parent || !tick_cross)
        return false;
    const QString path = style_picture(style.style_folder, name);
    if (path.isEmpty()) {
        zv_modal::warning(
            QApplication::activeWindow(), settings.get_string(QStringLiteral("application_title")),
            settings.get_string(family + QStringLiteral(".tick_cross_missing")) + QLatin1Char(' ') + name);
        return false;
    }
    // Loaded into a local picture first: on a failure tick_cross is not touched, and whatever it
    // showed before stays.
    QPixmap picture;
    if (!picture.load(path)) {
        zv_string log;
        log.log_event(sev_warning,
                      settings.get_string(family + QStringLiteral(".tick_cross_cannot_open_image")) +
                          QLatin1Char(' ') + path,
                      event_editor);
        return false;
    }
    const QRectF bounds = parent->boundingRect();
    tick_cross->setPixmap(picture);
    // The picture's top left corner goes here: a parent of 200 by 100 gives (195, 80), so most of
    // a wider picture hangs out over the right edge.
    tick_cross->setPos(bounds.width() - 5, bounds.height() - 20);
    tick_cross->setZValue(tick_cross_z);
    tick_cross->show();
    return true;
}

void display_percentage(QGraphicsItem* parent, QGraphicsSimpleTextItem*& percentage_text,
                        QGraphicsRectItem*& percentage_shade, const QPointF& place, const QString& text,
                        const s_style& style)
{
    if (!parent)
        return;
    // Place and font are set only when the text is made; a later call with another `place` changes
    // the wording but does not move it.
    if (!percentage_text) {
        percentage_text = new QGraphicsSimpleTextItem(parent);
        // Keeps the percentage readable when the answer item itself is faded.
        percentage_text->setFlag(QGraphicsItem::ItemIgnoresParentOpacity);
        percentage_text->setZValue(percentage_z);
        percentage_text->setPos(place);
        QFont font = percentage_text->font();
        font.setPixelSize(percentage_pixel_size);
        percentage_text->setFont(font);
    }
    percentage_text->setText(text);
    if (!percentage_shade) {
        // As a child of the text the shade moves with it, and the flag below draws it under the
        // text instead of over it.
        percentage_shade = new QGraphicsRectItem(percentage_text);
        percentage_shade->setFlag(QGraphicsItem::ItemStacksBehindParent);
        percentage_shade->setPen(Qt::NoPen);
        percentage_shade->setBrush(QBrush(
            QColor(QLatin1Char('#') + style.style_settings.get_string(QStringLiteral("score.shade_colour"))),
            Qt::SolidPattern));
    }
    // Must follow setText, because the bounds depend on the wording: a text of 30 by 12 gets a
    // shade of 32 by 14.
    percentage_shade->setRect(percentage_text->boundingRect().adjusted(-1, -1, 1, 1));
    percentage_text->show();
    // Needed besides showing the text: hide_all hides the shade explicitly, and such a child does
    // not come back with its parent.
    percentage_shade->show();
}

void display_score(QGraphicsItem* parent, zv_score*& badge, int maximum, int minimum, int mark, int percent,
                   const s_style& style, const zv_string& settings, const QString& family, int width,
                   int height, e_show_ps mode)
{
    if (!parent)
        return;
    // The badge belongs to `parent` and is deleted with it, so the caller's pointer must not be
    // used after that.
    if (!badge)
        badge = new zv_score(parent, false);
    // The style goes over as text and is read afresh at each call, so changed badge colours show
    // at the next display; the percentage shade keeps its first colour.
    badge->display(maximum, minimum, mark, percent, style.style_settings.m_text,
                   settings.get_string(family + QStringLiteral(".score")), width, height, mode);
}

void hide_all(QGraphicsItem* tick_cross, QGraphicsItem* percentage_text, QGraphicsItem* percentage_shade,
              QGraphicsItem* score_badge)
{
    for (QGraphicsItem* item : {tick_cross, percentage_text, percentage_shade, score_badge}) {
        if (item)
            item->hide();
    }
}

QGraphicsPixmapItem* make_tick_cross(QGraphicsItem* parent, bool ignores_opacity)
{
    auto* tick = new QGraphicsPixmapItem(parent);
    tick->setZValue(tick_child_z);
    if (ignores_opacity)
        tick->setFlag(QGraphicsItem::ItemIgnoresParentOpacity);
    // Stays hidden until show_tick_cross has given it a picture, which also raises it from its
    // starting z value of 3 to 31.
    tick->hide();
    return tick;
}

} // namespace zv_result_marks
