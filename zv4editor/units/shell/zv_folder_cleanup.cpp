/*
 * Deletes the known leftovers of station databases and removes a folder only once nothing else is
 * left in it. clean_database_folder picks the sub-folders by name, skips the kept ones, deletes
 * the known files and lets rmdir take the emptied folders from the inside out. Paths are joined as
 * plain text, so the folder passed in must end with a slash.
 */
#include "zv_folder_cleanup.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

QStringList entries(const QString& folder, QDir::Filters kind)
{
    return QDir(folder).entryList(kind | QDir::NoDotAndDotDot, QDir::Unsorted);
}

// Removes the files directly inside each sub-folder, then the sub-folder itself when that emptied it.
void remove_sub_folders(const QString& folder)
{
    for (const QString& sub : entries(folder, QDir::Dirs)) {
        const QString path = folder + sub + QStringLiteral("/");
        for (const QString& file : entries(path, QDir::Files))
            QFile::remove(path + file);
        QDir().rmdir(path);
    }
}

} // namespace

bool is_station_folder_name(const QString& name)
{
    // Only lowercase hex digits in groups of 8, 4, 4, 4 and 12 match, so a "db-" folder with an
    // uppercase UUID is left alone.
    static const QRegularExpression form(
        QStringLiteral("^db-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return form.match(name).hasMatch();
}

void clean_database_folder(const QString& database_folder, const QStringList& kept_folders)
{
    static const QStringList table_folders = {
        QStringLiteral("accounts"),   QStringLiteral("content_edit"), QStringLiteral("content_records"),
        QStringLiteral("usergroups"), QStringLiteral("users"),        QStringLiteral("results"),
        QStringLiteral("zvcontent")};

    for (const QString& name : entries(database_folder, QDir::Dirs)) {
        if (kept_folders.contains(name) || !is_station_folder_name(name))
            continue;
        const QString folder = database_folder + name + QStringLiteral("/");
        QStringList files = {folder + QStringLiteral("id_list.zvc"), folder + QStringLiteral("cache.zvc"),
                             folder + QStringLiteral("cache.txt"), folder + QStringLiteral("db.zveset"),
                             folder + QStringLiteral("db.zvset")};

        // A file lying directly in styles is not deleted: rmdir then fails, and both styles and
        // the station folder stay.
        remove_sub_folders(folder + QStringLiteral("styles/"));
        QDir().rmdir(folder + QStringLiteral("styles"));
        // The sub-folders of zvcontent must go first, or the rmdir of zvcontent further down would
        // fail.
        remove_sub_folders(folder + QStringLiteral("zvcontent/"));

        for (const QString& table : table_folders) {
            const QString path = folder + table + QStringLiteral("/");
            for (const QString& file : entries(path, QDir::Files))
                files << path + file;
        }
        for (const QString& file : files) {
            if (QFile::exists(file))
                QFile::remove(file);
        }
        for (const QString& table : table_folders)
            QDir().rmdir(folder + table);
        QDir().rmdir(folder);
    }
}
