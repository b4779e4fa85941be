// The analysis page of a view: four report tabs (results summary, question analysis, security,
// database) whose selectors follow the user's rights and whose reports the station computes. Built once
// by the view (its parent), which wires it to a connection.
#pragma once

#include "zv_report_areas.h"
#include "zv_results.h"
#include "zv_string.h"
#include "zv_types.h"

#include <QParallelAnimationGroup>
#include <QPointer>
#include <QString>
#include <QTabWidget>

class QComboBox;
class QTextEdit;
class QWidget;
class zv_splitter;
class zv_table;

class zv_page_analysis : public QTabWidget
{
    Q_OBJECT

public:
    zv_page_analysis(QWidget* parent, QString spec);
    ~zv_page_analysis() override;

    void show_results_splitters(bool show);
    void clear();
    void update_db_settings(QString settings, QString my_record, e_user_type my_type,
                            zv_table* content_records);

    zv_string m_spec;
    QPointer<zv_splitter> m_results_splitter;
    s_results_browser m_results_browser;
    QPointer<zv_splitter> m_qa_splitter;
    s_qa_browser m_qa_browser;
    zv_string m_settings;
    e_user_type m_my_type = user_none;
    zv_string m_my_record;
    QPointer<zv_table> m_content_records;
    QPointer<QParallelAnimationGroup> m_animation_group;
    QPointer<zv_results> m_results_maker;
    QPointer<QWidget> m_security_tab;
    QPointer<QComboBox> m_security_selector;
    QPointer<QTextEdit> m_security_view;
    QPointer<QWidget> m_database_tab;
    QPointer<QComboBox> m_database_selector;
    QPointer<QTextEdit> m_database_view;
    bool m_block_select = true;
    // The subjects of the report requests that wait for their replies.
    zv_report_subjects m_subjects;

signals:
    void call_to_connection_signal(QString command, int time_out_ms);
    void msg_display(QString text);

public slots:
    void data_available_slot(QString type, QString data);

private slots:
    void results_report_select(int selection);
    void qa_report_select(int selection);
    void security_report_select(int selection);
    void database_report_select(int selection);
    void individual_results(QString selection, int type);

private:
    QWidget* build_heading(QWidget* parent, int height, QPointer<QComboBox>& selector,
                           QPointer<QLabel>& title, QPointer<QLabel>& analysed,
                           QPointer<QLabel>& not_included, const char* slot);
    QWidget* build_report_tab(QPointer<QComboBox>& selector, QPointer<QTextEdit>& view, const char* slot);
    void fit_tab(QWidget* page, const QString& setting, const QString& title_key, bool allowed);
    // Sends one request and notes its subject.
    void ask(const QString& folder, const QString& subject, const QString& suffix, bool no_account);
    QString selected(QComboBox* selector) const;
};
