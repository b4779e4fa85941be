// Draws the pictures that the screen items show (link handles, the empty picture, the audio sign) into
// the folder given on the command line, so that the installation carries them without binary sources.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

// Paints onto a fully transparent canvas, so whatever a callback leaves unpainted stays clear. The
// result is false when the file can't be written; the folder must exist already, since nothing
// here creates it.
bool save(const QString& folder, const char* name, const QSize& size,
          const std::function<void(QPainter&)>& draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // The painter has to let go of the image before it is written out.
    painter.end();
    return image.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// A link handle: a small round tab whose top-left area holds the line's start at (5, 5).
void handle(QPainter& p, const QColor& colour)
{
    // The one-unit outline reaches half a unit past the circle, to 0.5 and 15.5, and so still fits
    // the 16 x 16 canvas.
    p.setPen(QPen(colour.darker(130), 1));
    p.setBrush(colour);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 8), QPointF(11, 8));
    p.drawLine(QPointF(8, 5), QPointF(8, 11));
}

} // namespace

int main(int argc, char** argv)
{
    // Qt takes its own options, such as -platform, out of argc and argv here, so the folder is
    // looked for only afterwards.
    QGuiApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: zv_draw_screen_pictures <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Joined with &= rather than &&, so a failed save doesn't keep the later pictures from being
    // drawn; one failure still makes the exit code 1.
    bool ok = true;
    ok &= save(folder, "text_link", QSize(16, 16), [](QPainter& p) { handle(p, QColor(0x1e, 0x7d, 0x32)); });
    ok &=
        save(folder, "display_link", QSize(16, 16), [](QPainter& p) { handle(p, QColor(0x1f, 0x4e, 0xd8)); });
    ok &=
        save(folder, "control_link", QSize(16, 16), [](QPainter& p) { handle(p, QColor(0x9b, 0x1c, 0x1c)); });
    ok &= save(folder, "feedback", QSize(32, 32), [](QPainter& p) {
        p.setPen(QPen(QColor(0x7a, 0x4b, 0x00), 1.5));
        p.setBrush(QColor(0xff, 0xc1, 0x3b));
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(2, 3, 28, 20), 5, 5);
        // The tail starts at y 22, one unit inside the bubble's bottom edge at 23, so that the two
        // subpaths cross and simplified() can merge them before the outline is drawn.
        bubble.moveTo(9, 22);
        bubble.lineTo(7, 30);
        bubble.lineTo(16, 22);
        p.drawPath(bubble.simplified());
        p.setPen(QPen(QColor(0x7a, 0x4b, 0x00), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 10), QPointF(24, 10));
        p.drawLine(QPointF(8, 16), QPointF(19, 16));
    });
    ok &= save(folder, "empty_picture", QSize(100, 80), [](QPainter& p) {
        p.setPen(QPen(QColor(0x99, 0x99, 0x99), 2, Qt::DashLine));
        p.setBrush(QColor(0xf2, 0xf2, 0xf2));
        // Half of the two-unit pen falls outside the rectangle, so 1 to 99 by 1 to 79 fills the
        // 100 x 80 canvas exactly.
        p.drawRect(QRectF(1, 1, 98, 78));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xbb, 0xbb, 0xbb));
        QPainterPath hills;
        hills.moveTo(12, 66);
        hills.lineTo(38, 34);
        hills.lineTo(54, 52);
        hills.lineTo(66, 40);
        hills.lineTo(88, 66);
        hills.closeSubpath();
        p.drawPath(hills);
        p.drawEllipse(QPointF(70, 22), 7, 7);
    });
    ok &= save(folder, "audio", QSize(64, 64), [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2f, 0x3e, 0x4e));
        QPainterPath speaker;
        speaker.moveTo(10, 24);
        speaker.lineTo(22, 24);
        speaker.lineTo(36, 12);
        speaker.lineTo(36, 52);
        speaker.lineTo(22, 40);
        speaker.lineTo(10, 40);
        speaker.closeSubpath();
        p.drawPath(speaker);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x1f, 0x8a, 0x9e), 4, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree, counted anticlockwise from three o'clock: from -60
        // through 120 degrees the arc opens to the right. Both arcs are centred on y 32, the
        // middle of the speaker.
        p.drawArc(QRectF(30, 20, 16, 24), -60 * 16, 120 * 16);
        p.drawArc(QRectF(30, 12, 28, 40), -60 * 16, 120 * 16);
    });
    return ok ? 0 : 1;
}
