// A text of the long settings text that the screens of a content share, by its key: looked up once for
// every screen that shares that text.
#ifndef ZV_SETTINGS_TEXT_H
#define ZV_SETTINGS_TEXT_H

#include <QString>

namespace zv_settings_text {
// The texts found are kept with the settings text, whose data the kept copy holds, so that the same
// data (the same place and length) is the same text; a changed or other settings text starts afresh.
QString get(const QString& settings, const QString& key);
// The text as a number (zv_string::get_int's reading); default_value where it is none.
long long get_int(const QString& settings, const QString& key, long long default_value);
} // namespace zv_settings_text

#endif // ZV_SETTINGS_TEXT_H
