// One log view of the logs page: a log type, a range of days, a text filter and the table of the
// station's log entries; finished past days are kept in an enciphered cache of the connection's
// database folder. Owned by the logs page, one per tab.
#pragma once

#include "zv_encrypt.h"
#include "zv_log_table.h"
#include "zv_string.h"
#include "zv_widget.h"

#include <QDate>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class zv_log_view : public QWidget
{
    Q_OBJECT

public:
    zv_log_view(QWidget* parent, QString specification, int view_number);

    void apply_text_filter();
    void clear_log_display(int rows);
    void clear();
    void edit_call(QString command);
    void display_log_files();

    // The cache file of one day name.
    QString cache_path(const QString& day_name) const;

    QString m_database_folder;
    QString m_log_tag;
    QString m_filter_text;
    zv_string m_texts;
    zv_encrypt m_cipher;
    zv_widget m_log_type;
    QString m_current_log_type;
    QStringList m_severity_names;
    zv_widget m_log_start_date;
    zv_widget m_log_end_date;
    zv_widget m_log_find_button;
    zv_widget m_log_filter;
    zv_widget m_log_view_tick;
    QPointer<zv_log_table> m_log_table;
    // The table's rows; owned by the view.
    zv_log_model* m_log_model = nullptr;
    QStringList m_day_names;
    QStringList m_day_texts;
    // Today's date; a test sets its own clock.
    std::function<QDate()> m_today = [] { return QDate::currentDate(); };

signals:
    void call_to_connection_signal(const QString, const int);
    void msg_display(const QString);

public slots:
    void log_type_slot(int current);
    void view_change(bool ticked);
    void filter_changed(QString filter_str);
    void find_slot();
    void data_available_slot(QString type, QString data);

private:
    bool may_cache(const QString& day_name) const;
    QString read_cache(const QString& day_name);
};
