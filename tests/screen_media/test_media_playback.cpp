// Playback of video and audio objects in the preview: the views' player commands against a stand-in
// player, and one real playback of a small sound file the test writes, through the platform's media
// back end, where it has an output; a file the back end cannot play is logged and changes nothing.
#include "zv_graphics_video_item.h"
#include "zv_media_fixture.h"

#include <QAudioDeviceInfo>
#include <QBuffer>
#include <QGraphicsWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// The records are static because the views get their player from the factory: a test can read them
// without holding the instance, and they survive when one player is dropped and another made. They
// also outlast a test, so init() has to clear them.
class zv_counting_player : public zv_media_player
{
public:
    static int& made()
    {
        static int count = 0;
        return count;
    }
    static QStringList& calls()
    {
        static QStringList list;
        return list;
    }
    zv_counting_player() { ++made(); }
    // Only the bare file name is kept, so an expected entry such as "file clip.wav" holds whatever
    // the temporary folder is called. Naming a file leaves the state as it was.
    void set_file(const QString& path) override
    {
        calls() << QStringLiteral("file ") + QFileInfo(path).fileName();
    }
    void play() override
    {
        // The state changes within the call, with no event loop needed, so whoever asks state()
        // right after a command gets the new answer.
        m_state = playing;
        calls() << QStringLiteral("play");
    }
    void pause() override
    {
        m_state = paused;
        calls() << QStringLiteral("pause");
    }
    void stop() override
    {
        m_state = stopped;
        calls() << QStringLiteral("stop");
    }
    e_play_state state() const override { return m_state; }
    // Stays at 0, so a test that waits for the position to move has to use the back end.
    qint64 position() const override { return 0; }
    // The flag is not recorded; an entry says that the call came, not which way it switched.
    void set_muted(bool) override { calls() << QStringLiteral("mute"); }
    // A plain item in place of the back end's video item, made once and sized as asked.
    QGraphicsObject* video_output(QGraphicsItem* parent, const QSizeF& size) override
    {
        // The output is reused while it exists, and the resize below runs at each call. That is
        // how a width changed between two plays arrives at an item made earlier.
        if (!m_output)
            m_output = new QGraphicsWidget(parent);
        m_output->resize(size);
        return m_output;
    }
    void release() override { calls() << QStringLiteral("release"); }

private:
    e_play_state m_state = stopped;
    // The widget belongs to its parent item, which deletes it. QPointer turns null when that
    // happens, so a later call makes a new widget instead of touching a dead one.
    QPointer<QGraphicsWidget> m_output;
};

// Half a second of a 440 Hz tone, 8 kHz mono 16-bit PCM in a RIFF wave file.
QByteArray wave_bytes()
{
    const int rate = 8000;
    const int samples = rate / 2;
    QByteArray pcm(samples * 2, '\0');
    // Samples are 16-bit little-endian, written at byte offset 2 * i whatever the host's byte
    // order. The peak of 8000 stays well below the limit of 32767, so the cast cannot overflow.
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(static_cast<qint16>(8000 * std::sin(2 * M_PI * 440 * i / rate)),
                                pcm.data() + 2 * i);
    QByteArray out;
    // The length is passed because the bytes may be zero: appending b as a plain C string would
    // stop at the first zero byte.
    auto u32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto u16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    out += "RIFF";
    // The size counts what follows this field: 4 for WAVE, 8 + 16 for the format chunk and 8 for
    // the data chunk's header make 36. With 4000 samples of 2 bytes it is 8036, and the whole file
    // has 8044 bytes.
    u32(36 + pcm.size());
    out += "WAVEfmt ";
    // The 16 bytes of the format chunk follow, and they must agree with each other: format 1 is
    // PCM, then one channel, 8000 samples a second, 16000 bytes a second, 2 bytes per sample frame
    // and 16 bits.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(pcm.size());
    return out + pcm;
}

// One second of motion JPEG in an AVI file: ten 64 x 48 frames of changing colour, with its index.
QByteArray avi_bytes()
{
    const int width = 64;
    const int height = 48;
    const int frames = 10;
    QList<QByteArray> pictures;
    for (int frame = 0; frame < frames; ++frame) {
        QImage image(width, height, QImage::Format_RGB32);
        // Ten steps of 36 give hues 0 to 324, all inside the valid range below 360 and each
        // different from the one before.
        image.fill(QColor::fromHsv(frame * 36, 200, 220));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        pictures << jpeg;
    }
    // These helpers return bytes instead of appending, because a chunk's body has to be complete
    // before its length can be written in front of it.
    auto u32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    auto u16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    // The size field holds the body's length without padding, while an odd body gets one extra
    // zero byte so that the next chunk starts at an even offset. A body of 5 bytes gives 4 + 4 + 5
    // + 1 = 14 bytes with 5 in the size field.
    auto chunk = [&](const QByteArray& id, const QByteArray& body) {
        QByteArray out = id + u32(body.size()) + body;
        if (body.size() % 2)
            out += '\0';
        return out;
    };
    // The timing is stated twice and must match: 100000 microseconds per frame here, and a rate of
    // 10 over a scale of 1 in the stream header. With 10 frames both give one second.
    QByteArray avih = u32(100000) + u32(0) + u32(0) + u32(0x10) + u32(frames) + u32(0) + u32(1) + u32(0) +
                      u32(width) + u32(height) + QByteArray(16, '\0');
    QByteArray strh = QByteArray("vidsMJPG") + u32(0) + u16(0) + u16(0) + u32(0) + u32(1) + u32(10) + u32(0) +
                      u32(frames) + u32(0) + u32(0xffffffffu) + u32(0) + u16(0) + u16(0) + u16(width) +
                      u16(height);
    QByteArray strf = u32(40) + u32(width) + u32(height) + u16(1) + u16(24) + QByteArray("MJPG") +
                      u32(width * height * 3) + QByteArray(16, '\0');
    // Lists are built from the inside out. A list is an ordinary chunk whose body starts with a
    // four-letter type, so the same helper serves for both.
    QByteArray strl = QByteArray("strl") + chunk("strh", strh) + chunk("strf", strf);
    QByteArray hdrl = QByteArray("hdrl") + chunk("avih", avih) + chunk("LIST", strl);
    QByteArray movi("movi");
    QByteArray index;
    for (const QByteArray& jpeg : qAsConst(pictures)) {
        // The index entry must be made before the frame is appended, since movi.size() is then the
        // frame's offset counted from the word movi. The first is 4; after a frame of 701 bytes,
        // padded to a chunk of 710, the next is 714. The entry's length leaves the padding out.
        index += QByteArray("00dc") + u32(0x10) + u32(movi.size()) + u32(jpeg.size());
        movi += chunk("00dc", jpeg);
    }
    QByteArray body = QByteArray("AVI ") + chunk("LIST", hdrl) + chunk("LIST", movi) + chunk("idx1", index);
    return chunk("RIFF", body);
}

} // namespace

class test_media_playback : public QObject
{
    Q_OBJECT

    zv_test_screen* screen = nullptr;
    QTemporaryDir folder;
    // media() copies this path into the object's data when it is called. A test may point it
    // elsewhere for one object, but sets it back because the member is shared with the tests that
    // follow.
    QString clip;

    // Passing key and clip in one arg() call replaces both in a single pass, so a percent sign in
    // the path is not taken for a place marker. The extra tags are joined on afterwards and are
    // not searched for markers.
    QString media(int type, const QString& extra = QString())
    {
        const QString key =
            type == zvob_video ? QStringLiteral("local_video") : QStringLiteral("local_audio");
        return QStringLiteral("<otype>%1</otype><position><left>10</left><top>10</top><width>160</width>"
                              "<height>90</height></position><%2>%3</%2>")
                   .arg(type)
                   .arg(key, clip) +
               extra;
    }
    // Gives null when the object has no preview item or one of another type.
    template <typename T>
    static T* preview_of(zv_object* object)
    {
        return dynamic_cast<T*>(object->preview_item());
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<e_zvob_type>("e_zvob_type");
        QVERIFY(zv_enter_program_folder());
        QVERIFY(folder.isValid());
        clip = folder.filePath(QStringLiteral("clip.wav"));
        QVERIFY(zv_write_file(clip, wave_bytes()));
    }
    void init()
    {
        // Must be set before a test plays anything, because the view asks the factory for a player
        // at that moment.
        zv_media_player::set_factory([]() { return new zv_counting_player; });
        zv_counting_player::made() = 0;
        zv_counting_player::calls().clear();
        screen = new zv_test_screen;
        screen->settings = zv_media_settings();
    }
    void cleanup()
    {
        delete screen;
        // Null selects the platform's back end again, as the last tests of this class do for
        // themselves.
        zv_media_player::set_factory(nullptr);
    }

    void video_plays_only_while_shown_with_one_player()
    {
        zv_object* video = screen->add("zv_object-v", media(zvob_video));
        auto* view = preview_of<zv_graphics_video_item>(video);
        QVERIFY(view);
        view->setVisible(false);
        view->play();
        // A hidden view must not even make a player, let alone an output item.
        QCOMPARE(zv_counting_player::made(), 0);
        QVERIFY(!view->m_video_output);
        view->setVisible(true);
        video->play_video_or_audio();
        video->play_video_or_audio();
        QCOMPARE(zv_counting_player::made(), 1);
        QVERIFY(view->m_video_output);
        QCOMPARE(view->m_video_output->parentItem(), view);
        // The exact list shows that a second play names the file again and starts it, with no stop
        // in between and no second player.
        QCOMPARE(zv_counting_player::calls(),
                 (QStringList{"file clip.wav", "play", "file clip.wav", "play"}));
        // A new size reaches the video output at the next play.
        view->set_width(200);
        view->play();
        QCOMPARE(view->m_video_output->property("size").toSizeF(), QSizeF(200, 90));
        video->pause_or_play_video();
        QCOMPARE(zv_counting_player::calls().last(), QStringLiteral("pause"));
        video->pause_or_play_video();
        QCOMPARE(zv_counting_player::calls().last(), QStringLiteral("play"));

        // Clean-up stops, mutes and releases the player and drops the output; playing again makes anew.
        view->clean_up();
        QVERIFY(!view->m_video_output);
        QCOMPARE(zv_counting_player::calls().mid(zv_counting_player::calls().size() - 3),
                 (QStringList{"stop", "mute", "release"}));
        // With the player gone, cleaning up and stopping again must do nothing. The count of 2
        // afterwards shows that neither call made a player and that play() made exactly one.
        view->clean_up();
        view->stop();
        view->play();
        QCOMPARE(zv_counting_player::made(), 2);
    }

    void a_never_played_video_starts_on_a_click()
    {
        zv_object* video = screen->add("zv_object-v", media(zvob_video));
        video->pause_or_play_video();
        // The exact list also rules out a pause: with no player yet, the toggle has to start the
        // clip.
        QCOMPARE(zv_counting_player::calls(), (QStringList{"file clip.wav", "play"}));
    }

    void audio_starts_as_its_box_says_data()
    {
        QTest::addColumn<int>("autostart");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("plays");
        // A box is stored as 2 when checked and 0 when not. The last row shows that hiding a sound
        // does not keep it from starting.
        QTest::newRow("autostart") << 2 << false << true;
        QTest::newRow("no autostart") << 0 << false << false;
        QTest::newRow("hidden with autostart") << 2 << true << true;
    }
    void audio_starts_as_its_box_says()
    {
        QFETCH(int, autostart);
        QFETCH(bool, hidden);
        QFETCH(bool, plays);
        zv_object* audio = screen->add(
            "zv_object-a", media(zvob_audio, QStringLiteral("<autostart>%1</autostart><hidden>%2</hidden>")
                                                 .arg(autostart)
                                                 .arg(hidden ? 2 : 0)));
        QCOMPARE(audio->preview_item()->graphics_item()->isVisible(), !hidden);
        audio->play_video_or_audio();
        QCOMPARE(zv_counting_player::calls().contains(QStringLiteral("play")), plays);
        // A click on a never played sound starts it, whatever the box.
        auto* view = preview_of<zv_graphics_audio_item>(audio);
        // Cleaning up puts a row that has already played back to the never played state, so one
        // expected list fits all rows. The records are cleared after it, since clean-up adds
        // entries of its own.
        view->clean_up();
        zv_counting_player::calls().clear();
        audio->pause_or_play_video();
        QCOMPARE(zv_counting_player::calls(), (QStringList{"file clip.wav", "play"}));
    }

    void the_hide_box_keeps_a_media_preview()
    {
        zv_object* audio = screen->add("zv_object-a", media(zvob_audio));
        zv_object* video = screen->add("zv_object-v", media(zvob_video));
        audio->hide_changed(2);
        video->hide_changed(2);
        QVERIFY(audio->preview_item() && !audio->preview_item()->graphics_item()->isVisible());
        // Checking the box hides the audio preview, but a video's preview stays visible and the
        // value is just stored.
        QVERIFY(video->preview_item() && video->preview_item()->graphics_item()->isVisible());
        QCOMPARE(video->m_working_data.get_int("hidden"), 2);
        audio->hide_changed(0);
        QVERIFY(audio->preview_item()->graphics_item()->isVisible());
    }

    void missing_files_play_nothing()
    {
        clip = folder.filePath(QStringLiteral("gone.wav"));
        zv_object* audio =
            screen->add("zv_object-a", media(zvob_audio, QStringLiteral("<autostart>2</autostart>")));
        zv_object* video = screen->add("zv_object-v", media(zvob_video));
        audio->play_video_or_audio();
        video->play_video_or_audio();
        audio->pause_or_play_video();
        // The missing file is noticed before a player is made, on automatic play as well as on a
        // click.
        QCOMPARE(zv_counting_player::made(), 0);
        clip = folder.filePath(QStringLiteral("clip.wav"));
    }

    void plays_a_sound_file_through_the_back_end()
    {
        zv_media_player::set_factory(nullptr);
        if (QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).isEmpty())
            QSKIP("no audio output on this machine: the stand-in player covers the commands");
        zv_object* audio =
            screen->add("zv_object-a", media(zvob_audio, QStringLiteral("<autostart>2</autostart>")));
        audio->play_video_or_audio();
        auto* view = preview_of<zv_graphics_audio_item>(audio);
        QVERIFY(view->m_player);
        // The player does not exist before the play above, so the spy can be attached no earlier.
        QSignalSpy failed(view->m_player.data(), &zv_media_player::failed);
        // Either outcome ends the wait: a position past 100 shows that the sound runs, and a
        // failure leads to the skip below without using up the ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(view->m_player->position() > 100 || !failed.isEmpty(), 10000);
        if (!failed.isEmpty())
            QSKIP("the media back end has no sink for sound here");
        QCOMPARE(view->m_player->state(), zv_media_player::playing);
        view->clean_up();
        QVERIFY(!view->m_player);
    }

    void plays_a_video_file_through_the_back_end()
    {
        zv_media_player::set_factory(nullptr);
        const QString movie = folder.filePath(QStringLiteral("clip.avi"));
        QVERIFY(zv_write_file(movie, avi_bytes()));
        clip = movie;
        zv_object* video = screen->add("zv_object-v", media(zvob_video));
        // The path is already in the object's data, so the shared member can be set back before
        // the playback starts.
        clip = folder.filePath(QStringLiteral("clip.wav"));
        video->play_video_or_audio();
        auto* view = preview_of<zv_graphics_video_item>(video);
        QVERIFY(view->m_player);
        QSignalSpy failed(view->m_player.data(), &zv_media_player::failed);
        QTRY_VERIFY_WITH_TIMEOUT(view->m_player->position() > 100 || !failed.isEmpty(), 10000);
        if (!failed.isEmpty())
            QSKIP("the media back end cannot play motion JPEG here");
        // The module's video item, of the view's size with the aspect ratio ignored.
        QVERIFY(view->m_video_output);
        QCOMPARE(view->m_video_output->parentItem(), view);
        // The size comes from the data, not from the film: frames of 64 x 48 are stretched to 160
        // x 90.
        QCOMPARE(view->m_video_output->property("size").toSizeF(), QSizeF(160, 90));
        QCOMPARE(view->m_video_output->property("aspectRatioMode").toInt(), int(Qt::IgnoreAspectRatio));
        // Cleaned up while playing: the output goes at once and the view can be destroyed.
        view->clean_up();
        QVERIFY(!view->m_video_output);
        QVERIFY(!view->m_player);
    }

    void a_file_the_back_end_cannot_play_is_logged()
    {
        zv_media_player::set_factory(nullptr);
        const QString broken = folder.filePath(QStringLiteral("broken.mp4"));
        // The file exists and has content, so unlike a missing one it gets as far as a player, and
        // the failure comes from the back end.
        QVERIFY(zv_write_file(broken, QByteArray(4096, 'x')));
        clip = broken;
        zv_object* video = screen->add("zv_object-v", media(zvob_video));
        const QString before = video->m_working_data.m_text;
        auto* view = preview_of<zv_graphics_video_item>(video);
        video->play_video_or_audio();
        QVERIFY(view->m_player);
        QSignalSpy failed(view->m_player.data(), &zv_media_player::failed);
        // wait() is true only for a signal that arrives while it waits; the count covers one that
        // came before.
        QVERIFY(failed.wait(10000) || failed.count() > 0);
        QCOMPARE(failed.first().first().toString(), broken);
        QCOMPARE(video->m_working_data.m_text, before);
        QVERIFY(screen->changes.isEmpty());
        clip = folder.filePath(QStringLiteral("clip.wav"));
    }
};

// The moc file is included below because a class with Q_OBJECT defined in a source file needs its
// generated code in the same unit.
QTEST_MAIN(test_media_playback)
#include "test_media_playback.moc"
