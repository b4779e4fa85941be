// The analysis page's tabs and areas, built once, and its selectors fitted to the user's rights.
#include "zv_page_analysis.h"

#include "zv_page_common.h"
#include "zv_splitter.h"
#include "zv_table.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The item data of the entry that stands for no choice. The report slots compare against the same
// text, so the two constants must stay equal.
const QString none = QStringLiteral("none");

// Plain text keeps a name that contains markup characters from being rendered as rich text. A
// larger label gains four points, for example 9 becomes 13.
QLabel* heading_label(QWidget* parent, bool larger)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    if (larger) {
        QFont font = label->font();
        font.setPointSize(font.pointSize() + 4);
        label->setFont(font);
    }
    return label;
}

} // namespace

// m_spec comes first because each caption is read from it. The selectors are left empty here, and
// m_block_select starts as true, so no report can be asked for until update_db_settings has filled
// them.
zv_page_analysis::zv_page_analysis(QWidget* parent, QString spec) : QTabWidget(parent)
{
    m_spec = zv_string(spec);
    // Must exist before build_panels, which is handed this pointer.
    m_results_maker = new zv_results(this);

    // Results tab: the heading, then the eight panels under their named handles.
    QScrollArea* results = zv_report_areas::make_scroll_area(this, m_results_splitter);
    m_animation_group = new QParallelAnimationGroup(this);
    addTab(results, m_spec.get_string(QStringLiteral("results_tab_label")));
    m_results_browser.header =
        build_heading(m_results_splitter, 120, m_results_browser.selector, m_results_browser.title_label,
                      m_results_browser.analysed_label, m_results_browser.not_included_label,
                      SLOT(results_report_select(int)));
    m_results_splitter->addWidget(m_results_browser.header);
    zv_report_areas::build_panels(m_results_browser, m_results_splitter, m_results_maker, m_spec, this,
                                  SLOT(individual_results(QString, int)));

    // Question-analysis tab: the heading with the explanation, then the 51 hidden panes.
    m_qa_browser.scroll_area = zv_report_areas::make_scroll_area(this, m_qa_splitter);
    addTab(m_qa_browser.scroll_area, m_spec.get_string(QStringLiteral("qa_tab_label")));
    // The heading is 160 high instead of 120 because the explanation label is added to its layout
    // below, under the row of counts.
    m_qa_browser.header = build_heading(m_qa_splitter, 160, m_qa_browser.selector, m_qa_browser.title_label,
                                        m_qa_browser.analysed_label, m_qa_browser.not_included_label,
                                        SLOT(qa_report_select(int)));
    m_qa_browser.explanation_label = new QLabel(m_qa_browser.header);
    m_qa_browser.explanation_label->setWordWrap(true);
    m_qa_browser.header->layout()->addWidget(m_qa_browser.explanation_label);
    m_qa_splitter->addWidget(m_qa_browser.header);
    zv_report_areas::build_panes(m_qa_browser, m_qa_splitter, m_spec);

    // The page pointer is kept because fit_tab takes the tab out and puts it back as the user's
    // rights change.
    m_security_tab =
        build_report_tab(m_security_selector, m_security_view, SLOT(security_report_select(int)));
    addTab(m_security_tab, m_spec.get_string(QStringLiteral("security_tab_label")));
    m_database_tab =
        build_report_tab(m_database_selector, m_database_view, SLOT(database_report_select(int)));
    addTab(m_database_tab, m_spec.get_string(QStringLiteral("database_tab_label")));
}

// The widgets, the results maker and the animation group hang on Qt parents, which delete them, so
// nothing is left to free here.
zv_page_analysis::~zv_page_analysis() = default;

// Creates the heading and hands its selector and labels back through the reference parameters; the
// caller still has to add the returned widget to its splitter. The slot is a SLOT() string that Qt
// looks up at run time, so a wrong name gives a warning while the program runs and no compile
// error.
QWidget* zv_page_analysis::build_heading(QWidget* parent, int height, QPointer<QComboBox>& selector,
                                         QPointer<QLabel>& title, QPointer<QLabel>& analysed,
                                         QPointer<QLabel>& not_included, const char* slot)
{
    auto* header = new QWidget(parent);
    header->setFixedHeight(height);
    auto* layout = new QVBoxLayout(header);
    auto* choice = new QHBoxLayout;
    auto* caption = new QLabel(m_spec.get_string(QStringLiteral("report_label")), header);
    choice->addWidget(caption, 0, Qt::AlignRight);
    selector = new QComboBox(header);
    choice->addWidget(selector, 3);
    layout->addLayout(choice);
    connect(selector, SIGNAL(currentIndexChanged(int)), this, slot);
    title = heading_label(header, true);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    analysed = heading_label(header, false);
    not_included = heading_label(header, false);
    row->addWidget(analysed, 0, Qt::AlignHCenter);
    row->addWidget(not_included, 0, Qt::AlignHCenter);
    layout->addLayout(row);
    return header;
}

// Fills selector and view through the references and returns a page that is not yet a tab. The
// caller adds it under its own title.
QWidget* zv_page_analysis::build_report_tab(QPointer<QComboBox>& selector, QPointer<QTextEdit>& view,
                                            const char* slot)
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    selector = new QComboBox(tab);
    layout->addWidget(selector);
    view = new QTextEdit(tab);
    view->setReadOnly(true);
    view->setFrameStyle(0);
    layout->addWidget(view);
    connect(selector, SIGNAL(currentIndexChanged(int)), this, slot);
    return tab;
}

void zv_page_analysis::show_results_splitters(bool show)
{
    zv_report_areas::show_panels(m_results_browser, show);
}

void zv_page_analysis::update_db_settings(QString settings, QString my_record, e_user_type my_type,
                                          zv_table* content_records)
{
    // Clearing and refilling a combo box emits currentIndexChanged. The report slots return while
    // this flag is up; otherwise the refill would act as a choice made by the user.
    m_block_select = true;
    m_settings = zv_string(settings);
    m_my_record = zv_string(my_record);
    m_my_type = my_type;
    m_content_records = content_records;

    // Active exams, surveys and lessons the user may see, by name then zvid in code units.
    QList<QPair<QString, QString>> offered;
    // Without a content table the list stays empty and the selectors offer only the entry for no
    // choice.
    if (m_content_records) {
        const qint64 rows = m_content_records->m_row_count;
        for (qint64 row = 0; row < rows; ++row) {
            const QString text = m_content_records->get_record_at(row);
            if (text.isEmpty())
                continue;
            const zv_string record(text);
            const qint64 c_type = record.get_int(QStringLiteral("c_type"), 0);
            // The defaults make an incomplete record fail: a missing status reads as -2 and a
            // missing c_type as 0. A record with status 1 and c_type 2 passes.
            if (record.get_int(QStringLiteral("status"), -2) <= 0 || c_type < 1 || c_type > 3)
                continue;
            if (!zv_page_common::visible_to(m_my_type, m_my_record,
                                            record.get_string(QStringLiteral("account_id"))))
                continue;
            offered.append({zv_string::typed_text(record.get_string(QStringLiteral("name"))),
                            record.get_string(QStringLiteral("zvid"))});
        }
    }
    // The zvid settles equal names, and it is compared as text: "Algebra::12" comes before
    // "Algebra::7", because "1" sorts before "7". Capitals come before small letters.
    std::stable_sort(offered.begin(), offered.end(), [](const auto& a, const auto& b) {
        return a.first + QStringLiteral("::") + a.second < b.first + QStringLiteral("::") + b.second;
    });

    const QString first = m_spec.get_string(QStringLiteral("content_none_selected"));
    for (QComboBox* selector : {m_results_browser.selector.data(), m_qa_browser.selector.data()}) {
        if (!selector)
            continue;
        // The first item added to an empty selector becomes the current one, so each refill falls
        // back to no choice. A reply still on its way then no longer matches the selector and is
        // dropped by data_available_slot.
        selector->clear();
        selector->addItem(first, none);
        for (const auto& entry : qAsConst(offered))
            selector->addItem(entry.first, entry.second);
    }
    // The outer index follows report_selectors below: 0 for security, 1 for database. Each pair
    // holds the spec key of the label and then the report name, which is kept as item data and
    // sent as the request's subject.
    const char* const fixed[][2][2] = {
        {{"cancellations_label", "Cancellations"}, {"rapid_retakes_label", "Rapid_Retakes"}},
        {{"db_analysis_label", "Database_Analysis"},
         {"users_without_results_label", "Users_without_Results"}}};
    QComboBox* report_selectors[] = {m_security_selector, m_database_selector};
    for (int which = 0; which < 2; ++which) {
        QComboBox* selector = report_selectors[which];
        if (!selector)
            continue;
        selector->clear();
        selector->addItem(first, none);
        for (const auto& entry : fixed[which])
            selector->addItem(m_spec.get_string(QString::fromLatin1(entry[0])),
                              QString::fromLatin1(entry[1]));
    }

    show_results_splitters(false);
    // fit_tab reads m_settings and m_my_type, so both must already hold the new user's values.
    fit_tab(m_qa_browser.scroll_area, QStringLiteral("reports.show_question_analysis"),
            QStringLiteral("qa_tab_label"), true);
    fit_tab(m_security_tab, QStringLiteral("reports.show_security_reports"),
            QStringLiteral("security_tab_label"), true);
    // This tab needs two things: a type of at least user_tutor and the level in the setting.
    fit_tab(m_database_tab, QStringLiteral("reports.show_database_analysis"),
            QStringLiteral("database_tab_label"), m_my_type >= user_tutor);
    zv_report_areas::show_panel_links(
        m_results_browser,
        m_settings.get_int(QStringLiteral("reports.show_individual_links"), 0) <= m_my_type);
    // Lowered last, when no further refill can fire the slots.
    m_block_select = false;
}

// A setting is the lowest user type that sees the tab: with 3 stored, type 2 loses it and type 3
// keeps it. A missing setting reads as 0.
void zv_page_analysis::fit_tab(QWidget* page, const QString& setting, const QString& title_key, bool allowed)
{
    if (!page)
        return;
    const bool stays = allowed && m_settings.get_int(setting, 0) <= m_my_type;
    const int index = indexOf(page);
    // removeTab takes the page out but does not delete it, so the pointer stays usable and the
    // page can return with its contents. A page that returns is appended after the tabs then
    // present.
    if (!stays && index >= 0)
        removeTab(index);
    if (stays && index < 0)
        addTab(page, m_spec.get_string(title_key));
}

void zv_page_analysis::clear()
{
    // Stays raised when this method ends; update_db_settings lowers it. Until then a selection on
    // the cleared page does nothing.
    m_block_select = true;
    const QString first = m_spec.get_string(QStringLiteral("content_none_selected"));
    for (QComboBox* selector : {m_results_browser.selector.data(), m_qa_browser.selector.data(),
                                m_security_selector.data(), m_database_selector.data()}) {
        if (!selector)
            continue;
        selector->clear();
        selector->addItem(first, none);
    }
    // The next user of the view sees none of this user's reports.
    zv_report_areas::clear_summary(m_results_browser, m_animation_group);
    zv_report_areas::clear_question_analysis(m_qa_browser);
    for (QTextEdit* view : {m_security_view.data(), m_database_view.data()})
        if (view)
            view->clear();
    // Requests still waiting were made for the user who has gone, so their notes go too.
    m_subjects.clear();
}
