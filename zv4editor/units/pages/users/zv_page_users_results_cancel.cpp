// Cancelling and resurrecting a result: the cancelled or resurrected details, the resurrect and cancel
// panels and the notes row of a result panel, the command sent, and the station's reply in place.
#include "zv_page_common.h"
#include "zv_page_users.h"
#include "zv_page_users_panel_rows.h"
#include "zv_text_rules.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace {

constexpr int cancel_time_out_ms = 2000;
constexpr int min_explanation_length = 15;
constexpr int max_explanation_length = 100;
const QString link_separator = QStringLiteral("zvsep");

void add_missing(QList<QPointer<QWidget>>& list, QWidget* widget)
{
    if (widget && !list.contains(widget))
        list << widget;
}

void take_out(QList<QPointer<QWidget>>& list, QWidget* widget)
{
    if (!widget)
        return;
    list.removeAll(widget);
    widget->hide();
}

} // namespace

void zv_page_users::add_cancel_rows(s_panel_rows& rows, s_result_details& result)
{
    s_result_display& display = rows.display;
    const int first = rows.last + 1;
    auto hidden_label = [&](const QString& text, int row, int column) {
        QLabel* label = rows.make(text);
        label->hide();
        rows.put(label, row, column);
        return label;
    };
    display.cancellation_title = hidden_label(QString(), first, 0);
    display.cancellation_title->setFont(rows.bold);
    display.cancellation_by_title = hidden_label(QString(), first + 1, 0);
    display.cancellation_by_value = hidden_label(QString(), first + 1, 1);
    display.cancellation_date_title = hidden_label(rows.item_title("cancelled_date_title"), first + 2, 0);
    display.cancellation_date_value = hidden_label(QString(), first + 2, 1);
    display.cancellation_explanation_title =
        hidden_label(rows.item_title("cancelled_explanation_title"), first + 3, 0);
    display.cancellation_explanation_value = hidden_label(QString(), first + 3, 1);
    rows.last = first + 3;

    bool shown = false;
    if (!result.canceller.isEmpty()) {
        display.cancellation_title->setText(
            rows.text(result.cancelled ? "cancelled_title" : "resurrected_title"));
        display.cancellation_by_title->setText(
            rows.item_title(result.cancelled ? "cancelled_by_title" : "resurrected_by_title"));
        display.cancellation_by_value->setText(result_person(zv_string(result.canceller)));
        display.cancellation_date_value->setText(long_date(result.cancel_date));
        display.cancellation_explanation_value->setText(result.cancel_explanation);
        display.detail_widgets << display.cancellation_title.data() << display.cancellation_by_title.data()
                               << display.cancellation_by_value.data()
                               << display.cancellation_date_title.data()
                               << display.cancellation_date_value.data();
        if (result.cancelled)
            display.detail_widgets << display.cancellation_explanation_title.data()
                                   << display.cancellation_explanation_value.data();
        shown = true;
    }

    const QString shown_user = m_individual_record.get_string(QStringLiteral("zvid"));
    const bool offered = !rows.marks_hidden && !m_read_only && shown_user != m_my_details.zvid;
    auto confirm_id = [&](const char* action) {
        return rows.link_id + link_separator + result.ruid + link_separator + QString::fromLatin1(action);
    };
    if (offered && m_my_details.can_resurrect) {
        display.resurrect_expand_link =
            new zv_label(rows.text("resurrect_title"), display.panel, rows.link_id);
        connect(display.resurrect_expand_link, SIGNAL(clicked(QString)), this,
                SLOT(individual_result_resurrect_expand(QString)));
        rows.put(display.resurrect_expand_link, ++rows.last, 0);
        if (result.cancelled)
            display.detail_widgets << display.resurrect_expand_link.data();
        else
            display.resurrect_expand_link->hide();
        auto* box = new QHBoxLayout;
        display.resurrect_explanation_text = rows.make(rows.item_title("resurrect_explanation_text"));
        display.resurrect_link =
            new zv_label(rows.item_title("resurrect_link"), display.panel, confirm_id("0"));
        connect(display.resurrect_link, SIGNAL(clicked(QString)), this,
                SLOT(individual_result_cancel_resurrect(QString)));
        box->addWidget(display.resurrect_explanation_text);
        box->addWidget(display.resurrect_link);
        box->addStretch();
        display.grid->addLayout(box, ++rows.last, 1);
        display.resurrect_widgets << display.resurrect_explanation_text.data()
                                  << display.resurrect_link.data();
        shown = true;
    }
    bool cancel_panel = false;
    if (offered && m_my_details.can_cancel) {
        display.cancel_expand_link = new zv_label(rows.text("cancel_title"), display.panel, rows.link_id);
        connect(display.cancel_expand_link, SIGNAL(clicked(QString)), this,
                SLOT(individual_result_cancel_expand(QString)));
        rows.put(display.cancel_expand_link, ++rows.last, 0);
        if (result.cancelled)
            display.cancel_expand_link->hide();
        else
            display.detail_widgets << display.cancel_expand_link.data();
        auto* box = new QHBoxLayout;
        display.cancel_explanation_title = rows.make(rows.item_title("cancel_explanation_title"));
        display.cancel_explanation_edit = new QLineEdit(display.panel);
        display.cancel_explanation_edit->setMaxLength(max_explanation_length);
        display.cancel_link = new zv_label(rows.item_title("cancel_link"), display.panel, confirm_id("1"));
        connect(display.cancel_link, SIGNAL(clicked(QString)), this,
                SLOT(individual_result_cancel_resurrect(QString)));
        box->addWidget(display.cancel_explanation_title);
        box->addWidget(display.cancel_explanation_edit);
        box->addWidget(display.cancel_link);
        box->addStretch();
        display.grid->addLayout(box, ++rows.last, 1);
        display.cancel_explanation_text = rows.make(rows.item_title("cancel_explanation_text"));
        rows.put(display.cancel_explanation_text, ++rows.last, 1);
        display.cancel_widgets << display.cancel_explanation_title.data()
                               << display.cancel_explanation_edit.data() << display.cancel_link.data()
                               << display.cancel_explanation_text.data();
        cancel_panel = true;
    }
    if (cancel_panel || shown)
        rows.spacer();

    if (!rows.marks_hidden && !result.custom_result_note.isEmpty() && shown_user != m_my_details.zvid) {
        result.custom_result_note.replace(QStringLiteral("zvsep62marker"), QStringLiteral("\n"));
        display.notes_title = rows.section("notes_title");
        display.notes_value = rows.make(result.custom_result_note);
        rows.put(display.notes_value, rows.last, 1);
        display.detail_widgets << display.notes_value.data();
        rows.spacer();
    }
}

void zv_page_users::individual_result_cancel_expand(QString link)
{
    toggle_sub_panel(link, &s_result_display::cancel_widgets);
}

void zv_page_users::individual_result_resurrect_expand(QString link)
{
    toggle_sub_panel(link, &s_result_display::resurrect_widgets);
}

void zv_page_users::individual_result_cancel_resurrect(QString link)
{
    const QStringList pieces = link.split(link_separator, Qt::KeepEmptyParts);
    if (pieces.size() < 3)
        return;
    const s_result_display* found = resolve_display(pieces.at(0));
    if (!found)
        return;
    const s_result_display& display = *found;
    const QString ruid = pieces.at(1);
    const QString action = pieces.at(2);
    // A viewer with the resurrect right alone has no explanation field: the resurrect goes without one.
    const QString explanation =
        display.cancel_explanation_edit ? display.cancel_explanation_edit->text() : QString();
    if (zv_page_common::has_markup(explanation) ||
        (action == QLatin1String("1") && zv_text_rules::seen_length(explanation) < min_explanation_length)) {
        emit msg_display(m_spec.get_string(QStringLiteral("cancel_result_no_explanation")));
        return;
    }
    for (const s_result_details& result : qAsConst(m_results)) {
        if (result.ruid != ruid)
            continue;
        emit call_to_connection_signal(
            QStringLiteral("<cmd>cancel_resurrect_result</cmd><action>") + action +
                QStringLiteral("</action><uzvid>") + result.zvid + QStringLiteral("</uzvid><ruid>") + ruid +
                QStringLiteral("</ruid><explanation>") + explanation + QStringLiteral("</explanation>"),
            cancel_time_out_ms);
        break;
    }
    for (const QList<QPointer<QWidget>>* list : {&display.cancel_widgets, &display.resurrect_widgets}) {
        for (const QPointer<QWidget>& widget : *list) {
            if (widget)
                widget->hide();
        }
    }
}

void zv_page_users::cancel_reply(const QString& data)
{
    const zv_string reply(data);
    s_result_details* found = accepted_result(reply, QStringLiteral("cancel_result_fail"));
    if (!found)
        return;
    s_result_details& result = *found;
    const QString ruid = result.ruid;
    result.cancelled = reply.get_int(QStringLiteral("action"), 0) == 1;
    result.cancel_explanation =
        result.cancelled ? reply.get_string(QStringLiteral("explanation")) : QString();
    result.cancel_date = reply.get_int(QStringLiteral("cancel_date"), 0);
    result.canceller = reply.get_string(QStringLiteral("canceller"));

    const QString bar_sheet = m_spec.get_string(QStringLiteral("progress_bar_style_sheet"));
    const s_content_record_details* content = content_of(result.cid);
    for (int i : displays_of(ruid)) {
        s_result_display& display = m_result_displays[i];
        QList<QPointer<QWidget>>& details = display.detail_widgets;
        const bool open = panel_shows(display.marks_title);
        if (display.cancellation_by_value)
            display.cancellation_by_value->setText(result_person(zv_string(result.canceller)));
        if (display.cancellation_date_value)
            display.cancellation_date_value->setText(long_date(result.cancel_date));
        if (display.cancellation_explanation_value)
            display.cancellation_explanation_value->setText(result.cancel_explanation);
        if (display.cancellation_title)
            display.cancellation_title->setText(m_spec.get_string(
                result.cancelled ? QStringLiteral("cancelled_title") : QStringLiteral("resurrected_title")));
        if (display.cancellation_by_title)
            display.cancellation_by_title->setText(
                QStringLiteral(" ") + m_spec.get_string(result.cancelled
                                                            ? QStringLiteral("cancelled_by_title")
                                                            : QStringLiteral("resurrected_by_title")));
        QWidget* leaving = result.cancelled ? static_cast<QWidget*>(display.cancel_expand_link)
                                            : static_cast<QWidget*>(display.resurrect_expand_link);
        QWidget* coming = result.cancelled ? static_cast<QWidget*>(display.resurrect_expand_link)
                                           : static_cast<QWidget*>(display.cancel_expand_link);
        take_out(details, leaving);
        if (coming) {
            details << coming;
            if (open)
                coming->show();
        }
        for (QWidget* label : {static_cast<QWidget*>(display.cancellation_title),
                               static_cast<QWidget*>(display.cancellation_by_title),
                               static_cast<QWidget*>(display.cancellation_by_value)})
            add_missing(details, label);
        const bool explanation_row =
            display.cancellation_explanation_title && display.cancellation_explanation_value;
        if (result.cancelled) {
            add_missing(details, display.cancellation_date_title);
            add_missing(details, display.cancellation_date_value);
            if (explanation_row) {
                add_missing(details, display.cancellation_explanation_title);
                add_missing(details, display.cancellation_explanation_value);
                if (open) {
                    for (QWidget* label : {static_cast<QWidget*>(display.cancellation_title),
                                           static_cast<QWidget*>(display.cancellation_by_title),
                                           static_cast<QWidget*>(display.cancellation_by_value),
                                           static_cast<QWidget*>(display.cancellation_date_title),
                                           static_cast<QWidget*>(display.cancellation_date_value),
                                           static_cast<QWidget*>(display.cancellation_explanation_title),
                                           static_cast<QWidget*>(display.cancellation_explanation_value)}) {
                        if (label)
                            label->show();
                    }
                }
            }
        } else {
            if (display.cancellation_date_title && display.cancellation_date_value) {
                add_missing(details, display.cancellation_date_title);
                add_missing(details, display.cancellation_date_value);
            }
            if (explanation_row) {
                take_out(details, display.cancellation_explanation_title);
                take_out(details, display.cancellation_explanation_value);
            }
        }
        if (display.progress_bar)
            display.progress_bar->setStyleSheet(
                QString(bar_sheet).replace(QStringLiteral("__colour__"), bar_colour(result, content)));
    }
}
