// Helpers of the cipher and table tests: an installation of the cipher in a temporary folder, the real
// one in the build tree, and what the server-style log received while a test ran.
#ifndef TEST_ZV_ENCRYPT_FIXTURE_H
#define TEST_ZV_ENCRYPT_FIXTURE_H

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

inline QByteArray read_all(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool write_all(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// The readable source of the installation's cipher table.
inline QByteArray source_table_text()
{
    return read_all(QStringLiteral(ZV_SOURCE_DIR "/resources/cipher/zv_enabled.txt"));
}

// Makes the build tree's bin/ the working folder, so that "../Resources/" is the built installation.
inline void enter_build_installation()
{
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
}

// <temporary>/Resources/ holds the installation's keys and mask and a table file of the test's making;
// <temporary>/bin/ is the working folder while the object lives.
class zv_cipher_installation
{
public:
    explicit zv_cipher_installation(const QByteArray& table_text = source_table_text())
    {
        QDir root(m_dir.path());
        root.mkpath(QStringLiteral("Resources"));
        root.mkpath(QStringLiteral("bin"));
        for (const char* name : {"zv_cipher_key_a.txt", "zv_cipher_key_b.txt", "zv_cipher_mask.txt"}) {
            QFile::copy(QStringLiteral(ZV_SOURCE_DIR "/resources/cipher/") + QLatin1String(name),
                        resources() + QLatin1String(name));
        }
        write_table(table_text);
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_dir.path() + QStringLiteral("/bin"));
    }
    ~zv_cipher_installation() { QDir::setCurrent(m_previous); }

    QString resources() const { return m_dir.path() + QStringLiteral("/Resources/"); }
    // The table file as the installation holds it: Base64 of the compressed text.
    void write_table(const QByteArray& text) const { write_raw_table(qCompress(text).toBase64()); }
    void write_raw_table(const QByteArray& bytes) const
    {
        write_all(resources() + QStringLiteral("zv_enabled.zveset"), bytes);
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// What the server-style log of this program received after the watch was made (entries of other test
// programs that share the folder may be mixed in; tests look for their own texts).
class zv_log_watch
{
public:
    zv_log_watch()
    {
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/default_path/logs/");
        QDir().mkpath(folder);
        m_path = folder + QStringLiteral("shared_classes_") +
                 QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".zvlog");
        m_start = QFile(m_path).size();
    }
    QString entries() const { return QString::fromUtf8(read_all(m_path).mid(int(m_start))); }
    bool has(const QString& text) const { return entries().contains(text); }
    int count(const QString& text) const { return entries().count(text); }

private:
    QString m_path;
    qint64 m_start = 0;
};

#endif // TEST_ZV_ENCRYPT_FIXTURE_H
