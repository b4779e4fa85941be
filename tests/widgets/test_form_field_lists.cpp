// The choosing kinds of the form field: combo box, date edit and tick list, with their list operations.
#include <QComboBox>
#include <QDateEdit>
#include <QTableWidget>
#include <QTest>

#include "../common/zv_test_home.h"
#include "zv_widget.h"

namespace {

// Numbers the entries from 0, so options(2) gives the keys v0 and v1 with the names "Name 0" and
// "Name 1". One arg() call fills both places, because it replaces every occurrence of %1.
QString options(int count)
{
    QString text;
    for (int index = 0; index < count; ++index)
        text += QString("<opt><name>Name %1</name><value>v%1</value></opt>").arg(index);
    return text;
}

// The keys of the ticked rows of a tick list, in row order.
QStringList ticked_keys(QTableWidget* list)
{
    QStringList keys;
    for (int row = 0; row < list->rowCount(); ++row) {
        // The name cell is checked for null before its tick is read. The key cell is not, so a
        // ticked row must have an item in column 0.
        if (list->item(row, 1) && list->item(row, 1)->checkState() == Qt::Checked)
            keys << list->item(row, 0)->text();
    }
    return keys;
}

// Reads the keys from column 0 in row order and ignores ticks, so a row can be reported both here
// and by ticked_keys().
QStringList hidden_keys(QTableWidget* list)
{
    QStringList keys;
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->isRowHidden(row))
            keys << list->item(row, 0)->text();
    }
    return keys;
}

// A row's name equals another row's key, which must not make it tickable by that key.
const char rights_record[] = "<list_label>Rights</list_label>"
                             "<opt><name>Edit</name><value>edit</value><tooltip>May edit</tooltip></opt>"
                             "<opt><name>publish</name><value>read</value></opt>"
                             "<opt><name>Publish</name><value>publish</value></opt>";

} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name without that ending,
// and QFETCH finds a column by its name, so the two must be renamed together. Every test builds
// its own page and field, so no widget state passes between rows. The page is declared before the
// field and therefore outlives it. Results are read straight from the field's inner Qt widgets.
class test_form_field_lists : public QObject
{
    Q_OBJECT

private slots:
    void combo_box_options_from_record_data();
    void combo_box_options_from_record();
    void combo_box_follows_records();
    void date_edit_limits_and_start_data();
    void date_edit_limits_and_start();
    void date_edit_shows_values_data();
    void date_edit_shows_values();
    void tick_list_builds_rows_from_options();
    void tick_list_ticks_by_items_data();
    void tick_list_ticks_by_items();
    void tick_list_block_clear_adds_ticks();
    void tick_list_populate_replaces_rows();
    void tick_list_renames_first_matching_row();
    void tick_list_offers_only_grantable_rights_data();
    void tick_list_offers_only_grantable_rights();

private:
    // As a member it is constructed with the test object, before the first slot runs, and lasts
    // until the last one has finished.
    zv_test_home m_home{QStringLiteral(".local/share")};
};

void test_form_field_lists::combo_box_options_from_record_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("items");

    QTest::newRow("none") << 0 << 0;
    QTest::newRow("three") << 3 << 3;
    QTest::newRow("sixty capped at fifty") << 60 << 50;
}

void test_form_field_lists::combo_box_options_from_record()
{
    QFETCH(int, options);
    QFETCH(int, items);

    QWidget page;
    zv_widget field;
    // QFETCH has declared a local int named options, which hides the helper function. The leading
    // :: reaches the function.
    field.initialize(&page, zvw_combo_box, ::options(options));
    QCOMPARE(field.m_combo_box->count(), items);
    // An empty combo box has no current item and reports -1. A filled one starts on its first
    // option.
    QCOMPARE(field.m_combo_box->currentIndex(), items > 0 ? 0 : -1);
    QVERIFY(!field.m_combo_box->isEditable());
    if (items > 0) {
        // Looking at the last item shows which options the cap keeps: with 60 given, item 49 must
        // be "Name 49" with key v49, so the first fifty stay in order.
        QCOMPARE(field.m_combo_box->itemText(items - 1), QString("Name %1").arg(items - 1));
        QCOMPARE(field.m_combo_box->itemData(items - 1).toString(), QString("v%1").arg(items - 1));
    }
}

void test_form_field_lists::combo_box_follows_records()
{
    QWidget page;
    zv_widget field;
    // The extra option repeats the key v1 at index 3, which gives the rename below two candidates.
    field.initialize(&page, zvw_combo_box, options(3) + "<opt><name>Twin</name><value>v1</value></opt>");

    field.set("account", "v2");
    QCOMPARE(field.m_combo_box->currentIndex(), 2);
    // Keys are compared with case. An unknown key drops the selection made just before instead of
    // leaving v2 showing.
    field.set("account", "V2");
    QCOMPARE(field.m_combo_box->currentIndex(), -1);
    QVERIFY(field.m_combo_box->currentData().toString().isEmpty());

    // A record without a name adds nothing, so the count stays at the four options from the start.
    // The same key with a name is then appended at index 4 and can be selected.
    field.add_item("acc-9", "");
    QCOMPARE(field.m_combo_box->count(), 4);
    field.add_item("acc-9", "<name>Evening school</name>");
    QCOMPARE(field.m_combo_box->count(), 5);
    QCOMPARE(field.m_combo_box->itemText(4), QString("Evening school"));
    field.set("account", "acc-9");
    QCOMPARE(field.m_combo_box->currentIndex(), 4);

    // Of the two items with key v1 only the first, at index 1, takes the new name. The one at
    // index 3 remains "Twin".
    field.item_name_change("v1", "Renamed");
    QCOMPARE(field.m_combo_box->itemText(1), QString("Renamed"));
    QCOMPARE(field.m_combo_box->itemText(3), QString("Twin"));
    // Renaming an unknown key adds no item, and clear() removes only the selection: the count is
    // still five afterwards.
    field.item_name_change("nobody", "Ghost");
    field.clear();
    QCOMPARE(field.m_combo_box->currentIndex(), -1);
    QCOMPARE(field.m_combo_box->count(), 5);
}

void test_form_field_lists::date_edit_limits_and_start_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QDate>("minimum");
    QTest::addColumn<QDate>("maximum");
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<bool>("pop_up");

    const QDate today = QDate::currentDate();
    // Taken from a plain QDateEdit, so rows without a limit of their own are compared with Qt's
    // defaults and not with fixed dates.
    const QDate default_minimum = QDateEdit().minimumDate();
    const QDate default_maximum = QDateEdit().maximumDate();
    // Short numbers are days counted from today: -30 is thirty days ago and 0 is today. Without an
    // initial value the edit starts on today.
    QTest::newRow("last thirty days")
        << "<min>-30</min><max>0</max>" << today.addDays(-30) << today << today << true;
    QTest::newRow("from a date") << "<min>20140101</min>" << QDate(2014, 1, 1) << default_maximum << today
                                 << true;
    // Text that is too short for a date and is not a number counts as an offset of 0, so the
    // minimum becomes today.
    QTest::newRow("short text is today") << "<min>ab</min>" << today << default_maximum << today << true;
    // Eight characters are read as year, month and day. Month 13 does not exist, so the default
    // minimum stays.
    QTest::newRow("invalid date sets no minimum")
        << "<min>20141301</min>" << default_minimum << default_maximum << today << true;
    QTest::newRow("a week ahead, no pop-up")
        << "<initial>7</initial><show_pop_up>0</show_pop_up>" << default_minimum << default_maximum
        << today.addDays(7) << false;
    // The limit is yesterday and the wanted start lies in 2099, so the edit shows yesterday.
    QTest::newRow("start held at maximum") << "<max>-1</max><initial>20990101</initial>" << default_minimum
                                           << today.addDays(-1) << today.addDays(-1) << true;
}

void test_form_field_lists::date_edit_limits_and_start()
{
    QFETCH(QString, record);
    QFETCH(QDate, minimum);
    QFETCH(QDate, maximum);
    QFETCH(QDate, shown);
    QFETCH(bool, pop_up);

    QWidget page;
    zv_widget field;
    // The format is appended to every row's record, so each row also shows that it works beside
    // the other tags.
    field.initialize(&page, zvw_date_edit, record + "<display_format>dd.MM.yyyy</display_format>");
    QCOMPARE(field.m_date_edit->minimumDate(), minimum);
    QCOMPARE(field.m_date_edit->maximumDate(), maximum);
    QCOMPARE(field.m_date_edit->date(), shown);
    QCOMPARE(field.m_date_edit->calendarPopup(), pop_up);
    QCOMPARE(field.m_date_edit->displayFormat(), QString("dd.MM.yyyy"));
}

void test_form_field_lists::date_edit_shows_values_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<QDate>("cleared");

    // Only the leading 20240315 decides the date shown; the digits after it do not matter here.
    QTest::newRow("stamp") << ""
                           << "20240315101112" << QDate(2024, 3, 15) << QDate(1900, 1, 1);
    QTest::newRow("invalid") << ""
                             << "2024x315" << QDate(1900, 1, 1) << QDate(1900, 1, 1);
    // An empty value falls back to 1 January 1900 like an invalid one, but the minimum lifts that
    // to 1 January 2014. clear() ends on the same date.
    QTest::newRow("invalid held at minimum") << "<min>20140101</min>"
                                             << "" << QDate(2014, 1, 1) << QDate(2014, 1, 1);
}

void test_form_field_lists::date_edit_shows_values()
{
    QFETCH(QString, record);
    QFETCH(QString, value);
    QFETCH(QDate, shown);
    QFETCH(QDate, cleared);

    QWidget page;
    zv_widget field;
    field.initialize(&page, zvw_date_edit, record);
    field.set("from", value);
    QCOMPARE(field.m_date_edit->date(), shown);
    field.clear();
    QCOMPARE(field.m_date_edit->date(), cleared);
}

void test_form_field_lists::tick_list_builds_rows_from_options()
{
    QWidget page;
    zv_widget field;
    field.initialize(&page, zvw_check_list, rights_record);
    QTableWidget* list = field.m_check_list;
    QCOMPARE(list->rowCount(), 3);
    QCOMPARE(list->columnCount(), 2);
    // The key sits in a hidden first column and the name with its tick box in the second, whose
    // heading comes from list_label.
    QVERIFY(list->isColumnHidden(0));
    QCOMPARE(list->horizontalHeaderItem(0)->text(), QString("value"));
    QCOMPARE(list->horizontalHeaderItem(1)->text(), QString("Rights"));
    QCOMPARE(list->item(0, 0)->flags(), Qt::NoItemFlags);
    QCOMPARE(list->item(0, 1)->flags(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    QCOMPARE(list->item(0, 1)->toolTip(), QString("May edit"));
    QVERIFY(ticked_keys(list).isEmpty());

    // Locking works through the flags of the items. The table stays enabled and is_enabled() still
    // returns true, so neither tells a caller that the ticks are locked.
    field.disable(true);
    QCOMPARE(list->item(2, 1)->flags(), Qt::NoItemFlags);
    QVERIFY(list->isEnabled());
    QVERIFY(field.is_enabled());
    field.disable(false);
    QCOMPARE(list->item(2, 1)->flags(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);

    // Options in the record are capped at fifty for a tick list too. Rows given to populate() are
    // not, as tick_list_populate_replaces_rows() shows with 300.
    zv_widget many;
    many.initialize(&page, zvw_check_list, options(70));
    QCOMPARE(many.m_check_list->rowCount(), 50);
}

void test_form_field_lists::tick_list_ticks_by_items_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QStringList>("ticked");

    QTest::newRow("listed keys") << "<r>edit</r><r>publish</r>"
                                 << "r" << QStringList{"edit", "publish"};
    // With check_for_tags the keys are the tag names themselves, and only the text 1 ticks a row:
    // 0 and x both leave it unticked.
    QTest::newRow("tags") << "<edit>1</edit><read>0</read><publish>x</publish>"
                          << "check_for_tags" << QStringList{"edit"};
    QTest::newRow("no element") << "<r>edit</r>"
                                << "" << QStringList{};
    // Reading stops at the first empty item, so the read after it is never reached.
    QTest::newRow("empty item ends") << "<r>edit</r><r></r><r>read</r>"
                                     << "r" << QStringList{"edit"};
    // "publish" is row 1's shown name and row 2's key: only the key's row is meant.
    QTest::newRow("key, not a shown name") << "<r>publish</r>"
                                           << "r" << QStringList{"publish"};
    QTest::newRow("shown name alone ticks nothing") << "<r>Edit</r>"
                                                    << "r" << QStringList{};
}

void test_form_field_lists::tick_list_ticks_by_items()
{
    QFETCH(QString, value);
    QFETCH(QString, element);
    QFETCH(QStringList, ticked);

    QWidget page;
    zv_widget field;
    field.initialize(&page, zvw_check_list, rights_record);
    // No data row expects "read" to be ticked, so this first call shows that the next set() clears
    // earlier ticks before it adds its own.
    field.set("rights", "<r>read</r>", "r");
    field.set("rights", value, element);
    QCOMPARE(ticked_keys(field.m_check_list), ticked);
}

void test_form_field_lists::tick_list_block_clear_adds_ticks()
{
    QWidget page;
    zv_widget field;
    // With block_clear set, the second set() keeps what the first one ticked, the opposite of the
    // default.
    field.initialize(&page, zvw_check_list, QString(rights_record) + "<block_clear>1</block_clear>");
    field.set("rights", "<r>edit</r>", "r");
    field.set("rights", "<r>read</r>", "r");
    // The parentheses keep the macro from taking the comma inside the braces as the start of
    // another argument.
    QCOMPARE(ticked_keys(field.m_check_list), (QStringList{"edit", "read"}));
}

void test_form_field_lists::tick_list_populate_replaces_rows()
{
    QWidget page;
    zv_widget field;
    field.initialize(&page, zvw_check_list, rights_record);
    field.disable(true);
    // The second argument names the tag that holds the key. Rows keep the order given, so g-2
    // stays above g-1.
    field.populate({"<zvid>g-2</zvid><name>Beta</name>", "<zvid>g-1</zvid><name>Alpha</name>",
                    "<zvid>g-3</zvid><name>Gamma</name>"},
                   "zvid");
    // The checks after the later populate() calls still use this pointer, so populate() has to
    // refill the same table and not replace it.
    QTableWidget* list = field.m_check_list;
    QCOMPARE(list->rowCount(), 3);
    QCOMPARE(list->item(0, 0)->text(), QString("g-2"));
    QCOMPARE(list->item(1, 1)->text(), QString("Alpha"));
    QCOMPARE(list->item(1, 1)->checkState(), Qt::Unchecked);
    // New rows are tickable until the page locks the list again.
    QCOMPARE(list->item(2, 1)->flags(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    QCOMPARE(list->item(2, 0)->flags(), Qt::NoItemFlags);

    field.populate({}, "zvid");
    QCOMPARE(list->rowCount(), 0);

    QStringList many;
    for (int index = 0; index < 300; ++index)
        many << QString("<id>%1</id><name>n</name>").arg(index);
    field.populate(many, "id");
    QCOMPARE(list->rowCount(), 300);
    // Ticking the key 299 shows that the last of the 300 rows is found as well.
    field.set("groups", "<g>299</g>", "g");
    QCOMPARE(ticked_keys(list), QStringList{"299"});
}

void test_form_field_lists::tick_list_renames_first_matching_row()
{
    QWidget page;
    zv_widget field;
    field.initialize(&page, zvw_check_list, rights_record);
    // Both rows share the key a, so only their position tells them apart when the rename comes.
    field.populate({"<id>a</id><name>One</name>", "<id>a</id><name>Two</name>"}, "id");
    field.set("k", "<r>a</r>", "r");
    field.item_name_change("a", "First");
    QCOMPARE(field.m_check_list->item(0, 1)->text(), QString("First"));
    // The rename changes the text of the cell and must leave its tick alone.
    QCOMPARE(field.m_check_list->item(0, 1)->checkState(), Qt::Checked);
    QCOMPARE(field.m_check_list->item(1, 1)->text(), QString("Two"));
}

void test_form_field_lists::tick_list_offers_only_grantable_rights_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("needed");
    QTest::addColumn<int>("user_type");
    QTest::addColumn<QStringList>("hidden");

    // publish is offered as 0 and so is hidden for every user type. edit is offered but marked as
    // needed, so it also depends on the needed text and the user type.
    const QString offered = "<edit>1</edit><read>1</read><publish>0</publish><edit_needed>1</edit_needed>";
    // Type 5 sees edit although the needed text gives it 0. In the next row type 4 does not.
    QTest::newRow("super user") << offered << "<edit>0</edit>" << 5 << QStringList{"publish"};
    QTest::newRow("manager without the right")
        << offered << "<edit>0</edit>" << 4 << QStringList{"edit", "publish"};
    QTest::newRow("manager with the right") << offered << "<edit>1</edit>" << 4 << QStringList{"publish"};
    // read is hidden although it is offered and the needed text gives it 1, because the options
    // hold no read_needed. edit, which neither text marks, stays visible.
    QTest::newRow("needed but no _needed tag") << "<edit>1</edit><read>1</read><publish>1</publish>"
                                               << "<read>1</read>" << 4 << QStringList{"read"};
    // With an empty needed text the edit_needed mark hides nothing, even for type 3.
    QTest::newRow("no needed text") << offered << "" << 3 << QStringList{"publish"};
    QTest::newRow("nothing offered") << ""
                                     << "" << 5 << QStringList{"edit", "read", "publish"};
}

void test_form_field_lists::tick_list_offers_only_grantable_rights()
{
    QFETCH(QString, options);
    QFETCH(QString, needed);
    QFETCH(int, user_type);
    QFETCH(QStringList, hidden);

    QWidget page;
    zv_widget field;
    field.initialize(&page, zvw_check_list, rights_record);
    // Row 1 is read, which most data rows expect to be visible, so the call must show rows again
    // as well as hide them.
    field.m_check_list->setRowHidden(1, true);
    field.set("rights", "<r>edit</r>", "r");
    field.show_just_these_options(options, needed, user_type);
    QCOMPARE(hidden_keys(field.m_check_list), hidden);
    // Hiding does not untick: edit keeps its tick even in the rows where it is no longer shown.
    QCOMPARE(ticked_keys(field.m_check_list), QStringList{"edit"});
}

// Widgets need the QApplication that this main() creates. The class with Q_OBJECT is defined in a
// .cpp, so its moc output has to be included after it.
QTEST_MAIN(test_form_field_lists)
#include "test_form_field_lists.moc"
