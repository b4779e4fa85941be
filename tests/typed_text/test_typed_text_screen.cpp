// What an author types or pastes into a screen is stored whole and read back exactly: for each hostile
// text, the text typed in place and pasted into text and drag objects, a shape's name typed and
// pasted, the video and audio links, and a menu's and a field's answer typed into its answer box and
// pasted are saved (the change as the station stores it), read into a new screen and published with
// the build program. Each field must read back and show as typed, no object or element may be gained
// or lost, and the pages must hold the text escaped. The typed answers must be marked right in the
// preview and by the marking engine when the candidate gives exactly that text.
#include "../build/build_harness.h"
#include "../common/zv_test_home.h"
#include "../screen/zv_screen_recorder.h"
#include "typed_text_cases.h"

#include "zv_answer_items.h"
#include "zv_double_spin.h"
#include "zv_exam_calc.h"
#include "zv_graphics_field_item.h"
#include "zv_graphics_menu_item.h"
#include "zv_graphics_shape_item.h"
#include "zv_graphics_text_item.h"
#include "zv_line_edit.h"
#include "zv_marking_format.h"
#include "zv_marks_array.h"
#include "zv_modal.h"
#include "zv_text_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGraphicsView>
#include <QTextDocument>
#include <QtTest>

namespace {

using typed_text_cases::element_names;

const QString styles = QStringLiteral(
    "<ps0><name>Body</name><start_tag><p></start_tag><end_tag></p></end_tag><list_type>0</list_type></ps0>"
    "<cs0><name>Plain</name><start_tag></start_tag><end_tag></end_tag></cs0>"
    "<cs1><name>Bold</name><start_tag><b></start_tag><end_tag></b></end_tag></cs1>"
    "<shape_styles><ss0><name>Plain</name><line_colour>000000</line_colour><fill_colour>ffffff</fill_colour>"
    "</ss0></shape_styles>");

// Texts longer than this are pasted where the table says typed: ten thousand key presses each
// re-laid out would only make the test slow.
constexpr int longest_typed = 400;

QString place(int top)
{
    return QStringLiteral("<position><left>10</left><top>%1</top><width>300</width><height>40</height>"
                          "</position>")
        .arg(top);
}

QString object(const QString& id, int type, const QString& data, int top)
{
    return QStringLiteral("<") + id + QStringLiteral("><otype>") + QString::number(type) +
           QStringLiteral("</otype>") + data + place(top) + QStringLiteral("</") + id + QLatin1Char('>');
}

// A screen with one object for each way of typing: t1 and d1 typed in place, t2 and d2 pasted through
// the paste box, t3 pasted into the editor, h1 named in its box, h2 named through the paste box, a
// video and an audio object whose links are entered, m1 and f1 whose first answer is typed into its
// box, m2 and f2 whose answers are pasted.
QString screen_data()
{
    const QString old = QStringLiteral("<zvml>0<zvs>0<zvs>old</zvml>");
    const QString answers = QStringLiteral("<marks_array>old<q3m>0</marks_array>");
    return QStringLiteral("<zvid>sc1</zvid><screen_id>Only</screen_id><object_list>") +
           object("zv_object-t1", zvob_text, old, 10) + object("zv_object-t2", zvob_text, old, 60) +
           object("zv_object-t3", zvob_text, old, 110) + object("zv_object-d1", zvob_drag, old, 160) +
           object("zv_object-d2", zvob_drag, old, 210) + object("zv_object-h1", zvob_shape, QString(), 260) +
           object("zv_object-h2", zvob_shape, QString(), 310) +
           object("zv_object-v", zvob_video, QString(), 360) +
           object("zv_object-a", zvob_audio, QString(), 410) +
           object("zv_object-m1", zvob_menu, answers, 460) + object("zv_object-m2", zvob_menu, answers, 510) +
           object("zv_object-f1", zvob_field, answers, 560) +
           object("zv_object-f2", zvob_field, answers, 610) + QStringLiteral("</object_list>");
}

QString screen_texts()
{
    zv_string file;
    file.load_file(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/screen.txt"));
    return file.m_text;
}

// The whole of the in-place editor replaced by the text, key by key or as a paste.
void type_into(QTextEdit* editor, const QString& text, bool paste)
{
    editor->selectAll();
    if (paste || text.size() > longest_typed) {
        QApplication::clipboard()->setText(text);
        editor->paste();
    } else {
        QTest::keyClicks(editor, text);
    }
}

void type_into(QLineEdit* box, const QString& text)
{
    box->selectAll();
    if (text.size() > longest_typed) {
        QApplication::clipboard()->setText(text);
        box->paste();
    } else {
        QTest::keyClicks(box, text);
    }
}

// The text shown in the preview scene, as a reader sees it.
QString shown(zv_object* ob)
{
    zv_graphics_text_item* item = ob->preview_text_item();
    return item ? item->document()->toPlainText() : QStringLiteral("(no preview)");
}

// The first answer box of a menu's or a field's edit view, its marks area open.
QLineEdit* answer_box(zv_object* ob)
{
    if (auto* menu = dynamic_cast<zv_graphics_menu_item*>(ob->edit_item())) {
        menu->set_selected(true, true);
        return menu->m_answer_boxes.value(0);
    }
    auto* field = dynamic_cast<zv_graphics_field_item*>(ob->edit_item());
    if (!field)
        return nullptr;
    field->set_selected(true, true);
    return field->m_answer_boxes.value(0);
}

// The first answer's mark box.
zv_double_spin* mark_box(zv_object* ob)
{
    if (auto* menu = dynamic_cast<zv_graphics_menu_item*>(ob->edit_item()))
        return menu->m_mark_boxes.value(0);
    auto* field = dynamic_cast<zv_graphics_field_item*>(ob->edit_item());
    return field ? field->m_mark_boxes.value(0).data() : nullptr;
}

// An answer as the player posts it: the escapes the marking engine undoes.
QString posted(const QString& typed)
{
    QString text = typed;
    text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    text.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char(','), QLatin1String("__zv_comma__"))
        .replace(QLatin1Char('"'), QLatin1String("__zv_d_quote__"))
        .replace(QLatin1Char('\''), QLatin1String("__zv_s_quote__"))
        .replace(QLatin1Char(' '), QLatin1String("__zv_space__"))
        .replace(QLatin1Char('+'), QLatin1String("__zv_plus__"));
    return text;
}

QString read_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class test_typed_text_screen : public QObject
{
    Q_OBJECT

    zv_test_home m_home;

private slots:
    void initTestCase()
    {
        qRegisterMetaType<e_zvob_type>("e_zvob_type");
        zv_answer_items::register_kinds();
    }
    void cleanup() { zv_modal::set_handler(nullptr); }

    void keeps_what_is_typed_through_save_read_and_publish_data()
    {
        QTest::addColumn<QString>("typed");
        for (const auto& row : typed_text_cases::hostile_texts())
            QTest::newRow(qPrintable(row.first)) << row.second;
    }

    void keeps_what_is_typed_through_save_read_and_publish()
    {
        QFETCH(QString, typed);
        const QString settings = screen_texts();
        zv_screen_recorder author(screen_data(), settings);
        author.screen->update_style(QString(), styles);
        QGraphicsView view(&author.edit_scene);
        view.resize(900, 700);
        view.show();
        author.screen->select(true);
        zv_screen& screen = *author.screen;
        const QStringList ids = author.ids();
        QCOMPARE(ids.size(), 13);

        // Typing and pasting, as the author does.
        for (const char* id : {"zv_object-t1", "zv_object-t3", "zv_object-d1"}) {
            zv_object* ob = screen.find_object(QString::fromLatin1(id));
            ob->edit_text_item()->set_selected(true, true);
            ob->edit_button_pressed();
            QTextEdit* editor = ob->edit_text_item()->m_editor;
            QVERIFY2(editor, id);
            type_into(editor, typed, qstrcmp(id, "zv_object-t3") == 0);
            ob->end_editing(true);
        }
        screen.paste_text(QStringLiteral("zv_object-t2"), typed);
        screen.paste_text(QStringLiteral("zv_object-d2"), typed);
        zv_object* named = screen.find_object(QStringLiteral("zv_object-h1"));
        named->edit_shape_item()->set_selected(true, true);
        QVERIFY(named->edit_shape_item()->m_name_box);
        type_into(named->edit_shape_item()->m_name_box, typed);
        screen.paste_text(QStringLiteral("zv_object-h2"), typed);
        zv_modal::set_handler([&typed](const s_modal_request&) {
            s_modal_answer answer;
            answer.button = QMessageBox::Ok;
            answer.text = typed;
            return answer;
        });
        screen.find_object(QStringLiteral("zv_object-v"))->edit_shape_item()->select_remote_video();
        screen.find_object(QStringLiteral("zv_object-a"))->edit_shape_item()->select_remote_audio();
        zv_modal::set_handler(nullptr);
        // The first answer of m1 and f1 typed into its box and worth 1; m2's and f2's pasted.
        for (const char* id : {"zv_object-m1", "zv_object-f1"}) {
            zv_object* ob = screen.find_object(QString::fromLatin1(id));
            QLineEdit* box = answer_box(ob);
            QVERIFY2(box && mark_box(ob), id);
            type_into(box, typed);
            mark_box(ob)->setValue(1.0);
        }
        screen.paste_text(QStringLiteral("zv_object-m2"), typed);
        screen.paste_text(QStringLiteral("zv_object-f2"), typed);

        // The save: each change stored in the screen record as the station stores it.
        zv_string saved(screen_data());
        for (const QString& line : qAsConst(author.changes)) {
            const QStringList parts = line.split(QLatin1Char('|'));
            QVERIFY(parts.size() >= 2);
            const QString tag = parts.at(0);
            saved.set(tag == QLatin1String("object_list") || tag == QLatin1String("results_text_list")
                          ? tag
                          : QStringLiteral("object_list.") + tag,
                      parts.at(1));
        }
        QCOMPARE(zv_string(saved.get_string("object_list")).m_text.size() > 0, true);

        // Read into a new screen: every object and every element is there, each field as typed.
        zv_screen_recorder reader(saved.m_text, settings);
        reader.screen->update_style(QString(), styles);
        reader.screen->select(true);
        QCOMPARE(reader.ids(), ids);
        for (const QString& id : ids) {
            // The order of the elements may differ: what the display writes comes after what was read.
            QStringList read = element_names(reader.screen->find_object(id)->m_working_data.m_text);
            QStringList written = element_names(screen.find_object(id)->m_working_data.m_text);
            read.sort();
            written.sort();
            QCOMPARE(read, written);
        }

        const QString typed_run = typed.simplified();
        const QString pasted_line = typed;
        const QString name = typed.trimmed();
        const QList<QPair<QString, QString>> texts{{"zv_object-t1", typed_run},
                                                   {"zv_object-t2", pasted_line},
                                                   {"zv_object-t3", typed_run},
                                                   {"zv_object-d1", typed_run},
                                                   {"zv_object-d2", pasted_line}};
        for (const auto& text : texts) {
            zv_object* ob = reader.screen->find_object(text.first);
            QCOMPARE(shown(ob).simplified(), text.second.simplified());
            ob->edit_text_item()->set_selected(true, true);
            ob->edit_button_pressed();
            QVERIFY(ob->edit_text_item()->m_editor);
            QCOMPARE(ob->edit_text_item()->m_editor->toPlainText(), text.second);
            ob->end_editing(true);
        }
        // The name box takes 400 characters; the paste box takes a name whole.
        const QList<QPair<QString, QString>> names{{"zv_object-h1", typed.left(400).trimmed()},
                                                   {"zv_object-h2", name}};
        for (const auto& named_as : names) {
            zv_graphics_shape_item* shape = reader.screen->find_object(named_as.first)->edit_shape_item();
            QCOMPARE(shape->m_name, named_as.second);
            QCOMPARE(shape->m_title->text(), named_as.second);
        }
        for (const char* id : {"zv_object-v", "zv_object-a"}) {
            QString offered;
            zv_modal::set_handler([&offered](const s_modal_request& request) {
                offered = request.initial;
                return s_modal_answer();
            });
            reader.screen->find_object(QString::fromLatin1(id))->edit_shape_item()->select_remote_link();
            QCOMPARE(offered, typed);
        }
        zv_modal::set_handler(nullptr);

        // The answers read back as typed (a typed answer trimmed and its blanks folded, a field's answer
        // box takes 400 characters, a pasted line trimmed), in the boxes and in the preview.
        const QString menu_answer = zv_marks_array::normalised_answer(typed);
        const QString field_answer = zv_marks_array::normalised_answer(typed.left(400));
        const QList<QPair<QString, QString>> answers{{"zv_object-m1", menu_answer},
                                                     {"zv_object-f1", field_answer},
                                                     {"zv_object-m2", typed.trimmed()},
                                                     {"zv_object-f2", typed.trimmed()}};
        for (const auto& answer : answers) {
            zv_object* ob = reader.screen->find_object(answer.first);
            QLineEdit* box = answer_box(ob);
            QVERIFY(box);
            // A longer pasted answer is kept whole and its box shows it whole.
            QCOMPARE(box->text(), answer.second);
            const QList<zv_marks_array::s_answer_entry> entries =
                zv_marks_array::read_entries(ob->m_working_data.get_string("marks_array"), false);
            QCOMPARE(entries.value(0).answer, answer.second);
            QCOMPARE(entries.value(0).mark, answer.first.endsWith(QLatin1Char('1')) ? 100 : 0);
        }
        // The preview marks the typed answers right when the candidate gives exactly that text.
        zv_object* menu = reader.screen->find_object(QStringLiteral("zv_object-m1"));
        auto* menu_view = dynamic_cast<zv_graphics_menu_item*>(menu->preview_item());
        QVERIFY(menu_view && menu_view->m_drop_down);
        QCOMPARE(menu_view->m_drop_down->itemText(0), menu_answer);
        menu_view->m_drop_down->setCurrentIndex(0);
        QCOMPARE(menu->answer, 0);
        zv_object* field = reader.screen->find_object(QStringLiteral("zv_object-f1"));
        auto* field_view = dynamic_cast<zv_graphics_field_item*>(field->preview_item());
        QVERIFY(field_view && field_view->m_entry_box);
        QCOMPARE(field_view->m_answers.value(0), field_answer);
        // The candidate's box takes 100 characters.
        if (field_answer.size() <= field_view->m_entry_box->maxLength()) {
            type_into(field_view->m_entry_box, field_answer);
            QCOMPARE(field->answer, 0);
        }
        const QString results = reader.screen->mark_call(false, ps_none, false, false, false);
        QVERIFY2(results.contains(QStringLiteral("<b>") + menu_answer.toHtmlEscaped() + QStringLiteral(" (")),
                 qPrintable(results.left(3000)));

        publish(saved.get_string("object_list"), typed, typed_run, menu_answer, field_answer);
    }

private:
    // Publishes the saved objects as the one screen of a content whose name is the typed text too, and
    // checks the pages: the texts and links escaped and shown as typed, the screen information whole.
    void publish(const QString& object_list, const QString& typed, const QString& typed_run,
                 const QString& menu_answer, const QString& field_answer)
    {
        QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
        const QString folder = QStringLiteral(ZV_SOURCE_DIR "/tests/build/cases/publish_version");
        QString start = read_file(folder + QStringLiteral("/start.txt")).trimmed();
        start.replace(QLatin1String("__case__"), folder);
        zv_string files(start);
        zv_string screen(files.get_string(QStringLiteral("zv_all_files")));
        screen.set(QStringLiteral("object_list"), object_list);
        files.set(QStringLiteral("zv_all_files"), screen.m_text);
        files.set(QStringLiteral("zv_content_record.name"), zv_string::stored_text(typed));
        // The case's first results template, which the marking engine reads the fields' answers from.
        files.set(QStringLiteral("zv_content_record.options_and_buttons.results_template"),
                  QStringLiteral("1"));

        build_harness editor(QStringLiteral(ZV_SOURCE_DIR "/tests/build/templates"));
        editor.start(QStringList(), {QStringLiteral("ZV_BUILD_RANDOM_SEED=7")});
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 60000));
        editor.send(QStringLiteral("<cmd>start</cmd>") + files.m_text);
        QVERIFY(editor.wait_for(QStringLiteral("build_finished"), 60000));
        QHash<QString, QString> built;
        for (const auto& file : build_harness::files_of(*editor.last(QStringLiteral("build_finished"))))
            built.insert(file.first, QString::fromUtf8(file.second));
        editor.send(QStringLiteral("<cmd>close_down</cmd>"));
        QCOMPARE(editor.wait_exit(20000), 0);

        const QString page = built.value(QStringLiteral("q0.html"));
        QVERIFY(!page.isEmpty());
        // Every text and drag object's text stands in the page in the stored form, which HTML shows as
        // typed; nothing typed opens an element of the page.
        QVERIFY2(page.count(zv_string::stored_text(typed_run)) >= 3, qPrintable(page.left(2000)));
        QTextDocument document;
        document.setHtml(page);
        QVERIFY(document.toPlainText().simplified().contains(typed_run.simplified()));
        // The video link stands in the page as the escaped source of an element of ours, with its controls
        // and the size of its shape within the line, the audio link in an attribute, escaped; nothing typed
        // opens an element.
        if (typed.contains(QLatin1Char('<')) && typed.size() > 1)
            QVERIFY(!page.contains(typed_run) && !page.contains(typed));
        if (typed.contains(QLatin1Char('<')))
            QVERIFY(!page.contains(QStringLiteral("<video")));
        else
            QVERIFY(page.contains("<video src=\"" + typed.trimmed().toHtmlEscaped() +
                                  "\" width=\"298\" height=\"38\" controls></video>"));
        QVERIFY(page.contains(typed.toHtmlEscaped()));
        // The built screen information keeps its elements whatever the texts hold.
        const QStringList info = element_names(built.value(QStringLiteral("screens_info")));
        QVERIFY(info.contains(QStringLiteral("c_record")));
        for (const QString& name : info)
            QVERIFY2(!name.startsWith(QLatin1Char('?')), qPrintable(name));

        // The menus' answers stand in the page's options in the stored form.
        QVERIFY(page.contains(QStringLiteral("<option>") + zv_string::stored_text(menu_answer) +
                              QStringLiteral("</option>")));
        QVERIFY(page.contains(QStringLiteral("<option>") + zv_string::stored_text(typed.trimmed()) +
                              QStringLiteral("</option>")));
        mark_published(zv_string(built.value(QStringLiteral("screens_info"))), menu_answer, field_answer);
    }

    // The marking engine, given the candidate's answers as the player posts them, marks the typed
    // answers right: the menu's first choice and the field's text.
    void mark_published(const zv_string& info, const QString& menu_answer, const QString& field_answer)
    {
        // The candidate types the accepted answer as it stands: a double quote at either end is
        // dropped from both sides alike.
        const QString& given_text = field_answer;
        QStringList given;
        const QStringList names =
            info.get_gap_list(QStringLiteral("object_names_list"), zv_marking::screen_separator)
                .value(0)
                .split(QLatin1Char(','));
        // The two drags, two menus and two fields; the drags are not placed.
        QCOMPARE(names.size(), 6);
        for (const QString& name : names)
            given << (name == QLatin1String("zvm1")           ? QStringLiteral("1")
                      : name == QLatin1String("zvf1")         ? posted(given_text)
                      : name == QLatin1String("zvm2")         ? QStringLiteral("0")
                      : name.startsWith(QLatin1String("zvd")) ? QStringLiteral("-1")
                                                              : QString());
        zv_exam_calc engine(nullptr);
        s_individual_result attempt;
        engine.populate_result(
            attempt,
            QStringLiteral("<internal_exam_status>1</internal_exam_status><ruid>r-t</ruid>"
                           "<screen_number_list>0</screen_number_list><start_time>20261216100000"
                           "</start_time><end_time>20261216101000</end_time><user_display_name>Ann"
                           "</user_display_name><finish_type>1</finish_type><content_record><name>Typed"
                           "</name><zvid>c-t</zvid></content_record>"));
        attempt.screens_info = info;
        attempt.result =
            zv_string(QStringLiteral("<screen_scores>[200,0,200]</screen_scores><screen_times>1000"
                                     "</screen_times><screen_confidence></screen_confidence><qalist>[") +
                      given.join(QLatin1Char(',')) +
                      QStringLiteral("]</qalist><palist></palist><t_record>t</t_record>"));
        engine.calc_result(false, attempt, s_user_details());
        QVERIFY2(!attempt.final_result.is_empty(), qPrintable(given.join(QLatin1Char(','))));
        // The page reported both marks; the engine's own marking agrees with it (no mismatch warning).
        QCOMPARE(attempt.final_result.get_string(QStringLiteral("max")), QStringLiteral("2.00"));
        QCOMPARE(attempt.final_result.get_string(QStringLiteral("total")), QStringLiteral("2.00"));
        QCOMPARE(attempt.final_result.get_string(QStringLiteral("warning")), QString());
        const QString shown = attempt.results_text_passed + attempt.results_text_failed;
        QVERIFY2(shown.contains(QStringLiteral("<b>") + zv_string::stored_text(menu_answer) +
                                QStringLiteral("</b>")),
                 qPrintable(shown.left(3000)));
    }
};

QTEST_MAIN(test_typed_text_screen)
#include "test_typed_text_screen.moc"
