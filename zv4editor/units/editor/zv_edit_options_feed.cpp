// The station's change feed for the content on display: a changed tag of its record reaches the
// option controls, the rules and categories tables, the tree's versions and screens, with the
// editor's own slots kept quiet meanwhile.
#include "zv_edit.h"

#include "zv_screen_tree.h"
#include "zv_tree_item.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Sets the editor's filling flag for its life and gives back the earlier value, not false.
class quiet_editor
{
public:
    explicit quiet_editor(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~quiet_editor() { m_flag = m_was; }
    quiet_editor(const quiet_editor&) = delete;
    quiet_editor& operator=(const quiet_editor&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

} // namespace

bool zv_edit::apply_content_feed(const QString& tag, const QString& record_text)
{
    const zv_string record(record_text);
    const QString value = record.get_string(tag);
    const int selection = get_tree_selection_type();
    const bool next_shown = selection == 1 || selection == 2;
    const QString options = QStringLiteral("options_and_buttons.");

    if (tag.startsWith(options)) {
        if (!next_shown)
            return true;
        const quiet_editor quiet(m_updating);
        const QString key = tag.mid(options.size());
        const QHash<QString, zv_widget*> plain = {
            {QStringLiteral("mark_button"), &m_control_mark_button},
            {QStringLiteral("cheat_button"), &m_control_cheat_button},
            {QStringLiteral("pause_button"), &m_control_pause_button},
            {QStringLiteral("finish_button"), &m_control_finish_button},
            {QStringLiteral("time_limit"), &m_time_limit_group_box},
            {QStringLiteral("time_limit_number"), &m_time_limit_number},
            {QStringLiteral("time_limit_show_countdown"), &m_time_limit_countdown},
            {QStringLiteral("try_again_keep_result"), &m_try_again_keep_result},
            {QStringLiteral("try_again_wipe"), &m_try_again_wipe_answers},
            {QStringLiteral("try_again_extra"), &m_try_again_extra_time},
            {QStringLiteral("random_order"), &m_random_screen_order},
            {QStringLiteral("show_feedback_rules"), &m_feedback_show_feedback_rules_button},
            {QStringLiteral("show_overall_score"), &m_feedback_show_overall_score_button},
            {QStringLiteral("show_ticks"), &m_feedback_show_ticks_button},
            {QStringLiteral("show_percent_or_score"), &m_feedback_percent_or_score},
            {QStringLiteral("forward_only"), &m_forward_only},
            {QStringLiteral("show_unfinished_menu"), &m_control_unfinished_menu},
            {QStringLiteral("visual_style"), &m_visual_style},
            {QStringLiteral("screen_size"), &m_screen_size},
            {QStringLiteral("results_template"), &m_results_template},
        };
        if (zv_widget* field = plain.value(key))
            field->set(QString(), value);
        const auto shown_flag = [&record, &tag] { return record.get_int(tag, 1) != 0; };
        if (key == QLatin1String("show_feedback_rules")) {
            m_show_feedback_rules = shown_flag();
        } else if (key == QLatin1String("show_overall_score")) {
            m_show_overall_score = shown_flag();
        } else if (key == QLatin1String("show_ticks")) {
            m_show_ticks = shown_flag();
        } else if (key == QLatin1String("show_percent_or_score")) {
            m_show_percent_or_score = int(record.get_int(tag, 2));
        } else if (key == QLatin1String("forward_only")) {
            set_dependent_options(record);
        } else if (key == QLatin1String("show_unfinished_menu")) {
            const bool menu = record.get_int(tag) == 1;
            m_control_raise_issue_option.disable(!menu);
            m_control_raise_issue_option.set(
                QString(), menu ? record.get_string(options + QStringLiteral("raise_issue_option"))
                                : QStringLiteral("0"));
        } else if (key == QLatin1String("visual_style")) {
            load_style(value);
        } else if (key == QLatin1String("screen_size")) {
            apply_screen_size();
        } else if (key == QLatin1String("results_template")) {
            if (m_custom_results_template)
                m_custom_results_template->setVisible(record.get_int(tag) == 0);
        } else if (key == QLatin1String("custom_results_template")) {
            if (m_custom_results_template)
                m_custom_results_template->setPlainText(value);
        }
        return true;
    }
    if (tag == QLatin1String("screen_selection_type")) {
        if (selection != 1)
            return true;
        const quiet_editor quiet(m_updating);
        if (record.get_int(tag) == 1) {
            m_randomly_select_screens.set(QString(), QStringLiteral("1"));
            m_random_select_number.set(QString(), record.get_string(QStringLiteral("random_select_number")));
            // As the full display has it: the number may be edited unless the version is locked.
            m_random_select_number.disable(m_version_read_only);
        } else {
            m_show_all_screens.set(QString(), QStringLiteral("1"));
            m_random_select_number.disable(true);
            m_random_select_number.set(QString(), QStringLiteral("0"));
        }
        return true;
    }
    if (tag == QLatin1String("random_select_number")) {
        if (selection == 1) {
            const quiet_editor quiet(m_updating);
            m_random_select_number.set(QString(), value);
        }
        return true;
    }
    if (tag.startsWith(QLatin1String("zvcats"))) {
        // Tables of a previous version on display are that version's: the next version's refill waits.
        if (!next_shown)
            return true;
        {
            const quiet_editor quiet(m_updating);
            if (!tag.contains(QLatin1String(".s_list")))
                display_categories(working_record(), false);
            update_category_selections();
        }
        display_pass_rules(working_record().m_text, false);
        return true;
    }
    if (tag.startsWith(QLatin1String("version"))) {
        if (value.contains(QLatin1String("version_instigator"))) {
            // Text being typed joins the queue before the screens are made again.
            end_text_editing();
            const quiet_editor quiet(m_updating);
            clear(false);
            display_versions_and_questions(record_text);
        }
        return true;
    }
    if (tag.startsWith(QLatin1String("pass_rules"))) {
        if (next_shown) {
            const quiet_editor quiet(m_updating);
            display_pass_rules(working_record().m_text, false);
        }
        return true;
    }
    if (tag == QLatin1String("current_version")) {
        m_current_version_number = int(record.get_int(tag, 0));
        if (!m_tree)
            return true;
        const quiet_editor quiet(m_updating);
        for (int i = 1; i < m_tree->topLevelItemCount(); ++i)
            if (auto* row = dynamic_cast<zv_tree_item*>(m_tree->topLevelItem(i)))
                row->setData(0, Qt::CheckStateRole,
                             row->m_number == m_current_version_number ? Qt::Checked : Qt::Unchecked);
        return true;
    }
    if (tag == QLatin1String("cuid")) {
        if (m_cuid.m_line_edit)
            m_cuid.m_line_edit->setText(zv_string::typed_text(value));
        const s_screen_list* next = version_entry(-1);
        if (!next)
            return true;
        for (const QPointer<zv_screen>& screen : next->screens)
            if (screen)
                screen->update_screen_id(value + QLatin1Char(' ') +
                                         screen->m_working_data.get_string(QStringLiteral("screen_id")));
        auto* top = m_tree ? m_tree->topLevelItem(0) : nullptr;
        if (selection != 1 || !top)
            return true;
        const quiet_editor quiet(m_updating);
        m_cuid.set(QString(), zv_string::typed_text(value));
        for (int i = 0; i < top->childCount(); ++i) {
            auto* row = dynamic_cast<zv_tree_item*>(top->child(i));
            if (!row)
                continue;
            for (const QPointer<zv_screen>& screen : next->screens)
                if (screen && screen->m_zvid == row->m_id) {
                    row->setData(0, Qt::DisplayRole,
                                 screen->m_working_data.get_string(QStringLiteral("screen_id")));
                    break;
                }
        }
        return true;
    }
    // Another client's new screen order, or a deleted screen, reaches the tree.
    if (tag == QLatin1String("screen_list")) {
        update_screen_order();
        return true;
    }
    return false;
}
