// Separators, tags and element types of the published screen data and the player's answer data, as
// the marking engine reads them. Named once here, in the core: the build program writes them, the player
// page and the marking engine read them.
#ifndef ZV_MARKING_FORMAT_H
#define ZV_MARKING_FORMAT_H

#include <QString>
#include <QStringList>

namespace zv_marking {

// The answer-element types of the published screen data.
enum e_screen_object
{
    undefined = 0,
    button = 1,
    hotspot = 2,
    true_false = 3,
    field_text = 4,
    field_flexible_text = 5,
    field_no_spaces = 6,
    field_flexible_no_spaces = 7,
    field_real_number = 8,
    field_integer = 9,
    drag = 10,
    menu = 11
};

// The player script's names of the types, "g_element_type." + name, in the order of e_screen_object.
inline const QStringList element_type_names = {QStringLiteral("undefined"),
                                               QStringLiteral("button"),
                                               QStringLiteral("hotspot"),
                                               QStringLiteral("true_false"),
                                               QStringLiteral("field_text"),
                                               QStringLiteral("field_flexible_text"),
                                               QStringLiteral("field_no_spaces"),
                                               QStringLiteral("field_flexible_no_spaces"),
                                               QStringLiteral("field_real_number"),
                                               QStringLiteral("field_integer"),
                                               QStringLiteral("drag"),
                                               QStringLiteral("menu")};
inline const QString element_type_prefix = QStringLiteral("g_element_type.");

inline const QString screen_separator = QStringLiteral("zvsrn86marker");
inline const QString text_separator = QStringLiteral("zv812screen");
inline const QString element_separator = QStringLiteral("zvelmk");
inline const QString drag_default = QStringLiteral("zvdragdefault");
inline const QString drag_separator = QStringLiteral("zvdrg");
inline const QString entry_separator = QStringLiteral("],[");
inline const QString options_tag = QStringLiteral("zvmu7ops");
inline const QString choice_separator = QStringLiteral("zvmu4chice");
inline const QString feedback_item_separator = QStringLiteral("zvfb77");
inline const QString feedback_field_separator = QStringLiteral("zv8t");
inline const QString note_separator = QStringLiteral("zvsep62marker");

// The screen categories of the published screen data that are read, at the most.
const int max_categories = 100;

inline bool is_field(int type)
{
    return type >= field_text && type <= field_integer;
}

} // namespace zv_marking

#endif // ZV_MARKING_FORMAT_H
