// The client's entry point: finds the installation and the database folder, decides whether this run
// logs, and runs the main window until its last window closes.
#include "zv4editor.h"
#include "zv_heap.h"
#include "zv_log_output.h"
#include "zv_quit.h"
#include "zv_string.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QSplashScreen>

int main(int argc, char* argv[])
{
    zv_prepare_heap();
    QApplication app(argc, argv);
    // Every installation file is found through "../Resources/" from here.
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    QSplashScreen splash(QPixmap(QStringLiteral("../Resources/resources/splash.png")));
    splash.show();
    app.processEvents();

    zv_string settings;
    settings.load_file(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/settings.txt"));
    const QString database_folder = database_folder_from_settings(settings.m_text);

    prepare_editor_log(database_folder);
    qInstallMessageHandler(log_output);

    // The available area leaves out panels and docks, which a window placed under them would hide in.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    zv4editor window(nullptr, Qt::Window, database_folder, screen);
    window.show();
    splash.finish(&window);

    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    // Showing the window runs events: another client's answer or a failed start may already have ended
    // the run.
    if (zv_quit_requested())
        return 0;
    return app.exec();
}
