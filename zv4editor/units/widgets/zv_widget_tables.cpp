// The table kinds of the form field: the pass-category grid, the text list and the change history.
#include "zv_widget.h"

#include <QDateTime>
#include <QHeaderView>
#include <QTableWidget>

#include "zv_table_widget.h"
#include "zv_widget_read.h"

using namespace zv_widget_read;

namespace {

// Rows of the category grid. build_table creates this many, and set_table fills them from the tags
// level_1 to level_5.
const int category_levels = 5;
// Sizes the grid, the tooltip key list and the cell array in set_category_level, where the column
// numbers are written out as literals. A new or moved column has to be changed in all of these.
const int category_columns = 9;
const int max_history_tags = 200;
const int max_tag_items = 500;
const Qt::ItemFlags tick_flags = Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;

// The grid's tooltip key of each column, in column order.
const char* const category_tooltip_keys[category_columns] = {
    "row_label_tooltip", "colour_tooltip",   "name_tooltip",      "retake_tooltip",     "time_tooltip",
    "period_tooltip",    "override_tooltip", "passwords_tooltip", "explanation_tooltip"};

// Texts of the retake periods 1 to 4 (days, weeks, months, years).
const char* const period_keys[4] = {"retake_days", "retake_weeks", "retake_months", "retake_years"};

} // namespace

void zv_widget::build_table(QWidget* parent, const QString& object_name, bool visible, bool disabled)
{
    const QString tool_tip = m_specification.get_string("tool_tip");
    QTableWidget* built = nullptr;
    if (m_type == zvw_category_table) {
        const QStringList labels = m_specification.get_gap_list("header_labels", "<zv>");
        m_category_table =
            new zv_table_widget(category_levels, category_columns, parent, labels, tt_pass_categories,
                                m_specification.get_string("content_pass_category_table_widths"));
        m_category_table->setAttribute(Qt::WA_MacNormalSize);
        m_category_table->setObjectName(object_name);
        m_category_table->showColumn(0);
        m_category_table->setVisible(visible);
        if (disabled)
            m_category_table->setDisabled(true);
        m_category_table->setSortingEnabled(false);
        m_category_table->setMinimumHeight(120);

        // The tool tips belong to columns, so they are read once here and reused for every row
        // instead of being looked up in the record per cell.
        QString tips[category_columns];
        for (int column = 0; column < category_columns; ++column)
            tips[column] = m_specification.get_string(category_tooltip_keys[column]);
        long long position = 0;
        for (int row = 0; row < category_levels; ++row) {
            const zv_string level(m_specification.get_from_list(position, "opt"));
            // The rows after the last "opt" entry stay in the grid but get no items. This is why
            // clear_table and set_category_level test each cell for null.
            if (level.is_empty())
                break;
            for (int column = 0; column < category_columns; ++column) {
                auto* item = new QTableWidgetItem();
                // Column 0 is a label with a tick, column 2 is typed text, columns 6 to 8 are
                // ticks, and the rest only display what set_category_level writes into them.
                switch (column) {
                case 0:
                    item->setText(level.get_string("row_label"));
                    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                    item->setCheckState(Qt::Unchecked);
                    item->setFlags(tick_flags);
                    break;
                case 2:
                    item->setTextAlignment(Qt::AlignCenter); // default flags: edited in place
                    break;
                case 6:
                case 7:
                case 8:
                    item->setCheckState(Qt::Unchecked);
                    item->setFlags(tick_flags);
                    item->setTextAlignment(Qt::AlignCenter);
                    break;
                default:
                    item->setFlags(Qt::ItemIsEnabled);
                    item->setTextAlignment(Qt::AlignCenter);
                    break;
                }
                if (!tips[column].isEmpty())
                    item->setToolTip(tips[column]);
                m_category_table->setItem(row, column, item);
            }
        }
        m_category_table->scrollToTop();
        built = m_category_table;
    } else if (m_type == zvw_text_list) {
        m_text_list = make_control<QTableWidget>(parent, object_name, visible);
        if (disabled)
            m_text_list->setDisabled(true);
        // A missing or unreadable count gives 20 rows and a negative one gives none. This is only
        // the first size: set_table resizes the list to the count it is given.
        const int rows = qMax(0, number(m_specification, "number_of_rows", 20));
        m_text_list->setColumnCount(1);
        m_text_list->setRowCount(rows);
        m_text_list->setHorizontalHeaderLabels({m_specification.get_string("list_label")});
        plain_list_look(m_text_list);
        m_text_list->verticalHeader()->hide();
        m_text_list->setWordWrap(false);
        // New items have the default flags, so each line of the list can be edited in place.
        for (int row = 0; row < rows; ++row)
            m_text_list->setItem(row, 0, new QTableWidgetItem());
        built = m_text_list;
    } else {
        // The page shows its history table itself, whatever the record says.
        m_history_table = make_control<QTableWidget>(parent, object_name, false);
        m_history_table->setColumnCount(3);
        m_history_table->setFocusPolicy(Qt::NoFocus);
        m_history_table->setHorizontalHeaderLabels(m_specification.get_gap_list("columns", ",").mid(0, 3));
        plain_list_look(m_history_table);
        m_history_table->verticalHeader()->show();
        m_history_table->setAlternatingRowColors(true);
        m_history_table->setWordWrap(true);
        m_history_table->setColumnWidth(0, 220);
        m_history_table->setColumnWidth(1, 200);
        long long position = 0;
        // Fills the lookup that history_tag_name uses to turn tag codes into names. When a code
        // occurs twice, the later name replaces the earlier.
        for (int read = 0; read < max_tag_items; ++read) {
            const zv_string tag(m_specification.get_from_list(position, "tag"));
            if (tag.is_empty())
                break;
            m_tag_names.insert(tag.get_string("code"), tag.get_string("name"));
        }
        built = m_history_table;
    }
    if (!tool_tip.isEmpty())
        built->setToolTip(tool_tip);
}

// Empties the shown values but keeps the rows and headers. For the category grid the items
// themselves stay, because their flags and tool tips are set only when built; the two lists lose
// their items and get new ones from set_table.
void zv_widget::clear_table()
{
    if (m_type == zvw_category_table) {
        if (!m_category_table)
            return;
        const QBrush white(QColor(QStringLiteral("#ffffff")));
        for (int row = 0; row < m_category_table->rowCount(); ++row) {
            if (QTableWidgetItem* item = m_category_table->item(row, 0))
                item->setCheckState(Qt::Unchecked);
            // The colour has to be reset here: set_category_level leaves the background alone when
            // a level has no valid colour, and the previous one would remain.
            if (QTableWidgetItem* item = m_category_table->item(row, 1))
                item->setBackground(white);
            if (QTableWidgetItem* item = m_category_table->item(row, 2))
                item->setText(QString());
        }
    } else if (m_type == zvw_text_list) {
        if (m_text_list)
            m_text_list->clearContents();
    } else if (m_history_table) {
        m_history_table->clearContents();
    }
}

// The arguments mean different things per kind. The grid uses only value; the text list takes
// element as the tag to read and count as the number of rows; the history takes key as the record
// separator, element as a fixed first column and count as a switch for a tool tip.
void zv_widget::set_table(const QString& key, const QString& value, const QString& element, int count)
{
    if (m_type == zvw_category_table) {
        if (!m_category_table)
            return;
        const zv_string levels(value);
        const int rows = qMin(category_levels, m_category_table->rowCount());
        // Levels are numbered from 1 and rows from 0, so row 0 takes level_1. A missing level
        // arrives as an empty record and is still applied, with the defaults of
        // set_category_level.
        for (int row = 0; row < rows; ++row)
            set_category_level(row, zv_string(levels.get_string(QStringLiteral("level_%1").arg(row + 1))));
        return;
    }

    if (m_type == zvw_text_list) {
        if (!m_text_list)
            return;
        const int rows = qMax(0, count);
        zv_string list(value);
        QStringList texts;
        long long position = 0;
        // Ends at the first empty text or once there is one text per row, so a count of 0 reads
        // nothing and texts beyond the count are left out before sorting.
        while (texts.size() < rows) {
            const QString text = list.get_from_list(position, element);
            if (text.isEmpty())
                break;
            texts.append(text);
        }
        // The order is by character code, with capitals before small letters: "Zoe" comes before
        // "adam".
        texts.sort(Qt::CaseSensitive);
        m_text_list->clearContents();
        m_text_list->setRowCount(rows);
        m_text_list->scrollToTop();
        // Rows past the last text get an empty item. With a count of 20 and 3 texts, rows 3 to 19
        // are blank.
        for (int row = 0; row < rows; ++row)
            m_text_list->setItem(row, 0,
                                 new QTableWidgetItem(row < texts.size() ? texts.at(row) : QString()));
        return;
    }

    if (!m_history_table)
        return;
    // Each change record ends with the separator; what follows the last one is no record.
    QStringList changes;
    // With ";" as the separator, "a;b;" splits into "a", "b" and an empty rest, which is removed.
    // An empty value splits into one empty part, so nothing is left after the removal. An empty
    // separator is not used for splitting at all.
    if (!key.isEmpty()) {
        changes = value.split(key, Qt::KeepEmptyParts);
        changes.removeLast();
    }
    if (changes.isEmpty()) {
        // The notice is made up as a change record so that it takes the same path as real ones.
        // Its message travels as a tag: history_tag_name returns a code it finds no name for
        // unchanged, so the text appears in the third column.
        changes.append("<in_username>...</in_username><tag>" +
                       m_specification.get_string("no_change_data_message") + "</tag>");
    }
    m_history_table->clearContents();
    m_history_table->setRowCount(changes.size());
    m_history_table->scrollToTop();
    const int last = changes.size() - 1;
    // The last record goes to the top: with 3 records, index 2 fills row 0 and index 0 fills row
    // 2.
    for (int index = last; index >= 0; --index)
        fill_history_row(last - index, changes.at(index), count, element);
}

// Writes one level into its row. The order matters in the last part: column 6 must have its tick
// before the state of columns 7 and 8 is worked out from it.
void zv_widget::set_category_level(int row, const zv_string& level)
{
    QTableWidgetItem* cells[category_columns];
    for (int column = 0; column < category_columns; ++column)
        cells[column] = m_category_table->item(row, column);

    // Only the number 1 ticks the level; a missing entry reads as 0 and unticks it.
    if (cells[0])
        cells[0]->setCheckState(level.get_int("pass", 0) == 1 ? Qt::Checked : Qt::Unchecked);

    if (cells[1]) {
        // Read in two steps: a colour name may hold a full stop.
        const zv_string entry(m_settings.get_string("colour_" + level.get_string("colour")));
        const QString hex = entry.get_string("value");
        const QColor colour("#" + hex);
        if (!hex.isEmpty() && colour.isValid())
            cells[1]->setBackground(QBrush(colour));
    }

    if (cells[2])
        cells[2]->setText(zv_string::typed_text(level.get_string("result_description")));

    // Steers all columns from 3 on. A missing entry counts as 0, which shows the retake_yes text
    // and locks columns 4 to 8.
    const long long access = level.get_int("retake_access", 0);
    if (cells[3]) {
        if (access == 0)
            cells[3]->setText(m_specification.get_string("retake_yes"));
        else if (access == 1)
            cells[3]->setText(m_specification.get_string("retake_no"));
        else if (access == 2)
            cells[3]->setText(m_specification.get_string("retake_time"));
    }

    // Columns 4 and 5 carry a waiting time only for access 2. A number of "3" with period 2 shows
    // "3" and the retake_weeks text; for any other access both cells show the dash and are greyed
    // out.
    const bool timed = access == 2;
    const QString dash = m_specification.get_string("retake_time_dash");
    if (cells[4]) {
        cells[4]->setFlags(timed ? Qt::ItemIsEnabled : Qt::NoItemFlags);
        cells[4]->setText(timed ? level.get_string("retake_time_number") : dash);
    }
    if (cells[5]) {
        cells[5]->setFlags(timed ? Qt::ItemIsEnabled : Qt::NoItemFlags);
        if (timed) {
            const long long period = level.get_int("retake_time_period", 1);
            // An unknown period shows the specification's own text for it, not a fixed word.
            const char* period_key =
                period >= 1 && period <= 4 ? period_keys[period - 1] : "retake_period_unknown";
            cells[5]->setText(m_specification.get_string(period_key));
        } else {
            cells[5]->setText(dash);
        }
    }

    const bool override_ticked = level.get_int("retake_problem_override_verification", 0) == 1;
    if (cells[6]) {
        // With access 0 the cell is locked, yet its tick still follows the record.
        cells[6]->setFlags(access != 0 ? tick_flags : Qt::NoItemFlags);
        cells[6]->setCheckState(override_ticked ? Qt::Checked : Qt::Unchecked);
    }
    // Columns 7 and 8 open only when access is not 0 and column 6 is ticked. Access 1 with the
    // override set opens them; access 0 keeps them locked even though column 6 shows a tick.
    const bool problem_ticks_open = access != 0 && cells[6] && cells[6]->checkState() == Qt::Checked;
    const char* const problem_keys[2] = {"retake_problem_block_verification_password",
                                         "retake_problem_demand_explanation"};
    for (int offset = 0; offset < 2; ++offset) {
        QTableWidgetItem* cell = cells[7 + offset];
        if (!cell)
            continue;
        cell->setFlags(problem_ticks_open ? tick_flags : Qt::NoItemFlags);
        // The stored ticks are shown in locked cells too, so locking does not alter what the
        // record said.
        cell->setCheckState(level.get_int(problem_keys[offset], 0) == 1 ? Qt::Checked : Qt::Unchecked);
    }
}

// Builds the three cells of one change: who, when and what. The items are new each time, and the
// row must already exist because set_table sizes the table first.
void zv_widget::fill_history_row(int row, const QString& change_text, int count, const QString& first_column)
{
    zv_string change(change_text);
    auto make_item = [](const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled);
        return item;
    };

    // A given first-column text stands for the person (the rows of one user's own actions).
    QTableWidgetItem* who = make_item(first_column.isEmpty() ? change.get_string("in_first_name") + " " +
                                                                   change.get_string("in_last_name") + " (" +
                                                                   change.get_string("in_username") + ")"
                                                             : first_column);
    who->setTextAlignment(Qt::AlignCenter);
    // In the history count is no number of rows: the value -20 puts the record's in_id in the tool
    // tip of the first cell, and other values add nothing.
    if (count == -20)
        who->setToolTip(change.get_string("in_id"));
    m_history_table->setItem(row, 0, who);

    // Expects 14 digits, such as "20240131094500" for 09:45 on 31 January 2024. Anything else
    // leaves the cell empty. The display follows m_date_format.
    const QDateTime when =
        QDateTime::fromString(change.get_string("change_date"), QStringLiteral("yyyyMMddhhmmss"));
    m_history_table->setItem(row, 1, make_item(when.isValid() ? when.toString(m_date_format) : QString()));

    QString suffix;
    // The suffix is added only when the record really has a cname element, even an empty one;
    // get_string alone could not tell an empty element from a missing one.
    if (change.m_text.contains(QLatin1String("<cname>")) &&
        change.m_text.contains(QLatin1String("</cname>"))) {
        const long long version = change.get_int("version", 0);
        // The station counts versions from 0 and shows them from 1; a negative one is a preview.
        const QString shown = version >= 0 ? QString::number(static_cast<unsigned long long>(version) + 1)
                                           : m_specification.get_string("preview");
        suffix = " (" + change.get_string("cname") + ": " + m_specification.get_string("version_str") +
                 shown + ")";
    }
    QStringList names;
    long long position = 0;
    for (int read = 0; read < max_history_tags; ++read) {
        const QString code = change.get_from_list(position, "tag");
        if (code.isEmpty())
            break;
        // Each name gets the suffix for itself, so with two tags the cname and version appear
        // twice in the joined text.
        names.append(history_tag_name(code) + suffix);
    }
    m_history_table->setItem(row, 2, make_item(names.join(", ")));
}

QString zv_widget::history_tag_name(const QString& code) const
{
    // A setting inside a group falls back to the group's name, up to two levels up.
    QString candidate = code;
    // "a.b.c" is looked up as "a.b.c", then "a.b", then "a". For "a.b.c.d" the search ends after
    // "a.b" and never reaches "a".
    for (int level = 0; level < 3; ++level) {
        const auto found = m_tag_names.constFind(candidate);
        if (found != m_tag_names.constEnd())
            return found.value();
        const int dot = candidate.lastIndexOf('.');
        if (dot < 0)
            break;
        candidate = candidate.left(dot);
    }
    // Without a match the full code is returned, not the shortened candidate.
    return code;
}
