/*
 * Each read, write or delete becomes a keychain job that run() turns into a blocking call with a
 * local event loop. Two flags shared by the whole process steer this: once a job times out or
 * fails, reads return empty and writes return false without starting a job, until
 * set_available(true). The remaining functions build entry names from a connection record and
 * blank the passwords in tagged text.
 */
#include "zv_password_store.h"

#include "zv_string.h"

#include <qt5keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

namespace {

const QString service = QStringLiteral("Zovira Editor");
// An unlocked keyring answers at once and a missing one fails at once or never: this only bounds "never".
constexpr int answer_wait_ms = 2000;

bool& keyring_available()
{
    static bool available = true;
    return available;
}

bool& unavailable_told()
{
    static bool told = false;
    return told;
}

// Runs the job to its end within the wait; false when the keyring did not answer or failed.
bool run(QKeychain::Job* job)
{
    // The callers create the job on their stack, so it must not delete itself when it finishes.
    job->setAutoDelete(false);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    bool done = false;
    QObject::connect(job, &QKeychain::Job::finished, [&done]() { done = true; });
    job->start();
    // A job that finished inside start() has already called quit() on a loop that was not running,
    // which has no effect; entering the loop then would wait the full 2000 ms.
    if (!done) {
        timer.start(answer_wait_ms);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!done) {
        keyring_available() = false;
        return false;
    }
    const QKeychain::Error error = job->error();
    // A missing entry is still an answer, so the keyring stays available and deleting an absent
    // entry succeeds; read and write check the job's own error to tell the two apart.
    if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
        return true;
    keyring_available() = false;
    return false;
}

} // namespace

QString zv_password_store::read(const QString& name)
{
    if (!keyring_available())
        return QString();
    QKeychain::ReadPasswordJob job(service);
    job.setInsecureFallback(false);
    job.setKey(name);
    if (!run(&job) || job.error() != QKeychain::NoError)
        return QString();
    return job.textData();
}

bool zv_password_store::write(const QString& name, const QString& secret)
{
    if (!keyring_available())
        return false;
    if (secret.isEmpty()) {
        QKeychain::DeletePasswordJob job(service);
        job.setInsecureFallback(false);
        job.setKey(name);
        return run(&job);
    }
    QKeychain::WritePasswordJob job(service);
    job.setInsecureFallback(false);
    job.setKey(name);
    job.setTextData(secret);
    return run(&job) && job.error() == QKeychain::NoError;
}

void zv_password_store::set_available(bool available)
{
    keyring_available() = available;
    unavailable_told() = false;
}

bool zv_password_store::available()
{
    return keyring_available();
}

bool zv_password_store::tell_unavailable()
{
    if (keyring_available() || unavailable_told())
        return false;
    unavailable_told() = true;
    return true;
}

QString zv_password_store::password_key(const zv_string& record)
{
    return record.get_string(QStringLiteral("connection_id")) + QStringLiteral("/password");
}

QString zv_password_store::proxy_password_key(const zv_string& record)
{
    return record.get_string(QStringLiteral("connection_id")) + QStringLiteral("/proxy_password");
}

QString zv_password_store::without_passwords(QString text)
{
    for (const QString& tag : {QStringLiteral("password"), QStringLiteral("proxy_password")}) {
        const QString open = QStringLiteral("<") + tag + QStringLiteral(">");
        const QString close = QStringLiteral("</") + tag + QStringLiteral(">");
        int from = 0;
        while ((from = text.indexOf(open, from)) >= 0) {
            const int start = from + open.size();
            const int end = text.indexOf(close, start);
            if (end < 0)
                break;
            text.remove(start, end - start);
            // With the content gone the closing tag begins at start, so the search resumes just
            // behind it: for a password element at 0 holding "abc", start is 10, characters 10 to
            // 12 go, and from becomes 21.
            from = start + close.size();
        }
    }
    return text;
}
