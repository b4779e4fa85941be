// The table of a log view: a table view over the view's log model, laid out from its width text on every
// resize as the client's list tables are. Owned by its log view.
#pragma once

#include "zv_log_model.h"

#include <QList>
#include <QTableView>

class zv_log_table : public QTableView
{
    Q_OBJECT

public:
    zv_log_table(QWidget* parent, zv_log_model* model, const QString& width_text);

    zv_log_model* log_model() const { return m_model; }

    QList<int> m_column_widths;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    zv_log_model* m_model;
};
