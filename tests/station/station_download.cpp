/*
 * A worker thread turns the queued texts into packages, in the order they were added. add() and
 * finish() feed it, package() blocks for one result and compressed() only asks. One mutex guards
 * the queue, and one condition variable wakes both sides.
 */
#include "station_download.h"

#include "station_database.h"

#include <utility>

// The thread starts here, which is sound because m_worker is declared last: the mutex, condition
// and lists already exist.
station_download::station_download() : m_worker([this]() { work(); })
{}

station_download::~station_download()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

void station_download::add(QString text)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_texts.append(std::move(text));
        m_packages.append(QString());
    }
    m_changed.notify_all();
}

void station_download::finish()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
        m_size = m_texts.size();
    }
    m_changed.notify_all();
}

QString station_download::package(int number)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // m_size holds the real count only after finish(), so the range check must wait for it.
    m_changed.wait(lock, [&]() { return m_finished; });
    if (number < 0 || number >= m_size)
        return {};
    m_changed.wait(lock, [&]() { return m_compressed > number; });
    return m_packages.at(number);
}

bool station_download::compressed(int number)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_finished && number >= 0 && number < m_size && m_compressed > number;
}

void station_download::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&]() { return m_stop || m_compressed < m_texts.size() || m_finished; });
        if (m_stop || (m_finished && m_compressed == m_texts.size()))
            return;
        const int number = m_compressed;
        // Taken under the lock, since add() may move the list's storage while the text is encoded
        // unlocked.
        const QString text = std::exchange(m_texts[number], QString());
        lock.unlock();
        QString package = station_database::encode_package(text);
        lock.lock();
        m_packages[number] = std::move(package);
        ++m_compressed;
        m_changed.notify_all();
    }
}
