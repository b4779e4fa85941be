// The station's pushes are stored in the local tables a slice at a time, one slice per turn of the
// event loop, so that a push of many thousand records never holds the window. Whatever arrives
// behind a push waits in the receive buffer until the push is stored, so every reply and every
// change keeps its order. A log-off drops the rest of a push: the sync position stays at the last
// change stored, and the next log-on asks the station for what follows. A large push is decoded on
// a thread of its own first.
#include "zv_connect.h"

#include <QThread>
#include <QTimer>

#include <memory>

void zv_connect::take_pushed_package(QString package)
{
    if (package.size() >= m_push_apart_chars && !m_database_cache.local_database) {
        decode_push_apart(std::move(package));
        return;
    }
    std::unique_ptr<s_push_work> work = open_package(std::move(package));
    if (!work) {
        request_missing_sync_data();
        return;
    }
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

void zv_connect::decode_push_apart(QString package)
{
    // What arrives while the push is decoded waits behind it.
    m_push_work = std::make_unique<s_push_work>();
    ++m_pushes_decoded_apart;
    auto text = std::make_shared<zv_string>();
    QThread* thread = QThread::create(
        [text, package = std::move(package)]() mutable { *text = decode_package(std::move(package)); });
    thread->setParent(this);
    const quint64 generation = m_receive_generation;
    connect(thread, &QThread::finished, this, [this, text, thread, generation]() {
        thread->deleteLater();
        // A connection that was cleared meanwhile has moved on without this push.
        if (generation == m_receive_generation)
            push_decoded(std::move(*text));
    });
    thread->start();
}

void zv_connect::push_decoded(zv_string text)
{
    m_push_work.reset();
    std::unique_ptr<s_push_work> work = open_decoded(std::move(text));
    if (!work) {
        request_missing_sync_data();
        if (!m_receive_buffer.isEmpty() && m_socket && m_state != cs_deleted && m_state != cs_quit)
            take_bytes(QByteArray());
        return;
    }
    m_push_work = std::move(work);
    continue_push();
}

void zv_connect::continue_push()
{
    // None, or a slice is running (its own turn goes on after it).
    if (!m_push_work || m_push_work->text.is_empty())
        return;
    std::unique_ptr<s_push_work> work = std::move(m_push_work);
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
    // What arrived behind the push, in order.
    if (!m_receive_buffer.isEmpty() && m_socket && m_state != cs_deleted && m_state != cs_quit)
        take_bytes(QByteArray());
}

void zv_connect::end_push(std::unique_ptr<s_push_work> work)
{
    finish_package(*work);
    work.reset();
    request_missing_sync_data();
}
