// The status line of unsaved changes. It looks at the save queues of every page of the window twice
// a second (a page's queue holds what is queued, in flight and, for the content editor, every change
// not yet confirmed), so that a save, an edit or a confirmation shows without a modal box.
#include "zv4editor.h"

#include "zv_save_queue.h"

#include <QLabel>
#include <QSet>
#include <QStatusBar>

namespace {

constexpr int look_interval_ms = 500;

} // namespace

void zv4editor::make_save_status()
{
    m_save_status = new QLabel(this);
    m_save_status->setObjectName(QStringLiteral("save_status"));
    m_save_status->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(m_save_status, 1);
    auto* look = new QTimer(this);
    look->setInterval(look_interval_ms);
    connect(look, &QTimer::timeout, this, &zv4editor::update_save_status);
    look->start();
}

void zv4editor::update_save_status()
{
    if (!m_save_status)
        return;
    QSet<QString> waiting;
    bool sending = false;
    int kept = 0;
    for (const zv_save_queue* queue : findChildren<zv_save_queue*>()) {
        for (const s_change& change : queue->unconfirmed())
            waiting.insert(queue->file_path() + QLatin1Char('\n') + change.zvid);
        sending = sending || queue->sending();
        kept += queue->kept_count();
    }
    QString text;
    if (!waiting.isEmpty())
        text =
            main_text(sending ? QStringLiteral("save_status_sending") : QStringLiteral("save_status_unsaved"))
                .replace(QLatin1String("%n"), QString::number(waiting.size()));
    // Changes kept over a log-off are not saved: they wait for the next log-on.
    else if (kept > 0)
        text =
            main_text(QStringLiteral("save_status_kept")).replace(QLatin1String("%n"), QString::number(kept));
    else if (m_save_waiting || m_save_asked)
        text = main_text(QStringLiteral("save_status_saved"));
    else
        return;
    m_save_waiting = !waiting.isEmpty() || kept > 0;
    m_save_asked = false;
    m_save_status->setText(text);
}
