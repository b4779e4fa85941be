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
    connect(m_edit, SIGNAL(add_change_over_stale_to_content_record_queue(QString, QString, QString)), this,
            SLOT(add_change_over_stale(QString, QString, QString)));
    connect(m_edit, SIGNAL(check_for_content_save(bool)), this, SLOT(check_for_save(bool)));
    connect(m_edit, SIGNAL(msg_display(QString)), this, SIGNAL(msg_display(QString)));
    connect(m_edit, SIGNAL(show_progress(int, QString)), this, SIGNAL(show_progress(int, QString)));
    connect(m_edit, SIGNAL(move_progress(int)), this, SIGNAL(move_progress(int)));
    // The editor's options and tables work on the record the user sees: stored, queued and sent.
    m_edit->m_effective_record = [this] {
        const int index = m_edit ? content_index(m_edit->m_content_id) : -1;
        if (index < 0)
            return m_edit ? m_edit->m_content_record : zv_string();
        return zv_content_records::effective_record(m_content_records.at(index), m_save_queue->unconfirmed());
    };
}

void zv_page_content::feed_editor(const QString& zvid, const QString& tag, const QString& value)
{
    if (!m_edit || m_edit->m_content_id != zvid)
        return;
    m_edit->m_content_record.set(tag, value);
    // The borrow keys are the view form's; what they lend reaches the editor at the end of the batch.
    if (tag == QLatin1String("lend_settings") || zv_content_records::borrow_keys().contains(tag))
        return;
    const int index = content_index(zvid);
    if (index >= 0)
        m_edit->apply_content_feed(tag, m_content_records.at(index).record.m_text);
}

void zv_page_content::feed_editor_borrowing()
{
    if (!m_edit || m_shown_record < 0 || m_shown_record >= m_content_records.size())
        return;
    const s_content_record_details& content = m_content_records.at(m_shown_record);
    if (m_edit->m_content_id != content.zvid)
        return;
    bool changed = false;
    for (const char* key :
         {"pass_rules", "zvcats", "options_and_buttons", "pass_rules_borrow", "options_and_buttons_borrow"})
        changed = changed || m_edit->m_content_record.get_string(QString::fromLatin1(key)) !=
                                 content.record.get_string(QString::fromLatin1(key));
    if (!changed)
        return;
    m_edit->m_content_record = content.record;
    const int selection = m_edit->get_tree_selection_type();
    if (selection == 1 || selection == 2)
        m_edit->refill_version_settings();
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
    for (const s_content_record_details& content : qAsConst(m_content_records)) {
        content_ids << content.zvid;
        // The last lending record is the one whose pass rules the editor's tree offers to copy.
        if (zv_content_records::lends(content)) {
            m_edit->m_pass_rules_source = content.record.m_text;
            m_edit->m_pass_rules_source_name = content.name;
        }
    }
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
        m_edit->m_tree->set_heading(content.name);
}

void zv_page_content::clear_editor()
{
    if (!m_edit)
        return;
    m_edit->clear(true);
    if (m_edit->m_tree)
        m_edit->m_tree->set_heading(
            m_spec.get_string(QStringLiteral("scns_versions_and_screens.column_label")));
}

bool zv_page_content::check_for_save(bool ask)
{
    if (m_read_only)
        return false;
    bool confirmed = false;
    const bool had_queued = !m_save_queue->queued().isEmpty();
    const bool records = check_for_record_save(ask, confirmed);
    // A No dropped the record's queued changes: the editor's options and tables show the stored values.
    if (m_edit && ask && had_queued && !records && m_save_queue->queued().isEmpty())
        m_edit->refill_version_settings();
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
