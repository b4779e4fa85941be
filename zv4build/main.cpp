#include "zv_main_app.h"
#include "zv_string.h"

#include <QCoreApplication>

#ifdef __GLIBC__
#include <malloc.h>
#endif

zv_main_app* g_zv_main_app = nullptr;

int main(int argc, char* argv[])
{
#ifdef __GLIBC__
    // The run's large buffers (the message read, the pages, the parts sent) come and go once each: from
    // the system and back to it, so that freed ones do not stay resident beside the next.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool ok = false;
    const quint16 port = arguments.size() >= 2 ? arguments.at(1).toUShort(&ok, 10) : 0;
    if (!ok || port == 0) {
        zv_string().log_event(sev_fatal, QStringLiteral("Port not found. Build start failure."),
                              event_editor);
        return -1;
    }
    // Lives until the process ends; it ends the event loop itself.
    g_zv_main_app = new zv_main_app(port);
    return QCoreApplication::exec();
}
