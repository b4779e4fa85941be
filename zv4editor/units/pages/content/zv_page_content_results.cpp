// The results tab of the content page: the report choice, the eight results panels of the summary and
// the question-analysis labels, built once and left empty until the reports fill them.
#include "zv_page_content.h"

#include "zv_splitter.h"
#include "zv_splitter_handle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

struct s_panel
{
    const char* id;
    const char* name_key;
    const char* colour;
};

// Splitter order; the id is what the panel's results button sends.
const s_panel panels[] = {
    {"0_0", "current_all", "e0ffe0"},       {"0_1", "current_latest", "e8e8ff"},
    {"0_2", "current_best", "ffe8e8"},      {"0_3", "current_first", "ffffd0"},
    {"1_0", "all_versions_all", "e0ffe0"},  {"1_1", "all_versions_latest", "e8e8ff"},
    {"1_2", "all_versions_best", "ffe8e8"}, {"1_3", "all_versions_first", "ffffd0"},
};

const char* const version_colours[] = {"e8e8ff", "ffe8e8", "ffffd0", "e0ffe0"};

QScrollArea* make_scroll_area(QWidget* parent, zv_splitter*& splitter)
{
    auto* area = new QScrollArea(parent);
    splitter = new zv_splitter(area->viewport());
    splitter->setOrientation(Qt::Vertical);
    area->setWidget(splitter);
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFrameStyle(0);
    area->setBackgroundRole(QPalette::Base);
    return area;
}

// The heading row of a report: the analysed count beside the results not included.
QVBoxLayout* make_heading(QWidget* heading, QPointer<QLabel>& analysed, QPointer<QLabel>& not_included)
{
    auto* layout = new QVBoxLayout(heading);
    auto* row = new QHBoxLayout;
    analysed = new QLabel(heading);
    not_included = new QLabel(heading);
    row->addWidget(analysed, 0, Qt::AlignHCenter);
    row->addWidget(not_included, 0, Qt::AlignHCenter);
    layout->addLayout(row);
    return layout;
}

QLabel* make_version_label(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->hide();
    return label;
}

zv_splitter_handle* last_handle(zv_splitter* splitter)
{
    return qobject_cast<zv_splitter_handle*>(splitter->handle(splitter->count() - 1));
}

} // namespace

void zv_page_content::build_results_tab()
{
    m_results_tab = new QWidget(this);
    m_results_title_label = new QLabel(this);
    m_results_title_label->setAttribute(Qt::WA_MacNormalSize);
    m_results_title_label->setFont(m_individual_title_label->font());
    m_results_title_label->setAlignment(Qt::AlignHCenter);
    auto* layout = new QVBoxLayout;
    layout->addWidget(m_results_title_label);

    m_results_combo = new QComboBox(m_results_tab);
    m_results_combo->addItem(m_spec.get_string(QStringLiteral("results_none")), QStringLiteral("none"));
    m_results_combo->addItem(m_spec.get_string(QStringLiteral("results_summary")), QStringLiteral("results"));
    m_results_combo->addItem(m_spec.get_string(QStringLiteral("results_qa")), QStringLiteral("qa"));
    // Connected only now, so filling the choice asks for no report.
    connect(m_results_combo, SIGNAL(currentIndexChanged(int)), this, SLOT(results_report_select(int)));
    layout->addWidget(m_results_combo);

    m_results_stack = new QStackedWidget(m_results_tab);
    layout->addWidget(m_results_stack);
    m_results_stack->addWidget(new QWidget);

    m_results = new zv_results(this);

    // The summary: a heading over the eight panels.
    zv_splitter* splitter = nullptr;
    QScrollArea* summary = make_scroll_area(m_results_stack, splitter);
    m_results_splitter = splitter;
    m_results_animation = new QParallelAnimationGroup;
    m_results_browser.header_widget = new QWidget(splitter);
    m_results_browser.header_widget->setMaximumHeight(80);
    make_heading(m_results_browser.header_widget, m_results_browser.analysed_label,
                 m_results_browser.not_included_label);
    splitter->addWidget(m_results_browser.header_widget);
    m_results_browser.packages.clear();
    for (const s_panel& panel : panels) {
        s_results_package package;
        package.button_id = QString::fromLatin1(panel.id);
        m_results->create_results_package(package, splitter, m_spec);
        connect(package.results_button, SIGNAL(click_signal(QString, int)), this,
                SLOT(individual_results(QString, int)));
        splitter->addWidget(package.panel_widget);
        if (zv_splitter_handle* handle = last_handle(splitter))
            handle->set_colour_and_name(m_spec.get_string(QString::fromLatin1(panel.name_key)),
                                        QString::fromLatin1(panel.colour));
        m_results_browser.packages << package;
    }
    splitter->setCollapsible(0, false);
    m_results_stack->addWidget(summary);

    // The question analysis: a heading over the current version and versions 1 to 50.
    m_qa_browser.scroll_area = make_scroll_area(this, splitter);
    m_qa_splitter = splitter;
    m_qa_browser.header_widget = new QWidget(splitter);
    m_qa_browser.header_widget->setFixedHeight(80);
    QVBoxLayout* heading = make_heading(m_qa_browser.header_widget, m_qa_browser.analysed_label,
                                        m_qa_browser.not_included_label);
    m_qa_browser.explanation_label = new QLabel(m_qa_browser.header_widget);
    m_qa_browser.explanation_label->setWordWrap(true);
    heading->addWidget(m_qa_browser.explanation_label);
    splitter->addWidget(m_qa_browser.header_widget);

    m_qa_browser.version_labels.clear();
    QLabel* current = make_version_label(splitter);
    m_qa_browser.version_labels << current;
    splitter->addWidget(current);
    m_qa_browser.current_version_handle = last_handle(splitter);
    if (m_qa_browser.current_version_handle)
        m_qa_browser.current_version_handle->set_colour_and_name(QStringLiteral("-"),
                                                                 QStringLiteral("e0ffe0"));

    const QString version_name = m_spec.get_string(QStringLiteral("qa_version"));
    int colour = 0;
    for (int version = 1; version <= 50; ++version) {
        QLabel* label = make_version_label(splitter);
        m_qa_browser.version_labels << label;
        splitter->addWidget(label);
        if (zv_splitter_handle* handle = last_handle(splitter)) {
            QString name = version_name;
            name.replace(QStringLiteral("__version_number__"), QString::number(version), Qt::CaseSensitive);
            handle->set_colour_and_name(name, QString::fromLatin1(version_colours[colour]));
            colour = (colour + 1) % 4;
        }
    }
    splitter->setCollapsible(0, false);
    m_results_stack->addWidget(m_qa_browser.scroll_area);
    m_results_tab->setLayout(layout);
}

// Filled by the report side of the page, which this client does not have yet.
void zv_page_content::results_report_select(int)
{}

// Filled by the report side of the page, which this client does not have yet.
void zv_page_content::individual_results(QString, int)
{}
