// The help page on a help folder of the test's own: the contents list, pages shown by topic, by row and
// by link, links handed to the desktop, the splitter position, the search with its normalised query
// and sorted results, and the yellow marks (a grab is written to the build folder).
#include "../../common/zv_test_home.h"
#include "zv_page_help.h"
#include "zv_tree_item.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// The pages declare their charset here, and latin.html is written without this head and with a
// byte that breaks UTF-8.
const QByteArray head =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head><body>";

// Receives the links that the desktop would open.
class link_catcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> m_opened;

public slots:
    // Qt finds this slot by name when a link is handed over, so it has to stay a slot that takes a
    // single URL.
    void open(const QUrl& url) { m_opened << url; }
};

} // namespace

// QtTest runs init and cleanup around every test function and every data row, so each case gets
// its own folder, log and page. A test may therefore rewrite help files or move the selection
// without affecting the next one.
class tst_page_help : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<zv_test_home> m_home;
    std::unique_ptr<zv_page_help> m_page;
    // Ends with a slash, because write() puts the file name straight after it.
    QString m_help;

    // Opening for writing truncates, so a test can replace a file that init has already written.
    // QVERIFY in a helper marks the test as failed but returns only from the helper, not from the
    // calling test.
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_help + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Builds the page from the files as they are at that moment, so a test that changes the
    // contents or the search index must do it before this call. The levels text carries saved
    // settings such as the splitter position; the default is an empty one. The page stays owned by
    // the fixture.
    zv_page_help& make(const QString& levels = QString())
    {
        m_page =
            std::make_unique<zv_page_help>(nullptr,
                                           "<contents_label>Contents</contents_label>"
                                           "<search_label>Search</search_label>"
                                           "<search_button_label>Go</search_button_label>"
                                           "<search_nothing_found>Nothing found for:</search_nothing_found>",
                                           levels);
        return *m_page;
    }
    QString current_row() const
    {
        auto* item = static_cast<zv_tree_item*>(m_page->m_contents_tree->currentItem());
        return item ? item->m_id : QStringLiteral("<none>");
    }
    // Each result becomes its shown text, a comma and its stored target, for example
    // "Printing,print.html". The "nothing found" line has no target, so it ends in a bare comma,
    // and the tests recognise it by that.
    QStringList results() const
    {
        QStringList list;
        for (int i = 0; i < m_page->m_search_list->count(); ++i)
            list << m_page->m_search_list->item(i)->text() + "," +
                        m_page->m_search_list->item(i)->data(Qt::UserRole).toString();
        return list;
    }
    QString editor_log() const
    {
        QFile file(QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + "/Zovira/logs/editor.log");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        // Has to exist before the next line, which reads the data folder from the environment.
        m_home = std::make_unique<zv_test_home>();
        const QString data = QString::fromUtf8(qgetenv("XDG_DATA_HOME"));
        QDir().mkpath(data + "/Zovira/logs");
        // Leaves an empty log: the temporary file object closes at the end of the statement, and
        // truncation removes earlier text. A message found later was therefore written during the
        // current test.
        QFile(data + "/Zovira/logs/editor.log").open(QIODevice::WriteOnly);
        m_help = m_root->path() + "/Resources/help/";
        QDir().mkpath(m_help);
        QDir().mkpath(m_root->path() + "/bin");
        // The help folder is reached by a path relative to the working directory: from bin it is
        // ../Resources/help/, the form one of the link rows uses. bin must already exist for the
        // change of directory to work.
        QDir::setCurrent(m_root->path() + "/bin");
        // Seven items, of which five become rows: the empty item ends the list, so "After the end"
        // is not reached. The blanks in the first name test trimming and collapsing, page_users
        // appears twice, and "No file" gives a row with an empty id.
        write("contents", "<item><name>  Start   page </name><file>page_help</file></item>"
                          "<item><name>Logs</name><file>page_logs</file></item>"
                          "<item><name>Users</name><file>page_users</file></item>"
                          "<item><name>No file</name></item>"
                          "<item><name>Users again</name><file>page_users</file></item>"
                          "<item></item><item><name>After the end</name><file>page_me</file></item>");
        // Each line is a key, a bar, and targets of the form title,file separated by semicolons.
        // The blank line, the line with three fields, the line with one field and the broken
        // targets under "odd" are deliberate, and other tests count on their positions.
        write("search", "logon|Logging on,logon.html;Start,page_help.html\n"
                        "\n"
                        "a|b|c\n"
                        "printing|Printing,print.html;Zebra,z.html;apple,a.html\n"
                        "email|Mail,mail.html\n"
                        "settings|Mail,mail.html;Setup,setup.html\n"
                        "odd|A,a.html;;B;C,c,d.html\n"
                        "only one field\n"
                        "marks|Marks,marks.html\n"
                        "marking|Marking,marking.html;Marks,marks.html\n"
                        "question|Questions,q.html\n");
        write("page_help.html", head + "<p>Start here.</p></body></html>");
        write("page_users.html", head + "<p>Users.</p></body></html>");
        write("page_logs.html", head + "<p id=\"x\">Logs.</p></body></html>");
        write("logon.html", head + "<p>How to LogOn: logon, then log on again.</p><p>ab</p></body></html>");
        write("print.html", head + "<p>Printing a Blueprint</p></body></html>");
        // The byte E9 opens a three-byte sequence in UTF-8, but "<" follows it, so the page cannot
        // be decoded as UTF-8.
        write("latin.html", "<html><body><p>caf\xe9</p></body></html>");
        write("links.html", head + "<p><a href=\"https://www.zovira.example/\">web</a></p></body></html>");
    }
    void cleanup()
    {
        // The page goes first, while the home and the folder it was built on still exist.
        m_page.reset();
        m_home.reset();
        m_root.reset();
    }

    void lists_the_contents_up_to_an_empty_item()
    {
        zv_page_help& page = make();
        QCOMPARE(page.m_contents_tree->topLevelItemCount(), 5);
        QCOMPARE(page.m_contents_tree->topLevelItem(0)->text(0), QStringLiteral("Start page"));
        // No topic has been asked for yet, so the first row and its page are what a new page opens
        // with.
        QCOMPARE(current_row(), QStringLiteral("page_help"));
        QVERIFY(page.m_help_browser->toPlainText().contains("Start here."));
        QCOMPARE(page.m_help_tabs->tabText(1), QStringLiteral("Search"));
    }

    void shows_a_topic_and_its_row()
    {
        zv_page_help& page = make();
        page.show_help("page_users");
        QCOMPARE(page.m_help_tabs->currentIndex(), 0);
        QCOMPARE(current_row(), QStringLiteral("page_users"));
        QVERIFY(page.m_help_browser->toPlainText().contains("Users."));

        // In lower case this name is special: it turns to the search tab and leaves the shown page
        // alone.
        page.show_help("search");
        QCOMPARE(page.m_help_tabs->currentIndex(), 1);
        QVERIFY(page.m_help_browser->toPlainText().contains("Users."));

        // "Search" is an ordinary topic: a missing page shows nothing, is logged, and keeps the row.
        page.show_help("Search");
        QCOMPARE(page.m_help_tabs->currentIndex(), 0);
        QCOMPARE(current_row(), QStringLiteral("page_users"));
        QVERIFY(editor_log().contains("help page is missing: Search.html"));

        page.help_item_changed(page.m_contents_tree->topLevelItem(1), 0);
        QVERIFY(page.m_help_browser->toPlainText().contains("Logs."));

        page.display_selected_page("latin");
        QVERIFY(editor_log().contains("help page is not UTF-8: latin.html"));
    }

    void follows_links_in_the_list_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("row");
        QTest::newRow("page") << "page_logs.html"
                              << "page_logs";
        // The folder, the ending and the anchor are all dropped before the row is looked up, which
        // leaves page_logs.
        QTest::newRow("anchor") << "../Resources/help/page_logs.html#x"
                                << "page_logs";
        // The row without a file has an empty id, which an empty name finds.
        QTest::newRow("no full stop") << "folder/page_logs"
                                      << "";
        // No row has this name, so the selection stays on the start row.
        QTest::newRow("unknown") << "nothing.html"
                                 << "page_help";
    }
    void follows_links_in_the_list()
    {
        QFETCH(QString, link);
        QFETCH(QString, row);
        zv_page_help& page = make();
        page.linked_item_clicked(QUrl(link));
        QCOMPARE(current_row(), row);
    }

    void hands_web_links_to_the_desktop()
    {
        link_catcher catcher;
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        zv_page_help& page = make();
        page.m_help_browser->setSource(QUrl("links.html"));
        page.show();
        page.m_help_browser->setFocus();
        // Tab moves the focus to the first link in the browser and Return follows it, so the link
        // takes the same path as a user's key press.
        QTest::keyClick(page.m_help_browser, Qt::Key_Tab);
        QTest::keyClick(page.m_help_browser, Qt::Key_Return);
        // Done before the comparisons, because a failed one returns at once and would skip it.
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(catcher.m_opened, QList<QUrl>{QUrl("https://www.zovira.example/")});
        QCOMPARE(current_row(), QStringLiteral("page_help"));
    }

    void keeps_the_splitter_position_data()
    {
        QTest::addColumn<QString>("levels");
        QTest::addColumn<bool>("restored");
        QTest::newRow("two sizes") << "<help_splitter>200,700</help_splitter>" << true;
        // Empty parts are skipped, so this reads as the same two sizes as the row above.
        QTest::newRow("an empty part") << "<help_splitter>200,,700</help_splitter>" << true;
        QTest::newRow("one size") << "<help_splitter>300</help_splitter>" << false;
        QTest::newRow("not a number") << "<help_splitter>x,700</help_splitter>" << false;
        QTest::newRow("nothing") << QString() << false;
    }
    void keeps_the_splitter_position()
    {
        QFETCH(QString, levels);
        QFETCH(bool, restored);
        zv_page_help& page = make(levels);
        page.resize(900, 400);
        page.show();
        // The splitter has its real sizes only after the window has been laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The saved sizes add up to the full 900 pixels, but the handle between the panes needs
        // some of them, hence the small tolerance.
        if (restored)
            QVERIFY2(qAbs(page.sizes().first() - 200) <= 5, qPrintable(page.find_splitter_position()));
        else
            QVERIFY(page.sizes().first() <= 320);
        const QString position = page.find_splitter_position();
        QVERIFY(position.startsWith("<help_splitter>") && position.endsWith("</help_splitter>"));
        // Round trip: the text saved by one page is the settings of a second. Both get the same
        // window size, since a splitter scales its panes to the width available and the sizes
        // could not match otherwise.
        zv_page_help again(nullptr, QString(), position);
        again.resize(900, 400);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.sizes(), page.sizes());
    }

    void normalises_the_query_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("hyphen and brackets") << "E-Mail (Settings)"
                                             << "email settings";
        // A deleted character leaves no blank behind, so the two words become one.
        QTest::newRow("comma joins") << "reports,printing"
                                     << "reportsprinting";
        QTest::newRow("blanks") << "how to  log \t  on"
                                << "how to log on";
        QTest::newRow("only deleted") << " ,./\\'\"-() "
                                      << "";
    }
    void normalises_the_query()
    {
        QFETCH(QString, query);
        QFETCH(QString, normalised);
        QCOMPARE(zv_page_help::normalised_query(query), normalised);
    }

    void lists_sorted_results_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("acceptance") << "Log-On"
                                    << QStringList{"Logging on,logon.html", "Start,page_help.html"};
        // "reports" is in no key, so the results come from "printing" alone. The order follows
        // character codes, which puts "Zebra" before "apple".
        QTest::newRow("capitals first, no duplicates")
            << "reports printing" << QStringList{"Printing,print.html", "Zebra,z.html", "apple,a.html"};
        // Mail is reached through both "email" and "settings", Setup through "settings" only. Mail
        // is still listed once.
        QTest::newRow("most words first")
            << "E-Mail settings" << QStringList{"Mail,mail.html", "Setup,setup.html"};
        // Marks is a target of two matching keys and Marking of one, yet Marking comes first. The
        // rank counts the words of the query, not the keys they hit, and the tie is settled by
        // title.
        QTest::newRow("a word finds its forms")
            << "mark" << QStringList{"Marking,marking.html", "Marks,marks.html"};
        QTest::newRow("an ending finds the word")
            << "marked" << QStringList{"Marking,marking.html", "Marks,marks.html"};
        QTest::newRow("part of a word finds nothing") << "prin" << QStringList{"Nothing found for: prin,"};
        QTest::newRow("stop words find nothing") << "how the" << QStringList{"Nothing found for: how the,"};
        QTest::newRow("a question mark") << "question?" << QStringList{"Questions,q.html"};
        QTest::newRow("a plural finds its singular") << "Questions" << QStringList{"Questions,q.html"};
        QTest::newRow("short words find nothing") << "ma qu" << QStringList{"Nothing found for: ma qu,"};
        // Only "A,a.html" has exactly a title and a file. The empty target, "B" and "C,c,d.html"
        // are dropped, while the rest of the line stays usable.
        QTest::newRow("malformed targets") << "odd" << QStringList{"A,a.html"};
        // A query that is empty once normalised gives an empty list, without the "nothing found"
        // line.
        QTest::newRow("nothing typed") << "   " << QStringList();
        QTest::newRow("nothing found, shown as typed")
            << "<b>zebra</b>" << QStringList{"Nothing found for: <b>zebra</b>,"};
        QTest::newRow("query in capitals")
            << "LOGON" << QStringList{"Logging on,logon.html", "Start,page_help.html"};
    }
    void lists_sorted_results()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        zv_page_help& page = make();
        page.m_search_edit->setText(query);
        QTest::keyClick(page.m_search_edit, Qt::Key_Return);
        QCOMPARE(results(), expected);
        // The "nothing found" line opens nothing.
        if (expected.size() == 1 && expected.first().endsWith(','))
            QCOMPARE(page.m_search_list->item(0)->flags(), Qt::NoItemFlags);
    }

    // A title longer than the narrow list is wide is shown whole, over more lines.
    void shows_a_long_title_whole_in_the_narrow_list()
    {
        const QString title = "Choosing the account of new users when a station has only one account";
        // Replaces the whole index, and has to come before make(), which reads it.
        write("search", ("account|" + title + ",account.html\n").toUtf8());
        zv_page_help& page = make();
        page.resize(800, 600);
        page.m_help_tabs->setMaximumWidth(255);
        page.m_help_tabs->setCurrentIndex(1);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.m_search_edit->setText("account");
        QTest::keyClick(page.m_search_edit, Qt::Key_Return);
        QCOMPARE(page.m_search_list->count(), 1);
        QListWidgetItem* item = page.m_search_list->item(0);
        QCOMPARE(item->text(), title);
        const QRect shown = page.m_search_list->visualItemRect(item);
        const QFontMetrics metrics(page.m_search_list->font());
        // Guards the test itself: if the title fitted on one line, the height check below would
        // prove nothing about wrapping.
        QVERIFY2(metrics.horizontalAdvance(title) > page.m_search_list->viewport()->width(),
                 "the list is wide enough for the whole title on one line");
        const int room = page.m_search_list->viewport()->width();
        QVERIFY2(shown.right() <= room, qPrintable(QString("%1 > %2").arg(shown.right()).arg(room)));
        // Measures the height the wrapped title needs at the list's width; 10000 is just more
        // height than it can use.
        const QRect needed = metrics.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, title);
        QVERIFY2(shown.height() >= needed.height(),
                 qPrintable(QString("%1 < %2").arg(shown.height()).arg(needed.height())));
    }

    void logs_malformed_search_lines()
    {
        zv_page_help& page = make();
        // Eleven lines less the blank one and the two malformed ones.
        QCOMPARE(page.m_search_keys.size(), 8);
        // Keys and targets are parallel lists matched by index, so a rejected line must add to
        // neither.
        QCOMPARE(page.m_search_keys.size(), page.m_search_targets.size());
        // The number counts from zero and passes over blank lines: logon is 0 and this line is 1,
        // although a blank line stands between them. The fields are logged joined by commas.
        QVERIFY(editor_log().contains("search entry wrong size: 1 a,b,c"));
        QVERIFY(editor_log().contains("search entry wrong size: 6 only one field"));
    }

    void marks_the_searched_words_in_yellow()
    {
        zv_page_help& page = make();
        page.resize(700, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.m_search_edit->setText("how to logon ab");
        page.help_search();
        // Only the words the index holds are marked: never a stop word or a two-letter word.
        QCOMPARE(page.m_search_words, QStringList{"logon"});
        QListWidgetItem* first = page.m_search_list->item(0);
        QVERIFY(first);
        page.search_item_selected(first);

        // Collects the yellow stretches of the blocks containing the given text, each followed by
        // a bar. It reads the formats laid over the text by the layout, which are not part of the
        // document's own character formats.
        auto marked = [&page](const QString& paragraph) {
            QString text;
            for (QTextBlock block = page.m_help_browser->document()->begin(); block.isValid();
                 block = block.next()) {
                if (!block.text().contains(paragraph))
                    continue;
                for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
                    if (range.format.background().color() == QColor(Qt::yellow))
                        text += block.text().mid(range.start, range.length) + "|";
                }
            }
            return text;
        };
        // Polls, because the marks may appear only after the event loop has run. Case is ignored,
        // and "log on" in two words stays unmarked.
        QTRY_COMPARE_WITH_TIMEOUT(marked("How to"), QStringLiteral("LogOn|logon|"), 20000);
        // Two-letter words are never marked.
        QCOMPARE(marked("ab"), QString());

        const QImage grab = page.grab().toImage();
        grab.save(QStringLiteral(ZV_BINARY_DIR) + "/tests/help_search_marks.png");
        bool yellow = false;
        // Looks for one pixel of pure yellow, which shows that the marks are really painted and
        // not just recorded in the layout.
        for (int y = 0; y < grab.height() && !yellow; ++y)
            for (int x = 0; x < grab.width() && !yellow; ++x)
                yellow = grab.pixelColor(x, y) == QColor(Qt::yellow);
        QVERIFY(yellow);

        // Another page shown later keeps the marks of the last opened search.
        page.m_search_edit->setText("print");
        // Searching only fills the list. The marks still belong to "logon", which print.html does
        // not contain, so it shows none until a result of this search is opened.
        page.help_search();
        page.show_help("page_users");
        page.m_help_browser->setSource(QUrl("print.html"));
        QTRY_COMPARE_WITH_TIMEOUT(marked("Printing"), QString(), 20000);
        page.search_item_selected(page.m_search_list->item(0));
        // Whole words: "print" marks "Printing", never the end of "Blueprint".
        QTRY_COMPARE_WITH_TIMEOUT(marked("Printing"), QStringLiteral("Printing|"), 20000);
    }
};

// Supplies main() with the application object that widgets need. The moc file is included
// afterwards because the Q_OBJECT classes are defined in this source file, not in a header.
QTEST_MAIN(tst_page_help)
#include "test_page_help.moc"
