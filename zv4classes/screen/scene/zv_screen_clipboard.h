// The plain form of the object clipboard text and the checks a pasted text passes before any object is
// made from it. Pure functions; the screen enciphers, deciphers and places the objects.
#ifndef ZV_SCREEN_CLIPBOARD_H
#define ZV_SCREEN_CLIPBOARD_H

#include "zv_object.h"

#include <QList>
#include <QString>

#include <functional>

namespace zv_screen_clipboard {

const QString divider = QStringLiteral("<zv_ob_divider>");
// One pasted object's data may hold a picture of up to 500000 bytes as Base64, with room to spare.
constexpr int max_part_size = 2000000;

// "__zv_ob_id_" + n + "__": the stand-in of the n-th copied object's id.
QString placeholder(int n);
// The sort key that puts shapes first, texts second and every other type last.
QString class_key(int type);
// The entries of the objects, in that order, joined by the divider, every copied id a placeholder.
QString plain_form(const QList<const zv_object*>& objects);
// True when a deciphered text is an object copy: it names an object type and deciphered cleanly.
bool is_object_copy(const QString& plain);
// Every placeholder, from 0 up to the first one missing, becomes an id of new_id.
QString renumber(QString plain, const std::function<QString()>& new_id);
// Empty when one part may become an object; otherwise what is wrong with it.
QString check_part(const QString& part);
// True for an id that the object list reader takes: "zv_object" and letters, digits, "-" or "_".
bool is_object_id(const QString& id);

} // namespace zv_screen_clipboard

#endif // ZV_SCREEN_CLIPBOARD_H
