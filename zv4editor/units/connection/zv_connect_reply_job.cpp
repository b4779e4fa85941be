// A long reply is deciphered and decoded on a thread of its own, so that the event loop goes on
// while it is; it is handed to its handler, in order, once it is ready. Its pieces are decoded one by
// one and let go of, so that the bytes and the text are never held whole at the same time.
#include "zv_connect.h"

#include "zv_connect_protocol.h"

#include <QTextCodec>
#include <QTextDecoder>
#include <QThread>

#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif

struct s_reply_job
{
    QList<QByteArray> parts; // the reply's bytes in the order received, its end marker removed
    bool encrypted = true;
    zv_encrypt cipher; // a copy: the connection's own keeps enciphering requests meanwhile
    QList<unsigned char> key_a;
    QList<unsigned char> key_b;
    // Results
    bool body_found = false;
    bool broken_rest = false; // the broken-off rest of an earlier reply stood in front
    QString command;          // taken out of the text here, which spares the event loop moving it
    zv_string reply;
};

namespace {

// Pieces let go of stay resident in the heap until it is trimmed; the text they become is new memory
// beside them.
void return_freed_memory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

const int k_open_size = int(qstrlen(zv_protocol::reply_open));
const int k_close_size = int(qstrlen(zv_protocol::reply_close));

QByteArray join(QList<QByteArray>& parts)
{
    qint64 size = 0;
    for (const QByteArray& part : qAsConst(parts))
        size += part.size();
    QByteArray whole;
    whole.reserve(int(size));
    while (!parts.isEmpty())
        whole += parts.takeFirst();
    return whole;
}

// Where each "<zv_msg>" starts, counted over all parts; markers split between parts included.
QList<qint64> open_positions(const QList<QByteArray>& parts)
{
    QList<qint64> found;
    qint64 offset = 0;
    QByteArray tail;
    for (const QByteArray& part : parts) {
        const QByteArray edge = tail + part.left(k_open_size - 1);
        for (int at = edge.indexOf(zv_protocol::reply_open); at >= 0 && at < tail.size();
             at = edge.indexOf(zv_protocol::reply_open, at + 1))
            found << offset - tail.size() + at;
        for (int at = part.indexOf(zv_protocol::reply_open); at >= 0;
             at = part.indexOf(zv_protocol::reply_open, at + 1))
            found << offset + at;
        tail = part.right(k_open_size - 1);
        offset += part.size();
    }
    return found;
}

// The plain mode's usual reply, one body that ends the reply: decoded part by part, each part let go
// of once decoded. False when the reply is not of that shape.
bool decode_plain_parts(s_reply_job& job)
{
    qint64 total = 0;
    for (const QByteArray& part : qAsConst(job.parts))
        total += part.size();
    const QByteArray& last = job.parts.last();
    if (last.size() < k_close_size || !last.endsWith(zv_protocol::reply_close))
        return false;
    const QList<qint64> opens = open_positions(job.parts);
    if (opens.size() != 1)
        return false;
    const qint64 begin = opens.first() + k_open_size;
    const qint64 end = total - k_close_size;
    if (begin > end)
        return false;
    std::unique_ptr<QTextDecoder> decoder(QTextCodec::codecForName("UTF-8")->makeDecoder());
    QString text;
    text.reserve(int(end - begin));
    qint64 offset = 0;
    qint64 freed = 0;
    for (QByteArray& part : job.parts) {
        const qint64 from = qMax(begin, offset);
        const qint64 to = qMin(end, offset + part.size());
        if (to > from)
            text += decoder->toUnicode(part.constData() + (from - offset), int(to - from));
        offset += part.size();
        freed += part.size();
        part = QByteArray();
        if (freed >= 16 * 1024 * 1024) {
            return_freed_memory();
            freed = 0;
        }
    }
    job.parts.clear();
    return_freed_memory();
    job.reply = zv_string(std::move(text));
    job.body_found = true;
    return true;
}

} // namespace

void zv_connect::run_reply_job(s_reply_job& job)
{
    if (job.encrypted || !decode_plain_parts(job))
        decode_joined(job);
    if (job.body_found)
        job.command = job.reply.get_from_list("cmd");
}

void zv_connect::decode_joined(s_reply_job& job)
{
    QByteArray piece = join(job.parts);
    return_freed_memory();
    const int close = piece.lastIndexOf(zv_protocol::reply_close);
    const int open = last_open_before(piece, close < 0 ? piece.size() : close);
    if (open < 0 || close < open)
        return;
    job.broken_rest = open != piece.indexOf(zv_protocol::reply_open);
    job.body_found = true;
    piece.truncate(close);
    piece.remove(0, open + k_open_size);
    if (job.encrypted)
        job.reply = zv_string(session_reply_text(job.cipher, std::move(piece), job.key_a, job.key_b));
    else
        job.reply = zv_string(QString::fromUtf8(piece));
}

bool zv_connect::hand_off_reply()
{
    if (m_encrypted && !m_session_keys_set)
        return false;
    if ((m_state != cs_connected && m_state != cs_checking) || m_receive_pieces.isEmpty() ||
        m_receive_buffer.size() + m_pending_size < m_reply_job_bytes)
        return false;
    // Only a reply that ends with the last piece, and is the only one in it, goes apart; anything
    // else takes the usual road.
    const QByteArray& last = m_receive_pieces.last();
    const int end_size = int(qstrlen(zv_protocol::reply_end));
    if (!last.endsWith(zv_protocol::reply_end) || m_end_matcher.indexIn(last) != last.size() - end_size ||
        m_page_matcher.indexIn(last) >= 0)
        return false;

    auto job = std::make_shared<s_reply_job>();
    job->parts << std::move(m_receive_buffer);
    while (!m_receive_pieces.isEmpty())
        job->parts << m_receive_pieces.takeFirst();
    job->parts.last().chop(end_size);
    job->encrypted = m_encrypted;
    job->cipher = m_encrypt;
    job->key_a = m_session_key_a;
    job->key_b = m_session_key_b;
    clear_receive();
    m_reply_job = job;
    ++m_replies_decoded_apart;

    QThread* thread = QThread::create([job]() { run_reply_job(*job); });
    thread->setParent(this);
    m_reply_thread = thread;
    connect(thread, &QThread::finished, this, [this, job, thread]() {
        thread->deleteLater();
        reply_job_done(job);
    });
    thread->start();
    return true;
}

void zv_connect::hold_behind_reply_job(QByteArray incoming)
{
    if (incoming.isEmpty())
        return;
    m_last_bytes.start();
    m_receive_tail = (m_receive_tail + incoming.right(10)).right(10);
    m_receive_buffer += incoming;
    if (m_receive_buffer.size() > m_receive_cap)
        receive_cap_passed();
}

void zv_connect::reply_job_done(std::shared_ptr<s_reply_job> job)
{
    // A connection that was cleared or ended meanwhile has moved on without this reply.
    if (job != m_reply_job)
        return;
    m_reply_job.reset();
    if (!m_socket || m_state == cs_deleted || m_state == cs_quit)
        return;
    if (job->broken_rest)
        log_warning("The broken-off rest of a reply from the station was dropped.");
    if (!job->body_found)
        reply_without_body();
    else
        reply_handled(dispatch_reply(job->command, std::move(job->reply)));
    job.reset();
    // What arrived behind the reply, in order.
    if (!m_receive_buffer.isEmpty() && m_socket && m_state != cs_deleted && m_state != cs_quit)
        take_bytes(QByteArray());
}
