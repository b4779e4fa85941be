// The database page of a view: a scrollable form, described control by control by the specification's
// "database_spec", in which the user reads and changes the station's database settings. Owned by the
// view (stacked page 6). Changes go through the pages' save queue, each setting a record of its own, so
// that a refused setting holds back no other and every unconfirmed one is kept in the database folder.
#pragma once

#include "zv_save_queue.h"
#include "zv_string.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QString>
#include <QTimer>

class QGridLayout;
class QPushButton;

class zv_page_database : public QScrollArea
{
    Q_OBJECT

public:
    zv_page_database(QWidget* parent, QString page_specification);

    // Builds the form on the first call, then fills it from the settings, changes not yet confirmed
    // shown over the stored values and what the user is typing kept in place. A call whose arguments
    // equal the last one's returns at once (the view repeats them at every connection update).
    void display_settings(QString settings, bool super_user, QString my_record);
    // The view's change feed, before display_settings: a settings batch without entries while a save
    // is out is the station's refusal of it.
    void update_data(QStringList types, QStringList list);
    // True when this call sent a "db_settings_change" request or an earlier one is still unconfirmed.
    bool check_for_save(bool ask);
    // The user's save, at every door (the page's Save button, File > Save, closing the view, a log-off,
    // a quit): the settings held apart after a refusal go with the others, then check_for_save(ask).
    bool user_save(bool ask);

    // Every setting is a record of the queue under its own key (a colour whole, under its name).
    zv_save_queue* m_save_queue = nullptr;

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
    // Fills the controls from values; only, when not empty, limits it to the controls of those keys,
    // and remember keeps what they read back as the stored state.
    void fill_form(const zv_string& values, const QSet<QString>& only, bool remember);
    void build_form();
    void remove_form();
    void show_super_user_controls();
    QString titled(const QString& text) const;
    void wire_save_queue();
    // Queues the user's changes of an editing widget soon after each one.
    void watch(QWidget* widget);
    // Binds the queue to the database folder and user of the shown settings when they changed.
    void bind_save_queue();
    // Queues what the widgets show beyond the stored and the unconfirmed values; a widget set back
    // to the stored value takes its setting out of the queue.
    void queue_edits();
    // Fills the form from the stored settings and puts the unconfirmed values over them.
    void refill();
    // The name the user knows a setting by; empty when no control holds it.
    QString setting_name(const QString& key) const;
    // What the control's widgets read back now, one entry per settings key (a colour as value + label).
    QList<s_read_back> read_control(const zv_string& control) const;
    void remember_shown(const zv_string& control);

    // The constructor's text, before the titles are put in.
    QString m_original_spec;
    QString m_last_settings;
    QString m_last_record;
    bool m_last_super_user = false;
    bool m_have_last_call = false;
    bool m_queue_bound = false;
    bool m_filling = false;
    QTimer m_edit_timer;
    QString m_queue_folder;
    QString m_queue_user;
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
