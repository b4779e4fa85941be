#!/usr/bin/env python3
"""Draws the pictures of the default visual style as PNG files (no libraries beyond the standard one).

Usage: tools/style_pictures.py <style folder>. Each picture is drawn from simple shapes, four samples a
pixel in each direction, so the files are the same on every run."""
import math
import struct
import sys
import zlib

BLUE = (29, 90, 148)
GREEN = (31, 122, 58)
RED = (190, 40, 40)
WHITE = (255, 255, 255)
GREY = (120, 132, 145)
LIGHT = (226, 234, 243)


def png(width, height, pixels):
    rows = b''.join(b'\0' + bytes(c for px in pixels[y * width:(y + 1) * width] for c in px)
                    for y in range(height))
    chunk = lambda tag, data: struct.pack('>I', len(data)) + tag + data + struct.pack(
        '>I', zlib.crc32(tag + data) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))


def rounded(x, y, w, h, r):
    """Signed distance to a rounded rectangle from (0,0) to (w,h)."""
    qx = abs(x - w / 2) - (w / 2 - r)
    qy = abs(y - h / 2) - (h / 2 - r)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def segment(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def triangle(x, y, pts):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    s = [side(pts[i], pts[(i + 1) % 3]) for i in range(3)]
    return all(v >= 0 for v in s) or all(v <= 0 for v in s)


def draw(width, height, layers):
    """layers: functions (x, y) -> (r, g, b, a) or None, painted in order."""
    n = 4
    out = []
    for py in range(height):
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    x, y = px + (sx + 0.5) / n, py + (sy + 0.5) / n
                    colour = [0.0, 0.0, 0.0, 0.0]
                    for layer in layers:
                        c = layer(x, y)
                        if c is None:
                            continue
                        a = c[3] / 255.0
                        colour = [c[i] * a + colour[i] * (1 - a) for i in range(3)] + [a + colour[3] * (1 - a)]
                    for i in range(3):
                        acc[i] += colour[i] * colour[3]
                    acc[3] += colour[3]
            a = acc[3] / (n * n)
            rgb = [int(round(acc[i] / acc[3])) if acc[3] else 0 for i in range(3)]
            out.append((*rgb, int(round(a * 255))))
    return png(width, height, out)


def fill(shape, colour, alpha=255):
    return lambda x, y: (*colour, alpha) if shape(x, y) else None


def plate(w, h, colour, radius=5):
    return fill(lambda x, y: rounded(x, y, w, h, radius) <= -0.5, colour)


def ring(w, h, colour, radius=5, width=1.5):
    return fill(lambda x, y: -width <= rounded(x, y, w, h, radius) <= 0, colour)


def stroke(points, colour, width):
    def shape(x, y):
        return any(segment(x, y, *points[i], *points[i + 1]) <= width / 2 for i in range(len(points) - 1))
    return fill(shape, colour)


def tick_points(cx, cy, s):
    return [(cx - 0.55 * s, cy), (cx - 0.15 * s, cy + 0.4 * s), (cx + 0.6 * s, cy - 0.45 * s)]


def cross_lines(cx, cy, s, colour, width):
    a = stroke([(cx - s / 2, cy - s / 2), (cx + s / 2, cy + s / 2)], colour, width)
    b = stroke([(cx + s / 2, cy - s / 2), (cx - s / 2, cy + s / 2)], colour, width)
    return [a, b]


def control(w, h, icon, colour=BLUE):
    return draw(w, h, [plate(w, h, colour)] + icon(w, h))


def pictures():
    files = {}
    cw, ch = 44, 26
    files['back0.png'] = control(cw, ch, lambda w, h: [fill(lambda x, y: triangle(x, y, [(w * .62, h * .22), (w * .62, h * .78), (w * .36, h / 2)]), WHITE)])
    files['forward0.png'] = control(cw, ch, lambda w, h: [fill(lambda x, y: triangle(x, y, [(w * .38, h * .22), (w * .38, h * .78), (w * .64, h / 2)]), WHITE)])
    files['finish0.png'] = control(60, ch, lambda w, h: [fill(lambda x, y: abs(x - w / 2) <= 6 and abs(y - h / 2) <= 6, WHITE)], GREEN)
    files['mark0.png'] = control(50, ch, lambda w, h: [stroke(tick_points(w / 2, h / 2, 14), WHITE, 3)])
    files['showanswer0.png'] = control(50, ch, lambda w, h: [
        fill(lambda x, y: 3.5 <= math.hypot((x - w / 2) / 1.7, y - h / 2) <= 6.5, WHITE),
        fill(lambda x, y: math.hypot(x - w / 2, y - h / 2) <= 2.5, WHITE)])
    files['pause0.png'] = control(50, ch, lambda w, h: [
        fill(lambda x, y: (abs(x - w / 2 + 4) <= 2 or abs(x - w / 2 - 4) <= 2) and abs(y - h / 2) <= 6, WHITE)])
    files['slider.png'] = draw(20, 24, [plate(20, 24, GREY, 4), fill(lambda x, y: abs(x - 10) <= 1 and abs(y - 12) <= 6, WHITE)])
    files['tick0.png'] = draw(20, 20, [stroke(tick_points(10, 10, 14), GREEN, 3.5)])
    files['cross0.png'] = draw(20, 20, cross_lines(10, 10, 11, RED, 3.5))
    # The start button's normal, pointed-at and pressed pictures.
    for state, colour in (('0', GREEN), ('1', (46, 150, 78)), ('2', (22, 92, 44))):
        files['start' + state + '.png'] = draw(120, 40, [plate(120, 40, colour, 8),
                                                         fill(lambda x, y: triangle(x, y, [(48, 10), (48, 30), (74, 20)]), WHITE)])
    s = 32
    files['select1.png'] = draw(s, s, [plate(s, s, WHITE, 6), ring(s, s, GREY, 6, 2)])
    files['select2.png'] = draw(s, s, [plate(s, s, LIGHT, 6), ring(s, s, BLUE, 6, 2)])
    files['select3.png'] = draw(s, s, [plate(s, s, BLUE, 6), stroke(tick_points(s / 2, s / 2, 18), WHITE, 3.5)])
    half = 36

    def disc(colour, alpha=255):
        return fill(lambda x, y: math.hypot(x - half / 2, y - half / 2) <= half / 2 - 1, colour, alpha)

    def circle(colour):
        return fill(lambda x, y: half / 2 - 3 <= math.hypot(x - half / 2, y - half / 2) <= half / 2 - 1, colour)
    t = tick_points(half / 2, half / 2, 18)
    files['tf1.png'] = draw(half, half, [disc(WHITE), circle(GREY), stroke(t, GREY, 3)])
    files['tf2.png'] = draw(half, half, [disc(WHITE), circle(GREY)] + cross_lines(half / 2, half / 2, 12, GREY, 3))
    files['tf3.png'] = draw(half, half, [disc(GREEN), stroke(t, WHITE, 3.5)])
    files['tf4.png'] = draw(half, half, [disc(RED)] + cross_lines(half / 2, half / 2, 12, WHITE, 3.5))
    files['tf5.png'] = draw(half, half, [disc(LIGHT), circle(GREEN), stroke(t, GREEN, 3)])
    files['tf6.png'] = draw(half, half, [disc(LIGHT), circle(RED)] + cross_lines(half / 2, half / 2, 12, RED, 3))
    files['tf7.png'] = draw(half, half, [disc(LIGHT), circle(GREY)])
    files['background.png'] = draw(8, 64, [lambda x, y: (int(255 - 12 * y / 64), int(255 - 8 * y / 64), 255, 255)])
    return files


if __name__ == '__main__':
    folder = sys.argv[1]
    for name, data in pictures().items():
        with open(folder.rstrip('/') + '/' + name, 'wb') as f:
            f.write(data)
