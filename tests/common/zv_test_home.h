// Points HOME and XDG_DATA_HOME at folders of the test's own, so that no test reads or writes the real
// user's settings, logs or databases.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// Makes `home` the home folder and its subfolder `data` the data folder.
inline void zv_test_point_home(const QString& home, const QString& data = QStringLiteral("data"))
{
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + QLatin1Char('/') + data).toUtf8());
}

// The same for a program that a test starts.
inline void zv_test_point_home(QProcessEnvironment& environment, const QString& home,
                               const QString& data = QStringLiteral("data"))
{
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QLatin1Char('/') + data);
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
