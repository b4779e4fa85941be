/*
 * Puts three log views, built from one specification, on tabs and chains their signals to the
 * page's own, so that its owner connects only once. Each view's number is also its log tag, by
 * which it picks its own replies out of those it is handed. A tab's title follows the log type
 * chosen in its view.
 */
#include "zv_page_logs.h"

#include <QComboBox>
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
        // Three tabs of one title are told apart by their number, then by the log type they show.
        const QString title = m_texts.get_string(QStringLiteral("logs_tab_label"));
        m_log_tabs->addTab(view, title + QLatin1Char(' ') + QString::number(number + 1));
        if (QComboBox* types = view->m_log_type.m_combo_box) {
            connect(types, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    [this, view, title, types]() {
                        // The tab is looked up at each change, and -1 means the view is no longer
                        // on one. Back at "none", the second tab gets its title with " 2" again.
                        const int tab = m_log_tabs->indexOf(view);
                        const bool none = types->currentData().toString() == QLatin1String("none");
                        if (tab >= 0 && !none)
                            m_log_tabs->setTabText(tab, title + QStringLiteral(": ") + types->currentText());
                        else if (tab >= 0)
                            m_log_tabs->setTabText(tab, title + QLatin1Char(' ') + QString::number(tab + 1));
                    });
        }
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
