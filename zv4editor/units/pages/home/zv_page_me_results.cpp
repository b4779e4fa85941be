// Live and paused exam rows: made from the station's exam records, refreshed in place, laid into a
// panel's grid on two lines, expanded and contracted, and the force pause and finish commands.
#include "zv_page_me.h"

#include "zv_disabled_reason.h"
#include "zv_home_protocol.h"
#include "zv_home_text.h"
#include "zv_modal.h"
#include "zv_push_button.h"
#include "zv_tool_button.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

using namespace zv_home;

namespace {

// An index read from a record, 0 when missing, negative or past the list.
int list_index(const zv_string& data, const QString& key, int size)
{
    const long long value = data.get_int(key, 0);
    return value < 0 || value >= size ? 0 : int(value);
}

// "45.5%" as hundredths of a percent: two digits after the point, then read as a whole number.
int progress_value(QString progress)
{
    progress.remove(QLatin1Char(' '));
    progress.remove(QLatin1Char('%'));
    while (progress.indexOf(QLatin1Char('.')) + 3 > progress.size())
        progress.append(QLatin1Char('0'));
    progress.remove(QLatin1Char('.'));
    bool ok = false;
    const int value = progress.toInt(&ok);
    return ok ? value : 0;
}

} // namespace

zv_result_display zv_page_me::create_results_display(zv_string data, QPointer<QWidget> parent, bool live,
                                                     bool with_widgets)
{
    zv_result_display row;
    row.exam_data = data;
    row.zvid = data.get_string(QStringLiteral("zvid"));
    row.ruid = data.get_string(QStringLiteral("ruid"));
    row.has_widgets = with_widgets;
    if (!with_widgets)
        return row;

    row.name_button = new zv_tool_button(plain_button_text(data.get_string(QStringLiteral("udn"))),
                                         parent ? parent : m_parking, QString(), 0, 0, row.zvid, 0);
    row.name_button->setToolTip(plain_tip(data.get_string(QStringLiteral("account_name"))));
    connect(row.name_button, SIGNAL(click_signal(QString, int)), this,
            SLOT(expand_contract_result(QString, int)));
    // Until a panel's grid takes them, the row's widgets wait hidden on the page.
    row.logged_in_label = new QLabel(m_parking);
    row.logged_in_label->setTextFormat(Qt::RichText); // our own log-on texts, coloured
    row.progress_bar = new QProgressBar(m_parking);
    row.progress_bar->setRange(0, 10000);
    row.progress_bar->setFormat(QStringLiteral("%p% ") + text(QStringLiteral("complete")) +
                                QStringLiteral("      "));
    row.progress_bar->setValue(0);
    row.progress_bar->setMaximumHeight(17);
    row.progress_bar->setStyleSheet(text(QStringLiteral("progress_bar_style_sheet")));
    row.exam_label = plain_label(QString(), m_parking);
    row.last_contact_label = plain_label(QString(), m_parking);
    const QDateTime start =
        QDateTime::fromString(data.get_string(QStringLiteral("start_time")), stamp_format);
    row.started_label = plain_label(text(QStringLiteral("started")) + QStringLiteral(" ") +
                                        (start.isValid() ? start.toString(m_date_format) : QString()),
                                    m_parking);
    row.started_label->hide();
    if (user_type() >= 4) {
        row.percent_label = plain_label(QString(), m_parking);
        row.percent_label->hide();
    }
    if (parent)
        create_pause_and_finish_buttons(row, parent, data);
    update_results_display(row, data, live);
    return row;
}

int zv_page_me::update_results_display(zv_result_display& row, zv_string data, bool live)
{
    row.exam_data = data;
    const int status = list_index(data, QStringLiteral("exam_status"), m_exam_status_list.size());
    if (!row.has_widgets)
        return status;

    if (row.exam_label)
        row.exam_label->setText(data.get_string(QStringLiteral("exam_name")) + QStringLiteral(": ") +
                                m_exam_status_list.value(status));
    const int logged = list_index(data, QStringLiteral("logged_in"), m_logged_on_list.size());
    const bool alert = live && logged != 1;
    if (row.logged_in_label) {
        row.logged_in_label->clear();
        const QString entry = m_logged_on_list.value(logged);
        row.logged_in_label->setText(alert ? alert_open + entry + alert_close : entry);
    }
    if (row.name_button) {
        row.name_button->setText(plain_button_text(row.exam_data.get_string(QStringLiteral("udn"))));
        // A new style sheet restyles the button: only when the colour changes.
        const QString colour = alert ? QStringLiteral("#900000") : QStringLiteral("black");
        if (!row.name_button->styleSheet().contains(QStringLiteral("color: ") + colour + QLatin1Char(';')))
            row.name_button->set_colour(colour);
    }
    if (row.last_contact_label)
        row.last_contact_label->setText(text(QStringLiteral("last_contact")) + QStringLiteral(" ") +
                                        get_relative_date(data.get_string(QStringLiteral("last_contact"))));
    if (row.progress_bar)
        row.progress_bar->setValue(progress_value(data.get_string(QStringLiteral("progress"))));
    if (row.percent_label)
        row.percent_label->setText(text(QStringLiteral("percent_correct")) + QStringLiteral(" ") +
                                   data.get_string(QStringLiteral("c_percent")));
    return status;
}

void zv_page_me::display_result_bar(zv_result_display& row, zv_splitter_panel& panel, int grid_row)
{
    QGridLayout* grid = panel.grid;
    if (!grid)
        return;
    if (!row.force_finish_button)
        create_pause_and_finish_buttons(row, panel.frame, row.exam_data);
    if (grid_row < 0)
        grid_row = grid->rowCount();
    auto put = [grid](QWidget* widget, int line, int column, int columns, Qt::Alignment alignment = {}) {
        if (widget)
            grid->addWidget(widget, line, column, 1, columns, alignment);
    };
    put(row.name_button, grid_row, 0, 1);
    put(row.progress_bar, grid_row, 1, 6);
    put(row.exam_label, grid_row, 2, 2);
    put(row.last_contact_label, grid_row, 4, 2);
    put(row.logged_in_label, grid_row + 1, 1, 1);
    put(row.started_label, grid_row + 1, 2, 2);
    put(row.percent_label, grid_row + 1, 4, 1);
    put(row.force_pause_button, grid_row + 1, 5, 1, Qt::AlignRight);
    put(row.force_finish_button, grid_row + 1, 6, 1, Qt::AlignRight);
    for (QLabel* label : {row.logged_in_label.data(), row.started_label.data(), row.percent_label.data()}) {
        if (label)
            label->hide();
    }
}

void zv_page_me::create_pause_and_finish_buttons(zv_result_display& row, QPointer<QWidget> parent,
                                                 zv_string data)
{
    if (!parent || row.zvid.isEmpty() || row.force_pause_button || row.force_finish_button)
        return;
    const QString zvid = data.get_string(QStringLiteral("zvid"));
    auto make = [&](const QString& key, const char* slot) {
        auto* button = new zv_push_button(text(key), parent, zvid, 0);
        button->setAttribute(Qt::WA_MacSmallSize);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, SIGNAL(click_signal(QString, int)), this, slot);
        QTimer::singleShot(50, button, SLOT(hide()));
        return button;
    };
    row.force_pause_button = make(QStringLiteral("pause_button"), SLOT(pause_exam(QString, int)));
    row.force_finish_button = make(QStringLiteral("finish_button"), SLOT(finish_exam(QString, int)));
}

void zv_page_me::ask_force(const QString& id, bool finish)
{
    emit msg_display(QString());
    // The question names the candidate and the exam, as the row shows them.
    zv_string exam;
    for (const QList<zv_result_display>* rows : {&m_live_results, &m_paused_results}) {
        const int index = find_row(*rows, id);
        if (index >= 0 && exam.is_empty())
            exam = rows->at(index).exam_data;
    }
    const QString question =
        text(finish ? QStringLiteral("force_finish_warning") : QStringLiteral("force_pause_warning"))
            .replace(QStringLiteral("__name__"), exam.get_string(QStringLiteral("udn")))
            .replace(QStringLiteral("__exam__"), exam.get_string(QStringLiteral("exam_name")));
    const QMessageBox::StandardButton answer =
        zv_modal::question(this, text(QStringLiteral("application_title")), question,
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    const QString& command = finish ? force_finish_command : force_pause_command;
    emit call_to_connection_signal(QStringLiteral("<cmd>") + command + QStringLiteral("</cmd><zvid>") + id +
                                       QStringLiteral("</zvid>"),
                                   command_timeout_ms);
}

void zv_page_me::pause_exam(QString id, int type)
{
    Q_UNUSED(type)
    ask_force(id, false);
}

void zv_page_me::finish_exam(QString id, int type)
{
    Q_UNUSED(type)
    ask_force(id, true);
}

bool zv_page_me::force_allowed(const zv_result_display& row) const
{
    return force_refusal(row).isEmpty();
}

QString zv_page_me::force_refusal(const zv_result_display& row) const
{
    if (m_my_details.read_only)
        return text(QStringLiteral("force_not_read_only"));
    if (row.zvid == m_my_details.zvid)
        return text(QStringLiteral("force_not_own_exam"));
    if (user_type() < m_force_finish_level)
        return text(QStringLiteral("force_needs_type"))
            .replace(QStringLiteral("__type__"),
                     m_user_type_titles.value(m_force_finish_level, QString::number(m_force_finish_level)));
    return QString();
}

void zv_page_me::offer_force(const zv_result_display& row, bool live, bool shown)
{
    // Buttons that may not be used stand switched off where they would be, and say why.
    const QString refusal = force_refusal(row);
    for (zv_push_button* button :
         {live ? row.force_pause_button.data() : nullptr, row.force_finish_button.data()}) {
        if (!button)
            continue;
        button->setVisible(shown);
        zv_set_disabled_with_reason(button, !refusal.isEmpty(), refusal);
    }
}

void zv_page_me::expand_contract_result(QString id, int type)
{
    Q_UNUSED(type)
    auto toggle = [this](zv_result_display& row, bool live) {
        bool expanded = true;
        if (row.started_label) {
            // Its own shown state, whether or not the page is on the screen.
            expanded = row.started_label->isHidden();
            row.started_label->setVisible(expanded);
        }
        offer_force(row, live, expanded);
        if (row.percent_label)
            row.percent_label->setVisible(expanded);
        if (row.logged_in_label)
            row.logged_in_label->setVisible(expanded);
    };
    const int live = find_row(m_live_results, id);
    if (live >= 0)
        toggle(m_live_results[live], true);
    const int paused = find_row(m_paused_results, id);
    if (paused >= 0)
        toggle(m_paused_results[paused], false);
}

int zv_page_me::find_row(const QList<zv_result_display>& rows, const QString& zvid)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).zvid == zvid)
            return i;
    }
    return -1;
}
