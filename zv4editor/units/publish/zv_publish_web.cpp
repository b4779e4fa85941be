// The editor's local web server for the preview: the built files served from memory to the browser on
// the loopback address, the preview attempt that the pages post their answers to, and its result page.
#include "zv_publish.h"

#include "connection_handler.h"
#include "zv_exam_calc.h"
#include "zv_result_page.h"
#include "zv_rows.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>

namespace {

QString now_digits()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

} // namespace

QByteArray zv_publish::built_file(const QString& path, bool* found) const
{
    const int index = m_build.file_names.indexOf(path);
    const bool there = index >= 0 && index < m_build.file_data.size();
    if (found)
        *found = there;
    return there ? m_build.file_data.at(index) : QByteArray();
}

void zv_publish::answer_http(connection_handler* connection)
{
    QByteArray& buffer = connection->m_buffer;
    const bool post = m_build.post_matcher.indexIn(buffer) == 0;
    QString path;
    bool result_page_wanted = false;
    if (!post) {
        // A request head is whole once its empty line has arrived.
        const int head_end = buffer.indexOf("\r\n\r\n");
        if (head_end < 0)
            return;
        const int line_end = buffer.indexOf("\r\n");
        QByteArray target = buffer.mid(4, line_end - 4);
        const int protocol = target.lastIndexOf(" HTTP");
        if (protocol >= 0)
            target.truncate(protocol);
        // Percent escapes are decoded (style files may have blanks in their names); the name is then
        // only looked up among the built files, never on the disk.
        path = QUrl::fromPercentEncoding(target);
        if (path == QLatin1String("/"))
            path = QStringLiteral("/index.html");
        result_page_wanted = path == QLatin1String("/end_exam.html");
    } else {
        if (m_build.end_word_matcher.indexIn(buffer) < 0)
            return;
        QByteArray request = buffer;
        const int zero = request.indexOf('\0');
        if (zero >= 0)
            request.truncate(zero);
        const zv_string form(zv_string().process_form(QString::fromUtf8(request)));
        if (m_individual_result.internal_exam_status != 3) {
            if (m_individual_result.internal_exam_status == 0)
                m_individual_result.internal_exam_status = 1;
            m_individual_result.result = zv_string(form.get_string(QStringLiteral("zvdata")));
        }
        path = QLatin1Char('/') + form.get_string(QStringLiteral("cmd"));
        if (path == QLatin1String("/end_exam.html"))
            result_page_wanted = end_attempt(form, true);
    }

    bool found = false;
    QByteArray body;
    // The published screen data and the control data hold the answers: never served.
    if (path != QLatin1String("/screens_info") && path != QLatin1String("/control_data.zvc"))
        body = built_file(path, &found);
    QByteArray status =
        found ? QByteArrayLiteral("HTTP/1.1 200 OK\r\n") : QByteArrayLiteral("HTTP/1.1 404 Not Found\r\n");
    if (!found && path != QLatin1String("/favicon.ico"))
        zv_string().log_event(
            sev_warning, QStringLiteral("Build asked for a file it did not possess: ") + path, event_editor);
    if (path == QLatin1String("/index.html")) {
        const QString list = start_attempt();
        if (!list.isNull())
            body.replace("__screen_number_list__", list.toUtf8());
    }
    if (result_page_wanted && found)
        body = result_page(QString::fromUtf8(body)).toUtf8();

    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QByteArray type = dot >= 0 ? m_build.mime_types.value(path.mid(dot)) : QByteArray();
    const QByteArray head =
        status + "Date: " +
        QLocale::c()
            .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"))
            .toLatin1() +
        " GMT\r\nServer: Zovira-Editor/4.0\r\nCache-Control: no-store\r\nContent-type: " + type +
        "\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\nx-frame-options: SAMEORIGIN\r\nConnection: keep-alive\r\n\r\n";
    connection->send(head + body);
    buffer.clear();
}

QString zv_publish::start_attempt()
{
    bool found = false;
    const QByteArray info = built_file(QStringLiteral("/screens_info"), &found);
    if (!found || info.isEmpty()) {
        zv_string().log_event(sev_warning,
                              QStringLiteral("Build asked for a file it did not possess: screens_info"),
                              event_editor);
        return QString();
    }
    m_individual_result.screens_info = zv_string(QString::fromUtf8(info));
    zv_exam_calc engine(nullptr);
    engine.select_screens(m_individual_result);
    m_individual_result.try_again_screen_number_list.clear();
    m_individual_result.internal_exam_status = 0;
    return m_individual_result.screen_number_list.isNull() ? QStringLiteral("")
                                                           : m_individual_result.screen_number_list;
}

bool zv_publish::end_attempt(const zv_string&, bool)
{
    s_individual_result& attempt = m_individual_result;
    if (attempt.internal_exam_status > 2)
        return false;
    attempt.end_time = now_digits().toLongLong();
    const QString first = m_host->publish_rights().get_string(QStringLiteral("first_name"));
    const QString last = m_host->publish_rights().get_string(QStringLiteral("last_name"));
    attempt.user_display_name = first + QLatin1Char(' ') + last;
    attempt.content_record = record();
    attempt.finish_type = 1;
    s_user_details user;
    user.first_name = first;
    user.last_name = last;
    zv_exam_calc engine(nullptr);
    engine.calc_result(false, attempt, user);
    engine.translate_text(attempt.results_text_preparation, attempt);
    engine.translate_text(attempt.results_text_passed, attempt);
    engine.translate_text(attempt.results_text_failed, attempt);
    return true;
}

QString zv_publish::result_page(QString end_page)
{
    const s_individual_result& attempt = m_individual_result;
    const zv_string end(end_page);
    QString page = end.get_string(QStringLiteral("zv_main_page"));
    if (page.isEmpty())
        page = end_page;
    const QString row_template = end.get_string(QStringLiteral("zv_category_template"));
    const zv_string& result = attempt.final_result;
    const bool try_again = attempt.internal_exam_status == 2;
    auto text = [this](const char* key) {
        return texts().get_string(QStringLiteral("ob_results_text.") + QLatin1String(key));
    };
    auto date = [this](long long digits) {
        const QDateTime time =
            QDateTime::fromString(QString::number(digits), QStringLiteral("yyyyMMddhhmmss"));
        return digits == 0 || !time.isValid() ? QString()
                                              : time.toString(m_host->publish_settings().get_string(
                                                    QStringLiteral("date_format_long_no_day")));
    };

    // Names are typed by users: shown as text, whether they arrive stored or plain.
    auto html = [](const QString& value) { return zv_string::stored_text(zv_string::typed_text(value)); };

    QString rows;
    if (!row_template.isEmpty()) {
        const zv_string categories(result.get_string(QStringLiteral("categories")));
        long long position = 0;
        for (int i = 0; i < 100; ++i) {
            const zv_string category(categories.get_from_list(position, QStringLiteral("category")));
            if (category.is_empty())
                break;
            QString row = row_template;
            row.replace(QLatin1String("__cat_name__"), html(category.get_string(QStringLiteral("cat_name"))));
            for (const char* key : {"cat_score", "cat_max", "cat_min", "cat_percent", "cat_text"})
                row.replace(QStringLiteral("__") + QLatin1String(key) + QStringLiteral("__"),
                            category.get_string(QLatin1String(key)));
            rows += row;
        }
    }
    QString warning;
    const QString warning_text = result.get_string(QStringLiteral("warning"));
    if (!warning_text.isEmpty()) {
        const QString open = QStringLiteral("<p><b style=\"color: #ff0000;\">");
        warning = open +
                  warning_text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                      .join(QStringLiteral("</b></p>\n") + open) +
                  QStringLiteral("</b></p>\n");
    }
    QString results = attempt.results_text_preparation;
    if (!attempt.results_text_failed.isEmpty())
        results += QStringLiteral("\n<h2>") + text("passed_screens") + QStringLiteral("</h2>\n") +
                   attempt.results_text_passed + QStringLiteral("<h2>") + text("failed_screens") +
                   QStringLiteral("</h2>\n") + attempt.results_text_failed;
    else
        results += QLatin1Char('\n') + attempt.results_text_passed;
    QString note = result.get_string(QStringLiteral("custom_result_note"));
    note.replace(QLatin1String("zvsep62marker"), QLatin1String("<br/>"));

    const QList<QPair<QString, QString>> steps{
        {QStringLiteral("__title__"), html(record().get_string(QStringLiteral("name")))},
        {QStringLiteral("__result_description__"), result.get_string(QStringLiteral("result_description"))},
        {QStringLiteral("__custom_result_note__"), try_again ? QString() : note},
        {QStringLiteral("__overall_score__"), result.get_string(QStringLiteral("total"))},
        {QStringLiteral("__overall_max__"), result.get_string(QStringLiteral("max"))},
        {QStringLiteral("__overall_min__"), result.get_string(QStringLiteral("min"))},
        {QStringLiteral("__percent_str__"), result.get_string(QStringLiteral("percent_str"))},
        {QStringLiteral("__user_display_name__"),
         html(m_host->publish_rights().get_string(QStringLiteral("first_name")) + QLatin1Char(' ') +
              m_host->publish_rights().get_string(QStringLiteral("last_name")))},
        {QStringLiteral("__version_number__"), result.get_string(QStringLiteral("content_version"))},
        {QStringLiteral("__started__"), date(attempt.start_time)},
        {QStringLiteral("__ended__"), date(attempt.end_time)},
        {QStringLiteral("__category_scores__"), rows},
        {QStringLiteral("__warning__"), warning},
        {QStringLiteral("__results_text__"), results},
        {QStringLiteral("__try_again__"),
         try_again ? attempt.screens_info.get_string(QStringLiteral("try_again_button_template"))
                   : QString()}};
    for (const auto& step : steps)
        page.replace(step.first, step.second);
    if (try_again) {
        page.replace(QLatin1String("__try_again_list__"), attempt.failed_screen_list);
        for (const char* key : {"try_again_title", "try_again_text", "try_again_button_text",
                                "keep_result_button_text", "keep_result_confirmation"})
            page.replace(QStringLiteral("__") + QLatin1String(key) + QStringLiteral("__"), text(key));
    }
    zv_result_page::put_result_texts(page, texts());
    return page;
}
