// The live exam panel of the View tab: the shown user's running or paused exam as the home page's live
// monitor passes it on, the force pause and finish links, and the results asked for again at its end.
#include "zv_modal.h"
#include "zv_page_users.h"

#include <QDateTime>
#include <QGridLayout>

namespace {

// Live exam data for the shown user arrive as one text per update and are written into a panel
// whose grid and widgets are built on the first update. All functions work on m_live_result, whose
// QPointers are tested before use because the widgets can go at any time. An update whose status
// says that the exam is no longer under way takes the panel down again and asks for the user's
// results. The two links come back through one slot, which asks for confirmation and then sends
// the command for that user.
constexpr int live_time_out_ms = 20000;
// Both last_contact and start_time are read with this form; its first eight characters are the
// day, which the contact label compares as text.
const QString stamp_format = QStringLiteral("yyyyMMddhhmmss");

// "45.5%", "45.50 %" and "45.5" are all 4550 hundredths.
int progress_value(QString progress)
{
    // Spaces and the percent sign go first, because the padding below counts characters from the
    // point to the end of the text.
    progress.remove(QLatin1Char(' '));
    progress.remove(QLatin1Char('%'));
    // Zeros are added until two digits follow the point: in "45.5" the point is at 2 and 2 + 3 is
    // more than the 4 characters, so one zero makes it "45.50". An empty text becomes "00" and so
    // gives 0.
    while (progress.indexOf(QLatin1Char('.')) + 3 > progress.size())
        progress += QLatin1Char('0');
    progress.remove(QLatin1Char('.'));
    bool ok = false;
    const int value = progress.toInt(&ok, 10);
    // Text that is no number counts as no progress, so the bar always gets a usable value.
    return ok ? value : 0;
}

} // namespace

void zv_page_users::live_user_info_slot(QString zvid, QString data)
{
    // Data may still come in for a user shown before; they are dropped unless they name the user
    // whose results are on the page and there is a panel to fill.
    zv_user_result_display& live = m_live_result;
    if (zvid != live.zvid || !live.panel)
        return;
    // The widgets are built once and then reused by later updates. Comparing the panel's own
    // layout as well catches a panel that was replaced or lost its grid, where the old grid
    // pointer would say nothing about the present panel.
    if (!live.grid || live.panel->layout() != live.grid) {
        live.grid = new QGridLayout(live.panel);
        if (live.title_label)
            live.title_label->setStyleSheet(
                m_spec.get_string(QStringLiteral("results_display_style"))
                    .replace(QStringLiteral("__colour__"), QStringLiteral("e8e8ff")));
        live.progress_bar = new QProgressBar(live.panel);
        // The range is in hundredths of a percent to match progress_value: 4550 fills the bar to
        // 45.5%, and 10000 is the full bar.
        live.progress_bar->setRange(0, 10000);
        const QString format =
            QStringLiteral("%p% ") + m_spec.get_string(QStringLiteral("complete")) + QStringLiteral("      ");
        live.progress_bar->setFormat(format);
        live.progress_bar->setValue(0);
        live.progress_bar->setMaximumHeight(17);
        // The bar's own text keeps to its right end, over the last column, which no label of the
        // bar's row uses: the exam name, status and last contact lie over the bar's left part.
        live.progress_bar->setStyleSheet(
            m_spec.get_string(QStringLiteral("progress_bar_style_sheet"))
                .replace(QStringLiteral("__colour__"), m_colours.value("green")) +
            QStringLiteral(" QProgressBar { text-align: right; }"));
        // The bar spans all five columns of row 0, and the three labels added to that row
        // afterwards share its cells. It is created before them, so they are stacked above it.
        live.grid->addWidget(live.progress_bar, 0, 0, 1, 5);
        // The last column is kept wide enough for the bar's text at its widest, measured with 100
        // in place of the percentage.
        live.grid->setColumnMinimumWidth(
            4, live.progress_bar->fontMetrics().horizontalAdvance(
                   QString(format).replace(QStringLiteral("%p"), QStringLiteral("100"))));
        // The list holds the addresses of the QPointer members, so that the loop can store each
        // new label in m_live_result itself and not in a copy.
        const QList<QPair<QPointer<QLabel>*, QPair<int, int>>> labels = {
            {&live.exam_name_label, {0, 0}}, {&live.exam_status_label, {0, 1}},
            {&live.contact_label, {0, 2}},   {&live.logged_in_label, {1, 0}},
            {&live.started_label, {1, 1}},   {&live.percent_label, {1, 2}}};
        // Exam names and other received text are shown as plain text, so that markup characters in
        // them are not interpreted.
        for (const auto& entry : labels) {
            *entry.first = new QLabel(live.panel);
            (*entry.first)->setTextFormat(Qt::PlainText);
            live.grid->addWidget(*entry.first, entry.second.first, entry.second.second);
        }
        live.pause_link =
            new zv_label(m_spec.get_string(QStringLiteral("pause_button")), live.panel, QStringLiteral("p"));
        // Both links are connected to the same slot; the "p" or "f" given to the label is what
        // tells live_result_pause_finish which of them was clicked.
        connect(live.pause_link, SIGNAL(clicked(QString)), this, SLOT(live_result_pause_finish(QString)));
        live.grid->addWidget(live.pause_link, 1, 3, Qt::AlignRight);
        live.finish_link =
            new zv_label(m_spec.get_string(QStringLiteral("finish_button")), live.panel, QStringLiteral("f"));
        connect(live.finish_link, SIGNAL(clicked(QString)), this, SLOT(live_result_pause_finish(QString)));
        live.grid->addWidget(live.finish_link, 1, 4, Qt::AlignRight);
        live.line = new QFrame(live.panel);
        live.line->setFrameShape(QFrame::NoFrame);
        live.line->setMinimumHeight(1);
        live.line->setStyleSheet(m_spec.get_string(QStringLiteral("line_style_sheet")));
        live.grid->addWidget(live.line, 2, 0, 1, 5);
    }

    // The data are kept beyond this call because the question in live_result_pause_finish takes
    // the exam name from them. The reference below reads that stored copy.
    live.live_data = zv_string(data);
    const zv_string& info = live.live_data;
    live.ruid = info.get_string(QStringLiteral("ruid"));
    const bool paused = info.get_int(QStringLiteral("paused"), 0) == 1;
    if (live.title_label) {
        live.title_label->setText(
            m_spec.get_string(paused ? QStringLiteral("paused_result") : QStringLiteral("live_result")));
        live.title_label->show();
    }
    if (live.exam_name_label)
        live.exam_name_label->setText(QStringLiteral("  ") + info.get_string(QStringLiteral("exam_name")));
    if (live.progress_bar)
        live.progress_bar->setValue(progress_value(info.get_string(QStringLiteral("progress"))));
    const QStringList statuses =
        m_spec.get_clean_list(QStringLiteral("exam_status_list"), QStringLiteral("|"));
    long long status = info.get_int(QStringLiteral("exam_status"), 0);
    // A status outside the list becomes 0, which keeps the label lookup in range and also counts
    // as ended at the bottom of this method. With an empty list each status becomes 0, and value()
    // then gives an empty text.
    if (status < 0 || status >= statuses.size())
        status = 0;
    if (live.exam_status_label)
        live.exam_status_label->setText(statuses.value(int(status)));
    if (live.contact_label) {
        const QString raw = info.get_string(QStringLiteral("last_contact"));
        const QDateTime contact = QDateTime::fromString(raw, stamp_format);
        const QDate today = m_today();
        QString when;
        // Today and yesterday are recognised by the day at the start of the raw stamp and get the
        // time alone; older contacts get the long date. A stamp that cannot be parsed has an
        // invalid date, whose text is empty.
        if (raw.startsWith(today.toString(QStringLiteral("yyyyMMdd"))))
            when = m_spec.get_string(QStringLiteral("today")) + QStringLiteral(" ") +
                   contact.toString(m_date_format_time_only);
        else if (raw.startsWith(today.addDays(-1).toString(QStringLiteral("yyyyMMdd"))))
            when = m_spec.get_string(QStringLiteral("yesterday")) + QStringLiteral(" ") +
                   contact.toString(m_date_format_time_only);
        else
            when = contact.toString(m_date_format_long_no_day);
        live.contact_label->setText(m_spec.get_string(QStringLiteral("last_contact")) + QStringLiteral(" ") +
                                    when);
    }
    const QStringList logged_on =
        m_spec.get_clean_list(QStringLiteral("logged_on_list"), QStringLiteral("|"));
    const long long logged_in = info.get_int(QStringLiteral("logged_in"), 0);
    // A value outside the list leaves the label as it was, blank on a newly built panel.
    if (live.logged_in_label && logged_in >= 0 && logged_in < logged_on.size())
        live.logged_in_label->setText(QStringLiteral("  ") + logged_on.at(int(logged_in)));
    if (live.started_label)
        live.started_label->setText(
            m_spec.get_string(QStringLiteral("started")) + QStringLiteral(" ") +
            QDateTime::fromString(info.get_string(QStringLiteral("start_time")), stamp_format)
                .toString(m_date_format_long_no_day));
    const int my_type = m_my_details.user_type;
    // The share of correct answers is shown to database managers and above; for other viewers the
    // label stays empty but keeps its place in the grid.
    if (live.percent_label && my_type >= user_database_manager)
        live.percent_label->setText(m_spec.get_string(QStringLiteral("percent_correct")) +
                                    QStringLiteral(" ") + info.get_string(QStringLiteral("c_percent")));
    // The setting can raise the user type needed to force an exam but never lower it below 2: a
    // missing setting gives 0 and so 2, while a setting of 4 asks for type 4.
    const long long threshold = qMax(2LL, m_settings.get_int(QStringLiteral("can_force_finish"), 0));
    // Nobody may force their own exam, and a read-only viewer may force none. These rules are
    // worked out again at each update, so the links follow a change of the settings.
    const bool may_force = my_type >= threshold && live.zvid != m_my_details.zvid && !m_read_only;
    // A paused exam cannot be paused again, so its pause link is hidden while the finish link
    // stays.
    if (live.pause_link)
        live.pause_link->setVisible(may_force && !paused);
    if (live.finish_link)
        live.finish_link->setVisible(may_force);

    // Statuses 1 and 2 keep the panel; 0 and anything above 2 mean that there is nothing live to
    // show. This stands last because the code above still uses the widgets that the call removes.
    if ((status == 0 || status > 2) && live.grid)
        take_down_live_panel();
}

void zv_page_users::take_down_live_panel()
{
    zv_user_result_display& live = m_live_result;
    // The casts bring the QPointers of different types to the one base type that the loop needs;
    // members already gone are null and are skipped.
    for (QWidget* widget :
         {static_cast<QWidget*>(live.title_label), static_cast<QWidget*>(live.progress_bar),
          static_cast<QWidget*>(live.exam_name_label), static_cast<QWidget*>(live.exam_status_label),
          static_cast<QWidget*>(live.contact_label), static_cast<QWidget*>(live.logged_in_label),
          static_cast<QWidget*>(live.started_label), static_cast<QWidget*>(live.percent_label),
          static_cast<QWidget*>(live.pause_link), static_cast<QWidget*>(live.finish_link),
          static_cast<QWidget*>(live.line)}) {
        if (!widget)
            continue;
        if (live.grid)
            live.grid->removeWidget(widget);
        // The widgets are deleted when control is back in the event loop, so one of them may still
        // be in the middle of its own signal here.
        widget->deleteLater();
    }
    // Until deleteLater takes effect the QPointers would still point to the old widgets, and data
    // arriving meanwhile would be written into them. Clearing them now makes the panel count as
    // empty at once.
    live.title_label.clear();
    live.progress_bar.clear();
    live.exam_name_label.clear();
    live.exam_status_label.clear();
    live.contact_label.clear();
    live.logged_in_label.clear();
    live.started_label.clear();
    live.percent_label.clear();
    live.pause_link.clear();
    live.finish_link.clear();
    live.line.clear();
    // At once, not later: live data that follow at once must be able to give the panel a new grid.
    delete live.grid.data();
    live.grid.clear();
    // The exam that has just ended may have added a result, so the list is asked for again with
    // the same command that display_individual_user sends.
    emit call_to_connection_signal(QStringLiteral("<cmd>editor_get_user_results</cmd><zvid>") + live.zvid +
                                       QStringLiteral("</zvid>"),
                                   live_time_out_ms);
}

void zv_page_users::live_result_pause_finish(QString type)
{
    emit msg_display(QString());
    // Any link id other than "p" and "f" is ignored, so an unknown one can never be taken for a
    // finish.
    const bool pause = type == QLatin1String("p");
    if (!pause && type != QLatin1String("f"))
        return;
    // The question names the shown user and the exam the panel shows.
    const int index = user_index(m_live_result.zvid);
    // A user who is no longer in m_users gives an empty name in the question; the command does not
    // depend on the name, as it carries the zvid.
    const QString name =
        index >= 0 ? m_users.at(index).first_name + QStringLiteral(" ") + m_users.at(index).last_name
                   : QString();
    const QString question = m_spec
                                 .get_string(pause ? QStringLiteral("force_pause_warning")
                                                   : QStringLiteral("force_finish_warning"))
                                 .replace(QStringLiteral("__name__"), name)
                                 .replace(QStringLiteral("__exam__"),
                                          m_live_result.live_data.get_string(QStringLiteral("exam_name")));
    const QMessageBox::StandardButton answer =
        zv_modal::question(this, m_spec.get_string(QStringLiteral("application_title")), question,
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::No)
        return;
    // Nothing on the panel is changed here: the new state shows when the next live data arrive.
    emit call_to_connection_signal((pause ? QStringLiteral("<cmd>force_pause</cmd><zvid>")
                                          : QStringLiteral("<cmd>force_finish</cmd><zvid>")) +
                                       m_live_result.zvid + QStringLiteral("</zvid>"),
                                   live_time_out_ms);
}
