// The analysis page's report requests and the station's replies to them.
#include "zv_page_analysis.h"

#include <QComboBox>
#include <QLabel>
#include <QTextEdit>

namespace {

// The limit for each report request from this page: 20000 ms is 20 seconds.
constexpr int report_time_out_ms = 20000;
const QString none = QStringLiteral("none");
// Goes out with each request and is compared in the reply, so that report files meant for another
// target are passed over.
const QString target = QStringLiteral("reports");

void empty(QLabel* label)
{
    if (label)
        label->clear();
}

} // namespace

// Gives the item data, not the label: a content zvid, a report name or "none". It is empty when
// there is no selector or no current item.
QString zv_page_analysis::selected(QComboBox* selector) const
{
    return selector ? selector->currentData().toString() : QString();
}

void zv_page_analysis::ask(const QString& folder, const QString& subject, const QString& suffix,
                           bool no_account)
{
    // Noted before the emit, because a reply may come back during it and would then find no
    // subject. Mind the argument order: asked takes the suffix before the subject, request the
    // subject before the suffix, and the compiler cannot tell the strings apart.
    m_subjects.asked(folder, suffix, subject);
    emit call_to_connection_signal(zv_report_areas::request(folder, subject, suffix, no_account, target),
                                   report_time_out_ms);
}

// Asks for the summary of the chosen content. An index without an item, such as -1 from an emptied
// selector, has invalid data and changes nothing.
void zv_page_analysis::results_report_select(int selection)
{
    if (m_block_select || !m_results_browser.selector)
        return;
    const QVariant data = m_results_browser.selector->itemData(selection);
    if (!data.isValid())
        return;
    // Nothing of the previous choice stays, not even until the reply comes.
    zv_report_areas::clear_summary(m_results_browser, m_animation_group);
    // Kept because individual_results uses it as the subject of its panel requests.
    m_results_browser.content_id = data.toString();
    if (m_results_browser.content_id == none) {
        empty(m_results_browser.title_label);
    } else {
        if (m_results_browser.title_label)
            m_results_browser.title_label->setText(m_spec.get_string(QStringLiteral("retrieving_report")));
        ask(QStringLiteral("results"), m_results_browser.content_id, QStringLiteral("_e"), false);
    }
    show_results_splitters(false);
}

void zv_page_analysis::qa_report_select(int selection)
{
    if (m_block_select || !m_qa_browser.selector)
        return;
    const QVariant data = m_qa_browser.selector->itemData(selection);
    if (!data.isValid())
        return;
    // Runs for each valid choice, so choosing no content simply leaves the tab empty.
    zv_report_areas::clear_question_analysis(m_qa_browser);
    if (data.toString() != none) {
        if (m_qa_browser.title_label)
            m_qa_browser.title_label->setText(m_spec.get_string(QStringLiteral("retrieving_report")));
        ask(QStringLiteral("questions"), data.toString(), QStringLiteral("_e"), false);
    }
}

void zv_page_analysis::security_report_select(int selection)
{
    if (m_block_select || !m_security_selector)
        return;
    const QVariant data = m_security_selector->itemData(selection);
    if (!data.isValid())
        return;
    if (data.toString() == none) {
        if (m_security_view)
            m_security_view->clear();
        return;
    }
    if (m_security_view)
        m_security_view->setText(m_spec.get_string(QStringLiteral("retrieving_report")));
    // These reports have a fixed name and no variants, hence the empty suffix.
    ask(QStringLiteral("security"), data.toString(), QString(), false);
}

void zv_page_analysis::database_report_select(int selection)
{
    if (m_block_select || !m_database_selector)
        return;
    const QVariant data = m_database_selector->itemData(selection);
    if (!data.isValid())
        return;
    if (data.toString() == none) {
        if (m_database_view)
            m_database_view->clear();
        return;
    }
    if (m_database_view)
        m_database_view->setText(m_spec.get_string(QStringLiteral("retrieving_report")));
    // The one request on this page that passes true for no_account.
    ask(QStringLiteral("db"), data.toString(), QString(), true);
}

// Asks for one panel's report on the content already chosen. The suffix is an underscore and the
// panel's id, which data_available_slot later maps back to the panel.
void zv_page_analysis::individual_results(QString selection, int)
{
    if (m_block_select || m_results_browser.content_id.isEmpty())
        return;
    const int panel = zv_report_areas::panel_ids().indexOf(selection);
    // An id that is not among the panels gets no waiting text, but its request is still sent.
    if (panel >= 0)
        if (zv_report_label* label = m_results_browser.panel(panel).message_label)
            label->setText(m_spec.get_string(QStringLiteral("retrieving_report")));
    ask(QStringLiteral("results"), m_results_browser.content_id, QStringLiteral("_") + selection, false);
}

// A reply passes four tests before anything is drawn: its type, its target, a known folder and a
// subject that matches the current choice. The folder then picks the tab, and for results the
// suffix tells a panel from the summary.
void zv_page_analysis::data_available_slot(QString type, QString data)
{
    if (type != QLatin1String("report_file"))
        return;
    const zv_string reply(data);
    if (reply.get_string(QStringLiteral("target")) != target)
        return;
    const QString folder = reply.get_string(QStringLiteral("folder"));
    QComboBox* selector = nullptr;
    if (folder == QLatin1String("results"))
        selector = m_results_browser.selector;
    else if (folder == QLatin1String("questions"))
        selector = m_qa_browser.selector;
    else if (folder == QLatin1String("security"))
        selector = m_security_selector;
    else if (folder == QLatin1String("db"))
        selector = m_database_selector;
    else
        return;
    // Shown only while its subject is still chosen: a late reply never lands under another choice.
    QString subject;
    // answered has to be called first, since it fills in the subject that the second test
    // compares.
    if (!m_subjects.answered(reply, subject) || subject != selected(selector))
        return;

    // A reply without this field counts as not found.
    const bool found = reply.get_int(QStringLiteral("found"), 0) != 0;
    const QString not_found = m_spec.get_string(QStringLiteral("report_not_found"));
    if (folder == QLatin1String("security")) {
        if (m_security_view)
            m_security_view->setText(found ? reply.get_string(QStringLiteral("report")) : not_found);
        return;
    }
    if (folder == QLatin1String("db")) {
        if (m_database_view)
            m_database_view->setText(found ? m_spec.get_string(QStringLiteral("html_start")) +
                                                 reply.get_string(QStringLiteral("report")) +
                                                 m_spec.get_string(QStringLiteral("html_end"))
                                           : not_found);
        return;
    }
    if (folder == QLatin1String("questions")) {
        zv_report_areas::show_question_analysis(m_qa_browser, reply, m_spec);
        return;
    }
    // A negative result means that the suffix names no panel, so the reply is treated as the
    // summary.
    const int panel = zv_report_areas::panel_of_suffix(reply.get_string(QStringLiteral("suffix")));
    if (panel >= 0) {
        zv_report_areas::show_panel_report(m_results_browser, panel, reply, m_spec);
        return;
    }
    if (!zv_report_areas::show_summary(m_results_browser, reply, m_spec, m_results_maker, m_animation_group))
        m_results_browser.content_id.clear();
}
