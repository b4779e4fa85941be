/*
 * Cuts a transfer text into screen records, gives the objects in a text new ids, and turns
 * version-3 files into readable text. Renaming takes two steps: the object elements are walked to
 * build a map from old to new ids, then replace_ids applies that map across the whole text. The
 * functions share no changing state and return their results as new texts or lists.
 */
#include "zv_screen_transfer.h"

#include "zv_string.h"

#include <QTextCodec>

namespace zv_screen_transfer {

// The extern declaration in the header gives this constant external linkage. Transfer texts joined
// with one value cannot be split with another.
const QString separator = QStringLiteral("rpufyknf63444iv");

QString clipboard_path()
{
    return zv_string().find_folder(folder_library) + QStringLiteral("Zovira/zv_editor_paste_file");
}

namespace {

bool id_character(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
}

} // namespace

QString replace_ids(const QString& text, const QHash<QString, QString>& ids)
{
    if (ids.isEmpty())
        return text;
    QString result;
    result.reserve(text.size() + text.size() / 8);
    const int size = text.size();
    int copied = 0;
    int pos = 0;
    while (pos < size) {
        if (!id_character(text.at(pos))) {
            ++pos;
            continue;
        }
        int end = pos + 1;
        while (end < size && id_character(text.at(end)))
            ++end;
        // The key borrows the text's characters without a copy, which is enough for a lookup. The
        // whole run has to match: with "zv_object-1" in the map, "zv_object-12" stays.
        const auto found = ids.constFind(QString::fromRawData(text.constData() + pos, end - pos));
        if (found != ids.constEnd()) {
            result.append(text.constData() + copied, pos - copied);
            // An inserted id is not scanned again, so a map that swaps two ids works.
            result.append(found.value());
            copied = end;
        }
        pos = end;
    }
    // A replaced run ends at 1 or later, so 0 means that nothing was replaced.
    if (copied == 0)
        return text;
    result.append(text.constData() + copied, size - copied);
    return result;
}

QStringList object_ids(const QString& text, int limit)
{
    const zv_string walked(text);
    QStringList ids;
    long long position = 0;
    while (ids.size() < limit) {
        // The call takes the prefix in name and leaves the full tag name there, so name is set
        // afresh each turn.
        QString name = QStringLiteral("zv_object");
        if (walked.get_string_part_tag(position, name).isEmpty())
            break;
        ids << name;
    }
    return ids;
}

QString renew_object_ids(const QString& text, int limit)
{
    const zv_string maker;
    QHash<QString, QString> ids;
    for (const QString& id : object_ids(text, limit))
        if (!ids.contains(id))
            ids.insert(id, maker.generate_unique_id(QStringLiteral("zv_object")));
    return replace_ids(text, ids);
}

QString renew_record_objects(const QString& record, int limit)
{
    zv_string result(record);
    const zv_string list(result.get_string(QStringLiteral("object_list")));
    QHash<QString, QString> ids;
    QStringList elements;
    long long position = 0;
    while (elements.size() < limit) {
        QString name = QStringLiteral("zv_object");
        const QString content = list.get_string_part_tag(position, name);
        if (content.isEmpty())
            break;
        const QString id = result.generate_unique_id(QStringLiteral("zv_object"));
        ids.insert(name, id);
        elements << QLatin1Char('<') + id + QLatin1Char('>') + content + QStringLiteral("</") + id +
                        QLatin1Char('>');
    }
    result.set(QStringLiteral("object_list"), elements.join(QLatin1Char('\n')));
    // Runs once the new list is in place, so that old ids named inside the copied contents change
    // along with those in the rest of the record.
    return replace_ids(result.m_text, ids);
}

bool is_screen_record(const QString& text)
{
    const zv_string record(text);
    return !record.get_string(QStringLiteral("zvid")).trimmed().isEmpty() &&
           text.contains(QLatin1String("<object_list>")) && text.contains(QLatin1String("</object_list>"));
}

bool split(const QString& plain, QStringList& screens)
{
    screens.clear();
    for (const QString& piece : plain.split(separator)) {
        if (piece.trimmed().isEmpty())
            continue;
        if (!is_screen_record(piece)) {
            // One bad piece voids the whole transfer: the caller gets no screens rather than some
            // of them.
            screens.clear();
            return false;
        }
        screens << piece;
    }
    return !screens.isEmpty();
}

QString v3_clear_text(const QByteArray& file, int addend)
{
    QByteArray decoded = QByteArray::fromBase64(file);
    const int zero = decoded.indexOf('\0');
    if (zero >= 0)
        decoded.truncate(zero);
    const QString scrambled = QString::fromUtf8(decoded);
    QByteArray clear;
    clear.reserve(scrambled.size());
    // With an addend of -1, code 0x42 becomes 0x41 and code 0 wraps to 0xff. Empty or
    // one-character input gives no bytes.
    for (int i = 0; i + 1 < scrambled.size(); ++i)
        clear += char((scrambled.at(i).unicode() + addend) & 0xff);
    // The clear codes are the bytes of the text: UTF-8 where they read as such, else one a character.
    QTextCodec::ConverterState state;
    const QString text =
        QTextCodec::codecForName("UTF-8")->toUnicode(clear.constData(), clear.size(), &state);
    // Latin-1 maps each byte to the character of the same code, so the fallback loses no byte.
    return state.invalidChars == 0 ? text : QString::fromLatin1(clear);
}

QString clean_v3_zvml(QString zvml)
{
    for (const QChar c : {QChar(0x2018), QChar(0x2019), QChar(0x201b)})
        zvml.replace(c, QLatin1Char('\''));
    for (const QChar c : {QChar(0x201c), QChar(0x201d), QChar(0x201f)})
        zvml.replace(c, QLatin1Char('"'));
    for (const QChar c : {QChar(0x201a), QChar(0x201e)})
        zvml.replace(c, QLatin1Char(','));
    zvml.remove(QLatin1Char('\t'));
    zvml.remove(QLatin1Char('\n'));
    zvml.remove(QLatin1Char('\r'));
    // One pass only halves a run: five spaces become three, then two, then one. It follows the
    // removals because a tab taken from between two spaces leaves a pair.
    while (zvml.contains(QLatin1String("  ")))
        zvml.replace(QLatin1String("  "), QLatin1String(" "));
    return zvml;
}

} // namespace zv_screen_transfer
