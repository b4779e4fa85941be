// The log view's days: the request for the days it lacks, the enciphered cache of finished days, and
// the table filled from the day texts.
#include "zv_log_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

const QString k_entry_marker = QStringLiteral("zvlogbrk");

} // namespace

QString zv_log_view::cache_path(const QString& day_name) const
{
    return m_database_folder + QStringLiteral("logs/") + day_name + QStringLiteral(".zvlog");
}

// Only days that have surely ended on the station are kept: the station may keep another time zone, so
// yesterday is fetched again like today.
bool zv_log_view::may_cache(const QString& day_name) const
{
    const QDate day = QDate::fromString(day_name.right(8), QStringLiteral("yyyyMMdd"));
    return day.isValid() && day < m_today().addDays(-1);
}

QString zv_log_view::read_cache(const QString& day_name)
{
    QFile file(cache_path(day_name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    file.close();
    const QString text = m_cipher.decrypt_to_string(bytes);
    if (!text.contains(k_entry_marker)) {
        // Only days with entries are kept, so this file is damaged: the day is fetched again.
        zv_string().log_event(
            sev_warning, QStringLiteral("log cache file is damaged and will be fetched again: ") + day_name,
            event_editor);
        QFile::remove(cache_path(day_name));
        return QString();
    }
    return text;
}

void zv_log_view::find_slot()
{
    if (!m_log_start_date.m_date_edit || !m_log_end_date.m_date_edit || !m_log_table)
        return;
    m_day_names.clear();
    m_day_texts.clear();
    const QDate last = m_log_end_date.m_date_edit->date();
    for (QDate day = m_log_start_date.m_date_edit->date(); day.isValid() && day <= last;
         day = day.addDays(1)) {
        m_day_names << m_current_log_type + QStringLiteral("_") + day.toString(QStringLiteral("yyyyMMdd"));
        m_day_texts << QString();
    }
    QStringList wanted;
    for (const QString& name : qAsConst(m_day_names)) {
        if (m_database_folder.isEmpty() || !QFile::exists(cache_path(name)))
            wanted << name;
    }
    if (wanted.isEmpty()) {
        display_log_files();
        return;
    }
    clear_log_display(1);
    m_log_model->set_waiting(m_texts.get_string(QStringLiteral("holding_msg")));
    // The severity column is narrow: the waiting text runs on over the details column.
    m_log_table->setSpan(0, 4, 1, 2);
    emit call_to_connection_signal(QStringLiteral("<cmd>editor_log_request</cmd><log_tag>") + m_log_tag +
                                       QStringLiteral("</log_tag><zvlogs>") +
                                       wanted.join(QStringLiteral("zvlg55")) + QStringLiteral("</zvlogs>"),
                                   20000);
}

void zv_log_view::data_available_slot(QString type, QString data)
{
    if (type != QLatin1String("log_files"))
        return;
    const zv_string reply(data);
    if (reply.get_string(QStringLiteral("log_tag")) != m_log_tag)
        return;
    int strangers = 0;
    for (const QString& record_text :
         reply.get_clean_list(QStringLiteral("log_file_data"), QStringLiteral("zv_lgfile_65_zv"))) {
        const zv_string record(record_text);
        const QString name = record.get_string(QStringLiteral("fname"));
        const QString text = record.get_string(QStringLiteral("fdata"));
        const int at = m_day_names.indexOf(name);
        if (at < 0) {
            ++strangers;
            continue;
        }
        // An empty day may be a passing failure on the station: it is asked for again next time.
        if (!text.isEmpty() && !m_database_folder.isEmpty() && may_cache(name) &&
            QDir().mkpath(m_database_folder + QStringLiteral("logs/"))) {
            QSaveFile file(cache_path(name));
            if (file.open(QIODevice::WriteOnly)) {
                file.write(m_cipher.encrypt_string(text).toUtf8());
                file.commit();
            }
        }
        m_day_texts[at] = text;
    }
    if (strangers > 0)
        zv_string().log_event(sev_warning,
                              QStringLiteral("log reply held records that were not asked for: ") +
                                  QString::number(strangers),
                              event_editor);
    display_log_files();
}

void zv_log_view::display_log_files()
{
    if (!m_log_table)
        return;
    // Read by reference into the day texts: only the cells are copied.
    QVector<QStringRef> entries;
    for (int i = 0; i < m_day_names.size(); ++i) {
        if (m_day_texts.at(i).isEmpty() && !m_database_folder.isEmpty())
            m_day_texts[i] = read_cache(m_day_names.at(i));
        entries << m_day_texts.at(i).splitRef(k_entry_marker, Qt::SkipEmptyParts);
    }
    // A long range takes a moment to read: the pointer says so.
    const bool long_display = entries.size() > 5000;
    if (long_display)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    clear_log_display(entries.size());

    QVector<s_log_entry> rows;
    rows.reserve(entries.size());
    s_log_entry row;
    for (const QStringRef& entry : qAsConst(entries)) {
        if (zv_log_model::read_entry(entry, m_severity_names, row))
            rows << std::move(row);
        row = s_log_entry();
    }
    // The filter box's text filters the rows as they come in.
    m_log_model->set_filter(m_filter_text);
    m_log_model->set_entries(std::move(rows));
    // Sorting on again sorts the rows by the header's column, once.
    m_log_table->setSortingEnabled(true);
    if (m_log_view_tick.m_check_box)
        view_change(m_log_view_tick.m_check_box->isChecked());
    if (long_display)
        QApplication::restoreOverrideCursor();
}
