// The logs page and its log views offscreen: the request for the days a view lacks, the enciphered
// cache (deciphered here and compared), the rules that keep recent and empty days out of it, the
// rows with their severities, the text filter, the row heights and copying to the clipboard.
#include "zv_log_model.h"
#include "zv_log_view.h"
#include "zv_page_logs.h"
#include "zv_table_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Stands in for the current date in the views that init sets up, so the caching rules give the
// same result whenever the tests run. Day names in the tests are chosen around it: 8 March is two
// days back and may be cached, 9 and 10 March may not.
const QDate today(2024, 3, 10);

// Markup for the page, cut down to what the views read here. The date range starts as 1 to 3
// March, so a test that picks a type and presses Find without touching the dates asks for three
// days.
QString spec()
{
    // Tests pick a log type by its place in this list: 0 is "none", 1 is "sync" and 2 is "NONE",
    // which differs from the first in case alone. Reordering the options breaks choose_sync and
    // the checks on disabling.
    return QStringLiteral(
        "<logs_tab_label>Server Log</logs_tab_label>"
        "<log_type><label>Log:</label><opt><name>Choose</name><value>none</value></opt>"
        "<opt><name>Sync</name><value>sync</value></opt><opt><name>Odd</name><value>NONE</value></opt></"
        "log_type>"
        "<log_start_date><label>From:</label><initial>20240301</initial><initial_disabled>1</"
        "initial_disabled>"
        "</log_start_date>"
        "<log_end_date><label>To:</label><initial>20240303</initial><initial_disabled>1</initial_disabled>"
        "</log_end_date>"
        "<log_find_button><button_label>Find</button_label><tool_tip>Fetch</tool_tip>"
        "<initial_disabled>1</initial_disabled></log_find_button>"
        "<log_find_disabled_reason>Choose a log first.</log_find_disabled_reason>"
        "<log_filter><label>Filter:</label></log_filter>"
        "<log_view_tick><check_box_label>Whole</check_box_label></log_view_tick>"
        "<log_table_columns><date>Time</date><server>Server</server><severity>Severity</severity>"
        "<details>Details</details></log_table_columns>"
        "<log_types>Info|Warning|Critical|Fatal</log_types><holding_msg>Fetching...</holding_msg>"
        "<log_reading_days_msg>Days __done__ of __days__</log_reading_days_msg>"
        "<log_reading_entries_msg>Entries __done__ of __entries__</log_reading_entries_msg>");
}

// One log entry as the server sends it: five fields in the order stamp, category, server,
// severity, text. The newline stands before the break mark, so splitting at the mark leaves it at
// the end of the entry before. That is why several tests trim the details they compare.
QString entry(const QString& stamp, const QString& severity, const QString& text,
              const QString& category = QStringLiteral("sync"))
{
    // The stamp is passed on as given, as yyyyMMddHHmmss: 20240305143207 is 5 March 2024,
    // 14:32:07.
    return "\nzvlogbrk" + stamp + "zvlogsep" + category + "zvlogsepsrv1zvlogsep" + severity + "zvlogsep" +
           text;
}

// A server reply holding one named record per day. The tag is the number of the view that asked,
// as text; a view takes the reply as its own by that tag alone, since replies reach all views.
QString reply(const QString& tag, const QList<QPair<QString, QString>>& days)
{
    // The separator goes between records and not after the last, so a single day gives a reply
    // without any separator.
    QStringList records;
    for (const auto& day : days)
        records << "<fname>" + day.first + "</fname><fdata>" + day.second + "</fdata>";
    return "<log_tag>" + tag + "</log_tag><log_file_data>" + records.join("zv_lgfile_65_zv") +
           "</log_file_data>";
}

} // namespace

// Each test gets a fresh page, folder and signal spy from init. The tests drive the widgets and
// also set and read the views' members directly, so a renamed member or a changed meaning of one
// shows up here.
class tst_log_view : public QObject
{
    Q_OBJECT

private:
    // Declared in the order of creation. Members are destroyed in reverse, so the spy would go
    // before the page it watches and the page before the folder its views write to, as in cleanup.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<zv_page_logs> m_page;
    std::unique_ptr<QSignalSpy> m_sent;

    // Looks the view up afresh at each call. A reference kept across cleanup and init, or across a
    // reset of the page, would point to a destroyed view.
    zv_log_view& view(int number = 0) { return *m_page->m_log_views.at(number); }
    // Reads a cached day back through the first view's own cipher. A file that can't be opened
    // gives "<missing>", so a comparison fails with a readable text rather than with an empty
    // string that could pass for an empty day.
    QString deciphered(const QString& day)
    {
        QFile file(view().cache_path(day));
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing>");
        return view().m_cipher.decrypt_to_string(file.readAll());
    }
    // Works through the combo box's change of index, as a user's choice does. On a box that
    // already stands at 1 it changes nothing, because Qt reports no change then.
    void choose_sync(int number = 0) { view(number).m_log_type.m_combo_box->setCurrentIndex(1); }
    // Asks the model and not the table, so the row number counts rows as they are now sorted and
    // filtered.
    QVariant cell_data(int row, int column, int role)
    {
        return view().m_log_model->data(view().m_log_model->index(row, column), role);
    }
    QString cell(int row, int column)
    {
        const QVariant text = cell_data(row, column, Qt::DisplayRole);
        return text.isValid() ? text.toString() : QStringLiteral("<none>");
    }
    // Counts the rows the filter lets through, not the entries held: with three entries and the
    // filter "PIE" matching two, it gives 2. The waiting row counts as a row too.
    int rows() { return view().m_log_model->rowCount(); }
    // Every shown row's cells, tool tip and background, as the table would show them.
    QStringList shown_rows()
    {
        // One string per row makes whole displays comparable in a single step. A cell without a
        // background yields a default brush, whose colour is black, so "#000000" at the end means
        // no severity colour.
        QStringList shown;
        for (int row = 0; row < rows(); ++row) {
            QStringList cells;
            for (int column = 2; column < zv_log_model::log_columns; ++column)
                cells << cell(row, column);
            cells << cell_data(row, 2, Qt::ToolTipRole).toString()
                  << cell_data(row, 4, Qt::BackgroundRole).value<QBrush>().color().name();
            shown << cells.join(QLatin1Char('|'));
        }
        return shown;
    }
    // Three cached days, one of them damaged, a missing one and one in memory, whose entries go into
    // the header's order with ties; the view searches the five days.
    void make_days()
    {
        choose_sync();
        // The temporary folder starts empty and QFile does not create missing folders, so the
        // cache folder must exist before the files are written.
        QDir().mkpath(m_folder->path() + "/logs");
        // QVERIFY returns from the function it stands in, here the lambda alone. A failed open is
        // recorded as a failure, yet make_days goes on with the next day.
        auto cache = [this](const QString& day, const QByteArray& bytes) {
            QFile file(view().cache_path(day));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        // Nine entries on three times: i % 3 gives the stamps ending 100009, 100008 and 100007,
        // three of each and in falling order. The sort has work to do and ties to keep in order.
        // The severities run from 0 to 4, and 4 lies beyond the four names.
        QString first;
        for (int i = 0; i < 9; ++i)
            first += entry(QStringLiteral("2024030110%1").arg(9 - i % 3, 4, 10, QLatin1Char('0')),
                           QString::number(i % 5), QStringLiteral("first day %1").arg(i));
        // The last piece has too few fields for an entry. It still counts as a piece in the
        // progress message.
        cache("sync_20240301", view().m_cipher.encrypt_string(first + "zvlogbrkshortzvlogsep").toUtf8());
        // Can't be deciphered, so this day stands for a damaged file. The next day, 3 March, gets
        // no file at all.
        cache("sync_20240302", "\x01\x02not base64");
        cache("sync_20240304",
              view().m_cipher.encrypt_string(entry("20240304000000", "3", "fourth")).toUtf8());
        // Names and texts are parallel lists, matched by position. An empty text sends the display
        // to the cache for that day; only the fifth day has its text in memory already.
        view().m_day_names =
            QStringList{"sync_20240301", "sync_20240302", "sync_20240303", "sync_20240304", "sync_20240305"};
        // The second entry is stamped 1 March 10:00:09 although it sits in the text for 5 March.
        // It ties with three entries of the first day, so the order of ties across days is tested
        // as well.
        view().m_day_texts = QStringList{"", "", "", "",
                                         entry("20240305120000", "1", "in memory") +
                                             entry("20240301100009", "2", "same minute as the first")};
    }

private slots:
    // The installed specification is found by a path relative to the bin folder, so the working
    // directory is set once before any test runs.
    void initTestCase() { QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin"); }
    void init()
    {
        // A new folder for each test means no cached day is left over from another one; the tests
        // that count requests depend on that.
        m_folder = std::make_unique<QTemporaryDir>();
        m_page = std::make_unique<zv_page_logs>(nullptr, spec());
        m_sent = std::make_unique<QSignalSpy>(m_page.get(), &zv_page_logs::call_to_connection_signal);
        // The folder and the clock are replaced before any search, so the cache files land in the
        // temporary folder and "recent" is measured from the fixed date. The folder is stored with
        // its closing slash, and the cached days lie in "logs" below it.
        for (const QPointer<zv_log_view>& each : m_page->m_log_views) {
            each->m_database_folder = m_folder->path() + "/";
            each->m_today = [] { return today; };
        }
    }
    void cleanup()
    {
        // The spy goes first as it watches the page, and the folder last as the views keep files
        // in it. A test may have reset the page itself; resetting an empty pointer does nothing.
        // One test also calls this in mid-run to start over.
        m_sent.reset();
        m_page.reset();
        m_folder.reset();
    }

    void builds_three_independent_views()
    {
        // The tag is the view's index as text, "0" to "2", while the tabs count from 1. Requests
        // and replies use the tag.
        QCOMPARE(m_page->m_log_views.size(), 3);
        QCOMPARE(m_page->m_log_tabs->count(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(m_page->m_log_tabs->tabText(i), QStringLiteral("Server Log ") + QString::number(i + 1));
            QCOMPARE(view(i).m_log_tag, QString::number(i));
            QCOMPARE(view(i).objectName(), QStringLiteral("edit_class"));
        }
        // The option "none" leaves the current type empty instead of storing the word.
        QCOMPARE(view().m_current_log_type, QString());
        QVERIFY(!view().m_log_find_button.m_push_button->isEnabled());
        // Shut, it says why after its own tip; open again, its own tip alone.
        QPushButton* find = view().m_log_find_button.m_push_button;
        // The tip is checked at both ends only, so whatever joins the button's own tip and the
        // reason is left open.
        const QString own_tip = QStringLiteral("Fetch");
        QVERIFY2(find->toolTip().startsWith(own_tip) && find->toolTip().endsWith("Choose a log first."),
                 qPrintable(find->toolTip()));
        choose_sync();
        QCOMPARE(find->toolTip(), own_tip);
        QCOMPARE(view().m_current_log_type, QStringLiteral("sync"));
        // A tab names the log type it shows; the others keep their numbers.
        QCOMPARE(m_page->m_log_tabs->tabText(0),
                 QStringLiteral("Server Log: ") + view().m_log_type.m_combo_box->currentText());
        QCOMPARE(m_page->m_log_tabs->tabText(1), QStringLiteral("Server Log 2"));
        QVERIFY(view().m_log_find_button.m_push_button->isEnabled());
        QVERIFY(view().m_log_start_date.m_date_edit->isEnabled());
        // Only "none" exactly disables: another case is an ordinary type.
        view().m_log_type.m_combo_box->setCurrentIndex(2);
        QVERIFY(view().m_log_end_date.m_date_edit->isEnabled());
        view().m_log_type.m_combo_box->setCurrentIndex(0);
        QVERIFY(!view().m_log_end_date.m_date_edit->isEnabled());
        QVERIFY(!view().m_log_end_date.m_label->isEnabled());
    }

    void fetches_caches_and_serves_from_the_cache()
    {
        choose_sync();
        // Nothing is cached yet, so all three days of the initial range are asked for in one
        // request, joined by zvlg55.
        view().m_log_find_button.m_push_button->click();
        QCOMPARE(m_sent->size(), 1);
        QCOMPARE(m_sent->first().at(0).toString(),
                 QStringLiteral("<cmd>editor_log_request</cmd><log_tag>0</log_tag>"
                                "<zvlogs>sync_20240301zvlg55sync_20240302zvlg55sync_20240303</zvlogs>"));
        QCOMPARE(m_sent->first().at(1).toInt(), 20000);
        // The waiting text is a row of the model like any other, placed in the severity column, 4.
        QCOMPARE(rows(), 1);
        QCOMPARE(cell(0, 4), QStringLiteral("Fetching..."));

        // A reply for view 1 reaches view 0 too, and changes nothing there.
        view().data_available_slot("log_files",
                                   reply("1", {{"sync_20240301", entry("20240301100000", "0", "x")}}));
        QCOMPARE(cell(0, 4), QStringLiteral("Fetching..."));
        QVERIFY(!QFile::exists(view().cache_path("sync_20240301")));

        // The later entry comes first on purpose. The cache must hold the text just as it was
        // received, while the rows are shown in order of time: "earlier" at 09:00 before "first"
        // at 10:00.
        const QString day1 = entry("20240301100000", "0", "first") + entry("20240301090000", "1", "earlier");
        const QString day3 = entry("20240303080000", "0", "third");
        // Four records for three days asked: one is empty and one, 9 March, was not requested.
        // Each of the two is left out of the cache for a different reason.
        view().data_available_slot("log_files", reply("0", {{"sync_20240301", day1},
                                                            {"sync_20240302", QString()},
                                                            {"sync_20240303", day3},
                                                            {"sync_20240309", day3}}));
        QCOMPARE(deciphered("sync_20240301"), day1);
        QCOMPARE(deciphered("sync_20240303"), day3);
        // An empty day is not kept, and a day nobody asked for is not stored.
        QVERIFY(!QFile::exists(view().cache_path("sync_20240302")));
        QVERIFY(!QFile::exists(view().cache_path("sync_20240309")));
        // Two entries from 1 March and one from 3 March. The empty day adds no row, and neither
        // does the day that was not asked for, although its text is the same as that of 3 March.
        QCOMPARE(rows(), 3);
        QCOMPARE(cell(0, 5), QStringLiteral("earlier"));
        QCOMPARE(cell(2, 5), QStringLiteral("third"));

        // Again: only the empty day is asked for; the others come from the cache.
        view().m_log_find_button.m_push_button->click();
        QCOMPARE(m_sent->size(), 2);
        QVERIFY(m_sent->last().at(0).toString().contains("<zvlogs>sync_20240302</zvlogs>"));
        view().data_available_slot("log_files",
                                   reply("0", {{"sync_20240302", entry("20240302120000", "0", "two")}}));
        // The two cached days give three rows and the reply one more. The new entry, 2 March,
        // falls between them at row 2.
        QCOMPARE(rows(), 4);
        // Now all three days are in the cache, so the count of requests stays at 2 and the rows
        // appear without a reply.
        view().m_log_find_button.m_push_button->click();
        QCOMPARE(m_sent->size(), 2);
        QCOMPARE(rows(), 4);
        QCOMPARE(cell(2, 5), QStringLiteral("two"));
    }

    void keeps_recent_days_out_of_the_cache()
    {
        choose_sync();
        // The range is 8 to 10 March, which puts one day on the cached side of the limit and two
        // on the other.
        view().m_log_start_date.m_date_edit->setDate(today.addDays(-2));
        view().m_log_end_date.m_date_edit->setDate(today);
        view().m_log_find_button.m_push_button->click();
        QVERIFY(
            m_sent->last().at(0).toString().contains("sync_20240308zvlg55sync_20240309zvlg55sync_20240310"));
        view().data_available_slot("log_files",
                                   reply("0", {{"sync_20240308", entry("20240308000000", "0", "a")},
                                               {"sync_20240309", entry("20240309000000", "0", "b")},
                                               {"sync_20240310", entry("20240310000000", "0", "c")}}));
        // All three days are shown from the reply, whether or not they are written to the cache.
        QCOMPARE(rows(), 3);
        QVERIFY(QFile::exists(view().cache_path("sync_20240308")));
        // The station may be a day ahead: yesterday and today are fetched again every time.
        QVERIFY(!QFile::exists(view().cache_path("sync_20240309")));
        QVERIFY(!QFile::exists(view().cache_path("sync_20240310")));
        view().m_log_find_button.m_push_button->click();
        QVERIFY(
            m_sent->last().at(0).toString().contains("<zvlogs>sync_20240309zvlg55sync_20240310</zvlogs>"));
    }

    void end_before_start_sends_nothing()
    {
        choose_sync();
        view().m_log_start_date.m_date_edit->setDate(QDate(2024, 3, 5));
        view().m_log_end_date.m_date_edit->setDate(QDate(2024, 3, 4));
        view().m_log_find_button.m_push_button->click();
        // The search stops before the waiting row is made too: there would be no reply to replace
        // it.
        QVERIFY(m_sent->isEmpty());
        QCOMPARE(rows(), 0);
    }

    void refetches_a_damaged_cache_file()
    {
        choose_sync();
        QDir().mkpath(m_folder->path() + "/logs");
        // The first and third days are enciphered with the view's own cipher, and each entry
        // carries its day's name as text. Just the middle day is unreadable.
        for (const char* day : {"sync_20240301", "sync_20240302", "sync_20240303"}) {
            QFile file(view().cache_path(day));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Turning one side into a QByteArray makes this compare the characters; two plain char
            // pointers would be compared by address.
            file.write(day == QByteArray("sync_20240302")
                           ? QByteArray("\x01\x02garbage not base64")
                           : view().m_cipher.encrypt_string(entry("20240301000000", "0", day)).toUtf8());
        }
        // The damaged file still exists at this point, so the day counts as cached and nothing is
        // sent. The display finds it unreadable and shows the other two days. From then on the day
        // counts as lacking, and the second click asks for it alone.
        view().m_log_find_button.m_push_button->click();
        QVERIFY(m_sent->isEmpty());
        QCOMPARE(rows(), 2);
        view().m_log_find_button.m_push_button->click();
        QCOMPARE(m_sent->size(), 1);
        QVERIFY(m_sent->last().at(0).toString().contains("<zvlogs>sync_20240302</zvlogs>"));
    }

    // Each row breaks the reply at another level: no tags at all, a record without a name, entries
    // with one and with four fields where five are needed, and a record cut off before its closing
    // marks.
    void survives_garbage_replies_data()
    {
        QTest::addColumn<QString>("data");
        QTest::newRow("not tagged") << QStringLiteral("\x01\x02 zvlogbrk zvlogsep <<<>>>");
        QTest::newRow("records without names") << reply("0", {{"", "zvlogbrkzvlogsep"}});
        QTest::newRow("broken entries")
            << reply("0", {{"sync_20240301", "zvlogbrkonly one fieldzvlogbrk1zvlogsep2zvlogsep3zvlogsep4"}});
        QTest::newRow("unclosed record")
            << QStringLiteral("<log_tag>0</log_tag><log_file_data><fname>sync_2024");
    }
    void survives_garbage_replies()
    {
        QFETCH(QString, data);
        choose_sync();
        // The view must be waiting for its days when the garbage arrives, else the reply would
        // have nothing to be matched against.
        view().m_log_find_button.m_push_button->click();
        view().data_available_slot("log_files", data);
        view().data_available_slot("other", data);
        // One row is allowed because the waiting row may stay when a reply is not accepted. No row
        // may come from the garbage beside it.
        QVERIFY(rows() <= 1);
    }

    void shows_an_entry_with_its_severity_data()
    {
        QTest::addColumn<QString>("severity");
        QTest::addColumn<QString>("shown");
        // An invalid colour in this column means that the severity cell has no background.
        QTest::addColumn<QColor>("colour");
        QTest::newRow("info") << "0"
                              << "Info" << QColor();
        QTest::newRow("warning") << "1"
                                 << "Warning" << QColor(Qt::yellow);
        QTest::newRow("critical") << "2"
                                  << "Critical" << QColor("#ff9600");
        QTest::newRow("fatal") << "3"
                               << "Fatal" << QColor("#ff8888");
        // A number beyond the four names shows the entry's category in place of a severity; a text
        // that is not a number, in the next row, is shown like severity 0.
        QTest::newRow("unknown") << "7"
                                 << "sync" << QColor();
        QTest::newRow("not a number") << "x"
                                      << "Info" << QColor();
    }
    void shows_an_entry_with_its_severity()
    {
        QFETCH(QString, severity);
        QFETCH(QString, shown);
        QFETCH(QColor, colour);
        choose_sync();
        // Filling the lists by hand skips the request and the cache, so the test covers only how
        // an entry is split and shown.
        view().m_day_names = QStringList{"sync_20240305"};
        view().m_day_texts = QStringList{entry("20240305143207", severity, "disk full (x)")};
        view().display_log_files();
        QCOMPARE(rows(), 1);
        // The seconds of the stamp, 07, are dropped from the cell. The tool tip gives the same
        // time on a 12-hour clock with the weekday.
        QCOMPARE(cell(0, 2), QStringLiteral("2024-03-05 14:32"));
        QCOMPARE(cell_data(0, 2, Qt::ToolTipRole).toString(),
                 QStringLiteral("02:32 pm, Tuesday, 5 March, 2024"));
        QCOMPARE(cell(0, 3), QStringLiteral("srv1"));
        QCOMPARE(cell(0, 4), shown);
        QCOMPARE(cell(0, 5), QStringLiteral("disk full (x)"));
        // A default brush has the style NoBrush, so a solid style tells whether the model gave a
        // colour at all. Comparing colours alone would not tell no background from a black one.
        const QBrush background = cell_data(0, 4, Qt::BackgroundRole).value<QBrush>();
        QCOMPARE(background.style() == Qt::SolidPattern, colour.isValid());
        if (colour.isValid())
            QCOMPARE(background.color(), colour);
        // The log columns start at 2, and the first column holds no text.
        QVERIFY(!cell_data(0, 0, Qt::DisplayRole).isValid());
    }

    void paints_the_severities()
    {
        view().m_day_names = QStringList{"sync_20240305"};
        view().m_day_texts =
            QStringList{entry("20240305143201", "0", "fine") + entry("20240305143202", "1", "slow") +
                        entry("20240305143203", "2", "disk full") + entry("20240305143204", "3", "stopped")};
        view().display_log_files();
        m_page->resize(900, 300);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        // Looks at the painted widget rather than the model: a style or delegate that ignored the
        // background role would pass the other test and fail here. The match is exact, so at least
        // one pixel of each colour must be free of blending with text.
        const QImage grab = view().grab().toImage();
        grab.save(QStringLiteral(ZV_BINARY_DIR) + "/tests/log_view_severities.png");
        for (const QColor& colour : {QColor(Qt::yellow), QColor("#ff9600"), QColor("#ff8888")}) {
            bool found = false;
            for (int y = 0; y < grab.height() && !found; ++y)
                for (int x = 0; x < grab.width() && !found; ++x)
                    found = grab.pixelColor(x, y) == colour;
            QVERIFY2(found, qPrintable(colour.name()));
        }
    }

    void filters_rows_by_their_details()
    {
        view().m_day_names = QStringList{"sync_20240305"};
        view().m_day_texts = QStringList{entry("20240305143207", "2", "disk full (x)") +
                                         entry("20240305143208", "0", "Disk  full twice") +
                                         entry("20240305143209", "0", "all well")};
        view().display_log_files();
        QLineEdit* filter = view().m_log_filter.m_line_edit;
        // Lists the details of the rows a user can see, in order. The hidden check keeps this
        // right whether a filtered row is hidden or taken out of the model.
        auto shown = [this]() {
            QStringList details;
            for (int row = 0; row < rows(); ++row)
                if (!view().m_log_table->isRowHidden(row))
                    details << cell(row, 5).trimmed();
            return details;
        };
        // Typed key by key, so the filter runs after each key. Case is ignored and the run of
        // spaces typed counts as one, but spaces in the details count as they are: "Disk  full
        // twice" has two and does not match.
        QTest::keyClicks(filter, "DISK   full");
        QCOMPARE(shown(), QStringList{"disk full (x)"});
        filter->clear();
        // The words must stand in the typed order; they are not looked for one by one.
        QTest::keyClicks(filter, "full disk");
        QCOMPARE(shown(), QStringList());
        filter->clear();
        // Spaces alone filter nothing. The next keys are added to them, and "srv1" then finds no
        // row because it is the server, not part of the details.
        QTest::keyClicks(filter, "   ");
        QCOMPARE(shown().size(), 3);
        QTest::keyClicks(filter, "srv1");
        QCOMPARE(shown(), QStringList());

        // Unticked rows are 30 pixels high, those filtered out too when they come back.
        view().view_change(true);
        // At this moment the filter still keeps all three rows out, so their height can't be set
        // in the table directly; it has to be right when they return.
        view().view_change(false);
        view().filter_changed(QString());
        for (int row = 0; row < 3; ++row)
            QCOMPARE(view().m_log_table->rowHeight(row), 30);

        // Clearing empties the box and the filter, and keeps the rows' number.
        view().clear();
        QCOMPARE(view().m_filter_text, QString());
        QCOMPARE(rows(), 3);
        QCOMPARE(cell(0, 5), QStringLiteral("<none>"));
        // Clearing left the day names and texts in place, so a new display brings the three
        // entries back.
        view().display_log_files();
        QCOMPARE(shown().size(), 3);
    }

    void sorts_by_the_clicked_column_and_filters_in_that_order()
    {
        view().m_day_names = QStringList{"sync_20240305", "sync_20240306"};
        // The first day holds its later entry first, so the initial order by time already differs
        // from the order of arrival.
        view().m_day_texts =
            QStringList{entry("20240305143309", "0", "banana") + entry("20240305143207", "2", "apple pie"),
                        entry("20240306080000", "1", "cherry pie")};
        view().display_log_files();
        auto details = [this]() {
            QStringList texts;
            for (int row = 0; row < rows(); ++row)
                texts << cell(row, 5).trimmed();
            return texts;
        };
        QCOMPARE(details(), (QStringList{"apple pie", "banana", "cherry pie"}));
        // Setting the header's indicator has the effect of a click on the column, which makes the
        // table sort the model.
        view().m_log_table->horizontalHeader()->setSortIndicator(5, Qt::DescendingOrder);
        QCOMPARE(details(), (QStringList{"cherry pie", "banana", "apple pie"}));
        view().filter_changed("PIE");
        QCOMPARE(details(), (QStringList{"cherry pie", "apple pie"}));
        // Ascending severity follows the shown names and not the numbers: "Critical" (2) comes
        // before "Warning" (1).
        view().m_log_table->horizontalHeader()->setSortIndicator(4, Qt::AscendingOrder);
        QCOMPARE(details(), (QStringList{"apple pie", "cherry pie"}));
        QCOMPARE(cell(0, 4), QStringLiteral("Critical"));
        // The row that returns is put where the header's column wants it: Critical, Info, Warning
        // places "banana" in the middle.
        view().filter_changed(QString());
        QCOMPARE(details(), (QStringList{"apple pie", "banana", "cherry pie"}));
    }

    // The time column sorts as its texts compare, stably, whatever the times hold.
    void sorts_times_as_their_texts_data()
    {
        QTest::addColumn<QStringList>("times");
        QTest::newRow("shown times with ties")
            << QStringList{"2024-03-05 14:33:09", "2024-03-01 08:00:00", "2024-03-05 14:33:09",
                           "2024-03-05 14:33:08", "2024-03-01 08:00:00"};
        // A text that begins another sorts before it, and the empty one comes first of all.
        QTest::newRow("a shorter time that begins another")
            << QStringList{"2024-03-05 14:33", "2024-03-05 14:33:09", "2024-03-05 14:3", ""};
        // The long texts differ only in their last characters, after equal beginnings. A
        // comparison that stopped early would take them for ties and leave them in the order
        // given. "~" and the space lie near the ends of printable ASCII.
        QTest::newRow("times across the packed words")
            << QStringList{"aaaaaaaab", "aaaaaaaaa", "aaaaaaaaaaaaaaaaz", "aaaaaaaaaaaaaaaay", "~", " "};
        QTest::newRow("a time longer than the keys")
            << QStringList{"2024-03-05 14:33:09 extra time", "2024-03-05 14:33:09 extra tim", "2024"};
        // QString compares code units, so é (U+00E9) sorts after z (U+007A) and not next to e as
        // in a dictionary.
        QTest::newRow("a time beyond ASCII") << QStringList{"2024-03-05 é", "2024-03-05 e", "2024-03-05 z"};
    }

    void sorts_times_as_their_texts()
    {
        QFETCH(QStringList, times);
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            // The model is used without a table or a view. The two empty headings stand for the
            // columns before the log's own.
            zv_log_model model(nullptr, QStringList{"", "", "time", "server", "severity", "details"});
            QVector<s_log_entry> entries;
            QVector<int> expected;
            for (int i = 0; i < times.size(); ++i) {
                s_log_entry row;
                row.filled = true;
                row.time = times.at(i);
                // The details carry the entry's original position, so rows with equal times can
                // still be told apart after sorting.
                row.details = QString::number(i);
                entries << row;
                expected << i;
            }
            // Descending swaps the operands instead of reversing the result, so ties keep their
            // original order both ways. For the first data row, ascending is 1, 4, 3, 0, 2 and
            // descending 0, 2, 3, 1, 4; a plain reversal would give 2, 0, 3, 4, 1.
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                return order == Qt::AscendingOrder ? times.at(a) < times.at(b) : times.at(b) < times.at(a);
            });
            model.set_entries(entries);
            model.sort(zv_log_model::log_time, order);
            QVector<int> sorted;
            for (int row = 0; row < model.rowCount(); ++row)
                sorted << model.index(row, 5).data().toString().trimmed().toInt();
            QCOMPARE(sorted, expected);
        }
    }

    void fits_the_rows_in_view_to_their_text()
    {
        QString text;
        // Three lines of text per entry need more than the 30 pixels of an unfitted row, so the
        // height alone shows whether a row was fitted.
        for (int i = 0; i < 200; ++i)
            text += entry(QStringLiteral("202403051%1").arg(i, 4, 10, QLatin1Char('0')), "0",
                          QStringLiteral("first line\nsecond line\nthird line %1").arg(i));
        view().m_day_names = QStringList{"sync_20240305"};
        view().m_day_texts = QStringList{text};
        view().display_log_files();
        m_page->resize(900, 400);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        zv_log_table& table = *view().m_log_table;
        view().m_log_view_tick.m_check_box->click();
        QVERIFY2(table.rowHeight(0) > 30, qPrintable(QString::number(table.rowHeight(0))));
        // Rows out of view wait until they are scrolled to; the fitted rows above push the last ones
        // down, so reaching the end takes a few scrolls, as it does for the user.
        QCOMPARE(table.rowHeight(199), 30);
        // Events are processed after each scroll so that the table can fit the rows now in view.
        // The limit of 20 ends the loop if the last row is not reached, and the check after it
        // then fails.
        for (int i = 0; i < 20 && table.rowHeight(199) == 30; ++i) {
            table.scrollToBottom();
            QCoreApplication::processEvents();
        }
        QVERIFY(table.rowHeight(199) > 30);
        // Rows that a keystroke brings back are fitted too, and unticking gives every row 30 pixels.
        QTest::keyClicks(view().m_log_filter.m_line_edit, "third");
        table.scrollToTop();
        // Fitting may come after the keystroke has returned, so the height is polled while events
        // run, for up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(table.rowHeight(0) > 30, 20000);
        view().m_log_view_tick.m_check_box->click();
        for (int row : {0, 100, 199})
            QCOMPARE(table.rowHeight(row), 30);
    }

    void copies_whole_rows_as_text()
    {
        view().m_day_names = QStringList{"sync_20240305"};
        // Cutting the first character removes the newline before each break mark. Left in, it
        // would end the text "first" and add an empty line to the copy.
        view().m_day_texts = QStringList{entry("20240305143207", "2", "first").mid(1) +
                                         entry("20240305143208", "0", "second").mid(1)};
        view().display_log_files();
        QApplication::clipboard()->setText("before");
        // Any text on the clipboard must survive a key that is not the one for copying.
        view().edit_call("x");
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        // Only the server cells are selected, yet whole rows are expected: the selection decides
        // which rows are copied, not which columns.
        view().m_log_table->selectionModel()->select(
            QItemSelection(view().m_log_model->index(0, 3), view().m_log_model->index(1, 3)),
            QItemSelectionModel::Select);
        view().edit_call("c");
        QCOMPARE(
            QApplication::clipboard()->text(),
            QStringLiteral("2024-03-05 14:32\tsrv1\tCritical\tfirst\n2024-03-05 14:32\tsrv1\tInfo\tsecond"));
        // Copying with nothing selected replaces the clipboard with an empty text; it does not
        // leave the former content.
        view().m_log_table->clearSelection();
        view().edit_call("c");
        QCOMPARE(QApplication::clipboard()->text(), QString());

        // The waiting row has one cell: its text alone, without tabs.
        choose_sync();
        view().find_slot();
        view().m_log_table->selectRow(0);
        view().edit_call("c");
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Fetching..."));
    }

    // A display in slices shows the rows, order and texts of one made in a single call, whatever the
    // header's column and the filter, showing its progress meanwhile.
    void displays_in_slices_what_one_call_shows_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("filter");
        QTest::newRow("by time") << int(zv_log_model::log_time) << int(Qt::AscendingOrder) << QString();
        QTest::newRow("by details, backwards")
            << int(zv_log_model::log_details) << int(Qt::DescendingOrder) << QString();
        // "DAY" matches the nine entries "first day 0" to "first day 8" and no other, in spite of
        // the case.
        QTest::newRow("by severity, filtered")
            << int(zv_log_model::log_severity) << int(Qt::AscendingOrder) << QStringLiteral("DAY");
    }
    void displays_in_slices_what_one_call_shows()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QString, filter);
        // Makes the whole display from scratch with the given slice size; 0 means in a single
        // call. The progress texts seen on the way are collected if a list is given.
        auto display = [&](int slice, QStringList* progress) {
            // A display changes what it starts from: it keeps the texts it read from the cache.
            // Both runs therefore begin with a new page and folder. Results of the first run must
            // be copied out before the second, as its page is gone by then.
            cleanup();
            init();
            make_days();
            // The sort column and the filter are set before the display starts, so the slices have
            // to respect both from the beginning.
            view().m_log_table->horizontalHeader()->setSortIndicator(column, Qt::SortOrder(order));
            view().filter_changed(filter);
            view().m_display_run->m_slice_rows = slice;
            view().display_log_files();
            int passes = 0;
            // Each pass lets the event loop carry the display on. The limit keeps a display that
            // does not end from hanging the test.
            for (; view().m_display_run->running() && passes < 10000; ++passes) {
                if (progress && QApplication::overrideCursor() &&
                    QApplication::overrideCursor()->shape() == Qt::WaitCursor && rows() == 1)
                    *progress << cell(0, 4);
                QCoreApplication::processEvents();
            }
            QVERIFY(!QApplication::overrideCursor());
            // With slice size 0 the display is over when the call returns, so no pass is made;
            // with any other size at least one is needed.
            QCOMPARE(passes > 0, slice > 0);
        };
        display(0, nullptr);
        const QStringList at_once = shown_rows();
        const QStringList texts_at_once = view().m_day_texts;
        // More rows than one slice of three, so that the second run really is divided.
        QVERIFY(at_once.size() >= 4);
        QStringList progress;
        display(3, &progress);
        QCOMPARE(shown_rows(), at_once);
        // The days read from the cache are kept for the search as in one call.
        QCOMPARE(view().m_day_texts, texts_at_once);
        // The pieces of the day texts: each day's newline before its first entry, and the short entry.
        QVERIFY2(!progress.filter(QRegularExpression("^Days [1-4] of 5$")).isEmpty(),
                 qPrintable(progress.join(", ")));
        // The sum is 16: the first day has 11 pieces (its newline, nine entries and the short
        // one), the fourth day 2 and the fifth 3. After one slice of three the count stands at 3.
        QVERIFY2(progress.contains("Entries 3 of 16"), qPrintable(progress.join(", ")));
        // The waiting text spans several columns. The span must be gone when the real rows are in,
        // or the first row would be drawn with its severity across its neighbours.
        QCOMPARE(view().m_log_table->columnSpan(0, 4), 1);
    }

    // A search, a reply, a clear and a close while a display goes on in slices end it: nothing of it
    // lands afterwards and the pointer is itself again.
    void ends_a_display_in_slices_for_what_comes_meanwhile_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("search") << QStringLiteral("search");
        QTest::newRow("reply") << QStringLiteral("reply");
        QTest::newRow("clear") << QStringLiteral("clear");
        QTest::newRow("close") << QStringLiteral("close");
    }
    void ends_a_display_in_slices_for_what_comes_meanwhile()
    {
        QFETCH(QString, meanwhile);
        make_days();
        // Slices of two leave the display unfinished after three passes. This is checked before
        // the interruption, since otherwise the test could pass with nothing to interrupt.
        view().m_display_run->m_slice_rows = 2;
        view().display_log_files();
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
        QVERIFY(view().m_display_run->running());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        if (meanwhile == "search") {
            // 6 March is neither cached nor among the prepared days, so the search must send a
            // request and show the waiting row.
            view().m_log_start_date.m_date_edit->setDate(QDate(2024, 3, 6));
            view().m_log_end_date.m_date_edit->setDate(QDate(2024, 3, 6));
            view().find_slot();
            QCOMPARE(m_sent->size(), 1);
        } else if (meanwhile == "reply") {
            // Puts the view in the state of having asked for 6 March; a record for a day not in
            // the list would be passed over.
            view().m_day_names = QStringList{"sync_20240306"};
            view().m_day_texts = QStringList{""};
            view().data_available_slot("log_files",
                                       reply("0", {{"sync_20240306", entry("20240306000000", "0", "new")}}));
        } else if (meanwhile == "clear") {
            m_page->clear();
        } else {
            // The page is destroyed in mid-display. The passes that follow give leftover events
            // their chance to run, and view() can't be used any more, so this branch returns
            // before the common checks.
            m_page.reset();
            QVERIFY(!QApplication::overrideCursor());
            for (int pass = 0; pass < 50; ++pass)
                QCoreApplication::processEvents();
            return;
        }
        QVERIFY(!view().m_display_run->running());
        // Enough passes for a slice still queued to run and spoil the rows compared below.
        for (int pass = 0; pass < 50; ++pass)
            QCoreApplication::processEvents();
        QVERIFY(!QApplication::overrideCursor());
        if (meanwhile == "search")
            QCOMPARE(shown_rows(), QStringList{"<none>|<none>|Fetching...|<none>||#000000"});
        else if (meanwhile == "reply")
            QCOMPARE(
                shown_rows(),
                QStringList{"2024-03-06 00:00|srv1|Info|new|12:00 am, Wednesday, 6 March, 2024|#000000"});
        else
            QCOMPARE(shown_rows(), QStringList{"<none>|<none>|<none>|<none>||#000000"});
    }

    void builds_from_the_installed_specification()
    {
        zv_string specification;
        QVERIFY(specification.load_file("../Resources/specification.txt"));
        zv_page_logs page(nullptr, specification.get_string("logs_spec"));
        // This page is made apart from init, so its views keep the folder and clock they were
        // built with.
        zv_log_view& installed = *page.m_log_views.at(0);
        // "none" and at least two real log types.
        QVERIFY(installed.m_log_type.m_combo_box->count() > 2);
        QCOMPARE(installed.m_log_type.m_combo_box->itemData(0).toString(), QStringLiteral("none"));
        QVERIFY(!installed.m_log_find_button.m_push_button->isEnabled());
        // One name for each of the severities 0 to 3, so that none of them falls back to the
        // category.
        QCOMPARE(installed.m_severity_names.size(), 4);
        QVERIFY(!installed.m_texts.get_string("holding_msg").isEmpty());
        QCOMPARE(installed.m_log_model->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Details"));
        // Widths of its own, so that the table does not fall back to the built-in list.
        const QString widths = installed.m_texts.get_string("log_table_widths");
        QVERIFY(zv_string(widths).get_clean_list("default", ",").size() >= 9);
        QCOMPARE(installed.m_log_table->m_column_widths, zv_table_widget::read_widths(widths));
        page.resize(1000, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The filter box has room for a few words, and the waiting text is shown whole, not elided.
        QLineEdit* filter = installed.m_log_filter.m_line_edit;
        // Measured in the box's own font, so the check holds whatever font the platform supplies.
        QVERIFY2(filter->width() >=
                     filter->fontMetrics().horizontalAdvance(QStringLiteral("a few words here")),
                 qPrintable(QString::number(filter->width())));
        installed.m_log_type.m_combo_box->setCurrentIndex(1);
        installed.m_log_find_button.m_push_button->click();
        QTableView* table = installed.m_log_table;
        const QString waiting = installed.m_texts.get_string("holding_msg");
        const QModelIndex waiting_cell = installed.m_log_model->index(0, 4);
        QCOMPARE(waiting_cell.data().toString(), waiting);
        // The visible rectangle includes the columns the cell spans. It has to exceed the text by
        // the style's margin on both sides, or the table would shorten the text with dots.
        QVERIFY(table->visualRect(waiting_cell).width() >
                table->fontMetrics().horizontalAdvance(waiting) +
                    2 * table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin));
        QVERIFY(page.grab().save(QStringLiteral(ZV_BINARY_DIR) + "/tests/logs_page.png"));
        // A new display has no waiting span left over.
        installed.clear_log_display(1);
        QCOMPARE(table->columnSpan(0, 4), 1);
    }
};

// Supplies main with a QApplication, which the widgets and the clipboard need, and runs the
// private slots, with init and cleanup around each test and each data row.
QTEST_MAIN(tst_log_view)
#include "test_log_view.moc"
