/*
 * Lets a test see just the log entries its own run has added. The constructor notes the current
 * length of today's file for each category; entries() later reads from that offset on, cuts the
 * text into entries and fields, and keeps those whose text ends with this program's name. A
 * marking_log must therefore be made before the code whose entries it is to catch.
 */
#include "marking_log.h"

#include "../common/zv_test_home.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const char* const categories[] = {"shared_classes", "user"};

QString file_of(const QString& folder, const char* category)
{
    return folder + QLatin1String(category) + QLatin1Char('_') +
           QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".zvlog");
}

} // namespace

marking_log::marking_log()
{
    // Where the event log puts server-style entries when the program folder holds no settings file.
    m_folder = QCoreApplication::applicationDirPath() + QStringLiteral("/default_path/logs/");
    QDir().mkpath(m_folder);
    for (const char* category : categories) {
        const QString path = file_of(m_folder, category);
        // QFileInfo gives size 0 for a file that does not exist yet, so everything later written
        // to it counts as new.
        m_sizes.insert(path, QFileInfo(path).size());
    }
}

QStringList marking_log::entries() const
{
    const QString suffix = QStringLiteral(" (") +
                           QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QLatin1Char(')');
    QStringList lines;
    for (const char* category : categories) {
        const QString path = file_of(m_folder, category);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        file.seek(m_sizes.value(path));
        const QString text = QString::fromUtf8(file.readAll());
        for (const QString& entry : text.split(QStringLiteral("\nzvlogbrk"), Qt::SkipEmptyParts)) {
            const QStringList fields = entry.split(QStringLiteral("zvlogsep"));
            // Other programs may write to the same files; the program name at the end of the text
            // tells their entries apart.
            if (fields.size() < 5 || !fields.at(4).endsWith(suffix)) {
                continue;
            }
            QString message = fields.mid(4).join(QStringLiteral("zvlogsep"));
            message.chop(suffix.size());
            lines.append(fields.at(1) + QLatin1Char(' ') + fields.at(3) + QLatin1Char(' ') + message);
        }
    }
    return lines;
}

void use_temporary_home()
{
    static QTemporaryDir home;
    zv_test_point_home(home.path());
}
