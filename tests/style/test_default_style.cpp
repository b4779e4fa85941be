// The default visual style: each picture that a key of style.txt names (as the build and the editor form
// the file names) exists in the style's folder and reads as an image, and every key group that the
// editor's screens and the build read is set.
#include "zv_string.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtTest>

namespace {

const QString style_folder = QStringLiteral(ZV_SOURCE_DIR "/resources/pdb/styles/zovira_default/");

zv_string style_text()
{
    QFile file(style_folder + QStringLiteral("style.txt"));
    return zv_string(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
}

} // namespace

class test_default_style : public QObject
{
    Q_OBJECT

private slots:
    void names_only_pictures_that_exist()
    {
        const zv_string style = style_text();
        QVERIFY(!style.is_empty());
        QStringList names;
        names << QStringLiteral("background") + style.get_string(QStringLiteral("background.suffix"));
        // Control buttons and ticks take their suffix without the full stop.
        const QString control = QLatin1Char('.') + style.get_string(QStringLiteral("control_button.suffix"));
        for (const char* button :
             {"back0", "forward0", "finish0", "mark0", "showanswer0", "pause0", "slider"}) {
            names << QLatin1String(button) + control;
        }
        const QString ticks = QLatin1Char('.') + style.get_string(QStringLiteral("tick_cross.suffix"));
        names << QStringLiteral("tick0") + ticks << QStringLiteral("cross0") + ticks;
        // The editor's start button shows its normal, pointed-at and pressed pictures; the pages the first.
        for (const char* state : {"0", "1", "2"}) {
            names << style.get_string(QStringLiteral("start_button.file_name")) + QLatin1String(state) +
                         style.get_string(QStringLiteral("start_button.suffix"));
        }
        int button_styles = 0;
        for (int s = 0; s < 10; ++s) {
            const QString key = QStringLiteral("button_styles.bs%1.").arg(s);
            if (style.get_string(key + QStringLiteral("suffix")).isEmpty()) {
                continue;
            }
            ++button_styles;
            const QString suffix = style.get_string(key + QStringLiteral("suffix"));
            for (int n = 1; n <= 3; ++n) {
                names << style.get_string(key + QStringLiteral("select.file_name")) + QString::number(n) +
                             suffix;
            }
            for (int n = 1; n <= 7; ++n) {
                names << style.get_string(key + QStringLiteral("tf.file_name")) + QString::number(n) + suffix;
            }
        }
        QCOMPARE(button_styles, 1);
        for (const QString& name : names) {
            QVERIFY2(!name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1String("..")),
                     qPrintable(name));
            QImage image(style_folder + name);
            QVERIFY2(!image.isNull(), qPrintable(name + QStringLiteral(" is missing or no picture")));
        }
        // Nothing else lies in the folder: the build publishes every file of it.
        QStringList files = QDir(style_folder).entryList(QDir::Files);
        files.removeAll(QStringLiteral("style.txt"));
        names.sort();
        files.sort();
        QCOMPARE(files, names);
    }

    void sets_every_key_group()
    {
        const zv_string style = style_text();
        for (const char* key :
             {"ps0.start_tag", "ps3.list_type", "cs2.start_tag", "shape_styles.ss1.fill_colour",
              "hotspot_styles.hs0.normal", "menu_edit_style.font_size", "score.width",
              "screen_reference.display", "screen_reference.font_size", "control_button.height",
              "background.colour", "css", "editor_css"}) {
            QVERIFY2(!style.get_string(QLatin1String(key)).isEmpty(), key);
        }
        QCOMPARE(style.get_string(QStringLiteral("css")), style.get_string(QStringLiteral("editor_css")));
        // The screen reference is shown to candidates only where an author turns it on in a style.
        QCOMPARE(style.get_string(QStringLiteral("screen_reference.display")), QStringLiteral("0"));
    }

    // The seed's settings carry the default results template as its readable source has it, with the
    // line feeds that stored settings write as "zv44return67".
    void seed_settings_hold_the_results_template()
    {
        QFile source(QStringLiteral(ZV_SOURCE_DIR "/resources/results/results_template_t1.txt"));
        QFile settings(QStringLiteral(ZV_SOURCE_DIR "/resources/pdb/db.zvset"));
        QVERIFY(source.open(QIODevice::ReadOnly) && settings.open(QIODevice::ReadOnly));
        QString expected = QString::fromUtf8(source.readAll());
        if (expected.endsWith(QLatin1Char('\n'))) {
            expected.chop(1);
        }
        expected.replace(QLatin1Char('\n'), QLatin1String("zv44return67"));
        const zv_string seed(QString::fromUtf8(settings.readAll()));
        QCOMPARE(seed.get_string(QStringLiteral("results_tempate.t1_data")), expected);
        QVERIFY(expected.contains(QLatin1String("<zv_main_page>")));
        QCOMPARE(seed.get_string(QStringLiteral("default_visual_style")), QStringLiteral("zovira_default"));
    }
};

QTEST_GUILESS_MAIN(test_default_style)
#include "test_default_style.moc"
