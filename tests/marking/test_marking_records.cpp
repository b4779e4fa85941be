// An attempt as text: marker translation, reading an exam record, the stored result record and the
// results-log line.
#include "marking_log.h"
#include "zv_exam_calc.h"

#include <QtTest>

#include <limits>

namespace {

// Each element supplies the text for one marker, and some element names differ from the marker:
// selected_bold serves __selected__ and true_selected_bold serves __true_selected__. Two texts
// carry markers themselves, no_answer its own and seconds __selected__, so that the order of the
// replacement steps shows in the results. Changing either text changes what the rows on inserted
// markers prove.
const QString interface_texts = QStringLiteral(
    "<ob_results_text><screen_score_mismatch>MISMATCH</screen_score_mismatch><selected_bold>SEL</"
    "selected_bold>"
    "<true_selected_bold>TRUE</true_selected_bold><false_selected_bold>FALSE</false_selected_bold>"
    "<not_selected_italic>NOT</not_selected_italic><no_answer>NONE __no_answer__</no_answer>"
    "<minimum>MIN</minimum><limited_to>LIMITED</limited_to><scaled_to>SCALED</scaled_to>"
    "<no_answer_italic>ITALIC</no_answer_italic><confidence_text>CONF</confidence_text>"
    "<not_rated>UNRATED</not_rated><minutes>MINUTES</minutes><seconds>SECONDS __selected__</seconds>"
    "</ob_results_text>");

// Runs translate_text on a copy, because it edits its argument in place. The attempt carries
// nothing but the interface texts, so the result depends only on text and info.
QString translated(const QString& text, const QString& info = interface_texts)
{
    s_individual_result attempt;
    attempt.screens_info = zv_string(info);
    QString result = text;
    zv_exam_calc(nullptr).translate_text(result, attempt);
    return result;
}

// The headline lines and the unpacked full record of a stored result record.
struct s_stored
{
    // Inner text of headline_data, including the newline after the opening tag and the blank line
    // at the end.
    QString headline;
    // The zv_compressed element, decoded and unpacked to readable text.
    QString full;
    // The record exactly as prepare_for_database returned it, for checks on the outer frame.
    QString whole;
};

// Takes the attempt by non-const reference because prepare_for_database also changes it: the
// marker texts are translated inside the attempt, which writes_stored_result_record checks
// afterwards.
s_stored stored(s_individual_result& attempt)
{
    s_stored record;
    record.whole = zv_exam_calc(nullptr).prepare_for_database(attempt);
    const zv_string text(record.whole);
    record.headline = text.get_string(QStringLiteral("headline_data"));
    // Undoes the packing in reverse order: Base64 text to bytes, then qUncompress, then UTF-8.
    // qUncompress expects the length header that qCompress puts in front, so a plain zlib stream
    // would not unpack here.
    record.full = QString::fromUtf8(
        qUncompress(QByteArray::fromBase64(text.get_string(QStringLiteral("zv_compressed")).toLatin1())));
    return record;
}

// The common starting point of the record and log tests, which then alter single fields. Its
// values are tied to the literal strings expected below, so a change here has to be carried into
// those as well.
s_individual_result marked_attempt()
{
    s_individual_result attempt;
    // The two identifiers go to different places: zvid becomes the cid line of the headline, while
    // cuid appears in the results log in upper case with a space for the underscore, ab_3x9 as AB
    // 3X9.
    attempt.content_record =
        zv_string(QStringLiteral("<name>Maths</name><cuid>ab_3x9</cuid><zvid>c-9</zvid>"));
    // The screen_times entries mix good and bad parts. Only 1000 and 59000 count, giving 60000 ms
    // and a duration of 0:1:00; if -5 were added as well, the sum of 59995 ms would show as
    // 0:0:59.
    attempt.final_result = zv_string(QStringLiteral(
        "<total>7.50</total><max>10.00</max><min>0.00</min><percent_str>75.00</percent_str>"
        "<percent_int>7500</percent_int><categories><category><cat_name>A</cat_name></category>\n</"
        "categories>"
        "<content_version>4</content_version><screen_times>1000,,x,-5,59000</screen_times>"
        "<pass_level>2</pass_level><custom_result_note>Well</custom_result_note><pause_info>p</pause_info>"));
    // The level_2 element pairs with pass_level 2 of the final result, which is how the log line
    // arrives at Merit.
    attempt.screens_info =
        zv_string(QStringLiteral("<c_record><pass_category><level_2><result_description>Merit"
                                 "</result_description></level_2></pass_category></c_record>") +
                  interface_texts);
    // The confidence list goes into the headline as it stands. The force_finish_data content shows
    // up there only for finish type 3.
    attempt.result = zv_string(QStringLiteral("<screen_confidence>3,-1</screen_confidence>"
                                              "<force_finish_data><ff_first_name>Fay</ff_first_name>"
                                              "</force_finish_data>"));
    attempt.ruid = QStringLiteral("r-1");
    // Date and time are packed as decimal digits, yyyyMMddhhmmss, which needs 64 bits. The two
    // times lie 10 minutes and 1 second apart across midnight, yet the stored duration is one
    // minute, since it is summed from screen_times and not taken from the clock.
    attempt.start_time = 20261216235959;
    attempt.end_time = 20261217001000;
    attempt.finish_type = 1;
    attempt.ip_address = QStringLiteral("10.0.0.1");
    // These three texts hold markers, so the stored record shows whether they were translated
    // before being written.
    attempt.results_text_passed = QStringLiteral("__selected__ passed");
    attempt.results_text_failed = QStringLiteral("__limited_to__ failed");
    attempt.results_text_preparation = QStringLiteral("__no_answer__");
    attempt.screen_number_list = QStringLiteral("0,1");
    attempt.failed_screen_list = QStringLiteral("1");
    attempt.user_display_name = QStringLiteral("Ann Lee");
    attempt.agent = 3;
    attempt.platform = 1;
    return attempt;
}

} // namespace

// Qt Test calls the private slots in order of declaration, and a slot ending in _data supplies the
// rows for the slot it is named after. Every slot builds its own attempt, so no state passes from
// one to the next.
class test_marking_records : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots, so the temporary home is in place before the first engine
    // is created.
    void initTestCase() { use_temporary_home(); }

    void translates_markers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no markers") << "plain <b>text</b>"
                                    << "plain <b>text</b>";
        QTest::newRow("empty") << ""
                               << "";
        // Leaves out __selected__, __seconds__ and __no_answer__, which have rows of their own
        // below because their outcome depends on repetition or on the order of the steps.
        QTest::newRow("every marker") << "__screen_score_mismatch__|__true_selected__|__false_selected__|"
                                         "__not_selected__|__minimum__|__limited_to__|__scaled_to__|"
                                         "__confidence_text__|__not_rated__|__minutes__"
                                      << "MISMATCH|TRUE|FALSE|NOT|MIN|LIMITED|SCALED|CONF|UNRATED|MINUTES";
        QTest::newRow("twice") << "__selected__ and __selected__"
                               << "SEL and SEL";
        QTest::newRow("other case stays") << "__Selected__ __SELECTED__"
                                          << "__Selected__ __SELECTED__";
        // The __selected__ step has already run when __seconds__ is replaced, so the marker that
        // the seconds text brings in is left standing.
        QTest::newRow("inserted marker of an earlier step stays") << "__seconds__"
                                                                  << "SECONDS __selected__";
        // This marker is replaced in two steps: first no_answer gives "NONE __no_answer__", then
        // no_answer_italic fills the marker that came in with it, giving "NONE ITALIC".
        QTest::newRow("no answer inside no answer") << "__no_answer__"
                                                    << "NONE ITALIC";
    }

    void translates_markers()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(translated(text), expected);
    }

    // The reverse of the __seconds__ row: __selected__ is replaced before __minutes__, so a
    // __minutes__ inside the inserted text is still translated. Together the two cases pin the
    // order of the steps.
    void translates_later_markers_brought_in()
    {
        const QString info = QStringLiteral("<ob_results_text><selected_bold>in __minutes__</selected_bold>"
                                            "<minutes>MIN</minutes></ob_results_text>");
        QCOMPARE(translated(QStringLiteral("__selected__"), info), QStringLiteral("in MIN"));
    }

    // A known marker whose text is missing is replaced by nothing, while an unknown one such as
    // __other__ stays in the text.
    void removes_markers_without_interface_texts()
    {
        QCOMPARE(translated(QStringLiteral("a__selected__b__no_answer__c__seconds__d__other__"), QString()),
                 QStringLiteral("abcd__other__"));
    }

    // Fills the same attempt three times, so it shows which fields a later record resets, which it
    // leaves alone and which depend on another field.
    void reads_exam_record()
    {
        s_individual_result attempt;
        // Both values are set beforehand to show that reading a record does not simply overwrite
        // everything: the first stays despite a new id in the record, the second stays until a
        // proxy is selected.
        attempt.unpause_verifier_id = QStringLiteral("kept");
        attempt.proxy_zvid = QStringLiteral("old proxy");
        zv_exam_calc engine(nullptr);
        engine.populate_result(
            attempt,
            QStringLiteral("<internal_exam_status>2</internal_exam_status><unpause_verifier_id>new"
                           "</unpause_verifier_id><unpause_verifier_username>un</unpause_verifier_username>"
                           "<start_time>20261216235959</start_time><external_response>é</external_response>"
                           "<content_record><name>N</name></content_record><proxy_selected>2"
                           "</proxy_selected><external_result_send>1</external_result_send>"
                           "<finish_type>3</finish_type><proxy_zvid>p</proxy_zvid>"));
        QCOMPARE(attempt.internal_exam_status, 2);
        QCOMPARE(attempt.unpause_verifier_id, QStringLiteral("kept"));
        QCOMPARE(attempt.unpause_verifier_username, QStringLiteral("un"));
        QCOMPARE(attempt.start_time, qint64(20261216235959));
        // The response is held as UTF-8 bytes, so é has to arrive as two bytes; a Latin-1
        // conversion would give one.
        QCOMPARE(attempt.external_response, QStringLiteral("é").toUtf8());
        QCOMPARE(attempt.content_record.get_string(QStringLiteral("name")), QStringLiteral("N"));
        QCOMPARE(attempt.finish_type, 3);
        // The record says 2, which does not count as set, whereas the 1 in external_result_send
        // does. With no proxy selected, the record's proxy_zvid is ignored too.
        QVERIFY(!attempt.proxy_selected);
        QVERIFY(attempt.external_result_send);
        QCOMPARE(attempt.proxy_zvid, QStringLiteral("old proxy"));

        // Now the proxy flag is 1, so the proxy id is taken over. Most other elements are absent,
        // which sets the status and start time back to 0 and empties the content record, but
        // leaves the unpause user name as it was.
        engine.populate_result(attempt,
                               QStringLiteral("<proxy_selected>1</proxy_selected><proxy_zvid>p</proxy_zvid>"
                                              "<completer>c</completer>"));
        QVERIFY(attempt.proxy_selected);
        QCOMPARE(attempt.proxy_zvid, QStringLiteral("p"));
        QCOMPARE(attempt.completer, QStringLiteral("c"));
        QCOMPARE(attempt.internal_exam_status, 0);
        QCOMPARE(attempt.start_time, qint64(0));
        QCOMPARE(attempt.unpause_verifier_username, QStringLiteral("un"));
        QVERIFY(attempt.content_record.is_empty());

        // Numbers beyond int take the nearest end, never the low bits (4294967297 would read as 1).
        engine.populate_result(attempt,
                               QStringLiteral("<internal_exam_status>4294967297</internal_exam_status>"
                                              "<finish_type>-4294967295</finish_type>"));
        QCOMPARE(attempt.internal_exam_status, std::numeric_limits<int>::max());
        // The low 32 bits of -4294967295 are also 1, so cutting the number down would lose even
        // its sign.
        QCOMPARE(attempt.finish_type, std::numeric_limits<int>::min());
    }

    void writes_stored_result_record()
    {
        s_individual_result attempt = marked_attempt();
        // The headline shows the p from final_result, not this value. The pause_info line is
        // present here, with this field filled, and absent in writes_finish_and_group_lines, where
        // it is empty.
        attempt.pause_info = zv_string(QStringLiteral("<paused>1</paused>"));
        const s_stored record = stored(attempt);
        QVERIFY(record.whole.startsWith(QStringLiteral("<result><headline_data>\n<cid>c-9</cid>\n")));
        QVERIFY(record.whole.endsWith(QStringLiteral("</zv_compressed></result>\n")));
        // Compares the whole block, so the order of the lines and the newlines between them are
        // fixed as well. The trailing blank line is part of the format.
        QCOMPARE(record.headline,
                 QStringLiteral(
                     "\n<cid>c-9</cid>\n<percent_int>7500</percent_int>\n<percent_str>75.00</percent_str>\n"
                     "<pass_level>2</pass_level>\n<custom_result_note>Well</custom_result_note>\n"
                     "<total>7.50</total>\n<max>10.00</max>\n<min>0.00</min>\n<pause_info>p</pause_info>\n"
                     "<screen_confidence>3,-1</screen_confidence>\n<content_version>4</content_version>\n"
                     "<categories><category><cat_name>A</cat_name></category>\n</categories>\n"
                     "<ruid>r-1</ruid>\n<start_time>20261216235959</start_time>\n"
                     "<end_time>20261217001000</end_time>\n<finish_type>1</finish_type>\n"
                     "<ip_address>10.0.0.1</ip_address>\n<duration>0:1:00</duration>\n\n"));
        // Without a verifier the full record opens with the content record; with one, the
        // verifier_id line comes first, as writes_finish_and_group_lines shows.
        QVERIFY(record.full.startsWith(QStringLiteral("<content_record><name>Maths</name>")));
        QVERIFY(record.full.contains(
            QStringLiteral("<results_text_passed>SEL passed</results_text_passed>\n"
                           "<results_text_failed>LIMITED failed</results_text_failed>\n")));
        QVERIFY(record.full.endsWith(QStringLiteral("<agent>3</agent>\n<platform>1</platform>\n"
                                                    "<failed_screen_list>1</failed_screen_list>\n"
                                                    "<start_time>20261216235959</start_time>\n"
                                                    "<end_time>20261217001000</end_time>\n")));
        // The verifier and try-again list elements are dropped when they have no value, while
        // try_again_original_result is written even when empty.
        QVERIFY(!record.full.contains(QStringLiteral("<verifier_id>")));
        QVERIFY(!record.full.contains(QStringLiteral("<try_again_screen_number_list>")));
        QVERIFY(record.full.contains(
            QStringLiteral("<try_again_original_result></try_again_original_result>\n")));
        // Checked on the attempt and not on the record: building the record leaves the translated
        // text behind in the caller's object.
        QCOMPARE(attempt.results_text_preparation, QStringLiteral("NONE ITALIC"));
    }

    // Only finish type 1 goes without the timed_out line. Type 0 gets it like type 2, and type 3
    // gets both the force_finish and the timed_out line.
    void writes_finish_and_group_lines_data()
    {
        QTest::addColumn<int>("finish_type");
        QTest::addColumn<bool>("force_finish");
        QTest::addColumn<bool>("timed_out");
        QTest::newRow("finished") << 1 << false << false;
        QTest::newRow("unset") << 0 << false << true;
        QTest::newRow("timed out") << 2 << false << true;
        QTest::newRow("forced") << 3 << true << true;
    }

    void writes_finish_and_group_lines()
    {
        QFETCH(int, finish_type);
        QFETCH(bool, force_finish);
        QFETCH(bool, timed_out);
        s_individual_result attempt = marked_attempt();
        attempt.finish_type = finish_type;
        attempt.proxy_selected = true;
        attempt.completer = QStringLiteral("<in_first_name>Bo</in_first_name>");
        attempt.verifier_id = QStringLiteral("v-1");
        attempt.verifier_first_name = QStringLiteral("Vera");
        attempt.verifier_last_name = QStringLiteral("Holt");
        // Set so that the check below means something: the headline must not mention the unpause
        // verifier although a name is there.
        attempt.unpause_verifier_first_name = QStringLiteral("Una");
        attempt.try_again_screen_number_list = QStringLiteral("1");
        const s_stored record = stored(attempt);
        // Pins the tail of the headline: duration, then force_finish, then timed_out, then the
        // blank line. The force_finish element wraps the content of force_finish_data under a
        // shorter name.
        QVERIFY(record.headline.endsWith(
            QStringLiteral("<duration>0:1:00</duration>\n") +
            (force_finish
                 ? QStringLiteral("<force_finish><ff_first_name>Fay</ff_first_name></force_finish>\n")
                 : QString()) +
            (timed_out ? QStringLiteral("<timed_out>1</timed_out>\n") : QString()) + QStringLiteral("\n")));
        QVERIFY(record.headline.contains(QStringLiteral("<verifier>Vera Holt</verifier>\n")));
        QVERIFY(!record.headline.contains(QStringLiteral("unpause_verifier")));
        QVERIFY(!record.headline.contains(QStringLiteral("<pause_info>")));
        QVERIFY(record.headline.contains(
            QStringLiteral("<completer><in_first_name>Bo</in_first_name></completer>\n")));
        QVERIFY(record.full.startsWith(QStringLiteral("<verifier_id>v-1</verifier_id>\n")));
        // With a proxy selected, an unset account still gets its empty element, directly before
        // the completer.
        QVERIFY(record.full.contains(QStringLiteral("<proxy_account></proxy_account>\n<completer>")));
        QVERIFY(record.full.contains(
            QStringLiteral("<try_again_screen_number_list>1</try_again_screen_number_list>")));
    }

    // The expected form is hours:minutes:seconds with only the seconds padded to two digits.
    // 3723000 ms is 3600000 + 120000 + 3000, hence 1:2:03, and parts of a second are cut off, so
    // 999 ms gives 0:0:00.
    void writes_duration_data()
    {
        QTest::addColumn<QString>("times");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << ""
                                 << "0:0:00";
        QTest::newRow("under a second") << "999"
                                        << "0:0:00";
        QTest::newRow("hour minute second") << "3723000"
                                            << "1:2:03";
        QTest::newRow("ten hours") << "36000000"
                                   << "10:0:00";
        // Each part is the largest signed 64-bit number, so a plain sum would overflow. The empty
        // expected value tells the test to check the shape only.
        QTest::newRow("huge parts do not overflow") << "9223372036854775807,9223372036854775807"
                                                    << "";
    }

    void writes_duration()
    {
        QFETCH(QString, times);
        QFETCH(QString, expected);
        s_individual_result attempt;
        attempt.final_result.set(QStringLiteral("screen_times"), times);
        const QString duration = zv_string(stored(attempt).headline).get_string(QStringLiteral("duration"));
        // An empty expected value means that no exact duration is laid down, only that one with a
        // colon is written.
        if (expected.isEmpty()) {
            QVERIFY(duration.contains(QLatin1Char(':')));
        } else {
            QCOMPARE(duration, expected);
        }
    }

    void writes_results_log_line()
    {
        s_individual_result attempt = marked_attempt();
        zv_exam_calc engine(nullptr);
        const QString line = engine.prepare_for_logging(attempt, QStringLiteral("Ann"), QStringLiteral("Lee"),
                                                        QStringLiteral("alee"), QStringLiteral("acc"),
                                                        QStringLiteral("hh:mm:ss"));
        // Fields are joined by the literal word zvtab, and zvreturn stands as the last field. The
        // scores come as total, min, max, percent, unlike the headline, which puts max before min.
        // Eight empty fields follow Merit, and __db_name__ is left in the line as it is.
        QCOMPARE(line, QStringLiteral(
                           "MathszvtabAB 3X9zvtabAnnzvtabLeezvtabaleezvtabacczvtab23:59:59zvtab00:10:00zvtab"
                           "7.50zvtab0.00zvtab10.00zvtab75.00zvtabMeritzvtabzvtabzvtabzvtabzvtabzvtab"
                           "zvtabzvtabzvtab__db_name__zvtabr-1zvtabzvreturn"));

        // With a proxy selected, the proxy's details take the places of the user at fields 2 and
        // 5. The names and login passed in move to fields 18 to 20, which were empty before.
        attempt.proxy_selected = true;
        attempt.proxy_first_name = QStringLiteral("Pat");
        attempt.proxy_account = QStringLiteral("proxy account");
        // A start time of 0 gives an empty field rather than a formatted zero date.
        attempt.start_time = 0;
        // Without a pass level no result description is looked up, so field 12 is empty and the
        // later fields keep their positions.
        attempt.final_result.set(QStringLiteral("pass_level"), QString());
        const QStringList fields =
            engine
                .prepare_for_logging(attempt, QStringLiteral("Ann"), QStringLiteral("Lee"),
                                     QStringLiteral("alee"), QStringLiteral("acc"), QStringLiteral("yyyy"))
                .split(QStringLiteral("zvtab"));
        QCOMPARE(fields.size(), 24);
        QCOMPARE(fields.at(2), QStringLiteral("Pat"));
        QCOMPARE(fields.at(5), QStringLiteral("proxy account"));
        QCOMPARE(fields.at(6), QString());
        QCOMPARE(fields.at(7), QStringLiteral("2026"));
        QCOMPARE(fields.at(12), QString());
        QCOMPARE(fields.mid(18, 3),
                 (QStringList{QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("alee")}));
        // The account passed in has no place in a proxy line and is dropped, unlike the names and
        // login.
        QVERIFY(!fields.contains(QStringLiteral("acc")));
        QCOMPARE(fields.last(), QStringLiteral("zvreturn"));
    }
};

QTEST_GUILESS_MAIN(test_marking_records)
#include "test_marking_records.moc"
