#include "zv_log_table.h"

#include "zv_table_widget.h"

#include <QHeaderView>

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
}

void zv_log_table::resizeEvent(QResizeEvent*)
{
    // As the list tables: the widths are laid out again and the base's resize handling is not run.
    zv_table_widget::lay_out_columns(this, m_column_widths, 1);
}
