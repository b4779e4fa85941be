// The exchange with the build program on the editor's local server: its framed messages, the build
// specification with the screens' images and the style's sizes, the image check, and what becomes of
// the built files (kept for the preview, written to a folder, or uploaded to the station).
#include "zv_publish.h"

#include "connection_handler.h"
#include "zv_drawn_images.h"
#include "zv_encrypt.h"
#include "zv_image_checker.h"
#include "zv_local_message.h"
#include "zv_modal.h"
#include "zv_screen.h"
#include "zv_screen_types.h"
#include "zv_server.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPixmap>
#include <QProgressDialog>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

void dialog_step(QProgressDialog* dialog, int value)
{
    if (!dialog)
        return;
    dialog->setValue(value);
    dialog->repaint();
    QCoreApplication::processEvents();
}

// Whether [begin, end) holds no zero byte and nothing past 7 bits, read eight bytes at a time.
bool seven_bit_text(const char* begin, const char* end)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    const char* c = begin;
    for (; end - c >= 8; c += 8) {
        quint64 word = 0;
        std::memcpy(&word, c, sizeof word);
        // With no high bit set, a byte is zero exactly where subtracting one sets its high bit.
        if ((word & highs) != 0 || ((word - ones) & ~word & highs) != 0)
            return false;
    }
    for (; c != end; ++c) {
        if (*c == '\0' || static_cast<unsigned char>(*c) >= 0x80)
            return false;
    }
    return true;
}

// The first place of marker wholly inside [from, end) of bytes; -1 where there is none. Only the places
// of the marker's first byte are tried, found a block at a time.
int index_within(const QByteArray& bytes, const QByteArray& marker, int from, int end)
{
    const char* data = bytes.constData();
    int at = qMax(0, from);
    end = qMin(end, bytes.size());
    while (end - at >= marker.size() && !marker.isEmpty()) {
        const auto* first = static_cast<const char*>(std::memchr(data + at, marker.at(0), size_t(end - at)));
        if (!first)
            return -1;
        at = int(first - data);
        if (end - at < marker.size())
            return -1;
        if (std::memcmp(first, marker.constData(), size_t(marker.size())) == 0)
            return at;
        ++at;
    }
    return -1;
}

// Whether the picture at path loads, and its size: loaded once while the file keeps its length and
// time, so that a publish run measures only the style pictures that changed.
bool picture_size(const QString& path, QSize& size)
{
    struct s_measured
    {
        qint64 bytes = -1;
        QDateTime modified;
        bool loaded = false;
        QSize size;
    };
    static QHash<QString, s_measured> measured;
    const QFileInfo file(path);
    if (!file.exists()) {
        measured.remove(path);
        return false;
    }
    s_measured& entry = measured[path];
    if (entry.bytes != file.size() || entry.modified != file.lastModified()) {
        QPixmap pixmap;
        entry.loaded = pixmap.load(path);
        entry.size = pixmap.size();
        entry.bytes = file.size();
        entry.modified = file.lastModified();
    }
    size = entry.size;
    return entry.loaded;
}

} // namespace

bool zv_publish::safe_export_name(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1String("..")) && !name.startsWith(QLatin1Char('/')) &&
           !name.startsWith(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

bool zv_publish::take_whole_frames(QByteArray& buffer, QList<QByteArray>& bodies)
{
    const QByteArray head = zv_local_message::frame_head();
    const QByteArray tail = zv_local_message::frame_tail();
    const char* data = buffer.constData();
    const int size = buffer.size();
    // The start of a part that can still grow into a frame: the bytes that came of the next message.
    const auto begins_frame = [&](const QByteArray& mark, int from) {
        return std::memcmp(data + from, mark.constData(), size_t(size - from)) == 0;
    };
    QList<QPair<int, int>> found;
    int at = 0;
    int rest = size;
    while (at < size) {
        if (size - at < head.size()) {
            if (!begins_frame(head, at))
                return false;
            rest = at;
            break;
        }
        if (std::memcmp(data + at, head.constData(), size_t(head.size())) != 0)
            return false;
        const int begin = at + head.size();
        // A body holds no "<": the first one after its start begins the tail.
        const auto* open = static_cast<const char*>(std::memchr(data + begin, '<', size_t(size - begin)));
        const int end = open ? int(open - data) : -1;
        if (end < 0 || (size - end < tail.size() && begins_frame(tail, end))) {
            if (!seven_bit_text(data + begin, data + (end < 0 ? size : end)))
                return false;
            rest = at;
            break;
        }
        if (end <= begin || size - end < tail.size() ||
            std::memcmp(data + end, tail.constData(), size_t(tail.size())) != 0 ||
            !seven_bit_text(data + begin, data + end))
            return false;
        found.append({begin, end});
        at = end + tail.size();
    }
    if (found.isEmpty())
        return false;
    bodies.clear();
    for (int i = 0; i + 1 < found.size(); ++i)
        bodies.append(buffer.mid(found.at(i).first, found.at(i).second - found.at(i).first));
    // The last body keeps the buffer's own block (it is the long one, the built files); what came of
    // the next message stays in the buffer.
    QByteArray next = buffer.mid(rest);
    QByteArray last = std::move(buffer);
    buffer = std::move(next);
    last.truncate(found.last().second);
    last.remove(0, found.last().first);
    bodies.append(std::move(last));
    return true;
}

void zv_publish::send_frame(connection_handler* connection, const QString& body)
{
    if (connection)
        connection->send(zv_local_message::frame(m_encrypt.encrypt_array(body.toUtf8())));
}

void zv_publish::send_close_down(connection_handler* connection)
{
    send_frame(connection, QStringLiteral("<cmd>close_down</cmd>"));
}

void zv_publish::message_from_local_client(connection_handler* connection)
{
    const QPointer<connection_handler> guard(connection);
    take_local_bytes(connection);
    // A socket does not signal again for bytes that came in while its handler was running (the
    // progress steps let events through): those are taken here, until nothing more waits.
    // They are held to the connection's bound as every read is.
    while (guard && guard->m_socket && guard->m_socket->bytesAvailable() > 0) {
        bool ended = false;
        if (!guard->read_within_cap(ended))
            return;
        take_local_bytes(guard);
    }
}

void zv_publish::take_local_bytes(connection_handler* connection)
{
    if (!connection || !connection->m_socket)
        return;
    const QPointer<connection_handler> guard(connection);
    QByteArray& buffer = connection->m_buffer;
    if (connection->property(closing_property).toBool()) {
        buffer.clear();
        connection->m_pieces.clear();
        connection->m_pieces_ended = false;
        return;
    }
    // Each connection keeps its own bytes: what does not begin as a frame is a browser's request.
    const QByteArray head = zv_local_message::frame_head();
    if (connection != m_build.build_peer && !buffer.startsWith(head) && !head.startsWith(buffer)) {
        answer_http(connection);
        return;
    }
    // The build program's messages end the buffer with their end marker: the search is for the rest.
    // Pieces are kept for a long message only, until its end has come.
    const bool pieces = !connection->m_pieces.isEmpty();
    if (pieces && !connection->m_pieces_ended)
        return;
    if (!pieces && !buffer.endsWith(m_build.end_matcher.pattern()) && m_build.end_matcher.indexIn(buffer) < 0)
        return;
    // The bytes that came while earlier ones are read apart wait in the buffer for them.
    if (m_deciphering_apart && connection == m_build.build_peer)
        return;
    if (connection == m_build.build_peer && (pieces || buffer.size() >= m_apart_bytes))
        read_apart(connection);
    else
        read_in_place(connection);
}

namespace {

// The build program's bytes read apart, with the cipher they are read with: the messages' texts and
// built files in order, or, where the bytes are not whole frames of plain bytes, the bytes as they came.
struct s_bytes_apart
{
    zv_encrypt cipher;
    QByteArray bytes;
    // The pieces of a long message that follow bytes, joined on the thread.
    QList<QByteArray> pieces;
    QList<QPair<QString, s_built_text>> messages;
    // Whether the bytes were whole frames (bytes then holds what came of the next message).
    bool whole = false;
    // How far the thread has come, for the dialog.
    std::atomic<int> steps{0};
    std::atomic<int> done{0};
};

QByteArray deciphered(const zv_encrypt& cipher, QByteArray frame)
{
    QByteArray plain = cipher.decrypt_to_array(std::move(frame));
    plain.truncate(int(qstrnlen(plain.constData(), uint(plain.size()))));
    return plain;
}

// The built files decoded where their text stands, one after another from the buffer's start, and the
// rest of the text let go: the result is held as its files, in one block as before, about half its room.
void decode_in_place(s_built_text& files, std::atomic<int>& done)
{
    char* const base = files.bytes.data();
    QList<QPair<int, int>> placed;
    placed.reserve(files.entries.size());
    int out = 0;
    for (const QPair<QString, QByteArray>& entry : qAsConst(files.entries)) {
        // Entries follow one another in the text: each decodes at or before its own place.
        auto* text = const_cast<char*>(entry.second.constData());
        int written = zv_base64_decode_at(text, entry.second.size(), base + out);
        if (written < 0) {
            const QByteArray bytes = QByteArray::fromBase64(entry.second);
            written = bytes.size();
            memmove(base + out, bytes.constData(), size_t(written));
        }
        placed.append({out, written});
        out += written;
        ++done;
    }
    files.bytes.truncate(out);
    files.bytes.squeeze();
    for (int i = 0; i < placed.size(); ++i)
        files.entries[i].second =
            QByteArray::fromRawData(files.bytes.constData() + placed.at(i).first, placed.at(i).second);
    files.begin = 0;
    files.end = out;
    files.decoded = true;
}

} // namespace

void zv_publish::read_in_place(connection_handler* connection)
{
    connection->join_pieces();
    QByteArray& buffer = connection->m_buffer;
    QList<QByteArray> frames;
    if (!take_whole_frames(buffer, frames)) {
        for (const QString& frame : zv_string().process_message_queue(buffer, zv_local_message::end_marker,
                                                                      zv_local_message::frame_tag))
            frames.append(frame.toUtf8());
    }
    handle_frames(connection, std::move(frames));
}

void zv_publish::read_apart(connection_handler* connection)
{
    const QPointer<connection_handler> guard(connection);
    auto job = std::make_shared<s_bytes_apart>();
    job->cipher = m_encrypt;
    job->bytes = std::move(connection->m_buffer);
    connection->m_buffer = QByteArray();
    job->pieces = std::move(connection->m_pieces);
    connection->m_pieces.clear();
    connection->m_pieces_ended = false;
    m_deciphering_apart = true;
    QThread* thread = QThread::create([job]() {
        // The steps: the pieces joined, each frame's deciphering, then each built file's decoding.
        if (!job->pieces.isEmpty()) {
            job->steps = job->pieces.size() + 1;
            qint64 size = job->bytes.size();
            for (const QByteArray& piece : qAsConst(job->pieces))
                size += piece.size();
            // Copied from the last piece back, each piece going once copied: the newest pieces lie at
            // the heap's end, which gives its room back as they go, so the result is not held twice.
            qint64 at = size;
            job->bytes.resize(int(size));
            while (!job->pieces.isEmpty()) {
                const QByteArray piece = job->pieces.takeLast();
                at -= piece.size();
                std::memcpy(job->bytes.data() + at, piece.constData(), size_t(piece.size()));
                ++job->done;
            }
        }
        QList<QByteArray> frames;
        job->whole = take_whole_frames(job->bytes, frames);
        if (!job->whole)
            return;
        job->steps = job->done + frames.size();
        for (QByteArray& frame : frames) {
            s_built_text files;
            QString text = message_text(deciphered(job->cipher, std::move(frame)), files);
            ++job->done;
            if (!files.bytes.isEmpty()) {
                files.entries = built_entries(files);
                files.entries_read = true;
                job->steps += files.entries.size();
                decode_in_place(files, job->done);
            }
            job->messages.append({std::move(text), std::move(files)});
        }
    });
    thread->setParent(this);
    // The dialog follows the steps while the window's loop turns.
    auto* steps = new QTimer(thread);
    const auto show_steps = [this, job]() {
        const int total = qMax(1, job->steps.load());
        show_progress_text(QStringLiteral("publish.build_msg_reading"),
                           texts()
                               .get_string(QStringLiteral("publish.build_msg_reading"))
                               .replace(QLatin1String("__percent__"),
                                        QString::number(qMin(100, job->done.load() * 100 / total))));
    };
    connect(steps, &QTimer::timeout, this, show_steps);
    show_steps();
    steps->start(progress_paint_ms);
    connect(thread, &QThread::finished, this, [this, job, thread, guard, steps]() {
        steps->stop();
        thread->deleteLater();
        if (guard && !job->whole) {
            // Not whole frames: the general reading takes them here, the bytes that came since behind.
            m_deciphering_apart = false;
            guard->m_buffer.prepend(job->bytes);
            read_in_place(guard);
            return;
        }
        // The start of the next message goes before the bytes that came since.
        if (guard && !job->bytes.isEmpty())
            guard->m_buffer.prepend(job->bytes);
        // The bytes that come while the messages are handled (a progress step lets events through)
        // still wait for them; a message may end the connection.
        for (const QPair<QString, s_built_text>& message : qAsConst(job->messages)) {
            if (!guard)
                break;
            ++m_frames_apart;
            handle_build_message(zv_string(message.first), guard, message.second);
        }
        m_deciphering_apart = false;
        if (guard && !guard->m_buffer.isEmpty())
            take_local_bytes(guard);
    });
    thread->start();
}

void zv_publish::handle_frames(connection_handler* connection, QList<QByteArray> frames)
{
    const QPointer<connection_handler> guard(connection);
    while (!frames.isEmpty()) {
        QByteArray frame = frames.takeFirst();
        const QByteArray plain = deciphered(m_encrypt, std::move(frame));
        // The built files stay in the deciphered bytes, read where they stand; the rest is the text.
        s_built_text files;
        const zv_string body(message_text(plain, files));
        if (connection != m_build.build_peer) {
            // Only the build program this editor started is trusted: it alone knows the run's token.
            const bool ready = body.get_string(QStringLiteral("cmd")) == QLatin1String("build_ready");
            if (!ready || m_build.build_peer || !m_build.local_server ||
                !m_build.local_server->check_token(connection, body.get_string(QStringLiteral("token")))) {
                zv_string().log_event(sev_warning,
                                      QStringLiteral("A local message from an unknown program was dropped."),
                                      event_editor);
                continue;
            }
            m_build.build_peer = connection;
            // From now on the connection reports only whole frames, found in its newest bytes.
            connection->m_wait_for_end = true;
            // Its result is one frame as long as the built files: the bound is what a frame can be,
            // and past its first bytes it is kept in the pieces it comes in.
            connection->m_buffer_cap = m_build_frame_cap;
            connection->m_pieces_from = m_result_pieces_from;
            connect(connection, &connection_handler::buffer_cap_passed, this,
                    &zv_publish::build_result_too_large, Qt::UniqueConnection);
            connect(connection, &connection_handler::pieces_written, this, &zv_publish::specification_written,
                    Qt::UniqueConnection);
            connect(connection, &connection_handler::message_growing, this, &zv_publish::result_growing,
                    Qt::UniqueConnection);
        }
        handle_build_message(body, connection, files);
        if (!guard)
            return;
    }
}

QString zv_publish::message_text(const QByteArray& plain, s_built_text& files)
{
    static const QByteArray open = QByteArrayLiteral("<all_zv792files>");
    static const QByteArray close = QByteArrayLiteral("</all_zv792files>");
    static const QByteArray command_close = QByteArrayLiteral("</cmd>");
    // The list is the body's own element after its command: one of that name inside a pack's screen
    // files is not it. Its names and Base64 hold no closing tag.
    const int command_end = index_within(plain, command_close, 0, plain.size());
    const int begin = command_end < 0 ? -1 : command_end + command_close.size();
    const bool listed = begin >= 0 && plain.size() - begin >= open.size() &&
                        std::memcmp(plain.constData() + begin, open.constData(), size_t(open.size())) == 0;
    const int end = listed ? index_within(plain, close, begin + open.size(), plain.size()) : -1;
    if (end < 0) {
        files = s_built_text();
        return QString::fromUtf8(plain);
    }
    files.bytes = plain;
    files.begin = begin + open.size();
    files.end = end;
    return QString::fromUtf8(plain.constData(), files.begin) +
           QString::fromUtf8(plain.constData() + end, plain.size() - end);
}

QList<QPair<QString, QByteArray>> zv_publish::built_entries(const s_built_text& files)
{
    static const QByteArray entry_marker = QByteArrayLiteral("zv954_f_marker");
    static const QByteArray name_marker = QByteArrayLiteral("zv392_f_name_mrker");
    const char* data = files.bytes.constData();
    // The next part of [at, end) up to the marker, or to the end where the marker does not lie wholly
    // inside; empty parts are dropped as the separators' split drops them.
    const auto next_part = [&files](const QByteArray& marker, int& at, int end, int& part_end) {
        while (at < end) {
            int found = index_within(files.bytes, marker, at, end);
            if (found < 0)
                found = end;
            const int part_begin = at;
            part_end = found;
            at = found < end ? found + marker.size() : end;
            if (part_end > part_begin)
                return part_begin;
        }
        return -1;
    };
    QList<QPair<QString, QByteArray>> entries;
    int at = files.begin;
    int entry_end = 0;
    for (int entry = next_part(entry_marker, at, files.end, entry_end); entry >= 0;
         entry = next_part(entry_marker, at, files.end, entry_end)) {
        int inside = entry;
        int name_end = 0;
        int bytes_end = 0;
        const int name = next_part(name_marker, inside, entry_end, name_end);
        const int bytes = name < 0 ? -1 : next_part(name_marker, inside, entry_end, bytes_end);
        if (bytes < 0)
            continue;
        entries.append({QString::fromUtf8(data + name, name_end - name),
                        QByteArray::fromRawData(data + bytes, bytes_end - bytes)});
    }
    return entries;
}

void zv_publish::handle_build_message(const zv_string& body, connection_handler* build_connection,
                                      const s_built_text& files)
{
    // The progress steps let events through, and with them the deletion of a connection that closed.
    const QPointer<connection_handler> connection(build_connection);
    const QString command = body.get_string(QStringLiteral("cmd"));
    switch (m_build.build_commands.value(command, e_editor_comms(0))) {
    case e_editor_comms::build_ready:
        send_build_specification(connection);
        return;
    case e_editor_comms::build_progress:
        if (QProgressDialog* dialog = m_build.progress_dialog) {
            const int percent = int(body.get_int(QStringLiteral("percent")));
            const QString key = body.get_string(QStringLiteral("feedback"));
            const bool new_label = key != m_build.progress_key;
            // A build sends a message a screen or more, and each new step paints the dialog: a step is
            // shown at most every progress_paint_ms, a new label and the build's end at once.
            QElapsedTimer& shown = m_build.progress_shown;
            if (new_label || percent >= 100 || !shown.isValid() || shown.elapsed() >= progress_paint_ms) {
                dialog->setValue(dialog->maximum() - 100 + percent);
                if (new_label) {
                    m_build.progress_key = key;
                    dialog->setLabelText(texts().get_string(key));
                }
                dialog->repaint();
                shown.start();
            }
            QCoreApplication::processEvents();
        }
        if (m_build.cancelled)
            send_close_down(connection);
        return;
    case e_editor_comms::build_failed:
        dialog_step(m_build.progress_dialog, 100);
        m_host->publish_message(texts().get_string(QStringLiteral("publish.build_error")) +
                                QStringLiteral(" - ") + body.get_string(QStringLiteral("info")));
        send_close_down(connection);
        return;
    case e_editor_comms::build_finished:
        // A cancelled run's result is dropped: no browser, no export, no upload.
        if (!m_build.cancelled && !m_build.result_received) {
            m_build.result_received = true;
            if (m_build.publish_type == pub_publish_preview ||
                m_build.publish_type == pub_publish_new_version) {
                upload_built_pack(body);
            } else {
                // The files are taken on the next turn of the event loop, apart from the reading of
                // this long message.
                const int run = m_build.run_number;
                QTimer::singleShot(0, this, [this, files, run]() {
                    if (run == m_build.run_number)
                        take_built_files(files);
                });
            }
        }
        send_close_down(connection);
        return;
    default:
        zv_string().log_event(sev_warning, QStringLiteral("Unrecognized build message: ") + body.m_text,
                              event_editor);
        return;
    }
}

void zv_publish::build_result_too_large(connection_handler* connection)
{
    if (connection != m_build.build_peer || m_build.cancelled)
        return;
    const QString limit = QString::number(m_build_frame_cap / (1024 * 1024));
    zv_string().log_event(sev_critical,
                          QStringLiteral("The build program's result passed the ") + limit +
                              QStringLiteral(" MB one message may hold; the run ended."),
                          event_editor);
    m_build.end_told = true;
    end_build_run(texts()
                      .get_string(QStringLiteral("publish.result_too_large"))
                      .replace(QLatin1String("__limit__"), limit));
}

void zv_publish::show_progress_text(const QString& key, const QString& text)
{
    QProgressDialog* dialog = m_build.progress_dialog;
    if (!dialog)
        return;
    QElapsedTimer& shown = m_build.progress_shown;
    if (key == m_build.progress_key && shown.isValid() && shown.elapsed() < progress_paint_ms)
        return;
    m_build.progress_key = key;
    dialog->setLabelText(text);
    shown.start();
}

void zv_publish::specification_written(connection_handler* connection, qint64 held)
{
    if (connection != m_build.build_peer || m_build.specification_bytes <= 0)
        return;
    if (held > 0) {
        const qint64 sent = m_build.specification_bytes - held;
        show_progress_text(QStringLiteral("publish.build_msg_sending"),
                           texts()
                               .get_string(QStringLiteral("publish.build_msg_sending"))
                               .replace(QLatin1String("__percent__"),
                                        QString::number(sent * 100 / m_build.specification_bytes)));
        return;
    }
    // All of it is with the build program, which reads it before its first step.
    m_build.specification_bytes = 0;
    m_build.waiting.start();
    if (!m_build.waiting_timer) {
        m_build.waiting_timer = new QTimer(this);
        m_build.waiting_timer->setInterval(250);
        connect(m_build.waiting_timer, &QTimer::timeout, this, &zv_publish::show_waiting);
    }
    const QString key = QStringLiteral("publish.build_msg_waiting");
    show_progress_text(key,
                       texts().get_string(key).replace(QLatin1String("__seconds__"), QStringLiteral("0.0")));
    m_build.waiting_timer->start();
}

void zv_publish::show_waiting()
{
    const QString key = QStringLiteral("publish.build_msg_waiting");
    // The build's first step (or the run's end) ends the wait.
    if (!m_build.progress_dialog || m_build.progress_key != key) {
        m_build.waiting_timer->stop();
        return;
    }
    show_progress_text(key, texts().get_string(key).replace(
                                QLatin1String("__seconds__"),
                                QString::number(double(m_build.waiting.elapsed()) / 1000.0, 'f', 1)));
}

void zv_publish::result_growing(connection_handler* connection, qint64 buffered)
{
    if (connection != m_build.build_peer || buffered < growing_result_bytes)
        return;
    show_progress_text(QStringLiteral("publish.build_msg_receiving"),
                       texts()
                           .get_string(QStringLiteral("publish.build_msg_receiving"))
                           .replace(QLatin1String("__mb__"), QString::number(buffered >> 20)));
}

void zv_publish::send_build_specification(connection_handler* connection)
{
    s_preparation& prep = m_build.preparation;
    prep = s_preparation();
    prep.run = ++m_build.run_number;
    prep.peer = connection;
    prep.screens = m_host->publish_screens();
    const e_pub kind = m_build.publish_type;
    prep.single = kind == pub_preview_screen || kind == pub_preview_version_screen;
    prep.check =
        (kind == pub_publish_preview || kind == pub_publish_new_version) && m_host->publish_checks_images();
    prep.trimmed_ids = kind == pub_publish_new_version &&
                       m_host->publish_style().style_folder.contains(QLatin1String("Tarvel Lines"));
    // The screens' texts, with the editor's texts that follow them, tell the frame's likely size.
    qint64 size = texts().m_text.size();
    for (const QPointer<zv_screen>& screen : qAsConst(prep.screens))
        size += screen ? screen->m_working_data.m_text.size() : 0;
    prep.size_hint = size;
    open_specification();
    if (zv_screen* screen = requested_screen()) {
        screen->reset_call(tab_layout);
        screen->select(false);
    }
    if (QProgressDialog* dialog = m_build.progress_dialog) {
        if (!prep.single)
            dialog->setMaximum(prep.screens.size() + 100);
        dialog->setValue(1);
    }
    prep.active = true;
    // Drawings are kept for one gathering: the next one meets the screens and the style as they are then.
    zv_drawn_images::clear();
    const int run = prep.run;
    QTimer::singleShot(0, this, [this, run]() { prepare_screens(run); });
}

void zv_publish::open_specification()
{
    s_preparation& prep = m_build.preparation;
    prep.message =
        std::make_shared<zv_encipher_stream>(m_encrypt, zv_local_message::frame_head(), prep.size_hint);
    prep.message->append(prep.held_files ? QByteArrayLiteral("<cmd>start</cmd>")
                                         : QByteArrayLiteral("<cmd>start</cmd><zv_all_files>"));
}

bool zv_publish::hold_files_from_now()
{
    s_preparation& prep = m_build.preparation;
    if (prep.held_files || !prep.restart)
        return false;
    // The files streamed so far went under the plain tag: the gathering begins again, holding them.
    prep.restart = false;
    prep.held_files = true;
    prep.files.clear();
    prep.image_list.clear();
    prep.next = 0;
    open_specification();
    return true;
}

zv_screen* zv_publish::requested_screen() const
{
    const s_preparation& prep = m_build.preparation;
    if (m_build.screen_index < 0 || m_build.screen_index >= prep.screens.size())
        return nullptr;
    return prep.screens.at(m_build.screen_index);
}

void zv_publish::stop_preparation()
{
    let_go_held();
    s_preparation& prep = m_build.preparation;
    if (!prep.active)
        return;
    prep.active = false;
    zv_drawn_images::clear();
    if (zv_screen* screen = requested_screen())
        screen->select(true);
    prep.screens.clear();
    prep.message.reset();
    prep.files.clear();
    prep.image_list.clear();
}

void zv_publish::add_screen_file(zv_screen* screen)
{
    s_preparation& prep = m_build.preparation;
    const QString drags = screen->get_drag_images();
    screen->m_selected = true;
    screen->select(false);
    const QString pictures = screen->get_resized_images();
    screen->m_selected = true;
    screen->select(false);
    QString file = screen->m_working_data.m_text + pictures + drags;
    if (prep.trimmed_ids)
        file.replace(QStringLiteral("M</screen_id>"), QStringLiteral("</screen_id>"));
    if (prep.held_files) {
        prep.files << file;
    } else if (file.contains(QLatin1String("</zv_all_files")) ||
               file.contains(zv_local_message::plain_screen_separator)) {
        prep.restart = true;
        return;
    } else {
        prep.message->append((file + zv_local_message::plain_screen_separator).toUtf8());
    }
    if (!prep.check)
        return;
    const zv_string scanned(drags + pictures);
    long long position = 0;
    int number = 0;
    for (int tag = 0; tag < 200; ++tag) {
        QString name = QStringLiteral("zv");
        const QString value = scanned.get_string_part_tag(position, name);
        if (value.isEmpty())
            break;
        if (name.contains(QLatin1String("drag_image")) || name.contains(QLatin1String("pic_image")))
            prep.image_list += QStringLiteral("<i><n>") + screen->m_screen_reference + QStringLiteral(": ") +
                               QString::number(++number) + QStringLiteral("</n><d>") + value +
                               QStringLiteral("</d></i>");
    }
}

void zv_publish::prepare_screens(int run)
{
    s_preparation& prep = m_build.preparation;
    if (!prep.active || prep.run != run)
        return;
    // A cancel, or a build program that went away, ends the preparation; the program is told to stop.
    if (m_build.cancelled || !prep.peer || !m_build.build_process) {
        const QPointer<connection_handler> peer = prep.peer;
        stop_preparation();
        send_close_down(peer);
        return;
    }
    QElapsedTimer slice;
    slice.start();
    if (prep.single) {
        if (zv_screen* screen = requested_screen()) {
            add_screen_file(screen);
            if (hold_files_from_now())
                add_screen_file(screen);
        }
        prep.next = prep.screens.size();
    }
    while (prep.next < prep.screens.size()) {
        const int i = prep.next++;
        zv_screen* screen = prep.screens.at(i);
        if (!screen)
            continue;
        // Objects built for the run (by its checks or here) go once the screen is drawn.
        const bool built = screen->objects_built() &&
                           std::none_of(m_held_screens.cbegin(), m_held_screens.cend(),
                                        [screen](const std::pair<QPointer<zv_screen>, int>& held) {
                                            return held.first == screen;
                                        });
        screen->reset_call(tab_layout);
        add_screen_file(screen);
        if (!built && !let_go_held(screen))
            screen->let_objects_go();
        if (hold_files_from_now() || slice.elapsed() >= m_slice_ms)
            break;
    }
    // The progress moves once a slice: the event loop paints it before the next.
    if (m_build.progress_dialog && !prep.single)
        m_build.progress_dialog->setValue(prep.next);
    if (prep.next < prep.screens.size()) {
        QTimer::singleShot(0, this, [this, run]() { prepare_screens(run); });
        return;
    }
    let_go_held();
    if (prep.check && !prep.image_list.isEmpty()) {
        if (m_build.progress_dialog)
            m_build.progress_dialog->hide();
        int answer = 0;
        if (m_image_check) {
            answer = m_image_check(prep.image_list);
        } else {
            auto* checker = new zv_image_checker(m_host->publish_window(), prep.image_list, texts().m_text);
            answer = zv_modal::exec(*checker);
            checker->deleteLater();
        }
        // The run may have ended while the dialog was open.
        if (!prep.active || prep.run != run)
            return;
        if (answer != QDialog::Accepted) {
            const QPointer<connection_handler> peer = prep.peer;
            stop_preparation();
            send_close_down(peer);
            end_build_run(QString());
            return;
        }
        if (m_build.progress_dialog)
            m_build.progress_dialog->show();
    }
    send_specification();
}

void zv_publish::send_specification()
{
    s_preparation& prep = m_build.preparation;
    const QPointer<connection_handler> peer = prep.peer;
    const e_pub kind = m_build.publish_type;
    const int version = m_host->publish_version();
    // The screens' files are in the frame already; the rest of the specification follows them.
    const std::shared_ptr<zv_encipher_stream> message = prep.message;
    // Each value goes as the editor holds it: one that holds its field's closing tag is marked.
    using zv_local_message::append_field;
    QString body;
    if (prep.held_files)
        append_field(body, QStringLiteral("zv_all_files"),
                     zv_local_message::screen_list_each_ended(prep.files));
    else
        body = QStringLiteral("</zv_all_files>");
    // The dialog takes the specification's steps in one move at the end: each move paints it.
    int steps = 0;
    auto next_step = [&steps]() { ++steps; };
    next_step();

    QString style_folder;
    QString style_settings;
    zv_string record;
    if (version != -1) {
        style_folder = m_host->publish_version_folder();
        zv_string file;
        file.load_file(style_folder + QStringLiteral("style.txt"));
        if (file.is_empty())
            file.load_file(style_folder + QStringLiteral("style.q"));
        style_settings = file.m_text;
        record = m_host->publish_version_record();
    }
    next_step();
    stop_preparation();
    next_step();
    if (version == -1) {
        get_style_graphic_sizes();
        style_folder = m_host->publish_style().style_folder;
        style_settings = m_host->publish_style().style_settings.m_text;
        record = m_host->publish_record();
    }
    const bool preview = kind == pub_preview_screen || kind == pub_preview_version_screen ||
                         kind == pub_preview_all_screens || kind == pub_preview_version_all_screens ||
                         kind == pub_publish_preview;
    if (preview) {
        for (const char* key : {"random_order", "screen_selection_type", "random_select_number"})
            record.set(QLatin1String(key), QStringLiteral("0"));
        record.set(QStringLiteral("options_and_buttons.mark_button"), QStringLiteral("1"));
        record.set(QStringLiteral("options_and_buttons.cheat_button"), QStringLiteral("1"));
    }
    if (preview || kind == pub_export)
        record.set(QStringLiteral("options_and_buttons.pause_button"), QStringLiteral("0"));
    if (preview) {
        record.set(QStringLiteral("options_and_buttons.finish_button"), QStringLiteral("1"));
        record.set(QStringLiteral("options_and_buttons.forward_only"), QStringLiteral("0"));
    }
    append_field(body, QStringLiteral("zv_content_record"), record.m_text);
    append_field(body, QStringLiteral("style_folder"), style_folder);
    append_field(body, QStringLiteral("style_settings"), style_settings);
    append_field(body, QStringLiteral("database_settings"), m_host->publish_settings().m_text);
    append_field(body, QStringLiteral("specification"), texts().m_text);
    next_step();
    append_field(body, QStringLiteral("publish_type"), QString::number(int(kind)));
    if (kind == pub_publish_new_version && m_build.new_version >= 0)
        append_field(body, QStringLiteral("content_version"), QString::number(m_build.new_version));
    if (message) {
        message->append(body.toUtf8());
        // The frame is as long as the content: it goes out as the socket takes it.
        if (peer) {
            QByteArray frame = message->finish(zv_local_message::frame_tail());
            m_build.specification_bytes = frame.size();
            peer->send_in_pieces(std::move(frame));
        }
    }
    next_step();
    if (m_build.progress_dialog)
        m_build.progress_dialog->setValue(m_build.progress_dialog->value() + steps);
}

void zv_publish::get_style_graphic_sizes()
{
    s_style& style = m_host->publish_style();
    const QString folder = style.style_folder;
    if (folder.isEmpty())
        return;
    zv_string& settings = style.style_settings;
    QSize size;
    auto measure = [&folder, &size](const QString& name) { return picture_size(folder + name, size); };
    for (const char* suffix : {".gif", ".jpg", ".png"}) {
        if (measure(QStringLiteral("background") + QLatin1String(suffix))) {
            settings.set(QStringLiteral("background.width"), QString::number(size.width()));
            settings.set(QStringLiteral("background.height"), QString::number(size.height()));
            settings.set(QStringLiteral("background.suffix"), QLatin1String(suffix));
            break;
        }
    }
    const QString control_suffix =
        QLatin1Char('.') + settings.get_string(QStringLiteral("control_button.suffix"));
    for (const char* name : {"back", "forward", "finish", "mark", "showanswer"}) {
        if (measure(QLatin1String(name) + QLatin1Char('0') + control_suffix)) {
            settings.set(QStringLiteral("control_button.height"), QString::number(size.height()));
            settings.set(QStringLiteral("control_button.") + QLatin1String(name) +
                             QStringLiteral("_button_width"),
                         QString::number(size.width()));
        }
    }
    // The slider is a control image too; the build program reads its width.
    if (measure(QStringLiteral("slider") + control_suffix))
        settings.set(QStringLiteral("control_button.slider_width"), QString::number(size.width()));
    const QString tick_suffix = QLatin1Char('.') + settings.get_string(QStringLiteral("tick_cross.suffix"));
    for (const char* name : {"tick", "cross"}) {
        if (measure(QLatin1String(name) + QLatin1Char('0') + tick_suffix)) {
            const QString key = QStringLiteral("tick_cross.") + QLatin1String(name);
            settings.set(key + QStringLiteral(".height"), QString::number(size.height()));
            settings.set(key + QStringLiteral(".width"), QString::number(size.width()));
        }
    }
    for (int n = 0; n < 50; ++n) {
        const QString style = QStringLiteral("button_styles.bs") + QString::number(n);
        if (settings.get_string(style).isEmpty())
            break;
        const QString suffix = settings.get_string(style + QStringLiteral(".suffix"));
        for (const char* part : {".select", ".tf"}) {
            const QString key = style + QLatin1String(part);
            if (measure(settings.get_string(key + QStringLiteral(".file_name")) + QLatin1Char('1') +
                        suffix)) {
                settings.set(key + QStringLiteral(".height"), QString::number(size.height()));
                settings.set(key + QStringLiteral(".width"), QString::number(size.width()));
            }
        }
    }
    if (measure(settings.get_string(QStringLiteral("start_button.file_name")) + QLatin1Char('0') +
                settings.get_string(QStringLiteral("start_button.suffix")))) {
        settings.set(QStringLiteral("start_button.width"), QString::number(size.width()));
        settings.set(QStringLiteral("start_button.height"), QString::number(size.height()));
    }
    // Written only where the file does not hold these settings already: a run in an unchanged style
    // neither writes nor syncs it.
    const QString path = folder + QStringLiteral("style.txt");
    bool kept = false;
    {
        QFile current(path);
        kept = current.open(QIODevice::ReadOnly) && current.readAll() == settings.m_text.toUtf8();
    }
    if (!kept)
        settings.save_file(path);
}

void zv_publish::take_built_files(const s_built_text& files)
{
    // An export writes its own pages: a preview open in the browser keeps the pages it is served, so
    // that a reload of it goes on with the editor marking it.
    if (m_build.publish_type == pub_export) {
        export_built_files(files);
        return;
    }
    m_build.file_names.clear();
    m_build.file_data.clear();
    m_build.file_encoded.clear();
    // The files stay in the result's bytes, each decoded when it is first asked for: the preview
    // starts without decoding the pages that the browser never asks for.
    m_build.built_text = files.bytes;
    const bool encoded = !files.decoded;
    const QByteArray icon = installed_icon();
    if (!icon.isNull()) {
        m_build.file_data.append(icon);
        m_build.file_names.append(QStringLiteral("/favicon.ico"));
        m_build.file_encoded.append(false);
    }
    for (const QPair<QString, QByteArray>& entry :
         files.entries_read ? files.entries : built_entries(files)) {
        m_build.file_names.append(QLatin1Char('/') + entry.first);
        m_build.file_data.append(entry.second);
        m_build.file_encoded.append(encoded);
    }
    // The browser starts once the build program has been told to close down (before this turn) and the
    // dialog shows the end: nothing else is waited for. The dialog's step lets events through, among them
    // possibly the end of the run.
    const int run = m_build.run_number;
    dialog_step(m_build.progress_dialog, 100);
    if (run == m_build.run_number)
        call_browser();
    // What the run let go (the records' scores, the result's bytes and frames, the specification) stays
    // resident in the heap until it is trimmed: once the build program and its connection have gone.
    QTimer::singleShot(trim_after_run_ms, this, []() {
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    });
}

QByteArray zv_publish::installed_icon()
{
    QFile icon(QStringLiteral("../Resources/resources/favicon.ico"));
    return icon.open(QIODevice::ReadOnly) ? icon.readAll() : QByteArray();
}

void zv_publish::export_built_files(const s_built_text& files)
{
    const QString folder = m_build.export_folder;
    QDir().mkpath(folder);
    QDir().mkpath(folder + QStringLiteral("/buttons"));
    QList<QPair<QString, QByteArray>> pages;
    const QByteArray icon = installed_icon();
    if (!icon.isNull())
        pages.append({QStringLiteral("favicon.ico"), icon});
    for (const QPair<QString, QByteArray>& entry : files.entries_read ? files.entries : built_entries(files))
        pages.append({entry.first, files.decoded ? entry.second : QByteArray::fromBase64(entry.second)});
    QStringList failed;
    for (const QPair<QString, QByteArray>& page : qAsConst(pages)) {
        const QString& name = page.first;
        // The published screen data and the control data hold the answers: never exported.
        if (name == QLatin1String("screens_info") || name == QLatin1String("control_data.zvc"))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        if (!safe_export_name(name) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(page.second) != page.second.size()) {
            zv_string().log_event(sev_warning, QStringLiteral("file failed to open for writing: ") + path,
                                  event_editor);
            failed.append(name);
        }
    }
    // Said in either case, with the folder: where the pages are, or which of them are missing there.
    const QString shown = QDir::toNativeSeparators(QDir(folder).absolutePath());
    const auto said = [this, &shown](const char* key) {
        return texts().get_string(QLatin1String(key)).replace(QLatin1String("__folder__"), shown);
    };
    m_host->publish_message(failed.isEmpty() ? said("publish.export_done")
                                             : said("publish.export_failed") + QLatin1Char(' ') +
                                                   failed.join(QStringLiteral(", ")));
    dialog_step(m_build.progress_dialog, 100);
}

void zv_publish::upload_built_pack(const zv_string& body)
{
    m_build.file_names.clear();
    m_build.file_data.clear();
    m_build.file_encoded.clear();
    m_build.built_text.clear();
    if (QProgressDialog* dialog = m_build.progress_dialog) {
        m_build.progress_key = QStringLiteral("publish.build_msg_4");
        dialog->setLabelText(texts().get_string(m_build.progress_key));
        dialog->setValue(0);
        dialog->setCancelButtonText(QStringLiteral(" - "));
        dialog->repaint();
        QCoreApplication::processEvents();
    }
    // The pack and the version's own files are read where they stand in the message, whatever the
    // record and the screen files inside them hold.
    const zv_string pack(zv_local_message::top_level_field(body, QStringLiteral("all_pack_files")));
    const bool new_version = m_build.publish_type == pub_publish_new_version;
    const QString number = QString::number(m_build.new_version);
    QString file_name = new_version
                            ? zv_string().generate_unique_id(m_host->publish_content_id() +
                                                             QStringLiteral("_v") + number + QLatin1Char('_'))
                            : m_host->publish_content_id() + QStringLiteral("_preview");
    file_name.replace(QLatin1Char('-'), QLatin1Char('_'));
    QString upload = QStringLiteral("<upload_command>new_version</upload_command><file_name>") + file_name +
                     QStringLiteral("</file_name>");
    zv_local_message::append_field(upload, QStringLiteral("all_pack_files"), pack.m_text);
    QString command = QStringLiteral("<cmd>editor_c_edit_new_version_settings</cmd><content0><zvid>") +
                      m_host->publish_content_id() + QStringLiteral("</zvid>");
    if (!new_version) {
        command += QStringLiteral("<change_list><tag>preview_available</tag></change_list><change_data>"
                                  "<preview_available>1</preview_available></change_data></content0>");
    } else {
        const QDateTime now = QDateTime::currentDateTime();
        const QString tag = QStringLiteral("version") + number;
        command +=
            QStringLiteral("<change_list><tag>current_version</tag><tag>") + tag +
            QStringLiteral("</tag><tag>preview_available</tag></change_list><change_data><") + tag +
            QStringLiteral("><version_file>") + file_name + QStringLiteral("</version_file><version_name>") +
            now.toString(m_host->publish_settings().get_string(QStringLiteral("date_format_short"))) +
            QStringLiteral("</version_name><version_instigator><in_id>") +
            m_host->publish_rights().get_string(QStringLiteral("zvid")) +
            QStringLiteral("</in_id><in_first_name>") +
            m_host->publish_rights().get_string(QStringLiteral("first_name")) +
            QStringLiteral("</in_first_name><in_last_name>") +
            m_host->publish_rights().get_string(QStringLiteral("last_name")) +
            QStringLiteral("</in_last_name><in_username>") +
            m_host->publish_rights().get_string(QStringLiteral("username")) +
            QStringLiteral("</in_username></version_instigator><version_date>") +
            now.toString(m_host->publish_settings().get_string(QStringLiteral("date_format_long_day"))) +
            QStringLiteral("</version_date><xsize>") +
            QString::number(m_host->publish_screen_size().width()) + QStringLiteral("</xsize><ysize>") +
            QString::number(m_host->publish_screen_size().height()) + QStringLiteral("</ysize></") + tag +
            QStringLiteral("><current_version>") + number +
            QStringLiteral("</current_version><preview_available>0</preview_available></change_data>"
                           "</content0>");
    }
    m_build.version_settings_message = command;
    if (new_version) {
        const QString folder = m_host->publish_database_folder() + QStringLiteral("zvcontent/");
        if (!QDir(folder).exists())
            QDir().mkdir(folder);
        // The pages before them are Base64, which holds no "<": their end is the first of its kind.
        const QLatin1String pages_close("</pack_zv287files>");
        const int pages_end = pack.m_text.indexOf(pages_close);
        zv_string file(m_encrypt.encrypt_string(zv_local_message::top_level_field(
            pack, QStringLiteral("edit_46files"), pages_end < 0 ? 0 : pages_end + pages_close.size())));
        file.save_file(folder + file_name + QStringLiteral(".zvef"));
    }
    // A connection that is busy with another upload refuses this one at once (upload_refused).
    m_build.upload_starting = true;
    m_build.upload_sent = false;
    m_host->publish_to_connection(upload, -1000);
    m_build.upload_starting = false;
    if (m_build.version_settings_message.isEmpty())
        return;
    m_build.upload_sent = true;
}
