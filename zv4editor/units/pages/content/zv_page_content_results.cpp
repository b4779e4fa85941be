// The results tab of the content page: the report choice, the eight results panels of the summary and
// the question-analysis panes, built when a report is first chosen; the report requests of the tab and
// the report replies.
#include "zv_page_content.h"

#include "zv_splitter.h"
#include "zv_splitter_handle.h"

#include "zv_report_areas.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Handed to the connection with each report request of this tab: 20 seconds, counted in
// milliseconds.
constexpr int report_time_out_ms = 20000;
// Goes out in each request and is compared with the target of each reply, so report_reply passes
// over replies meant for other pages.
const QString target = QStringLiteral("content");

// The heading row of a report: the analysed count beside the results not included.
QVBoxLayout* make_heading(QWidget* heading, QPointer<QLabel>& analysed, QPointer<QLabel>& not_included)
{
    // The labels become children of the heading, and the QPointers turn null when it is destroyed,
    // which is why later code tests them before use. The layout is returned so that the caller can
    // put more under the row, as the question analysis does with its explanation.
    auto* layout = new QVBoxLayout(heading);
    auto* row = new QHBoxLayout;
    analysed = new QLabel(heading);
    not_included = new QLabel(heading);
    // Plain text shows any markup in a text literally instead of rendering it.
    analysed->setTextFormat(Qt::PlainText);
    not_included->setTextFormat(Qt::PlainText);
    row->addWidget(analysed, 0, Qt::AlignHCenter);
    row->addWidget(not_included, 0, Qt::AlignHCenter);
    layout->addLayout(row);
    return layout;
}

} // namespace

// Makes only the light part of the tab: title, choice and a stack with one blank page. The
// individual title label must exist before this runs, because its font is copied here.
void zv_page_content::build_results_tab()
{
    m_results_tab = new QWidget(this);
    m_results_title_label = new QLabel(this);
    m_results_title_label->setAttribute(Qt::WA_MacNormalSize);
    m_results_title_label->setFont(m_individual_title_label->font());
    m_results_title_label->setAlignment(Qt::AlignHCenter);
    m_results_title_label->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout;
    layout->addWidget(m_results_title_label);

    // A choice's position is also its page in the stack: 0 none, 1 summary, 2 question analysis.
    // The order here, in apply_report_rights and in build_report_areas must stay the same.
    m_results_combo = new QComboBox(m_results_tab);
    m_results_combo->addItem(m_spec.get_string(QStringLiteral("results_none")), QStringLiteral("none"));
    m_results_combo->addItem(m_spec.get_string(QStringLiteral("results_summary")), QStringLiteral("results"));
    m_results_combo->addItem(m_spec.get_string(QStringLiteral("results_qa")), QStringLiteral("qa"));
    // Connected only now, so filling the choice asks for no report.
    connect(m_results_combo, SIGNAL(currentIndexChanged(int)), this, SLOT(results_report_select(int)));
    layout->addWidget(m_results_combo);

    m_results_stack = new QStackedWidget(m_results_tab);
    layout->addWidget(m_results_stack);
    // Page 0, the blank page behind the first choice. The stack takes ownership of it.
    m_results_stack->addWidget(new QWidget);

    m_results = new zv_results(this);
    // Setting the layout also makes the title label, created as a child of the page, a child of
    // the tab.
    m_results_tab->setLayout(layout);
}

// The summary's eight panels and the question-analysis panes are most of the page's making: they are
// made when a report is first chosen.
void zv_page_content::build_report_areas()
{
    // Without a stack the flag stays down, so a call made before build_results_tab does not
    // prevent a later one from building.
    if (m_report_areas_built || !m_results_stack)
        return;
    m_report_areas_built = true;
    // The summary: a heading over the eight panels.
    QScrollArea* summary = zv_report_areas::make_scroll_area(m_results_stack, m_results_splitter);
    m_results_animation = new QParallelAnimationGroup;
    m_results_browser.header = new QWidget(m_results_splitter);
    m_results_browser.header->setMaximumHeight(80);
    make_heading(m_results_browser.header, m_results_browser.analysed_label,
                 m_results_browser.not_included_label);
    m_results_splitter->addWidget(m_results_browser.header);
    // The slot is passed as a string, so renaming individual_results or changing its parameters
    // still compiles here and shows only when the connection is made at run time.
    zv_report_areas::build_panels(m_results_browser, m_results_splitter, m_results, m_spec, this,
                                  SLOT(individual_results(QString, int)));
    // Becomes page 1 of the stack, and the question analysis below becomes page 2, matching the
    // positions in the choice.
    m_results_stack->addWidget(summary);

    // The question analysis: a heading over the current version and versions 1 to 50.
    m_qa_browser.scroll_area = zv_report_areas::make_scroll_area(this, m_qa_splitter);
    m_qa_browser.header = new QWidget(m_qa_splitter);
    m_qa_browser.header->setFixedHeight(80);
    QVBoxLayout* heading =
        make_heading(m_qa_browser.header, m_qa_browser.analysed_label, m_qa_browser.not_included_label);
    m_qa_browser.explanation_label = new QLabel(m_qa_browser.header);
    m_qa_browser.explanation_label->setWordWrap(true);
    heading->addWidget(m_qa_browser.explanation_label);
    m_qa_splitter->addWidget(m_qa_browser.header);
    zv_report_areas::build_panes(m_qa_browser, m_qa_splitter, m_spec);
    m_results_stack->addWidget(m_qa_browser.scroll_area);
    // As a log-on leaves them.
    zv_report_areas::show_panels(m_results_browser, false);
    // apply_report_rights may have run before the panels existed and could then only store the
    // flag; it takes effect here.
    zv_report_areas::show_panel_links(m_results_browser, m_report_links_shown);
}

void zv_page_content::show_results_splitters(bool show)
{
    if (m_report_areas_built)
        zv_report_areas::show_panels(m_results_browser, show);
}

// Gives an empty string when no record is shown or the index lies past the end of the list, which
// the callers read as nothing to report on. Requests carry this zvid and not the index, because an
// index can come to mean another record when the list changes.
QString zv_page_content::shown_zvid() const
{
    if (m_shown_record < 0 || m_shown_record >= m_content_records.size())
        return QString();
    return m_content_records.at(m_shown_record).zvid;
}

// Fills the choice again for the current user. A report setting is the lowest user type allowed:
// with reports.show_question_analysis at 3, type 2 gets no question analysis and type 3 does.
void zv_page_content::apply_report_rights()
{
    const bool was_updating = m_updating;
    // Clearing and refilling the combo box changes its current index and so signals
    // results_report_select, which returns while this flag is up. The former value is put back at
    // the end, so a caller's own update is not cut short.
    m_updating = true;
    show_results_splitters(false);
    if (m_results_combo) {
        m_results_combo->clear();
        m_results_combo->addItem(m_spec.get_string(QStringLiteral("results_none")), QStringLiteral("none"));
        m_results_combo->addItem(m_spec.get_string(QStringLiteral("results_summary")),
                                 QStringLiteral("results"));
        // Being last, this item can be left out without moving the positions of the others.
        if (m_settings.get_int(QStringLiteral("reports.show_question_analysis"), 0) <= m_user_type)
            m_results_combo->addItem(m_spec.get_string(QStringLiteral("results_qa")), QStringLiteral("qa"));
    }
    // The slot was held off above, so the stack has to be put back on its blank page by hand.
    if (m_results_stack)
        m_results_stack->setCurrentIndex(0);
    m_report_links_shown =
        m_settings.get_int(QStringLiteral("reports.show_individual_links"), 0) <= m_user_type;
    if (m_report_areas_built)
        zv_report_areas::show_panel_links(m_results_browser, m_report_links_shown);
    m_updating = was_updating;
}

void zv_page_content::reset_results_tab()
{
    if (shown_zvid().isEmpty())
        return;
    // Nothing of the previous record's reports stays under this one, not even until a reply comes.
    // The waiting subjects stay: their replies still come, in order, and are dropped.
    if (m_report_areas_built) {
        zv_report_areas::clear_summary(m_results_browser, m_results_animation);
        zv_report_areas::clear_question_analysis(m_qa_browser);
    }
    // The choice goes back with its page, so choosing the summary again asks for it.
    m_updating = true;
    if (m_results_combo)
        m_results_combo->setCurrentIndex(0);
    m_updating = false;
    // Called directly, and only once the flag is down: the slot returns at once while it is up,
    // and the combo box signals only a real change of index.
    results_report_select(0);
}

// Unlike reset_results_tab, this works with no record shown, and it also forgets the waiting
// subjects and any awaited publish feedback.
void zv_page_content::clear_results_tab()
{
    if (m_report_areas_built) {
        zv_report_areas::clear_summary(m_results_browser, m_results_animation);
        zv_report_areas::clear_question_analysis(m_qa_browser);
    }
    m_report_subjects.clear();
    if (m_results_title_label)
        m_results_title_label->clear();
    if (m_results_stack)
        m_results_stack->setCurrentIndex(0);
    m_publish_waiting = false;
}

// Shows the chosen page, puts a waiting text on it and asks the station for the report;
// report_reply fills it in later. An emptied combo box signals -1, which is ignored.
void zv_page_content::results_report_select(int index)
{
    if (m_updating || !m_results_stack || index < 0)
        return;
    const QString zvid = shown_zvid();
    if (zvid.isEmpty())
        return;
    // Must come before the count check: until the areas are built the stack holds one page, so
    // choice 1 would be turned away.
    if (index > 0)
        build_report_areas();
    if (index >= m_results_stack->count())
        return;
    m_results_stack->setCurrentIndex(index);
    show_results_splitters(false);
    if (m_results_browser.not_included_label)
        m_results_browser.not_included_label->clear();
    // The blank page needs no request, so only the heading left from the summary is emptied.
    if (index == 0) {
        if (m_results_browser.analysed_label)
            m_results_browser.analysed_label->clear();
        return;
    }
    const QString waiting = m_spec.get_string(QStringLiteral("retrieving_report"));
    if (index == 1) {
        if (m_results_browser.analysed_label)
            m_results_browser.analysed_label->setText(waiting);
        // The record is noted before the request is emitted, so that it can be matched however
        // soon the reply comes.
        m_report_subjects.asked(QStringLiteral("results"), QStringLiteral("_e"), zvid);
        emit call_to_connection_signal(
            zv_report_areas::request(QStringLiteral("results"), zvid, QStringLiteral("_e"), false, target),
            report_time_out_ms);
        return;
    }
    for (QLabel* label : {m_qa_browser.analysed_label.data(), m_qa_browser.not_included_label.data()})
        if (label)
            label->clear();
    if (m_qa_browser.explanation_label)
        m_qa_browser.explanation_label->setText(waiting);
    // Panes of an earlier analysis would otherwise stand under the waiting text.
    zv_report_areas::hide_panes(m_qa_browser);
    m_report_subjects.asked(QStringLiteral("questions"), QStringLiteral("_e"), zvid);
    emit call_to_connection_signal(
        zv_report_areas::request(QStringLiteral("questions"), zvid, QStringLiteral("_e"), false, target),
        report_time_out_ms);
}

// Asks for one panel's report of the shown record. The waiting text goes on that panel only, and
// the rest of the summary stays as it is.
void zv_page_content::individual_results(QString id, int)
{
    if (m_updating)
        return;
    const QString zvid = shown_zvid();
    if (zvid.isEmpty())
        return;
    // An id that is not in the list gives -1: no waiting text is shown, but the request still
    // goes.
    const int panel = zv_report_areas::panel_ids().indexOf(id);
    if (panel >= 0)
        if (zv_report_label* label = m_results_browser.panel(panel).message_label)
            label->setText(m_spec.get_string(QStringLiteral("retrieving_report")));
    // An id of abc asks with the suffix _abc; report_reply finds the panel again from the suffix
    // in the reply.
    const QString suffix = QStringLiteral("_") + id;
    m_report_subjects.asked(QStringLiteral("results"), suffix, zvid);
    emit call_to_connection_signal(
        zv_report_areas::request(QStringLiteral("results"), zvid, suffix, false, target), report_time_out_ms);
}

// Filters by target, folder and record in that order before anything is drawn, then passes the
// reply to the question analysis, one panel or the whole summary.
void zv_page_content::report_reply(const zv_string& reply)
{
    if (reply.get_string(QStringLiteral("target")) != target)
        return;
    const QString folder = reply.get_string(QStringLiteral("folder"));
    if (folder != QLatin1String("results") && folder != QLatin1String("questions"))
        return;
    // Shown only while its record is on display: a late reply never lands under another record.
    QString subject;
    // The order of the two tests matters: answered fills in the subject that the second one
    // compares.
    if (!m_report_subjects.answered(reply, subject) || subject != shown_zvid())
        return;
    build_report_areas();
    if (folder == QLatin1String("questions")) {
        zv_report_areas::show_question_analysis(m_qa_browser, reply, m_spec);
        return;
    }
    // A negative panel means that the suffix names no single panel, and the reply then fills the
    // whole summary.
    const int panel = zv_report_areas::panel_of_suffix(reply.get_string(QStringLiteral("suffix")));
    if (panel >= 0)
        zv_report_areas::show_panel_report(m_results_browser, panel, reply, m_spec);
    else
        zv_report_areas::show_summary(m_results_browser, reply, m_spec, m_results, m_results_animation);
}

// Reports the outcome of one publish or preview. The waiting flag is taken down before any message
// is shown, so each wait is answered once.
void zv_page_content::publish_feedback(const QString& type, const zv_string& reply)
{
    // Only the page whose editor published hears the station's word on it.
    if (!m_publish_waiting)
        return;
    m_publish_waiting = false;
    // Only the text 0 counts as failure; a reply without a success value is taken as a success.
    if (reply.get_string(QStringLiteral("success")) == QLatin1String("0")) {
        emit msg_display(m_spec.get_string(QStringLiteral("publish.publish_failed")) +
                         QStringLiteral("\n\n") + reply.get_string(QStringLiteral("explanation")));
        return;
    }
    if (type == QLatin1String("new_preview_feedback")) {
        emit msg_display(m_spec.get_string(QStringLiteral("publish.preview_confirm")));
        return;
    }
    // Stays empty when no record is shown or its status is 1; otherwise the confirmation also
    // warns that the published content is not active.
    QString warning;
    if (m_shown_record >= 0 && m_shown_record < m_content_records.size() &&
        m_content_records.at(m_shown_record).status != 1)
        warning = QStringLiteral("\n\n") +
                  m_spec.get_string(QStringLiteral("publish.publish_but_inactive_warning"));
    emit msg_display(m_spec.get_string(QStringLiteral("publish.publish_confirm")) + warning);
    // Reached only after a successful publish; a preview or a failure has returned by now.
    emit call_to_sync_update();
}
