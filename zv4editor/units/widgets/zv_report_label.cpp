#include "zv_report_label.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QVector>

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
    // The label keeps the text but never lays it out: its sizes and its paint are the view's, and as
    // plain text without interaction it builds no text document for the keys and clicks the view
    // leaves to it.
    m_report = text;
    if (!m_plain) {
        m_own_format = textFormat();
        m_own_flags = textInteractionFlags();
        QLabel::setText(QString());
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::NoTextInteraction);
        m_plain = true;
    }
    QLabel::setText(text);
    if (!m_view) {
        m_view = new QTableView(this);
        m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Tab leaves the report for the next control; the arrow keys walk its cells.
        m_view->setTabKeyNavigation(false);
        m_view->setWordWrap(false);
        m_view->setTextElideMode(Qt::ElideRight);
        m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_view->verticalHeader()->hide();
        m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_view->horizontalHeader()->setResizeContentsPrecision(rows_measured);
        m_view->verticalHeader()->setResizeContentsPrecision(rows_measured);
        m_view->viewport()->installEventFilter(this);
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
    const int widest = widest_cell();
    for (int column = 0; column < table->columnCount(); ++column)
        if (m_view->columnWidth(column) > widest)
            m_view->setColumnWidth(column, widest);
    fit_rows_in_sight();
    const int frame = 2 * m_view->frameWidth();
    // A short table is as high as its rows; a long one shows rows_in_sight of them and scrolls.
    const bool scrolls = table->rowCount() > rows_in_sight;
    const int rows_height = scrolls ? rows_in_sight * m_view->verticalHeader()->defaultSectionSize()
                                    : m_view->verticalHeader()->length();
    m_view_size = QSize(m_view->horizontalHeader()->length() + frame +
                            (scrolls ? m_view->verticalScrollBar()->sizeHint().width() : 0),
                        m_view->horizontalHeader()->sizeHint().height() + rows_height + frame);
    updateGeometry();
}

int zv_report_label::widest_cell() const
{
    return fontMetrics().averageCharWidth() * widest_cell_characters;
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
    if (last < first)
        return;
    const int grid = m_view->showGrid() ? 1 : 0;
    const int widest = widest_cell();
    QVector<int> heights(last - first + 1, 0);
    for (int column = 0; column < m_table->columnCount(); ++column) {
        int width = m_view->columnWidth(column);
        for (int row = first; row <= last; ++row) {
            const QSize hint = m_view->sizeHintForIndex(m_table->index(row, column));
            width = qMax(width, qMin(hint.width() + grid, widest));
            heights[row - first] = qMax(heights.at(row - first), hint.height() + grid);
        }
        if (width > m_view->columnWidth(column))
            m_view->setColumnWidth(column, width);
    }
    // A row takes the lines its cells hold ("50.0%<br>(amended)").
    for (int row = first; row <= last; ++row)
        if (heights.at(row - first) > m_view->rowHeight(row))
            m_view->setRowHeight(row, heights.at(row - first));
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
    // The report never goes back to the label as rich text: that would lay the whole of it out.
    if (m_plain && QLabel::text() == m_report)
        QLabel::setText(QString());
    restore_label();
    m_report.clear();
    m_view_size = QSize();
    updateGeometry();
}

void zv_report_label::restore_label()
{
    if (!m_plain)
        return;
    m_plain = false;
    setTextInteractionFlags(m_own_flags);
    setTextFormat(m_own_format);
}

bool zv_report_label::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !m_view || watched != m_view->viewport())
        return QLabel::eventFilter(watched, event);
    // A cut cell shows its whole text; a whole one shows none.
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = m_view->indexAt(help->pos());
    const QRect cell = m_view->visualRect(index);
    if (index.isValid() && m_view->sizeHintForIndex(index).width() > cell.width())
        QToolTip::showText(help->globalPos(), index.data().toString(), m_view->viewport(), cell);
    else
        QToolTip::hideText();
    return true;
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
    if (m_view && !m_view->isHidden()) {
        // Set through QLabel: the label shows that text itself, in its own format, the view going
        // from the next turn.
        restore_label();
        QTimer::singleShot(0, this, &zv_report_label::leave_view);
    }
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
