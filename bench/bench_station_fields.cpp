// The stand-in station's read and store of a screen change of 500 dotted tags over one object list, as
// "editor_c_edit_change" runs it: the change data read by station_fields, each tag's value looked up,
// then station_database::change_fields. At 2 M, 8 M and 30 M characters (the 64 MB request bound lies
// near 30 M of UTF-16), beside its anchor: the same change read and set one tag at a time with
// zv_string, as the station did it before (2 M only: it grows with tags times characters). Real time,
// peak memory and what one change adds to the change log. ZV_BENCH_SMOKE=1 runs 256 k characters only.
#include "station_database.h"
#include "station_fields.h"
#include "zv_bench.h"
#include "zv_string.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <vector>

namespace {

constexpr int tags = 500;
const QString screen_zvid = QStringLiteral("se-00000000-0000-4000-8000-000000000001");

struct s_change
{
    QString stored; // the screen as stored
    QString data;   // the request's change data
    QStringList tag_list;
};

s_change change_of(int characters)
{
    const int each = qMax(1, characters / tags);
    s_change change;
    QString objects;
    QString changed;
    for (int n = 0; n < tags; ++n) {
        const QString name = QStringLiteral("zv_object_") + QString::number(n);
        objects += "<" + name + "><otype>1</otype><zvml>" + QString(each, 'o') + "</zvml></" + name + ">";
        changed += "<" + name + "><zvml>" + QString(each, 'n') + "</zvml></" + name + ">";
        change.tag_list << "object_list." + name + ".zvml";
    }
    change.stored = "<zvid>" + screen_zvid + "</zvid><content_id>ce-1</content_id><object_list>" + objects +
                    "</object_list>";
    change.data = "<object_list>" + changed + "</object_list>";
    return change;
}

void report(benchmark::State& state, qint64 log_before, const station_database& database)
{
    state.counters["peak_mib"] = zv_bench_peak_mib();
    state.counters["log_chars_per_change"] = benchmark::Counter(
        double(database.log_characters() - log_before), benchmark::Counter::kAvgIterations);
}

void station_dotted_change(benchmark::State& state)
{
    const s_change change = change_of(int(state.range(0)));
    station_database database(QStringLiteral("bench_db"), nullptr);
    database.put_record(QStringLiteral("content_edit"), change.stored);
    zv_bench_reset_peak();
    const qint64 log_before = database.log_characters();
    for (auto _ : state) {
        const station_fields data(change.data);
        QStringList pairs;
        for (const QString& tag : change.tag_list)
            pairs << tag << data.get_string(tag);
        benchmark::DoNotOptimize(database.change_fields(QStringLiteral("content_edit"), screen_zvid, pairs));
    }
    report(state, log_before, database);
}

void one_by_one_dotted_change(benchmark::State& state)
{
    const s_change change = change_of(int(state.range(0)));
    zv_bench_reset_peak();
    for (auto _ : state) {
        zv_string stored(change.stored);
        const station_fields data(change.data);
        for (const QString& tag : change.tag_list) {
            // Each tag reads the whole list again, and writes the whole record back.
            const QString value =
                station_fields(data.get_string(tag.section('.', 0, 0))).get_string(tag.section('.', 1));
            stored.set(tag, value);
        }
        benchmark::DoNotOptimize(stored.m_text.size());
    }
    state.counters["peak_mib"] = zv_bench_peak_mib();
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<int64_t> sizes =
        zv_bench_smoke() ? std::vector<int64_t>{256 << 10} : std::vector<int64_t>{2 << 20, 8 << 20, 30 << 20};
    for (const int64_t size : sizes)
        benchmark::RegisterBenchmark("station_dotted_change", station_dotted_change)
            ->Arg(size)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    benchmark::RegisterBenchmark("one_by_one_dotted_change", one_by_one_dotted_change)
        ->Arg(sizes.front())
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    return zv_bench_run(argc, argv);
}
