/*
 * Setting a range resets the bar and shows the window, later positions move the bar, and -1 hides
 * the window until the next range is set.
 */
#include "zv_progress_window.h"

#include <QProgressBar>
#include <QVBoxLayout>

zv_progress_window::zv_progress_window(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint)
{
    resize(250, 40);
    m_bar = new QProgressBar(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
}

void zv_progress_window::set_range_and_title(int range, QString title)
{
    if (!m_bar)
        return;
    m_bar->setRange(0, range);
    m_bar->setValue(0);
    // The split gives at least one part, even for an empty title; a second part such as "%v of %m"
    // replaces the percentage.
    const QStringList parts = title.split(QStringLiteral("<|>"));
    setWindowTitle(parts.first());
    m_bar->setFormat(parts.size() >= 2 ? QStringLiteral(" ") + parts.at(1) : QStringLiteral(" %p%"));
    show();
}

void zv_progress_window::set_position(int position)
{
    if (!m_bar)
        return;
    if (position == -1) {
        hide();
        return;
    }
    m_bar->setValue(position);
}
