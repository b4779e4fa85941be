// The connections dialog: the list of configured connections with their states, and tabs to edit the
// selected record in place, log it on or off, make a new connection, delete one, clear its cached
// station data and switch the update check off. Made once by the main window, then shown again.
#pragma once

#include "zv_connect_types.h"
#include "zv_string.h"

#include <QCheckBox>
#include <QDialog>
#include <QList>
#include <QPointer>

class QListWidget;
class zv_connect;

class zv_connections : public QDialog
{
    Q_OBJECT

public:
    zv_connections(QWidget* parent, QList<zv_connect*> connections, QString data_folder,
                   QString specification);
    ~zv_connections() override;

    // Enables or disables the editing controls as a group.
    void disable_controls(bool disable, bool include_connect_button);

    QListWidget* m_connection_list = nullptr;
    QPointer<QCheckBox> m_update_check_box;
    QList<zv_connect*> m_connections;
    qint16 m_current_connection = -1;
    QString m_data_folder;
    zv_string m_specification;

signals:
    void new_connection_object(zv_connect*);
    void warning_message(QString);
    void pref_help();
    void connection_from_dialog(QString);
    void edit_update_check(int);

public slots:
    void update_connection_display(e_cs_state new_state, quint16 array_position);
    void display_connection(int row);
    void create_new_connection(bool checked);

private slots:
    void connection_name_change(QString new_value);
    void address_change(QString new_value);
    void username_change(QString new_value);
    void password_change(QString new_value);
    void remember_password_change(int new_value);
    void auto_log_on_change(int new_value);
    void port_change(int new_value);
    void proxy_type_change(int new_value);
    void proxy_address_change(QString new_value);
    void proxy_port_change(int new_value);
    void proxy_username_change(QString new_value);
    void proxy_password_change(QString new_value);
    void connect_clicked(bool checked);
    void move_focus();
    void clear_cache_clicked(bool checked);
    void delete_clicked(bool checked);
    void sync_content_edit_data_change(int state);
    void check_published_images_change(int state);
    void do_not_check_for_updates(int state);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString text(const char* key) const;
    // Writes one key of the record on display; nothing while none is on display.
    bool write(const char* key, const QString& value);
    void set_entry_weight(int row, bool bold);
    // Moves a port typed after the address ("host:1234") into the port field.
    void take_port_from_address();

    // The connection whose log-on the dialog started: once it is on, the dialog steps aside.
    QPointer<zv_connect> m_logging_on;
};
