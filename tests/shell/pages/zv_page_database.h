/*
 * Records whether a database page was asked to show its settings for a super user, as "super" or
 * "not", and ignores the two texts.
 */
#pragma once
#include "stub_page.h"

class zv_page_database : public stub_page
{
    Q_OBJECT

public:
    zv_page_database(QWidget* parent, QString form_text) : stub_page(parent, form_text, QString()) {}
    void display_settings(QString, bool super_user, QString)
    {
        note(QStringLiteral("display_settings:") +
             (super_user ? QStringLiteral("super") : QStringLiteral("not")));
    }
    QString m_database_folder;
};
