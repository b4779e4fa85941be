// An icon of a picture file that reads the file when it is first drawn or measured, not when it is made:
// a view lists every page with its icon, a page makes buttons it may replace at once, and only the icons
// on display need their pictures.
#pragma once

#include <QIcon>
#include <QString>

// The icon of the file; null when no such file exists.
QIcon zv_file_icon(const QString& file);
