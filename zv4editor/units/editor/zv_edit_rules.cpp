// The results-rules table of the settings tab: one pass rule a row, read as a sentence; a tick adds or
// removes a rule, a click on a field places a combo box or a spin box in its cell, a typed note and a
// dragged row are sent at once. Everything goes out through the content page's queue.
#include "zv_edit.h"

#include "zv_edit_cells.h"
#include "zv_input_kit.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QSpinBox>
#include <QTimer>
#include <QVector>

namespace {

using namespace zv_edit_cells;

// Milliseconds between a choice in a combo box and the removal of that box from its cell.
constexpr int combo_removal_ms = 250;
// The limits of the spin box for a rule on the score, where negative marks are possible.
constexpr int rule_number_min = -2000;
constexpr int rule_number_max = 10000;
// A rule on the percentage tests a share of the marks: nothing outside it can ever match.
constexpr int rule_percentage_min = 0;
constexpr int rule_percentage_max = 100;

// The column positions of the rules table. rule_columns must stay one past the last, and the
// columns from rc_type on must stay together, because removing a rule blanks all of them in one
// run.
enum e_rule_column : int
{
    rc_id = 0,
    rc_tick = 1,
    rc_type = 2,
    rc_in = 3,
    rc_category = 4,
    rc_comparison = 5,
    rc_number = 6,
    rc_level = 7,
    rc_try_again = 8,
    rc_text = 9,
    rule_columns = 10
};

// Packs a value with the id of its rule as the data of a combo box entry: value 1 for rule r7
// gives "<s>1</s><zvid>r7</zvid>". rule_combo_chosen takes both parts out again, so the choice
// finds its rule without looking at the row.
QString choice_data(const QString& value, const QString& id)
{
    return QStringLiteral("<s>") + value + QStringLiteral("</s><zvid>") + id + QStringLiteral("</zvid>");
}

} // namespace

// The rules are locked with the version, or when pass_rules_borrow holds at least four characters;
// a shorter value counts as no borrowing.
bool zv_edit::rules_read_only() const
{
    return m_version_read_only ||
           m_content_record.get_string(QStringLiteral("pass_rules_borrow")).size() >= 4;
}

// Gives the ids of the ticked rows in the order they are seen on screen, followed by stored ids
// that no row shows. With B ticked at the top, A ticked below it, C unticked and A,B,C,D stored,
// the result is B,A,D: C was unticked by the user, while D merely had no row.
QStringList zv_edit::table_order(const QTableWidget* table, int tick_column, int id_column,
                                 const QStringList& stored)
{
    // One place for each visible position, filled out of order as the rows are walked; places of
    // unticked or blank rows stay empty and are removed afterwards.
    QVector<QString> at_position(table->rowCount());
    QSet<QString> in_rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* tick = table->item(row, tick_column);
        const QTableWidgetItem* id = table->item(row, id_column);
        // Noted before the tick is tested. Otherwise an unticked rule would look like one without
        // a row and be put back from the stored list below.
        if (id)
            in_rows.insert(id->text());
        if (!tick || tick->checkState() == Qt::Unchecked || !id)
            continue;
        // Dragging a row changes its visual place in the header but not its row number, so the
        // order has to be read from the header.
        const int position = table->verticalHeader()->visualIndex(row);
        if (position >= 0 && position < at_position.size())
            at_position[position] = id->text();
    }
    QStringList order = at_position.toList();
    order.removeAll(QString());
    // Keeps an id that is stored twice from being appended twice.
    QSet<QString> kept;
    for (const QString& id : stored)
        if (!in_rows.contains(id) && !kept.contains(id)) {
            kept.insert(id);
            order << id;
        }
    return order;
}

// Without a station connection the option's own tooltip is followed by an extra text for personal
// use.
QString zv_edit::try_again_tooltip(const QString& option_tooltip) const
{
    if (m_station_connection)
        return option_tooltip;
    return option_tooltip + QLatin1Char(' ') +
           m_texts.get_string(QStringLiteral("rule_try_again_personal_tooltip"));
}

// Gives a row fresh cells for an empty rule. The id cell is left empty, which makes a click on the
// row create a new id, and the type cell has no flags, which is how results_cell_clicked tells an
// empty row from a rule.
void zv_edit::clear_rule_row(int row, bool writable, const QString& type_tooltip)
{
    for (int column = 0; column < m_rules_table->columnCount(); ++column) {
        QTableWidgetItem* cell = new_cell(Qt::NoItemFlags);
        if (column == rc_tick) {
            // The tick is the only cell of an empty row that responds, and only if the rules may
            // be changed; ticking it is the way to add a rule.
            cell->setFlags(writable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::NoItemFlags);
            cell->setCheckState(Qt::Unchecked);
        } else if (column == rc_type) {
            cell->setToolTip(type_tooltip);
        } else if (column == rc_text) {
            cell->setTextAlignment(int(Qt::AlignVCenter | Qt::AlignLeft));
        }
        // The table owns its items and deletes the one that was in this place.
        m_rules_table->setItem(row, column, cell);
    }
}

// Makes all the cells of one rule anew. The row must lie within the table; the category names come
// from the categories passed in, and the outcome levels from the record.
void zv_edit::fill_rule_row(int row, const QString& id, const zv_string& rule, const zv_string& record,
                            const zv_string& categories, bool writable)
{
    // Fields are enabled but not editable as text: a click opens an editor instead. When not
    // writable they have no flags, and results_cell_clicked ignores such cells.
    const Qt::ItemFlags field = writable ? enabled_only : Qt::NoItemFlags;
    const auto text = [this](const char* key) { return m_texts.get_string(QString::fromLatin1(key)); };
    const auto list = [this](const char* key) {
        return m_texts.get_gap_list(QString::fromLatin1(key), QStringLiteral(","));
    };
    auto* id_cell = new_cell(Qt::NoItemFlags);
    id_cell->setText(id);
    m_rules_table->setItem(row, rc_id, id_cell);

    auto* tick = new_cell(writable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::NoItemFlags);
    tick->setCheckState(Qt::Checked);
    tick->setText(text("rule_if"));
    tick->setToolTip(text("rule_if_tooltip"));
    m_rules_table->setItem(row, rc_tick, tick);

    auto* type = new_cell(field);
    // Only 1 means score; every other value, a missing one included, is shown as percentage.
    type->setText(rule.get_int(QStringLiteral("rule_type")) == 1 ? text("rule_score")
                                                                 : text("rule_percentage"));
    type->setToolTip(text("rule_type_tooltip"));
    m_rules_table->setItem(row, rc_type, type);

    auto* in = new_cell(field);
    in->setText(text("rule_in"));
    m_rules_table->setItem(row, rc_in, in);

    auto* category = new_cell(field);
    const QString scope = rule.get_string(QStringLiteral("cat"));
    // Scope "0" stands for all categories; anything else is the id of one category in the record.
    if (scope == QLatin1String("0")) {
        category->setText(text("rule_all_categories"));
    } else {
        const zv_string named(categories.get_string(scope));
        category->setText(zv_string::typed_text(named.get_string(QStringLiteral("cat_name"))));
        // A category of type 2 is not offered when choosing, so a rule that still names one is
        // marked with a red cell.
        if (!scope.isEmpty() && named.get_int(QStringLiteral("cat_type")) == 2)
            category->setBackground(QColor(QStringLiteral("#ffaaaa")));
    }
    category->setToolTip(text("rule_cat_tooltip"));
    m_rules_table->setItem(row, rc_category, category);

    auto* comparison = new_cell(field);
    // A missing comparison is looked up as -1 and not as 0, which would be the first symbol.
    const long long comp = rule.get_int(QStringLiteral("comp"), -1);
    comparison->setText(entry(list("rule_comp_symbols"), comp));
    comparison->setToolTip(entry(list("rule_comp_tooltips"), comp));
    m_rules_table->setItem(row, rc_comparison, comparison);

    auto* number = new_cell(field);
    number->setText(rule.get_string(QStringLiteral("num")));
    m_rules_table->setItem(row, rc_number, number);

    auto* level = new_cell(field);
    // 0 is the outcome "no level" and 1 to 5 name a level of the record. Anything else, a missing
    // level included, leaves the cell without text.
    const long long level_number = rule.get_int(QStringLiteral("level"), -1);
    if (level_number == 0) {
        level->setText(text("rule_level_none_label"));
        level->setBackground(QColor(QStringLiteral("#ffffff")));
    } else if (level_number >= 1 && level_number <= 5) {
        const zv_string pass_level(
            record.get_string(QStringLiteral("pass_category.level_") + QString::number(level_number)));
        level->setText(zv_string::typed_text(pass_level.get_string(QStringLiteral("result_description"))));
        // The level stores the number of a colour and the settings hold its value: colour 3 is
        // read from "colour_3.value". The # is added here, and without a value the background
        // stays as it was made.
        const QString colour = m_settings.get_string(
            QStringLiteral("colour_") + QString::number(pass_level.get_int(QStringLiteral("colour"))) +
            QStringLiteral(".value"));
        if (!colour.isEmpty())
            level->setBackground(QColor(QLatin1Char('#') + colour));
    }
    level->setToolTip(text("rule_outcome_tooltip"));
    m_rules_table->setItem(row, rc_level, level);

    auto* try_again = new_cell(field);
    const long long again = rule.get_int(QStringLiteral("try_again"), 0);
    try_again->setText(entry(list("rule_try_again_options"), again));
    try_again->setToolTip(try_again_tooltip(entry(list("rule_try_again_tooltips"), again)));
    m_rules_table->setItem(row, rc_try_again, try_again);

    // A note can be typed only with a station connection, even where the other fields may be
    // changed.
    auto* note = new_cell(writable && m_station_connection ? editable_text : Qt::NoItemFlags,
                          Qt::AlignVCenter | Qt::AlignLeft);
    note->setText(zv_string::typed_text(rule.get_string(QStringLiteral("text"))));
    note->setToolTip(text("rule_text_tooltip"));
    m_rules_table->setItem(row, rc_text, note);
}

// Shows the rules of the given record, one a row in the order of rule_list, and blanks the rows
// after them. Rules beyond the last row are not shown, but table_order keeps their ids when the
// order is next sent.
void zv_edit::display_pass_rules(QString record_text, bool scroll_to_top)
{
    if (!m_rules_table)
        return;
    const bool writable = !rules_read_only();
    // Setting items emits cellChanged, and each note filled in would otherwise be taken for typing
    // and sent as a change. The connection is made again at the end, so every path after this line
    // has to reach it.
    disconnect(m_rules_table, SIGNAL(cellChanged(int, int)), this, SLOT(rule_text_changed(int, int)));
    // Rows are made again in place of clearing the table, blank rows left as they are.
    if (m_rules_table->columnCount() < rule_columns)
        m_rules_table->clearContents();
    m_rules_table->reset_view_state();
    m_rules_table->restore_rows(m_rules_header_state, writable);
    const zv_string record(record_text);
    const zv_string rules(record.get_string(QStringLiteral("pass_rules")));
    const QStringList ids = rules.get_clean_list(QStringLiteral("rule_list"), QStringLiteral(","));
    if (scroll_to_top)
        m_rules_table->scrollToTop();
    // The rules name the categories of the record they are shown with.
    const zv_string categories(record.get_string(QStringLiteral("zvcats")));
    const int rows = m_rules_table->rowCount();
    // Looked up once: the text store is the whole specification.
    const QString type_tooltip = m_texts.get_string(QStringLiteral("rule_type_tooltip"));
    // Describes the state an empty row was made for. When the rules become writable or read-only,
    // or the tooltip text changes, the mark no longer matches and the row is made again; otherwise
    // the work is skipped.
    const QString blank = (writable ? QStringLiteral("w") : QStringLiteral("r")) + type_tooltip;
    if (m_rules_table->columnCount() >= rule_columns) {
        for (int row = 0; row < rows; ++row) {
            if (row < ids.size()) {
                fill_rule_row(row, ids.at(row), zv_string(rules.get_string(ids.at(row))), record, categories,
                              writable);
                // Cells past the last rule column are removed. takeItem hands the item over, so it
                // has to be deleted here; for an empty cell it returns null, which delete accepts.
                for (int column = rule_columns; column < m_rules_table->columnCount(); ++column)
                    delete m_rules_table->takeItem(row, column);
            } else if (!m_rules_table->is_blank(row, blank)) {
                clear_rule_row(row, writable, type_tooltip);
                m_rules_table->mark_blank(row, blank);
            }
        }
    }
    connect(m_rules_table, SIGNAL(cellChanged(int, int)), this, SLOT(rule_text_changed(int, int)));
}

// Sends the complete order as one comma-separated list. The stored list is taken from the working
// record, so ids without a row are carried along.
void zv_edit::read_in_rule_order()
{
    if (m_updating || m_read_only || !m_rules_table)
        return;
    const QStringList stored = zv_string(working_record().get_string(QStringLiteral("pass_rules")))
                                   .get_clean_list(QStringLiteral("rule_list"), QStringLiteral(","));
    send_content_change(QStringLiteral("pass_rules.rule_list"),
                        table_order(m_rules_table, rc_tick, rc_id, stored).join(QLatin1Char(',')));
}

void zv_edit::rule_text_changed(int row, int column)
{
    // cellChanged arrives for every column, also when code sets a text; only the note column is
    // typed into. While m_updating is set, the changes come from the program and are not sent.
    if (m_updating || m_read_only || !m_rules_table || column != rc_text)
        return;
    m_cell_draft_journal.stop();
    if (const QTableWidgetItem* note = m_rules_table->item(row, rc_text))
        queue_rule_note(row, note->text());
}

// A row without an id has no rule to attach the note to, so nothing is sent for it.
void zv_edit::queue_rule_note(int row, const QString& text)
{
    const QTableWidgetItem* id = m_rules_table ? m_rules_table->item(row, rc_id) : nullptr;
    if (!id || id->text().isEmpty())
        return;
    // simplified() trims the ends and turns each run of spaces or line breaks into one space, so a
    // note is kept as a single line.
    send_content_change(QStringLiteral("pass_rules.") + id->text() + QStringLiteral(".text"),
                        zv_string::stored_text(text.simplified()));
}

// The three positions are not needed: the whole order is read from the header again.
void zv_edit::rule_row_moved(int, int, int)
{
    if (m_updating || m_read_only)
        return;
    read_in_rule_order();
}

// Handles a click on any cell of the table. A field gets its editor and the method returns from
// the switch; only the tick column goes on to the part below, which adds or removes a rule.
void zv_edit::results_cell_clicked(int row, int column)
{
    if (m_updating || !m_rules_table)
        return;
    // Editors placed earlier go first, so no two cells hold one at the same time.
    remove_all_cell_widgets();
    QTableWidgetItem* cell = m_rules_table->item(row, column);
    // A cell without flags belongs to an empty row or to rules that may not be changed.
    if (!cell || cell->flags() == Qt::NoItemFlags)
        return;
    QTableWidgetItem* id_cell = m_rules_table->item(row, rc_id);
    if (!id_cell)
        return;
    // An empty row gets its id at the first click, before the choices below are packed with it.
    // When a rule is unticked the id stays in its cell, so ticking the row again uses the same id.
    if (id_cell->text().isEmpty())
        id_cell->setText(m_content_record.generate_unique_id(QStringLiteral("rule")));
    const QString id = id_cell->text();
    const auto text = [this](const char* key) { return m_texts.get_string(QString::fromLatin1(key)); };
    const auto list = [this](const char* key) {
        return m_texts.get_gap_list(QString::fromLatin1(key), QStringLiteral(","));
    };
    // Builds the entries for a list whose positions are the stored values: the third name is sent
    // as 2. The lists must therefore keep their order.
    const auto indexed = [&id](const QStringList& names) {
        QList<QPair<QString, QString>> items;
        for (int i = 0; i < names.size(); ++i)
            items.append({names.at(i), choice_data(QString::number(i), id)});
        return items;
    };
    const zv_string working = working_record();

    switch (column) {
    case rc_tick:
        break;
    case rc_type:
        place_rule_combo(m_rule_type_combo, row, column, SLOT(rule_type_edit(int)),
                         {{text("rule_percentage"), choice_data(QStringLiteral("0"), id)},
                          {text("rule_score"), choice_data(QStringLiteral("1"), id)}},
                         false);
        return;
    case rc_category: {
        QList<QPair<QString, QString>> items{
            {text("rule_all_categories"), choice_data(QStringLiteral("0"), id)}};
        const zv_string categories(working.get_string(QStringLiteral("zvcats")));
        for (const QString& category :
             categories.get_clean_list(QStringLiteral("cat_list"), QStringLiteral(","))) {
            const zv_string named(categories.get_string(category));
            if (named.get_int(QStringLiteral("cat_type")) != 2)
                items.append({zv_string::typed_text(named.get_string(QStringLiteral("cat_name"))),
                              choice_data(category, id)});
        }
        place_rule_combo(m_rule_category_combo, row, column, SLOT(rule_category_edit(int)), items, false);
        return;
    }
    case rc_comparison:
        place_rule_combo(m_rule_comparison_combo, row, column, SLOT(rule_comparison_edit(int)),
                         indexed(list("rule_comp_symbols")), false);
        return;
    case rc_level: {
        QList<QPair<QString, QString>> items{
            {text("rule_level_none_label"), choice_data(QStringLiteral("0"), id)}};
        // Only levels with a description are offered, so an entry's position can differ from its
        // level number. With levels 1 and 3 described, the entry at position 2 carries the value
        // 3.
        for (int n = 1; n <= 5; ++n) {
            const QString name =
                working.get_string(QStringLiteral("pass_category.level_") + QString::number(n) +
                                   QStringLiteral(".result_description"));
            if (!name.isEmpty())
                items.append({zv_string::typed_text(name), choice_data(QString::number(n), id)});
        }
        place_rule_combo(m_rule_level_combo, row, column, SLOT(rule_level_edit(int)), items, true);
        return;
    }
    case rc_try_again:
        // Without a station connection a click here opens nothing, and the cell shows its tooltip
        // only.
        if (m_station_connection)
            place_rule_combo(m_rule_try_again_combo, row, column, SLOT(rule_try_again_edit(int)),
                             indexed(list("rule_try_again_options")), false);
        return;
    case rc_number: {
        auto* spin = new QSpinBox;
        spin->setAttribute(Qt::WA_MacNormalSize);
        const QTableWidgetItem* type = m_rules_table->item(row, rc_type);
        // The kind of rule is read from the type cell as it is shown, so a type chosen a moment
        // ago already sets the limits.
        const bool percentage = !type || type->text() != text("rule_score");
        spin->setMaximum(percentage ? rule_percentage_max : rule_number_max);
        spin->setMinimum(percentage ? rule_percentage_min : rule_number_min);
        zv_input_kit::locale_numbers(spin);
        bool ok = false;
        const int value = cell->text().toInt(&ok, 10);
        // The limits are set before this, so the value is held within them: 150 in a percentage
        // rule starts at 100. Text that is not a number starts at 0.
        spin->setValue(ok ? value : 0);
        // Connected only after the starting value is set, so opening the editor does not send a
        // change.
        connect(spin, SIGNAL(valueChanged(int)), this, SLOT(rule_number_edit(int)));
        // The spin box has no data per entry like a combo box, so the rule's id and the cell are
        // remembered here for rule_number_edit.
        m_rule_number_combo.spin = spin;
        m_rule_number_combo.record_id = id;
        m_rule_number_combo.row = row;
        m_rule_number_combo.column = column;
        m_rules_table->setCellWidget(row, column, spin);
        return;
    }
    default:
        return;
    }

    // The tick: the table has already turned it over when the click arrives.
    QTableWidgetItem* type = m_rules_table->item(row, rc_type);
    if (!type)
        return;
    const bool ticked = cell->checkState() != Qt::Unchecked;
    // An enabled type cell marks a row that already holds a rule. A click that leaves tick and row
    // in agreement changes neither cells nor rule, and only the order is sent again.
    const bool rule_row = type->flags() & Qt::ItemIsEnabled;
    // The cells change quietly: the rule or the group sent below carries the whole change.
    const bool was_updating = m_updating;
    // Setting the texts below emits cellChanged; with this set, rule_text_changed does not take an
    // emptied note for one the user typed.
    m_updating = true;
    if (ticked && !rule_row) {
        const auto set = [this, row](int column, const QString& text, const QString& tip,
                                     Qt::ItemFlags flags) {
            QTableWidgetItem* target = m_rules_table->item(row, column);
            if (!target)
                return;
            // The tick keeps its own flags whatever is passed in; without them it could not be
            // unticked again.
            if (column != rc_tick)
                target->setFlags(flags);
            target->setText(text);
            target->setToolTip(tip);
        };
        set(rc_tick, text("rule_if"), text("rule_if_tooltip"), Qt::NoItemFlags);
        set(rc_type, type->text().isEmpty() ? text("rule_percentage") : type->text(),
            text("rule_type_tooltip"), enabled_only);
        set(rc_in, text("rule_in"), QString(), enabled_only);
        set(rc_category, text("rule_all_categories"), text("rule_cat_tooltip"), enabled_only);
        set(rc_comparison, entry(list("rule_comp_symbols"), 0), entry(list("rule_comp_tooltips"), 0),
            enabled_only);
        set(rc_number, QStringLiteral("0"), QString(), enabled_only);
        set(rc_level, text("rule_level_none_label"), text("rule_outcome_tooltip"), enabled_only);
        set(rc_try_again, entry(list("rule_try_again_options"), 0),
            try_again_tooltip(entry(list("rule_try_again_tooltips"), 0)), enabled_only);
        set(rc_text, QString(), text("rule_text_tooltip"), editable_text);
        // Restored before anything is sent, so the change goes out under the state the click came
        // in with.
        m_updating = was_updating;
        // The new rule holds the same values the cells were just given. try_again is left out,
        // which fill_rule_row reads as 0, the first option shown here.
        send_content_change(
            QStringLiteral("pass_rules.") + id,
            QStringLiteral("<rule_type>0</rule_type><level>0</level><cat>0</cat><comp>0</comp>"
                           "<num>0</num><text></text>"));
    } else if (!ticked && rule_row) {
        if (QTableWidgetItem* tick = m_rules_table->item(row, rc_tick))
            tick->setText(QString());
        // Starts after the id and the tick: the id must stay, so that table_order knows this row's
        // rule was unticked and does not add it back from the stored list.
        for (int column = rc_type; column < m_rules_table->columnCount(); ++column) {
            if (column == rc_level) {
                // A new cell is used here because the level cell carries a background colour,
                // which clearing its text would leave behind.
                m_rules_table->setItem(row, column, new_cell(Qt::NoItemFlags));
                continue;
            }
            if (QTableWidgetItem* target = m_rules_table->item(row, column)) {
                target->setFlags(Qt::NoItemFlags);
                target->setText(QString());
                target->setToolTip(QString());
            }
        }
        m_updating = was_updating;
        // The group as the user sees it, queued rules and notes included, without this rule.
        zv_string group(working_record().get_string(QStringLiteral("pass_rules")));
        group.remove(id);
        // The group goes out whole, because sending single fields could change a rule but not take
        // it away.
        send_content_change(QStringLiteral("pass_rules"), group.m_text);
    }
    m_updating = was_updating;
    // The order follows the rule itself: a new id is added to rule_list, a removed one drops out.
    // read_in_rule_order does nothing while m_updating is set, hence the line before this.
    read_in_rule_order();
}

// Puts a combo box into a cell, with the text of the cell as its current entry, and opens it. The
// editor record keeps box, row and column for the slot that handles the choice.
void zv_edit::place_rule_combo(zv_table_edit_combo& editor, int row, int column, const char* slot,
                               const QList<QPair<QString, QString>>& items, bool level_icons)
{
    QTableWidgetItem* cell = m_rules_table->item(row, column);
    const QString shown = cell ? cell->text() : QString();
    auto* combo = new QComboBox;
    combo->setAttribute(Qt::WA_MacNormalSize);
    editor.combo = combo;
    for (int i = 0; i < items.size(); ++i) {
        if (!level_icons) {
            combo->addItem(items.at(i).first, items.at(i).second);
            continue;
        }
        // A square of the level's colour; none for a colour the settings do not give.
        QColor colour(QStringLiteral("#ffffff"));
        // The first entry is "no level" and keeps the white square; the others take the colour of
        // their level.
        if (i > 0) {
            // The level number comes from the entry's data and not from i, since levels without a
            // description are missing from the list.
            const QString level = zv_string(items.at(i).second).get_string(QStringLiteral("s"));
            const long long colour_number = working_record().get_int(
                QStringLiteral("pass_category.level_") + level + QStringLiteral(".colour"), 0);
            const QString value = m_settings.get_string(
                QStringLiteral("colour_") + QString::number(colour_number) + QStringLiteral(".value"));
            colour = value.isEmpty() ? QColor() : QColor(QLatin1Char('#') + value);
        }
        QPixmap square(12, 12);
        square.fill(Qt::transparent);
        // An invalid colour leaves the square transparent, so the entry still lines up with the
        // others.
        if (colour.isValid()) {
            QPainter painter(&square);
            painter.setPen(QColor(Qt::gray));
            painter.setBrush(colour);
            // With a pen one pixel wide the outline reaches one pixel beyond the given size, so 11
            // fills the 12 pixels of the square.
            painter.drawRect(0, 0, 11, 11);
        }
        combo->addItem(QIcon(square), items.at(i).first, items.at(i).second);
    }
    // A combo box selects its first entry by itself. Clearing that means a level text without a
    // match shows no selection, and choosing the first entry then still counts as a change.
    if (level_icons)
        combo->setCurrentIndex(-1);
    // The match is by shown text, since the cell does not hold the stored value. Without a match
    // the first entry stays current, except for levels.
    const int match = combo->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (match >= 0)
        combo->setCurrentIndex(match);
    // Connected after the current entry is set; otherwise that setting would already be handled as
    // a choice.
    connect(combo, SIGNAL(currentIndexChanged(int)), this, slot);
    editor.row = row;
    editor.column = column;
    m_rules_table->setCellWidget(row, column, combo);
    combo->showPopup();
}

// The common end of the combo box slots: sends the chosen value as the field named by tag, then
// brings the cell up to date by itself, without the table being displayed again.
void zv_edit::rule_combo_chosen(zv_table_edit_combo& editor, int selection, const QString& tag)
{
    if (editor.row < 0 || !m_rules_table || m_updating || m_read_only || !editor.combo)
        return;
    // An index of -1 has no data. Nothing is sent then, but the box is still closed.
    const QVariant data = editor.combo->itemData(selection);
    if (data.isValid()) {
        const zv_string choice(data.toString());
        const QString value = choice.get_string(QStringLiteral("s"));
        send_content_change(QStringLiteral("pass_rules.") + choice.get_string(QStringLiteral("zvid")) +
                                QLatin1Char('.') + tag,
                            value);
        QTableWidgetItem* cell = m_rules_table->item(editor.row, editor.column);
        const QString chosen = editor.combo->itemText(selection);
        // Finds the chosen text in the list of names and takes the tooltip at the same position,
        // so the two lists must run in parallel. A tooltip list that is too short leaves the old
        // tooltip.
        const auto tip_from = [&](const char* names, const char* tips) {
            const int i =
                m_texts.get_gap_list(QString::fromLatin1(names), QStringLiteral(",")).indexOf(chosen);
            const QStringList tooltips = m_texts.get_gap_list(QString::fromLatin1(tips), QStringLiteral(","));
            if (cell && i >= 0 && i < tooltips.size())
                cell->setToolTip(tooltips.at(i));
        };
        if (tag == QLatin1String("comp"))
            tip_from("rule_comp_symbols", "rule_comp_tooltips");
        else if (tag == QLatin1String("try_again"))
            tip_from("rule_try_again_options", "rule_try_again_tooltips");
        if (cell)
            cell->setText(chosen);
        if (cell && tag == QLatin1String("level")) {
            // Position 0 is always "no level", which is white; for the others the colour is looked
            // up by the level's value, not by its position.
            if (selection == 0) {
                cell->setBackground(QColor(QStringLiteral("#ffffff")));
            } else {
                const QString colour =
                    m_settings.get_string(QStringLiteral("colour_") +
                                          working_record().get_string(QStringLiteral("pass_category.level_") +
                                                                      value + QStringLiteral(".colour")) +
                                          QStringLiteral(".value"));
                if (!colour.isEmpty())
                    cell->setBackground(QColor(QLatin1Char('#') + colour));
            }
        }
    }
    // The box is still sending its signal at this point, so it is not removed directly.
    close_combo_later(editor);
}

void zv_edit::close_combo_later(zv_table_edit_combo& editor)
{
    // The combo box leaves its cell a moment after the choice; an editor placed since stays.
    const QPointer<QComboBox> chosen = editor.combo;
    // With this as context the timer does not fire once the object is gone. The editor is captured
    // by reference, so callers must pass a member and not a local record.
    QTimer::singleShot(combo_removal_ms, this, [this, chosen, &editor] {
        if (chosen && editor.combo == chosen)
            remove_all_cell_widgets();
    });
}

void zv_edit::rule_type_edit(int selection)
{
    // The last argument here and in the slots below is the name of the field inside the rule, and
    // must match what fill_rule_row reads.
    rule_combo_chosen(m_rule_type_combo, selection, QStringLiteral("rule_type"));
}

void zv_edit::rule_category_edit(int selection)
{
    rule_combo_chosen(m_rule_category_combo, selection, QStringLiteral("cat"));
}

void zv_edit::rule_comparison_edit(int selection)
{
    rule_combo_chosen(m_rule_comparison_combo, selection, QStringLiteral("comp"));
}

void zv_edit::rule_try_again_edit(int selection)
{
    rule_combo_chosen(m_rule_try_again_combo, selection, QStringLiteral("try_again"));
}

void zv_edit::rule_level_edit(int selection)
{
    rule_combo_chosen(m_rule_level_combo, selection, QStringLiteral("level"));
}

// Runs at every step of the spin box, and each one sends the new value. The editor stays open
// afterwards, unlike a combo box, until remove_all_cell_widgets is called.
void zv_edit::rule_number_edit(int value)
{
    if (m_rule_number_combo.row < 0 || !m_rules_table || m_updating || m_read_only)
        return;
    const QString text = QString::number(value);
    send_content_change(
        QStringLiteral("pass_rules.") + m_rule_number_combo.record_id + QStringLiteral(".num"), text);
    // The cell under the spin box is kept in step, so it shows the right number once the editor is
    // gone, and the next click starts from it.
    if (QTableWidgetItem* cell = m_rules_table->item(m_rule_number_combo.row, m_rule_number_combo.column))
        cell->setText(text);
}
