// A client that the crash tests kill: it logs on (personal database or a station), types edits into the
// pages of a real view, saves one of them when told to, says "ready" and waits.
// Arguments: data folder, connection record (empty for the personal database), then pairs of a place
// and a new value. A place is a name in the found table of the content page, or "<page>/<name>": a
// name in that page's found table (page_user_groups, page_accounts) or the line edit of that setting
// (page_database), or "screen:" + a content's zvid with "<screen zvid>|<tag>|<value>" as the
// value: a screen change queued in that content's editor. A new value starting with "save:" is saved before
// the next edit is typed. "type:" + a content's zvid with "<screen zvid>|<object id>|<text>" types the text
// into that text object's in-place editor, which stays open; the client is ready once the typing has
// reached the file of unsent changes (or 10 s later, so that a client that never writes it is still killed).
// "steady:" + a content's zvid with "<screen zvid>|<object id>|<text>|<ms between keys>" types the text
// one key at a time and is ready at once after the last key, without waiting for the file.
// "note:" + a content's zvid with "<rule row>|<text>" and "name:" + a content's zvid with
// "<screen zvid>|<text>" type the text over a rule's note or a screen's name in its cell editor, which
// stays open; the client is ready once the text has reached its file of unsent changes (or 10 s later).
// "paste:" + a content's zvid with "<screen zvid>|<count>" adds count copies of that screen as a paste
// does and is ready at once.
#include "../common/zv_station_client.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_edit.h"
#include "zv_graphics_text_item.h"
#include "zv_modal.h"
#include "zv_page_accounts.h"
#include "zv_page_content.h"
#include "zv_page_database.h"
#include "zv_page_interface.h"
#include "zv_page_user_groups.h"
#include "zv_password_store.h"
#include "zv_save_queue.h"
#include "zv_screen_tree.h"
#include "zv_table.h"
#include "zv_tree_item.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

QTableWidget* found_table(QWidget* page)
{
    if (auto* content = qobject_cast<zv_page_content*>(page))
        return content->m_found_table;
    if (auto* groups = qobject_cast<zv_page_user_groups*>(page))
        return groups->m_found_table;
    if (auto* accounts = qobject_cast<zv_page_accounts*>(page))
        return accounts->m_found_table;
    return nullptr;
}

// Types the value at the place; false when the place is not there.
bool type_into(QWidget* page, const QString& name, const QString& value)
{
    if (auto* database = qobject_cast<zv_page_database*>(page)) {
        auto* line = database->findChild<QLineEdit*>(name);
        if (!line)
            return false;
        line->setText(value);
        return true;
    }
    QTableWidget* table = found_table(page);
    const int row = table ? zv_found_row(table, name) : -1;
    if (row < 0)
        return false;
    table->item(row, 2)->setText(value);
    return true;
}

// Types the text into the object's in-place editor and leaves it open; false when the object is not there.
// With a gap, one key goes in every gap ms and the file of unsent changes is not waited for.
bool type_in_place(zv_edit* editor, const QStringList& parts, int gap_ms = 0)
{
    auto* next = editor->m_tree ? editor->m_tree->topLevelItem(0) : nullptr;
    for (int i = 0; next && i < next->childCount(); ++i)
        if (auto* row = dynamic_cast<zv_tree_item*>(next->child(i)); row && row->m_id == parts.at(0))
            editor->m_tree->setCurrentItem(row);
    zv_screen* screen = editor->shown_screen();
    zv_object* object = screen && screen->m_zvid == parts.at(0) ? screen->find_object(parts.at(1)) : nullptr;
    auto* text = object ? dynamic_cast<zv_graphics_text_item*>(object->edit_item()) : nullptr;
    if (!text)
        return false;
    text->start_editing();
    if (!text->m_editor)
        return false;
    if (gap_ms > 0) {
        for (int i = 0; i < parts.at(2).size() && text->m_editor; ++i) {
            if (i > 0)
                QTest::qWait(gap_ms);
            QTest::keyClick(text->m_editor, parts.at(2).at(i).toLatin1());
        }
        return text->m_editor;
    }
    QTest::keyClicks(text->m_editor, parts.at(2));
    const QString tag = parts.at(1) + ".zvml";
    const auto journalled = [&] {
        const int index = find_change(editor->m_unsent->queued(), parts.at(0));
        return index >= 0 &&
               editor->m_unsent->queued().at(index).change_data.get_string(tag).contains(parts.at(2));
    };
    QTest::qWaitFor(journalled, 10000);
    return text->m_editor;
}

// Types the text over the cell's text in its line editor, left open, and waits until journalled() or 10 s.
bool type_in_cell(QAbstractItemView* view, const QModelIndex& index, const QString& text,
                  const std::function<bool()>& journalled)
{
    if (!index.isValid())
        return false;
    view->setCurrentIndex(index);
    view->edit(index);
    auto* line = qobject_cast<QLineEdit*>(view->indexWidget(index));
    if (!line)
        return false;
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::qWaitFor(journalled, 10000);
    return view->indexWidget(index) == line;
}

// The queued value of the tag in the record's change, or a null string.
QString queued_value(const QList<s_change>& queued, const QString& zvid, const QString& tag)
{
    const int index = find_change(queued, zvid);
    return index >= 0 ? queued.at(index).change_data.get_string(tag) : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3)
        return 2;
    zv_password_store::set_available(false);
    zv_modal::set_handler([](const s_modal_request&) {
        s_modal_answer answer;
        answer.button = QMessageBox::Yes;
        return answer;
    });
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
    zv_string specification;
    if (!specification.load_file(QStringLiteral(ZV_BINARY_DIR "/Resources/specification.txt")))
        return 3;
    const QString folder = arguments.at(1);
    const QString record = arguments.at(2).isEmpty()
                               ? "<connection_id>local_id</connection_id><connection_name>My database"
                                 "</connection_name>"
                               : arguments.at(2);
    QDir().mkpath(folder);
    zv_connect connection(nullptr, record, arguments.at(2).isEmpty() ? 0 : 1, folder,
                          specification.get_string("connection_strings"));
    if (!connection.m_database_cache.local_database && !zv_log_on_and_wait(connection))
        return 4;
    zv_dock view("View", nullptr, specification.m_text, QList<zv_connect*>{&connection},
                 connection.m_connection.get_string("connection_id"), QString());
    if (view.m_connection_index < 0)
        view.make_connection(0);
    for (int i = 3; i + 1 < arguments.size(); i += 2) {
        if (arguments.at(i).startsWith("type:") || arguments.at(i).startsWith("steady:")) {
            auto* content = qobject_cast<zv_page_content*>(view.page("page_content"));
            const bool steady = arguments.at(i).startsWith("steady:");
            const QStringList parts = arguments.at(i + 1).split('|');
            if (!content || !content->m_edit || parts.size() != (steady ? 4 : 3))
                return 8;
            content->view_button_slot(arguments.at(i).mid(arguments.at(i).indexOf(':') + 1));
            if (!type_in_place(content->m_edit, parts, steady ? parts.at(3).toInt() : 0))
                return 9;
            continue;
        }
        if (arguments.at(i).startsWith("note:") || arguments.at(i).startsWith("name:")) {
            auto* content = qobject_cast<zv_page_content*>(view.page("page_content"));
            const QStringList parts = arguments.at(i + 1).split('|');
            if (!content || !content->m_edit || parts.size() != 2)
                return 8;
            const QString zvid = arguments.at(i).mid(5);
            content->view_button_slot(zvid);
            zv_edit* editor = content->m_edit;
            bool typed = false;
            if (arguments.at(i).startsWith("note:")) {
                QTableWidget* rules = editor->m_rules_table;
                const int row = parts.at(0).toInt();
                const QString tag = "pass_rules." + rules->item(row, 0)->text() + ".text";
                typed = type_in_cell(rules, rules->model()->index(row, 9), parts.at(1), [&] {
                    return queued_value(content->changes(), zvid, tag) == parts.at(1);
                });
            } else {
                QTreeWidgetItem* next = editor->m_tree->topLevelItem(0);
                for (int n = 0; n < next->childCount() && !typed; ++n)
                    if (auto* row = dynamic_cast<zv_tree_item*>(next->child(n));
                        row && row->m_id == parts.at(0))
                        typed = type_in_cell(
                            editor->m_tree,
                            editor->m_tree->model()->index(n, 0, editor->m_tree->model()->index(0, 0)),
                            parts.at(1), [&] {
                                return queued_value(editor->m_unsent->queued(), parts.at(0), "screen_id") ==
                                       parts.at(1);
                            });
            }
            if (!typed)
                return 9;
            continue;
        }
        if (arguments.at(i).startsWith("paste:")) {
            auto* content = qobject_cast<zv_page_content*>(view.page("page_content"));
            const QStringList parts = arguments.at(i + 1).split('|');
            if (!content || !content->m_edit || parts.size() != 2)
                return 8;
            content->view_button_slot(arguments.at(i).mid(6));
            zv_edit* editor = content->m_edit;
            const QString screen = editor->m_content_edit_table
                                       ? editor->m_content_edit_table->get_record(parts.at(0))
                                       : QString();
            if (screen.isEmpty())
                return 9;
            QStringList texts;
            for (int n = parts.at(1).toInt(); n > 0; --n)
                texts << screen;
            editor->add_screens(texts, true);
            continue;
        }
        // A screen change: "screen:" + the content's zvid, then "<screen zvid>|<tag>|<value>".
        if (arguments.at(i).startsWith("screen:")) {
            QString change = arguments.at(i + 1);
            const bool save = change.startsWith("save:");
            const QStringList parts = change.remove(0, save ? 5 : 0).split('|');
            auto* content = qobject_cast<zv_page_content*>(view.page("page_content"));
            if (!content || !content->m_edit || parts.size() != 3)
                return 8;
            content->view_button_slot(arguments.at(i).mid(7));
            content->m_edit->add_change_to_queue(parts.at(0), QString(), parts.at(1), parts.at(2), QString(),
                                                 QString());
            if (save && !content->check_for_save(false))
                return 7;
            continue;
        }
        const QString place = arguments.at(i);
        const int slash = place.indexOf('/');
        QWidget* page = view.page(slash > 0 ? place.left(slash) : QStringLiteral("page_content"));
        if (!page)
            return 5;
        QString value = arguments.at(i + 1);
        const bool save = value.startsWith("save:");
        if (!type_into(page, place.mid(slash + 1), value.remove(0, save ? 5 : 0)))
            return 6;
        // The edit's own events are done before the next one, as when a user types.
        QTest::qWait(20);
        if (save && !zv_pages::check_for_save(page, false))
            return 7;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}
