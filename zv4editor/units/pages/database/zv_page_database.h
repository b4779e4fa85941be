// The database page of a view: a scrollable form, described control by control by the specification's
// "database_spec", in which the user reads and changes the station's database settings. Owned by the
// view (stacked page 6).
#pragma once

#include "zv_string.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>

class QGridLayout;
class QPushButton;

class zv_page_database : public QScrollArea
{
    Q_OBJECT

public:
    zv_page_database(QWidget* parent, QString page_specification);

    // Builds the form on the first call, then fills it from the settings. A call whose arguments equal
    // the last one's returns at once (the view repeats them at every connection update), unless a
    // save is waiting for the station's answer.
    void display_settings(QString settings, bool super_user, QString my_record);
    // True when this call sent a "db_settings_change" request.
    bool check_for_save(bool ask);

    // Set by the view when it wires a connection.
    QString m_connection_name;
    QString m_database_folder;

    bool m_form_built = false;
    QGridLayout* m_form_grid = nullptr;
    zv_string m_settings;
    // The specification with the user-type titles of the shown settings put in.
    zv_string m_page_spec;
    bool m_super_user = false;
    zv_string m_my_record;
    bool m_read_only = false;
    QPointer<QPushButton> m_save_button;

    // The style packing of the database folder's "styles/" sub-folders (see the .cpp).
    static QString style_packing(const QString& database_folder);

    // Set while a swatch's colour dialog is open: a rebuild of the form waits until it closes.
    void colour_dialog_open(bool open);

signals:
    void call_to_connection_signal(const QString, const int);
    void msg_display(const QString);

public slots:
    void save_button_slot();

private:
    struct s_read_back
    {
        QString key;
        QString value;
        QString display_name;
    };

    // The control elements, up to the first empty one and at most 200.
    QList<zv_string> controls() const;
    void fill_form();
    void build_form();
    void remove_form();
    void show_super_user_controls();
    QString titled(const QString& text) const;
    // What the control's widgets read back now, one entry per settings key (a colour as value + label).
    QList<s_read_back> read_control(const zv_string& control) const;
    void remember_shown(const zv_string& control);

    // The constructor's text, before the titles are put in.
    QString m_original_spec;
    QString m_last_settings;
    QString m_last_record;
    bool m_last_super_user = false;
    bool m_have_last_call = false;
    bool m_save_pending = false;
    int m_colour_dialogs = 0;
    bool m_rebuild_waiting = false;
    mutable bool m_overflow_logged = false;
    QPointer<QWidget> m_form;
    // The caption, widgets and description of each super-user-only control, shown only to a super user.
    QList<QPointer<QWidget>> m_super_user_widgets;
    // What each setting's widgets showed after the last fill, as they read back: a save sends only the
    // settings whose widgets read back something else now.
    QHash<QString, QString> m_shown;
};
