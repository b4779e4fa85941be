// The list table of the client: set up once by its table type and laid out from a width text on every
// resize. Owned by its parent widget; the owners fill the rows and connect to QTableWidget's signals.
#pragma once

#include <QComboBox>
#include <QList>
#include <QPointer>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QVector>

#include <functional>

class QKeyEvent;

enum e_tt : int
{
    tt_found_users = 1,
    tt_create_users = 2,
    tt_found_groups = 3,
    tt_create_groups = 4,
    tt_found_accounts = 5,
    tt_create_accounts = 6,
    tt_found_content = 7,
    tt_pass_categories = 8,
    tt_results_rules = 9,
    tt_categories = 10,
    tt_log = 11
};

class zv_table_widget : public QTableWidget
{
    Q_OBJECT

public:
    zv_table_widget(int row_count, int column_count, QWidget* parent, QStringList labels, e_tt table_type,
                    QString width_text);
    ~zv_table_widget() override;

    // The widths of a width text: "mac" when not empty, else "default"; fewer than nine numbers give
    // the fixed default list.
    static QList<int> read_widths(const QString& width_text);
    // What every list table shares, a table view over a model of its own too: the headers, the
    // scroll bars, the alternating rows, the hidden zvid column.
    static void set_up_view(QTableView* view, const QList<int>& widths);
    // Shares the viewport's width out to the columns from `first` on: a width of 0 takes a share.
    static void lay_out_columns(QTableView* view, const QList<int>& widths, int first);

    QList<int> m_column_widths;
    e_tt m_table_type;

    // The cell widgets of one column made only for the rows in view, as they come into view (scrolled
    // to, sorted or resized into it): a list of tens of thousands of rows pays for the rows shown. The
    // maker gives the widget of a row, or null for a row without one.
    void set_lazy_cell_widgets(int column, std::function<QWidget*(int row)> maker);
    // Makes the missing widgets of the rows in view and of the first `leading` rows now.
    void make_cell_widgets_in_view(int leading = 0);
    // Removes every widget made so far, for rows filled anew.
    void clear_lazy_cell_widgets();

    // Rows an owner made of blank cells of one kind (its own key), each kept as blank until any of its
    // cells changes or the rows move: a refill leaves such a row in place of making it again.
    void mark_blank(int row, const QString& kind);
    bool is_blank(int row, const QString& kind) const;
    // clearContents() for a list of tens of thousands of rows: the items leave the table at once and
    // are deleted a slice a turn of the event loop, so that a new list is not held up by the last.
    void clear_contents_later();
    // Items deleted a turn.
    static constexpr int items_deleted_a_turn = 20000;

    // For a refill in place of clearContents(): the view left as a model reset leaves it (no editor,
    // cell widget, selection or current cell), without a reset or a repaint when it is so already.
    void reset_view_state();
    // False when no cell widget or editor is open (each is a child of the viewport, one going later
    // too): then none needs looking for cell by cell.
    bool may_hold_cell_widgets() const;
    // False when the only widgets the viewport holds are those of the lazy column: then a search for
    // other cell widgets need not go over every cell of tens of thousands of rows.
    bool may_hold_other_cell_widgets() const;
    // The rows back in the order, sizes and visibility of `state`, a vertical header state saved while
    // its rows could not be moved, and movable or not: a header that holds them so already is not
    // restored, as a restore lays it out and paints it again.
    void restore_rows(const QByteArray& state, bool movable);

    // Return or Enter on a row, or Space on its last cell, opens the row's record as its view button in
    // the last column does; false, the key left alone, where the row has no such button or a cell is
    // being edited.
    bool open_current_row(const QKeyEvent* event);

protected:
    // Lays the widths out again; the base's resize handling is not run.
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void make_cell_widgets_later();
    // The lazily made widget of the row, made now where it is missing.
    void make_cell_widget(int row);

    int m_lazy_column = -1;
    std::function<QWidget*(int)> m_lazy_maker;
    int m_lazy_made = 0;
    bool m_lazy_pending = false;
    QList<QMetaObject::Connection> m_lazy_connections;
    void delete_taken_items();
    // Taken out by clear_contents_later, still to be deleted.
    QVector<QTableWidgetItem*> m_taken_items;
    // Each row's blank kind; empty for a row that is not known to be blank.
    QVector<QString> m_blank;
    bool m_blank_watched = false;
};

// The one in-cell editor that an owner of a table keeps per editable column. The editor widgets belong
// to the table cell they sit in.
struct zv_table_edit_combo
{
    int row = -1;
    int column = -1;
    QPointer<QComboBox> combo;
    QPointer<QSpinBox> spin;
    QString record_id;
};
