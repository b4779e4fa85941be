// Cipher throughput (bytes per second) on texts of 1 KB to 10 MB, enciphering and deciphering with the
// default keys, beside two anchors over the same bytes: the plain composition of Qt's pieces (toBase64,
// a cycled key byte added to each character, toBase64; deciphering the same backwards with fromBase64),
// and the floor of copying the ciphertext's length with memcpy. Ratios and growth follow the figures;
// then the cost of initialising one more cipher once the process has parsed the table.
// ZV_BENCH_SMOKE=1 runs the smallest size only.
#include "zv_bench_ratios.h"
#include "zv_encrypt.h"

#include <QCoreApplication>
#include <QDir>

#include <cstring>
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

// The anchors' key: the default key A's bytes, cycled.
const QByteArray& anchor_key()
{
    static const QByteArray key = [] {
        QByteArray bytes;
        for (const unsigned char byte : cipher().m_default_key_a) {
            bytes.append(char(byte));
        }
        return bytes;
    }();
    return key;
}

void add_key(QByteArray& text, int sign)
{
    const QByteArray& key = anchor_key();
    char* data = text.data();
    for (int i = 0; i < text.size(); ++i) {
        data[i] = char(data[i] + sign * key.at(i % key.size()));
    }
}

void encrypt_array(benchmark::State& state)
{
    const QByteArray data = text_of(int(state.range(0))).toUtf8();
    for (auto _ : state) {
        benchmark::DoNotOptimize(cipher().encrypt_array(data));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void anchor_encrypt(benchmark::State& state)
{
    const QByteArray data = text_of(int(state.range(0))).toUtf8();
    for (auto _ : state) {
        QByteArray text = data.toBase64();
        add_key(text, 1);
        benchmark::DoNotOptimize(text.toBase64());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void decrypt_to_array(benchmark::State& state)
{
    const QByteArray ciphertext = cipher().encrypt_array(text_of(int(state.range(0))).toUtf8());
    for (auto _ : state) {
        benchmark::DoNotOptimize(cipher().decrypt_to_array(ciphertext));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void anchor_decrypt(benchmark::State& state)
{
    const QByteArray ciphertext = cipher().encrypt_array(text_of(int(state.range(0))).toUtf8());
    for (auto _ : state) {
        QByteArray text = QByteArray::fromBase64(ciphertext);
        add_key(text, -1);
        benchmark::DoNotOptimize(QByteArray::fromBase64(text));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Copying as many bytes as the ciphertext has into a new buffer.
void floor_copy(benchmark::State& state)
{
    const QByteArray ciphertext = cipher().encrypt_array(text_of(int(state.range(0))).toUtf8());
    for (auto _ : state) {
        QByteArray copy(ciphertext.size(), Qt::Uninitialized);
        memcpy(copy.data(), ciphertext.constData(), size_t(ciphertext.size()));
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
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
    const std::vector<int64_t> sizes = zv_bench_sizes({1 << 10, 10 << 10, 100 << 10, 10 << 20});
    for (const int64_t size : sizes) {
        benchmark::RegisterBenchmark("encrypt_array", encrypt_array)->Arg(size);
        benchmark::RegisterBenchmark("anchor_encrypt", anchor_encrypt)->Arg(size);
        benchmark::RegisterBenchmark("decrypt_to_array", decrypt_to_array)->Arg(size);
        benchmark::RegisterBenchmark("anchor_decrypt", anchor_decrypt)->Arg(size);
        benchmark::RegisterBenchmark("floor_copy", floor_copy)->Arg(size);
        benchmark::RegisterBenchmark("encrypt_string", encrypt_string)->Arg(size);
        benchmark::RegisterBenchmark("decrypt_to_string", decrypt_to_string)->Arg(size);
    }
    benchmark::RegisterBenchmark("initialize_another", initialize_another);

    return zv_bench_run_with_ratios(argc, argv,
                                    {{"encrypt_array", "anchor_encrypt"},
                                     {"encrypt_array", "floor_copy"},
                                     {"decrypt_to_array", "anchor_decrypt"},
                                     {"decrypt_to_array", "floor_copy"}});
}
