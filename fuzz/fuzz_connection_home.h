// What the connection's fuzz targets share: a private home and data folder, the application object
// and the program folder as the working folder, where the cipher finds its installation data.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

// Returns the data folder for the station connection; call once, from LLVMFuzzerInitialize.
inline QString fuzz_connection_home(int* argc, char*** argv)
{
    static QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/share").toUtf8());
    static QCoreApplication app(*argc, *argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    const QString data = home.path() + "/data/";
    QDir().mkpath(data);
    return data;
}
