// An attempt as text: the results-text markers replaced, the exam record read, the stored result record
// and the results-log line written.
#include "zv_exam_calc.h"
#include "zv_numbers.h"

namespace {

// Marker and the key of its interface text inside the published screen data, in the order applied.
const char* const translations[][2] = {
    {"__screen_score_mismatch__", "ob_results_text.screen_score_mismatch"},
    {"__selected__", "ob_results_text.selected_bold"},
    {"__true_selected__", "ob_results_text.true_selected_bold"},
    {"__false_selected__", "ob_results_text.false_selected_bold"},
    {"__not_selected__", "ob_results_text.not_selected_italic"},
    {"__no_answer__", "ob_results_text.no_answer"},
    {"__minimum__", "ob_results_text.minimum"},
    {"__limited_to__", "ob_results_text.limited_to"},
    {"__scaled_to__", "ob_results_text.scaled_to"},
    {"__no_answer__", "ob_results_text.no_answer_italic"},
    {"__confidence_text__", "ob_results_text.confidence_text"},
    {"__not_rated__", "ob_results_text.not_rated"},
    {"__minutes__", "ob_results_text.minutes"},
    {"__seconds__", "ob_results_text.seconds"},
};

void line(QString& text, const char* tag, const QString& value)
{
    // Appends to text, so the order of the calls is the order of the record. The name is a view of
    // tag, which has to outlive this call; the callers here pass literals.
    const QLatin1String name(tag);
    text += QLatin1Char('<') + name + QLatin1Char('>') + value + QStringLiteral("</") + name +
            QStringLiteral(">\n");
}

void line(QString& text, const char* tag, qint64 value)
{
    // Lets numeric fields share the text form above, written as plain decimal digits.
    line(text, tag, QString::number(value));
}

// Hours without padding, minutes without padding, seconds with two digits: 1:2:03.
QString duration(const zv_string& final_result)
{
    // The screen times are in milliseconds. Without a usable time the total stays 0 and the result
    // is 0:0:00.
    qint64 total = 0;
    for (const QString& part :
         final_result.get_clean_list(QStringLiteral("screen_times"), QStringLiteral(","))) {
        bool ok = false;
        const qint64 milliseconds = part.toLongLong(&ok);
        if (ok && milliseconds > 0) {
            // A part counts for at most 2^53 and the total stops at 2^60, so the sum before the
            // outer limit stays well below the qint64 maximum and cannot overflow.
            total = qMin(total + qMin(milliseconds, Q_INT64_C(1) << 53), Q_INT64_C(1) << 60);
        }
    }
    // 3723900 ms gives 1 hour; 3723 - 3600 leaves 123 seconds, so 2 minutes and 3 seconds: 1:2:03.
    // The last 900 ms are dropped, not rounded.
    const qint64 hours = total / 3600000;
    const qint64 rest = total / 1000 - 3600 * hours;
    const qint64 minutes = rest / 60;
    const qint64 seconds = rest - 60 * minutes;
    return QString::number(hours) + QLatin1Char(':') + QString::number(minutes) + QLatin1Char(':') +
           QString::number(seconds).rightJustified(2, QLatin1Char('0'));
}

} // namespace

void zv_exam_calc::translate_text(QString& text, s_individual_result& attempt)
{
    // Rows are applied in table order to the same string, so a marker inside an inserted text is
    // still replaced if its row comes later. text is changed in place.
    for (const auto& translation : translations) {
        const QString marker = QString::fromLatin1(translation[0]);
        // Spares the search through the screen data for markers that do not occur.
        if (text.contains(marker)) {
            text.replace(marker, attempt.screens_info.get_string(QString::fromLatin1(translation[1])));
        }
    }
}

void zv_exam_calc::populate_result(s_individual_result& attempt, QString record)
{
    // Fills the attempt from one record by tag name. Most fields are overwritten whatever they
    // held; the unpause verifier's and, without a proxy, the proxy's are the exceptions.
    const zv_string exam(record);
    auto text = [&](const char* tag) { return exam.get_string(QString::fromLatin1(tag)); };
    auto number = [&](const char* tag) {
        // Values beyond the int range are brought to its limits instead of wrapping round. The
        // start and end times are read without this step.
        return zv_numbers::clamp_to_int(exam.get_int(QString::fromLatin1(tag)));
    };
    // A value already in the attempt wins over the record; the record only fills a field that is
    // empty.
    auto keep_or_read = [&](QString& field, const char* tag) {
        if (field.isEmpty()) {
            field = text(tag);
        }
    };

    attempt.internal_exam_status = number("internal_exam_status");
    attempt.verifier_id = text("verifier_id");
    attempt.verifier_username = text("verifier_username");
    attempt.verifier_first_name = text("verifier_first_name");
    attempt.verifier_last_name = text("verifier_last_name");
    attempt.verification_explanation = text("verification_explanation");
    attempt.verification_form_of_id = text("verification_form_of_id");
    keep_or_read(attempt.unpause_verifier_id, "unpause_verifier_id");
    keep_or_read(attempt.unpause_verifier_username, "unpause_verifier_username");
    keep_or_read(attempt.unpause_verifier_first_name, "unpause_verifier_first_name");
    keep_or_read(attempt.unpause_verifier_last_name, "unpause_verifier_last_name");
    attempt.verification_needed = number("verification_needed");
    attempt.external_approval = number("external_approval");
    // Held as UTF-8 bytes, unlike the text fields around it.
    attempt.external_response = text("external_response").toUtf8();
    attempt.ruid = text("ruid");
    attempt.ip_address = text("ip_address");
    attempt.screen_number_list = text("screen_number_list");
    attempt.failed_screen_list = text("failed_screen_list");
    attempt.try_again_screen_number_list = text("try_again_screen_number_list");
    // These assignments replace the texts. build_preparation_text appends to the first one, so
    // filling the attempt after it would lose what it wrote.
    attempt.results_text_preparation = text("results_text_preparation");
    attempt.results_text_passed = text("results_text_passed");
    attempt.results_text_failed = text("results_text_failed");
    attempt.try_again_original_final_result = zv_string(text("try_again_original_final_result"));
    attempt.try_again_original_result = zv_string(text("try_again_original_result"));
    attempt.try_again_original_results_text_preparation = text("try_again_original_results_text_preparation");
    attempt.try_again_original_results_text_failed = text("try_again_original_results_text_failed");
    attempt.try_again_original_results_text_passed = text("try_again_original_results_text_passed");
    attempt.try_again_original_failed_screen_list = text("try_again_original_failed_screen_list");
    attempt.pause_info = zv_string(text("pause_info"));
    attempt.start_time = exam.get_int(QStringLiteral("start_time"));
    attempt.end_time = exam.get_int(QStringLiteral("end_time"));
    attempt.content_record = zv_string(text("content_record"));
    // The screen data and the result are what read_inputs works from, so an attempt loaded from a
    // record needs them before it is marked.
    attempt.screens_info = zv_string(text("screens_info"));
    attempt.result = zv_string(text("result"));
    attempt.final_result = zv_string(text("final_result"));
    attempt.user_display_name = text("user_display_name");
    attempt.finish_type = number("finish_type");
    attempt.agent = number("agent");
    attempt.platform = number("platform");
    // Exactly 1 counts as true; other numbers give false.
    attempt.proxy_selected = exam.get_int(QStringLiteral("proxy_selected")) == 1;
    attempt.external_result_send = exam.get_int(QStringLiteral("external_result_send")) == 1;
    // Without a proxy the proxy fields and the completer keep their earlier values, so code that
    // uses them has to test proxy_selected first, as the two writers below do.
    if (!attempt.proxy_selected) {
        return;
    }
    attempt.proxy_zvid = text("proxy_zvid");
    attempt.proxy_first_name = text("proxy_first_name");
    attempt.proxy_last_name = text("proxy_last_name");
    attempt.proxy_username = text("proxy_username");
    attempt.proxy_account = text("proxy_account");
    attempt.completer = text("completer");
}

QString zv_exam_calc::prepare_for_database(s_individual_result& attempt)
{
    // Builds two blocks: a headline in plain text and the full record, which is packed. The scores
    // are taken from final_result, so it must be filled before this call.
    const zv_string& final_result = attempt.final_result;
    auto from_final = [&](const char* tag) { return final_result.get_string(QString::fromLatin1(tag)); };
    // The ids decide whether the verifier and unpause blocks are written. A name without an id is
    // left out of the stored record.
    const bool verified = !attempt.verifier_id.isEmpty();
    const bool unpaused = !attempt.unpause_verifier_id.isEmpty();

    QString headline;
    line(headline, "cid", attempt.content_record.get_string(QStringLiteral("zvid")));
    // The names serve as both the key in final_result and the tag in the headline, so a value is
    // copied under its own name.
    for (const char* tag :
         {"percent_int", "percent_str", "pass_level", "custom_result_note", "total", "max", "min"}) {
        line(headline, tag, from_final(tag));
    }
    // The attempt's own pause_info decides whether the line appears, but the text written comes
    // from final_result.
    if (!attempt.pause_info.is_empty()) {
        line(headline, "pause_info", from_final("pause_info"));
    }
    if (verified) {
        // The headline joins first and last name into one value; the full record keeps them apart.
        line(headline, "verifier",
             attempt.verifier_first_name + QLatin1Char(' ') + attempt.verifier_last_name);
        line(headline, "verifier_explanation", attempt.verification_explanation);
        line(headline, "verifier_form_of_id", attempt.verification_form_of_id);
    }
    if (unpaused) {
        line(headline, "unpause_verifier",
             attempt.unpause_verifier_first_name + QLatin1Char(' ') + attempt.unpause_verifier_last_name);
    }
    if (attempt.proxy_selected) {
        line(headline, "completer", attempt.completer);
    }
    const QString confidence = attempt.result.get_string(QStringLiteral("screen_confidence"));
    if (!confidence.isEmpty()) {
        line(headline, "screen_confidence", confidence);
    }
    line(headline, "content_version", from_final("content_version"));
    line(headline, "categories", from_final("categories"));
    line(headline, "ruid", attempt.ruid);
    line(headline, "start_time", attempt.start_time);
    line(headline, "end_time", attempt.end_time);
    line(headline, "finish_type", attempt.finish_type);
    line(headline, "ip_address", attempt.ip_address);
    line(headline, "duration", duration(final_result));
    // Type 3 passes this test and the next one, so its headline carries both the force_finish line
    // and the timed_out line.
    if (attempt.finish_type == 3) {
        line(headline, "force_finish", attempt.result.get_string(QStringLiteral("force_finish_data")));
    }
    if (attempt.finish_type != 1) {
        headline += QStringLiteral("<timed_out>1</timed_out>\n");
    }

    QString full;
    // The tags from here on are the names that populate_result looks up; renaming one here means
    // renaming it there.
    if (verified) {
        line(full, "verifier_id", attempt.verifier_id);
        line(full, "verifier_username", attempt.verifier_username);
        line(full, "verifier_first_name", attempt.verifier_first_name);
        line(full, "verifier_last_name", attempt.verifier_last_name);
        line(full, "verification_explanation", attempt.verification_explanation);
        line(full, "verification_form_of_id", attempt.verification_form_of_id);
    }
    if (unpaused) {
        line(full, "unpause_verifier_id", attempt.unpause_verifier_id);
        line(full, "unpause_verifier_username", attempt.unpause_verifier_username);
        line(full, "unpause_verifier_first_name", attempt.unpause_verifier_first_name);
        line(full, "unpause_verifier_last_name", attempt.unpause_verifier_last_name);
    }
    if (attempt.proxy_selected) {
        line(full, "proxy_zvid", attempt.proxy_zvid);
        line(full, "proxy_first_name", attempt.proxy_first_name);
        line(full, "proxy_last_name", attempt.proxy_last_name);
        line(full, "proxy_username", attempt.proxy_username);
        line(full, "proxy_account", attempt.proxy_account);
        line(full, "completer", attempt.completer);
    }
    // The nested records go in as their whole text, not field by field.
    line(full, "content_record", attempt.content_record.m_text);
    line(full, "result", attempt.result.m_text);
    line(full, "final_result", attempt.final_result.m_text);
    line(full, "try_again_original_final_result", attempt.try_again_original_final_result.m_text);
    line(full, "try_again_original_result", attempt.try_again_original_result.m_text);
    // Has to come before the three texts are written below, or the stored record would hold raw
    // markers. The attempt itself is changed, so its texts stay translated after the call.
    translate_text(attempt.results_text_preparation, attempt);
    translate_text(attempt.results_text_passed, attempt);
    translate_text(attempt.results_text_failed, attempt);
    line(full, "results_text_preparation", attempt.results_text_preparation);
    line(full, "results_text_passed", attempt.results_text_passed);
    line(full, "results_text_failed", attempt.results_text_failed);
    line(full, "screen_number_list", attempt.screen_number_list);
    line(full, "user_display_name", attempt.user_display_name);
    line(full, "ruid", attempt.ruid);
    line(full, "ip_address", attempt.ip_address);
    line(full, "agent", attempt.agent);
    line(full, "platform", attempt.platform);
    line(full, "failed_screen_list", attempt.failed_screen_list);
    // The earlier texts and failed screens are stored only after a repeat. They are written as
    // they stand, without a translation step here. The two earlier result records above are
    // written in both cases, empty or not.
    if (!attempt.try_again_screen_number_list.isEmpty()) {
        line(full, "try_again_screen_number_list", attempt.try_again_screen_number_list);
        line(full, "try_again_original_results_text_preparation",
             attempt.try_again_original_results_text_preparation);
        line(full, "try_again_original_results_text_failed", attempt.try_again_original_results_text_failed);
        line(full, "try_again_original_results_text_passed", attempt.try_again_original_results_text_passed);
        line(full, "try_again_original_failed_screen_list", attempt.try_again_original_failed_screen_list);
    }
    line(full, "start_time", attempt.start_time);
    line(full, "end_time", attempt.end_time);

    // qCompress puts the unpacked length in four bytes before the zlib data, so qUncompress can
    // read it back, but a plain zlib reader must skip them. Base64 leaves only ASCII characters,
    // which makes fromLatin1 lossless and keeps "<" out of the element.
    const QByteArray packed = qCompress(full.toUtf8(), 9).toBase64();
    // The headline stays outside the packed part, so it can be read without unpacking the record.
    return QStringLiteral("<result><headline_data>\n") + headline +
           QStringLiteral("\n</headline_data>\n<zv_compressed>") + QString::fromLatin1(packed) +
           QStringLiteral("</zv_compressed></result>\n");
}

QString zv_exam_calc::prepare_for_logging(s_individual_result& attempt, QString first_name, QString last_name,
                                          QString username, QString account, QString date_format)
{
    const QString tab = QStringLiteral("zvtab");
    QString text;
    // A row is a fixed sequence of 23 values, each followed by the separator word, empty ones
    // included. Leaving one out would shift the columns behind it.
    auto field = [&](const QString& value) { text += value + tab; };
    const zv_string& final_result = attempt.final_result;

    field(zv_string::typed_text(attempt.content_record.get_string(QStringLiteral("name"))));
    // Turns "ab_12" into "AB 12".
    field(attempt.content_record.get_string(QStringLiteral("cuid"))
              .toUpper()
              .replace(QLatin1Char('_'), QLatin1Char(' ')));
    // With a proxy the four person columns hold the proxy's data, and the person passed in moves
    // to the three columns near the end.
    if (attempt.proxy_selected) {
        field(attempt.proxy_first_name);
        field(attempt.proxy_last_name);
        field(attempt.proxy_username);
        field(attempt.proxy_account);
    } else {
        field(first_name);
        field(last_name);
        field(username);
        field(account);
    }
    field(m_log.get_date(attempt.start_time, date_format));
    field(m_log.get_date(attempt.end_time, date_format));
    for (const char* tag : {"total", "min", "max", "percent_str"}) {
        field(final_result.get_string(QString::fromLatin1(tag)));
    }
    // The level is part of the key: level 2 reads pass_category.level_2. With no level the column
    // stays empty, whatever the lookup gave.
    const QString level = final_result.get_string(QStringLiteral("pass_level"));
    const zv_string category(attempt.screens_info.get_string(QStringLiteral("pass_category.level_") + level));
    field(level.isEmpty() ? QString() : category.get_string(QStringLiteral("result_description")));
    field(attempt.verifier_first_name);
    field(attempt.verifier_last_name);
    field(attempt.verifier_username);
    field(attempt.verification_explanation);
    field(attempt.verification_form_of_id);
    // These columns repeat the first name, last name and user name passed in, without the account.
    // Without a proxy three empty values hold their places.
    if (attempt.proxy_selected) {
        field(first_name);
        field(last_name);
        field(username);
    } else {
        field(QString());
        field(QString());
        field(QString());
    }
    // The marker itself goes into the row; the translations table has no entry for it.
    field(QStringLiteral("__db_name__"));
    field(attempt.ruid);
    // The end word closes the row, so rows can be joined without a further separator.
    return text + QStringLiteral("zvreturn");
}
