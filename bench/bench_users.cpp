// What the users page pays on large stations: the search over every local user that fills the found
// table up to its row limit (10,000 and 100,000 users), and a change batch of the feed with one renamed
// user per entry (1,000 and 10,000 entries), whose time should grow linearly with the batch.
// ZV_BENCH_SMOKE=1 runs the smallest size only.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include <map>
#include <memory>

#include "zv_bench.h"
#include "zv_page_users.h"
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
        benchmark::DoNotOptimize(page->m_users_table->rowCount());
    }
    state.counters["rows"] = page->m_users_table->rowCount();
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

} // namespace

BENCHMARK(search)->ArgsProduct({zv_bench_sizes({10000, 100000})})->Unit(benchmark::kMillisecond);
BENCHMARK(feed_batch)->ArgsProduct({zv_bench_sizes({1000, 10000})})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
    return zv_bench_run(argc, argv);
}
