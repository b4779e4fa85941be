// The system's own table-driven cipher: Base64 text out, key A choosing the entry and key B the table.
// Every owner keeps its own instance; the installation's table file and keys are parsed once per process.
#ifndef ZV_ENCRYPT_H
#define ZV_ENCRYPT_H

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

struct s_cipher_data;
struct s_encipher_stream;

class zv_encrypt
{
public:
    zv_encrypt();
    ~zv_encrypt();

    // Builds the default keys and loads the substitution tables from the installation's files in
    // "../Resources/" (relative to the working folder). A missing file stops the program; a damaged one
    // leaves the instance not initialised.
    void initialize();

    QByteArray encrypt(QByteArray data, QList<unsigned char> key_a, QList<unsigned char> key_b) const;
    QByteArray decrypt(QByteArray ciphertext, QList<unsigned char> key_a, QList<unsigned char> key_b) const;
    QByteArray encrypt(QByteArray data, QByteArray key_a_text, QByteArray key_b_text) const;
    QByteArray decrypt(QByteArray ciphertext, QByteArray key_a_text, QByteArray key_b_text) const;

    // With the default keys.
    QByteArray encrypt_array(QByteArray data) const;
    // head, the ciphertext of data and tail in one buffer: a long message is not copied to be framed.
    QByteArray encrypt_array_between(const QByteArray& head, const QByteArray& data,
                                     const QByteArray& tail) const;
    // Appends the ciphertext of data to out (which grows as an append does); false, and out
    // unchanged, when the cipher is not ready or out would outgrow a byte array.
    bool encrypt_array_onto(QByteArray& out, const QByteArray& data) const;
    QByteArray decrypt_to_array(QByteArray ciphertext) const;
    QString encrypt_string(QString text) const;
    QString decrypt_to_string(QByteArray ciphertext) const;

    // Key text: each byte as two lower-case hexadecimal digits, single blanks between.
    QList<unsigned char> convert_key(QByteArray key_text) const;
    QByteArray convert_to_byte_array(QList<unsigned char> key) const;
    QList<unsigned char> generate_key(int length) const;

    QList<unsigned char> m_default_key_a;
    QList<unsigned char> m_tables[256];
    // True until initialize succeeds; the transforms refuse to work meanwhile.
    bool m_not_initialised = true;
    QList<unsigned char> m_default_key_b;

private:
    friend class zv_encipher_stream;
    // Reads the table text into entries (entry e of table t at 256 * t + e, before masking); a text
    // that is not the plain form is read by the checking reader, which fills the tables as far as it gets
    // and logs what is wrong.
    bool load_tables(const QByteArray& table_text, QByteArray& entries);
    // False, with a log entry, until initialize has succeeded.
    bool ready() const;
    void transform(QByteArray& text, const QByteArray& key_a, const QByteArray& key_b, bool forward) const;
    void encipher(const QByteArray& data, const QByteArray& key_a, const QByteArray& key_b, char* out) const;
    QByteArray encrypt_between(const QByteArray& head, const QByteArray& data, const QByteArray& tail,
                               const QList<unsigned char>& key_a, const QList<unsigned char>& key_b) const;
    // The length of the ciphertext of size bytes.
    static qint64 ciphertext_size(qint64 size);
    QByteArray key_bytes(const QList<unsigned char>& key, int slot) const;

    // The process-wide copy of what initialize loaded; the transforms read its flat table.
    std::shared_ptr<const s_cipher_data> m_data;
    // The last key other than the default one of each slot (A, B), with its bytes.
    mutable QList<unsigned char> m_last_keys[2];
    mutable QByteArray m_last_key_bytes[2];
};

// QByteArray::fromBase64 of size characters of Base64 text, written at out, which may stand at or before
// text in the same buffer (a decoding in place): the bytes written; -1, with the text as it was, where it
// is not whole groups of the alphabet, which QByteArray::fromBase64 then reads as Qt does.
int zv_base64_decode_at(char* text, int size, char* out);

// A long message enciphered with the default keys as its pieces come: the ciphertext is the one
// encrypt_array gives for the pieces joined, but the joined message is never held. Everything goes into
// one buffer that starts with head and ends with the tail given to finish.
class zv_encipher_stream
{
public:
    // size_hint: about how many bytes the message will have, so the buffer is made once.
    zv_encipher_stream(const zv_encrypt& cipher, const QByteArray& head, qint64 size_hint);
    ~zv_encipher_stream();
    zv_encipher_stream(const zv_encipher_stream&) = delete;
    zv_encipher_stream& operator=(const zv_encipher_stream&) = delete;

    void append(const char* data, qint64 size);
    void append(const QByteArray& data) { append(data.constData(), data.size()); }
    // data's Base64 text, as QByteArray::toBase64 gives it, as the next piece.
    void append_base64(const QByteArray& data);
    // The ciphertext made so far, taken out (the first part starts with head); how many bytes that is.
    // The parts taken and what finish returns, one after another, are the whole.
    QByteArray take();
    int ready_size() const;
    // The rest: the ciphertext not yet taken and tail; empty when the cipher was not initialised.
    QByteArray finish(const QByteArray& tail);

private:
    std::unique_ptr<s_encipher_stream> m_state;
};

#endif // ZV_ENCRYPT_H
