// A test's handle on one stand-in station: starts zv_station on a free loopback port, waits until it
// listens, and drives it over its control channel (README.md). Owned by the test; stops the station
// when destroyed.
#ifndef STATION_PROCESS_H
#define STATION_PROCESS_H

#include "../common/zv_child_process.h"

#include <QObject>
#include <QProcess>
#include <QStringList>

class station_process : public QObject
{
    Q_OBJECT

public:
    explicit station_process(QObject* parent = nullptr);
    ~station_process() override;

    // Starts the station on the address (127.0.0.1 or 127.0.0.2) and a free port; false when it did
    // not listen within the time-out. Extra arguments go to zv_station ("--no-fixtures", ...).
    bool start(const QString& address = QStringLiteral("127.0.0.1"), const QStringList& arguments = {});
    void stop();
    bool is_running() const;
    QString address() const { return m_address; }
    quint16 port() const { return m_port; }

    // A connection record for this station, as the client's configuration holds one.
    QString connection_record(const QString& username, const QString& password,
                              const QString& name = QStringLiteral("Stand-in station")) const;

    // One control command; the answer's payload, with ok telling whether the station accepted it.
    QString command(const QStringList& words, bool* ok = nullptr);

    // Misbehaviour for the next count requests (0: until "normal"), optionally only for one command.
    bool misbehave(const QString& mode, int count = 1, const QString& only_cmd = QString());
    bool set(const QString& key, const QString& value);
    bool refuse_next_log_on(const QString& reply_command);
    // Record changes; each is pushed to the logged-on clients as a sync update. The log number, or -1.
    qint64 put_record(const QString& table, const QString& record);
    qint64 change_record(const QString& table, const QString& zvid, const QStringList& key_value_pairs);
    qint64 delete_record(const QString& table, const QString& zvid);
    qint64 generate_users(int count);
    bool purge_log(const QString& table);
    // The next count pushes are logged but not sent, which leaves a gap for the client to fill.
    bool drop_pushes(int count);
    // The next count requests of the command are held and then carried out together, in one turn.
    bool hold_requests(const QString& command, int count);
    QString record(const QString& table, const QString& zvid);
    qint64 table_max(const QString& table);
    // A reply that no request asked for, to every logged-on client (or every open connection).
    int send_unrequested(const QString& reply_text);
    int send_raw(const QByteArray& bytes);
    int session_count();
    // What the station holds by its own accounting, in bytes (README, control `held`); -1 when unknown.
    qint64 held(const QString& what);
    // The deciphered text of the last request with that command word.
    QString last_request(const QString& cmd);
    // The text of the last upload whose 100 parts all arrived.
    QString last_upload();
    bool end_sessions();

    // Command words of the requests received, in order, as the station reported them (cleared with
    // clear_received, as the refusals are).
    QStringList received_commands() const { return m_received; }
    int request_count(const QString& cmd) const { return m_received.count(cmd); }
    // What the station reported refusing ("event refused <what>"), in order.
    QStringList refusals() const { return m_refusals; }
    void clear_received();
    // Runs the event loop until the station has received cmd at least count times.
    bool wait_for_request(const QString& cmd, int count = 1, int timeout_ms = 60000);

signals:
    void request_received(const QString& cmd);
    void upload_received(int length);

private slots:
    void read_output();

private:
    bool wait_for(const std::function<bool()>& condition, int timeout_ms);
    qint64 number_of(const QStringList& words);

    zv_child_process m_process;
    QString m_address;
    quint16 m_port = 0;
    QByteArray m_output;
    QStringList m_answers;
    QStringList m_received;
    QStringList m_refusals;
};

#endif // STATION_PROCESS_H
