// Taking complete framed messages out of a receive buffer, whatever the chunks that brought them.
#include "zv_string.h"

#include <QtTest>

namespace {
// Returns the bodies of the complete messages and removes them from the caller's buffer, which
// afterwards holds only what has to wait for more data.
QStringList take(QByteArray& buffer)
{
    return zv_string().process_message_queue(buffer, "<zvend>", "zv_message");
}
} // namespace

// The buffer is the only state between two calls. A receiver appends each chunk to it and calls
// process_message_queue again, so the tests check what stays in the buffer as closely as the
// bodies that are returned.
class test_zv_message_queue : public QObject
{
    Q_OBJECT

private slots:
    void splits_buffer_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<QStringList>("bodies");
        QTest::addColumn<QByteArray>("rest");
        QTest::newRow("one and a half") << QByteArray("<zv_message>A</zv_message><zvend><zv_message>B")
                                        << QStringList{"A"} << QByteArray("<zv_message>B");
        QTest::newRow("two in one chunk")
            << QByteArray("<zv_message>A</zv_message><zvend><zv_message>B</zv_message><zvend>")
            << QStringList{"A", "B"} << QByteArray();
        // The closing tag is what completes a message; the end marker is not needed for A to be
        // delivered.
        QTest::newRow("no end marker") << QByteArray("<zv_message>A</zv_message><zv_message>B")
                                       << QStringList{"A"} << QByteArray("<zv_message>B");
        // An empty body is not returned, and it also ends the call: B is complete but stays in the
        // buffer, without its end marker, until the next call.
        QTest::newRow("empty body ends the piece")
            << QByteArray("<zv_message></zv_message><zv_message>B</zv_message><zvend>") << QStringList{}
            << QByteArray("<zv_message>B</zv_message>");
        QTest::newRow("line break after end marker")
            << QByteArray("<zv_message>A</zv_message><zvend>\n<zv_message>B</zv_message><zvend>")
            << QStringList{"A", "B"} << QByteArray();
        // A line break after the marker disappears, as in the row above, but one before it remains
        // in the buffer.
        QTest::newRow("line break before end marker")
            << QByteArray("<zv_message>A</zv_message>\n<zvend>") << QStringList{"A"} << QByteArray("\n");
        // The length is given because the literal holds a zero byte: 26 for the first message, 7
        // for the marker, 1 for the zero and 26 for the second message make 60.
        QTest::newRow("bytes after zero are lost")
            << QByteArray("<zv_message>A</zv_message><zvend>\0<zv_message>B</zv_message>", 60)
            << QStringList{"A"} << QByteArray();
        // The end marker is removed even when no message stands before it, while the text it
        // closed is kept.
        QTest::newRow("other tag is not a message")
            << QByteArray("<zv_msg>A</zv_msg><zvend>") << QStringList{} << QByteArray("<zv_msg>A</zv_msg>");
        QTest::newRow("closing tag only")
            << QByteArray("A</zv_message><zvend>") << QStringList{} << QByteArray("A</zv_message>");
        QTest::newRow("empty") << QByteArray() << QStringList{} << QByteArray();
    }
    void splits_buffer()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(QStringList, bodies);
        QFETCH(QByteArray, rest);
        QCOMPARE(take(buffer), bodies);
        // Has to follow the call to take(), which changes the fetched copy of the buffer.
        QCOMPARE(buffer, rest);
    }

    void completes_a_message_cut_off_earlier()
    {
        QByteArray buffer("<zv_message>A</zv_message><zvend><zv_message>B");
        QCOMPARE(take(buffer), QStringList{"A"});
        buffer += "</zv_message><zvend>";
        QCOMPARE(take(buffer), QStringList{"B"});
        QVERIFY(buffer.isEmpty());

        QByteArray after_empty("<zv_message></zv_message><zv_message>B</zv_message><zvend>");
        QCOMPARE(take(after_empty), QStringList{});
        // The same buffer is used again with nothing added: the first call stopped at the empty
        // body, and this one delivers the message behind it.
        QCOMPARE(take(after_empty), QStringList{"B"});
    }

    void reassembles_any_cut_of_a_stream()
    {
        // Every cut of the stream, one byte at a time, gives the same bodies, even inside a character.
        const QString first = QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80");
        const QByteArray stream = "<zv_message>" + first.toUtf8() +
                                  "</zv_message><zvend>"
                                  "<zv_message>second</zv_message><zvend>";
        // The cuts 0 and stream.size() are included, so that one of the two calls also gets an
        // empty or unchanged buffer.
        for (int cut = 0; cut <= stream.size(); ++cut) {
            QByteArray buffer = stream.left(cut);
            QStringList bodies = take(buffer);
            buffer += stream.mid(cut);
            bodies += take(buffer);
            QCOMPARE(bodies, QStringList({first, "second"}));
            QVERIFY(buffer.isEmpty());
        }
    }

    void uses_the_station_framing()
    {
        QByteArray buffer("<zv_msg>R1</zv_msg><zv_ed_end><zv_msg>R2");
        // The end marker and the tag are both arguments, so one parser serves different framings.
        QCOMPARE(zv_string().process_message_queue(buffer, "<zv_ed_end>", "zv_msg"), QStringList{"R1"});
        QCOMPARE(buffer, QByteArray("<zv_msg>R2"));
    }
};

QTEST_GUILESS_MAIN(test_zv_message_queue)
#include "test_zv_message_queue.moc"
