// What the report areas show, as text a test compares line by line: per panel its handle, each visible
// line as "caption | figure | bar end value | bar colour", its explanation and report label; per pane its
// handle and plain text.
#pragma once

#include "zv_report_areas.h"
#include "zv_shown_text.h"
#include "zv_splitter.h"
#include "zv_splitter_handle.h"

#include <QAbstractAnimation>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QRegularExpression>
#include <QStringList>
#include <QTextDocument>

inline QString zv_dump_label(const QLabel* label)
{
    return label ? zv_dump_plain(label->text()) : QStringLiteral("(none)");
}

// Ends the bar animations at once, so each bar stands at its end value.
inline void zv_dump_finish(QParallelAnimationGroup* group)
{
    if (group && group->state() == QAbstractAnimation::Running)
        group->setCurrentTime(group->duration());
}

inline QString zv_dump_handle(const QWidget* widget)
{
    const auto* splitter = qobject_cast<const QSplitter*>(widget ? widget->parentWidget() : nullptr);
    if (!splitter)
        return QStringLiteral("-");
    const auto* handle = qobject_cast<const zv_splitter_handle*>(
        splitter->handle(splitter->indexOf(const_cast<QWidget*>(widget))));
    return handle ? handle->m_name + QStringLiteral(" ") + handle->m_colour.name() : QStringLiteral("-");
}

inline QString zv_dump_line(const s_results_line& line)
{
    static const QRegularExpression chunk(QStringLiteral("chunk\\s*\\{\\s*background-color:\\s*([^;}]+)"));
    if (!line.caption_label || line.caption_label->isHidden())
        return QString();
    QString text = line.caption_label->text() + QStringLiteral(" | ") + zv_dump_label(line.figure_label);
    if (line.progress_bar)
        text += QStringLiteral(" | ") + QString::number(line.progress_bar->value()) + QStringLiteral(" | ") +
                chunk.match(line.progress_bar->styleSheet()).captured(1).trimmed();
    return text;
}

inline QStringList zv_dump_summary(const s_results_browser& area)
{
    QStringList lines;
    lines << QStringLiteral("title: ") + zv_dump_label(area.title_label)
          << QStringLiteral("analysed: ") + zv_dump_label(area.analysed_label)
          << QStringLiteral("not included: ") + zv_dump_label(area.not_included_label);
    for (int index = 0; index < s_results_browser::panel_count; ++index) {
        const s_results_package& panel = area.panel(index);
        const bool shown = panel.panel_widget && !panel.panel_widget->isHidden();
        lines << QStringLiteral("panel ") + panel.button_id + QStringLiteral(" [") +
                     zv_dump_handle(panel.panel_widget) + QStringLiteral("] ") +
                     (shown ? QStringLiteral("shown") : QStringLiteral("hidden"));
        if (!shown)
            continue;
        QList<s_results_line> all;
        all << panel.percent_correct_line << panel.pass_rate_line << panel.pass_cat_lines
            << panel.num_results_line << panel.screen_cat_lines;
        for (const s_results_line& line : qAsConst(all)) {
            const QString text = zv_dump_line(line);
            if (!text.isEmpty())
                lines << QStringLiteral("  ") + text;
        }
        lines << QStringLiteral("  explanation: ") + zv_dump_label(panel.explanation_text)
              << QStringLiteral("  report: ") + zv_dump_label(panel.message_label);
    }
    return lines;
}

inline QStringList zv_dump_question_analysis(const s_qa_browser& area)
{
    QStringList lines;
    lines << QStringLiteral("title: ") + zv_dump_label(area.title_label)
          << QStringLiteral("explanation: ") + zv_dump_label(area.explanation_label)
          << QStringLiteral("analysed: ") + zv_dump_label(area.analysed_label)
          << QStringLiteral("not included: ") + zv_dump_label(area.not_included_label);
    for (int pane = 0; pane < area.report_labels.size(); ++pane) {
        const QLabel* label = area.report_labels.at(pane);
        if (!label || label->isHidden())
            continue;
        lines << QStringLiteral("pane ") + QString::number(pane) + QStringLiteral(" [") +
                     zv_dump_handle(label) + QStringLiteral("]");
        for (const QString& text : zv_dump_plain(label->text()).split(QLatin1Char('\n')))
            lines << QStringLiteral("  ") + text;
    }
    return lines;
}
