// A results panel's report label: a text shown as a label shows it, a report of one table in a table
// view that lays out only the rows in sight, the label's text still the whole report (held as plain
// text, never laid out). Owned by its results panel.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QSize>
#include <QString>
#include <Qt>

class QTableView;
class zv_report_table;

class zv_report_label : public QLabel
{
    Q_OBJECT

public:
    explicit zv_report_label(QWidget* parent = nullptr);

    // Hides QLabel::setText: a text set through this type is shown by the label, or, when it is one
    // table, by the view; text() returns it either way.
    void setText(const QString& text);

    // The rows the view shows at once; it scrolls through the rest.
    static constexpr int rows_in_sight = 20;
    // A cell's text wider than this many average characters is elided, its whole text a tooltip.
    static constexpr int widest_cell_characters = 40;

    // The view of the text set last, or nullptr while the label shows its text itself.
    QTableView* report_view() const;
    zv_report_table* report_table() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void leave_view();
    // The label's own format and interaction back, for a text it shows itself.
    void restore_label();
    int widest_cell() const;
    // Widens each column and heightens each row that a row in sight needs: a cell is cut only where
    // its text is wider than widest_cell, and then shows its whole text as a tooltip.
    void fit_rows_in_sight();

    QPointer<QTableView> m_view;
    QPointer<zv_report_table> m_table;
    // The text the view shows; a text set past this type (through QLabel) is the label's own again.
    QString m_report;
    QSize m_view_size;
    // While the view shows the report: what the label had before, as a label showing rich text lays
    // the whole report out at the first key or click it is handed.
    bool m_plain = false;
    Qt::TextFormat m_own_format = Qt::AutoText;
    Qt::TextInteractionFlags m_own_flags;
};
