// The installation data in the build tree: cipher settings and table, ports and settings files, the
// enciphered specification, and the zvcrypt tool that makes enciphered forms.
#include "../common/zv_child_process.h"
#include "test_zv_encrypt_fixture.h"
#include "zv_encrypt.h"
#include "zv_string.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// Both paths come from the build tree through the ZV_BINARY_DIR macro, so the build has to define
// it and must have produced the Resources folder and the tool before this test runs.
const QString k_resources = QStringLiteral(ZV_BINARY_DIR "/Resources/");
const QString k_tool = QStringLiteral(ZV_BINARY_DIR "/bin/zvcrypt");

// Runs a program to its end and gives its exit code. A program that does not start, takes longer
// than 60 seconds or crashes gives -1, which keeps those cases apart from the codes 0 to 3 that
// the tests expect of the tool.
int run_tool(const QString& program, const QStringList& arguments)
{
    zv_child_process process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With leak detection on, an address-sanitizer build could end with the sanitizer's own exit
    // code instead of the tool's, and the comparisons of exit codes would fail.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        return -1;
    }
    return process.exitCode();
}

// The names of the top-level elements, in order, as a lookup by key would find them, each with the
// position of its opening tag.
QList<QPair<QString, int>> top_level_elements(const QString& text)
{
    // Matches an opening tag without attributes. Leaving the slash out of the name keeps closing
    // tags from matching.
    static const QRegularExpression opening(QStringLiteral("<([^<>/\\s]+)>"));
    QList<QPair<QString, int>> keys;
    int position = 0;
    for (;;) {
        const QRegularExpressionMatch match = opening.match(text, position);
        if (!match.hasMatch()) {
            return keys;
        }
        const QString name = match.captured(1);
        const int closing = text.indexOf(QStringLiteral("</") + name + QLatin1Char('>'), match.capturedEnd());
        // A tag that is never closed is no element. The scan goes on just behind it, so elements
        // that follow it, even inside its text, still count as top-level.
        if (closing < 0) {
            position = match.capturedEnd();
            continue;
        }
        keys.append({name, match.capturedStart()});
        // Jumps over the whole element, so nested tags are not listed; the 3 stands for the
        // characters of "</" and ">". In "<a><b>1</b></a><b>2</b>" the closing tag of a is at 11,
        // the scan resumes at 11 + 1 + 3 = 15, and the result is a at 0 and b at 15.
        position = closing + name.size() + 3;
    }
}

} // namespace

// Checks what the build has put in place, in two ways: by reading the installed files through
// zv_encrypt and zv_string in this process, and by running zvcrypt as a child process. The tests
// that need an incomplete or damaged installation build one in a temporary folder around a copy of
// the tool, so the real build tree is never changed.
class test_zv_encrypt_installation : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test, ahead of every cipher that the tests below
    // initialize.
    void initTestCase() { enter_build_installation(); }

    void installs_the_cipher_settings()
    {
        for (const char* name : {"zv_cipher_key_a.txt", "zv_cipher_key_b.txt", "zv_cipher_mask.txt"}) {
            QCOMPARE(read_all(k_resources + QLatin1String(name)),
                     read_all(QStringLiteral(ZV_SOURCE_DIR "/resources/cipher/") + QLatin1String(name)));
        }
        // The table is packed twice: qCompress format inside, base64 outside. Unpacking has to
        // undo the base64 first, and the result must equal the source table byte for byte.
        const QByteArray packed = read_all(k_resources + QStringLiteral("zv_enabled.zveset"));
        QCOMPARE(qUncompress(QByteArray::fromBase64(packed)), source_table_text());
        // Stored, not compressed, in one line: what every start unpacks is the cheapest form to unpack.
        QVERIFY(!packed.contains('\n'));
        // Tells stored data from compressed data. Stored blocks add headers to the full text and
        // so come out longer than it, while real compression would make the table shorter.
        QVERIFY(QByteArray::fromBase64(packed).size() > source_table_text().size());
        zv_encrypt cipher;
        cipher.initialize();
        QVERIFY(!cipher.m_not_initialised);
        // The flag alone would not show a key that was cut short while loading, so the lengths of
        // both default keys are pinned as well. A change of the key files has to change these
        // numbers too.
        QCOMPARE(cipher.m_default_key_a.size(), 558);
        QCOMPARE(cipher.m_default_key_b.size(), 599);
    }

    void enciphers_the_specification()
    {
        zv_encrypt cipher;
        cipher.initialize();
        const QByteArray plain = read_all(k_resources + QStringLiteral("specification.txt"));
        // Checked apart from the content, so that a specification that was never enciphered is
        // reported as a missing file and not as a difference in text.
        QVERIFY(QFileInfo::exists(k_resources + QStringLiteral("specification.zvc")));
        QCOMPARE(cipher.decrypt_to_array(read_all(k_resources + QStringLiteral("specification.zvc"))), plain);
    }

    // Lookups take the first element of a name anywhere: a second definition, or a nested element of the
    // same name earlier in the text, would hide a top-level key.
    void reads_each_top_level_specification_key_from_its_own_element()
    {
        const QString text = QString::fromUtf8(read_all(k_resources + QStringLiteral("specification.txt")));
        QStringList repeated;
        QStringList hidden;
        QSet<QString> seen;
        // Both positions compared in this loop are indexes into the same decoded string, so
        // characters of several bytes do not shift one against the other.
        for (const auto& element : top_level_elements(text)) {
            // Repeats are sorted out first, because the second element of a name can never be the
            // first match in the text and would otherwise be reported as hidden too.
            if (seen.contains(element.first)) {
                // For "<a><b>1</b></a><b>2</b>" the top-level b starts at 15 but the first "<b>"
                // is at 3, so b counts as hidden: a lookup of b would give 1 and not 2.
                repeated.append(element.first);
            } else if (text.indexOf(QLatin1Char('<') + element.first + QLatin1Char('>')) != element.second) {
                hidden.append(element.first);
            }
            seen.insert(element.first);
        }
        QVERIFY2(repeated.isEmpty(),
                 qPrintable(QStringLiteral("defined twice: ") + repeated.join(QStringLiteral(", "))));
        QVERIFY2(hidden.isEmpty(), qPrintable(QStringLiteral("hidden by an earlier nested element: ") +
                                              hidden.join(QStringLiteral(", "))));
    }

    void installs_ports_and_settings()
    {
        zv_string ports;
        QVERIFY(ports.load_file(k_resources + QStringLiteral("ports.txt")));
        QCOMPARE(ports.get_string(QStringLiteral("local_server_port")), QStringLiteral("5857"));
        QCOMPARE(ports.get_string(QStringLiteral("local_preview_port")), QStringLiteral("5858"));
        zv_string settings;
        QVERIFY(settings.load_file(k_resources + QStringLiteral("settings.txt")));
        // Looks at the raw text, so the element has to be present and also empty; a path left over
        // from a developer's machine would fail here.
        QVERIFY(settings.m_text.contains(QStringLiteral("<db_path></db_path>")));
    }

    void enciphers_and_deciphers_files_with_the_tool()
    {
        QTemporaryDir dir;
        // The explicit length of 20 keeps the zero byte and what follows it, and counts the
        // accented letter as its two UTF-8 bytes. Repeated 100 times this gives 2000 bytes, which
        // show that the tool treats its input as binary data and not as a text that ends at a
        // zero.
        const QByteArray data = QByteArray("<a>plain\0text é</a>", 20).repeated(100);
        const QString plain = dir.filePath(QStringLiteral("plain.bin"));
        QVERIFY(write_all(plain, data));
        const QString cipher_file = dir.filePath(QStringLiteral("cipher.zvc"));
        const QString back = dir.filePath(QStringLiteral("back.bin"));
        QCOMPARE(run_tool(k_tool, {QStringLiteral("encrypt"), plain, cipher_file}), 0);
        QCOMPARE(run_tool(k_tool, {QStringLiteral("decrypt"), cipher_file, back}), 0);
        QCOMPARE(read_all(back), data);
        zv_encrypt cipher;
        cipher.initialize();
        // The tool and the class must give identical bytes. This works only while the cipher gives
        // the same output for the same input; a random element in it would break this line though
        // the round trip above still passed.
        QCOMPARE(read_all(cipher_file), cipher.encrypt_array(data));

        // Exit code 1 stands for a wrong call, be it a missing argument or an unknown command.
        // Code 2 stands for an input file that cannot be read.
        QCOMPARE(run_tool(k_tool, {QStringLiteral("encrypt"), plain}), 1);
        QCOMPARE(run_tool(k_tool, {QStringLiteral("shuffle"), plain, back}), 1);
        QCOMPARE(run_tool(k_tool, {QStringLiteral("encrypt"), dir.filePath(QStringLiteral("missing")), back}),
                 2);
    }

    // Without its table file no enciphered message or file can be read: the program stops at once.
    void stops_a_program_whose_table_file_is_missing()
    {
        QTemporaryDir dir;
        // The log folder has to exist beforehand, since the log drops its entries when its default
        // folder is missing and the message checked below would be lost. No Resources folder is
        // made, and that is what leaves the table file out.
        QDir(dir.path()).mkpath(QStringLiteral("bin/default_path/logs"));
        const QString tool = dir.filePath(QStringLiteral("bin/zvcrypt"));
        QVERIFY(QFile::copy(k_tool, tool));
        const QString input = dir.filePath(QStringLiteral("input.txt"));
        QVERIFY(write_all(input, "text"));
        // Any result but 0 will do here, since the point is that the program stops before it
        // writes an output file.
        QVERIFY(run_tool(tool, {QStringLiteral("encrypt"), input, dir.filePath(QStringLiteral("out"))}) != 0);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out"))));
        const QString log = QString::fromUtf8(
            read_all(dir.filePath(QStringLiteral("bin/default_path/logs/shared_classes_")) +
                     QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".zvlog")));
        // The message ends with the folder of the copied tool, not that of the build tree, which
        // shows that the program looks for its installation around its own executable.
        QVERIFY2(log.contains(
                     QStringLiteral("An essential file required for encrypted message processing is missing "
                                    "from this installation: ") +
                     QFileInfo(tool).absolutePath()),
                 qPrintable(log));
    }

    void reports_a_damaged_table_file_from_the_tool()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("bin"));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Resources")));
        // The key and mask files are genuine copies, so the table written below is the only
        // damaged part and the exit code 3 can be put down to it alone.
        for (const char* name : {"zv_cipher_key_a.txt", "zv_cipher_key_b.txt", "zv_cipher_mask.txt"}) {
            QVERIFY(QFile::copy(k_resources + QLatin1String(name),
                                dir.filePath(QStringLiteral("Resources/")) + name));
        }
        QVERIFY(
            write_all(dir.filePath(QStringLiteral("Resources/zv_enabled.zveset")), "not the cipher table"));
        const QString tool = dir.filePath(QStringLiteral("bin/zvcrypt"));
        QVERIFY(QFile::copy(k_tool, tool));
        const QString input = dir.filePath(QStringLiteral("input.txt"));
        QVERIFY(write_all(input, "text"));
        QCOMPARE(run_tool(tool, {QStringLiteral("encrypt"), input, dir.filePath(QStringLiteral("out"))}), 3);
    }
};

QTEST_GUILESS_MAIN(test_zv_encrypt_installation)
#include "test_zv_encrypt_installation.moc"
