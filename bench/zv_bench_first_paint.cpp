// Preloaded (LD_PRELOAD) into a Qt Widgets program: once the first main window has painted, writes
// "zv_first_paint" to the standard output, so that a benchmark times any program to its painted window
// the same way, from outside and without a hook in the program. With ZV_FIRST_PAINT_EXIT set the program
// ends there, so that a profiler (valgrind --tool=callgrind) counts the start-up alone.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

class first_paint_filter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && qobject_cast<QMainWindow*>(watched)) {
            m_seen = true;
            // Posted: it runs once this paint and the flush of the window's backing store are done.
            QTimer::singleShot(0, [] {
                std::fputs("zv_first_paint\n", stdout);
                std::fflush(stdout);
                if (qEnvironmentVariableIsSet("ZV_FIRST_PAINT_EXIT"))
                    std::_Exit(0);
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

void install()
{
    QCoreApplication::instance()->installEventFilter(new first_paint_filter);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
