// The content editor's files, as case folders: published versions read from their version files
// (version_cases/) and the content id index file at log-on (cidhash_cases/). ZV_EDITOR_WRITE_CASES=1
// writes each case's expected.txt from what the editor does; check it by hand before committing.
#include "editor_fixture.h"
#include "zv_screen_tree.h"
#include "zv_tree_item.h"

#include <QDataStream>
#include <QDirIterator>
#include <QFile>
#include <QTextStream>

using namespace editor_test;

namespace {

// A file that cannot be opened reads as an empty string, just like an empty file. The cases lean
// on this for optional files: without a truncate.txt the text is empty, toInt() gives 0 and
// nothing is cut off.
QString read_text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Makes the missing folders of the path first. QVERIFY returns from this helper alone, so after a
// failed open the test is marked as failed but its caller still runs on.
void write_bytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every file under the folder, relative and sorted; the table's own files and the locks of the files
// of unsent changes are left out.
QStringList files_under(const QString& folder)
{
    QStringList files;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = QDir(folder).relativeFilePath(walk.next());
        if (!path.startsWith("content_edit/") && !path.endsWith(".zvqlock"))
            files << path;
    }
    // The walk returns files in no fixed order, so the list is sorted to keep expected.txt the
    // same on each machine.
    files.sort();
    return files;
}

QString index_text(const QMultiHash<QString, QString>& index)
{
    QStringList pairs;
    for (auto it = index.cbegin(); it != index.cend(); ++it)
        pairs << it.key() + "=" + it.value();
    // A hash has no stable order and one key may hold several values, so the finished pairs are
    // sorted as text, such as "c-1=s-1, c-1=s-2".
    pairs.sort();
    return pairs.join(", ");
}

QString screen_rows(const zv_tree_item* version)
{
    QStringList rows;
    for (int i = 0; i < version->childCount(); ++i)
        rows << version->child(i)->text(0);
    return rows.join(", ");
}

// Joins the lines into one text with a closing line break and compares it whole. When the variable
// is set the file is written first and then read back, so such a run agrees with itself and proves
// nothing about the editor.
void compare_with_expected(const QString& folder, const QStringList& lines)
{
    const QString actual = lines.join("\n") + "\n";
    if (qEnvironmentVariableIsSet("ZV_EDITOR_WRITE_CASES"))
        write_bytes(folder + "/expected.txt", actual.toUtf8());
    QCOMPARE(actual, read_text(folder + "/expected.txt"));
}

// Makes one data row of each subfolder, named after it, so a new case needs a new folder and no
// new code.
void case_rows(const QString& cases)
{
    QTest::addColumn<QString>("folder");
    const QDir root(QStringLiteral(ZV_SOURCE_DIR "/tests/editor/") + cases);
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        QTest::newRow(qPrintable(name)) << root.filePath(name);
}

} // namespace

class test_edit_files : public QObject
{
    Q_OBJECT

private slots:
    void shows_published_versions_data() { case_rows("version_cases"); }
    void shows_published_versions();
    void keeps_the_content_index_data() { case_rows("cidhash_cases"); }
    void keeps_the_content_index();
    void shows_a_downloaded_version_of_the_shown_content_only();
};

// Stores the case's version file, opens the content and shows version 0 twice. The results go into
// lines for expected.txt, while the rules that hold for each case are checked directly.
void test_edit_files::shows_published_versions()
{
    QFETCH(QString, folder);
    editor_fixture f;
    const zv_string content(read_text(folder + "/content.txt").trimmed());
    const QString file_name = zv_string(content.get_string("version0")).get_string("version_file");
    QByteArray bytes = read_text(folder + "/version.txt").trimmed().toUtf8();
    // An "encipher" file in the case folder asks for the version file to be stored encrypted. The
    // check on the tag proves that the plain text is really gone, so the editor has to decipher
    // what it reads.
    if (QFile::exists(folder + "/encipher")) {
        zv_encrypt cipher;
        cipher.initialize();
        bytes = cipher.encrypt_array(bytes);
        QVERIFY(!bytes.contains("<content_record>"));
    }
    write_bytes(f.m_folder + "zvcontent/" + file_name + ".zvef", bytes);
    f.log_on();
    zv_edit& editor = f.editor();
    editor.display_versions_and_questions(content.m_text);
    // Row 0 is the next version, so the content's version0 stands in row 1.
    auto* version = static_cast<zv_tree_item*>(editor.m_tree->topLevelItem(1));
    const QString record = editor.display_in_tree(0, version);
    // A second showing reads nothing and adds no rows.
    const int rows = version->childCount();
    QCOMPARE(editor.display_in_tree(0, nullptr), record);
    QCOMPARE(version->childCount(), rows);
    QCOMPARE(version->m_kind, tree_previous_version_local);

    // Starts as true and is only ever lowered, so a case that opens no screens reports "read only:
    // yes" beside "screens: 0".
    bool read_only = true;
    int screens = 0;
    if (const s_screen_list* entry = editor.version_entry(0)) {
        for (const QPointer<zv_screen>& screen : entry->screens) {
            ++screens;
            read_only = read_only && screen->m_read_only && screen->m_blocked;
        }
    }
    compare_with_expected(folder, {"cuid: " + zv_string(record).get_string("cuid"),
                                   "screens: " + QString::number(screens), "rows: " + screen_rows(version),
                                   QString("read only: ") + (read_only ? "yes" : "no"),
                                   "files: " + files_under(f.m_folder).join(", ")});
}

// Follows the index through two log-ons on the same table: built or read from a file, used for the
// rows of c-1, then cleared and read again. The table's remaining records are listed too, because
// the log-on may change them.
void test_edit_files::keeps_the_content_index()
{
    QFETCH(QString, folder);
    editor_fixture f;
    const QStringList records = read_text(folder + "/records.txt").split('\n', Qt::SkipEmptyParts);
    for (const QString& record : records)
        f.m_table->amend_record(record);
    const QStringList contents = read_text(folder + "/content_ids.txt").split('\n', Qt::SkipEmptyParts);
    const QString index_path = f.m_table->m_table_path + "cidhash";
    // Without an index.txt no index file is written, and the log-on has to manage without one.
    if (QFile::exists(folder + "/index.txt")) {
        QMultiHash<QString, QString> index;
        // The first word of a line is the key and all the rest is the value: "c-1 s-1" becomes c-1
        // with s-1.
        for (const QString& line : read_text(folder + "/index.txt").split('\n', Qt::SkipEmptyParts))
            index.insert(line.section(' ', 0, 0), line.section(' ', 1));
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << index;
        // Cuts bytes off the end to imitate a file that was not written completely: with 4 in
        // truncate.txt the last four bytes are missing.
        bytes.chop(read_text(folder + "/truncate.txt").trimmed().toInt());
        write_bytes(index_path, bytes);
    }
    f.log_on(QString(), QString(), true, contents);
    zv_edit& editor = f.editor();
    QStringList lines{"index: " + index_text(editor.m_cid_hash)};
    QStringList kept;
    for (qint64 row = 0; row < f.m_table->m_row_count; ++row) {
        const QString zvid = zv_string(f.m_table->get_record_at(row)).get_string("zvid");
        if (!zvid.isEmpty())
            kept << zvid;
    }
    kept.sort();
    lines << "table: " + kept.join(", ");
    // The content lists no screens of its own, so the rows shown for c-1 come from what the index
    // knows.
    editor.display_versions_and_questions(f.content("c-1", {}));
    lines << "rows of c-1: " + screen_rows(static_cast<zv_tree_item*>(editor.m_tree->topLevelItem(0)));
    lines << QString("stale: ") + (editor.m_cid_hash_stale ? "yes" : "no");
    editor.clear(true);
    lines << QString("file after a full clear: ") + (QFile::exists(index_path) ? "kept" : "deleted");
    f.log_on(QString(), QString(), true, contents);
    lines << "index at the next log-on: " + index_text(editor.m_cid_hash);
    lines << QString("stale: ") + (editor.m_cid_hash_stale ? "yes" : "no");
    compare_with_expected(folder, lines);
}

// Three states of one row: remote while its file is missing, unchanged by a reply for another
// content, and local with its screens once the reply names c-1.
void test_edit_files::shows_a_downloaded_version_of_the_shown_content_only()
{
    editor_fixture f;
    const QString version = item("version_name", "First") + item("version_file", "v-down");
    f.log_on();
    zv_edit& editor = f.editor();
    editor.display_versions_and_questions(f.content("c-1", {}, item("version0", version)));
    auto* row = static_cast<zv_tree_item*>(editor.m_tree->topLevelItem(1));
    QCOMPARE(row->m_kind, tree_previous_version_remote);
    // The connection stores the package before the reply reaches the editor.
    write_bytes(f.m_folder + "zvcontent/v-down.zvef",
                (item("content_record", item("cuid", "dl") + item("screen_list", "s-1")) +
                 item("screen_list_data", item("zvid", "s-1") + item("screen_id", "Arrived")))
                    .toUtf8());
    QSignalSpy messages(&editor, &zv_edit::msg_display);
    // The package for v-down is already on disk here, so only the differing cid can hold the
    // editor back from reading it.
    editor.download_information(item("cid", "c-other") + item("version", "0"));
    QVERIFY(messages.isEmpty());
    QCOMPARE(row->childCount(), 0);
    editor.download_information(item("cid", "c-1"));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(row->m_kind, tree_previous_version_local);
    QCOMPARE(screen_rows(row), QString("Arrived"));
}

QTEST_MAIN(test_edit_files)
#include "test_edit_files.moc"
