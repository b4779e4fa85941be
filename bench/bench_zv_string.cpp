// Reads and writes of the tagged text on records of 1 KB, 100 KB and 10 MB, and walking a list with a
// position, which must stay linear in the length of the list; splitting a receive buffer and decoding a
// posted form of the same sizes. Each beside its floor made of bare QString calls over the same text (a
// read: indexOf of the tag; a write: indexOf of both tags and replace between them; a walk: indexOf from
// tag to tag; a split: the UTF-8 decoding and indexOf of every end marker), with ratios and growth.
// ZV_BENCH_SMOKE=1 runs the smallest size only.
#include "zv_bench_ratios.h"
#include "zv_string.h"

#include <vector>

namespace {

// A record of about the given size whose element "target" stands last, the worst case for a read.
zv_string record_of(int bytes)
{
    QString text;
    text.reserve(bytes + 64);
    for (int i = 0; text.size() < bytes - 40; ++i) {
        text += QStringLiteral("<field%1>value %1</field%1>\n").arg(i);
    }
    text += QStringLiteral("<target><inner>42</inner></target>\n");
    return zv_string(text);
}

// A list of about the given size made of "<i>n</i>" elements.
zv_string list_of(int bytes)
{
    QString text;
    text.reserve(bytes + 32);
    for (int i = 0; text.size() < bytes; ++i) {
        text += QStringLiteral("<i>%1</i>").arg(i);
    }
    return zv_string(text);
}

void floor_index_of(benchmark::State& state)
{
    const zv_string record = record_of(int(state.range(0)));
    const QString tag = QStringLiteral("<target>");
    for (auto _ : state) {
        benchmark::DoNotOptimize(record.m_text.indexOf(tag));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void floor_replace(benchmark::State& state)
{
    zv_string record = record_of(int(state.range(0)));
    const QString open = QStringLiteral("<target>");
    const QString close = QStringLiteral("</target>");
    int value = 0;
    for (auto _ : state) {
        const int begin = record.m_text.indexOf(open) + open.size();
        const int end = record.m_text.indexOf(close, begin);
        record.m_text.replace(begin, end - begin, QString::number(++value));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void floor_walk(benchmark::State& state)
{
    const zv_string list = list_of(int(state.range(0)));
    const QString open = QStringLiteral("<i>");
    const QString close = QStringLiteral("</i>");
    long long elements = 0;
    for (auto _ : state) {
        elements = 0;
        int pos = 0;
        while ((pos = list.m_text.indexOf(open, pos)) >= 0) {
            const int end = list.m_text.indexOf(close, pos);
            benchmark::DoNotOptimize(list.m_text.mid(pos + open.size(), end - pos - open.size()));
            pos = end + close.size();
            ++elements;
        }
    }
    state.SetItemsProcessed(state.iterations() * elements);
}

void floor_split(benchmark::State& state)
{
    const QByteArray message = "<zv_message>" + QByteArray(100, 'Q') + "</zv_message><zvend>";
    const QByteArray stream = message.repeated(int(state.range(0) / message.size()) + 1);
    const QString marker = QStringLiteral("<zvend>");
    for (auto _ : state) {
        const QString text = QString::fromUtf8(stream);
        int found = 0;
        for (int pos = text.indexOf(marker); pos >= 0; pos = text.indexOf(marker, pos + marker.size())) {
            ++found;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
}

void get_string(benchmark::State& state)
{
    const zv_string record = record_of(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(record.get_string(QStringLiteral("target")));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void get_string_dotted(benchmark::State& state)
{
    const zv_string record = record_of(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(record.get_int(QStringLiteral("target.inner")));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void set_existing(benchmark::State& state)
{
    zv_string record = record_of(int(state.range(0)));
    int value = 0;
    for (auto _ : state) {
        record.set(QStringLiteral("target"), ++value);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void set_dotted(benchmark::State& state)
{
    zv_string record = record_of(int(state.range(0)));
    int value = 0;
    for (auto _ : state) {
        record.set(QStringLiteral("target.inner"), ++value);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void walk_list(benchmark::State& state)
{
    const zv_string list = list_of(int(state.range(0)));
    long long elements = 0;
    for (auto _ : state) {
        long long pos = 0;
        elements = 0;
        while (!list.get_from_list(pos, QStringLiteral("i")).isEmpty()) {
            ++elements;
        }
        benchmark::DoNotOptimize(pos);
    }
    state.SetItemsProcessed(state.iterations() * elements);
    state.SetComplexityN(state.range(0));
}

void split_messages(benchmark::State& state)
{
    const QByteArray message = "<zv_message>" + QByteArray(100, 'Q') + "</zv_message><zvend>";
    const QByteArray stream = message.repeated(int(state.range(0) / message.size()) + 1);
    const zv_string splitter;
    // One untimed run first: the first touch of fresh memory costs more than the split itself.
    QByteArray warm_up = stream;
    splitter.process_message_queue(warm_up, QStringLiteral("<zvend>"), QStringLiteral("zv_message"));
    for (auto _ : state) {
        QByteArray buffer = stream;
        benchmark::DoNotOptimize(
            splitter.process_message_queue(buffer, QStringLiteral("<zvend>"), QStringLiteral("zv_message")));
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
}

void decode_form(benchmark::State& state)
{
    // A multipart post whose answer data fills the body, as a large preview attempt sends it.
    const QString head = QStringLiteral("POST /end_exam.html HTTP/1.1\r\nContent-Type: multipart/form-data; "
                                        "boundary=----B\r\n\r\n------B\r\nContent-Disposition: form-data; "
                                        "name=\"zvdata\"\r\n\r\n");
    const QString request =
        head + record_of(int(state.range(0))).m_text +
        QStringLiteral("\r\n------B\r\nContent-Disposition: form-data; name=\"cmd\"\r\n\r\n"
                       "end_exam\r\n------B--\r\n");
    const zv_string decoder;
    for (auto _ : state) {
        benchmark::DoNotOptimize(decoder.process_form(request));
    }
    state.SetBytesProcessed(state.iterations() * request.size());
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<int64_t> sizes = zv_bench_sizes({1 << 10, 100 << 10, 10 << 20});
    for (const int64_t size : sizes) {
        benchmark::RegisterBenchmark("floor_index_of", floor_index_of)->Arg(size);
        benchmark::RegisterBenchmark("floor_replace", floor_replace)->Arg(size);
        benchmark::RegisterBenchmark("floor_walk", floor_walk)->Arg(size);
        benchmark::RegisterBenchmark("floor_split", floor_split)->Arg(size);
        benchmark::RegisterBenchmark("get_string", get_string)->Arg(size);
        benchmark::RegisterBenchmark("get_string_dotted", get_string_dotted)->Arg(size);
        benchmark::RegisterBenchmark("set_existing", set_existing)->Arg(size);
        benchmark::RegisterBenchmark("set_dotted", set_dotted)->Arg(size);
        benchmark::RegisterBenchmark("split_messages", split_messages)->Arg(size);
        benchmark::RegisterBenchmark("decode_form", decode_form)->Arg(size);
    }
    auto* walk = benchmark::RegisterBenchmark("walk_list", walk_list);
    for (const int64_t size : sizes) {
        walk->Arg(size);
    }
    walk->Complexity(benchmark::oN);

    return zv_bench_run_with_ratios(argc, argv,
                                    {{"get_string", "floor_index_of"},
                                     {"get_string_dotted", "floor_index_of"},
                                     {"set_existing", "floor_replace"},
                                     {"set_dotted", "floor_replace"},
                                     {"walk_list", "floor_walk"},
                                     {"split_messages", "floor_split"},
                                     {"decode_form", "floor_index_of"}});
}
