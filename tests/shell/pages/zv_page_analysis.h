/*
 * Records the database settings an analysis page gets, by user type only, and passes an empty
 * display-level text to its base.
 */
#pragma once
#include "stub_page.h"

class zv_page_analysis : public stub_page
{
    Q_OBJECT

public:
    zv_page_analysis(QWidget* parent, QString form_text) : stub_page(parent, form_text, QString()) {}
    void update_db_settings(QString, QString, e_user_type type, zv_table*)
    {
        note(QStringLiteral("update_db_settings:") + QString::number(type));
    }
};
