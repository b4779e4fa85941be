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
    // Rows fitted to their text, or all 30 pixels high. Fitted rows are fitted as they come into view:
    // fitting every row of a long log at once froze the page for seconds.
    void set_fitted_rows(bool fitted);
    bool fitted_rows() const { return m_fitted; }

    QList<int> m_column_widths;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void schedule_fit();
    void fit_shown_rows();

    zv_log_model* m_model;
    bool m_fitted = false;
    bool m_fit_waiting = false;
};
