// The user and account rows: defaults, what each is filled from, the rights rules and copies.
#include "zv_change.h"
#include "zv_rows.h"

#include <QtTest>

#include <limits>

// The row functions turn a tagged record into a plain struct, with lower-case copies of some texts
// and numbers held to the range of int. The last test covers the queue of changes, which gathers
// edits to a record by its identifier.
class test_zv_rows : public QObject
{
    Q_OBJECT

private slots:
    // A new row has status 0, while a row filled from a record without a status has -2. The two
    // must not be mixed up when testing whether a row was filled.
    void new_rows_are_empty()
    {
        const s_user_details user;
        QVERIFY(user.zvid.isEmpty() && user.studentno_lower.isEmpty());
        QCOMPARE(user.user_type, 0);
        QCOMPARE(user.status, 0);
        QVERIFY(!user.read_only && !user.can_cancel && !user.can_resurrect && !user.can_amend_results);
        const s_account_details account;
        QVERIFY(account.name.isEmpty() && account.account_record.is_empty());
        QCOMPARE(account.status, 0);
        QCOMPARE(account.expiry, 0LL);
        QVERIFY(!account.special);
    }

    void fills_user_row_from_record()
    {
        const zv_string record(
            "<zvid>users-1</zvid><user_type>2</user_type><status>1</status>"
            "<first_name>Ann</first_name><last_name>DE LA CRUZ</last_name>"
            "<username>ann</username><account_id>acc-1</account_id><user_groups>g1,g2</user_groups>"
            "<linked_content>c1</linked_content><studentno>AB12</studentno>");
        const s_user_details user = user_details_from_record(record);
        QCOMPARE(user.zvid, QString("users-1"));
        QCOMPARE(user.user_type, 2);
        QCOMPARE(user.status, 1);
        // The names and the student number are kept in lower case, while the username stays as the
        // record has it.
        QCOMPARE(user.first_name_lower, QString("ann"));
        QCOMPARE(user.last_name_lower, QString("de la cruz"));
        QCOMPARE(user.username, QString("ann"));
        QCOMPARE(user.account_id, QString("acc-1"));
        QCOMPARE(user.user_groups, QString("g1,g2"));
        QCOMPARE(user.linked_content, QString("c1"));
        QCOMPARE(user.studentno_lower, QString("ab12"));
        // These two members are not taken from the record and keep their defaults.
        QVERIFY(user.service_name.isEmpty() && !user.read_only);
    }

    void user_row_defaults_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("user_type");
        QTest::addColumn<int>("status");
        // A status that is missing or is not a number becomes -2, so it cannot be taken for a real
        // 0. The user type falls back to 0 in both cases.
        QTest::newRow("missing") << "<zvid>u</zvid>" << 0 << -2;
        QTest::newRow("not numbers") << "<user_type>x</user_type><status>active</status>" << 0 << -2;
        // A 0 that the record really holds is kept and does not turn into the -2 of a missing
        // status.
        QTest::newRow("zero status") << "<status>0</status>" << 0 << 0;
        // A cut to int would make 4294967301 a super user (5) and -4294967295 an active user (1).
        QTest::newRow("beyond int") << "<user_type>4294967301</user_type><status>-4294967295</status>"
                                    << std::numeric_limits<int>::max() << std::numeric_limits<int>::min();
    }
    void user_row_defaults()
    {
        QFETCH(QString, record);
        QFETCH(int, user_type);
        QFETCH(int, status);
        const s_user_details user = user_details_from_record(zv_string(record));
        QCOMPARE(user.user_type, user_type);
        QCOMPARE(user.status, status);
    }

    // The settings give the lowest user type that may cancel or resurrect results, and the
    // record's edit_rs element gives the personal rights. The user type decides which of the two
    // count.
    void sets_result_rights_data()
    {
        QTest::addColumn<int>("user_type");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("read_only");
        QTest::addColumn<bool>("can_cancel");
        QTest::addColumn<bool>("can_resurrect");
        QTest::addColumn<bool>("can_amend");
        // Type 5 is above the settings: a required type of 9 does not stop it, and no entry in the
        // record is needed.
        QTest::newRow("super user") << 5 << ""
                                    << "<can_cancel>9</can_cancel>" << false << true << true << true;
        // Type 4 has all three rights as well, without settings or a personal right to amend, but
        // the read_only mark of the record still applies.
        QTest::newRow("database manager read only") << 4 << "<edit_rs><read_only>1</read_only></edit_rs>"
                                                    << "" << true << true << true << true;
        // Without settings the required types are not 0, or type 2 would be let through here.
        QTest::newRow("tutor with default settings") << 2 << ""
                                                     << "" << false << false << false << false;
        // Type 3 meets both limits, as 3 >= 3 and 3 >= 2, and may amend because its own record
        // says so.
        QTest::newRow("learning manager allowed")
            << 3 << "<edit_rs><can_amend_results>1</can_amend_results></edit_rs>"
            << "<can_cancel>3</can_cancel><can_resurrect>2</can_resurrect>" << false << true << true << true;
        // Type 2 is below the 3 for cancelling but equal to the 2 for resurrecting, so the limit
        // itself is included.
        QTest::newRow("tutor below the settings")
            << 2 << "<edit_rs><can_amend_results>0</can_amend_results></edit_rs>"
            << "<can_cancel>3</can_cancel><can_resurrect>2</can_resurrect>" << false << false << true
            << false;
        // Candidates get nothing, although the setting of 0 and the record would both allow it.
        // The type is checked before either of them.
        QTest::newRow("candidate") << 1 << "<edit_rs><can_amend_results>1</can_amend_results></edit_rs>"
                                   << "<can_cancel>0</can_cancel>" << false << false << false << false;
        QTest::newRow("nobody") << 0 << ""
                                << "<can_cancel>0</can_cancel>" << false << false << false << false;
    }
    void sets_result_rights()
    {
        QFETCH(int, user_type);
        QFETCH(QString, record);
        QFETCH(QString, settings);
        s_user_details user;
        // Every flag starts as true, so set_user_rights has to clear the ones that do not apply.
        // With false as the start, a flag it forgot to set would go unnoticed.
        user.can_cancel = user.can_resurrect = user.can_amend_results = user.read_only = true;
        set_user_rights(user, user_type, zv_string(record), zv_string(settings));
        QTEST(user.read_only, "read_only");
        QTEST(user.can_cancel, "can_cancel");
        QTEST(user.can_resurrect, "can_resurrect");
        // QTEST looks up the expected value by the name of the column, which for this right is
        // shorter than the name of the member.
        QTEST(user.can_amend_results, "can_amend");
    }

    void fills_account_row_from_record()
    {
        const zv_string record(
            "<zvid>acc-1</zvid><name>North College</name><id_number>NC-7</id_number>"
            "<status>0</status><expiry>20251231</expiry><number_of_users>12</number_of_users>"
            "<number_of_results>340</number_of_results>");
        const s_account_details account = account_details_from_record(record);
        QCOMPARE(account.name_lower, QString("north college"));
        QCOMPARE(account.id_number_lower, QString("nc-7"));
        QCOMPARE(account.status, 0);
        // The expiry is read as one whole number with the year first, so a later day is always a
        // larger number.
        QCOMPARE(account.expiry, 20251231LL);
        QCOMPARE(account.number_of_users, 12LL);
        QCOMPARE(account.number_of_results, 340LL);
        QVERIFY(!account.special);
        // The account row also holds the whole record, so fields without a member of their own
        // remain available.
        QCOMPARE(account.account_record.m_text, record.m_text);
    }

    void account_defaults_and_special_accounts()
    {
        const s_account_details missing = account_details_from_record(zv_string("<zvid>a</zvid>"));
        QCOMPARE(missing.status, -2);
        QCOMPARE(missing.expiry, 0LL);
        // 4294967297 is 2^32 + 1 and would become 1 if it were cut to an int. Both ways of filling
        // an account row have to hold it to the largest int instead.
        const zv_string beyond("<zvid>b</zvid><status>4294967297</status>");
        QCOMPARE(account_details_from_record(beyond).status, std::numeric_limits<int>::max());
        QCOMPARE(account_choice_from_record(beyond).status, std::numeric_limits<int>::max());
        const zv_string special_record(
            "<zvid>s</zvid><name>Staff</name><special>1</special><status>0</status>"
            "<expiry>20200101</expiry>");
        const s_account_details special = account_details_from_record(special_record);
        QVERIFY(special.special);
        // A special account counts as status 1 whatever its record says, here 0.
        QCOMPARE(special.status, 1);

        // The choice is a lighter row for picking an account: it has the identifier, name, status
        // and special mark. The lower-case name, the record and the expiry stay empty even though
        // the record supplies them, so code that needs those must use the full row.
        const s_account_details choice = account_choice_from_record(special_record);
        QCOMPARE(choice.zvid, QString("s"));
        QCOMPARE(choice.name, QString("Staff"));
        QCOMPARE(choice.status, 1);
        QVERIFY(choice.special);
        QVERIFY(choice.name_lower.isEmpty() && choice.account_record.is_empty());
        QCOMPARE(choice.expiry, 0LL);
    }

    void copies_do_not_follow_the_row()
    {
        // A copy taken from the list has to keep its own values when the row in the list changes
        // afterwards.
        QList<s_user_details> rows{user_details_from_record(zv_string("<status>1</status>"))};
        const s_user_details copy = rows.at(0);
        rows[0].status = 3;
        QCOMPARE(copy.status, 1);

        s_account_details account = account_details_from_record(zv_string("<name>A</name>"));
        const s_account_details account_copy = account;
        // The same must hold for the record inside the row: if the copies shared its text, this
        // change would reach account_copy as well.
        account.account_record.set("name", "B");
        QCOMPARE(account_copy.account_record.get_string("name"), QString("A"));
    }

    void fills_content_and_group_entries()
    {
        const zv_string content(
            QStringLiteral("<zvid>c1</zvid><name>Exam ONE</name><c_type>1</c_type>"
                           "<status>4294967297</status><account_id><a>x</a></account_id>"));
        const s_content_record_details entry = content_details_from_record(content);
        QCOMPARE(entry.zvid, QStringLiteral("c1"));
        QCOMPARE(entry.name_lower, QStringLiteral("exam one"));
        QCOMPARE(entry.c_type, 1);
        QCOMPARE(entry.status, std::numeric_limits<int>::max()); // held to int, never wrapped
        // An element with tags inside is kept with those tags, so the account list can be read
        // from it later.
        QCOMPARE(entry.account_id, QStringLiteral("<a>x</a>"));
        QCOMPARE(entry.record.get_string(QStringLiteral("name")), QStringLiteral("Exam ONE"));
        QCOMPARE(entry.list_state, 0);

        const s_content_record_details bare =
            content_details_from_record(zv_string(QStringLiteral("<zvid>c2</zvid>")));
        // A missing status gives -2 here and for the user group below, as for users and accounts,
        // while a missing content type gives 0.
        QCOMPARE(bare.status, -2);
        QCOMPARE(bare.c_type, 0);

        const s_usergroup_details group = usergroup_details_from_record(zv_string(
            QStringLiteral("<zvid>g1</zvid><name>Group A</name><description>Morning SET</description>")));
        QCOMPARE(group.status, -2);
        QCOMPARE(group.name_lower, QStringLiteral("group a"));
        QCOMPARE(group.description_lower, QStringLiteral("morning set"));
        // The account text is not part of what the group's record fills in.
        QVERIFY(group.account_text.isEmpty());
    }

    // queue_change gives the position of the entry for an identifier and adds an entry only when
    // there is none. Repeated edits of one record therefore gather in a single entry instead of
    // making the queue longer.
    void queues_each_tag_once_with_its_newest_value()
    {
        QList<s_change> queue;
        QCOMPARE(queue_change(queue, QStringLiteral("u1"), QStringLiteral("first_name"),
                              QStringLiteral("Ann"), QStringLiteral("screen 1")),
                 0);
        QCOMPARE(queue_change(queue, QStringLiteral("u2"), QStringLiteral("status"), QStringLiteral("0")), 1);
        // The second change for u1 returns 0 again, the place of its first entry, although u2 has
        // been queued in between.
        QCOMPARE(queue_change(queue, QStringLiteral("u1"), QStringLiteral("edit_rs.read_only"),
                              QStringLiteral("1"), QStringLiteral("other")),
                 0);
        // The tag is already listed, so only its value changes from Ann to Anne. Listing it again
        // would have it handled twice.
        queue_change(queue, QStringLiteral("u1"), QStringLiteral("first_name"), QStringLiteral("Anne"));

        QCOMPARE(queue.size(), 2);
        // A reference into the list, valid only as long as nothing more is queued.
        const s_change& change = queue.at(0);
        QCOMPARE(change.s_name, QStringLiteral("screen 1")); // kept from the first change
        // The tags stand in the order in which they were first changed. change_tags() takes the
        // names out of this text again.
        QCOMPARE(change.change_list, QStringLiteral("<tag>first_name</tag><tag>edit_rs.read_only</tag>"));
        QCOMPARE(change_tags(change),
                 QStringList({QStringLiteral("first_name"), QStringLiteral("edit_rs.read_only")}));
        QCOMPARE(change.change_data.get_string(QStringLiteral("first_name")), QStringLiteral("Anne"));
        QCOMPARE(change.change_data.get_string(QStringLiteral("edit_rs.read_only")), QStringLiteral("1"));
        // A dotted tag is stored as nested elements, so the value can be reached by the full path
        // or by taking edit_rs out first and reading read_only from it.
        QCOMPARE(zv_string(change.change_data.get_string(QStringLiteral("edit_rs")))
                     .get_string(QStringLiteral("read_only")),
                 QStringLiteral("1"));
        QCOMPARE(find_change(queue, QStringLiteral("u2")), 1);
        // An identifier that is not queued gives -1, which callers must check before they use it
        // as an index.
        QCOMPARE(find_change(queue, QStringLiteral("u3")), -1);
    }
};

QTEST_GUILESS_MAIN(test_zv_rows)
#include "test_zv_rows.moc"
