// The log view's days: the request for the days it lacks, the enciphered cache of finished days, and
// the table filled from the day texts.
#include "zv_log_view.h"

#include "zv_release_slices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <vector>

namespace {

const QString k_entry_marker = QStringLiteral("zvlogbrk");

QString cache_file(const QString& folder, const QString& day_name)
{
    return folder + QStringLiteral("logs/") + day_name + QStringLiteral(".zvlog");
}

} // namespace

// One display of the day texts, read in steps; the folder and the days are those of its start.
struct zv_log_view::s_log_display
{
    QString folder;
    QStringList names;
    // One text a day, never resized: the entries point into them.
    std::vector<QString> texts;
    // The first step of each day, and the steps of every day.
    QVector<int> day_steps;
    int read_steps = 0;
    int next_day = 0;
    QVector<QStringRef> entries;
    QVector<s_log_entry> rows;

    // The rows of a display ended early go a slice per turn.
    ~s_log_display() { zv_release_slices::let_go(std::move(rows)); }
};

QString zv_log_view::cache_path(const QString& day_name) const
{
    return cache_file(m_database_folder, day_name);
}

// Only days that have surely ended on the station are kept: the station may keep another time zone, so
// yesterday is fetched again like today.
bool zv_log_view::may_cache(const QString& day_name) const
{
    const QDate day = QDate::fromString(day_name.right(8), QStringLiteral("yyyyMMdd"));
    return day.isValid() && day < m_today().addDays(-1);
}

QString zv_log_view::read_cache(const QString& folder, const QString& day_name)
{
    QFile file(cache_file(folder, day_name));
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
        QFile::remove(cache_file(folder, day_name));
        return QString();
    }
    return text;
}

void zv_log_view::find_slot()
{
    if (!m_log_start_date.m_date_edit || !m_log_end_date.m_date_edit || !m_log_table)
        return;
    // A display still going belongs to the former search.
    stop_display();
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
    auto display = std::make_shared<s_log_display>();
    display->folder = m_database_folder;
    display->names = m_day_names;
    display->texts.reserve(size_t(m_day_names.size()));
    for (int day = 0; day < m_day_names.size(); ++day) {
        display->texts.push_back(m_day_texts.value(day));
        qint64 size = display->texts.back().size();
        if (size == 0 && !display->folder.isEmpty())
            size = QFileInfo(cache_file(display->folder, m_day_names.at(day))).size();
        display->day_steps << display->read_steps;
        // A day of more than 256 MB counts as one of 256 MB: the steps of a year's days stay countable.
        display->read_steps += 1 + int(qMin<qint64>(size / k_step_bytes, 1 << 20));
    }
    // The rows shown so far go at once from the table, and a slice per turn from memory.
    clear_log_display(0);
    m_display_run->start([display]() { return display->read_steps; }, {},
                         [this, display](int step) {
                             s_log_display& reading = *display;
                             if (reading.next_day < reading.day_steps.size() &&
                                 step == reading.day_steps.at(reading.next_day))
                                 read_day(reading, reading.next_day++);
                         },
                         [this, display](int, int) {
                             show_reading(QStringLiteral("log_reading_days_msg"), QStringLiteral("__days__"),
                                          display->next_day, display->names.size());
                         },
                         [this, display]() { turn_entries_into_rows(display); });
}

void zv_log_view::read_day(s_log_display& display, int day)
{
    QString& text = display.texts[size_t(day)];
    if (text.isEmpty() && !display.folder.isEmpty()) {
        text = read_cache(display.folder, display.names.at(day));
        // Kept as the search's text of the day, as long as the view holds the same search.
        if (day < m_day_texts.size() && m_day_names.value(day) == display.names.at(day))
            m_day_texts[day] = text;
    }
    display.entries << text.splitRef(k_entry_marker, Qt::SkipEmptyParts);
}

void zv_log_view::turn_entries_into_rows(std::shared_ptr<s_log_display> display)
{
    display->rows.reserve(display->entries.size());
    m_display_run->start([display]() { return display->entries.size(); }, {},
                         [this, display](int index) {
                             s_log_entry row;
                             if (zv_log_model::read_entry(display->entries.at(index), m_severity_names, row))
                                 display->rows << std::move(row);
                         },
                         [this](int done, int count) {
                             show_reading(QStringLiteral("log_reading_entries_msg"),
                                          QStringLiteral("__entries__"), done, count);
                         },
                         [this, display]() { end_display(*display); });
}

void zv_log_view::show_reading(const QString& key, const QString& count_marker, int done, int count)
{
    if (!m_log_table)
        return;
    set_wait_cursor(true);
    m_log_model->set_waiting(m_texts.get_string(key)
                                 .replace(QStringLiteral("__done__"), QString::number(done))
                                 .replace(count_marker, QString::number(count)));
    // As the fetch's waiting text: over the details column too.
    if (m_log_table->columnSpan(0, 4) != 2)
        m_log_table->setSpan(0, 4, 1, 2);
}

void zv_log_view::end_display(s_log_display& display)
{
    set_wait_cursor(false);
    if (!m_log_table)
        return;
    m_log_table->clearSpans();
    // The filter box's text filters the rows as they come in.
    m_log_model->set_filter(m_filter_text);
    m_log_model->set_entries(std::move(display.rows));
    // Sorting on again sorts the rows by the header's column, once.
    m_log_table->setSortingEnabled(true);
    if (m_log_view_tick.m_check_box)
        view_change(m_log_view_tick.m_check_box->isChecked());
    display.entries.clear();
}

void zv_log_view::stop_display()
{
    if (m_display_run)
        m_display_run->stop();
    set_wait_cursor(false);
}

void zv_log_view::set_wait_cursor(bool waiting)
{
    // A long display shows the wait pointer until its rows are in.
    if (waiting == m_wait_cursor)
        return;
    m_wait_cursor = waiting;
    if (waiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
