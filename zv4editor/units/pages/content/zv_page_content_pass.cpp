// The content page's pass-level grid of the shown record: ticks and descriptions edited in place,
// colour, retake access, waiting time and its unit through one cell editor at a time.
#include "zv_page_content.h"

#include "zv_input_kit.h"

#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

namespace {

// Edits the pass levels of the shown record in a grid with one row per level. Ticks and
// descriptions change in the cell itself, while a click on a colour, access, number or unit cell
// places a combo box or spin box there. The click notes the cell in m_pass_category_combo, and the
// change slots read their row from it, so the click has to come first. Each edit goes to
// individual_text_change under a tag built from the row and a field name. The combo slots also
// update the cell and then have the editor removed.
constexpr int levels = 5;
constexpr int colours = 16;
constexpr int editor_removal_ms = 250;
// The position in this list is the stored value, so the order must not change: 2 stands for
// retake_time.
const char* const access_keys[] = {"retake_yes", "retake_no", "retake_time"};
// Stored values count from 1 here, unlike the access keys, so retake_days is 1 and retake_years is
// 4.
const char* const period_keys[] = {"retake_days", "retake_weeks", "retake_months", "retake_years"};
// In the order of grid columns 6, 7 and 8.
const char* const tick_fields[] = {"retake_problem_override_verification",
                                   "retake_problem_block_verification_password",
                                   "retake_problem_demand_explanation"};

QString level_tag(int row, const char* field)
{
    // Rows count from 0 and levels from 1: row 0 with the field pass gives
    // pass_category.level_1.pass.
    return QStringLiteral("pass_category.level_") + QString::number(row + 1) + QLatin1Char('.') +
           QString::fromLatin1(field);
}

} // namespace

void zv_page_content::ic_result_pass_cat_slot(int row, int column)
{
    QTableWidget* grid = individual(QStringLiteral("individual_pass_category")).m_category_table;
    // Cell changes made while the page fills itself are not edits by the user, and without a valid
    // shown record there is nothing to compare with.
    if (m_updating || !grid || m_shown_record < 0 || m_shown_record >= m_content_records.size())
        return;
    const zv_string& stored = m_content_records.at(m_shown_record).record;
    // All five ticks are gone through on each call, whichever cell changed.
    for (int level = 0; level < levels; ++level) {
        const QTableWidgetItem* tick = grid->item(level, 0);
        if (!tick)
            continue;
        const QString tag = level_tag(level, "pass");
        const bool on = tick->checkState() == Qt::Checked;
        const bool stored_on = stored.get_int(tag, 0) == 1;
        // A tick that agrees with the record takes back an earlier queued change.
        individual_text_change(tag, on == stored_on ? stored.get_string(tag)
                                                    : (on ? QStringLiteral("1") : QStringLiteral("0")));
    }
    if (column == 2 && grid->item(row, 2))
        individual_text_change(level_tag(row, "result_description"), grid->item(row, 2)->text(), true);
}

void zv_page_content::ic_result_pass_cat_clicked_slot(int row, int column)
{
    if (m_updating)
        return;
    // Done before anything else so that at most one editor is open, even when the click lands on a
    // cell that needs none.
    remove_all_cell_widgets();
    QTableWidget* grid = individual(QStringLiteral("individual_pass_category")).m_category_table;
    if (!grid)
        return;
    QTableWidgetItem* item = grid->item(row, column);
    if (item && item->flags() == Qt::NoItemFlags)
        return;
    const bool shown = m_shown_record >= 0 && m_shown_record < m_content_records.size();
    const zv_string stored = shown ? m_content_records.at(m_shown_record).record : zv_string();
    // These ticks are written on the click, since ic_result_pass_cat_slot looks only at columns 0
    // and 2. Column 7, for example, takes the second field name.
    if (column >= 6 && column <= 8) {
        if (item)
            individual_text_change(level_tag(row, tick_fields[column - 6]), item->checkState() == Qt::Checked
                                                                                ? QStringLiteral("1")
                                                                                : QStringLiteral("0"));
        return;
    }
    zv_table_edit_combo& editor = m_pass_category_combo;
    if (column == 4) {
        auto* spin = new QSpinBox;
        spin->setAttribute(Qt::WA_MacNormalSize);
        spin->setRange(1, 4000);
        zv_input_kit::locale_numbers(spin);
        // The value is set before the signal is connected, so opening the editor queues nothing. A
        // missing or smaller number starts at 1.
        if (shown)
            spin->setValue(qMax(1, int(stored.get_int(level_tag(row, "retake_time_number"), 1))));
        connect(spin, SIGNAL(valueChanged(int)), this, SLOT(ic_result_pass_cat_retake_time_slot(int)));
        editor.row = row;
        editor.column = column;
        editor.spin = spin;
        // The grid takes ownership of the widget; the pointer kept in editor does not own it.
        grid->setCellWidget(row, column, spin);
        return;
    }
    auto* combo = new QComboBox;
    combo->setAttribute(Qt::WA_MacNormalSize);
    const char* slot = nullptr;
    QString current;
    if (column == 1) {
        for (int i = 0; i < colours; ++i) {
            const zv_string entry(m_settings.get_string(QStringLiteral("colour_") + QString::number(i)));
            QPixmap square(12, 12);
            square.fill(Qt::transparent);
            const QColor colour(QStringLiteral("#") + entry.get_string(QStringLiteral("value")));
            if (colour.isValid()) {
                // An entry without a valid colour keeps a transparent square but is still added,
                // because the position in the list is the stored colour number.
                QPainter painter(&square);
                painter.fillRect(0, 0, 12, 12, colour);
                painter.setPen(Qt::gray);
                // A one-pixel outline of width 11 covers pixels 0 to 11 and so just fits the
                // 12-pixel square.
                painter.drawRect(0, 0, 11, 11);
            }
            combo->addItem(QIcon(square), entry.get_string(QStringLiteral("label")));
        }
        combo->setFixedWidth(150);
        combo->setMaxVisibleItems(colours);
        current = stored.get_string(level_tag(row, "colour"));
        slot = SLOT(ic_result_pass_cat_col_change_slot(int));
    } else if (column == 3) {
        for (const char* key : access_keys)
            combo->addItem(m_spec.get_string(QString::fromLatin1(key)));
        current = stored.get_string(level_tag(row, "retake_access"));
        slot = SLOT(ic_result_pass_cat_retake_access_slot(int));
    } else if (column == 5) {
        for (const char* key : period_keys)
            combo->addItem(m_spec.get_string(QString::fromLatin1(key)));
        const QString period = stored.get_string(level_tag(row, "retake_time_period"));
        // Turns the stored number into a list position: 3 becomes 2, which is retake_months. An
        // empty entry stays empty and selects nothing.
        current = period.isEmpty() ? QString() : QString::number(period.toInt() - 1);
        slot = SLOT(ic_result_pass_cat_retake_period_slot(int));
    } else {
        // Columns 0 and 2 are edited in the cell itself. The combo box has no parent yet, so it
        // must be deleted by hand.
        delete combo;
        return;
    }
    bool number = false;
    const int index = current.toInt(&number);
    // With no usable stored value the index is -1, so that picking even the first entry is a
    // change and emits the signal. It is set before connecting, so that it queues nothing itself.
    combo->setCurrentIndex(shown && number && index >= 0 && index < combo->count() ? index : -1);
    connect(combo, SIGNAL(currentIndexChanged(int)), this, slot);
    editor.row = row;
    editor.column = column;
    editor.combo = combo;
    grid->setCellWidget(row, column, combo);
    combo->showPopup();
}

void zv_page_content::ic_result_pass_cat_col_change_slot(int index)
{
    zv_table_edit_combo& editor = m_pass_category_combo;
    // A negative row means that no cell is being edited, so there is no level to write to.
    if (editor.row < 0)
        return;
    if (!m_updating && !m_read_only) {
        individual_text_change(level_tag(editor.row, "colour"), QString::number(index));
        QTableWidget* grid = individual(QStringLiteral("individual_pass_category")).m_category_table;
        if (QTableWidgetItem* cell = grid ? grid->item(editor.row, 1) : nullptr) {
            QString value =
                zv_string(m_settings.get_string(QStringLiteral("colour_") + QString::number(index)))
                    .get_string(QStringLiteral("value"));
            if (value.isEmpty())
                value = QStringLiteral("ffffff");
            cell->setBackground(QBrush(QColor(QStringLiteral("#") + value)));
        }
    }
    // The short delay lets the combo box finish its own signal before it is removed. It also runs
    // when nothing was queued, so the editor closes in either case.
    QTimer::singleShot(editor_removal_ms, this, SLOT(remove_all_cell_widgets()));
}

void zv_page_content::ic_result_pass_cat_retake_access_slot(int index)
{
    zv_table_edit_combo& editor = m_pass_category_combo;
    if (editor.row < 0)
        return;
    if (!m_updating && !m_read_only) {
        individual_text_change(level_tag(editor.row, "retake_access"), QString::number(index));
        QTableWidget* grid = individual(QStringLiteral("individual_pass_category")).m_category_table;
        if (QTableWidgetItem* cell = grid ? grid->item(editor.row, 3) : nullptr)
            if (index >= 0 && index < 3)
                cell->setText(m_spec.get_string(QString::fromLatin1(access_keys[index])));
    }
    QTimer::singleShot(editor_removal_ms, this, SLOT(remove_all_cell_widgets()));
}

void zv_page_content::ic_result_pass_cat_retake_period_slot(int index)
{
    zv_table_edit_combo& editor = m_pass_category_combo;
    if (editor.row < 0)
        return;
    if (!m_updating && !m_read_only) {
        // Adds back the 1 that was taken off when the list was opened: choosing weeks, at index 1,
        // stores 2.
        individual_text_change(level_tag(editor.row, "retake_time_period"), QString::number(index + 1));
        QTableWidget* grid = individual(QStringLiteral("individual_pass_category")).m_category_table;
        if (QTableWidgetItem* cell = grid ? grid->item(editor.row, 5) : nullptr)
            if (index >= 0 && index < 4)
                cell->setText(m_spec.get_string(QString::fromLatin1(period_keys[index])));
    }
    QTimer::singleShot(editor_removal_ms, this, SLOT(remove_all_cell_widgets()));
}

void zv_page_content::ic_result_pass_cat_retake_time_slot(int value)
{
    zv_table_edit_combo& editor = m_pass_category_combo;
    if (editor.row < 0)
        return;
    individual_text_change(level_tag(editor.row, "retake_time_number"), QString::number(value));
    QTableWidget* grid = individual(QStringLiteral("individual_pass_category")).m_category_table;
    // No removal is scheduled here, unlike in the combo slots, so the spin box stays open while
    // the number is stepped up or down and the cell text follows each value.
    if (QTableWidgetItem* cell = grid ? grid->item(editor.row, 4) : nullptr)
        cell->setText(QString::number(value));
}
