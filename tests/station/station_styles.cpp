// The stand-in station's publishing settings: the default visual style's name, its folder packed for
// every client, the default results template (t1) and the colour list, read from the installation's
// readable sources, so that a first publish is finished.
#include "station_database.h"
#include "station_protocol.h"
#include "zv_string.h"

#include <QDir>
#include <QFile>

using namespace station_protocol;

namespace {

QString source_text(const QString& relative)
{
    QFile file(QStringLiteral(ZV_SOURCE_DIR "/") + relative);
    QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return text;
}

// The style folders of the installation's personal database, as the settings push carries them.
QString style_pack()
{
    const QDir styles(QStringLiteral(ZV_SOURCE_DIR "/resources/pdb/styles"));
    QStringList folders;
    QString files;
    for (const QString& folder : styles.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        folders << folder;
        const QDir style(styles.filePath(folder));
        for (const QString& name : style.entryList(QDir::Files, QDir::Name)) {
            QFile file(style.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            files += element("zvf", element("zv_fldr", folder) + element("zv_nme", name) +
                                        element("zv_fdata", QString::fromLatin1(file.readAll().toBase64())));
        }
    }
    return element("zv_folders", folders.join(QStringLiteral("<zvfolder>"))) + files;
}

void load_style_fixtures(station_database& database)
{
    // Stored settings keep line feeds as "zv44return67"; the build turns them back.
    QString results = source_text(QStringLiteral("resources/results/results_template_t1.txt"));
    results.replace(QLatin1Char('\n'), QLatin1String("zv44return67"));
    database.change_fields(settings_table, QStringLiteral("settings"),
                           {QStringLiteral("default_visual_style"), QStringLiteral("zovira_default"),
                            QStringLiteral("results_tempate"),
                            element("t1", "Standard results") + element("t1_data", results),
                            QStringLiteral("zv_update_style"), style_pack()});
    // The colours 2 to 15 of the personal database's seed, where the station has none of that number
    // (the users' fixtures give 0 and 1).
    zv_string seed;
    seed.load_file(QStringLiteral(ZV_SOURCE_DIR "/resources/pdb/db.zvset"));
    const zv_string settings(database.settings());
    QStringList colours;
    for (int n = 2; n < 16; ++n) {
        const QString key = QStringLiteral("colour_") + QString::number(n);
        if (settings.get_string(key).isEmpty() && !seed.get_string(key).isEmpty())
            colours << key << seed.get_string(key);
    }
    if (!colours.isEmpty())
        database.change_fields(settings_table, QStringLiteral("settings"), colours);
}

const station_fixtures style_fixtures(load_style_fixtures);

} // namespace
