// The vocabulary of screen objects: object types, geometry values, outlines, links, animations and the
// style records that every item is built with. Plain types, copied by value.
#ifndef ZV_SCREEN_TYPES_H
#define ZV_SCREEN_TYPES_H

#include "zv_string.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextFormat>

enum e_zvob
{
    zvob_none = 0,
    zvob_text = 1,
    zvob_shape = 2,
    zvob_picture = 3,
    zvob_button = 4,
    zvob_hotspot = 5,
    zvob_true_false = 6,
    zvob_menu = 7,
    zvob_field = 8,
    zvob_drag = 9,
    zvob_feedback = 10,
    zvob_start_button = 11,
    zvob_video = 12,
    zvob_audio = 13
};
// Signal signatures spell the object type this way.
typedef e_zvob e_zvob_type;

// One geometry value: 1 to 4 set it, 5 to 8 add to it (the arrow keys send 5 to 8).
enum e_common_type
{
    common_none = 0,
    common_left = 1,
    common_top = 2,
    common_width = 3,
    common_height = 4,
    common_left_change = 5,
    common_top_change = 6,
    common_width_change = 7,
    common_height_change = 8
};
// Signal signatures spell the geometry type this way.
typedef e_common_type e_common_value;

// The outline pen of an item's illuminate.
enum e_highlight_type
{
    highlight_default = 0,
    highlight_red = 1,
    highlight_dark_green = 2,
    highlight_magenta = 3,
    highlight_blue = 4
};

enum e_link_type
{
    link_text = 0,
    link_display = 1,
    link_control = 2
};

// How an object's views come or go.
enum e_edit_animation_type
{
    animation_none = 0,
    animation_appear = 1,
    animation_disappear = 2,
    animation_fade_in = 3
};

// The screen kind passed through display; on a preparation screen some objects get no preview view.
enum e_screen_type
{
    screen_ordinary = 0,
    screen_preparation = 1,
    screen_first = 2,
    screen_last = 3
};

// The editor tab of the screens page.
enum e_screen_tab_type
{
    tab_settings = 0,
    tab_advanced = 1,
    tab_layout = 2,
    tab_preview = 3
};

// The screen's style set as far as an object passes it to its items.
struct s_style
{
    QString first_text;
    QString style_folder;
    zv_string style_settings;
    int screen_width = 0;
    int screen_height = 0;
};

// Text-format user properties that carry the style numbers of a paragraph and of a run.
constexpr int zv_paragraph_style_property = QTextFormat::UserProperty + 1;
constexpr int zv_character_style_property = QTextFormat::UserProperty + 2;

// One paragraph style of a text object with the character styles that may be used inside it.
struct s_style_setting
{
    QString name;
    QString start_tag;
    QString end_tag;
    QStringList char_start_tags;
    QStringList char_end_tags;
    QTextBlockFormat block_format;
    // 1 disc, 2 circle, 3 square, 4 decimal, 5 lower-case letters, 6 upper-case letters; any other: no list.
    int list_type = 0;
    QList<QTextCharFormat> char_formats;
    // End positions of runs while a paragraph is loaded or restyled in the in-place editor.
    QList<int> run_ends;
};

// One target of a drag answer.
struct s_drag_mark
{
    QString sid;
    QString label;
    double mk = 0.0;
    int tg = 2;
    int left = -2000;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Where a marked element shows its result: nothing, the percentage text, or a score badge to the right,
// left, below or above.
enum e_show_ps
{
    ps_none = 0,
    ps_percent = 1,
    ps_score_right = 2,
    ps_score_left = 3,
    ps_score_below = 4,
    ps_score_above = 5
};

#endif // ZV_SCREEN_TYPES_H
