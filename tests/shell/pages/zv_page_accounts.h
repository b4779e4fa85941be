/*
 * Records the settings updates and view-button calls an accounts page gets, keeping only the user
 * type, as a number, of the settings.
 */
#pragma once
#include "stub_page.h"

class zv_page_accounts : public stub_page
{
    Q_OBJECT

public:
    using stub_page::stub_page;
    void update_settings(QString, e_user_type type, QString, zv_table*)
    {
        note(QStringLiteral("update_settings:") + QString::number(type));
    }
    void view_button_slot(QString zvid) { note(QStringLiteral("view_button_slot:") + zvid); }
};
