// The content page's side of its content editor: the editor in the screens tab, wired to the page, and
// handed the log-on, each record shown and the page's clear.
#include "zv_page_content.h"

#include "zv_content_records.h"
#include "zv_edit.h"
#include "zv_screen_tree.h"

#include <QTimer>
#include <QVBoxLayout>

void zv_page_content::build_screens_tab(QWidget* tab)
{
    m_edit = new zv_edit(this, m_spec.m_text, m_display_levels.get_string(QStringLiteral("screens_tab")));
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    connect(m_edit, SIGNAL(call_to_connection_signal(QString, int)), this,
            SLOT(call_to_connection_slot(QString, int)));
    connect(m_edit, SIGNAL(add_change_to_content_record_queue(QString, QString, QString)), this,
            SLOT(add_change_to_queue(QString, QString, QString)));
    connect(m_edit, SIGNAL(check_for_content_save(bool)), this, SLOT(check_for_save(bool)));
    connect(m_edit, SIGNAL(msg_display(QString)), this, SIGNAL(msg_display(QString)));
    connect(m_edit, SIGNAL(show_progress(int, QString)), this, SIGNAL(show_progress(int, QString)));
    connect(m_edit, SIGNAL(move_progress(int)), this, SIGNAL(move_progress(int)));
}

void zv_page_content::editor_log_on(e_user_type my_type, const QString& my_record, const QString& settings,
                                    zv_table* content_edit)
{
    if (!m_edit)
        return;
    // What the previous log-on left queued goes first.
    m_edit->check_for_save(false);
    m_edit->update_live_controls(m_station_connection);
    QStringList content_ids{QStringLiteral("zv_special_template")};
    for (const s_content_record_details& content : qAsConst(m_content_records))
        content_ids << content.zvid;
    m_edit->update_settings(my_type, my_record, settings, content_edit, content_ids);
}

void zv_page_content::show_record_screens(const s_content_record_details& content, bool screens)
{
    if (!m_edit)
        return;
    m_edit->clear(false);
    if (!screens || !m_screens_available)
        return;
    m_edit->set_content_read_only(m_record_locked);
    m_edit->display_versions_and_questions(content.record.m_text);
    if (m_edit->m_tree)
        m_edit->m_tree->setHeaderLabel(content.name);
}

void zv_page_content::clear_editor()
{
    if (!m_edit)
        return;
    m_edit->clear(true);
    if (m_edit->m_tree)
        m_edit->m_tree->setHeaderLabel(
            m_spec.get_string(QStringLiteral("scns_versions_and_screens.column_label")));
}

bool zv_page_content::check_for_save(bool ask)
{
    if (m_read_only)
        return false;
    bool confirmed = false;
    const bool records = check_for_record_save(ask, confirmed);
    // The screens go after the record; the user who has just said Yes is not asked again.
    const bool screens = m_edit && m_edit->check_for_save(confirmed ? false : ask);
    // A publish request waits for the save; with nothing sent it goes at once, from the event loop.
    if (!records && !screens && m_edit)
        QTimer::singleShot(0, m_edit, [edit = m_edit]() {
            if (edit)
                edit->publish();
        });
    return records || screens;
}
