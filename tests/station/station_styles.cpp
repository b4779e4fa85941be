// The stand-in station's publishing settings: the default visual style's name and the default results
// template (t1), read from the installation's readable sources, so that a first publish is finished.
#include "station_database.h"
#include "station_protocol.h"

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

void load_style_fixtures(station_database& database)
{
    // Stored settings keep line feeds as "zv44return67"; the build turns them back.
    QString results = source_text(QStringLiteral("resources/results/results_template_t1.txt"));
    results.replace(QLatin1Char('\n'), QLatin1String("zv44return67"));
    database.change_fields(settings_table, QStringLiteral("settings"),
                           {QStringLiteral("default_visual_style"), QStringLiteral("zovira_default"),
                            QStringLiteral("results_tempate"),
                            element("t1", "Standard results") + element("t1_data", results)});
}

const station_fixtures style_fixtures(load_style_fixtures);

} // namespace
