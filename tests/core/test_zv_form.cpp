// Decoding the forms that a browser posts to the preview server.
#include "zv_string.h"

#include <QtTest>

namespace {
// Builds a whole request, because process_form takes the headers and the body together and finds
// the body itself. The length is counted in bytes, before the body is turned into characters.
QString url_encoded(const QByteArray& body)
{
    return "POST /end_exam.html HTTP/1.1\r\nHost: 127.0.0.1:5858\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           QString::number(body.size()) + "\r\n\r\n" + QString::fromUtf8(body);
}

const QString boundary = "----FormBoundary7MA4YWxk";

// One part of a multipart body. The disposition may carry further header lines after a line break,
// as the row with a file does. The empty line ends the part's headers, and the line break after
// the value belongs to the framing, not to the value.
QString part(const QString& disposition, const QString& value)
{
    return "--" + boundary + "\r\nContent-Disposition: form-data; " + disposition + "\r\n\r\n" + value +
           "\r\n";
}

// Puts the closing delimiter behind the parts. The length of 999 is a fixed number that does not
// fit the bodies, so the expected results hold only for a decoder that does not cut the body at
// Content-Length.
QString multipart(const QString& parts)
{
    return "POST /end_exam.html HTTP/1.1\r\nHost: 127.0.0.1:5858\r\n"
           "Content-Type: multipart/form-data; boundary=" +
           boundary + "\r\nContent-Length: 999\r\n\r\n" + parts + "--" + boundary + "--\r\n";
}
} // namespace

// Every test hands a complete request to process_form and compares the tagged text it returns, one
// "<name>value</name>" for each field in the order of the body. That text can be the content of a
// new zv_string, whose lookups then reach into the posted values.
class test_zv_form : public QObject
{
    Q_OBJECT

private slots:
    void decodes_url_encoded_bodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // A plus must become a space before the escapes are decoded: "x+y%2Bz" turns into "x
        // y%2Bz" and then "x y+z". In the other order the escaped plus would be lost as a space
        // too.
        QTest::newRow("plus and escape") << QByteArray("a=1&b=x+y%2Bz") << "<a>1</a><b>x y+z</b>";
        QTest::newRow("empty value") << QByteArray("a=&b=2") << "<a></a><b>2</b>";
        QTest::newRow("empty name") << QByteArray("=5") << "<>5</>";
        // A piece without an equals sign is dropped, at the end as well as between two fields,
        // while an equals sign with nothing before or after it still makes a field.
        QTest::newRow("last piece without equals") << QByteArray("a=1&b") << "<a>1</a>";
        QTest::newRow("piece without equals between") << QByteArray("a=1&b&c=3") << "<a>1</a><c>3</c>";
        QTest::newRow("plus in name") << QByteArray("a+b=1") << "<a b>1</a b>";
        // Decoded values are not escaped again, so tags in a value become real nested elements.
        // The preview's answers depend on this: they arrive as tagged text in one field.
        QTest::newRow("tagged value nests")
            << QByteArray("zvdata=%3Cx%3E1%3C%2Fx%3E&cmd=end") << "<zvdata><x>1</x></zvdata><cmd>end</cmd>";
        // The two escapes are two bytes of one character, so the bytes have to be joined before
        // they are read as UTF-8.
        QTest::newRow("utf-8 escapes")
            << QByteArray("n=caf%C3%A9") << QString::fromUtf8("<n>caf\xc3\xa9</n>");
        // Names are treated differently from values: a plus in a name becomes a space, as in the
        // row above, but a percent escape stays as it was sent.
        QTest::newRow("names are not decoded") << QByteArray("a%20b=1") << "<a%20b>1</a%20b>";
        // Only the first equals sign divides name from value.
        QTest::newRow("equals inside value") << QByteArray("a=b=c") << "<a>b=c</a>";
        QTest::newRow("line break stays in last value") << QByteArray("a=1\r\n") << "<a>1\r\n</a>";
        QTest::newRow("same name twice") << QByteArray("a=1&a=2") << "<a>1</a><a>2</a>";
        // Neither "%G1" nor a percent sign at the very end is a valid escape; both stay in the
        // value unchanged and the field is not lost.
        QTest::newRow("broken escape kept") << QByteArray("a=%G1%") << "<a>%G1%</a>";
        QTest::newRow("empty body") << QByteArray() << "";
    }
    void decodes_url_encoded_bodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QCOMPARE(zv_string().process_form(url_encoded(body)), expected);
    }

    void reads_at_most_200_url_encoded_fields()
    {
        QByteArray body;
        QString expected;
        for (int i = 0; i < 201; ++i) {
            // Builds f0 to f200, which is one field more than the limit. The last one, f200, has
            // to be missing from the result without disturbing the 200 before it.
            body += (i ? "&f" : "f") + QByteArray::number(i) + "=" + QByteArray::number(i);
            if (i < 200) {
                expected += QString("<f%1>%1</f%1>").arg(i);
            }
        }
        QCOMPARE(zv_string().process_form(url_encoded(body)), expected);
    }

    void reads_the_answers_a_browser_posts()
    {
        const QString request = multipart(part("name=\"zvdata\"", "<s1><o1>2</o1></s1>\r\nline two") +
                                          part("name=\"cmd\"", "end_exam"));
        // The decoded form becomes a record of its own, so one dotted path leads from the field
        // name down into the tags that the browser sent inside the value.
        const zv_string form(zv_string().process_form(request));
        QCOMPARE(form.m_text, QString("<zvdata><s1><o1>2</o1></s1>\r\nline two</zvdata><cmd>end_exam</cmd>"));
        QCOMPARE(form.get_string("zvdata.s1.o1"), QString("2"));
    }

    void decodes_multipart_bodies_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("expected");
        // Multipart values are taken literally; the rules for plus signs and escapes apply to
        // url-encoded bodies only.
        QTest::newRow("plus stays a plus") << multipart(part("name=\"a\"", "1+1")) << "<a>1+1</a>";
        // An uploaded file is treated as an ordinary field: its content becomes the value under
        // the field's name, and the file name and content type do not appear in the result.
        QTest::newRow("file part") << multipart(part(
                                          "name=\"f\"; filename=\"notes.txt\"\r\nContent-Type: text/plain",
                                          "file\r\ntext"))
                                   << "<f>file\r\ntext</f>";
        QTest::newRow("same name twice")
            << multipart(part("name=\"a\"", "1") + part("name=\"a\"", "2")) << "<a>1</a><a>2</a>";
        QTest::newRow("empty value") << multipart(part("name=\"a\"", "")) << "<a></a>";
        QTest::newRow("no parts") << multipart("") << "";
        // An empty boundary would match at every position, so such a request has to give nothing
        // at all.
        QTest::newRow("empty boundary")
            << "POST / HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=\r\n\r\n"
               "--\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
            << "";
        // The words "boundary=" inside the body are enough to lose the fields, even though the
        // header declares a url-encoded form.
        QTest::newRow("boundary in url-encoded body") << url_encoded("x=boundary=&y=2") << "";
        QTest::newRow("no closing quote")
            << multipart("--" + boundary + "\r\nContent-Disposition: form-data; name=\"a") << "";
        QTest::newRow("no empty line after name")
            << multipart("--" + boundary + "\r\nContent-Disposition: form-data; name=\"a\"\r\n1\r\n") << "";
        // The value ends at a line break. Without one the field keeps its name but gets an empty
        // value, so the result is "<a></a>" and not "<a>value</a>".
        QTest::newRow("no line break after value")
            << QString("POST / HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=B\r\n\r\n"
                       "B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nvalue")
            << "<a></a>";
        QTest::newRow("no empty line after headers")
            << QString("POST / HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=B\r\n") << "";
        QTest::newRow("no line end after boundary") << QString("POST / HTTP/1.1\r\nboundary=B") << "";
    }
    void decodes_multipart_bodies()
    {
        QFETCH(QString, request);
        QFETCH(QString, expected);
        QCOMPARE(zv_string().process_form(request), expected);
    }

    void decodes_large_bodies_whole()
    {
        // 4 << 20 is 4194304 characters, followed by a plus sign that must survive. A cut anywhere
        // in the value would lose it.
        const QString answers = QString(4 << 20, QLatin1Char('x')) + "+1";
        QCOMPARE(zv_string().process_form(multipart(part("name=\"zvdata\"", answers))),
                 "<zvdata>" + answers + "</zvdata>");

        // 100000 fields in 400000 bytes: the limit of 200 fields applies, however long the body
        // is.
        QByteArray many_fields = QByteArray("a=1&").repeated(100000);
        QCOMPARE(zv_string().process_form(url_encoded(many_fields)), QString("<a>1</a>").repeated(200));
    }

    void request_without_headers_end_gives_nothing()
    {
        // Only one line break stands before "a=1", so the headers never end and the text counts as
        // no body.
        QCOMPARE(zv_string().process_form("POST / HTTP/1.1\r\na=1"), QString());
        QCOMPARE(zv_string().process_form(QString()), QString());
    }

    void leaves_the_object_alone()
    {
        // The result is only returned. An object that already holds a record can decode a form
        // without losing its text.
        zv_string record("<k>1</k>");
        record.process_form(url_encoded("a=1"));
        QCOMPARE(record.m_text, QString("<k>1</k>"));
    }
};

QTEST_GUILESS_MAIN(test_zv_form)
#include "test_zv_form.moc"
