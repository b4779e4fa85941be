// Deciphers arbitrary text with the default keys and with keys taken from the input, converts arbitrary
// key texts, and checks that enciphering the input and deciphering it again gives it back.
#include "zv_encrypt.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdint>
#include <cstdlib>

namespace {

zv_encrypt* g_cipher = nullptr;

QList<unsigned char> key_from(const QByteArray& bytes)
{
    QList<unsigned char> key;
    for (const char byte : bytes) {
        key.append(static_cast<unsigned char>(byte));
    }
    return key;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    static zv_encrypt cipher;
    cipher.initialize();
    if (cipher.m_not_initialised) {
        std::abort();
    }
    g_cipher = &cipher;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    g_cipher->decrypt_to_array(input);
    g_cipher->decrypt_to_string(input);
    if (size < 2) {
        return 0;
    }
    // Two key lengths of 50 to 305 bytes, keys cut from the input, the rest as the text.
    const int length_a = 50 + data[0];
    const int length_b = 50 + data[1];
    const QByteArray rest = input.mid(2);
    const QList<unsigned char> key_a = key_from(rest.left(length_a).leftJustified(length_a, 'a'));
    const QList<unsigned char> key_b = key_from(rest.right(length_b).leftJustified(length_b, 'b'));
    g_cipher->decrypt(rest, key_a, key_b);
    if (g_cipher->decrypt(g_cipher->encrypt(rest, key_a, key_b), key_a, key_b) != rest) {
        std::abort();
    }
    if (size < 4096) {
        g_cipher->convert_key(rest);
    }
    return 0;
}
