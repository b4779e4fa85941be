// The log view's days: the request for the days it lacks, the enciphered cache of finished days, and
// the table filled from the day texts.
#include "zv_log_view.h"

#include "zv_table_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

const QString k_entry_marker = QStringLiteral("zvlogbrk");
const QString k_field_separator = QStringLiteral("zvlogsep");

QString shown_time(const QString& stamp)
{
    QString time = stamp.left(12);
    for (int at : {10, 8, 6, 4}) {
        if (time.size() < at)
            time = time.leftJustified(at, QLatin1Char(' '));
        time.insert(at, at == 10 ? QLatin1Char(':') : at == 8 ? QLatin1Char(' ') : QLatin1Char('-'));
    }
    return time;
}

// The stamp as written, without a time zone: reading the local zone for every entry would cost more than
// the rest of the row.
QDateTime entry_time(const QString& stamp)
{
    if (stamp.size() != 14)
        return QDateTime();
    for (QChar digit : stamp) {
        if (digit < QLatin1Char('0') || digit > QLatin1Char('9'))
            return QDateTime();
    }
    auto number = [&stamp](int from, int length) { return stamp.midRef(from, length).toInt(); };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    const QTime time(number(8, 2), number(10, 2), number(12, 2));
    return date.isValid() && time.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
}

QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(int(alignment));
    return item;
}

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
    m_log_table->setItem(0, 4, new QTableWidgetItem(m_texts.get_string(QStringLiteral("holding_msg"))));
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
    QStringList entries;
    for (int i = 0; i < m_day_names.size(); ++i) {
        if (m_day_texts.at(i).isEmpty() && !m_database_folder.isEmpty())
            m_day_texts[i] = read_cache(m_day_names.at(i));
        entries << m_day_texts.at(i).split(k_entry_marker, Qt::SkipEmptyParts);
    }
    // A long range takes a moment to lay out: the pointer says so.
    const bool long_display = entries.size() > 5000;
    if (long_display)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    clear_log_display(entries.size());

    // The table paints once, when it is full, not after every cell.
    m_log_table->setUpdatesEnabled(false);
    int row = 0;
    for (const QString& entry : qAsConst(entries)) {
        const QStringList fields = entry.split(k_field_separator);
        if (fields.size() < 5)
            continue;
        QTableWidgetItem* time = cell(shown_time(fields.at(0)), Qt::AlignTop | Qt::AlignHCenter);
        const QDateTime stamp = entry_time(fields.at(0));
        if (stamp.isValid())
            time->setToolTip(stamp.toString(QStringLiteral("hh:mm ap, dddd, d MMMM, yyyy")));
        m_log_table->setItem(row, 2, time);
        m_log_table->setItem(row, 3, cell(fields.at(2), Qt::AlignTop | Qt::AlignLeft));

        bool number_ok = false;
        int severity = fields.at(3).toInt(&number_ok);
        if (!number_ok)
            severity = 0;
        const QString severity_text = severity >= 0 && severity < m_severity_names.size()
                                          ? m_severity_names.at(severity)
                                          : fields.at(1);
        QTableWidgetItem* severity_cell = cell(severity_text, Qt::AlignTop | Qt::AlignHCenter);
        if (severity == 1)
            severity_cell->setBackground(QBrush(Qt::yellow, Qt::SolidPattern));
        else if (severity == 2)
            severity_cell->setBackground(QBrush(QColor(QStringLiteral("#ff9600")), Qt::SolidPattern));
        else if (severity == 3)
            severity_cell->setBackground(QBrush(QColor(QStringLiteral("#ff8888")), Qt::SolidPattern));
        m_log_table->setItem(row, 4, severity_cell);
        m_log_table->setItem(row, 5, cell(fields.at(4), Qt::AlignTop | Qt::AlignLeft));
        ++row;
    }
    m_log_table->setRowCount(row);
    m_log_table->setSortingEnabled(true);
    m_log_table->setUpdatesEnabled(true);
    if (m_log_view_tick.m_check_box)
        view_change(m_log_view_tick.m_check_box->isChecked());
    apply_text_filter();
    if (long_display)
        QApplication::restoreOverrideCursor();
}
