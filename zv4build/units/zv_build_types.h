// Records of one build run: the paragraph styles, a screen's feedback objects, the working state of
// the screen being built and the lists that the screens leave for the control page and screens_info.
// Plain values owned by zv_main_app.
#ifndef ZV_BUILD_TYPES_H
#define ZV_BUILD_TYPES_H

#include "zv_build_record.h"
#include "zv_build_template.h"
#include "zv_string.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// Where a marked element shows its result: nothing, a percentage text, or a score bar to the right,
// left, below or above.
enum e_show_ps
{
    show_nothing = 0,
    show_percent = 1,
    show_score_right = 2,
    show_score_left = 3,
    show_score_below = 4,
    show_score_above = 5
};

// Publish kinds of the "start" message.
namespace e_pub {
const int export_files = 7;
const int publish_preview = 8;
const int publish_new_version = 9;
inline bool is_upload(int kind)
{
    return (kind & ~1) == 8;
}
inline bool is_editor_preview(int kind)
{
    return kind >= 1 && kind <= 6;
}
} // namespace e_pub

// Object types (otype) of a screen's objects.
namespace e_zvob {
const int text = 1, shape = 2, picture = 3, button = 4, hotspot = 5, true_false = 6, menu = 7, field = 8,
          drag = 9, feedback = 10, start_button = 11, video = 12, audio = 13;
}

struct s_build_style_setting
{
    QString name;
    QString start_tag;
    QString end_tag;
    QStringList cs_start_tags;
    QStringList cs_end_tags;
    int list_type = 0;
};

struct s_feedback
{
    int fb_target = 0;
    int fb_condition = 1;
    int top = 0;
    int fb_mark_1 = 0;
    int fb_mark_2 = 0;
    QStringList display_links;
    QString text_link;
    QString control_link;
};

// An object of a screen: its tag name, the id it stands under in the pages and scripts, its data.
struct s_screen_object
{
    QString tag;
    QString id;
    zv_build_record data;
};

// The state of the screen being built, made afresh for each screen.
struct s_screen_build
{
    zv_build_record screen_data;
    int screen_type = 0;
    QStringList published_selections;
    QStringList results_text_list;
    QStringList results_text_shell;
    // The label of an answer element named by the screen's name, made at the first such element.
    mutable QString screen_label;
    // The texts that an answer's results line names as its question: not listed again on their own.
    QSet<QString> question_texts;
    bool results_header_placed = false;
    QString screen_page;
    // The replacements of the page template, made with "__screen_inner_html__" last when the screen
    // closes.
    QVector<QPair<QString, QString>> screen_page_pairs;
    QString screen_inner_html;
    QString element_html;
    QStringList screen_element_types;
    QStringList screen_elements;
    QStringList screen_user_answers;
    QStringList screen_correct_answers;
    QStringList screen_initial_values;
    QStringList screen_marks;
    QStringList screen_object_names;
    QStringList picture_link_targets;
    QList<s_feedback> feedback_list;
    QList<QStringList> shape_list;
    QHash<QString, QString> text_by_id;
    // The objects in object_list order, at most 500, up to the first empty one.
    std::vector<s_screen_object> objects;

    bool is_prep() const { return screen_type == 1; }
    bool is_feedback_target(const QString& id) const;
};

// What the ticks and score bars of every answer element share: their templates read once and the
// style's values, while the template set and the style stay as they are.
struct s_element_look
{
    bool read = false;
    QString style_text;
    // The template set the templates were read from, while it stays as it was.
    QHash<QString, QString> templates;
    zv_build_template ticks;
    zv_build_template score;
    zv_build_template percent;
    QString tick_suffix;
    QString tick_width;
    QString tick_height;
    QString cross_width;
    QString cross_height;
    int score_width = 80;
    int score_height = 18;
    int score_max_width = 0;
    int score_max_height = 0;
    QString bg_colour;
    QString bar_colour;
    QString font_colour;
    QString line_colour;
    QString shade_colour;
};

// What a run works out once and what the screens leave behind.
struct s_build_run
{
    zv_string results_template_record;
    QString results_template_text;
    int screen_width = 400;
    int screen_height = 300;
    int control_button_height = 26;
    QStringList screen_list;
    // The screen reference's template and its replacements, filled per screen: the value of "__text__"
    // is the content's id and a blank, to which each screen adds its name.
    QString screen_reference_template;
    QVector<QPair<QString, QString>> screen_reference_pairs;
    QString screen_background_html;
    // The size of the last screen's inner page, the room the next one starts with.
    int last_inner_size = 0;
    int show_ticks = 1;
    int show_overall_score = 1;
    int show_feedback_rules = 1;
    int show_percent_or_score = 2;
    int prep_page_count = 0;
    int question_page_count = 0;
    zv_string reduced_content_record;

    QStringList g_pre_screen_types_list;
    QStringList g_pre_screen_elements_list;
    QStringList g_pre_screen_user_answers;
    QStringList results_pre_test_text;
    QStringList g_element_types_list;
    QStringList g_screen_elements_list;
    QStringList g_screen_marks_list;
    QStringList g_screen_max_min_list;
    QStringList g_screen_feedback_criteria;
    QStringList g_screen_max_selections;
    QStringList g_screen_initial_values;
    QStringList g_screen_user_answers;
    QStringList g_screen_confidence;
    QStringList g_screen_correct_answers;
    QStringList g_screen_scores;
    QStringList g_screen_times;
    QStringList object_names_list;
    QStringList screen_info_feedback_criteria;
    QStringList results_text;
    QStringList display_first_screens;
    QStringList normal_screens;
    QStringList display_last_screens;
};

#endif // ZV_BUILD_TYPES_H
