// Draws the home page's small pictures into the folder given on the command line: the help-link
// mark, the server, and one figure per user type (user0.png for guests up to user5.png for super users,
// user.png when the type is missing).
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A head and shoulders in the type's colour; a super user's figure wears a star.
QImage figure(const QColor& colour, bool star)
{
    QImage image = canvas(18, 18);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(9, 5.5), 3.6, 3.6);
    QPainterPath shoulders;
    shoulders.moveTo(2.5, 17);
    shoulders.cubicTo(2.5, 9.5, 15.5, 9.5, 15.5, 17);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    if (star) {
        p.setBrush(QColor(0xf2, 0xb1, 0x34));
        p.drawEllipse(QPointF(14.5, 3.5), 2.6, 2.6);
    }
    return image;
}

QImage server()
{
    QImage image = canvas(18, 18);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2f, 0x3e, 0x4e), 1.2));
    for (int slot = 0; slot < 3; ++slot) {
        p.setBrush(QColor(0xe8, 0xf3, 0xf5));
        p.drawRoundedRect(QRectF(2.5, 1.5 + slot * 5.2, 13, 4.4), 1.2, 1.2);
        p.setBrush(QColor(0x1f, 0x8a, 0x9e));
        p.drawEllipse(QPointF(12.6, 3.7 + slot * 5.2), 0.9, 0.9);
    }
    return image;
}

// A round play mark: the help links lead to pages and films.
QImage help_link()
{
    QImage image = canvas(30, 30);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x8a, 0x9e));
    p.drawEllipse(QRectF(2, 2, 26, 26));
    p.setBrush(Qt::white);
    QPainterPath play;
    play.moveTo(12, 9);
    play.lineTo(21, 15);
    play.lineTo(12, 21);
    play.closeSubpath();
    p.drawPath(play);
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: zv_draw_home_icons <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    QDir().mkpath(folder);
    const QColor types[] = {QColor(0x9e, 0x9e, 0x9e), QColor(0x4c, 0xaf, 0x50), QColor(0x1f, 0x8a, 0x9e),
                            QColor(0x3f, 0x51, 0xb5), QColor(0x8e, 0x24, 0xaa), QColor(0xc6, 0x28, 0x28)};
    bool ok = true;
    for (int type = 0; type < 6; ++type)
        ok &= figure(types[type], type == 5).save(folder + QStringLiteral("user%1.png").arg(type));
    ok &= figure(types[0], false).save(folder + QStringLiteral("user.png"));
    ok &= server().save(folder + QStringLiteral("server.png"));
    ok &= help_link().save(folder + QStringLiteral("empty_video.png"));
    return ok ? 0 : 1;
}
