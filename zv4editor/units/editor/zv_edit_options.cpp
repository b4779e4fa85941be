// The option controls of the settings and advanced tabs: built from their records and wired to the
// option slots, which send one tag of the content record each.
#include "zv_edit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// One option control: its key, member, kind, signal and slot; a null signal means no connection.
struct s_option
{
    const char* key;
    zv_widget zv_edit::*member;
    e_zvw kind;
    const char* signal;
    const char* slot;
};

// The caption, when the record has one, then the control: a caption left out of the layout would float
// over the editor's corner.
void place(zv_widget& field, QBoxLayout* row, int stretch = 0)
{
    if (!row)
        return;
    if (field.m_label)
        row->addWidget(field.m_label);
    if (QWidget* control = field.control())
        row->addWidget(control, stretch);
}

void wire(zv_edit* editor, zv_widget& field, const char* signal, const char* slot)
{
    QWidget* control = field.control();
    if (control && signal && slot)
        QObject::connect(control, signal, editor, slot);
}

} // namespace

void zv_edit::build_option_controls(QGridLayout* categories_grid)
{
    const auto record = [this](const char* key) { return m_texts.get_string(QString::fromLatin1(key)); };
    m_category_label.initialize(this, zvw_label, record("category_label"), QStringLiteral("category_label"));
    if (QWidget* control = m_category_label.control())
        categories_grid->addWidget(control, 0, 0, 1, 3);
    m_controls_group_box.initialize(this, zvw_group_box, record("controls_group_box"),
                                    QStringLiteral("controls_group_box"));
    QGroupBox* controls = m_controls_group_box.m_group_box;
    // Two rows, the buttons over the menus and the confidence choice: in one row a laptop's screen cut
    // their labels.
    QHBoxLayout* buttons_row = nullptr;
    QHBoxLayout* menus_row = nullptr;
    if (controls) {
        categories_grid->addWidget(controls, 2, 0, 1, 3);
        auto* rows = new QVBoxLayout(controls);
        buttons_row = new QHBoxLayout;
        menus_row = new QHBoxLayout;
        rows->addLayout(buttons_row);
        rows->addLayout(menus_row);
    }
    QWidget* controls_parent = controls ? static_cast<QWidget*>(controls) : this;
    const s_option in_group[] = {
        {"control_mark_button", &zv_edit::m_control_mark_button, zvw_check_box, SIGNAL(stateChanged(int)),
         SLOT(control_mark_button_slot(int))},
        {"control_cheat_button", &zv_edit::m_control_cheat_button, zvw_check_box, SIGNAL(stateChanged(int)),
         SLOT(control_cheat_button_slot(int))},
        {"control_pause_button", &zv_edit::m_control_pause_button, zvw_check_box, SIGNAL(stateChanged(int)),
         SLOT(control_pause_button_slot(int))},
        {"control_finish_button", &zv_edit::m_control_finish_button, zvw_check_box, SIGNAL(stateChanged(int)),
         SLOT(control_finish_button_slot(int))},
        {"control_unfinished_menu", &zv_edit::m_control_unfinished_menu, zvw_check_box,
         SIGNAL(stateChanged(int)), SLOT(control_show_unfinised_menu_slot(int))},
        {"control_raise_issue_option", &zv_edit::m_control_raise_issue_option, zvw_check_box,
         SIGNAL(stateChanged(int)), SLOT(control_show_raise_issue_option_slot(int))},
        {"control_confidence_menu", &zv_edit::m_control_confidence_menu, zvw_combo_box,
         SIGNAL(currentIndexChanged(int)), SLOT(control_confidence_menu_slot(int))},
    };
    constexpr int buttons = 4;
    for (const s_option& option : in_group) {
        zv_widget& field = this->*option.member;
        field.initialize(controls_parent, option.kind, record(option.key), QString::fromLatin1(option.key));
        place(field, &option - in_group < buttons ? buttons_row : menus_row);
        wire(this, field, option.signal, option.slot);
    }
    for (QHBoxLayout* row : {buttons_row, menus_row})
        if (row)
            row->addStretch();
}

void zv_edit::build_advanced_tab()
{
    const auto record = [this](const char* key) { return m_texts.get_string(QString::fromLatin1(key)); };
    const auto build = [this, &record](const s_option& option, QWidget* parent) -> zv_widget& {
        zv_widget& field = this->*option.member;
        field.initialize(parent, option.kind, record(option.key), QString::fromLatin1(option.key));
        wire(this, field, option.signal, option.slot);
        return field;
    };
    auto* tab_layout = new QVBoxLayout(m_advanced_tab);
    auto* grid = new QGridLayout;

    // Screen selection and screen options, with the content's unique id beside them.
    zv_widget& selection = build({"screen_selection_group_box", &zv_edit::m_screen_selection_group_box,
                                  zvw_group_box, nullptr, nullptr},
                                 this);
    QGridLayout* selection_grid = nullptr;
    if (selection.m_group_box) {
        grid->addWidget(selection.m_group_box, 0, 0, 2, 1);
        selection_grid = new QGridLayout(selection.m_group_box);
    }
    const s_option selection_options[] = {
        {"show_all_screens", &zv_edit::m_show_all_screens, zvw_radio_button, SIGNAL(toggled(bool)),
         SLOT(select_screens_show_all_slot(bool))},
        {"randomly_select_screens", &zv_edit::m_randomly_select_screens, zvw_radio_button,
         SIGNAL(toggled(bool)), SLOT(select_screens_random_slot(bool))},
        {"random_select_number", &zv_edit::m_random_select_number, zvw_spin_box, SIGNAL(valueChanged(int)),
         SLOT(select_screens_random_number_slot(int))},
    };
    const int cells[][2] = {{0, 0}, {1, 0}, {1, 1}};
    for (int i = 0; i < 3; ++i) {
        zv_widget& field = build(selection_options[i], this);
        if (!selection_grid)
            continue;
        auto* cell = new QHBoxLayout;
        place(field, cell);
        selection_grid->addLayout(cell, cells[i][0], cells[i][1]);
    }

    zv_widget& screen_options = build(
        {"screen_options_group_box", &zv_edit::m_screen_options_group_box, zvw_group_box, nullptr, nullptr},
        this);
    QVBoxLayout* options_column = nullptr;
    if (screen_options.m_group_box) {
        grid->addWidget(screen_options.m_group_box, 0, 1, 1, 2);
        options_column = new QVBoxLayout(screen_options.m_group_box);
    }
    for (const s_option& option :
         {s_option{"forward_only", &zv_edit::m_forward_only, zvw_check_box, SIGNAL(stateChanged(int)),
                   SLOT(screen_options_forward_only_slot(int))},
          s_option{"random_screen_order", &zv_edit::m_random_screen_order, zvw_check_box,
                   SIGNAL(stateChanged(int)), SLOT(screen_options_random_order_slot(int))}}) {
        zv_widget& field = build(option, this);
        place(field, options_column);
    }
    zv_widget& cuid = build(
        {"cuid", &zv_edit::m_cuid, zvw_line_edit, SIGNAL(textEdited(QString)), SLOT(unique_id_slot(QString))},
        this);
    if (cuid.m_label)
        grid->addWidget(cuid.m_label, 1, 1);
    if (cuid.control())
        grid->addWidget(cuid.control(), 1, 2);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    tab_layout->addLayout(grid);
    tab_layout->addSpacing(8);

    // Feedback: its controls are children of the group box.
    zv_widget& feedback =
        build({"feedback_group_box", &zv_edit::m_feedback_group_box, zvw_group_box, nullptr, nullptr}, this);
    QHBoxLayout* feedback_row = nullptr;
    if (feedback.m_group_box) {
        tab_layout->addWidget(feedback.m_group_box);
        feedback_row = new QHBoxLayout(feedback.m_group_box);
    }
    QWidget* feedback_parent = feedback.m_group_box ? static_cast<QWidget*>(feedback.m_group_box) : this;
    for (const s_option& option :
         {s_option{"feedback_show_overall_score_button", &zv_edit::m_feedback_show_overall_score_button,
                   zvw_check_box, SIGNAL(stateChanged(int)),
                   SLOT(feedback_show_overall_score_button_slot(int))},
          s_option{"feedback_show_feedback_rules_button", &zv_edit::m_feedback_show_feedback_rules_button,
                   zvw_check_box, SIGNAL(stateChanged(int)),
                   SLOT(feedback_show_feedback_rules_button_slot(int))},
          s_option{"feedback_show_ticks_button", &zv_edit::m_feedback_show_ticks_button, zvw_check_box,
                   SIGNAL(stateChanged(int)), SLOT(feedback_show_ticks_button_slot(int))},
          s_option{"feedback_percent_or_score", &zv_edit::m_feedback_percent_or_score, zvw_combo_box,
                   SIGNAL(currentIndexChanged(int)), SLOT(control_show_percent_or_score_slot(int))}}) {
        zv_widget& field = build(option, feedback_parent);
        place(field, feedback_row);
    }
    tab_layout->addSpacing(8);

    // Time limit and try again: rows of spacing 10, each control with stretch 1.
    zv_widget& time_limit = build(
        {"time_limit_group_box", &zv_edit::m_time_limit_group_box, zvw_group_box, nullptr, nullptr}, this);
    QHBoxLayout* time_row = nullptr;
    if (time_limit.m_group_box) {
        tab_layout->addWidget(time_limit.m_group_box);
        time_row = new QHBoxLayout(time_limit.m_group_box);
        time_row->setSpacing(10);
        connect(time_limit.m_group_box, SIGNAL(clicked(bool)), this, SLOT(time_limit_slot(bool)));
    }
    for (const s_option& option :
         {s_option{"time_limit_number", &zv_edit::m_time_limit_number, zvw_spin_box,
                   SIGNAL(valueChanged(int)), SLOT(time_limit_number_slot(int))},
          s_option{"time_limit_countdown", &zv_edit::m_time_limit_countdown, zvw_check_box,
                   SIGNAL(stateChanged(int)), SLOT(time_limit_show_countdown_slot(int))},
          s_option{"time_limit_warning", &zv_edit::m_time_limit_warning, zvw_spin_box,
                   SIGNAL(valueChanged(int)), SLOT(time_limit_warning_slot(int))}}) {
        zv_widget& field = build(option, this);
        place(field, time_row, 1);
    }
    tab_layout->addSpacing(8);
    zv_widget& try_again = build(
        {"try_again_group_box", &zv_edit::m_try_again_group_box, zvw_group_box, nullptr, nullptr}, this);
    QHBoxLayout* try_row = nullptr;
    if (try_again.m_group_box) {
        tab_layout->addWidget(try_again.m_group_box);
        try_row = new QHBoxLayout(try_again.m_group_box);
        try_row->setSpacing(10);
    }
    for (const s_option& option :
         {s_option{"try_again_keep_result", &zv_edit::m_try_again_keep_result, zvw_check_box,
                   SIGNAL(stateChanged(int)), SLOT(try_again_keep_result_slot(int))},
          s_option{"try_again_wipe_answers", &zv_edit::m_try_again_wipe_answers, zvw_check_box,
                   SIGNAL(stateChanged(int)), SLOT(try_again_wipe_slot(int))},
          s_option{"try_again_extra_time", &zv_edit::m_try_again_extra_time, zvw_spin_box,
                   SIGNAL(valueChanged(int)), SLOT(try_again_extra_time_slot(int))}}) {
        zv_widget& field = build(option, this);
        place(field, try_row);
    }
    tab_layout->addSpacing(8);

    // Visual appearance: a row of captioned choices, then the custom results template.
    zv_widget& appearance = build({"visual_appearance_group_box", &zv_edit::m_visual_appearance_group_box,
                                   zvw_group_box, nullptr, nullptr},
                                  this);
    QVBoxLayout* appearance_column = nullptr;
    QHBoxLayout* appearance_row = new QHBoxLayout;
    if (appearance.m_group_box) {
        tab_layout->addWidget(appearance.m_group_box);
        appearance_column = new QVBoxLayout(appearance.m_group_box);
        appearance_column->addLayout(appearance_row);
    }
    for (const s_option& option :
         {s_option{"visual_style", &zv_edit::m_visual_style, zvw_combo_box, SIGNAL(currentIndexChanged(int)),
                   SLOT(visual_style_slot(int))},
          s_option{"screen_size", &zv_edit::m_screen_size, zvw_combo_box, SIGNAL(currentIndexChanged(int)),
                   SLOT(screen_size_slot(int))},
          s_option{"results_template", &zv_edit::m_results_template, zvw_combo_box,
                   SIGNAL(currentIndexChanged(int)), SLOT(results_template_slot(int))}}) {
        zv_widget& field = build(option, this);
        if (field.m_label) {
            field.m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            appearance_row->addWidget(field.m_label);
        }
        if (field.control())
            appearance_row->addWidget(field.control());
    }
    m_custom_results_template = new QPlainTextEdit(this);
    m_custom_results_template->setToolTip(
        m_texts.get_string(QStringLiteral("results_template_custom_tooltip")));
    if (appearance_column)
        appearance_column->addWidget(m_custom_results_template);
    else
        delete appearance_row;
    tab_layout->addSpacing(8);
    tab_layout->setSpacing(20);
    tab_layout->addStretch();
}
