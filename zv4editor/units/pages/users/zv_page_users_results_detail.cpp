// The detail rows of a result panel that only show what the attempt recorded: marks, dates, pauses,
// duration and version, then force finish, categories, confidence, verification and completer.
#include "zv_page_users.h"
#include "zv_page_users_panel_rows.h"
#include "zv_plain_text.h"

#include <QDateTime>
#include <QProgressBar>

namespace {

// Upper bound on the numbered pause entries that are read, pause_0 to pause_99. The loop normally
// ends earlier, at the first number with no entry.
constexpr int max_pauses = 100;
constexpr int max_categories = 100;
// An end time at or below this counts as not recorded. A full yyyyMMddhhmmss stamp such as
// 20300131090000 lies far above it, while zero lies below.
constexpr long long lowest_end_time = 199999999;

// Hours, minutes and seconds of an attempt: as the station sent them, else from its start and end;
// none when neither is known.
QStringList duration_parts(const s_result_details& result)
{
    // Empty parts are kept so that the count shows gaps: "1::5" still gives three parts, the empty
    // one fails the number test, and the duration is then worked out from the two times.
    const QStringList sent = result.duration.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    bool whole = sent.size() == 3;
    for (const QString& part : sent) {
        bool number = false;
        part.trimmed().toLongLong(&number);
        whole = whole && number;
    }
    // Returned just as received. The trimming above serves the number test only, and nothing is
    // padded here.
    if (whole)
        return sent;
    static const QString stamp = QStringLiteral("yyyyMMddhhmmss");
    const QDateTime start = QDateTime::fromString(QString::number(result.start_time), stamp);
    const QDateTime end = QDateTime::fromString(QString::number(result.end_time), stamp);
    // An end before the start gives no duration rather than a negative one. Equal times pass and
    // give 0, 0, 0.
    if (result.end_time <= lowest_end_time || !start.isValid() || !end.isValid() || end < start)
        return {};
    // 3725 seconds give 1, 2 and 5. Hours are not wrapped into days, so 90000 seconds give 25, 0
    // and 0, and single digits get no leading zero.
    const qint64 seconds = start.secsTo(end);
    return {QString::number(seconds / 3600), QString::number(seconds / 60 % 60),
            QString::number(seconds % 60)};
}

} // namespace

// Each row is made by rows.item, which returns the value label and fills the title label passed as
// its last argument. Both are kept in rows.display, so later code can reach them without searching
// the panel.
void zv_page_users::add_attempt_rows(s_panel_rows& rows, const s_result_details& result)
{
    s_result_display& display = rows.display;
    const QString hidden = QStringLiteral("--");
    // A stamp that does not parse makes an invalid QDateTime, whose toString is empty. Such a time
    // therefore shows as blank, not as the "--" used for hidden or absent values.
    auto formatted = [this](const QString& stamp) {
        return QDateTime::fromString(stamp, QStringLiteral("yyyyMMddhhmmss"))
            .toString(m_date_format_long_day);
    };

    display.marks_title = rows.section("marks_title");
    // Hidden marks keep their three rows and show "--" in them, so the layout does not depend on
    // whether marks may be seen.
    display.score_value =
        rows.item("score_title", rows.marks_hidden ? hidden : result.total, display.score_title);
    display.max_value = rows.item("max_title", rows.marks_hidden ? hidden : result.max, display.max_title);
    display.min_value = rows.item("min_title", rows.marks_hidden ? hidden : result.min, display.min_title);
    rows.spacer();

    display.dates_title = rows.section("dates_title");
    // This call has to come before the tooltip is set, because it is what fills
    // display.started_title.
    display.started_value =
        rows.item("started_title", formatted(QString::number(result.start_time)), display.started_title);
    // The IP address is the station's text: shown as it stands.
    display.started_title->setToolTip(
        zv_plain_text(rows.text("ip_address") + QStringLiteral(" ") + result.ip_address));

    if (!result.pause_info.isEmpty()) {
        const zv_string pauses(result.pause_info);
        // pause_n and resume_n belong together by number, and reading stops at the first gap. With
        // pause_0, resume_0 and pause_1 stored, the panel gets a paused row, a resumed row and a
        // second paused row.
        for (int n = 0; n < max_pauses; ++n) {
            const zv_string pause(pauses.get_string(QStringLiteral("pause_") + QString::number(n)));
            if (pause.is_empty())
                break;
            QString who = pause.get_string(QStringLiteral("inst_fname")) + QStringLiteral(" ") +
                          pause.get_string(QStringLiteral("inst_lname"));
            // When both names are missing, the joined text is exactly one blank. That is the sign
            // to use the general "by user" wording instead of a name.
            who = who == QLatin1String(" ") ? rows.text("pause_by_user")
                                            : rows.text("pause_by") + QStringLiteral(" ") + who;
            s_paused_display entry;
            entry.paused_value = rows.item("paused_title",
                                           formatted(pause.get_string(QStringLiteral("pause_time"))) +
                                               QStringLiteral(" ") + who,
                                           entry.paused_title);
            const zv_string resume(pauses.get_string(QStringLiteral("resume_") + QString::number(n)));
            // No resume entry means the attempt was not resumed after this pause, so there is
            // nothing later to read.
            if (resume.is_empty())
                break;
            QString resumed = formatted(resume.get_string(QStringLiteral("resume_time")));
            // Only a resume with an upv_id names a second person. No blank is added around the
            // unpause_verify text, so any gap before or after it must be part of that text.
            if (!resume.get_string(QStringLiteral("upv_id")).isEmpty())
                resumed += rows.text("unpause_verify") + resume.get_string(QStringLiteral("upv_fn")) +
                           QStringLiteral(" ") + resume.get_string(QStringLiteral("upv_ln"));
            entry.resumed_value = rows.item("resumed_title", resumed, entry.resumed_title);
            display.pauses.append(entry);
        }
    }

    // Three outcomes: a recorded end is shown as a date, a timed out attempt without one shows
    // "--" and the reason, and anything else shows "--" alone.
    QString ended = hidden;
    if (result.end_time > lowest_end_time)
        ended = formatted(QString::number(result.end_time));
    else if (result.timed_out)
        ended += QStringLiteral(" ") + rows.text("timed_out_or_ffinished");
    display.ended_value = rows.item("ended_title", ended, display.ended_title);

    // With no parts the text stays empty, but the row is still made. Otherwise the placeholders in
    // the wording are filled in, so the station's or the spec's word order is kept.
    const QStringList parts = duration_parts(result);
    QString duration;
    if (!parts.isEmpty()) {
        duration = rows.text("duration");
        duration.replace(QStringLiteral("__hours__"), parts.value(0));
        duration.replace(QStringLiteral("__minutes__"), parts.value(1));
        duration.replace(QStringLiteral("__seconds__"), parts.value(2));
    }
    display.duration_value = rows.item("duration_title", duration, display.duration_title);
    // Versions are stored counting from zero and shown counting from one: a stored 0 appears as 1.
    display.version_value =
        rows.item("version_title", QString::number(result.content_version + 1), display.version_title);
    rows.spacer();
}

// Each section is added only when the attempt has data for it. For a skipped section the matching
// members of rows.display are not touched, so code that uses them must allow for that.
void zv_page_users::add_detail_sections(s_panel_rows& rows, const s_result_details& result)
{
    s_result_display& display = rows.display;

    // Only finish type 3 gets this section; the name and time come from the tagged text in
    // force_finish. A time that does not parse leaves its value blank.
    if (result.finish_type == 3) {
        const zv_string finish(result.force_finish);
        display.force_finished_title = rows.section("force_finished_title");
        display.force_finished_user_value =
            rows.item("force_finished_user_title",
                      finish.get_string(QStringLiteral("ff_first_name")) + QStringLiteral(" ") +
                          finish.get_string(QStringLiteral("ff_last_name")),
                      display.force_finished_user_title);
        display.force_finished_at_value =
            rows.item("force_finished_at_title",
                      QDateTime::fromString(finish.get_string(QStringLiteral("ff_time")),
                                            QStringLiteral("yyyyMMddhhmmss"))
                          .toString(m_date_format_long_day),
                      display.force_finished_at_title);
        rows.spacer();
    }

    // Hidden marks suppress the whole section, not just its numbers, because the percentages and
    // bars would give the marks away.
    if (!rows.marks_hidden && !result.categories.isEmpty()) {
        display.categories_title = rows.section("categories_title");
        rows.spacer();
        const zv_string categories(result.categories);
        // The grey comes from m_colours, which read_lists fills from the settings by label.
        // Without a grey entry the placeholder is replaced by nothing. The sheet is built once,
        // since all the bars share it.
        const QString grey_sheet =
            m_spec.get_string(QStringLiteral("progress_bar_style_sheet"))
                .replace(QStringLiteral("__colour__"), m_colours.value(QStringLiteral("grey")));
        // Kept outside the loop so that each get_from_list call carries on after the category
        // found before it.
        long long position = 0;
        for (int n = 0; n < max_categories; ++n) {
            const zv_string category(categories.get_from_list(position, QStringLiteral("category")));
            if (category.is_empty())
                break;
            s_category_display entry;
            // Category names are stored as typed text: shown decoded, as the analysis shows them.
            entry.category_name = rows.item(
                "category_title", zv_string::typed_text(category.get_string(QStringLiteral("cat_name"))),
                entry.category_title);
            entry.score_value = rows.item(
                "score_title",
                category.get_string(QStringLiteral("cat_score")) + QStringLiteral(" ") + rows.text("out_of") +
                    QStringLiteral(" ") + category.get_string(QStringLiteral("cat_max")),
                entry.score_title);
            // The label and bar are placed by hand, so the row counter is moved on here and both
            // go into that same row, in columns 0 and 1.
            ++rows.last;
            entry.percent_label =
                rows.make(QStringLiteral(" ") + category.get_string(QStringLiteral("cat_percent")));
            entry.progress_bar = new QProgressBar(display.panel);
            // The range has to be set before the value: QProgressBar ignores a value outside its
            // range, and its default range ends at 100. Here 7550 fills 75.5 percent of the bar,
            // and a missing figure counts as 0.
            entry.progress_bar->setRange(0, 10000);
            // An empty format keeps text off the bar; the percentage stands in the label beside
            // it.
            entry.progress_bar->setFormat(QString());
            entry.progress_bar->setMaximumHeight(17);
            entry.progress_bar->setValue(int(category.get_int(QStringLiteral("cat_percent_int"), 0)));
            entry.progress_bar->setStyleSheet(grey_sheet);
            rows.put(entry.percent_label, rows.last, 0);
            rows.put(entry.progress_bar, rows.last, 1);
            // These two widgets do not come from rows.item, so they are entered in detail_widgets
            // here.
            display.detail_widgets << entry.percent_label.data() << entry.progress_bar.data();
            rows.spacer();
            display.categories.append(entry);
        }
    }

    // The ratings are one comma-separated text. A part of -1 counts as unrated, and a part that is
    // no whole number is left out of both counts.
    if (!result.screen_confidence.isEmpty()) {
        qint32 rated = 0;
        qint32 unrated = 0;
        qint32 sum = 0;
        for (const QString& part : result.screen_confidence.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
            bool ok = false;
            const int rating = part.toInt(&ok, 10);
            if (!ok)
                continue;
            if (rating == -1) {
                ++unrated;
            } else {
                ++rated;
                sum += rating;
            }
        }
        // The average is passed on in hundredths, cut rather than rounded. Ratings 4, 5, -1 and 5
        // give a sum of 14 over 3 rated, so 1400 / 3 = 466. With nothing rated a dash is shown,
        // which also avoids dividing by zero.
        const QString average =
            rated == 0 ? QStringLiteral("-") : zv_string().insert_decimal_place(sum * 100 / rated);
        display.confidence_title = rows.section("confidence_title");
        display.confidence_ratings_value =
            rows.item("confidence_ratings_title",
                      average + QStringLiteral(" ") + rows.text("confidence_from") + QStringLiteral(" ") +
                          QString::number(rated) + QStringLiteral(" ") + rows.text("confidence_ratings"),
                      display.confidence_ratings_title);
        display.confidence_unrated_value =
            rows.item("confidence_unrated_title", QString::number(unrated), display.confidence_unrated_title);
        rows.spacer();
    }

    // The verifier decides whether the section exists. The form of ID and the explanation are
    // optional rows within it and are not shown without a verifier.
    if (!result.verifier.isEmpty()) {
        display.verification_title = rows.section("verification_title");
        display.verifier_value = rows.item("verifier", result.verifier, display.verifier_title);
        if (!result.verifier_form_of_id.isEmpty())
            display.verifier_form_of_id_value = rows.item("verifier_form_of_id", result.verifier_form_of_id,
                                                          display.verifier_form_of_id_title);
        if (!result.verifier_explanation.isEmpty())
            display.verifier_explanation_value = rows.item(
                "verifier_explanation", result.verifier_explanation, display.verifier_explanation_title);
        rows.spacer();
    }

    if (!result.completer.isEmpty()) {
        display.completer_title = rows.section("completer_title");
        display.filled_in_value =
            rows.item("filled_in_title", result_person(zv_string(result.completer)), display.filled_in_title);
        rows.spacer();
    }
}
