// The frame of the build run, its template set and results template, and the style resources.
#include "zv_build_text.h"
#include "zv_main_app.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

const int max_templates = 400;
const int max_styles = 50;
const QString empty_set_info = QStringLiteral("Empty build specification.");

// Placeholders of the results template and the texts that fill them, in order.
const char* const results_placeholders[][2] = {
    {"__out_of__", "ob_results_text.out_of"},
    {"__with__", "ob_results_text.with"},
    {"__as_min__", "ob_results_text.as_min"},
    {"__score_text__", "ob_results_text.score_text"},
    {"__screen_time_text__", "ob_results_text.screen_time_text"},
    {"__percent_text__", "ob_results_text.percent_text"},
    {"__created_text__", "ob_results_text.created_text"},
    {"__started_text__", "ob_results_text.started_text"},
    {"__ended_text__", "ob_results_text.ended_text"},
    {"__version_text__", "ob_results_text.version_text"},
    {"__category_text__", "ob_results_text.category_text"},
    {"__max_text__", "ob_results_text.maximum"},
    {"__min_text__", "ob_results_text.minimum"},
    {"__finished__", "ob_results_text.finished"},
};

const int screen_side_min = 100;
const int screen_side_max = 4000;

int parse_or(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : fallback;
}

} // namespace

void zv_main_app::build()
{
    if (m_build_started) {
        m_database_settings.log_event(
            sev_warning, QStringLiteral("Build called within the build process for a second time."),
            event_editor);
        return;
    }
    m_build_started = true;
    m_watchdog->stop();
    display_build_position("7", "build_msg_0");
    if (m_stopping) {
        return;
    }
    if (!load_template_set()) {
        send_failure(empty_set_info);
        return;
    }
    display_build_position("8", "build_msg_0");
    if (m_stopping) {
        return;
    }
    prepare_run();
    add_style_resources();
    if (m_stopping || !build_screens()) {
        return;
    }
    // The screens' records go out again only in a pack; otherwise they are let go before the output.
    if (!e_pub::is_upload(m_publish_type)) {
        m_all_files = QStringList();
#ifdef __GLIBC__
        // What the message and the records held goes back to the system before the output is made.
        malloc_trim(0);
#endif
    }
    add_frame_pages();
    add_control_pages();
    if (m_publish_type == e_pub::export_files) {
        add_export_pages();
    }
    add_screens_info();
    send_output();
}

bool zv_main_app::load_template_set()
{
    m_template_set.load_file(QStringLiteral("../Resources/build.zvc"));
    m_template_set = zv_string(m_encrypt.decrypt_to_string(m_template_set.m_text.toUtf8()));
    if (m_template_set.is_empty()) {
        return false;
    }
    long long position = 0;
    for (int i = 0; i < max_templates; ++i) {
        const QString name = m_template_set.get_from_list(position, QStringLiteral("zvname"));
        if (name.isEmpty()) {
            break;
        }
        template_table.insert(name, m_template_set.get_from_list(position, QStringLiteral("zvresource")));
    }
    // A set that deciphers to text without a single template is as good as none.
    return !template_table.isEmpty();
}

void zv_main_app::prepare_run()
{
    int number = int(m_content_record.get_int(QStringLiteral("options_and_buttons.results_template")));
    QString results;
    if (number == 0) {
        results = m_content_record.get_string(QStringLiteral("options_and_buttons.custom_results_template"));
        // A custom page without a text would end every attempt on an empty, unserved page: the first
        // standard page stands in.
        if (results.trimmed().isEmpty()) {
            number = 1;
            m_database_settings.log_event(
                sev_warning,
                QStringLiteral("The custom results page is empty: the standard results page is used."),
                event_editor);
        }
    }
    if (number != 0) {
        results = m_database_settings.get_string(QStringLiteral("results_tempate.t") +
                                                 QString::number(number) + QStringLiteral("_data"));
        results.replace(QLatin1String("zv44return67"), QLatin1String("\n"));
    }
    for (const auto& placeholder : results_placeholders) {
        results.replace(QLatin1String(placeholder[0]), spec_text(QLatin1String(placeholder[1])));
    }
    m_run.results_template_text = results;
    m_run.results_template_record = zv_string(results);

    QString size = m_content_record.get_string(QStringLiteral("screen_size"));
    if (size == QLatin1String("0") || size.isEmpty()) {
        const long long index = m_database_settings.get_int(QStringLiteral("default_screen_size"));
        const QStringList sizes = m_specification.get_clean_list(
            QStringLiteral("screen_size.default_value_list"), QStringLiteral(","));
        if (index >= 0 && index < sizes.size()) {
            size = sizes.at(int(index));
        }
    }
    // The editor offers 100 to 4000 pixels on either side; a damaged size is brought into that range
    // so that no page arithmetic overflows or lays out a negative width.
    const QStringList parts = size.split(QLatin1Char('x'));
    if (parts.size() == 2) {
        m_run.screen_width = qBound(screen_side_min, parse_or(parts.at(0), 400), screen_side_max);
        m_run.screen_height = qBound(screen_side_min, parse_or(parts.at(1), 300), screen_side_max);
    }
    m_run.control_button_height = int(m_style_settings.get_int(QStringLiteral("control_button.height"), 26));
}

void zv_main_app::add_file(const QString& name, QByteArray data)
{
    // A page made from text has room for three bytes a character; the files stay until the end of the run.
    if (data.capacity() - data.size() > data.size() / 8 + 64) {
        data.squeeze();
    }
    built_file_names.append(name);
    built_file_data.append(std::move(data));
}

QStringList zv_main_app::style_folder_files() const
{
    if (m_style_folder.isEmpty()) {
        return QStringList();
    }
    return QDir(m_style_folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

void zv_main_app::add_style_resources()
{
    display_build_position("9", "build_msg_1");
    if (m_stopping) {
        return;
    }
    const int width = m_run.screen_width;
    const int height = m_run.screen_height;
    add_file(QStringLiteral("blank.html"), template_text(QStringLiteral("blank_page")).toUtf8());
    QString size_page = template_text(QStringLiteral("screen_size"));
    size_page.replace(QLatin1String("__screen_size_title__"),
                      spec_text(QStringLiteral("publish.screen_size_title")));
    size_page.replace(QLatin1String("__screen_size_text__"),
                      spec_text(QStringLiteral("publish.screen_size_text")));
    size_page.replace(QLatin1String("__screen_size_link_text__"),
                      spec_text(QStringLiteral("publish.screen_size_link_text")));
    add_file(QStringLiteral("screen_size.html"), size_page.toUtf8());

    for (const QString& name : style_folder_files()) {
        if (name == QLatin1String("style.txt") || name == QLatin1String("style.q")) {
            continue;
        }
        QFile file(m_style_folder + name);
        if (file.open(QIODevice::ReadOnly)) {
            add_file(QStringLiteral("buttons/") + name, file.readAll());
        }
    }

    m_paragraph_styles.clear();
    for (int n = 0; n < max_styles; ++n) {
        const zv_string style(m_style_settings.get_string(QStringLiteral("ps") + QString::number(n)));
        if (style.is_empty()) {
            break;
        }
        s_build_style_setting setting;
        setting.name = style.get_string(QStringLiteral("name"));
        setting.start_tag = style.get_string(QStringLiteral("start_tag"));
        setting.end_tag = style.get_string(QStringLiteral("end_tag"));
        setting.list_type = int(style.get_int(QStringLiteral("list_type")));
        m_paragraph_styles.append(setting);
    }
    for (int n = 0; n < max_styles; ++n) {
        const zv_string style(m_style_settings.get_string(QStringLiteral("cs") + QString::number(n)));
        if (style.is_empty()) {
            break;
        }
        for (s_build_style_setting& setting : m_paragraph_styles) {
            setting.cs_start_tags.append(style.get_string(QStringLiteral("start_tag")));
            setting.cs_end_tags.append(style.get_string(QStringLiteral("end_tag")));
        }
    }

    m_run.screen_list = m_content_record.get_clean_list(QStringLiteral("screen_list"), QStringLiteral(","));

    if (m_style_settings.get_int(QStringLiteral("screen_reference.display")) == 1) {
        const int x = int(m_style_settings.get_int(QStringLiteral("screen_reference.position_x_offset")));
        const int y = int(m_style_settings.get_int(QStringLiteral("screen_reference.position_y_offset")));
        const int position = int(m_style_settings.get_int(QStringLiteral("screen_reference.position")));
        const bool right = position == 2 || position == 4;
        const bool top = position == 1 || position == 2;
        m_run.screen_reference_template = template_text(QStringLiteral("screen_reference"));
        m_run.screen_reference_pairs = {
            {QStringLiteral("__font_size__"),
             QString::number(m_style_settings.get_int(QStringLiteral("screen_reference.font_size"), 10))},
            {QStringLiteral("__font__"),
             m_style_settings.get_string(QStringLiteral("screen_reference.font_name"))},
            {QStringLiteral("__font_weight__"),
             m_style_settings.get_int(QStringLiteral("screen_reference.font_bold")) == 1
                 ? QStringLiteral("bold")
                 : QStringLiteral("normal")},
            {QStringLiteral("__text__"),
             m_content_record.get_string(QStringLiteral("cuid")) + QLatin1Char(' ')},
            {QStringLiteral("__colour__"),
             m_style_settings.get_string(QStringLiteral("screen_reference.font_colour"))},
            {QStringLiteral("__left__"), QString::number(right ? x + width - 80 : x + 10)},
            {QStringLiteral("__top__"), QString::number(top ? y + 10 : y + height - 23)}};
    }

    const QString suffix = m_style_settings.get_string(QStringLiteral("background.suffix"));
    if (!m_style_folder.isEmpty() && QFile::exists(m_style_folder + QStringLiteral("background") + suffix)) {
        const int position = int(m_style_settings.get_int(QStringLiteral("background.position")));
        const int w = qMin(int(m_style_settings.get_int(QStringLiteral("background.width"))), width);
        const int h = qMin(int(m_style_settings.get_int(QStringLiteral("background.height"))), height);
        int left = 0;
        int top = 0;
        if (position == 2 || position == 4) {
            left = width - w;
        }
        if (position == 3 || position == 4) {
            top = height - h;
        }
        if (position == 5) {
            left = (width - w) / 2;
            top = (height - h) / 2;
        }
        QString background = template_text(QStringLiteral("screen_background"));
        zv_build_text::replace_in_order(
            background, {{QStringLiteral("__suffix__"), suffix},
                         {QStringLiteral("__left__"), QString::number(left)},
                         {QStringLiteral("__top__"), QString::number(top)},
                         {QStringLiteral("__width__"), QString::number(position == 0 ? width : w)},
                         {QStringLiteral("__height__"), QString::number(position == 0 ? height : h)}});
        m_run.screen_background_html = background;
    }

    m_run.show_ticks = int(m_content_record.get_int(QStringLiteral("options_and_buttons.show_ticks"), 1));
    m_run.show_overall_score =
        int(m_content_record.get_int(QStringLiteral("options_and_buttons.show_overall_score"), 1));
    m_run.show_feedback_rules =
        int(m_content_record.get_int(QStringLiteral("options_and_buttons.show_feedback_rules"), 1));
    m_run.show_percent_or_score =
        int(m_content_record.get_int(QStringLiteral("options_and_buttons.show_percent_or_score"), 2));
}
