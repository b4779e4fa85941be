// zvcrypt: enciphers and deciphers files with the installation's default keys, and packs the readable
// cipher table into the installation's table file. Runs from bin/ beside ../Resources/, as the programs do.
#include "zv_encrypt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace {

enum e_exit_code
{
    exit_ok = 0,
    exit_usage = 1,
    exit_file = 2,
    exit_cipher = 3
};

int usage()
{
    QTextStream(stderr) << "usage: zvcrypt encrypt|decrypt <input file> <output file>\n"
                           "       zvcrypt pack-table <table text> <table file>\n"
                           "The cipher's keys and table are read from ../Resources/ beside this program.\n";
    return exit_usage;
}

bool read_file(const QString& path, QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "zvcrypt: cannot read " << path << "\n";
        return false;
    }
    data = file.readAll();
    return true;
}

bool write_file(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        QTextStream(stderr) << "zvcrypt: cannot write " << path << "\n";
        return false;
    }
    return true;
}

// Base64 of the qCompress block in one line. Stored without compression (level 0, still a zlib stream
// that qUncompress reads) and without line breaks: every start unpacks the table, and copying stored
// blocks costs a fraction of inflating compressed ones.
QByteArray pack_table(const QByteArray& text)
{
    return qCompress(text, 0).toBase64();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4) {
        return usage();
    }
    const QString command = arguments.at(1);
    // File names are the caller's; the cipher's own files are found from the program's folder.
    const QString input = QFileInfo(arguments.at(2)).absoluteFilePath();
    const QString output = QFileInfo(arguments.at(3)).absoluteFilePath();
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    QByteArray data;
    if (command == QLatin1String("pack-table")) {
        return read_file(input, data) && write_file(output, pack_table(data)) ? exit_ok : exit_file;
    }
    if (command != QLatin1String("encrypt") && command != QLatin1String("decrypt")) {
        return usage();
    }
    zv_encrypt cipher;
    cipher.initialize();
    if (cipher.m_not_initialised) {
        QTextStream(stderr) << "zvcrypt: the cipher table of this installation is damaged\n";
        return exit_cipher;
    }
    if (!read_file(input, data)) {
        return exit_file;
    }
    const QByteArray result =
        command == QLatin1String("encrypt") ? cipher.encrypt_array(data) : cipher.decrypt_to_array(data);
    return write_file(output, result) ? exit_ok : exit_file;
}
