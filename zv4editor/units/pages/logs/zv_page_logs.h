// The server logs page of a view: three independent log views on tabs, whose requests and messages the
// page passes on to the view. Owned by the view (stacked page 7).
#pragma once

#include "zv_log_view.h"
#include "zv_string.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QTabWidget;

class zv_page_logs : public QWidget
{
    Q_OBJECT

public:
    zv_page_logs(QWidget* parent, QString specification);

    void clear();

    QList<QPointer<zv_log_view>> m_log_views;
    zv_string m_texts;
    QPointer<QTabWidget> m_log_tabs;

signals:
    void call_to_connection_signal(const QString, const int);
    void msg_display(const QString);
};
