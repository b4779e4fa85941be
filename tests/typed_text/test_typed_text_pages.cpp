// What a user types into the content page is kept as typed: on the personal database each hostile
// text typed as a content's name is stored, read back from the store and shown exactly, and the record
// keeps its elements; on the stand-in station a text the station cannot hold is refused with the
// character named while the other changes are saved, and a text it can hold reaches a second client
// exactly.
#include "../common/zv_station_page_test.h"
#include "../common/zv_test_home.h"
#include "../users/users_fixture.h"
#include "typed_text_cases.h"

#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_modal.h"
#include "zv_page_accounts.h"
#include "zv_page_common.h"
#include "zv_page_content.h"
#include "zv_page_user_groups.h"
#include "zv_page_users.h"
#include "zv_password_store.h"
#include "zv_table.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const int k_wait = 60000;

struct client : zv_station_view
{
    zv_page_content* page = nullptr;
    QWidget* page_widget = nullptr;
};

// Every field's text replaced by the typed one: key by key, or pasted when it is long.
void type_into(QLineEdit* box, const QString& text)
{
    box->selectAll();
    if (text.size() > 400) {
        QApplication::clipboard()->setText(text);
        box->paste();
    } else {
        QTest::keyClicks(box, text);
    }
}

QStringList sorted_elements(const QString& record)
{
    QStringList names = typed_text_cases::element_names(record);
    names.sort();
    return names;
}

// A typed field of the users, user groups or accounts page: the record shown, another record whose
// change goes in the same save, and how the page is driven.
struct page_field
{
    QString page;
    QString table;
    QString tag;
    QString shown;
    QString other;
    QString other_tag;
    // Shows the record and gives its field's line edit.
    std::function<QLineEdit*(QWidget*, const QString&)> open;
    std::function<void(QWidget*, const QString&, const QString&, const QString&)> queue;
    std::function<bool(QWidget*)> save;
    std::function<bool(QWidget*)> queued;
    // The text as the page keeps it.
    std::function<QString(const QString&)> kept;
    // The record's value as the second client's page holds it; null where the page lists no records
    // until a search.
    std::function<QString(QWidget*, const QString&)> shown_by;
    // The heading of the record's view, once shown; nullptr where the view has none of its own.
    std::function<QLabel*(QWidget*, const QString&)> heading;
};

template <class page_type>
page_field field_of(const QString& page, const QString& table, const QString& tag, const QString& shown,
                    const QString& other, const QString& other_tag, zv_widget page_type::*field)
{
    page_field made;
    made.page = page;
    made.table = table;
    made.tag = tag;
    made.shown = shown;
    made.other = other;
    made.other_tag = other_tag;
    made.open = [field](QWidget* page, const QString& zvid) {
        auto* typed = qobject_cast<page_type*>(page);
        typed->view_button_slot(zvid);
        return (typed->*field).m_line_edit;
    };
    made.queue = [](QWidget* page, const QString& zvid, const QString& tag, const QString& value) {
        qobject_cast<page_type*>(page)->add_change_to_queue(zvid, tag, value);
    };
    made.save = [](QWidget* page) { return qobject_cast<page_type*>(page)->check_for_save(false); };
    made.queued = [](QWidget* page) { return !qobject_cast<page_type*>(page)->changes().isEmpty(); };
    made.kept = [](const QString& text) {
        QString kept = text.simplified();
        if (!kept.isEmpty())
            kept[0] = kept.at(0).toUpper();
        return kept;
    };
    return made;
}

QList<QPair<QString, page_field>> page_fields()
{
    page_field group =
        field_of("page_user_groups", "usergroups", "name", zv_fixture_zvid("ug", 1), zv_fixture_zvid("ug", 2),
                 "description", &zv_page_user_groups::m_individual_name);
    group.shown_by = [](QWidget* page, const QString& zvid) {
        for (const s_usergroup_details& entry : qobject_cast<zv_page_user_groups*>(page)->m_group_list)
            if (entry.zvid == zvid)
                return entry.name;
        return QString();
    };
    page_field user = field_of("page_users", "users", "last_name", zv_fixture_zvid("u", 1),
                               zv_fixture_zvid("u", 2), "first_name", &zv_page_users::m_individual_last_name);
    page_field account =
        field_of("page_accounts", "accounts", "name", zv_fixture_zvid("ac", 2), zv_fixture_zvid("ac", 3),
                 "id_number", &zv_page_accounts::m_individual_name);
    account.shown_by = [](QWidget* page, const QString& zvid) {
        for (const s_account_details& entry : qobject_cast<zv_page_accounts*>(page)->m_account_list)
            if (entry.zvid == zvid)
                return entry.name;
        return QString();
    };
    group.heading = [](QWidget* page, const QString& zvid) {
        auto* groups = qobject_cast<zv_page_user_groups*>(page);
        groups->view_button_slot(zvid);
        return groups->m_individual_title_label;
    };
    account.heading = [](QWidget* page, const QString& zvid) {
        auto* accounts = qobject_cast<zv_page_accounts*>(page);
        accounts->view_button_slot(zvid);
        return accounts->m_individual_title_label;
    };
    return {{"user group name", group}, {"user last name", user}, {"account name", account}};
}

} // namespace

class test_typed_text_pages : public QObject, zv_station_page_test
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(set_up());
        zv_answer_every_question_yes();
    }
    void cleanupTestCase() { zv_modal::set_handler(nullptr); }

    void keeps_a_typed_name_on_the_personal_database_data() { hostile_rows(); }
    void keeps_a_typed_name_on_the_personal_database()
    {
        QFETCH(QString, typed);
        const QString folder = m_home.path() + "/pdb_" + QString::number(++m_databases) + "/";
        QDir().mkpath(folder);
        const QString zvid = rename_on_personal_database(folder, typed);
        QVERIFY(!zvid.isEmpty());

        // Read again by a new client from the store: the name is shown exactly as typed.
        client again = personal_client(folder);
        QVERIFY(again.page);
        const QString expected = typed_name(typed, again.page);
        if (expected.size() < 2)
            return;
        const int index = again.page->content_index(zvid);
        QVERIFY(index >= 0);
        QCOMPARE(again.page->m_content_records.at(index).name, expected);
        QVERIFY(zv_found_row(again.page->m_found_table, expected) >= 0);
        again.page->view_button_slot(zvid);
        QCOMPARE(again.page->individual("individual_name").m_line_edit->text(), expected);
        QCOMPARE(again.page->m_individual_title_label->text(), expected);
        QCOMPARE(again.page->m_individual_title_label->textFormat(), Qt::PlainText);

        // Pasted into the found table's name cell: stored and shown as pasted (a rename there starts
        // with a capital), the record whole.
        const QString before = again.connection->m_content_records->get_record(zvid);
        const QString typed_in_cell = typed.simplified() + " 2";
        const QString pasted = zv_page_common::capitalised(typed_in_cell);
        again.page->m_found_table->item(zv_found_row(again.page->m_found_table, expected), 2)
            ->setText(typed_in_cell);
        again.page->check_for_save(false);
        QTRY_VERIFY_WITH_TIMEOUT(again.page->in_flight().isEmpty() && again.page->changes().isEmpty(),
                                 k_wait);
        const QString after = again.connection->m_content_records->get_record(zvid);
        QCOMPARE(zv_string::typed_text(zv_string(after).get_string("name")), pasted);
        QCOMPARE(sorted_elements(after), sorted_elements(before));
        QVERIFY(zv_found_row(again.page->m_found_table, pasted) >= 0);
    }

    void refuses_only_what_a_station_cannot_hold_data() { hostile_rows(); }
    void refuses_only_what_a_station_cannot_hold()
    {
        QFETCH(QString, typed);
        if (!m_station_started) {
            QVERIFY(m_station.start("127.0.0.1"));
            m_station_started = true;
        }
        const int number = ++m_clients;
        client a = log_on_client("super", quint16(2 * number));
        client b = log_on_client("dbmanager", quint16(2 * number + 1));
        QVERIFY(a.page && b.page);
        const QString shown = zv_fixture_zvid("cr", 5);
        const QString other = zv_fixture_zvid("cr", 4);
        const QString marker = "Saved beside it " + QString::number(number);
        QSignalSpy messages(a.page, &zv_page_content::msg_display);

        // Another record's change, then the typed description of the shown one.
        a.page->add_change_to_queue(other, "description", marker);
        a.page->view_button_slot(shown);
        QTextEdit* description = a.page->individual("individual_description").m_text_edit;
        QVERIFY(description);
        description->setPlainText(typed);
        QVERIFY(a.page->check_for_save(false));
        QTRY_COMPARE_WITH_TIMEOUT(
            zv_string(m_station.record("content_records", other)).get_string("description"), marker, k_wait);
        QTRY_VERIFY_WITH_TIMEOUT(a.page->in_flight().isEmpty(), k_wait);

        const QString expected = typed.trimmed().left(1000);
        const QChar refused = zv_page_common::station_refused_character(expected);
        if (refused.isNull()) {
            // Held exactly by the station and shown so to the other client.
            QTRY_COMPARE_WITH_TIMEOUT(b.page->m_content_records.at(b.page->content_index(shown)).description,
                                      expected, k_wait);
            QCOMPARE(zv_string(m_station.record("content_records", shown)).get_string("description"),
                     expected);
            return;
        }
        // Refused in the client, the character named, nothing of it sent, the record as it was.
        bool named = false;
        for (const QList<QVariant>& message : qAsConst(messages))
            named = named || message.at(0).toString().contains(QStringLiteral("\"") + refused + "\"");
        QVERIFY(named);
        QVERIFY(a.page->changes().isEmpty());
        QVERIFY(!zv_string(m_station.record("content_records", shown))
                     .get_string("description")
                     .contains(refused));
        QCOMPARE(description->toPlainText(), typed.left(1000));
    }

    // The users, user groups and accounts pages on the stand-in station: a text the station cannot hold
    // is refused naming the character, no part of it is sent (typed key by key, its first letters were
    // queued before the refused one) and another record's change in the same save is stored; a text it
    // can hold is stored exactly and reaches a second client so.
    void keeps_the_station_form_on_the_user_pages_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        const auto fields = page_fields();
        for (int index = 0; index < fields.size(); ++index)
            for (const auto& row : typed_text_cases::hostile_texts())
                QTest::newRow(qPrintable(fields.at(index).first + ", " + row.first)) << index << row.second;
    }
    void keeps_the_station_form_on_the_user_pages()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        const page_field case_ = page_fields().at(field).second;
        if (!m_station_started) {
            QVERIFY(m_station.start("127.0.0.1"));
            m_station_started = true;
        }
        if (m_station.record("usergroups", zv_fixture_zvid("ug", 2)).isEmpty())
            QVERIFY(m_station.put_record("usergroups", "<zvid>" + zv_fixture_zvid("ug", 2) +
                                                           "</zvid><name>Second group</name><account_id><a>" +
                                                           zv_fixture_zvid("ac", 1) +
                                                           "</a></account_id><status>1</status>") >= 0);
        const int number = ++m_clients;
        client a = log_on_client("super", quint16(2 * number), case_.page);
        client b = log_on_client("dbmanager", quint16(2 * number + 1), case_.page);
        QVERIFY(a.page_widget && b.page_widget);
        QSignalSpy messages(a.page_widget, SIGNAL(msg_display(QString)));
        const QString before = zv_string(m_station.record(case_.table, case_.shown)).get_string(case_.tag);
        const QString marker = "Beside " + QString::number(number);

        case_.queue(a.page_widget, case_.other, case_.other_tag, marker);
        QLineEdit* box = case_.open(a.page_widget, case_.shown);
        QVERIFY(box);
        box->setFocus();
        type_into(box, typed);
        const QString expected = case_.kept(box->text());
        QVERIFY(case_.save(a.page_widget));
        QTRY_COMPARE_WITH_TIMEOUT(
            zv_string(m_station.record(case_.table, case_.other)).get_string(case_.other_tag), marker,
            k_wait);
        QTRY_VERIFY_WITH_TIMEOUT(!case_.queued(a.page_widget), k_wait);

        const QString stored = zv_string(m_station.record(case_.table, case_.shown)).get_string(case_.tag);
        const QChar refused = zv_page_common::station_refused_character(expected);
        if (refused.isNull()) {
            QTRY_COMPARE_WITH_TIMEOUT(
                zv_string(m_station.record(case_.table, case_.shown)).get_string(case_.tag), expected,
                k_wait);
            if (case_.shown_by)
                QTRY_COMPARE_WITH_TIMEOUT(case_.shown_by(b.page_widget, case_.shown), expected, k_wait);
            if (case_.heading) {
                QLabel* heading = case_.heading(b.page_widget, case_.shown);
                QCOMPARE(heading->text(), expected);
                QCOMPARE(heading->textFormat(), Qt::PlainText);
            }
            return;
        }
        bool named = false;
        for (const QList<QVariant>& message : qAsConst(messages))
            named = named || message.at(0).toString().contains(QStringLiteral("\"") + refused + "\"");
        QVERIFY(named);
        QCOMPARE(stored, before);
    }

    // A name from a station that looks like markup shows as the letters it is: the heading keeps the
    // height of one line of its own font, which the markup's large letters would not.
    void shows_a_users_name_as_plain_text()
    {
        users::page_fixture fixture;
        const QString last = QStringLiteral("<b><font color=red size=6>UP</font></b>");
        fixture.add(users::user_record(20, "marked", "Mark", last, 1));
        fixture.log_on(5);
        fixture.m_page->view_button_slot(users::zvid("u", 20));
        QLabel* heading = fixture.m_page->m_individual_title_label;
        QCOMPARE(heading->text(), "Mark " + last + " (marked)");
        QVERIFY(heading->sizeHint().height() <= QFontMetrics(heading->font()).height() + 2);
    }

private:
    // A name as the page keeps it: as much as the name box takes, capitalised, on one line.
    static QString typed_name(const QString& typed, zv_page_content* page)
    {
        return zv_page_common::capitalised(
            typed.left(page->individual("individual_name").m_line_edit->maxLength()));
    }

    void hostile_rows()
    {
        QTest::addColumn<QString>("typed");
        for (const auto& row : typed_text_cases::hostile_texts())
            QTest::newRow(qPrintable(row.first)) << row.second;
    }

    client personal_client(const QString& folder)
    {
        client made;
        static_cast<zv_station_view&>(made) = zv_view_on_personal_database(folder, m_specification);
        made.page = made.find_page<zv_page_content>("page_content");
        return made;
    }

    // Types the text as the name of the personal database's one content record and saves it; the
    // record's zvid, or empty when the store does not hold what was typed.
    QString rename_on_personal_database(const QString& folder, const QString& typed)
    {
        client made = personal_client(folder);
        if (!made.page || made.page->m_station_connection || made.page->m_found_table->rowCount() != 1)
            return QString();
        const QString zvid = made.page->m_found_table->item(0, 0)->text();
        const QString before = made.connection->m_content_records->get_record(zvid);
        made.page->view_button_slot(zvid);
        type_into(made.page->individual("individual_name").m_line_edit, typed);
        made.page->m_individual_save_button->click();
        if (!made.page->changes().isEmpty() || !made.page->in_flight().isEmpty())
            return QString();
        const QString after = made.connection->m_content_records->get_record(zvid);
        const QString expected = typed_name(typed, made.page);
        // A name of one character is refused as too short and the record stays as it was.
        const QString stored_name = zv_string::typed_text(zv_string(after).get_string("name"));
        if (expected.size() < 2 ? stored_name != zv_string::typed_text(zv_string(before).get_string("name"))
                                : stored_name != expected) {
            qWarning("Stored name: %s", qPrintable(stored_name.left(200)));
            return QString();
        }
        if (sorted_elements(after) != sorted_elements(before)) {
            qWarning("Elements before: %s; after: %s", qPrintable(sorted_elements(before).join(',')),
                     qPrintable(sorted_elements(after).join(',')));
            return QString();
        }
        if (zv_string(after).get_string("c_type") != zv_string(before).get_string("c_type"))
            return QString();
        if (expected.size() >= 2 && made.page->m_individual_title_label->text() != expected)
            return QString();
        return zvid;
    }

    client log_on_client(const QString& user, quint16 number, const QString& page = "page_content")
    {
        client made;
        static_cast<zv_station_view&>(made) = log_on_view(user, number);
        made.page_widget = made.find_page<QWidget>(page);
        made.page = qobject_cast<zv_page_content*>(made.page_widget);
        return made;
    }

    bool m_station_started = false;
    int m_databases = 0;
    int m_clients = 0;
};

QTEST_MAIN(test_typed_text_pages)
#include "test_typed_text_pages.moc"
