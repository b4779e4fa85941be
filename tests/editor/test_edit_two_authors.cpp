// Two authors on one content at once, against the stand-in station: a screen that one author deletes
// while another types into it, judged on what the typist's next log-on shows and the station stores.
#include "../common/zv_dialog_answers.h"
#include "../common/zv_kill_child.h"
#include "../common/zv_main_window.h"
#include "editor_station_fixture.h"
#include "zv_dock.h"
#include "zv_graphics_text_item.h"
#include "zv_item.h"
#include "zv_message.h"
#include "zv_modal.h"
#include "zv_save_queue.h"

#include <QtTest>

#include <algorithm>

namespace {

const int k_wait = 60000;

// How the typist meets the deletion.
enum e_variant
{
    // The text's editor still open, the typing journalled.
    variant_open,
    // Deleted 100 ms after the last key, before the journal has it.
    variant_soon,
    // The typist's save never answered, the deletion meanwhile.
    variant_cut,
    // The deletion's pushes lost on the way: the typist saves into a screen that is gone.
    variant_dropped,
    // The typist's program killed while typing (the journal keeps the text), the deletion meanwhile.
    variant_killed,
};

// Who of the two restorers goes away right after saving: its view closed before the station has
// answered, so that it hears nothing of the other's restore and saves nothing again.
enum e_leaver
{
    leaver_none,
    // The restorer whose save the station carries out second.
    leaver_later,
    // The restorer whose save the station carries out first.
    leaver_earlier,
};

QString element(const QString& tag, const QString& value)
{
    return "<" + tag + ">" + value + "</" + tag + ">";
}

} // namespace

Q_DECLARE_METATYPE(e_variant)
Q_DECLARE_METATYPE(e_leaver)

class test_edit_two_authors : public QObject, editor_station_test
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(set_up_and_start());
        zv_answer_every_question_yes();
        bool ok = false;
        m_station.command({"editor_fixtures"}, &ok);
        QVERIFY(ok);
    }
    void cleanupTestCase() { zv_modal::set_handler(nullptr); }
    void cleanup()
    {
        zv_answer_every_question_yes();
        QVERIFY(m_station.misbehave("normal"));
        QVERIFY(m_station.drop_pushes(0));
    }

    void keeps_the_typing_of_a_screen_deleted_under_it_data();
    void keeps_the_typing_of_a_screen_deleted_under_it();
    void merges_two_restores_saved_in_one_turn_data();
    void merges_two_restores_saved_in_one_turn();
    void offers_back_a_saved_text_saved_over_data();
    void offers_back_a_saved_text_saved_over();

private:
    // A content of two screens, each with one text object "zv_object_1".
    void put_two_screens(const QString& content, const QStringList& screens)
    {
        QVERIFY(m_station.put_record("content_records",
                                     element("zvid", content) + element("name", "Two authors " + content) +
                                         element("c_type", "1") + element("status", "0") +
                                         element("account_id", element("a", zv_fixture_zvid("ac", 1))) +
                                         element("cuid", "ta") + element("screen_list", screens.join(",")) +
                                         element("options_and_buttons", element("visual_style", "0"))) >= 0);
        for (int i = 0; i < screens.size(); ++i)
            QVERIFY(
                m_station.put_record(
                    "content_edit",
                    element("zvid", screens.at(i)) + element("content_id", content) + element("status", "1") +
                        element("screen_id", "Screen " + QString::number(i + 1)) +
                        element("object_list",
                                element("zv_object_1",
                                        element("otype", "1") +
                                            element("position", element("left", "40") + element("top", "40") +
                                                                    element("width", "300") +
                                                                    element("height", "60")) +
                                            element("zvml", "0<zvs>0<zvs>Stored")))) >= 0);
    }

    // The author logged on as connection number with the content shown.
    editor_client author_on(const QString& user, quint16 number, const QString& content)
    {
        editor_client made = log_on(user, number);
        if (made.page)
            made.page->view_button_slot(content);
        return made;
    }

    // The author deletes the screen, as the tree's Delete does, and says Yes.
    static void delete_screen_of(const editor_client& author, const QString& zvid)
    {
        author.editor->m_tree->setCurrentItem(next_row(author, zvid));
        author.editor->m_tree->clearSelection();
        next_row(author, zvid)->setSelected(true);
        author.editor->delete_screen();
        QVERIFY(!next_row(author, zvid));
    }

    // The screens the station holds of the content, in its order, that are not deleted and hold text.
    QStringList stored_with(const QString& content, const QString& text)
    {
        QStringList found;
        for (const QString& zvid : station_order(content)) {
            const zv_string record(m_station.record("content_edit", zvid));
            if (record.get_string("status") == "1" && record.get_string("object_list").contains(text))
                found << zvid;
        }
        return found;
    }
};

void test_edit_two_authors::keeps_the_typing_of_a_screen_deleted_under_it_data()
{
    QTest::addColumn<e_variant>("variant");
    QTest::addColumn<bool>("restore");
    QTest::addColumn<int>("number");
    QTest::newRow("editor left open, restored") << variant_open << true << 10;
    QTest::newRow("editor left open, kept in a new screen") << variant_open << false << 12;
    QTest::newRow("deleted 100 ms after the last key, restored") << variant_soon << true << 14;
    QTest::newRow("deleted 100 ms after the last key, kept in a new screen") << variant_soon << false << 16;
    QTest::newRow("typist's save cut, restored") << variant_cut << true << 18;
    QTest::newRow("typist's save cut, kept in a new screen") << variant_cut << false << 20;
    QTest::newRow("deletion's pushes dropped, restored") << variant_dropped << true << 22;
    QTest::newRow("deletion's pushes dropped, kept in a new screen") << variant_dropped << false << 24;
    QTest::newRow("typist killed, restored") << variant_killed << true << 26;
    QTest::newRow("typist killed, kept in a new screen") << variant_killed << false << 28;
}

// B types into a text object of a screen through the real main window; C deletes that screen. B is
// asked (restore the screen, or keep the changes in a new screen), at once or at the next log-on when B
// never heard of the deletion; after that answer and a Save, a new log-on of B shows B's text in a
// screen that the station holds, not deleted and in the content's order: the deleted one brought back,
// or a new one beside it. Asked once, whatever the door.
void test_edit_two_authors::keeps_the_typing_of_a_screen_deleted_under_it()
{
    QFETCH(e_variant, variant);
    QFETCH(bool, restore);
    QFETCH(int, number);
    const QString content = zv_fixture_zvid("c", number);
    const QString typed_screen = zv_fixture_zvid("screen", number);
    const QString other_screen = zv_fixture_zvid("screen", number + 1);
    put_two_screens(content, {typed_screen, other_screen});
    const QString typed = QString("Typed by B, row %1").arg(number);
    const QString deleted_text =
        m_specification.get_string("screen_deleted_by_another_question").section("%name", 0, 0).left(30);
    QVERIFY(!deleted_text.isEmpty());
    QStringList asked;
    zv_modal::set_handler([&](const s_modal_request& request) {
        s_modal_answer given;
        given.button = QMessageBox::Yes;
        if (request.text.startsWith(deleted_text)) {
            asked << request.text;
            given.button = restore ? QMessageBox::Yes : QMessageBox::No;
        }
        return given;
    });
    const auto status = [&] {
        return zv_string(m_station.record("content_edit", typed_screen)).get_string("status");
    };
    const quint16 b_number = quint16(number);
    const quint16 c_number = quint16(number + 1);
    if (variant == variant_killed) {
        QVERIFY(zv_run_and_kill({folder(b_number), m_station.connection_record("super", "super-pass"),
                                 "type:" + content, typed_screen + "|zv_object_1|" + typed},
                                {}, k_wait));
        editor_client c = author_on("dbmanager", c_number, content);
        QVERIFY(c.editor);
        delete_screen_of(c, typed_screen);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QString("-1"), k_wait);
    } else {
        editor_client b = author_on("super", b_number, content);
        editor_client c = author_on("dbmanager", c_number, content);
        QVERIFY(b.editor && c.editor);
        zv_test_main_window main;
        QVERIFY(main.hold(b.view.get()));
        b.editor->m_tree->setCurrentItem(next_row(b, typed_screen));
        zv_screen* at_b = next_screen(b, typed_screen);
        QVERIFY(at_b && at_b->m_selected && at_b->find_object("zv_object_1"));
        auto* text = dynamic_cast<zv_graphics_text_item*>(at_b->find_object("zv_object_1")->edit_item());
        QVERIFY(text);
        text->start_editing();
        QVERIFY(text->m_editor);
        if (variant == variant_cut) {
            b.editor->m_save_timer.setInterval(3000);
            QVERIFY(m_station.misbehave("ignore", 1, "editor_c_edit_change"));
        }
        const int changes = m_station.request_count("editor_c_edit_change");
        QTest::keyClicks(text->m_editor, typed);
        const auto journalled = [&] {
            const int queued = find_change(b.editor->m_changes, typed_screen);
            return queued >= 0 &&
                   b.editor->m_changes.at(queued).change_data.get_string("zv_object_1.zvml").contains(typed);
        };
        const bool dropped = variant == variant_dropped;
        if (variant == variant_open || dropped)
            QTRY_VERIFY_WITH_TIMEOUT(journalled(), k_wait);
        if (variant == variant_soon)
            QTest::qWait(100);
        if (variant == variant_cut) {
            b.page->save_button_slot();
            QVERIFY(m_station.wait_for_request("editor_c_edit_change", changes + 1, k_wait));
        }
        if (dropped)
            QVERIFY(m_station.drop_pushes(2));

        delete_screen_of(c, typed_screen);
        if (dropped) {
            QTRY_COMPARE_WITH_TIMEOUT(status(), QString("-1"), k_wait);
            QTRY_VERIFY_WITH_TIMEOUT(!station_order(content).contains(typed_screen), k_wait);
            QVERIFY(m_station.drop_pushes(0));
            // B never heard of it and saves into the screen that is gone.
            QVERIFY(text->m_editor);
            b.page->save_button_slot();
            QTRY_VERIFY_WITH_TIMEOUT(zv_string(m_station.record("content_edit", typed_screen))
                                         .get_string("object_list")
                                         .contains(typed),
                                     k_wait);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, k_wait);
            QVERIFY2(asked.first().contains(typed), qPrintable(asked.first()));
        }
        if (variant == variant_cut)
            QTRY_VERIFY_WITH_TIMEOUT(b.editor->in_flight().isEmpty(), k_wait);
    }

    // B's next log-on: asked now when not before, then Save.
    {
        editor_client again = log_on("super", b_number);
        QVERIFY(again.editor);
        // Told before the content is shown that the changes waiting are of a screen that is gone.
        if (variant == variant_killed) {
            const QString told = again.view->m_message->m_label->text();
            QVERIFY2(told.startsWith(m_specification.get_string("deleted_screen_changes_not_saved_warning")
                                         .section("%name", 0, 0)) &&
                         told.contains("Screen 1"),
                     qPrintable(told));
        }
        again.page->view_button_slot(content);
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, k_wait);
        QVERIFY2(asked.first().contains(typed), qPrintable(asked.first()));
        again.page->save_button_slot();
        const auto waiting = [&] {
            QStringList left;
            if (!again.editor->in_flight().isEmpty())
                left << "screen changes on their way";
            if (!again.editor->m_changes.isEmpty())
                left << "screen changes queued: " + again.editor->m_changes.first().change_list;
            if (!again.page->in_flight().isEmpty() || !again.page->changes().isEmpty())
                left << "content changes";
            if (!again.editor->m_unsent_screens->queued().isEmpty())
                left << "new screens";
            if (stored_with(content, typed).isEmpty())
                left << "no stored screen holds the text; order " + station_order(content).join(",") +
                            "; status " + status();
            return left.join(" | ");
        };
        QTRY_VERIFY2_WITH_TIMEOUT(waiting().isEmpty(), qPrintable(waiting()), k_wait);
    }

    editor_client later = author_on("super", b_number, content);
    QVERIFY(later.editor);
    const QStringList kept = stored_with(content, typed);
    QCOMPARE(kept.size(), 1);
    QVERIFY(next_rows(later).contains(kept.first()));
    QVERIFY(next_rows(later).contains(other_screen));
    if (restore) {
        QCOMPARE(kept.first(), typed_screen);
    } else {
        QVERIFY(kept.first() != typed_screen);
        QCOMPARE(status(), QString("-1"));
        QVERIFY(!next_rows(later).contains(typed_screen));
    }
    zv_screen* shown = next_screen(later, kept.first());
    QVERIFY(shown);
    QVERIFY(shown->m_working_data.get_string("object_list").contains(typed));
    QCOMPARE(asked.size(), 1);
}

void test_edit_two_authors::merges_two_restores_saved_in_one_turn_data()
{
    QTest::addColumn<e_leaver>("leaver");
    QTest::addColumn<int>("number");
    QTest::newRow("both stay") << leaver_none << 60;
    QTest::newRow("the later saver closes its view") << leaver_later << 64;
    QTest::newRow("the earlier saver closes its view") << leaver_earlier << 68;
}

// B types into a text object and D moves it; C deletes it. B and D both restore it and save, and the
// station carries out both saves in one turn (B's first), so that neither has heard the other's: the
// station ends with B's text at D's place (the box as B's text sized it), and the screens show it, also
// when one of them closed its view right after saving. Judged on the stored object and on a new log-on
// of the deleter.
void test_edit_two_authors::merges_two_restores_saved_in_one_turn()
{
    QFETCH(e_leaver, leaver);
    QFETCH(int, number);
    const QString content = zv_fixture_zvid("c", number);
    const QString screen = zv_fixture_zvid("screen", number);
    put_two_screens(content, {screen, zv_fixture_zvid("screen", number + 1)});
    QVERIFY(put_user(160, "ed_deleter", 4, QString(), "Deleter"));
    editor_client b = author_on("super", quint16(number), content);
    editor_client d = author_on("dbmanager", quint16(number + 1), content);
    editor_client c = author_on("ed_deleter", quint16(number + 2), content);
    QVERIFY(b.editor && d.editor && c.editor);
    for (const editor_client* author : {&b, &d, &c})
        author->editor->m_tree->setCurrentItem(next_row(*author, screen));
    QPointer<zv_screen> at_b = next_screen(b, screen);
    QPointer<zv_screen> at_d = next_screen(d, screen);
    zv_screen* at_c = next_screen(c, screen);
    const QString id = "zv_object_1";
    QVERIFY(at_b && at_d && at_c && at_b->find_object(id) && at_d->find_object(id) && at_c->find_object(id));
    const auto stored_object = [&] {
        return zv_string(
            zv_string(zv_string(m_station.record("content_edit", screen)).get_string("object_list"))
                .get_string(id));
    };
    const QString typed = "Typed by B before the restores";
    zv_test_main_window main;
    QVERIFY(main.hold(b.view.get()));
    auto* text = dynamic_cast<zv_graphics_text_item*>(at_b->find_object(id)->edit_item());
    QVERIFY(text);
    text->start_editing();
    QTest::keyClicks(text->m_editor, typed);
    QTRY_VERIFY_WITH_TIMEOUT(find_change(b.editor->m_changes, screen) >= 0, k_wait);
    const zv_string before(stored_object().get_string("position"));
    at_d->find_object(id)->edit_item()->move_object(7, 9, true);
    const zv_string by_d(at_d->find_object(id)->m_working_data.get_string("position"));
    QVERIFY(!by_d.is_empty() && by_d.m_text != before.m_text);
    // The text that B typed may size its box, on a loaded machine after the keys: each value of the
    // place is D's where D moved it, else B's as B saves it.
    zv_string both;
    const auto placed = [&both](const QString& position) { return at_place(position, both); };

    at_c->select_items({id});
    at_c->delete_object();
    c.page->save_button_slot();
    QTRY_VERIFY_WITH_TIMEOUT(stored_object().is_empty(), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(at_b->find_object(id) && at_d->find_object(id), k_wait);

    // Both saves reach the station before either is carried out, B's first.
    QVERIFY(m_station.hold_requests("editor_c_edit_change", 2));
    both = met_place(before, zv_string(at_b->find_object(id)->m_working_data.get_string("position")), by_d);
    b.page->save_button_slot();
    QTRY_VERIFY_WITH_TIMEOUT(b.connection->m_socket && b.connection->m_socket->bytesToWrite() == 0, k_wait);
    if (leaver == leaver_earlier)
        b.view.reset();
    d.page->save_button_slot();
    if (leaver == leaver_later)
        d.view.reset();
    QList<editor_client*> staying;
    for (editor_client* author : {&b, &d})
        if (author->view)
            staying << author;
    QTRY_VERIFY2_WITH_TIMEOUT(stored_object().get_string("zvml").contains(typed) &&
                                  placed(stored_object().get_string("position")) &&
                                  std::all_of(staying.cbegin(), staying.cend(),
                                              [](const editor_client* author) {
                                                  return author->editor->in_flight().isEmpty() &&
                                                         author->editor->m_changes.isEmpty();
                                              }),
                              qPrintable(stored_object().m_text + " | expected place " + both.m_text +
                                         " | authors staying " + QString::number(staying.size())),
                              k_wait);
    for (zv_screen* shown : {at_b.data(), at_d.data()})
        if (shown)
            QTRY_VERIFY_WITH_TIMEOUT(
                shown->find_object(id) &&
                    shown->find_object(id)->m_working_data.get_string("zvml").contains(typed) &&
                    placed(shown->find_object(id)->m_working_data.get_string("position")),
                k_wait);
    QVERIFY2(stored_object().get_string("zvml").contains(typed), qPrintable(stored_object().m_text));
    QVERIFY2(placed(stored_object().get_string("position")), qPrintable(stored_object().m_text));

    // What a new log-on is shown: the object once, with both edits.
    editor_client later = author_on("ed_deleter", quint16(number + 2), content);
    QVERIFY(later.editor);
    later.editor->m_tree->setCurrentItem(next_row(later, screen));
    zv_screen* reopened = next_screen(later, screen);
    QVERIFY(reopened && reopened->find_object(id));
    QCOMPARE(reopened->object_ids().count(id), 1);
    QVERIFY(reopened->find_object(id)->m_working_data.get_string("zvml").contains(typed));
    QVERIFY(placed(reopened->find_object(id)->m_working_data.get_string("position")));
}

void test_edit_two_authors::offers_back_a_saved_text_saved_over_data()
{
    QTest::addColumn<bool>("one_turn");
    QTest::addColumn<bool>("put_back");
    QTest::addColumn<int>("number");
    QTest::newRow("saved in one turn, put back") << true << true << 80;
    QTest::newRow("saved in one turn, theirs kept") << true << false << 83;
    QTest::newRow("saved one after the other, put back") << false << true << 86;
    QTest::newRow("saved one after the other, theirs kept") << false << false << 89;
}

// A and B type into one text object of one screen and save, A's save carried out first: in one turn of
// the station, or B's sent once A's is stored. B's text is stored over A's, and A is asked, with A's
// text, whether to put it back. Put back, A's text is saved over B's (B, asked in turn, keeps it);
// kept, B's stays. Judged on the stored object and on A's next log-on.
void test_edit_two_authors::offers_back_a_saved_text_saved_over()
{
    QFETCH(bool, one_turn);
    QFETCH(bool, put_back);
    QFETCH(int, number);
    const QString content = zv_fixture_zvid("c", number);
    const QString screen = zv_fixture_zvid("screen", number);
    put_two_screens(content, {screen, zv_fixture_zvid("screen", number + 1)});
    const QString id = "zv_object_1";
    const QString typed_by_a = QString("Typed by A, row %1").arg(number);
    const QString typed_by_b = QString("Typed by B, row %1").arg(number);
    const QString asked_text =
        m_specification.get_string("text_replaced_by_another_question").section("%name", 0, 0).left(30);
    QVERIFY(!asked_text.isEmpty());
    QStringList asked_a;
    QStringList asked_b;
    zv_modal::set_handler([&](const s_modal_request& request) {
        s_modal_answer given;
        given.button = QMessageBox::Yes;
        if (request.text.startsWith(asked_text)) {
            // Each author is asked about the text that author saved.
            const bool of_a = request.text.contains(typed_by_a);
            (of_a ? asked_a : asked_b) << request.text;
            given.button = of_a && put_back ? QMessageBox::Yes : QMessageBox::No;
        }
        return given;
    });
    const auto stored_text = [&] {
        return zv_string(
                   zv_string(zv_string(m_station.record("content_edit", screen)).get_string("object_list"))
                       .get_string(id))
            .get_string("zvml");
    };
    editor_client a = author_on("super", quint16(number), content);
    editor_client b = author_on("dbmanager", quint16(number + 1), content);
    QVERIFY(a.editor && b.editor);
    const auto type_into = [&](const editor_client& author, const QString& typed) {
        author.editor->m_tree->setCurrentItem(next_row(author, screen));
        zv_screen* shown = next_screen(author, screen);
        QVERIFY(shown && shown->find_object(id));
        zv_test_main_window main;
        QVERIFY(main.hold(author.view.get()));
        auto* text = dynamic_cast<zv_graphics_text_item*>(shown->find_object(id)->edit_item());
        QVERIFY(text);
        text->start_editing();
        QVERIFY(text->m_editor);
        QTest::keyClicks(text->m_editor, typed);
        author.editor->end_text_editing();
        QTRY_VERIFY_WITH_TIMEOUT(find_change(author.editor->m_changes, screen) >= 0, k_wait);
    };
    type_into(a, typed_by_a);
    type_into(b, typed_by_b);
    const auto saved = [](const editor_client& author) {
        return author.editor->in_flight().isEmpty() && author.editor->m_changes.isEmpty();
    };
    if (one_turn)
        QVERIFY(m_station.hold_requests("editor_c_edit_change", 2));
    a.page->save_button_slot();
    if (one_turn) {
        QTRY_VERIFY_WITH_TIMEOUT(a.connection->m_socket && a.connection->m_socket->bytesToWrite() == 0,
                                 k_wait);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(saved(a) && stored_text().contains(typed_by_a), k_wait);
    }
    b.page->save_button_slot();
    QTRY_COMPARE_WITH_TIMEOUT(asked_a.size(), 1, k_wait);
    const QString kept = put_back ? typed_by_a : typed_by_b;
    QTRY_VERIFY2_WITH_TIMEOUT(stored_text().contains(kept) && saved(a) && saved(b), qPrintable(stored_text()),
                              k_wait);
    for (const editor_client* author : {&a, &b})
        QTRY_VERIFY_WITH_TIMEOUT(
            next_screen(*author, screen)->find_object(id)->m_working_data.get_string("zvml").contains(kept),
            k_wait);
    // B, whose text A's put it back over, is asked in turn; nobody is asked twice.
    QCOMPARE(asked_b.size(), put_back ? 1 : 0);
    QCOMPARE(asked_a.size(), 1);

    a.view.reset();
    editor_client again = author_on("super", quint16(number), content);
    QVERIFY(again.editor);
    again.editor->m_tree->setCurrentItem(next_row(again, screen));
    zv_screen* reopened = next_screen(again, screen);
    QVERIFY(reopened && reopened->find_object(id));
    QVERIFY2(reopened->find_object(id)->m_working_data.get_string("zvml").contains(kept),
             qPrintable(reopened->find_object(id)->m_working_data.get_string("zvml")));
    QVERIFY(stored_text().contains(kept));
    QVERIFY(!stored_text().contains(put_back ? typed_by_b : typed_by_a));
    QCOMPARE(asked_a.size(), 1);
}

QTEST_MAIN(test_edit_two_authors)
#include "test_edit_two_authors.moc"
