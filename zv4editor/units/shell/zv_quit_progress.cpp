/*
 * A 100 ms timer fills the bar tick by tick and, on the tick after it is full, schedules the
 * program's end through zv_quit().
 */
#include "zv_quit_progress.h"

#include "zv_quit.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

zv_quit_progress::zv_quit_progress(QWidget* parent, QString title)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint)
{
    resize(250, 40);
    setWindowTitle(title);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_bar->setRange(0, 250);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);

    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &zv_quit_progress::update_progress_bar);
    m_timer->start();
}

void zv_quit_progress::update_progress_bar()
{
    ++m_ticks;
    if (m_bar)
        m_bar->setValue(m_ticks);
    // Tick 250 fills the bar; tick 251, after about 25.1 s, stops the timer and puts Qt's default
    // message handler back before the quit.
    if (m_ticks == 251) {
        m_timer->stop();
        qInstallMessageHandler(nullptr);
        QTimer::singleShot(100, qApp, &zv_quit);
    }
}
