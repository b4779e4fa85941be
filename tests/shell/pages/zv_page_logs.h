/*
 * Makes a logs page with three child log views, listed in creation order.
 */
#pragma once
#include "stub_page.h"

class zv_page_logs : public stub_page
{
    Q_OBJECT

public:
    zv_page_logs(QWidget* parent, QString form_text) : stub_page(parent, form_text, QString())
    {
        // Three log views, as the real page makes.
        for (int i = 0; i < 3; ++i) {
            auto* view = new zv_log_view(this);
            // All three get the same name, so a search by name finds them all and only the list
            // tells them apart.
            view->setObjectName(QStringLiteral("edit_class"));
            m_log_views << view;
        }
    }
    QList<QPointer<zv_log_view>> m_log_views;
};
