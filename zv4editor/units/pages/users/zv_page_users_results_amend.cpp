// Amending a result: the amended-details rows and the amend panel of a result panel, the command sent
// to the station, and the station's reply applied to the result and its panels in place.
#include "zv_input_kit.h"
#include "zv_page_common.h"
#include "zv_page_users.h"
#include "zv_page_users_panel_rows.h"
#include "zv_table.h"
#include "zv_text_rules.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QParallelAnimationGroup>
#include <QUrl>

namespace {

constexpr int amend_time_out_ms = 2000;
constexpr int min_explanation_length = 15;
constexpr int max_pass_levels = 5;
constexpr int max_explanation_length = 100;

QString level_text(const s_content_record_details& content, int level)
{
    return zv_string::typed_text(content.record.get_string(QStringLiteral("pass_category.level_") +
                                                           QString::number(level) +
                                                           QStringLiteral(".result_description")));
}

// A value placed in the outside system's call: encoded, so that a name cannot change the call.
QString call_value(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// A percentage in hundredths as a number without trailing zeros; the text as sent when there are none.
QString percent_of(int hundredths, const QString& sent)
{
    if (hundredths < 0)
        return sent;
    QString text = QString::number(hundredths / 100.0, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

QString zv_page_users::amended_change_text(const s_result_details& result, bool percent, bool level,
                                           const s_content_record_details* content) const
{
    QString text;
    if (percent) {
        text += m_spec.get_string(QStringLiteral("percentage_changed"));
        // Both in one form, from the hundredths: "60" and "72.5", not "60.00" beside "72.5".
        text.replace(QStringLiteral("__percent__"), percent_of(result.percent_int, result.percent_str));
        text.replace(QStringLiteral("__percent_manual__"),
                     percent_of(result.percent_int_manual, result.percent_str_manual));
    }
    if (level) {
        text += m_spec.get_string(QStringLiteral("pass_level_changed"));
        if (content) {
            text.replace(QStringLiteral("__pass_level__"), level_text(*content, result.pass_level));
            text.replace(QStringLiteral("__pass_level_manual__"),
                         level_text(*content, result.pass_level_manual));
        }
    }
    return text;
}

void zv_page_users::add_amend_rows(s_panel_rows& rows, const s_result_details& result,
                                   const s_content_record_details& content)
{
    s_result_display& display = rows.display;
    QList<QPointer<QWidget>>& amended = display.amended_widgets;
    display.amended_title = rows.section("amended_title", amended);
    display.amender_value = rows.item("amender_title", QString(), display.amender_title, amended);
    display.amended_changed_value =
        rows.item("amended_changed_title", QString(), display.amended_changed_title, amended, Qt::AlignTop);
    display.amended_changed_value->setTextFormat(Qt::RichText);
    display.amended_date_value =
        rows.item("amended_date_title", QString(), display.amended_date_title, amended);
    display.amended_explanation_value =
        rows.item("amended_explanation_title", QString(), display.amended_explanation_title, amended);
    rows.spacer(amended);

    const bool is_amended = !result.amender.isEmpty();
    if (is_amended) {
        display.amender_value->setText(result_person(zv_string(result.amender)));
        display.amended_changed_value->setText(
            rows.marks_hidden ? QStringLiteral("--")
                              : amended_change_text(result, result.percent_int_manual >= 0,
                                                    result.pass_level_manual >= 0 &&
                                                        result.pass_level_manual != result.pass_level,
                                                    &content));
        display.amended_date_value->setText(long_date(result.amended_date));
        display.amended_explanation_value->setText(result.amender_explanation);
        display.detail_widgets << amended;
        amended.clear();
    }

    const QString shown_user = m_individual_record.get_string(QStringLiteral("zvid"));
    const bool panel = !rows.marks_hidden && m_my_details.can_amend_results && !m_read_only &&
                       shown_user != m_my_details.zvid;
    if (panel) {
        display.amend_expand_link = new zv_label(rows.text("amend_title"), display.panel, rows.link_id);
        connect(display.amend_expand_link, SIGNAL(clicked(QString)), this,
                SLOT(individual_result_amend_expand(QString)));
        rows.put(display.amend_expand_link, ++rows.last, 0);
        display.detail_widgets << display.amend_expand_link.data();

        display.amend_pass_level_title = rows.make(rows.item_title("amend_pass_level_title"));
        display.amend_pass_level_combo = new QComboBox(display.panel);
        for (int level = 1; level <= max_pass_levels; ++level) {
            const QString description = level_text(content, level);
            if (description.isEmpty())
                break;
            display.amend_pass_level_combo->addItem(description);
        }
        const int level = result.pass_level_manual >= 0 ? result.pass_level_manual : result.pass_level;
        display.amend_pass_level_combo->setCurrentIndex(
            level >= 1 && level <= display.amend_pass_level_combo->count() ? level - 1 : -1);
        rows.put(display.amend_pass_level_title, ++rows.last, 0);
        rows.put(display.amend_pass_level_combo, rows.last, 1);

        display.amend_percent_title = rows.make(rows.item_title("amend_percent_title"));
        display.amend_percent_spin = new QDoubleSpinBox(display.panel);
        display.amend_percent_spin->setDecimals(2);
        display.amend_percent_spin->setRange(0.0, 100.0);
        zv_input_kit::locale_numbers(display.amend_percent_spin);
        bool ok = false;
        const double percent =
            (result.percent_int_manual >= 0 ? result.percent_str_manual : result.percent_str).toDouble(&ok);
        if (ok)
            display.amend_percent_spin->setValue(percent);
        rows.put(display.amend_percent_title, ++rows.last, 0);
        rows.put(display.amend_percent_spin, rows.last, 1);

        display.amend_explanation_title = rows.make(rows.item_title("amended_explanation_title"));
        display.amend_explanation_edit = new QLineEdit(display.panel);
        display.amend_explanation_edit->setMaxLength(max_explanation_length);
        rows.put(display.amend_explanation_title, ++rows.last, 0);
        rows.put(display.amend_explanation_edit, rows.last, 1);

        display.amend_link = new zv_label(rows.text("amend_link"), display.panel, rows.link_id);
        connect(display.amend_link, SIGNAL(clicked(QString)), this, SLOT(individual_result_amend(QString)));
        rows.put(display.amend_link, ++rows.last, 1);
        display.amend_widgets << display.amend_pass_level_title.data()
                              << display.amend_pass_level_combo.data() << display.amend_percent_title.data()
                              << display.amend_percent_spin.data() << display.amend_explanation_title.data()
                              << display.amend_explanation_edit.data() << display.amend_link.data();
    }
    if (panel || is_amended)
        rows.spacer();
}

void zv_page_users::individual_result_amend_expand(QString link)
{
    toggle_sub_panel(link, &s_result_display::amend_widgets);
}

void zv_page_users::individual_result_amend(QString link)
{
    const s_result_display* found = resolve_display(link);
    if (!found)
        return;
    const s_result_display& display = *found;
    if (display.amend_widgets.isEmpty() || !display.amend_pass_level_combo || !display.amend_percent_spin ||
        !display.amend_explanation_edit || display.result_index < 0 ||
        display.result_index >= m_results.size())
        return;
    const s_result_details& result = m_results.at(display.result_index);

    zv_string changes;
    const double value = display.amend_percent_spin->value();
    // Rounded, not truncated: 72.57 is 7257 hundredths, as its text says.
    const int percent = qRound(value * 100);
    const int current_percent =
        result.percent_int_manual >= 0 ? result.percent_int_manual : result.percent_int;
    if (percent != current_percent) {
        changes.set(QStringLiteral("percent_int_manual"), percent);
        changes.set(QStringLiteral("percent_str_manual"), value);
    }
    // A level the content does not describe has no item: with none chosen the level stays as it is.
    const int level = display.amend_pass_level_combo->currentIndex() + 1;
    const int current_level = result.pass_level_manual >= 0 ? result.pass_level_manual : result.pass_level;
    if (level >= 1 && level != current_level)
        changes.set(QStringLiteral("pass_level_manual"), level);
    if (changes.is_empty()) {
        emit msg_display(m_spec.get_string(QStringLiteral("amend_result_nothing_changed")));
        return;
    }
    const QString explanation = display.amend_explanation_edit->text().simplified();
    if (zv_text_rules::seen_length(explanation) < min_explanation_length ||
        zv_page_common::has_markup(explanation)) {
        emit msg_display(m_spec.get_string(QStringLiteral("amend_result_explanation_missing")));
        return;
    }

    if (const s_content_record_details* content = content_of(result.cid)) {
        static const QStringList prefixes = {QString(), QStringLiteral("candidate_access."),
                                             QStringLiteral("tutor_access."),
                                             QStringLiteral("learning_manager_access.")};
        const int type = int(m_individual_record.get_int(QStringLiteral("user_type"), 0));
        const QString prefix = type >= 1 && type <= 3 ? prefixes.at(type) : QString();
        const zv_string& record = content->record;
        if (record.get_int(prefix + QStringLiteral("external_amend"), 0) == 1) {
            changes.set(QStringLiteral("make_external_call"), QStringLiteral("1"));
            const QString account_id = m_individual_record.get_string(QStringLiteral("account_id"));
            const QString id_number =
                m_db_accounts
                    ? zv_string(m_db_accounts->get_record(account_id)).get_string(QStringLiteral("id_number"))
                    : QString();
            QString call = record.get_string(prefix + QStringLiteral("external_amend_call"));
            const QList<QPair<QString, QString>> values = {
                {QStringLiteral("__external_id__"),
                 record.get_string(prefix + QStringLiteral("external_id"))},
                {QStringLiteral("__last_name__"),
                 m_individual_record.get_string(QStringLiteral("last_name"))},
                {QStringLiteral("__username__"), m_individual_record.get_string(QStringLiteral("username"))},
                {QStringLiteral("__org_id__"), id_number},
                {QStringLiteral("__ruid__"), result.ruid},
                {QStringLiteral("__percent__"), changes.get_string(QStringLiteral("percent_str_manual"))},
                {QStringLiteral("__pass_level__"), changes.get_string(QStringLiteral("pass_level_manual"))},
                {QStringLiteral("__outcome__"), level_text(*content, level)}};
            for (const auto& entry : values)
                call.replace(entry.first, call_value(entry.second));
            changes.set(QStringLiteral("external_amend_call"), call);
            changes.set(QStringLiteral("external_host"),
                        record.get_string(prefix + QStringLiteral("external_host")));
            changes.set(QStringLiteral("external_port"),
                        record.get_int(prefix + QStringLiteral("external_port"), 80));
        }
    }

    emit call_to_connection_signal(QStringLiteral("<cmd>amend_result</cmd><user_id>") + result.zvid +
                                       QStringLiteral("</user_id><ruid>") + result.ruid +
                                       QStringLiteral("</ruid><amender_explanation>") + explanation +
                                       QStringLiteral("</amender_explanation>") + changes.m_text,
                                   amend_time_out_ms);
    restart_group();
    for (const QPointer<QWidget>& widget : display.amend_widgets) {
        if (widget)
            animate_change(widget, 1, 900, anim_width, false);
    }
    m_animation_group->start(QAbstractAnimation::KeepWhenStopped);
}

void zv_page_users::amend_reply(const QString& data)
{
    const zv_string reply(data);
    s_result_details* found = accepted_result(reply, QStringLiteral("amend_result_fail"));
    if (!found)
        return;
    s_result_details& result = *found;
    const QString ruid = result.ruid;
    const bool percent_changed = !reply.get_string(QStringLiteral("percent_int_manual")).isEmpty();
    if (percent_changed) {
        result.percent_int_manual = int(reply.get_int(QStringLiteral("percent_int_manual"), -1));
        result.percent_str_manual = reply.get_string(QStringLiteral("percent_str_manual"));
    }
    const bool level_changed = !reply.get_string(QStringLiteral("pass_level_manual")).isEmpty();
    if (level_changed)
        result.pass_level_manual = qint16(reply.get_int(QStringLiteral("pass_level_manual"), 0));
    result.amender = reply.get_string(QStringLiteral("amender"));
    result.amender_explanation = reply.get_string(QStringLiteral("amender_explanation"));
    result.amended_date = reply.get_int(QStringLiteral("amended_date"), 0);

    const s_content_record_details* content = content_of(result.cid);
    for (int i : displays_of(ruid)) {
        s_result_display& display = m_result_displays[i];
        if (display.amender_value)
            display.amender_value->setText(result_person(zv_string(result.amender)));
        if (display.amended_changed_value)
            display.amended_changed_value->setText(
                amended_change_text(result, percent_changed, level_changed, content));
        if (display.amended_date_value)
            display.amended_date_value->setText(long_date(result.amended_date));
        if (display.amended_explanation_value)
            display.amended_explanation_value->setText(result.amender_explanation);
        // The headline and the bar follow the amendment at once.
        show_result_score(display, result);
        if (!display.amended_widgets.isEmpty()) {
            if (panel_shows(display.marks_title)) {
                for (const QPointer<QWidget>& widget : qAsConst(display.amended_widgets)) {
                    if (widget)
                        widget->show();
                }
            }
            display.detail_widgets << display.amended_widgets;
            display.amended_widgets.clear();
        }
    }
}
