// Drawings of a scene's region for publishing, kept by everything the drawing reads: the same text
// answer in the same look on many screens is drawn and encoded once.
#ifndef ZV_DRAWN_IMAGES_H
#define ZV_DRAWN_IMAGES_H

#include <QRectF>
#include <QSize>
#include <QString>

class QGraphicsScene;

namespace zv_drawn_images {
// What drawing source at size reads: the scene's brushes and every visible item that reaches into the
// region (kind, stacking, place relative to the region, opacity, selection and look). Empty when an
// item is of a kind whose look is not known here: that drawing is made afresh.
QString key(const QGraphicsScene& scene, const QRectF& source, const QSize& size);
// The drawing kept under key; false when none is.
bool find(const QString& key, QString& drawing);
void keep(const QString& key, const QString& drawing);
// Drops every kept drawing (at the start and end of each publish run).
void clear();
// How many drawings were found since the last clear.
int found_count();
} // namespace zv_drawn_images

#endif // ZV_DRAWN_IMAGES_H
