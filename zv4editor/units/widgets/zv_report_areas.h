// The two report areas that the analysis page and the content page's results tab show (a results
// summary of eight panels, a question analysis of 51 panes), their building and their filling from a
// station's "report_file" reply. Each page owns its own areas; the widgets belong to their Qt parents.
#pragma once

#include "zv_results.h"
#include "zv_string.h"

#include <QHash>
#include <QList>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QObject;
class QScrollArea;
class QWidget;
class zv_splitter;
class zv_splitter_handle;

// The results summary: a heading and eight panels, ids "0_0" to "1_3" (versions digit, attempts digit).
struct s_results_browser
{
    QPointer<QWidget> header;
    QPointer<QComboBox> selector;
    QPointer<QLabel> title_label;
    QPointer<QLabel> analysed_label;
    QPointer<QLabel> not_included_label;
    s_results_package panel_0_0;
    s_results_package panel_0_1;
    s_results_package panel_0_2;
    s_results_package panel_0_3;
    s_results_package panel_1_0;
    s_results_package panel_1_1;
    s_results_package panel_1_2;
    s_results_package panel_1_3;
    QString content_id;

    static constexpr int panel_count = 8;
    // Panel 0 to 7 in id order.
    s_results_package& panel(int index);
    const s_results_package& panel(int index) const;
};

// The question analysis: a heading, pane 0 for the current version, panes 1 to 50 for versions 1 to 50.
struct s_qa_browser
{
    QPointer<QScrollArea> scroll_area;
    QPointer<QWidget> header;
    QPointer<QLabel> title_label;
    QPointer<QLabel> explanation_label;
    QPointer<QLabel> analysed_label;
    QPointer<QLabel> not_included_label;
    QPointer<QComboBox> selector;
    QPointer<zv_splitter_handle> current_handle;
    QList<QPointer<QLabel>> report_labels;
};

// Which subjects (content zvids or report names) a page asked reports about, per folder and suffix, in
// the order asked. One connection answers in order, so a reply answers the oldest; a reply that echoes
// its subject ("c_zvid") is matched by it. A page shows a reply only when its subject is still on
// display, and drops replies it did not ask for.
class zv_report_subjects
{
public:
    void asked(const QString& folder, const QString& suffix, const QString& subject);
    // Takes the subject that the reply answers; false when the page asked for none such.
    bool answered(const zv_string& reply, QString& subject);
    void clear() { m_waiting.clear(); }

private:
    QHash<QString, QStringList> m_waiting;
};

namespace zv_report_areas {

// The eight panels' ids in order and the suffix of one panel's own report: "_" + id.
const QStringList& panel_ids();
// The panel of a reply's suffix, -1 for a summary (any other suffix).
int panel_of_suffix(const QString& suffix);
// The suffix under which a reply is asked: a panel's suffix, or "_e" for a whole report.
QString normal_suffix(const QString& folder, const QString& suffix);

// "<cmd>report_request</cmd>..." in the field order a station reads.
QString request(const QString& folder, const QString& subject, const QString& suffix, bool no_account,
                const QString& target);

// A scroll area that carries a new vertical splitter, as both areas use it.
QScrollArea* make_scroll_area(QWidget* parent, QPointer<zv_splitter>& splitter);

// Builds the eight panels into the splitter under their named, coloured handles; each results button
// is connected to slot of receiver ("individual_results(QString,int)").
void build_panels(s_results_browser& area, zv_splitter* splitter, zv_results* maker, const zv_string& spec,
                  QObject* receiver, const char* slot);
// Builds the 51 hidden panes into the splitter under their handles.
void build_panes(s_qa_browser& area, zv_splitter* splitter, const zv_string& spec);

void show_panels(s_results_browser& area, bool shown);
// Shows or hides every panel's results button and report label.
void show_panel_links(s_results_browser& area, bool shown);
void hide_panes(s_qa_browser& area);

// One panel's own report: html_start + report + html_end, or report_not_found.
void show_panel_report(s_results_browser& area, int panel, const zv_string& reply, const zv_string& spec);

// A results summary; title_label (when the area has one) shows the reply's name. False when not found:
// the waiting label (title_label, else analysed_label) then shows report_not_found.
bool show_summary(s_results_browser& area, const zv_string& reply, const zv_string& spec, zv_results* maker,
                  QParallelAnimationGroup* group);
// A question analysis: the current version in pane 0, then the unbroken run of versions from 0.
void show_question_analysis(s_qa_browser& area, const zv_string& reply, const zv_string& spec);

// Empties every text of the areas and hides their panels and panes, for the next user of the view.
void clear_summary(s_results_browser& area, QParallelAnimationGroup* group);
void clear_question_analysis(s_qa_browser& area);

} // namespace zv_report_areas
