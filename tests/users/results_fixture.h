// Shared set-up of the results area tests: a users page logged on with result settings, content records
// with pass levels, a shown user and a text dump of the results area (labels in order, visibility, bar
// values and colours) that the case folders compare.
#pragma once

#include "users_fixture.h"

#include <QAbstractAnimation>
#include <QGridLayout>
#include <QLayoutItem>
#include <QParallelAnimationGroup>
#include <QProgressBar>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace users {

// The settings a results area lives with: date formats that read the same in every locale, the colour
// table and a wide date range.
inline QString result_settings()
{
    return item("date_format_long_day", "yyyy-MM-dd hh:mm") +
           item("date_format_long_no_day", "dd.MM.yyyy hh:mm") + item("date_format_short", "dd.MM.yyyy") +
           item("date_format_time_only", "hh:mm") +
           item("colour_0", item("label", "grey") + item("value", "aaaaaa")) +
           item("colour_1", item("label", "green") + item("value", "00aa00")) +
           item("colour_2", item("label", "red") + item("value", "cc0000")) +
           item("colour_3", item("label", "blue") + item("value", "0000cc")) +
           item("results_display_type", "all") + item("results_display_start_range", "20000101") +
           item("results_display_end_range", "21000101") +
           item("results_display_show_cancelled_results", "1");
}

// Pass levels 1 (red, "Fail"), 2 (green, "Pass") and 3 (blue, "Merit").
inline QString pass_levels()
{
    return item("pass_category",
                item("level_1", item("colour", "2") + item("result_description", "Fail")) +
                    item("level_2", item("colour", "1") + item("result_description", "Pass")) +
                    item("level_3", item("colour", "3") + item("result_description", "Merit")));
}

// A content record of the fixture's account 1, active.
inline QString content_record(const QString& zvid, const QString& name, int c_type,
                              const QString& extra = QString())
{
    return item("zvid", zvid) + extra + item("name", name) + item("c_type", QString::number(c_type)) +
           item("status", "1") + item("account_id", "<a>" + users::zvid("ac", 1) + "</a>") + pass_levels();
}

inline QString result_record(const QString& ruid, const QString& cid, int percent, int level,
                             const QString& start, const QString& extra = QString())
{
    return extra + item("ruid", ruid) + item("cid", cid) + item("percent_int", QString::number(percent)) +
           item("percent_str", zv_string().insert_decimal_place(percent)) +
           item("pass_level", QString::number(level)) + item("start_time", start) +
           item("end_time", start.left(8) + "235000");
}

inline QString colour_of(const QString& sheet)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("chunk \\{ background-color: #([^;]*);")).match(sheet);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("?");
}

inline QString describe(QWidget* widget)
{
    QString text = widget->isHidden() ? QStringLiteral("hidden ") : QStringLiteral("shown ");
    if (auto* bar = qobject_cast<QProgressBar*>(widget))
        return text + "bar " + QString::number(bar->value()) + " #" + colour_of(bar->styleSheet());
    if (auto* label = qobject_cast<QLabel*>(widget))
        return text +
               (qobject_cast<zv_label*>(widget) && static_cast<zv_label*>(widget)->m_is_link ? "link " : "") +
               '"' + QString(label->text()).replace('\n', "\\n") + '"';
    return text + widget->metaObject()->className();
}

// One line per widget of every panel: row, column and what it shows; titles as they come.
inline QString dump_results(zv_page_users& page)
{
    // Every panel as it is once opened: the page builds a panel's detail rows when it first opens.
    for (int index = 0; index < page.m_result_displays.size(); ++index)
        page.build_result_details(index);
    QStringList lines;
    lines << "heading " + page.m_results_heading->text();
    // The titles and panels in order; the page makes them in columns of a slice each.
    QList<QWidget*> shown_in_order;
    QVBoxLayout* list = page.m_results_list_layout;
    for (int i = 0; list && i < list->count(); ++i) {
        QWidget* widget = list->itemAt(i)->widget();
        auto* column = widget ? qobject_cast<QVBoxLayout*>(widget->layout()) : nullptr;
        for (int c = 0; column && c < column->count(); ++c) {
            if (column->itemAt(c)->widget())
                shown_in_order << column->itemAt(c)->widget();
        }
        if (widget && !column)
            shown_in_order << widget;
    }
    for (QWidget* widget : qAsConst(shown_in_order)) {
        auto* grid = qobject_cast<QGridLayout*>(widget->layout());
        if (!grid) {
            lines << "title " + describe(widget);
            continue;
        }
        lines << "panel";
        QList<QPair<QPair<int, int>, QString>> cells;
        for (int index = 0; index < grid->count(); ++index) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(index, &row, &column, &rows, &columns);
            QLayoutItem* item = grid->itemAt(index);
            QStringList shown;
            if (item->widget()) {
                shown << describe(item->widget());
            } else if (QLayout* box = item->layout()) {
                for (int b = 0; b < box->count(); ++b) {
                    if (box->itemAt(b)->widget())
                        shown << describe(box->itemAt(b)->widget());
                }
            }
            if (!shown.isEmpty())
                cells.append({{row, column}, shown.join(" | ")});
        }
        std::stable_sort(cells.begin(), cells.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& cell : qAsConst(cells))
            lines << QStringLiteral("  %1,%2 ").arg(cell.first.first).arg(cell.first.second) + cell.second;
    }
    return lines.join('\n') + '\n';
}

// Runs the page's animations to their end.
inline void finish_animations(zv_page_users& page)
{
    QList<QPointer<QParallelAnimationGroup>> groups = page.m_fill_groups;
    groups << page.m_animation_group;
    for (QParallelAnimationGroup* group : qAsConst(groups)) {
        if (group && group->state() == QAbstractAnimation::Running)
            group->setCurrentTime(group->totalDuration());
    }
    QCoreApplication::processEvents();
}

} // namespace users
