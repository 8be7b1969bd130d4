#!/usr/bin/env python3
"""Makes the web screen's 8 by 8 code page 437 font from a PSF console font.

Each code's glyph is found through the font's Unicode table, by the character
the console's own code page table (console/Cp437.h) gives that code. The few
it lacks are drawn below. Writes a C++ initializer (256 glyphs of 8
rows, top row first, bit 7 the leftmost pixel) and the same 2048 bytes raw.

  psf_cp437_font.py FONT.psf.gz CP437_HEADER OUT.inc OUT.bin
"""
import gzip
import re
import sys

# Our own drawings of the glyphs the console font lacks, or shows with a
# stand-in (pi as the identity sign): code -> 8 rows.
DRAWN = {
    0x10: ["#.......", "###.....", "#####...", "#######.", "#####...", "###.....", "#.......", "........"],  # ►
    0x11: ["......#.", "....###.", "..#####.", "#######.", "..#####.", "....###.", "......#.", "........"],  # ◄
    0x86: ["...#....", "..#.#...", "...#....", ".####...", "....##..", ".#####..", ".###.##.", "........"],  # å
    0x8D: ["..##....", "...##...", "........", "..###...", "...##...", "...##...", "..####..", "........"],  # ì
    0x8F: ["...#....", "..#.#...", "..###...", ".##.##..", "##...##.", "#######.", "##...##.", "........"],  # Å
    0x95: ["..##....", "...##...", "........", ".#####..", "##...##.", "##...##.", ".#####..", "........"],  # ò
    0x9E: ["#####...", "##..##..", "##..##..", "####.#..", "##...##.", "##..####", "##...##.", "##...###"],  # ₧
    0x9F: ["....###.", "...##.##", "...##...", ".######.", "...##...", "...##...", "##.##...", ".###...."],  # ƒ
    0xA9: ["........", "........", "######..", "##......", "##......", "........", "........", "........"],  # ⌐
    0xE0: ["........", "........", ".###.##.", "##.###..", "##..##..", "##.###..", ".###.##.", "........"],  # α
    0xE2: ["#######.", "##...##.", "##......", "##......", "##......", "##......", "##......", "........"],  # Γ
    0xE3: ["........", "........", "#######.", ".##.##..", ".##.##..", ".##.##..", ".##.##..", "........"],  # π
    0xE4: ["#######.", "##...##.", ".##.....", "..##....", ".##.....", "##...##.", "#######.", "........"],  # Σ
    0xE5: ["........", "........", ".#######", "##..##..", "##..##..", "##..##..", ".####...", "........"],  # σ
    0xE7: ["........", "........", "#######.", "...##...", "...##...", "...##...", "....###.", "........"],  # τ
    0xE8: ["######..", "..##....", ".####...", "##..##..", "##..##..", ".####...", "..##....", "######.."],  # Φ
    0xE9: [".#####..", "##...##.", "##...##.", "#######.", "##...##.", "##...##.", ".#####..", "........"],  # Θ
    0xEA: [".#####..", "##...##.", "##...##.", "##...##.", ".##.##..", ".##.##..", "###.###.", "........"],  # Ω
    0xEB: ["..####..", ".##.....", "..##....", ".#####..", "##...##.", "##...##.", ".#####..", "........"],  # δ
    0xEC: ["........", "........", ".##..##.", "#..##..#", "#..##..#", ".##..##.", "........", "........"],  # ∞
    0xED: ["........", "........", ".######.", "##.##.##", "##.##.##", ".######.", "...##...", "...##..."],  # φ
    0xEE: ["..####..", ".##.....", "##......", "#####...", "##......", ".##.....", "..####..", "........"],  # ε
    0xEF: [".#####..", "##...##.", "##...##.", "##...##.", "##...##.", "##...##.", "##...##.", "........"],  # ∩
    0xF0: ["........", "#######.", "........", "#######.", "........", "#######.", "........", "........"],  # ≡
}


def drawn(code):
    return [int(row.replace(".", "0").replace("#", "1"), 2) for row in DRAWN[code]]


def read_psf(data):
    """The glyphs and a map from Unicode character to glyph index."""
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        glyphs = [data[4 + i * height:4 + (i + 1) * height] for i in range(count)]
        table, pos, index = {}, 4 + count * height, 0
        if mode & 2:
            while index < count and pos + 1 < len(data):
                u = data[pos] | data[pos + 1] << 8
                pos += 2
                if u == 0xFFFF:
                    index += 1
                elif u == 0xFFFE:  # sequences follow: skip to the glyph's end
                    while pos + 1 < len(data) and (data[pos] | data[pos + 1] << 8) != 0xFFFF:
                        pos += 2
                else:
                    table.setdefault(u, index)
        return height, glyphs, table
    raise SystemExit("not a PSF1 font")


def cp437_table(header):
    text = open(header, encoding="utf-8").read()
    body = text[text.index("kCp437{{"):text.index("}};")]
    codes = [int(h, 16) for h in re.findall(r"0x([0-9A-Fa-f]{4})", body)]
    if len(codes) != 256:
        raise SystemExit("expected 256 entries in " + header)
    return codes


def main():
    font, header, out_inc, out_bin = sys.argv[1:5]
    height, glyphs, table = read_psf(gzip.open(font).read())
    if height != 8:
        raise SystemExit("not an 8 pixel font: " + font)
    unicode = cp437_table(header)
    rows, missing = [], []
    for code in range(256):
        if code in DRAWN:
            rows.append(drawn(code))
        elif unicode[code] in table:
            rows.append(list(glyphs[table[unicode[code]]]))
        else:
            missing.append("%02X U+%04X" % (code, unicode[code]))
    if missing:
        raise SystemExit("no glyph for " + ", ".join(missing))
    with open(out_inc, "w") as f:
        f.write("// Made at build time from %s; do not edit.\n" % font.rsplit("/", 1)[-1])
        for code, glyph in enumerate(rows):
            f.write("  {" + ", ".join("0x%02X" % b for b in glyph) + "},  // %02X\n" % code)
    with open(out_bin, "wb") as f:
        f.write(bytes(b for glyph in rows for b in glyph))


main()
