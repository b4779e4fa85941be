// The build program's pieces in process: the score placement, the script preparation and escapes,
// and the installation's template set, which must hold every template the build looks up.
#include "zv_build_record.h"
#include "zv_build_template.h"
#include "zv_build_text.h"
#include "zv_encrypt.h"
#include "zv_local_message.h"
#include "zv_main_app.h"
#include "zv_random.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringMatcher>
#include <QtTest>

#include <limits>

namespace {

// The path is put together at compile time from the ZV_SOURCE_DIR macro, so the templates read are
// those of the source tree and not a copy beside the program. The closing slash matters, as
// read_template puts the file name straight after it.
const QString installation_templates = QStringLiteral(ZV_SOURCE_DIR "/resources/build/");

// Takes a template's name without ".txt" and gives its text decoded as UTF-8. A file that can't be
// opened gives a null string and no failure of its own, so a missing template shows up in the
// callers' checks: no marker is found in a null text.
QString read_template(const QString& name)
{
    QFile file(installation_templates + name + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    QString text = QString::fromUtf8(file.readAll());
    // Just one line feed is taken off, the one that ends the file's last line. A template that
    // ends in two keeps the first of them as part of its text.
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return text;
}

// A text of fewer than longest characters drawn at random from alphabet.
QString drawn_text(const QString& alphabet, int longest)
{
    // Both the length and the characters come from zv_random, so a test that seeds it first gets
    // the same texts in each run. With longest 5 the text has 0 to 4 characters. A character that
    // stands twice in alphabet is drawn twice as often, which the callers use to make line breaks
    // and slashes frequent.
    QString text;
    for (int length = zv_random::bounded(longest); length > 0; --length) {
        text += alphabet.at(zv_random::bounded(int(alphabet.size())));
    }
    return text;
}

// Names are given without ".txt" and are checked against the installation's files by
// installation_set_holds_every_template. Nothing ties the list to the build's own look-ups, so a
// template that the build starts to use has to be added here by hand to be covered.
const QStringList looked_up = {"blank_page",
                               "screen_size",
                               "screen_reference",
                               "screen_background",
                               "question_screen",
                               "text",
                               "shape",
                               "picture",
                               "picture_link",
                               "picture_hide",
                               "audio",
                               "button",
                               "hotspot",
                               "start_button",
                               "true_false",
                               "menu",
                               "field",
                               "field_integers",
                               "field_no_spaces",
                               "field_real_numbers",
                               "drag",
                               "ticksandcrosses",
                               "percent_score",
                               "percent_text",
                               "frame_page",
                               "control_page",
                               "control_comms_data_form",
                               "control_send_data_server",
                               "control_send_data_non_server_substitute",
                               "raise_issue_function",
                               "raise_issue_option",
                               "control_stay_alive_start",
                               "control_stay_alive_routines",
                               "control_back_button",
                               "control_finish_button",
                               "control_timer_display",
                               "control_mark_button",
                               "control_show_answer_button",
                               "control_pause_button",
                               "control_unfinished_menu",
                               "control_confidence_menu",
                               "control_forward_button",
                               "control_slider",
                               "control_slider_line",
                               "control_replacement_list",
                               "control_vars_to_remove",
                               "variable_scramble_list"};

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot whose name ends in
// _data fills the rows for the slot without that ending. The tests share the process's current
// directory and the sequence of zv_random. Two random tests, the escapes and the template fills,
// don't seed it and draw on from where earlier tests left it, so running one of them alone or
// moving a test changes the texts they see.
class test_build_units : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test. From then on relative paths are resolved from
    // the build tree's bin directory, wherever the program was started.
    void initTestCase() { QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin")); }

    // The rows are for an element at 100,200 of size 150x40. To the right the score's left is
    // 100+150+44 = 294 and its top 200-12 = 188; to the left it is 100-100-44 = -44 for a score
    // 100 wide. Above, the top is 200-18-20 = 162, and below it is 200+40+14 = 254.
    void places_the_score_beside_the_element_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("expected");
        const QString both = QStringLiteral("<score><width>80</width><height>18</height></score>");
        // From the score's corner 294,188 and size 80x18 the rest follows: the shade starts 40 to
        // the left and 5 up and is 80 wider and 20 higher, the bar is inset by 1 on each side
        // (295,189 and 78x16), the slider's limits are 294-35 = 259 and 294+80+5 = 379, and the
        // score's text starts at 188+18+1 = 207.
        QTest::newRow("right") << 2 << both << "294,188 s254,183 160x38 80x18 78x16 m259 x379 b295,189 t207";
        QTest::newRow("left") << 3 << "<score><width>100</width><height>20</height></score>"
                              << "-44,188 s-84,183 180x40 100x20 98x18 m-79 x61 b-43,189 t209";
        QTest::newRow("above, no sizes")
            << 5 << QString() << "100,162 s60,157 160x38 80x18 78x16 m65 x105 b101,163 t163";
        QTest::newRow("below") << 4 << both << "100,254 s60,249 160x38 80x18 78x16 m65 x185 b101,255 t273";
        // A kind above the five named places is treated as right, so this row expects exactly what
        // the first one does. Zero and negative kinds, in the last two rows, give no markup at
        // all.
        QTest::newRow("beyond five is right")
            << 9 << both << "294,188 s254,183 160x38 80x18 78x16 m259 x379 b295,189 t207";
        // The percent text uses the element's right edge without the gap of 44 that the score has:
        // 100+150 = 250. Its top is the same 188.
        QTest::newRow("percent text") << 1 << both << "p250,188";
        QTest::newRow("nothing") << 0 << both << "";
        QTest::newRow("negative") << -1 << both << "";
    }

    // Puts small templates into template_table in place of the real pages, so the result holds
    // nothing but the computed numbers. The letters between the placeholders (s, m, x, b, t) tell
    // which number is which when a row fails.
    void places_the_score_beside_the_element()
    {
        QFETCH(int, kind);
        QFETCH(QString, style);
        QFETCH(QString, expected);
        zv_main_app app(1);
        app.template_table.insert(QStringLiteral("percent_score"),
                                  QStringLiteral("__left__,__top__ s__shade_left__,__shade_top__ "
                                                 "__shade_width__x__shade_height__ __width__x__height__ "
                                                 "__bar_width__x__bar_height__ m__min_left__ x__max_left__ "
                                                 "b__bar_left__,__bar_top__ t__score_top__"));
        app.template_table.insert(QStringLiteral("percent_text"), QStringLiteral("p__left__,__top__"));
        // The style is set before the call because the score's width and height are read from it.
        // The cast to e_show_ps below lets kinds outside the enumeration, such as 9 and -1, reach
        // the method.
        app.m_style_settings = zv_string(style);
        QCOMPARE(app.add_percent_or_score(e_show_ps(kind), 100, 200, 150, 40, QStringLiteral("zv1")),
                 expected);
    }

    // A template changed between two elements is the one the second is filled from, and so is a style.
    void fills_each_score_from_the_templates_as_they_stand()
    {
        // The same app object is used for all three calls, with the same element and id, so
        // anything kept from one call to the next would show as a stale result.
        zv_main_app app(1);
        app.template_table.insert(QStringLiteral("percent_text"), QStringLiteral("p__left__,__top__"));
        QCOMPARE(app.add_percent_or_score(show_percent, 100, 200, 150, 40, QStringLiteral("zv1")),
                 QStringLiteral("p250,188"));
        // The new template names a placeholder for which no style is set yet. It is filled with an
        // empty text and isn't left standing, hence the expected "q188 " with its space at the
        // end.
        app.template_table.insert(QStringLiteral("percent_text"),
                                  QStringLiteral("q__top__ __shade_colour__"));
        QCOMPARE(app.add_percent_or_score(show_percent, 100, 200, 150, 40, QStringLiteral("zv1")),
                 QStringLiteral("q188 "));
        // Only the style changes here, not the template. The third result must carry f00, so
        // neither the template nor the style values may be held over from the second call.
        app.m_style_settings = zv_string(QStringLiteral("<score><shade_colour>f00</shade_colour></score>"));
        QCOMPARE(app.add_percent_or_score(show_percent, 100, 200, 150, 40, QStringLiteral("zv1")),
                 QStringLiteral("q188 f00"));
    }

    // An answer element with no text of its own to name it is labelled by its own screen's name.
    void labels_each_screens_answers_by_its_own_name()
    {
        // Writes one screen record with a single object of type 4 that has a position but no text.
        // Both arguments go into one arg call, which fills each %1 with the id, so the object's
        // opening and closing tags match.
        const auto screen = [](const char* zvid, const char* name) {
            return QStringLiteral("<zvid>%1</zvid><screen_id>%2</screen_id><object_list><zv_object-%1-b>"
                                  "<otype>4</otype><position><left>10</left><top>10</top><width>40</width>"
                                  "<height>40</height></position></zv_object-%1-b></object_list>")
                .arg(QLatin1String(zvid), QLatin1String(name));
        };
        // The screen_list gives the order of the pages: s1 becomes q0.html and s2 becomes q1.html.
        // Each screen's record carries its own id and name, so the two labels can be told apart.
        const QString body =
            QStringLiteral("<cmd>start</cmd><zv_all_files>") + screen("s1", "First") +
            QStringLiteral("zvv66qk") + screen("s2", "Second") +
            QStringLiteral("</zv_all_files><zv_content_record><name>Labels</name><screen_list>"
                           "s1,s2</screen_list></zv_content_record><publish_type>3</publish_type>");
        // A message body travels encrypted, and the cipher has to be initialized before it
        // encrypts. The tags around the body and the end marker stay in clear text, as the message
        // reader looks for them in the bytes.
        zv_encrypt cipher;
        cipher.initialize();
        zv_main_app app(1);
        app.msg_received("<zv_message>" + cipher.encrypt_array(body.toUtf8()) + "</zv_message><zvend>");
        // The names and the contents of the built files are two lists with matching positions, so
        // the index found in the one is used in the other. A page that wasn't built gives a null
        // string, in which no label is found.
        const auto page = [&app](const char* name) {
            const int at = app.built_file_names.indexOf(QLatin1String(name));
            return at < 0 ? QString() : QString::fromUtf8(app.built_file_data.at(at));
        };
        // The first two checks also show that both pages were built. The last one, that the first
        // screen's name isn't on the second page, would hold for a missing page too, so it means
        // something only after them.
        QVERIFY(page("q0.html").contains(QLatin1String("aria-label=\"First\"")));
        QVERIFY(page("q1.html").contains(QLatin1String("aria-label=\"Second\"")));
        QVERIFY(!page("q1.html").contains(QLatin1String("aria-label=\"First\"")));
    }

    // The message reader takes the frames' bodies from the bytes themselves when they are all ASCII and
    // through the tagged-text queue otherwise: either way it keeps and builds what the queue would.
    void reads_frames_as_the_message_queue_does_data()
    {
        // The rows use one real encrypted start message and vary what surrounds it. The builds
        // column says whether a start message must be understood from those bytes, which needs a
        // whole body between its tags and an end marker after it.
        zv_encrypt cipher;
        cipher.initialize();
        const QByteArray body = cipher.encrypt_array("<cmd>start</cmd><zv_all_files></zv_all_files>");
        const QByteArray frame = "<zv_message>" + body + "</zv_message><zvend>";
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("builds");
        QTest::newRow("whole frame") << frame << true;
        QTest::newRow("bytes before and after the body")
            << "ab<zv_message>" + body + "</zv_message>cd<zvend>" << true;
        QTest::newRow("an unfinished second frame") << frame + "<zv_message>" + body.left(9) << true;
        // The end marker here belongs to the "x" before the frame. The body that follows is
        // complete up to its closing tag, but has neither that tag nor an end marker, so it must
        // wait in the buffer.
        QTest::newRow("a frame without its end") << "x<zvend><zv_message>" + body << false;
        // The first zv_message pair is empty, and that ends the reading of everything up to the
        // end marker: the good body after it isn't used, so no build starts.
        QTest::newRow("an empty body ends its piece")
            << "<zv_message></zv_message><zv_message>" + body + "</zv_message><zvend>" << false;
        QTest::newRow("a body cut by the end marker") << "<zv_message>" + body.left(9) + "<zvend>" << false;
        // The two bytes are one UTF-8 character, which makes the bytes not all ASCII and so leads
        // to the queue's way of reading. The row after it puts a zero byte behind a finished
        // frame, which must not disturb the build already started.
        QTest::newRow("a byte beyond ASCII before the frame") << "\xc3\xa9" + frame << true;
        QTest::newRow("a zero byte after the frame") << frame + QByteArray(1, '\0') + "<zvend>" << true;
    }

    // The old queue works on its argument in place and takes off what it has read, so it gets a
    // copy and bytes stays whole for the app. What it leaves in the copy is what the app's receive
    // buffer must hold too, including an unfinished frame that waits for more bytes.
    void reads_frames_as_the_message_queue_does()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, builds);
        QByteArray queued = bytes;
        zv_string().process_message_queue(queued, QStringLiteral("<zvend>"), QStringLiteral("zv_message"));
        zv_main_app app(1);
        app.msg_received(bytes);
        QCOMPARE(app.m_build_started, builds);
        QCOMPARE(app.m_receive_buffer, queued);
    }

    // The end marker is found however the bytes come: a byte at a time, or split inside the marker.
    void finds_the_end_marker_across_deliveries()
    {
        zv_encrypt cipher;
        cipher.initialize();
        const QByteArray frame = "<zv_message>" +
                                 cipher.encrypt_array("<cmd>start</cmd><zv_all_files></zv_all_files>") +
                                 "</zv_message><zvend>";
        // The last size cuts the frame inside "<zvend>": the first delivery ends with "<zve" and
        // the second is "nd>". Sizes 1 and 3 cut the tags and the encrypted body as well. Each
        // size gets a new app, as a started build can't be started afresh.
        for (const int piece : {1, 3, frame.size() - 3}) {
            zv_main_app app(1);
            for (int at = 0; at < frame.size(); at += piece) {
                // Checked before each delivery, this shows that the build waits for the very last
                // bytes. The check after the loop then shows that the last delivery did start it.
                // The final piece may be shorter than the others, as mid stops at the end of the
                // bytes.
                QVERIFY(!app.m_build_started);
                app.msg_received(frame.mid(at, piece));
            }
            QVERIFY2(app.m_build_started, qPrintable(QString::number(piece)));
        }
    }

    // The start message's fields are its own elements: a record, a style file or the specification
    // sent before a field may hold an element of the same name (an imported screen, a station's record,
    // a style folder's file), which is never taken for the field.
    void reads_the_start_fields_from_the_message_itself_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected"); // style folder | publish type | version | style's width
        // Holds wrong values under the names of real fields. Each differs from the true one, so a
        // field taken from the wrong place shows at once: the folder /elsewhere/, type 7, version
        // 9 or width 1 would appear in the joined result.
        const QString forged =
            QStringLiteral("<style_folder>/elsewhere/</style_folder><score><width>1</width>"
                           "</score><publish_type>7</publish_type><content_version>9"
                           "</content_version>");
        const QString settings = forged + QStringLiteral("<style_settings><score><width>1</width></score>"
                                                         "</style_settings>");
        // The true fields, placed after the forged ones in most rows. A search for the first tag
        // of a name anywhere in the text would therefore meet the forged value first.
        const QString tail =
            QStringLiteral("<style_folder>/style/</style_folder><style_settings><score><width>"
                           "120</width></score></style_settings><database_settings>"
                           "</database_settings><specification></specification>");
        // The third part of the expected text is empty because this message has no
        // content_version, which must come out as an empty text and not as an error.
        QTest::newRow("plain") << "<cmd>start</cmd><zv_all_files>a.html</zv_all_files>" + tail +
                                      "<publish_type>3</publish_type>"
                               << "/style/|3||120";
        QTest::newRow("in a screen file")
            << "<cmd>start</cmd><zv_all_files><screen>" + settings + "</screen></zv_all_files>" + tail +
                   "<publish_type>3</publish_type>"
            << "/style/|3||120";
        QTest::newRow("in the content record")
            << "<cmd>start</cmd><zv_all_files></zv_all_files><zv_content_record>" + settings +
                   "</zv_content_record>" + tail +
                   "<publish_type>9</publish_type><content_version>2"
                   "</content_version>"
            << "/style/|9|2|120";
        // The folder's name holds both the plain closing tag and the one marked zvm1, so the
        // message below has to mark the field zvm2. Reading must go on to that tag and return the
        // name whole, with the two false tags still in it.
        const QString folder = QStringLiteral("/st</style_folder></style_folder zvm1>yle/");
        // The style holds its own closing tag, so its field is marked zvm1. It also has two score
        // records; score.width reads the first, which gives 120 and not the 1 of the forged part
        // behind it.
        const QString style = QStringLiteral("<score><width>120</width></score><x></style_settings>") +
                              forged + QStringLiteral("</x>");
        QTest::newRow("marked fields that hold their own closing tags")
            << "<cmd>start</cmd><zv_all_files zvm1><screen></zv_all_files>" + forged +
                   "</screen></zv_all_files zvm1><style_folder zvm2>" + folder + "</style_folder zvm2>" +
                   "<style_settings zvm1>" + style + "</style_settings zvm1><publish_type>3</publish_type>"
            << folder + "|3||120";
        // Here the forged text really is the style settings, so width 1 is right. The type must be
        // 0 and the version empty, since the message has neither field at its top level, though
        // both names occur inside three of its values.
        QTest::newRow("in the style file, the settings and the specification, with no type of its own")
            << "<cmd>start</cmd><zv_all_files></zv_all_files><style_folder>/style/</style_folder>"
               "<style_settings>" +
                   forged + "</style_settings><database_settings>" + settings +
                   "</database_settings><specification>" + settings + "</specification>"
            << "/style/|0||1";
    }

    // The message goes the whole way through encryption and msg_received, and the four results are
    // joined by bars so that one comparison shows all of them. The check that the build started
    // comes first, as the fields mean nothing if the message wasn't read.
    void reads_the_start_fields_from_the_message_itself()
    {
        QFETCH(QString, body);
        QFETCH(QString, expected);
        zv_encrypt cipher;
        cipher.initialize();
        zv_main_app app(1);
        app.msg_received("<zv_message>" + cipher.encrypt_array(body.toUtf8()) + "</zv_message><zvend>");
        QVERIFY(app.m_build_started);
        QCOMPARE(QStringList({app.m_style_folder, QString::number(app.m_publish_type), app.m_content_version,
                              QString::number(app.m_style_settings.get_int(QStringLiteral("score.width")))})
                     .join('|'),
                 expected);
    }

    // A field is written as it always was unless its value holds the field's closing tag; then the tag
    // carries the first marker whose closing tag the value does not hold. Either way the value reads
    // back whole and the next field after it.
    void writes_a_field_that_arrives_whole_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("tag");
        // The tag column holds the name as it must stand in both the opening and the closing tag,
        // with its marker if there is one. Rows without a marker must come out in the plain form,
        // even where the value holds other fields' tags or its own opening tag.
        QTest::newRow("plain") << "<a><b>1</b></a>"
                               << "style_settings";
        QTest::newRow("empty") << ""
                               << "style_settings";
        QTest::newRow("other fields' tags") << "</zv_all_files><publish_type>7</publish_type></specification>"
                                            << "style_settings";
        QTest::newRow("its opening tag") << "<style_settings>"
                                         << "style_settings";
        // The value lacks just the last ">". Followed by the real closing tag the text reads
        // "x</style_settings</style_settings>", where the first complete closing tag is the real
        // one, so no marker is needed.
        QTest::newRow("its closing tag cut off at the end") << "x</style_settings"
                                                            << "style_settings";
        QTest::newRow("its closing tag") << "<x></style_settings><publish_type>7</publish_type></x>"
                                         << "style_settings zvm1";
        QTest::newRow("at the very end") << "x</style_settings>"
                                         << "style_settings zvm1";
        // Only the plain closing tag forces a marker. This value holds a marked one but not the
        // plain one, so the plain tag still ends the field at the right place.
        QTest::newRow("a marked closing tag alone") << "</style_settings zvm1>"
                                                    << "style_settings";
        // The plain tag is taken and so is zvm1, so the search stops at zvm2. That zvm3 is in the
        // value as well makes no difference, as the first free number is used and not the one
        // after the highest.
        QTest::newRow("its closing tag and marked ones")
            << "</style_settings></style_settings zvm1></style_settings zvm3>"
            << "style_settings zvm2";
    }

    // The second field is appended after the first to show that reading goes on at the right place
    // behind a value with false tags in it.
    void writes_a_field_that_arrives_whole()
    {
        QFETCH(QString, value);
        QFETCH(QString, tag);
        QString body = QStringLiteral("<cmd>start</cmd>");
        zv_local_message::append_field(body, QStringLiteral("style_settings"), value);
        zv_local_message::append_field(body, QStringLiteral("publish_type"), QStringLiteral("3"));
        QCOMPARE(body,
                 "<cmd>start</cmd><" + tag + ">" + value + "</" + tag + "><publish_type>3</publish_type>");
        // The fields are looked up by their plain names, so a marker in the tag must not become
        // part of the name. The count of 3 is cmd and the two appended fields; a publish_type or x
        // taken out of the value would raise it or change a value.
        const QHash<QString, QString> fields = zv_local_message::top_level_fields(zv_string(body));
        QCOMPARE(fields.value(QStringLiteral("style_settings")), value);
        QCOMPARE(fields.value(QStringLiteral("publish_type")), QStringLiteral("3"));
        QCOMPARE(fields.size(), 3);
    }

    // The script gets the score's width and height, then the gaps that
    // places_the_score_beside_the_element works with: 44 at the sides, -12 for the top, 20 above
    // and 14 below. A style changes only the first two; without one they are 80 and 18.
    void writes_the_score_offsets()
    {
        zv_main_app app(1);
        QCOMPARE(app.calculate_score_offset_position(), QStringLiteral("[80,18,44,-12,20,14]"));
        app.m_style_settings =
            zv_string(QStringLiteral("<score><width>120</width><height>24</height></score>"));
        QCOMPARE(app.calculate_score_offset_position(), QStringLiteral("[120,24,44,-12,20,14]"));
    }

    void escapes_script_strings()
    {
        // The closing "</" is broken up as "<\/" because an HTML parser ends a script at
        // "</script>" even inside a string. To the script itself "\/" is just "/", so the text's
        // value stays the same.
        QCOMPARE(zv_build_text::script_string(QStringLiteral("a\\b'c\r\nd</script>")),
                 QStringLiteral("a\\\\b\\'c\\r\\nd<\\/script>"));
        // quoted adds the quotes around the escaped text. The backslash at the end has to be
        // doubled, or it would escape the closing quote and the string would run on.
        QCOMPARE(zv_build_text::quoted(QStringLiteral("it's\\")), QStringLiteral("'it\\'s\\\\'"));
        // A selection keeps what follows the colon, so the minus of "-2" survives while the
        // hyphens of the id go. element_id has no such part and is used for a bare id.
        QCOMPARE(zv_build_text::short_selection(QStringLiteral("zv_object-12ab-34cd:-2")),
                 QStringLiteral("zv12ab34cd:-2"));
        QCOMPARE(zv_build_text::element_id(QStringLiteral("zv_object-12ab-34cd")),
                 QStringLiteral("zv12ab34cd"));
    }

    // A video's typed link goes into the page as the escaped source of one element of ours.
    void writes_a_video_link_as_a_source_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("element");
        // Typed text without markup is taken as the address itself and becomes the source of a
        // video element. Its "&" is written "&amp;" because it goes into an attribute.
        QTest::newRow("address") << "https://example.org/v.mp4?a=1&b=2"
                                 << "<video src=\"https://example.org/v.mp4?a=1&amp;b=2\" width=\"320\" "
                                    "height=\"180\" controls></video>";
        QTest::newRow("embedding") << "<video src=\"v.mp4\"></video>"
                                   << "<video src=\"v.mp4\" width=\"320\" height=\"180\" controls></video>";
        // The source is read out of a single-quoted attribute and its "&amp;" isn't escaped a
        // second time. The frame stays an iframe, but the typed width and allowfullscreen are
        // dropped: only the source is carried over.
        QTest::newRow("embedded frame")
            << "<iframe width='560' src='https://example.org/embed/x?y=1&amp;z=2' allowfullscreen></iframe>"
            << "<iframe src=\"https://example.org/embed/x?y=1&amp;z=2\" width=\"320\" "
               "height=\"180\"></iframe>";
        // There's no markup here, so the whole text counts as one address. Its quotes become
        // "&quot;" and stay inside the src value, where they can't end it and begin an attribute.
        QTest::newRow("quote breaks out") << "v.mp4\" onerror=\"alert(1)"
                                          << "<video src=\"v.mp4&quot; onerror=&quot;alert(1)\" "
                                             "width=\"320\" height=\"180\" controls></video>";
        QTest::newRow("markup beside the embedding")
            << "<video src=\"v.mp4\"></video><script>alert(1)</script>"
            << "<video src=\"v.mp4\" width=\"320\" height=\"180\" controls></video>";
        QTest::newRow("markup, no source") << "<b>x</b>"
                                           << "";
        // A script address gives no element at all. The next row shows the same for an embedded
        // source with a space in front and capitals in the scheme.
        QTest::newRow("script address") << "javascript:alert(1)"
                                        << "";
        QTest::newRow("script address embedded") << "<iframe src=\" JavaScript:alert(1)\">"
                                                 << "";
        QTest::newRow("closing tag typed") << "a </zvml> b"
                                           << "";
        // The colon comes after a slash, so it isn't the end of a scheme and the address counts as
        // relative. A test for any colon would turn this file name away.
        QTest::newRow("relative with a colon later")
            << "clips/a:b.mp4"
            << "<video src=\"clips/a:b.mp4\" width=\"320\" height=\"180\" controls></video>";
    }
    void writes_a_video_link_as_a_source()
    {
        QFETCH(QString, typed);
        QFETCH(QString, element);
        // The element has the object's inner box, whatever size an embedding named.
        QCOMPARE(zv_build_text::video_element(typed, 320, 180), element);
    }

    // A box can come out negative once its lines are taken off. The width of -2 is written as 0,
    // as a negative number isn't a valid size in HTML.
    void a_box_smaller_than_its_lines_gives_an_empty_video()
    {
        QCOMPARE(zv_build_text::video_element(QStringLiteral("v.mp4"), -2, 0),
                 QStringLiteral("<video src=\"v.mp4\" width=\"0\" height=\"0\" controls></video>"));
    }

    void prepares_scripts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Lines are trimmed before the comment is cut off, so the space in front of "//" stays at
        // the end of the line.
        QTest::newRow("comment after code") << "x = 1; // count"
                                            << "x = 1; ";
        QTest::newRow("comment line") << "a\n  // gone\nb"
                                      << "a\nb";
        // The cut looks for "//" alone and takes no notice of quotes. A script text that holds an
        // address or another double slash in a string loses the rest of that line, so such a text
        // has to be written some other way.
        QTest::newRow("inside a string") << "s = 'a//b';"
                                         << "s = 'a";
        QTest::newRow("block comment stays") << "/* kept */"
                                             << "/* kept */";
        QTest::newRow("blank lines and indents") << "a\n\n\n\t  b  \r\n"
                                                 << "a\nb";
        // A comment line becomes an empty line, and runs of line breaks are closed up to one, not
        // removed. So a comment at the start leaves one line break there, as it does at the end
        // two rows on, while a text of one comment and no line break gives an empty text.
        QTest::newRow("first line a comment") << "// c\nx"
                                              << "\nx";
        QTest::newRow("last line a comment") << "x\n  // c\n\n"
                                             << "x\n";
        QTest::newRow("only comments") << "// a\n\n// b"
                                       << "\n";
        QTest::newRow("one comment") << "// a"
                                     << "";
        QTest::newRow("other spaces") << "\u00a0a\u2003\n\u00a0\nb"
                                      << "a\nb";
    }

    void prepares_scripts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(zv_build_text::strip_comments(text), expected);
    }

    // Texts of line breaks, spaces and slashes drawn at random: as the lines split, trimmed, cut and
    // joined with the empty ones closed up give them.
    void prepares_scripts_at_random()
    {
        // The plain way to do the same work, used as the measure. Splitting skips lines with
        // nothing in them, but a line of spaces or a comment is emptied only later and leaves its
        // line break behind. One replace turns three breaks into two, which is why it is repeated
        // until no pair is left.
        const auto by_lines = [](const QString& text) {
            QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (QString& line : lines) {
                line = line.trimmed();
                const int comment = line.indexOf(QLatin1String("//"));
                if (comment >= 0) {
                    line.truncate(comment);
                }
            }
            QString result = lines.join(QLatin1Char('\n'));
            while (result.contains(QLatin1String("\n\n"))) {
                result.replace(QLatin1String("\n\n"), QLatin1String("\n"));
            }
            return result;
        };
        // The fixed seed gives the same 3000 texts in each run, so a failing one comes up again.
        // Line feeds, spaces and slashes stand twice in the alphabet, which makes comments and
        // empty lines common in texts of at most 13 characters.
        zv_random::seed(20261230);
        const QString alphabet = QStringLiteral("\n\n / /a\t\r\u00a0");
        for (int round = 0; round < 3000; ++round) {
            const QString text = drawn_text(alphabet, 14);
            // The failing text is shown percent-encoded, since most of its characters are spaces
            // and line breaks that couldn't be told apart in the output.
            if (zv_build_text::strip_comments(text) != by_lines(text)) {
                QFAIL(qPrintable(QStringLiteral("text ") +
                                 QString::fromLatin1(text.toUtf8().toPercentEncoding())));
            }
        }
    }

    // Texts of the characters the escapes and the id look at: one walk gives what the replacements one
    // after another give.
    void escapes_and_ids_as_the_replacements_in_turn()
    {
        // The letters have no "t", so "zv_object" can't come up by chance, only its beginnings.
        // That is why each third round puts the whole word in at a random place; the size plus one
        // lets it land at the very end too.
        const QString letters = QStringLiteral("\\'\r\n</zv_objec-a\u00e9");
        for (int round = 0; round < 2000; ++round) {
            QString text;
            for (int n = int(zv_random::generate() % 14u); n > 0; --n) {
                text += letters.at(int(zv_random::generate() % quint32(letters.size())));
            }
            if (round % 3 == 0) {
                text.insert(int(zv_random::generate() % quint32(text.size() + 1)),
                            QStringLiteral("zv_object"));
            }
            // The backslash has to be replaced first. Done after the quote, it would double the
            // backslash just added: ' would become \' and then \\', which ends the string in the
            // script.
            QString in_turn = text;
            in_turn.replace(QLatin1String("\\"), QLatin1String("\\\\"));
            in_turn.replace(QLatin1String("'"), QLatin1String("\\'"));
            in_turn.replace(QLatin1String("\r"), QLatin1String("\\r"));
            in_turn.replace(QLatin1String("\n"), QLatin1String("\\n"));
            in_turn.replace(QLatin1String("</"), QLatin1String("<\\/"));
            QCOMPARE(zv_build_text::script_string(text), in_turn);
            QString id = text;
            id.replace(QLatin1String("zv_object"), QLatin1String("zv"));
            id.remove(QLatin1Char('-'));
            QCOMPARE(zv_build_text::element_id(text), id);
        }
    }

    // A value goes into the text as it is: no later key is looked for in it, nor across it.
    void fills_placeholders_with_the_values_as_they_are_data()
    {
        // The pairs column is a flat list, key then value, in the order in which the keys are
        // replaced. That order matters when two keys overlap in the text.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pairs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("each occurrence once")
            << "a __x__ b __y__ __x__" << QStringList{"__x__", "1", "__y__", "22"} << "a 1 b 22 1";
        QTest::newRow("absent placeholder") << "plain" << QStringList{"__x__", "1"} << "plain";
        QTest::newRow("value holds a later key")
            << "__a__ __b__" << QStringList{"__a__", "__b__", "__b__", "B"} << "__b__ B";
        QTest::newRow("value holds an earlier key")
            << "__a__ __b__" << QStringList{"__a__", "x", "__b__", "__a__"} << "x __a__";
        // The key __b__ comes first and takes the underscores that __a__ would need as its end.
        // What is left, "__aB", holds no __a__, so the second pair finds nothing.
        QTest::newRow("overlap, the later key first")
            << "__a__b__" << QStringList{"__b__", "B", "__a__", "A"} << "__aB";
        // Taking X out brings the two underscores together, but they didn't stand together in the
        // text. The later key "__" must not match across the gap, so they stay.
        QTest::newRow("empty value between the halves of a key")
            << "_X_" << QStringList{"X", "", "__", "Y"} << "__";
        QTest::newRow("value and the text after it") << "a__" << QStringList{"a", "_", "___", "T"} << "___";
        // A is replaced by "_", and then "_" and B together look like the key "_B". As the "_" is
        // a value this isn't a match, and B is left for its own key, which gives "_q".
        QTest::newRow("value and a key not yet replaced")
            << "AB" << QStringList{"A", "_", "_B", "X", "B", "q"} << "_q";
        QTest::newRow("value and an earlier value")
            << "AB" << QStringList{"A", "_", "B", "b", "_b", "X"} << "_b";
        QTest::newRow("dense placeholders, empty values")
            << "__a____b__:__c__" << QStringList{"__a__", "", "__b__", "", "__c__", "3"} << ":3";
        // The key is found at two places in the template and each is replaced once. The "aa" that
        // the two values form is the result and isn't searched again.
        QTest::newRow("key repeats into itself") << "aaaa" << QStringList{"aa", "a"} << "aa";
        QTest::newRow("empty value between text that forms a key")
            << "#__a__; __b__" << QStringList{"__a__", "", "__b__", "1", "#;", "J"} << "#; 1";
        QTest::newRow("value and the text before it")
            << "x__a__y" << QStringList{"__a__", "b", "xb", "Q"} << "xby";
        QTest::newRow("value beside a later key's text")
            << "__a____b__" << QStringList{"__a__", "_", "___", "T", "__b__", "B"} << "_B";
        // The case as a user would meet it: an answer whose typed text names placeholders. It must
        // show on the page as typed, while the real __width__ and __send__ beside it are filled.
        QTest::newRow("typed names of placeholders")
            << "<i>__answer__</i> __width__ __send__"
            << QStringList{"__answer__", "__send__ snd__width__.mp3", "__width__", "78", "__send__", "Send"}
            << "<i>__send__ snd__width__.mp3</i> 78 Send";
    }

    // Runs each row through both ways of filling, the template read once and replace_in_order on a
    // text, which must agree.
    void fills_placeholders_with_the_values_as_they_are()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pairs);
        QFETCH(QString, expected);
        QVector<QPair<QString, QString>> list;
        QStringList keys;
        QVector<QStringView> values;
        // The pairs are gathered before the views are taken. The views only point into the strings
        // that list holds and own nothing, so list must stay alive and unchanged as long as they
        // are used.
        for (int i = 0; i + 1 < pairs.size(); i += 2) {
            list.append({pairs.at(i), pairs.at(i + 1)});
        }
        for (const auto& pair : list) {
            keys.append(pair.first);
            values.append(pair.second);
        }
        // A template read once fills the same, again and again, after the text already there.
        const zv_build_template once(text, keys);
        // The text starts with "<" because fill_into adds to what is there and must not clear it.
        // The second round shows that a fill leaves the template as it was.
        for (int round = 0; round < 2; ++round) {
            QString out = QStringLiteral("<");
            once.fill_into(out, values.constData(), int(values.size()));
            QCOMPARE(out, QLatin1Char('<') + expected);
        }
        // A text of its own and a shared one (filled from a held template).
        QString own = text;
        // The copy shares its characters with text until detach gives it its own. Both states are
        // tried because a replacement must give the same result whether or not the text's storage
        // is shared.
        own.detach();
        zv_build_text::replace_in_order(own, list);
        QCOMPARE(own, expected);
        zv_build_text::replace_in_order(text, list);
        QCOMPARE(text, expected);
    }

    // A value that is a piece of the template set has its placeholders filled by the keys after its
    // own; the values beside it go in as they are.
    void fills_a_template_piece_by_the_later_keys()
    {
        // Bit 1 of the last argument marks the second pair, __va__, as a piece. Inside it __id__
        // stays because its key came earlier, __src__ is filled and __w__ becomes 5. The __w__
        // that came in with the values of __id__ and __src__ stays, as those two pairs aren't
        // marked.
        QString html = QStringLiteral("<__id__ __va__ __w__>");
        zv_build_text::replace_in_order(html,
                                        {{QStringLiteral("__id__"), QStringLiteral("__w__")},
                                         {QStringLiteral("__va__"), QStringLiteral("[__id__ __w__ __src__]")},
                                         {QStringLiteral("__src__"), QStringLiteral("a__w__.mp3")},
                                         {QStringLiteral("__w__"), QStringLiteral("5")}},
                                        quint64(1) << 1);
        QCOMPARE(html, QStringLiteral("<__w__ [__id__ 5 a__w__.mp3] 5>"));
        // A text of its own is filled the same, and a shared template again and again.
        const QString shared = QStringLiteral("<__id__ __va__ __w__> __va__");
        for (QString text : {shared, shared, QString(shared.constData(), shared.size())}) {
            zv_build_text::replace_in_order(text,
                                            {{QStringLiteral("__id__"), QStringLiteral("i")},
                                             {QStringLiteral("__va__"), QStringLiteral("[__id__ __w__]")},
                                             {QStringLiteral("__w__"), QStringLiteral("5")}},
                                            quint64(1) << 1);
            QCOMPARE(text, QStringLiteral("<i [__id__ 5] 5> [__id__ 5]"));
        }
    }

    // Short texts of a few letters, keys and values of the same letters: a template read once and
    // filled with value after value gives what replacing the keys in turn gives where each value first
    // stands as a character of no key.
    void fills_a_template_at_random_as_replaces_in_turn_around_the_values()
    {
        // Three letters only, so that keys often overlap, repeat, or turn up in values and at
        // their edges. Unlike drawn_text, random_text can reach the length it is given:
        // random_text(3) has 0 to 3 characters.
        const QString letters = QStringLiteral("_aX");
        const auto random_text = [&](int most) {
            QString text;
            for (int n = int(zv_random::generate() % quint32(most + 1)); n > 0; --n) {
                text += letters.at(int(zv_random::generate() % quint32(letters.size())));
            }
            return text;
        };
        for (int round = 0; round < 300; ++round) {
            const QString text = random_text(12);
            QStringList keys;
            // One to three keys are drawn, and the same key may come twice, in which case the
            // second finds nothing left. An empty draw is turned into "_" so that each key has
            // something to match.
            for (int k = 1 + int(zv_random::generate() % 3); k > 0; --k) {
                QString key = random_text(3);
                keys.append(key.isEmpty() ? QStringLiteral("_") : key);
            }
            const zv_build_template once(text, keys);
            // Even fills use random values, which may be empty, and odd ones use "1" for each key.
            // Changing between them on one template shows that nothing of an earlier fill is left
            // in it.
            for (int fill = 0; fill < 4; ++fill) {
                QStringList values;
                QString in_turn = text;
                // Each key is first replaced by a private-use character, U+E000 plus its number,
                // which isn't among the letters. So no later key can match in a value or across
                // its edge. The values go in only after all the keys are done; put in at once,
                // they would be searched by the keys that follow.
                for (int k = 0; k < keys.size(); ++k) {
                    values.append(fill % 2 == 0 ? random_text(3) : QStringLiteral("1"));
                    in_turn.replace(keys.at(k), QString(QChar(0xe000 + k)));
                }
                for (int k = 0; k < keys.size(); ++k) {
                    in_turn.replace(QChar(0xe000 + k), values.at(k));
                }
                // The views point into the strings of values, which lives until the end of this
                // fill, so both fill_into calls below can use them.
                QVector<QStringView> views(values.begin(), values.end());
                QString out;
                once.fill_into(out, views.constData(), int(views.size()));
                QVERIFY2(out == in_turn, qPrintable(text + QStringLiteral(" ") + keys.join(QLatin1Char('|')) +
                                                    QStringLiteral(" ") + values.join(QLatin1Char('|'))));
                // Values that are pieces of the template: as the keys replaced in turn over the text.
                const quint64 pieces = zv_random::generate() % 8;
                // The three low bits drawn for pieces mark each of up to three values as a piece
                // or a plain value. With fewer keys a bit may be set that belongs to no key, which
                // must do no harm.
                QString with_pieces = QStringLiteral("<");
                once.fill_into(with_pieces, views.constData(), int(views.size()), pieces);
                // fill_in_turn is the slow and plain way to fill with pieces, and the read
                // template must match it. Both get the same views and bits, and the leading "<"
                // again shows that fill_into adds to the text.
                const QString expected =
                    zv_build_text::fill_in_turn(text, keys, views.constData(), int(views.size()), pieces);
                QVERIFY2(with_pieces == QLatin1Char('<') + expected,
                         qPrintable(text + QStringLiteral(" ") + keys.join(QLatin1Char('|')) +
                                    QStringLiteral(" ") + values.join(QLatin1Char('|')) +
                                    QStringLiteral(" ") + QString::number(pieces)));
            }
        }
    }

    // Whole numbers written as QString::number writes them: signs, every digit count, the limits.
    void writes_whole_numbers_as_qt_does()
    {
        // The smallest value is listed by itself since its positive counterpart doesn't fit in a
        // long long: code that just drops the sign by negating would overflow on it.
        QList<long long> values{0,
                                1,
                                -1,
                                9,
                                10,
                                -10,
                                99,
                                100,
                                -100,
                                10000000,
                                -10000000,
                                2147483647,
                                -2147483648LL,
                                std::numeric_limits<long long>::max(),
                                std::numeric_limits<long long>::min()};
        // The numbers around each power of ten are where the digit count changes, such as 99, 100
        // and 101, in both signs. The bound keeps the last multiplication at 10 to the 18th, which
        // still fits in a long long.
        for (long long power = 1; power < 1000000000000000000LL; power *= 10) {
            values << power - 1 << power << power + 1 << -power + 1 << -power << -power - 1;
        }
        for (const long long value : values) {
            QCOMPARE(zv_build_text::number(value), QString::number(value));
        }
    }

    // Each place of a key replaced as QString::replace replaces it: overlapping places, a value holding the
    // key, an empty key or value, texts drawn at random.
    void replaces_a_key_as_qt_does()
    {
        // The pairs pick out the awkward cases. In "_a_a_" the key "_a_" fits at two overlapping
        // places, but the search goes on behind the first, so "x" gives "xa_". A value that holds
        // its key, such as "_a_a_" or "__", must not be searched again, and an empty key follows
        // QString's own rule.
        zv_random::seed(20261231);
        const QList<QPair<QString, QString>> keys{{"_a_", "x"}, {"_a_", ""}, {"_a_", "_a_a_"}, {"aa", "a"},
                                                  {"", "-"},    {"_", "__"}, {"b", "\u00e9"}};
        for (int round = 0; round < 3000; ++round) {
            const QString text = drawn_text(QStringLiteral("_a_b"), 12);
            const QPair<QString, QString>& key = keys.at(zv_random::bounded(int(keys.size())));
            QString ours = text;
            // The matcher is built from the key alone, and the text is changed in place, so ours
            // starts as a copy and text stays as it was for Qt's replace and the message.
            zv_build_text::replace_all(ours, QStringMatcher(key.first), key.second);
            QString qt = text;
            qt.replace(key.first, key.second);
            if (ours != qt) {
                QFAIL(qPrintable(text + QStringLiteral(" key ") + key.first));
            }
        }
    }

    // An object id is plain exactly where it is letters, digits and "_" to its very end (no last line
    // feed, which "$" alone lets through): the cases at the edges, then short texts drawn at random.
    void tells_plain_ids_as_the_pattern_does()
    {
        const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+\\z"));
        // Checked directly and not through the pattern, so this one case holds even if someone
        // changes the pattern to end in "$".
        QVERIFY(!zv_build_text::is_plain_id(QStringLiteral("a\n")));
        QStringList ids{"",   "a",     "Z9_", "zv_1", "-", "a-b",  "a b",    "a\n",
                        "\n", "a\n\n", "\na", "a\r",  "é", "a/..", "AZaz09", "a\u0660",
                        "_",  "a.b",   "@",   "[",    "`", "{",    "/",      ":"};
        zv_random::seed(20261229);
        const QString alphabet = QStringLiteral("aZ09_-\n /é`{@[:");
        for (int round = 0; round < 2000; ++round) {
            // At most four characters each, so that a fair share of the texts are plain and both
            // answers come up often.
            ids << drawn_text(alphabet, 5);
        }
        for (const QString& id : ids) {
            if (zv_build_text::is_plain_id(id) != plain.match(id).hasMatch()) {
                QFAIL(
                    qPrintable(QStringLiteral("id ") + QString::fromLatin1(id.toUtf8().toPercentEncoding())));
            }
        }
    }

    // The indexed record gives what the linear search gives: the first opening tag anywhere (nested,
    // repeated, broken or unclosed), the first closing tag after it, each name of a dotted key inside
    // the value before it.
    void record_look_ups_equal_the_linear_search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("keys");
        // The same keys are looked up in each row. Besides names and dotted paths there are keys
        // that are empty, have empty parts or contain tag characters, because for these too the
        // index must give just what the linear search gives.
        const QStringList keys{"a",   "b",     "c",     "a.b",   "a.b.c", "b.a", "a.c",  "x",  "ab",
                               "a.a", "/a",    "a.",    ".a",    "a..b",  "",    "<a>",  "a>", "a b",
                               "b.c", "a.b.b", "c.a.b", "a.b.a", "z.a",   "a/b", "a./b", "é"};
        QTest::newRow("plain") << "<a>1</a><b>2</b>" << keys;
        QTest::newRow("nested first") << "<b><a>in</a></b><a>out</a>" << keys;
        QTest::newRow("repeated, the first counts") << "<a>1</a><a>2</a><a><b>3</b></a>" << keys;
        QTest::newRow("dotted, the inner one later")
            << "<b>x</b><a><c>1</c><b><c>2</c></b></a><b>y</b>" << keys;
        QTest::newRow("dotted, the inner tag before the outer")
            << "<b>0</b><a>no b</a><a><b>1</b></a>" << keys;
        // The value runs from the first opening tag to the first closing tag behind it, so a is
        // "1<a>2" here. Tags aren't paired by depth, and the index must not do so either.
        QTest::newRow("open inside its own value") << "<a>1<a>2</a>3</a>" << keys;
        QTest::newRow("close before open") << "</a><a>v</a></b><b>w" << keys;
        QTest::newRow("unclosed") << "<a>1<b>2" << keys;
        QTest::newRow("stray brackets") << "<<a>1</a><a<b>2</b>>< a>3</ a><a b>4</a b>" << keys;
        QTest::newRow("empty values and names") << "<>e</><a></a><b><a></a></b>" << keys;
        // The value of a ends at its first closing tag and so is "<b>1", which has no closing tag
        // for b. A look-up of a.b must stay inside that value and not run on to the "</b>" behind
        // it.
        QTest::newRow("a value that leaves the outer element") << "<a><b>1</a></b><b>2</b>" << keys;
        QTest::newRow("names beside the prefix") << "<ab>1</ab><a>2</a><a/b>3</a/b>" << keys;
        QTest::newRow("not latin") << "<é>ü</é><a>ß</a>" << keys;
        QTest::newRow("empty") << QString() << keys;
        QTest::newRow("no tags") << "plain text > with < signs" << keys;
        QTest::newRow("numbers") << "<a>-0</a><b>+5</b><c> 12</c><ab>123456789012345678</ab>" << keys;
        // The limits of a signed 64-bit number: the second is the smallest that fits, the third is
        // one more than the largest, and the fourth is far below the smallest. Both readers must
        // treat the ones that don't fit alike.
        QTest::newRow("long numbers")
            << "<a>1234567890123456789</a><b>-9223372036854775808</b><c>9223372036854775808</c>"
               "<ab>-99999999999999999999</ab>"
            << keys;
        QTest::newRow("nearly numbers") << "<a>-</a><b>1-</b><c>12 </c><ab>1e3</ab>" << keys;
        QTest::newRow("other digits") << "<a>\u0663</a><b>--1</b><c>0x1f</c><ab>1.0</ab>" << keys;
    }

    // The linear search of zv_string is the measure for zv_build_record. One indexed record serves
    // all the keys, so a look-up also shows that the ones before it did no harm. The fallback of
    // -7 is a number that no row holds, so a missing number can't be mistaken for one that was
    // read.
    void record_look_ups_equal_the_linear_search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, keys);
        const zv_string plain(text);
        const zv_build_record indexed(text);
        for (const QString& key : keys) {
            QCOMPARE(indexed.get_string(key), plain.get_string(key));
            QCOMPARE(indexed.get_int(key, -7), plain.get_int(key, -7));
        }
    }

    // Texts of a few names and brackets drawn at random, looked up with every short key.
    void record_look_ups_equal_the_linear_search_at_random()
    {
        zv_random::seed(20261217);
        // The single signs can join into tags by chance, such as "<", "/", "a" and ">", or break
        // the ones beside them. A name that starts like another, "ab" beside "a", is there to
        // catch a match on the beginning of a name alone.
        const QStringList pieces{"<a>", "</a>", "<b>", "</b>", "<c>", "</c>", "<",
                                 ">",   "/",    "1",   "a",    ".",   "<ab>"};
        const QStringList keys{"a",   "b",   "c",     "ab",  "a.b",   "b.a",
                               "a.c", "c.b", "a.b.c", "b.b", "a.a.a", "c.a.b"};
        for (int round = 0; round < 3000; ++round) {
            QString text;
            // From 0 to 29 pieces, so the empty text comes up as well. With seven tags of three
            // names among thirteen pieces, nested, crossed and unclosed elements are common.
            const int length = zv_random::bounded(30);
            for (int i = 0; i < length; ++i) {
                text += pieces.at(zv_random::bounded(int(pieces.size())));
            }
            const zv_string plain(text);
            const zv_build_record indexed(text);
            for (const QString& key : keys) {
                if (indexed.get_string(key) != plain.get_string(key)) {
                    QFAIL(qPrintable(QStringLiteral("text ") + text + QStringLiteral(" key ") + key));
                }
            }
        }
    }

    // A record changed after a look-up is read again, not from the index of its old text.
    void a_changed_record_is_indexed_again()
    {
        // The first look-up comes before the change on purpose, so that an index of the old text
        // can exist by then. The text is then set through m_text itself, with no call that tells
        // the record, so the record has to notice the change at the next look-up.
        zv_build_record record(QStringLiteral("<a>1</a>"));
        QCOMPARE(record.get_string(QStringLiteral("a")), QStringLiteral("1"));
        record.m_text = QStringLiteral("<b>2</b><a>3</a>");
        QCOMPARE(record.get_string(QStringLiteral("a")), QStringLiteral("3"));
        // The copy is taken after a look-up and the first record is changed after that. The copy
        // must go on giving 3 while the first gives 0, so the two can't share an index that
        // follows only one of the texts.
        const zv_build_record copy = record;
        record.m_text.prepend(QStringLiteral("<a>0</a>"));
        QCOMPARE(record.get_string(QStringLiteral("a")), QStringLiteral("0"));
        QCOMPARE(copy.get_string(QStringLiteral("a")), QStringLiteral("3"));
    }

    void applies_the_lists()
    {
        // Only "new" is put in for "old", so what follows the second colon isn't part of the
        // replacement. "timer" also fits the start of timer_list, and only the first match is
        // removed, up to its closing brace, which leaves the ";". The declaration of open has no
        // closing bracket and stays.
        QString text = QStringLiteral("old var timer_list = {a:1}; var timer = {b:2}; var open = (");
        zv_build_text::apply_replacements(
            text, zv_build_text::list_entries(QStringLiteral("old:new:more\nx:\nnone\n")));
        zv_build_text::remove_declarations(text, {QStringLiteral("timer"), QStringLiteral("open")});
        QCOMPARE(text, QStringLiteral("new ; var timer = {b:2}; var open = ("));

        // The names are drawn at random, so the checks are on their form: all different, a "c" and
        // then a number from 3 to 506. A name with something else behind the "c" fails too, as
        // toInt then gives 0.
        zv_random::seed(1);
        const QStringList names = zv_build_text::scrambled_names(3);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 3);
        for (const QString& name : names) {
            const int number = name.mid(1).toInt();
            QVERIFY2(name.startsWith(QLatin1Char('c')) && number >= 3 && number <= 506, qPrintable(name));
        }
        // The names are replaced in list order and also inside longer words. "total" goes first
        // and turns total_score into c5_score, so the second name finds nothing. This is why a
        // list must have the longer name first, which scramble_list_renames_only_control_names
        // checks for the real one.
        QString script = QStringLiteral("total_score total");
        zv_build_text::rename(script, {QStringLiteral("total"), QStringLiteral("total_score")}, {"c5", "c6"});
        QCOMPARE(script, QStringLiteral("c5_score c5"));
    }

    // The first loop goes from the names to the files and so finds a missing template. The second
    // goes over each file of the folder, including those not in looked_up, and checks its text.
    void installation_set_holds_every_template()
    {
        const QStringList files =
            QDir(installation_templates).entryList({QStringLiteral("*.txt")}, QDir::Files);
        for (const QString& name : looked_up) {
            QVERIFY2(files.contains(name + QStringLiteral(".txt")), qPrintable(name));
        }
        for (const QString& file : files) {
            const QString text = read_template(file.chopped(4));
            QVERIFY2(!text.contains(QLatin1String("</zvresource>")), qPrintable(file));
            QVERIFY2(!text.contains(QLatin1Char('\r')), qPrintable(file));
        }
        // The control page defines the element types that the build writes as script names.
        QVERIFY(
            read_template(QStringLiteral("control_page")).contains(QLatin1String("var g_element_type = {")));
        // The markers are plain character pointers so that each can also be the message that names
        // it when the check fails.
        for (const char* marker : {"__g_options__", "__g_screen_marks_list__", "__g_screen_number_list__",
                                   "__control_button_html__", "__js_rules__", "__send_data_routine__"}) {
            QVERIFY2(read_template(QStringLiteral("control_page")).contains(QLatin1String(marker)), marker);
        }
    }

    // The marker-only test set names every placeholder the build fills; the installation's pages hold
    // each of them, but for those that a template may leave out.
    void installation_set_holds_every_marker()
    {
        // The lazy "+?" ends a marker at the first two underscores that can close it. In
        // "__a____b__" it gives __a__ and then __b__, where a greedy match would take the whole as
        // one.
        static const QRegularExpression marker(QStringLiteral("__[a-z0-9_]+?__"));
        // Each entry is the template's name, a colon and the marker, so a marker is excused in
        // that one template and still needed in the others.
        const QSet<QString> optional{
            QStringLiteral("field_integers:__width__"), QStringLiteral("field_no_spaces:__width__"),
            QStringLiteral("field_real_numbers:__width__"), QStringLiteral("start_button:__z_index__"),
            QStringLiteral("control_page:__month12__")};
        const QDir test_set(QStringLiteral(ZV_SOURCE_DIR "/tests/build/templates"));
        for (const QString& file : test_set.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
            QFile test_file(test_set.filePath(file));
            QVERIFY(test_file.open(QIODevice::ReadOnly));
            const QString name = file.chopped(4);
            // If the installation has no template of this name the text is null, and the first
            // marker of the test file that isn't optional fails with a message naming both.
            const QString installed = read_template(name);
            auto match = marker.globalMatch(QString::fromUtf8(test_file.readAll()));
            while (match.hasNext()) {
                const QString found = match.next().captured(0);
                QVERIFY2(installed.contains(found) || optional.contains(name + QLatin1Char(':') + found),
                         qPrintable(name + QStringLiteral(" lacks ") + found));
            }
        }
    }

    // Checks two rules for the list of names to be scrambled: their order within it, and that
    // templates outside the control page's own pieces don't use them.
    void scramble_list_renames_only_control_names()
    {
        const QStringList names =
            zv_build_text::list_entries(read_template(QStringLiteral("variable_scramble_list")));
        // No name may contain one that stands before it, as the earlier would be replaced inside
        // it and the later one then not be found. A name listed twice fails as well, since a text
        // contains itself.
        for (int i = 0; i < names.size(); ++i) {
            for (int j = i + 1; j < names.size(); ++j) {
                QVERIFY2(!names.at(j).contains(names.at(i)),
                         qPrintable(names.at(j) + QStringLiteral(" must come before ") + names.at(i)));
            }
        }
        const QStringList files =
            QDir(installation_templates).entryList({QStringLiteral("*.txt")}, QDir::Files);
        // The templates whose names start with control_ or raise_issue may use the names, and the
        // list itself has to hold them, so these are passed over. In the others a name counts even
        // as part of a longer word, because the renaming too works on parts of words.
        for (const QString& file : files) {
            if (file.startsWith(QLatin1String("control_")) || file.startsWith(QLatin1String("raise_issue")) ||
                file == QLatin1String("variable_scramble_list.txt")) {
                continue;
            }
            const QString text = read_template(file.chopped(4));
            for (const QString& name : names) {
                QVERIFY2(!text.contains(name), qPrintable(file + QStringLiteral(" uses ") + name));
            }
        }
    }
};

// The guiless main makes a core application without a window system, so the tests run where there
// is no display. The include after it brings in what moc writes for the class, which is needed
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(test_build_units)
#include "test_build_units.moc"
