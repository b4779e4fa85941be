// The screen transfer text in which whole screens leave the editor and come back (the screen clipboard
// file and export files), the version-3 screen files, and the renaming of screen and object ids in
// them. Free functions of the editor; they hold no state.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace zv_screen_transfer {

// Between two screen texts of a transfer text.
extern const QString separator;
// The screen clipboard file of the data folder, written by copying screens and read by pasting.
QString clipboard_path();

// Every id of the map replaced by its new id in one pass over the text. An id is a whole run of
// letters, digits, "_" and "-": an id that begins a longer one is left alone.
QString replace_ids(const QString& text, const QHash<QString, QString>& ids);
// The tag names of the text's elements that begin with "zv_object", in order, up to the first empty
// one and at most limit of them.
QStringList object_ids(const QString& text, int limit);
// A new "zv_object-" id for each of the first limit objects of the text, everywhere it is named.
QString renew_object_ids(const QString& text, int limit);
// The object list rebuilt from its first limit objects under new ids, joined by line feeds, and every
// old id of the record replaced by its new one: a screen made from a template or saved as one.
QString renew_record_objects(const QString& record, int limit);

// Whether a piece of a transfer text is a screen record: a zvid and an object list of its own.
bool is_screen_record(const QString& text);
// The screen texts of a plain transfer text; false when any piece is not a screen record. Empty
// pieces (a separator at the end) carry nothing and are left out.
bool split(const QString& plain, QStringList& screens);

// The clear text of a version-3 screen file: Base64, UTF-8 up to the first zero byte, every character
// but the last raised by the addend in its low 8 bits, the last dropped; the codes so made are read as
// UTF-8 bytes when they are valid UTF-8, else as one character each.
QString v3_clear_text(const QByteArray& file, int addend);
// The text of a version-3 text object made plain: straight quotation marks, no tabs or line breaks,
// no two spaces together.
QString clean_v3_zvml(QString zvml);

} // namespace zv_screen_transfer
