// The socket under the station protocol: making and replacing it, proxies, its notifications and
// the reset at the end of a connection.
#include "zv_connect.h"

#include "zv_connect_protocol.h"

#include <QDir>
#include <QNetworkProxy>

void zv_connect::create_new_socket()
{
    if (refuse_local("create_new_socket"))
        return;
    if (m_socket) {
        // Cut the connections first so that the closing reaches no slot of ours.
        QTcpSocket* old = m_socket;
        disconnect(old, nullptr, this, nullptr);
        old->close();
        old->deleteLater();
        m_socket = nullptr;
        // A reply never spans two sockets: the unfinished rest of the old one would swallow the
        // first reply on the new one.
        clear_receive();
    }
    // Requests written to the old socket are no longer being written.
    m_bytes_queued = 0;
    m_bytes_written = 0;
    for (s_open_request& request : m_open_requests)
        if (request.written_end > 0)
            request.written_end = 0;
    m_socket = new QTcpSocket(this);
    m_socket->setReadBufferSize(zv_protocol::socket_read_buffer);
    connect(m_socket, SIGNAL(stateChanged(QAbstractSocket::SocketState)), this,
            SLOT(socket_state_change(QAbstractSocket::SocketState)));
    connect(m_socket, SIGNAL(connected()), this, SLOT(socket_state_connected()));
    connect(m_socket, SIGNAL(error(QAbstractSocket::SocketError)), this,
            SLOT(socket_error(QAbstractSocket::SocketError)));
    connect(m_socket, SIGNAL(readyRead()), this, SLOT(socket_read()));
    connect(m_socket, SIGNAL(bytesWritten(qint64)), this, SLOT(data_sent(qint64)));
}

void zv_connect::make_connection()
{
    if (refuse_local("make_connection"))
        return;
    if (m_state == cs_none || m_state == cs_deleted || m_state == cs_quitting || m_state == cs_disconnected) {
        log_warning("Make connection called while the connection state was not in an appropriate state.");
        return;
    }
    create_new_socket();
    m_socket->setProxy(QNetworkProxy::NoProxy);

    const QString proxy_address = m_connection.get_string("proxy_address").trimmed();
    const long long proxy_type = m_connection.get_int("proxy_type", 0);
    if (!proxy_address.isEmpty() && proxy_type != 0) {
        QNetworkProxy::ProxyType kind = QNetworkProxy::DefaultProxy;
        if (proxy_type == 1)
            kind = QNetworkProxy::HttpProxy;
        else if (proxy_type == 2)
            kind = QNetworkProxy::HttpCachingProxy;
        else if (proxy_type == 3)
            kind = QNetworkProxy::Socks5Proxy;
        QNetworkProxy proxy(
            kind, proxy_address, static_cast<quint16>(m_connection.get_int("proxy_port", 8080)),
            m_connection.get_string("proxy_username"), m_connection.get_string("proxy_password"));
        m_socket->setProxy(proxy);
    }
    m_socket->connectToHost(address(), static_cast<quint16>(m_connection.get_int("port", 80)),
                            QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void zv_connect::socket_state_change(QAbstractSocket::SocketState socket_state)
{
    if (refuse_local("socket_state_change"))
        return;
    if (m_state == cs_deleted || m_state == cs_quit)
        return;
    if (socket_state == QAbstractSocket::UnconnectedState) {
        e_cs__status final_state = m_state;
        if (m_state == cs_deleting)
            final_state = cs_deleted;
        else if (m_state == cs_quitting)
            final_state = cs_quit;
        else if (m_state == cs_disconnecting)
            final_state = cs_disconnected;
        if (final_state != m_state) {
            m_state = final_state;
            end_connection();
        } else if ((m_state == cs_connected || m_state == cs_checking) && m_user_type != 0 &&
                   !m_open_requests.isEmpty()) {
            // The station closed the socket before every reply had come: the requests that waited on
            // it are asked again on a new one, once this notification is over, not from inside the
            // socket's own signal.
            QPointer<QTcpSocket> closed = m_socket;
            QTimer::singleShot(0, this, [this, closed]() {
                if (!closed || closed != m_socket || m_open_requests.isEmpty() ||
                    closed->state() != QAbstractSocket::UnconnectedState)
                    return;
                if (m_display.downloading && !m_download_request.isEmpty()) {
                    download_reply_lost("The station closed the connection during a download.");
                    return;
                }
                log_warning("The station closed the connection while requests waited for their replies.");
                renew_socket();
                if (upload_part_open())
                    upload_part_lost("The station closed the connection during an upload.");
            });
        }
    }
    emit_state();
}

void zv_connect::socket_state_connected()
{
    if (refuse_local("socket_state_connected"))
        return;
    if (m_state == cs_none || m_state == cs_deleted || m_state == cs_quitting || m_state == cs_disconnected) {
        log_warning(
            "Socket state connected called while the connection state was not in an appropriate state.");
        return;
    }
    if (!m_socket)
        return;
    for (const QByteArray& request : qAsConst(m_pending_requests))
        m_socket->write(request);
    m_pending_requests.clear();
    // The requests that waited for the socket are written now, in the order they were sent.
    for (s_open_request& request : m_open_requests) {
        if (request.written_end < 0) {
            m_bytes_queued += request.size;
            request.written_end = m_bytes_queued;
        }
    }
    if (m_sleep_timer)
        m_sleep_timer->start(zv_protocol::sleep_check_ms);
    m_last_tick_ms = zv_clock::now_ms();
}

void zv_connect::data_sent(qint64 bytes)
{
    if (refuse_local("data_sent"))
        return;
    // A request's time-out runs from the last of its bytes written.
    const qint64 before = m_bytes_written;
    m_bytes_written += bytes;
    const qint64 now = request_clock();
    bool renewed = false;
    for (s_open_request& request : m_open_requests) {
        if (request.written_end > before) {
            request.due = now + request.timeout;
            renewed = true;
        }
    }
    if (renewed)
        arm_call_timer();
}

void zv_connect::socket_error(QAbstractSocket::SocketError sock_error)
{
    if (refuse_local("socket_error"))
        return;
    if (m_state == cs_deleted || m_state == cs_quit)
        return;
    const bool logged_on = m_state == cs_connected || m_state == cs_checking;
    QString warning;
    bool disconnect_now = false;
    switch (sock_error) {
    case QAbstractSocket::ConnectionRefusedError:
        warning = name() + " - " +
                  text(logged_on ? "connection_lost_warning" : "address_found_service_not_found") + address();
        disconnect_now = true;
        break;
    case QAbstractSocket::HostNotFoundError:
        warning = name() + " - " + text(logged_on ? "connection_lost_warning" : "address_not_found_warning") +
                  address();
        disconnect_now = true;
        break;
    case QAbstractSocket::RemoteHostClosedError:
        break;
    default:
        warning = name() + ": " + text("connection_problem_warning") + address();
        break;
    }
    if (disconnect_now) {
        m_user_type = 0;
        change_state(cs_disconnected);
    }
    if (!warning.isEmpty())
        emit warning_message(warning);
}

void zv_connect::end_connection()
{
    if (refuse_local("end_connection"))
        return;
    m_reply_deadline = zv_deadline::in_ms(-qint64(zv_protocol::reply_deadline_seconds) * 1000);
    create_new_socket();
    remove_table("all");
    m_user_type = 0;
    m_display.downloading = false;
    stop_visible_timer();
    for (QTimer* timer : {m_sleep_timer.data(), m_call_timer.data(), m_activity_timer.data()})
        if (timer)
            timer->stop();
    m_last_tick_ms = 0;
    m_asked_after_absence = false;
    m_session_id.clear();
    m_open_requests.clear();
    m_lost_replies_to_tell.clear();
    log_fault_runs();
    // An upload that broke off would otherwise block every later upload of this connection.
    reset_upload();
    emit update_live_connections(false, address());

    s_database_cache& cache = m_database_cache;
    if (!cache.changed_object_zvid_list.isEmpty()) {
        zv_string lists;
        lists.set("changed_object_zvid_list", cache.changed_object_zvid_list.join(","));
        lists.set("changed_object_list", cache.changed_object_list.join(zv_protocol::object_splitter));
        if (!cache.db_folder.isEmpty() && QDir().mkpath(cache.db_folder))
            zv_string(m_encrypt.encrypt_string(lists.m_text))
                .save_file(cache.db_folder + zv_protocol::id_list_file);
        // The lists stay in memory too: the file is read once per connection object, and the next
        // log-on of this object sends them for the station's object check.
    }
}

void zv_connect::reset_upload(const QString& reason)
{
    if (m_upload_part < 0)
        return;
    // The editor that sent it ends its run and says why.
    emit upload_refused(reason.isEmpty() ? text("upload_failed_warning") + address() : reason);
    m_upload_part = -1;
    m_part_retries = 0;
    m_upload_refusal.clear();
    for (QString& part : m_upload_parts)
        part.clear();
    drop_open_requests(zv_protocol::upload_part_command);
    emit upload_change(-1);
}
