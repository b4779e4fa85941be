// The options of the version on display: the settings and advanced tabs filled from a content record,
// their enabled and frozen states, and the option slots, each of which sends one tag of the content
// record through the content page's queue.
#include "zv_edit.h"

#include "zv_screen_tree.h"
#include "zv_tree_item.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// A tag read as a decimal number; the default for a missing tag or one that is not a number.
long long number(const zv_string& record, const QString& key, long long missing = 0)
{
    return record.get_int(key, missing);
}

// A choice the record does not name reads as 0, as publishing reads it: the combo shows that item.
void set_choice(zv_widget& field, const QString& value)
{
    field.set(QString(), value.isEmpty() ? QStringLiteral("0") : value);
}

QString flag(int state)
{
    return state == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
}

QString option(const char* key)
{
    return QStringLiteral("options_and_buttons.") + QString::fromLatin1(key);
}

} // namespace

zv_string zv_edit::working_record() const
{
    if (m_effective_record)
        return m_effective_record();
    zv_string record = m_content_record;
    for (const auto& sent : m_sent_since_fill)
        record.set(sent.first, sent.second);
    return record;
}

bool zv_edit::options_quiet() const
{
    // A previous version, or content the user may not edit, sends nothing whatever its controls do.
    return m_updating || m_version_read_only;
}

void zv_edit::send_content_change(const QString& tag, const QString& value)
{
    m_sent_since_fill.append({tag, value});
    emit add_change_to_content_record_queue(m_content_id, tag, value);
}

void zv_edit::display_version_settings()
{
    display_version_settings(working_record().m_text);
}

void zv_edit::set_dependent_options(const zv_string& record)
{
    if (number(record, option("forward_only")) == 1) {
        m_control_unfinished_menu.disable(true);
        m_control_unfinished_menu.set(QString(), QStringLiteral("0"));
        m_control_raise_issue_option.disable(true);
        m_control_raise_issue_option.set(QString(), QStringLiteral("0"));
        return;
    }
    m_control_unfinished_menu.disable(false);
    m_control_unfinished_menu.set(QString(), record.get_string(option("show_unfinished_menu")));
    if (number(record, option("show_unfinished_menu")) == 1) {
        m_control_raise_issue_option.disable(false);
        m_control_raise_issue_option.set(QString(), record.get_string(option("raise_issue_option")));
    } else {
        m_control_raise_issue_option.disable(true);
        m_control_raise_issue_option.set(QString(), QStringLiteral("0"));
    }
}

void zv_edit::display_version_settings(QString record_text)
{
    fill_version_settings(record_text);
    deselect_all_screens();
}

void zv_edit::refill_version_settings()
{
    if (m_current_version == -1)
        fill_version_settings(working_record().m_text);
}

void zv_edit::fill_version_settings(const QString& record_text)
{
    const bool was_updating = m_updating;
    m_updating = true;
    remove_all_cell_widgets();
    m_sent_since_fill.clear();
    const zv_string record(record_text);
    if (m_read_only || m_content_read_only)
        m_version_read_only = true;

    display_categories(record, true);
    display_pass_rules(record.m_text, true);

    m_control_mark_button.set(QString(), record.get_string(option("mark_button")));
    m_control_cheat_button.set(QString(), record.get_string(option("cheat_button")));
    m_control_pause_button.set(QString(), record.get_string(option("pause_button")));
    m_control_finish_button.set(QString(), record.get_string(option("finish_button")));
    set_dependent_options(record);
    set_choice(m_control_confidence_menu, record.get_string(option("show_confidence_menu")));

    m_show_feedback_rules = number(record, option("show_feedback_rules"), 1) != 0;
    m_show_overall_score = number(record, option("show_overall_score"), 1) != 0;
    m_show_ticks = number(record, option("show_ticks"), 1) != 0;
    m_show_percent_or_score = int(number(record, option("show_percent_or_score"), 2));
    m_feedback_show_feedback_rules_button.set(QString(), m_show_feedback_rules ? "1" : "0");
    m_feedback_show_overall_score_button.set(QString(), m_show_overall_score ? "1" : "0");
    m_feedback_show_ticks_button.set(QString(), m_show_ticks ? "1" : "0");
    m_feedback_percent_or_score.set(QString(), QString::number(m_show_percent_or_score));

    m_time_limit_group_box.set(QString(), record.get_string(option("time_limit")));
    m_time_limit_number.set(QString(), record.get_string(option("time_limit_number")));
    m_time_limit_countdown.set(QString(), record.get_string(option("time_limit_show_countdown")));
    const QString warning = record.get_string(option("time_limit_warning"));
    m_time_limit_warning.set(QString(), warning.isEmpty() ? QStringLiteral("5") : warning);

    m_try_again_keep_result.set(QString(), record.get_string(option("try_again_keep_result")));
    m_try_again_wipe_answers.set(QString(), record.get_string(option("try_again_wipe")));
    m_try_again_extra_time.set(QString(), record.get_string(option("try_again_extra")));

    m_random_select_number.disable(m_version_read_only);
    const long long selection = number(record, QStringLiteral("screen_selection_type"));
    if (selection == 1) {
        m_randomly_select_screens.set(QString(), QStringLiteral("1"));
        m_random_select_number.set(QString(), record.get_string(QStringLiteral("random_select_number")));
    } else {
        m_show_all_screens.set(QString(), QStringLiteral("1"));
        m_random_select_number.disable(true);
        m_random_select_number.set(QString(), QStringLiteral("0"));
    }
    m_forward_only.set(QString(), record.get_string(option("forward_only")));
    m_random_screen_order.set(QString(), record.get_string(option("random_order")));
    m_cuid.set(QString(), zv_string::typed_text(record.get_string(QStringLiteral("cuid"))));
    m_cuid.disable(m_version_read_only);

    const QString style = record.get_string(option("visual_style"));
    m_visual_style.set(QString(), style);
    load_style(style);
    set_choice(m_screen_size, record.get_string(option("screen_size")));
    // Fixed on the personal database, once a version is published, and for all but super users.
    const QString size_reason = !m_station_connection
                                    ? m_texts.get_string(QStringLiteral("personal_database_field_tooltip"))
                                : !m_content_record.get_string(QStringLiteral("version0")).isEmpty()
                                    ? m_texts.get_string(QStringLiteral("screen_size_published_tooltip"))
                                : m_user_type != user_super_user
                                    ? m_texts.get_string(QStringLiteral("screen_size_super_user_tooltip"))
                                    : QString();
    m_screen_size.disable(!size_reason.isEmpty(), size_reason);
    set_choice(m_results_template, record.get_string(option("results_template")));
    if (m_custom_results_template) {
        m_custom_results_template->setVisible(number(record, option("results_template")) == 0);
        const QString custom = record.get_string(option("custom_results_template"));
        if (m_custom_results_template->toPlainText() != custom)
            m_custom_results_template->setPlainText(custom);
    }
    m_visual_appearance_group_box.hide(m_user_type < user_database_manager);

    const bool frozen = m_version_read_only ||
                        m_content_record.get_string(QStringLiteral("options_and_buttons_borrow")).size() >= 4;
    for (zv_widget* box : {&m_controls_group_box, &m_feedback_group_box, &m_visual_appearance_group_box})
        box->disable(frozen);
    for (zv_widget* box : {&m_screen_options_group_box, &m_time_limit_group_box, &m_try_again_group_box})
        box->disable(frozen || !m_station_connection);
    m_screen_selection_group_box.disable(m_version_read_only || !m_station_connection);
    if (selection == 2) {
        m_forward_only.disable(true);
        m_random_screen_order.disable(true);
    }
    // The controls that only act on a station stay as the live-controls step left them.
    if (!m_station_connection)
        for (zv_widget* field : {&m_results_template, &m_control_confidence_menu, &m_control_pause_button})
            field->disable(true);
    // The lock is kept by the slots themselves, so that a save is never refused for it.
    m_updating = was_updating;
}

int zv_edit::get_tree_selection_type()
{
    if (!m_tree)
        return 0;
    int result = 0;
    for (QTreeWidgetItem* selected : m_tree->selectedItems()) {
        auto* row = dynamic_cast<zv_tree_item*>(selected);
        if (!row)
            continue;
        if (row->m_kind == tree_previous_version_local || row->m_kind == tree_previous_version_screen)
            return row->m_kind;
        if (row->m_kind == tree_next_version)
            result = 1;
        else if (row->m_kind == tree_next_version_screen && result != 1)
            result = 2;
    }
    return result;
}

// ---- The option slots, in the order the editor declares them ----

void zv_edit::control_mark_button_slot(int state)
{
    if (!options_quiet())
        send_content_change(option("mark_button"), flag(state));
}

void zv_edit::control_cheat_button_slot(int state)
{
    if (!options_quiet())
        send_content_change(option("cheat_button"), flag(state));
}

void zv_edit::control_pause_button_slot(int state)
{
    if (!options_quiet())
        send_content_change(option("pause_button"), flag(state));
}

void zv_edit::control_finish_button_slot(int state)
{
    if (!options_quiet())
        send_content_change(option("finish_button"), flag(state));
}

void zv_edit::control_confidence_menu_slot(int index)
{
    if (!options_quiet())
        send_content_change(option("show_confidence_menu"), QString::number(index));
}

void zv_edit::feedback_show_ticks_button_slot(int state)
{
    if (options_quiet())
        return;
    send_content_change(option("show_ticks"), flag(state));
    m_show_ticks = state == Qt::Checked;
}

void zv_edit::feedback_show_overall_score_button_slot(int state)
{
    if (options_quiet())
        return;
    send_content_change(option("show_overall_score"), flag(state));
    m_show_overall_score = state == Qt::Checked;
}

void zv_edit::feedback_show_feedback_rules_button_slot(int state)
{
    if (options_quiet())
        return;
    send_content_change(option("show_feedback_rules"), flag(state));
    m_show_feedback_rules = state == Qt::Checked;
}

void zv_edit::control_show_percent_or_score_slot(int index)
{
    if (options_quiet())
        return;
    send_content_change(option("show_percent_or_score"), QString::number(index));
    m_show_percent_or_score = index;
}

void zv_edit::control_show_unfinised_menu_slot(int state)
{
    if (!options_quiet())
        send_content_change(option("show_unfinished_menu"), flag(state));
}

void zv_edit::control_show_raise_issue_option_slot(int state)
{
    if (!options_quiet())
        send_content_change(option("raise_issue_option"), flag(state));
}

void zv_edit::time_limit_slot(bool checked)
{
    if (!options_quiet())
        send_content_change(option("time_limit"), checked ? QStringLiteral("1") : QStringLiteral("0"));
}

void zv_edit::time_limit_number_slot(int value)
{
    if (!options_quiet())
        send_content_change(option("time_limit_number"), QString::number(value));
}

void zv_edit::time_limit_show_countdown_slot(int state)
{
    if (!options_quiet())
        send_content_change(option("time_limit_show_countdown"), flag(state));
}

void zv_edit::time_limit_warning_slot(int value)
{
    if (!options_quiet())
        send_content_change(option("time_limit_warning"), QString::number(value));
}

void zv_edit::try_again_keep_result_slot(int state)
{
    if (!options_quiet())
        send_content_change(option("try_again_keep_result"), flag(state));
}

void zv_edit::try_again_wipe_slot(int state)
{
    if (!options_quiet())
        send_content_change(option("try_again_wipe"), flag(state));
}

void zv_edit::try_again_extra_time_slot(int value)
{
    if (!options_quiet())
        send_content_change(option("try_again_extra"), QString::number(value));
}

void zv_edit::select_screens_show_all_slot(bool toggled)
{
    if (options_quiet() || !toggled)
        return;
    send_content_change(QStringLiteral("screen_selection_type"), QStringLiteral("0"));
    m_random_select_number.disable(true);
    m_forward_only.disable(false);
    m_random_screen_order.disable(false);
}

void zv_edit::select_screens_random_slot(bool toggled)
{
    if (options_quiet() || !toggled)
        return;
    send_content_change(QStringLiteral("screen_selection_type"), QStringLiteral("1"));
    m_random_select_number.disable(false);
    m_forward_only.disable(false);
    m_random_screen_order.disable(false);
}

void zv_edit::select_screens_random_number_slot(int value)
{
    if (!options_quiet())
        send_content_change(QStringLiteral("random_select_number"), QString::number(value));
}

void zv_edit::screen_options_forward_only_slot(int state)
{
    if (!options_quiet())
        send_content_change(option("forward_only"), flag(state));
}

void zv_edit::screen_options_random_order_slot(int state)
{
    if (!options_quiet())
        send_content_change(option("random_order"), flag(state));
}

void zv_edit::unique_id_slot(QString changed)
{
    if (options_quiet())
        return;
    QString cuid = changed.toLower().simplified();
    cuid.remove(QLatin1Char(' '));
    send_content_change(QStringLiteral("cuid"), zv_string::stored_text(cuid));
}

void zv_edit::visual_style_slot(int index)
{
    if (options_quiet() || !m_visual_style.m_combo_box)
        return;
    const QVariant data = m_visual_style.m_combo_box->itemData(index);
    if (data.isValid())
        send_content_change(option("visual_style"), data.toString());
}

void zv_edit::screen_size_slot(int index)
{
    if (options_quiet() || !m_screen_size.m_combo_box)
        return;
    const QVariant data = m_screen_size.m_combo_box->itemData(index);
    if (data.isValid())
        send_content_change(option("screen_size"), data.toString());
}

void zv_edit::results_template_slot(int index)
{
    if (options_quiet() || !m_results_template.m_combo_box)
        return;
    const QVariant data = m_results_template.m_combo_box->itemData(index);
    if (data.isValid())
        send_content_change(option("results_template"), data.toString());
}

void zv_edit::custom_results_template_slot()
{
    if (options_quiet() || !m_custom_results_template)
        return;
    send_content_change(option("custom_results_template"), m_custom_results_template->toPlainText());
}
