// What the accounts page pays on large stations: the log-on that builds its list from the local table
// (1,000 and 10,000 accounts), the search that fills and colours the found table (at most 300 rows),
// the any-text search that reads whole records, and a change batch of one renamed account per entry.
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
        // A different settings text each time, so that the page does not skip a repeated log-on.
        page.update_settings(element("run", QString::number(++settings)), user_super_user, super_user,
                             copy.accounts.get());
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
    for (auto _ : state) {
        page.find_accounts_slot();
        benchmark::DoNotOptimize(page.m_found_table->rowCount());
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

void feed_batch(benchmark::State& state)
{
    const int accounts = int(state.range(0));
    station_copy& copy = copy_of(accounts);
    zv_page_accounts page(nullptr, page_spec(), QString());
    page.update_settings(QString(), user_super_user, super_user, copy.accounts.get());
    QStringList types;
    QStringList entries;
    for (int i = 0; i < accounts; i += 10) {
        types << "accounts";
        entries << element("zvid", "ac-" + QString::number(i)) + element("tags_changed", "<tag>name</tag>") +
                       element("data_changed", element("name", "Renamed " + QString::number(i)));
    }
    for (auto _ : state)
        page.update_data(types, entries);
    state.SetItemsProcessed(state.iterations() * entries.size());
}

// Lines "name<tab>users", none of them a name the station has.
QByteArray import_lines(int rows)
{
    QByteArray lines;
    for (int i = 0; i < rows; ++i)
        lines += "Imported account " + QByteArray::number(i) + "\t" + QByteArray::number(i % 90) + "\n";
    return lines;
}

constexpr int known_accounts = 10000;

void import_and_create(benchmark::State& state)
{
    station_copy& copy = copy_of(known_accounts);
    zv_page_accounts page(nullptr, page_spec(), QString());
    page.update_settings(QString(), user_super_user, super_user, copy.accounts.get());
    zv_bench_show_create_tab(&page, page.m_tab_widget, page.m_create_table);
    int sent = 0;
    QObject::connect(&page, &zv_page_accounts::call_to_connection_signal,
                     [&sent](const QString& command, int) { sent = command.size(); });
    zv_bench_import_and_create(
        state, import_lines(int(state.range(0))), page.m_create_table, [&page] { page.create_import_slot(); },
        [&page] { page.create_accounts_slot(); }, [&page] { return page.m_create_run->running(); }, sent);
}

void anchor_import(benchmark::State& state)
{
    QSet<QString> known;
    for (int i = 0; i < known_accounts; ++i)
        known.insert("account " + QString::number(i));
    zv_bench_anchor_import(state, import_lines(int(state.range(0))), known);
}

} // namespace

BENCHMARK(import_and_create)
    ->ArgsProduct({zv_bench_sizes({1000, 10000, 100000})})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(anchor_import)->ArgsProduct({zv_bench_sizes({1000, 10000, 100000})})->Unit(benchmark::kMillisecond);
BENCHMARK(log_on)->ArgsProduct({zv_bench_sizes({1000, 10000})})->Unit(benchmark::kMillisecond);
BENCHMARK(search_by_form)->ArgsProduct({zv_bench_sizes({1000, 10000})})->Unit(benchmark::kMillisecond);
BENCHMARK(search_any_text)->ArgsProduct({zv_bench_sizes({1000, 10000})})->Unit(benchmark::kMillisecond);
BENCHMARK(feed_batch)->ArgsProduct({zv_bench_sizes({1000, 10000})})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
    return zv_bench_run_with_ratios(argc, argv, {{"import_and_create", "anchor_import"}});
}
