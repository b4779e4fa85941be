#include "zv_log_table.h"

#include "zv_table_widget.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

zv_log_table::zv_log_table(QWidget* parent, zv_log_model* model, const QString& width_text)
    : QTableView(parent), m_column_widths(zv_table_widget::read_widths(width_text)), m_model(model)
{
    setModel(model);
    sortByColumn(zv_log_model::log_time, Qt::AscendingOrder);
    zv_table_widget::set_up_view(this, m_column_widths);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    hideColumn(1);
    setWordWrap(true);
    verticalHeader()->setDefaultSectionSize(30);
    // New rows, a scroll, a new height and narrower or wider columns bring rows into view that may not be
    // fitted yet.
    connect(model, &QAbstractItemModel::modelReset, this, &zv_log_table::schedule_fit);
    connect(model, &QAbstractItemModel::layoutChanged, this, &zv_log_table::schedule_fit);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &zv_log_table::schedule_fit);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &zv_log_table::schedule_fit);
}

// Once the view has taken the change in, and once for a burst of changes.
void zv_log_table::schedule_fit()
{
    if (!m_fitted || m_fit_waiting)
        return;
    m_fit_waiting = true;
    QTimer::singleShot(0, this, [this] {
        m_fit_waiting = false;
        if (m_fitted)
            fit_shown_rows();
    });
}

void zv_log_table::set_fitted_rows(bool fitted)
{
    m_fitted = fitted;
    if (fitted) {
        fit_shown_rows();
        return;
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (rowHeight(row) != 30)
            setRowHeight(row, 30);
    }
}

void zv_log_table::fit_shown_rows()
{
    const int rows = m_model->rowCount();
    const int bottom = viewport()->height();
    // A table not laid out yet fits a screenful.
    const int first = qMax(0, rowAt(0));
    const int screenful = bottom > 0 ? rows : qMin(rows, first + 50);
    // At the end of the scroll range the rows from the first shown to the last are all in view, however
    // far the fitted rows above push them down.
    const bool at_end = verticalScrollBar()->value() == verticalScrollBar()->maximum();
    for (int row = first; row < screenful; ++row) {
        if (bottom > 0 && !at_end && rowViewportPosition(row) >= bottom)
            break;
        resizeRowToContents(row);
    }
}

void zv_log_table::resizeEvent(QResizeEvent*)
{
    // As the list tables: the widths are laid out again and the base's resize handling is not run.
    zv_table_widget::lay_out_columns(this, m_column_widths, 1);
    schedule_fit();
}
