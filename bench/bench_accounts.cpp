// What the accounts page pays on large stations (100, 1,000 and 10,000 accounts): the log-on that
// builds its list from the local table, the search that fills and colours the found table (at most
// 300 rows), the any-text search that reads whole records, a change batch of one renamed account per
// entry, and an import of 1,000, 10,000 and 100,000 lines against 10,000 accounts with the create run
// over them, the page shown, with the longest stretch for which the event loop was blocked. Each
// beside its anchor in plain Qt (zv_bench_records.h, zv_bench_import.h), with the ratio and its growth.
// ZV_BENCH_SMOKE=1 runs the smallest size only.
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <map>
#include <memory>

#include "zv_bench_import.h"
#include "zv_bench_ratios.h"
#include "zv_bench_records.h"
#include "zv_page_accounts.h"
#include "zv_table.h"

namespace {

QString element(const QString& key, const QString& value)
{
    return "<" + key + ">" + value + "</" + key + ">";
}

struct station_copy
{
    QTemporaryDir folder;
    std::unique_ptr<zv_table> accounts;
};

station_copy& copy_of(int accounts)
{
    static std::map<int, std::unique_ptr<station_copy>> made;
    auto& slot = made[accounts];
    if (slot)
        return *slot;
    slot = std::make_unique<station_copy>();
    slot->accounts =
        std::make_unique<zv_table>(nullptr, slot->folder.path() + "/accounts", 1000, "ac", enc_plain, false);
    const QDate today = QDate::currentDate();
    for (int i = 0; i < accounts; ++i)
        slot->accounts->amend_record(
            element("zvid", "ac-" + QString::number(i)) + element("name", "Account " + QString::number(i)) +
            element("id_number", "ORG-" + QString::number(i)) +
            element("expiry", today.addDays(i % 90 - 10).toString("yyyyMMdd")) +
            element("maximum_users", "50") + element("result_credits", "500") +
            element("number_of_users", QString::number(i % 40)) +
            element("number_of_results", QString::number(i % 400)) +
            element("address_1", "Street " + QString::number(i % 17)) + element("status", "1"));
    return *slot;
}

QString page_spec()
{
    zv_string file;
    file.load_file(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/accounts.txt"));
    return file.get_string("accounts_spec");
}

const QString super_user = element("zvid", "u-1") + element("user_type", "5");

void log_on(benchmark::State& state)
{
    station_copy& copy = copy_of(int(state.range(0)));
    zv_page_accounts page(nullptr, page_spec(), QString());
    int settings = 0;
    for (auto _ : state) {
        // A different own record each time: the page skips a repeated log-on and takes a settings
        // change in place.
        page.update_settings(QString(), user_super_user,
                             super_user + element("run", QString::number(++settings)), copy.accounts.get());
        benchmark::DoNotOptimize(page.m_account_list.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void search(benchmark::State& state, const char* any_text)
{
    station_copy& copy = copy_of(int(state.range(0)));
    zv_page_accounts page(nullptr, page_spec(), QString());
    page.update_settings(QString(), user_super_user, super_user, copy.accounts.get());
    page.m_find_any_text.m_line_edit->setText(QString::fromLatin1(any_text));
    zv_bench_show_tab_of(&page, page.m_tab_widget, page.m_found_table);
    for (auto _ : state) {
        page.find_accounts_slot();
        benchmark::DoNotOptimize(page.m_found_table->rowCount());
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void search_by_form(benchmark::State& state)
{
    search(state, "");
}

void search_any_text(benchmark::State& state)
{
    search(state, "street 7");
}

// One renamed record for every tenth of the table.
QStringList feed_entries(int records)
{
    QStringList entries;
    for (int i = 0; i < records; i += 10)
        entries << element("zvid", "ac-" + QString::number(i)) + element("tags_changed", "<tag>name</tag>") +
                       element("data_changed", element("name", "Renamed " + QString::number(i)));
    return entries;
}

void feed_batch(benchmark::State& state)
{
    const int accounts = int(state.range(0));
    station_copy& copy = copy_of(accounts);
    zv_page_accounts page(nullptr, page_spec(), QString());
    page.update_settings(QString(), user_super_user, super_user, copy.accounts.get());
    const QStringList entries = feed_entries(accounts);
    QStringList types;
    for (int i = 0; i < entries.size(); ++i)
        types << QStringLiteral("accounts");
    for (auto _ : state)
        page.update_data(types, entries);
    state.SetItemsProcessed(state.iterations() * entries.size());
}

const QStringList record_fields = {"zvid",          "name",           "id_number",       "expiry",
                                   "maximum_users", "result_credits", "number_of_users", "number_of_results",
                                   "address_1",     "status"};

// Lines "name<tab>users", none of them a name the station has.
QByteArray import_lines(int rows)
{
    QByteArray lines;
    for (int i = 0; i < rows; ++i)
        lines += "Imported account " + QByteArray::number(i) + "\t" + QByteArray::number(i % 90) + "\n";
    return lines;
}

void import_and_create(benchmark::State& state)
{
    station_copy& copy = copy_of(zv_bench_known_records());
    zv_page_accounts page(nullptr, page_spec(), QString());
    page.update_settings(QString(), user_super_user, super_user, copy.accounts.get());
    zv_bench_import_and_create(state, page, import_lines(int(state.range(0))),
                               &zv_page_accounts::create_accounts_slot);
}

void anchor_import(benchmark::State& state)
{
    zv_bench_anchor_import(state, import_lines(int(state.range(0))),
                           zv_bench_known_names("account ", zv_bench_known_records()));
}

} // namespace

BENCHMARK(import_and_create)
    ->ArgsProduct({zv_bench_sizes({1000, 10000, 100000})})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(anchor_import)->ArgsProduct({zv_bench_sizes({1000, 10000, 100000})})->Unit(benchmark::kMillisecond);
BENCHMARK(log_on)->ArgsProduct({zv_bench_sizes({100, 1000, 10000})})->Unit(benchmark::kMillisecond);
BENCHMARK(search_by_form)->ArgsProduct({zv_bench_sizes({100, 1000, 10000})})->Unit(benchmark::kMillisecond);
BENCHMARK(search_any_text)->ArgsProduct({zv_bench_sizes({100, 1000, 10000})})->Unit(benchmark::kMillisecond);
BENCHMARK(feed_batch)->ArgsProduct({zv_bench_sizes({100, 1000, 10000})})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zv_bench_register_anchors([](int size) { return copy_of(size).accounts.get(); }, record_fields,
                              "street 7", 6, feed_entries, zv_bench_sizes({100, 1000, 10000}));
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
    return zv_bench_run_with_ratios(argc, argv,
                                    {{"log_on", "anchor_log_on"},
                                     {"search_by_form", "anchor_search"},
                                     {"search_any_text", "anchor_any_text"},
                                     {"feed_batch", "anchor_feed"},
                                     {"import_and_create", "anchor_import"}});
}
