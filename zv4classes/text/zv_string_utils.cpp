// Identifiers, whole files, user folders, number texts for display, stored dates and file names.
#include "zv_string.h"

#include "zv_string_search.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

namespace {
// Fourteen digits without separators, so a stamp also fits in a long long; both number and text
// stamps are read with this pattern.
const QString stamp_format = QStringLiteral("yyyyMMddhhmmss");

// Lets callers add a relative name directly, as log_event does with the library folder. An empty
// path becomes "/".
QString with_trailing_slash(QString path)
{
    path = QDir::fromNativeSeparators(path);
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    return path;
}
} // namespace

// The hyphen is added even when the prefix is empty. The random UUID after it has 36 characters,
// its own hyphens included.
QString zv_string::generate_unique_id(QString prefix) const
{
    return prefix + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// With replace set, the old text is dropped before the file is opened, so a failed load leaves the
// object empty. Without it, a failure leaves the text as it was and a success adds to its end.
bool zv_string::load_file(QString path, bool replace)
{
    if (replace) {
        m_text.clear();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    // Text mode has already turned CR LF into a plain LF, and reading stops at the first zero
    // byte, so a loaded text may be shorter than its file.
    const QString text = zv_text::utf8_until_zero(file.readAll());
    if (replace) {
        m_text = text;
    } else {
        m_text += text;
    }
    return true;
}

bool zv_string::load_file(QString path)
{
    return load_file(path, true);
}

bool zv_string::save_file(QString path) const
{
    // Replaced atomically, so a crash or a full disk never leaves half a file in place of the old one.
    QSaveFile file(path);
    // Where no temporary file can be created beside the target, the target itself is written
    // instead, and then the replacement is not atomic.
    file.setDirectWriteFallback(true);
    // Unbuffered, so that a failed write is seen here: a short write is not always remembered until the
    // commit, which would then put the cut file in the old one's place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    const QByteArray bytes = m_text.toUtf8();
    if (file.write(bytes) != bytes.size() || file.error() != QFileDevice::NoError) {
        // After cancelWriting, commit discards the temporary file instead of renaming it, so the
        // old file stays.
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

QString zv_string::find_folder(e_folder_type type) const
{
    switch (type) {
    case folder_library: {
        // The platform's per-user data folder stands in for the user's Library folder.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // The location is empty when the platform can determine none; the usual path under the
        // home folder then takes its place.
        return with_trailing_slash(data.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share")
                                                  : data);
    }
    case folder_desktop: {
        const QStringList desktops = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
        if (desktops.isEmpty() || desktops.first().isEmpty()) {
            return with_trailing_slash(QDir::homePath() + QStringLiteral("/Desktop"));
        }
        return with_trailing_slash(desktops.first());
    }
    }
    return QString();
}

QString zv_string::insert_commas(QString number) const
{
    // A number that already has a comma is returned untouched, so a second call does no harm.
    if (number.contains(QLatin1Char(','))) {
        return number;
    }
    const int point = number.indexOf(QLatin1Char('.'));
    const int integer_length = point < 0 ? number.size() : point;
    // Working from the right keeps the positions still to come valid. For "1234567.5" the integer
    // part is 7 long: a comma at 4 gives "1234,567.5", then one at 1 gives "1,234,567.5".
    for (int at = integer_length - 3; at > 0; at -= 3) {
        number.insert(at, QLatin1Char(','));
    }
    return number;
}

void zv_string::insert_commas()
{
    m_text = insert_commas(m_text);
}

QString zv_string::insert_decimal_place(long long hundredths) const
{
    return insert_decimal_place(QString::number(hundredths));
}

// The sign is taken off first so that the padding zeros land behind it. Three digits are the least
// that leave one before the point: "-5" becomes "5", "005", "0.05" and finally "-0.05".
QString zv_string::insert_decimal_place(QString digits) const
{
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative) {
        digits.remove(0, 1);
    }
    while (digits.size() < 3) {
        digits.prepend(QLatin1Char('0'));
    }
    digits.insert(digits.size() - 2, QLatin1Char('.'));
    if (negative) {
        digits.prepend(QLatin1Char('-'));
    }
    return digits;
}

QString zv_string::get_date(QString key, QString format) const
{
    const QDateTime stamp = get_date(key);
    return stamp.isValid() ? stamp.toString(format) : QString();
}

// A number that does not read as a full stamp, such as 0, gives an empty text.
QString zv_string::get_date(long long stamp, QString format) const
{
    const QDateTime date_time = QDateTime::fromString(QString::number(stamp), stamp_format);
    return date_time.isValid() ? date_time.toString(format) : QString();
}

// A value that does not fit the stamp format gives an invalid QDateTime, which callers must test
// with isValid, as the formatting overload does.
QDateTime zv_string::get_date(QString key) const
{
    return QDateTime::fromString(get_string(key), stamp_format);
}

// Forbidden characters are dropped, not replaced, so "a/b" and "ab" give the same name, and a name
// made up only of them comes back empty.
QString zv_string::check_file_name(QString name) const
{
    for (const QChar forbidden : QStringLiteral("\\/&()*<>=")) {
        name.remove(forbidden);
    }
    return name;
}

QString zv_string::folded_password(const QString& typed)
{
    const QString lower = typed.toLower();
    QString folded;
    folded.reserve(lower.size());
    for (const QChar c : lower) {
        // isSpace does not count these invisible characters as blanks, so they are tested by code.
        const bool zero_width = c == QChar(0x200b) || c == QChar(0x2060) || c == QChar(0xfeff);
        if (!c.isSpace() && !zero_width)
            folded += c;
    }
    return folded;
}

// The result holds no angle brackets, so typed text cannot be taken for a tag of the tagged text
// around it. The ampersand is escaped too, which lets typed_text restore the input exactly.
QString zv_string::stored_text(const QString& typed)
{
    QString stored;
    stored.reserve(typed.size() + typed.size() / 8);
    for (const QChar c : typed) {
        if (c == QLatin1Char('&')) {
            stored += QLatin1String("&amp;");
        } else if (c == QLatin1Char('<')) {
            stored += QLatin1String("&lt;");
        } else if (c == QLatin1Char('>')) {
            stored += QLatin1String("&gt;");
        } else {
            stored += c;
        }
    }
    return stored;
}

QString zv_string::typed_text(const QString& stored)
{
    // One pass, so that "&amp;lt;" reads back as "&lt;" and not as "<".
    QString typed;
    typed.reserve(stored.size());
    for (int i = 0; i < stored.size(); ++i) {
        if (stored.at(i) == QLatin1Char('&')) {
            const QStringRef rest = stored.midRef(i);
            if (rest.startsWith(QLatin1String("&amp;"))) {
                typed += QLatin1Char('&');
                // The loop's own step adds one more: 4 + 1 passes the five characters of the
                // entity. The shorter entities below skip 3 + 1.
                i += 4;
                continue;
            }
            if (rest.startsWith(QLatin1String("&lt;"))) {
                typed += QLatin1Char('<');
                i += 3;
                continue;
            }
            if (rest.startsWith(QLatin1String("&gt;"))) {
                typed += QLatin1Char('>');
                i += 3;
                continue;
            }
        }
        // An ampersand that starts none of the three entities is kept as it is.
        typed += stored.at(i);
    }
    return typed;
}

void zv_string::filter()
{
    // One character replaces one, so the length of the text and the positions in it do not change.
    m_text.replace(QChar(0x96), QLatin1Char('-'));
}
