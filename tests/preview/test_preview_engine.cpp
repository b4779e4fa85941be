// The same answers marked twice must give the same marks: once by the preview of the screen, once by
// the marking engine from the published data that the build program writes from that screen after the
// pre-publish check. Walks every case folder under cases/ (the answer scripts of test_preview_cases).
#include "../marking/marking_log.h"
#include "../screen/zv_screen_recorder.h"
#include "build_harness.h"
#include "zv_exam_calc.h"
#include "zv_preview_case.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString cases_folder = QStringLiteral(ZV_SOURCE_DIR "/tests/preview/cases/");

// Drops one closing newline, so that the newline that ends the file does not become part of the
// screen data or of the last answer. A file that can't be opened gives an empty text.
QString input_text(const QString& path)
{
    QFile file(path);
    QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// The player's form of a typed answer in its answer list.
QString player_text(QString text)
{
    // The ampersand has to go first: done later, it would escape the one in "&lt;" again. Commas
    // must be coded because player_answers joins the answers with commas. For example, "a<b, c"
    // becomes "a&lt;b__zv_comma____zv_space__c".
    text.replace(QLatin1String("&"), QLatin1String("&amp;"));
    text.replace(QLatin1String("<"), QLatin1String("&lt;"));
    text.replace(QLatin1String("\""), QLatin1String("__zv_d_quote__"));
    text.replace(QLatin1String("'"), QLatin1String("__zv_s_quote__"));
    text.replace(QLatin1String(","), QLatin1String("__zv_comma__"));
    text.replace(QLatin1String(" "), QLatin1String("__zv_space__"));
    text.replace(QLatin1String("+"), QLatin1String("__zv_plus__"));
    text.replace(QLatin1String("\n"), QLatin1String("__zv_return__"));
    return text;
}

// The answers of the screen's answer objects as the published player posts them, in object order.
QString player_answers(const zv_screen& screen)
{
    // The list carries no object ids, so an answer is known only by its place: the object order
    // and the choice of which kinds add an entry must stay as the marking side expects them.
    QStringList answers;
    // On a pre-test screen the true/false and drag objects add no entry at all, while buttons,
    // hotspots, menus and fields still do.
    const bool pretest = screen.m_screen_type == screen_preparation;
    // A QPointer turns null when its object is deleted, and such an entry is passed over.
    for (const QPointer<zv_object>& ob : screen.objects()) {
        if (!ob)
            continue;
        switch (ob->m_type) {
        case zvob_button:
        case zvob_hotspot:
            // Any answer value other than 1 is sent as 0.
            answers.append(ob->answer == 1 ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        case zvob_true_false:
            if (!pretest)
                answers.append(QString::number(ob->answer));
            break;
        case zvob_menu:
            // Menu answers are sent one higher than the preview holds them: index 0 goes out as 1,
            // and -1 would go out as 0.
            answers.append(QString::number(ob->answer + 1));
            break;
        case zvob_field:
            answers.append(player_text(ob->answer_text));
            break;
        // A drag is sent as the place in marks_array of the entry whose sid is the answer text.
        // With entries for sids a and b, the answer b gives 1; an empty answer, or a sid not in
        // the list, gives -1. The pattern has to cover the whole entry, since indexOf matches list
        // items exactly, and the dot must match newlines for entries that span lines.
        case zvob_drag:
            if (!pretest)
                answers.append(QString::number(
                    ob->answer_text.isEmpty()
                        ? -1
                        : ob->m_working_data
                              .get_gap_list(QStringLiteral("marks_array"), QStringLiteral("<z6v>"))
                              .indexOf(QRegularExpression(QStringLiteral("(.*<sid>)") +
                                                              QRegularExpression::escape(ob->answer_text) +
                                                              QStringLiteral("</sid>.*"),
                                                          QRegularExpression::DotMatchesEverythingOption))));
            break;
        default:
            break;
        }
    }
    return QLatin1Char('[') + answers.join(QLatin1Char(',')) + QLatin1Char(']');
}

// A figure of the results text: the text after the label, in hundredths.
long long figure(const QString& results, const QString& pattern)
{
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(results);
    // LLONG_MIN stands for "no such figure", so that it can't be confused with a real score, which
    // may be zero or negative.
    if (!match.hasMatch())
        return LLONG_MIN;
    // Rounding is needed because the product can fall just under the whole number: 0.29 times 100
    // is 28.999... in a double, which would be cut to 28.
    return qRound64(match.captured(1).toDouble() * 100.0);
}

// Call this after the pre-publish check: the message carries the working data text, and that check
// is what puts the score keys into it.
QString start_message(const zv_screen& screen)
{
    // The settings, templates and texts of a plain build, from the build program's own case.
    const QString plain =
        input_text(QStringLiteral(ZV_SOURCE_DIR "/tests/build/cases/empty_content/start.txt"));
    const QString tail = plain.mid(plain.indexOf(QLatin1String("<database_settings>")));
    return QStringLiteral("<zv_all_files>") + screen.m_working_data.m_text +
           QStringLiteral("</zv_all_files><zv_content_record><name>Preview case</name><zvid>c-p</zvid>"
                          "<status>0</status><screen_list>") +
           screen.m_zvid +
           QStringLiteral(
               "</screen_list><screen_size>0</screen_size><options_and_buttons><results_template>1</"
               "results_template><show_ticks>0"
               "</show_ticks><show_percent_or_score>0</show_percent_or_score></options_and_buttons>"
               "</zv_content_record>") +
           tail;
}

} // namespace

// Each row drives one case through both markings: the preview marks the scripted answers, the
// build program publishes the screen, and the engine then marks the same answers from the
// published data, with the preview's score handed to it as the page's own.
class test_preview_engine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        register_fake_kinds();
        use_temporary_home();
        // Relative paths used from here on resolve against the built bin folder.
        QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    }

    void preview_and_engine_agree_data()
    {
        QTest::addColumn<QString>("folder");
        const QStringList names = QDir(cases_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        // Without this check a wrong folder path would leave the test with no cases to compare.
        QVERIFY(!names.isEmpty());
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << cases_folder + name + QLatin1Char('/');
    }

    void preview_and_engine_agree()
    {
        QFETCH(QString, folder);
        const QString texts = input_text(QStringLiteral(ZV_SOURCE_DIR "/tests/preview/texts.txt"));
        zv_screen_recorder r(input_text(folder + QStringLiteral("screen.txt")), texts);
        r.preview_scene.setSceneRect(0, 0, 800, 600);
        r.edit_scene.setSceneRect(0, 0, 800, 600);
        r.screen->select(true);
        r.screen->reset_call(tab_preview);
        s_options options;
        answer(*r.screen, input_text(folder + QStringLiteral("answers.txt")), options);
        // The first call is the pre-publish check, run for the keys it leaves in the working data;
        // its warnings are not needed here. The second gives the results text. Both use fixed
        // arguments, whatever an options line in the answer script sets.
        r.screen->mark_call(false, ps_none, false, false, true);
        const QString results = r.screen->mark_call(false, ps_none, false, true, false);
        const long long total = figure(results, QStringLiteral("Score: <b>(-?[0-9.]+)</b>"));
        // Tied to the end of the text, so that only a closing adjustment counts and not the same
        // words earlier on.
        const long long adjusted =
            figure(results, QStringLiteral("adjusted to <b>(-?[0-9.]+)</b>\\)</p>\\n$"));
        // The adjusted score wins when there is one: "Score: 1.80" with a closing "adjusted to
        // 1.50" gives 150, and without the adjustment 180.
        const long long final_score = adjusted == LLONG_MIN ? total : adjusted;

        build_harness editor(QStringLiteral(ZV_SOURCE_DIR "/tests/build/templates"));
        editor.start();
        // The start command is sent only once the build program has reported that it is ready.
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 60000));
        editor.send(QStringLiteral("<cmd>start</cmd>") + start_message(*r.screen));
        QVERIFY(editor.wait_for(QStringLiteral("build_finished"), 60000));
        QString screens_info;
        for (const auto& file : build_harness::files_of(*editor.last(QStringLiteral("build_finished")))) {
            if (file.first == QLatin1String("screens_info"))
                screens_info = QString::fromUtf8(file.second);
        }
        // Sent before the check below, because a failing QVERIFY returns at once and the build
        // program would not get the command.
        editor.send(QStringLiteral("<cmd>close_down</cmd>"));
        QVERIFY(!screens_info.isEmpty());

        zv_exam_calc engine(nullptr);
        s_individual_result attempt;
        // The attempt covers one screen, number 0, and its content record has the same zvid, c-p,
        // as the one in start_message.
        engine.populate_result(
            attempt, QStringLiteral("<internal_exam_status>1</internal_exam_status><ruid>r-p</ruid>"
                                    "<screen_number_list>0</screen_number_list><start_time>20261216100000"
                                    "</start_time><end_time>20261216101000</end_time><user_display_name>Ann"
                                    "</user_display_name><finish_type>1</finish_type><content_record><name>"
                                    "Preview case</name><zvid>c-p</zvid></content_record>"));
        attempt.screens_info = zv_string(screens_info);
        const zv_string& data = r.screen->m_working_data;
        const bool pretest = r.screen->m_screen_type == screen_preparation;
        const QString answers = player_answers(*r.screen);
        // The scores are the maximum, the minimum and the preview's final score in hundredths. A
        // pre-test screen's answers go into palist with an empty list in qalist; other screens
        // fill qalist and leave palist empty. The answers go in last and in a single arg call, so
        // that a typed "%5" is not taken for a place marker.
        attempt.result = zv_string(
            QStringLiteral("<screen_scores>[%1,%2,%3]</screen_scores><screen_times>1000</screen_times>"
                           "<screen_confidence></screen_confidence><qalist>%4</qalist><palist>%5</palist>"
                           "<t_record>t</t_record>")
                .arg(data.get_string(QStringLiteral("maximum_score")),
                     data.get_string(QStringLiteral("minimum_score")))
                .arg(final_score)
                .arg(pretest ? QStringLiteral("[]") : answers, pretest ? answers : QString()));
        // Made before calc_result, so that the entries logged during the marking can be shown in a
        // failure message.
        const marking_log log;
        engine.calc_result(false, attempt, s_user_details());
        const zv_string result = attempt.final_result;
        const QString where = folder + QStringLiteral(" answers ") + answers + QStringLiteral(" log ") +
                              log.entries().join(QStringLiteral("; "));
        if (pretest) {
            // A pre-test screen gives no marks in either.
            QCOMPARE(total, 0LL);
            return;
        }
        // The engine marks the published answers itself and compares its screen score, after the
        // screen's limits, with the one the page reports (here the preview's): any difference is a
        // mismatch warning naming the screen.
        const QString warning = result.get_string(QStringLiteral("warning"));
        QVERIFY2(!warning.contains(QLatin1String("__screen_score_mismatch__")),
                 qPrintable(where + QStringLiteral(": the engine's own marking differs from the preview's ") +
                            QString::number(final_score) + QStringLiteral(": ") + warning +
                            QStringLiteral(" ") + attempt.results_text_passed + attempt.results_text_failed));
        // The engine's total is checked apart from its screen score. The comparison is between
        // texts, so the preview's hundredths go through insert_decimal_place first.
        QVERIFY2(result.get_string(QStringLiteral("total")) == zv_string().insert_decimal_place(final_score),
                 qPrintable(where + QStringLiteral(": engine total ") +
                            result.get_string(QStringLiteral("total")) + QStringLiteral(", preview ") +
                            QString::number(final_score)));
    }
};

// Supplies main(). The moc include after it is needed because the Q_OBJECT class is declared in a
// .cpp and not in a header.
QTEST_MAIN(test_preview_engine)
#include "test_preview_engine.moc"
