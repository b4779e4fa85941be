// The real content editor as the browser test's preview server: a fixture content (start.txt of a
// browser fixture folder) loaded into the editor's screens table, published as a whole-content preview
// by the editor itself (real bin/zv4build, a recording script as the chosen browser), then served and
// marked by the editor's own loopback server. Speaks the browser test's lines: "URL <address>" once
// the browser was started, "POSTED <answers>" and "FINAL <final result>" for each marked attempt, and
// "MISSING <log line>" for every built file a page asked for that the build did not make.
//
// With --author in place of the folder, the content is made instead through a real content page on
// the personal database of the temporary home, by the editor's own commands (a new exam, a screen from
// the blank template, a true/false button, a menu, a field and a text drag onto a shape, with their
// marks; a category and two pass rules through the settings tab's tables; the Mark button option),
// saved, and published from a second view opened after the first was closed: the saved content and its
// screens must come back. Says "DRAG <published key> <target x> <target y>", then "AUTHORED <screens>
// <objects of the new screen> <the drag's mark> <categories> <first category's name> <its screens> <the
// rules' levels>", then exports the content and says "EXPORTED <folder>" before the preview run starts.
//
// With --try-again after the folder, the fixture's content has no categories, offers a try again below
// 50 % and lets the candidate keep the first result instead.
//
// With --sample in place of the folder, the sample content of a fresh personal database is opened through
// its content page and published as it ships; once its preview is open it is exported too ("EXPORTED
// <folder>"), as an author does, and the preview is sat after that.
//
// With --port <number> the preview listens on that port (a test restarts the editor on the port of the
// one it stopped); without, on a free one.
//
// Usage: zv_editor_preview (<fixture folder> [--try-again] | --author | --sample) [--port <number>]
#include "../common/zv_child_process.h"
#include "../common/zv_stand_in.h"
#include "../common/zv_station_view.h"
#include "../common/zv_test_home.h"
#include "../common/zv_test_port.h"
#include "zv_check_box.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_edit.h"
#include "zv_modal.h"
#include "zv_object.h"
#include "zv_page_content.h"
#include "zv_password_store.h"
#include "zv_screen.h"
#include "zv_screen_tree.h"
#include "zv_string.h"
#include "zv_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdio>
#include <memory>

namespace {

QString read_text(const QString& path)
{
    QFile file(path);
    QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QString item(const QString& tag, const QString& value)
{
    return "<" + tag + ">" + value + "</" + tag + ">";
}

// A view of the personal database in the home's data folder, with its content page.
struct local_view : zv_page_client<zv_page_content>
{
    local_view(const QString& folder, const zv_string& specification)
        : zv_page_client(zv_view_on_personal_database(folder, specification), QStringLiteral("page_content"))
    {}
};

// The newest object of the shown screen, made by one of the editor's creation commands.
zv_object* create(zv_edit* editor, const char* command)
{
    zv_screen* screen = editor->shown_screen();
    if (!screen || !QMetaObject::invokeMethod(editor, command) || screen->objects().isEmpty())
        return nullptr;
    return screen->objects().last();
}

// A click on a table cell as the table reports it: a tick is turned over before the click arrives.
void click(QTableWidget* table, int row, int column, bool tick = false)
{
    if (tick)
        table->item(row, column)->setCheckState(Qt::Checked);
    emit table->cellClicked(row, column);
}

// Through the settings tab's tables, as the author does it: a category "Authored" holding the made
// screen, and two pass rules: a percentage of at least 50 in it gives level 1 ("Pass"), below 50 in
// all categories level 4 ("Fail").
bool author_category_and_rules(zv_page_content* page, QTreeWidgetItem* screen_row)
{
    zv_edit* editor = page->m_edit;
    QTableWidget* categories = editor->m_categories_table;
    QTableWidget* rules = editor->m_rules_table;
    if (!categories || !rules)
        return false;
    click(categories, 0, 1, true);
    categories->item(0, 1)->setText(QStringLiteral("Authored"));
    // A new category gets its tick box beside the tree once the database has it.
    page->save_button_slot();
    QTest::qWaitFor([editor] { return !editor->m_category_tick_boxes.isEmpty(); }, 20000);
    editor->m_tree->setCurrentItem(screen_row);
    if (editor->m_category_tick_boxes.isEmpty() || !editor->m_category_tick_boxes.first())
        return false;
    editor->m_category_tick_boxes.first()->setChecked(true);

    const auto choose = [rules](int row, int column, zv_table_edit_combo& combo, int index) {
        click(rules, row, column);
        if (!combo.combo)
            return false;
        combo.combo->setCurrentIndex(index);
        return true;
    };
    enum
    {
        comparison = 5,
        number = 6,
        level = 7,
        category = 4,
        below = 0,
        at_least = 3
    };
    for (int row : {0, 1}) {
        click(rules, row, 1, true);
        const bool first = row == 0;
        if (!choose(row, comparison, editor->m_rule_comparison_combo, first ? at_least : below) ||
            !choose(row, level, editor->m_rule_level_combo, first ? 1 : 4) ||
            (first && !choose(row, category, editor->m_rule_category_combo, 1)))
            return false;
        click(rules, row, number);
        if (!editor->m_rule_number_combo.spin)
            return false;
        editor->m_rule_number_combo.spin->setValue(50);
    }
    editor->remove_all_cell_widgets();
    return true;
}

// Makes the exam through the first view's page and editor and saves it; an empty id when a step failed.
QString author_content(local_view& opened)
{
    const auto failed = [](const char* step) {
        say(QStringLiteral("ERROR authoring: ") + QLatin1String(step));
        return QString();
    };
    zv_page_content* page = opened.page;
    if (!page)
        return failed("no content page");
    const QStringList before = opened.connection->m_content_records->zvids();
    page->create_content(QStringLiteral("exam"), 0);
    QString made;
    for (const QString& zvid : opened.connection->m_content_records->zvids())
        if (!before.contains(zvid))
            made = zvid;
    if (made.isEmpty())
        return failed("no new content record");
    page->view_button_slot(made);
    zv_edit* editor = page->m_edit;
    QTreeWidgetItem* next = editor->m_tree->topLevelItem(0);
    if (!next || next->childCount() != 1)
        return failed("not one screen in the new content");
    editor->m_tree->setCurrentItem(next->child(0));
    editor->create_screen(QString(), 0);
    if (next->childCount() != 2)
        return failed("no screen from the blank template");
    editor->m_tree->setCurrentItem(next->child(1));
    editor->m_tabs->setCurrentIndex(0);
    zv_object* true_false = create(editor, "create_true_false_button");
    zv_object* menu = create(editor, "create_menu");
    zv_object* field = create(editor, "create_field");
    zv_object* drag = create(editor, "create_drag");
    zv_object* shape = create(editor, "create_shape");
    if (!true_false || !menu || !field || !drag || !shape)
        return failed("an object was not made");
    // Each is made at the same place: moved apart as the arrow keys do.
    zv_screen* screen = editor->shown_screen();
    int down = 0;
    for (zv_object* made : {true_false, menu, field, drag, shape}) {
        screen->select_items({made->m_id});
        screen->key_move(common_top_change, down);
        screen->key_move_complete();
        down += 80;
    }
    true_false->mark_if_true_selected_change(1.0);
    menu->paste_text(QStringLiteral("Red\nBlue"));
    menu->entry_changed(1, 1.0);
    field->paste_text(QStringLiteral("Paris"));
    field->entry_changed(0, 1.0);
    drag->entry_changed(shape->m_id, 1.0);
    if (!author_category_and_rules(page, next->child(1)))
        return failed("the category or the pass rules were not set through their tables");
    // The candidate may mark a screen: ticked as the author ticks it on the options tab.
    auto* mark_option = qobject_cast<QCheckBox*>(editor->m_control_mark_button.control());
    if (!mark_option)
        return failed("no Mark button option");
    mark_option->setChecked(true);
    const zv_string placed(shape->m_working_data.get_string(QStringLiteral("position")));
    say(QStringLiteral("DRAG %1 %2 %3")
            .arg(zv_object::published_key(drag->m_id))
            .arg(placed.get_int(QStringLiteral("left")) + placed.get_int(QStringLiteral("width")) / 2)
            .arg(placed.get_int(QStringLiteral("top")) + placed.get_int(QStringLiteral("height")) / 2));
    page->save_button_slot();
    QTest::qWaitFor([editor] { return editor->in_flight().isEmpty(); }, 20000);
    if (!editor->m_changes.isEmpty() || !editor->in_flight().isEmpty())
        return failed("changes left unsaved");
    return made;
}

} // namespace

int main(int argc, char** argv)
{
    // Started by node: it ends with the test however the test ends.
    zv_end_with_parent();
    QApplication app(argc, argv);
    // The progress dialog is the only window; its closing must not end the server.
    app.setQuitOnLastWindowClosed(false);
    if (argc < 2) {
        say(QStringLiteral("ERROR usage: zv_editor_preview <fixture folder>"));
        return 2;
    }
    const bool authoring = QString::fromLocal8Bit(argv[1]) == QLatin1String("--author");
    const bool sample = QString::fromLocal8Bit(argv[1]) == QLatin1String("--sample");
    const bool try_again = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("--try-again");
    const QString fixture = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    quint16 port = 0;
    for (int i = 2; i + 1 < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == QLatin1String("--port"))
            port = quint16(QString::fromLocal8Bit(argv[i + 1]).toUInt());
    QTemporaryDir home;
    QTemporaryDir database;
    QTemporaryDir work;
    zv_test_point_home(home.path());
    QDir().mkpath(home.path() + "/data/Zovira/logs");
    const QString log_path = home.path() + "/data/Zovira/logs/editor.log";
    QFile(log_path).open(QIODevice::WriteOnly);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    // Every question of the checks is answered Yes; no dialog and no desktop link is ever opened.
    // The export's folder question is answered with the work folder's "exported".
    const QString exported = work.path() + "/exported";
    zv_modal::set_handler([exported](const s_modal_request&) {
        s_modal_answer answer;
        answer.button = QMessageBox::Yes;
        answer.paths = QStringList{exported};
        return answer;
    });

    // The installation's default style, copied: measuring its images writes its settings file.
    const QString style = work.path() + "/style/";
    QDir().mkpath(style);
    const QString installed = QStringLiteral(ZV_SOURCE_DIR "/resources/pdb/styles/zovira_default/");
    for (const QString& name : QDir(installed).entryList(QDir::Files))
        QFile::copy(installed + name, style + name);
    zv_string specification;
    specification.load_file(QStringLiteral(ZV_BINARY_DIR "/Resources/specification.txt"));

    std::unique_ptr<zv_table> table;
    std::unique_ptr<zv_edit> own_editor;
    std::unique_ptr<local_view> reopened;
    zv_edit* editor = nullptr;
    if (sample) {
        zv_password_store::set_available(false);
        reopened = std::make_unique<local_view>(home.path() + "/pdb_data/", specification);
        if (!reopened->page) {
            say(QStringLiteral("ERROR no content page on the personal database"));
            return 3;
        }
        reopened->page->view_button_slot(QStringLiteral("c-5b0f6a42-1f1e-4c8e-9a57-2d6b1c1e0a01"));
        editor = reopened->page->m_edit;
        if (!editor || !editor->m_tree->topLevelItem(0)) {
            say(QStringLiteral("ERROR the sample content did not open"));
            return 3;
        }
        editor->m_tree->setCurrentItem(editor->m_tree->topLevelItem(0));
    } else if (authoring) {
        zv_password_store::set_available(false);
        const QString folder = home.path() + "/pdb_data/";
        QString made;
        {
            local_view first(folder, specification);
            made = author_content(first);
        }
        if (made.isEmpty()) {
            say(QStringLiteral("ERROR the content could not be made by the editor's commands"));
            return 3;
        }
        // A restart: a new view of the same database opens what the first one saved.
        reopened = std::make_unique<local_view>(folder, specification);
        reopened->page->view_button_slot(made);
        editor = reopened->page->m_edit;
        QTreeWidgetItem* next = editor->m_tree->topLevelItem(0);
        const int screens = next ? next->childCount() : 0;
        int objects = 0;
        QString drag_marks;
        if (screens == 2) {
            editor->m_tree->setCurrentItem(next->child(1));
            if (zv_screen* screen = editor->shown_screen()) {
                objects = screen->object_count();
                for (zv_object* ob : screen->objects())
                    if (ob && ob->m_type == zvob_drag)
                        drag_marks = ob->m_working_data.get_string(QStringLiteral("marks_array"));
            }
            editor->m_tree->setCurrentItem(next->child(0));
        }
        // The category with its screen and the two rules, as they came back.
        const zv_string categories(editor->m_content_record.get_string(QStringLiteral("zvcats")));
        const QStringList category_ids = categories.get_clean_list(QStringLiteral("cat_list"), ",");
        const zv_string category(categories.get_string(category_ids.value(0)));
        const zv_string rules(editor->m_content_record.get_string(QStringLiteral("pass_rules")));
        QStringList rule_texts;
        for (const QString& id : rules.get_clean_list(QStringLiteral("rule_list"), ","))
            rule_texts << zv_string(rules.get_string(id)).get_string(QStringLiteral("level"));
        // The drag's mark on the shape made after it, in hundredths.
        const QString drag_mark = zv_string(drag_marks).get_string(QStringLiteral("mk"));
        say(QStringLiteral("AUTHORED %1 %2 %3 %4 %5 %6 %7")
                .arg(screens)
                .arg(objects)
                .arg(drag_mark.isEmpty() ? QStringLiteral("-") : drag_mark)
                .arg(category_ids.size())
                .arg(category.get_string(QStringLiteral("cat_name")))
                .arg(category.get_string(QStringLiteral("s_list")).split(',', Qt::SkipEmptyParts).size())
                .arg(rule_texts.join(',')));
    } else {
        QString results_template =
            read_text(QStringLiteral(ZV_SOURCE_DIR "/resources/results/results_template_t1.txt"));
        results_template.replace(QLatin1Char('\n'), QLatin1String("zv44return67"));
        QString text = read_text(fixture + "/start.txt");
        text.replace(QLatin1String("__results_template__"), results_template);
        const zv_string start(text);
        // The fixture's player and result texts come first, so that the pages read as the test expects.
        const QString texts = "<application_title>Zovira Editor</application_title>" +
                              start.get_string(QStringLiteral("specification")) + specification.m_text;
        const QString folder = database.path() + "/";
        table = std::make_unique<zv_table>(nullptr, folder + "content_edit", 100, "screen", enc_plain, false);
        zv_string record(start.get_string(QStringLiteral("zv_content_record")));
        if (try_again) {
            record.set(QStringLiteral("zvcats"), QString());
            record.set(QStringLiteral("pass_rules"),
                       item("rule_list", "r1,r2") +
                           item("r1", item("cat", "0") + item("comp", "3") + item("num", "50") +
                                          item("level", "2")) +
                           item("r2", item("cat", "0") + item("comp", "0") + item("num", "50") +
                                          item("level", "1") + item("try_again", "1")));
            record.set(QStringLiteral("options_and_buttons.try_again_keep_result"), QStringLiteral("1"));
        }
        const QString content_id = record.get_string(QStringLiteral("zvid"));
        for (const QString& screen : start.get_string(QStringLiteral("zv_all_files"))
                                         .split(QStringLiteral("zvv66qk"), Qt::SkipEmptyParts))
            if (!screen.trimmed().isEmpty())
                table->amend_record(screen + item("content_id", content_id) + item("status", "1"));

        own_editor = std::make_unique<zv_edit>(nullptr, texts, QString());
        editor = own_editor.get();
        editor->resize(1200, 800);
        editor->update_live_controls(false);
        editor->update_settings(
            user_super_user,
            item("zvid", "u-1") + item("first_name", "Test") + item("last_name", "Candidate"),
            item("db_path", folder) + start.get_string(QStringLiteral("database_settings")), table.get(),
            {"zv_special_template", content_id});
        editor->display_versions_and_questions(record.m_text);
        editor->m_tree->setCurrentItem(editor->m_tree->topLevelItem(0));
        QObject::connect(editor, &zv_edit::check_for_content_save, editor,
                         [e = editor]() { QTimer::singleShot(0, e, [e]() { e->publish(); }); });
    }
    editor->m_publish->m_build_program = QStringLiteral(ZV_BINARY_DIR "/bin/zv4build");
    editor->m_style.style_folder = style;
    editor->m_style.style_settings.load_file(style + "style.txt");
    QObject::connect(editor, &zv_edit::msg_display, editor, [](const QString& message) {
        if (!message.isEmpty())
            say(QStringLiteral("MESSAGE ") + message);
    });
    const QString recording = work.path() + "/browser.sh";
    zv_write_recording_stand_in(recording, work.path() + "/url.txt");
    // Port 0 is no port: a free one of this machine is taken for the run.
    editor->m_texts.set(QStringLiteral("local_preview_port"),
                        QString::number(port ? port : zv_test_free_port()));
    // The content exported; the folder is announced once the run has ended.
    const auto export_content = [editor, &exported] {
        editor->publish(pub_export, QString(), QString());
        QTest::qWaitFor([&exported] { return QFile::exists(exported + "/index.html"); }, 120000);
        QTest::qWaitFor(
            [editor] {
                return !editor->m_publish->m_build.build_process &&
                       !editor->m_publish->m_build.progress_dialog;
            },
            20000);
        say(QStringLiteral("EXPORTED ") + exported);
    };
    if (authoring)
        export_content();
    editor->publish(pub_preview_content, QString(), recording);
    if (sample) {
        // As an author does: the preview open in the browser, the content exported; the preview is sat
        // after that.
        QTest::qWaitFor([&work] { return QFile::exists(work.path() + "/url.txt"); }, 120000);
        export_content();
    }

    bool announced = false;
    QString last_final;
    int log_seen = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (!announced && QFile::exists(work.path() + "/url.txt")) {
            const QString url = read_text(work.path() + "/url.txt").trimmed();
            if (!url.isEmpty()) {
                announced = true;
                say(QStringLiteral("URL ") + url);
            }
        }
        const QString final_result = editor->m_publish->m_individual_result.final_result.m_text;
        if (!final_result.isEmpty() && final_result != last_final) {
            last_final = final_result;
            say(QStringLiteral("POSTED ") +
                QString(editor->m_publish->m_individual_result.result.m_text).replace('\n', ' '));
            say(QStringLiteral("FINAL ") + QString(final_result).replace('\n', ' '));
        }
        const QString log = read_text(log_path);
        for (const QString& line : log.mid(log_seen).split('\n'))
            if (line.contains(QLatin1String("did not possess")))
                say(QStringLiteral("MISSING ") + line);
        log_seen = log.size();
    });
    poll.start(50);
    return app.exec();
}
