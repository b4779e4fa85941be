/*
 * Records settings updates by user type and accepts a users table without recording it. Its
 * station flag starts true, unlike the content page's.
 */
#pragma once
#include "stub_page.h"

class zv_page_user_groups : public stub_page
{
    Q_OBJECT

public:
    using stub_page::stub_page;
    bool m_station_connection = true;
    void update_settings(QString, e_user_type type, QString, zv_table*, zv_table*, zv_table*)
    {
        note(QStringLiteral("update_settings:") + QString::number(type));
    }
    void set_users_table(zv_table*) {}

signals:
    void user_link(QString);
};
