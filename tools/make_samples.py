#!/usr/bin/env python3
"""Writes the sample drawings bundled in samples/ (run from the project root).

Each is small and hand-made so that it shows one thing a real drawing has:
R12 with code page 932 text and POLYLINE bulges, R2000 with LWPOLYLINE bulges,
MTEXT and nested blocks, R2018 with UTF-8 text, \\U+ escapes and named views.
"""
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples")


class Dxf:
    def __init__(self):
        self.pairs = []

    def add(self, code, value):
        if isinstance(value, float):
            value = repr(round(value, 10))
        self.pairs.append((code, str(value)))

    def many(self, *pairs):
        for code, value in pairs:
            self.add(code, value)

    def point(self, base, x, y, z=0.0):
        self.many((base, float(x)), (base + 10, float(y)), (base + 20, float(z)))

    def header(self, version, codepage):
        self.many((0, "SECTION"), (2, "HEADER"), (9, "$ACADVER"), (1, version),
                  (9, "$DWGCODEPAGE"), (3, codepage), (0, "ENDSEC"))

    def layers(self, rows, views=()):
        self.many((0, "SECTION"), (2, "TABLES"))
        if views:
            self.many((0, "TABLE"), (2, "VIEW"), (70, len(views)))
            for name, cx, cy, height, width in views:
                self.many((0, "VIEW"), (2, name), (70, 0), (40, float(height)), (10, float(cx)),
                          (20, float(cy)), (41, float(width)))
            self.add(0, "ENDTAB")
        self.many((0, "TABLE"), (2, "LTYPE"), (70, 1), (0, "LTYPE"), (2, "CONTINUOUS"),
                  (70, 0), (0, "ENDTAB"))
        self.many((0, "TABLE"), (2, "LAYER"), (70, len(rows)))
        for name, colour, ltype in rows:
            self.many((0, "LAYER"), (2, name), (70, 0), (62, colour), (6, ltype))
        self.many((0, "ENDTAB"), (0, "ENDSEC"))

    def line(self, layer, a, b, colour=None):
        self.many((0, "LINE"), (8, layer))
        if colour is not None:
            self.add(62, colour)
        self.point(10, *a)
        self.point(11, *b)

    def circle(self, layer, c, r):
        self.many((0, "CIRCLE"), (8, layer))
        self.point(10, *c)
        self.add(40, float(r))

    def arc(self, layer, c, r, start, end):
        self.many((0, "ARC"), (8, layer))
        self.point(10, *c)
        self.many((40, float(r)), (50, float(start)), (51, float(end)))

    def text(self, layer, at, height, string, rotation=0.0):
        self.many((0, "TEXT"), (8, layer))
        self.point(10, *at)
        self.many((40, float(height)), (1, string), (50, float(rotation)))

    def mtext(self, layer, at, height, width, string, attach=1):
        self.many((0, "MTEXT"), (8, layer))
        self.point(10, *at)
        self.many((40, float(height)), (41, float(width)), (71, attach))
        while len(string.encode("utf-8")) > 250:  # long MTEXT is split into group 3 pieces
            self.add(3, string[:60])
            string = string[60:]
        self.add(1, string)

    def lwpolyline(self, layer, vertices, closed=False):
        self.many((0, "LWPOLYLINE"), (8, layer), (90, len(vertices)), (70, 1 if closed else 0))
        for x, y, bulge in vertices:
            self.many((10, float(x)), (20, float(y)))
            if bulge:
                self.add(42, float(bulge))

    def polyline(self, layer, vertices, closed=False):
        self.many((0, "POLYLINE"), (8, layer), (66, 1), (10, 0.0), (20, 0.0), (30, 0.0),
                  (70, 1 if closed else 0))
        for x, y, bulge in vertices:
            self.many((0, "VERTEX"), (8, layer))
            self.point(10, x, y)
            if bulge:
                self.add(42, float(bulge))
        self.many((0, "SEQEND"), (8, layer))

    def insert(self, layer, name, at, scale=1.0, rotation=0.0):
        self.many((0, "INSERT"), (8, layer), (2, name))
        self.point(10, *at)
        self.many((41, float(scale)), (42, float(scale)), (50, float(rotation)))

    def block(self, name, base, body):
        self.many((0, "BLOCK"), (8, "0"), (2, name), (70, 0))
        self.point(10, *base)
        self.add(3, name)
        body(self)
        self.many((0, "ENDBLK"), (8, "0"))

    def write(self, name, encoding, newline):
        text = "".join("%3d%s%s%s" % (code, newline, value, newline) for code, value in self.pairs)
        text += "  0%sEOF%s" % (newline, newline)
        with open(os.path.join(OUT, name), "wb") as out:
            out.write(text.encode(encoding))


def bolt(d):
    d.circle("0", (0, 0), 5)
    d.line("0", (-7, 0), (7, 0))
    d.line("0", (0, -7), (0, 7))


def flange(d):
    d.circle("0", (0, 0), 40)
    d.circle("0", (0, 0), 15)
    for k in range(6):
        a = math.radians(60 * k)
        d.insert("0", "BOLT", (28 * math.cos(a), 28 * math.sin(a)), 0.5)


def blocks(d, kinds):
    d.many((0, "SECTION"), (2, "BLOCKS"))
    for name, body in kinds:
        d.block(name, (0, 0), body)
    d.add(0, "ENDSEC")


def r12_plan():
    d = Dxf()
    d.header("AC1009", "ANSI_932")
    d.layers([("0", 7, "CONTINUOUS"), ("壁", 3, "CONTINUOUS"), ("建具", 4, "CONTINUOUS"),
              ("寸法", 2, "CONTINUOUS"), ("文字", 7, "CONTINUOUS")])
    blocks(d, [("BOLT", bolt), ("FLANGE", flange)])
    d.many((0, "SECTION"), (2, "ENTITIES"))
    d.polyline("壁", [(0, 0, 0), (6000, 0, 0), (6000, 4000, 0), (0, 4000, 0)], closed=True)
    d.polyline("壁", [(150, 150, 0), (5850, 150, 0), (5850, 3850, 0), (150, 3850, 0)], closed=True)
    d.polyline("建具", [(2000, 0, 0), (2900, 0, 1.0), (2000, 0, 0)])  # a door swing drawn with a bulge
    d.line("寸法", (0, -500), (6000, -500))
    d.text("寸法", (2800, -450), 150, "6000")
    d.text("文字", (600, 3300), 250, "事務室（ＲＣ造）")
    d.text("文字", (600, 2900), 180, "ｶﾀｶﾅ 半角とＡＢＣ①")
    d.insert("0", "FLANGE", (4500, 2000), 10.0)
    d.arc("建具", (3600, 4000), 800, 180, 270)
    d.add(0, "ENDSEC")
    d.write("r12_plan_cp932.dxf", "cp932", "\r\n")


def r2000_flange():
    d = Dxf()
    d.header("AC1015", "ANSI_932")
    d.layers([("0", 7, "CONTINUOUS"), ("外形", 1, "CONTINUOUS"), ("中心線", 6, "CENTER"),
              ("注記", 7, "CONTINUOUS")])
    blocks(d, [("BOLT", bolt), ("FLANGE", flange)])
    d.many((0, "SECTION"), (2, "ENTITIES"))
    d.lwpolyline("外形", [(-60, -60, 0), (60, -60, 0.4142135624), (80, -40, 0), (80, 40, 0.4142135624),
                        (60, 60, 0), (-60, 60, 0.4142135624), (-80, 40, 0), (-80, -40, 0.4142135624)],
                 closed=True)
    d.insert("外形", "FLANGE", (0, 0))
    d.line("中心線", (-100, 0), (100, 0))
    d.line("中心線", (0, -80), (0, 80))
    d.mtext("注記", (-80, -75), 5, 160,
            "フランジ詳細図\\P材質：SS400　表面処理：溶融亜鉛めっき\\Pボルト穴 6-φ10 P.C.D.56", 1)
    d.text("注記", (85, 0), 4, "R20", 90)
    d.arc("外形", (0, 0), 50, 30, 150)
    d.add(0, "ENDSEC")
    d.write("r2000_flange_cp932.dxf", "cp932", "\n")


def r2018_room():
    d = Dxf()
    d.header("AC1032", "ANSI_932")
    d.layers([("0", 7, "CONTINUOUS"), ("通り芯", 1, "CONTINUOUS"), ("家具", 5, "CONTINUOUS"),
              ("表記", 7, "CONTINUOUS")],
             views=[("全体", 5000, 4000, 9000, 11000), ("会議室", 2000, 2000, 3000, 4000)])
    blocks(d, [("BOLT", bolt), ("FLANGE", flange)])
    d.many((0, "SECTION"), (2, "ENTITIES"))
    for x in (0, 5000, 10000):
        d.line("通り芯", (x, -500), (x, 8500))
    for y in (0, 4000, 8000):
        d.line("通り芯", (-500, y), (10500, y))
    d.lwpolyline("家具", [(1000, 1000, 0), (3000, 1000, 0), (3000, 2000, -0.5), (1000, 2000, 0)], closed=True)
    d.circle("家具", (7500, 6000), 600)
    d.text("表記", (1000, 3000), 250, "会議室 \\U+3042\\U+3044")
    d.mtext("表記", (5500, 3500), 200, 4000, "設計メモ：\\P{\\fＭＳ ゴシック;二重床} H=300\\P%%c100 配管", 7)
    d.insert("家具", "FLANGE", (7500, 2000), 8.0, 45.0)
    d.add(0, "ENDSEC")
    d.write("r2018_office_utf8.dxf", "utf-8", "\n")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    r12_plan()
    r2000_flange()
    r2018_room()
