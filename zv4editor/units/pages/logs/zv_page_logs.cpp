#include "zv_page_logs.h"

#include <QTabWidget>
#include <QVBoxLayout>

zv_page_logs::zv_page_logs(QWidget* parent, QString specification) : QWidget(parent), m_texts(specification)
{
    auto* layout = new QVBoxLayout(this);
    m_log_tabs = new QTabWidget(this);
    for (int number = 0; number < 3; ++number) {
        auto* view = new zv_log_view(this, specification, number);
        connect(view, &zv_log_view::msg_display, this, &zv_page_logs::msg_display);
        connect(view, &zv_log_view::call_to_connection_signal, this,
                &zv_page_logs::call_to_connection_signal);
        m_log_tabs->addTab(view, m_texts.get_string(QStringLiteral("logs_tab_label")));
        m_log_views << view;
    }
    layout->addWidget(m_log_tabs, 0);
}

void zv_page_logs::clear()
{
    for (const QPointer<zv_log_view>& view : qAsConst(m_log_views)) {
        if (view)
            view->clear();
    }
}
