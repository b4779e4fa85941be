// The installed help, read with the help page's own loaders: every contents row and search result
// names a page that exists, every topic that the program asks for has its page and its row, every
// line splits as the search expects, and every page is UTF-8 and says so.
#include "zv_page_help.h"

#include <QTextCodec>
#include <QtTest>

namespace {

const QStringList required_topics = {"page_help",        "page_me",       "page_content",  "page_users",
                                     "page_user_groups", "page_accounts", "page_analysis", "page_database",
                                     "page_logs",        "index",         "preferences"};

QString help_file(const QString& name)
{
    return QStringLiteral(ZV_BINARY_DIR) + "/Resources/help/" + name;
}

QString read(const QString& name)
{
    zv_string text;
    text.load_file(help_file(name));
    return text.m_text;
}

} // namespace

class tst_help_files : public QObject
{
    Q_OBJECT

private slots:
    void every_required_topic_has_a_page_and_a_row()
    {
        const auto rows = zv_page_help::load_contents(read("contents"));
        QStringList topics;
        for (const auto& row : rows) {
            QVERIFY2(!row.first.trimmed().isEmpty(), qPrintable(row.second));
            QVERIFY2(!row.first.contains('<') && !row.first.contains('>'), qPrintable(row.first));
            QVERIFY2(QFile::exists(help_file(row.second + ".html")), qPrintable(row.second));
            topics << row.second;
        }
        for (const QString& topic : required_topics) {
            QVERIFY2(topics.contains(topic), qPrintable(topic));
            QVERIFY2(!topic.contains('.') && !topic.contains('/') && !topic.contains('#'), qPrintable(topic));
        }
    }

    void every_search_line_splits_and_names_a_page()
    {
        const QString text = read("search");
        const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        const auto index = zv_page_help::load_search_index(text);
        QCOMPARE(index.size(), lines.size());
        for (const auto& line : index) {
            const QString& key = line.first;
            QVERIFY2(key.size() >= 3, qPrintable(key));
            QCOMPARE(key, zv_page_help::normalised_query(key));
            QVERIFY2(!line.second.contains(' ' + QString(';')) && !line.second.startsWith(' '),
                     qPrintable(key));
            for (const QString& result : line.second.split(';')) {
                const QStringList parts = result.split(',');
                QVERIFY2(parts.size() == 2, qPrintable(result));
                const QString file = parts.at(1).section('#', 0, 0);
                QVERIFY2(QFile::exists(help_file(file)), qPrintable(result));
            }
        }
    }

    void every_page_is_utf8_and_says_so()
    {
        const QStringList pages = QDir(help_file(QString())).entryList({"*.html"}, QDir::Files);
        QVERIFY(pages.size() >= required_topics.size());
        for (const QString& page : pages) {
            QFile file(help_file(page));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QTextCodec::ConverterState state;
            QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
            QVERIFY2(state.invalidChars == 0, qPrintable(page));
            QVERIFY2(bytes.left(1024).contains("charset=utf-8"), qPrintable(page));
            QVERIFY2(!bytes.contains("<script"), qPrintable(page));
            // Every relative link names a page that exists.
            int at = 0;
            while ((at = bytes.indexOf("href=\"", at)) >= 0) {
                at += 6;
                const QString link = QString::fromUtf8(bytes.mid(at, bytes.indexOf('"', at) - at));
                if (link.startsWith("https:") || link.startsWith("mailto:"))
                    continue;
                QVERIFY2(QFile::exists(help_file(link.section('#', 0, 0))), qPrintable(page + ": " + link));
            }
        }
    }

    void the_help_texts_and_icon_are_installed()
    {
        zv_string specification;
        QVERIFY(specification.load_file(QStringLiteral(ZV_BINARY_DIR) + "/Resources/specification.txt"));
        for (const char* key : {"contents_label", "search_label", "search_button_label"})
            QVERIFY2(!specification.get_string(QString("help_spec.") + key).isEmpty(), key);
        QCOMPARE(QImage(QStringLiteral(ZV_BINARY_DIR) + "/Resources/resources/help_item.png").size(),
                 QSize(16, 25));
    }
};

QTEST_MAIN(tst_help_files)
#include "test_help_files.moc"
