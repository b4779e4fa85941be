#include "zv_report_label.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include "zv_report_table.h"

namespace {

// Column widths come at first from the heading, the rows in sight and this many rows more; each row
// that comes into sight later widens a column its text needs, so that no figure is ever cut.
constexpr int rows_measured = 500;
// Shorter texts hold no table.
constexpr int shortest_view_text = int(sizeof("<table><tr></tr></table>")) - 1;

} // namespace

zv_report_label::zv_report_label(QWidget* parent) : QLabel(parent)
{}

void zv_report_label::setText(const QString& text)
{
    // Every report that is one table is shown the one way, whatever its length: a label laid out a
    // table of 200 rows in a third of a second.
    zv_report_table* table =
        text.size() >= shortest_view_text ? zv_report_table::read(text, nullptr) : nullptr;
    if (!table) {
        leave_view();
        QLabel::setText(text);
        return;
    }
    // The label keeps the text but never lays it out: its sizes and its paint are the view's.
    m_report = text;
    QLabel::setText(text);
    if (!m_view) {
        m_view = new QTableView(this);
        m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Tab leaves the report for the next control; the arrow keys walk its cells.
        m_view->setTabKeyNavigation(false);
        m_view->setWordWrap(false);
        m_view->verticalHeader()->hide();
        m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_view->horizontalHeader()->setResizeContentsPrecision(rows_measured);
        m_view->verticalHeader()->setResizeContentsPrecision(rows_measured);
        // Before the rows scrolled to are painted.
        connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this,
                &zv_report_label::fit_rows_in_sight);
    }
    QItemSelectionModel* old_selection = m_view->selectionModel();
    m_view->setModel(table);
    delete old_selection;
    delete m_table;
    table->setParent(m_view);
    m_table = table;
    m_view->setGeometry(contentsRect());
    m_view->show();
    m_view->resizeColumnsToContents();
    fit_rows_in_sight();
    const int frame = 2 * m_view->frameWidth();
    // A short table is as high as its rows; a long one shows rows_in_sight of them and scrolls.
    const int rows = qMin(table->rowCount(), int(rows_in_sight));
    const bool scrolls = table->rowCount() > rows_in_sight;
    m_view_size = QSize(m_view->horizontalHeader()->length() + frame +
                            (scrolls ? m_view->verticalScrollBar()->sizeHint().width() : 0),
                        m_view->horizontalHeader()->sizeHint().height() +
                            rows * m_view->verticalHeader()->defaultSectionSize() + frame);
    updateGeometry();
}

void zv_report_label::fit_rows_in_sight()
{
    if (!m_view || !m_table)
        return;
    const int rows = m_table->rowCount();
    const int first = m_view->rowAt(0);
    if (first < 0)
        return;
    // No more rows than a screen holds: a view not laid out yet may be as high as the whole table.
    int height = m_view->viewport()->height();
    if (const QScreen* screen = m_view->screen())
        height = qMin(height, screen->geometry().height());
    int last = m_view->rowAt(height - 1);
    if (last < 0)
        last = qMin(rows - 1, first + height / qMax(1, m_view->verticalHeader()->defaultSectionSize()));
    const int grid = m_view->showGrid() ? 1 : 0;
    for (int column = 0; column < m_table->columnCount(); ++column) {
        int width = m_view->columnWidth(column);
        for (int row = first; row <= last; ++row)
            width = qMax(width, m_view->sizeHintForIndex(m_table->index(row, column)).width() + grid);
        if (width > m_view->columnWidth(column))
            m_view->setColumnWidth(column, width);
    }
}

QTableView* zv_report_label::report_view() const
{
    return m_view && !m_view->isHidden() && text() == m_report ? m_view.data() : nullptr;
}

zv_report_table* zv_report_label::report_table() const
{
    return report_view() ? m_table.data() : nullptr;
}

void zv_report_label::leave_view()
{
    if (!m_view)
        return;
    m_view->hide();
    QItemSelectionModel* old_selection = m_view->selectionModel();
    m_view->setModel(nullptr);
    delete old_selection;
    delete m_table;
    m_report.clear();
    m_view_size = QSize();
    updateGeometry();
}

QSize zv_report_label::sizeHint() const
{
    return report_view() ? m_view_size : QLabel::sizeHint();
}

QSize zv_report_label::minimumSizeHint() const
{
    return report_view() ? QSize(qMin(m_view_size.width(), 100), m_view_size.height())
                         : QLabel::minimumSizeHint();
}

bool zv_report_label::hasHeightForWidth() const
{
    return report_view() ? false : QLabel::hasHeightForWidth();
}

int zv_report_label::heightForWidth(int width) const
{
    return report_view() ? m_view_size.height() : QLabel::heightForWidth(width);
}

void zv_report_label::paintEvent(QPaintEvent* event)
{
    if (report_view())
        return;
    if (m_view && !m_view->isHidden())
        // Set through QLabel: the label shows that text itself from the next turn.
        QTimer::singleShot(0, this, &zv_report_label::leave_view);
    QLabel::paintEvent(event);
}

void zv_report_label::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (m_view) {
        m_view->setGeometry(contentsRect());
        // More rows may come into sight.
        fit_rows_in_sight();
    }
}
