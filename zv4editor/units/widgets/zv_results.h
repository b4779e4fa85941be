// Builds results panels once, with every line that they can show, and fills them from the station's
// results text with growing bars. Owned by the content page's results tab or the analysis page.
#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QWidget>

#include "zv_push_button.h"
#include "zv_report_label.h"
#include "zv_string.h"

// One line of a panel: caption, figure and (but for the number of results) a bar.
struct s_results_line
{
    QPointer<QLabel> caption_label;
    QPointer<QLabel> figure_label;
    QPointer<QProgressBar> progress_bar;
};

// One panel; guarded pointers only, so copies are handles on the same widgets.
struct s_results_package
{
    QPointer<QWidget> panel_widget;
    QPointer<QGridLayout> grid_layout;
    s_results_line percent_correct_line;
    s_results_line pass_rate_line;
    QPointer<QLabel> pass_cats_heading;
    QList<s_results_line> pass_cat_lines;
    s_results_line num_results_line;
    QPointer<QLabel> screen_cats_heading;
    QList<s_results_line> screen_cat_lines;
    QPointer<QLabel> explanation_heading;
    QPointer<QLabel> explanation_text;
    int explanation_row = -1;
    QPointer<zv_push_button> results_button;
    QPointer<zv_report_label> message_label;
    QString button_id;
};

class zv_results : public QObject
{
    Q_OBJECT

public:
    explicit zv_results(QObject* parent);

    void create_results_package(s_results_package& package, QWidget* parent, zv_string texts);
    void create_results_line(s_results_package package, s_results_line& line, QString caption, bool with_bar,
                             zv_string texts);
    void fill_results_package(s_results_package& package, QString results,
                              QPointer<QParallelAnimationGroup> group, QString bar_style_sheet);
    void fill_results_line(s_results_line& line, QString item, QPointer<QParallelAnimationGroup> group,
                           QString bar_style_sheet);

private:
    void fill_category_lines(QList<s_results_line>& lines, QLabel* heading, zv_string list,
                             const QString& tag, const QPointer<QParallelAnimationGroup>& group,
                             const QString& bar_style_sheet);
};
