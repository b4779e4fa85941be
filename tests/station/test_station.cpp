// The stand-in station speaks the protocol byte for byte: a minimal client of the test's own, written
// from the protocol and not from the client's classes, logs on, synchronises, uploads and meets every
// misbehaviour through real sockets.
#include "station_database.h"
#include "station_download.h"
#include "station_fields.h"
#include "station_process.h"
#include "station_protocol.h"
#include "station_reach.h"
#include "test_raw_client.h"
#include "zv_encrypt.h"
#include "zv_string.h"

#include <QDir>
#include <QTcpSocket>
#include <QUuid>
#include <QtTest>

#include <memory>

namespace {

// The unfinished bytes that a connection of no session may hold, unless set.
constexpr qint64 server_guest_share = 64 * 1024;

// Undoes the packing of one package and cuts it into its chunks. An empty list means that the
// package held none or could not be read, and callers treat both as a failure.
QStringList chunks_of(const QString& package)
{
    const zv_string text(station_database::decode_package(package));
    QStringList chunks;
    long long position = 0;
    // The position advances with each chunk, and the first empty result ends the loop. An empty
    // chunk would therefore hide those that follow it.
    for (QString chunk; !(chunk = text.get_from_list(position, "zv_chunk")).isEmpty();)
        chunks << chunk;
    return chunks;
}

// The number of packages that a download request announces, -1 when it announces none.
long long announced_packs(raw_client& client, const QString& request)
{
    // Two replies are expected: an acknowledgement, then the announcement. They are taken by
    // position, so a push still waiting unread would shift them and yield -1; tests that change
    // records first read the pushes away.
    client.send(request);
    const QList<zv_string> announced = client.replies(2);
    if (announced.size() != 2 || announced.at(1).get_string("cmd") != "download_packets_available")
        return -1;
    return announced.at(1).get_int("number_of_packs", -1);
}

// Every chunk of the packages 0 to packs - 1 of the session's download.
QStringList fetched_chunks(raw_client& client, long long packs)
{
    // Packages are numbered from 0 and asked for one after another, each only when the last has
    // come.
    QStringList chunks;
    for (long long pack = 0; pack < packs; ++pack) {
        const zv_string data =
            client.reply("<cmd>send_pack</cmd><pack_number>" + QString::number(pack) + "</pack_number>");
        // A reply for another package discards everything fetched so far. The caller then sees an
        // empty list and fails, where a partial one could pass for a short download.
        if (data.get_int("pack_number", -1) != pack)
            return {};
        chunks << chunks_of(data.get_string("zv_data"));
    }
    return chunks;
}

// Every chunk of a whole download, after log-on and "send_whole_database".
QStringList download(raw_client& client, const QString& request)
{
    // The -1 for a refused request becomes an empty list here, so callers check for emptiness
    // before they look at rows.
    const long long packs = announced_packs(client, request);
    return packs < 0 ? QStringList() : fetched_chunks(client, packs);
}

QStringList user_rows_of(zv_encrypt& cipher, const QStringList& chunks);

// Rows come in three forms: enciphered behind a marker, plain, or in Base64. The marker is tested
// first, then the plain form by its zvid tag, and what is neither is taken as Base64.
QString decoded_row(zv_encrypt& cipher, const QString& line)
{
    // The first ten characters come before the cipher text and are cut off, as they do not belong
    // to what is deciphered.
    if (line.contains(station_protocol::cipher_marker))
        return cipher.decrypt_to_string(line.mid(10).toUtf8());
    if (line.contains("<zvid>"))
        return line;
    return QString::fromUtf8(QByteArray::fromBase64(line.toLatin1()));
}

QStringList user_rows_of(zv_encrypt& cipher, const QStringList& chunks)
{
    // Chunks with a number of 0 or more carry rows; negative numbers are used for other things,
    // such as the settings or a table's position. The default of -10 leaves out a chunk without a
    // number as well. An empty table_data would still add one empty row, as splitting an empty
    // text gives one part.
    QStringList rows;
    for (const QString& chunk_text : chunks) {
        const zv_string chunk(chunk_text);
        if (chunk.get_string("table_type") == "users" && chunk.get_int("t_num", -10) >= 0)
            for (const QString& line : chunk.get_string("table_data").split(station_protocol::row_separator))
                rows << decoded_row(cipher, line);
    }
    return rows;
}

} // namespace

// Each test talks to a station process of its own through raw sockets, while the cipher is set up
// once and lent to every client. Clients are locals of the tests, so their connections end with
// the test; the station ends in cleanup().
class test_station : public QObject
{
    Q_OBJECT

private:
    zv_encrypt m_cipher;
    station_process m_station;

    // The client logged on as the super user to a station of that many more generated users, whose
    // packages are small.
    bool log_on_with_small_packages(raw_client& client, int users)
    {
        // The users are made before the client logs on, so no push of them waits in its buffer and
        // the next two replies belong to the download. The package size is set before any download
        // is asked for.
        return m_station.generate_users(users) > 0 && client.open(m_station) &&
               m_station.set("pack_bytes", "20000") && client.log_on("super", "super-pass");
    }

    // The answer to a body sent as it is, on a connection of its own.
    QString answer_to_body(const QByteArray& body)
    {
        // A client made for this one body has neither session nor keys, so the answer depends on
        // the body alone. When no reply comes, the result is an empty string, which differs from
        // every command the callers accept.
        raw_client sender(m_cipher);
        if (!sender.open(m_station))
            return {};
        sender.send_body(body);
        return sender.replies(1).value(0).get_string("cmd");
    }

private slots:
    void initTestCase()
    {
        // The working directory is changed before the cipher is initialised and before init()
        // starts the first station. The cipher reports failure through a member, so that is
        // checked here, once, before any test depends on it.
        QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
        m_cipher.initialize();
        QVERIFY(!m_cipher.m_not_initialised);
    }

    // Qt Test runs this before every test function and every data row. Settings, sessions and
    // changed records of one row therefore never reach the next, and tests may change bounds
    // without putting them back.
    void init() { QVERIFY(m_station.start()); }
    void cleanup() { m_station.stop(); }

    void computes_check_numbers_as_the_client()
    {
        using namespace station_protocol;
        // The key check multiplies the character codes: 97 × 98 × 99 = 941094.
        QCOMPARE(key_check_number("<name>abc</name>", {"name"}), QString("941094"));
        // Five times 122 as factors give 27,027,081,632, more than the number expected, so long
        // values are reduced on the way.
        QCOMPARE(key_check_number("<name>zzzzz</name>", {"name"}), QString("927081893"));
        // The accented letter adds no factor, a key that the record lacks adds none, and an
        // element that was not asked for is ignored. What is left is the starting value 1.
        QCOMPARE(key_check_number("<name>\u00e9</name><other>x</other>", {"name", "missing"}), QString("1"));
        // For the key check a dot in the key leads into a nested element: the letter found there
        // has code 101.
        QCOMPARE(key_check_number("<a><b>e</b></a>", {"a.b"}), QString("101"));
        // The element check adds instead: 1 + 97 + 98 + 99 = 295.
        QCOMPARE(element_check_number("<otype>abc</otype>", {"otype"}), QString("295"));
        // Here the dotted name is the literal tag and not a path. The literal element gives 1 + 97
        // = 98; following the path to the nested one would give 99.
        QCOMPARE(element_check_number("<position.left>a</position.left><position><left>b</left></position>",
                                      {"position.left"}),
                 QString("98"));
        QString many;
        for (int i = 0; i < 150; ++i)
            many += "<zvml>a</zvml>";
        // Of 150 equal elements only the first hundred are counted, each adding 97.
        QCOMPARE(element_check_number(many, {"zvml"}), QString::number(1 + 100 * 97));
    }

    void refuses_log_on_data()
    {
        // The setup is a station command to run before the log-on, empty where none is needed. The
        // last column is the exact command of the refusal, because a client tells the reasons
        // apart by it.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrong password") << "database_log_on"
                                        << "tutor"
                                        << "nope" << QStringList() << "log_on_failed";
        // Folding the case does not help here: the typed password still has a digit more than the
        // stored one.
        QTest::newRow("wrong password, folded") << "database_log_on"
                                                << "tutor"
                                                << "Tutor-Pass9" << QStringList() << "log_on_failed";
        QTest::newRow("empty password") << "database_log_on"
                                        << "tutor"
                                        << "" << QStringList() << "log_on_failed";
        QTest::newRow("unknown user") << "database_log_on"
                                      << "nobody"
                                      << "x" << QStringList() << "log_on_failed";
        // This password and the next two are the right ones, so the refusal comes from the state
        // or type of the user or its account and not from the password check.
        QTest::newRow("user inactive") << "database_log_on"
                                       << "inactive"
                                       << "inactive-pass" << QStringList() << "log_on_failed_user_inactive";
        QTest::newRow("account inactive")
            << "database_log_on"
            << "closed"
            << "closed-pass" << QStringList() << "log_on_failed_account_inactive";
        QTest::newRow("candidate too low") << "database_log_on"
                                           << "candidate"
                                           << "candidate-pass" << QStringList() << "log_on_failed_too_low";
        // The same user may log on to the database; it is this command that demands a higher type.
        QTest::newRow("support mode needs a super user")
            << "server_log_on"
            << "dbmanager"
            << "dbmanager-pass" << QStringList() << "log_on_failed_too_low";
        // The station is told to go by another host name than the one the client sends.
        QTest::newRow("other host") << "database_log_on"
                                    << "tutor"
                                    << "tutor-pass" << QStringList{"set", "host", "station.example"}
                                    << "host_not_found";
        // Name and password are right, so only the order given in the setup can cause this answer.
        // It shows that a test can call up any refusal.
        QTest::newRow("told to refuse")
            << "database_log_on"
            << "super"
            << "super-pass" << QStringList{"refuse", "log_on_failed_too_many_users"}
            << "log_on_failed_too_many_users";
    }
    void refuses_log_on()
    {
        QFETCH(QString, command);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QStringList, setup);
        QFETCH(QString, expected);
        // A setup the station does not take must stop the row here, or the log-on below would be
        // judged under the wrong conditions.
        if (!setup.isEmpty()) {
            bool ok = false;
            m_station.command(setup, &ok);
            QVERIFY(ok);
        }
        raw_client client(m_cipher);
        QVERIFY(client.open(m_station));
        const zv_string answer =
            client.reply("<cmd>" + command + "</cmd><username>" + username + "</username><password>" +
                         password + "</password><host>127.0.0.1</host>");
        QCOMPARE(answer.get_string("cmd"), expected);
        // A refusal must leave no half-open session behind.
        QCOMPARE(m_station.session_count(), 0);
    }

    void refuses_more_users_than_the_account_allows()
    {
        // Both users belong to an account with room for one. Both connections are open before the
        // first log-on, so it is the session that counts against the limit and not the connection.
        raw_client first(m_cipher);
        raw_client second(m_cipher);
        QVERIFY(first.open(m_station) && second.open(m_station));
        QVERIFY(first.log_on("small1", "small1-pass"));
        QVERIFY(!second.log_on("small2", "small2-pass"));
        QCOMPARE(m_station.session_count(), 1);
    }

    void logs_on_with_session_keys_then_off()
    {
        raw_client client(m_cipher);
        QVERIFY(client.open(m_station));
        // The one reply that is still read with the initial keys. It brings the session's id and
        // both session keys, and the client uses them from then on.
        const zv_string answer = client.reply("<cmd>database_log_on</cmd><username>dbmanager</"
                                              "username><password>dbmanager-pass</password><host>x</host>");
        QCOMPARE(answer.get_string("cmd"), QString("log_on_successful"));
        QCOMPARE(answer.get_int("user_type"), 4LL);
        QCOMPARE(zv_string(answer.get_string("user_details")).get_string("username"), QString("dbmanager"));
        QCOMPARE(answer.get_string("editor_minimum_version"), QString("4.3.500"));
        // Fourteen digits: year to second without separators.
        QCOMPARE(answer.get_string("db_oldest_sync_date").size(), 14);
        // The keys vary in length, so the test holds the station to the range and not to one size.
        QVERIFY(client.m_key_a.size() >= 50 && client.m_key_a.size() <= 1999);
        QVERIFY(client.m_key_b.size() >= 50 && client.m_key_b.size() <= 1999);
        QVERIFY(!client.m_session.isEmpty());

        // Only the session keys read the replies from now on.
        QCOMPARE(client.reply("<cmd>stay_alive</cmd>").get_string("cmd"), QString("stay_alive_acknowleged"));
        QCOMPARE(client.reply("<cmd>log_off</cmd>").get_string("cmd"), QString("log_off_accepted"));
        QCOMPARE(m_station.session_count(), 0);
        // The station notes the commands in the order they came, which also proves that nothing
        // else was sent unasked.
        QCOMPARE(m_station.received_commands(), (QStringList{"database_log_on", "stay_alive", "log_off"}));
    }

    void folds_the_password_given_as_the_editor_keeps_it()
    {
        // As the editor's users page stores "Tutor-Pass9": folded.
        QVERIFY(m_station.change_record("users", "u-00000000-0000-4000-8000-000000000002",
                                        {"password", "tutor-pass9"}) > 0);
        // All three typings fold to the same text: capitals become small and the blank inside the
        // last one goes.
        for (const char* typed : {"Tutor-Pass9", "tutor-pass9", "TUTOR- PASS9"}) {
            raw_client client(m_cipher);
            QVERIFY(client.open(m_station));
            QVERIFY2(client.log_on("tutor", typed), typed);
            // Logging off ends the session before the next typing is tried, so each log-on stands
            // alone and is not a take-over from the one before.
            QVERIFY(client.reply("<cmd>log_off</cmd>").get_string("cmd") == "log_off_accepted");
        }
        // Folded, this is the password the user had before the change, which must have stopped
        // working.
        raw_client wrong(m_cipher);
        QVERIFY(wrong.open(m_station));
        QVERIFY(!wrong.log_on("tutor", "Tutor-Pass"));
    }

    void tells_an_earlier_session_it_was_logged_on_elsewhere()
    {
        raw_client first(m_cipher);
        raw_client second(m_cipher);
        QVERIFY(first.open(m_station) && second.open(m_station));
        QVERIFY(first.log_on("tutor", "tutor-pass"));
        QVERIFY(second.log_on("tutor", "tutor-pass"));
        // The message arrives unasked on the first connection, so it is read without sending
        // anything. Only then is one session left.
        QCOMPARE(first.replies(1).value(0).get_string("cmd"), QString("logged_on_elsewhere"));
        QCOMPARE(m_station.session_count(), 1);
    }

    // An enciphered log-on sent again byte for byte on another connection opens no second session, and
    // the first goes on.
    void refuses_a_replayed_log_on()
    {
        raw_client first(m_cipher);
        raw_client replay(m_cipher);
        // With the same prefix both clients encipher exactly the same text. Different prefixes
        // would make the second a log-on of its own, which would be accepted and would end the
        // first.
        first.prefix = replay.prefix = QStringLiteral("k3yprefix");
        QVERIFY(first.open(m_station) && replay.open(m_station));
        QVERIFY(first.log_on("tutor", "tutor-pass"));
        QVERIFY(!replay.log_on("tutor", "tutor-pass"));
        QCOMPARE(m_station.session_count(), 1);
        // Shows that the refused copy did not displace the owner's session or change its keys.
        QCOMPARE(first.reply("<cmd>stay_alive</cmd>").get_string("cmd"), QString("stay_alive_acknowleged"));
    }

    // A captured log-on is known by what it deciphers to: sent again with bytes the Base64 decoder
    // would skip, or without its padding, it opens no session; a body that is not Base64 through and
    // through opens none either.
    void refuses_a_replayed_log_on_in_any_spelling_data()
    {
        // The spelling is only a name; the test itself decides how it changes the captured body.
        QTest::addColumn<QString>("spelling");
        for (const char* spelling : {"line feed", "blank", "star", "equals", "line breaks", "no padding"})
            QTest::newRow(spelling) << spelling;
    }

    void refuses_a_replayed_log_on_in_any_spelling()
    {
        QFETCH(QString, spelling);
        raw_client first(m_cipher);
        // The loop that follows tries prefixes, a letter longer each time, until the cipher text
        // ends in an equals sign. Base64 pads only when the number of bytes is no multiple of
        // three, so a few lengths at most are needed.
        QVERIFY(first.open(m_station));
        // A body with padding, so that its removal is a spelling of its own.
        const QString log_on = "<cmd>database_log_on</cmd><username>tutor</username><password>tutor-pass"
                               "</password><host>127.0.0.1</host>";
        for (int length = 0; !m_cipher.encrypt_string(first.prefix + log_on).endsWith('='); ++length)
            first.prefix = "k3y" + QUuid::createUuid().toString(QUuid::Id128) + QString(length, 'p');
        QVERIFY(first.log_on("tutor", "tutor-pass"));
        // The body that was really sent must carry the padding too, or the spelling without
        // padding would be an unchanged copy.
        QVERIFY(first.m_last_body.endsWith('='));
        // The original is kept as it was sent and only the copy is altered. For the spelling with
        // line breaks a break goes in after every 76 characters; the index steps by 78 because the
        // two inserted characters count as well.
        QByteArray replay = first.m_last_body;
        if (spelling == "line feed")
            replay += '\n';
        else if (spelling == "blank")
            replay += ' ';
        else if (spelling == "star")
            replay += '*';
        else if (spelling == "equals")
            replay += '=';
        else if (spelling == "no padding")
            while (replay.endsWith('='))
                replay.chop(1);
        else
            for (int at = 76; at < replay.size(); at += 78)
                replay.insert(at, "\r\n");
        // Both answers are right: a failed log-on where the body deciphers to one already seen, an
        // error where it is not accepted as Base64.
        const QString answer = answer_to_body(replay);
        QVERIFY2(answer == "log_on_failed" || answer == "error", qPrintable(answer));
        QCOMPARE(m_station.session_count(), 1);
    }

    // No client makes the station forget a log-on it has seen: a flood of wrong passwords from one
    // client, more than any count of remembered log-ons, leaves the first capture refused.
    void remembers_a_log_on_through_a_flood_of_failed_ones()
    {
        // The body of a successful log-on is kept, a hundred thousand failing ones are sent, and
        // then the kept body is tried again. If failures pushed out older entries, it would be
        // accepted at the end.
        raw_client first(m_cipher);
        QVERIFY(first.open(m_station));
        QVERIFY(first.log_on("tutor", "tutor-pass"));
        const QByteArray captured = first.m_last_body;
        // One guest sends the whole flood: it is not ended for taking longer than a log-on may.
        QVERIFY(m_station.set("guest_log_on_ms", "0"));
        raw_client flood(m_cipher);
        QVERIFY(flood.open(m_station));
        // 1001 rounds of 100 make 100,100 log-ons. Batches keep the sender from waiting for each
        // answer and still bound the replies that are under way.
        constexpr int rounds = 1001;
        constexpr int batch = 100;
        QElapsedTimer clock;
        clock.start();
        for (int round = 0; round < rounds; ++round) {
            for (int i = 0; i < batch; ++i)
                flood.send("<cmd>database_log_on</cmd><username>tutor</username><password>wrong" +
                           QString::number(i) + "</password><host>127.0.0.1</host>");
            // Every log-on has to be answered before the next batch goes out; otherwise unread
            // replies would pile up at the station and it might end this client.
            QCOMPARE(flood.replies(batch).size(), batch);
            // The station's event lines are read, so that its output never fills.
            QCoreApplication::processEvents();
        }
        qInfo("%d wrong-password log-ons in %lld ms", rounds * batch, clock.elapsed());
        // The captured body is sent on a new connection with the right password inside, so only
        // the memory of it can refuse it.
        QCOMPARE(answer_to_body(captured), QString("log_on_failed"));
        QCOMPARE(m_station.session_count(), 1);
    }

    // One changed character among a captured log-on's first twelve opens no session either.
    void refuses_a_log_on_changed_in_one_cipher_character()
    {
        // Tries every other Base64 character in each of the first twelve places: 12 × 63 = 756
        // altered bodies, all on one connection. A body that deciphered to the same log-on with a
        // different beginning would pass for a new one.
        raw_client first(m_cipher);
        QVERIFY(first.open(m_station));
        QVERIFY(first.log_on("tutor", "tutor-pass"));
        const QByteArray captured = first.m_last_body;
        static const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        raw_client forger(m_cipher);
        QVERIFY(forger.open(m_station));
        // Collects the places that opened a session instead of stopping at the first, so that a
        // failure shows the whole pattern, each as its place followed by the character.
        QStringList opened;
        for (int at = 0; at < 12; ++at) {
            for (const char replacement : alphabet) {
                if (replacement == captured.at(at))
                    continue;
                QByteArray changed = captured;
                changed[at] = replacement;
                forger.send_body(changed);
                const zv_string reply = forger.replies(1).value(0);
                // After an accepted body the forger would go on with the session's keys and id.
                // Both are dropped, so that the next altered body is sent and read like the first.
                if (reply.get_string("cmd") == "log_on_successful") {
                    opened << QString::number(at) + QLatin1Char(replacement);
                    forger.m_keys_set = false;
                    forger.m_session.clear();
                }
            }
        }
        QVERIFY2(opened.isEmpty(), qPrintable(opened.join(", ")));
    }

    // No user's log-ons take another's share of the replay memory: prefixes longer than a client's are
    // refused (or cut off with the connection, past a guest's room), and one user's share full leaves
    // the others' fresh log-ons taken.
    void keeps_each_users_share_of_the_log_on_memory()
    {
        // First come prefixes that no client sends, which must leave nothing in the memory; then
        // the bounds are set to a few entries and one user tries to use up more than its share.
        const QString tutor = "u-00000000-0000-4000-8000-000000000002";
        for (int round = 0; round < 34; ++round) {
            raw_client hostile(m_cipher);
            // The prefix is 40,000 characters of a letter that changes with the round, so the
            // bodies differ. Any of them that was remembered would show in the held count after
            // the loop.
            hostile.prefix = QString(40000, QLatin1Char('a' + round % 26));
            QVERIFY(hostile.open(m_station));
            QVERIFY(!hostile.log_on("tutor", "tutor-pass"));
        }
        QCOMPARE(m_station.held("log_ons"), 0);
        // A million characters pass the room of a connection without a session, so the station
        // ends the connection instead of answering, which the socket's state shows.
        raw_client huge(m_cipher);
        huge.prefix = QString(1000000, 'p');
        QVERIFY(huge.open(m_station));
        QVERIFY(!huge.log_on("tutor", "tutor-pass"));
        QCOMPARE(huge.m_socket.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(m_station.held("log_ons"), 0);

        // A share of three log-ons of the longest prefix a client sends.
        const qint64 share = 3 * (205 * 2 + 160);
        QVERIFY(m_station.set("log_on_memory_user_bytes", QString::number(share)));
        // Room for seven: a tutor that took them all would leave no room for the second fresh log-on.
        QVERIFY(m_station.set("log_on_memory_bytes", QString::number(7 * (205 * 2 + 160))));
        int taken = 0;
        for (int round = 0; round < 6; ++round) {
            raw_client tutor_client(m_cipher);
            // Three letters and 202 more make the longest prefix, 205 characters, so each entry
            // takes its full size and exactly three fit the share.
            tutor_client.prefix = "k3y" + QString(202, QLatin1Char('a' + round));
            QVERIFY(tutor_client.open(m_station));
            taken += tutor_client.log_on("tutor", "tutor-pass") ? 1 : 0;
        }
        // Six log-ons were tried. The bound is checked before the other users come, so that what
        // is held can only be this user's.
        QVERIFY(m_station.held("log_ons:" + tutor) <= share);
        // Each of these has a share of its own, whatever the first user did. The keep-alive shows
        // that the session works and was not merely announced.
        for (const char* user : {"super", "manager", "dbmanager"}) {
            raw_client fresh(m_cipher);
            QVERIFY(fresh.open(m_station));
            QVERIFY2(fresh.log_on(user, QString(user) + "-pass"), user);
            QCOMPARE(fresh.reply("<cmd>stay_alive</cmd>").get_string("cmd"),
                     QString("stay_alive_acknowleged"));
        }
        // Three of six, neither more nor fewer: the share is used in full, and a log-on that finds
        // it full is refused, not put in the place of an older one.
        QCOMPARE(taken, 3);
        // Three entries of the first user and one for each of the other three.
        QVERIFY(m_station.held("log_ons") <= 6 * (205 * 2 + 160));
    }

    // Idle connections of no session hold only a guest's small share: a logged-on client's next
    // request and a fresh log-on are answered while they wait; the guests are the ones cut off.
    void keeps_room_for_others_past_idle_guests()
    {
        // Four guests offer 700,000 bytes each, 2,800,000 together. Were all of that kept, 200,000
        // would be left, less than the 400,000 characters that the logged-on client sends later.
        QVERIFY(m_station.set("receive_total_bytes", "3000000"));
        raw_client logged_on(m_cipher);
        QVERIFY(logged_on.open(m_station));
        QVERIFY(logged_on.log_on("super", "super-pass"));
        // Sockets can be neither copied nor moved, so the vector holds pointers to them. They live
        // to the end of the test, and a guest's connection can end only from the station's side.
        std::vector<std::unique_ptr<QTcpSocket>> guests;
        for (int i = 0; i < 4; ++i) {
            guests.push_back(std::make_unique<QTcpSocket>());
            guests.back()->connectToHost(m_station.address(), m_station.port());
            QVERIFY(guests.back()->waitForConnected(5000));
            // The message is opened and never closed, so the station has to hold the bytes as an
            // unfinished request.
            guests.back()->write("POST /zv_station.zv HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n<zv_msg>" +
                                 QByteArray(700000, 'x'));
            guests.back()->flush();
        }
        for (const auto& guest : guests)
            QTRY_COMPARE_WITH_TIMEOUT(guest->state(), QAbstractSocket::UnconnectedState, 20000);
        // What the guests leave behind is at most their four small shares, 262,144 bytes, although
        // they sent more than ten times that.
        QVERIFY(m_station.held("receive") <= 4 * server_guest_share);
        // A request of 400 kB of the logged-on client passes what is left of the total, had the
        // guests kept their bytes; it is within the session's own room.
        const zv_string alive =
            logged_on.reply("<cmd>stay_alive</cmd><note>" + QString(400000, 'n') + "</note>");
        QCOMPARE(alive.get_string("cmd"), QString("stay_alive_acknowleged"));
        // A fresh log-on has no session yet and so uses a guest's share itself; the earlier guests
        // must not have used up the room for it.
        raw_client manager(m_cipher);
        QVERIFY(manager.open(m_station));
        QVERIFY(manager.log_on("manager", "manager-pass"));

        // A guest that keeps its request coming, a few bytes at a time, is ended all the same once the
        // request is older than the bound set here.
        QVERIFY(m_station.set("receive_guest_ms", "500"));
        // This guest stays far below its share of bytes and is never idle, so only the age of its
        // request can end it.
        QTcpSocket slow;
        slow.connectToHost(m_station.address(), m_station.port());
        QVERIFY(slow.waitForConnected(5000));
        slow.write("POST /zv_station.zv HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n<zv_msg>");
        QElapsedTimer trickle;
        trickle.start();
        // Ten bytes every tenth of a second; at a bound of 500 ms the end is due after a handful
        // of rounds. The limit of 20 seconds keeps a station that does not act from hanging the
        // test.
        while (slow.state() == QAbstractSocket::ConnectedState && trickle.elapsed() < 20000) {
            slow.write("xxxxxxxxxx");
            slow.flush();
            QTest::qWait(100);
        }
        QCOMPARE(slow.state(), QAbstractSocket::UnconnectedState);
        // The station names its reason, which tells this end apart from one for idleness or size.
        QVERIFY(m_station.refusals().contains("slow_guest"));
    }

    // A request that the station cannot read under a session's id, from another connection, leaves the
    // session's pushes where they were: an enciphered session's id with a garbage body, a plain
    // session's with an unsound request.
    void keeps_a_sessions_pushes_on_its_own_connection_data()
    {
        // The first column says in which mode the owner logs on, as a session of each mode has its
        // own way of failing to read a request.
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("garbage under an enciphered session")
            << false << QByteArray("AAAAbm90IGEgcmVxdWVzdA==");
        QTest::newRow("random bytes under an enciphered session") << false << QByteArray("\x01\x02zz<<>>");
        // A request with two commands is not sound, and neither of them may be carried out. If the
        // second were, the owner's session would end and it would get no push below.
        QTest::newRow("unsound under a plain session")
            << true << QByteArray("<cmd>stay_alive</cmd><cmd>log_off</cmd>");
        QTest::newRow("no command under a plain session") << true << QByteArray("<cmd></cmd>");
    }

    void keeps_a_sessions_pushes_on_its_own_connection()
    {
        QFETCH(bool, plain);
        QFETCH(QByteArray, body);
        raw_client owner(m_cipher);
        QVERIFY(owner.open(m_station));
        // A plain log-on goes around the client's log_on(), so the session's id is taken from the
        // reply by hand. The replies have to be read as plain text as well.
        if (plain) {
            owner.send("<cmd>database_log_on</cmd><username>super</username><password>super-pass</password>",
                       true);
            const zv_string answer = owner.replies(1, 60000, true).value(0);
            QCOMPARE(answer.get_string("cmd"), QString("log_on_successful"));
            owner.m_session = answer.get_bytes("session_id");
        } else {
            QVERIFY(owner.log_on("super", "super-pass"));
        }
        // The forger has the session's id and none of its keys, on a connection of its own.
        raw_client forger(m_cipher);
        QVERIFY(forger.open(m_station));
        forger.m_session = owner.m_session;
        forger.send_body(body);
        // The answer, if one comes, does not matter. Waiting for it makes sure that the station
        // has dealt with the body before the record is changed.
        forger.replies(1, 5000, plain);
        // The change sets off a push to the session. Where it arrives shows which connection the
        // station ties to it.
        QVERIFY(m_station.change_record("users", "u-00000000-0000-4000-8000-000000000003",
                                        {"first_name", "Pushed"}) > 0);
        QCOMPARE(owner.replies(1, 20000, plain).value(0).get_string("cmd"), QString("sync_update"));
        // Drops the answer to the forged body, so that what is read next can only have come after
        // the change.
        forger.m_buffer.clear();
        QVERIFY(!forger.replies(1, 500, plain).value(0).m_text.contains("sync_update"));
    }

    // A lawful request that is large reads each list once: another client's keep-alive, sent once the
    // station has the request, is answered after its work, within a bound that a request read over
    // and over passes many times (the measured waits go to the log).
    void answers_others_while_a_large_request_is_read_data()
    {
        // Each kind builds a request with many entries. The second column is the reply that shows
        // the request was carried out and not turned away for its size.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer");
        QTest::newRow("500 dotted tags over an 8 M object list") << "dotted"
                                                                 << "command_received";
        QTest::newRow("10,000 new users") << "users"
                                          << "db_users_created";
        QTest::newRow("10,000 new accounts") << "accounts"
                                             << "db_accounts_created";
        QTest::newRow("10,000 blocks") << "blocks"
                                       << "command_received";
    }

    void answers_others_while_a_large_request_is_read()
    {
        QFETCH(QString, kind);
        QFETCH(QString, answer);
        const QString account = "ac-00000000-0000-4000-8000-000000000001";
        QString request;
        QString cmd;
        if (kind == "dotted") {
            // The fixtures are loaded first, because the screen that is replaced below refers to a
            // content among them.
            QVERIFY(!m_station.command({"editor_fixtures"}).isEmpty());
            const QString screen = "se-00000000-0000-4000-8000-000000000001";
            QString objects;
            QString changed;
            QString tags;
            // Each object takes three texts: the stored one, the new one and the dotted tag that
            // names it. With 16,000 characters for each of 500 objects both lists come to about
            // eight million, and searching from the start for every tag would take 500 passes over
            // them.
            for (int n = 0; n < 500; ++n) {
                const QString name = "zv_object_" + QString::number(n);
                objects +=
                    "<" + name + "><otype>1</otype><zvml>" + QString(16000, 'o') + "</zvml></" + name + ">";
                changed += "<" + name + "><zvml>" + QString(16000, 'n') + "</zvml></" + name + ">";
                tags += "<tag>object_list." + name + ".zvml</tag>";
            }
            QVERIFY(m_station.put_record("content_edit",
                                         "<zvid>" + screen +
                                             "</zvid><content_id>ce-00000000-0000-4000-8000-"
                                             "000000000001</content_id><status>1</status><object_list>" +
                                             objects + "</object_list>") > 0);
            cmd = "editor_c_edit_change";
            request = "<cmd>" + cmd + "</cmd><c_edit0><zvid>" + screen + "</zvid><change_list>" + tags +
                      "</change_list><change_data><object_list>" + changed +
                      "</object_list></change_data></c_edit0>";
        } else if (kind == "users") {
            cmd = "editor_new_users";
            request = "<cmd>" + cmd + "</cmd>";
            // Ten thousand users with names of their own, so that no entry is refused as a double
            // of another.
            for (int n = 0; n < 10000; ++n)
                request += "<user><username>many" + QString::number(n) + "</username><password>many-pass" +
                           "</password><first_name>Many</first_name><last_name>User</last_name><account_id>" +
                           account + "</account_id><user_type>1</user_type><status>1</status>" +
                           "<extra_time>0</extra_time></user>";
        } else if (kind == "accounts") {
            cmd = "editor_new_accounts";
            request = "<cmd>" + cmd + "</cmd>";
            // Number and name differ from one account to the next, as for the users.
            for (int n = 0; n < 10000; ++n)
                request += "<account><name>Account " + QString::number(n) + "</name><id_number>N-" +
                           QString::number(n) + "</id_number><expiry>20310101</expiry><maximum_users>5" +
                           "</maximum_users><maximum_logged_on_users>10</maximum_logged_on_users>" +
                           "<result_credits>5</result_credits></account>";
        } else {
            cmd = "editor_accounts_change";
            request = "<cmd>" + cmd + "</cmd>";
            // All blocks name the same account and change one key, so the cost lies in finding ten
            // thousand blocks in the request and not in storing ten thousand records.
            for (int n = 0; n < 10000; ++n) {
                const QString block = "account" + QString::number(n);
                request += "<" + block +
                           "><zvid>ac-00000000-0000-4000-8000-000000000020</zvid><change_list>" +
                           "<tag>id_number</tag></change_list><change_data><id_number>B-" +
                           QString::number(n) + "</id_number></change_data></" + block + ">";
            }
        }
        raw_client sender(m_cipher);
        raw_client other(m_cipher);
        QVERIFY(sender.open(m_station) && other.open(m_station));
        QVERIFY(sender.log_on("super", "super-pass"));
        QVERIFY(other.log_on("manager", "manager-pass"));
        // Forgets the log-ons, so that the wait below can be met only by the request sent next.
        m_station.clear_received();
        sender.send(request);
        // The keep-alive may go out only when the station has the large request in hand. Sent
        // sooner it could be answered first, and the test would measure nothing.
        QVERIFY(m_station.wait_for_request(cmd));
        QElapsedTimer waited;
        waited.start();
        other.send("<cmd>stay_alive</cmd>");
        bool answered = false;
        // Pushes from the other's changes may come before the answer, so every reply is looked at.
        // The outer limit is far above the bound tested, so that a slow station gives a measured
        // time in the log and not just a failure.
        while (!answered && waited.elapsed() < 120000) {
            const QList<zv_string> heard = other.replies(1, 1000);
            for (const zv_string& reply : heard)
                answered = answered || reply.get_string("cmd") == "stay_alive_acknowleged";
        }
        qInfo("%s: the other client waited %lld ms", qPrintable(kind), waited.elapsed());
        QVERIFY(answered);
        // Also shows that the work was finished; a station that dropped the request would answer
        // the other client quickly too.
        QCOMPARE(sender.replies(1).value(0).get_string("cmd"), answer);
        // The clock still runs, so this covers the sender's own reply as well as the other
        // client's wait.
        QVERIFY2(waited.elapsed() < 15000, qPrintable(QString::number(waited.elapsed())));
        // Each key landed where it names, every other byte of the record as it was.
        if (kind == "dotted") {
            const QString stored =
                m_station.record("content_edit", "se-00000000-0000-4000-8000-000000000001");
            // The type and the new text are counted side by side, so the number holds only if each
            // change went into its own object and left the element before it alone.
            QCOMPARE(stored.count("<otype>1</otype><zvml>" + QString(16000, 'n') + "</zvml>"), 500);
            QVERIFY(stored.startsWith("<zvid>se-00000000-0000-4000-8000-000000000001</zvid><content_id>"));
        } else if (kind == "users") {
            // One of the new users is looked up by name; the account in it shows that the fields
            // were stored along with it.
            QVERIFY(m_station.command({"user_named", "many0"}).contains("<account_id>" + account));
        }
    }

    // Requests leave behind only what is bounded: the words of a sender's own are logged cut short and
    // keep no text; a small change of a large screen logs the change, not the record; whole uploads
    // are kept within one bound. The station's own accounting tells, and another client is answered.
    void bounds_what_requests_leave_behind()
    {
        // Three kinds of leftovers are measured in turn: the remembered requests, the change log
        // and the uploads kept. Each is compared with what the station reported before or with a
        // bound set for the test.
        raw_client guest(m_cipher);
        QVERIFY(guest.open(m_station));
        // Held sizes are compared as a difference, since the station may keep something from the
        // start.
        const qint64 requests_before = m_station.held("last_requests");
        // Forty commands of 20,000 characters and a number, each different, so none can be stored
        // as a repeat of another. They are sent in plain text by a client without a session.
        for (int n = 0; n < 40; ++n) {
            guest.send("<cmd>" + QString(20000, QLatin1Char('a' + n % 26)) + QString::number(n) + "</cmd>",
                       true);
            guest.replies(1, 60000, true);
            // The station's event lines are read, so that its output never fills.
            QCoreApplication::processEvents();
        }
        // On average less than a kilobyte may be kept of each, though 20,000 characters were sent:
        // 40,960 bytes against more than 800,000.
        QVERIFY2(m_station.held("last_requests") - requests_before < 40 * 1024,
                 qPrintable(QString::number(m_station.held("last_requests"))));

        raw_client client(m_cipher);
        raw_client other(m_cipher);
        QVERIFY(client.open(m_station) && other.open(m_station));
        QVERIFY(client.log_on("super", "super-pass"));
        QVERIFY(other.log_on("dbmanager", "dbmanager-pass"));
        QVERIFY(!m_station.command({"editor_fixtures"}).isEmpty());
        const QString screen = "se-00000000-0000-4000-8000-000000000001";
        // The screen is made large on purpose, so that logging the record with each change would
        // cost a million characters every time.
        QVERIFY(m_station.put_record("content_edit",
                                     "<zvid>" + screen +
                                         "</zvid><content_id>ce-00000000-0000-4000-8000-"
                                         "000000000001</content_id><object_list><zv_object_1><zvml>" +
                                         QString(1000000, 'x') + "</zvml></zv_object_1></object_list>") > 0);
        // Reads away the pushes of the set-up, up to eight or until two seconds have passed, so
        // that only the renames are left to be heard.
        other.m_buffer.clear();
        other.replies(8, 2000);
        const qint64 log_before = m_station.held("change_log");
        for (int n = 0; n < 25; ++n) {
            client.send(
                "<cmd>editor_c_edit_change</cmd><c_edit0><zvid>" + screen +
                "</zvid><change_list><tag>screen_id</tag></change_list><change_data><screen_id>Screen " +
                QString::number(n) + "</screen_id></change_data></c_edit0>");
            // The sender hears its reply and the pushes of what went before, in any order.
            bool received = false;
            // Looks through as many as twenty replies for the acknowledgement, because the sender
            // gets pushes of its own earlier changes as well.
            for (int round = 0; round < 20 && !received; ++round)
                for (const zv_string& reply : client.replies(1, 5000))
                    received = received || reply.get_string("cmd") == "command_received";
            QVERIFY(received);
        }
        // Twenty-five renames may add less than a kilobyte each. One copy of the record alone
        // would pass the whole allowance forty times over.
        QVERIFY2(m_station.held("change_log") - log_before < 25 * 1024,
                 qPrintable(QString::number(m_station.held("change_log") - log_before)));
        // The other client heard every rename, the last one last.
        QString heard;
        // The pushes are unpacked and joined until the last name turns up; fifty rounds of at most
        // a second bound the wait.
        for (int round = 0; round < 50 && !heard.contains("Screen 24"); ++round)
            for (const zv_string& push : other.replies(1, 1000))
                heard += chunks_of(push.get_string("zv_data")).join(QString());
        QVERIFY(heard.contains("<screen_id>Screen 24</screen_id>"));

        // Two whole uploads fit the bound set here, a third under another name does not; the first
        // sent again under its own name replaces itself.
        QVERIFY(m_station.set("uploads_kept_bytes", "25000"));
        // Sends one upload of a hundred parts and gives the answer to its last part, where it
        // shows whether the whole was kept. A part is 109 or 111 characters, the upload with its
        // name about 11,200.
        auto upload = [&client](const QString& name) {
            QString last;
            for (int part = 0; part < 100; ++part) {
                QString pack = "<u" + QString::number(part) + ">" + QString(100, 'u') + "</u" +
                               QString::number(part) + ">";
                if (part == 0)
                    pack = "<file_name>" + name + "</file_name><all_pack_files>" + pack;
                if (part == 99)
                    pack += "</all_pack_files>";
                last = client
                           .reply("<cmd>editor_c_edit_upload_part</cmd><part_number>" +
                                  QString::number(part) + "</part_number><zv44pack>" + pack + "</zv44pack>")
                           .get_string("cmd");
            }
            return last;
        };
        const QString content = "c_00000000_0000_4000_8000_000000000001";
        // Two uploads come to about 22,400 and fit into 25,000.
        QCOMPARE(upload(content + "_v7__first"), QString("part_received"));
        QCOMPARE(upload(content + "_v7__second"), QString("part_received"));
        // The third would bring the total to about 33,600. It is turned down, and the two that are
        // kept do not make way for it.
        QCOMPARE(upload(content + "_v7__third"), QString("error"));
        // Accepted although the store is nearly full, since the earlier upload of the same name no
        // longer counts.
        QCOMPARE(upload(content + "_v7__first"), QString("part_received"));
        // Nothing of the refused upload can be fetched under its name.
        QVERIFY(m_station.command({"uploaded", content + "_v7__third"}).isEmpty());
        QVERIFY(m_station.held("uploads") <= 2 * 25000);
        QCOMPARE(other.reply("<cmd>stay_alive</cmd>").get_string("cmd"), QString("stay_alive_acknowleged"));
    }

    // A client that never reads its replies is ended once they pass the bound set here; the station
    // holds no more for it, and another client goes on.
    void ends_a_client_that_never_reads_its_replies()
    {
        // Makes the first package large enough for repeated replies to add up quickly.
        QVERIFY(m_station.generate_users(3000) > 0);
        QVERIFY(m_station.set("send_held_bytes", "2000000"));
        raw_client reader(m_cipher);
        raw_client stalled(m_cipher);
        QVERIFY(reader.open(m_station) && stalled.open(m_station));
        QVERIFY(reader.log_on("dbmanager", "dbmanager-pass"));
        QVERIFY(stalled.log_on("super", "super-pass"));
        // The download has to exist before its packages can be asked for; these are the last
        // replies that this client reads.
        QVERIFY(announced_packs(stalled, "<cmd>send_whole_database</cmd>") > 0);
        // A tiny read buffer makes Qt stop taking data from the system once it is full. The
        // system's own buffers then fill up, and what the station still has to send stays with the
        // station.
        stalled.m_socket.setReadBufferSize(1024);
        m_station.clear_received();
        constexpr int asked = 1500;
        // The same package is asked for 1,500 times without a reply being read in between. The
        // requests are short, the replies are not.
        for (int n = 0; n < asked; ++n)
            stalled.send("<cmd>send_pack</cmd><pack_number>0</pack_number>");
        // Either event ends the wait: the refusal that is hoped for, or the sign that all requests
        // were taken without one. The checks below then tell which it was, sooner than a timeout
        // would.
        QTRY_VERIFY_WITH_TIMEOUT(m_station.refusals().contains("unread_replies") ||
                                     m_station.request_count("send_pack") >= asked,
                                 120000);
        QVERIFY(m_station.refusals().contains("unread_replies"));
        // Nothing above the bound may be left for all clients together, so the replies of the
        // ended client have been given up as well.
        QVERIFY2(m_station.held("replies") <= 2000000,
                 qPrintable(QString::number(m_station.held("replies"))));
        // The client was ended while its requests were still being worked through, not after the
        // last of them.
        QVERIFY(m_station.request_count("send_pack") < asked);
        QCOMPARE(reader.reply("<cmd>stay_alive</cmd>").get_string("cmd"), QString("stay_alive_acknowleged"));
    }

    // Every stored value has its bound and its check: each of these is refused, nothing of it is
    // stored, and another client hears no push of it.
    void refuses_values_past_their_bounds_or_checks_data()
    {
        // The control is a station command that reads the place where the value would have gone,
        // and absent is a piece of text that must not be found there. The refusal is the command
        // of the reply; where a success uses the same one, its success element is checked too.
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("control");
        QTest::addColumn<QString>("absent");
        const QString candidate = "u-00000000-0000-4000-8000-000000000001";
        // A complete and lawful amendment up to the explanation, so that in the rows built on it
        // only what is appended can be the cause of the refusal.
        const QString amend = "<cmd>amend_result</cmd><user_id>" + candidate +
                              "</user_id><ruid>r-bound</ruid><percent_int_manual>5000</percent_int_manual>"
                              "<percent_str_manual>50.00</percent_str_manual>";
        const QStringList result = {"result", candidate, "r-bound"};
        // Builds a change of one key for one user, so the rows differ only in the value. The next
        // helper does the same for the settings.
        auto users_change = [&](const QString& value) {
            return "<cmd>editor_users_change</cmd><user0><zvid>" + candidate +
                   "</zvid><change_list><tag>extra_time</tag></change_list><change_data><extra_time>" +
                   value + "</extra_time></change_data></user0>";
        };
        auto settings_change = [](const QString& key, const QString& value) {
            return "<cmd>db_settings_change</cmd><change_data><" + key + ">" + value + "</" + key +
                   "></change_data><change_list><tag>" + key + "</tag></change_list>";
        };
        // A hundred equal letters are enough to find any stored piece of the text, even if it had
        // been cut short.
        QTest::newRow("amendment explanation of 1,000,000 characters")
            << amend + "<amender_explanation>" + QString(1000000, 'e') + "</amender_explanation>"
            << "db_amend_result" << result << QString(100, 'e');
        QTest::newRow("cancellation explanation of 1,000,000 characters")
            << "<cmd>cancel_resurrect_result</cmd><uzvid>" + candidate +
                   "</uzvid><ruid>r-bound</ruid><action>1</action><explanation>" + QString(1000000, 'c') +
                   "</explanation>"
            << "db_cancel_resurrect_result" << result << QString(100, 'c');
        // The control lists the calls to outside hosts, so the row fails if the station so much as
        // notes a call to the host that the request names.
        QTest::newRow("amendment calling a host and port of its own")
            << amend + "<amender_explanation>Marked again by hand today</amender_explanation>"
                       "<make_external_call>1</make_external_call><external_host>evil.example</external_host>"
                       "<external_port>25</external_port><external_amend_call>/x</external_amend_call>"
            << "db_amend_result" << QStringList{"external_calls"} << "evil.example";
        QTest::newRow("extra time of -99,999,999") << users_change("-99999999") << "db_warning"
                                                   << QStringList{"get", "users", candidate} << "-99999999";
        // Near the top of what 64 bits hold, where adding to the value could overflow.
        QTest::newRow("extra time of 9.2e18")
            << users_change("9200000000000000000") << "db_warning" << QStringList{"get", "users", candidate}
            << "9200000000000000000";
        // The id under which the settings are kept must not change. The control asks for the new
        // id and may not find a record there.
        QTest::newRow("the settings' zvid") << settings_change("zvid", "settings2") << "db_warning"
                                            << QStringList{"get", "settings", "settings2"} << "settings2";
        QTest::newRow("log_num as a setting") << settings_change("log_num", "5") << "db_warning"
                                              << QStringList{"get", "settings", "settings"} << "<log_num>";
        // A pattern that ends in a dollar sign also matches before a final line feed, so such a
        // name slips past a check that is not anchored to the very end. The next two rows try the
        // same with other names.
        QTest::newRow("icon name ending in a line feed")
            << "<cmd>editor_accounts_change</cmd><account0><zvid>ac-00000000-0000-4000-8000-000000000020</"
               "zvid>"
               "<change_list><tag>fav_icon_name</tag></change_list><change_data><fav_icon_name>icon.png\n"
               "</fav_icon_name></change_data></account0>"
            << "db_warning" << QStringList{"get", "accounts", "ac-00000000-0000-4000-8000-000000000020"}
            << "icon.png";
        // The control lists the commands received; a name passed on with its line feed would break
        // that list into lines.
        QTest::newRow("day-log name ending in a line feed")
            << "<cmd>editor_log_request</cmd><log_tag>t</log_tag><zvlogs>security_20240101\n</zvlogs>"
            << "error" << QStringList{"requests"} << "\n";
        // The word upload is no request but tells the test to send a hundred parts. The file name
        // is then taken from the second entry of the control.
        QTest::newRow("upload name ending in a line feed")
            << "upload"
            << "error" << QStringList{"uploaded", "c_00000000_0000_4000_8000_000000000001_preview\n"}
            << "part";
    }

    void refuses_values_past_their_bounds_or_checks()
    {
        QFETCH(QString, request);
        QFETCH(QString, refusal);
        QFETCH(QStringList, control);
        QFETCH(QString, absent);
        const QString candidate = "u-00000000-0000-4000-8000-000000000001";
        const QString content = "c-00000000-0000-4000-8000-000000000001";
        // The content allows outside amendments and names a host of its own. The amendment that
        // brings another host is thus refused for that host and not because the feature is off.
        QVERIFY(
            m_station.change_record("content_records", content,
                                    {"candidate_access", "<external_amend>1</external_amend><external_host>"
                                                         "grades.example</external_host>"}) > 0);
        // Stores the result that the amending and cancelling rows name. Its id comes back, which
        // confirms that it was stored.
        QCOMPARE(m_station.command(
                     {"put_result", candidate,
                      "<ruid>r-bound</ruid><cid>" + content + "</cid><percent_int>4000</percent_int>"}),
                 QString("r-bound"));
        raw_client sender(m_cipher);
        raw_client other(m_cipher);
        QVERIFY(sender.open(m_station) && other.open(m_station));
        QVERIFY(sender.log_on("super", "super-pass"));
        QVERIFY(other.log_on("dbmanager", "dbmanager-pass"));
        // Empties what the set-up may have left for this client, since any sync_update heard later
        // counts as a failure.
        other.replies(4, 500);
        QString answer;
        zv_string reply;
        // All hundred parts are sent, and the answer kept is the one to the last, when the upload
        // is complete and its name is judged as a whole. The name itself goes with the first part.
        if (request == "upload") {
            for (int part = 0; part < 100; ++part)
                answer = sender
                             .reply("<cmd>editor_c_edit_upload_part</cmd><part_number>" +
                                    QString::number(part) + "</part_number><zv44pack>" +
                                    (part == 0 ? "<file_name>" + control.at(1) + "</file_name>" : QString()) +
                                    "part" + QString::number(part) + "</zv44pack>")
                             .get_string("cmd");
        } else {
            reply = sender.reply(request);
            answer = reply.get_string("cmd");
        }
        QCOMPARE(answer, refusal);
        // The results' replies say success or not.
        QVERIFY2(!reply.m_text.contains("<success>1</success>"), qPrintable(reply.get_string("explanation")));
        // Asks the station directly and not through a client, so a value that was stored but not
        // sent would be found as well.
        QVERIFY2(!m_station.command(control).contains(absent), qPrintable(control.join(' ')));
        // One second is allowed for a push to show up. Other messages may come; only a change of
        // data is a fault.
        for (const zv_string& heard : other.replies(1, 1000))
            QVERIFY2(heard.get_string("cmd") != "sync_update", qPrintable(heard.m_text.left(200)));
    }

    // Many keys set in one pass leave the record as setting them one by one does, byte for byte.
    void sets_many_keys_as_one_by_one_data()
    {
        // The pairs are a flat list of key and value in turn, and their order matters, because a
        // later one may replace what an earlier one wrote.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QStringList>("pairs");
        // The line feeds between elements are part of the record, and a rewrite that dropped or
        // moved one would show in the comparison.
        const QString screen =
            "<zvid>s</zvid>\n<object_list><zv_object_1><zvml>a</zvml>\n</zv_object_1>"
            "<zv_object_2><position><left>1</left></position></zv_object_2></object_list>\n"
            "<screen_id>S</screen_id>";
        // Changes existing values, adds a key beside a nested one and adds a whole new object,
        // with a top-level key at the end.
        QTest::newRow("objects of one list") << screen
                                             << QStringList{"object_list.zv_object_1.zvml",
                                                            "b",
                                                            "object_list.zv_object_2.position.left",
                                                            "2",
                                                            "object_list.zv_object_2.position.top",
                                                            "3",
                                                            "object_list.zv_object_3.zvml",
                                                            "new",
                                                            "screen_id",
                                                            "T"};
        QTest::newRow("a whole value between dotted ones")
            << screen
            << QStringList{"object_list.zv_object_1.zvml",
                           "b",
                           "object_list",
                           "<zv_object_9><x>1</x></zv_object_9>",
                           "object_list.zv_object_9.y",
                           "2",
                           "object_list.zv_object_1.zvml",
                           "c"};
        // Keys below a parent that does not exist yet, with the first group taken up again after
        // others were added. The parent must be made once and the later key put into the same
        // group.
        QTest::newRow("keys the record lacks")
            << screen << QStringList{"groups_list.g1.name", "G", "groups_list.g2.name", "H", "flagged", "1",
                                     "groups_list.g1.size", "4"};
        // Everything is created from nothing, and a.b is set twice, so the 4 has to win.
        QTest::newRow("an empty record")
            << QString() << QStringList{"a.b", "1", "a.c", "2", "d.e.f", "3", "a.b", "4"};
        // With two elements of one name it is open which one a key means. Setting the keys in one
        // pass has to choose as setting them singly does.
        QTest::newRow("a record that is not sound")
            << "<a>1</a><a>2</a>" << QStringList{"a", "3", "b.c", "4", "b.d", "5", "e", "6"};
    }

    void sets_many_keys_as_one_by_one()
    {
        QFETCH(QString, record);
        QFETCH(QStringList, pairs);
        zv_string one_by_one(record);
        QList<QPair<QString, QString>> list;
        for (int i = 0; i + 1 < pairs.size(); i += 2) {
            // The reference result: every pair applied by itself, in the same order as in the
            // list.
            one_by_one.set(pairs.at(i), pairs.at(i + 1));
            list.append({pairs.at(i), pairs.at(i + 1)});
        }
        QCOMPARE(station_fields::with_values(record, list), one_by_one.m_text);
    }

    // A record whose typed text holds the row separator comes as one row, whatever the rows' form.
    void sends_a_record_that_holds_the_row_separator_as_one_row()
    {
        raw_client client(m_cipher);
        QVERIFY(client.open(m_station));
        QVERIFY(client.log_on("super", "super-pass"));
        const QString content = "c-00000000-0000-4000-8000-000000000001";
        // The separator stands in the middle, with line feeds and text after it, so a row cut
        // there would leave a tail that looks like a row of its own.
        const QString description = "Line one zvv66qk\n\nline two";
        client.reply("<cmd>editor_content_change</cmd><content0><zvid>" + content +
                     "</zvid><change_list><tag>description</tag></change_list><change_data><description>" +
                     description + "</description></change_data></content0>");
        // The separator is kept in the stored text: the care is taken when rows are sent, not by
        // changing what was typed.
        QCOMPARE(zv_string(m_station.record("content_records", content)).get_string("description"),
                 description);
        // In plain form the separator inside a record would be visible to the split below, which
        // makes this the hardest case for the station.
        QVERIFY(m_station.set("row_form", "plain"));
        const QStringList chunks =
            download(client, "<cmd>send_whole_database</cmd><editor_sync_data><sync_edit_data>2</"
                             "sync_edit_data></editor_sync_data>");
        QVERIFY(m_station.set("row_form", "mixed"));
        QStringList found;
        for (const QString& chunk_text : chunks) {
            const zv_string chunk(chunk_text);
            if (chunk.get_string("table_type") != "content_records" || chunk.get_int("t_num", -10) < 0)
                continue;
            // Splits just as a client does, without knowing that one record holds the separator.
            for (const QString& line :
                 chunk.get_string("table_data").split(station_protocol::row_separator)) {
                const zv_string row(decoded_row(m_cipher, line));
                // Every row that is not empty must have an id. The tail of a record that was cut
                // in two would have none.
                QVERIFY2(line.isEmpty() || !row.get_string("zvid").isEmpty(), qPrintable(line));
                if (row.get_string("zvid") == content)
                    found << row.get_string("description");
            }
        }
        // Compares the list and not one value, so the record must come exactly once and with its
        // description whole.
        QCOMPARE(found, QStringList{description});
    }

    void sends_the_whole_database_in_blocks()
    {
        // Blocks enough to be made in several slices at once; they still come in order.
        raw_client client(m_cipher);
        // With the nine fixture users this makes 4,259 rows, that is 43 blocks of up to 100.
        QVERIFY(log_on_with_small_packages(client, 4250));
        const QStringList chunks =
            download(client, "<cmd>send_whole_database</cmd><editor_sync_data><sync_edit_data>2</"
                             "sync_edit_data></editor_sync_data>");
        QVERIFY(!chunks.isEmpty());

        QStringList user_rows;
        QStringList tables_seen;
        QString settings;
        // Starts at -2, a value no table has, so a missing position record makes the last
        // comparison fail.
        qint64 users_max = -2;
        for (const QString& chunk_text : chunks) {
            const zv_string chunk(chunk_text);
            QCOMPARE(chunk.get_string("transfer"), QString("table"));
            const QString table = chunk.get_string("table_type");
            // The number says what a chunk is: 0 and up for blocks of rows, -30 for the settings,
            // -20 for a table's position. The default of -10 is none of these.
            const long long number = chunk.get_int("t_num", -10);
            if (!tables_seen.contains(table))
                tables_seen << table;
            if (number == -30)
                settings = chunk.get_string("table_data");
            if (table == "users" && number >= 0) {
                const QStringList lines =
                    chunk.get_string("table_data").split(station_protocol::row_separator);
                // The number of rows collected so far tells which block is due: after 300 rows it
                // must be number 3. A block that is missing, doubled or out of order fails here.
                QCOMPARE(number, qint64(user_rows.size() / 100));
                // Only the last block, number 42, may be short; it has the remaining 59 rows.
                QVERIFY(lines.size() == 100 || number == 42);
                for (const QString& line : lines)
                    user_rows << decoded_row(m_cipher, line);
            }
            // The position sent with the table is what a client later asks for changes from, so it
            // is compared at the end with the highest number in the station's log.
            if (table == "users" && number == -20)
                users_max = zv_string(chunk.get_string("sync_position")).get_int("sync_log.max", -2);
        }
        // Tables are listed when they first appear, so this fixes their order as well as their
        // names.
        QCOMPARE(tables_seen, (QStringList{"settings", "accounts", "content_records", "content_edit",
                                           "usergroups", "users"}));
        QVERIFY(settings.size() >= 200);
        QCOMPARE(zv_string(settings).get_string("db_name"), QString("zv_station_db"));
        // The nine fixture users and the 4,250 generated ones.
        QCOMPARE(user_rows.size(), 4259);
        for (int index = 0; index < user_rows.size(); ++index) {
            // The first nine rows are fixtures with names of their own. From row 9 on the name
            // must match the place, gen9 in row 9, so rows swapped within a block are noticed too.
            const QString& row = user_rows.at(index);
            QVERIFY2(!zv_string(row).get_string("zvid").isEmpty(), qPrintable(row));
            // A generated user is named after the row it was stored in.
            if (index >= 9)
                QCOMPARE(zv_string(row).get_string("username"), "gen" + QString::number(index));
            // Generated users hold their group as a list, like every other record.
            if (zv_string(row).get_string("username").startsWith("gen"))
                QVERIFY2(zv_string(row).get_string("user_groups").startsWith("<g>"), qPrintable(row));
        }
        QCOMPARE(users_max, m_station.table_max("users"));
    }

    // Each package is the compression of its own text, whenever it is asked for; a download dropped
    // while its texts are still being compressed stops.
    void compresses_each_package_of_a_download()
    {
        // Lengths from one character to 2.5 million, so that a short text is ready long before its
        // neighbours. The accented letter takes two bytes in UTF-8, which would show up a mix-up
        // of bytes and characters.
        QStringList texts;
        for (int size : {3, 2000000, 1, 900000, 2500000})
            texts << QString(size, QChar(u'\u00e9')) + QString::number(size);
        station_download download;
        for (const QString& text : texts)
            download.add(text);
        // States that no more text follows. The size and the packages are asked for only after it.
        download.finish();
        QCOMPARE(download.size(), int(texts.size()));
        // Out of order, with the last one first and again at the end: each must be its own text
        // however far the work has come, and fetching a package must not use it up.
        for (int number : {4, 0, 2, 1, 3, 4})
            QCOMPARE(station_database::decode_package(download.package(number)), texts.at(number));
        // The number one past the last and a negative number give an empty package, where reading
        // past the list would be undefined.
        QVERIFY(download.package(5).isEmpty());
        QVERIFY(download.package(-1).isEmpty());

        auto dropped = std::make_unique<station_download>();
        for (const QString& text : texts)
            dropped->add(text);
        // Destroyed with work under way and without finish(). The test passes by returning from
        // here, neither hanging nor crashing.
        dropped.reset();
        station_download empty;
        empty.finish();
        QCOMPARE(empty.size(), 0);
    }

    // The reply to the package asked for next is made ahead; a request in between still gets its own.
    void answers_each_request_with_its_own_reply_between_packages()
    {
        raw_client client(m_cipher);
        QVERIFY(log_on_with_small_packages(client, 500));
        // At least four packages are needed, so that there is always a next one to make ahead
        // while 0, 1 and 2 are asked for.
        QVERIFY(announced_packs(client, "<cmd>send_whole_database</cmd><editor_sync_data><sync_edit_data>2</"
                                        "sync_edit_data></editor_sync_data>") > 3);
        const auto pack = [&client](int number) {
            return client.reply("<cmd>send_pack</cmd><pack_number>" + QString::number(number) +
                                "</pack_number>");
        };
        const zv_string first = pack(0);
        QCOMPARE(first.get_int("pack_number", -1), 0LL);
        // Package 1 may be ready by now, but the keep-alive has to get its own answer and not the
        // prepared one.
        QCOMPARE(client.reply("<cmd>stay_alive</cmd>").get_string("cmd"), QString("stay_alive_acknowleged"));
        // Asks for an earlier package again, as a client does after a lost reply; the data must be
        // the same although the station prepared the next.
        QCOMPARE(pack(0).get_string("zv_data"), first.get_string("zv_data"));
        const zv_string second = pack(1);
        QCOMPARE(second.get_int("pack_number", -1), 1LL);
        QCOMPARE(pack(2).get_int("pack_number", -1), 2LL);
        // Going back from 2 to 1 checks the same once a later package has been served.
        QCOMPARE(pack(1).get_string("zv_data"), second.get_string("zv_data"));
        QCOMPARE(chunks_of(second.get_string("zv_data")).isEmpty(), false);
    }

    // The packages hold the tables as they stood when the download was asked for, however long the
    // client takes to fetch them; the next request replaces the download, also one left half way.
    void keeps_each_download_as_it_was_asked_for()
    {
        const QString whole = "<cmd>send_whole_database</cmd><editor_sync_data><sync_edit_data>2</"
                              "sync_edit_data></editor_sync_data>";
        const QString renamed_user = "u-00000000-0000-4000-8000-000000000002";
        raw_client client(m_cipher);
        // 250 generated users and the nine fixtures, 259 rows in the first download.
        QVERIFY(log_on_with_small_packages(client, 250));
        // No package is fetched yet: the tables are changed between the announcement and the first
        // package.
        const long long first_packs = announced_packs(client, whole);
        QVERIFY(first_packs > 2);

        // Doubles the generated users and renames a fixture. Packages built from the live tables
        // would show either change.
        QVERIFY(m_station.generate_users(250) > 0);
        QVERIFY(m_station.change_record("users", renamed_user, {"first_name", "Renamed"}) > 0);
        // The two changes are pushed to this client as well. Both pushes are read here, or they
        // would be taken for the answers to the package requests.
        for (const zv_string& push : client.replies(2))
            QCOMPARE(push.get_string("cmd"), QString("sync_update"));
        // An empty result means that the user is not in the rows, so the test asks for a name that
        // is not empty before it checks that it is not the new one.
        const auto first_name_of = [](const QStringList& rows, const QString& zvid) {
            for (const QString& row : rows)
                if (zv_string(row).get_string("zvid") == zvid)
                    return zv_string(row).get_string("first_name");
            return QString();
        };
        const QStringList first_rows = user_rows_of(m_cipher, fetched_chunks(client, first_packs));
        QCOMPARE(first_rows.size(), 259);
        QVERIFY(!first_name_of(first_rows, renamed_user).isEmpty());
        QVERIFY(first_name_of(first_rows, renamed_user) != "Renamed");
        // Numbers run from 0, so the number of packages is itself one past the last and must be
        // refused.
        QCOMPARE(
            client
                .reply("<cmd>send_pack</cmd><pack_number>" + QString::number(first_packs) + "</pack_number>")
                .get_string("cmd"),
            QString("error"));

        // Left after its first package, asked again, and left again by a log-off while it is packed.
        const long long second_packs = announced_packs(client, whole);
        // The second download holds 250 rows more and so needs more packages; an equal number
        // would mean that the old one was announced again.
        QVERIFY(second_packs > first_packs);
        QCOMPARE(fetched_chunks(client, 1).isEmpty(), false);
        // Asked for again after one package. Nothing has changed in between, so the number is the
        // same, but counting starts afresh and the rows of the dropped download must not be mixed
        // in.
        const long long third_packs = announced_packs(client, whole);
        QCOMPARE(third_packs, second_packs);
        const QStringList rows = user_rows_of(m_cipher, fetched_chunks(client, third_packs));
        // 9 + 250 + 250 rows, now with the new name.
        QCOMPARE(rows.size(), 509);
        QCOMPARE(first_name_of(rows, renamed_user), QString("Renamed"));
        QCOMPARE(announced_packs(client, whole), third_packs);
        // The log-off comes straight after the announcement, while packages may still be in the
        // making. It has to be answered, and the log-on that follows must find a station in
        // working order.
        QCOMPARE(client.reply("<cmd>log_off</cmd>").get_string("cmd"), QString("log_off_accepted"));

        raw_client again(m_cipher);
        QVERIFY(again.open(m_station));
        QVERIFY(again.log_on("super", "super-pass"));
        QCOMPARE(user_rows_of(m_cipher, download(again, whole)).size(), 509);
    }

    void leaves_the_content_edit_table_out_when_asked()
    {
        raw_client client(m_cipher);
        QVERIFY(client.open(m_station));
        QVERIFY(client.log_on("super", "super-pass"));
        // The 0 asks for the table to be left out, where the other downloads send a 2.
        const QStringList chunks =
            download(client, "<cmd>send_whole_database</cmd><editor_sync_data><sync_edit_data>0</"
                             "sync_edit_data></editor_sync_data>");
        // Without this an empty download would pass, as the loop after it would have nothing to
        // check.
        QVERIFY(!chunks.isEmpty());
        for (const QString& chunk : chunks)
            QVERIFY(zv_string(chunk).get_string("table_type") != "content_edit");
    }

    void sends_only_the_changes_after_the_clients_position()
    {
        // The position before the change is the one the client will claim for the users, so
        // exactly one entry lies after it.
        const qint64 users_max = m_station.table_max("users");
        const qint64 changed = m_station.change_record("users", "u-00000000-0000-4000-8000-000000000002",
                                                       {"first_name", "Renamed"});
        QCOMPARE(changed, users_max + 1);
        // Empties the log of a table for which the client is up to date. The station may not send
        // the whole table merely because the log is gone.
        QVERIFY(m_station.purge_log("accounts"));
        raw_client client(m_cipher);
        QVERIFY(client.open(m_station));
        QVERIFY(client.log_on("super", "super-pass"));
        // The positions as a client reports them, one sync_log for each table. All are current
        // except the users, which are one change behind.
        QString cache;
        for (const QString table :
             {"settings", "accounts", "content_records", "content_edit", "usergroups", "users"})
            cache += "<sync_log><db_name>zv_station_db</db_name><table_name>" + QString(table) +
                     "</table_name><max>" +
                     QString::number(QString(table) == "users" ? users_max : m_station.table_max(table)) +
                     "</max><min>0</min></sync_log>\n";
        // The purged accounts log is behind nothing here: the client is up to date there.
        QStringList chunks = download(client, "<cmd>sync_database</cmd><editor_sync_data>" + cache +
                                                  "<sync_edit_data>2</sync_edit_data></editor_sync_data>");
        // Five tables are up to date and add nothing, not even an empty chunk.
        QCOMPARE(chunks.size(), 1);
        const zv_string chunk(chunks.first());
        QCOMPARE(chunk.get_string("transfer"), QString("sync"));
        QCOMPARE(chunk.get_string("sync_type"), QString("users"));
        QCOMPARE(chunk.get_string("zv_db_name"), QString("zv_station_db"));
        const zv_string item(chunk.get_string("zv_sync_data"));
        // The item carries the number of the change, the key it touched and the new value, and
        // none of the user's other fields.
        QCOMPARE(item.get_int("log_num"), changed);
        QCOMPARE(item.get_string("tags_changed"), QString("<tag>first_name</tag>"));
        QCOMPARE(item.get_string("data_changed"), QString("<first_name>Renamed</first_name>"));

        // A position older than the kept log brings the whole table instead.
        cache.replace("<table_name>accounts</table_name><max>" +
                          QString::number(m_station.table_max("accounts")),
                      "<table_name>accounts</table_name><max>0");
        chunks =
            download(client, "<cmd>sync_database</cmd><editor_sync_data>" + cache + "</editor_sync_data>");
        // The accounts now come as a table, and the one change of the users still follows, hence
        // two chunks at least.
        QVERIFY(chunks.size() >= 2);
        QCOMPARE(zv_string(chunks.first()).get_string("table_type"), QString("accounts"));
    }

    void sends_each_user_only_what_lies_within_its_reach_data()
    {
        // The numbers are the endings of the fixture ids: 3 in the users column is the user whose
        // id ends in 3. What is not listed must be absent, so each row tests both sides of the
        // border.
        QTest::addColumn<QString>("username");
        QTest::addColumn<QList<int>>("users");
        QTest::addColumn<QList<int>>("accounts");
        QTest::newRow("tutor") << "tutor" << QList<int>{1, 2} << QList<int>{1};
        QTest::newRow("learning manager") << "manager" << QList<int>{1, 2, 3} << QList<int>{1};
        // Everyone but user 5, who is the super user and stands above this one.
        QTest::newRow("database manager")
            << "dbmanager" << QList<int>{1, 2, 3, 4, 6, 7, 8, 9} << QList<int>{1, 2, 3};
        QTest::newRow("super user") << "super" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}
                                    << QList<int>{1, 2, 3};
    }

    // A whole download, its pushes and the missing data hold only records within the user's reach,
    // and never a password.
    void sends_each_user_only_what_lies_within_its_reach()
    {
        QFETCH(QString, username);
        QFETCH(QList<int>, users);
        QFETCH(QList<int>, accounts);
        // Builds a fixture id from its kind and number: u and 5 give u, the fixed middle part and
        // 5 with zeros in front to twelve digits.
        const auto zvid = [](const char* prefix, int number) {
            return QString(prefix) + "-00000000-0000-4000-8000-" +
                   QString::number(number).rightJustified(12, '0');
        };
        raw_client client(m_cipher);
        QVERIFY(client.open(m_station));
        const zv_string answer =
            client.reply("<cmd>database_log_on</cmd><username>" + username + "</username><password>" +
                         username + "-pass</password><host>127.0.0.1</host>");
        QCOMPARE(answer.get_string("cmd"), QString("log_on_successful"));
        // The log-on reply carries the user's own record, which must come without the password as
        // well.
        QVERIFY(!answer.get_string("user_details").contains("<password>"));
        QString rows;
        for (const QString& chunk :
             download(client, "<cmd>send_whole_database</cmd><editor_sync_data><sync_edit_data>2</"
                              "sync_edit_data></editor_sync_data>")) {
            // All rows of all tables go into one text, so a user's id or password is found
            // wherever it may have ended up.
            for (const QString& line :
                 zv_string(chunk).get_string("table_data").split(station_protocol::row_separator))
                rows += decoded_row(m_cipher, line);
        }
        QVERIFY(!rows.isEmpty());
        QVERIFY(!rows.contains("<password>"));
        // Presence is compared with expectation for every number, so a record too many fails just
        // as one too few.
        for (int number = 1; number <= 9; ++number)
            QVERIFY2(rows.contains("<zvid>" + zvid("u", number) + "</zvid>") == users.contains(number),
                     qPrintable(QString::number(number)));
        for (int number = 1; number <= 3; ++number)
            QVERIFY2(rows.contains("<zvid>" + zvid("ac", number) + "</zvid>") == accounts.contains(number),
                     qPrintable(QString::number(number)));

        // A change of the super user's record: beyond reach, it comes with its number but no record.
        const qint64 changed = m_station.change_record("users", zvid("u", 5), {"first_name", "Hidden"});
        const zv_string update = client.replies(1).value(0);
        const QString pushed = chunks_of(update.get_string("zv_data")).value(0);
        QVERIFY(pushed.contains("<log_num>" + QString::number(changed) + "</log_num>"));
        QCOMPARE(pushed.contains("Hidden"), users.contains(5));
        // Asking for the number outright must not bring out what the push held back; neither the
        // name nor the id may appear.
        const zv_string missing = client.reply(
            "<cmd>missing_sync_data</cmd><miss_list><table_name>users</table_name><zv_db_name>zv_station_db"
            "</zv_db_name><missing>" +
            QString::number(changed) + "</missing></miss_list>");
        QCOMPARE(missing.m_text.contains("Hidden"), users.contains(5));
        QCOMPARE(missing.m_text.contains(zvid("u", 5)), users.contains(5));

        // A new password never travels, not even to the super user.
        const qint64 password = m_station.change_record("users", zvid("u", 1), {"password", "new-secret"});
        const QString password_push = chunks_of(client.replies(1).value(0).get_string("zv_data")).value(0);
        QVERIFY(password_push.contains("<log_num>" + QString::number(password) + "</log_num>"));
        QVERIFY(!password_push.contains("new-secret"));
    }

    // What leaves a user's record before it is sent: up to four whole password elements, each the first
    // opening tag with the first closing tag after it, also one that a removal joins across its cut.
    void leaves_out_the_password_elements_data()
    {
        // The table is a column because the removal depends on it; the other two columns are the
        // record before and after.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("sent");
        QTest::newRow("none") << "users"
                              << "<zvid>u-1</zvid><username>a</username>"
                              << "<zvid>u-1</zvid><username>a</username>";
        QTest::newRow("one") << "users"
                             << "<zvid>u-1</zvid><password>p</password><x>1</x>"
                             << "<zvid>u-1</zvid><x>1</x>";
        QTest::newRow("two apart") << "users"
                                   << "<password>p</password>a<password>q</password>b"
                                   << "ab";
        // The limit of four removals leaves the fifth element in place.
        QTest::newRow("five, the fifth kept")
            << "users" << QString("<password>p</password>").repeated(5) + "z"
            << "<password>p</password>z";
        // Taking out the inner element brings the two halves of a tag together: what is left is a
        // whole password element again, and the next removal takes that too. A single pass from
        // left to right would leave it standing.
        QTest::newRow("joined across the cut") << "users"
                                               << "<pass<password>p</password>word>s</password>t"
                                               << "t";
        // The join lies further back than in the row above: the tag that is formed begins before
        // the cut and ends with the character after it, so the search has to go back by nearly a
        // whole tag.
        QTest::newRow("joined, the opening tag begun a character before the cut")
            << "users"
            << "x<password<password>p</password>>s</password>"
            << "x";
        // An opening tag without its closing one is no element, and nothing is removed.
        QTest::newRow("not closed") << "users"
                                    << "a<password>p"
                                    << "a<password>p";
        // The closing tag at the start belongs to no opening tag, so it stays, and the search for
        // the end begins after the opening tag.
        QTest::newRow("closed before opened") << "users"
                                              << "</password>a<password>p</password>"
                                              << "</password>a";
        QTest::newRow("a second not closed") << "users"
                                             << "<password>p</password>a<password>q"
                                             << "a<password>q";
        // The removal applies to the users only; the same text in another table is data.
        QTest::newRow("another table") << "accounts"
                                       << "<password>p</password>"
                                       << "<password>p</password>";
    }
    void leaves_out_the_password_elements()
    {
        QFETCH(QString, table);
        QFETCH(QString, record);
        QFETCH(QString, sent);
        QCOMPARE(station_without_secrets(table, record), sent);
    }

    // A record that a change moves into a user's reach arrives whole as a creation (without its
    // password); one that a change moves out of reach arrives as a deletion; the missing data agrees.
    void sends_a_record_entering_or_leaving_reach_as_a_creation_or_a_deletion()
    {
        // The tutor sees users of type 1 and itself. This record starts beyond that, is moved in,
        // changed, moved out and changed again, and each step is compared with what the client is
        // told.
        const QString manager = "u-00000000-0000-4000-8000-000000000003";
        raw_client client(m_cipher);
        QVERIFY(client.open(m_station));
        QVERIFY(client.log_on("tutor", "tutor-pass"));
        // Takes one reply and opens its first chunk, so every change in this test must be followed
        // by exactly one call, or the next call reads an old push.
        const auto pushed_item = [&]() {
            const QString chunk = chunks_of(client.replies(1).value(0).get_string("zv_data")).value(0);
            return zv_string(zv_string(chunk).get_string("zv_sync_data"));
        };
        // The same item fetched by its number. Here the chunk stands in the reply as it is, while
        // a push carries it packed.
        const auto missing_item = [&](qint64 number) {
            const zv_string missing = client.reply(
                "<cmd>missing_sync_data</cmd><miss_list><table_name>users</table_name><zv_db_name>"
                "zv_station_db</zv_db_name><missing>" +
                QString::number(number) + "</missing></miss_list>");
            return zv_string(zv_string(missing.get_string("zv_chunk")).get_string("zv_sync_data"));
        };

        const qint64 entered = m_station.change_record("users", manager, {"user_type", "1"});
        // The items of a braced list are made from left to right, so the push is read before the
        // missing data is asked for. The other way round, the push would be taken for the reply.
        for (const zv_string& item : {pushed_item(), missing_item(entered)}) {
            QCOMPARE(item.get_int("log_num"), entered);
            QCOMPARE(item.get_string("zvid"), manager);
            QCOMPARE(item.get_string("tags_changed"), QString("<tag>create</tag>"));
            const zv_string record(item.get_string("data_changed"));
            QCOMPARE(record.get_string("zvid"), manager);
            QCOMPARE(record.get_string("username"), QString("manager"));
            QCOMPARE(record.get_string("user_type"), QString("1"));
            // Looks at the whole item and not only the record, so neither the element nor the name
            // of the key may be there.
            QVERIFY(!item.m_text.contains("password"));
        }

        // Within reach, a change stays a change of its keys.
        const qint64 renamed = m_station.change_record("users", manager, {"first_name", "Within"});
        const zv_string amended = pushed_item();
        QCOMPARE(amended.get_int("log_num"), renamed);
        QCOMPARE(amended.get_string("tags_changed"), QString("<tag>first_name</tag>"));
        QCOMPARE(amended.get_string("data_changed"), QString("<first_name>Within</first_name>"));

        // Sets two keys at once, one of which moves the record out of reach. The client must hear
        // of the deletion only; the new name would tell it something about a record it may no
        // longer see.
        const qint64 left =
            m_station.change_record("users", manager, {"user_type", "3", "first_name", "manager"});
        for (const zv_string& item : {pushed_item(), missing_item(left)}) {
            QCOMPARE(item.get_int("log_num"), left);
            QCOMPARE(item.get_string("zvid"), manager);
            QCOMPARE(item.get_string("tags_changed"), QString("<tag>delete_record</tag>"));
            QCOMPARE(item.get_string("data_changed"), QString());
        }

        // Out of reach before and after: its number only.
        const qint64 hidden = m_station.change_record("users", manager, {"last_name", "Fixture"});
        const zv_string unseen = pushed_item();
        QCOMPARE(unseen.get_int("log_num"), hidden);
        QVERIFY(!unseen.m_text.contains(manager));
    }

    void pushes_changes_and_fills_a_gap()
    {
        raw_client client(m_cipher);
        QVERIFY(client.open(m_station));
        QVERIFY(client.log_on("super", "super-pass"));
        // Told before the change, as it applies to the next push: the client will never hear of
        // the first of the two changes.
        QVERIFY(m_station.drop_pushes(1));
        const qint64 dropped = m_station.change_record("users", "u-00000000-0000-4000-8000-000000000003",
                                                       {"first_name", "First", "last_name", "Change"});
        const qint64 pushed = m_station.delete_record("users", "u-00000000-0000-4000-8000-000000000003");
        // Consecutive numbers are what lets a client notice the gap: it hears the second and has
        // not seen the one before.
        QCOMPARE(pushed, dropped + 1);
        // The first message the client gets is the deletion, which shows that the earlier push was
        // dropped and not merely delayed.
        const zv_string update = client.replies(1).value(0);
        QCOMPARE(update.get_string("cmd"), QString("sync_update"));
        const QStringList chunks = chunks_of(update.get_string("zv_data"));
        QCOMPARE(chunks.size(), 1);
        const zv_string item(zv_string(chunks.first()).get_string("zv_sync_data"));
        QCOMPARE(item.get_int("log_num"), pushed);
        QCOMPARE(item.get_string("tags_changed"), QString("<tag>delete_record</tag>"));

        // Asks for the dropped number and for one that was never given out. The second is passed
        // over without an error.
        const zv_string missing = client.reply(
            "<cmd>missing_sync_data</cmd><miss_list><table_name>users</table_name><zv_db_name>zv_station_db"
            "</zv_db_name><missing>" +
            QString::number(dropped) + ",999999</missing></miss_list>");
        QCOMPARE(missing.get_string("cmd"), QString("sync_missing_data"));
        const zv_string filled(missing.get_string("zv_chunk"));
        QCOMPARE(filled.get_int("log_num"), dropped);
        QCOMPARE(filled.get_string("sync_type"), QString("users"));
        // The change is given as it was made, with both names, though the record has since been
        // deleted.
        QCOMPARE(zv_string(filled.get_string("zv_sync_data")).get_string("data_changed"),
                 QString("<first_name>First</first_name><last_name>Change</last_name>"));
        // One chunk for the number that exists and none for the other.
        QCOMPARE(missing.m_text.count("<zv_chunk>"), 1);

        // Many changes at once come in chunks the client reads whole.
        const qint64 last = m_station.generate_users(1200);
        const QStringList many = chunks_of(client.replies(1).value(0).get_string("zv_data"));
        QCOMPARE(many.size(), 3);
        QCOMPARE(many.last().count("<zv_sync_data>"), 200);
        QVERIFY(many.last().contains("<log_num>" + QString::number(last) + "</log_num>"));
    }

    void returns_records_whose_object_check_differs()
    {
        // The client's copy never holds the password, so neither does what its check is compared with.
        const QString zvid = "u-00000000-0000-4000-8000-000000000002";
        // The check is worked out over the text a client would hold. With the password in it
        // neither size nor total could ever agree.
        const QString stored = station_without_secrets("users", m_station.record("users", zvid));
        QVERIFY(!stored.contains("<password>"));
        const QString total = station_protocol::key_check_number(stored, station_protocol::check_keys("u"));
        raw_client client(m_cipher);
        QVERIFY(client.open(m_station));
        // The objects to check travel with the log-on itself. The total is always right, so only
        // the size given decides whether the copy is taken as different.
        auto check = [&](const QString& size) {
            return client.reply(
                "<cmd>database_log_on</cmd><username>super</username><password>super-pass</password>"
                "<host>h</host><obs_to_check><ob><t>u</t><zvid>" +
                zvid + "</zvid><size>" + size + "</size><total>" + total + "</total></ob></obs_to_check>");
        };
        // Size and total agree, so the reply names no object.
        zv_string answer = check(QString::number(stored.size()));
        QCOMPARE(answer.get_string("ob"), QString());
        // A new log-on starts without the old session, as the client's does.
        client.m_keys_set = false;
        client.m_session.clear();
        // One character more is enough to be told. The reply names the object and carries its
        // whole record in an element named after its id.
        answer = check(QString::number(stored.size() + 1));
        QCOMPARE(zv_string(answer.get_string("ob")).get_string("zvid"), zvid);
        QCOMPARE(answer.get_string(zvid), stored);
    }

    void acknowledges_upload_parts_and_joins_them()
    {
        raw_client client(m_cipher);
        QVERIFY(client.open(m_station));
        QVERIFY(client.log_on("super", "super-pass"));
        // A whole upload is kept under the name of a content its sender may publish.
        QString expected;
        // An upload has exactly a hundred parts, numbered from 0 to 99, and the first one carries
        // the file name. Each part is acknowledged with its own number before the next is sent.
        for (int part = 0; part < 100; ++part) {
            const QString pack =
                (part == 0 ? QString("<file_name>c_00000000_0000_4000_8000_000000000001_preview</file_name>")
                           : QString()) +
                "part" + QString::number(part) + ";";
            expected += pack;
            const zv_string ack =
                client.reply("<cmd>editor_c_edit_upload_part</cmd><part_number>" + QString::number(part) +
                             "</part_number><zv44pack>" + pack + "</zv44pack>");
            QCOMPARE(ack.get_string("cmd"), QString("part_received"));
            QCOMPARE(ack.get_int("part_number", -1), qint64(part));
        }
        // Joined in order and without additions, the file name's element included.
        QCOMPARE(m_station.last_upload(), expected);
        // Number 100 is one past the last and is refused, even straight after a complete upload.
        QCOMPARE(client.reply("<cmd>editor_c_edit_upload_part</cmd><part_number>100</part_number>")
                     .get_string("cmd"),
                 QString("error"));
    }

    // A published version is recorded only with a pack that came whole under its file name, and its
    // download hands out the pack's edit files.
    // A screen or record that holds the pack's closing tags comes in marked elements and is kept whole.
    void records_a_published_version_only_with_its_upload_data()
    {
        // The marker is what the pack's elements carry in their tags, so that their end can be
        // told from closing tags inside the content. It is empty where the content holds none.
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("marker");
        QTest::newRow("plain") << 7 << "<zvid>s-7</zvid>"
                               << "";
        // The screen holds the plain closing tags and one with the first marker, so the pack has
        // to use another, zvm2. Cutting at the first closing tag found would lose the rest of the
        // edit files.
        QTest::newRow("forged closing tags")
            << 8 << "<zvid>s-8</zvid>&lt;</edit_46files></all_pack_files></edit_46files zvm1>"
            << " zvm2";
    }
    void records_a_published_version_only_with_its_upload()
    {
        QFETCH(int, version);
        QFETCH(QString, screen);
        QFETCH(QString, marker);
        raw_client client(m_cipher);
        QVERIFY(client.open(m_station));
        QVERIFY(client.log_on("super", "super-pass"));
        const QString content = "c-00000000-0000-4000-8000-000000000001";
        const QString number = QString::number(version);
        const QString file = "c_00000000_0000_4000_8000_000000000001_v" + number + "__x";
        // Sent twice unchanged: once before the upload and once after it. Only the presence of the
        // pack can make the difference between the two answers.
        const QString settings = "<cmd>editor_c_edit_new_version_settings</cmd><content0><zvid>" + content +
                                 "</zvid><change_list><tag>current_version</tag><tag>version" + number +
                                 "</tag></change_list><change_data><version" + number + "><version_file>" +
                                 file + "</version_file></version" + number + "><current_version>" + number +
                                 "</current_version></change_data></content0>";
        zv_string answer = client.reply(settings);
        QCOMPARE(answer.get_string("cmd"), QString("new_version_feedback"));
        // The answer has the same command in both cases, so it is the success element that
        // decides.
        QCOMPARE(answer.get_string("success"), QString("0"));
        // A refusal must leave the record alone, or clients would be pointed to a version that has
        // no file.
        QVERIFY(zv_string(m_station.record("content_records", content)).get_string("current_version") !=
                number);
        const QString edit_files = "<content_record><cuid>v" + number +
                                   "</cuid></content_record><screen_list_data>" + screen +
                                   "</screen_list_data>";
        // The filling of 200 characters makes the text longer than 400, so that cutting it into
        // fours below leaves something for every part.
        const QString upload = "<upload_command>new_version</upload_command><file_name>" + file +
                               "</file_name><all_pack_files" + marker + "><pack_zv287files>" +
                               QString(200, 'p') + "</pack_zv287files><edit_46files" + marker + ">" +
                               edit_files + "</edit_46files" + marker + "></all_pack_files" + marker + ">";
        // Parts of four characters cut through tags, the marker and the file name, so the station
        // can read them only after joining. The last part takes all that is left.
        for (int part = 0; part < 100; ++part)
            client.reply("<cmd>editor_c_edit_upload_part</cmd><part_number>" + QString::number(part) +
                         "</part_number><zv44pack>" + upload.mid(part * 4, part == 99 ? -1 : 4) +
                         "</zv44pack>");
        answer = client.reply(settings);
        QCOMPARE(answer.get_string("success"), QString("1"));
        const zv_string stored(m_station.record("content_records", content));
        QCOMPARE(stored.get_string("current_version"), number);
        // The version is recorded together with the name of its file, which the download then has
        // to match.
        QCOMPARE(stored.get_string("version" + number + ".version_file"), file);
        const QString download = "<cmd>editor_content_download</cmd><version>%1</version><ctnt_file>" + file +
                                 "</ctnt_file><cid>" + content + "</cid>";
        answer = client.reply(download.arg(version));
        QCOMPARE(answer.get_string("cmd"), QString("ed_content_download"));
        // The package is enciphered with the initial keys, so the test's own cipher opens it, and
        // it holds the edit files alone, without the tags of the pack.
        QCOMPARE(m_cipher.decrypt_to_string(answer.get_string("package").toUtf8()), edit_files);
        // The file is handed out only as the version that names it.
        QCOMPARE(client.reply(download.arg(version - 1)).get_string("cmd"), QString("error"));
    }

    void answers_a_plain_client_in_plain_text()
    {
        raw_client client(m_cipher);
        QVERIFY(client.open(m_station));
        // The flag sends the request without enciphering it, and the replies are then read in the
        // same way. The log-on gives an id but the client sets no keys.
        client.send("<cmd>database_log_on</cmd><username>tutor</username><password>tutor-pass</password>",
                    true);
        const zv_string answer = client.replies(1, 60000, true).value(0);
        QCOMPARE(answer.get_string("cmd"), QString("log_on_successful"));
        // Taken from the reply by hand, since the client's own log_on() is not used; without it
        // the keep-alive would belong to no session.
        client.m_session = answer.get_bytes("session_id");
        client.send("<cmd>stay_alive</cmd>", true);
        QCOMPARE(client.replies(1, 60000, true).value(0).get_string("cmd"),
                 QString("stay_alive_acknowleged"));
    }

    // A session keeps the mode it logged on in: a plain request that names an enciphered session's id,
    // which travels in the clear, is not taken.
    void refuses_a_plain_request_under_an_enciphered_session()
    {
        raw_client client(m_cipher);
        QVERIFY(client.open(m_station));
        QVERIFY(client.log_on("super", "super-pass"));
        // The whole record is kept and compared at the end, so a change of any key would be
        // noticed and not only of the one that was sent.
        const QString before = m_station.record("settings", "settings");
        raw_client forger(m_cipher);
        QVERIFY(forger.open(m_station));
        // All the forger has is the id, as anyone who reads the connection would.
        forger.m_session = client.m_session;
        forger.send(
            "<cmd>db_settings_change</cmd><change_data><guest_title>Forged</guest_title></change_data>"
            "<change_list><tag>guest_title</tag></change_list>",
            true);
        // Any answer or none will do, as long as it is not the one that says the command was
        // carried out. The next request tries reading in place of writing.
        QVERIFY(!forger.replies(1, 5000, true).value(0).m_text.contains("command_received"));
        forger.send("<cmd>send_whole_database</cmd>", true);
        QVERIFY(!forger.replies(1, 5000, true).value(0).m_text.contains("sync_request_being_prepared"));
        QCOMPARE(m_station.record("settings", "settings"), before);
        // The session itself goes on under its keys.
        QCOMPARE(client.reply("<cmd>stay_alive</cmd>").get_string("cmd"), QString("stay_alive_acknowleged"));
    }

    // Unfinished requests beyond each session's own room are bounded over all connections together,
    // and a connection that stays silent is closed; the bounds are set small here.
    void bounds_what_unfinished_and_idle_connections_hold()
    {
        // With 100,000 of its own for each session, two unfinished requests of 700,000 leave
        // 600,000 each for the common room. One fits into a million, both do not.
        QVERIFY(m_station.set("receive_total_bytes", "1000000"));
        QVERIFY(m_station.set("receive_own_bytes", "100000"));
        raw_client first(m_cipher);
        raw_client second(m_cipher);
        // Both log on before either sends, so the bytes count as those of sessions and not under
        // the smaller share of a guest.
        for (auto [client, user] : {std::pair{&first, "super"}, std::pair{&second, "manager"}}) {
            QVERIFY(client->open(m_station));
            QVERIFY(client->log_on(user, QString(user) + "-pass"));
        }
        for (raw_client* client : {&first, &second}) {
            client->send_unfinished(QByteArray(700000, 'x'));
            // The bytes have to be handed to the system before the other client sends, so both
            // amounts really are on their way.
            client->m_socket.waitForBytesWritten(5000);
        }
        // The one whose bytes pass the bound is closed; the other stays.
        QTRY_VERIFY_WITH_TIMEOUT(first.m_socket.state() == QAbstractSocket::UnconnectedState ||
                                     second.m_socket.state() == QAbstractSocket::UnconnectedState,
                                 20000);
        // Exactly one may be gone. Two would mean that the station ended a client that was within
        // the bounds.
        QVERIFY((first.m_socket.state() == QAbstractSocket::ConnectedState) !=
                (second.m_socket.state() == QAbstractSocket::ConnectedState));
        // Frees what the open request still holds before the next bound is tried.
        first.m_socket.abort();
        second.m_socket.abort();

        // Set only now, as a bound of 200 ms would have ended the two clients above while the test
        // was waiting.
        QVERIFY(m_station.set("idle_ms", "200"));
        QTcpSocket idle;
        idle.connectToHost(m_station.address(), m_station.port());
        QVERIFY(idle.waitForConnected(5000));
        QTRY_VERIFY_WITH_TIMEOUT(idle.state() == QAbstractSocket::UnconnectedState, 20000);
    }

    void misbehaves_when_told_data()
    {
        // The mode is the station's word for the fault; the test below derives from it what may
        // arrive.
        QTest::addColumn<QString>("mode");
        QTest::newRow("silent") << "silent";
        QTest::newRow("close") << "close";
        QTest::newRow("close mid reply") << "close_mid_reply";
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("garbage frame") << "garbage_frame";
        QTest::newRow("html") << "html";
        QTest::newRow("error") << "error";
        QTest::newRow("warning") << "warning";
        QTest::newRow("wrong package") << "wrong_pack";
        QTest::newRow("dribble") << "dribble";
        QTest::newRow("delay") << "delay";
    }
    void misbehaves_when_told()
    {
        QFETCH(QString, mode);
        // The reply to the dribble mode goes out in pieces of this size, so it takes many writes
        // and the client has to put it together.
        QVERIFY(m_station.set("dribble_bytes", "50"));
        raw_client client(m_cipher);
        QVERIFY(client.open(m_station));
        QVERIFY(client.log_on("super", "super-pass"));
        client.send("<cmd>send_whole_database</cmd>");
        // The download is announced before the fault is ordered, so that only the package request
        // can meet it.
        QCOMPARE(client.replies(2).size(), 2);
        // One request only, and only of this command; everything before and after is answered
        // normally.
        QVERIFY(m_station.misbehave(mode, 1, "send_pack"));
        client.send("<cmd>send_pack</cmd><pack_number>0</pack_number>");
        QElapsedTimer clock;
        clock.start();
        // Where no answer may come, a short wait shows it; an answer is waited for as long as a loaded
        // machine needs to dribble it out.
        const bool none = mode == "silent" || mode == "close" || mode == "garbage" ||
                          mode == "close_mid_reply" || mode == "html";
        const QList<zv_string> answers = client.replies(1, none ? 1500 : 20000);
        // What came but made no whole reply: the bytes the client has set aside and those still in
        // the socket. The modes without an answer are told apart by it.
        const QByteArray rest = client.m_buffer + client.m_socket.readAll();
        if (mode == "silent" || mode == "close" || mode == "garbage") {
            QVERIFY(answers.isEmpty());
        } else if (mode == "close_mid_reply") {
            // Something must have come, but without the end mark, and then the connection is
            // closed: this is a reply broken off, not a missing one.
            QVERIFY(answers.isEmpty());
            QVERIFY(!rest.isEmpty() && !rest.contains("<zv_ed_end>"));
            QCOMPARE(client.m_socket.state(), QAbstractSocket::UnconnectedState);
        } else if (mode == "garbage_frame") {
            // The frame is whole, so the client counts a reply, but nothing in it can be read and
            // the command is empty.
            QCOMPARE(answers.size(), 1);
            QCOMPARE(answers.first().get_string("cmd"), QString());
        } else if (mode == "html") {
            // A web page, as a proxy might send, has no frame and so never becomes a reply.
            QVERIFY(answers.isEmpty());
            QVERIFY(rest.contains("</html>"));
        } else if (mode == "error" || mode == "warning") {
            QCOMPARE(answers.value(0).get_string("cmd"), QString(mode == "error" ? "error" : "db_warning"));
            QVERIFY(!answers.value(0).get_string("explanation").isEmpty());
        } else if (mode == "wrong_pack") {
            // Package 0 was asked for and the reply says 1, well formed in all else, so a client
            // has to compare the number.
            QCOMPARE(answers.value(0).get_int("pack_number", -1), 1LL);
        } else {
            // Slow but right: both modes bring the package asked for, and for the delay the clock
            // shows that it was really held back.
            QCOMPARE(answers.value(0).get_int("pack_number", -1), 0LL);
            if (mode == "delay")
                QVERIFY(clock.elapsed() >= 400);
        }
        // The misbehaviour was for one request only.
        if (client.m_socket.state() == QAbstractSocket::ConnectedState && mode != "garbage") {
            // Remains of the faulty reply would be put in front of the next one and spoil it.
            client.m_buffer.clear();
            QCOMPARE(client.reply("<cmd>stay_alive</cmd>").get_string("cmd"),
                     QString("stay_alive_acknowleged"));
        }
    }

    void refuses_what_is_not_a_station_request()
    {
        QTcpSocket socket;
        socket.connectToHost(m_station.address(), m_station.port());
        QVERIFY(socket.waitForConnected(5000));
        // A request that is sound as HTTP but is not one for the station. It is refused with a
        // status line and the connection is closed.
        socket.write("GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 20000);
        QVERIFY(socket.readAll().startsWith("HTTP/1.1 404"));
        // A station that ended altogether would also have closed the connection, so its process is
        // asked as well.
        QVERIFY(m_station.is_running());
    }

    void listens_on_loopback_only()
    {
        station_process everywhere;
        // The warning belongs to this failure. Announcing it keeps it out of the log and makes the
        // test fail if it does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("zv_station is not listening"));
        // Starting has to fail outright. A station that listened on every interface could be
        // reached from other machines.
        QVERIFY(!everywhere.start("0.0.0.0"));
    }

    void keeps_two_stations_apart()
    {
        // The second station listens on another loopback address, so both run at the same time
        // without sharing an address and port.
        station_process second;
        QVERIFY(second.start("127.0.0.2"));
        QCOMPARE(second.address(), QString("127.0.0.2"));
        QVERIFY(second.generate_users(3) > 0);
        // Both begin with the same fixtures, so the three new users show up as a difference of
        // three; a shared store would give equal numbers.
        QCOMPARE(second.table_max("users"), m_station.table_max("users") + 3);
        raw_client client(m_cipher);
        QVERIFY(client.open(second));
        QVERIFY(client.log_on("tutor", "tutor-pass"));
        // The session counts only where the client logged on.
        QCOMPARE(second.session_count(), 1);
        QCOMPARE(m_station.session_count(), 0);
    }

    // Last: it asks the application to quit, as a program under test may, and every nested event
    // loop after it returns at once.
    void serves_a_test_whose_application_was_asked_to_quit()
    {
        // Qt Test runs the slots in the order they are declared, so this has to stay the last one:
        // waits in a later test would end before anything had arrived.
        QCoreApplication::quit();
        station_process late;
        // Both starting the process and asking it for its sessions wait for the station, and
        // neither may rely on an event loop that runs.
        QVERIFY(late.start());
        QCOMPARE(late.session_count(), 0);
    }
};

// A core application without a user interface is enough for the sockets and processes used here.
// The class is declared in this source file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(test_station)
#include "test_station.moc"
