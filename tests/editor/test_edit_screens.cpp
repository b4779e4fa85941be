// Whole screens in the editor alone: creation from a template with fresh ids and the order of screens
// still on their way, the screen clipboard file, export and import (with case folders of transfer
// files), version-3 files, deletion, the screen menu and its templates, the tree's menus and the
// content report with its printing.
#include "../common/zv_dialog_answers.h"
#include "../common/zv_failing_writes.h"
#include "editor_fixture.h"
#include "zv_encrypt.h"
#include "zv_graphics_text_item.h"
#include "zv_item.h"
#include "zv_save_queue.h"
#include "zv_screen_transfer.h"
#include "zv_screen_tree.h"
#include "zv_sparkle.h"
#include "zv_tree_item.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace editor_test;
using zv_screen_transfer::separator;

namespace {

// An editor showing content c-1 with screens One (two objects, one in the results text and a group of
// both), Two (which names One) and Three, the first one chosen.
struct loaded
{
    editor_fixture f;
    zv_edit* editor = nullptr;

    explicit loaded(const QString& content_extra = QString(), const QString& settings = QString())
    {
        f.m_table->amend_record(
            item("zvid", "s-1") + item("content_id", "c-1") + item("status", "1") + item("screen_id", "One") +
            item("object_list",
                 text_object("zv_object-a", 10, 10) + "\n" + text_object("zv_object-b", 30, 80)) +
            item("groups_list", "zv_object-a,zv_object-b") + item("results_text_list", "zv_object-b"));
        f.m_table->amend_record(screen_record("s-2", "c-1", "Two", text_object("zv_object-c", 10, 10),
                                              item("next_screen", "s-1")));
        f.m_table->amend_record(screen_record("s-3", "c-1", "Three"));
        editor = &f.editor();
        f.log_on(QString(), settings);
        editor->display_versions_and_questions(
            f.content("c-1", {"s-1", "s-2", "s-3"},
                      item("options_and_buttons", item("screen_size", "800x600")) + content_extra));
        editor->m_tree->setCurrentItem(row(0));
    }
    zv_screen* screen(int i) const { return editor->version_entry(-1)->screens.at(i); }
    QTreeWidgetItem* row(int i) const { return editor->m_tree->topLevelItem(0)->child(i); }
    void select_only(const QList<int>& rows) const
    {
        editor->m_tree->clearSelection();
        for (int i : rows)
            row(i)->setSelected(true);
    }
    // A template record of the table, known to the content index, under the given name and size.
    void add_template(const QString& zvid, const QString& name, const QString& size,
                      const QString& extra = {})
    {
        f.m_table->amend_record(
            item("zvid", zvid) + item("content_id", "zv_special_template") + item("template_name", name) +
            item("screen_id", "From " + name) + item("template_screen_size", size) +
            item("object_list", text_object("zv_object-x", 1, 1) + "\n" + text_object("zv_object-y", 2, 2)) +
            item("groups_list", "zv_object-x,zv_object-y") +
            item("results_text_list", "zv_object-x;zv_object-y") + extra);
        editor->m_cid_hash.insert("zv_special_template", zvid);
    }
};

zv_string sent_record(const QList<QVariant>& request)
{
    return zv_string(zv_string(request.at(0).toString()).get_string("new_screen_data"));
}

QString decipher(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    zv_encrypt cipher;
    cipher.initialize();
    return cipher.decrypt_to_string(file.readAll());
}

void encipher_to(const QString& path, const QString& plain)
{
    zv_encrypt cipher;
    cipher.initialize();
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(cipher.encrypt_string(plain).toUtf8());
}

QStringList menu_data(const QMenu* menu)
{
    QStringList data;
    for (const QAction* action : menu->actions())
        data << (action->isSeparator() ? QStringLiteral("-") : action->data().toString());
    return data;
}

int pdf_pages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Read whole: a PDF holds zero bytes, where a text made from a byte array would stop.
    const QByteArray bytes = file.readAll();
    return int(
        QString::fromLatin1(bytes.constData(), bytes.size()).count(QRegularExpression("/Type\\s*/Page[^s]")));
}

// The typing of the first screen's text object that a later run offers from a copy of the journal at
// file (as it stands, as a kill leaves it), read in a folder of its own; empty when none is offered.
QString typing_offered_later(const loaded& l, const QString& file)
{
    QTemporaryDir later_folder;
    if (QFile::exists(file) && !QFile::copy(file, later_folder.filePath(QFileInfo(file).fileName())))
        return QStringLiteral("the journal could not be copied");
    zv_save_queue later("editor", "editor_c_edit_change", "c_edit");
    const QList<s_change> offered = later.open(later_folder.path(), l.editor->m_rights.get_string("zvid"));
    const int index = find_change(offered, "s-1");
    return index < 0 ? QString() : offered.at(index).change_data.get_string("zv_object-b.zvml");
}

} // namespace

class test_edit_screens : public QObject
{
    Q_OBJECT

private slots:
    void renews_ids_in_one_pass();
    void creates_screens_with_fresh_ids_and_keeps_those_on_their_way();
    void copies_and_pastes_through_the_clipboard_file();
    void sends_hundreds_of_screens_a_slice_a_turn_data();
    void sends_hundreds_of_screens_a_slice_a_turn();
    void duplicates_the_selected_screens_without_a_window();
    void pastes_and_imports_into_another_content();
    void ends_the_wait_for_screens_that_never_arrive();
    void transfers_carry_unsaved_moves_and_typing();
    void journals_steady_typing_as_one_undo_step_per_pause();
    void says_once_that_typing_is_not_kept_on_disk_data();
    void says_once_that_typing_is_not_kept_on_disk();
    void keeps_the_typing_before_the_disk_filled_through_a_kill_data();
    void keeps_the_typing_before_the_disk_filled_through_a_kill();
    void keeps_typing_while_each_sync_of_the_journal_is_slow();
    void undoes_a_screen_deletion_in_its_place();
    void undoes_a_change_on_the_screen_it_was_made_on();
    void exports_and_imports_screens();
    void takes_apart_transfer_files_data();
    void takes_apart_transfer_files();
    void imports_version_3_screens();
    void deletes_selected_screens_after_asking();
    void lists_templates_in_the_screen_menu();
    void builds_the_screen_menu_for_what_holds_when_its_tab_is_shown();
    void saves_and_deletes_templates();
    void builds_and_dispatches_the_tree_menus();
    void reports_the_next_version();
    void prints_the_report();
};

void test_edit_screens::renews_ids_in_one_pass()
{
    // Whole ids only: one that begins a longer id is not rewritten inside it.
    const QHash<QString, QString> ids{{"zv_object_1", "N1"}, {"s-1", "S1"}};
    QCOMPARE(zv_screen_transfer::replace_ids("<zv_object_1>a</zv_object_1><l>zv_object_10;zv_object_1</l>"
                                             "<g>s-1,s-12</g><k>zv_object_1.position.left</k>",
                                             ids),
             QString("<N1>a</N1><l>zv_object_10;N1</l><g>S1,s-12</g><k>N1.position.left</k>"));
    // A template of 501 objects gives a screen of its first 500, each under a new id.
    QString objects;
    for (int i = 0; i < 501; ++i)
        objects += item("zv_object-" + QString::number(i), item("otype", "1")) + "\n";
    const QString made = zv_screen_transfer::renew_record_objects(
        item("object_list", objects) + item("results_text_list", "zv_object-7"), 500);
    const QStringList renewed =
        zv_screen_transfer::object_ids(zv_string(made).get_string("object_list"), 1000);
    QCOMPARE(renewed.size(), 500);
    QVERIFY(!made.contains("zv_object-500<") && !made.contains(">zv_object-7<"));
    QCOMPARE(zv_string(made).get_string("results_text_list"), renewed.at(7));
}

void test_edit_screens::creates_screens_with_fresh_ids_and_keeps_those_on_their_way()
{
    loaded l;
    l.add_template("template-t", "T", "800x600");
    l.editor->create_screen_menu();
    QCOMPARE(l.editor->m_templates.size(), 1);
    QSignalSpy requests(l.editor, &zv_edit::call_to_connection_signal);
    QSignalSpy order(l.editor, &zv_edit::add_change_to_content_record_queue);
    QSignalSpy saves(l.editor, &zv_edit::check_for_content_save);
    l.editor->create_screen("template-t", 0);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().at(1).toInt(), 20000);
    const zv_string request(requests.first().at(0).toString());
    const zv_string first = sent_record(requests.first());
    const QString zvid = first.get_string("zvid");
    QVERIFY(zvid.startsWith("screen-"));
    QCOMPARE(request.get_string("zvid"), zvid);
    QCOMPARE(first.get_string("content_id"), QString("c-1"));
    QVERIFY(!first.m_text.contains("template_screen_size"));
    QVERIFY(!first.m_text.contains("template_name"));
    // Two new object ids, followed by the group and the results text.
    const QStringList ids = zv_screen_transfer::object_ids(first.get_string("object_list"), 500);
    QCOMPARE(ids.size(), 2);
    QVERIFY(ids.at(0).startsWith("zv_object-") &&
            !first.m_text.contains(QRegularExpression("zv_object-[xy][^0-9a-f-]")));
    QCOMPARE(first.get_string("results_text_list"), ids.join(";"));
    QCOMPARE(first.get_string("groups_list"), ids.join(","));
    QCOMPARE(first.get_string("screen_id"), QString("003"));
    // The station's order names only screens it holds: it goes once the new one is back.
    QVERIFY(order.isEmpty() && saves.isEmpty());

    // A second creation before the first is back: a name of its own.
    l.editor->create_screen(QString(), 0);
    const zv_string second = sent_record(requests.last());
    QCOMPARE(second.get_string("screen_id"), QString("004"));
    QCOMPARE(l.editor->pending_screens().size(), 2);
    zv_dialog_answers answers;
    l.select_only({2});
    l.editor->delete_screen();
    QCOMPARE(order.last().at(2).toString(), QString("s-1,s-2"));

    // Back through the feed, the user's own new screen becomes the current row; the order waits for
    // the other one.
    const int orders = int(order.size());
    l.editor->update_data(feed(zvid, {"create"}, first.m_text));
    auto* current = dynamic_cast<zv_tree_item*>(l.editor->m_tree->currentItem());
    QVERIFY(current);
    QCOMPARE(current->m_id, zvid);
    QCOMPARE(l.editor->pending_screens(), QStringList{second.get_string("zvid")});
    QCoreApplication::processEvents();
    QCOMPARE(int(order.size()), orders);

    // A refusal (an empty feed entry): the one still on its way is no longer in the order.
    l.editor->update_data(QString());
    QVERIFY(l.editor->pending_screens().isEmpty());
    l.select_only({1});
    l.editor->delete_screen();
    QCOMPARE(order.last().at(2).toString(), "s-1," + zvid);
    QVERIFY(!order.last().at(2).toString().contains(second.get_string("zvid")));

    // Nothing is made while a previous version or no editable content is shown.
    l.editor->m_current_version = 0;
    l.editor->create_screen(QString(), 0);
    QCOMPARE(requests.size(), 2);
}

void test_edit_screens::copies_and_pastes_through_the_clipboard_file()
{
    loaded l;
    const QString clipboard = zv_screen_transfer::clipboard_path();
    QVERIFY(!QFile::exists(clipboard));
    l.screen(1)->m_working_data.set("max_selections", "3");
    l.editor->copy_screens({"s-2", "s-1"});
    // In screen order whatever the choice, edits included, objects under new ids.
    const QStringList texts = decipher(clipboard).split(separator);
    QCOMPARE(texts.size(), 2);
    QCOMPARE(zv_string(texts.at(0)).get_string("zvid"), QString("s-1"));
    QCOMPARE(zv_string(texts.at(1)).get_string("max_selections"), QString("3"));
    QVERIFY(!texts.join("").contains(QRegularExpression("zv_object-[abc][^0-9a-f-]")));
    const QStringList copied_ids = zv_screen_transfer::object_ids(texts.at(0), 500);
    QCOMPARE(zv_string(texts.at(0)).get_string("groups_list"), copied_ids.join(","));
    // A list naming no screen leaves the file as it was.
    const QString before = decipher(clipboard);
    l.editor->copy_screens({"s-9"});
    QCOMPARE(decipher(clipboard), before);

    QSignalSpy requests(l.editor, &zv_edit::call_to_connection_signal);
    QSignalSpy order(l.editor, &zv_edit::add_change_to_content_record_queue);
    QSignalSpy progress(l.editor, &zv_edit::show_progress);
    QSignalSpy moves(l.editor, &zv_edit::move_progress);
    l.editor->paste_screens(true);
    QCOMPARE(requests.size(), 2);
    QCOMPARE(progress.size(), 1);
    QCOMPARE(progress.first().at(0).toInt(), 2);
    QStringList new_ids;
    QSet<QString> objects;
    for (const QList<QVariant>& request : qAsConst(requests)) {
        QCOMPARE(request.at(1).toInt(), 80000);
        const zv_string record = sent_record(request);
        new_ids << record.get_string("zvid");
        QCOMPARE(record.get_string("content_id"), QString("c-1"));
        for (const QString& id : zv_screen_transfer::object_ids(record.get_string("object_list"), 500))
            objects << id;
    }
    // Names taken in the next version become "import NNN"; the second names the first's new zvid.
    QCOMPARE(sent_record(requests.at(0)).get_string("screen_id"), QString("import 001"));
    QCOMPARE(sent_record(requests.at(1)).get_string("next_screen"), new_ids.at(0));
    // The order waits for the screens it is to name.
    QVERIFY(order.isEmpty());
    for (const QString& id : copied_ids)
        QVERIFY(!objects.contains(id));
    // The same clipboard again: screens and objects of their own.
    l.editor->paste_screens(true);
    QCOMPARE(requests.size(), 4);
    for (int i = 2; i < 4; ++i) {
        QVERIFY(!new_ids.contains(sent_record(requests.at(i)).get_string("zvid")));
        for (const QString& id :
             zv_screen_transfer::object_ids(sent_record(requests.at(i)).get_string("object_list"), 500))
            QVERIFY(!objects.contains(id));
    }

    // Arrivals are counted; the window closes when all four are back, and the user stays on One.
    moves.clear();
    for (int i = 0; i < 4; ++i) {
        const zv_string record = sent_record(requests.at(i));
        l.editor->update_data(feed(record.get_string("zvid"), {"create"}, record.m_text));
        // Every arrival moves the bar; the window goes with the last one, not before.
        QCOMPARE(moves.size(), i + 1);
        QCOMPARE(moves.last().at(0).toInt(), i < 3 ? i + 1 : -1);
        QCOMPARE(l.editor->m_import_running, i < 3);
        QCoreApplication::processEvents();
        QCOMPARE(order.isEmpty(), i < 3);
    }
    QCOMPARE(order.size(), 1);
    QVERIFY(order.last().at(2).toString().startsWith("s-1,s-2,s-3," + new_ids.join(",") + ","));
    QCOMPARE(dynamic_cast<zv_tree_item*>(l.editor->m_tree->currentItem())->m_id, QString("s-1"));
    QCOMPARE(l.editor->m_tree->topLevelItem(0)->childCount(), 7);

    // A read-only editor pastes nothing and leaves the file in place.
    l.editor->m_read_only = true;
    l.editor->paste_screens(true);
    QCOMPARE(requests.size(), 4);
    QVERIFY(QFile::exists(clipboard));
    QFile::remove(clipboard);
}

void test_edit_screens::sends_hundreds_of_screens_a_slice_a_turn_data()
{
    QTest::addColumn<QString>("door");
    QTest::newRow("every one comes back") << "back";
    QTest::newRow("another content shown meanwhile") << "switched";
    QTest::newRow("log-off meanwhile") << "log-off";
}

// A paste or import of hundreds of screens sends them a slice a turn, the first inside the call; each
// goes to the content it was pasted into even when the user moves on meanwhile (the rest at once), and
// the order is queued once, naming every one.
void test_edit_screens::sends_hundreds_of_screens_a_slice_a_turn()
{
    QFETCH(QString, door);
    loaded l;
    const int count = 2 * zv_edit::added_slice_screens + 50;
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << screen_record(QString("s-copied-%1").arg(i), "c-1", QString("Copied %1").arg(i),
                               text_object(QString("zv_object-k%1").arg(i), 10, 10));
    QSignalSpy requests(l.editor, &zv_edit::call_to_connection_signal);
    QSignalSpy order(l.editor, &zv_edit::add_change_to_content_record_queue);
    int in_turn = 0;
    int most_in_a_turn = 0;
    connect(l.editor, &zv_edit::call_to_connection_signal,
            [&] { most_in_a_turn = qMax(most_in_a_turn, ++in_turn); });
    QTimer turns;
    connect(&turns, &QTimer::timeout, [&in_turn] { in_turn = 0; });
    turns.start(0);
    l.editor->add_screens(texts, true);
    QCOMPARE(requests.size(), zv_edit::added_slice_screens);
    in_turn = 0;
    if (door == "switched")
        l.editor->clear(false);
    else if (door == "log-off")
        l.editor->clear(true);
    if (door != "back") {
        QCOMPARE(requests.size(), count);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(requests.size(), count, 20000);
        QCOMPARE(most_in_a_turn, zv_edit::added_slice_screens);
    }
    QStringList made;
    for (const QList<QVariant>& request : qAsConst(requests)) {
        const zv_string record = sent_record(request);
        QCOMPARE(record.get_string("content_id"), QString("c-1"));
        made << record.get_string("zvid");
    }
    QCOMPARE(QSet<QString>(made.cbegin(), made.cend()).size(), count);
    if (door != "back")
        return;
    QVERIFY(order.isEmpty());
    for (const QList<QVariant>& request : qAsConst(requests)) {
        const zv_string record = sent_record(request);
        l.editor->update_data(feed(record.get_string("zvid"), {"create"}, record.m_text));
    }
    QTRY_COMPARE(order.size(), 1);
    QCOMPARE(order.last().at(2).toString(), "s-1,s-2,s-3," + made.join(","));
    QCOMPARE(l.editor->m_tree->topLevelItem(0)->childCount(), 3 + count);
}

void test_edit_screens::duplicates_the_selected_screens_without_a_window()
{
    loaded l;
    QSignalSpy requests(l.editor, &zv_edit::call_to_connection_signal);
    QSignalSpy progress(l.editor, &zv_edit::show_progress);
    l.select_only({1});
    l.editor->duplicate_screen(QString(), 0);
    QCOMPARE(requests.size(), 1);
    QVERIFY(progress.isEmpty());
    QCOMPARE(sent_record(requests.first()).get_string("screen_id"), QString("import 001"));
    // The same screen again, while the first copy is on its way and once it is back: each copy gets a
    // name of its own, so the delete question can tell them apart.
    l.editor->duplicate_screen(QString(), 0);
    QCOMPARE(sent_record(requests.at(1)).get_string("screen_id"), QString("import 002"));
    for (int i = 0; i < 2; ++i) {
        const zv_string record = sent_record(requests.at(i));
        l.editor->update_data(feed(record.get_string("zvid"), {"create"}, record.m_text));
    }
    l.select_only({1});
    l.editor->duplicate_screen(QString(), 0);
    QCOMPARE(sent_record(requests.at(2)).get_string("screen_id"), QString("import 003"));
    // None selected: every screen of the next version, none under a name the version holds.
    l.editor->m_tree->clearSelection();
    l.editor->duplicate_screen(QString(), 0);
    QCOMPARE(requests.size(), 3 + 5);
    QSet<QString> names{"One", "Two", "Three", "import 001", "import 002", "import 003"};
    for (int i = 3; i < requests.size(); ++i) {
        const QString name = sent_record(requests.at(i)).get_string("screen_id");
        QVERIFY2(!names.contains(name), qPrintable(name));
        names << name;
    }
    QFile::remove(zv_screen_transfer::clipboard_path());
}

// Screens copied or exported from one content and added to another belong to the other: its content_id,
// its screen order, its tree when the feed brings them back, and names free in its next version.
void test_edit_screens::pastes_and_imports_into_another_content()
{
    editor_fixture f;
    f.m_table->amend_record(screen_record("s-1", "c-1", "One", text_object("zv_object-a", 10, 10)));
    f.m_table->amend_record(screen_record("s-9", "c-2", "One"));
    zv_edit& editor = f.editor();
    f.log_on(QString(), QString(), true, {"c-1", "c-2"});
    editor.display_versions_and_questions(f.content("c-1", {"s-1"}));
    editor.copy_screens({});
    zv_dialog_answers answers;
    const QString path = f.m_home.path() + "/screens.zvsc";
    answers.paths = QStringList{path};
    editor.export_screens();
    QVERIFY(QFile::exists(path));

    editor.display_versions_and_questions(f.content("c-2", {"s-9"}));
    QCOMPARE(editor.m_content_id, QString("c-2"));
    QSignalSpy requests(&editor, &zv_edit::call_to_connection_signal);
    QSignalSpy order(&editor, &zv_edit::add_change_to_content_record_queue);
    editor.paste_screens(true);
    answers.paths = QStringList{path};
    editor.import_screens();
    QCOMPARE(requests.size(), 2);
    QStringList added;
    for (const QList<QVariant>& request : qAsConst(requests)) {
        const zv_string record = sent_record(request);
        QCOMPARE(record.get_string("content_id"), QString("c-2"));
        added << record.get_string("zvid");
    }
    QCOMPARE(sent_record(requests.at(0)).get_string("screen_id"), QString("import 001"));
    QCOMPARE(sent_record(requests.at(1)).get_string("screen_id"), QString("import 002"));
    for (const QList<QVariant>& request : qAsConst(requests)) {
        const zv_string record = sent_record(request);
        editor.update_data(feed(record.get_string("zvid"), {"create"}, record.m_text));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!order.isEmpty(), 20000);
    QCOMPARE(order.last().at(0).toString(), QString("c-2"));
    QCOMPARE(order.last().at(2).toString(), "s-9," + added.join(","));
    QCOMPARE(editor.m_tree->topLevelItem(0)->childCount(), 3);
    for (const QString& zvid : qAsConst(added)) {
        QVERIFY(editor.m_cid_hash.contains("c-2", zvid));
        QVERIFY(!editor.m_cid_hash.contains("c-1", zvid));
    }
    QFile::remove(zv_screen_transfer::clipboard_path());
}

// A paste whose screens do not all come back ends its wait after the requests' time-out (shortened
// here), with a message; a screen that still comes joins the tree.
void test_edit_screens::ends_the_wait_for_screens_that_never_arrive()
{
    loaded l;
    l.editor->copy_screens({"s-1", "s-2"});
    QSignalSpy requests(l.editor, &zv_edit::call_to_connection_signal);
    QSignalSpy moves(l.editor, &zv_edit::move_progress);
    QSignalSpy messages(l.editor, &zv_edit::msg_display);
    QCOMPARE(l.editor->m_import_wait.interval(), 80000);
    l.editor->m_import_wait.setInterval(50);
    l.editor->paste_screens(true);
    QCOMPARE(requests.size(), 2);
    const zv_string first = sent_record(requests.at(0));
    l.editor->update_data(feed(first.get_string("zvid"), {"create"}, first.m_text));
    QCOMPARE(moves.last().at(0).toInt(), 1);
    QVERIFY(l.editor->m_import_running);
    QTRY_VERIFY_WITH_TIMEOUT(!l.editor->m_import_running, 20000);
    QCOMPARE(moves.last().at(0).toInt(), -1);
    QCOMPARE(messages.last().at(0).toString(), l.f.m_specification.get_string("screens_not_arrived_warning")
                                                   .replace("%arrived", "1")
                                                   .replace("%expected", "2"));
    const zv_string late = sent_record(requests.at(1));
    l.editor->update_data(feed(late.get_string("zvid"), {"create"}, late.m_text));
    QCOMPARE(l.editor->m_tree->topLevelItem(0)->childCount(), 5);
    QCOMPARE(moves.last().at(0).toInt(), -1);
    // A paste that all comes back stops the clock with its window.
    l.editor->paste_screens(true);
    for (int i = 2; i < 4; ++i) {
        const zv_string record = sent_record(requests.at(i));
        l.editor->update_data(feed(record.get_string("zvid"), {"create"}, record.m_text));
    }
    QVERIFY(!l.editor->m_import_running && !l.editor->m_import_wait.isActive());
    QFile::remove(zv_screen_transfer::clipboard_path());
}

// A copy, a duplicate and an export carry what the author sees: an object moved and text typed into
// another one whose in-place editor is still open, neither saved.
void test_edit_screens::transfers_carry_unsaved_moves_and_typing()
{
    loaded l;
    zv_screen* one = l.screen(0);
    QVERIFY(one->m_selected);
    one->find_object("zv_object-a")->edit_item()->move_object(25, 15, true);
    auto* text = dynamic_cast<zv_graphics_text_item*>(one->find_object("zv_object-b")->edit_item());
    QVERIFY(text);
    text->start_editing();
    QVERIFY(text->m_editor);
    QTest::keyClicks(text->m_editor, "Typed, not saved");
    const auto carries = [](const QString& screen) {
        return screen.contains("<left>35</left>") && screen.contains("<top>25</top>") &&
               screen.contains("Typed, not saved");
    };
    l.editor->copy_screens({"s-1"});
    QVERIFY(carries(decipher(zv_screen_transfer::clipboard_path())));
    QSignalSpy requests(l.editor, &zv_edit::call_to_connection_signal);
    l.select_only({0});
    l.editor->duplicate_screen(QString(), 0);
    QCOMPARE(requests.size(), 1);
    QVERIFY(carries(sent_record(requests.first()).m_text));
    zv_dialog_answers answers;
    const QString path = l.f.m_home.path() + "/shown.zvsc";
    answers.paths = QStringList{path};
    l.editor->export_screens();
    QVERIFY(carries(decipher(path).split(separator).first()));
    // The author is still typing, and the typing so far is one undo step, not one per key.
    QVERIFY(text->m_editor);
    QTest::qWait(2 * zv_graphics_text_item::typing_pause_ms);
    const auto typed_steps =
        std::count_if(one->m_undo_list.cbegin(), one->m_undo_list.cend(),
                      [](const s_undo_change& step) { return step.tag == "zv_object-b.zvml"; });
    QCOMPARE(int(typed_steps), 1);
    QFile::remove(zv_screen_transfer::clipboard_path());
}

// Typing that never pauses reaches the file of unsent changes all the same, and each pause still ends one
// undo step however often the typing was journalled before it.
void test_edit_screens::journals_steady_typing_as_one_undo_step_per_pause()
{
    loaded l;
    zv_object* object = l.screen(0)->find_object("zv_object-b");
    auto* text = dynamic_cast<zv_graphics_text_item*>(object->edit_item());
    QVERIFY(text);
    const QString before = object->m_working_data.get_string("zvml");
    text->start_editing();
    QVERIFY(text->m_editor && text->m_typing_pause);
    // The typist never pauses long enough for the pause to end a step.
    text->m_typing_pause->setInterval(24 * 3600 * 1000);
    const auto journalled = [&] {
        const int index = find_change(l.editor->m_unsent->queued(), "s-1");
        return index < 0 ? QString()
                         : l.editor->m_unsent->queued().at(index).change_data.get_string("zv_object-b.zvml");
    };
    QTest::keyClicks(text->m_editor, "Steady");
    QTRY_VERIFY_WITH_TIMEOUT(journalled().contains("Steady"), 20000);
    QTest::keyClicks(text->m_editor, " typist");
    QTRY_VERIFY_WITH_TIMEOUT(journalled().contains("Steady typist"), 20000);
    // The pause, then more typing that the closing editor stores.
    text->store_typing();
    const QString first_step = object->m_working_data.get_string("zvml");
    QVERIFY(first_step.contains("Steady typist"));
    QTest::keyClicks(text->m_editor, " again");
    text->end_editing(false);
    QVERIFY(object->m_working_data.get_string("zvml").contains("Steady typist again"));
    QTRY_VERIFY_WITH_TIMEOUT(l.editor->m_undo_button->isEnabled(), 20000);
    l.editor->m_undo_button->click();
    QCOMPARE(object->m_working_data.get_string("zvml"), first_step);
    QVERIFY(l.editor->m_undo_button->isEnabled());
    l.editor->m_undo_button->click();
    QCOMPARE(object->m_working_data.get_string("zvml"), before);
}

void test_edit_screens::says_once_that_typing_is_not_kept_on_disk_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("disk full") << ENOSPC << "unsent_not_kept_full_warning";
    QTest::newRow("folder not writable") << EACCES << "unsent_not_kept_read_only_warning";
    QTest::newRow("read-only file system") << EROFS << "unsent_not_kept_read_only_warning";
}

// Typing on a disk that refuses the typing journal: the window says once, not at each pause, that the
// edits are not kept on disk, naming the folder; once the disk takes the file again it says so, and the
// file holds the typing for a later run.
void test_edit_screens::says_once_that_typing_is_not_kept_on_disk()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    loaded l;
    zv_object* object = l.screen(0)->find_object("zv_object-b");
    auto* typed = dynamic_cast<zv_graphics_text_item*>(object->edit_item());
    QVERIFY(typed);
    const QString file = l.editor->m_unsent->file_path();
    const QString folder = QFileInfo(file).path();
    QSignalSpy messages(l.editor, &zv_edit::msg_display);
    const auto journalled = [&](const QString& words) {
        const int index = find_change(l.editor->m_unsent->queued(), "s-1");
        return index >= 0 && l.editor->m_unsent->queued()
                                 .at(index)
                                 .change_data.get_string("zv_object-b.zvml")
                                 .contains(words);
    };
    {
        const zv_failing_writes::scope disk(folder, 0, error);
        typed->start_editing();
        QVERIFY(typed->m_editor);
        for (const QString& words : {"Forty characters", " typed on a disk", " that is full"}) {
            QTest::keyClicks(typed->m_editor, words);
            typed->store_typing();
            QTRY_VERIFY_WITH_TIMEOUT(journalled(words.trimmed()), 20000);
        }
    }
    QStringList said;
    for (const QList<QVariant>& message : qAsConst(messages))
        said << message.at(0).toString();
    const QString warning = l.f.m_specification.get_string(text).replace("%folder", folder);
    QVERIFY2(said.count(warning) == 1, qPrintable(said.join("\n") + "\n-- wanted:\n" + warning));
    QVERIFY(!l.editor->m_unsent->file_kept());

    l.editor->m_unsent->retry_file();
    QVERIFY(l.editor->m_unsent->file_kept());
    QCOMPARE(messages.last().at(0).toString(), l.f.m_specification.get_string("unsent_kept_again_notice"));
    // A later run is offered the typing.
    const QString offered = typing_offered_later(l, file);
    QVERIFY2(offered.contains("typed on a disk that is full"), qPrintable(offered));
}

void test_edit_screens::keeps_the_typing_before_the_disk_filled_through_a_kill_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<long long>("allowed");
    QTest::newRow("disk full") << ENOSPC << 0LL;
    QTest::newRow("disk full, an entry torn") << ENOSPC << 60LL;
    QTest::newRow("read-only file system") << EROFS << 0LL;
}

// Typing journalled at a pause, then the disk refuses the journal while the typing goes on, then a kill:
// a later run is offered every character typed before the disk refused it.
void test_edit_screens::keeps_the_typing_before_the_disk_filled_through_a_kill()
{
    QFETCH(int, error);
    QFETCH(long long, allowed);
    loaded l;
    zv_object* object = l.screen(0)->find_object("zv_object-b");
    auto* typed = dynamic_cast<zv_graphics_text_item*>(object->edit_item());
    QVERIFY(typed);
    const QString file = l.editor->m_unsent->file_path();
    typed->start_editing();
    QVERIFY(typed->m_editor);
    QTest::keyClicks(typed->m_editor, "Typed before the disk filled");
    typed->store_typing();
    l.editor->m_unsent->sync_file();
    QTemporaryDir kill_folder;
    const QString killed = kill_folder.filePath(QFileInfo(file).fileName());
    {
        const zv_failing_writes::scope disk(QFileInfo(file).path(), allowed, error);
        for (const char* words : {" and after it", " and more"}) {
            QTest::keyClicks(typed->m_editor, words);
            typed->store_typing();
        }
        QVERIFY(!l.editor->m_unsent->file_kept());
        // The kill: the file as it stands.
        QVERIFY(!QFile::exists(file) || QFile::copy(file, killed));
    }
    const QString text = typing_offered_later(l, killed);
    QVERIFY2(text.contains("Typed before the disk filled"), qPrintable(text));
}

// A disk on which each sync takes 2 s (a network home, a failing USB disk): typing in place at a steady
// pace, with pauses at which the journal is synced, is never held for a sync. Judged on the longest wait
// from the moment a key was due (60 ms after the one before, or after a pause) to the paint that shows
// it; and the typing is on the file once typing stops.
void test_edit_screens::keeps_typing_while_each_sync_of_the_journal_is_slow()
{
    loaded l;
    l.editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(l.editor));
    zv_object* object = l.screen(0)->find_object("zv_object-b");
    auto* typed = dynamic_cast<zv_graphics_text_item*>(object->edit_item());
    QVERIFY(typed);
    typed->start_editing();
    QVERIFY(typed->m_editor);
    const QString file = l.editor->m_unsent->file_path();
    constexpr int sync_ms = 2000;
    zv_failing_writes::slow_syncs(QFileInfo(file).path(), sync_ms);

    // Ten keys 60 ms apart, then a pause of 700 ms (past the journal's and the sync's pauses), eight times.
    const QString words = QStringLiteral("slow disk ");
    constexpr int keys = 80;
    constexpr int key_ms = 60;
    constexpr int pause_ms = 700;
    QElapsedTimer clock;
    clock.start();
    qint64 due = 0;
    qint64 longest = 0;
    int sent = 0;
    bool painted = true;
    struct paint_watch : QObject
    {
        std::function<void()> painted;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted();
            return QObject::eventFilter(watched, event);
        }
    } watch;
    watch.painted = [&] {
        if (painted)
            return;
        painted = true;
        longest = std::max(longest, clock.elapsed() - due);
    };
    typed->m_editor->viewport()->installEventFilter(&watch);
    QTimer typist;
    typist.setInterval(5);
    connect(&typist, &QTimer::timeout, [&] {
        if (sent >= keys || !painted || clock.elapsed() < due)
            return;
        // A key late for its turn counts from its turn.
        painted = false;
        QTest::keyClick(typed->m_editor, words.at(sent % words.size()).toLatin1());
        ++sent;
        due += sent % 10 == 0 ? pause_ms : key_ms;
    });
    due = clock.elapsed();
    typist.start();
    QTRY_VERIFY_WITH_TIMEOUT(sent == keys && painted, 120000);
    typist.stop();
    typed->m_editor->viewport()->removeEventFilter(&watch);
    qInfo("The longest wait for a key: %lld ms, each sync %d ms", longest, sync_ms);
    QVERIFY2(longest < sync_ms / 2,
             qPrintable(QStringLiteral("the longest wait for a key: %1 ms").arg(longest)));

    // Nothing is lost: a later run is offered all of it.
    typed->store_typing();
    l.editor->m_unsent->sync_file();
    zv_failing_writes::stop();
    const QString text = typing_offered_later(l, file);
    QVERIFY2(text.contains("slow disk slow disk slow disk slow disk slow disk slow disk slow disk slow disk"),
             qPrintable(text));
}

// Undoing a deletion brings the screen back where it stood: its record, its row and the order. Undo is on
// right after the shown screen is deleted.
void test_edit_screens::undoes_a_screen_deletion_in_its_place()
{
    loaded l;
    QSignalSpy order(l.editor, &zv_edit::add_change_to_content_record_queue);
    zv_dialog_answers answers;
    l.editor->m_tree->setCurrentItem(l.row(1));
    l.select_only({1});
    l.editor->delete_screen();
    QCOMPARE(l.editor->m_tree->topLevelItem(0)->childCount(), 2);
    QCOMPARE(order.last().at(2).toString(), QString("s-1,s-3"));
    // The next screen is shown, and the step is its: Undo is on at once.
    QCOMPARE(static_cast<zv_tree_item*>(l.editor->m_tree->currentItem())->m_id, QString("s-3"));
    QVERIFY(l.editor->m_undo_button->isEnabled());
    l.editor->m_undo_button->click();
    QCOMPARE(l.editor->m_tree->topLevelItem(0)->childCount(), 3);
    QCOMPARE(static_cast<zv_tree_item*>(l.row(1))->m_id, QString("s-2"));
    QTRY_COMPARE_WITH_TIMEOUT(order.last().at(2).toString(), QString("s-1,s-2,s-3"), 20000);
    const int queued = find_change(l.editor->m_changes, "s-2");
    QVERIFY(queued >= 0);
    QCOMPARE(l.editor->m_changes.at(queued).change_data.get_string("status"), QString("1"));
}

// An undo step of the second screen lands on it, and undoing puts its object back there.
void test_edit_screens::undoes_a_change_on_the_screen_it_was_made_on()
{
    loaded l;
    l.editor->m_tree->setCurrentItem(l.row(1));
    zv_screen* two = l.screen(1);
    QVERIFY(two->m_selected);
    zv_object* object = two->find_object("zv_object-c");
    const QString before = object->m_working_data.get_string("position");
    object->edit_item()->move_object(5, 5, true);
    QVERIFY(object->m_working_data.get_string("position") != before);
    QCOMPARE(two->m_undo_list.size(), 1);
    QCOMPARE(two->m_undo_list.first().zvid, QString("s-2"));
    QVERIFY(l.screen(0)->m_undo_list.isEmpty() && l.screen(2)->m_undo_list.isEmpty());
    // Enabled at the move's edit point.
    QTRY_VERIFY_WITH_TIMEOUT(l.editor->m_undo_button->isEnabled(), 20000);
    l.editor->m_undo_button->click();
    QCOMPARE(object->m_working_data.get_string("position"), before);
    QCOMPARE(two->m_undo_position, 0);
    const int index = find_change(l.editor->m_changes, "s-2");
    QVERIFY(index >= 0);
    QCOMPARE(l.editor->m_changes.at(index).change_data.get_string("zv_object-c.position"), before);
}

void test_edit_screens::exports_and_imports_screens()
{
    loaded l;
    zv_dialog_answers answers;
    const QString path = l.f.m_home.path() + "/screens.zvsc";
    l.screen(0)->m_working_data.set("max_selections", "5");
    answers.paths = QStringList{path};
    l.editor->export_screens();
    QCOMPARE(answers.asked.last().kind, modal_save_file);
    QVERIFY(
        answers.asked.last().folder.endsWith(l.f.m_specification.get_string("export_screens.default_name")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(QRegularExpression("^[A-Za-z0-9+/=]+$").match(QString::fromLatin1(file.readAll())).hasMatch());
    // The screens as shown, in screen order, ids untouched.
    QStringList working;
    for (int i = 0; i < 3; ++i)
        working << l.screen(i)->current_text().m_text;
    QCOMPARE(decipher(path), working.join(separator));

    // A screen holding the separator is refused when written; the file keeps what it held.
    l.screen(2)->m_working_data.set("note", "a " + separator + " b");
    QSignalSpy messages(l.editor, &zv_edit::msg_display);
    answers.paths = QStringList{path};
    l.editor->export_screens();
    QVERIFY(messages.last().at(0).toString().startsWith(
        l.f.m_specification.get_string("screen_holds_separator_warning")));
    QCOMPARE(decipher(path), working.join(separator));

    QSignalSpy requests(l.editor, &zv_edit::call_to_connection_signal);
    QSignalSpy progress(l.editor, &zv_edit::show_progress);
    answers.paths = QStringList{path};
    l.editor->import_screens();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(progress.first().at(0).toInt(), 3);
    QCOMPARE(progress.first().at(1).toString(),
             l.f.m_specification.get_string("import_screens.progress_title"));
    QVERIFY(!sent_record(requests.first()).m_text.contains(QRegularExpression("zv_object-a[^0-9a-f-]")));
    // Read-only: no dialog, nothing sent.
    const int asked = int(answers.asked.size());
    l.editor->m_read_only = true;
    l.editor->import_screens();
    QCOMPARE(answers.asked.size(), asked);
    QCOMPARE(requests.size(), 3);
}

void test_edit_screens::takes_apart_transfer_files_data()
{
    QTest::addColumn<QString>("folder");
    const QDir cases(QStringLiteral(ZV_SOURCE_DIR "/tests/editor/transfer_cases"));
    for (const QString& name : cases.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QTest::newRow(qPrintable(name)) << cases.filePath(name);
}

// Each case folder: "plain.txt" written enciphered, or "raw.txt" written as it is, and "expected.txt"
// with the number of screens sent or "refused".
void test_edit_screens::takes_apart_transfer_files()
{
    QFETCH(QString, folder);
    loaded l;
    zv_dialog_answers answers;
    const QString path = l.f.m_home.path() + "/case.zvsc";
    zv_string input;
    if (input.load_file(folder + "/plain.txt")) {
        encipher_to(path, input.m_text);
    } else {
        QVERIFY(QFile::copy(folder + "/raw.txt", path));
    }
    zv_string expected;
    QVERIFY(expected.load_file(folder + "/expected.txt"));
    QSignalSpy requests(l.editor, &zv_edit::call_to_connection_signal);
    QSignalSpy messages(l.editor, &zv_edit::msg_display);
    QSignalSpy progress(l.editor, &zv_edit::show_progress);
    answers.paths = QStringList{path};
    l.editor->import_screens();
    if (expected.m_text.trimmed() == QLatin1String("refused")) {
        QVERIFY(requests.isEmpty());
        QVERIFY(progress.isEmpty());
        QCOMPARE(messages.last().at(0).toString(),
                 l.f.m_specification.get_string("not_a_transfer_text_warning"));
    } else {
        QCOMPARE(requests.size(), expected.m_text.trimmed().toInt());
        for (const QList<QVariant>& request : qAsConst(requests))
            QVERIFY(zv_screen_transfer::is_screen_record(sent_record(request).m_text));
    }
}

void test_edit_screens::imports_version_3_screens()
{
    loaded l(item("zvcats", item("cat_list", "cat-r") +
                                item("cat-r", item("cat_name", "Reading") + item("force", "3") +
                                                  item("cat_type", "1") + item("s_list", "s-1"))));
    const int addend = int(l.f.m_specification.get_int("import_v3_screens.addend", 0));
    QVERIFY(addend > 0);
    const QString first =
        item("zvid", "old-1") + item("screen_id", "One") +
        item("object_list",
             item("zv_object-q", item("otype", "1") + item("zvml", "\u201cHi\u201d\n  there"))) +
        item("export_categories",
             item("cat", "Reading (5)") + item("cat", "Maths (2)") + item("cat", "Reading (5)")) +
        item("see", "old-2");
    const QString second =
        item("zvid", "old-2") + item("screen_id", "Fresh") +
        item("object_list", item("zv_object-r", item("zvml", "<zvml>0<zvs>0<zvs>M</zvml>"))) +
        item("export_categories", item("cat", "Maths (2)"));
    const QString path = l.f.m_home.path() + "/v3.txt";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(v3_file(first + separator + second + separator, addend));
    file.close();
    zv_dialog_answers answers;
    answers.paths = QStringList{path};
    QSignalSpy requests(l.editor, &zv_edit::call_to_connection_signal);
    QSignalSpy queued(l.editor, &zv_edit::add_change_to_content_record_queue);
    QSignalSpy progress(l.editor, &zv_edit::show_progress);
    l.editor->import_v3_screens();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(progress.first().at(0).toInt(), 2);
    const zv_string one = sent_record(requests.at(0));
    const zv_string two = sent_record(requests.at(1));
    const QString one_id = one.get_string("zvid");
    const QString two_id = two.get_string("zvid");
    QCOMPARE(one.get_string("content_id"), QString("c-1"));
    QCOMPARE(one.get_string("see"), two_id);
    QCOMPARE(one.get_string("screen_id"), QString("import 001"));
    QCOMPARE(two.get_string("screen_id"), QString("Fresh"));
    QVERIFY(!one.m_text.contains("export_categories"));
    const QStringList objects = zv_screen_transfer::object_ids(one.get_string("object_list"), 500);
    QCOMPARE(zv_string(one.get_string(objects.first())).get_string("zvml"), QString("\"Hi\" there"));
    QVERIFY(two.m_text.contains("<zvml>14<zvs>0<zvs>M</zvml>"));
    // Reading exists: its list grows by the new screen once and its force stays; Maths is made.
    QMap<QString, QString> changes;
    for (const QList<QVariant>& change : qAsConst(queued))
        changes.insert(change.at(1).toString(), change.at(2).toString());
    QCOMPARE(changes.value("zvcats.cat-r.s_list"), "s-1," + one_id);
    QVERIFY(!changes.contains("zvcats.cat-r.force"));
    QString made;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        if (it.key().startsWith("zvcats.cat-") && it.key() != "zvcats.cat-r.s_list" &&
            it.key() != "zvcats.cat_list")
            made = it.key();
    QVERIFY(!made.isEmpty());
    QCOMPARE(zv_string(changes.value(made)).get_string("cat_name"), QString("Maths"));
    QCOMPARE(zv_string(changes.value(made)).get_string("force"), QString("2"));
    QCOMPARE(zv_string(changes.value(made)).get_string("s_list"), one_id + "," + two_id);
    QCOMPARE(changes.value("zvcats.cat_list"), "cat-r," + made.mid(7));
    // The order follows once the station holds both.
    QVERIFY(!changes.contains("screen_list"));
    l.editor->update_data(feed(one_id, {"create"}, one.m_text));
    l.editor->update_data(feed(two_id, {"create"}, two.m_text));
    QTRY_COMPARE_WITH_TIMEOUT(queued.last().at(1).toString(), QString("screen_list"), 20000);
    QCOMPARE(queued.last().at(2).toString(), "s-1,s-2,s-3," + one_id + "," + two_id);

    // A file whose records are not screens is refused whole.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(v3_file(first + separator + "no record here", addend));
    file.close();
    answers.paths = QStringList{path};
    l.editor->import_v3_screens();
    QCOMPARE(requests.size(), 2);
}

void test_edit_screens::deletes_selected_screens_after_asking()
{
    loaded l;
    zv_dialog_answers answers;
    QSignalSpy order(l.editor, &zv_edit::add_change_to_content_record_queue);
    QSignalSpy messages(l.editor, &zv_edit::msg_display);
    l.select_only({0, 1, 2});
    l.editor->delete_screen();
    QCOMPARE(messages.last().at(0).toString(), l.f.m_specification.get_string("cannot_delete_screen"));
    QVERIFY(answers.asked.isEmpty());
    l.select_only({0, 1});
    answers.buttons = {QMessageBox::No};
    l.editor->delete_screen();
    QCOMPARE(answers.asked.last().text,
             l.f.m_specification.get_string("delete_screen_warning") + "\n\nOne, Two");
    // Titled with the content's name, never a bare "Zovira Editor:".
    QCOMPARE(answers.asked.last().title, "Zovira Editor: " + l.editor->m_content_record.get_string("name"));
    QVERIFY(!l.editor->m_content_record.get_string("name").isEmpty());
    QCOMPARE(answers.asked.last().default_button, QMessageBox::No);
    QCOMPARE(l.editor->m_tree->topLevelItem(0)->childCount(), 3);
    QVERIFY(order.isEmpty());

    l.select_only({1});
    l.editor->delete_screen();
    QCOMPARE(l.editor->m_tree->topLevelItem(0)->childCount(), 2);
    QCOMPARE(l.editor->version_entry(-1)->screens.size(), 2);
    QCOMPARE(order.last(), (QList<QVariant>{"c-1", "screen_list", "s-1,s-3"}));
    QCOMPARE(l.editor->m_changes.size(), 1);
    QCOMPARE(l.editor->m_changes.first().zvid, QString("s-2"));
    QCOMPARE(l.editor->m_changes.first().change_data.get_string("status"), QString("-1"));
    // The screen after it is shown, with the deletion as its undo step.
    QCOMPARE(l.editor->m_tree->currentItem(), l.row(1));
    QVERIFY(l.editor->m_undo_button->isEnabled());
}

void test_edit_screens::lists_templates_in_the_screen_menu()
{
    loaded l;
    l.add_template("template-b", "beta", "800x600");
    l.add_template("template-a", "Alpha", "800x600");
    l.add_template("template-g", "Gamma", "1024x768");
    l.add_template("template-d", "Dead", "800x600", item("status", "-1"));
    l.editor->create_screen_menu();
    QMenu* menu = l.editor->m_screen_button->menu();
    QVERIFY(menu);
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? "-" : action->text());
    const zv_string& t = l.f.m_specification;
    QCOMPARE(texts,
             (QStringList{t.get_string("ob_screen.create_blank"), t.get_string("ob_screen.duplicate"), "-",
                          "Alpha", "beta", t.get_string("ob_screen.other_sizes"), "-",
                          t.get_string("ob_screen.save_template"), "-", t.get_string("ob_screen.delete")}));
    QCOMPARE(menu->actions().at(5)->menu()->actions().first()->text(), QString("Gamma"));
    QCOMPARE(l.editor->m_templates.size(), 3);
    // Below the station's setting there is no save item.
    l.editor->m_user_type = user_learning_manager;
    l.editor->create_screen_menu();
    QVERIFY(!menu_data(l.editor->m_screen_button->menu()).isEmpty());
    for (const QAction* action : l.editor->m_screen_button->menu()->actions())
        QVERIFY(action->text() != t.get_string("ob_screen.save_template"));
    l.editor->m_settings.set("who_creates_screen_templates", "3");
    l.editor->create_screen_menu();
    bool found = false;
    for (const QAction* action : l.editor->m_screen_button->menu()->actions())
        found |= action->text() == t.get_string("ob_screen.save_template");
    QVERIFY(found);
}

// An open leaves the screen menu to the layout tab's next showing: it then lists what a menu built at
// once would, for the screen size that holds then.
void test_edit_screens::builds_the_screen_menu_for_what_holds_when_its_tab_is_shown()
{
    loaded l;
    l.add_template("template-a", "Alpha", "800x600");
    l.add_template("template-g", "Gamma", "1024x768");
    const auto texts = [&l] {
        QStringList shown;
        for (const QAction* action : l.editor->m_screen_button->menu()->actions())
            shown << (action->isSeparator() ? "-" : action->text());
        return shown;
    };
    const auto reopen = [&l](const QString& size) {
        l.editor->display_versions_and_questions(l.f.content(
            "c-1", {"s-1", "s-2", "s-3"}, item("options_and_buttons", item("screen_size", size))));
        QCOMPARE(l.editor->m_tabs->currentWidget(), l.editor->m_tabs->widget(0));
    };
    const QString other_sizes = l.f.m_specification.get_string("ob_screen.other_sizes");

    reopen("1024x768");
    // Meanwhile the feed brings another size, while the settings tab is still shown.
    l.editor->m_content_record.set("options_and_buttons", item("screen_size", "800x600"));
    QVERIFY(
        l.editor->apply_content_feed("options_and_buttons.screen_size", l.editor->m_content_record.m_text));
    l.editor->m_tree->setCurrentItem(l.row(0));
    QCOMPARE(l.editor->m_tabs->currentWidget(), l.editor->m_layout_tab.data());
    const QStringList shown = texts();
    QCOMPARE(shown.mid(3, 2), (QStringList{"Alpha", other_sizes}));
    l.editor->create_screen_menu();
    QCOMPARE(shown, texts());

    // Shown at once for a size that comes in while the layout tab is shown.
    l.editor->m_content_record.set("options_and_buttons", item("screen_size", "1024x768"));
    QVERIFY(
        l.editor->apply_content_feed("options_and_buttons.screen_size", l.editor->m_content_record.m_text));
    QCOMPARE(texts().mid(3, 2), (QStringList{"Gamma", other_sizes}));
}

void test_edit_screens::saves_and_deletes_templates()
{
    loaded l;
    zv_dialog_answers answers;
    l.screen(0)->m_saved_data.set("flagged", "2");
    l.screen(0)->m_saved_data.set("flagged_by", "Ada");
    QSignalSpy requests(l.editor, &zv_edit::call_to_connection_signal);
    answers.texts = QStringList{"  My   <Tmpl>  "};
    l.editor->save_as_template();
    QCOMPARE(requests.size(), 1);
    const zv_string made = sent_record(requests.first());
    QVERIFY(made.get_string("zvid").startsWith("template-"));
    QCOMPARE(zv_string(requests.first().at(0).toString()).get_string("zvid"), made.get_string("zvid"));
    QCOMPARE(made.get_string("template_name"), QString("My &lt;Tmpl&gt;"));
    QCOMPARE(made.get_string("content_id"), QString("zv_special_template"));
    QCOMPARE(made.get_string("template_screen_size"), QString("800x600"));
    QCOMPARE(made.get_string("screen_id"), QString("One"));
    QVERIFY(!made.m_text.contains("flagged") &&
            !made.m_text.contains(QRegularExpression("zv_object-a[^0-9a-f-]")));

    // An empty name is refused with a message.
    answers.texts = QStringList{"   "};
    l.editor->save_as_template();
    QCOMPARE(answers.asked.last().kind, modal_warning);
    QCOMPARE(answers.asked.last().text, l.f.m_specification.get_string("template_name_empty_warning"));
    QCOMPARE(requests.size(), 1);

    // The same name again asks first, and replaces that template's record.
    l.f.m_table->amend_record(made.m_text);
    l.editor->m_cid_hash.insert("zv_special_template", made.get_string("zvid"));
    l.editor->create_screen_menu();
    QCOMPARE(l.editor->m_screen_button->menu()->actions().at(3)->text(), QString("My <Tmpl>"));
    answers.texts = QStringList{"My <Tmpl>"};
    answers.buttons = {QMessageBox::No};
    l.editor->save_as_template();
    QCOMPARE(requests.size(), 1);
    answers.texts = QStringList{"My <Tmpl>"};
    l.editor->save_as_template();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(sent_record(requests.last()).get_string("zvid"), made.get_string("zvid"));

    // "delete delete" and the name queue the template's deletion and ask the page to save.
    QSignalSpy saves(l.editor, &zv_edit::check_for_content_save);
    answers.texts = QStringList{"delete delete Nothing"};
    l.editor->save_as_template();
    QVERIFY(l.editor->m_changes.isEmpty());
    answers.texts = QStringList{"My <Tmpl> delete delete"};
    l.editor->save_as_template();
    QCOMPARE(l.editor->m_changes.size(), 1);
    QCOMPARE(l.editor->m_changes.first().zvid, made.get_string("zvid"));
    QCOMPARE(l.editor->m_changes.first().change_data.get_string("status"), QString("-1"));
    QCOMPARE(saves.last().at(0).toBool(), true);
    QCOMPARE(requests.size(), 2);
}

void test_edit_screens::builds_and_dispatches_the_tree_menus()
{
    loaded l;
    QFile::remove(zv_screen_transfer::clipboard_path());
    auto* next = dynamic_cast<zv_tree_item*>(l.editor->m_tree->topLevelItem(0));
    std::unique_ptr<QMenu> menu(l.editor->build_tree_menu(next));
    QCOMPARE(menu_data(menu.get()), (QStringList{"display_report", "export_screens", "import_screens",
                                                 "copy_screens", "paste_screens", "import_v3_screens"}));
    QVERIFY(!menu->actions().at(4)->isEnabled());
    l.editor->m_user_type = user_database_manager;
    l.editor->m_pass_rules_source_name = "Lender";
    l.editor->m_pass_rules_source = item("name", "Lender") + item("pass_rules", item("rule0", "r")) +
                                    item("zvcats", item("cat_list", ""));
    menu.reset(l.editor->build_tree_menu(next));
    QCOMPARE(menu_data(menu.get()), (QStringList{"display_report", "copy_screens", "paste_screens",
                                                 "import_v3_screens", "copy_pass_rules"}));
    QCOMPARE(menu->actions().last()->text(),
             l.f.m_specification.get_string("copy_pass_rules.menu") + " Lender");

    // The screen menu copies the selected screens, whichever was clicked; then pasting is offered.
    auto* screen_row = dynamic_cast<zv_tree_item*>(l.row(2));
    menu.reset(l.editor->build_tree_menu(screen_row));
    QCOMPARE(menu_data(menu.get()), (QStringList{"copy_individual_screen", "paste_individual_screen"}));
    l.select_only({0, 1});
    l.editor->dispatch_tree_menu("copy_individual_screen");
    QCOMPARE(decipher(zv_screen_transfer::clipboard_path()).count(separator), 1);
    menu.reset(l.editor->build_tree_menu(screen_row));
    QVERIFY(menu->actions().at(1)->isEnabled());
    QVERIFY(!l.editor->build_tree_menu(nullptr));
    zv_tree_item previous(QIcon(), "Version 1", QString(), "v1", 1, tree_previous_version_local);
    QVERIFY(!l.editor->build_tree_menu(&previous));
    // A right-click on empty space shows no menu but ends the highlight.
    l.editor->m_sparkle->start(QList<zv_tree_item*>{next});
    QVERIFY(QMetaObject::invokeMethod(l.editor, "tree_content_menu", Q_ARG(QPoint, QPoint(5, 5000))));
    QVERIFY(l.editor->m_sparkle->m_items.isEmpty());

    QSignalSpy queued(l.editor, &zv_edit::add_change_to_content_record_queue);
    l.editor->dispatch_tree_menu("copy_pass_rules");
    QCOMPARE(queued.size(), 2);
    QCOMPARE(queued.at(0), (QList<QVariant>{"c-1", "pass_rules", item("rule0", "r")}));
    QCOMPARE(queued.at(1).at(1).toString(), QString("zvcats"));
    QSignalSpy requests(l.editor, &zv_edit::call_to_connection_signal);
    l.editor->dispatch_tree_menu("paste_individual_screen");
    QCOMPARE(requests.size(), 2);
    l.editor->dispatch_tree_menu("no such item");
    QCOMPARE(requests.size(), 2);
    QFile::remove(zv_screen_transfer::clipboard_path());
}

void test_edit_screens::reports_the_next_version()
{
    const QString objects =
        item("zv_object-h",
             item("otype", "1") + item("zvml", "0<zvs>1<zvs>Capital <i>&amp; x<zvb>0<zvs>0<zvs>more")) +
        "\n" + item("zv_object-k", item("otype", "4")) + "\n" +
        item("zv_object-f", item("otype", "8") + item("field_type", "7")) + "\n" +
        item("zv_object-g", item("otype", "8") + item("field_type", "4")) + "\n" +
        item("zv_object-s", item("otype", "11")) + "\n" + item("zv_object-u", item("otype", "13"));
    loaded l(item("name", "A &lt; B") +
             item("zvcats",
                  item("cat_list", "c1,c2") +
                      item("c1", item("cat_name", "Reading") + item("cat_type", "1") +
                                     item("s_list", "s-2,s-9,s-1")) +
                      item("c2", item("cat_name", "Empty") + item("cat_type", "99") + item("s_list", ""))));
    l.editor->m_content_record.set("name", "A &lt; B");
    l.screen(0)->m_working_data.set("object_list", objects);
    l.screen(0)->m_working_data.set("results_text_list", "zv_object-h;zv_object-f;zv_object-g");
    const QString html = l.editor->content_report_html();
    const zv_string& t = l.f.m_specification;
    auto key = [&t](const QString& name) { return t.get_string("display_content_report." + name); };
    QVERIFY(html.startsWith("<h1>A &lt; B</h1>\n"));
    QVERIFY(html.contains("<p>" + key("number_of_questions") + " 3</p>\n"));
    const QString reading_type = t.get_gap_list("category_types", ",").at(1);
    QVERIFY(html.contains("<h4>Reading</h4>\n<p><i>" + reading_type +
                          "</i></p>\n<ol>\n<li>Two</li>\n<li>One</li>\n</ol>\n"));
    QVERIFY(html.contains("<h4>Empty</h4>\n<ol>\n</ol>\n"));
    // The heading is the first paragraph's last run of the first results object, as plain text.
    QVERIFY(html.contains("<h4>One: Capital &lt;i&gt;&amp; x</h4>\n"));
    QVERIFY(html.contains("<p>" + key("number_of_text_areas") + " 1</p>\n"));
    QVERIFY(html.contains("<p>" + key("number_of_fields") + " 2</p>\n"));
    QVERIFY(html.contains("<p> &nbsp; " + key("field_type_integer") + " 1</p>\n"));
    QVERIFY(!html.contains(key("field_type_ft_flex")));
    QVERIFY(html.contains("<p>" + key("number_of_audios") + " 1</p>\n"));
    QVERIFY(!html.contains(key("number_of_videos")));
    QVERIFY(html.contains("<p style=\"color:red;\">" + key("unlinked_objects") + " 1</p>\n"));
    QVERIFY(html.contains("<br/>\n<h4>Three</h4>\n"));

    // One window for every report, titled for the content.
    l.editor->display_content_report();
    QPointer<QTextEdit> window = l.editor->m_report_text;
    QVERIFY(window && window->isVisible() && window->isReadOnly());
    QCOMPARE(window->windowTitle(), key("for") + " A < B");
    window->resize(640, 420);
    l.editor->display_content_report();
    QCOMPARE(l.editor->m_report_text.data(), window.data());
    QCOMPARE(window->size(), QSize(640, 420));
    l.editor->clear(false);
    QVERIFY(window->isHidden() && window->toPlainText().isEmpty());
}

void test_edit_screens::prints_the_report()
{
    QString categories;
    QStringList ids;
    for (int i = 0; i < 90; ++i) {
        ids << "k" + QString::number(i);
        categories +=
            item(ids.last(), item("cat_name", "Category " + QString::number(i)) + item("s_list", "s-1"));
    }
    loaded l(item("zvcats", item("cat_list", ids.join(",")) + categories));
    l.editor->display_content_report();
    QVERIFY(l.editor->m_report_text);
    std::unique_ptr<QMenu> menu(l.editor->build_report_menu());
    QCOMPARE(menu_data(menu.get()), (QStringList{"copy_all", "print_preview", "print"}));
    zv_dialog_answers answers;
    // Cancelled, nothing is printed.
    answers.buttons = {QMessageBox::Cancel};
    l.editor->dispatch_report_menu("print");
    QCOMPARE(answers.asked.last().kind, modal_print);
    QCOMPARE(answers.asked.last().title,
             l.f.m_specification.get_string("display_content_report.print_title"));

    QVERIFY(!QFile::exists(answers.print_file));
    const QString pdf = l.f.m_home.path() + "/report.pdf";
    answers.print_file = pdf;
    l.editor->dispatch_report_menu("print");
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    const int pages = pdf_pages(pdf);
    QVERIFY(pages > 1);
    answers.print_file = l.f.m_home.path() + "/preview.pdf";
    l.editor->dispatch_report_menu("print_preview");
    QCOMPARE(answers.asked.last().kind, modal_print_preview);
    QCOMPARE(pdf_pages(answers.print_file), pages);
    // The preview draws the same pages; its first page is kept as a picture.
    QPrinter preview_printer(QPrinter::ScreenResolution);
    QPrintPreviewWidget preview(&preview_printer);
    connect(&preview, &QPrintPreviewWidget::paintRequested, l.editor, &zv_edit::print_content_report);
    preview.setViewMode(QPrintPreviewWidget::SinglePageView);
    preview.resize(600, 800);
    preview.show();
    preview.updatePreview();
    QCOMPARE(preview.pageCount(), pages);
    QVERIFY(preview.grab().save(QDir::tempPath() + "/zv_report_preview.png"));
}

QTEST_MAIN(test_edit_screens)
#include "test_edit_screens.moc"
