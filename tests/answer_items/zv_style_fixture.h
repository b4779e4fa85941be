// A style folder for the answer item tests, drawn on the fly: button pictures (style 0, pictures 1 to 3)
// and true/false pictures (1 to 7) in colours of their own, two hotspot styles, the tick and cross, and
// the style settings text that names them, with the score badge's sizes and colours.
#pragma once

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTemporaryDir>

struct zv_style_fixture
{
    QTemporaryDir dir;

    // Picture k of a set has a colour of its own, so that a test can tell which one shows.
    static QColor colour_of(int picture) { return QColor::fromHsv((picture * 47) % 360, 200, 230).toRgb(); }

    static QImage drawn(int width, int height, const QColor& colour, const QString& label = QString())
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(colour);
        if (!label.isEmpty()) {
            QPainter painter(&image);
            painter.setPen(Qt::black);
            painter.drawText(image.rect(), Qt::AlignCenter, label);
        }
        return image;
    }

    QString folder() const { return dir.path() + QLatin1Char('/'); }

    // A set of pictures named stem + k + suffix in `where` (the style folder when empty).
    void write_set(const QString& stem, int count, int width, int height,
                   const QString& where = QString()) const
    {
        const QString base = where.isEmpty() ? folder() : where;
        for (int picture = 1; picture <= count; ++picture)
            drawn(width, height, colour_of(picture), QString::number(picture))
                .save(base + stem + QString::number(picture) + QStringLiteral(".png"));
    }

    // A tick (a green check) and a cross (a red X) as PNG files.
    void write_tick_and_cross() const
    {
        QImage tick(16, 16, QImage::Format_ARGB32);
        tick.fill(Qt::transparent);
        QPainter paint_tick(&tick);
        paint_tick.setPen(QPen(QColor(0, 160, 0), 3));
        paint_tick.drawLine(2, 8, 6, 13);
        paint_tick.drawLine(6, 13, 14, 2);
        paint_tick.end();
        tick.save(folder() + QStringLiteral("tick.png"));
        QImage cross(16, 16, QImage::Format_ARGB32);
        cross.fill(Qt::transparent);
        QPainter paint_cross(&cross);
        paint_cross.setPen(QPen(QColor(200, 0, 0), 3));
        paint_cross.drawLine(2, 2, 14, 14);
        paint_cross.drawLine(14, 2, 2, 14);
        paint_cross.end();
        cross.save(folder() + QStringLiteral("cross.png"));
    }

    // A 1x1 GIF, to tell which of several tick files was taken.
    void write_gif(const QString& name) const
    {
        QFile file(folder() + name + QStringLiteral(".gif"));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000"
                                           "010001000002024401003b"));
    }

    // Button style 0 ("Blue": pictures of 80 x 40) and true/false pictures of 200 x 40; the names of
    // `styles` button styles in all; two hotspot styles and the score badge.
    QString settings(int styles = 1) const
    {
        QString text = QStringLiteral("<button_styles>");
        for (int number = 0; number < styles; ++number)
            text += QStringLiteral("<bs%1><name>Style %1</name><select><file_name>button</file_name></select>"
                                   "<tf><file_name>tf</file_name></tf><suffix>.png</suffix></bs%1>")
                        .arg(number);
        text += QStringLiteral(
            "</button_styles><hotspot_styles>"
            "<hs0><name>Red</name><fill_colour>ff0000</fill_colour><normal>0.4</normal><over>0.7</over>"
            "<down>1</down></hs0>"
            "<hs1><name>Blue</name><fill_colour>0000ff</fill_colour><normal>0</normal><down>0.9</down></hs1>"
            "</hotspot_styles><score><width>100</width><height>20</height><line_colour>000000</line_colour>"
            "<fill_colour>ffffff</fill_colour><bar_colour>3366cc</bar_colour><shade_colour>ffffcc"
            "</shade_colour><font_colour>000000</font_colour><overall_width>100</overall_width>"
            "<overall_height>20</overall_height></score>");
        return text;
    }

    zv_style_fixture()
    {
        write_set(QStringLiteral("button"), 3, 80, 40);
        write_set(QStringLiteral("tf"), 7, 200, 40);
        write_tick_and_cross();
    }
};
