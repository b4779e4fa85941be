// Cipher throughput (bytes per second) on texts of 1 KB and 10 MB, enciphering and deciphering with the
// default keys; and the cost of initialising one more cipher once the process has parsed the table.
// ZV_BENCH_SMOKE=1 runs the smallest size only.
#include "zv_bench.h"
#include "zv_encrypt.h"

#include <QCoreApplication>
#include <QDir>

#include <vector>

namespace {

// A tagged text of about the given size, as the system's files and messages are.
QString text_of(int bytes)
{
    QString text;
    text.reserve(bytes + 64);
    for (int i = 0; text.size() < bytes; ++i) {
        text += QStringLiteral("<field%1>value %1 é</field%1>\n").arg(i);
    }
    text.truncate(bytes);
    return text;
}

const zv_encrypt& cipher()
{
    static zv_encrypt instance;
    if (instance.m_not_initialised) {
        instance.initialize();
    }
    return instance;
}

void encrypt_string(benchmark::State& state)
{
    const QString text = text_of(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(cipher().encrypt_string(text));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void decrypt_to_string(benchmark::State& state)
{
    const QByteArray ciphertext = cipher().encrypt_string(text_of(int(state.range(0)))).toLatin1();
    for (auto _ : state) {
        benchmark::DoNotOptimize(cipher().decrypt_to_string(ciphertext));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void initialize_another(benchmark::State& state)
{
    cipher();
    for (auto _ : state) {
        zv_encrypt instance;
        instance.initialize();
        benchmark::DoNotOptimize(instance.m_not_initialised);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    const std::vector<int64_t> sizes = zv_bench_sizes({1 << 10, 10 << 20});
    for (const int64_t size : sizes) {
        benchmark::RegisterBenchmark("encrypt_string", encrypt_string)->Arg(size);
        benchmark::RegisterBenchmark("decrypt_to_string", decrypt_to_string)->Arg(size);
    }
    benchmark::RegisterBenchmark("initialize_another", initialize_another);

    return zv_bench_run(argc, argv);
}
