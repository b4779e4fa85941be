/*
 * Walks a highlight down a list of rows or buttons, driven by a timer. A start() fills one list
 * and sets m_mode, each timer_slot() puts the entry behind back to tint 0 and colours the next,
 * and stop() restores the entries and ends in forget(). Both kinds of walk share m_position and
 * m_tint, which forget() sets back to zero and start() leaves as they are.
 */
#include "zv_sparkle.h"

#include "zv_tree_item.h"
#include "zv_view_button.h"

#include <QBrush>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

const int step_ms = 100;
const int mode_rows = 1;
const int mode_widgets = 2;

QString button_sheet(const char* colour)
{
    return QStringLiteral("QCommandLinkButton { background-color: %1; border-style: outset; }")
        .arg(QLatin1String(colour));
}

} // namespace

zv_sparkle::zv_sparkle(QObject* parent) : QObject(parent)
{
    // m_tints and m_sheets are indexed by the same m_tint and must keep the same length and order;
    // index 0 is the look at rest.
    m_tints = {QColor("#ffffff"), QColor("#e8e8ff"), QColor("#e0ffe0"), QColor("#ffffd0")};
    m_sheets = {QStringLiteral(" "), button_sheet("#e8e8ff"), button_sheet("#e0ffe0"),
                button_sheet("#ffffd0")};
    m_mode = 0;
    stop();
    m_timer = new QTimer(this);
    m_timer->setInterval(step_ms);
    connect(m_timer, SIGNAL(timeout()), this, SLOT(timer_slot()));
}

void zv_sparkle::start(QList<zv_tree_item*> items)
{
    // An empty list changes nothing: a walk already running goes on.
    if (items.isEmpty())
        return;
    m_mode = mode_rows;
    m_items = items;
    if (m_timer)
        m_timer->start();
}

void zv_sparkle::start(QList<QWidget*> widgets)
{
    if (widgets.isEmpty())
        return;
    m_mode = mode_widgets;
    m_widgets.clear();
    m_widgets.reserve(widgets.size());
    for (QWidget* widget : qAsConst(widgets))
        m_widgets.append(widget);
    if (m_timer)
        m_timer->start();
}

void zv_sparkle::stop()
{
    if (m_timer)
        m_timer->stop();
    if (!m_tints.isEmpty()) {
        // Restoring the tint changes no row as its tree's users mean it: their itemChanged handlers,
        // which may search every row, are spared one call per row. The view still repaints.
        const QBrush first(m_tints.first());
        // The first row that is still in a tree supplies the tree to silence, which takes all rows
        // to be of one tree. With none found the blocker gets null and does nothing.
        QTreeWidget* tree = nullptr;
        for (zv_tree_item* item : qAsConst(m_items))
            if (item && (tree = item->treeWidget()))
                break;
        const QSignalBlocker blocker(tree);
        for (zv_tree_item* item : qAsConst(m_items)) {
            if (item && item->background(0) != first)
                item->setBackground(0, first);
        }
    }
    for (const QPointer<QWidget>& widget : qAsConst(m_widgets)) {
        if (auto* button = qobject_cast<zv_view_button*>(widget.data()))
            button->setStyleSheet(QStringLiteral(" "));
    }
    // Comes last because it empties the lists that the loops above restore from.
    forget();
}

void zv_sparkle::forget()
{
    if (m_timer)
        m_timer->stop();
    m_tint = 0;
    m_position = 0;
    m_items.clear();
    m_widgets.clear();
}

void zv_sparkle::paint_entry(int position, int tint)
{
    if (m_mode == mode_rows) {
        if (zv_tree_item* item = m_items.at(position))
            item->setBackground(0, m_tints.at(tint));
    } else if (auto* button = qobject_cast<zv_view_button*>(m_widgets.at(position).data())) {
        button->setStyleSheet(m_sheets.at(tint));
    }
}

void zv_sparkle::timer_slot()
{
    if (m_tints.isEmpty() || m_sheets.isEmpty() || (m_mode != mode_rows && m_mode != mode_widgets))
        return;
    // With 3 rows and 4 tints, ticks 1 to 3 make a pass in tint 0, tick 3 also colours row 0 in
    // tint 1, and tick 12 brings m_tint to 4 and stops the walk, 1.2 s after the start.
    const int entries = m_mode == mode_rows ? m_items.size() : m_widgets.size();
    const int tints = m_mode == mode_rows ? m_tints.size() : m_sheets.size();
    if (m_position < entries)
        paint_entry(m_position, 0);
    ++m_position;
    if (m_position >= entries) {
        m_position = 0;
        ++m_tint;
        if (m_tint >= tints) {
            stop();
            return;
        }
    }
    if (m_position < entries)
        paint_entry(m_position, m_tint);
}
