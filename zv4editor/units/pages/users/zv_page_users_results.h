// The widgets of the users page's results area: one result panel with its detail rows, one pause, one
// category, and the holder of the live exam panel. Plain values owned by the page; they hold guarded
// pointers only, the widgets belong to their Qt parents.
#pragma once

#include "zv_label.h"
#include "zv_string.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

// Which results of a content are listed: the results-type control's index; any other value lists all.
enum e_result_type : int
{
    result_all = 0,
    result_best = 1,
    result_latest = 2
};

enum e_animation_type : int
{
    anim_width = 0,
    anim_height = 1
};

struct s_paused_display
{
    QPointer<QLabel> paused_title;
    QPointer<QLabel> paused_value;
    QPointer<QLabel> resumed_title;
    QPointer<QLabel> resumed_value;
};

struct s_category_display
{
    QPointer<QLabel> category_title;
    QPointer<QLabel> category_name;
    QPointer<QLabel> score_title;
    QPointer<QLabel> score_value;
    QPointer<QProgressBar> progress_bar;
    QPointer<QLabel> percent_label;
};

// One shown result panel: its result line, its detail rows and the amend, cancel and resurrect panels.
struct s_result_display
{
    QString ruid;
    QPointer<QWidget> panel;
    QPointer<QGridLayout> grid;
    QPointer<zv_label> name_link;
    QPointer<QLabel> date_label;
    QPointer<QLabel> percent_label;
    QPointer<QLabel> description_label;
    QPointer<QProgressBar> progress_bar;
    QPointer<QLabel> marks_title;
    QPointer<QLabel> score_title;
    QPointer<QLabel> score_value;
    QPointer<QLabel> max_title;
    QPointer<QLabel> max_value;
    QPointer<QLabel> min_title;
    QPointer<QLabel> min_value;
    QPointer<QLabel> dates_title;
    QPointer<QLabel> started_title;
    QPointer<QLabel> started_value;
    QPointer<QLabel> ended_title;
    QPointer<QLabel> ended_value;
    QPointer<QLabel> duration_title;
    QPointer<QLabel> duration_value;
    QPointer<QLabel> version_title;
    QPointer<QLabel> version_value;
    QList<s_paused_display> pauses;
    QPointer<QLabel> force_finished_title;
    QPointer<QLabel> force_finished_user_title;
    QPointer<QLabel> force_finished_user_value;
    QPointer<QLabel> force_finished_at_title;
    QPointer<QLabel> force_finished_at_value;
    QPointer<QLabel> categories_title;
    QList<s_category_display> categories;
    QPointer<QLabel> confidence_title;
    QPointer<QLabel> confidence_ratings_title;
    QPointer<QLabel> confidence_ratings_value;
    QPointer<QLabel> confidence_unrated_title;
    QPointer<QLabel> confidence_unrated_value;
    QPointer<QLabel> verification_title;
    QPointer<QLabel> verifier_title;
    QPointer<QLabel> verifier_value;
    QPointer<QLabel> verifier_form_of_id_title;
    QPointer<QLabel> verifier_form_of_id_value;
    QPointer<QLabel> verifier_explanation_title;
    QPointer<QLabel> verifier_explanation_value;
    QPointer<QLabel> completer_title;
    QPointer<QLabel> filled_in_title;
    QPointer<QLabel> filled_in_value;
    QPointer<QLabel> amended_title;
    QPointer<QLabel> amender_title;
    QPointer<QLabel> amender_value;
    QPointer<QLabel> amended_changed_title;
    QPointer<QLabel> amended_changed_value;
    QPointer<QLabel> amended_date_title;
    QPointer<QLabel> amended_date_value;
    QPointer<QLabel> amended_explanation_title;
    QPointer<QLabel> amended_explanation_value;
    QPointer<zv_label> cancel_expand_link;
    QPointer<QLabel> cancel_explanation_title;
    QPointer<QLineEdit> cancel_explanation_edit;
    QPointer<zv_label> cancel_link;
    QPointer<QLabel> cancel_explanation_text;
    QPointer<QLabel> cancellation_title;
    QPointer<QLabel> cancellation_by_title;
    QPointer<QLabel> cancellation_by_value;
    QPointer<QLabel> cancellation_date_title;
    QPointer<QLabel> cancellation_date_value;
    QPointer<QLabel> cancellation_explanation_title;
    QPointer<QLabel> cancellation_explanation_value;
    QPointer<zv_label> resurrect_expand_link;
    QPointer<zv_label> resurrect_link;
    QPointer<QLabel> resurrect_explanation_text;
    QPointer<zv_label> amend_expand_link;
    QPointer<QLabel> amend_pass_level_title;
    QPointer<QComboBox> amend_pass_level_combo;
    QPointer<QLabel> amend_percent_title;
    QPointer<QDoubleSpinBox> amend_percent_spin;
    QPointer<QLabel> amend_explanation_title;
    QPointer<QLineEdit> amend_explanation_edit;
    QPointer<zv_label> amend_link;
    QList<QPointer<QWidget>> amended_widgets;
    QPointer<QLabel> notes_title;
    QPointer<QLabel> notes_value;
    QList<QPointer<QLabel>> spacer_labels;
    QList<QPointer<QWidget>> detail_widgets;
    QList<QPointer<QWidget>> cancel_widgets;
    QList<QPointer<QWidget>> resurrect_widgets;
    QList<QPointer<QWidget>> amend_widgets;
    QPointer<QFrame> frame;
    int result_index = -1;
    // The detail rows are built when the panel first opens: built for every panel at once, a long
    // list of results froze the page. What they need of the listing is kept here.
    bool details_built = false;
    bool marks_hidden = false;
    QString link_id;
};

// The live or paused exam of the shown user, in the results column above the result groups.
class zv_user_result_display
{
public:
    QString zvid;
    QString ruid;
    QPointer<QWidget> panel;
    QPointer<QGridLayout> grid;
    QPointer<QLabel> title_label;
    QPointer<QProgressBar> progress_bar;
    QPointer<QLabel> exam_name_label;
    QPointer<QLabel> exam_status_label;
    QPointer<QLabel> contact_label;
    QPointer<QLabel> logged_in_label;
    QPointer<QLabel> started_label;
    QPointer<QLabel> percent_label;
    QPointer<zv_label> pause_link;
    QPointer<zv_label> finish_link;
    QPointer<QFrame> line;
    zv_string live_data;
};
