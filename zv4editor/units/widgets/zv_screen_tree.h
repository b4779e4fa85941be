// The content editor's tree of versions and screens: drags stay inside the tree, and a drop only names
// the row it landed on; the editor (its parent, which must offer the slots it is wired to) reorders.
#pragma once

#include <QTreeWidget>
#include <QVector>

class zv_draft_delegate;
class zv_tree_item;

class zv_screen_tree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit zv_screen_tree(QWidget* parent);
    ~zv_screen_tree() override;

    // The widest row's width, as the base view would measure it, without laying out every row's text;
    // measured again only after a row, the layout or the look has changed.
    int sizeHintForColumn(int column) const override;
    void doItemsLayout() override;
    // The row of a model index of this tree, or null.
    zv_tree_item* row_at(const QModelIndex& index) const;
    // The delegate, whose drafts of a typed name the editor journals.
    zv_draft_delegate* draft_delegate() const;
    // The column's heading, cut with an ellipsis to what the tree shows of it; the whole in its tooltip.
    // A new heading that the tree, once shown, cuts asks once for the room it misses (heading_needs_room).
    void set_heading(const QString& text);
    const QString& heading() const { return m_heading; }

signals:
    void drop_signal(zv_tree_item* item);
    // The tree's width misses this many pixels to show its new heading whole.
    void heading_needs_room(int missing);

public slots:
    void reset() override;

protected slots:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& top_left, const QModelIndex& bottom_right,
                     const QVector<int>& roles = QVector<int>()) override;

protected slots:
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Rows keep one height while every text is simple; a text that is not gives each row its own.
    void keep_row_heights(const QString& text);
    int measure_column() const;
    void forget_width() { m_width_known = false; }
    void fit_heading();

    // The column's width as last measured, with what it was measured for beyond the rows.
    struct s_measure
    {
        int indentation = 0;
        bool decorated = false;
        bool wrapped = false;
        QSize icon_size;
        QFont font;
        const QStyle* style = nullptr;
        const QAbstractItemDelegate* delegate = nullptr;
        bool operator==(const s_measure& other) const
        {
            return indentation == other.indentation && decorated == other.decorated &&
                   wrapped == other.wrapped && icon_size == other.icon_size && font == other.font &&
                   style == other.style && delegate == other.delegate;
        }
    };
    // Let go before the base tree takes its rows down, which tells the model of every row.
    QVector<QMetaObject::Connection> m_width_watches;
    QString m_heading;
    // Set by a new heading until the shown tree has asked for its room: a width the user gives the
    // tree later is the user's.
    bool m_heading_room_asked = true;
    mutable bool m_width_known = false;
    mutable int m_width = -1;
    mutable s_measure m_measured_for;
};
