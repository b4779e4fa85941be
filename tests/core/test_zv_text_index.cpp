// The index of a large tagged text gives what the tagged text's own look-up gives, for every key of the
// installation's texts and for texts whose tags overlap, nest, repeat or never close.
#include "zv_string.h"
#include "zv_text_index.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

class test_zv_text_index : public QObject
{
    Q_OBJECT

private slots:
    void answers_every_key_of_the_installed_texts()
    {
        QFile file(QStringLiteral(ZV_BINARY_DIR "/Resources/specification.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const zv_string text(QString::fromUtf8(file.readAll()));
        QVERIFY(text.m_text.size() > 100000);
        // Every tag name of the text, each of its names joined to the next one in (a dotted key), and a
        // few that are not there.
        QSet<QString> keys{QStringLiteral("no_such_key"), QStringLiteral("main_app_strings.no_such_key"),
                           QStringLiteral("no_such_key.application_title"), QString()};
        const QRegularExpression tag(QStringLiteral("<([^<>/]*)>"));
        QString previous;
        for (auto match = tag.globalMatch(text.m_text); match.hasNext();) {
            const QString name = match.next().captured(1);
            keys << name << QStringLiteral("/") + name;
            if (!previous.isEmpty())
                keys << previous + QLatin1Char('.') + name;
            previous = name;
        }
        QVERIFY(keys.size() > 1000);
        zv_text_index index;
        int found = 0;
        for (const QString& key : qAsConst(keys)) {
            const QString value = text.get_string(key);
            QCOMPARE(index.get_string(text, key), value);
            found += value.isEmpty() ? 0 : 1;
        }
        QVERIFY(found > 500);
    }

    void answers_as_the_text_does_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("keys");
        const QStringList keys{"a", "b", "a.b", "b.a", "a.b.c", "/a", "", "a<b", "x>", "<a>", "c", "a."};
        QTest::newRow("nested name first") << "<b><a>inner</a></b><a>outer</a>" << keys;
        QTest::newRow("closed before opened") << "</a><a>x</a>" << keys;
        QTest::newRow("never closed") << "<a>x<b>y</b>" << keys;
        QTest::newRow("two openings") << "<a><a>x</a></a>" << keys;
        QTest::newRow("no end of tag") << "<a>x</a><b" << keys;
        QTest::newRow("angles inside names") << "<<a>x</a><a<b>y</a<b>" << keys;
        QTest::newRow("empty names") << "<>v</><a></a>" << keys;
        QTest::newRow("tag that holds a >") << "<x>>v</x>>" << keys;
        QTest::newRow("nothing") << QString() << keys;
        QTest::newRow("closing tag that starts in the opening one")
            << "<a</a>x</a</a>" << QStringList{"a</a"};
    }
    void answers_as_the_text_does()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, keys);
        zv_text_index index;
        for (const QString& key : qAsConst(keys))
            QCOMPARE(index.get_string(zv_string(text), key), zv_string(text).get_string(key));
    }

    // The index holds the text's data: a text changed in place, or another text, is indexed anew.
    void follows_a_changed_text()
    {
        zv_string text(QStringLiteral("<a>1</a><b>2</b>"));
        zv_text_index index;
        QCOMPARE(index.get_string(text, QStringLiteral("a")), QStringLiteral("1"));
        text.m_text.replace(QLatin1Char('1'), QLatin1Char('3'));
        QCOMPARE(index.get_string(text, QStringLiteral("a")), QStringLiteral("3"));
        text.m_text.append(QStringLiteral("<c>4</c>"));
        QCOMPARE(index.get_string(text, QStringLiteral("c")), QStringLiteral("4"));
        text = zv_string(QStringLiteral("<b>5</b>"));
        QCOMPARE(index.get_string(text, QStringLiteral("a")), QString());
        QCOMPARE(index.get_string(text, QStringLiteral("b")), QStringLiteral("5"));
    }
};

QTEST_GUILESS_MAIN(test_zv_text_index)
#include "test_zv_text_index.moc"
