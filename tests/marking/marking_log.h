// Reads back the entries that this test program wrote to the server-style logs of the marking engine
// (categories shared_classes and user) since the capture began.
#ifndef MARKING_LOG_H
#define MARKING_LOG_H

#include <QHash>
#include <QString>
#include <QStringList>

class marking_log
{
public:
    // Makes sure the log folder exists and remembers where each file ends now.
    marking_log();
    // One line per new entry of this program: category word, severity digit and text, blank-separated.
    QStringList entries() const;

private:
    QString m_folder;
    QHash<QString, qint64> m_sizes;
};

// Points HOME and XDG_DATA_HOME at a fresh temporary folder that lives as long as the program.
void use_temporary_home();

#endif // MARKING_LOG_H
