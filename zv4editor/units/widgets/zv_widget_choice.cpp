// The choosing kinds of the form field: combo box, date edit and tick list.
#include "zv_widget.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QHeaderView>
#include <QTableWidget>

#include "zv_widget_read.h"

using namespace zv_widget_read;

namespace {

// Caps how many "opt" entries build_choice reads for a combo box or tick list; later entries are
// not shown. populate() and add_item() are not bound by it.
const int max_options = 50;
const int max_ticked_items = 1000;
const char check_for_tags[] = "check_for_tags";
const Qt::ItemFlags name_cell_flags = Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;

// A date of the record: more than 7 characters is a "yyyyMMdd" date, 1 to 7 a number of days from today
// (0 when it is no number). False when the text is empty or gives no valid date.
bool read_record_date(const QString& text, QDate* date)
{
    if (text.isEmpty())
        return false;
    // "20240131" has 8 characters and is read as a date, "-30" gives the day 30 days ago.
    // "2024-1-31" has 9 characters but does not fit the pattern, so the result is false and the
    // caller must not use the date.
    if (text.length() > 7) {
        *date = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
        return date->isValid();
    }
    bool ok = false;
    const long long days = text.toLongLong(&ok, 10);
    *date = QDate::currentDate().addDays(ok ? days : 0);
    return date->isValid();
}

QTableWidgetItem* key_cell(const QString& key)
{
    auto* item = new QTableWidgetItem(key);
    // Without flags the key can be neither edited, selected nor ticked. Other methods still read
    // it back through text() to find the row.
    item->setFlags(Qt::NoItemFlags);
    return item;
}

QTableWidgetItem* name_cell(const QString& name)
{
    auto* item = new QTableWidgetItem(name);
    // The check state must be set for a box to be drawn; the checkable flag alone shows none. The
    // flags leave out editing, so a user can tick a name but not retype it.
    item->setCheckState(Qt::Unchecked);
    item->setFlags(name_cell_flags);
    return item;
}

} // namespace

void zv_widget::build_choice(QWidget* parent, const QString& object_name, bool visible, bool disabled)
{
    const QString tool_tip = m_specification.get_string("tool_tip");
    QWidget* built = nullptr;
    if (m_type == zvw_combo_box) {
        m_combo_box = make_control<QComboBox>(parent, object_name, visible);
        m_combo_box->setFocusPolicy(Qt::ClickFocus);
        if (disabled)
            m_combo_box->setDisabled(true);
        // The position is carried from one get_from_list call to the next, so each read goes on
        // where the last one stopped. The first empty entry ends the list.
        long long position = 0;
        for (int read = 0; read < max_options; ++read) {
            const zv_string option(m_specification.get_from_list(position, "opt"));
            if (option.is_empty())
                break;
            // The value is stored as the item's user data, which set_choice() and
            // item_name_change() search; the name is only what is shown.
            m_combo_box->addItem(option.get_string("name"), option.get_string("value"));
        }
        built = m_combo_box;
    } else if (m_type == zvw_date_edit) {
        m_date_edit = make_control<QDateEdit>(parent, object_name, visible);
        if (disabled)
            m_date_edit->setDisabled(true);
        // The limits are set before the initial date, so that the date is held to them. If the
        // maximum lies before the minimum, Qt moves the minimum down to it.
        QDate date;
        if (read_record_date(m_specification.get_string("min"), &date))
            m_date_edit->setMinimumDate(date);
        if (read_record_date(m_specification.get_string("max"), &date))
            m_date_edit->setMaximumDate(date);
        const QString initial = m_specification.get_string("initial");
        // No initial text means today. A text that is present but unreadable sets nothing, and the
        // control keeps the date it already has.
        if (initial.isEmpty())
            m_date_edit->setDate(QDate::currentDate());
        else if (read_record_date(initial, &date))
            m_date_edit->setDate(date);
        const QString format = m_specification.get_string("display_format");
        if (!format.isEmpty())
            m_date_edit->setDisplayFormat(format);
        if (number(m_specification, "show_pop_up", 1) == 1)
            m_date_edit->setCalendarPopup(true);
        built = m_date_edit;
    } else {
        m_check_list = make_control<QTableWidget>(parent, object_name, visible);
        m_check_list->setColumnCount(2);
        // Column 0 carries each row's key and stays hidden; column 1 shows the name with its tick.
        // Every lookup in this kind relies on that layout.
        m_check_list->hideColumn(0);
        if (disabled)
            m_check_list->setDisabled(true);
        m_check_list->setHorizontalHeaderLabels(
            {QStringLiteral("value"), m_specification.get_string("list_label")});
        plain_list_look(m_check_list);
        m_check_list->verticalHeader()->hide();
        m_check_list->setWordWrap(false);
        // A table takes items only in rows that exist, so the rows are made first and cut back
        // after the loop: with 3 options read, 47 empty rows go.
        m_check_list->setRowCount(max_options);
        long long position = 0;
        int rows = 0;
        for (; rows < max_options; ++rows) {
            const zv_string option(m_specification.get_from_list(position, "opt"));
            if (option.is_empty())
                break;
            QTableWidgetItem* name = name_cell(option.get_string("name"));
            const QString option_tip = option.get_string("tooltip");
            if (!option_tip.isEmpty())
                name->setToolTip(option_tip);
            name->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            m_check_list->setItem(rows, 0, key_cell(option.get_string("value")));
            m_check_list->setItem(rows, 1, name);
        }
        m_check_list->setRowCount(rows);
        m_check_list->scrollToTop();
        built = m_check_list;
    }
    if (!tool_tip.isEmpty())
        built->setToolTip(tool_tip);
}

// Puts the control in its empty state: no combo selection, the date 1 January 1900, or no ticks.
// The tick list depends on this, because set_choice() adds ticks and never removes one.
void zv_widget::clear_choice()
{
    if (m_type == zvw_combo_box) {
        if (m_combo_box)
            m_combo_box->setCurrentIndex(-1);
    } else if (m_type == zvw_date_edit) {
        if (m_date_edit)
            m_date_edit->setDate(QDate(1900, 1, 1));
    } else if (m_check_list) {
        const int rows = m_check_list->rowCount();
        for (int row = 0; row < rows; ++row) {
            if (QTableWidgetItem* item = m_check_list->item(row, 1))
                item->setCheckState(Qt::Unchecked);
        }
    }
}

void zv_widget::set_choice(const QString& value, const QString& element)
{
    if (m_type == zvw_combo_box) {
        if (!m_combo_box)
            return;
        // findData gives -1 for a value that is not offered, and index -1 leaves the combo box
        // without a selection. Case counts: "ab" does not find "AB".
        const int index =
            m_combo_box->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        m_combo_box->setCurrentIndex(index);
        return;
    }
    if (m_type == zvw_date_edit) {
        if (!m_date_edit)
            return;
        // Only the first 8 characters count, so a time stamp such as "20240131094500" gives 31
        // January 2024. Anything unreadable, empty text included, falls back to the date that
        // clear_choice() uses.
        QDate date = QDate::fromString(value.left(8), QStringLiteral("yyyyMMdd"));
        if (!date.isValid())
            date = QDate(1900, 1, 1);
        m_date_edit->setDate(date);
        return;
    }
    if (!m_check_list || element.isEmpty())
        return;

    const int rows = m_check_list->rowCount();
    // In this mode the value is no list but a record with the row keys as its tags: a row is
    // ticked when its key holds a nonzero number. A missing key reads as 0.
    if (element == QLatin1String(check_for_tags)) {
        const zv_string tags(value);
        for (int row = 0; row < rows; ++row) {
            QTableWidgetItem* key = m_check_list->item(row, 0);
            QTableWidgetItem* name = m_check_list->item(row, 1);
            if (key && name && tags.get_int(key->text(), 0) != 0)
                name->setCheckState(Qt::Checked);
        }
        return;
    }

    // Items are matched against the key column only: a key that equals another row's shown name must
    // not tick that row.
    QHash<QString, int> row_of_key;
    row_of_key.reserve(rows);
    // Going from the bottom up lets the first of several rows with the same key win, since a later
    // insert replaces the earlier one: with equal keys in rows 2 and 5, row 2 is kept.
    for (int row = rows - 1; row >= 0; --row) {
        if (QTableWidgetItem* key = m_check_list->item(row, 0))
            row_of_key.insert(key->text(), row);
    }
    zv_string items(value);
    long long position = 0;
    for (int read = 0; read < max_ticked_items; ++read) {
        const QString item = items.get_from_list(position, element);
        if (item.isEmpty())
            break;
        const auto found = row_of_key.constFind(item);
        // An item without a row is skipped and reading goes on; only an empty item or the limit
        // ends the loop.
        if (found == row_of_key.constEnd())
            continue;
        if (QTableWidgetItem* name = m_check_list->item(found.value(), 1))
            name->setCheckState(Qt::Checked);
    }
}

void zv_widget::populate(QStringList records, QString id_key)
{
    if (m_type != zvw_check_list || !m_check_list)
        return;
    // Dropping to no rows first discards the old items together with their ticks, so every new row
    // starts unticked.
    m_check_list->setRowCount(0);
    m_check_list->setRowCount(records.size());
    for (int row = 0; row < records.size(); ++row) {
        const zv_string record(records.at(row));
        m_check_list->setItem(row, 0, key_cell(record.get_string(id_key)));
        m_check_list->setItem(row, 1, name_cell(record.get_string("name")));
    }
    m_check_list->scrollToTop();
}

void zv_widget::add_item(QString record_id, QString record)
{
    if (m_type != zvw_combo_box || !m_combo_box || record.isEmpty())
        return;
    // Here the record id is the item's data, not a "value" from the record, so set_choice() must
    // be given that id to select the item.
    m_combo_box->addItem(zv_string(record).get_string("name"), record_id);
}

// Renames the first entry whose key equals the id and stops there. Only the shown text changes;
// the key and the selection or tick stay as they were.
void zv_widget::item_name_change(QString record_id, QString new_name)
{
    if (m_type == zvw_combo_box && m_combo_box) {
        const int items = m_combo_box->count();
        for (int index = 0; index < items; ++index) {
            if (m_combo_box->itemData(index).toString() == record_id) {
                m_combo_box->setItemText(index, new_name);
                return;
            }
        }
    } else if (m_type == zvw_check_list && m_check_list) {
        const int rows = m_check_list->rowCount();
        for (int row = 0; row < rows; ++row) {
            QTableWidgetItem* key = m_check_list->item(row, 0);
            if (key && key->text() == record_id) {
                if (QTableWidgetItem* name = m_check_list->item(row, 1))
                    name->setText(new_name);
                return;
            }
        }
    }
}

void zv_widget::show_just_these_options(QString options, QString needed, int user_type)
{
    if (m_type != zvw_check_list || !m_check_list)
        return;
    const zv_string offered(options);
    const zv_string held(needed);
    // The second test is dropped for user type 5 and also when nothing is given in needed; then
    // the options alone decide.
    const bool test_needed = user_type != 5 && !needed.isEmpty();
    const int rows = m_check_list->rowCount();
    for (int row = 0; row < rows; ++row) {
        QTableWidgetItem* key_item = m_check_list->item(row, 0);
        if (!key_item)
            continue;
        const QString key = key_item->text();
        bool hidden = offered.get_int(key, 0) == 0;
        // The two numbers must be equal, in both directions. With "a_needed" 1 the row for "a"
        // shows only if needed holds 1 for "a"; with "a_needed" missing, read as 0, a held 1 hides
        // it.
        if (!hidden && test_needed)
            hidden = offered.get_int(key + "_needed", 0) != held.get_int(key, 0);
        // Hiding a row leaves its tick unchanged, so a ticked row can be out of sight.
        m_check_list->setRowHidden(row, hidden);
    }
}
