#include "zv_report_label.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include "zv_report_table.h"

namespace {

// No table of more than rows_in_label rows is shorter; shorter texts are not searched for one.
constexpr int shortest_view_text = zv_report_label::rows_in_label * 18;
// Column widths come from the heading, the rows in sight and this many rows more.
constexpr int rows_measured = 500;

} // namespace

zv_report_label::zv_report_label(QWidget* parent) : QLabel(parent)
{}

void zv_report_label::setText(const QString& text)
{
    zv_report_table* table =
        text.size() > shortest_view_text ? zv_report_table::read(text, nullptr) : nullptr;
    if (table && table->rowCount() <= rows_in_label) {
        delete table;
        table = nullptr;
    }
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
        m_view->setWordWrap(false);
        m_view->verticalHeader()->hide();
        m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_view->horizontalHeader()->setResizeContentsPrecision(rows_measured);
        m_view->verticalHeader()->setResizeContentsPrecision(rows_measured);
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
    const int frame = 2 * m_view->frameWidth();
    m_view_size =
        QSize(m_view->horizontalHeader()->length() + frame + m_view->verticalScrollBar()->sizeHint().width(),
              m_view->horizontalHeader()->sizeHint().height() +
                  rows_in_sight * m_view->verticalHeader()->defaultSectionSize() + frame);
    updateGeometry();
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
    if (m_view)
        m_view->setGeometry(contentsRect());
}
