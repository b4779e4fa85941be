// The accounts page offscreen on a local table and a fixed day: display levels, the log-on rights and
// list, the search with its expiry colours and locks, the in-table edits, the change queue and its
// command, the View tab, the logo and icon, the global edit and export, the change feed and creation.
#include "../common/zv_main_window.h"
#include "accounts_fixture.h"

#include "zv_header_sort.h"
#include "zv_page_common.h"
#include "zv_view_button.h"

#include <QBuffer>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

using namespace acc;

namespace {

// Encodes a one-coloured picture in memory, so the logo tests need no picture files. The fill is
// needed because a new QImage of a given size starts with undefined pixels.
QByteArray image_bytes(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor("#3366cc"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Gives the path back so that a call can go straight into the answers for a file dialog, or an
// empty string if the file cannot be opened. The file is closed when the function returns, before
// the page reads it.
QString write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return path;
}

// One entry of the change feed: the zvid, the names of the changed tags in order, and their new
// values. The order counts, since the page reads the tags one after the other, and an empty tag
// can be passed to test where it stops.
QString feed_entry(const QString& zvid, const QStringList& tags, const QString& data)
{
    QString list;
    for (const QString& tag : tags)
        list += item("tag", tag);
    return item("zvid", zvid) + item("tags_changed", list) + item("data_changed", data);
}

// The signal's first argument is the command and its second the time allowed for it in
// milliseconds. Without any signal the result is an empty string, so a comparison fails properly
// where last() on an empty list would crash.
QString last_command(const QSignalSpy& sent)
{
    return sent.isEmpty() ? QString() : sent.last().at(0).toString();
}

} // namespace

// Tests the page without a station. A test that needs a page builds its own fixture, a page over a
// local table with one special and four normal accounts, so no test depends on another. What the
// page would send is caught by a spy on call_to_connection_signal, and the station's side is
// played by calling data_available_slot for replies and update_data for the change feed. Dates
// count from a fixed today(), and questions are answered from lists filled beforehand.
class test_page_accounts : public QObject
{
    Q_OBJECT

private slots:
    void empties_the_chosen_create_cells_in_the_main_window();
    void sorts_by_a_header_click_in_slices_as_the_table_does();
    void has_every_text_it_reads();
    void keeps_display_levels();
    void logs_on_by_type_and_rights_data();
    void logs_on_by_type_and_rights();
    void sets_the_default_expiry_data();
    void sets_the_default_expiry();
    void lists_every_record();
    void finds_by_each_field_data();
    void finds_by_each_field();
    void colours_expiry_and_locks_rows();
    void renames_in_the_table();
    void edits_the_expiry_in_the_table();
    void sends_one_change_command();
    void shows_accounts_answered_no_as_stored();
    void edits_in_the_view_tab();
    void asks_once_about_a_refusal_and_shows_a_dropped_account_as_stored();
    void shows_only_its_own_history();
    void stores_a_logo_data();
    void stores_a_logo();
    void stores_an_icon();
    void edits_many_accounts_and_exports();
    void follows_the_change_feed();
    void creates_accounts_after_checking_rows();
    void shows_its_tabs_on_screen();
};

// The list is kept by hand, so a text that the page newly looks up is covered only once its key is
// added here. A failure names the key that is missing.
void test_page_accounts::has_every_text_it_reads()
{
    // Every text and field record the page looks up; a missing one would show an empty control.
    static const char* const keys[] = {
        "about_to_expire_tooltip",
        "create_accounts_tab_label",
        "create_all_accounts_created_message",
        "create_button_label",
        "create_button_tooltip",
        "create_import_button_label",
        "create_import_button_tooltip",
        "create_import_end_date",
        "create_name_not_unique_in_list_warning",
        "create_name_not_unique_warning",
        "create_no_accounts_warning",
        "create_number_of_results_warning",
        "create_number_of_users_warning",
        "create_problems_warning",
        "details_have_changed_warning",
        "expired_tooltip",
        "expiry_display_format",
        "export_list.default_name",
        "export_list.filter",
        "export_list.save_as_title",
        "find_accounts_tab_label",
        "find_acn_any_text",
        "find_acn_id_number",
        "find_acn_name",
        "find_acn_status",
        "find_button_name",
        "find_minus_button_tooltip",
        "find_plus_button_tooltip",
        "found_number_label",
        "global_edit_accounts_none_affected_warning",
        "global_edit_accounts_save_warning",
        "global_edit_change_button",
        "global_edit_expiry_date",
        "global_edit_number_of_accounts_affected_warning",
        "global_edit_number_of_found_accounts_affected_warning",
        "global_edit_number_of_selected_accounts_affected_warning",
        "global_edit_numbers",
        "global_edit_range",
        "global_edit_status",
        "global_edit_what_to_change",
        "icon_name_not_plain_warning",
        "icon_too_large_warning",
        "import_dialog_file_spec",
        "import_dialog_title",
        "import_not_utf8_warning",
        "individual_change_history",
        "individual_change_waiting_message",
        "individual_email_filter",
        "individual_email_results_list",
        "individual_expiry",
        "individual_hide_button_tooltip",
        "individual_history_button_label",
        "individual_icon_button.label_load",
        "individual_icon_button.label_unload",
        "individual_icon_button.select_file_title",
        "individual_icon_button.select_file_type",
        "individual_icon_button.tool_tip",
        "individual_id_number",
        "individual_log_entry",
        "individual_logo_button.label_load",
        "individual_logo_button.label_unload",
        "individual_logo_button.select_file_title",
        "individual_logo_button.select_file_type",
        "individual_logo_button.tool_tip",
        "individual_max_logged_on_users",
        "individual_max_users",
        "individual_name",
        "individual_next_account_label",
        "individual_number_of_users",
        "individual_org_address",
        "individual_previous_account_label",
        "individual_results_credits",
        "individual_save_button_label",
        "individual_service_display_name",
        "individual_show_button_tooltip",
        "individual_status",
        "logo_not_a_picture_warning",
        "markup_not_allowed_warning",
        "name_length_warning",
        "name_not_unique_warning",
        "name_too_short_warning",
        "no_selected_account_warning",
        "payment_method",
        "preparing_accounts_table",
        "problem_opening_file",
        "save_button_label",
        "table_header_account",
        "table_header_details",
        "table_header_id_number",
        "table_header_name",
        "table_header_results",
        "table_header_users",
        "view_account_tab_label",
        "view_account_tab_tooltip",
    };
    const zv_string spec(page_spec());
    for (const char* key : keys)
        QVERIFY2(!spec.get_string(QString::fromLatin1(key)).isEmpty(), key);
    // The installed specification carries the page, so the view builds it.
    zv_string installed;
    // The loop above reads the test's own page specification. This asks the built application's
    // file, which could lack the page even when all its texts are right.
    QVERIFY(installed.load_file(QStringLiteral(ZV_BINARY_DIR "/Resources/specification.txt")));
    QVERIFY(!installed.get_string("accounts_spec").isEmpty());
}

// Follows the two levels, one for the find tab and one for the view tab, from the stored text
// through buttons, clear and log-on. They are held between 0 and a maximum, and that maximum
// depends on who is logged on.
void test_page_accounts::keeps_display_levels()
{
    page_fixture fixture;
    zv_page_accounts& page = *fixture.m_page;
    // Level 0 is the plainest: the extra search field and the global edit are hidden, and the
    // minus button is shut because there is nothing left to hide.
    QCOMPARE(page.m_find_display_level, 0);
    QVERIFY(page.m_find_any_text.m_line_edit->isHidden());
    QVERIFY(page.m_global_edit_line->isHidden());
    QVERIFY(!page.m_find_minus_button->isEnabled());
    QVERIFY(page.m_find_plus_button->isEnabled());
    QVERIFY(!page.m_individual_hide_button->isEnabled());
    QVERIFY(page.m_logo_button->isHidden());
    const QString desktop = zv_string().find_folder(folder_desktop);
    QCOMPARE(page.find_display_level(),
             "<account_dl><individual_display_level>0</individual_display_level>\n<find_advanced_detail>0"
             "</find_advanced_detail>\n<last_import_directory>" +
                 desktop + "</last_import_directory>\n</account_dl>\n");

    // The text starts with another page's levels, so a search for the first find_advanced_detail
    // would read 3. The page has to look inside its own part. The 5 for the view tab lies above
    // the range and the 2 for the find tab above what is allowed before a log-on.
    const QString stored =
        "<user_groups_dl><find_advanced_detail>3</find_advanced_detail></user_groups_dl>"
        "<account_dl><find_advanced_detail>2</find_advanced_detail><individual_display_level>5"
        "</individual_display_level><last_import_directory>/tmp/imports/"
        "</last_import_directory></account_dl>";
    zv_page_accounts levels(nullptr, page_spec(), stored);
    // The stored 2 is held to 1, the maximum without a log-on, and the stored 5 to 1, the highest
    // level of the view tab.
    QCOMPARE(levels.m_find_display_level, 1);
    QCOMPARE(levels.m_individual_display_level, 1);
    QVERIFY(!levels.m_logo_button->isHidden());
    // Already at the maximum, so plus changes nothing.
    levels.find_hide_show_plus_slot(true);
    QCOMPARE(levels.m_find_display_level, 1);
    levels.clear();
    QCOMPARE(levels.m_find_display_level, 0);
    QCOMPARE(levels.m_individual_display_level, 0);
    // The same at the lower end: minus at 0 must not go negative.
    levels.find_hide_show_minus_slot(true);
    QCOMPARE(levels.m_find_display_level, 0);

    // A super user may go up to 2. The stored level is applied again here: clear had put the find
    // level to 0, and after the log-on it is 2, no longer held to 1.
    levels.update_settings(QString(), user_super_user, page_fixture::user(5), nullptr);
    QCOMPARE(levels.m_find_display_level, 2);
    QCOMPARE(levels.m_last_import_directory, QString("/tmp/imports/"));
    QVERIFY(!levels.m_global_edit_line->isHidden());
    // Column 1 holds the ticks that choose rows for the global edit, so it shows together with
    // that line.
    QVERIFY(!levels.m_found_table->isColumnHidden(1));
    // One input shows at a time, the one that fits the chosen kind of edit. The first choice is
    // the status, so the number and the date are hidden.
    QCOMPARE(levels.m_global_edit_what.m_combo_box->currentIndex(), 0);
    QVERIFY(!levels.m_global_edit_status.m_combo_box->isHidden());
    QVERIFY(levels.m_global_edit_numbers.m_spin_box->isHidden());
    QVERIFY(levels.m_global_edit_expiry.m_date_edit->isHidden());

    // A negative stored level is raised to 0.
    zv_page_accounts low(nullptr, page_spec(),
                         "<account_dl><individual_display_level>-3</individual_display_level></account_dl>");
    QCOMPARE(low.m_individual_display_level, 0);
}

// The type alone sets the starting point and the rights move it. Level 2, with the global edit,
// comes with type 5, or with type 4 and the global edit right.
void test_page_accounts::logs_on_by_type_and_rights_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("max_level");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("history");

    QTest::newRow("super user") << 5 << QString() << 2 << true << true;
    // The right not to edit accounts has no effect on a super user, so this row expects the same
    // as the one above.
    QTest::newRow("super user who may not edit accounts")
        << 5 << "<cannot_edit_accounts>1</cannot_edit_accounts>" << 2 << true << true;
    QTest::newRow("database manager") << 4 << QString() << 1 << true << false;
    QTest::newRow("database manager with global edit and history")
        << 4 << "<global_edit>1</global_edit><view_change_history>1</view_change_history>" << 2 << true
        << true;
    // For type 4 the same right shuts the page. The find level stays at 1, since searching is
    // still allowed.
    QTest::newRow("database manager who may not edit accounts")
        << 4 << "<cannot_edit_accounts>1</cannot_edit_accounts>" << 1 << false << false;
    // Read-only does bind a super user, but it takes away the editing alone: the level and the
    // history stay as they were.
    QTest::newRow("read-only super user") << 5 << "<read_only>1</read_only>" << 2 << false << true;
    // The global edit right does not raise a type 3 user to level 2.
    QTest::newRow("learning manager with global edit")
        << 3 << "<global_edit>1</global_edit>" << 1 << true << false;
}

// Logs on once per row and reads the result in four places: the controls, the found rows, their
// tooltips and the view tab. The page is never shown here, so states are asked relative to the
// parent.
void test_page_accounts::logs_on_by_type_and_rights()
{
    QFETCH(int, type);
    QFETCH(QString, rights);
    QFETCH(int, max_level);
    QFETCH(bool, editable);
    QFETCH(bool, history);
    page_fixture fixture;
    zv_page_accounts& page = *fixture.m_page;
    fixture.log_on(type, rights);
    QCOMPARE(page.m_max_find_display_level, max_level);
    // isEnabledTo looks at the control up to its parent and leaves out the tabs above, whose own
    // state would otherwise hide the answer. The casts give the list one element type, which the
    // loop needs.
    for (QWidget* control :
         {static_cast<QWidget*>(page.m_create_button), static_cast<QWidget*>(page.m_import_button),
          static_cast<QWidget*>(page.m_create_table), static_cast<QWidget*>(page.m_save_button),
          static_cast<QWidget*>(page.m_individual_save_button)})
        QCOMPARE(control->isEnabledTo(control->parentWidget()), editable);
    QCOMPARE(page.m_history_button->isVisibleTo(page.m_history_button->parentWidget()), history);
    // Every row but the special one is editable exactly when the page is.
    const int row = fixture.found_row("Beta school");
    QVERIFY(row >= 0);
    // A locked cell has no flags at all. The comparison with editable therefore checks both
    // directions in one line.
    QCOMPARE(page.m_found_table->item(row, 2)->flags() != Qt::NoItemFlags, editable);
    QCOMPARE(page.m_found_table->item(fixture.found_row("Every account"), 2)->flags(),
             Qt::ItemFlags(Qt::NoItemFlags));
    // A shut account says which right shuts it, in its found row and its view.
    const QString cell_tip = page.m_found_table->item(row, 2)->toolTip();
    // The tip is expected when the page is shut and the right that shuts it was given. For the
    // super user with cannot_edit_accounts the text does contain that right, but editable is true,
    // so no tip may show.
    QCOMPARE(cell_tip.contains(text("read_only_field_tooltip")), !editable && rights.contains("read_only"));
    QCOMPARE(cell_tip.contains(text("cannot_edit_field_tooltip")),
             !editable && rights.contains("cannot_edit"));
    QCOMPARE(page.m_found_table->item(fixture.found_row("Every account"), 2)->toolTip().isEmpty(), false);
    // The fields of the view tab have to give the same reason as the found row, through their own
    // tooltips.
    page.view_button_slot(zvid(1));
    const QString tip = page.m_individual_name.control()->toolTip();
    QCOMPARE(tip.contains(text("read_only_field_tooltip")), !editable && rights.contains("read_only"));
    QCOMPARE(tip.contains(text("cannot_edit_field_tooltip")), !editable && rights.contains("cannot_edit"));
}

// The shortest period taken is 5 days. Anything less, a negative number or no setting at all gives
// 365: 4 becomes 365, while 5 stays 5.
void test_page_accounts::sets_the_default_expiry_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("days");
    QTest::newRow("absent") << QString() << 365;
    QTest::newRow("4") << item("new_accounts_period", "4") << 365;
    QTest::newRow("0") << item("new_accounts_period", "0") << 365;
    QTest::newRow("negative") << item("new_accounts_period", "-30") << 365;
    QTest::newRow("5") << item("new_accounts_period", "5") << 5;
    QTest::newRow("730") << item("new_accounts_period", "730") << 730;
}

void test_page_accounts::sets_the_default_expiry()
{
    QFETCH(QString, settings);
    QFETCH(int, days);
    page_fixture fixture;
    fixture.log_on(5, QString(), settings);
    QCOMPARE(fixture.m_page->m_create_expiry.m_date_edit->date(), today().addDays(days));
    // A second log-on with another period moves the date.
    fixture.log_on(5, QString(), item("new_accounts_period", "10"));
    QCOMPARE(fixture.m_page->m_create_expiry.m_date_edit->date(), today().addDays(10));
}

// Checks how odd records come into the list: without a status, with an expiry in the wrong form,
// and without a zvid. They are kept as entries, so an index into the list stays valid, and the
// search decides what is shown.
void test_page_accounts::lists_every_record()
{
    page_fixture fixture;
    // Added before the log-on because that is when the page reads the table. The record has no
    // status, and its expiry is written with dashes, where a stored one has eight digits.
    fixture.m_accounts->amend_record(item("zvid", zvid(5)) + item("name", "No status") +
                                     item("expiry", "2031-01-01"));
    fixture.log_on(5);
    // The blank row of a deleted record gives an entry without zvid, which no search lists.
    fixture.m_page->m_account_list.append(account_details_from_record(zv_string()));
    fixture.m_page->m_account_list.last().name = "Without zvid";
    fixture.m_page->find_accounts_slot();
    const QList<s_account_details>& list = fixture.m_page->m_account_list;
    // The five accounts of the fixture, the one added to the table and the one appended by hand.
    QCOMPARE(list.size(), 7);
    QCOMPARE(list.at(6).status, -2);
    QCOMPARE(list.at(0).status, 1); // special, whatever its record says
    QVERIFY(list.at(0).special);
    // -2 stands for a status the record does not give, which keeps it apart from the 0 of an
    // inactive account.
    QCOMPARE(list.at(5).status, -2);
    // The dashes keep "2031-01-01" from being read as a number, so it counts as 0, no expiry. The
    // next line shows the normal case, where the eight digits are the number itself.
    QCOMPARE(list.at(5).expiry, 0LL);
    QCOMPARE(list.at(1).expiry, day(-1).toLongLong());
    QCOMPARE(list.at(6).name, QString("Without zvid"));
    QCOMPARE(fixture.found_row("Without zvid"), -1);
    // One less than the list, as the entry without zvid is passed over.
    QCOMPARE(fixture.m_page->m_found_table->rowCount(), 6);
}

// The expected names are in the order of QString's comparison, where capitals come before small
// letters, so "alpha college" stands last.
void test_page_accounts::finds_by_each_field_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id_number");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("any_text");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("everything") << QString() << QString() << "any" << QString()
                                << QStringList{"Beta school", "Delta institute", "Every account",
                                               "Gamma trust", "alpha college"};
    // Blanks at the ends and doubled blanks are taken out and case is ignored, so the text is
    // searched as "alpha col", and a part of the name is enough.
    QTest::newRow("name, case and blanks")
        << "  ALPHA   col " << QString() << "any" << QString() << QStringList{"alpha college"};
    QTest::newRow("id number") << QString() << "org-3"
                               << "any" << QString() << QStringList{"Gamma trust"};
    QTest::newRow("inactive") << QString() << QString() << "0" << QString() << QStringList{};
    QTest::newRow("active, special included") << QString() << ""
                                              << "1"
                                              << "delta" << QStringList{"Delta institute"};
    // The search for any text goes through the whole record with its tags. Delta institute is
    // found because its record has this tag, whatever value it holds.
    QTest::newRow("any text reads tag names too") << QString() << QString() << "any"
                                                  << "service_display_name" << QStringList{"Delta institute"};
}

void test_page_accounts::finds_by_each_field()
{
    QFETCH(QString, name);
    QFETCH(QString, id_number);
    QFETCH(QString, status);
    QFETCH(QString, any_text);
    QFETCH(QStringList, found);
    page_fixture fixture;
    dialog_answers answers;
    zv_page_accounts& page = *fixture.m_page;
    fixture.log_on(5);
    page.m_find_name.m_line_edit->setText(name);
    page.m_find_id_number.m_line_edit->setText(id_number);
    // The entry is chosen by its data and not by its position or its shown text, so a reordered or
    // reworded list does not break the test.
    page.m_find_status.m_combo_box->setCurrentIndex(page.m_find_status.m_combo_box->findData(status));
    // A field that the find level hides still filters.
    page.m_find_any_text.m_line_edit->setText(any_text);
    page.find_accounts_slot();
    // Sorted here because the table has its own order, which is not what this test is about.
    QStringList names = fixture.found_names();
    names.sort();
    QCOMPARE(names, found);
    QCOMPARE(page.m_found_number_label->text(),
             text("found_number_label") + " " + QString::number(found.size()));
}

void test_page_accounts::colours_expiry_and_locks_rows()
{
    page_fixture fixture;
    zv_page_accounts& page = *fixture.m_page;
    fixture.log_on(4);
    QTableWidget* table = page.m_found_table;
    struct s_case
    {
        const char* name;
        QString shown;
        QColor colour;
        QString tip;
    };
    // The limits on both sides: an expiry one day ago is expired, today is not yet. The warning
    // colour holds from 0 to 39 days ahead, and at 40 the cell is plain and has no tip.
    const QList<s_case> cases = {
        {"Beta school", today().addDays(-1).toString("yyyy-MM-dd"), QColor("#ff8888"),
         text("expired_tooltip")},
        {"alpha college", today().toString("yyyy-MM-dd"), QColor(Qt::yellow),
         text("about_to_expire_tooltip")},
        {"Gamma trust", today().addDays(39).toString("yyyy-MM-dd"), QColor(Qt::yellow),
         text("about_to_expire_tooltip")},
        {"Delta institute", today().addDays(40).toString("yyyy-MM-dd"), QColor(Qt::transparent), QString()}};
    for (const s_case& c : cases) {
        const int row = fixture.found_row(c.name);
        QVERIFY2(row >= 0, c.name);
        QTableWidgetItem* expiry = table->item(row, 6);
        QCOMPARE(expiry->text(), c.shown);
        QCOMPARE(expiry->background().color(), c.colour);
        QCOMPARE(expiry->toolTip(), c.tip);
        // Enabled but not editable: the cell reacts to a click, which opens the date editor, but
        // takes no typed text. The counts in columns 3 and 4 are locked entirely.
        QCOMPARE(expiry->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
        QCOMPARE(table->item(row, 3)->text(), QString("3"));
        QCOMPARE(table->item(row, 4)->text(), QString("12"));
        QCOMPARE(table->item(row, 3)->flags(), Qt::ItemFlags(Qt::NoItemFlags));
    }
    QCOMPARE(table->item(fixture.found_row("Every account"), 1)->flags(), Qt::ItemFlags(Qt::NoItemFlags));

    // The limit shows the first matches; the label counts all of them. A settings change is taken in
    // place, so the new limit holds from the next search.
    fixture.log_on(4, QString(), item("number_of_users_to_return_in_a_search", "2"));
    QCOMPARE(table->rowCount(), 5);
    page.find_accounts_slot();
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(page.m_found_number_label->text(), text("found_number_label") + " 5");

    // A database manager who may not edit accounts sees every row greyed, ticks and all.
    fixture.log_on(4, "<cannot_edit_accounts>1</cannot_edit_accounts>");
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column : {1, 2, 5, 6})
            QCOMPARE(table->item(row, column)->flags(), Qt::ItemFlags(Qt::NoItemFlags));
    }
    // A click on the head of the tick column ticks the rows, but it must pass over locked ones.
    page.header_clicked(1);
    QCOMPARE(table->item(0, 1)->checkState(), Qt::Unchecked);
}

// Setting a cell's text sets off the same handling as typing into it. A refused name gives a
// message and puts the old name back; an accepted one is cleaned and queued, and a save turns the
// queue into one command.
void test_page_accounts::renames_in_the_table()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_accounts& page = *fixture.m_page;
    QSignalSpy messages(&page, &zv_page_accounts::msg_display);
    QSignalSpy sent(&page, &zv_page_accounts::call_to_connection_signal);
    fixture.log_on(5);
    QTableWidget* table = page.m_found_table;
    // The row is looked up anew each time by the name it shows, so the lambda does not depend on
    // the order of the rows, and it fails if an earlier refusal did not restore the name.
    auto rename = [&](const QString& from, const QString& to) {
        table->item(fixture.found_row(from), 2)->setText(to);
    };

    rename("Beta school", "x");
    QCOMPARE(messages.last().at(0).toString(), text("name_length_warning") + " x");
    QVERIFY(fixture.found_row("Beta school") >= 0);
    // Another account is called "alpha college", so the name is taken although the case differs.
    rename("Beta school", "ALPHA college");
    QCOMPARE(messages.last().at(0).toString(), text("name_not_unique_warning"));
    QVERIFY(fixture.found_row("Beta school") >= 0);
    // The message's placeholder is filled with the character found, so the user reads which one to
    // take out.
    rename("Beta school", "Less <b>bold</b>");
    QCOMPARE(messages.last().at(0).toString(),
             text("markup_not_allowed_warning").replace("__character__", "\"<\""));
    // None of the three refused names may have left a trace in the queue.
    QVERIFY(page.changes().isEmpty());

    // Its own name in another case is accepted, with a capital first letter.
    rename("alpha college", "ALPHA college");
    QCOMPARE(page.changes().size(), 1);
    QCOMPARE(page.changes().at(0).change_data.get_string("name"), QString("ALPHA college"));
    // Empties the queue so that the command checked below holds Gamma trust alone.
    page.m_save_queue->drop_queued();

    // The cell goes on showing the text as typed, which is why the row is then found by it, while
    // the queue already has the cleaned form: "  new   name" is sent as "New name". The ID number
    // is cleaned too but gets no capital, so it goes out as "a-1 b".
    rename("Gamma trust", "  new   name");
    const int row = fixture.found_row("  new   name");
    table->item(row, 5)->setText("  a-1   b ");
    QVERIFY(page.check_for_save(false));
    QCOMPARE(last_command(sent), "<cmd>editor_accounts_change</cmd><account0><zvid>" + zvid(3) +
                                     "</zvid><change_list><tag>name</tag><tag>id_number</tag></change_list>"
                                     "<change_data><name>New name</name>\n<id_number>a-1 b</id_number>\n"
                                     "</change_data></account0>");
    // The time allowed for the answer, 20 seconds.
    QCOMPARE(sent.last().at(1).toInt(), 20000);
    QVERIFY(answers.asked.isEmpty());
    // Shut until the station's answer comes, so a second press cannot send the same changes again.
    QVERIFY(!page.m_save_button->isEnabled());
}

// The expiry has no text editing: a click puts a date editor over the cell, and each new date goes
// to the queue and into the cell below it.
void test_page_accounts::edits_the_expiry_in_the_table()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_accounts& page = *fixture.m_page;
    fixture.log_on(5);
    QTableWidget* table = page.m_found_table;
    const int row = fixture.found_row("Beta school");
    page.user_cell_clicked(row, 6);
    QVERIFY(page.m_expiry_edit);
    // The stored expiry was yesterday, but the editor allows nothing before tomorrow, so it opens
    // at tomorrow.
    QCOMPARE(page.m_expiry_edit->date(), today().addDays(1));
    QCOMPARE(page.m_expiry_edit->minimumDate(), today().addDays(1));
    QCOMPARE(page.m_expiry_edit->maximumDate(), QDate(2100, 1, 1));
    // Important because the editor's date already differs from the stored one: opening it must not
    // count as an edit.
    QVERIFY(page.changes().isEmpty());
    // Two dates in a row, as when stepping through them. The queue must end with one entry that
    // holds the last date.
    page.m_expiry_edit->setDate(QDate(2031, 2, 3));
    page.m_expiry_edit->setDate(QDate(2031, 2, 4));
    QCOMPARE(page.changes().size(), 1);
    QCOMPARE(page.changes().at(0).change_data.get_string("expiry"), QString("20310204"));
    QCOMPARE(table->item(row, 6)->text(), QString("2031-02-04"));
    // Still the colour of the old expiry: the edit changes the cell's text and leaves its
    // background alone.
    QCOMPARE(table->item(row, 6)->background().color(), QColor("#ff8888"));
    // Any header click takes the editor away.
    page.header_clicked(3);
    QVERIFY(!table->cellWidget(row, 6));
    // The view button is a cell widget as well, in the next column, and must not be removed along
    // with the editor.
    QVERIFY(table->cellWidget(row, 7));
    // -1 means that no row is being edited.
    QCOMPARE(page.m_edit_row, -1);
    // A special account's expiry opens no editor.
    page.user_cell_clicked(fixture.found_row("Every account"), 6);
    QVERIFY(!page.m_expiry_edit);
}

// Takes the queue through its cases: changes that cancel out, several accounts in one command, two
// renames that clash, a question answered with No and a page without rights. check_for_save gives
// false when there is nothing it can send.
void test_page_accounts::sends_one_change_command()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_accounts& page = *fixture.m_page;
    QSignalSpy sent(&page, &zv_page_accounts::call_to_connection_signal);
    QSignalSpy messages(&page, &zv_page_accounts::msg_display);
    fixture.log_on(5);

    // Values set back to the stored ones are not sent; an entry left empty goes without a question.
    page.add_change_to_queue(zvid(1), "status", "0");
    page.add_change_to_queue(zvid(1), "status", "1");
    QVERIFY(!page.check_for_save(true));
    QVERIFY(answers.asked.isEmpty());
    QVERIFY(page.changes().isEmpty());

    // Two accounts, numbered by their first edit; an account no longer listed is sent unchecked.
    page.add_change_to_queue(zvid(4), "maximum_users", "60");
    page.add_change_to_queue(zvid(2), "maximum_logged_on_users", "7");
    page.add_change_to_queue(zvid(4), "maximum_users", "70");
    page.add_change_to_queue("ac-gone", "maximum_logged_on_users", "100");
    // With true the user is asked first, unlike the saves with false. The answer here is yes.
    QVERIFY(page.check_for_save(true));
    QCOMPARE(answers.asked.size(), 1);
    QCOMPARE(answers.asked.at(0).title, QString("Zovira Editor: Test station"));
    QCOMPARE(
        last_command(sent),
        "<cmd>editor_accounts_change</cmd><account0><zvid>" + zvid(4) +
            "</zvid><change_list><tag>maximum_users</tag></change_list><change_data><maximum_users>70"
            "</maximum_users>\n</change_data></account0><account1><zvid>" +
            zvid(2) +
            "</zvid><change_list><tag>maximum_logged_on_users</tag></change_list><change_data>"
            "<maximum_logged_on_users>7</maximum_logged_on_users>\n</change_data></account1><account2><zvid>"
            "ac-gone</zvid><change_list><tag>maximum_logged_on_users</tag></change_list><change_data>"
            "<maximum_logged_on_users>100</maximum_logged_on_users>\n</change_data></account2>");

    // Two queued renames to one name: the second is dropped, the rest of its entry still goes.
    page.add_change_to_queue(zvid(1), "name", "Same name");
    page.add_change_to_queue(zvid(2), "name", "same NAME");
    page.add_change_to_queue(zvid(2), "id_number", "X-2");
    QVERIFY(page.check_for_save(false));
    // The warning stays in the message line, above what the save sent.
    QVERIFY(messages.last().at(0).toString().startsWith(text("name_not_unique_warning") + "\n"));
    // 4 is the number of different accounts in the two saves together: 4, 2 and ac-gone from the
    // first, which has no answer yet, and 1 from the second, while account 2 is in both.
    QVERIFY(
        messages.last().at(0).toString().endsWith(text("accounts_changes_sent_message").replace("%n", "4")));
    QVERIFY(last_command(sent).contains("<name>Same name</name>"));
    QVERIFY(!last_command(sent).contains("same NAME"));
    QVERIFY(last_command(sent).contains("<id_number>X-2</id_number>"));

    // No drops the queue; a read-only page keeps it and sends nothing.
    answers.buttons << QMessageBox::No;
    page.add_change_to_queue(zvid(1), "status", "0");
    // The earlier saves are still out: a close would wait for them.
    QVERIFY(page.check_for_save(true));
    QVERIFY(page.changes().isEmpty());
    // Counted after the No, so the check at the end of the test sees whatever the read-only page
    // might send.
    const int count = sent.count();
    fixture.log_on(5, "<read_only>1</read_only>");
    // Put straight into the queue, past add_change_to_queue, to have a change waiting on a page
    // that may not save.
    page.m_save_queue->queue(zvid(1), "status", "0");
    QVERIFY(!page.check_for_save(false));
    QCOMPARE(page.changes().size(), 1);
    QCOMPARE(sent.count(), count);
}

// A refusal reaches the page in two steps: a reply with the explanation, then a notice that names
// the table without an entry. The page then asks about the refused change, and No drops it and
// shows the stored values, in the form as well as in the found table.
void test_page_accounts::asks_once_about_a_refusal_and_shows_a_dropped_account_as_stored()
{
    page_fixture fixture;
    dialog_answers answers;
    // Laid ready now, because the question comes up later out of the event loop.
    answers.buttons << QMessageBox::No;
    zv_page_accounts& page = *fixture.m_page;
    fixture.log_on(5);
    page.view_button_slot(zvid(1));
    QCOMPARE(page.m_individual_name.m_line_edit->text(), QString("Beta school"));
    page.m_individual_name.m_line_edit->setText("Taken name");
    // Called by hand because QLineEdit's setText does not give the signal for edited text that
    // typing would.
    page.ic_name_slot("Taken name");
    QVERIFY(page.check_for_save(false));
    page.data_available_slot("save_refused",
                             item("explanation", "The name is taken.") + item("notify", "accounts"));
    page.update_data({"accounts"}, {});
    // The question does not come up inside update_data, so it has to be waited for.
    QTRY_COMPARE_WITH_TIMEOUT(answers.asked.size(), 1, 20000);
    QVERIFY2(answers.asked.first().text.contains("Beta school"), qPrintable(answers.asked.first().text));
    // The station wrote "The name is taken." The page puts the label of its own field, in quotes,
    // in place of the word name, so the user sees which field is meant.
    QVERIFY(answers.asked.first().text.contains("The \"Name\" is taken."));
    // A dropped change must leave both places, the queue and the list of refused ones, or it would
    // be asked about again.
    QVERIFY(page.changes().isEmpty() && page.m_save_queue->refused().isEmpty());
    QCOMPARE(page.m_individual_name.m_line_edit->text(), QString("Beta school"));
    QCOMPARE(page.m_tab_widget->currentIndex(), 1);

    // Edited in the found table: the dropped row shows the stored account again.
    answers.buttons << QMessageBox::No;
    // The items are kept as pointers through the save and the refusal, so the checks at the end
    // also need the page to restore these cells in place, without building the rows anew.
    const int row = fixture.found_row("Beta school");
    QTableWidgetItem* name = page.m_found_table->item(row, 2);
    QTableWidgetItem* id_number = page.m_found_table->item(row, 5);
    const QString stored_id = id_number->text();
    name->setText("Taken name");
    id_number->setText("X-1");
    QVERIFY(page.check_for_save(false));
    // The explanation is about the name, but the account was sent as one entry. The No therefore
    // puts the ID number back too.
    page.data_available_slot("save_refused",
                             item("explanation", "The name is taken.") + item("notify", "accounts"));
    page.update_data({"accounts"}, {});
    QTRY_COMPARE_WITH_TIMEOUT(answers.asked.size(), 2, 20000);
    // A second wait, because the question is counted when it is asked, while the changes are
    // dropped only after its answer.
    QTRY_VERIFY_WITH_TIMEOUT(page.changes().isEmpty() && page.m_save_queue->refused().isEmpty(), 20000);
    QCOMPARE(name->text(), QString("Beta school"));
    QCOMPARE(id_number->text(), stored_id);
}

// Edits two accounts in two places, one in the form and one in the table, and drops both with one
// No. Each place has to go back to the stored name.
void test_page_accounts::shows_accounts_answered_no_as_stored()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_accounts& page = *fixture.m_page;
    fixture.log_on(5);
    page.view_button_slot(zvid(1));
    page.m_individual_name.m_line_edit->setText("Typed school");
    page.ic_name_slot("Typed school");
    QTableWidgetItem* name = page.m_found_table->item(fixture.found_row("Gamma trust"), 2);
    name->setText("Typed trust");
    // Leaving the view tab asks; No drops the edits, and the cells and the form still open show the
    // stored accounts.
    answers.buttons << QMessageBox::No;
    // The tab change itself brings up the question, for both edits at once, and then goes ahead
    // whatever the answer does to the edits.
    page.m_tab_widget->setCurrentIndex(0);
    QCOMPARE(answers.asked.size(), 1);
    QVERIFY(page.changes().isEmpty());
    QCOMPARE(name->text(), QString("Gamma trust"));
    QVERIFY(fixture.found_row("Beta school") >= 0);
    QCOMPARE(page.m_individual_name.m_line_edit->text(), QString("Beta school"));
    QCOMPARE(page.m_tab_widget->currentIndex(), 0);
}

// Walks through the view tab: what is locked for a special account and for the user's own, the
// reason that a change of credits needs, the cleaning of typed text, and stepping through the
// found rows.
void test_page_accounts::edits_in_the_view_tab()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_accounts& page = *fixture.m_page;
    QSignalSpy sent(&page, &zv_page_accounts::call_to_connection_signal);
    QSignalSpy messages(&page, &zv_page_accounts::msg_display);
    // The last argument makes account 2 the user's own, which the part on the status below depends
    // on.
    fixture.log_on(4, QString(), QString(), 2);

    // A special account opens locked, and says why.
    page.view_button_slot("any_account");
    QCOMPARE(page.m_tab_widget->currentIndex(), 1);
    // qAsConst keeps the loop from detaching, and so copying, the shared list of fields.
    for (const zv_widget& field : qAsConst(page.m_individual_widgets)) {
        QVERIFY(!field.control()->isEnabled());
        QVERIFY(field.control()->toolTip().contains(text("special_account_field_tooltip")));
    }
    // Its buttons say why too, and a save that gives the buttons back leaves them shut.
    const QString special = text("special_account_field_tooltip");
    // Tells whether the three buttons are shut and give the special account as the reason. It is
    // used twice, before and after a save, because a save shuts and opens buttons of its own.
    auto buttons_shut = [&page, &special] {
        for (QPushButton* button :
             {page.m_individual_save_button, page.m_logo_button, page.m_fav_icon_button})
            if (button->isEnabled() || !button->toolTip().contains(special))
                return false;
        return true;
    };
    QVERIFY(buttons_shut());
    // A change to another account, so a save goes out while the special account is on view.
    page.add_change_to_queue(zvid(2), "address_1", "Elsewhere");
    QVERIFY(page.check_for_save(false));
    // Plays a station that never answers. The page's save button comes back, but the buttons of
    // the view tab must stay shut for as long as the special account is shown.
    page.m_save_queue->time_out();
    QVERIFY(page.m_save_button->isEnabled());
    QVERIFY(buttons_shut());
    page.m_save_queue->drop_queued();
    // A record without counts shows none, not gaps.
    QVERIFY2(QRegularExpression("^\\d+ users, \\d+ results so far$")
                 .match(page.m_individual_number_of_users.m_text_label->text())
                 .hasMatch(),
             qPrintable(page.m_individual_number_of_users.m_text_label->text()));

    // The own account: everything but the status.
    page.view_button_slot(zvid(2));
    QCOMPARE(page.m_individual_title_label->text(), QString("alpha college"));
    QVERIFY(page.m_individual_name.m_line_edit->isEnabled());
    QVERIFY(!page.m_individual_name.m_line_edit->toolTip().contains(text("special_account_field_tooltip")));
    // The same buttons open again as soon as a normal account is on view, and the old reason is
    // gone from their tips.
    for (QPushButton* button : {page.m_individual_save_button, page.m_logo_button, page.m_fav_icon_button})
        QVERIFY(button->isEnabled() && !button->toolTip().contains(special));
    QVERIFY(!page.m_individual_status.m_combo_box->isEnabled());
    // The shut choice says why.
    QCOMPARE(page.m_individual_status.m_combo_box->toolTip(), text("own_account_status_tooltip"));
    QCOMPARE(page.m_individual_number_of_users.m_text_label->text(), QString("3 users, 12 results so far"));
    QCOMPARE(page.m_individual_expiry.m_date_edit->date(), today());

    // Credits: the reason line only prompts; without a reason the page sends nothing and says why.
    QSpinBox* credits = page.m_individual_results_credits.m_spin_box;
    QLineEdit* reason = page.m_individual_log_entry.m_line_edit;
    QCOMPARE(reason->placeholderText(), text("credits_reason_prompt"));
    // The stored credits are 100. A spin box gives its signal on setValue, so no slot has to be
    // called by hand as for the text fields.
    credits->setValue(101);
    QVERIFY(reason->text().isEmpty());
    QCOMPARE(page.changes().at(0).change_data.get_string("result_credits"), QString("101"));
    const int sends = sent.count();
    // The save is held back and the change stays in the queue, so the user can add the reason and
    // press save again.
    QVERIFY(!page.check_for_save(false));
    QCOMPARE(sent.count(), sends);
    QCOMPARE(messages.last().at(0).toString(), text("credits_reason_needed_warning"));
    QCOMPARE(page.changes().at(0).change_data.get_string("result_credits"), QString("101"));
    // A reason typed after the value goes with it, as does a value changed after the reason.
    reason->setText("Bought more");
    // The amount in the log entry has to be the last one, 102, and not the 101 that was there when
    // the change was first queued.
    credits->setValue(102);
    QVERIFY(page.check_for_save(false));
    QVERIFY(last_command(sent).contains("<result_credits>102</result_credits>"));
    QVERIFY2(last_command(sent).contains("<result_credits_log_entry>Bought more - Adjusted to: 102"
                                         "</result_credits_log_entry>"),
             qPrintable(last_command(sent)));
    // Takes the account out of the queue entirely, so the next checks start from an empty one.
    page.m_save_queue->drop_record(zvid(2));
    QVERIFY(page.changes().isEmpty());
    // A value set back to the stored one withdraws the key.
    page.m_individual_max_users.m_spin_box->setValue(51);
    QVERIFY(page.changes().at(0).change_list.contains("<tag>maximum_users</tag>"));
    page.m_individual_max_users.m_spin_box->setValue(50);
    QVERIFY(page.changes().isEmpty());
    // Typed text is simplified, the name capitalised as typed; markup is not kept.
    page.ic_name_slot("new  alpha ");
    page.ic_address_1_slot("  1   High  Street ");
    QCOMPARE(page.changes().at(0).change_data.get_string("name"), QString("New alpha"));
    QCOMPARE(page.changes().at(0).change_data.get_string("address_1"), QString("1 High Street"));
    // The markup is refused for this field alone; the name and the address queued before it stay.
    page.ic_email_filter_slot("<script>");
    QVERIFY(!page.changes().at(0).change_list.contains("email_filter"));

    // Stepping wraps and keeps the reason; an empty payment method shows the item of 0.
    answers.buttons << QMessageBox::No;
    // Stepping goes by the rows of the found table. The sort makes first and last row certain, and
    // column 0 holds the zvid of each.
    page.m_found_table->sortItems(2);
    const int last = page.m_found_table->rowCount() - 1;
    // The name and address still queued for account 2 bring up a question here, which the No laid
    // ready drops.
    page.display_individual_account(page.m_found_table->item(last, 0)->text());
    QVERIFY(page.changes().isEmpty());
    // From the last row the step forward goes to row 0. Stepping keeps the reason so that it can
    // serve for several accounts, while opening an account by its button, as below, clears it.
    page.display_next_record(true);
    QCOMPARE(page.m_account_list.at(page.m_individual_index).zvid, page.m_found_table->item(0, 0)->text());
    QCOMPARE(page.m_individual_log_entry.m_line_edit->text(), QString("Bought more"));
    page.view_button_slot(zvid(3));
    QCOMPARE(page.m_individual_payment_method.m_combo_box->currentData().toString(), QString("0"));
    QVERIFY(page.m_individual_log_entry.m_line_edit->text().isEmpty());

    // An account the list does not hold shows nothing and queues nothing.
    page.view_button_slot("ac-unknown");
    // No account is shown, and the edit slot below must look at this index before it queues
    // anything.
    QCOMPARE(page.m_individual_index, -1);
    QVERIFY(page.m_tab_widget->isTabEnabled(1));
    page.ic_name_slot("Ignored");
    QVERIFY(page.changes().isEmpty());
    // The flag has to be down again on this path as well, where the view ends early because no
    // account was found.
    QVERIFY(!page.m_filling);
}

// The history is asked for per account and the reply may come late, so the page takes a reply only
// if its zvid is that of the account on view.
void test_page_accounts::shows_only_its_own_history()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_accounts& page = *fixture.m_page;
    QSignalSpy sent(&page, &zv_page_accounts::call_to_connection_signal);
    QSignalSpy messages(&page, &zv_page_accounts::msg_display);
    fixture.log_on(5);
    page.show_change_history_slot();
    QCOMPARE(messages.last().at(0).toString(), text("no_selected_account_warning"));
    page.view_button_slot(zvid(1));
    page.show_change_history_slot();
    QCOMPARE(last_command(sent),
             "<cmd>send_change_history</cmd><type>accounts</type><zvid>" + zvid(1) + "</zvid>");
    // Twice the 20 seconds that a change command gets.
    QCOMPARE(sent.last().at(1).toInt(), 40000);
    QTableWidget* history = page.m_change_history.m_history_table;
    // One row with a waiting message stands in the table until the reply comes.
    QCOMPARE(history->rowCount(), 1);
    QCOMPARE(history->item(0, 0)->text().contains(text("individual_change_waiting_message")), true);

    const QString entry =
        "<change><in_id>u-9</in_id><in_first_name>Ann</in_first_name><in_last_name>Lee"
        "</in_last_name><in_username>ann</in_username><change_date>20300101120000</change_date>"
        "<tag>name</tag><tag>expiry</tag></change>";
    // A reply for account 2 while account 1 is shown: the waiting row must stay as it is.
    page.data_available_slot("change_history_data", item("zvid", zvid(2)) + entry);
    QCOMPARE(history->item(0, 0)->text().contains(text("individual_change_waiting_message")), true);
    page.data_available_slot("change_history_data", item("zvid", zvid(1)) + entry);
    QCOMPARE(history->rowCount(), 1);
    // The row shows the full name with the username in brackets and keeps the user's id in the
    // tooltip. The tags become the labels of their fields, joined by commas.
    QCOMPARE(history->item(0, 0)->text(), QString("Ann Lee (ann)"));
    QCOMPARE(history->item(0, 0)->toolTip(), QString("u-9"));
    QCOMPARE(history->item(0, 2)->text(), QString("Name, Expiry"));
    // Leaving the tab empties and hides the table, so the next account does not open with this
    // one's history.
    page.accounts_tab_changed(0);
    QCOMPARE(history->rowCount(), 0);
    QVERIFY(history->isHidden());
}

// A logo may be 200 wide and 90 high. A PNG or JPEG within that is stored byte for byte, so the
// JPEG at exactly 200x90 is kept. Others are scaled with their proportions and written as PNG:
// 400x100 is halved to 200x50, and 100x300 is limited by its height, 90 / 300 = 0.3, which gives
// 30x90.
void test_page_accounts::stores_a_logo_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("unchanged");
    QTest::newRow("150x60 PNG kept") << image_bytes(150, 60, "PNG") << "png" << 150 << 60 << true;
    QTest::newRow("200x90 JPEG kept") << image_bytes(200, 90, "JPG") << "jpg" << 200 << 90 << true;
    QTest::newRow("400x100 scaled") << image_bytes(400, 100, "PNG") << "png" << 200 << 50 << false;
    QTest::newRow("100x300 scaled") << image_bytes(100, 300, "JPG") << "png" << 30 << 90 << false;
    QTest::newRow("300x300 scaled") << image_bytes(300, 300, "PNG") << "png" << 90 << 90 << false;
    // Small enough, but of another format, so it is converted without a change of size.
    QTest::newRow("small BMP made PNG") << image_bytes(20, 10, "BMP") << "png" << 20 << 10 << false;
}

void test_page_accounts::stores_a_logo()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, suffix);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, unchanged);
    QString problem;
    const QString logo = zv_page_accounts::logo_text(bytes, &problem);
    QVERIFY(problem.isEmpty());
    // Compared as whole text with the attributes in this order, since the logo goes to the station
    // in this form and other forms are refused there.
    const QString head = "<lhtml><img src=\"zv_account_logo." + suffix + "\" width=\"" +
                         QString::number(width) + "\" height=\"" + QString::number(height) +
                         "\" border=\"0\"></lhtml><flogo_data>";
    // The message shows only the first 120 characters, as the picture data behind them can be very
    // long.
    QVERIFY2(logo.startsWith(head), qPrintable(logo.left(120)));
    QVERIFY(logo.endsWith("</flogo_data>"));
    const QByteArray stored = QByteArray::fromBase64(zv_string(logo).get_bytes("flogo_data"));
    if (unchanged)
        QCOMPARE(stored, bytes);
    QImage image;
    // For a converted logo the format is given, so a file that is no PNG fails to load even if its
    // suffix says png. For a kept one Qt finds the format itself.
    QVERIFY(image.loadFromData(stored, unchanged ? nullptr : "PNG"));
    QCOMPARE(image.size(), QSize(width, height));
}

// The logo and icon buttons work as switches: without a picture they open a file dialog, with one
// they take it away. A refused file leaves both the queue and the shown picture as they were.
void test_page_accounts::stores_an_icon()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_accounts& page = *fixture.m_page;
    QSignalSpy messages(&page, &zv_page_accounts::msg_display);
    fixture.log_on(5);
    page.view_button_slot(zvid(1));

    // A file a pretend picture name cannot make a logo; it is refused with a message.
    answers.paths << write_file(fixture.m_home.path() + "/fake.png", "not a picture at all");
    page.change_logo();
    QCOMPARE(messages.last().at(0).toString(), text("logo_not_a_picture_warning"));
    QVERIFY(page.changes().isEmpty());

    // The suffix is in capitals to show that its case does not matter. The stored name is fixed,
    // so the user's file name does not go along.
    answers.paths << write_file(fixture.m_home.path() + "/Logo.PNG", image_bytes(150, 60, "PNG"));
    page.change_logo();
    QCOMPARE(answers.asked.last().folder, zv_string().find_folder(folder_desktop));
    QVERIFY(page.changes().at(0).change_data.get_string("logo_data").contains("zv_account_logo.png"));
    QVERIFY(!page.m_logo_label->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(page.m_logo_button->text(), text("individual_logo_button.label_unload"));
    // Unloading queues an empty logo without a dialog.
    const int asked = answers.asked.size();
    page.change_logo();
    QCOMPARE(answers.asked.size(), asked);
    // Taking the logo away is a change of its own: the tag stays in the list with an empty value,
    // which tells the station to clear it.
    QVERIFY(page.changes().at(0).change_list.contains("<tag>logo_data</tag>"));
    QVERIFY(page.changes().at(0).change_data.get_string("logo_data").isEmpty());
    QCOMPARE(page.m_logo_button->text(), text("individual_logo_button.label_load"));

    answers.paths << write_file(fixture.m_home.path() + "/site.v2.ico", "ICO");
    page.change_fav_icon();
    QVERIFY(answers.asked.last().filter.endsWith(" (*.ico)"));
    QCOMPARE(page.m_fav_icon_label->text(), QString("site.ico"));
    QCOMPARE(page.changes().at(0).change_data.get_string("fav_icon_name"), QString("site.ico"));
    // The three bytes written to the file come out as four characters of base64, which lets binary
    // content travel inside the text of the command.
    QCOMPARE(page.changes().at(0).change_data.get_string("fav_icon_data"), QString("SUNP"));
    page.change_fav_icon();
    QVERIFY(page.m_fav_icon_label->text().isEmpty());
    QVERIFY(page.changes().at(0).change_data.get_string("fav_icon_data").isEmpty());

    // One byte over the limit of 64 KiB, that is 65537 bytes. The name is fine, so the size alone
    // decides.
    answers.paths << write_file(fixture.m_home.path() + "/big.ico", QByteArray(64 * 1024 + 1, 'x'));
    page.change_fav_icon();
    QCOMPARE(messages.last().at(0).toString(), text("icon_too_large_warning"));
    QVERIFY(page.m_fav_icon_label->text().isEmpty());
}

// The global edit asks up to three things in turn: whether to go on with the number of accounts
// counted, for credits the reason, and whether to save. The lists of answers have to be filled in
// that order.
void test_page_accounts::edits_many_accounts_and_exports()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_accounts& page = *fixture.m_page;
    QSignalSpy messages(&page, &zv_page_accounts::msg_display);
    QSignalSpy sent(&page, &zv_page_accounts::call_to_connection_signal);
    fixture.log_on(5);
    // Twice, from level 0 to 2, where the global edit is shown.
    page.find_hide_show_plus_slot(true);
    page.find_hide_show_plus_slot(true);
    QComboBox* what = page.m_global_edit_what.m_combo_box;
    QComboBox* range = page.m_global_edit_range.m_combo_box;
    auto choose = [](QComboBox* combo, const QString& data) {
        combo->setCurrentIndex(combo->findData(data));
    };

    choose(range, "selected");
    choose(what, "set_max_logged_on_users");
    QVERIFY(!page.m_global_edit_numbers.m_spin_box->isHidden());
    QVERIFY(page.m_global_edit_status.m_combo_box->isHidden());
    // No row is ticked, so the page says so and asks nothing.
    page.global_edit_button_slot(true);
    QCOMPARE(messages.last().at(0).toString(),
             text("global_edit_number_of_selected_accounts_affected_warning"));

    // Every account already has 10: five looked at (the special row is locked), none changed.
    choose(range, "all");
    page.m_global_edit_numbers.m_spin_box->setValue(10);
    page.global_edit_button_slot(true);
    QCOMPARE(answers.asked.last().text, "4 " + text("global_edit_number_of_accounts_affected_warning"));
    QCOMPARE(messages.last().at(0).toString(), text("global_edit_accounts_none_affected_warning"));

    // Credits ask for their reason, which goes with each; none given, nothing is queued.
    choose(what, "set_result_credits");
    page.m_global_edit_numbers.m_spin_box->setValue(250);
    // The Yes is for the number of accounts. The question for the reason that follows finds no
    // text laid ready and counts as cancelled.
    answers.buttons << QMessageBox::Yes;
    page.global_edit_button_slot(true);
    QCOMPARE(answers.asked.last().kind, modal_text);
    QVERIFY(page.changes().isEmpty());
    answers.buttons << QMessageBox::Yes;
    // Blanks alone are no reason.
    answers.texts << "  ";
    page.global_edit_button_slot(true);
    QCOMPARE(messages.last().at(0).toString(), text("credits_reason_needed_warning"));
    QVERIFY(page.changes().isEmpty());
    // Yes to the number of accounts, No to the save. The No here only declines to send: the four
    // changes stay in the queue, where the next lines read them.
    answers.buttons << QMessageBox::Yes << QMessageBox::No;
    answers.texts << "Yearly top-up";
    page.global_edit_button_slot(true);
    QCOMPARE(answers.asked.last().text, "4 " + text("global_edit_accounts_save_warning"));
    QCOMPARE(page.changes().size(), 4);
    QCOMPARE(page.changes().at(0).change_list,
             QString("<tag>result_credits</tag><tag>result_credits_log_entry</tag>"));
    // The amount is added to the reason in the same form as in the view tab.
    QCOMPARE(page.changes().at(0).change_data.get_string("result_credits_log_entry"),
             QString("Yearly top-up - Adjusted to: 250"));
    page.m_save_queue->drop_queued();

    // The expiry counts only the accounts whose date differs.
    choose(what, "set_expiry");
    QVERIFY(!page.m_global_edit_expiry.m_date_edit->isHidden());
    // Account 2 already expires today, so of the four accounts three are changed and account 2 is
    // missing from the command.
    page.m_global_edit_expiry.m_date_edit->setDate(today());
    page.global_edit_button_slot(true);
    QCOMPARE(answers.asked.last().text, "3 " + text("global_edit_accounts_save_warning"));
    QVERIFY(last_command(sent).contains("<expiry>" + day(0) + "</expiry>"));
    QVERIFY(!last_command(sent).contains("<zvid>" + zvid(2) + "</zvid>"));

    // Export: header, blank line, one line per row as the table shows it (names in natural order, case
    // aside); the special row, which
    // an import could only make a new account of, is left out.
    choose(what, "export_list_as_text");
    const QString path = fixture.m_home.path() + "/accounts.txt";
    answers.paths << path;
    // The export follows the order of the rows on screen, so the sort fixes the order of the lines
    // expected below.
    page.m_found_table->sortItems(2);
    page.global_edit_button_slot(true);
    // The dialog is offered the desktop folder together with the default file name from the
    // specification.
    QCOMPARE(answers.asked.last().folder, zv_string().find_folder(folder_desktop) + "accounts.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Gives bytes and not a QString, so that the expected text can be put together as a QByteArray
    // and compared with what readAll returns.
    const auto date = [](int offset) { return today().addDays(offset).toString("yyyy-MM-dd").toUtf8(); };
    QCOMPARE(file.readAll(), "Name\tUsers\tResults\tID Number\tExpiry\n\n"
                             "alpha college\t3\t12\tORG-2\t" +
                                 date(0) +
                                 "\n"
                                 "Beta school\t3\t12\tORG-1\t" +
                                 date(-1) +
                                 "\n"
                                 "Delta institute\t3\t12\tORG-4\t" +
                                 date(40) +
                                 "\n"
                                 "Gamma trust\t3\t12\tORG-3\t" +
                                 date(39) + "\n");
}

// Feeds changes from elsewhere into the page and checks each place that shows them: the list, the
// found table and the view tab. Such changes are not the user's own, so they must neither enter
// the queue nor bring up a message.
void test_page_accounts::follows_the_change_feed()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_accounts& page = *fixture.m_page;
    QSignalSpy messages(&page, &zv_page_accounts::msg_display);
    fixture.log_on(5);
    page.view_button_slot(zvid(4));
    // Set by hand to the state after a save, to see that the change feed opens the button again.
    page.m_save_button->setDisabled(true);

    // The two lists run side by side: the first table name goes with the first entry, and so on.
    // The second entry names "users", so it must be passed over although its zvid is that of an
    // account. In the third the empty tag ends the reading, so the status is taken and the name
    // after it is not.
    page.update_data(
        {"accounts", "users", "accounts", "accounts"},
        {feed_entry(zvid(4), {"name", "expiry", "number_of_users", "logo_data"},
                    item("name", "Delta academy") + item("expiry", day(5)) + item("number_of_users", "9") +
                        item("logo_data", "")),
         feed_entry(zvid(1), {"name"}, item("name", "Wrong table")),
         feed_entry(zvid(1), {"status", "", "name"}, item("status", "0") + item("name", "Not read")),
         feed_entry("ac-new", {"create", "name"},
                    account(9, "New trust", day(100)).replace(zvid(9), "ac-new"))});
    QTableWidget* table = page.m_found_table;
    const int row = fixture.found_row("Delta academy");
    QVERIFY(row >= 0);
    QCOMPARE(table->item(row, 6)->text(), today().addDays(5).toString("yyyy-MM-dd"));
    QCOMPARE(table->item(row, 6)->background().color(), QColor(Qt::yellow));
    QCOMPARE(table->item(row, 3)->text(), QString("9"));
    QCOMPARE(page.m_individual_title_label->text(), QString("Delta academy"));
    // Only the number of users came with the feed; the 12 results are the stored ones.
    QCOMPARE(page.m_individual_number_of_users.m_text_label->text(), QString("9 users, 12 results so far"));
    QCOMPARE(page.m_individual_expiry.m_date_edit->date(), today().addDays(5));
    QVERIFY(fixture.found_row("Beta school") >= 0);
    // The part of the third entry before the empty tag has been taken, while the check above shows
    // that the name after it was not.
    QCOMPARE(page.m_account_list.at(1).status, 0);
    QCOMPARE(page.m_account_list.last().name, QString("New trust"));
    // A new account goes into the list at once but appears in the table only after a search, so
    // rows do not turn up under the user's hands.
    QCOMPARE(fixture.found_row("New trust"), -1);
    QVERIFY(page.m_save_button->isEnabled());
    QVERIFY(page.changes().isEmpty());
    QVERIFY(messages.isEmpty());

    // A create of a known account replaces its entry; a deleted one is found no more.
    const int size = page.m_account_list.size();
    // The size must stay the same after both: the create finds the zvid already there and replaces
    // the entry, and the deletion leaves an entry in its place that no search lists.
    page.update_data(
        {"accounts", "accounts"},
        {feed_entry("ac-new", {"create"}, account(9, "Newer trust", day(100)).replace(zvid(9), "ac-new")),
         feed_entry(zvid(1), {"delete_record"}, QString())});
    QCOMPARE(page.m_account_list.size(), size);
    QCOMPARE(page.m_account_list.last().name, QString("Newer trust"));
    page.find_accounts_slot();
    QCOMPARE(fixture.found_row("Beta school"), -1);
    QVERIFY(fixture.found_row("Newer trust") >= 0);
}

// A run checks the whole table first and sends nothing if one cell is wrong. After sending, the
// tab is shut until either the feedback or a refusal comes, and rows that were not made are kept.
void test_page_accounts::creates_accounts_after_checking_rows()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_accounts& page = *fixture.m_page;
    QSignalSpy messages(&page, &zv_page_accounts::msg_display);
    QSignalSpy sent(&page, &zv_page_accounts::call_to_connection_signal);
    fixture.log_on(5, QString(), item("new_accounts_period", "30"));
    QTableWidget* table = page.m_create_table;
    // Fills a row from column 2 on: name, users, results, ID number. setItem deletes the item it
    // replaces, so no pointer to a cell may be kept across a call.
    auto put = [&](int row, const QStringList& cells) {
        if (table->rowCount() <= row)
            table->setRowCount(row + 1);
        for (int i = 0; i < cells.size(); ++i)
            table->setItem(row, 2 + i, new QTableWidgetItem(cells.at(i)));
    };
    auto tip = [&](int row, int column) { return table->item(row, column)->toolTip(); };

    // Each row has its own fault: results that are no number, a name too short together with a
    // negative quota, a name that exists in other case, and a name that an earlier row of the
    // table has already.
    put(0, {"acme", "12", "abc", " A-1 "});
    put(1, {"x", "-3", "5", ""});
    put(2, {"BETA school", "1", "1", ""});
    put(3, {"Acme", "1", "1", ""});
    page.create_cell_clicked(4, 2); // a row of a click's 0s only is empty
    page.create_accounts_slot();
    QVERIFY(sent.isEmpty());
    QCOMPARE(messages.last().at(0).toString(), text("create_problems_warning"));
    QCOMPARE(tip(0, 4), text("create_number_of_results_warning"));
    QCOMPARE(tip(1, 2), text("name_too_short_warning"));
    QCOMPARE(tip(1, 3), text("create_number_of_users_warning"));
    QCOMPARE(tip(2, 2), text("create_name_not_unique_warning"));
    // The first of the two rows called Acme is not marked for its name, only the later one.
    QCOMPARE(tip(3, 2), text("create_name_not_unique_in_list_warning"));
    // The check writes the cleaned name back into the cell, so the user sees what would be sent.
    QCOMPARE(table->item(0, 2)->text(), QString("Acme"));
    QCOMPARE(table->item(1, 2)->background().color(), QColor("#ff8888"));

    // Leaves the first row alone, which is then filled again with a valid number of results.
    table->setRowCount(1);
    put(0, {"acme", "12", "50", " A-1 "});
    page.create_accounts_slot();
    QCOMPARE(last_command(sent),
             "<cmd>editor_new_accounts</cmd><account>\t<name>Acme</name>\n\t<id_number>A-1"
             "</id_number>\n\t<expiry>" +
                 day(30) +
                 "</expiry>\n\t<maximum_users>12</maximum_users>\n\t<maximum_logged_on_users>10"
                 "</maximum_logged_on_users>\n\t<result_credits>50</result_credits>\n\t"
                 "<number_of_users>0</number_of_users>\n\t<number_of_results>0"
                 "</number_of_results>\n\t<status>1</status>\n</account>");
    // 20 s and 25 ms for each of the table's two rows.
    QCOMPARE(sent.last().at(1).toInt(), 20000 + 2 * 25);
    QVERIFY(!page.m_create_button->isEnabled());
    QVERIFY(!table->isEnabled());

    page.data_available_slot("new_accounts_feedback", item("account_counter", "1"));
    // One account is said in the singular.
    QCOMPARE(messages.last().at(0).toString(), "1 " + text("create_all_accounts_created_message_one"));
    QCOMPARE(text("create_all_accounts_created_message_one"),
             QString("account was created. It appears in the list after the next search."));
    // Everything sent was made, so the table goes back to one empty row without items.
    QCOMPARE(table->rowCount(), 1);
    QVERIFY(!table->item(0, 2));
    QVERIFY(page.m_create_button->isEnabled());

    // The station makes fewer than were sent: the rows it did not make stay for another go.
    table->setRowCount(2);
    put(0, {"Gamma", "1", "1", "G-1"});
    put(1, {"Delta", "1", "1", "D-1"});
    page.create_accounts_slot();
    QVERIFY(last_command(sent).contains("<name>Delta</name>"));
    // Two were sent and one was made. The count is read from the top: the row of Gamma goes and
    // Delta moves up into row 0.
    page.data_available_slot("new_accounts_feedback", item("account_counter", "1"));
    QCOMPARE(messages.last().at(0).toString(), "1 " + text("create_all_accounts_created_message_one") +
                                                   " 1 " + text("create_accounts_left_message"));
    QCOMPARE(table->item(0, 2)->text(), QString("Delta"));
    QVERIFY(page.m_create_button->isEnabled());
    // Clears the row left over, so the next part starts with a table of its own.
    table->clearContents();
    table->setRowCount(1);

    // A station's refusal of a write (a table named without an entry) gives the create tab back.
    table->setItem(0, 2, new QTableWidgetItem("Refused trust"));
    table->setItem(0, 3, new QTableWidgetItem("1"));
    table->setItem(0, 4, new QTableWidgetItem("1"));
    page.create_accounts_slot();
    QVERIFY(!page.m_create_button->isEnabled());
    page.update_data({"accounts"}, {});
    QVERIFY(page.m_create_button->isEnabled());
    QVERIFY(table->isEnabled());
    table->clearContents();

    // An empty table sends nothing; growth stops at 1000 typed rows.
    page.create_accounts_slot();
    QCOMPARE(messages.last().at(0).toString(), text("create_no_accounts_warning"));
    // One row below the limit. The click on the last row, 998, adds one more and puts 0 into the
    // empty number cells of the clicked row.
    table->setRowCount(999);
    page.create_cell_clicked(998, 2);
    QCOMPARE(table->rowCount(), 1000);
    QCOMPARE(table->item(998, 3)->text(), QString("0"));
    // Moving into the last row would normally add another, but at 1000 the table stays as it is,
    // and the row is not filled with 0s either.
    page.create_table_cell_move(999, 2, 998, 2);
    QCOMPARE(table->rowCount(), 1000);
    QVERIFY(!table->item(999, 3));
}

// Checks real pixels, because an item can have the right background colour and still be painted
// otherwise. The pictures are also saved to the build folder, to be looked at by eye.
void test_page_accounts::shows_its_tabs_on_screen()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_accounts& page = *fixture.m_page;
    // The special account as the station stores it: no expiry at all.
    fixture.m_accounts->amend_record(item("zvid", "any_account") + item("name", "Every account") +
                                     item("special", "1") + item("status", "1"));
    fixture.log_on(5);
    page.show();
    // Waits until the window is really on screen, as sizes and styles are settled only then.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QString folder = QStringLiteral(ZV_BINARY_DIR "/tests/accounts_grabs/");
    QDir().mkpath(folder);
    QVERIFY(page.grab().save(folder + "find.png"));
    // The expired row's expiry cell shows its colour on screen; the special account's shows neither
    // "0" nor that colour.
    QTableWidget* found = page.m_found_table;
    // Taken from the viewport and not from the whole table, because visualItemRect gives its
    // positions relative to the viewport.
    const QImage shot = found->viewport()->grab().toImage();
    // Reads a point 3 pixels inside the left edge at half height, near the edge of the cell so as
    // to get its background.
    const auto left_colour = [&shot](const QRect& cell) {
        return QColor(shot.pixel(cell.left() + 3, cell.center().y()));
    };
    const int row = fixture.found_row("Beta school");
    QCOMPARE(left_colour(found->visualItemRect(found->item(row, 6))), QColor("#ff8888"));
    QTableWidgetItem* special = found->item(fixture.found_row("Every account"), 6);
    QCOMPARE(special->text(), QString());
    QCOMPARE(special->toolTip(), QString());
    QVERIFY(left_colour(found->visualItemRect(special)) != QColor("#ff8888"));
    page.individual_show_button_slot(true);
    page.view_button_slot(zvid(4));
    QVERIFY(page.grab().save(folder + "view.png"));

    // An imported row without users or results: after a run the results cell shows 0 and is taken
    // as 0, so only the empty users cell is marked.
    page.m_tab_widget->setCurrentIndex(2);
    QTableWidget* create = page.m_create_table;
    // The path goes in before the import, which asks for a file as soon as it is called.
    answers.paths << QStringLiteral(ZV_SOURCE_DIR "/tests/accounts/import_cases/single_field/input");
    page.create_import_slot();
    page.create_accounts_slot();
    QVERIFY(page.grab().save(folder + "create.png"));
    const QImage created = create->viewport()->grab().toImage();
    const auto create_colour = [&](int column) {
        // The place is worked out at the time of the call, so it must fit the picture taken just
        // before: the table may not be scrolled or resized in between.
        const QRect cell = create->visualItemRect(create->item(0, column));
        return QColor(created.pixel(cell.left() + 3, cell.center().y()));
    };
    QCOMPARE(create->item(0, 4)->text(), QString("0"));
    QVERIFY(create_colour(4) != QColor("#ff8888"));
    QCOMPARE(create_colour(3), QColor("#ff8888"));
}

// Each found row: zvid, the texts of the shown columns and the zvid its view button carries.
QStringList shown_rows(const QTableWidget* table)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        // Column 7 is left out because it has no text; its button is added from the cell widget
        // below.
        for (int column = 0; column < 7; ++column)
            cells << zv_page_common::cell_text(table, row, column);
        // The button is no item of the table, so a sort has to see to it separately. Its id beside
        // the row's zvid shows whether it went along, and "-" marks a row without a button.
        const auto* button = qobject_cast<const zv_view_button*>(table->cellWidget(row, 7));
        rows << cells.join('|') + "|" + (button ? button->m_id : QString("-"));
    }
    return rows;
}

// Select All and Delete as a user presses them, through the main window's Edit menu that holds them: a
// quota goes back to the 0 that a new row shows.
void test_page_accounts::empties_the_chosen_create_cells_in_the_main_window()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_accounts& page = *fixture.m_page;
    fixture.log_on(5);
    // The tab with the table is brought to the front first, since the menu's actions are pressed
    // as a user would, on what is in view.
    page.m_tab_widget->setCurrentWidget(page.m_create_table->parentWidget());
    // Each row is read as its four cells: an empty name, 0 users, 0 results and an empty ID
    // number, which gives "|0|0|".
    QCOMPARE(zv_emptied_create_cells(&page, page.m_create_table, 2, {2, 3, 4, 5}),
             (QStringList{"|0|0|", "|0|0|"}));
}

// Header clicks with a slice of two rows: the table locked until the rows are in, then in the order of
// the table's own sortItems in the same steps, view buttons with their rows; a rename from the feed
// meanwhile is sorted in.
void test_page_accounts::sorts_by_a_header_click_in_slices_as_the_table_does()
{
    page_fixture fixture;
    page_fixture reference;
    dialog_answers answers;
    zv_page_accounts& page = *fixture.m_page;
    fixture.log_on(5);
    reference.log_on(5);
    // Shown because the clicks are real mouse events on the header, which needs its sections laid
    // out.
    page.show();
    QTableWidget* table = page.m_found_table;
    QTableWidget* own = reference.m_page->m_found_table;
    // With slices of two rows and more than four rows a run needs at least three slices, so it
    // cannot be over when the click returns, and the state in between can be checked.
    page.m_header_sort->m_run->m_slice_rows = 2;
    QVERIFY(table->rowCount() > 4);
    QCOMPARE(shown_rows(table), shown_rows(own));
    QHeaderView* header = table->horizontalHeader();
    const auto click = [&](int column) {
        // The section's position is asked for anew at each click and includes any scrolling of the
        // header.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    // The names are sorted up already: their first click sorts them down.
    for (int column : {2, 3, 6}) {
        for (int round = 0; round < 2; ++round) {
            // Worked out before the click, as the click moves the indicator: a second click on a
            // column sorted up turns it down, and any other click starts with up.
            const Qt::SortOrder order =
                header->sortIndicatorSection() == column && header->sortIndicatorOrder() == Qt::AscendingOrder
                    ? Qt::DescendingOrder
                    : Qt::AscendingOrder;
            const QStringList before = shown_rows(table);
            click(column);
            QVERIFY(page.m_header_sort->running());
            QVERIFY(!table->isEnabled());
            // Nothing may move while the run goes on, so the user never sees a table sorted
            // halfway.
            QCOMPARE(shown_rows(table), before);
            QTRY_VERIFY_WITH_TIMEOUT(!page.m_header_sort->running(), 20000);
            QVERIFY(table->isEnabled());
            own->sortItems(column, order);
            QCOMPARE(shown_rows(table), shown_rows(own));
            // The first part of a row's text is its zvid and the last the id of its button, so
            // this catches a button left behind by its row.
            for (const QString& row : shown_rows(table))
                QCOMPARE(row.section('|', -1), row.section('|', 0, 0));
            QCOMPARE(header->sortIndicatorSection(), column);
            QCOMPARE(header->sortIndicatorOrder(), order);
        }
    }
    click(2);
    // The feed's rename must arrive while the run is on, so this makes sure that it has not
    // already ended.
    QVERIFY(page.m_header_sort->running());
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    const QString renamed = feed_entry(zvid(1), {"name"}, item("name", "Zeta last"));
    page.update_data({"accounts"}, {renamed});
    QTRY_VERIFY_WITH_TIMEOUT(!page.m_header_sort->running(), 20000);
    QVERIFY(fixture.found_row("Zeta last") >= 0);
    // The second page gets the same rename before it is sorted, so both tables are compared with
    // the same names in them.
    reference.m_page->update_data({"accounts"}, {renamed});
    own->sortItems(2, Qt::AscendingOrder);
    QCOMPARE(shown_rows(table), shown_rows(own));
}

QTEST_MAIN(test_page_accounts)
#include "test_page_accounts.moc"
