/*
 * Stands in for a content page that owns an editor and two tabs. Calls are recorded in the shared
 * list, and start_editing also switches to the remembered tab, so a test can see its effect.
 */
#pragma once
#include "stub_page.h"

#include <QTabWidget>

class zv_page_content : public stub_page
{
    Q_OBJECT

public:
    zv_page_content(QWidget* parent, QString form_text, QString display_levels)
        : stub_page(parent, form_text, display_levels)
    {
        /* The default member values are set before this body runs, so the null defaults do not
           overwrite these pointers. Both widgets are children of the page and go with it. */
        m_edit = new zv_edit(this);
        m_tabs = new QTabWidget(this);
        m_tabs->addTab(new QWidget, QStringLiteral("one"));
        m_tabs->addTab(new QWidget, QStringLiteral("two"));
    }
    void update_settings(QString, e_user_type type, QString, zv_table*, zv_table*, zv_table*, zv_table*)
    {
        note(QStringLiteral("update_settings:") + QString::number(type));
    }
    void display_previous_content(bool) { note(QStringLiteral("display_previous_content")); }
    void start_editing()
    {
        note(QStringLiteral("start_editing"));
        /* The first tab added is current at the start, so with the default of 1 this visibly
           changes to the second. */
        m_tabs->setCurrentIndex(m_last_content_tab);
    }

    bool m_screens_available = false;
    bool m_station_connection = false;
    zv_edit* m_edit = nullptr;
    int m_shown_record = -1;
    QTabWidget* m_tabs = nullptr;
    int m_last_content_tab = 1;

signals:
    void show_progress(int, QString);
    void move_progress(int);
    void call_to_sync_update();

public slots:
    void upload_update(int parts) { note(QStringLiteral("upload_update:") + QString::number(parts)); }
};
