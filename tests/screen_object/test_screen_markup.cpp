// The text markup in both directions, the rendered paragraph style records and the style families.
#include "zv_graphics_text_item.h"
#include "zv_style_families.h"
#include "zv_test_screen.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// Checks the text markup as plain conversions, without a screen or a view. One shared settings
// text, parsed anew by test_styles, supplies the styles: the HTML tests hand them to
// html_from_zvml, and the document tests write a QTextDocument with their formats and read it back
// through zvml_from_document. In the markup, zvb separates paragraphs, zvs separates a paragraph's
// style, run styles and run texts, and zvf separates the runs. The last tests give settings text
// of their own straight to zv_style_families.
QList<s_style_setting> test_styles()
{
    return zv_style_families::paragraph_styles(zv_string(zv_test_style_settings()));
}

// One paragraph of a document: its paragraph style and its runs as (character style, text).
struct s_block
{
    // Used as an index into the style list through at(), so it must name an existing style; the
    // same holds for the first half of each run.
    int paragraph;
    QList<QPair<int, QString>> runs;
};

// A document as the in-place editor holds it: every format carries its style numbers.
void fill_document(QTextDocument& document, const QList<s_block>& blocks,
                   const QList<s_style_setting>& styles)
{
    QTextCursor cursor(&document);
    for (int index = 0; index < blocks.size(); ++index) {
        const s_block& block = blocks.at(index);
        const s_style_setting& style = styles.at(block.paragraph);
        // A new document already holds one empty block. The first paragraph takes that block over,
        // as inserting one here too would put an empty paragraph in front of the text.
        if (index == 0)
            cursor.setBlockFormat(style.block_format);
        else
            cursor.insertBlock(style.block_format);
        for (const auto& run : block.runs)
            cursor.insertText(run.second, style.char_formats.at(run.first));
    }
}

} // namespace

// Declared before the data-driven test first uses it, as every build type requires.
Q_DECLARE_METATYPE(QList<s_block>)

class test_screen_markup : public QObject
{
    Q_OBJECT

private slots:
    void converts_markup_to_html_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("html");
        QTest::newRow("worked example")
            << "0<zvs>0,1<zvs>Hello <zvf>world<zvb>1<zvs>0<zvs>First point"
            << "<p>Hello <b>world</b></p>\n<ul type=\"disc\">\n<li>First point</li>\n</ul>";
        QTest::newRow("empty markup") << ""
                                      << "";
        // A paragraph needs its three parts. The first here has two and the second has one, so
        // both are dropped.
        QTest::newRow("only malformed paragraphs") << "0<zvs>0<zvb>nothing"
                                                   << "";
        // Empty parts still count as parts, so this is a valid paragraph without runs.
        QTest::newRow("empty paragraph") << "0<zvs><zvs>"
                                         << "<p></p>";
        // A number past the last style, a negative one and a letter each drop their whole
        // paragraph, text included.
        QTest::newRow("style out of range") << "7<zvs>0<zvs>x<zvb>-1<zvs>0<zvs>y<zvb>a<zvs>0<zvs>z"
                                            << "";
        // The line break before a paragraph depends on its place in the markup, not on what was
        // written before it. Style 9 drops the first paragraph, yet the second still starts with a
        // break.
        QTest::newRow("skipped first paragraph still counts") << "9<zvs>0<zvs>x<zvb>0<zvs>0<zvs>y"
                                                              << "\n<p>y</p>";
        // Bare angle brackets and ampersands are escaped on the way out, so text stored without
        // escaping cannot turn into HTML tags.
        QTest::newRow("text stored as typed escaped") << "0<zvs>0<zvs>a<b & c>d"
                                                      << "<p>a&lt;b &amp; c&gt;d</p>";
        // Text that is already escaped must not be escaped twice: a stored lt entity comes out as
        // it is, and so does a stored amp entity followed by "lt;".
        QTest::newRow("stored form shows as typed")
            << "0<zvs>0,1<zvs>See &lt;/zvml&gt; and <zvf>&lt;b&gt;x&lt;/b&gt; &amp;lt;"
            << "<p>See &lt;/zvml&gt; and <b>&lt;b&gt;x&lt;/b&gt; &amp;lt;</b></p>";
        // Neighbouring paragraphs of one list type share a single list element; a change of type,
        // or a plain paragraph, closes it, as the next two rows show.
        QTest::newRow("one list of one type") << "1<zvs>0<zvs>a<zvb>1<zvs>0<zvs>b"
                                              << "<ul type=\"disc\">\n<li>a</li>\n<li>b</li>\n</ul>";
        QTest::newRow("bullets then numbers")
            << "1<zvs>0<zvs>a<zvb>2<zvs>0<zvs>b"
            << "<ul type=\"disc\">\n<li>a</li>\n</ul>\n<ol type=\"1\">\n<li>b</li>\n</ol>";
        QTest::newRow("list then plain") << "1<zvs>0<zvs>a<zvb>0<zvs>0<zvs>b"
                                         << "<ul type=\"disc\">\n<li>a</li>\n</ul>\n<p>b</p>";
        // There are two runs but one style number, so the second run falls back to plain.
        QTest::newRow("missing run styles are plain") << "0<zvs>1<zvs>a<zvf>b"
                                                      << "<p><b>a</b>b</p>";
        QTest::newRow("extra run styles ignored") << "0<zvs>0,1,1<zvs>a"
                                                  << "<p>a</p>";
        // Here "x" cannot be read and 5 names no style. Both runs become plain, and the text is
        // kept, unlike with a bad paragraph style.
        QTest::newRow("unreadable or unknown run style") << "0<zvs>x,5<zvs>a<zvf>b"
                                                         << "<p>ab</p>";
        QTest::newRow("parts after the third ignored") << "0<zvs>1<zvs>a<zvs>junk"
                                                       << "<p><b>a</b></p>";
    }
    void converts_markup_to_html()
    {
        QFETCH(QString, markup);
        QFETCH(QString, html);
        QCOMPARE(zv_graphics_text_item::html_from_zvml(markup, test_styles()), html);
    }

    void list_types_above_six_make_no_list()
    {
        QList<s_style_setting> styles = test_styles();
        // The change is made to a local copy of the styles, so the other tests keep the list type
        // from the settings.
        styles[1].list_type = 7;
        // The middle paragraph keeps its item tags, but no list element is opened or closed around
        // it.
        QCOMPARE(zv_graphics_text_item::html_from_zvml("0<zvs>0<zvs>a<zvb>1<zvs>0<zvs>b<zvb>0<zvs>0<zvs>c",
                                                       styles),
                 QStringLiteral("<p>a</p>\n<li>b</li>\n<p>c</p>"));
    }

    void converts_document_to_markup_data()
    {
        QTest::addColumn<QList<s_block>>("blocks");
        QTest::addColumn<QString>("markup");
        QTest::newRow("worked example")
            << QList<s_block>{{0, {{0, "Hello "}, {1, "world"}}}, {1, {{0, "First point"}}}}
            << "0<zvs>0,1<zvs>Hello <zvf>world<zvb>1<zvs>0<zvs>First point";
        // A tab, a no-break space and repeated blanks each reduce to one space, and the ends of
        // the paragraph are trimmed.
        QTest::newRow("white space reduced")
            << QList<s_block>{{0, {{0, QString::fromUtf8("  two\twords  double\u00a0 space ")}}}}
            << "0<zvs>0<zvs>two words double space";
        // White space is reduced inside a run, not across the border of two: "bold " and " plain"
        // both keep their space, although they meet as two in a row.
        QTest::newRow("space kept between styled runs")
            << QList<s_block>{{0, {{1, "bold "}, {0, " plain"}}}} << "0<zvs>1,0<zvs>bold <zvf> plain";
        // The high curly marks become straight quotes, while both low marks, single and double,
        // become a comma.
        QTest::newRow("curly quotation marks")
            << QList<s_block>{{0, {{0, QString::fromUtf8("\u201cIt\u2019s\u201d \u201aa\u201e")}}}}
            << "0<zvs>0<zvs>\"It's\" ,a,";
        // A paragraph without runs still writes its two separators. That is the three-part form
        // the HTML direction needs to read it back as an empty paragraph.
        QTest::newRow("empty paragraph")
            << QList<s_block>{{2, {}}, {0, {{0, "x"}}}} << "2<zvs><zvs><zvb>0<zvs>0<zvs>x";
        // Typed brackets are stored as entities, so a typed zvf cannot be taken for a run
        // separator. A typed ampersand is escaped as well, which keeps a typed "&lt;" distinct
        // from a typed bracket.
        QTest::newRow("typed tags and markers stored")
            << QList<s_block>{{0, {{0, "See </zvml> and <b>"}, {1, "<zvf>&lt;"}}}}
            << "0<zvs>0,1<zvs>See &lt;/zvml&gt; and &lt;b&gt;<zvf>&lt;zvf&gt;&amp;lt;";
    }
    void converts_document_to_markup()
    {
        QFETCH(QList<s_block>, blocks);
        QFETCH(QString, markup);
        QTextDocument document;
        fill_document(document, blocks, test_styles());
        QCOMPARE(zv_graphics_text_item::zvml_from_document(&document), markup);
    }

    void merges_neighbouring_runs_of_one_style()
    {
        const QList<s_style_setting> styles = test_styles();
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.setBlockFormat(styles.at(0).block_format);
        for (const char* piece : {"one ", "two ", "three"}) {
            QTextCharFormat format = styles.at(0).char_formats.at(1);
            // Differently formatted fragments that carry the same style number.
            format.setFontPointSize(8 + qstrlen(piece));
            cursor.insertText(QString::fromLatin1(piece), format);
        }
        QCOMPARE(zv_graphics_text_item::zvml_from_document(&document),
                 QStringLiteral("0<zvs>1<zvs>one two three"));
    }

    void typed_text_without_style_numbers_reads_as_style_zero()
    {
        QTextDocument document;
        document.setPlainText(QStringLiteral("typed"));
        QCOMPARE(zv_graphics_text_item::zvml_from_document(&document), QStringLiteral("0<zvs>0<zvs>typed"));
        // A null document gives empty markup, so a caller without an editor gets an empty string.
        QCOMPARE(zv_graphics_text_item::zvml_from_document(nullptr), QString());
    }

    void renders_style_records_with_their_numbers()
    {
        QString settings;
        for (int n = 0; n < 3; ++n)
            settings += QStringLiteral(
                            "<ps%1><name>P%1</name><start_tag><p></start_tag><end_tag></p></end_tag></ps%1>")
                            .arg(n);
        for (int n = 0; n < 4; ++n)
            settings += QStringLiteral(
                            "<cs%1><name>C%1</name><start_tag><i></start_tag><end_tag></i></end_tag></cs%1>")
                            .arg(n);
        const QList<s_style_setting> styles = zv_style_families::paragraph_styles(zv_string(settings));
        QCOMPARE(styles.size(), 3);
        QCOMPARE(zv_style_families::character_style_names(zv_string(settings)).size(), 4);
        // Each paragraph style carries formats for all four character styles, giving 3 x 4 pairs.
        // Every format must hold both numbers, since the markup is rebuilt from these properties.
        for (int p = 0; p < styles.size(); ++p) {
            QCOMPARE(styles.at(p).block_format.property(zv_paragraph_style_property).toInt(), p);
            QCOMPARE(styles.at(p).char_formats.size(), 4);
            QCOMPARE(styles.at(p).char_start_tags.size(), 4);
            for (int c = 0; c < 4; ++c) {
                QCOMPARE(styles.at(p).char_formats.at(c).property(zv_paragraph_style_property).toInt(), p);
                QCOMPARE(styles.at(p).char_formats.at(c).property(zv_character_style_property).toInt(), c);
                // The settings have no italic flag; the slant can only come from rendering the i
                // tag of the character style.
                QVERIFY(styles.at(p).char_formats.at(c).fontItalic());
            }
        }
        // A copy is a value of its own.
        s_style_setting copy = styles.at(0);
        copy.char_start_tags.clear();
        QCOMPARE(styles.at(0).char_start_tags.size(), 4);
    }

    void reads_style_families_up_to_a_gap_or_fifty_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("paragraphs");
        QTest::addColumn<int>("shapes");
        // Writes one small style entry for each number given, so that a row can leave gaps at
        // will.
        auto numbered = [](const QString& tag, QList<int> numbers) {
            QString text;
            for (int n : numbers)
                text += QStringLiteral("<%1%2><name>n%2</name><fill_colour>ffffff</fill_colour></%1%2>")
                            .arg(tag)
                            .arg(n);
            return text;
        };
        QList<int> many;
        for (int n = 0; n < 60; ++n)
            many << n;
        // Counting starts at 0 and stops at the first missing number: 0, 1, 3 gives two paragraph
        // styles, and 0, 1, 2, 4 gives three shape styles.
        QTest::newRow("gap ends the family")
            << numbered("ps", {0, 1, 3}) + "<shape_styles>" + numbered("ss", {0, 1, 2, 4}) + "</shape_styles>"
            << 2 << 3;
        // Sixty entries without a gap reach the limit of fifty before the family ends.
        QTest::newRow("at most fifty")
            << numbered("ps", many) + "<shape_styles>" + numbered("ss", many) + "</shape_styles>" << 50 << 50;
        // Without a number 0 the family is empty, whatever follows. The ss0 entry lies outside the
        // shape_styles tag and so is not found.
        QTest::newRow("no first style")
            << numbered("ps", {1, 2}) + "<ss0><name>outside</name></ss0>" << 0 << 0;
        QTest::newRow("nothing") << QString() << 0 << 0;
    }
    void reads_style_families_up_to_a_gap_or_fifty()
    {
        QFETCH(QString, settings);
        QFETCH(int, paragraphs);
        QFETCH(int, shapes);
        QCOMPARE(zv_style_families::paragraph_styles(zv_string(settings)).size(), paragraphs);
        QCOMPARE(zv_style_families::shape_styles(zv_string(settings)).size(), shapes);
    }

    void style_pens_survive_damaged_styles()
    {
        // An empty style gives a width of 1 and an invalid colour, which lets a caller see that no
        // colour was set.
        const QPen missing = zv_style_families::style_pen(zv_string(), Qt::MiterJoin);
        QCOMPARE(missing.width(), 1);
        QVERIFY(!missing.color().isValid());
        // This number does not fit an int, yet it has to end at the upper bound of 1000 rather
        // than at the default of 1.
        const QPen huge =
            zv_style_families::style_pen(zv_string("<line_width>99999999999</line_width>"), Qt::MiterJoin);
        QCOMPARE(huge.width(), 1000);
        // A negative width is raised to 0, which QPen draws as a line one pixel wide at any zoom.
        QCOMPARE(
            zv_style_families::style_pen(zv_string("<line_width>-4</line_width>"), Qt::MiterJoin).width(), 0);
    }
};

// The class is declared in a source file, so its moc output is included below, after the full
// class definition.
QTEST_MAIN(test_screen_markup)
#include "test_screen_markup.moc"
