// Draws the shell's icons and splash image into the folder given on the command line, so that the
// installation carries simple, consistent pictures without binary files in the sources.
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVector>

#include <cstdio>
#include <functional>

namespace {

const QColor ink(0x2f, 0x3e, 0x4e);
const QColor accent(0x1f, 0x8a, 0x9e);
const QColor light(0xe8, 0xf3, 0xf5);

// An opaque picture with a palette of its own colours (the low bits of each channel dropped until at most
// 256 remain): a quarter of the bytes to inflate and no alpha to convert when the program loads it.
QImage with_palette(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int drop = 0; drop < 8; ++drop) {
        const uint channel = (0xffu << drop) & 0xffu;
        const QRgb mask = qRgb(int(channel), int(channel), int(channel));
        QHash<QRgb, int> index;
        QVector<QRgb> palette;
        for (int y = 0; y < rgb.height() && palette.size() <= 256; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width() && palette.size() <= 256; ++x) {
                const QRgb colour = line[x] & mask;
                if (!index.contains(colour)) {
                    index.insert(colour, palette.size());
                    palette.append(colour | 0xff000000u);
                }
            }
        }
        if (palette.size() > 256)
            continue;
        QImage out(rgb.size(), QImage::Format_Indexed8);
        out.setColorTable(palette);
        for (int y = 0; y < rgb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            uchar* to = out.scanLine(y);
            for (int x = 0; x < rgb.width(); ++x)
                to[x] = static_cast<uchar>(index.value(line[x] & mask));
        }
        return out;
    }
    return rgb;
}

// Draws a picture and saves it as <name>.png, or in the format its name ends in; an opaque one (drawn on
// a ground of its own) is saved with a palette.
bool save(const QString& folder, const char* name, const QSize& size,
          const std::function<void(QPainter&)>& draw, bool opaque = false)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    painter.end();
    const QString file = QLatin1String(name);
    return (opaque ? with_palette(image) : image)
        .save(folder + QLatin1Char('/') + file +
              (file.contains(QLatin1Char('.')) ? QString() : QStringLiteral(".png")));
}

QPen pen(const QColor& colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Page icons share a 64 x 54 canvas: a pale rounded tile with one glyph on it.
void tile(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawRoundedRect(QRectF(3, 1, 58, 52), 10, 10);
}

void person(QPainter& p, qreal x, qreal y, qreal scale, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(x, y), 6 * scale, 6 * scale);
    QPainterPath body;
    body.moveTo(x - 11 * scale, y + 20 * scale);
    body.cubicTo(x - 11 * scale, y + 6 * scale, x + 11 * scale, y + 6 * scale, x + 11 * scale,
                 y + 20 * scale);
    body.closeSubpath();
    p.drawPath(body);
}

void owl(QPainter& p, const QRectF& area)
{
    const qreal w = area.width();
    const QPointF c = area.center();
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    QPainterPath body;
    body.moveTo(c.x() - 0.36 * w, c.y() - 0.30 * w);
    body.lineTo(c.x() - 0.20 * w, c.y() - 0.18 * w);
    body.lineTo(c.x() + 0.20 * w, c.y() - 0.18 * w);
    body.lineTo(c.x() + 0.36 * w, c.y() - 0.30 * w);
    body.cubicTo(c.x() + 0.46 * w, c.y() + 0.10 * w, c.x() + 0.30 * w, c.y() + 0.42 * w, c.x(),
                 c.y() + 0.44 * w);
    body.cubicTo(c.x() - 0.30 * w, c.y() + 0.42 * w, c.x() - 0.46 * w, c.y() + 0.10 * w, c.x() - 0.36 * w,
                 c.y() - 0.30 * w);
    p.drawPath(body);
    for (qreal side : {-1.0, 1.0}) {
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(c.x() + side * 0.15 * w, c.y() - 0.02 * w), 0.13 * w, 0.13 * w);
        p.setBrush(ink);
        p.drawEllipse(QPointF(c.x() + side * 0.15 * w, c.y() - 0.02 * w), 0.06 * w, 0.06 * w);
    }
    p.setBrush(QColor(0xf2, 0xb1, 0x34));
    QPainterPath beak;
    beak.moveTo(c.x() - 0.05 * w, c.y() + 0.10 * w);
    beak.lineTo(c.x() + 0.05 * w, c.y() + 0.10 * w);
    beak.lineTo(c.x(), c.y() + 0.19 * w);
    beak.closeSubpath();
    p.drawPath(beak);
}

// The screen rows of the content editor's tree: a page whose mark tells its kind, with a red flag when
// the screen is flagged.
void screen_icon(QPainter& p, int kind, bool flagged)
{
    p.setPen(pen(ink, 1.2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(3, 2, 14, 16), 2, 2);
    p.setPen(pen(accent, 1.5));
    switch (kind) {
    case 1: // preparation: a dotted line
        for (int x = 6; x <= 14; x += 3)
            p.drawPoint(QPointF(x, 10));
        break;
    case 2: // first: an arrow into the page
        p.drawLine(QPointF(6, 10), QPointF(14, 10));
        p.drawLine(QPointF(6, 10), QPointF(9, 7));
        p.drawLine(QPointF(6, 10), QPointF(9, 13));
        break;
    case 3: // last: a bar at the foot
        p.setBrush(accent);
        p.drawRect(QRectF(6, 13, 8, 2));
        break;
    default: // normal: lines of text
        p.drawLine(QPointF(6, 7), QPointF(14, 7));
        p.drawLine(QPointF(6, 10), QPointF(14, 10));
        p.drawLine(QPointF(6, 13), QPointF(11, 13));
        break;
    }
    if (flagged) {
        const QColor red(0xd0, 0x30, 0x30);
        p.setPen(pen(ink, 1.2));
        p.drawLine(QPointF(14, 19), QPointF(14, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        QPainterPath flag;
        flag.moveTo(14, 8);
        flag.lineTo(20, 10.5);
        flag.lineTo(14, 13);
        flag.closeSubpath();
        p.drawPath(flag);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: zv_draw_icons <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const QSize page(64, 54);
    bool ok = true;

    ok &= save(folder, "owl_icon", QSize(128, 128), [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(light);
        p.drawRoundedRect(QRectF(4, 4, 120, 120), 26, 26);
        owl(p, QRectF(14, 14, 100, 100));
    });
    // The owl alone on a clear ground: the content report's window icon.
    ok &= save(folder, "owl_icon_t", QSize(64, 64), [](QPainter& p) { owl(p, QRectF(2, 2, 60, 60)); });
    // The published pages' icon, which the browser asks for with every page.
    ok &= save(folder, "favicon.ico", QSize(32, 32), [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(light);
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
        owl(p, QRectF(3, 3, 26, 26));
    });
    // The splash is read at every start before anything else shows: one flat ground keeps its palette
    // exact and the picture cheap to load.
    ok &= save(
        folder, "splash", QSize(480, 280),
        [](QPainter& p) {
            p.fillRect(QRect(0, 0, 480, 280), QColor(0x1c, 0x3b, 0x4a));
            owl(p, QRectF(40, 60, 150, 150));
            p.setPen(Qt::white);
            QFont title = p.font();
            title.setPixelSize(32);
            title.setBold(true);
            p.setFont(title);
            p.drawText(QRectF(200, 90, 270, 50), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("Zovira Editor"));
            QFont line = p.font();
            line.setPixelSize(16);
            line.setBold(false);
            p.setFont(line);
            p.setPen(light);
            p.drawText(QRectF(202, 140, 270, 30), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("Starting..."));
        },
        true);
    ok &= save(folder, "page_me", page, [](QPainter& p) {
        tile(p);
        p.setPen(pen(ink, 3.5));
        p.setBrush(Qt::NoBrush);
        QPainterPath house;
        house.moveTo(16, 27);
        house.lineTo(32, 12);
        house.lineTo(48, 27);
        p.drawPath(house);
        p.drawRect(QRectF(20, 26, 24, 18));
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawRect(QRectF(28, 32, 8, 12));
    });
    ok &= save(folder, "page_content", page, [](QPainter& p) {
        tile(p);
        p.setPen(pen(ink, 3));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(19, 8, 26, 38), 3, 3);
        p.setPen(pen(accent, 3));
        for (int y : {17, 24, 31, 38})
            p.drawLine(QPointF(25, y), QPointF(y == 38 ? 33 : 39, y));
    });
    ok &= save(folder, "page_users", page, [](QPainter& p) {
        tile(p);
        person(p, 32, 17, 1.2, ink);
    });
    ok &= save(folder, "page_user_groups", page, [](QPainter& p) {
        tile(p);
        person(p, 20, 20, 0.85, accent);
        person(p, 44, 20, 0.85, accent);
        person(p, 32, 16, 1.05, ink);
    });
    // The find fields' background: a faint magnifier at the left of a strip wider than any field, so
    // that the style sheet's repeat never shows a second one.
    ok &= save(folder, "search", QSize(2000, 22), [](QPainter& p) {
        p.setPen(pen(QColor(0xb8, 0xc4, 0xcc), 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(9, 10), 5, 5);
        p.drawLine(QPointF(12.6, 13.6), QPointF(17, 18));
    });
    ok &= save(folder, "page_accounts", page, [](QPainter& p) {
        tile(p);
        p.setPen(pen(ink, 3));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(20, 12, 24, 32));
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 2; ++column)
                p.drawRect(QRectF(25 + column * 9, 17 + row * 7, 5, 4));
        p.setBrush(ink);
        p.drawRect(QRectF(29, 37, 6, 7));
    });
    ok &= save(folder, "page_analysis", page, [](QPainter& p) {
        tile(p);
        p.setPen(Qt::NoPen);
        const int heights[] = {14, 24, 18, 30};
        for (int i = 0; i < 4; ++i) {
            p.setBrush(i % 2 ? accent : ink);
            p.drawRoundedRect(QRectF(15 + i * 9, 44 - heights[i], 7, heights[i]), 1.5, 1.5);
        }
    });
    ok &= save(folder, "page_database", page, [](QPainter& p) {
        tile(p);
        p.setPen(pen(ink, 3));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(20, 14, 24, 26));
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(21.5, 14, 21, 26));
        p.setPen(pen(ink, 3));
        p.drawEllipse(QRectF(20, 36, 24, 8));
        p.setBrush(accent);
        p.drawEllipse(QRectF(20, 10, 24, 8));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(20, 23, 24, 8), 180 * 16, 180 * 16);
    });
    ok &= save(folder, "page_logs", page, [](QPainter& p) {
        tile(p);
        for (int i = 0; i < 4; ++i) {
            const qreal y = 14 + i * 8.5;
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawEllipse(QPointF(19, y), 2.5, 2.5);
            p.setPen(pen(ink, 3));
            p.drawLine(QPointF(26, y), QPointF(i % 2 ? 40 : 46, y));
        }
    });
    ok &= save(folder, "page_help", page, [](QPainter& p) {
        tile(p);
        p.setPen(pen(ink, 3));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(32, 27), 17, 17);
        p.setPen(pen(accent, 4));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(26, 17, 12, 11), -60 * 16, 240 * 16);
        QPainterPath hook;
        hook.moveTo(37.5, 24.5);
        hook.cubicTo(35, 28, 32, 27, 32, 32);
        p.drawPath(hook);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(QPointF(32, 38), 2.6, 2.6);
    });
    // A row of the help contents: a small page with a folded corner, 16 x 25.
    ok &= save(folder, "help_item", QSize(16, 25), [](QPainter& p) {
        QPainterPath sheet;
        sheet.moveTo(2.5, 4.5);
        sheet.lineTo(10, 4.5);
        sheet.lineTo(13.5, 8);
        sheet.lineTo(13.5, 20.5);
        sheet.lineTo(2.5, 20.5);
        sheet.closeSubpath();
        p.setPen(pen(ink, 1));
        p.setBrush(Qt::white);
        p.drawPath(sheet);
        p.setPen(pen(accent, 1));
        for (qreal y : {11.0, 14.0, 17.0})
            p.drawLine(QPointF(5, y), QPointF(11, y));
    });
    // The search buttons: a magnifying glass, 24 x 24.
    ok &= save(folder, "search", QSize(24, 24), [](QPainter& p) {
        p.setPen(pen(ink, 2.5));
        p.setBrush(light);
        p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
        p.setPen(pen(accent, 3.5));
        p.drawLine(QPointF(15, 15), QPointF(21, 21));
    });
    ok &= save(folder, "icon_settings", QSize(20, 20), [](QPainter& p) {
        p.setPen(pen(ink, 1.2));
        p.setBrush(light);
        p.drawRoundedRect(QRectF(2, 3, 16, 14), 2, 2);
        p.setPen(pen(accent, 2));
        for (int y : {7, 10, 13})
            p.drawLine(QPointF(5, y), QPointF(15, y));
        p.setBrush(accent);
        p.drawEllipse(QPointF(8, 7), 1.5, 1.5);
        p.drawEllipse(QPointF(13, 10), 1.5, 1.5);
        p.drawEllipse(QPointF(10, 13), 1.5, 1.5);
    });
    ok &= save(folder, "icon_previous_version", QSize(20, 20), [](QPainter& p) {
        p.setPen(pen(ink, 1.2));
        p.setBrush(light);
        p.drawEllipse(QPointF(10, 10), 8, 8);
        p.setPen(pen(accent, 1.8));
        p.drawLine(QPointF(10, 10), QPointF(10, 5));
        p.drawLine(QPointF(10, 10), QPointF(14, 12));
    });
    const char* kinds[] = {"", "_prep", "_first", "_last"};
    for (int kind = 0; kind < 4; ++kind) {
        for (bool flagged : {false, true}) {
            const QByteArray name =
                QByteArray("icon_screen_edit") + kinds[kind] + (flagged ? "_flagged" : "");
            ok &= save(folder, name.constData(), QSize(20, 20),
                       [kind, flagged](QPainter& p) { screen_icon(p, kind, flagged); });
        }
    }
    return ok ? 0 : 1;
}
