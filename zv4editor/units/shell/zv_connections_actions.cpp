#include "zv_connections.h"

#include "zv_connect.h"
#include "zv_modal.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>

void zv_connections::create_new_connection(bool checked)
{
    Q_UNUSED(checked)
    const QString name = text("dialog_new_connection_label");
    const QString id = m_specification.generate_unique_id(QStringLiteral("cnid"));
    const QString auto_log_on = m_connections.size() >= 2 ? QStringLiteral("1") : QStringLiteral("0");
    const QString record =
        QStringLiteral("<connection_name>") + name + QStringLiteral("</connection_name>\n\t<connection_id>") +
        id +
        QStringLiteral("</connection_id>\n\t<address></address>\n\t<port>80</port>\n\t<username></username>"
                       "\n\t<password></password>\n\t<remember_password>0</remember_password>"
                       "\n\t<auto_log_on>") +
        auto_log_on +
        QStringLiteral("</auto_log_on>\n\t<proxy_type>0</proxy_type>\n\t<proxy_address></proxy_address>"
                       "\n\t<proxy_port>8080</proxy_port>\n\t<proxy_username></proxy_username>"
                       "\n\t<proxy_password></proxy_password>\n");
    const auto number = static_cast<quint16>(m_connection_list->count());
    auto* connection = new zv_connect(this, record, number, m_data_folder,
                                      m_specification.get_string(QStringLiteral("connection_strings")));
    m_connections.append(connection);
    emit new_connection_object(connection);
    m_connection_list->addItem(name);
    m_connection_list->setCurrentRow(number);
    connect(connection, &zv_connect::connection_changed, this, &zv_connections::update_connection_display);
    if (auto* tabs = findChild<QTabWidget*>(QStringLiteral("tabs")))
        tabs->setCurrentIndex(0);
    // The made-up name is chosen, so that the first key types the connection's own.
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("connection_name"))) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
}

void zv_connections::connect_clicked(bool checked)
{
    Q_UNUSED(checked)
    if (m_current_connection < 0 || m_current_connection >= m_connections.size())
        return;
    zv_connect* connection = m_connections.at(m_current_connection);
    switch (connection->m_state) {
    case cs_connected:
    // While its link is checked the connection is still logged on: the log-off ends the check.
    case cs_checking:
        connection->change_state(cs_disconnected);
        break;
    case cs_disconnected:
        take_port_from_address();
        m_logging_on = connection;
        connection->change_state(cs_connected);
        emit connection_from_dialog(connection->m_connection.get_string(QStringLiteral("connection_name")));
        break;
    default:
        zv_string().log_event(sev_warning,
                              QStringLiteral("Unhandled switch in connect_clicked: ") +
                                  QString::number(static_cast<int>(connection->m_state)),
                              event_editor);
        break;
    }
}

void zv_connections::delete_clicked(bool checked)
{
    Q_UNUSED(checked)
    if (m_current_connection < 0 || m_current_connection >= m_connections.size())
        return;
    // The question runs its own event loop: the answer applies to the connection it was asked about,
    // whatever is on display when it comes.
    const int row = m_current_connection;
    QPointer<zv_connect> connection = m_connections.at(row);
    const auto answer =
        zv_modal::question(this, text("application_title"), text("deleting_connection_warning"),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes || !connection)
        return;
    connection->change_state(cs_deleted);
    if (QListWidgetItem* item = m_connection_list->item(row)) {
        QFont font = item->font();
        font.setWeight(row == m_current_connection ? 75 : 50);
        font.setStrikeOut(true);
        item->setFont(font);
    }
    if (row == m_current_connection)
        disable_controls(true, true);
}

void zv_connections::clear_cache_clicked(bool checked)
{
    Q_UNUSED(checked)
    if (m_current_connection < 0 || m_current_connection >= m_connections.size())
        return;
    QPointer<zv_connect> connection = m_connections.at(m_current_connection);
    const auto answer = zv_modal::question(this, text("application_title"), text("clear_cache_warning"),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes || !connection)
        return;
    // A connection that logged on while the question was open keeps its tables.
    if (connection->m_state != cs_disconnected || connection->m_database_cache.local_database)
        return;
    connection->clear_cache();
    emit warning_message(text("clear_cache.completed_message"));
}

void zv_connections::move_focus()
{
    const auto focus = [this](const char* name) {
        auto* edit = findChild<QLineEdit*>(QString::fromLatin1(name));
        return edit && edit->hasFocus();
    };
    const auto focus_on = [this](const char* name) {
        if (auto* edit = findChild<QLineEdit*>(QString::fromLatin1(name)))
            edit->setFocus(Qt::OtherFocusReason);
    };
    if (focus("connection_name"))
        focus_on("address");
    else if (focus("address"))
        focus_on("username");
    else if (focus("username"))
        focus_on("password");
    else if (focus("password"))
        connect_clicked(false);
}

void zv_connections::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1)
        emit pref_help();
    // Escape closes like the Close button; Return never presses a default button.
    if (event->key() == Qt::Key_Escape) {
        hide();
        event->accept();
        return;
    }
    event->ignore();
}

void zv_connections::take_port_from_address()
{
    auto* address = findChild<QLineEdit*>(QStringLiteral("address"));
    auto* port = findChild<QSpinBox*>(QStringLiteral("port"));
    if (!address || !port)
        return;
    static const QRegularExpression host_and_port(QStringLiteral("^\\s*([^:\\s]+):(\\d{1,5})\\s*$"));
    const QRegularExpressionMatch match = host_and_port.match(address->text());
    if (!match.hasMatch())
        return;
    const int number = match.captured(2).toInt();
    if (number < 1 || number > 65535)
        return;
    address->setText(match.captured(1));
    write("address", match.captured(1));
    port->setValue(number);
    write("port", QString::number(number));
}
