// The rows of a log view: the station's log entries as read, the waiting row while days are fetched,
// the text filter and the sort order, served to the view's table without an item per cell. Owned by
// its log view.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVector>

struct s_log_entry
{
    // Empty rows and the waiting row (its text in severity_text) are never filtered out.
    bool filled = false;
    QString time;
    QString stamp;
    QString server;
    QString severity_text;
    int severity = 0;
    QString details;
};

class zv_log_model : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum e_log_column : int
    {
        log_time = 2,
        log_server = 3,
        log_severity = 4,
        log_details = 5,
        log_columns = 6
    };

    zv_log_model(QObject* parent, QStringList labels);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Replaces every row; the filter stays.
    void set_entries(QVector<s_log_entry> entries);
    // That many empty rows.
    void set_empty_rows(int rows);
    // One row with the text in the severity column.
    void set_waiting(const QString& text);
    // Empties every cell; the shown rows stay.
    void blank();
    // Shows only the filled rows whose details, lower-cased, hold the text (already lower-cased);
    // an empty text shows every row.
    void set_filter(const QString& lowered);
    // The texts of the cells of a shown row that hold one, left to right.
    QStringList row_texts(int row) const;

    // One entry as the station writes it; false when it has too few fields.
    static bool read_entry(const QStringRef& text, const QStringList& severity_names, s_log_entry& entry);

private:
    QString cell_text(const s_log_entry& entry, int column) const;
    void refilter();

    QStringList m_labels;
    QVector<s_log_entry> m_entries;
    QString m_filter;
    // The rows of m_entries shown, in order.
    QVector<int> m_shown;
};
