// What the users page pays on large stations: the search over every local user that fills the found
// table up to its row limit (10,000 and 100,000 users), and a change batch of the feed with one renamed
// user per entry (1,000 and 10,000 entries), whose time should grow linearly with the batch.
// A push of 5,000 and 20,000 new users, whole and through the feed's slices (the longest slice is the
// longest the window waits), beside SQLite storing the same rows in one transaction.
// The same push end to end: the stand-in station creates the users and pushes them to a logged-on
// client whose view shows the users page; from the push's first byte to the page holding every new
// user, with the longest stretch the event loop was held (a timer of 1 ms counts the gaps).
// A global edit of 5,000 found users: the longest block the window waits, from the press through the
// slices to the save going out, beside the anchor, a plain table widget filled with the same rows.
// An import of 10,000 and 100,000 new users into the create table, shown, from the press to the last
// row in the table: the longest block the window waits, beside the anchor, the same lines read into a
// plain shown table widget; and the import with the create check that follows it up to the command
// sent, beside the same lines in a plain table with each user name looked up among the station's.
// ZV_BENCH_SMOKE=1 runs the smallest size only.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <map>
#include <memory>

#include <sqlite3.h>

#include <QElapsedTimer>

#include "../tests/common/zv_station_view.h"
#include "../tests/common/zv_test_home.h"
#include "station_process.h"
#include "zv_bench_import.h"
#include "zv_bench_ratios.h"
#include "zv_feed_slices.h"
#include "zv_modal.h"
#include "zv_page_users.h"
#include "zv_password_store.h"
#include "zv_table.h"

namespace {

QString element(const QString& key, const QString& value)
{
    return "<" + key + ">" + value + "</" + key + ">";
}

struct station_copy
{
    QTemporaryDir folder;
    std::unique_ptr<zv_table> users;
    std::unique_ptr<zv_table> accounts;
    std::unique_ptr<zv_table> groups;
    std::unique_ptr<zv_table> contents;
};

// One set of local tables per size, made once and kept for every benchmark of that size.
station_copy& copy_of(int users)
{
    static std::map<int, std::unique_ptr<station_copy>> made;
    auto& slot = made[users];
    if (slot)
        return *slot;
    slot = std::make_unique<station_copy>();
    const QString root = slot->folder.path() + "/";
    slot->users = std::make_unique<zv_table>(nullptr, root + "users", 1000, "u", enc_plain, false);
    slot->accounts = std::make_unique<zv_table>(nullptr, root + "accounts", 1000, "ac", enc_plain, false);
    slot->groups = std::make_unique<zv_table>(nullptr, root + "usergroups", 100, "ug", enc_plain, false);
    slot->contents =
        std::make_unique<zv_table>(nullptr, root + "content_records", 100, "c", enc_plain, false);
    // As on a station, the special account that stands for every account comes first in the account
    // menus, so that the search is not narrowed to one account.
    slot->accounts->amend_record(element("zvid", "any_account") + element("name", "Every account") +
                                 element("special", "1"));
    for (int i = 0; i < 50; ++i)
        slot->accounts->amend_record(element("zvid", "ac-" + QString::number(i)) +
                                     element("name", "Account " + QString::number(i)));
    for (int i = 0; i < users; ++i) {
        const QString n = QString::number(i);
        slot->users->amend_record(element("zvid", "u-" + n) + element("username", "user" + n) +
                                  element("first_name", i % 7 == 0 ? "Anna" : "Ben") +
                                  element("last_name", "Family " + n) +
                                  element("account_id", "ac-" + QString::number(i % 50)) +
                                  element("status", "1") + element("user_type", QString::number(1 + i % 3)));
    }
    return *slot;
}

QString page_spec()
{
    zv_string file;
    file.load_file(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/users.txt"));
    return file.get_string("user_spec");
}

const QString titles = element("user_title", "Candidate") + element("tutor_title", "Tutor") +
                       element("learning_manager_title", "Manager") +
                       element("database_manager_title", "Database manager") +
                       element("super_user_title", "Super user");
const QString super_user = element("zvid", "u-super") + element("user_type", "5");

std::unique_ptr<zv_page_users> logged_on_page(station_copy& copy)
{
    auto page = std::make_unique<zv_page_users>(nullptr, page_spec(), QString());
    page->update_settings(titles, user_super_user, super_user, copy.users.get(), copy.accounts.get(),
                          copy.groups.get(), copy.contents.get());
    return page;
}

void search(benchmark::State& state)
{
    station_copy& copy = copy_of(int(state.range(0)));
    auto page = logged_on_page(copy);
    // One user in seven is found: far more than the row limit, so the table fills to it.
    page->m_find_first_name.m_line_edit->setText(QStringLiteral("anna"));
    for (auto _ : state) {
        QMetaObject::invokeMethod(page.get(), "find_users_slot");
        benchmark::DoNotOptimize(page->m_found_table->rowCount());
    }
    state.counters["rows"] = page->m_found_table->rowCount();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void feed_batch(benchmark::State& state)
{
    const int changes = int(state.range(0));
    station_copy& copy = copy_of(100000 > changes * 10 ? changes * 10 : 100000);
    auto page = logged_on_page(copy);
    QStringList types;
    QStringList entries;
    for (int i = 0; i < changes; ++i) {
        types << "users";
        entries << element("zvid", "u-" + QString::number(i * 7)) +
                       element("tags_changed", "<tag>first_name</tag>") +
                       element("data_changed", element("first_name", "Renamed " + QString::number(i)));
    }
    for (auto _ : state)
        page->update_data(types, entries);
    state.SetItemsProcessed(state.iterations() * changes);
}

// The feed's entries for that many users that the station has just created.
void new_users(int users, QStringList& types, QStringList& entries)
{
    for (int i = 0; i < users; ++i) {
        const QString n = QString::number(i);
        const QString record = element("zvid", "u-new-" + n) + element("username", "new" + n) +
                               element("first_name", "New") + element("last_name", "Pushed " + n) +
                               element("account_id", "ac-" + QString::number(i % 50)) +
                               element("status", "1") + element("user_type", "1");
        types << "users";
        entries << element("zvid", "u-new-" + n) + element("tags_changed", "<tag>create</tag>") +
                       element("data_changed", record);
    }
}

void push_whole(benchmark::State& state)
{
    QStringList types;
    QStringList entries;
    new_users(int(state.range(0)), types, entries);
    station_copy& copy = copy_of(10000);
    for (auto _ : state) {
        state.PauseTiming();
        auto page = logged_on_page(copy);
        state.ResumeTiming();
        page->update_data(types, entries);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same push through the slices: the time reported is the longest single slice.
void push_longest_slice(benchmark::State& state)
{
    QStringList types;
    QStringList entries;
    new_users(int(state.range(0)), types, entries);
    station_copy& copy = copy_of(10000);
    double longest_cpu_ms = 0;
    for (auto _ : state) {
        auto page = logged_on_page(copy);
        qint64 longest = 0;
        zv_feed_slices feed([&](const QStringList& slice_types, const QStringList& slice) {
            zv_bench_stretch stretch;
            page->update_data(slice_types, slice);
            longest = qMax(longest, qint64(stretch.wall_ms() * 1e6));
            longest_cpu_ms = qMax(longest_cpu_ms, stretch.cpu_ms());
        });
        feed.add(types, entries);
        while (feed.waiting())
            QCoreApplication::processEvents();
        state.SetIterationTime(double(longest) / 1e9);
    }
    state.counters["longest_slice_cpu_ms"] = longest_cpu_ms;
    state.counters["slices"] =
        double((state.range(0) + zv_feed_slices::slice_entries - 1) / zv_feed_slices::slice_entries);
}

const zv_string& specification()
{
    static zv_string loaded;
    if (loaded.is_empty())
        loaded.load_file(QStringLiteral(ZV_BINARY_DIR "/Resources/specification.txt"));
    return loaded;
}

void station_push(benchmark::State& state)
{
    const int users = int(state.range(0));
    double longest_ms = 0;
    double longest_cpu_ms = 0;
    for (auto _ : state) {
        station_process station;
        QTemporaryDir home;
        if (!station.start("127.0.0.1")) {
            state.SkipWithError("the stand-in station did not start");
            return;
        }
        zv_station_view client = zv_view_on_station(station.connection_record("super", "super-pass"), 1,
                                                    home.path() + "/data/", specification());
        if (client.view) {
            // Shown first: a view may build its pages when they are first shown.
            client.view->combo_change(QStringLiteral("page_users"));
            client.view->show();
            QTest::qWait(200);
        }
        auto* page = client.find_page<zv_page_users>("page_users");
        if (!page || !client.connection->m_socket) {
            state.SkipWithError(page          ? "no socket"
                                : client.view ? "no users page"
                                              : "the client did not log on");
            return;
        }
        const int known = page->m_users.size();
        QElapsedTimer clock;
        qint64 first_byte = -1;
        qint64 first_byte_cpu = 0;
        // Heard before the connection reads the bytes: its own reader is connected again behind.
        QTcpSocket* socket = client.connection->m_socket;
        QObject::disconnect(socket, SIGNAL(readyRead()), client.connection.get(), SLOT(socket_read()));
        QObject::connect(socket, &QTcpSocket::readyRead, page, [&]() {
            if (first_byte < 0) {
                first_byte = clock.nsecsElapsed();
                first_byte_cpu = zv_bench_thread_cpu_ns();
            }
        });
        QObject::connect(socket, SIGNAL(readyRead()), client.connection.get(), SLOT(socket_read()));
        qint64 last_tick = -1;
        qint64 last_tick_cpu = 0;
        qint64 longest = 0;
        qint64 longest_cpu = 0;
        // The stretch since the later of the last tick and the first byte, in wall and processor time.
        const auto note = [&](qint64 now, qint64 now_cpu) {
            if (first_byte < 0)
                return;
            longest = qMax(longest, now - qMax(last_tick, first_byte));
            longest_cpu =
                qMax(longest_cpu, now_cpu - (last_tick > first_byte ? last_tick_cpu : first_byte_cpu));
        };
        QTimer ticker;
        ticker.setInterval(1);
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&]() {
            const qint64 now = clock.nsecsElapsed();
            const qint64 now_cpu = zv_bench_thread_cpu_ns();
            note(now, now_cpu);
            last_tick = now;
            last_tick_cpu = now_cpu;
        });
        clock.start();
        ticker.start();
        station.generate_users(users);
        const bool shown = zv_wait_until([&]() { return page->m_users.size() >= known + users; }, 600000);
        const qint64 end = clock.nsecsElapsed();
        note(end, zv_bench_thread_cpu_ns());
        ticker.stop();
        if (!shown || first_byte < 0) {
            state.SkipWithError("the page did not show every pushed user");
            return;
        }
        state.SetIterationTime(double(end - first_byte) / 1e9);
        longest_ms = qMax(longest_ms, double(longest) / 1e6);
        longest_cpu_ms = qMax(longest_cpu_ms, double(longest_cpu) / 1e6);
        client.view.reset();
        client.connection.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["longest_block_ms"] = longest_ms;
    state.counters["longest_block_cpu_ms"] = longest_cpu_ms;
}

void sqlite_insert(benchmark::State& state)
{
    QStringList types;
    QStringList entries;
    new_users(int(state.range(0)), types, entries);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(folder.path() + "/users.db").constData(), &db);
        sqlite3_exec(db, "CREATE TABLE users (zvid TEXT PRIMARY KEY, record TEXT)", nullptr, nullptr,
                     nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO users VALUES (?, ?)", -1, &insert, nullptr);
        for (int i = 0; i < entries.size(); ++i) {
            const QByteArray zvid = ("u-new-" + QString::number(i)).toUtf8();
            const QByteArray row = entries.at(i).toUtf8();
            sqlite3_bind_text(insert, 1, zvid.constData(), zvid.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, row.constData(), row.size(), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

// Every user of the copy's first users found, up to that many rows, on a page that is shown.
std::unique_ptr<zv_page_users> page_finding(station_copy& copy, int rows)
{
    auto page = std::make_unique<zv_page_users>(
        nullptr, page_spec(),
        QStringLiteral("<users_dl><find_advanced_detail>4</find_advanced_detail></users_dl>"));
    page->update_settings(titles + element("number_of_users_to_return_in_a_search", QString::number(rows)),
                          user_super_user, super_user, copy.users.get(), copy.accounts.get(),
                          copy.groups.get(), copy.contents.get());
    page->resize(1366, 768);
    page->show();
    QMetaObject::invokeMethod(page.get(), "find_users_slot");
    return page;
}

void choose_data(const zv_widget& field, const QString& data)
{
    if (field.m_combo_box)
        field.m_combo_box->setCurrentIndex(field.m_combo_box->findData(data));
}

// The extra time of every found user set at once: the press runs the first slice, each pass of the
// loop the next, and the last asks (answered Yes at once) and sends. The time is the longest of them.
void global_edit_longest_block(benchmark::State& state)
{
    const int users = int(state.range(0));
    station_copy& copy = copy_of(users);
    zv_modal::set_handler([](const s_modal_request&) {
        s_modal_answer answer;
        answer.button = QMessageBox::Yes;
        return answer;
    });
    double longest_cpu_ms = 0;
    double whole_ms = 0;
    int value = 10;
    for (auto _ : state) {
        auto page = page_finding(copy, users);
        choose_data(page->m_global_edit_what, QStringLiteral("set_extra_time"));
        choose_data(page->m_global_edit_range, QStringLiteral("all"));
        page->m_global_edit_extra_time.m_spin_box->setValue(++value % 400);
        double longest = 0;
        zv_bench_stretch whole;
        auto block = [&](const std::function<void()>& run) {
            zv_bench_stretch stretch;
            run();
            longest = qMax(longest, stretch.wall_ms());
            longest_cpu_ms = qMax(longest_cpu_ms, stretch.cpu_ms());
        };
        block([&] { page->m_global_edit_button.m_push_button->click(); });
        while (page->m_save_queue->in_flight().isEmpty() && whole.wall_ms() < 60000)
            block([] { QCoreApplication::processEvents(); });
        whole_ms = whole.wall_ms();
        state.SetIterationTime(longest / 1e3);
        benchmark::DoNotOptimize(page->m_save_queue->in_flight().size());
    }
    zv_modal::set_handler(nullptr);
    state.counters["longest_block_cpu_ms"] = longest_cpu_ms;
    state.counters["whole_ms"] = whole_ms;
}

// A Find that lists every user of the copy (the row limit above them) on a shown page: the longest
// stretch the window waits, from the press through every slice of the fill, and the whole fill.
void find_listing_longest_block(benchmark::State& state)
{
    const int users = int(state.range(0));
    station_copy& copy = copy_of(users);
    auto page = page_finding(copy, users);
    zv_bench_blocks blocks;
    double whole_ms = 0;
    zv_bench_reset_peak();
    for (auto _ : state) {
        blocks.reset();
        zv_bench_stretch whole;
        blocks.run_until([&page]() { QMetaObject::invokeMethod(page.get(), "find_users_slot"); },
                         [&page]() { return !page->filling_found_rows(); });
        whole_ms = whole.wall_ms();
        state.SetIterationTime(blocks.longest_ms / 1e3);
    }
    blocks.report(state);
    state.counters["whole_ms"] = whole_ms;
    state.counters["rows"] = page->m_found_table->rowCount();
    state.counters["peak_mib"] = zv_bench_peak_mib();
}

// The anchor: the same number of rows of the found table's texts set into a shown plain table widget.
void plain_table_fill(benchmark::State& state)
{
    const int users = int(state.range(0));
    station_copy& copy = copy_of(users);
    QList<QStringList> rows;
    for (int i = 0; i < users; ++i) {
        const zv_string user(copy.users->get_record("u-" + QString::number(i)));
        rows << QStringList{user.get_string("zvid"),       QString(),
                            user.get_string("first_name"), user.get_string("last_name"),
                            user.get_string("username"),   QStringLiteral("****"),
                            user.get_string("user_type")};
    }
    for (auto _ : state) {
        QTableWidget table(0, 7);
        table.resize(1366, 768);
        table.show();
        table.setRowCount(users);
        for (int row = 0; row < users; ++row)
            for (int column = 0; column < 7; ++column)
                table.setItem(row, column, new QTableWidgetItem(rows.at(row).at(column)));
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * users);
}

// Lines "first<tab>last<tab>username<tab>password<tab>type<tab>e-mail", every user new.
QByteArray user_lines(int rows)
{
    QByteArray lines;
    for (int i = 0; i < rows; ++i) {
        const QByteArray n = QByteArray::number(i);
        lines += "Ann\tImported " + n + "\timported" + n + "\tpass" + n + "\t" + (i % 2 ? "Tutor" : "Cand") +
                 "\timported" + n + "@school.org\n";
    }
    return lines;
}

void import_users(benchmark::State& state)
{
    station_copy& copy = copy_of(100);
    auto page = logged_on_page(copy);
    zv_bench_show_tab_of(page.get(), page->m_tab_widget, page->m_create_table);
    zv_bench_import_file file(user_lines(int(state.range(0))));
    zv_bench_blocks blocks;
    QTableWidget* table = page->m_create_table;
    for (auto _ : state) {
        blocks.run_until([&page] { QMetaObject::invokeMethod(page.get(), "create_import_slot"); },
                         [&page] { return !page->m_create_run->running(); });
        zv_bench_empty_create_table(state, table);
    }
    blocks.report(state);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The anchor: the lines read and split, their six fields set as items of a shown plain table.
void anchor_import_users(benchmark::State& state)
{
    zv_bench_plain_import(state, user_lines(int(state.range(0))), 6, 9, [](const QTableWidget&) {});
}

// The import and the create check that follows it, the command sent: every user new against a
// station of known users, each of the two types with its template.
void import_and_create_users(benchmark::State& state)
{
    station_copy& copy = copy_of(zv_bench_known_records());
    zv_page_users page(nullptr, page_spec(), QString());
    page.update_settings(
        titles + element("candidate_template", "\n\t<status>1</status>\n") +
            element("tutor_template", "\n\t<status>1</status>\n\t<user_type>2</user_type>\n"),
        user_super_user, super_user, copy.users.get(), copy.accounts.get(), copy.groups.get(),
        copy.contents.get());
    QComboBox* accounts = page.m_create_account_menu.m_combo_box;
    accounts->setCurrentIndex(accounts->findData(QStringLiteral("ac-1")));
    zv_bench_import_and_create(state, page, user_lines(int(state.range(0))),
                               &zv_page_users::create_users_slot);
}

// The anchor: the six fields in a shown plain table, each user name looked up among the station's.
void anchor_import_and_create_users(benchmark::State& state)
{
    zv_bench_anchor_import(state, user_lines(int(state.range(0))),
                           zv_bench_known_names("user", zv_bench_known_records()), 6, 9, 2);
}

} // namespace

BENCHMARK(import_and_create_users)
    ->ArgsProduct({zv_bench_sizes({10000, 100000})})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(anchor_import_and_create_users)
    ->ArgsProduct({zv_bench_sizes({10000, 100000})})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(import_users)->ArgsProduct({zv_bench_sizes({10000, 100000})})->Unit(benchmark::kMillisecond);
BENCHMARK(anchor_import_users)->ArgsProduct({zv_bench_sizes({10000, 100000})})->Unit(benchmark::kMillisecond);
BENCHMARK(global_edit_longest_block)
    ->ArgsProduct({zv_bench_sizes({5000})})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(plain_table_fill)->ArgsProduct({zv_bench_sizes({5000, 27006})})->Unit(benchmark::kMillisecond);
BENCHMARK(find_listing_longest_block)
    ->ArgsProduct({zv_bench_sizes({27006, 100000})})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(station_push)
    ->ArgsProduct({zv_bench_sizes({200, 2000, 5000, 20000})})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(push_whole)
    ->ArgsProduct({zv_bench_sizes({5000, 20000})})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(push_longest_slice)
    ->ArgsProduct({zv_bench_sizes({5000, 20000})})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(sqlite_insert)
    ->ArgsProduct({zv_bench_sizes({200, 2000, 5000, 20000})})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(search)->ArgsProduct({zv_bench_sizes({10000, 100000})})->Unit(benchmark::kMillisecond);
BENCHMARK(feed_batch)->ArgsProduct({zv_bench_sizes({1000, 10000})})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QTemporaryDir home;
    zv_test_point_home(home.path());
    zv_password_store::set_available(false);
    QApplication app(argc, argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
    return zv_bench_run_with_ratios(argc, argv,
                                    {{"station_push", "sqlite_insert"},
                                     {"push_whole", "sqlite_insert"},
                                     {"push_longest_slice", "sqlite_insert"},
                                     {"global_edit_longest_block", "plain_table_fill"},
                                     {"import_users", "anchor_import_users"},
                                     {"import_and_create_users", "anchor_import_and_create_users"}});
}
