/*
 * Runs the station as a child process and talks to it in text lines over its standard input and
 * output. read_output sorts what arrives into the port, the events and the answers, and the
 * waiting methods watch those members through wait_for. command() writes one line and takes the
 * first answer; the small methods after it choose the words and convert the result. Waiting
 * processes events, so a test's slots can run inside these calls.
 */
#include "station_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {
constexpr int start_timeout_ms = 60000;
constexpr int command_timeout_ms = 60000;

QString program()
{
    const QString chosen = qEnvironmentVariable("ZV_STATION_PROGRAM");
    return chosen.isEmpty() ? QStringLiteral(ZV_BINARY_DIR "/bin/zv_station") : chosen;
}
} // namespace

station_process::station_process(QObject* parent) : QObject(parent)
{
    // Leaves standard output to the control lines; the station's error output appears in the
    // test's own.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &station_process::read_output);
}

station_process::~station_process()
{
    stop();
}

bool station_process::start(const QString& address, const QStringList& arguments)
{
    stop();
    m_address = address;
    // A port left from an earlier run would end the wait below at once.
    m_port = 0;
    m_answers.clear();
    m_received.clear();
    m_refusals.clear();
    m_output.clear();
    m_process.start(program(), QStringList{"--address", address, "--port", "0"} + arguments);
    if (!m_process.waitForStarted(start_timeout_ms)) {
        qWarning("zv_station did not start: %s", qPrintable(m_process.errorString()));
        return false;
    }
    // Also ends when the process exits, as zv_station does for an address that is not loopback, so
    // a failed start need not use up the whole minute.
    wait_for([this] { return m_port != 0 || m_process.state() == QProcess::NotRunning; }, start_timeout_ms);
    // The "error ..." lines of a failed start were filed as answers by read_output, hence
    // m_answers here; m_output adds any unfinished line.
    if (m_port == 0)
        qWarning("zv_station is not listening (%s, exit code %d): %s",
                 m_process.state() == QProcess::NotRunning ? "ended" : "running", m_process.exitCode(),
                 qPrintable(m_answers.join("; ") + QString::fromUtf8(m_output)));
    return m_port != 0;
}

void station_process::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The station ends by itself when its input closes.
    m_process.closeWriteChannel();
    // Blocks for about ten seconds at most: five for the station to end by itself, five after the
    // kill.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    m_port = 0;
}

bool station_process::is_running() const
{
    return m_process.state() == QProcess::Running;
}

QString station_process::connection_record(const QString& username, const QString& password,
                                           const QString& name) const
{
    return "<connection_id>station-" + m_address + "-" + QString::number(m_port) + "</connection_id>" +
           "<connection_name>" + name + "</connection_name><address>" + m_address + "</address><port>" +
           QString::number(m_port) + "</port><username>" + username + "</username><password>" + password +
           "</password>";
}

void station_process::read_output()
{
    m_output.append(m_process.readAllStandardOutput());
    int end;
    // A read can stop in the middle of a line: with "ok 5\nevent re" the answer is filed and
    // "event re" stays for the next read.
    while ((end = m_output.indexOf('\n')) >= 0) {
        const QByteArray line = m_output.left(end);
        m_output.remove(0, end + 1);
        const QList<QByteArray> words = line.split(' ');
        const QByteArray kind = words.value(0);
        if (kind == "listening") {
            m_port = quint16(words.value(1).toUInt());
        } else if (kind == "event") {
            const QString detail = QUrl::fromPercentEncoding(words.value(2));
            if (words.value(1) == "request") {
                // Stored before the signal, so a slot that calls request_count already sees this
                // request.
                m_received << detail;
                emit request_received(detail);
            } else if (words.value(1) == "refused") {
                m_refusals << detail;
            } else if (words.value(1) == "upload") {
                emit upload_received(detail.toInt());
            }
        } else {
            m_answers << QString::fromUtf8(line);
        }
    }
}

bool station_process::wait_for(const std::function<bool()>& condition, int timeout_ms)
{
    // Events are processed by hand rather than in a nested QEventLoop: once a test has asked the
    // application to quit, every new event loop returns at once.
    QTimer wake;
    // WaitForMoreEvents sleeps until something happens; without this tick a silent station could
    // hold the loop past its deadline.
    wake.start(5);
    QDeadlineTimer deadline(timeout_ms);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // processEvents leaves deleteLater requests made at this loop level pending, so they are
        // sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Asked once more, so a condition met in the last round still counts after the deadline.
    return condition();
}

// Answers carry no identifier and are matched by order alone, so one command must finish before
// the next is written.
QString station_process::command(const QStringList& words, bool* ok)
{
    if (ok)
        *ok = false;
    if (!is_running())
        return {};
    QByteArray line;
    // Encoding keeps blanks and newlines inside a word from breaking the line: {"put_log", "x", "a
    // b"} becomes "put_log x a%20b".
    for (const QString& word : words)
        line += (line.isEmpty() ? "" : " ") + QUrl::toPercentEncoding(word);
    m_process.write(line + "\n");
    // The wait also succeeds when the station ends, so the list is checked again; an answer that
    // came before the end is still used.
    if (!wait_for([this] { return !m_answers.isEmpty() || !is_running(); }, command_timeout_ms) ||
        m_answers.isEmpty())
        return {};
    const QString answer = m_answers.takeFirst();
    const int blank = answer.indexOf(' ');
    if (ok)
        *ok = answer.startsWith("ok");
    // "ok 12" gives "12" and a bare "ok" an empty string. The text of a refusal is returned too,
    // with ok false.
    return blank < 0 ? QString() : QUrl::fromPercentEncoding(answer.mid(blank + 1).toUtf8());
}

qint64 station_process::number_of(const QStringList& words)
{
    bool ok = false;
    const QString answer = command(words, &ok);
    // -1 means refused or unanswered; an accepted answer without a number gives 0.
    return ok ? answer.toLongLong() : -1;
}

bool station_process::misbehave(const QString& mode, int count, const QString& only_cmd)
{
    bool ok = false;
    QStringList words{"mode", mode, QString::number(count)};
    if (!only_cmd.isEmpty())
        words << only_cmd;
    command(words, &ok);
    return ok;
}

bool station_process::set(const QString& key, const QString& value)
{
    bool ok = false;
    command({"set", key, value}, &ok);
    return ok;
}

bool station_process::refuse_next_log_on(const QString& reply_command)
{
    bool ok = false;
    command({"refuse", reply_command}, &ok);
    return ok;
}

qint64 station_process::put_record(const QString& table, const QString& record)
{
    return number_of({"put", table, record});
}

qint64 station_process::change_record(const QString& table, const QString& zvid,
                                      const QStringList& key_value_pairs)
{
    return number_of(QStringList{"change", table, zvid} + key_value_pairs);
}

qint64 station_process::delete_record(const QString& table, const QString& zvid)
{
    return number_of({"delete", table, zvid});
}

qint64 station_process::generate_users(int count)
{
    return number_of({"generate_users", QString::number(count)});
}

bool station_process::purge_log(const QString& table)
{
    bool ok = false;
    command({"purge", table}, &ok);
    return ok;
}

bool station_process::drop_pushes(int count)
{
    bool ok = false;
    command({"drop_pushes", QString::number(count)}, &ok);
    return ok;
}

bool station_process::hold_requests(const QString& command, int count)
{
    bool ok = false;
    // The parameter hides the method of the same name, hence this->.
    this->command({"hold", command, QString::number(count)}, &ok);
    return ok;
}

QString station_process::record(const QString& table, const QString& zvid)
{
    return command({"get", table, zvid});
}

qint64 station_process::table_max(const QString& table)
{
    return number_of({"table_max", table});
}

int station_process::send_unrequested(const QString& reply_text)
{
    return int(number_of({"send", reply_text}));
}

int station_process::send_raw(const QByteArray& bytes)
{
    return int(number_of({"send_raw", QString::fromUtf8(bytes)}));
}

int station_process::session_count()
{
    return int(number_of({"sessions"}));
}

qint64 station_process::held(const QString& what)
{
    return number_of({"held", what});
}

QString station_process::last_request(const QString& cmd)
{
    return command({"last_request", cmd});
}

QString station_process::last_upload()
{
    return command({"upload"});
}

bool station_process::end_sessions()
{
    bool ok = false;
    command({"end_sessions"}, &ok);
    return ok;
}

void station_process::clear_received()
{
    m_received.clear();
    m_refusals.clear();
    command({"clear_requests"});
}

bool station_process::wait_for_request(const QString& cmd, int count, int timeout_ms)
{
    // Requests already counted since the start or the last clear_received satisfy this without a
    // wait.
    return wait_for([&] { return request_count(cmd) >= count; }, timeout_ms);
}
