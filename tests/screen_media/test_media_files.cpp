// The local file and the remote link of video and audio objects, chosen through the dialog seam, and
// what the object records of them.
#include "zv_graphics_shape_item.h"
#include "zv_media_kinds.h"
#include "zv_modal.h"
#include "zv_test_screen.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString media_data(int type, const QString& extra = QString(), int left = 10)
{
    // The extra elements are joined on after the numbers are filled in, so a percent sign in them
    // is never taken for a place marker.
    return QStringLiteral("<otype>%1</otype><position><left>%2</left><top>10</top><width>200</width>"
                          "<height>150</height></position>")
               .arg(type)
               .arg(left) +
           extra;
}

} // namespace

// Presses the media buttons of video and audio objects, or double-clicks their views, while a
// handler answers in place of the dialogs. The handler keeps each request, so a test can check
// both what was asked and which change followed. A test therefore fills in the answer before the
// press, since the handler runs during it. Screen, requests, answer and handler are made anew for
// each run, while the folder and the clip are shared by all tests.
class test_media_files : public QObject
{
    Q_OBJECT

    zv_test_screen* screen = nullptr;
    QTemporaryDir folder;
    QString clip;
    QList<s_modal_request> requests;
    s_modal_answer answer;

    // An object whose edit view is selected, so that its edit controls are built.
    zv_object* add_selected(const QString& id, const QString& data)
    {
        zv_object* object = screen->add(id, data);
        object->edit_item()->set_selected(true, true);
        return object;
    }

private slots:
    void initTestCase()
    {
        // Lets signal spies and queued connections carry arguments of this type.
        qRegisterMetaType<e_zvob_type>("e_zvob_type");
        zv_media_kinds::register_kinds();
        QVERIFY(folder.isValid());
        // The file only has to exist under this name. Its content is no real video, as these tests
        // check the recorded path and the button, not playback.
        clip = folder.filePath(QStringLiteral("clip.mov"));
        QFile file(clip);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not read");
    }

    void init()
    {
        // Runs before every test and every data row, so changes and requests never carry over from
        // one row to the next.
        screen = new zv_test_screen;
        screen->style_settings = zv_test_style_settings();
        QFile texts(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/screen.txt"));
        QVERIFY(texts.open(QIODevice::ReadOnly));
        // The button and dialog texts the tests compare come from the specification file. The
        // import folder appended here is the one the open dialog is expected to start in.
        screen->settings = QString::fromUtf8(texts.readAll()) +
                           QStringLiteral("<application_title>Editor</application_title>"
                                          "<last_import_dir>/elsewhere</last_import_dir>");
        requests.clear();
        // A fresh answer holds no paths, so a test that sets nothing acts like a user who cancels
        // the file dialog.
        answer = s_modal_answer();
        zv_modal::set_handler([this](const s_modal_request& request) {
            requests.append(request);
            // Returned by value, so each request gets the answer as it stands at that moment, and
            // a test may change it between two presses.
            return answer;
        });
    }
    void cleanup()
    {
        // The handler holds this test object and is set for the whole program, so it is taken out
        // before the screen goes.
        zv_modal::set_handler(nullptr);
        delete screen;
    }

    void choosing_a_file_records_it_and_the_folder()
    {
        zv_object* video = add_selected("zv_object-v", media_data(zvob_video));
        // A spy counts only what is emitted after it is made, so it must exist before the press.
        QSignalSpy folder_spy(video, &zv_object::set_last_import_directory);
        answer.paths = QStringList{clip};
        video->image_button_pressed();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).kind, modal_open_file);
        QCOMPARE(requests.at(0).folder, QStringLiteral("/elsewhere"));
        QCOMPARE(requests.at(0).filter, QStringLiteral("Videos (*.mp4 *.m4v *.mov *.webm *.ogv)"));
        // The last field, the undo data, is empty because the object had no file before: undoing
        // this change means having no file again.
        QCOMPARE(screen->change_lines(),
                 QStringList{"zv_object-v.local_video|" + clip + "|zv_object-v.local_video|"});
        QCOMPARE(folder_spy.count(), 1);
        // The folder announced is the one that holds the clip, not the path of the clip itself.
        QCOMPARE(folder_spy.at(0).at(0).toString(), folder.path());
        zv_graphics_shape_item* item = video->edit_shape_item();
        QCOMPARE(item->m_select_button->text(), QStringLiteral("Remove the file"));
        QCOMPARE(item->m_select_button->toolTip(), QStringLiteral("clip.mov"));
        // The edit points may arrive after the press has returned, so this runs the event loop
        // until there are some. The 20 seconds are only an upper limit.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->edit_points.isEmpty(), 20000);
    }

    // Clearing asks first: Yes clears with the old path as undo data, No (or closing) keeps both.
    void clearing_asks_first_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("no") << int(QMessageBox::No) << false;
        QTest::newRow("closed") << int(QMessageBox::NoButton) << false;
    }
    void clearing_asks_first()
    {
        QFETCH(int, button);
        QFETCH(bool, cleared);
        // The test makes no file of this name. A stored path is enough for the button to offer
        // removal instead of opening the file dialog.
        zv_object* audio =
            add_selected("zv_object-a", media_data(zvob_audio, "<local_audio>/m/song.mp3</local_audio>"));
        zv_graphics_shape_item* item = audio->edit_shape_item();
        const QString before = item->m_select_button->text();
        answer.button = static_cast<QMessageBox::StandardButton>(button);
        audio->image_button_pressed();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).kind, modal_question);
        QCOMPARE(requests.at(0).default_button, QMessageBox::No);
        QCOMPARE(requests.at(0).text, QStringLiteral("Remove the sound file from this object?"));
        if (cleared) {
            // The second field is empty because the new value is no file, and the old path stands
            // last so that an undo can bring it back.
            QCOMPARE(screen->change_lines(),
                     QStringList{"zv_object-a.local_audio||zv_object-a.local_audio|/m/song.mp3"});
            QCOMPARE(item->m_select_button->text(), QStringLiteral("Choose a sound file"));
            QCOMPARE(item->m_select_button->toolTip(), QString());
        } else {
            QCOMPARE(screen->change_lines(), QStringList());
            QCOMPARE(item->m_select_button->text(), before);
        }
    }

    void an_audio_file_chosen_reads_the_audio_clear_text()
    {
        zv_object* audio = add_selected("zv_object-a", media_data(zvob_audio));
        // The clip has a video's ending but is accepted for an audio object: the name filter
        // belongs to the dialog, and the path that comes back is recorded as it is.
        answer.paths = QStringList{clip};
        audio->image_button_pressed();
        QCOMPARE(audio->edit_shape_item()->m_select_button->text(), QStringLiteral("Remove the sound file"));
        QCOMPARE(screen->change_lines(),
                 QStringList{"zv_object-a.local_audio|" + clip + "|zv_object-a.local_audio|"});
    }

    void cancelled_missing_or_blocked_choices_store_nothing()
    {
        zv_object* video = add_selected("zv_object-v", media_data(zvob_video));
        QSignalSpy folder_spy(video, &zv_object::set_last_import_directory);
        // The answer still holds no paths here, which is a cancelled dialog: not even the folder
        // is announced.
        video->image_button_pressed();
        QCOMPARE(folder_spy.count(), 0);
        answer.paths = QStringList{folder.filePath(QStringLiteral("gone.mov"))};
        // A path to a file that does not exist still announces its folder, hence one signal, but
        // the button keeps its choosing text and no path is stored.
        video->image_button_pressed();
        QCOMPARE(folder_spy.count(), 1);
        QCOMPARE(video->edit_shape_item()->m_select_button->text(), QStringLiteral("Choose a video file"));
        video->set_blocked_state(true);
        // This time the file does exist, so only the blocked state can keep it from being stored.
        answer.paths = QStringList{clip};
        video->image_button_pressed();
        // Checked once at the end, so it covers all three presses.
        QCOMPARE(screen->change_lines(), QStringList());
        QVERIFY(video->m_working_data.get_string(QStringLiteral("local_video")).isEmpty());
    }

    void links_are_recorded_as_typed_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("lines");
        // The spaces around the link are part of the case: they must reach the change untrimmed.
        QTest::newRow("new link") << int(QMessageBox::Ok) << " https://v.example/a "
                                  << QStringList{"zv_object-v.remote_video| https://v.example/a "
                                                 "|zv_object-v.remote_video|https://v.example/old"};
        // Confirming the text already stored queues no change, so no empty step lands in the undo
        // data.
        QTest::newRow("unchanged") << int(QMessageBox::Ok) << "https://v.example/old" << QStringList();
        QTest::newRow("cleared") << int(QMessageBox::Ok) << ""
                                 << QStringList{"zv_object-v.remote_video||zv_object-v.remote_video|https://"
                                                "v.example/old"};
        // The typed text is empty here as in the row above. Only the button tells a cancelled
        // dialog from a link cleared on purpose.
        QTest::newRow("cancelled") << int(QMessageBox::Cancel) << "" << QStringList();
    }
    void links_are_recorded_as_typed()
    {
        QFETCH(int, button);
        QFETCH(QString, typed);
        QFETCH(QStringList, lines);
        // Added without being selected, unlike the file tests: this test reads only the request
        // and the changes, not the edit controls.
        zv_object* video = screen->add(
            "zv_object-v", media_data(zvob_video, "<remote_video>https://v.example/old</remote_video>"));
        answer.button = static_cast<QMessageBox::StandardButton>(button);
        answer.text = typed;
        video->video_button_pressed();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).kind, modal_text);
        QCOMPARE(requests.at(0).initial, QStringLiteral("https://v.example/old"));
        QCOMPARE(screen->change_lines(), lines);
    }

    void a_second_press_during_the_dialog_does_nothing()
    {
        zv_object* video = add_selected("zv_object-v", media_data(zvob_video));
        // Replaces the handler from the setup with one that presses both buttons while the first
        // press is still waiting for its answer. Were the inner presses not ignored, each would
        // ask again and the handler would call itself without end.
        zv_modal::set_handler([this, video](const s_modal_request& request) {
            requests.append(request);
            video->image_button_pressed();
            video->video_button_pressed();
            s_modal_answer chosen;
            chosen.paths = QStringList{clip};
            return chosen;
        });
        video->image_button_pressed();
        // One request shows that the inner presses asked nothing, and one change shows that the
        // outer press still stored its file afterwards.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(screen->change_lines().size(), 1);
    }

    void double_clicks_choose_only_in_an_editable_edit_view_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("read_only");
        QTest::addColumn<bool>("in_preview");
        QTest::addColumn<int>("dialogs");
        // The last column is the number of dialogs expected. The other rows each differ from these
        // two in one respect: the preview, the read-only state or a type without media.
        QTest::newRow("video edit view") << int(zvob_video) << false << false << 1;
        QTest::newRow("audio edit view") << int(zvob_audio) << false << false << 1;
        QTest::newRow("video preview") << int(zvob_video) << false << true << 0;
        QTest::newRow("read-only audio") << int(zvob_audio) << true << false << 0;
        QTest::newRow("shape") << int(zvob_shape) << false << false << 0;
    }
    void double_clicks_choose_only_in_an_editable_edit_view()
    {
        QFETCH(int, type);
        QFETCH(bool, read_only);
        QFETCH(bool, in_preview);
        QFETCH(int, dialogs);
        zv_object* object = screen->add("zv_object-m", media_data(type), read_only);
        QGraphicsView view(in_preview ? &screen->preview_scene : &screen->edit_scene);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(900, 700);
        view.show();
        // The mouse events need a window that is really shown, so the test waits for it before
        // clicking.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        zv_item* item = in_preview ? object->preview_item() : object->edit_item();
        // The point is given in the item's own coordinates, well inside its 200 by 150 area, then
        // taken to the scene and on to the viewport, which is where the mouse events are sent.
        const QPoint point = view.mapFromScene(item->graphics_item()->mapToScene(QPointF(20, 20)));
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QCOMPARE(requests.size(), dialogs);
        // Without a dialog the list is empty, and reading its first entry would fail.
        if (dialogs)
            QCOMPARE(requests.at(0).kind, modal_open_file);
    }
};

QTEST_MAIN(test_media_files)
#include "test_media_files.moc"
