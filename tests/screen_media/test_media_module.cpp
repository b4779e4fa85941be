// The media module: a program that links the screen library starts without Qt Multimedia, loads the
// module on its first player and plays through it; a module that is missing or no library gives one
// log line and players that report the fault, and nothing breaks. The editor itself needs no Qt
// Multimedia to start.
#include "zv_graphics_video_item.h"
#include "zv_media_fixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Whether a library whose file name holds name is mapped into this process.
bool mapped(const char* name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

// The lines of text that hold every one of parts.
int lines_with(const QString& text, const QStringList& parts)
{
    int count = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        bool all = true;
        for (const QString& part : parts)
            all = all && line.contains(part);
        count += all ? 1 : 0;
    }
    return count;
}

} // namespace

class test_media_module : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QString clip;

    QString editor_log() const
    {
        QFile log(folder.filePath(QStringLiteral("data/Zovira/logs/editor.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // A video view on a screen of its own, its file the test's clip.
    zv_graphics_video_item* video_view(zv_test_screen& screen)
    {
        screen.settings = zv_media_settings();
        zv_object* video =
            screen.add("zv_object-v", QStringLiteral("<otype>%1</otype><position><left>10</left><top>10</top>"
                                                     "<width>160</width><height>90</height></position>"
                                                     "<local_video>%2</local_video>")
                                          .arg(zvob_video)
                                          .arg(clip));
        return dynamic_cast<zv_graphics_video_item*>(video->preview_item());
    }

private slots:
    void cleanup() { zv_media_player::set_module_file(QString()); }
    void initTestCase()
    {
        qRegisterMetaType<e_zvob_type>("e_zvob_type");
        QVERIFY(zv_enter_program_folder());
        QVERIFY(folder.isValid());
        qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toUtf8());
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("data/Zovira/logs"))));
        QVERIFY(zv_write_file(folder.filePath(QStringLiteral("data/Zovira/logs/editor.log")), QByteArray()));
        clip = folder.filePath(QStringLiteral("broken.mp4"));
        QVERIFY(zv_write_file(clip, QByteArray(4096, 'x')));
        QVERIFY(zv_write_file(folder.filePath(QStringLiteral("libnot_a_library.so")), QByteArray(512, 'x')));
    }

    void a_module_that_cannot_load_is_logged_and_plays_nothing_data()
    {
        QTest::addColumn<QString>("module");
        QTest::newRow("missing") << QStringLiteral("libzv_media_gone.so");
        QTest::newRow("no library") << QStringLiteral("libnot_a_library.so");
    }
    void a_module_that_cannot_load_is_logged_and_plays_nothing()
    {
        QFETCH(QString, module);
        const QString path = folder.filePath(module);
        zv_media_player::set_module_file(path);
        {
            zv_test_screen screen;
            zv_graphics_video_item* view = video_view(screen);
            QVERIFY(view);
            view->play();
            QVERIFY(view->m_player);
            QVERIFY(!view->m_video_output);
            QSignalSpy failed(view->m_player.data(), &zv_media_player::failed);
            QVERIFY(failed.wait(20000));
            QCOMPARE(failed.first().at(0).toString(), clip);
            QVERIFY(
                failed.first().at(1).toString().contains(QStringLiteral("media module could not be loaded")));
            QCOMPARE(view->m_player->state(), zv_media_player::stopped);
            view->pause_or_play();
            view->clean_up();
            QVERIFY(!view->m_player);
        }
        // One line for the module, naming it, and one for the file that did not play, saying why.
        const QString log = editor_log();
        QCOMPARE(lines_with(log, {QStringLiteral("the media module could not be loaded: "), path}), 2);
        QCOMPARE(lines_with(log, {QStringLiteral("media could not be played: ") + clip, path}), 1);
        QVERIFY(!mapped("libQt5Multimedia"));
    }

    void the_module_loads_on_the_first_player()
    {
        QVERIFY(!mapped("libQt5Multimedia"));
        QVERIFY(!mapped("libzv_media.so"));
        zv_test_screen screen;
        zv_graphics_video_item* view = video_view(screen);
        QVERIFY(view);
        QVERIFY(!mapped("libzv_media.so"));
        view->play();
        QVERIFY(mapped("/lib/libzv_media.so"));
        QVERIFY(mapped("libQt5Multimedia"));
        // The module's player and video item are at work: the file it cannot play comes back as a fault.
        QVERIFY(view->m_video_output);
        QCOMPARE(view->m_video_output->parentItem(), view);
        QSignalSpy failed(view->m_player.data(), &zv_media_player::failed);
        QVERIFY(failed.wait(10000) || failed.count() > 0);
        QCOMPARE(failed.first().first().toString(), clip);
        QCOMPARE(lines_with(editor_log(),
                            {QStringLiteral("could not be loaded"), QStringLiteral("libzv_media.so")}),
                 0);
        view->clean_up();
    }

    void the_editor_starts_without_qt_multimedia()
    {
        // The names of the libraries the program needs are plain text in it.
        QFile editor(QStringLiteral(ZV_BINARY_DIR "/bin/zv4editor"));
        QVERIFY(editor.open(QIODevice::ReadOnly));
        const uchar* bytes = editor.map(0, editor.size());
        QVERIFY(bytes);
        const QByteArray program =
            QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), int(editor.size()));
        QVERIFY(program.contains("libQt5Widgets.so"));
        QVERIFY(!program.contains("libQt5Multimedia"));
    }
};

QTEST_MAIN(test_media_module)
#include "test_media_module.moc"
