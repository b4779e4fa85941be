// Points HOME and XDG_DATA_HOME at folders of the test's own, so that no test reads or writes the real
// user's settings, logs or databases.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// Makes `home` the home folder and its subfolder `data` the data folder.
inline void zv_test_point_home(const QString& home, const QString& data = QStringLiteral("data"))
{
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + QLatin1Char('/') + data).toUtf8());
}

// A temporary home folder that the environment points at for as long as it lives.
class zv_test_home
{
public:
    explicit zv_test_home(const QString& data = QStringLiteral("data"))
    {
        zv_test_point_home(m_home.path(), data);
    }

private:
    QTemporaryDir m_home;
};
