// The frame page, style sheet and end page, and the control pages: button rows, script data, texts,
// the script preparation and the export texts with the pass-rule script.
#include "zv_build_template.h"
#include "zv_build_text.h"
#include "zv_main_app.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

using zv_build_text::array_literal;
using zv_build_text::bounded_int;
using zv_build_text::number;
using zv_build_text::script_number;
using zv_build_text::script_string;

namespace {

const QStringList control_templates = {
    QStringLiteral("control_page"),
    QStringLiteral("control_comms_data_form"),
    QStringLiteral("control_send_data_server"),
    QStringLiteral("control_send_data_non_server_substitute"),
    QStringLiteral("raise_issue_function"),
    QStringLiteral("raise_issue_option"),
    QStringLiteral("control_stay_alive_start"),
    QStringLiteral("control_stay_alive_routines"),
    QStringLiteral("control_back_button"),
    QStringLiteral("control_finish_button"),
    QStringLiteral("control_timer_display"),
    QStringLiteral("control_mark_button"),
    QStringLiteral("control_show_answer_button"),
    QStringLiteral("control_pause_button"),
    QStringLiteral("control_unfinished_menu"),
    QStringLiteral("control_confidence_menu"),
    QStringLiteral("control_forward_button"),
    QStringLiteral("control_slider"),
    QStringLiteral("control_slider_line"),
};

// Placeholders of the player's texts and their keys, in order.
const char* const control_texts[][2] = {
    {"__comms_prob__", "publish.comms_prob"},
    {"__prep_prob__", "publish.prep_prob"},
    {"__time_left__", "publish.time_left"},
    {"__limit_reached__", "publish.limit_reached"},
    {"__screen_label__", "publish.screen_label"},
    {"__no_answer_warning__", "publish.no_answer_warning"},
    {"__finished_question__", "publish.finished_question"},
    {"__check_answers_warning__", "publish.check_answers_warning"},
    {"__pause_warning__", "publish.pause_warning"},
    {"__no_answer__", "publish.no_answer"},
    {"__raise_issue__", "publish.raise_issue"},
    {"__not_started__", "publish.not_started"},
    {"__complete__", "publish.complete"},
    {"__y_finished__", "publish.y_finished"},
    {"__score_label__", "publish.score_label"},
    {"__result__", "publish.result"},
    {"__unrated__", "publish.unrated"},
    {"__not_confident__", "publish.not_confident"},
    {"__confidence__", "publish.confidence"},
    {"__very_confident__", "publish.very_confident"},
    {"__confidence_warning__", "publish.confidence_warning"},
    {"__raise_issue_text__", "publish.raise_issue_text"},
    {"__raise_issue_explanation__", "publish.raise_issue_explanation"},
    {"__not_sent__", "publish.not_sent"},
    {"__send_again__", "publish.send_again"},
    {"__open_elsewhere__", "publish.open_elsewhere"},
};

// Texts that go in after the export's: the marks of the pieces that may bring a placeholder in are
// counted in 64 bits.
const char* const later_texts[][2] = {
    {"__sending__", "publish.sending"},
    {"__refused__", "publish.refused"},
    {"__preview_held__", "publish.preview_held"},
    {"__answer_too_long__", "publish.answer_too_long"},
};

// The export's texts from the percent text to the minimum: their "__score_text__" is filled by the
// second one.
const int export_first_piece = 4;
const int export_last_piece = 8;

const char* const export_texts[][2] = {
    {"__out_of__", "ob_results_text.out_of"},
    {"__with__", "ob_results_text.with"},
    {"__as_min__", "ob_results_text.as_min"},
    {"__score_text__", "ob_results_text.score_text"},
    {"__percent_text__", "ob_results_text.percent_text"},
    {"__created_text__", "ob_results_text.created_text"},
    {"__ended_text__", "ob_results_text.ended_text"},
    {"__max_text__", "ob_results_text.maximum"},
    {"__min_text__", "ob_results_text.minimum"},
    {"__score_text__", "ob_results_text.score_text"},
    {"__finished__", "ob_results_text.finished"},
};

// A text between double quotes of a script, escaped like the single-quoted ones.
QString double_quoted_string(QString text)
{
    text.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    text.replace(QLatin1String("\""), QLatin1String("\\\""));
    text.replace(QLatin1String("\r"), QLatin1String("\\r"));
    text.replace(QLatin1String("\n"), QLatin1String("\\n"));
    text.replace(QLatin1String("</"), QLatin1String("<\\/"));
    return text;
}

// One row of the control bar being laid out from the right edge.
struct s_button_row
{
    QString html;
    int running_left = 0;
};

} // namespace

void zv_main_app::add_frame_pages()
{
    QString frame = template_text(QStringLiteral("frame_page"));
    // The replacements in their order, made in one fill of the page.
    QVector<QPair<QString, QString>> pairs{{QStringLiteral("__build_version__"), QStringLiteral("4.3.500")}};
    if (!e_pub::is_upload(m_publish_type)) {
        const bool exporting = m_publish_type == e_pub::export_files;
        const QString empty;
        // The title stands in the script as a string literal and in the markup as text.
        pairs += {{QStringLiteral("__title_literal__"), zv_build_text::quoted(title())},
                  {QStringLiteral("__title__"), title().toHtmlEscaped()},
                  {QStringLiteral("__user_display_name__"), empty},
                  {QStringLiteral("__exam_status__"), QStringLiteral("0")},
                  {QStringLiteral("__try_again_screen_number_list__"), QStringLiteral("[]")},
                  {QStringLiteral("__screen_scores__"), empty},
                  {QStringLiteral("__t_record__"), empty},
                  {QStringLiteral("__qalist__"), empty},
                  {QStringLiteral("__pre_screen_answers__"), empty},
                  {QStringLiteral("__screen_confidence__"), empty}};
        // The preview's server fills the screens and the name of its attempt.
        if (exporting) {
            pairs.append({QStringLiteral("__screen_number_list__"), empty});
            pairs.append({QStringLiteral("__attempt_id__"), empty});
        }
        pairs += {{QStringLiteral("__screen_times__"), empty},
                  {QStringLiteral("__screen_position__"), empty},
                  {QStringLiteral("__extratime__"), QStringLiteral("0")},
                  {QStringLiteral("__view_result__"), empty}};
    } else {
        // The station fills the attempt's markers of an uploaded frame page.
        pairs.append({QStringLiteral("__title_literal__"), QStringLiteral("\"__title__\"")});
    }
    pairs += {{QStringLiteral("__width__"), number(m_run.screen_width + 6)},
              {QStringLiteral("__height__"), number(m_run.screen_height + 6)},
              {QStringLiteral("__control_height__"), number(m_run.control_button_height + 2)}};
    zv_build_text::replace_in_order(frame, pairs);
    add_file(QStringLiteral("index.html"), frame.toUtf8());

    QString css = m_style_settings.get_string(QStringLiteral("css"));
    const int combo = css.indexOf(QLatin1String("QComboBox"));
    if (combo >= 0) {
        const int end = css.indexOf(QLatin1Char('}'), combo);
        if (end >= 0) {
            css.remove(combo, end - combo + 1);
        }
    }
    add_file(QStringLiteral("style.css"), css.toUtf8());

    QString end_page = m_run.results_template_text;
    end_page.replace(QLatin1String("__created__"), formatted_now());
    add_file(QStringLiteral("end_exam.html"), end_page.toUtf8());
}

void zv_main_app::fill_control_pages(const QHash<QString, QString>& templates, QString& control_html,
                                     QString& control_preview_html, bool with_preview,
                                     const QVector<QPair<QString, QString>>& export_values) const
{
    const auto block = [&templates](const char* name) { return templates.value(QLatin1String(name)); };
    const auto option = [this](const char* key, long long fallback = 0) {
        return m_content_record.get_int(QStringLiteral("options_and_buttons.") + QLatin1String(key),
                                        fallback);
    };
    const auto button_text = [this](const char* key) {
        return m_style_settings.get_string(QStringLiteral("control_button.") + QLatin1String(key));
    };
    const auto button_int = [this](const char* key) {
        return bounded_int(m_style_settings, QStringLiteral("control_button.") + QLatin1String(key), 0);
    };
    const int width = m_run.screen_width;
    const int kind = m_publish_type;

    control_html = block("control_page");
    control_html.replace(QLatin1String("__build_version__"), QLatin1String("4.3.500"));
    control_html.replace(QLatin1String("__ri_left__"), number(width - 230));
    control_html.replace(QLatin1String("__publish_id__"), m_publish_id);
    if (kind == e_pub::publish_new_version && option("show_unfinished_menu") == 1 &&
        option("raise_issue_option") == 1) {
        control_html.replace(QLatin1String("__raise_issue_function__"), block("raise_issue_function"));
        control_html.replace(QLatin1String("__ri_left__"), number(width - 230));
        control_html.replace(QLatin1String("__raise_issue_option__"), block("raise_issue_option"));
        control_html.replace(QLatin1String("__cancel__"), spec_text(QStringLiteral("publish.cancel")));
        control_html.replace(QLatin1String("__send__"), spec_text(QStringLiteral("publish.send")));
    }
    s_button_row row;
    QString send_routine = block("control_send_data_non_server_substitute");
    QString stay_start;
    QString stay_routines;
    if (e_pub::is_editor_preview(kind) || e_pub::is_upload(kind)) {
        row.html += block("control_comms_data_form");
        send_routine = block("control_send_data_server");
        if (e_pub::is_upload(kind)) {
            stay_start = block("control_stay_alive_start");
            stay_routines = block("control_stay_alive_routines");
        }
    }
    control_html.replace(QLatin1String("__send_data_routine__"), send_routine);
    control_html.replace(QLatin1String("__stay_alive_start__"), stay_start);
    control_html.replace(QLatin1String("__stay_alive_routines__"), stay_routines);
    control_html.replace(QLatin1String("__raise_issue_function__"), QString());
    control_html.replace(QLatin1String("__raise_issue_option__"), QString());

    // Each block of the bar filled on its own in one pass, its height and suffix last: no style value
    // is searched for a placeholder of a later block.
    const auto bar_block = [&](const char* name, QVector<QPair<QString, QString>> pairs) {
        // The bar keeps its height when the style names none, as the frame page does.
        pairs += {{QStringLiteral("__height__"), number(m_run.control_button_height)},
                  {QStringLiteral("__suffix__"), button_text("suffix")}};
        QString html = block(name);
        zv_build_text::replace_in_order(html, pairs);
        return html;
    };
    row.html +=
        bar_block("control_back_button", {{QStringLiteral("__width__"), button_text("back_button_width")},
                                          {QStringLiteral("__left__"), QStringLiteral("2")}});
    const int slider_left = button_int("back_button_width") + 3;

    control_preview_html = control_html;
    s_button_row preview = row;
    row.running_left = width;
    preview.running_left = width;

    const auto place = [&](s_button_row& target, const char* name, const char* style_placeholder,
                           const char* style_key, const char* width_key) {
        QVector<QPair<QString, QString>> pairs;
        if (style_placeholder) {
            pairs.append({QLatin1String(style_placeholder), button_text(style_key)});
        }
        target.running_left = target.running_left - 1 - button_int(width_key);
        pairs += {{QStringLiteral("__width__"), button_text(width_key)},
                  {QStringLiteral("__left__"), number(target.running_left)}};
        target.html += bar_block(name, pairs);
    };
    struct s_button
    {
        const char* name;
        bool on_page;
        bool on_preview;
        const char* style_placeholder;
        const char* style_key;
        const char* width_key;
        const char* quoted_name;
    };
    const bool timer = option("time_limit_show_countdown") == 1 && option("time_limit") == 1;
    const bool unfinished = option("show_unfinished_menu") == 1 && option("forward_only") == 0;
    const bool confidence = option("show_confidence_menu") > 0;
    const s_button buttons[] = {
        {"control_finish_button", option("finish_button") == 1, true, nullptr, nullptr, "finish_button_width",
         "'finish'"},
        {"control_timer_display", timer, timer, "__count_down_style__", "count_down_style",
         "count_down_width", nullptr},
        {"control_mark_button", option("mark_button") == 1, true, nullptr, nullptr, "mark_button_width",
         "'mark'"},
        {"control_show_answer_button", option("cheat_button") == 1, true, nullptr, nullptr,
         "showanswer_button_width", "'cheat'"},
        {"control_pause_button", option("pause_button") == 1, false, nullptr, nullptr, "pause_button_width",
         "'pause'"},
        {"control_unfinished_menu", unfinished, unfinished, "__uf_menu_style__", "uf_menu_style",
         "uf_menu_width", nullptr},
        {"control_confidence_menu", confidence, confidence, "__cfd_menu_style__", "uf_menu_style",
         "conf_menu_width", nullptr},
        {"control_forward_button", true, true, nullptr, nullptr, "forward_button_width", nullptr},
    };
    QStringList button_names;
    for (const s_button& button : buttons) {
        if (button.on_page) {
            place(row, button.name, button.style_placeholder, button.style_key, button.width_key);
            if (button.quoted_name) {
                button_names.append(QLatin1String(button.quoted_name));
            }
        }
        if (button.on_preview) {
            place(preview, button.name, button.style_placeholder, button.style_key, button.width_key);
        }
    }
    const int forward_left = row.running_left;
    const int preview_forward_left = preview.running_left;
    for (s_button_row* target : {&row, &preview}) {
        target->html +=
            bar_block("control_slider", {{QStringLiteral("__width__"), button_text("slider_width")},
                                         {QStringLiteral("__left__"), number(slider_left)}});
        target->html += bar_block("control_slider_line",
                                  {{QStringLiteral("__width__"), number(target->running_left - slider_left)},
                                   {QStringLiteral("__left__"), number(slider_left)}});
    }
    control_html.replace(QLatin1String("__control_button_html__"), row.html);
    control_preview_html.replace(QLatin1String("__control_button_html__"), preview.html);
    // The title, the advice and the script data go into the filled page in one pass at the end.
    QVector<QPair<QString, QString>> page_values;
    if (!e_pub::is_upload(kind)) {
        page_values.append({QStringLiteral("__title__"), title().toHtmlEscaped()});
    }

    // Script data.
    QString mode;
    QString advice;
    if (e_pub::is_editor_preview(kind)) {
        mode = QStringLiteral("2");
    } else if (m_content_record.get_string(QStringLiteral("candidate_access.view_result")) !=
               QLatin1String("yes")) {
        mode = QStringLiteral("0");
    } else if (m_content_record.get_string(QStringLiteral("candidate_access.allow_results_step_through")) !=
               QLatin1String("yes")) {
        mode = QStringLiteral("1");
    } else {
        mode = QStringLiteral("2");
    }
    if (mode == QLatin1String("2")) {
        advice = spec_text(QStringLiteral("ob_results_text.step_through_advice"));
    }
    page_values.append({QStringLiteral("__step_through_advice__"), script_string(advice)});

    const auto option_text = [this](const char* key) {
        return m_content_record.get_string(QStringLiteral("options_and_buttons.") + QLatin1String(key));
    };
    const bool time_limit = option("time_limit") == 1;
    QString warning = option_text("time_limit_warning");
    if (warning.isEmpty()) {
        warning = QStringLiteral("5");
    }
    const int slider_width = button_int("slider_width");
    const QString zero = QStringLiteral("0");
    const QString extra = number(zv_build_text::bounded(option("try_again_extra")) * 60LL);
    const QString survey =
        m_content_record.get_int(QStringLiteral("c_type")) == 2 ? QStringLiteral("1") : QStringLiteral("0");
    const QString random_order = option("random_order") == 1 ? QStringLiteral("[%1,%2]")
                                                                   .arg(m_run.display_first_screens.size())
                                                                   .arg(m_run.display_last_screens.size())
                                                             : QStringLiteral("[]");
    const QString offsets = calculate_score_offset_position();
    const auto options_for = [&](bool page) {
        return QStringList{page ? mode : zero,
                           page && time_limit ? script_number(option_text("time_limit_number")) : zero,
                           page && time_limit ? script_number(warning) : zero,
                           zero,
                           zero,
                           zero,
                           script_number(option_text("try_again_wipe")),
                           extra,
                           survey,
                           page ? random_order : QStringLiteral("[]"),
                           number(slider_left),
                           number(slider_width),
                           number((page ? forward_left : preview_forward_left) - 1 - slider_width),
                           number(m_run.prep_page_count),
                           page ? array_literal(button_names) : QStringLiteral("['finish','mark','cheat']"),
                           zv_build_text::quoted(title()),
                           zv_build_text::quoted(formatted_now()),
                           QStringLiteral("''"),
                           zero,
                           zero,
                           zero,
                           zero,
                           number(option("show_ticks", 1)),
                           number(option("show_feedback_rules", 1)),
                           number(option("show_overall_score", 1)),
                           number(option("show_percent_or_score", 2)),
                           zero,
                           zero,
                           offsets,
                           page ? number(option("forward_only")) : zero,
                           number(option("show_confidence_menu"))};
    };
    page_values.append({QStringLiteral("__g_options__"), array_literal(options_for(true))});
    const QVector<QPair<QString, QString>> preview_values{
        {QStringLiteral("__g_options__"), array_literal(options_for(false))}};

    QStringList marks = m_run.g_screen_marks_list;
    for (QString& entry : marks) {
        entry.replace(QLatin1Char('('), QLatin1Char('['));
        entry.replace(QLatin1Char(')'), QLatin1Char(']'));
        entry.remove(QLatin1String("zvdragdefault"));
    }
    const QVector<QPair<QString, QString>> arrays{
        {QStringLiteral("__g_pre_screen_types_list__"), array_literal(m_run.g_pre_screen_types_list)},
        {QStringLiteral("__g_pre_screen_elements_list__"), array_literal(m_run.g_pre_screen_elements_list)},
        {QStringLiteral("__g_pre_screen_user_answers__"), array_literal(m_run.g_pre_screen_user_answers)},
        {QStringLiteral("__g_element_types_list__"), array_literal(m_run.g_element_types_list)},
        {QStringLiteral("__g_screen_elements_list__"), array_literal(m_run.g_screen_elements_list)},
        {QStringLiteral("__g_screen_marks_list__"), array_literal(marks)},
        {QStringLiteral("__g_screen_max_min_list__"), array_literal(m_run.g_screen_max_min_list)},
        {QStringLiteral("__g_screen_feedback_criteria__"), array_literal(m_run.g_screen_feedback_criteria)},
        {QStringLiteral("__g_screen_max_selections__"), array_literal(m_run.g_screen_max_selections)},
        {QStringLiteral("__g_screen_initial_values__"), array_literal(m_run.g_screen_initial_values)},
        {QStringLiteral("__g_screen_user_answers__"), array_literal(m_run.g_screen_user_answers)},
        {QStringLiteral("__g_screen_confidence__"), array_literal(m_run.g_screen_confidence)},
        {QStringLiteral("__g_screen_correct_answers__"), array_literal(m_run.g_screen_correct_answers)},
        {QStringLiteral("__g_screen_number_list__"),
         array_literal(m_run.display_first_screens + m_run.normal_screens + m_run.display_last_screens)},
        {QStringLiteral("__g_screen_scores__"), array_literal(m_run.g_screen_scores)},
        {QStringLiteral("__g_screen_times__"), array_literal(m_run.g_screen_times)}};

    QVector<QPair<QString, QString>> texts;
    for (const auto& text : control_texts) {
        QString value = spec_text(QLatin1String(text[1]));
        if (qstrcmp(text[0], "__time_left__") == 0) {
            value.replace(QLatin1String("__mins__"), number(option("time_limit_warning", 5)));
        }
        texts.append({QLatin1String(text[0]), script_string(value)});
    }
    QVector<QPair<QString, QString>> late_texts;
    for (const auto& text : later_texts)
        late_texts.append({QLatin1String(text[0]), script_string(spec_text(QLatin1String(text[1])))});
    QVector<QPair<QString, QString>> page_texts;
    for (const char* key : {"cancel", "close", "send", "sent", "message_sent"}) {
        page_texts.append({QStringLiteral("__%1__").arg(QLatin1String(key)),
                           script_string(spec_text(QStringLiteral("publish.") + QLatin1String(key)))});
    }
    const QVector<QPair<QString, QString>> widths{
        {QStringLiteral("__score_width__"),
         number(bounded_int(m_style_settings, QStringLiteral("score.width"), 80) - 2)},
        {QStringLiteral("__overall_score_width__"),
         number(bounded_int(m_style_settings, QStringLiteral("score.overall_width"), 100) - 2)}};
    // The title, the options, the arrays, the texts (the page's own ones too), the widths and the
    // export's texts go in one after another, in one pass over each page: no typed title or answer is
    // searched for a later placeholder.
    const auto fill = [](QString& page, const QVector<QPair<QString, QString>>& pairs, quint64 text_pieces) {
        if (text_pieces != 0) {
            zv_build_text::replace_in_order(page, pairs, text_pieces);
            return;
        }
        QStringList keys;
        QVector<QStringView> values;
        for (const auto& pair : pairs) {
            keys.append(pair.first);
            values.append(pair.second);
        }
        QString filled;
        zv_build_template(page, keys).fill_into(filled, values.constData(), int(values.size()));
        page = std::move(filled);
    };
    // The export's texts between its two "__score_text__" may bring one in, which the second fills.
    const int export_start =
        int(page_values.size() + arrays.size() + texts.size() + page_texts.size() + widths.size());
    quint64 export_pieces = 0;
    for (int k = export_first_piece; k <= export_last_piece && k < export_values.size(); ++k) {
        Q_ASSERT(export_start + k < 64);
        export_pieces |= quint64(1) << (export_start + k);
    }
    fill(control_html, page_values + arrays + texts + page_texts + widths + export_values + late_texts,
         export_pieces);
    if (with_preview) {
        fill(control_preview_html, preview_values + arrays + texts + widths + late_texts, 0);
    } else {
        control_preview_html = QString();
    }
}

void zv_main_app::add_control_pages()
{
    QHash<QString, QString> raw;
    for (const QString& name : control_templates) {
        raw.insert(name, template_text(name));
    }
    QString control_html;
    QString control_preview_html;
    if (m_publish_type != e_pub::export_files) {
        // The raw page alone (its preview is not published), enciphered; the cipher text is ASCII:
        // enciphered from the bytes, it needs no text copy on the way.
        fill_control_pages(raw, control_html, control_preview_html, false, {});
        add_file(QStringLiteral("control_data.zvc"), m_encrypt.encrypt_array(control_html.toUtf8()));
        // The pages are made again below from the prepared templates: the raw one is not held meanwhile.
        control_html = QString();
    }

    // The templates are prepared before the data go in, so that no answer, title or text is renamed,
    // replaced or cut at a "//".
    const QStringList replacements =
        zv_build_text::list_entries(template_text(QStringLiteral("control_replacement_list")));
    const QStringList declarations =
        zv_build_text::list_entries(template_text(QStringLiteral("control_vars_to_remove")));
    const QStringList names =
        zv_build_text::list_entries(template_text(QStringLiteral("variable_scramble_list")));
    const QStringList new_names = zv_build_text::scrambled_names(names.size());
    QHash<QString, QString> prepared;
    for (const QString& name : control_templates) {
        QString text = raw.value(name);
        zv_build_text::apply_replacements(text, replacements);
        zv_build_text::remove_declarations(text, declarations);
        zv_build_text::rename(text, names, new_names);
        prepared.insert(name, zv_build_text::strip_comments(text));
    }
    const bool exporting = m_publish_type == e_pub::export_files;
    fill_control_pages(prepared, control_html, control_preview_html, !exporting,
                       exporting ? export_texts_of_page() : QVector<QPair<QString, QString>>());
    add_file(QStringLiteral("control.html"), control_html.toUtf8());
    if (m_publish_type != e_pub::export_files) {
        add_file(QStringLiteral("control_preview.html"), control_preview_html.toUtf8());
    }
}

QVector<QPair<QString, QString>> zv_main_app::export_texts_of_page() const
{
    QVector<QPair<QString, QString>> pairs;
    for (const auto& text : export_texts) {
        pairs.append({QLatin1String(text[0]), script_string(spec_text(QLatin1String(text[1])))});
    }
    pairs.append({QStringLiteral("__created__"), script_string(formatted_now())});
    const QStringList months =
        m_specification.get_clean_list(QStringLiteral("ob_results_text.months"), QStringLiteral(","));
    for (int k = 0; k < months.size(); ++k) {
        pairs.append({QStringLiteral("__month%1__").arg(k), script_string(months.at(k))});
    }
    const QStringList days =
        m_specification.get_clean_list(QStringLiteral("ob_results_text.days"), QStringLiteral(","));
    for (int k = 0; k < days.size(); ++k) {
        pairs.append({QStringLiteral("__day%1__").arg(k), script_string(days.at(k))});
    }
    pairs.append({QStringLiteral("__js_rules__"), pass_rule_script()});
    return pairs;
}

// A browser gives each page opened from the disk an origin of its own, so that no frame could reach
// another. The exported start page holds its frames' pages as "srcdoc", which share its origin, and
// loads "zv_pages.js", which holds every other page for the control page to show the same way. The
// page files stay beside them.
void zv_main_app::add_export_pages()
{
    const int start = built_file_names.indexOf(QStringLiteral("index.html"));
    if (start < 0) {
        return;
    }
    QHash<QString, QString> pages;
    for (int i = 0; i < built_file_names.size(); ++i) {
        const QString& name = built_file_names.at(i);
        if (i != start && name.endsWith(QLatin1String(".html")) && !name.contains(QLatin1Char('/'))) {
            pages.insert(name, QString::fromUtf8(built_file_data.at(i)));
        }
    }
    QString frame = QString::fromUtf8(built_file_data.at(start));
    QSet<QString> inline_pages;
    const QString source = QStringLiteral(" src=\"");
    for (int at = frame.indexOf(QLatin1String("<iframe")); at >= 0;
         at = frame.indexOf(QLatin1String("<iframe"), at + 1)) {
        const int end = frame.indexOf(QLatin1Char('>'), at);
        const int attribute = frame.indexOf(source, at);
        const int value = attribute + source.size();
        const int close = frame.indexOf(QLatin1Char('"'), value);
        if (end < 0 || attribute < 0 || close < 0 || close > end) {
            continue;
        }
        const QString name = frame.mid(value, close - value);
        if (!pages.contains(name)) {
            continue;
        }
        frame.replace(attribute, close + 1 - attribute,
                      QStringLiteral(" srcdoc=\"") + pages.value(name).toHtmlEscaped() + QLatin1Char('"'));
        inline_pages.insert(name);
    }
    QString script = QStringLiteral("var zv_pages = {\n");
    for (const QString& name : qAsConst(built_file_names)) {
        if (pages.contains(name) && !inline_pages.contains(name)) {
            script += zv_build_text::quoted(name) + QStringLiteral(": ") +
                      zv_build_text::quoted(pages.value(name)) + QStringLiteral(",\n");
        }
    }
    script += QStringLiteral("};\n");
    const QString loader = QStringLiteral("<script src=\"zv_pages.js\"></script>");
    const int head_end = frame.indexOf(QLatin1String("</head>"));
    frame.insert(qMax(head_end, 0), loader);
    built_file_data[start] = frame.toUtf8();
    add_file(QStringLiteral("zv_pages.js"), script.toUtf8());
}

// The result the marking engine gives: the first level's description unless a rule holds; each rule
// that holds, in list order, sets its level. A category rule compares the category's own screens; a
// category the attempt cannot have holds never. Descriptions are shown as typed.
QString zv_main_app::pass_rule_script() const
{
    const zv_string rules(m_content_record.get_string(QStringLiteral("pass_rules")));
    const zv_string categories(m_content_record.get_string(QStringLiteral("zvcats")));
    const auto description = [this](long long level) {
        return QLatin1Char('"') +
               double_quoted_string(zv_string::typed_text(
                   m_content_record.get_string(QStringLiteral("pass_category.level_") + number(level) +
                                               QStringLiteral(".result_description")))) +
               QLatin1Char('"');
    };
    QString script = QLatin1String("rd = ") + description(1) + QLatin1String(";\r\n\t\t");
    for (const QString& name : rules.get_clean_list(QStringLiteral("rule_list"), QStringLiteral(","))) {
        const zv_string rule(rules.get_string(name));
        if (rule.is_empty()) {
            break;
        }
        const long long level = rule.get_int(QStringLiteral("level"), 0);
        if (level <= 0) {
            continue;
        }
        const QString cat = rule.get_string(QStringLiteral("cat"));
        QString screens = QStringLiteral("null");
        if (cat != QLatin1String("0")) {
            const zv_string category(categories.get_string(cat));
            QStringList numbers;
            for (const QString& entry :
                 category.get_clean_list(QStringLiteral("s_list"), QStringLiteral(","))) {
                bool ok = false;
                const int page = m_screen_numbers.value(entry).toInt(&ok);
                if (ok) {
                    numbers.append(number(page));
                }
            }
            const bool known = !category.is_empty() && category.get_int(QStringLiteral("cat_type")) != 2;
            screens = known ? QLatin1Char('[') + numbers.join(QLatin1Char(',')) + QLatin1Char(']')
                            : QStringLiteral("false");
        }
        const bool by_percent = rule.get_int(QStringLiteral("rule_type"), 0) == 0;
        constexpr long long limit = 1000000000000LL;
        script += QLatin1String("if (zv_rule_holds(") + screens +
                  QLatin1String(by_percent ? ", 1, " : ", 0, ") +
                  number(rule.get_int(QStringLiteral("comp"), -1)) + QLatin1String(", ") +
                  number(qBound(-limit, rule.get_int(QStringLiteral("num"), 0), limit) * 100) +
                  QLatin1String(")) rd = ") + description(level) + QLatin1String(";\r\n\t\t");
    }
    return script;
}
