// The station's pushes, and the packages of a download, are stored in the local tables a slice at a
// time, one slice per turn of the event loop, so that many thousand records never hold the window.
// Whatever arrives behind a package waits in the receive buffer until the package is stored, so every
// reply and every change keeps its order; a download asks for its next package only then. A log-off
// drops the rest of a package: the sync position stays at the last change stored, and the next
// log-on asks the station for what follows. A large package is decoded on a thread of its own first.
#include "zv_connect.h"

#include <QThread>
#include <QTimer>

#include <memory>

void zv_connect::take_package(QString package, bool download)
{
    if (package.size() >= m_push_apart_chars && !m_database_cache.local_database) {
        decode_push_apart(std::move(package), download);
        return;
    }
    std::unique_ptr<s_push_work> work = open_package(std::move(package));
    if (!work) {
        refused_package(download);
        return;
    }
    work->download = download;
    // Held while its slice runs: bytes read meanwhile (a receiver that lets the loop turn) wait.
    m_push_work = std::make_unique<s_push_work>();
    const quint64 generation = m_receive_generation;
    const bool done = apply_package(*work, m_push_slice_items);
    // Cleared meanwhile (the user's own record was made inactive, and the connection logged off).
    if (generation != m_receive_generation)
        return;
    m_push_work.reset();
    if (done) {
        end_push(std::move(work));
        return;
    }
    m_push_work = std::move(work);
    QTimer::singleShot(0, this, &zv_connect::continue_push);
}

void zv_connect::refused_package(bool download)
{
    if (download)
        data_package_stored(false);
    else
        request_missing_sync_data();
}

void zv_connect::decode_push_apart(QString package, bool download)
{
    // What arrives while the push is decoded waits behind it.
    m_push_work = std::make_unique<s_push_work>();
    ++m_pushes_decoded_apart;
    auto text = std::make_shared<zv_string>();
    QThread* thread = QThread::create(
        [text, package = std::move(package)]() mutable { *text = decode_package(std::move(package)); });
    thread->setParent(this);
    const quint64 generation = m_receive_generation;
    connect(thread, &QThread::finished, this, [this, text, thread, generation, download]() {
        thread->deleteLater();
        // A connection that was cleared meanwhile has moved on without this package.
        if (generation == m_receive_generation)
            push_decoded(std::move(*text), download);
    });
    thread->start();
}

void zv_connect::push_decoded(zv_string text, bool download)
{
    m_push_work.reset();
    std::unique_ptr<s_push_work> work = open_decoded(std::move(text));
    if (!work) {
        const quint64 generation = m_receive_generation;
        refused_package(download);
        if (generation == m_receive_generation && !m_receive_buffer.isEmpty() && m_socket &&
            m_state != cs_deleted && m_state != cs_quit)
            take_bytes(QByteArray());
        return;
    }
    work->download = download;
    m_push_work = std::move(work);
    continue_push();
}

void zv_connect::continue_push()
{
    // None, or a slice is running (its own turn goes on after it).
    if (!m_push_work || m_push_work->text.is_empty())
        return;
    std::unique_ptr<s_push_work> work = std::move(m_push_work);
    ++m_slices_resumed;
    // Held while its slice runs: what arrives meanwhile still waits behind it.
    m_push_work = std::make_unique<s_push_work>();
    const quint64 generation = m_receive_generation;
    const bool done = apply_package(*work, m_push_slice_items);
    if (generation != m_receive_generation)
        return;
    if (!done) {
        m_push_work = std::move(work);
        QTimer::singleShot(0, this, &zv_connect::continue_push);
        return;
    }
    m_push_work.reset();
    end_push(std::move(work));
    // What arrived behind the package, in order, unless its end logged the connection off.
    if (generation == m_receive_generation && !m_receive_buffer.isEmpty() && m_socket &&
        m_state != cs_deleted && m_state != cs_quit)
        take_bytes(QByteArray());
}

void zv_connect::end_push(std::unique_ptr<s_push_work> work)
{
    const bool stored = finish_package(*work);
    const bool download = work->download;
    work.reset();
    if (download)
        data_package_stored(stored);
    else
        request_missing_sync_data();
}
