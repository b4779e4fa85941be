// What the content page pays on large stations: the whole log-on list from a local table and borrowing
// over it, a search by name and by any text over it (5,000 and 50,000 records), and a change batch of
// 5,000 renames.
// ZV_BENCH_SMOKE=1 runs the smallest size only.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "zv_bench.h"
#include "zv_content_records.h"
#include "zv_page_content.h"
#include "zv_table.h"

namespace {

QString element(const QString& key, const QString& value)
{
    return "<" + key + ">" + value + "</" + key + ">";
}

// Every tenth record lends, the next one borrows from it.
QList<s_content_record_details> records(int count)
{
    QList<s_content_record_details> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString text = element("zvid", "c-" + QString::number(i)) +
                       element("name", "Content " + QString::number(i)) +
                       element("c_type", QString::number(1 + i % 3)) + element("status", "1") +
                       element("account_id", "<a>ac-" + QString::number(i % 20) + "</a>") +
                       element("availability", element("mon", "1"));
        if (i % 10 == 0)
            text += element("lend_settings", "1");
        else if (i % 10 == 1)
            text += element("availability_borrow", "c-" + QString::number(i - 1));
        list << content_details_from_record(zv_string(text));
    }
    return list;
}

void log_on_borrowing(benchmark::State& state)
{
    const QList<s_content_record_details> list = records(int(state.range(0)));
    for (auto _ : state) {
        QList<s_content_record_details> copy = list;
        zv_content_records::apply_borrowing(copy);
        benchmark::DoNotOptimize(copy);
    }
}

// update_settings as a log-on runs it: the table read, visibility, borrowing, the lists of the view and
// access tabs and the first search.
void log_on_list(benchmark::State& state)
{
    QTemporaryDir folder;
    zv_table table(nullptr, folder.path() + "/content_records", 100, "co", enc_plain, false);
    for (const s_content_record_details& content : records(int(state.range(0))))
        table.amend_record(content.record.m_text);
    zv_page_content page(nullptr, QString(), QString());
    int round = 0;
    for (auto _ : state) {
        // A different rights text each round, so the page does not skip a repeated log-on.
        page.update_settings(QString(), e_user_type(5), "<round>" + QString::number(++round) + "</round>",
                             &table, nullptr, nullptr, nullptr);
        // What the event loop does next (the rows' former buttons deleted, the new ones polished) belongs to
        // the log-on too.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        benchmark::DoNotOptimize(page.m_content_records.size());
    }
}

void search(benchmark::State& state)
{
    const QList<s_content_record_details> list = records(int(state.range(0)));
    zv_content_records::s_find form;
    if (state.range(1) == 0)
        form.name = "content 12";
    else
        form.any_text = "ac-7";
    for (auto _ : state)
        benchmark::DoNotOptimize(zv_content_records::find(list, form));
}

void feed_batch(benchmark::State& state)
{
    zv_page_content page(nullptr, QString(), QString());
    page.m_content_records = records(int(state.range(0)));
    QStringList types;
    QStringList entries;
    for (int i = 0; i < 5000; ++i) {
        types << "content_records";
        entries << element("zvid", "c-" + QString::number(i * (state.range(0) / 5000))) +
                       element("tags_changed", element("tag", "name")) +
                       element("data_changed", element("name", "Renamed " + QString::number(i)));
    }
    for (auto _ : state)
        page.update_data(types, entries);
    state.SetItemsProcessed(state.iterations() * entries.size());
}

} // namespace

BENCHMARK(log_on_borrowing)->ArgsProduct({zv_bench_sizes({5000, 50000})})->Unit(benchmark::kMillisecond);
BENCHMARK(log_on_list)->ArgsProduct({zv_bench_sizes({5000, 50000})})->Unit(benchmark::kMillisecond);
BENCHMARK(search)->ArgsProduct({zv_bench_sizes({5000, 50000}), {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(feed_batch)->ArgsProduct({zv_bench_sizes({5000, 50000})})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
    return zv_bench_run(argc, argv);
}
