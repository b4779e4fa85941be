// Looking at widgets as a person would: grabs that must show more than a blank rectangle, kept as
// PNG files under the build's tests folder.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QString>

// A grab that is more than a blank rectangle.
inline bool zv_test_shows_something(const QImage& image)
{
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

// The folder for one area's grabs, made when missing.
inline QString zv_test_grab_folder(const QString& build_folder, const QString& name)
{
    const QString folder = build_folder + QStringLiteral("/tests/") + name;
    QDir().mkpath(folder);
    return folder;
}

// Delivers the layouts and paints that a change has posted, and those they post in turn (a bar that
// measures itself at its first paint asks for another layout), however slow the machine: in place of
// a pause guessed long enough for them.
inline void zv_test_lay_out()
{
    for (int round = 0; round < 8; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}
