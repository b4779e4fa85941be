// The installed help, read with the help page's own loaders: every contents row and search result
// names a page that exists, every topic that the program asks for has its page and its row, every
// line splits as the search expects, and every page is UTF-8 and says so.
#include "zv_page_help.h"

#include <QListWidget>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCodec>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QtTest>

#include <memory>

namespace {

// Checks the installed help against the installed specification and against the search of a real
// help page, with no station involved. One group of tests reads the help as files: the contents
// and search lists, links, encoding and headings. A second strips the pages to plain text and
// looks in it for the labels that the program shows, so a renamed label fails until the help
// follows. A third types queries into a help page and looks at which sections come back and in
// what order. Since the files are the tested data, a change to a page, the search list or the
// specification can fail a test here without any change of code.
const QStringList required_topics = {"page_help",        "page_me",       "page_content",  "page_users",
                                     "page_user_groups", "page_accounts", "page_analysis", "page_database",
                                     "page_logs",        "index",         "preferences"};

QString help_file(const QString& name)
{
    // The name is used as it stands, so a page needs its ".html" while the contents and search
    // lists have no extension. An empty name gives the folder itself, which the directory listings
    // below rely on.
    return QStringLiteral(ZV_BINARY_DIR) + "/Resources/help/" + name;
}

QString read(const QString& name)
{
    // The file is read through the program's own text class, so that the tests see the text as the
    // page's loaders would get it.
    zv_string text;
    text.load_file(help_file(name));
    return text.m_text;
}

} // namespace

// The tests share nothing but the helper below and the page it holds. Those that only read files
// do not need a page at all.
class tst_help_files : public QObject
{
    Q_OBJECT

    std::unique_ptr<zv_page_help> m_page;

    // The help page on the installed help, as the program opens it from bin/.
    zv_page_help& installed_page()
    {
        // Set before the page is made, because the page gets no path to the help and has to find
        // it from the working directory.
        QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
        zv_string specification;
        specification.load_file(QStringLiteral(ZV_BINARY_DIR) + "/Resources/specification.txt");
        // Each call replaces the page of the call before it, so every data row starts with a fresh
        // search, and a reference kept from an earlier call is no longer valid.
        m_page = std::make_unique<zv_page_help>(nullptr, specification.get_string("help_spec"), QString());
        return *m_page;
    }

private slots:
    void every_required_topic_has_a_page_and_a_row()
    {
        // Each row is a pair: first the title shown in the contents, second the topic, which is a
        // page name without its extension.
        const auto rows = zv_page_help::load_contents(read("contents"));
        QStringList topics;
        for (const auto& row : rows) {
            QVERIFY2(!row.first.trimmed().isEmpty(), qPrintable(row.second));
            // An angle bracket in a title means that the loader cut a line at the wrong place and
            // left markup in it.
            QVERIFY2(!row.first.contains('<') && !row.first.contains('>'), qPrintable(row.first));
            // The extension is added here: the topic page_logs needs the file page_logs.html.
            QVERIFY2(QFile::exists(help_file(row.second + ".html")), qPrintable(row.second));
            topics << row.second;
        }
        for (const QString& topic : required_topics) {
            QVERIFY2(topics.contains(topic), qPrintable(topic));
            // The program asks for a topic by its bare name, so a name with an extension, a folder
            // or an anchor in it would not lead to the right file.
            QVERIFY2(!topic.contains('.') && !topic.contains('/') && !topic.contains('#'), qPrintable(topic));
        }
    }

    void every_search_line_splits_and_names_a_page()
    {
        const QString text = read("search");
        // Only empty lines are left out of the count, so each remaining line has to turn up in the
        // index.
        const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        const auto index = zv_page_help::load_search_index(text);
        // The sizes have to agree before the lines are looked at: a line that the loader dropped
        // would otherwise go unnoticed, since the loop sees only those that it kept.
        QCOMPARE(index.size(), lines.size());
        for (const auto& line : index) {
            const QString& key = line.first;
            QVERIFY2(key.size() >= 3, qPrintable(key));
            // A typed query is normalised before it is looked up, so a key that normalising would
            // change could not be reached by the query that it stands for.
            QCOMPARE(key, zv_page_help::normalised_query(key));
            // Spaces around the separators would become part of a title or a file name, as the
            // results are split without trimming.
            QVERIFY2(!line.second.contains(' ' + QString(';')) && !line.second.startsWith(' '),
                     qPrintable(key));
            // One key can lead to several results, parted by semicolons, each a title and a target
            // parted by a comma.
            for (const QString& result : line.second.split(';')) {
                const QStringList parts = result.split(',');
                // Two parts exactly: a comma inside a title would make three and move the target
                // out of its place.
                QVERIFY2(parts.size() == 2, qPrintable(result));
                // The anchor is cut off for the file check, so page_content.html#links is looked
                // up as page_content.html. Unlike the contents rows, these targets carry the
                // extension.
                const QString file = parts.at(1).section('#', 0, 0);
                QVERIFY2(QFile::exists(help_file(file)), qPrintable(result));
            }
        }
    }

    void every_page_is_utf8_and_says_so()
    {
        const QStringList pages = QDir(help_file(QString())).entryList({"*.html"}, QDir::Files);
        // Without a lower bound an empty or misplaced folder would pass, because the loop below
        // would have nothing to check.
        QVERIFY(pages.size() >= required_topics.size());
        for (const QString& page : pages) {
            QFile file(help_file(page));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // The state collects the count of invalid bytes during the conversion. The converted
            // text itself is not needed.
            QTextCodec::ConverterState state;
            QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
            QVERIFY2(state.invalidChars == 0, qPrintable(page));
            // Browsers look for the encoding only in the first 1024 bytes of a page, so a
            // declaration further down would not count.
            QVERIFY2(bytes.left(1024).contains("charset=utf-8"), qPrintable(page));
            QVERIFY2(!bytes.contains("<script"), qPrintable(page));
            // Every relative link names a page that exists.
            int at = 0;
            // Walks through the raw bytes from one link to the next. The step of 6 is the length
            // of the search text: it moves to the start of the address and also keeps the next
            // search from finding the same link again.
            while ((at = bytes.indexOf("href=\"", at)) >= 0) {
                at += 6;
                const QString link = QString::fromUtf8(bytes.mid(at, bytes.indexOf('"', at) - at));
                // Web and mail addresses name no installed file and are left alone; at has already
                // moved on, so continue does not loop on the spot.
                if (link.startsWith("https:") || link.startsWith("mailto:"))
                    continue;
                // Only the part before "#" is checked. For page_me.html#monitor that is
                // page_me.html; for a link within the page, such as #rules, it is empty, which
                // gives the help folder itself and so passes.
                QVERIFY2(QFile::exists(help_file(link.section('#', 0, 0))), qPrintable(page + ": " + link));
            }
        }
    }

    // A page's help names the tabs, buttons and global edits the page shows, in the page's own words.
    void page_help_names_what_the_page_offers_data()
    {
        // The last column holds keys, not the labels themselves. The labels are looked up in the
        // specification at run time, so a new wording there is what the help is held to.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("user groups") << "page_user_groups.html"
                                     << "user_groups_spec" << QStringList{"find_groups_tab_label",
                                                                          "view_group_tab_label",
                                                                          "create_user_groups_tab_label",
                                                                          "create_import_button_label",
                                                                          "create_button_label",
                                                                          "save_button_label",
                                                                          "individual_history_button_label",
                                                                          "find_button_name"};
        // A key with a dot reaches into a nested record: individual_logo_button.label_load is the
        // load label inside that button's record.
        QTest::newRow("accounts") << "page_accounts.html"
                                  << "accounts_spec"
                                  << QStringList{"find_accounts_tab_label",
                                                 "view_account_tab_label",
                                                 "create_accounts_tab_label",
                                                 "create_import_button_label",
                                                 "create_button_label",
                                                 "individual_logo_button.label_load",
                                                 "individual_icon_button.label_load",
                                                 "individual_history_button_label",
                                                 "find_button_name"};
        QTest::newRow("users") << "page_users.html"
                               << "user_spec"
                               << QStringList{"find_users_tab_label",
                                              "view_user_tab_label",
                                              "create_users_tab_label",
                                              "create_import_button_label",
                                              "create_button_label",
                                              "individual_email_button_label",
                                              "individual_history_button_label",
                                              "individual_activity_button_label",
                                              "individual_save_as_button_label",
                                              "find_button_name"};
        QTest::newRow("content") << "page_content.html"
                                 << "content_spec"
                                 << QStringList{
                                        "find_contents_tab_label", "view_tab_label",    "access_tab_label",
                                        "screen_tab_label",        "results_tab_label", "create_button_label",
                                        "save_button_label",       "table_header_view", "find_button_name"};
        // No keys are listed here because this page's form comes from control records, which the
        // test reads out by pattern.
        QTest::newRow("database") << "page_database.html"
                                  << "database_spec" << QStringList{};
        QTest::newRow("logs") << "page_logs.html"
                              << "logs_spec"
                              << QStringList{"logs_tab_label", "log_type.label", "log_filter.label",
                                             "log_find_button.button_label", "log_view_tick.check_box_label"};
        QTest::newRow("home") << "page_me.html"
                              << "me_spec"
                              << QStringList{"content_button",      "users_button",    "usergroups_button",
                                             "accounts_button",     "analysis_button", "database_button",
                                             "logs_button",         "logged_on_as",    "local_log_on",
                                             "pause_button",        "finish_button",   "system_heading",
                                             "system_result_label", "user_info_label", "status_info_label"};
    }

    void page_help_names_what_the_page_offers()
    {
        QFETCH(QString, page);
        QFETCH(QString, spec);
        QFETCH(QStringList, labels);
        zv_string specification;
        QVERIFY(specification.load_file(QStringLiteral(ZV_BINARY_DIR) + "/Resources/specification.txt"));
        // The section is wrapped as a record of its own, so that the keys of the data rows are
        // looked up within this page's texts.
        zv_string texts(specification.get_string(spec));
        QVERIFY(!texts.m_text.isEmpty());
        // Markup is dropped and runs of white space become one blank, so a label that is set in
        // italics or broken over two lines in the file is still found.
        const QString help = QTextDocumentFragment::fromHtml(read(page)).toPlainText().simplified();
        for (const QString& key : labels) {
            const QString label = texts.get_string(key).simplified();
            // An empty text means that the key no longer exists. Without this check it would pass,
            // as every text contains the empty one.
            QVERIFY2(!label.isEmpty(), qPrintable(key));
            QVERIFY2(help.contains(label, Qt::CaseInsensitive), qPrintable(page + ": " + label));
        }
        // Every section of a page built from control records is named.
        QRegularExpressionMatchIterator sections =
            QRegularExpression("<type>(title|save_button)</type><display_name>([^<]+)</display_name>")
                .globalMatch(texts.m_text);
        // Titles and save buttons are taken here; the other control types are left to
        // every_option_is_named_in_its_page_help.
        while (sections.hasNext()) {
            const QString name = sections.next().captured(2).simplified();
            QVERIFY2(help.contains(name, Qt::CaseInsensitive), qPrintable(page + ": " + name));
        }
        // Every global edit the page offers is described.
        const QString choices = texts.get_string(QStringLiteral("global_edit_what_to_change"));
        QRegularExpressionMatchIterator names =
            QRegularExpression("<name>([^<]+)</name>").globalMatch(choices);
        // The pages with a find tab have global edits.
        QVERIFY(!labels.contains("find_button_name") || names.hasNext());
        while (names.hasNext()) {
            const QString name = names.next().captured(1).simplified();
            QVERIFY2(help.contains(name, Qt::CaseInsensitive), qPrintable(page + ": " + name));
        }
        // Only the Details arrow opens a record; a click on the row selects it.
        QVERIFY(!help.contains(QStringLiteral("click a row to see"), Qt::CaseInsensitive));
    }

    // The index is built from the pages' own words: the installed search finds what authors ask for,
    // and every section by the words of its heading.
    void the_search_finds_the_pages_words_data()
    {
        // The target has to be among the results, at any place. What comes first is tested
        // separately by answers_what_a_new_author_types.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("target");
        QTest::newRow("feedback") << "feedback"
                                  << "page_content.html#links";
        QTest::newRow("template") << "template"
                                  << "page_content.html#templates";
        QTest::newRow("drag") << "drag"
                              << "page_content.html#answers";
        QTest::newRow("true") << "true"
                              << "page_content.html#answers";
        QTest::newRow("question") << "question"
                                  << "page_content.html#answers";
        QTest::newRow("mark") << "mark"
                              << "page_content.html#edit";
        // The plural has to lead to the same section as "template" above, although the query is
        // another word.
        QTest::newRow("plural") << "templates"
                                << "page_content.html#templates";
        QTest::newRow("link handles") << "link handles"
                                      << "page_content.html#links";
        QTest::newRow("saved") << "saved"
                               << "page_content.html#view";
    }
    void the_search_finds_the_pages_words()
    {
        QFETCH(QString, query);
        QFETCH(QString, target);
        zv_page_help& page = installed_page();
        // The text is set and the search called directly, so no key press or button is needed and
        // the list is filled when the call returns.
        page.m_search_edit->setText(query);
        page.help_search();
        QStringList found;
        for (int i = 0; i < page.m_search_list->count(); ++i)
            found << page.m_search_list->item(i)->data(Qt::UserRole).toString();
        QVERIFY2(found.contains(target), qPrintable(found.join(' ')));
        // One query is carried through to the opened page, since that part needs a window on
        // screen and is slow; the other rows stop at the list.
        if (query == QLatin1String("feedback")) {
            // The found section, opened from the search tab, with the word marked.
            page.show_help(QStringLiteral("search"));
            // The size is fixed so that the section lies below what the first screenful shows. In
            // a window as tall as the page there would be nothing to scroll, and the check of the
            // scroll bar would fail.
            page.resize(1000, 600);
            page.show();
            // Scrolling needs a laid-out document, so the item is opened only once the window is
            // really on screen.
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            page.search_item_selected(page.m_search_list->item(found.indexOf(target)));
            // The page may load and scroll after the call has returned, hence the wait. Any value
            // above 0 shows that it did not stay at the top.
            QTRY_VERIFY_WITH_TIMEOUT(page.m_help_browser->verticalScrollBar()->value() > 0, 20000);
            // Looks at the additional formats of each block's layout, where a highlighter puts its
            // marks. The document's own bold or italic text is not kept there, so styled help text
            // does not count as a mark.
            const auto marked = [&page] {
                for (QTextBlock block = page.m_help_browser->document()->begin(); block.isValid();
                     block = block.next())
                    if (!block.layout()->formats().isEmpty())
                        return true;
                return false;
            };
            QTRY_VERIFY_WITH_TIMEOUT(marked(), 20000);
            // The picture of the result is left in the tests folder for a person to look at; the
            // test only requires that it could be saved.
            QVERIFY(page.grab().save(QStringLiteral(ZV_BINARY_DIR) + "/tests/help_search_feedback.png"));
        }
    }
    // What a new author types: the section that answers it comes first (or among the first three where
    // the query is one broad word), and a two-word query ranks the sections holding both above either.
    void answers_what_a_new_author_types_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("within");
        // The query also serves as the row's name, so each query may be used once to keep the
        // names distinct. A row that gives no third value asks for the very first place.
        const auto row = [](const char* query, const char* target, int within = 1) {
            QTest::newRow(query) << query << target << within;
        };
        row("pass", "page_content.html#rules");
        row("pass mark", "page_content.html#rules");
        row("pass level", "page_content.html#rules");
        row("results rules", "page_content.html#rules");
        row("try again", "page_content.html#rules");
        // One broad word fits several sections about equally well, so a place among the first
        // three is enough.
        row("categories", "page_content.html#rules", 3);
        row("undo", "page_content.html#undo");
        row("redo", "page_content.html#undo");
        row("feedback", "page_content.html#links", 3);
        row("template", "page_content.html#templates");
        row("drag", "page_content.html#answers", 3);
        row("picture", "page_content.html#media");
        row("sound", "page_content.html#media");
        row("video", "page_content.html#media");
        row("publish", "page_content.html#publish");
        row("preview", "page_content.html#publish", 3);
        // A newcomer's own questions, as typed: whole words, stop words left out, the section that
        // answers it first.
        row("how do I add a question", "page_content.html#answers");
        // The same question with its question mark, so punctuation must change neither the match
        // nor the order.
        row("how do I add a question?", "page_content.html#answers");
        row("delete a screen", "page_content.html#templates");
        // Differs from the row above in the leading words and in the plural, and has to reach the
        // same section first.
        row("how can I delete screens", "page_content.html#templates");
        row("add a new screen", "page_content.html#templates");
        row("duplicate a screen", "page_content.html#templates");
        row("time limit", "page_content.html#controls");
        row("timer", "page_content.html#controls");
        row("countdown", "page_content.html#controls");
        row("show the correct answers", "page_content.html#controls");
        row("give students the exam", "page_content.html#publish");
        row("print results", "page_content.html#results");
        // A query of several words whose answer is not the section on marks in general: the words
        // have to be weighed together and not one at a time.
        row("negative marks for wrong answers", "page_content.html#answers");
        row("bold text", "page_content.html#text");
        row("font", "page_content.html#text");
        row("italic", "page_content.html#text");
        row("heading style", "page_content.html#text");
        row("change the order of the screens", "page_content.html#edit");
        row("export the exam to a folder", "page_content.html#publish");
        row("add a picture", "page_content.html#media");
        row("undo a change", "page_content.html#undo");
        row("import users from a file", "page_users.html#import");
        row("pause a live exam", "page_me.html#monitor");
        // The administrator's first question.
        row("add a station", "preferences.html#new");
        row("connect to a station", "preferences.html#new");
        row("new connection", "preferences.html#new");
        // Questions about the options the pages offer, put as a newcomer would: the section that names
        // the option answers them among the first three.
        row("make the exam open only on weekdays", "page_content.html#days", 3);
        // Such a query shares few words with any heading, so it depends on the section's own words
        // and on the everyday words that the specification lists.
        row("the exam should close at 5pm", "page_content.html#days", 3);
        row("students must pass the first test before the second", "page_content.html#access", 3);
        row("a teacher must be in the room to start the exam", "page_content.html#access", 3);
        row("give every student different questions", "page_content.html#options", 3);
        row("pick 20 questions at random", "page_content.html#options", 3);
        row("the result expires after a year", "page_content.html#validity", 3);
        row("use the same settings for many exams", "page_content.html#lending", 3);
        row("give a certificate", "page_content.html#pdf", 3);
        row("download the results as a pdf", "page_content.html#pdf", 3);
        row("ask students how confident they are", "page_content.html#options", 3);
        row("let students report a problem with a question", "page_content.html#options", 3);
        row("change what students are called", "page_database.html#names", 3);
        row("set the time zone", "page_database.html#station", 3);
        row("only allow one answer to be picked", "page_content.html#screen", 3);
        row("cap the score of a screen", "page_content.html#screen", 3);
        row("send results to parents", "page_users.html#details", 3);
        row("record a student's date of birth", "page_users.html#details", 3);
    }
    void answers_what_a_new_author_types()
    {
        QFETCH(QString, query);
        QFETCH(QString, target);
        QFETCH(int, within);
        zv_page_help& page = installed_page();
        page.m_search_edit->setText(query);
        page.help_search();
        QStringList found;
        for (int i = 0; i < page.m_search_list->count(); ++i)
            found << page.m_search_list->item(i)->data(Qt::UserRole).toString();
        // Gives -1 when the target is missing. A note in the list has no target and adds an empty
        // text, but it still takes up a place.
        const int at = found.indexOf(target);
        // With within = 1 only place 0 passes, with 3 the places 0, 1 and 2. The message shows the
        // place and the whole order, which is what is needed to adjust the search list.
        QVERIFY2(at >= 0 && at < within, qPrintable(QString::number(at) + ": " + found.join(' ')));
    }

    // Questions as newcomers put them, in their own words rather than the help's headings, each with
    // the section that answers it (or the sections, where two answer it alike): the questions were
    // written before the help's pages were read. At least eight of ten are answered by the first
    // result, and every one within the first three.
    void answers_a_newcomer_in_their_own_words()
    {
        // Plain literals, so the table below can be written without constructors. The topic takes
        // no part in the search and appears only in the messages.
        struct s_question
        {
            const char* question;
            // What the answer is about, in the newcomer's terms.
            const char* topic;
            // One target or several parted by "|", any of which counts as the right answer.
            const char* sections;
        };
        // These are not rows of test data because the share of first places is judged over the
        // whole table, which a single row could not do.
        const s_question questions[] = {
            {"add a timer", "the time limit of an exam", "page_content.html#controls"},
            {"change the font", "text styles of a screen's text", "page_content.html#text"},
            {"make a new exam", "creating content of the type exam", "page_content.html#create"},
            {"give a student extra time", "a user's extra time or time allowance", "page_users.html#extra"},
            {"add students from a spreadsheet", "importing users from a file", "page_users.html#import"},
            {"rename a screen", "the screen's name in the screen list", "page_content.html#edit"},
            {"accept different spellings of an answer", "the accepted answers of a typed answer",
             "page_content.html#typed"},
            {"change the background colour of a screen", "a screen's background",
             "page_content.html#background"},
            {"put a back button on a screen", "the navigation buttons of a screen",
             "page_content.html#navigation"},
            {"where is my work saved", "where the personal database and station keep the work",
             "page_help.html#kept"},
            {"keyboard shortcuts", "the keys of the editor", "page_help.html#keys"},
            {"delete a question", "deleting a screen or object", "page_content.html#templates"},
            {"try my exam as a student would", "previewing content", "page_content.html#publish"},
            {"put my exam online for students", "publishing a version", "page_content.html#publish"},
            {"see the students' marks", "results of content or users",
             "page_content.html#results|page_users.html#results"},
            {"set the pass mark", "pass categories or levels", "page_content.html#rules"},
            {"add a picture to a question", "pictures on a screen", "page_content.html#media"},
            {"reset a forgotten password", "a user's password", "page_users.html#view"},
            {"make a multiple choice question", "the choice answer objects", "page_content.html#answers"},
            {"copy a screen", "duplicating or copying screens", "page_content.html#templates"},
            {"undo a mistake", "undo in the editor", "page_content.html#undo"},
            {"let a group of students take the exam", "giving a user group access to content",
             "page_content.html#view|page_user_groups.html#view"},
            {"change the order of the screens", "moving screens in the list", "page_content.html#edit"},
            {"export the list of users", "exporting the found list", "page_users.html#global"},
            {"who changed this record", "the change history",
             "page_help.html#history|page_users.html#view|page_user_groups.html#view|page_accounts.html#view|"
             "page_content.html#view"},
            {"log out", "logging off", "page_me.html#logon"},
            {"connect to the school's server", "connecting to a station", "preferences.html#new"},
            {"show the right answer after the student answers", "feedback after an answer",
             "page_content.html#links|page_content.html#controls"},
        };
        // One page serves all the questions in turn, so each search has to clear away the results
        // of the one before.
        zv_page_help& page = installed_page();
        int first = 0;
        QStringList misses;
        QStringList far;
        for (const s_question& asked : questions) {
            page.m_search_edit->setText(QString::fromUtf8(asked.question));
            page.help_search();
            const QStringList sections = QString::fromLatin1(asked.sections).split('|');
            // Stays at -1 if no accepted section is found. The loop stops at the first hit, so at
            // is the best place that any of the accepted sections has.
            int at = -1;
            for (int i = 0; i < page.m_search_list->count() && at < 0; ++i)
                if (sections.contains(page.m_search_list->item(i)->data(Qt::UserRole).toString()))
                    at = i;
            // Up to four results go into the message: the three that count and the next one.
            QStringList ahead;
            for (int i = 0; i < qMin(4, page.m_search_list->count()); ++i)
                ahead << page.m_search_list->item(i)->data(Qt::UserRole).toString();
            // The first arg call fills the question and the topic in one go, so a number inside
            // either cannot be taken for a later place marker.
            const QString seen =
                QString("%1 (%2): at %3 of %4").arg(asked.question, asked.topic).arg(at).arg(ahead.join(' '));
            // Every question that is not answered first is listed, also one at place 1 or 2 that
            // still passes the stricter check below it.
            if (at == 0)
                ++first;
            else
                misses << seen;
            // Place 2 is the third result and still allowed. A question that was not found at all
            // counts as too far as well.
            if (at < 0 || at >= 3)
                far << seen;
        }
        // Checked after the loop, so that one run names every question that fails and not just the
        // first.
        QVERIFY2(far.isEmpty(), qPrintable(far.join('\n')));
        const int asked = int(sizeof(questions) / sizeof(questions[0]));
        // Whole numbers avoid rounding. With the 28 questions above, 28 * 8 is 224, so 23 first
        // places (230) pass and 22 (220) do not.
        QVERIFY2(first * 10 >= asked * 8,
                 qPrintable(QString("%1 of %2 first; missed:\n").arg(first).arg(asked) + misses.join('\n')));
        // Printed also when the test passes, so a slow loss of first places can be seen before it
        // reaches the limit.
        if (!misses.isEmpty())
            qInfo("%d of %d first; not first:\n%s", first, asked, qPrintable(misses.join('\n')));
    }

    // A question about something the help never names is told so: the list opens with "Nothing found
    // for:", before any section that shares only a common word with it ("exam", "type").
    void says_nothing_found_where_the_help_has_no_answer_data()
    {
        QTest::addColumn<QString>("query");
        // Most of these mix words that the help does use with one it does not; the last has no
        // real word at all and so can have no weak matches either.
        for (const char* query : {"does it work on a chromebook", "use the exam on an ipad",
                                  "type chemical formulas", "write maths notation in a question",
                                  "type a square root sign", "can candidates use a calculator", "zzxq"})
            QTest::newRow(query) << query;
    }
    void says_nothing_found_where_the_help_has_no_answer()
    {
        QFETCH(QString, query);
        zv_page_help& page = installed_page();
        // The expected wording is taken from the page's own texts, so a change of the message in
        // the specification needs no change here.
        zv_string help_texts(page.m_page_spec);
        page.m_search_edit->setText(query);
        page.help_search();
        // An empty list would be wrong here: the message itself is an item, and reading item 0
        // below needs it.
        QVERIFY(page.m_search_list->count() > 0);
        const QListWidgetItem* first = page.m_search_list->item(0);
        QCOMPARE(first->text(), help_texts.get_string("search_nothing_found") + ' ' + query);
        // No target is stored with the message, so there is nothing that a click on it could open.
        QVERIFY(!first->data(Qt::UserRole).isValid());
        // Without any flags the item can be neither selected nor activated, which sets it apart
        // from a result.
        QCOMPARE(first->flags(), Qt::NoItemFlags);
        // Sections that share a word follow a note that says how little they share.
        if (page.m_search_list->count() > 1) {
            // The second row is a note as well, so the weak matches begin at the third row and
            // cannot be mistaken for an answer.
            QCOMPARE(page.m_search_list->item(1)->text(), help_texts.get_string("search_weak_match"));
            QVERIFY(!page.m_search_list->item(1)->data(Qt::UserRole).isValid());
        }
    }

    // Every option an author or an administrator sets on a page or in the editor is named, as its
    // screen labels it, in that page's help.
    void every_option_is_named_in_its_page_help_data()
    {
        // No keys are listed in this test: the labels are gathered from the section by pattern, so
        // a new option is covered as soon as the specification has it.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("spec");
        QTest::newRow("content") << "page_content.html"
                                 << "content_spec";
        // The content page's help has to cover two sections, the page's own and the editor's, so
        // it is checked twice.
        QTest::newRow("editor") << "page_content.html"
                                << "editor_spec";
        QTest::newRow("users") << "page_users.html"
                               << "user_spec";
        QTest::newRow("user groups") << "page_user_groups.html"
                                     << "user_groups_spec";
        QTest::newRow("accounts") << "page_accounts.html"
                                  << "accounts_spec";
        QTest::newRow("database") << "page_database.html"
                                  << "database_spec";
    }
    void every_option_is_named_in_its_page_help()
    {
        QFETCH(QString, page);
        QFETCH(QString, spec);
        zv_string specification;
        QVERIFY(specification.load_file(QStringLiteral(ZV_BINARY_DIR) + "/Resources/specification.txt"));
        const QString texts = specification.get_string(spec);
        // A wrong section name would give an empty text. It is caught here, before the patterns
        // find nothing in it.
        QVERIFY(!texts.isEmpty());
        QStringList labels;
        // A field record's caption; the find tab's search fields and the global edits' choices are
        // the find and global edit sections' (page_help_names_what_the_page_offers).
        QRegularExpressionMatchIterator fields =
            QRegularExpression(
                "<([a-z0-9_]+)><(?:label|check_box_label|radio_label|group_box_label)>([^<]+)<")
                .globalMatch(texts);
        while (fields.hasNext()) {
            const QRegularExpressionMatch field = fields.next();
            // The record's name decides, not its label, since the same word may caption both a
            // search field and a real option.
            if (!field.captured(1).startsWith("find_") && !field.captured(1).startsWith("global_edit_"))
                labels << field.captured(2);
        }
        // A box's label need not be the first entry of its record, so a second pass takes these
        // labels wherever they stand. One that both passes find is merely looked up twice.
        QRegularExpressionMatchIterator boxes =
            QRegularExpression("<(?:check_box_label|radio_label|group_box_label)>([^<]+)<")
                .globalMatch(texts);
        while (boxes.hasNext())
            labels << boxes.next().captured(1);
        // The database page's settings.
        QRegularExpressionMatchIterator controls =
            QRegularExpression("<control><type>([a-z_]+)</type>(?:<name>[^<]*</name>)?<display_name>([^<]+)<")
                .globalMatch(texts);
        while (controls.hasNext()) {
            const QRegularExpressionMatch control = controls.next();
            // Titles and save buttons are no options; page_help_names_what_the_page_offers looks
            // for them.
            if (control.captured(1) != "title" && control.captured(1) != "save_button")
                labels << control.captured(2);
        }
        QVERIFY(!labels.isEmpty());
        const QString help = QTextDocumentFragment::fromHtml(read(page)).toPlainText().simplified();
        QStringList missing;
        // Each label is copied because it is cut down below, while qAsConst keeps the loop from
        // detaching the list.
        for (QString label : qAsConst(labels)) {
            // The station names its user types: "__tutor_title__: users page" is the users page of one.
            label.remove(QRegularExpression("^__[a-z_]+__(: )?")).remove(QRegularExpression("__[a-z_]+__"));
            // Taking a place marker out of the middle of a label leaves two blanks side by side,
            // which would not be found in the simplified help text.
            label = label.simplified();
            // A label that was nothing but a place marker is empty by now and is passed over. A
            // label that several records share is reported once.
            if (!label.isEmpty() && !help.contains(label, Qt::CaseInsensitive) && !missing.contains(label))
                missing << label;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(page + " names none of: " + missing.join(" | ")));
    }

    // Every setting the strip below the layout offers for an object is named in the content page's
    // help, as the strip labels it.
    void every_object_setting_is_named_in_the_help()
    {
        zv_string specification;
        QVERIFY(specification.load_file(QStringLiteral(ZV_BINARY_DIR) + "/Resources/specification.txt"));
        // These are the keys under which an object's record keeps the labels of its settings. The
        // list is kept by hand, so a setting with a new key is checked only once it is added here.
        const QStringList settings = {"lock",
                                      "layer",
                                      "back",
                                      "front",
                                      "note",
                                      "hide",
                                      "set_all",
                                      "mark_if_selected",
                                      "mark_if_not_selected",
                                      "mark_if_unmatched",
                                      "mark_if_true_selected",
                                      "mark_if_false_selected",
                                      "set_to_correct",
                                      "set_to_incorrect",
                                      "set_true_to_correct",
                                      "set_false_to_correct",
                                      "set_neither_to_correct",
                                      "sort_answers",
                                      "copy_answers_to",
                                      "copy_answers_to_all",
                                      "custom_option",
                                      "show_overall",
                                      "show_selected",
                                      "last_resort",
                                      "zoom_in",
                                      "zoom_out",
                                      "zoom_normal",
                                      "zoom_fit"};
        const QString help =
            QTextDocumentFragment::fromHtml(read("page_content.html")).toPlainText().simplified();
        QStringList missing;
        // Counts the labels that were looked up, found or not, to prove at the end that the
        // patterns matched anything.
        int named = 0;
        // The objects' records are spread over several sections of the specification, and each is
        // searched in the same way.
        for (const char* texts : {"screen_texts_objects", "screen_texts_menu", "screen_texts_answers",
                                  "screen_texts_pictures", "screen_texts_scene"}) {
            // The closing tag has to repeat the opening name, so a record is taken whole with the
            // nested tags inside it. The dot must match line ends too, as a record runs over
            // several lines.
            QRegularExpressionMatchIterator objects =
                QRegularExpression("<(ob_[a-z_]+)>(.*?)</\\1>",
                                   QRegularExpression::DotMatchesEverythingOption)
                    .globalMatch(specification.get_string(texts));
            while (objects.hasNext()) {
                const zv_string object(objects.next().captured(2));
                for (const QString& key : settings) {
                    // Objects differ in the settings they offer. A key that this one lacks gives
                    // an empty text and is skipped, not reported.
                    const QString label = object.get_string(key).simplified();
                    if (label.isEmpty())
                        continue;
                    ++named;
                    if (!help.contains(label, Qt::CaseInsensitive) && !missing.contains(label))
                        missing << label;
                }
            }
        }
        // If the sections were renamed, nothing would be looked up and the list of missing labels
        // would be empty, so that case has to fail here.
        QVERIFY(named > 0);
        QVERIFY2(missing.isEmpty(), qPrintable("page_content.html names none of: " + missing.join(" | ")));
    }

    void every_section_is_found_by_its_heading()
    {
        zv_page_help& page = installed_page();
        const QStringList pages = QDir(help_file(QString())).entryList({"*.html"}, QDir::Files);
        // Takes headings of the first and second level. The back reference makes an h2 end at its
        // own closing tag, and the middle group keeps the attributes for the anchor.
        const QRegularExpression heading("<h([12])([^>]*)>(.*?)</h\\1>");
        for (const QString& name : pages) {
            QRegularExpressionMatchIterator headings = heading.globalMatch(read(name));
            while (headings.hasNext()) {
                const QRegularExpressionMatch match = headings.next();
                const QString id = QRegularExpression("id=\"([^\"]+)\"").match(match.captured(2)).captured(1);
                // The page's main heading stands for the page as a whole, even if it has an id. In
                // page_content.html an h2 with the id rules gives page_content.html#rules, while
                // the h1 gives page_content.html.
                const QString target = id.isEmpty() || match.captured(1) == "1" ? name : name + '#' + id;
                const QString title = QTextDocumentFragment::fromHtml(match.captured(3)).toPlainText();
                // First, or after sections only whose titles hold the whole heading too.
                const QStringList results = page.search_results(zv_page_help::normalised_query(title));
                int at = 0;
                // Moves past a result only while its title contains the whole heading, as such a
                // result fits the query just as well. The comma before the target makes it match
                // in full and not as the tail of a longer name.
                while (at < results.size() && !results.at(at).endsWith(',' + target) &&
                       results.at(at).section(',', 0, 0).contains(title, Qt::CaseInsensitive))
                    ++at;
                // The loop also stops at a result that does not hold the heading, and then the
                // target was not reached in time. For a place past the end, value() gives an empty
                // text for the message, where at() would not be allowed.
                QVERIFY2(at < results.size() && results.at(at).endsWith(',' + target),
                         qPrintable(name + ": " + title + " -> " + results.value(at)));
            }
        }
    }

    // Every control label that a page names (in italics) is one of the program's texts.
    void every_named_label_is_a_program_text()
    {
        zv_string specification;
        QVERIFY(specification.load_file(QStringLiteral(ZV_BINARY_DIR) + "/Resources/specification.txt"));
        // A set, because every italic label of every page is looked up in it and many texts occur
        // more than once.
        QSet<QString> texts;
        // Takes each run of text between two tags, whatever record it belongs to, so a label may
        // come from any page, menu or dialog.
        QRegularExpressionMatchIterator values =
            QRegularExpression(">([^<>]+)<").globalMatch(specification.m_text);
        while (values.hasNext())
            texts.insert(values.next().captured(1).remove('&').simplified());
        const QStringList pages = QDir(help_file(QString())).entryList({"*.html"}, QDir::Files);
        // The shortest match is taken, so that two labels in one paragraph are not read as one.
        const QRegularExpression italics("<i>(.*?)</i>", QRegularExpression::DotMatchesEverythingOption);
        int named = 0;
        for (const QString& name : pages) {
            QRegularExpressionMatchIterator labels = italics.globalMatch(read(name));
            while (labels.hasNext()) {
                // The label may itself hold markup or be broken over lines in the file, so it is
                // reduced to plain text in the same form as the set's entries.
                QString label =
                    QTextDocumentFragment::fromHtml(labels.next().captured(1)).toPlainText().simplified();
                // A numbered tab ("Server Log 2") is its label and a number.
                if (!texts.contains(label))
                    label.remove(QRegularExpression(" [0-9]+$"));
                QVERIFY2(texts.contains(label), qPrintable(name + ": " + label));
                ++named;
            }
        }
        // Guards against pages that use no italics at all, for which the loop would check nothing
        // and pass.
        QVERIFY(named > 0);
    }

    void the_help_texts_and_icon_are_installed()
    {
        zv_string specification;
        QVERIFY(specification.load_file(QStringLiteral(ZV_BINARY_DIR) + "/Resources/specification.txt"));
        // The page reads its captions, messages and word lists from the specification, so a
        // missing entry would show only as a blank label or a weaker search.
        for (const char* key :
             {"contents_label", "search_label", "search_button_label", "search_nothing_found",
              "search_weak_match", "search_stop_words", "search_everyday_words"})
            QVERIFY2(!specification.get_string(QString("help_spec.") + key).isEmpty(), key);
        // A file that is missing or cannot be read gives an image of size 0 by 0, so this one
        // comparison covers its presence, its format and its size.
        QCOMPARE(QImage(QStringLiteral(ZV_BINARY_DIR) + "/Resources/resources/help_item.png").size(),
                 QSize(16, 25));
    }
};

// A QApplication is needed although most tests only read files, since the search tests build and
// show a real page.
QTEST_MAIN(tst_help_files)
#include "test_help_files.moc"
