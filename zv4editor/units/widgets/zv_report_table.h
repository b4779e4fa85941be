// A station's report that is one HTML table, read as a table model: the rows are found at once, each
// row's cells read when a view asks for them and kept while the view stays near them. Owned by the
// report label that shows it.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class zv_report_table : public QAbstractTableModel
{
    Q_OBJECT

public:
    // A model of html when it is one table (a heading row of th cells, then rows of td cells) with no
    // other visible text around it; nullptr for anything else, which a label shows as it is.
    static zv_report_table* read(const QString& html, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The rows whose cells are kept now: a view reads those it shows, and the model keeps at most
    // rows_kept of them, those near the row asked for last.
    int rows_read() const { return m_rows.size(); }
    // Room for the rows in sight and the rows a view measures around them for its columns' widths:
    // a user who reads a long report to its end does not keep the whole of it read.
    static constexpr int rows_kept = 2000;

    // The text that rich text shows for a cell's html: tags dropped, white space run together,
    // entities replaced.
    static QString shown_text(const QString& html);

private:
    zv_report_table(const QString& html, QVector<int> row_starts, QObject* parent);
    const QStringList& row(int index) const;
    // Drops the rows kept that lie far from index: at most half of rows_kept stay.
    void drop_rows_far_from(int index) const;
    QStringList cells(int start) const;

    const QString m_html;
    // Where each row's "<tr" begins, the heading row first.
    const QVector<int> m_row_starts;
    QStringList m_headings;
    mutable QHash<int, QStringList> m_rows;
};
