#include "zv_table_widget.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

#include "zv_string.h"
#include "zv_view_button.h"

namespace {

// Set on each widget made by the lazy column's maker.
const char lazy_cell_property[] = "zv_lazy_cell";

} // namespace

zv_table_widget::zv_table_widget(int row_count, int column_count, QWidget* parent, QStringList labels,
                                 e_tt table_type, QString width_text)
    : QTableWidget(row_count, column_count, parent), m_column_widths(read_widths(width_text)),
      m_table_type(table_type)
{
    switch (table_type) {
    case tt_found_users:
    case tt_create_users:
        sortByColumn(3, Qt::AscendingOrder);
        break;
    case tt_found_content:
        setIconSize(QSize(40, 20));
        sortByColumn(2, Qt::AscendingOrder);
        break;
    case tt_found_groups:
    case tt_create_groups:
    case tt_found_accounts:
    case tt_create_accounts:
    case tt_log:
        sortByColumn(2, Qt::AscendingOrder);
        break;
    default:
        break;
    }

    set_up_view(this, m_column_widths);
    setHorizontalHeaderLabels(labels);
    setSortingEnabled(false);

    switch (table_type) {
    case tt_found_users:
    case tt_found_groups:
    case tt_found_accounts:
    case tt_found_content:
    case tt_pass_categories:
        verticalHeader()->hide();
        setShowGrid(false);
        break;
    case tt_create_users:
    case tt_create_groups:
    case tt_create_accounts:
        hideColumn(1);
        if (column_count > 8)
            hideColumn(8);
        setShowGrid(true);
        setRowCount(1);
        break;
    case tt_results_rules:
    case tt_categories:
        verticalHeader()->show();
        setShowGrid(false);
        setWordWrap(true);
        break;
    case tt_log:
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        hideColumn(1);
        setWordWrap(true);
        break;
    }
}

QList<int> zv_table_widget::read_widths(const QString& width_text)
{
    const zv_string widths(width_text);
    QString list = widths.get_string("default");
    const QString mac = widths.get_string("mac");
    if (!mac.isEmpty())
        list = mac;
    QList<int> numbers;
    const QStringList parts = list.split(',', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool ok = false;
        const int width = part.toInt(&ok, 10);
        if (ok)
            numbers.append(width);
    }
    if (numbers.size() < 9)
        numbers = {0, 30, 0, 0, 0, 70, 0, 60, 0, 0};
    return numbers;
}

void zv_table_widget::set_up_view(QTableView* view, const QList<int>& widths)
{
    // A narrow fixed width (a tick or icon column) must not be widened by the style's minimum.
    int narrowest = view->horizontalHeader()->minimumSectionSize();
    for (int width : widths) {
        if (width > 0)
            narrowest = qMin(narrowest, width);
    }
    view->horizontalHeader()->setMinimumSectionSize(narrowest);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->setAlternatingRowColors(true);
    view->hideColumn(0);
    view->showColumn(1);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setCornerButtonEnabled(false);
    view->setWordWrap(false);
}

void zv_table_widget::resizeEvent(QResizeEvent*)
{
    lay_out_columns(this, m_column_widths, m_table_type == tt_pass_categories ? 0 : 1);
    make_cell_widgets_later();
}

bool zv_table_widget::open_current_row(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int row = currentRow();
    const int last = columnCount() - 1;
    const bool open_key = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                          (event->key() == Qt::Key_Space && currentColumn() == last);
    if (!open_key || modifiers != Qt::NoModifier || state() == EditingState || row < 0)
        return false;
    // A row scrolled to by the keys may not have its lazily made button yet.
    if (m_lazy_column == last)
        make_cell_widget(row);
    auto* button = qobject_cast<zv_view_button*>(cellWidget(row, last));
    if (!button || !button->isEnabled())
        return false;
    button->open();
    return true;
}

void zv_table_widget::keyPressEvent(QKeyEvent* event)
{
    if (open_current_row(event)) {
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void zv_table_widget::set_lazy_cell_widgets(int column, std::function<QWidget*(int row)> maker)
{
    const bool first = m_lazy_column < 0;
    m_lazy_column = column;
    m_lazy_maker = std::move(maker);
    if (!first)
        return;
    const auto later = [this]() { make_cell_widgets_later(); };
    m_lazy_connections = {connect(verticalScrollBar(), &QScrollBar::valueChanged, this, later),
                          connect(model(), &QAbstractItemModel::layoutChanged, this, later),
                          connect(model(), &QAbstractItemModel::modelReset, this, later),
                          connect(model(), &QAbstractItemModel::rowsInserted, this, later),
                          connect(model(), &QAbstractItemModel::rowsRemoved, this, later)};
}

// The base's destructor empties the model and the scroll bar: no call may reach this table then.
zv_table_widget::~zv_table_widget()
{
    for (const QMetaObject::Connection& connection : m_lazy_connections)
        disconnect(connection);
    // The model, a child, resets as it goes, after this object's members.
    disconnect(model(), nullptr, this, nullptr);
    qDeleteAll(m_taken_items);
}

void zv_table_widget::clear_contents_later()
{
    const int rows = rowCount();
    const int columns = columnCount();
    if (qint64(rows) * columns <= items_deleted_a_turn) {
        clearContents();
        return;
    }
    const bool deleting = !m_taken_items.isEmpty();
    {
        // A change signal per cell would cost what the deletes cost; the reset below tells the views.
        const QSignalBlocker quiet(model());
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                if (QTableWidgetItem* cell = takeItem(row, column))
                    m_taken_items.append(cell);
    }
    clearContents();
    if (!deleting && !m_taken_items.isEmpty())
        QTimer::singleShot(0, this, &zv_table_widget::delete_taken_items);
}

void zv_table_widget::delete_taken_items()
{
    const int count = qMin(int(m_taken_items.size()), int(items_deleted_a_turn));
    const int from = int(m_taken_items.size()) - count;
    for (int index = from; index < m_taken_items.size(); ++index)
        delete m_taken_items.at(index);
    m_taken_items.resize(from);
    if (m_taken_items.isEmpty())
        m_taken_items.squeeze();
    else
        QTimer::singleShot(0, this, &zv_table_widget::delete_taken_items);
}

void zv_table_widget::make_cell_widgets_later()
{
    if (m_lazy_column < 0 || m_lazy_pending)
        return;
    m_lazy_pending = true;
    QTimer::singleShot(0, this, [this]() {
        m_lazy_pending = false;
        make_cell_widgets_in_view();
    });
}

void zv_table_widget::make_cell_widgets_in_view(int leading)
{
    if (m_lazy_column < 0 || !m_lazy_maker || rowCount() == 0)
        return;
    for (int row = 0; row < qMin(leading, rowCount()); ++row)
        make_cell_widget(row);
    // No row at the top: nothing is in view. No row at the bottom: the rows end above it.
    const int first = rowAt(0);
    if (first < 0 || viewport()->height() <= 0)
        return;
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = rowCount() - 1;
    for (int row = first; row <= last; ++row)
        make_cell_widget(row);
}

void zv_table_widget::make_cell_widget(int row)
{
    if (m_lazy_column < 0 || !m_lazy_maker || cellWidget(row, m_lazy_column))
        return;
    if (QWidget* widget = m_lazy_maker(row)) {
        widget->setProperty(lazy_cell_property, true);
        setCellWidget(row, m_lazy_column, widget);
        ++m_lazy_made;
    }
}

void zv_table_widget::clear_lazy_cell_widgets()
{
    if (m_lazy_column < 0)
        return;
    for (int row = 0; row < rowCount() && m_lazy_made > 0; ++row) {
        if (cellWidget(row, m_lazy_column)) {
            removeCellWidget(row, m_lazy_column);
            --m_lazy_made;
        }
    }
    m_lazy_made = 0;
}

void zv_table_widget::lay_out_columns(QTableView* view, const QList<int>& column_widths, int first)
{
    // Qt delivers the table's and the viewport's resizes here. The widths are shared out of the
    // viewport, which the always-shown vertical scroll bar and the frame make narrower than the table:
    // shared out of the whole width, the last columns ran past the edge with no bar to reach them.
    const int width = view->viewport()->width();
    if (width <= 0)
        return;
    QAbstractItemModel* model = view->model();
    const int columns = qMin(column_widths.size(), model ? model->columnCount() : 0);
    if (columns == 0)
        return;
    // A fixed column is never narrower than its header's text: "ID Number" at 70 px lost its ends.
    QList<int> widths = column_widths.mid(0, columns);
    for (int column = 0; column < columns; ++column) {
        const QString header = model->headerData(column, Qt::Horizontal).toString();
        if (widths.at(column) > 0 && !header.trimmed().isEmpty())
            widths[column] = qMax(widths.at(column), view->horizontalHeader()->sectionSizeHint(column));
    }
    long long fixed = 0;
    int shared = 0;
    for (int column = 0; column < columns; ++column) {
        if (view->isColumnHidden(column))
            continue;
        fixed += widths.at(column);
        if (widths.at(column) == 0)
            ++shared;
    }
    if (shared == 0)
        return;
    const long long share = (width - fixed) / shared;
    if (share < 2)
        return;
    for (int column = first; column < columns; ++column) {
        const int fixed_width = widths.at(column);
        view->setColumnWidth(column, fixed_width != 0 ? fixed_width : int(qMin<long long>(share, width)));
    }
}

void zv_table_widget::mark_blank(int row, const QString& kind)
{
    if (row < 0 || row >= rowCount())
        return;
    // Watched from the first mark on, so that tables that mark none pay nothing at each change: a
    // blank row stays known as blank only while nothing changes it (every item change, set or take is
    // a dataChanged), anything that moves rows forgets them all.
    if (!m_blank_watched) {
        m_blank_watched = true;
        connect(model(), &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& top_left, const QModelIndex& bottom_right) {
                    const int last = std::min(bottom_right.row(), int(m_blank.size()) - 1);
                    for (int row = std::max(0, top_left.row()); row <= last; ++row)
                        m_blank[row].clear();
                });
        const auto forget_blank = [this] { m_blank.clear(); };
        connect(model(), &QAbstractItemModel::modelReset, this, forget_blank);
        connect(model(), &QAbstractItemModel::layoutChanged, this, forget_blank);
        connect(model(), &QAbstractItemModel::rowsInserted, this, forget_blank);
        connect(model(), &QAbstractItemModel::rowsRemoved, this, forget_blank);
        connect(model(), &QAbstractItemModel::rowsMoved, this, forget_blank);
        connect(model(), &QAbstractItemModel::columnsInserted, this, forget_blank);
        connect(model(), &QAbstractItemModel::columnsRemoved, this, forget_blank);
        connect(model(), &QAbstractItemModel::columnsMoved, this, forget_blank);
    }
    if (m_blank.size() != rowCount())
        m_blank.resize(rowCount());
    m_blank[row] = kind;
}

bool zv_table_widget::is_blank(int row, const QString& kind) const
{
    return !kind.isEmpty() && row >= 0 && row < m_blank.size() && m_blank.at(row) == kind;
}

bool zv_table_widget::may_hold_cell_widgets() const
{
    return !viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
}

bool zv_table_widget::may_hold_other_cell_widgets() const
{
    const QList<QWidget*> held = viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    return std::any_of(held.cbegin(), held.cend(),
                       [](const QWidget* widget) { return !widget->property(lazy_cell_property).toBool(); });
}

void zv_table_widget::restore_rows(const QByteArray& state, bool movable)
{
    QHeaderView* header = verticalHeader();
    // Movability is part of the state: compared as it was saved.
    header->setSectionsMovable(false);
    if (header->saveState() != state)
        header->restoreState(state);
    header->setSectionsMovable(movable);
}

void zv_table_widget::reset_view_state()
{
    const bool clean = state() == NoState && !currentIndex().isValid() &&
                       !(selectionModel() && selectionModel()->hasSelection()) && !may_hold_cell_widgets();
    // What a model reset does to the view: editors and cell widgets go uncommitted, the selection
    // and the current cell are dropped.
    if (!clean)
        reset();
}
