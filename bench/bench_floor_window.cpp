// The anchor of the start-up benchmark: a minimal Qt Widgets program that shows a main window of the
// editor's size and runs its event loop.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1130, 870);
    window.show();
    return app.exec();
}
