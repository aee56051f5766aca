#!/usr/bin/python3
"""Builds the checker font of the game export's board diagrams.

    makecheckerfont.py OUTPUT.ttf [--version 2.1.0]

The export writes a diagram as lines of glyphs, one glyph per square, with the square numbers as
glyphs the font draws over the square just written, and a frame around the board. This font
draws exactly the characters the export writes with the shipped [CheckerFont] settings:

    a b c d     black man, white man, black king, white king
    space       an empty playable square (left white, so the number reads)
    F           a light square, never used in play (hatched)
    0 to 9      units digit of a square number    } no advance: drawn over the top left
    ! @ #       tens digit 1, 2, 3                } corner of the square before them
    Q R S       frame: top left corner, top edge, top right corner (the line above the board)
    T U         frame: start and end of each board row
    V W X       frame: bottom left corner, bottom edge, bottom right corner
    %           nothing, no advance: the PDN style starts each diagram line with it

One square is one em wide and exactly one line high (ascent + descent, no line gap), so at
single line spacing the rows of a diagram meet without gaps. Needs Debian's python3-fonttools.
"""

import argparse
import math
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._g_l_y_f import flagOverlapSimple

FAMILY = "Crownbook Checkers"
UNITS = 1000            # one em: the width and the height of a square
ASCENT = 800
DESCENT = 200           # the square spans y = -DESCENT .. ASCENT
BOTTOM = -DESCENT
TOP = ASCENT
MIDDLE_Y = (TOP + BOTTOM) / 2
FRAME = 100             # the frame's thickness, and the advance of its side and corner glyphs

PIECE_RADIUS = 340
RING = 60               # the outline of a white piece
HATCH_PITCH = 125       # the light squares' hatching
HATCH_WIDTH = 42

# The square numbers: two digit slots in the top left corner of the square.
DIGIT_WIDTH = 110
DIGIT_HEIGHT = 180
DIGIT_STROKE = 32
DIGIT_GAP = 16
DIGIT_MARGIN = 36
TENS_LEFT = DIGIT_MARGIN - UNITS          # relative to the pen, which stands after the square
UNITS_LEFT = TENS_LEFT + DIGIT_WIDTH + DIGIT_GAP
DIGIT_BOTTOM = TOP - DIGIT_MARGIN - DIGIT_HEIGHT


def signed_area(points):
    area = 0.0
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        area += x0 * y1 - x1 * y0
    return area / 2


def oriented(points, clockwise):
    """The contour in the given direction (y up). TrueType fills clockwise contours and cuts
    counter-clockwise ones out of them."""
    is_clockwise = signed_area(points) < 0
    return list(points) if is_clockwise == clockwise else list(reversed(points))


class Glyph:
    """The contours of one glyph: polygons, and circles drawn with quadratic curves."""

    def __init__(self, advance):
        self.advance = advance
        self.pen = TTGlyphPen(None)
        self.overlaps = False

    def polygon(self, points, clockwise=True):
        points = [(round(x), round(y)) for x, y in oriented(points, clockwise)]
        self.pen.moveTo(points[0])
        for point in points[1:]:
            self.pen.lineTo(point)
        self.pen.closePath()

    def rectangle(self, left, bottom, right, top):
        self.polygon([(left, bottom), (left, top), (right, top), (right, bottom)])

    def circle(self, cx, cy, r, clockwise=True):
        segments = 8
        step = 2 * math.pi / segments * (-1 if clockwise else 1)
        control = r / math.cos(math.pi / segments)
        self.pen.moveTo((round(cx + r), round(cy)))
        for k in range(segments):
            middle = (k + 0.5) * step
            end = (k + 1) * step
            self.pen.qCurveTo((round(cx + control * math.cos(middle)), round(cy + control * math.sin(middle))),
                              (round(cx + r * math.cos(end)), round(cy + r * math.sin(end))))
        self.pen.closePath()

    def build(self):
        glyph = self.pen.glyph()
        if self.overlaps and glyph.numberOfContours > 0:
            glyph.flags[0] |= flagOverlapSimple
        return glyph


# --- the squares ---------------------------------------------------------------------------

def clip(polygon, keep):
    """Sutherland-Hodgman: the part of a convex polygon where keep(point) >= 0 (keep linear)."""
    result = []
    for current, following in zip(polygon, polygon[1:] + polygon[:1]):
        a, b = keep(current), keep(following)
        if a >= 0:
            result.append(current)
        if (a >= 0) != (b >= 0):
            t = a / (a - b)
            result.append((current[0] + t * (following[0] - current[0]), current[1] + t * (following[1] - current[1])))
    return result


def light_square():
    glyph = Glyph(UNITS)
    square = [(0, BOTTOM), (0, TOP), (UNITS, TOP), (UNITS, BOTTOM)]
    # Stripes from bottom left to top right, at the same offsets in every square, so that they
    # run on across the corners where two light squares meet.
    for k in range(-UNITS // HATCH_PITCH - 1, UNITS // HATCH_PITCH + 2):
        low = k * HATCH_PITCH - HATCH_WIDTH / 2
        high = low + HATCH_WIDTH
        band = clip(square, lambda p, low=low: (p[0] - (p[1] - BOTTOM)) - low)
        band = clip(band, lambda p, high=high: high - (p[0] - (p[1] - BOTTOM))) if band else []
        if len(band) >= 3 and abs(signed_area(band)) > 1:
            glyph.polygon(band)
    return glyph


def crown(cx, cy):
    """A crown of three points, about a third of a square wide."""
    w, h = 160, 105
    points = [(-w, -h), (-w - 15, h), (-w / 2, 0), (0, h + 25), (w / 2, 0), (w + 15, h), (w, -h)]
    return [(cx + x, cy + y) for x, y in points]


def piece(black, king):
    glyph = Glyph(UNITS)
    cx, cy = UNITS / 2, MIDDLE_Y
    glyph.circle(cx, cy, PIECE_RADIUS, clockwise=True)
    if black:
        if king:
            glyph.polygon(crown(cx, cy), clockwise=False)  # cut out of the disc
    else:
        glyph.circle(cx, cy, PIECE_RADIUS - RING, clockwise=False)
        if king:
            glyph.polygon(crown(cx, cy), clockwise=True)
    return glyph


# --- the square numbers --------------------------------------------------------------------

def arc(cx, cy, rx, ry, start, end, steps=None):
    """Points of an elliptic arc from angle start to end (degrees, either direction)."""
    steps = steps or max(4, int(abs(end - start) / 10))
    return [(cx + rx * math.cos(math.radians(start + (end - start) * i / steps)),
             cy + ry * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]


def ellipse(cx, cy, rx, ry):
    return ("ring", cx, cy, rx, ry)


def six():
    return [ellipse(0.5, 0.32, 0.5, 0.32), arc(0.95, 0.32, 0.95, 0.68, 180, 97)]


# Each digit as strokes in a unit box (y up): polylines, or closed ellipses.
DIGITS = {
    0: [ellipse(0.5, 0.5, 0.5, 0.5)],
    1: [[(0.15, 0.75), (0.6, 1.0), (0.6, 0.0)]],
    2: [arc(0.5, 0.72, 0.5, 0.28, 160, -35) + [(0.0, 0.0), (1.0, 0.0)]],
    3: [arc(0.5, 0.75, 0.45, 0.25, 150, -90), arc(0.5, 0.25, 0.5, 0.25, 90, -150)],
    4: [[(0.75, 0.0), (0.75, 1.0), (0.0, 0.3), (1.0, 0.3)]],
    5: [[(0.95, 1.0), (0.12, 1.0), (0.07, 0.56)] + arc(0.5, 0.32, 0.5, 0.32, 140, -150)],
    6: six(),
    7: [[(0.0, 1.0), (1.0, 1.0), (0.35, 0.0)]],
    8: [ellipse(0.5, 0.76, 0.42, 0.24), ellipse(0.5, 0.27, 0.5, 0.27)],
    9: [("ring", 1 - s[1], 1 - s[2], s[3], s[4]) if isinstance(s, tuple) else [(1 - x, 1 - y) for x, y in s]
        for s in six()],
}


def digit(value, left):
    """A digit with no advance, drawn in the slot at left (relative to the pen)."""
    glyph = Glyph(0)
    glyph.overlaps = True
    half = DIGIT_STROKE / 2
    # The strokes' centre lines keep half a stroke inside the slot.
    sx, sy = DIGIT_WIDTH - DIGIT_STROKE, DIGIT_HEIGHT - DIGIT_STROKE

    def place(x, y):
        return (left + half + x * sx, DIGIT_BOTTOM + half + y * sy)

    for stroke in DIGITS[value]:
        if isinstance(stroke, tuple):
            _, cx, cy, rx, ry = stroke
            centre = place(cx, cy)
            outer = arc(centre[0], centre[1], rx * sx + half, ry * sy + half, 0, -360, 36)[:-1]
            inner = arc(centre[0], centre[1], max(rx * sx - half, 1), max(ry * sy - half, 1), 0, -360, 36)[:-1]
            glyph.polygon(outer, clockwise=True)
            glyph.polygon(inner, clockwise=False)
            continue
        points = [place(x, y) for x, y in stroke]
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            length = math.hypot(x1 - x0, y1 - y0)
            if length == 0:
                continue
            nx, ny = -(y1 - y0) / length * half, (x1 - x0) / length * half
            glyph.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)])
        for x, y in points:  # round joins and ends
            glyph.polygon(arc(x, y, half, half, 0, -360, 8)[:-1])
    return glyph


# --- the frame -----------------------------------------------------------------------------

def frame(advance, left, bottom, right, top):
    glyph = Glyph(advance)
    glyph.rectangle(left, bottom, right, top)
    return glyph


def notdef():
    glyph = Glyph(UNITS)
    glyph.rectangle(100, BOTTOM + 100, UNITS - 100, TOP - 100)
    glyph.polygon([(160, BOTTOM + 160), (160, TOP - 160), (UNITS - 160, TOP - 160), (UNITS - 160, BOTTOM + 160)],
                  clockwise=False)
    return glyph


def glyphs():
    """(character or None, glyph name, Glyph) for every glyph, .notdef first."""
    entries = [
        (None, ".notdef", notdef()),
        (" ", "space", Glyph(UNITS)),
        ("F", "lightsquare", light_square()),
        ("a", "blackman", piece(black=True, king=False)),
        ("b", "whiteman", piece(black=False, king=False)),
        ("c", "blackking", piece(black=True, king=True)),
        ("d", "whiteking", piece(black=False, king=True)),
        ("%", "escape", Glyph(0)),
    ]
    for value in range(10):
        entries.append((str(value), "units%d" % value, digit(value, UNITS_LEFT)))
    for tens, character in ((1, "!"), (2, "@"), (3, "#")):
        entries.append((character, "tens%d" % tens, digit(tens, TENS_LEFT)))
    top_bar = (BOTTOM, BOTTOM + FRAME)      # the line above the board: its bar meets the board
    bottom_bar = (TOP - FRAME, TOP)         # the line below the board
    entries += [
        ("Q", "frametopleft", frame(FRAME, 0, top_bar[0], FRAME, top_bar[1])),
        ("R", "frametop", frame(UNITS, 0, top_bar[0], UNITS, top_bar[1])),
        ("S", "frametopright", frame(FRAME, 0, top_bar[0], FRAME, top_bar[1])),
        ("T", "frameleft", frame(FRAME, 0, BOTTOM, FRAME, TOP)),
        ("U", "frameright", frame(FRAME, 0, BOTTOM, FRAME, TOP)),
        ("V", "framebottomleft", frame(FRAME, 0, bottom_bar[0], FRAME, bottom_bar[1])),
        ("W", "framebottom", frame(UNITS, 0, bottom_bar[0], UNITS, bottom_bar[1])),
        ("X", "framebottomright", frame(FRAME, 0, bottom_bar[0], FRAME, bottom_bar[1])),
    ]
    return entries


def build(path, version):
    entries = glyphs()
    order = [name for _, name, _ in entries]
    built = {name: glyph.build() for _, name, glyph in entries}

    builder = FontBuilder(UNITS, isTTF=True)
    # A build makes the same bytes every time (SOURCE_DATE_EPOCH, else a fixed date).
    builder.font.recalcTimestamp = False
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "1704067200"))
    stamp = epoch + 2082844800  # seconds since 1904, as the head table counts
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({ord(character): name for character, name, _ in entries if character})
    builder.setupGlyf(built)
    metrics = {}
    for _, name, glyph in entries:
        g = built[name]
        g.recalcBounds(builder.font["glyf"])
        metrics[name] = (glyph.advance, g.xMin if g.numberOfContours else 0)
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT, lineGap=0)
    major, minor, *_ = (version.split(".") + ["0", "0"])
    builder.setupHead(unitsPerEm=UNITS, created=stamp, modified=stamp, fontRevision=float("%s.%s" % (major, minor)))
    builder.setupNameTable({
        "familyName": FAMILY,
        "styleName": "Regular",
        "uniqueFontIdentifier": "%s %s" % (FAMILY, version),
        "fullName": FAMILY,
        "psName": FAMILY.replace(" ", "") + "-Regular",
        "version": "Version %s" % version,
        "description": "Board diagrams of the Crownbook game export: give the diagram lines this font.",
    })
    builder.setupOS2(
        version=4,
        sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
        usWinAscent=ASCENT, usWinDescent=DESCENT,
        fsSelection=0x40 | 0x80,  # regular; line spacing from the typographic values
        fsType=0,                 # may be embedded in documents and PDF files
        ulUnicodeRange1=1,        # Basic Latin
        ulCodePageRange1=1,       # Latin 1
        achVendID="NONE",
        usWeightClass=400,
    )
    builder.setupPost()
    builder.save(path)


def main(argv):
    parser = argparse.ArgumentParser(description="Builds the checker font of the game export's diagrams.")
    parser.add_argument("output", help="the TrueType file to write")
    parser.add_argument("--version", default="2.1.0", help="the font's version (the program's)")
    args = parser.parse_args(argv)
    build(args.output, args.version)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
