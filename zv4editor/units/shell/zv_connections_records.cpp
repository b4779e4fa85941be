#include "zv_connections.h"

#include "zv_connect.h"
#include "zv_password_store.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace {

const char* const editing_controls[] = {"connection_name",
                                        "address",
                                        "username",
                                        "password",
                                        "proxy_address",
                                        "remember_password",
                                        "auto_log_on",
                                        "proxy_port",
                                        "port",
                                        "delete_button",
                                        "proxy_type",
                                        "proxy_username",
                                        "proxy_password",
                                        "clear_cache_button",
                                        "sync_content_edit_data",
                                        "check_published_images"};

} // namespace

void zv_connections::set_entry_weight(int row, bool bold)
{
    QListWidgetItem* item = m_connection_list->item(row);
    if (!item)
        return;
    QFont font = item->font();
    font.setWeight(bold ? 75 : 50);
    item->setFont(font);
}

void zv_connections::disable_controls(bool disable, bool include_connect_button)
{
    for (const char* name : editing_controls) {
        if (auto* control = findChild<QWidget*>(QString::fromLatin1(name)))
            control->setDisabled(disable);
    }
    if (include_connect_button) {
        if (auto* control = findChild<QWidget*>(QStringLiteral("connect_button")))
            control->setDisabled(disable);
    }
}

void zv_connections::display_connection(int row)
{
    if (m_current_connection >= 0)
        set_entry_weight(m_current_connection, false);
    m_current_connection = -1;
    if (row >= m_connections.size()) {
        zv_string().log_event(
            sev_critical,
            QStringLiteral("display_connection in the connections dialog was passed a number "
                           "larger than or equal to the number of connections: ") +
                QString::number(row),
            event_editor);
        return;
    }
    if (row < 0) {
        zv_string().log_event(
            sev_critical,
            QStringLiteral("display_connection in the connections dialog was passed a number "
                           "less than zero: ") +
                QString::number(row),
            event_editor);
        return;
    }
    zv_connect* connection = m_connections.at(row);
    const zv_string& record = connection->m_connection;
    for (const char* key : {"connection_name", "address", "username", "password", "proxy_address",
                            "proxy_username", "proxy_password"}) {
        if (auto* edit = findChild<QLineEdit*>(QString::fromLatin1(key)))
            edit->setText(record.get_string(QString::fromLatin1(key)));
    }
    const auto index = [&record](const char* key) {
        return static_cast<int>(static_cast<quint16>(record.get_int(QString::fromLatin1(key))));
    };
    if (auto* combo = findChild<QComboBox*>(QStringLiteral("remember_password"))) {
        const bool forbidden = connection->m_database_cache.db_settings.get_own_int(
                                   QStringLiteral("editor_do_not_save_password")) == 1;
        const int wanted = forbidden ? 1 : index("remember_password");
        // Without a keyring the choice to remember says what really happens.
        if (combo->count() > 0)
            combo->setItemText(0, text(zv_password_store::available() ? "dialog_remem_password_opt_1"
                                                                      : "dialog_remem_password_no_keyring"));
        combo->setCurrentIndex(wanted < combo->count() ? wanted : -1);
    }
    for (const char* key : {"auto_log_on", "proxy_type"}) {
        if (auto* combo = findChild<QComboBox*>(QString::fromLatin1(key))) {
            const int wanted = index(key);
            combo->setCurrentIndex(wanted < combo->count() ? wanted : -1);
        }
    }
    if (auto* box = findChild<QSpinBox*>(QStringLiteral("port")))
        box->setValue(static_cast<quint16>(record.get_int(QStringLiteral("port"), 80)));
    if (auto* box = findChild<QSpinBox*>(QStringLiteral("proxy_port")))
        box->setValue(static_cast<quint16>(record.get_int(QStringLiteral("proxy_port"), 8080)));
    if (auto* box = findChild<QCheckBox*>(QStringLiteral("sync_content_edit_data")))
        box->setCheckState(static_cast<Qt::CheckState>(record.get_int(QStringLiteral("sync_edit_data"), 2)));
    if (auto* box = findChild<QCheckBox*>(QStringLiteral("check_published_images")))
        box->setCheckState(
            static_cast<Qt::CheckState>(record.get_int(QStringLiteral("check_published_images"), 0)));

    m_current_connection = static_cast<qint16>(row);
    update_connection_display(connection->m_state, static_cast<quint16>(row));
    set_entry_weight(row, true);
}

void zv_connections::update_connection_display(e_cs_state new_state, quint16 array_position)
{
    if (array_position >= m_connections.size())
        return;
    zv_connect* connection = m_connections.at(array_position);
    zv_string& record = connection->m_connection;
    QString entry = record.get_string(QStringLiteral("connection_name"));
    QListWidgetItem* item = m_connection_list->item(array_position);

    if (connection->m_database_cache.local_database) {
        if (item)
            item->setText(entry);
        disable_controls(true, true);
        if (m_update_check_box)
            m_update_check_box->show();
        return;
    }
    if (m_update_check_box)
        m_update_check_box->hide();

    if (new_state == cs_connected && connection == m_logging_on) {
        m_logging_on = nullptr;
        hide();
    }

    const bool forget_password = record.get_int(QStringLiteral("remember_password")) == 1;
    switch (new_state) {
    case cs_deleted:
        entry += QStringLiteral(" ") + text("dialog_deleted_label");
        break;
    case cs_quitting:
    case cs_disconnecting:
    case cs_deleting:
        entry += QStringLiteral(" ") + text("dialog_disconnecting_label");
        break;
    case cs_quit:
    case cs_disconnected:
        entry += QStringLiteral(" ") + text("dialog_disconnected_label");
        if (forget_password)
            record.set(QStringLiteral("password"), QString());
        break;
    case cs_connecting:
        entry += QStringLiteral(" ") + text("dialog_connecting_label");
        break;
    case cs_connected:
        entry += QStringLiteral(" ") + text("dialog_connected_label");
        break;
    case cs_checking:
        entry += QStringLiteral(" ") + text("dialog_checking_connection_label");
        break;
    default:
        zv_string().log_event(sev_warning,
                              QStringLiteral("Unhandled switch in update_connection_display: ") +
                                  QString::number(static_cast<int>(new_state)),
                              event_editor);
        break;
    }
    if (item)
        item->setText(entry);
    if (array_position != m_current_connection)
        return;

    auto* connect_button = findChild<QPushButton*>(QStringLiteral("connect_button"));
    if (!connect_button)
        return;
    connect_button->setText(connection->m_display.button_text);
    connect_button->setEnabled(connection->m_display.button_enabled);
    switch (new_state) {
    case cs_deleted:
    case cs_deleting:
    case cs_disconnecting:
    case cs_connecting:
    case cs_connected:
        disable_controls(true, false);
        break;
    case cs_quitting:
    case cs_quit:
        disable_controls(true, true);
        break;
    case cs_disconnected:
        if (forget_password) {
            if (auto* password = findChild<QLineEdit*>(QStringLiteral("password")))
                password->clear();
        }
        disable_controls(false, false);
        break;
    case cs_checking:
        break;
    default:
        zv_string().log_event(
            sev_warning,
            QStringLiteral("Unhandled switch in (push button) update_connection_display: ") +
                QString::number(static_cast<int>(new_state)),
            event_editor);
        break;
    }
}

bool zv_connections::write(const char* key, const QString& value)
{
    if (m_current_connection < 0 || m_current_connection >= m_connections.size())
        return false;
    m_connections.at(m_current_connection)->m_connection.set(QString::fromLatin1(key), value);
    return true;
}

void zv_connections::connection_name_change(QString new_value)
{
    if (!write("connection_name", new_value))
        return;
    zv_connect* connection = m_connections.at(m_current_connection);
    update_connection_display(connection->m_state, static_cast<quint16>(m_current_connection));
    emit new_connection_object(nullptr);
}

void zv_connections::address_change(QString new_value)
{
    write("address", new_value);
}

void zv_connections::username_change(QString new_value)
{
    write("username", new_value);
}

void zv_connections::password_change(QString new_value)
{
    write("password", new_value);
}

void zv_connections::remember_password_change(int new_value)
{
    if (m_current_connection < 0 || m_current_connection >= m_connections.size())
        return;
    zv_connect* connection = m_connections.at(m_current_connection);
    // The station's rule against saved passwords holds for every user name.
    if (connection->m_database_cache.db_settings.get_own_int(QStringLiteral("editor_do_not_save_password")) ==
        1) {
        emit warning_message(text("no_password_warning"));
        return;
    }
    write("remember_password", QString::number(new_value));
    // Said in the dialog itself, where the choice is made, and not again in a message behind it.
    if (new_value == 0 && zv_password_store::tell_unavailable())
        if (auto* no_keyring = findChild<QLabel*>(QStringLiteral("no_keyring_label")))
            no_keyring->show();
}

void zv_connections::auto_log_on_change(int new_value)
{
    write("auto_log_on", QString::number(new_value));
}

void zv_connections::port_change(int new_value)
{
    write("port", QString::number(new_value));
}

void zv_connections::proxy_type_change(int new_value)
{
    write("proxy_type", QString::number(new_value));
}

void zv_connections::proxy_address_change(QString new_value)
{
    write("proxy_address", new_value);
}

void zv_connections::proxy_port_change(int new_value)
{
    write("proxy_port", QString::number(new_value));
}

void zv_connections::proxy_username_change(QString new_value)
{
    write("proxy_username", new_value);
}

void zv_connections::proxy_password_change(QString new_value)
{
    write("proxy_password", new_value);
}

void zv_connections::sync_content_edit_data_change(int state)
{
    if (write("sync_edit_data", QString::number(state)))
        emit warning_message(text("content_sync_change_warning"));
}

void zv_connections::check_published_images_change(int state)
{
    write("check_published_images", QString::number(state));
}

void zv_connections::do_not_check_for_updates(int state)
{
    emit edit_update_check(state);
}
