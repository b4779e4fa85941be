// Readers of the numbered style families of a visual style ("ps"N, "cs"N, "shape_styles.ss"N) and the
// rendered paragraph style records, which items with the same style settings share.
#ifndef ZV_STYLE_FAMILIES_H
#define ZV_STYLE_FAMILIES_H

#include "zv_screen_types.h"

#include <QBrush>
#include <QList>
#include <QPen>

namespace zv_style_families {

// Families are read from 0 upward until the first missing or empty element, at most this many.
constexpr int maximum_styles = 50;

// The elements key + "0", key + "1", ... of the settings.
QList<zv_string> read_family(const zv_string& settings, const QString& key);

// The shape styles "shape_styles.ss"N: the one reader for shapes and text backgrounds.
QList<zv_string> shape_styles(const zv_string& settings);

// A colour text of a style ("line_colour", "fill_colour"): "#" and the stored digits.
QColor style_colour(const zv_string& style, const QString& key);
// The outline pen of a shape style ("line_colour", "line_width" default 1).
QPen style_pen(const zv_string& style, Qt::PenJoinStyle join);
// The solid fill of a shape style.
QBrush style_brush(const zv_string& style);

// The paragraph style records of the settings with their formats rendered; items with the same
// "editor_css", paragraph and character styles share one rendering.
QList<s_style_setting> paragraph_styles(const zv_string& settings);
// Names of the character styles, in order (also when there is no paragraph style).
QStringList character_style_names(const zv_string& settings);

} // namespace zv_style_families

#endif // ZV_STYLE_FAMILIES_H
