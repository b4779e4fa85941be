// What the preview publish benchmarks share: a screen of the editor's own text objects at a large
// content's size, the heap in use, and a watch on the run's progress dialog.
#ifndef ZV_BENCH_PREVIEW_H
#define ZV_BENCH_PREVIEW_H

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProgressDialog>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <malloc.h>

#include <algorithm>

// The object list of screen `screen`: 30 text objects of styled text, laid out in rows, their ids the
// screen's own.
inline QString zv_bench_text_objects(int screen)
{
    QString objects;
    for (int n = 0; n < 30; ++n) {
        const QString id = QStringLiteral("zv_object-t%1-%2").arg(screen).arg(n);
        objects += QLatin1Char('<') + id +
                   QStringLiteral("><otype>1</otype><position><left>%1</left><top>%2</top>"
                                  "<width>180</width><height>26</height></position>"
                                  "<zvml>%3<zvs>0,1<zvs>Question %4 reads <zvf>like this</zvml></")
                       .arg(n % 4 * 200)
                       .arg(n / 4 * 30)
                       .arg(n % 8)
                       .arg(screen) +
                   id + QLatin1Char('>');
    }
    return objects;
}

// The heap's free bytes that it keeps from the system, in MiB.
inline double zv_bench_heap_kept_free_mib()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.fordblks) / (1024.0 * 1024.0);
}

// While a run's progress dialog is shown: the longest it stood still (neither its label nor its bar
// moved), looked at every 5 ms from the event loop, and the longest it went without a paint.
class zv_bench_progress_watch : public QObject
{
public:
    double longest_ms = 0;
    double unpainted_ms = 0;

    zv_bench_progress_watch()
    {
        m_poll.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_poll, &QTimer::timeout, [this]() { look(); });
    }
    void start()
    {
        m_seen.clear();
        m_still.invalidate();
        m_painted.invalidate();
        qApp->installEventFilter(this);
        m_poll.start(5);
    }
    void stop()
    {
        look();
        m_poll.stop();
        qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            qobject_cast<QProgressDialog*>(static_cast<QWidget*>(watched)->window())) {
            note_unpainted();
            m_painted.start();
        }
        return false;
    }

private:
    void note_unpainted()
    {
        if (m_painted.isValid())
            unpainted_ms = std::max(unpainted_ms, double(m_painted.nsecsElapsed()) / 1e6);
    }

    void look()
    {
        QString seen;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QProgressDialog*>(widget))
                if (dialog->isVisible())
                    seen = dialog->labelText() + QLatin1Char('|') + QString::number(dialog->value());
        if (m_still.isValid())
            longest_ms = std::max(longest_ms, double(m_still.nsecsElapsed()) / 1e6);
        if (seen.isEmpty())
            m_painted.invalidate();
        else
            note_unpainted();
        if (seen != m_seen || seen.isEmpty()) {
            m_seen = seen;
            if (seen.isEmpty())
                m_still.invalidate();
            else
                m_still.start();
        }
    }

    QTimer m_poll;
    QString m_seen;
    QElapsedTimer m_still;
    QElapsedTimer m_painted;
};

#endif // ZV_BENCH_PREVIEW_H
