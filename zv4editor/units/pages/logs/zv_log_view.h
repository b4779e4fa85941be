// One log view of the logs page: a log type, a range of days, a text filter and the table of the
// station's log entries; finished past days are kept in an enciphered cache of the connection's
// database folder. Owned by the logs page, one per tab.
#pragma once

#include "zv_encrypt.h"
#include "zv_log_table.h"
#include "zv_row_run.h"
#include "zv_string.h"
#include "zv_widget.h"

#include <QDate>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class zv_log_view : public QWidget
{
    Q_OBJECT

public:
    zv_log_view(QWidget* parent, QString specification, int view_number);
    ~zv_log_view() override;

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
    // Fills the table in slices from the event loop: first the days read (a day counting as one step
    // and one more per k_step_bytes of its text), then the entries turned into rows; m_slice_rows
    // steps a slice. A new display, a search and clear() end a display still going.
    zv_row_run* m_display_run = nullptr;
    static constexpr int k_step_bytes = 256;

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
    struct s_log_display;

    bool may_cache(const QString& day_name) const;
    QString read_cache(const QString& folder, const QString& day_name);
    void read_day(s_log_display& display, int day);
    void turn_entries_into_rows(std::shared_ptr<s_log_display> display);
    void show_reading(const QString& key, const QString& count_marker, int done, int count);
    void end_display(s_log_display& display);
    // Ends a display still going; its rows so far are let go of.
    void stop_display();
    void set_wait_cursor(bool waiting);

    bool m_wait_cursor = false;
};
