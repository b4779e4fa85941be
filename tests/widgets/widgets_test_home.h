// Points HOME and XDG_DATA_HOME at a temporary folder for the life of a test program.
#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

class widgets_test_home
{
public:
    widgets_test_home()
    {
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (m_home.path() + "/.local/share").toUtf8());
    }

private:
    QTemporaryDir m_home;
};
