// The cipher: loading its table file, the key helpers and the transforms, against the installation's data.
#include "test_zv_encrypt_fixture.h"
#include "zv_encrypt.h"
#include "zv_random.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Gives a repeatable key whose byte i is i * step + 1 cut to eight bits: step 7 gives 1, 8, 15 and
// so on, and 253 at i = 36 is followed by 4. A length of 0 gives an empty key, which the tests of
// unusable lengths rely on.
QList<unsigned char> make_key(int length, int step)
{
    QList<unsigned char> key;
    for (int i = 0; i < length; ++i) {
        key.append(static_cast<unsigned char>(i * step + 1));
    }
    return key;
}

// A table text of 256 lines of 256 numbers, each number given by the function.
template <typename F>
QByteArray table_text(F number)
{
    // The joins put separators only between parts, so the text ends without a blank or a line
    // feed. That matters, because the loader counts a line feed at the end as a 257th line and
    // refuses the table.
    QList<QByteArray> lines;
    for (int t = 0; t < 256; ++t) {
        QList<QByteArray> parts;
        for (int e = 0; e < 256; ++e) {
            parts.append(number(t, e));
        }
        lines.append(parts.join(' '));
    }
    return lines.join('\n');
}

// Reads the mask from the source tree rather than through a cipher, so the expected table entries
// do not depend on the loader under test. A part that is not hexadecimal would become 0 here,
// since toUInt is given no flag to report it.
QList<unsigned char> mask_bytes()
{
    QList<unsigned char> mask;
    const QList<QByteArray> parts =
        read_all(QStringLiteral(ZV_SOURCE_DIR "/resources/cipher/zv_cipher_mask.txt"))
            .simplified()
            .split(' ');
    for (const QByteArray& part : parts) {
        mask.append(static_cast<unsigned char>(part.toUInt(nullptr, 16)));
    }
    return mask;
}

// The transforms as first written: Qt's Base64, the table entry of key B's byte and key A's byte added to
// each character with both key positions taken modulo their lengths, Qt's Base64 again. Every stored file
// and message was made this way, so the fast transforms must give its output byte for byte.
QByteArray plain_encrypt(const zv_encrypt& cipher, const QByteArray& data, const QList<unsigned char>& key_a,
                         const QList<unsigned char>& key_b)
{
    QByteArray text = data.toBase64();
    for (int i = 0; i < text.size(); ++i) {
        // Key B's byte chooses the table and key A's byte the entry in it. Swapping the two would
        // still give a reversible cipher, but one that cannot read what was written before.
        const unsigned char entry =
            cipher.m_tables[key_b.at(i % key_b.size())].at(key_a.at(i % key_a.size()));
        // The sum wraps at 256, so no information is lost and subtracting the same entry brings
        // the character back: 'A' (65) plus 200 is 265, stored as 9, and 9 - 200 wraps to 65. The
        // result can be any byte, hence the second Base64.
        text[i] = char(static_cast<unsigned char>(text.at(i)) + entry);
    }
    return text.toBase64();
}

// Bytes of no pattern a table or a key could hide, the same on every run.
QByteArray noise(int size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (int i = 0; i < size; ++i) {
        data[i] = char(generator.bounded(256));
    }
    return data;
}

const char k_not_initialised[] = "Encrypt called before initialize.";
// The log entry ends with the rejected length, so the tests append the number they expect to this
// text.
const char k_size_warning[] = "The default key has been substituted. Wrong key size: ";

} // namespace

// Qt Test runs each private slot as a test, and a slot with a matching _data slot once for each
// row that one adds; the names and types in QFETCH must match the columns. Tests of ordinary
// transforms share m_cipher, while those that change the installation's files or need a cipher
// that is not initialised build their own, so m_cipher keeps the good tables throughout.
class test_zv_encrypt : public QObject
{
    Q_OBJECT

    zv_encrypt m_cipher;

private slots:
    // Qt Test calls this once before the other tests and runs none of them if it fails. The
    // installation has to be entered first, because initialize reads the cipher's files from it.
    void initTestCase()
    {
        enter_build_installation();
        m_cipher.initialize();
        QVERIFY(!m_cipher.m_not_initialised);
    }

    // Fixed answers, worked out apart from this code from the installation's files: a change of the keys,
    // the table or the transform would make every stored file and every station message unreadable.
    void matches_known_ciphertexts()
    {
        // The command is 21 bytes, which become 28 characters of inner Base64 and 40 of outer.
        // This answer depends on the default keys as well as on the table.
        QCOMPARE(m_cipher.encrypt_string(QStringLiteral("<cmd>stay_alive</cmd>")),
                 QStringLiteral("/BxmRT4ypLlLW/bu2ZZNxcSUOuoCJ6U+HKAS/Q=="));
        QList<unsigned char> key_a;
        QList<unsigned char> key_b;
        // Key A gets the 50 bytes 0 to 49 and key B the 51 bytes 0, 3 up to 150. The 43 bytes of
        // text make 60 inner characters, so both keys wrap, and at different places: character 50
        // uses key A's byte 0 with key B's byte 50.
        for (int i = 0; i < 51; ++i) {
            if (i < 50) {
                key_a.append(static_cast<unsigned char>(i));
            }
            key_b.append(static_cast<unsigned char>(i * 3));
        }
        const QByteArray data("The quick brown fox jumps over the lazy dog");
        const QByteArray expected(
            "Ul8snKosAI37VlRSuV0jUQI0DwKHGhJa9PGMwq5J0Arbw5AXM+WzVqi/i8aDf+aeI7mKBnEGKz5iyGAV");
        QCOMPARE(m_cipher.encrypt(data, key_a, key_b), expected);
        QCOMPARE(m_cipher.decrypt(expected, key_a, key_b), data);
    }

    // Sizes around the Base64 groups, the blocks the transforms work in and the default keys' common
    // period (334,242 characters), with the default keys and with others.
    void gives_the_plain_transforms_output()
    {
        QFETCH(int, size);
        QFETCH(int, key_a_length);
        QFETCH(int, key_b_length);
        // A length of 0 in a row stands for the default key, not for an empty one.
        const QList<unsigned char> key_a =
            key_a_length == 0 ? m_cipher.m_default_key_a : make_key(key_a_length, 7);
        const QList<unsigned char> key_b =
            key_b_length == 0 ? m_cipher.m_default_key_b : make_key(key_b_length, 13);
        // The seed follows from the row's own numbers, so a failing row fails again with the same
        // bytes.
        const QByteArray data = noise(size, quint32(size + key_a_length));
        const QByteArray expected = plain_encrypt(m_cipher, data, key_a, key_b);
        // Encrypting and decrypting are each held against the plain transform's output. A mere
        // round trip would also pass if both had changed in the same way.
        QCOMPARE(m_cipher.encrypt(data, key_a, key_b), expected);
        QCOMPARE(m_cipher.decrypt(expected, key_a, key_b), data);
        if (key_a_length == 0 && key_b_length == 0) {
            QCOMPARE(m_cipher.encrypt_array(data), expected);
            QCOMPARE(m_cipher.decrypt_to_array(expected), data);
            // Appended behind what a buffer holds, which stays as it was.
            QByteArray onto("head");
            QVERIFY(m_cipher.encrypt_array_onto(onto, data));
            QCOMPARE(onto, "head" + expected);
        }
    }
    void gives_the_plain_transforms_output_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("key_a_length");
        QTest::addColumn<int>("key_b_length");
        // 9216 bytes make 12,288 inner characters, and their neighbours test a block just short
        // and just over. 250,681 to 250,683 bytes all make 334,244 inner characters, two past the
        // default keys' period, with two, one and no padding characters. 1,000,003 bytes run
        // through that period more than three times.
        for (const int size :
             {0, 1, 2, 3, 4, 5, 17, 9215, 9216, 9217, 12288, 12289, 250681, 250682, 250683, 1000003}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 default").arg(size))) << size << 0 << 0;
        }
        for (const int size : {1, 5, 9217, 100001}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 keys 50 51").arg(size))) << size << 50 << 51;
            QTest::newRow(qPrintable(QStringLiteral("%1 keys 1999 1998").arg(size))) << size << 1999 << 1998;
            // 558 and 599 have no common factor, so this pair of lengths repeats only after 558 *
            // 599 = 334,242 characters.
            QTest::newRow(qPrintable(QStringLiteral("%1 keys 558 599").arg(size))) << size << 558 << 599;
        }
    }

    // Plain pieces and pieces given for their Base64 text, in sizes around the groups and the blocks: the
    // framed ciphertext is the one of the pieces joined.
    void enciphers_a_message_in_pieces_as_one()
    {
        QFETCH(QList<int>, sizes);
        const QByteArray head("<head>");
        const QByteArray tail("</tail>");
        // Both streams get the same pieces and must give the same bytes, although their last
        // constructor arguments differ.
        zv_encipher_stream stream(m_cipher, head, 1000);
        // The same pieces, the ciphertext taken out after each.
        zv_encipher_stream in_parts(m_cipher, head, 0);
        QByteArray parts;
        QByteArray joined;
        for (int i = 0; i < sizes.size(); ++i) {
            // The sign only chooses how the piece is handed over, its absolute value is the number
            // of bytes. The index as seed gives pieces of equal size different contents, so that
            // swapped pieces would be noticed.
            const QByteArray piece = noise(qAbs(sizes.at(i)), quint32(i));
            if (sizes.at(i) < 0) {
                // The stream is handed the raw bytes and enciphers their Base64 text, which is why
                // the joined message gets toBase64() of the piece.
                stream.append_base64(piece);
                in_parts.append_base64(piece);
                joined += piece.toBase64();
            } else {
                stream.append(piece);
                in_parts.append(piece);
                joined += piece;
            }
            // The size is asked before take, which hands those bytes out; each byte may leave the
            // stream only once, or the parts would not add up to the expected message.
            const int ready = in_parts.ready_size();
            const QByteArray part = in_parts.take();
            QCOMPARE(part.size(), ready);
            parts += part;
        }
        // Head and tail frame the ciphertext in plain form. The pieces are joined before
        // enciphering because padding may stand only at the very end: enciphering them one by one
        // would pad each and start the keys anew.
        const QByteArray expected = head + m_cipher.encrypt_array(joined) + tail;
        QCOMPARE(stream.finish(tail), expected);
        QCOMPARE(parts + in_parts.finish(tail), expected);
    }
    void enciphers_a_message_in_pieces_as_one_data()
    {
        // A negative size stands for a piece given for its Base64 text.
        QTest::addColumn<QList<int>>("sizes");
        // With no pieces the ciphertext is empty and only the head and the tail remain.
        QTest::newRow("nothing") << QList<int>();
        // The -0 is the integer 0, so all three pieces go through append and none through
        // append_base64.
        QTest::newRow("empty pieces") << QList<int>{0, -0, 0};
        QTest::newRow("one byte") << QList<int>{1};
        QTest::newRow("one block") << QList<int>{9216};
        QTest::newRow("block and one") << QList<int>{9216, 1};
        // The encoded pieces are 4, 4, 4 and 8 characters long, so with the 5 plain bytes the
        // message has 25. Padding characters inside it are ordinary message text and have to
        // survive.
        QTest::newRow("Base64 of 1, 2, 3, 4 bytes") << QList<int>{-1, -2, -3, -4, 5};
        // The first piece ends one byte short of 9216, so the 12 characters of the second run over
        // that limit.
        QTest::newRow("Base64 across blocks") << QList<int>{9215, -7, -30001, 2, -6911};
        QTest::newRow("Base64 filling a block to 1, 2, 3 short")
            << QList<int>{9213, -3, 9214, -3, 9215, -3, -9};
        QTest::newRow("long Base64 and plain") << QList<int>{-400001, 17, 100000, -1};
        QList<int> many;
        for (int i = 0; i < 300; ++i) {
            // Odd positions give encoded pieces of up to 100 bytes and even ones plain pieces of
            // up to 96: 0, -37, 9, -10 and so on. Some are empty, as at 0 and 101.
            many.append(i % 2 ? -(i * 37 % 101) : i * 53 % 97);
        }
        QTest::newRow("many small") << many;
    }

    // Neither append reports failure to its caller; it shows in finish, which returns nothing at
    // all, not even the head and the tail, so that no empty frame passes for a message.
    void refuses_to_stream_uninitialised()
    {
        zv_encrypt cipher;
        // The watch is set up before the stream, so the entry counts whichever of the calls below
        // writes it.
        zv_log_watch log;
        zv_encipher_stream stream(cipher, "head", 10);
        stream.append("text");
        stream.append_base64("text");
        QVERIFY(stream.finish("tail").isEmpty());
        QVERIFY(log.has(QLatin1String(k_not_initialised)));
    }

    void round_trips_and_lengths()
    {
        QFETCH(int, size);
        QFETCH(int, key_a_length);
        QFETCH(int, key_b_length);
        QByteArray data(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i) {
            // Unlike noise, these bytes differ from run to run, so this test may only check
            // properties that hold for any data.
            data[i] = char(QRandomGenerator::global()->bounded(256));
        }
        const QList<unsigned char> key_a = make_key(key_a_length, 7);
        const QList<unsigned char> key_b = make_key(key_b_length, 13);
        const QByteArray cipher = m_cipher.encrypt(data, key_a, key_b);
        // Both Base64 layers round up to whole groups of four: 10 bytes give 4 * (12 / 3) = 16
        // inner characters, and those give 4 * (18 / 3) = 24. Integer division does the rounding.
        const int base64_length = 4 * ((size + 2) / 3);
        QCOMPARE(cipher.size(), 4 * ((base64_length + 2) / 3));
        QCOMPARE(m_cipher.decrypt(cipher, key_a, key_b), data);
        QCOMPARE(m_cipher.decrypt_to_array(m_cipher.encrypt_array(data)), data);
    }
    void round_trips_and_lengths_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("key_a_length");
        QTest::addColumn<int>("key_b_length");
        QTest::newRow("empty") << 0 << 50 << 50;
        QTest::newRow("1 byte") << 1 << 50 << 51;
        QTest::newRow("3 bytes") << 3 << 1999 << 50;
        QTest::newRow("4 bytes") << 4 << 64 << 1999;
        QTest::newRow("10 bytes") << 10 << 558 << 599;
        // 9000 bytes make 12,000 inner characters, so the 1999-byte key is run through six times
        // and the 50-byte key 240 times.
        QTest::newRow("longer than both keys") << 9000 << 50 << 1999;
    }

    // The outer padding follows from the inner length, always a multiple of four: 4 characters
    // leave a remainder of 1 by three and need two padding characters, 8 need one and 12 none. So
    // 1 to 3 bytes, 4 to 6 and 7 to 9 share a result, and 10 starts the cycle again.
    void pads_the_ciphertext()
    {
        QFETCH(int, size);
        QFETCH(int, length);
        QFETCH(int, padding);
        const QByteArray cipher = m_cipher.encrypt_array(QByteArray(size, 'x'));
        QCOMPARE(cipher.size(), length);
        int trailing = 0;
        // The bound on trailing comes first, so that the empty ciphertext of the size 0 row is not
        // indexed.
        while (trailing < cipher.size() && cipher.at(cipher.size() - 1 - trailing) == '=') {
            ++trailing;
        }
        QCOMPARE(trailing, padding);
        // Counting over the whole text as well shows that no padding character stands before the
        // end; the inner layer's padding is enciphered and does not show.
        QCOMPARE(cipher.count('='), padding);
    }
    void pads_the_ciphertext_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("padding");
        QTest::newRow("0") << 0 << 0 << 0;
        QTest::newRow("1") << 1 << 8 << 2;
        QTest::newRow("3") << 3 << 8 << 2;
        QTest::newRow("4") << 4 << 12 << 1;
        QTest::newRow("6") << 6 << 12 << 1;
        QTest::newRow("7") << 7 << 16 << 0;
        QTest::newRow("9") << 9 << 16 << 0;
        QTest::newRow("10") << 10 << 24 << 2;
    }

    // Key A and key B cycle apart, so the pair of positions first repeats at their least common multiple.
    void cycles_the_keys_apart()
    {
        // Zero bytes give a Base64 text of one repeated letter, so the ciphertext shows the table entries.
        const QByteArray data(3 * 2550, '\0');
        // 7650 zero bytes become 10,200 letters 'A' without padding. Taking off only the outer
        // Base64 leaves 'A' plus the table entry at each position.
        const QByteArray out =
            QByteArray::fromBase64(m_cipher.encrypt(data, make_key(50, 3), make_key(51, 5)));
        QCOMPARE(out.size(), 4 * 2550);
        // The lengths 50 and 51 have no common factor, so the pair repeats after 50 * 51 = 2550
        // characters.
        QVERIFY(out.mid(0, 2550) == out.mid(2550, 2550));
        // After 50 characters only key A is back at its start, after 51 only key B. A match at
        // either distance would mean that one key had been left out or that both restart together.
        QVERIFY(out.mid(0, 100) != out.mid(50, 100));
        QVERIFY(out.mid(0, 100) != out.mid(51, 100));
    }

    void substitutes_keys_of_unusable_length()
    {
        QFETCH(int, length);
        QFETCH(bool, substituted);
        const QByteArray data("some text to encipher");
        const QList<unsigned char> key = make_key(length, 11);
        zv_log_watch log;
        // Key B is the default key in any case, so the result equals that of encrypt_array exactly
        // when key A was replaced.
        const QByteArray cipher = m_cipher.encrypt(data, key, m_cipher.m_default_key_b);
        QCOMPARE(cipher == m_cipher.encrypt_array(data), substituted);
        QCOMPARE(log.has(QLatin1String(k_size_warning) + QString::number(length)), substituted);
        // Decrypting has to replace the same lengths as encrypting, otherwise data enciphered with
        // a replaced key could not be read back with the key the caller holds.
        QCOMPARE(m_cipher.decrypt(cipher, key, m_cipher.m_default_key_b), data);
    }
    void substitutes_keys_of_unusable_length_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("substituted");
        // Lengths from 50 to 1999 are used as given; the rows stand on both sides of each limit.
        QTest::newRow("empty") << 0 << true;
        QTest::newRow("49") << 49 << true;
        QTest::newRow("50") << 50 << false;
        QTest::newRow("1999") << 1999 << false;
        QTest::newRow("2000") << 2000 << true;
    }

    void deciphers_with_an_empty_key_silently()
    {
        const QByteArray cipher = m_cipher.encrypt_array("text");
        // The watch starts after the encryption, so it judges the decryption alone. Empty keys
        // mean the default keys there, without the warning that encrypting gives.
        zv_log_watch log;
        QCOMPARE(m_cipher.decrypt(cipher, QList<unsigned char>(), QList<unsigned char>()),
                 QByteArray("text"));
        QVERIFY(!log.has(QLatin1String(k_size_warning) + QLatin1Char('0')));
    }

    void reads_damaged_ciphertext_without_complaint()
    {
        const QString text = QStringLiteral("<zvid>a-1</zvid><name>Zoë</name>");
        QByteArray cipher = m_cipher.encrypt_string(text).toLatin1();
        QByteArray broken = cipher;
        // Going from the end to the front keeps the positions still to come in place while the
        // text grows. The odd step of 7 makes i alternate between odd and even, so both kinds of
        // line end get in.
        for (int i = broken.size() - 5; i > 0; i -= 7) {
            broken.insert(i, i % 2 ? "\r\n" : "\n");
        }
        QCOMPARE(m_cipher.decrypt_to_string(broken), text);
        // Whole groups with a stray group half way: the text read so far must come back as it was.
        QByteArray stray = cipher;
        // Dividing by 8 and multiplying by 4 gives about half the size as a multiple of four. Here
        // the ciphertext has 60 characters, so the line ends go in at 28, after seven whole
        // groups, and are themselves as long as a group.
        stray.insert(stray.size() / 8 * 4, "\r\n\r\n");
        QCOMPARE(m_cipher.decrypt_to_string(stray), text);
        // The ciphertext must still be whole after its altered copies were read.
        QCOMPARE(cipher, m_cipher.encrypt_string(text).toLatin1());

        // Both keys have a usable length, so they are used and not replaced. A wrong key is not
        // reported as an error; it only yields other bytes.
        QVERIFY(m_cipher.decrypt(cipher, make_key(60, 3), make_key(60, 9)) != text.toUtf8());
        QCOMPARE(m_cipher.decrypt_to_string(QByteArray()), QString());
        // Not Base64 at all, or Base64 of noise: meaningless bytes, never a crash.
        m_cipher.decrypt_to_array("!!!!****~~~~");
        // 4001 is one more than a multiple of four, so the last group is incomplete. The results
        // are not compared, since returning is all that is asked here.
        m_cipher.decrypt_to_array(QByteArray(4001, '/'));
    }

    void stops_deciphered_text_at_a_zero_byte()
    {
        // The length 12 is given because the constructor would otherwise stop at the zero byte and
        // the test data would lose its second half. Binary data therefore has to be read with
        // decrypt_to_array.
        const QByteArray cipher = m_cipher.encrypt_array(QByteArray("before\0after", 12));
        QCOMPARE(m_cipher.decrypt_to_string(cipher), QStringLiteral("before"));
        QCOMPARE(m_cipher.decrypt_to_array(cipher), QByteArray("before\0after", 12));
    }

    void refuses_to_work_uninitialised()
    {
        zv_encrypt cipher;
        QVERIFY(cipher.m_not_initialised);
        zv_log_watch log;
        QVERIFY(cipher.encrypt_array("x").isEmpty());
        QVERIFY(cipher.decrypt_to_array("eA==").isEmpty());
        QVERIFY(cipher.encrypt_string(QStringLiteral("x")).isEmpty());
        QVERIFY(cipher.decrypt_to_string("eA==").isEmpty());
        // Each of the four calls has to log; more than one entry for a call is allowed.
        QVERIFY(log.count(QLatin1String(k_not_initialised)) >= 4);
    }

    void converts_keys_to_text_and_back()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<int>, bytes);
        QList<unsigned char> expected;
        for (const int byte : bytes) {
            expected.append(static_cast<unsigned char>(byte));
        }
        QCOMPARE(m_cipher.convert_key(text), expected);
    }
    void converts_keys_to_text_and_back_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<int>>("bytes");
        QTest::newRow("two digits") << QByteArray("00 7f ff") << QList<int>{0, 127, 255};
        QTest::newRow("one digit") << QByteArray("a 0f 1") << QList<int>{10, 15, 1};
        // 1ff is 511, of which the low eight bits are 255. An oversized number in a key text is
        // cut, while one in a key file is refused.
        QTest::newRow("low bits of a long number") << QByteArray("1ff") << QList<int>{255};
        // One bad part voids the whole key; the good bytes around it are not returned, so a caller
        // recognises failure by the empty list.
        QTest::newRow("not a number") << QByteArray("01 zz 02") << QList<int>{};
        // Single blanks separate the parts, so two in a row enclose an empty part, which is no
        // number.
        QTest::newRow("double blank") << QByteArray("01  02") << QList<int>{};
        QTest::newRow("empty") << QByteArray() << QList<int>{};
    }

    // The entry may name the part that failed but not the rest of the key, which would otherwise
    // end up readable in the log.
    void logs_only_the_failing_part_of_a_key()
    {
        zv_log_watch log;
        QVERIFY(m_cipher.convert_key("0a 1b zz 2c").isEmpty());
        QVERIFY(log.has(QStringLiteral("Failed to convert a number in the byte array sent as a key: zz")));
        QVERIFY(!log.has(QStringLiteral("2c")));
    }

    void truncates_key_texts_beyond_2000_parts()
    {
        QFETCH(int, parts);
        QFETCH(bool, warned);
        // The last part is added without a blank, so the text has exactly the wanted number of
        // parts and no empty one at the end.
        const QByteArray text = QByteArray("ab ").repeated(parts - 1) + "ab";
        zv_log_watch log;
        // A text that is too long is cut and logged but not refused: 2001 parts give the first
        // 2000 bytes.
        QCOMPARE(m_cipher.convert_key(text).size(), qMin(parts, 2000));
        QCOMPARE(log.has(QStringLiteral("The maximum size is 2000 The array has this many parts: ") +
                         QString::number(parts)),
                 warned);
    }
    void truncates_key_texts_beyond_2000_parts_data()
    {
        QTest::addColumn<int>("parts");
        QTest::addColumn<bool>("warned");
        QTest::newRow("2000") << 2000 << false;
        QTest::newRow("2001") << 2001 << true;
    }

    void writes_key_texts()
    {
        QCOMPARE(m_cipher.convert_to_byte_array({1, 0xab, 0, 0x10}), QByteArray("01 ab 00 10"));
        QCOMPARE(m_cipher.convert_to_byte_array({}), QByteArray());
        const QList<unsigned char> key = m_cipher.generate_key(300);
        // Each byte takes two digits and a blank, except that no blank follows the last: 300 bytes
        // make 899 characters. A trailing blank would make convert_key refuse the text.
        QCOMPARE(m_cipher.convert_to_byte_array(key).size(), 3 * 300 - 1);
        QCOMPARE(m_cipher.convert_key(m_cipher.convert_to_byte_array(key)), key);
    }

    // A requested length outside 50 to 2000 is moved to the nearer limit without an error, so a
    // caller must use the size of the key it gets.
    void bounds_generated_key_lengths()
    {
        QCOMPARE(m_cipher.generate_key(10).size(), 50);
        QCOMPARE(m_cipher.generate_key(5000).size(), 2000);
    }

    void draws_generated_keys_from_the_shared_random_source()
    {
        // Each byte is the top eight of the source's 31 bits.
        QList<quint32> values{0x7fffffffu, 0x00800000u, 0u};
        int next = 0;
        zv_random::set_generator([&] { return values.at(next++ % values.size()); });
        const QList<unsigned char> key = m_cipher.generate_key(51);
        // The generator refers to the local values and next, so it has to go before they do. It is
        // removed before the comparisons because a failing one leaves the function at once, and
        // later tests would then call into dead variables.
        zv_random::set_generator(nullptr);
        QCOMPARE(key.mid(0, 3), (QList<unsigned char>{0, 1, 0}));
        QCOMPARE(key.size(), 51);
    }

    void works_with_the_default_key_for_a_key_text_that_does_not_convert()
    {
        const QByteArray good = m_cipher.convert_to_byte_array(m_cipher.m_default_key_b);
        zv_log_watch encrypt_log;
        // The text "zz" converts to an empty key, which encrypting replaces by the default key A,
        // logging size 0. The good text is the default key B, so the result must equal that of
        // encrypt_array.
        const QByteArray cipher = m_cipher.encrypt("data", QByteArray("zz"), good);
        QCOMPARE(cipher, m_cipher.encrypt_array("data"));
        QVERIFY(encrypt_log.has(QLatin1String(k_size_warning) + QLatin1Char('0')));
        // A second watch keeps the size warning of the encryption out of this check: decrypting
        // logs the failed conversion but not the replaced key.
        zv_log_watch decrypt_log;
        QCOMPARE(m_cipher.decrypt(cipher, QByteArray("zz"), good), QByteArray("data"));
        QVERIFY(decrypt_log.has(
            QStringLiteral("Failed to convert a number in the byte array sent as a key: zz")));
        QVERIFY(!decrypt_log.has(QLatin1String(k_size_warning) + QLatin1Char('0')));
    }

    // The table file's entries are added to the mask, whose position runs on across tables.
    void masks_the_loaded_table()
    {
        // With every other entry 0, the loaded tables show the bare mask. The single 1ff shows
        // that an entry is cut to eight bits.
        zv_cipher_installation installation(
            table_text([](int t, int e) { return t == 2 && e == 5 ? QByteArray("1ff") : QByteArray("0"); }));
        zv_encrypt cipher;
        cipher.initialize();
        QVERIFY(!cipher.m_not_initialised);
        const QList<unsigned char> mask = mask_bytes();
        QCOMPARE(mask.size(), 399);
        for (int t = 0; t < 256; ++t) {
            QCOMPARE(cipher.m_tables[t].size(), 256);
        }
        // Entry 143 of table 1 has the running position 256 + 143 = 399, where the mask of 399
        // bytes starts again at 0. A mask restarted for each table would give its byte 143 here.
        QCOMPARE(cipher.m_tables[1].at(143), mask.at(0));
        QCOMPARE(cipher.m_tables[1].at(0), mask.at(256));
        // The running position is 512 + 5 = 517, and 517 - 399 = 118. Adding ff wraps, so the
        // entry is the mask's byte 118 less one.
        QCOMPARE(cipher.m_tables[2].at(5), static_cast<unsigned char>(0xff + mask.at((512 + 5) % 399)));
        QCOMPARE(cipher.decrypt_to_array(cipher.encrypt_array("abc")), QByteArray("abc"));
    }

    void refuses_a_damaged_table_file()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, entry);
        QFETCH(int, full_tables);
        QFETCH(int, partial_entries);
        zv_cipher_installation installation;
        installation.write_raw_table(file);
        zv_log_watch log;
        zv_encrypt cipher;
        cipher.initialize();
        QVERIFY(cipher.m_not_initialised);
        QVERIFY2(log.has(entry), qPrintable(log.entries()));
        // The loader stops at the first fault and leaves what it had read in the tables, so filled
        // tables do not prove a usable cipher; only m_not_initialised tells.
        for (int t = 0; t < full_tables; ++t) {
            QCOMPARE(cipher.m_tables[t].size(), 256);
        }
        QCOMPARE(cipher.m_tables[full_tables].size(), partial_entries);
        QVERIFY(cipher.encrypt_array("x").isEmpty());
        QVERIFY(log.has(QLatin1String(k_not_initialised)));
    }
    void refuses_a_damaged_table_file_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("full_tables");
        QTest::addColumn<int>("partial_entries");
        // The table file holds the text compressed by qCompress and then written as Base64.
        const auto packed = [](const QByteArray& text) { return qCompress(text).toBase64(); };
        const auto two_digits = [](int t, int e) {
            return QByteArray::number((t + e) % 256, 16).rightJustified(2, '0');
        };
        QByteArray short_line = table_text(two_digits);
        short_line.remove(0, 3);
        QByteArray bad_number = table_text(two_digits);
        bad_number.replace(3 * 256 * 3 + 3 * 10, 2, "zz");
        QTest::newRow("line feed at the end")
            << packed(table_text(two_digits) + '\n')
            << QStringLiteral("The number of lines in the encryption table is wrong: 257") << 0 << 0;
        QTest::newRow("255 numbers") << packed(short_line)
                                     << QStringLiteral(
                                            "Line 0 in the encryption table is this number of characters "
                                            "in length: 255")
                                     << 0 << 0;
        QTest::newRow("blank at the end of a line")
            << packed(table_text(two_digits).replace("\n", " \n"))
            << QStringLiteral("Line 0 in the encryption table is this number of characters in length: 257")
            << 0 << 0;
        QTest::newRow("not a number")
            << packed(bad_number) << QStringLiteral("Failed to convert a number in the encryption table: zz")
            << 3 << 10;
        // Contents that do not unpack have no message of their own; they show up as a table of one
        // line.
        QTest::newRow("not the cipher table")
            << QByteArray("This is some other file.\n")
            << QStringLiteral("The number of lines in the encryption table is wrong: 1") << 0 << 0;
    }

    // The parsed table is shared within the process, but a damaged file is read and reported every time,
    // and a changed file is not answered from what an earlier one held.
    void reads_a_changed_table_file_anew()
    {
        zv_cipher_installation installation;
        zv_encrypt first;
        first.initialize();
        QVERIFY(!first.m_not_initialised);
        installation.write_table("0 1 2");
        zv_log_watch log;
        zv_encrypt second;
        second.initialize();
        // The second call must read and report the file again, hence the count of 2 below: a
        // failure is not remembered as a result.
        second.initialize();
        QVERIFY(second.m_not_initialised);
        QCOMPARE(log.count(QStringLiteral("The number of lines in the encryption table is wrong: 1")), 2);
        // The first cipher goes on working with the tables it has loaded, whatever happens to the
        // file afterwards.
        QCOMPARE(first.decrypt_to_array(first.encrypt_array("still works")), QByteArray("still works"));
    }

    // However the table text is packed (compressed or stored, in one line or in lines of either line end)
    // and however its numbers are spelled, the same tables come of it.
    void reads_the_table_however_packed_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray text = source_table_text();
        const auto in_lines = [](const QByteArray& base64, const char* line_end) {
            QByteArray lines;
            // The line end also follows the last piece, so the reader has to accept one at the end
            // of the file.
            for (int i = 0; i < base64.size(); i += 76)
                lines += base64.mid(i, 76) + line_end;
            return lines;
        };
        QByteArray spelled = text;
        // Ten digits, past what the plain reader takes: the checking reader reads the table.
        spelled.replace(0, 2, QByteArray("00000000") + text.left(2));
        // The line feed is looked up in each text separately, because the eight zeros put in
        // before have moved it in one of them. The first number of the second line then has its
        // letters, if any, in capitals.
        spelled.replace(spelled.indexOf('\n') + 1, 2, text.mid(text.indexOf('\n') + 1, 2).toUpper());
        QTest::newRow("stored, one line") << qCompress(text, 0).toBase64();
        QTest::newRow("compressed, lines") << in_lines(qCompress(text, 9).toBase64(), "\n");
        QTest::newRow("stored, CRLF lines") << in_lines(qCompress(text, 0).toBase64(), "\r\n");
        QTest::newRow("spelled otherwise") << qCompress(spelled, 0).toBase64();
        QByteArray eight_digits = text;
        eight_digits.replace(0, 2, QByteArray("000000") + text.left(2));
        QTest::newRow("eight digits") << qCompress(eight_digits, 0).toBase64();
    }
    void reads_the_table_however_packed()
    {
        QFETCH(QByteArray, file);
        zv_cipher_installation installation;
        installation.write_raw_table(file);
        zv_encrypt cipher;
        cipher.initialize();
        QVERIFY(!cipher.m_not_initialised);
        // All 256 tables are compared with those m_cipher read from the build's own file.
        for (int t = 0; t < 256; ++t)
            QCOMPARE(cipher.m_tables[t], m_cipher.m_tables[t]);
        QCOMPARE(cipher.encrypt_string(QStringLiteral("<cmd>stay_alive</cmd>")),
                 QStringLiteral("/BxmRT4ypLlLW/bu2ZZNxcSUOuoCJ6U+HKAS/Q=="));
    }

    // A key file's bytes may be spelled and spaced in any way the checking reader takes; a byte out of
    // range, a stray character or a byte too many is refused.
    void reads_key_files_however_spaced_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("taken");
        for (const char* how : {"as written", "tabs", "crlf", "wide", "upper", "one digit", "around"})
            QTest::newRow(how) << QString::fromLatin1(how) << true;
        for (const char* how : {"three digits", "stray", "one more", "one less"})
            QTest::newRow(how) << QString::fromLatin1(how) << false;
    }

    void reads_key_files_however_spaced()
    {
        QFETCH(QString, how);
        QFETCH(bool, taken);
        zv_cipher_installation installation;
        const QString file = installation.resources() + QStringLiteral("zv_cipher_key_a.txt");
        // The key as the source file spells it, read here rather than through a cipher, whose parse the
        // process keeps.
        QList<unsigned char> key;
        // The parts are read with simplified and split, so the source file's own spacing does not
        // matter.
        for (const QByteArray& part :
             read_all(QStringLiteral(ZV_SOURCE_DIR "/resources/cipher/zv_cipher_key_a.txt"))
                 .simplified()
                 .split(' '))
            key.append(static_cast<unsigned char>(part.toUInt(nullptr, 16)));
        // An empty source file would give one part that converts to 0, so a key of one byte; this
        // check keeps the test from going on with that.
        QVERIFY(key.size() > 10);
        QStringList bytes;
        for (const unsigned char byte : key)
            bytes << QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
        QString text = bytes.join(QLatin1Char(' ')) + QLatin1Char('\n');
        // Each name changes the text in one way, and "as written" matches no branch. "one digit"
        // drops a leading zero, so 0a becomes a and 00 becomes 0. "three digits" puts in 100,
        // which is 256 and one more than a byte holds. "one more" and "one less" keep every number
        // valid and change only their count.
        if (how == QLatin1String("tabs"))
            text.replace(QLatin1Char(' '), QLatin1Char('\t'));
        else if (how == QLatin1String("crlf"))
            text = bytes.join(QStringLiteral("\r\n"));
        else if (how == QLatin1String("wide"))
            text.replace(QLatin1Char(' '), QStringLiteral("  \n "));
        else if (how == QLatin1String("upper"))
            text = text.toUpper();
        else if (how == QLatin1String("one digit"))
            text.replace(QRegularExpression(QStringLiteral("\\b0([0-9a-f])")), QStringLiteral("\\1"));
        else if (how == QLatin1String("around"))
            text = QStringLiteral("\n  ") + text + QStringLiteral("  \n\n");
        else if (how == QLatin1String("three digits"))
            text.replace(0, 2, QStringLiteral("100"));
        else if (how == QLatin1String("stray"))
            text.replace(0, 2, QStringLiteral("zz"));
        else if (how == QLatin1String("one more"))
            text += QStringLiteral("01\n");
        else if (how == QLatin1String("one less"))
            text = bytes.mid(1).join(QLatin1Char(' '));
        write_all(file, text.toLatin1());
        zv_log_watch log;
        zv_encrypt cipher;
        cipher.initialize();
        // Both outcomes are checked by one comparison; a refused key file leaves the whole cipher
        // uninitialised, not just without key A.
        QCOMPARE(!cipher.m_not_initialised, taken);
        if (taken)
            QCOMPARE(cipher.m_default_key_a, key);
        else
            QVERIFY(log.has(QStringLiteral(
                "A cipher settings file of this installation is damaged: zv_cipher_key_a.txt")));
    }

    void refuses_a_damaged_key_file()
    {
        zv_cipher_installation installation;
        // All three numbers are valid, so only their count can make the file damaged.
        write_all(installation.resources() + QStringLiteral("zv_cipher_key_a.txt"), "01 02 03\n");
        zv_log_watch log;
        zv_encrypt cipher;
        cipher.initialize();
        QVERIFY(cipher.m_not_initialised);
        QVERIFY(log.has(
            QStringLiteral("A cipher settings file of this installation is damaged: zv_cipher_key_a.txt")));
        // The entry names the file but must not repeat its contents, since they are a key.
        QVERIFY(!log.has(QStringLiteral("01 02 03")));
    }
};

// This main function sets up an application object without a GUI, so the tests run without a
// display. The moc file has to be included after it because the class with Q_OBJECT is declared in
// a source file and not in a header.
QTEST_GUILESS_MAIN(test_zv_encrypt)
#include "test_zv_encrypt.moc"
