// The stand-in station's control channel: command lines on standard input, answers and events on
// standard output (format in README.md). The station ends when standard input closes, so that it
// never outlives the test that started it. Owned by the program's main.
#ifndef STATION_CONTROL_H
#define STATION_CONTROL_H

#include <QByteArray>
#include <QObject>

class QSocketNotifier;
class station_server;

class station_control : public QObject
{
    Q_OBJECT

public:
    // Longer control lines are refused; a whole upload or record fits with room to spare.
    static constexpr int line_cap = 256 * 1024 * 1024;

    station_control(station_server* server, QObject* parent = nullptr);

    static void write_line(const QByteArray& line);

private slots:
    void read_input();

private:
    void run(const QByteArray& line);

    station_server* m_server;
    QSocketNotifier* m_notifier;
    QByteArray m_pending;
};

#endif // STATION_CONTROL_H
