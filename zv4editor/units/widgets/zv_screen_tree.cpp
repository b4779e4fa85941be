#include "zv_screen_tree.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QResizeEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <vector>

#include "zv_screen_tree_delegate.h"
#include "zv_tree_item.h"

namespace {

const ushort simple_text_end = zv_screen_tree_delegate::simple_text_end;

bool simple_text(const QString& text)
{
    return zv_screen_tree_delegate::simple_text(text);
}

// What a row's width depends on besides its text: its depth, its tick and its icon.
struct s_row_shape
{
    int level;
    bool ticked;
    qint64 icon;
    bool operator==(const s_row_shape& other) const
    {
        return level == other.level && ticked == other.ticked && icon == other.icon;
    }
};

uint qHash(const s_row_shape& shape, uint seed = 0)
{
    return ::qHash(qint64(shape.level) << 1 | qint64(shape.ticked), seed) ^ ::qHash(shape.icon, seed);
}

} // namespace

zv_screen_tree::zv_screen_tree(QWidget* parent) : QTreeWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setColumnCount(1);
    // Every row is one line of text beside a 20-pixel icon (names are kept on one line): while all the
    // texts are in the simple range, one row's height serves all, not a text layout per row at every
    // relayout and tint. A text in another script may come in a taller font: then each row has its own.
    setUniformRowHeights(true);
    setAcceptDrops(true);
    setDragEnabled(true);
    setMinimumHeight(150);
    setMinimumWidth(120);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setItemDelegate(new zv_screen_tree_delegate(this));
    // Changes to the rows that reach the view through no overridden slot.
    const auto forget = [this] { forget_width(); };
    m_width_watches = {connect(model(), &QAbstractItemModel::layoutChanged, this, forget),
                       connect(model(), &QAbstractItemModel::rowsMoved, this, forget),
                       connect(model(), &QAbstractItemModel::modelReset, this, forget),
                       connect(this, &QTreeView::expanded, this, forget),
                       connect(this, &QTreeView::collapsed, this, forget),
                       connect(this, &QAbstractItemView::iconSizeChanged, this, forget)};
    if (!parent)
        return;
    connect(this, SIGNAL(currentItemChanged(QTreeWidgetItem*, QTreeWidgetItem*)), parent,
            SLOT(tree_item_activated(QTreeWidgetItem*, QTreeWidgetItem*)));
    connect(this, SIGNAL(itemClicked(QTreeWidgetItem*, int)), parent,
            SLOT(tree_item_clicked(QTreeWidgetItem*, int)));
    connect(this, SIGNAL(itemChanged(QTreeWidgetItem*, int)), parent,
            SLOT(tree_item_changed(QTreeWidgetItem*, int)));
    connect(this, SIGNAL(itemSelectionChanged()), parent, SLOT(tree_selection_changed()));
    connect(this, SIGNAL(customContextMenuRequested(const QPoint&)), parent,
            SLOT(tree_content_menu(const QPoint&)));
    connect(this, SIGNAL(drop_signal(zv_tree_item*)), parent, SLOT(drop_slot(zv_tree_item*)));
}

zv_tree_item* zv_screen_tree::row_at(const QModelIndex& index) const
{
    return index.model() == model() ? dynamic_cast<zv_tree_item*>(itemFromIndex(index)) : nullptr;
}

zv_draft_delegate* zv_screen_tree::draft_delegate() const
{
    return qobject_cast<zv_draft_delegate*>(itemDelegate());
}

zv_screen_tree::~zv_screen_tree()
{
    for (const QMetaObject::Connection& watch : qAsConst(m_width_watches))
        disconnect(watch);
}

void zv_screen_tree::reset()
{
    setUniformRowHeights(true);
    forget_width();
    QTreeWidget::reset();
}

void zv_screen_tree::doItemsLayout()
{
    // Hiding or showing a row tells the model nothing: it lays the rows out again.
    forget_width();
    QTreeWidget::doItemsLayout();
}

void zv_screen_tree::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    forget_width();
    QTreeWidget::rowsAboutToBeRemoved(parent, start, end);
}

void zv_screen_tree::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::LayoutDirectionChange)
        forget_width();
    QTreeWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fit_heading();
}

void zv_screen_tree::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        fit_heading();
}

void zv_screen_tree::set_heading(const QString& text)
{
    if (text != m_heading)
        m_heading_room_asked = false;
    m_heading = text;
    headerItem()->setToolTip(0, text);
    fit_heading();
}

void zv_screen_tree::showEvent(QShowEvent* event)
{
    QTreeWidget::showEvent(event);
    fit_heading();
}

void zv_screen_tree::fit_heading()
{
    if (m_heading.isEmpty())
        return;
    // The section is as wide as its widest row, but only the viewport's width of it is seen at first.
    const int margin = header()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header());
    const int room = viewport()->width() - 2 * margin - 2;
    const int needed = header()->fontMetrics().horizontalAdvance(m_heading);
    // Laid out and shown: a hidden tab's tree has no width of its own yet.
    if (!m_heading_room_asked && isVisible() && room > 0) {
        m_heading_room_asked = true;
        if (needed > room) {
            // What room is given comes at once; the heading is fitted to the width then.
            emit heading_needs_room(needed - room);
            fit_heading();
            return;
        }
    }
    const QString shown = header()->fontMetrics().elidedText(m_heading, Qt::ElideRight, qMax(room, 0));
    if (headerItem()->text(0) != shown)
        headerItem()->setText(0, shown);
}

void zv_screen_tree::rowsInserted(const QModelIndex& parent, int start, int end)
{
    forget_width();
    if (uniformRowHeights()) {
        std::vector<QTreeWidgetItem*> pending;
        for (int row = start; row <= end; ++row)
            if (QTreeWidgetItem* item = itemFromIndex(model()->index(row, 0, parent)))
                pending.push_back(item);
        while (!pending.empty() && uniformRowHeights()) {
            QTreeWidgetItem* item = pending.back();
            pending.pop_back();
            keep_row_heights(item->text(0));
            for (int i = 0; i < item->childCount(); ++i)
                pending.push_back(item->child(i));
        }
    }
    QTreeWidget::rowsInserted(parent, start, end);
}

void zv_screen_tree::dataChanged(const QModelIndex& top_left, const QModelIndex& bottom_right,
                                 const QVector<int>& roles)
{
    // A tint (the highlight's steps) or a tip leaves every row as wide as it was.
    const auto widthless = [](int role) {
        return role == Qt::BackgroundRole || role == Qt::ForegroundRole || role == Qt::ToolTipRole ||
               role == Qt::StatusTipRole || role == Qt::WhatsThisRole;
    };
    if (roles.isEmpty() || !std::all_of(roles.begin(), roles.end(), widthless))
        forget_width();
    if (uniformRowHeights() && (roles.isEmpty() || roles.contains(Qt::DisplayRole)))
        for (int row = top_left.row(); row <= bottom_right.row() && uniformRowHeights(); ++row)
            keep_row_heights(top_left.sibling(row, 0).data(Qt::DisplayRole).toString());
    QTreeWidget::dataChanged(top_left, bottom_right, roles);
}

void zv_screen_tree::keep_row_heights(const QString& text)
{
    if (simple_text(text))
        return;
    setUniformRowHeights(false);
    scheduleDelayedItemsLayout();
}

void zv_screen_tree::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setState(DraggingState); // lets the base drag-move handling draw the drop indicator
}

void zv_screen_tree::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* row = itemAt(event->posF().toPoint());
    if (auto* target = dynamic_cast<zv_tree_item*>(row))
        emit drop_signal(target);
    // The editor moves the rows in its slot; the tree itself moves, copies and removes nothing.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

int zv_screen_tree::sizeHintForColumn(int column) const
{
    if (column != 0 || columnCount() != 1)
        return QTreeWidget::sizeHintForColumn(column);
    ensurePolished();
    // Rows hidden or shown since the last layout count as the base view counts them: laid out first.
    const_cast<zv_screen_tree*>(this)->executeDelayedItemsLayout();
    // The header asks again at every change of its sections, several times in one open of a content.
    const s_measure now{indentation(), rootIsDecorated(), wordWrap(),    iconSize(),
                        font(),        style(),           itemDelegate()};
    if (!m_width_known || !(now == m_measured_for)) {
        m_width = measure_column();
        m_measured_for = now;
        m_width_known = true;
    }
    return m_width;
}

int zv_screen_tree::measure_column() const
{
    const QStyleOptionViewItem option = viewOptions();
    const QFontMetricsF metrics(option.font);
    // A simple text is no wider than the sum of its characters' advances (kerning only narrows it);
    // the rest of a row (margins, tick, icon) is measured exactly once for each shape of row. Rows are
    // then measured exactly, as the base view does, from the widest sum down, until no sum left is
    // more than a few pixels over the widest row measured: the column is at most that much wider than
    // its widest row, never narrower. Any other row (another script, marks, a character the font
    // lacks, its own font) is measured exactly.
    const qreal unknown = -1;
    const qreal from_another_font = -2;
    const qreal slack = 3;
    QVarLengthArray<qreal, simple_text_end> advances(simple_text_end);
    std::fill(advances.begin(), advances.end(), unknown);
    QHash<s_row_shape, qreal> rest_of_row;
    struct s_bound
    {
        qreal width;
        QTreeWidgetItem* item;
        qreal indent;
    };
    std::vector<s_bound> bounds;
    qreal widest = -1;
    const auto exact = [&](QTreeWidgetItem* item) {
        const QModelIndex index = indexFromItem(item, 0);
        return qreal(itemDelegate(index)->sizeHint(option, index).width());
    };
    const auto measure = [&](QTreeWidgetItem* item, int level) {
        const qreal indent = qreal((rootIsDecorated() ? level + 1 : level) * indentation());
        const QString text = item->text(0);
        if (!simple_text(text) || item->data(0, Qt::FontRole).isValid()) {
            widest = qMax(widest, exact(item) + indent);
            return;
        }
        qreal text_width = 0;
        for (const QChar c : text) {
            qreal& advance = advances[c.unicode()];
            if (advance == unknown)
                advance = metrics.inFont(c) ? metrics.horizontalAdvance(c) : from_another_font;
            if (advance == from_another_font) {
                widest = qMax(widest, exact(item) + indent);
                return;
            }
            text_width += advance;
        }
        const s_row_shape shape{level, item->data(0, Qt::CheckStateRole).isValid(), item->icon(0).cacheKey()};
        auto rest = rest_of_row.find(shape);
        if (rest == rest_of_row.end()) {
            const qreal width = exact(item);
            rest = rest_of_row.insert(shape, width - metrics.horizontalAdvance(text));
            widest = qMax(widest, width + indent);
            return;
        }
        // A pixel each for the rounding of the exact measures and of the sum.
        bounds.push_back({*rest + text_width + 2 + indent, item, indent});
    };
    // The rows the view lays out: those not hidden, under expanded rows only.
    std::vector<std::pair<QTreeWidgetItem*, int>> pending;
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        pending.emplace_back(topLevelItem(i), 0);
    while (!pending.empty()) {
        const auto [item, level] = pending.back();
        pending.pop_back();
        if (item->isHidden())
            continue;
        measure(item, level);
        if (item->isExpanded())
            for (int i = item->childCount() - 1; i >= 0; --i)
                pending.emplace_back(item->child(i), level + 1);
    }
    std::sort(bounds.begin(), bounds.end(),
              [](const s_bound& a, const s_bound& b) { return a.width > b.width; });
    for (const s_bound& bound : bounds) {
        if (bound.width <= widest + slack) {
            widest = qMax(widest, bound.width);
            break;
        }
        widest = qMax(widest, exact(bound.item) + bound.indent);
    }
    return widest < 0 ? -1 : int(std::ceil(widest));
}
