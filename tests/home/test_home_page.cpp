// The home page's frame, main screen and settings: logo view and help links, log-on and version
// lines, connecting progress, navigation, panels by settings and user type, relative dates, the
// force-button rule, clearing, and the rows and activity bars that survive a rebuild of the screen.
#include "home_fixture.h"
#include "zv_label.h"
#include "zv_push_button.h"
#include "zv_splitter.h"
#include "zv_splitter_handle.h"
#include "zv_tool_button.h"

#include <QFile>
#include <QGridLayout>
#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

using namespace home_fixture;

namespace {

// Builds a help_link_buttons list of count entries, named and linked by their index. The entry at
// empty_at becomes a button element with neither name nor link; the default of -1 matches no
// index, so every entry is filled.
QString help_links(int count, int empty_at = -1)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += i == empty_at
                    ? QStringLiteral("<button></button>")
                    : element(QStringLiteral("button"),
                              element(QStringLiteral("name"), QStringLiteral("Link %1").arg(i)) +
                                  element(QStringLiteral("link"), QStringLiteral("https://h/%1").arg(i)));
    return element(QStringLiteral("help_link_buttons"), text);
}

// Collects the tool buttons below view whose m_number equals number. The search goes through all
// levels of children, so the layout or frame a button sits in does not matter. The tests use 1 for
// help links and 0 for page buttons, the same numbers that change_view() takes as its second
// argument.
QList<zv_tool_button*> buttons_of_type(QWidget* view, int number)
{
    QList<zv_tool_button*> found;
    for (zv_tool_button* button : view->findChildren<zv_tool_button*>()) {
        if (button->m_number == number)
            found << button;
    }
    return found;
}

// Returns the ids in the order findChildren() yields the buttons, so comparing the result with a
// list checks the order of the page buttons as well as which ones exist.
QStringList page_buttons(QWidget* view)
{
    QStringList ids;
    for (zv_tool_button* button : buttons_of_type(view, 0))
        ids << button->m_id;
    return ids;
}

} // namespace

// Qt Test calls the private slots in the order they are declared, and runs a slot with a matching
// _data function once for each row that function adds. Each test makes its own page, so no state
// passes from one test to the next except the working directory set in initTestCase().
class test_home_page : public QObject
{
    Q_OBJECT

private slots:
    // The page reads its pictures from "../Resources/resources/", as from the program's folder.
    void initTestCase() { QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + QStringLiteral("/bin")); }
    void page_texts_are_in_the_specification();
    void logo_view_lays_out_help_links_data();
    void logo_view_lays_out_help_links();
    void log_on_line_data();
    void log_on_line();
    void connecting_progress_is_built_once();
    void clear_keeps_the_logo_view_it_shows();
    void tool_buttons_show_their_borders();
    void navigation_follows_the_views_data();
    void navigation_follows_the_views();
    void change_view_opens_links_or_pages();
    void settings_enable_panels_data();
    void settings_enable_panels();
    void settings_apply_once_per_log_on();
    void relative_dates_data();
    void relative_dates();
    void force_buttons_follow_the_rule_data();
    void force_buttons_follow_the_rule();
    void force_buttons_are_where_the_help_says();
    void clear_forgets_the_station();
    void rebuild_keeps_rows_and_bars();
    void pulse_runs_up_and_stops();
};

void test_home_page::page_texts_are_in_the_specification()
{
    // Every text the page reads, in the joined specification that the program installs.
    zv_string joined;
    QVERIFY(joined.load_file(QStringLiteral(ZV_BINARY_DIR) + QStringLiteral("/Resources/specification.txt")));
    // The page's own texts lie inside the me_spec element, so the keys are looked up there;
    // application_title at the end is read from the joined text instead.
    const zv_string spec(joined.get_string(QStringLiteral("me_spec")));
    // The adjacent literals join into one string, so each piece but the last must end in a single
    // space. A missing space would fuse two keys into one unknown name, and a doubled one would
    // yield an empty key.
    const QStringList keys =
        QStringLiteral(
            "exam_status_list logged_on_list platform_list agent_list help_link_buttons help_button "
            "editor_version "
            "server_version normal_status connection logged_on_as local_log_on content_button users_button "
            "usergroups_button accounts_button analysis_button database_button logs_button live_heading "
            "paused_heading user_list_heading user_list_heading_guests status_heading system_heading "
            "user_headings_list server_headings_list system_result_label user_info_label status_info_label "
            "complete "
            "progress_bar_style_sheet started last_contact percent_correct today yesterday minutes "
            "pause_button "
            "finish_button force_needs_type force_not_own_exam force_not_read_only force_pause_warning "
            "force_finish_warning wrong_service_warning "
            "user_throw_question "
            "mean_response max_response min_response milliseconds set_to_reject no_new_log_ons_title "
            "no_new_log_ons_msg_title no_new_log_ons_msg")
            .split(QLatin1Char(' '));
    // The key is passed as the failure message, since otherwise a failure in the loop would not
    // tell which text is absent.
    for (const QString& key : keys)
        QVERIFY2(!spec.get_string(key).isEmpty(), qPrintable(key));
    // The first list must have exactly two entries, while the two heading lists below may grow but
    // not fall under the number given.
    QCOMPARE(spec.get_clean_list(QStringLiteral("logged_on_list"), QStringLiteral("|")).size(), 2);
    QVERIFY(spec.get_gap_list(QStringLiteral("user_headings_list"), QStringLiteral(",")).size() >= 6);
    QVERIFY(spec.get_clean_list(QStringLiteral("server_headings_list"), QStringLiteral(",")).size() >= 7);
    QVERIFY(!joined.get_string(QStringLiteral("application_title")).isEmpty());
}

void test_home_page::logo_view_lays_out_help_links_data()
{
    QTest::addColumn<QString>("links");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("rows");
    // Links are laid out four to a row: 20 links fill 5 rows, and 5 links need a second row for
    // the last one.
    QTest::newRow("25 links, 20 kept") << help_links(25) << 20 << 5;
    QTest::newRow("5 links") << help_links(5) << 5 << 2;
    // An entry without name and link ends the list instead of being skipped. With index 2 empty,
    // only links 0 and 1 are made, although 3 and 4 are complete.
    QTest::newRow("third empty") << help_links(5, 2) << 2 << 1;
    QTest::newRow("none") << help_links(0) << 0 << 0;
}

void test_home_page::logo_view_lays_out_help_links()
{
    QFETCH(QString, links);
    QFETCH(int, buttons);
    QFETCH(int, rows);
    // page_spec() alone gives four links, as the personal database row of the navigation test
    // shows. No row here expects four, so a page that read the wrong list would fail in every row.
    zv_page_me page(nullptr, links + page_spec()); // the first list wins
    QVERIFY(page.m_view);
    const QList<zv_tool_button*> made = buttons_of_type(page.m_view, 1);
    QCOMPARE(made.size(), buttons);
    // Stays null if the view has no grid layout, which is what the row without links expects; its
    // row count of 0 is therefore never compared.
    QGridLayout* grid = nullptr;
    for (QGridLayout* each : page.m_view->findChildren<QGridLayout*>())
        grid = each;
    if (buttons == 0) {
        QVERIFY(!grid);
    } else {
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), rows);
        QVERIFY(grid->columnCount() <= 4);
    }
    // The help links carry number 1 and so are left out here; the help page button is the only
    // page button on the logo view, whatever the number of links.
    QCOMPARE(page_buttons(page.m_view), QStringList{"page_help"});
    // The version line is found by its full text, so it may be any label in the view.
    bool version = false;
    for (QLabel* label : page.m_view->findChildren<QLabel*>())
        version = version || label->text() == QStringLiteral("Zovira Editor version 4.3.5");
    QVERIFY(version);

    // Only one data row has five buttons, so the picture is written once. The size is set first
    // because grab() renders the widget at its current size.
    if (buttons == 5) {
        page.resize(800, 600);
        const QImage image = page.grab().toImage();
        QVERIFY(shows_something(image));
        QVERIFY(image.save(grab_folder() + QStringLiteral("/home_logo.png")));
    }
}

void test_home_page::log_on_line_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("tutor") << "<connection_name>Main</connection_name><username>ann</username>" << 2
                           << "Connection: <b>Main</b><br/>Logged on as: <b>ann (Tutor)</b>";
    // With no username element the line shows a fixed text and leaves out the user type title,
    // even for type 5.
    QTest::newRow("no user name")
        << "<connection_name>Mine</connection_name>" << 5
        << "Connection: <b>Mine</b><br/>Logged on as: <b>Personal database user</b>";
    // Each "(w)" is taken out of the name, not just the first: b(w)o(w)b becomes bob. Type 0 adds
    // no title in brackets.
    QTest::newRow("support mark twice, nobody logged on")
        << "<connection_name>S</connection_name><username>b(w)o(w)b</username>" << 0
        << "Connection: <b>S</b><br/>Logged on as: <b>bob</b>";
    // The record's text is escaped as it stands, without decoding it first. The & of &lt; becomes
    // &amp;, so the label, which does use markup for its bold parts, shows the record's own
    // characters instead of obeying them.
    QTest::newRow("markup is shown as text")
        << "<connection_name>&lt;i&gt;x</connection_name><username><![CDATA[<img src=x>]]></username>" << 1
        << "Connection: <b>&amp;lt;i&amp;gt;x</b><br/>Logged on as: <b>&lt;![CDATA[&lt;img src=x&gt;]]&gt; "
           "(Candidate)</b>";
}

void test_home_page::log_on_line()
{
    QFETCH(QString, record);
    QFETCH(int, type);
    QFETCH(QString, expected);
    auto page = logged_on_page(type);
    // The record is replaced after the log-on has built the screen, so the line has to be
    // refreshed by hand through update_log_on_info().
    page->m_connection_record = record;
    page->update_log_on_info();
    QVERIFY(page->m_log_on_label);
    QCOMPARE(page->m_log_on_label->text(), expected);
}

void test_home_page::clear_keeps_the_logo_view_it_shows()
{
    zv_page_me page(nullptr, help_links(5) + page_spec());
    // A guarded pointer turns null when the widget is destroyed. The later comparison therefore
    // holds whether or not the old view is gone by then, and cannot be misled by a new widget
    // placed at the same address.
    const QPointer<QWidget> logo = page.m_view;
    // Clearing while the logo view is showing must keep that very widget, not replace it with an
    // equal one.
    page.clear();
    QCOMPARE(page.m_view, logo);
    QCOMPARE(buttons_of_type(page.m_view, 1).size(), 5);
    // Once another view replaced it, the logo view is built anew.
    page.display_main_screen();
    page.clear();
    QVERIFY(page.m_view && page.m_view != logo);
    QCOMPARE(buttons_of_type(page.m_view, 1).size(), 5);
    QCOMPARE(page_buttons(page.m_view), QStringList{"page_help"});
}

// The buttons are flat with a border of their own width that shows light grey under the mouse and grey
// while pressed, on the logo view and on the main screen alike.
void test_home_page::tool_buttons_show_their_borders()
{
    zv_page_me page(nullptr, help_links(5) + page_spec());
    page.resize(800, 600);
    // The logo view comes first because the page starts with it; the second round switches the
    // same page to the main screen.
    for (const bool main_screen : {false, true}) {
        if (main_screen)
            page.display_main_screen();
        for (zv_tool_button* button : page.m_view->findChildren<zv_tool_button*>()) {
            // Paints the button afresh on each call and takes the leftmost pixel at half height,
            // which lies on the left border and away from the corners and the text.
            const auto edge = [button] {
                const QImage image = button->grab().toImage();
                return image.pixelColor(0, image.height() / 2);
            };
            const QColor plain = edge();
            // No real mouse takes part, so the attribute that the style reads for hovering is set
            // directly.
            button->setAttribute(Qt::WA_UnderMouse, true);
            QCOMPARE(edge(), QColor(QStringLiteral("lightgray")));
            // The button is still marked as under the mouse here, so the pressed colour has to win
            // over the hover colour.
            button->setDown(true);
            QCOMPARE(edge(), QColor(QStringLiteral("gray")));
            button->setDown(false);
            button->setAttribute(Qt::WA_UnderMouse, false);
            // With both states taken back, the border must return to its first colour.
            QCOMPARE(edge(), plain);
            // Without this check a border that is grey all the time could pass as one that reacts.
            QVERIFY(plain != QColor(QStringLiteral("lightgray")) && plain != QColor(QStringLiteral("gray")));
        }
    }
}

void test_home_page::connecting_progress_is_built_once()
{
    zv_page_me page(nullptr, page_spec());
    page.connection_progress(150); // nothing shown yet
    QVERIFY(!page.m_connecting_bar);
    page.hide_connection_progress(); // nothing to hide: the logo stays
    QVERIFY(page.findChildren<zv_tool_button*>().size() > 0);
    page.show_connection_progress();
    // Held as a guarded pointer so that the second show_connection_progress() can be seen to keep
    // the same bar: a rebuilt one would differ from it.
    QPointer<QProgressBar> bar = page.m_connecting_bar;
    page.show_connection_progress();
    QCOMPARE(page.m_connecting_bar, bar);
    page.connection_progress(150);
    // The value is passed on unscaled and the bar's range ends at 300, so 150 stands at half way.
    QCOMPARE(bar->value(), 150);
    QCOMPARE(bar->maximum(), 300);
    // The text paints at once: queued work runs inside, as a long table build reports through it.
    bool ran = false;
    // A zero timer fires only when events are processed. The test never enters the event loop
    // before checking ran, so connection_info() itself must have processed them.
    QTimer::singleShot(0, &page, [&ran] { ran = true; });
    page.connection_info(QStringLiteral("<b>Downloading</b>"));
    QVERIFY(ran);
    QCOMPARE(page.m_connecting_label->text(), QStringLiteral("<b>Downloading</b>"));
    // The text is shown as plain text, so the <b> tags appear as characters and do not make it
    // bold.
    QCOMPARE(page.m_connecting_label->textFormat(), Qt::PlainText);
    page.hide_connection_progress();
    QVERIFY(!page.m_connecting_bar);
    QVERIFY(page.m_log_on_label); // the main screen was built
}

void test_home_page::navigation_follows_the_views_data()
{
    QTest::addColumn<QStringList>("views");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("links");
    // The help page button appears even when the views do not name page_help, while page_me gets
    // no button, as the page is already there.
    QTest::newRow("home only") << QStringList{"page_me"} << QStringList{"page_help"} << 0;
    // The help_links entry is no page: it makes no page button but brings in the four links of the
    // specification.
    QTest::newRow("personal database") << QStringList{"page_me", "page_content", "help_links", "page_help"}
                                       << QStringList{"page_content", "page_help"} << 4;
    QTest::newRow("super user") << QStringList{"page_me",          "page_content",  "page_users",
                                               "page_user_groups", "page_accounts", "page_analysis",
                                               "page_database",    "page_logs",     "page_help"}
                                << QStringList{"page_content",  "page_users",    "page_user_groups",
                                               "page_accounts", "page_analysis", "page_database",
                                               "page_logs",     "page_help"}
                                << 0;
    // Neither a different case nor a trailing space is forgiven; both names are passed over and
    // only the help button remains.
    QTest::newRow("names match exactly")
        << QStringList{"Page_Users", "page_users "} << QStringList{"page_help"} << 0;
}

void test_home_page::navigation_follows_the_views()
{
    QFETCH(QStringList, views);
    QFETCH(QStringList, buttons);
    QFETCH(int, links);
    zv_page_me page(nullptr, page_spec());
    // The views must be set before display_main_screen(), which makes the buttons from them.
    page.m_views = views;
    page.display_main_screen();
    QCOMPARE(page_buttons(page.m_view), buttons);
    QCOMPARE(buttons_of_type(page.m_view, 1).size(), links);
    QWidget* navigation = page.m_splitter->widget(0);
    // Compares two conditions: the navigation is capped at a height of 150 exactly when it shows
    // no help links. With links, any other maximum passes.
    QCOMPARE(navigation->maximumHeight() == 150, links == 0);
    QCOMPARE(page.m_splitter->count(), 1); // no panel before the settings enable one
    // With no station, the station version says why it has no number.
    bool station_version = false;
    for (QLabel* label : page.m_view->findChildren<QLabel*>())
        station_version = station_version ||
                          label->text().endsWith(QStringLiteral("Station version none (the personal database "
                                                                "needs no station)"));
    QVERIFY(station_version);
}

void test_home_page::change_view_opens_links_or_pages()
{
    modal_answers answers;
    zv_page_me page(nullptr, page_spec());
    QSignalSpy views(&page, &zv_page_me::view_change_button);
    // Number 1 marks a link: its address turns up in answers.asked and no view_change_button is
    // emitted. Number 0 below marks a page, whose id goes out with the signal.
    page.change_view(QStringLiteral("https://www.zovira.example/help"), 1);
    QCOMPARE(views.count(), 0);
    QCOMPARE(answers.asked.size(), 1);
    QCOMPARE(answers.asked.first().url, QUrl(QStringLiteral("https://www.zovira.example/help")));
    page.change_view(QStringLiteral("page_help"), 0);
    QCOMPARE(views.count(), 1);
    QCOMPARE(views.first().first().toString(), QStringLiteral("page_help"));
}

void test_home_page::settings_enable_panels_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected"); // live, users, status, system as 0/1, then the force level
    // Without settings of their own, the live, users and status panels open for type 5 but not for
    // type 4. The system panel stays off unless db_type is given.
    QTest::newRow("defaults, super user") << QString() << 5 << "1110 2"; // can_force_finish absent: level 2
    QTest::newRow("defaults, manager") << QString() << 4 << "0000 2";
    QTest::newRow("live for everyone") << "<show_live_button>1</show_live_button>" << 1 << "1000 2";
    // show_status_button governs the users panel, the second flag, and not the status panel, the
    // third. Its value is the lowest user type that gets the panel, here 2.
    QTest::newRow("users from tutors") << "<show_status_button>2</show_status_button>" << 2 << "0100 2";
    QTest::newRow("db type, tutor") << "<db_type>1</db_type>" << 2 << "0000 2";
    // With db_type given, type 3 gets the system panel, whereas type 2 in the row above does not.
    QTest::newRow("db type, learning manager") << "<db_type>1</db_type>" << 3 << "0001 2";
    QTest::newRow("level 4") << "<can_force_finish>4</can_force_finish>" << 4 << "0000 4";
    // A level that is no number, or is below 2 as in the next row, ends up as 2, the same as when
    // the setting is absent.
    QTest::newRow("level not a number") << "<can_force_finish>x</can_force_finish>" << 4 << "0000 2";
    QTest::newRow("level 1") << "<can_force_finish>1</can_force_finish>" << 4 << "0000 2";
    // An empty date pattern makes the page leave all the settings alone: the live panel stays off
    // although it is asked for, and the level keeps its starting value of 5 instead of becoming 2.
    QTest::newRow("no date format: nothing applied")
        << "<date_format_long_no_day></date_format_long_no_day><show_live_button>1</show_live_button>" << 5
        << "0000 5";
}

void test_home_page::settings_enable_panels()
{
    QFETCH(QString, extra);
    QFETCH(int, type);
    QFETCH(QString, expected);
    zv_page_me page(nullptr, page_spec());
    // The type must be known before the settings arrive, because update_db_settings() decides the
    // panels by it.
    page.m_my_details.user_type = type;
    // The first date pattern found wins, so the row's own one goes in front.
    page.update_db_settings(extra + settings());
    const QString flags =
        QString::number(page.m_live_panel.enabled) + QString::number(page.m_user_panel.enabled) +
        QString::number(page.m_status_panel.enabled) + QString::number(page.m_system_panel.enabled);
    QCOMPARE(flags + QStringLiteral(" ") + QString::number(page.m_force_finish_level), expected);
    // The paused panel has no flag of its own in the expected text, as it goes with the live panel
    // in every row.
    QCOMPARE(page.m_paused_panel.enabled, page.m_live_panel.enabled);
}

void test_home_page::settings_apply_once_per_log_on()
{
    // The fixture's log-on has already applied one set of settings, so the call below is a second
    // one: the stored date format and titles must not change.
    auto page = logged_on_page(5);
    QCOMPARE(page->m_user_type_titles.at(2), QStringLiteral("Tutor"));
    page->update_db_settings(element(QStringLiteral("date_format_long_no_day"), QStringLiteral("yyyy")) +
                             element(QStringLiteral("tutor_title"), QStringLiteral("Teacher")) +
                             element(QStringLiteral("super_user_title"), QStringLiteral("Chief")));
    QCOMPARE(page->m_date_format, QStringLiteral("d MMM yyyy hh:mm"));
    QCOMPARE(page->m_user_type_titles.at(2), QStringLiteral("Tutor"));
    page->update_log_on_info(); // the log-on line reads the newest settings
    QVERIFY(page->m_log_on_label->text().contains(QStringLiteral("(Chief)")));
}

void test_home_page::relative_dates_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QString>("expected");
    // A stamp is year, month, day, hour, minute and second without separators. The expected words
    // hold only while the page takes this row's day as its current day.
    QTest::newRow("today") << "20260310090500"
                           << "today 09:05";
    QTest::newRow("yesterday") << "20260309235900"
                               << "yesterday 23:59";
    // From two days back on, the page's own date format is used, as it also is for a day in the
    // future.
    QTest::newRow("two days back") << "20260308120000"
                                   << "8 Mar 2026 12:00";
    QTest::newRow("tomorrow") << "20260311120000"
                              << "11 Mar 2026 12:00";
    QTest::newRow("empty") << ""
                           << "";
    // With no time in the stamp the time part is empty, but the space after the word remains.
    QTest::newRow("today's date alone") << "20260310"
                                        << "today ";
    // Text that is no date gives an empty result rather than being passed through, so its markup
    // does not reach the screen.
    QTest::newRow("not a date") << "<b>x</b>"
                                << "";
}

void test_home_page::relative_dates()
{
    QFETCH(QString, stamp);
    QFETCH(QString, expected);
    auto page = logged_on_page(5);
    QCOMPARE(page->get_relative_date(stamp), expected);
}

void test_home_page::force_buttons_follow_the_rule_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("read_only");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("row");
    // Holds the key of the text that explains the refusal; empty means the buttons may be used.
    QTest::addColumn<QString>("why");
    QTest::newRow("tutor, level 2") << 2 << false << "2"
                                    << "u-1" << QString();
    // Type 2 meets level 2 here, so the refusal comes only from the row being the user's own exam.
    QTest::newRow("own exam") << 2 << false << "2"
                              << "u-me"
                              << "force_not_own_exam";
    QTest::newRow("read-only") << 5 << true << "2"
                               << "u-1"
                               << "force_not_read_only";
    QTest::newRow("below the level") << 3 << false << "4"
                                     << "u-1"
                                     << "force_needs_type";
    // Type 5 is the highest used here, so a level of 6 shuts out everyone.
    QTest::newRow("level above every type") << 5 << false << "6"
                                            << "u-1"
                                            << "force_needs_type";
}

// An opened row shows Pause and Finish; where they may not be used they are switched off and their
// tool tip says why.
void test_home_page::force_buttons_follow_the_rule()
{
    QFETCH(int, type);
    QFETCH(bool, read_only);
    QFETCH(QString, level);
    QFETCH(QString, row);
    QFETCH(QString, why);
    auto page = logged_on_page(type, element(QStringLiteral("show_live_button"), QStringLiteral("1")) +
                                         element(QStringLiteral("can_force_finish"), level));
    // Set before the exam data comes in, so that the row is made with the user's rights already
    // settled.
    page->m_my_details.read_only = read_only;
    page->data_available_slot(QStringLiteral("live_result_summary_update"),
                              exam(row, QStringLiteral("Ann Lee")));
    // The pause message names the user and wraps the exam in paused_data. It must create a row in
    // the paused list and leave the live list with its one row.
    page->data_available_slot(
        QStringLiteral("db_user_pause"),
        element(QStringLiteral("zvid"), QStringLiteral("u-2")) +
            element(QStringLiteral("udn"), QStringLiteral("Bo Ray")) +
            element(QStringLiteral("paused_data"), exam(QStringLiteral("u-2"), QStringLiteral("Bo Ray"))));
    QCOMPARE(page->m_live_results.size(), 1);
    // A reference into the list, valid only while no row is added or removed; from here on the
    // test only opens and closes rows.
    zv_result_display& live = page->m_live_results.first();
    QVERIFY(live.force_pause_button && live.started_label);
    // The button is hidden a little later than it is made, so the event loop has to run first.
    // Opening the row earlier could let that delayed hiding undo it.
    QTRY_VERIFY_WITH_TIMEOUT(live.force_pause_button->isHidden(), 20000); // hidden once made
    // The same call opens a closed row and closes an open one, which is why it is repeated below
    // to hide everything again.
    page->expand_contract_result(row, 0);
    QVERIFY(!live.started_label->isHidden());
    for (zv_push_button* button : {live.force_pause_button.data(), live.force_finish_button.data()}) {
        QVERIFY(!button->isHidden());
        QCOMPARE(button->isEnabled(), why.isEmpty());
        QCOMPARE(button->toolTip().isEmpty(), why.isEmpty());
        // The explaining text may hold a part marked by a double underscore that the page fills
        // in, so only the words before the first such mark are compared.
        if (!why.isEmpty())
            QVERIFY2(button->toolTip().startsWith(
                         page->m_spec.get_string(why).section(QStringLiteral("__"), 0, 0)),
                     qPrintable(button->toolTip()));
    }
    // The percent label is made only for types 4 and 5; for a lower type the pointer stays null,
    // even with the row open.
    QCOMPARE(live.percent_label != nullptr, type >= 4);
    page->expand_contract_result(row, 0);
    QVERIFY(live.started_label->isHidden());
    QVERIFY(live.force_finish_button->isHidden());

    // A paused row offers a finish but never a pause.
    zv_result_display& paused = page->m_paused_results.first();
    QTRY_VERIFY_WITH_TIMEOUT(paused.force_pause_button->isHidden(), 20000);
    page->expand_contract_result(QStringLiteral("u-2"), 0);
    QVERIFY(paused.force_pause_button->isHidden());
    QVERIFY(!paused.force_finish_button->isHidden());
    // The paused row belongs to u-2, so the rule about one's own exam does not apply. In the own
    // exam row, type 2 with level 2 may finish this one although the live row's buttons are off.
    QCOMPARE(paused.force_finish_button->isEnabled(), type >= level.toInt() && !read_only);
}

void test_home_page::force_buttons_are_where_the_help_says()
{
    // The installed help's live monitor section, and the page's own words for what it names.
    QFile file(QStringLiteral(ZV_BINARY_DIR) + QStringLiteral("/Resources/help/page_me.html"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // The section runs from its id to the next h2 heading, so words found elsewhere in the help do
    // not count.
    const int start = html.indexOf(QStringLiteral("id=\"monitor\""));
    QVERIFY(start >= 0);
    const QString section = html.mid(start, html.indexOf(QStringLiteral("<h2"), start + 1) - start);
    const zv_string spec(page_spec());
    // Cuts a heading at its first colon, since the help names the panel without the count that
    // follows.
    auto heading = [&spec](const char* key) {
        return spec.get_string(QString::fromLatin1(key)).section(QLatin1Char(':'), 0, 0);
    };
    for (const QString& name :
         {spec.get_string(QStringLiteral("pause_button")), spec.get_string(QStringLiteral("finish_button"))})
        QVERIFY2(section.contains(QStringLiteral("<i>") + name + QStringLiteral("</i>")), qPrintable(name));
    // The panels by their headings, which hold a count after the colon.
    for (const QString& name : {heading("live_heading"), heading("paused_heading")})
        QVERIFY2(section.contains(name), qPrintable(name));
    // It says that a tutor finds them, as the station's default level lets him, by the candidate's name.
    QVERIFY(section.contains(QStringLiteral("tutors and above")));
    QVERIFY(section.contains(QStringLiteral("Click a candidate's name")));

    // No force level is given, so the default of 2 applies and a tutor, type 2, just reaches it.
    auto page = logged_on_page(2, element(QStringLiteral("show_live_button"), QStringLiteral("1")));
    page->data_available_slot(QStringLiteral("live_result_summary_update"),
                              exam(QStringLiteral("u-1"), QStringLiteral("Ann Lee")));
    zv_result_display& row = page->m_live_results.first();
    QTRY_VERIFY_WITH_TIMEOUT(row.force_pause_button->isHidden(), 20000);
    QVERIFY(row.name_button);
    // Clicks the name as the help tells the user to, instead of calling expand_contract_result(),
    // so the button's connection is tested too.
    row.name_button->click();
    QVERIFY(!row.force_pause_button->isHidden() && !row.force_finish_button->isHidden());
    QCOMPARE(row.force_pause_button->text(), spec.get_string(QStringLiteral("pause_button")));
    QCOMPARE(row.force_finish_button->text(), spec.get_string(QStringLiteral("finish_button")));
}

void test_home_page::clear_forgets_the_station()
{
    // The level is set to 4 so that its return to 5 after clear() is a visible change.
    auto page = logged_on_page(5, element(QStringLiteral("can_force_finish"), QStringLiteral("4")));
    page->data_available_slot(QStringLiteral("live_result_summary_update"),
                              exam(QStringLiteral("u-1"), QStringLiteral("Ann Lee")));
    page->m_service_name = QStringLiteral("Service A");
    // Guards the row's widget, not the list entry: the list is empty at once after clear(), but
    // the button goes later, when the event loop runs.
    QPointer<QWidget> name = page->m_live_results.first().name_button.data();
    page->m_restricted = true;
    page->clear();
    QVERIFY(page->m_live_results.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!name, 20000);
    QVERIFY(!page->m_restricted);
    QVERIFY(page->m_date_format.isEmpty());
    // Type 0 stands for nobody logged on.
    QCOMPARE(page->m_my_details.user_type, 0);
    QVERIFY(!page->m_live_panel.enabled && !page->m_status_panel.enabled);
    QCOMPARE(page->m_status_panel.status_message, QStringLiteral("Normal"));
    // Another station must not inherit this one's service, rights or titles.
    QVERIFY(page->m_service_name.isEmpty());
    // The value from before any settings, stricter than the default of 2 that settings without a
    // level give.
    QCOMPARE(page->m_force_finish_level, 5);
    // The titles fall back to the bare type numbers, so no name from the last station can show up.
    QCOMPARE(page->m_user_type_titles, QStringLiteral("0,1,2,3,4,5").split(QLatin1Char(',')));
    QVERIFY(!page->m_log_on_label); // the logo view
}

void test_home_page::rebuild_keeps_rows_and_bars()
{
    auto page = logged_on_page(5);
    page->data_available_slot(QStringLiteral("live_result_summary_update"),
                              exam(QStringLiteral("u-1"), QStringLiteral("Ann Lee")));
    page->data_available_slot(QStringLiteral("status_information"),
                              user(QStringLiteral("u-3"), 2, QStringLiteral("Bo"), QStringLiteral("Ray")));
    QCOMPARE(page->m_users.size(), 1);
    // Twice without the event loop between, then once more after the old views are gone, and once
    // after the connecting progress replaced the screen.
    page->display_main_screen();
    page->display_main_screen();
    // Deferred deletions normally wait for the event loop; this carries them out now. Row widgets
    // still belonging to an old view would be destroyed with it, and the checks below would find
    // null pointers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    page->display_main_screen();
    page->show_connection_progress();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    page->hide_connection_progress();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    page->resize(900, 700);
    // A widget counts as visible only when all its parents are shown, so the page must be on
    // screen before the isVisible() checks.
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    const zv_result_display& row = page->m_live_results.first();
    QVERIFY(row.name_button && row.progress_bar);
    QVERIFY(row.name_button->isVisible());
    // Being alive is not enough: the row must sit in the frame of the newest live panel.
    QCOMPARE(row.name_button->parentWidget(), page->m_live_panel.frame.data());
    QVERIFY(page->m_users.first().name_label && page->m_users.first().name_label->isVisible());
    QVERIFY(page->m_system_bars.live_bar && page->m_system_bars.live_bar->isVisible());
    QVERIFY(page->m_system_bars.live_label->isVisible());
    QVERIFY(page->m_user_heading.name_label && page->m_user_heading.name_label->isVisible());
}

void test_home_page::pulse_runs_up_and_stops()
{
    auto page = logged_on_page(5);
    QProgressBar* bar = page->m_system_bars.live_bar;
    QTimer* timer = page->m_system_bars.live_timer;
    QVERIFY(bar && timer);
    QCOMPARE(bar->value(), 0);
    page->data_available_slot(QStringLiteral("live_result_summary_update"),
                              exam(QStringLiteral("u-1"), QStringLiteral("Ann Lee")));
    QVERIFY(timer->isActive());
    // The timer is stopped so that its own ticks cannot mix with the seven made by hand.
    timer->stop();
    QList<int> values;
    for (int tick = 0; tick < 7; ++tick) {
        page->live_info_pulse();
        values << bar->value();
    }
    // The bar climbs by one for each tick up to 6, and the seventh tick puts it back to 0.
    QCOMPARE(values, (QList<int>{1, 2, 3, 4, 5, 6, 0}));
    QVERIFY(!timer->isActive());
    // Data under 25 characters starts nothing.
    page->data_available_slot(QStringLiteral("live_result_summary_update"), QString(24, QLatin1Char('x')));
    QVERIFY(!timer->isActive());
    // Only the length decides: 24 characters are too few and 25 enough, even though the text holds
    // no exam.
    page->data_available_slot(QStringLiteral("live_result_summary_update"), QString(25, QLatin1Char('x')));
    QVERIFY(timer->isActive());
    timer->stop();
    // A tick after the bar is gone changes nothing.
    delete page->m_system_bars.live_bar.data();
    page->live_info_pulse();
}

// Supplies main() with an application object, which the widgets need. The moc file is included
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(test_home_page)
#include "test_home_page.moc"
