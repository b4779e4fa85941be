/*
 * Stands in for a personal page by recording the view's calls in the shared list and keeping the
 * connection record, user details and progress in members. Progress and information texts are not
 * recorded as calls: only the latest of each is kept.
 */
#pragma once
#include "stub_page.h"

class zv_page_me : public stub_page
{
    Q_OBJECT

public:
    zv_page_me(QWidget* parent, QString form_text) : stub_page(parent, form_text, QString()) {}
    void update_db_settings(QString) { note(QStringLiteral("update_db_settings")); }
    void update_log_on_info() { note(QStringLiteral("update_log_on_info")); }
    void display_main_screen() { note(QStringLiteral("display_main_screen")); }
    void show_connection_progress() { note(QStringLiteral("show_connection_progress")); }
    void hide_connection_progress() { note(QStringLiteral("hide_connection_progress")); }

    zv_string m_connection_record; // a tagged text, as the real page keeps it
    QStringList m_views;
    s_user_details m_my_details;
    QString m_station_address;
    QString m_db_name;
    // Stays -1 until a progress value arrives, so that a reported 0 can be told from none.
    int m_progress = -1;
    QString m_info;

signals:
    void view_change_button(QString);
    void user_link(QString);
    void live_user_info(QString, QString);

public slots:
    void connection_progress(int value) { m_progress = value; }
    void connection_info(QString text) { m_info = text; }
    void get_live_user_info_slot(QString zvid) { note(QStringLiteral("get_live_user_info_slot:") + zvid); }
};
