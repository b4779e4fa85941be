// The categories table of the settings tab and the category tick boxes beside the tree: a tick makes or
// removes a category, names and texts are typed in place, the type and force have editors of their
// own, dragged rows set the order, and a tick box puts the selected screens into its category.
#include "zv_edit.h"
#include "zv_edit_cells.h"

#include "zv_check_box.h"
#include "zv_input_kit.h"
#include "zv_screen_tree.h"
#include "zv_sparkle.h"
#include "zv_tree_item.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QVector>

namespace {

using namespace zv_edit_cells;

// Upper end of the force spin box. QSpinBox clamps to its range, so a stored 12000 opens as 10000,
// yet the record keeps 12000 until the user changes the box.
constexpr int force_max = 10000;

// Column positions in the categories table. The last entry is the column count: display_categories
// fills no rows while the table has fewer columns, and empties cells beyond it.
enum e_category_column : int
{
    cc_id = 0,
    cc_name = 1,
    cc_type = 2,
    cc_screens = 3,
    cc_force = 4,
    cc_text = 5,
    category_columns = 6
};

// The type's own rule for the force and text cells: 1 and 3 fix the force, 2 and 3 the text.
Qt::ItemFlags force_flags(long long type)
{
    // Type 0 leaves both cells open, 1 locks the force, 2 locks the text and 3 locks both. An open
    // force cell is merely enabled, because its value is edited in a spin box and not typed in
    // place.
    return type == 1 || type == 3 ? Qt::NoItemFlags : enabled_only;
}

Qt::ItemFlags text_flags(long long type)
{
    return type == 2 || type == 3 ? Qt::NoItemFlags : editable_text;
}

const Qt::Alignment middle = Qt::AlignVCenter | Qt::AlignLeft;

} // namespace

// Turns a row into one that holds no category. Its name cell keeps a tick box when writable, so
// that a tick can start a category there; the other cells are disabled, and
// categories_cell_clicked ignores them.
void zv_edit::clear_category_row(int row, bool writable)
{
    for (int column = 0; column < m_categories_table->columnCount(); ++column) {
        QTableWidgetItem* cell =
            new_cell(Qt::NoItemFlags,
                     column == cc_name || column == cc_text ? middle : Qt::Alignment(Qt::AlignCenter));
        if (column == cc_name) {
            // Checkable but not editable is the mark of a row without a category.
            // categories_cell_clicked and category_text_changed both test the editable flag to
            // tell the two kinds of row apart.
            cell->setFlags(writable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::NoItemFlags);
            cell->setCheckState(Qt::Unchecked);
        }
        // The table owns the new cell and deletes the one it replaces, so pointers to a row's old
        // cells must not be kept across this call.
        m_categories_table->setItem(row, column, cell);
    }
}

// Builds all six cells of a category row from its stored record. The table must already have these
// columns, and cellChanged must be disconnected, since each setItem would otherwise report a
// change.
void zv_edit::fill_category_row(int row, const QString& id, const zv_string& category,
                                const QStringList& screens, bool writable)
{
    const QStringList types = m_texts.get_gap_list(QStringLiteral("category_types"), QStringLiteral(","));
    const QStringList tips =
        m_texts.get_gap_list(QStringLiteral("category_types_tooltips"), QStringLiteral("<zv>"));
    const long long type = category.get_int(QStringLiteral("cat_type"), 0);

    auto* id_cell = new_cell(Qt::NoItemFlags);
    id_cell->setText(id);
    m_categories_table->setItem(row, cc_id, id_cell);

    // The editable flag marks the row as a category. In a read-only table this is the one cell
    // left enabled, so clicking the name can still highlight the category's screens.
    auto* name = new_cell(
        writable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsEditable : enabled_only, middle);
    name->setCheckState(Qt::Checked);
    name->setText(zv_string::typed_text(category.get_string(QStringLiteral("cat_name"))));
    m_categories_table->setItem(row, cc_name, name);

    auto* type_cell = new_cell(writable ? enabled_only : Qt::NoItemFlags);
    type_cell->setText(entry(types, type));
    type_cell->setToolTip(entry(tips, type));
    m_categories_table->setItem(row, cc_type, type_cell);

    // Counts the listed screens that are also in the given screen list. A category listing a, b
    // and c shows 2 when b is not among them.
    int count = 0;
    for (const QString& screen : category.get_clean_list(QStringLiteral("s_list"), QStringLiteral(",")))
        if (screens.contains(screen))
            ++count;
    auto* count_cell = new_cell(Qt::NoItemFlags);
    count_cell->setText(QString::number(count));
    count_cell->setToolTip(m_texts.get_string(QStringLiteral("cat_number_tooltip")));
    m_categories_table->setItem(row, cc_screens, count_cell);

    auto* force = new_cell(writable ? force_flags(type) : Qt::NoItemFlags);
    force->setText(QString::number(category.get_int(QStringLiteral("force"), 0)));
    force->setToolTip(m_texts.get_string(QStringLiteral("cat_force_tooltip")));
    m_categories_table->setItem(row, cc_force, force);

    auto* text = new_cell(writable ? text_flags(type) : Qt::NoItemFlags, middle);
    text->setText(zv_string::typed_text(category.get_string(QStringLiteral("text"))));
    text->setToolTip(m_texts.get_string(QStringLiteral("cat_text_tooltip")));
    m_categories_table->setItem(row, cc_text, text);
}

// Refills the table and the tick boxes from one record, so both show the same categories. The
// signal is cut during the refill and joined again at the end; a return added between the two
// would leave typed edits unnoticed.
void zv_edit::display_categories(zv_string record, bool scroll_to_top)
{
    if (!m_tree || !m_categories_table)
        return;
    const bool writable = !rules_read_only();
    // The ids under the first tree item are what the screen counts are checked against. If there
    // is no such item the list stays empty and the counts show 0.
    QStringList screens;
    if (auto* next = dynamic_cast<zv_tree_item*>(m_tree->topLevelItem(0)))
        for (int i = 0; i < next->childCount(); ++i)
            if (auto* row = dynamic_cast<zv_tree_item*>(next->child(i)))
                screens << row->m_id;
    const zv_string group(record.get_string(QStringLiteral("zvcats")));
    const QStringList ids = group.get_clean_list(QStringLiteral("cat_list"), QStringLiteral(","));

    // Setting cells emits cellChanged, which would send the displayed values back as edits.
    // Disconnecting first also keeps the later connect from adding a second connection on each
    // refill.
    disconnect(m_categories_table, SIGNAL(cellChanged(int, int)), this,
               SLOT(category_text_changed(int, int)));
    // Rows are made again in place of clearing the table, blank rows left as they are.
    if (m_categories_table->columnCount() < category_columns)
        m_categories_table->clearContents();
    m_categories_table->reset_view_state();
    m_categories_table->restore_rows(m_categories_header_state, writable);
    if (scroll_to_top)
        m_categories_table->scrollToTop();
    if (m_categories_table->columnCount() >= category_columns) {
        // The blank mark differs between writable and read-only, so a row blanked in one mode is
        // made again in the other, where its name cell needs different flags.
        const QString blank = writable ? QStringLiteral("w") : QStringLiteral("r");
        // Ids fill the rows from the top and the rest are blanked: with 3 ids and 10 rows, rows 0
        // to 2 are filled and 3 to 9 cleared unless already marked blank.
        for (int row = 0; row < m_categories_table->rowCount(); ++row) {
            if (row < ids.size()) {
                fill_category_row(row, ids.at(row), zv_string(group.get_string(ids.at(row))), screens,
                                  writable);
                // takeItem hands the cell over to the caller, so it has to be deleted here. For an
                // empty position it returns null, which delete accepts.
                for (int column = category_columns; column < m_categories_table->columnCount(); ++column)
                    delete m_categories_table->takeItem(row, column);
            } else if (!m_categories_table->is_blank(row, blank)) {
                clear_category_row(row, writable);
                m_categories_table->mark_blank(row, blank);
            }
        }
    }
    connect(m_categories_table, SIGNAL(cellChanged(int, int)), this, SLOT(category_text_changed(int, int)));
    display_category_tick_boxes(record.m_text);
}

// Handles a click in stages: close open editors, make sure the row has an id, highlight its
// screens, then act on the column. The read-only test comes after the highlight, so highlighting
// works in read-only mode too.
void zv_edit::categories_cell_clicked(int row, int column)
{
    if (!m_categories_table)
        return;
    // Done before the cell is checked, so that a click on a disabled cell also closes an editor
    // left open elsewhere.
    remove_all_cell_widgets();
    QTableWidgetItem* cell = m_categories_table->item(row, column);
    if (!cell || cell->flags() == Qt::NoItemFlags)
        return;
    QTableWidgetItem* id_cell = m_categories_table->item(row, cc_id);
    if (!id_cell)
        return;
    // A blank row gets its id on the first click. The id stays in the cell when the category is
    // unticked, so ticking the same row again before a refill reuses it.
    if (id_cell->text().isEmpty())
        id_cell->setText(m_content_record.generate_unique_id(QStringLiteral("cat")));
    const QString id = id_cell->text();
    display_selected_category_screens(id);
    if (rules_read_only() || m_updating)
        return;

    if (column == cc_force) {
        auto* spin = new QSpinBox;
        spin->setAttribute(Qt::WA_MacNormalSize);
        spin->setRange(0, force_max);
        zv_input_kit::locale_numbers(spin);
        bool ok = false;
        const int value = cell->text().toInt(&ok, 10);
        // Set before the signal is connected, so that opening the editor does not count as an
        // edit. Text that is not a whole number opens as 0.
        spin->setValue(ok ? value : 0);
        m_cat_force_select_combo.spin = spin;
        m_cat_force_select_combo.record_id = id;
        connect(spin, SIGNAL(valueChanged(int)), this, SLOT(cat_force_select_edit(int)));
        m_cat_force_select_combo.row = row;
        m_cat_force_select_combo.column = column;
        m_categories_table->setCellWidget(row, column, spin);
        return;
    }
    if (column == cc_type) {
        auto* combo = new QComboBox;
        combo->setAttribute(Qt::WA_MacNormalSize);
        const QStringList types = m_texts.get_gap_list(QStringLiteral("category_types"), QStringLiteral(","));
        // Each entry carries its type number and the category id in its data, so cat_type_edit can
        // build the record key without reading the id cell again.
        for (int i = 0; i < types.size(); ++i)
            combo->addItem(types.at(i), QStringLiteral("<s>") + QString::number(i) +
                                            QStringLiteral("</s><zvid>") + id + QStringLiteral("</zvid>"));
        // The current type is found by its displayed text and selected before connecting, so the
        // preselection sends nothing. Without a match the combo keeps its own initial selection.
        const int match = combo->findText(cell->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (match >= 0)
            combo->setCurrentIndex(match);
        connect(combo, SIGNAL(currentIndexChanged(int)), this, SLOT(cat_type_edit(int)));
        m_cat_type_combo.combo = combo;
        m_cat_type_combo.row = row;
        m_cat_type_combo.column = column;
        m_categories_table->setCellWidget(row, column, combo);
        combo->showPopup();
        return;
    }
    if (column != cc_name)
        return;

    // Qt has already toggled the box when the click arrives, so this is the new state. Compared
    // with the editable flag it gives the action: ticked without a category creates one, unticked
    // with one removes it, and agreement means a plain click on the name.
    const bool ticked = cell->checkState() != Qt::Unchecked;
    const bool category_row = cell->flags() & Qt::ItemIsEditable;
    // Changing the cells emits cellChanged, and this flag makes category_text_changed ignore it
    // while the row is half converted.
    m_updating = true;
    const auto set = [this, row](int column, Qt::ItemFlags flags, const QString& text, const QString& tip) {
        if (QTableWidgetItem* target = m_categories_table->item(row, column)) {
            target->setFlags(flags);
            target->setText(text);
            target->setToolTip(tip);
        }
    };
    const QString name = m_texts.get_string(QStringLiteral("category_default_name"));
    if (ticked && !category_row) {
        const QStringList types = m_texts.get_gap_list(QStringLiteral("category_types"), QStringLiteral(","));
        const QStringList tips =
            m_texts.get_gap_list(QStringLiteral("category_types_tooltips"), QStringLiteral("<zv>"));
        set(cc_name, editable_text | Qt::ItemIsUserCheckable, name, QString());
        set(cc_type, enabled_only, entry(types, 0), entry(tips, 0));
        set(cc_screens, Qt::NoItemFlags, QStringLiteral("0"),
            m_texts.get_string(QStringLiteral("cat_number_tooltip")));
        set(cc_force, enabled_only, QStringLiteral("0"),
            m_texts.get_string(QStringLiteral("cat_force_tooltip")));
        set(cc_text, editable_text, QString(), m_texts.get_string(QStringLiteral("cat_text_tooltip")));
        m_updating = false;
        // The whole category is sent as one change, with the same values the cells now show. Type
        // 0 matches the open force and text cells set above.
        send_content_change(QStringLiteral("zvcats.") + id,
                            QStringLiteral("<cat_name>") + zv_string::stored_text(name) +
                                QStringLiteral("</cat_name><force>0</force><cat_type>0</cat_type><s_list>"
                                               "</s_list><text></text>"));
    } else if (!ticked && category_row) {
        set(cc_name, Qt::ItemIsEnabled | Qt::ItemIsUserCheckable, QString(), QString());
        // The id cell is left out on purpose of this list: the id is still needed to remove the
        // category from the group below.
        for (int column : {int(cc_type), int(cc_screens), int(cc_force), int(cc_text)})
            set(column, Qt::NoItemFlags, QString(), QString());
        m_updating = false;
        // The group as the user sees it, queued categories and edits included, without this one.
        zv_string group(working_record().get_string(QStringLiteral("zvcats")));
        group.remove(id);
        send_content_change(QStringLiteral("zvcats"), group.m_text);
    }
    // Also needed when neither branch ran, since read_in_category_order returns at once while the
    // flag is set.
    m_updating = false;
    read_in_category_order();
}

// Stores the chosen type, then updates the row in place without a refill. The force and text
// values are not touched here: going from type 0 to 1 locks a force of 50 but leaves it at 50.
void zv_edit::cat_type_edit(int selection)
{
    if (m_cat_type_combo.row < 0 || !m_categories_table || m_updating || m_read_only ||
        !m_cat_type_combo.combo)
        return;
    // A selection of -1, as when a combo has no current entry, gives invalid data; nothing is then
    // sent, but the combo is still closed.
    const QVariant data = m_cat_type_combo.combo->itemData(selection);
    if (data.isValid()) {
        const zv_string choice(data.toString());
        const QString value = choice.get_string(QStringLiteral("s"));
        send_content_change(QStringLiteral("zvcats.") + choice.get_string(QStringLiteral("zvid")) +
                                QStringLiteral(".cat_type"),
                            value);
        const int row = m_cat_type_combo.row;
        if (QTableWidgetItem* type = m_categories_table->item(row, cc_type))
            type->setText(m_cat_type_combo.combo->itemText(selection));
        const long long type = value.toLongLong();
        if (QTableWidgetItem* force = m_categories_table->item(row, cc_force))
            force->setFlags(force_flags(type));
        // Changing flags also emits cellChanged for the text cell. category_text_changed then
        // compares the text with the record and sends nothing if they agree.
        if (QTableWidgetItem* text = m_categories_table->item(row, cc_text))
            text->setFlags(text_flags(type));
    }
    // The combo is still emitting the signal that led here, so it must not be destroyed before
    // this slot returns.
    close_combo_later(m_cat_type_combo);
}

// Runs on each step of the spin box, which stays open. The cell beneath is kept in step because
// its text is what shows once the box is removed and what the next box starts from.
void zv_edit::cat_force_select_edit(int value)
{
    if (m_cat_force_select_combo.row < 0 || !m_categories_table || m_updating || m_read_only)
        return;
    const QString text = QString::number(value);
    send_content_change(
        QStringLiteral("zvcats.") + m_cat_force_select_combo.record_id + QStringLiteral(".force"), text);
    if (QTableWidgetItem* force = m_categories_table->item(m_cat_force_select_combo.row, cc_force))
        force->setText(text);
}

void zv_edit::category_text_changed(int row, int column)
{
    if (m_updating || m_read_only || !m_categories_table || (column != cc_name && column != cc_text))
        return;
    QTableWidgetItem* cell = m_categories_table->item(row, column);
    QTableWidgetItem* id = m_categories_table->item(row, cc_id);
    if (!cell || !id || id->text().isEmpty())
        return;
    // A check-state change of a row that is no category, or no longer one, is not a name.
    if (column == cc_name && !(cell->flags() & Qt::ItemIsEditable))
        return;
    // For an id of cat7 the keys are zvcats.cat7.cat_name and zvcats.cat7.text.
    const QString key = QStringLiteral("zvcats.") + id->text() +
                        (column == cc_name ? QStringLiteral(".cat_name") : QStringLiteral(".text"));
    // simplified trims the ends and collapses inner whitespace, line breaks included, so "  My
    // list " is stored from "My list".
    const QString value = zv_string::stored_text(cell->text().simplified());
    // cellChanged also fires for tick, flag and tooltip changes. Comparing with the working
    // record, which includes unsaved edits, keeps those from being sent as text edits.
    if (value != working_record().get_string(key))
        send_content_change(key, value);
}

// Compares the table's order with the stored cat_list and sends the list only if they differ, so a
// plain click on a name causes no change. If a,b,c is stored and the table gives c,a,b, then c,a,b
// is sent.
void zv_edit::read_in_category_order()
{
    if (m_updating || m_read_only || !m_categories_table)
        return;
    const QStringList stored = zv_string(working_record().get_string(QStringLiteral("zvcats")))
                                   .get_clean_list(QStringLiteral("cat_list"), QStringLiteral(","));
    const QStringList order = table_order(m_categories_table, cc_name, cc_id, stored);
    if (order != stored)
        send_content_change(QStringLiteral("zvcats.cat_list"), order.join(QLatin1Char(',')));
}

// The moved indexes are not needed, because the order is read from the table as it stands after
// the move.
void zv_edit::category_row_moved(int, int, int)
{
    if (m_updating || m_read_only)
        return;
    read_in_category_order();
}

void zv_edit::display_category_tick_boxes(QString record_text)
{
    QWidget* inner = m_categories_scroll ? m_categories_scroll->widget() : nullptr;
    auto* layout = inner ? qobject_cast<QVBoxLayout*>(inner->layout()) : nullptr;
    if (!layout)
        return;
    // takeAt gives up the layout item but not its widget, so each is disposed of separately. The
    // stretch added by the last run is an item without a widget. deleteLater lets a box finish if
    // its own signal led here.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // The old boxes are about to be deleted, so their pointers must leave the list before new ones
    // are added.
    m_category_tick_boxes.clear();
    const zv_string group(zv_string(record_text).get_string(QStringLiteral("zvcats")));
    for (const QString& id : group.get_clean_list(QStringLiteral("cat_list"), QStringLiteral(","))) {
        const zv_string category(group.get_string(id));
        // An id in cat_list without a stored record gets no box.
        if (category.is_empty())
            continue;
        auto* box = new zv_check_box(zv_string::typed_text(category.get_string(QStringLiteral("cat_name"))),
                                     inner, id, Qt::Unchecked);
        connect(box, SIGNAL(state_value_changed(QString, int)), this,
                SLOT(category_tick_box_slot(QString, int)));
        m_category_tick_boxes << box;
        layout->addWidget(box);
    }
    layout->addStretch();
}

// Adds the selected screens to the category or takes them out, then drops ids that are not under
// the first tree item. With a,b stored and b,c selected, a tick gives a,b,c and an untick gives a.
void zv_edit::category_tick_box_slot(QString category_id, int state)
{
    if (m_updating || !m_tree)
        return;
    QStringList selected;
    for (QTreeWidgetItem* item : m_tree->selectedItems())
        if (auto* row = dynamic_cast<zv_tree_item*>(item); row && row->m_kind == tree_next_version_screen)
            selected << row->m_id;
    // The category as the user sees it: a second tick before a save keeps the first.
    const zv_string category(working_record().get_string(QStringLiteral("zvcats.") + category_id));
    if (category.is_empty()) {
        zv_string().log_event(sev_warning, QStringLiteral("Category discovered to be empty: ") + category_id,
                              event_editor);
        return;
    }
    QStringList screens = category.get_clean_list(QStringLiteral("s_list"), QStringLiteral(","));
    for (const QString& screen : qAsConst(selected)) {
        // A partly checked state counts as a tick. The contains test keeps a screen from being
        // listed twice, while removeAll also clears duplicates already stored.
        if (state != Qt::Unchecked) {
            if (!screens.contains(screen))
                screens << screen;
        } else {
            screens.removeAll(screen);
        }
    }
    auto* top = dynamic_cast<zv_tree_item*>(m_tree->topLevelItem(0));
    // Without this item no screen would pass the filter below, and the category's list would be
    // sent empty.
    if (!top) {
        zv_string().log_event(
            sev_warning, QStringLiteral("category_tick_box_slot failed to find the top level tree item."),
            event_editor);
        return;
    }
    QStringList next;
    for (int i = 0; i < top->childCount(); ++i)
        if (auto* row = dynamic_cast<zv_tree_item*>(top->child(i)))
            next << row->m_id;
    QStringList kept;
    for (const QString& screen : qAsConst(screens))
        if (next.contains(screen))
            kept << screen;
    send_content_change(QStringLiteral("zvcats.") + category_id + QStringLiteral(".s_list"),
                        kept.join(QLatin1Char(',')));
}

void zv_edit::display_selected_category_screens(QString category_id)
{
    if (!m_tree)
        return;
    if (m_sparkle)
        m_sparkle->stop();
    // Highlighting is done under the version now shown, which need not be the first top-level
    // item.
    zv_tree_item* version = nullptr;
    for (int i = 0; i < m_tree->topLevelItemCount() && !version; ++i)
        if (auto* row = dynamic_cast<zv_tree_item*>(m_tree->topLevelItem(i));
            row && row->m_number == m_current_version)
            version = row;
    if (!version)
        return;
    QString list;
    const QString key = QStringLiteral("zvcats.") + category_id + QStringLiteral(".s_list");
    // Version -1 reads the working record, so unsaved ticks show at once; other versions read the
    // list from their own stored record. A version without an entry leaves the list empty.
    if (m_current_version == -1)
        list = working_record().get_string(key);
    else if (const s_screen_list* entry = version_entry(m_current_version))
        list = entry->content_record.get_string(key);
    const QStringList screens = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (screens.isEmpty())
        return;
    // Rows outside the list get an empty brush, which removes the tint of a category shown before.
    // With a,c listed, rows a and c are tinted and b is reset.
    for (int i = 0; i < version->childCount(); ++i)
        if (auto* row = dynamic_cast<zv_tree_item*>(version->child(i)))
            row->setBackground(0, screens.contains(row->m_id) ? QBrush(QColor(QStringLiteral("#ddddff")))
                                                              : QBrush());
}
