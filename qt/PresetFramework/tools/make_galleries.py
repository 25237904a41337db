#!/usr/bin/env python3
"""Writes the built-in galleries (resources/presets/galleries/*.ffx) from the designs below.

    python3 qt/PresetFramework/tools/make_galleries.py

Each gallery is a list of presets; a preset is a dictionary of the product's parameters in
the units the panels show (frequencies, phases in whole degrees, skew in degrees, spread,
balances, bending, fuzziness and boost in percent, scale in percent, intensity, colours as
hex). The files come out exactly as the preset framework writes a gallery, so that saving an
unchanged built-in gallery gives the same bytes. tests/product/BuiltInGalleriesTest.cpp checks
the result and draws the contact sheet of all presets (docs/galleries.png is a copy of it).
"""

import os
import random
import sys
from xml.sax.saxutils import escape

AUTHOR = "Ondrix"
PI = 3.14159265358979  # the panels' pi: phases are whole degrees of it


def g(value):
    return "%g" % value


def radians(degrees):
    return g(int(degrees) * PI / 180.0)


def colour(hex_text):
    h = hex_text.lstrip("#")
    r, gr, b = int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16)
    return "(%d,%d,%d,255)" % (r, gr, b)


def percent(value):
    """A panel percentage (an integer) as the parameter's fraction."""
    return g(int(value) / 100.0)


def tenths_over_90(degrees):
    """A skew in degrees on the panel's grid of a tenth of a degree."""
    return g(round(degrees * 10) / 900.0)


def permille(value):
    """A spread in the panel's percent with one decimal."""
    return g(round(value * 10) / 1000.0)


class Writer:
    def __init__(self):
        self.lines = []

    def line(self, depth, text):
        self.lines.append("    " * depth + text)

    def text(self, depth, tag, value):
        if value == "":
            self.line(depth, "<%s></%s>" % (tag, tag))
        else:
            self.line(depth, "<%s>%s</%s>" % (tag, escape(value), tag))

    def parameters(self, depth, items):
        for key, text in items:
            self.line(depth, '<parameter key="%d">%s</parameter>' % (key, escape(text)))


def curve_items(c):
    fx, fy, px, py, skew, spread = c
    return [
        (0, "Frequency x = " + g(round(fx, 2))),
        (1, "Frequency y = " + g(round(fy, 2))),
        (2, "Phase x = " + radians(px)),
        (3, "Phase y = " + radians(py)),
        (4, "Skew = " + tenths_over_90(skew)),
        (5, "Spread = " + permille(spread)),
    ]


def write_preset(w, number, name, p):
    w.line(1, '<preset number="%d">' % number)
    w.text(2, "name", name)
    w.text(2, "author", AUTHOR)
    w.line(2, "<settings>")
    w.line(3, '<settings enabled="true" key="0">')
    w.parameters(4, [
        (0, "Balance x = " + percent(p["bx"])),
        (1, "Balance y = " + percent(p["by"])),
        (2, "Bending = " + percent(p["bend"])),
    ])
    for curve in (p["c1"], p["c2"]):
        w.line(4, '<settings enabled="true" key="0">')
        w.parameters(5, curve_items(curve))
        w.line(4, "</settings>")
    w.line(3, "</settings>")
    w.line(3, '<settings enabled="true" key="1">')
    w.parameters(4, [
        (2, "Scale = " + percent(p["scale"])),
        (3, "Intensity = %d" % int(p["int"])),
        (4, "Background color = " + colour(p["bg"])),
        (5, "Curve color = " + colour(p["fg"])),
        (6, "Color boost = " + percent(p["boost"])),
        (7, "Colorize background = %d" % (1 if p.get("colorize", True) else 0)),
        (8, "Transparent background = 0"),
        (9, "Proportions = %d" % p.get("prop", 0)),
    ])
    w.line(3, "</settings>")
    w.line(3, '<settings enabled="true" key="2">')
    w.parameters(4, [
        (0, "Area shape = %d" % p.get("shape", 0)),
        (1, "Edge fuzziness = " + percent(p.get("fuzz", 0))),
    ])
    w.line(3, "</settings>")
    w.line(2, "</settings>")
    w.line(1, "</preset>")


def gallery_text(number, name, word, presets):
    w = Writer()
    w.lines.append('<?xml version="1.0" encoding="UTF-8"?>')
    w.lines.append("<!DOCTYPE VANTOREL_PRESET>")
    w.line(0, '<gallery version="1.0" number="%d">' % number)
    w.text(1, "name", name)
    w.text(1, "author", AUTHOR)
    w.text(1, "description", "")
    for i, p in enumerate(presets):
        write_preset(w, i, "%s #%d" % (word, i + 1), p)
    w.line(0, "</gallery>")
    return "\n".join(w.lines) + "\n"


def P(c1, c2, bx, by, bend, scale, inten, fg, bg, boost, **extra):
    """One preset: curves as (fx, fy, phase x, phase y, skew degrees, spread percent)."""
    p = dict(c1=c1, c2=c2, bx=bx, by=by, bend=bend, scale=scale, int=inten, fg=fg, bg=bg,
        boost=boost)
    p.update(extra)
    return p


# ---- the designs -----------------------------------------------------------------------
# Every gallery draws candidate presets from its own ranges with a fixed seed, so that the
# files are the same on every run, and keeps the candidates listed (in that order). Another
# Python may draw other values: look at the contact sheet after regenerating.

def _pick(rng, values):
    return values[rng.randrange(len(values))]


def _curve(rng, fx, fy, spread, skew, phases=(-180, 180), ratio=None):
    f1 = round(rng.uniform(*fx), 2)
    f2 = round(f1 * ratio, 2) if ratio else round(rng.uniform(*fy), 2)
    f2 = min(10.0, max(0.01, f2))
    return (f1, f2, rng.randint(*phases), rng.randint(*phases),
        round(rng.uniform(*skew), 1), round(rng.uniform(*spread), 1))


def _signed(rng, lo, hi):
    v = rng.uniform(lo, hi)
    return v if rng.random() < 0.5 else -v


def _gallery(seed, make, keep=range(12)):
    rng = random.Random(seed)
    candidates = [make(rng, i) for i in range(12)]
    return [candidates[i] for i in keep]


def abstractions(rng, i):
    fg, bg = [("e9c46a", "264653"), ("fefae0", "e76f51"), ("f4a261", "2a9d8f"),
        ("ffcad4", "6d597a"), ("1d3557", "a8dadc"), ("f1faee", "457b9d")][i % 6]
    return P(_curve(rng, (0.5, 3), (0.5, 3), (-60, 60), (-60, 60)),
        _curve(rng, (0.3, 4), (0.3, 4), (-60, 60), (-60, 60)),
        rng.randint(25, 75), rng.randint(25, 75), rng.randint(70, 100), rng.randint(55, 95),
        rng.randint(40, 90), fg, bg, rng.randint(20, 80))


def stripes(rng, i):
    fg, bg = [("f2f2f2", "1c1c1c"), ("ffd23f", "1d3557"), ("e63946", "f1faee"),
        ("2a9d8f", "fefae0"), ("8ecae6", "023047"), ("ff006e", "0b0b0b")][i % 6]
    c1 = _curve(rng, (3, 9), (0.2, 0.8), (-5, 5), (-10, 10))
    c2 = _curve(rng, (0.2, 0.8), (3, 9), (-5, 5), (-10, 10))
    return P(c1, c2, rng.randint(0, 20), rng.randint(0, 20), 100, rng.randint(100, 180),
        rng.randint(20, 60), fg, bg, -60)


def cubism(rng, i):
    fg, bg = [("d9a441", "3b2f2f"), ("c8553d", "2d3142"), ("e0c9a6", "4a4e69"),
        ("8d6e63", "f0e6d2"), ("f4a259", "2b2d42"), ("5c8aa8", "e9dfc9")][i % 6]
    r = _pick(rng, [1, 2, 0.5, 3])
    return P(_curve(rng, (1, 3), (1, 3), (-60, 60), (85, 90), (-90, 90), ratio=r),
        _curve(rng, (1, 3), (1, 3), (-60, 60), (-90, -85), (-90, 90), ratio=r),
        rng.randint(30, 70), rng.randint(30, 70), rng.randint(25, 55), rng.randint(90, 130),
        rng.randint(60, 110), fg, bg, -80)


def fire(rng, i):
    smoke = i % 3 == 2
    if smoke:
        fg, bg = _pick(rng, [("b8b8b8", "1a1a1a"), ("d0c8c0", "262020")])
    else:
        fg, bg = _pick(rng, [("ff6a00", "120400"), ("ff3d00", "1a0000"), ("ffb300", "200800")])
    return P(_curve(rng, (0.3, 1.5), (1, 3), (-70, -40), (-20, 20)),
        _curve(rng, (0.5, 2), (1.5, 4), (-60, -20), (-30, 30)),
        rng.randint(20, 60), rng.randint(20, 60), rng.randint(80, 100), rng.randint(100, 150),
        rng.randint(60, 90) if smoke else rng.randint(100, 150), fg, bg,
        20 if smoke else 100, fuzz=rng.randint(30, 70))


def closeup(rng, i):
    fg, bg = [("ffb74d", "1a0e05"), ("4dd0e1", "021418"), ("f06292", "1a0610"),
        ("aed581", "0c1a06"), ("ba68c8", "120716"), ("ffee58", "1a1400")][i % 6]
    return P(_curve(rng, (0.3, 2), (0.3, 2), (-70, 70), (-45, 45)),
        _curve(rng, (0.3, 2), (0.3, 2), (-70, 70), (-45, 45)),
        rng.randint(20, 80), rng.randint(20, 80), rng.randint(85, 100), rng.randint(230, 300),
        rng.randint(25, 55), fg, bg, rng.randint(-80, -20))


def patterns(rng, i):
    fg, bg = [("5b7db1", "f4efe6"), ("c06c84", "f8e9e1"), ("355c7d", "e8f1f2"),
        ("6c5b7b", "fdf6e3"), ("2f6b4f", "eef4ea"), ("b5651d", "fbf3e4")][i % 6]
    return P(_curve(rng, (5, 10), (5, 10), (-50, 50), (-30, 30)),
        _curve(rng, (5, 10), (5, 10), (-50, 50), (-30, 30)),
        rng.randint(30, 70), rng.randint(30, 70), 100, rng.randint(95, 110), rng.randint(40, 80),
        fg, bg, -40)


def misc(rng, i):
    fg, bg = [("ffffff", "000000"), ("00e5ff", "311b92"), ("ffab40", "004d40"),
        ("ff5252", "212121"), ("eeff41", "1a237e"), ("f06292", "263238")][i % 6]
    return P(_curve(rng, (0.2, 6), (0.2, 6), (-80, 80), (-90, 90)),
        _curve(rng, (0.2, 6), (0.2, 6), (-80, 80), (-90, 90)),
        rng.randint(0, 100), rng.randint(0, 100), rng.randint(50, 100), rng.randint(60, 120),
        rng.randint(40, 100), fg, bg, rng.randint(-100, 100), shape=rng.randint(0, 1),
        fuzz=rng.randint(0, 60))


def animals(rng, i):
    fg, bg = [("ff8c00", "1a0f00"), ("f5f5f5", "111111"), ("1de9b6", "002b36"),
        ("c0ca33", "263238"), ("d7a86e", "2e1f14"), ("6a1b9a", "f3e5f5")][i % 6]
    return P(_curve(rng, (0.4, 1.6), (0.4, 1.6), (25, 55), (-70, 70)),
        _curve(rng, (0.8, 2.5), (0.8, 2.5), (-55, -25), (-70, 70)),
        rng.randint(20, 60), rng.randint(20, 60), rng.randint(80, 100), rng.randint(70, 100),
        rng.randint(50, 90), fg, bg, rng.randint(-50, 40))


def flowers(rng, i):
    fg, bg = [("ff80ab", "0f2a14"), ("ffeb3b", "1b3d1f"), ("ce93d8", "102418"),
        ("ff7043", "f1f8e9"), ("81c784", "0a1f10"), ("f8bbd0", "3e1f2b")][i % 6]
    # A circle with a faster circle on it: the petals of an epicycloid.
    m = float(rng.randint(3, 8))
    turn = rng.choice([90, -90])
    c1 = (1.0, 1.0, 0, 90, 0.0, float(rng.randint(5, 30)))
    c2 = (m, m, 0, turn, 0.0, float(rng.randint(5, 30)))
    b = rng.randint(20, 45)
    return P(c1, c2, b, b, 100, rng.randint(75, 95), rng.randint(40, 90), fg, bg, 60,
        shape=1, fuzz=rng.randint(10, 40), prop=1)


def items(rng, i):
    fg, bg = [("c0c0c0", "202124"), ("b87333", "1c1410"), ("d4af37", "16161d"),
        ("e5e4e2", "2c3e50"), ("cd7f32", "101010"), ("9ad0ec", "14202a")][i % 6]
    r = _pick(rng, [1, 2, 1.5])
    return P(_curve(rng, (1, 3), (1, 3), (-30, 30), (-15, 15), ratio=r),
        _curve(rng, (1, 3), (1, 3), (-30, 30), (-15, 15), ratio=r),
        rng.randint(30, 70), rng.randint(30, 70), rng.randint(85, 100), rng.randint(70, 95),
        rng.randint(80, 120), fg, bg, 70, prop=1)


def sketches(rng, i):
    fg, bg = [("1a1a1a", "fbfaf5"), ("2b3a67", "f6f1e7"), ("5d4037", "fdf5e6"),
        ("263238", "ffffff")][i % 4]
    return P(_curve(rng, (0.5, 5), (0.5, 5), (-12, 12), (-30, 30)),
        _curve(rng, (0.5, 5), (0.5, 5), (-12, 12), (-30, 30)),
        rng.randint(20, 80), rng.randint(20, 80), 100, rng.randint(80, 100), rng.randint(20, 50),
        fg, bg, -100)


def logos(rng, i):
    fg, bg = [("c62828", "ffffff"), ("0d47a1", "f5f5f5"), ("ffffff", "000000"),
        ("ffd600", "1a1a1a"), ("00695c", "fafafa"), ("ff6f00", "102030")][i % 6]
    # One closed Lissajous knot of whole frequencies.
    a, b = _pick(rng, [(1, 2), (2, 3), (3, 4), (1, 3), (3, 5), (2, 5), (4, 5)])
    c1 = (float(a), float(b), 0, 90, 0.0, float(rng.randint(3, 20)))
    c2 = (float(b), float(a), 90, 0, 0.0, 0.0)
    return P(c1, c2, 0, 0, 100, rng.randint(65, 85), rng.randint(30, 70), fg, bg,
        rng.choice([-100, 100]), prop=1)


def aliens(rng, i):
    fg, bg = [("39ff14", "0a0014"), ("bf00ff", "000a0a"), ("00fff7", "14001a"),
        ("ccff00", "1a0033")][i % 4]
    # Dark, clipped cores inside glowing skins.
    return P(_curve(rng, (0.5, 5), (0.5, 5), (55, 80), (-90, 90)),
        _curve(rng, (0.5, 5), (0.5, 5), (-80, -55), (-90, 90)),
        rng.randint(20, 80), rng.randint(20, 80), rng.randint(60, 100), rng.randint(60, 100),
        rng.randint(100, 150), fg, bg, -100, fuzz=rng.randint(30, 70), shape=1)


GALLERIES = [
    ("Abstractions", "abstraction", _gallery(100, abstractions, keep=[0, 1, 2, 3, 4, 6, 7, 8, 9, 11])),
    ("Lines&Stripes", "stripe", _gallery(101, stripes, keep=[0, 1, 2, 3, 5, 6, 7, 8, 9, 11])),
    ("Cubism", "cube", _gallery(102, cubism, keep=[0, 1, 2, 4, 5, 6, 7, 8, 10, 11])),
    ("Fire&Smoke", "flame", _gallery(103, fire, keep=[0, 2, 3, 4, 5, 6, 7, 8, 9, 11])),
    ("Close-up", "close-up", _gallery(104, closeup, keep=[0, 1, 2, 3, 4, 5, 7, 8, 9, 10])),
    ("Wallpapers&Patterns", "pattern", _gallery(105, patterns, keep=[0, 1, 2, 3, 5, 6, 7, 8, 9, 11])),
    ("Miscellaneous", "misc", _gallery(106, misc, keep=[0, 1, 2, 4, 5, 6, 7, 8, 10, 11])),
    ("Animals", "animal", _gallery(107, animals, keep=[0, 1, 2, 4, 5, 6, 7, 8, 10, 11])),
    ("Flowers&Plants", "flower", _gallery(108, flowers, keep=[0, 1, 2, 3, 4, 7, 8, 9, 10, 11])),
    ("Items", "item", _gallery(109, items, keep=[0, 1, 2, 3, 4, 5, 7, 9, 10, 11])),
    ("Outlined sketches", "sketch", _gallery(110, sketches, keep=[0, 1, 2, 4, 5, 6, 7, 8, 9, 10])),
    ("Logos&Emblems", "emblem", _gallery(111, logos, keep=[0, 1, 2, 3, 4, 5, 8, 9, 10, 11])),
    ("Aliens", "alien", _gallery(112, aliens, keep=[1, 2, 3, 4, 5, 6, 7, 8, 9, 10])),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "..", "..", "resources", "presets", "galleries")
    for number, (name, word, presets) in enumerate(GALLERIES):
        if not 6 <= len(presets) <= 12:
            sys.exit("%s: %d presets, not 6 to 12" % (name, len(presets)))
        with open(os.path.join(out, name + ".ffx"), "w", encoding="utf-8", newline="\n") as f:
            f.write(gallery_text(number, name, word, presets))


if __name__ == "__main__":
    main()
