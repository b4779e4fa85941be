// The packages of one download, as a session holds them between "download_packets_available" and
// its "send_pack" requests. Owned by the session; made by station_database.
#ifndef STATION_DOWNLOAD_H
#define STATION_DOWNLOAD_H

#include <QString>
#include <QVector>

#include <condition_variable>
#include <mutex>
#include <thread>

// The texts are final when added (rows, rights and forms as they stood when the download was asked
// for); a helper thread compresses them in order, from the first added on, so that the first package
// can go while later ones are still packed and the client stores one while the next is compressed.
class station_download
{
public:
    station_download();
    ~station_download();
    station_download(const station_download&) = delete;
    station_download& operator=(const station_download&) = delete;

    void add(QString text);
    // No text is added after this; size() counts them.
    void finish();
    int size() const { return m_size; }
    // The package's Base64 text of the compressed text; waits for its compression. Empty for a number
    // out of range.
    QString package(int number);
    // Whether package() would answer at once with that package.
    bool compressed(int number);

private:
    void work();

    int m_size = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QVector<QString> m_texts; // a text is dropped once compressed
    QVector<QString> m_packages;
    int m_compressed = 0;
    bool m_finished = false;
    bool m_stop = false;
    std::thread m_worker;
};

#endif // STATION_DOWNLOAD_H
