#!/usr/bin/env python3
"""Writes map tiles of known colours for tests and benchmarks.

    make_mbtiles.py mbtiles OUT.mbtiles [--lng X --lat Y --zooms 3-16 --radius R]
    make_mbtiles.py folder OUT_DIR      [same options]
    make_mbtiles.py grid OUT.mbtiles --zoom Z --side N [--folder DIR]
    make_mbtiles.py bad KIND OUT        KIND: not-sqlite, no-tiles, truncated

Every tile of zoom level z is one flat colour, COLOURS[z % len(COLOURS)],
so a test can tell from a screenshot which level it sees. Rows in the
MBTiles file are counted from the south (TMS), as the format says; the
folder layout is z/x/y.png with rows from the north.
"""
import argparse
import math
import os
import sqlite3
import struct
import sys
import zlib

# Distinct from the map's own outline colours (sea #aad3df, land #f2efe9).
COLOURS = [
    (230, 25, 75), (60, 180, 75), (255, 225, 25), (0, 130, 200), (245, 130, 48),
    (145, 30, 180), (70, 240, 240), (240, 50, 230), (210, 245, 60), (250, 190, 212),
    (0, 128, 128), (220, 190, 255), (170, 110, 40), (128, 0, 0), (170, 255, 195),
    (128, 128, 0), (255, 215, 180), (0, 0, 128), (128, 128, 128), (40, 40, 40),
]


def colour_of(z):
    return COLOURS[z % len(COLOURS)]


def png(rgb, size=256):
    """A flat-coloured RGB PNG."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    row = b"\x00" + bytes(rgb) * size
    raw = row * size
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def tile_of(lng, lat, z):
    n = 1 << z
    x = int((lng + 180.0) / 360.0 * n)
    r = math.radians(lat)
    y = int((1.0 - math.log(math.tan(r) + 1.0 / math.cos(r)) / math.pi) / 2.0 * n)
    return min(max(x, 0), n - 1), min(max(y, 0), n - 1)


def region(lng, lat, zooms, radius):
    for z in zooms:
        cx, cy = tile_of(lng, lat, z)
        n = 1 << z
        for x in range(max(cx - radius, 0), min(cx + radius, n - 1) + 1):
            for y in range(max(cy - radius, 0), min(cy + radius, n - 1) + 1):
                yield z, x, y


def open_mbtiles(path):
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.executescript(
        "CREATE TABLE metadata (name TEXT, value TEXT);"
        "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB);"
        "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row);")
    db.executemany("INSERT INTO metadata VALUES (?, ?)",
                   [("name", "wayloom test tiles"), ("format", "png"), ("type", "baselayer")])
    return db


def write_mbtiles(path, tiles):
    db = open_mbtiles(path)
    pictures = {}
    for z, x, y in tiles:
        data = pictures.setdefault(z, png(colour_of(z)))
        db.execute("INSERT INTO tiles VALUES (?, ?, ?, ?)", (z, x, (1 << z) - 1 - y, data))
    db.commit()
    db.close()


def write_folder(path, tiles):
    pictures = {}
    for z, x, y in tiles:
        data = pictures.setdefault(z, png(colour_of(z)))
        d = os.path.join(path, str(z), str(x))
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, "%d.png" % y), "wb") as f:
            f.write(data)


def zoom_range(text):
    a, _, b = text.partition("-")
    return range(int(a), int(b or a) + 1)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("kind", choices=["mbtiles", "folder", "grid", "bad"])
    ap.add_argument("args", nargs="+")
    ap.add_argument("--lng", type=float, default=116.404)
    ap.add_argument("--lat", type=float, default=39.915)
    ap.add_argument("--zooms", default="3-16")
    ap.add_argument("--radius", type=int, default=3)
    ap.add_argument("--zoom", type=int, default=14)
    ap.add_argument("--side", type=int, default=100)
    ap.add_argument("--folder")
    a = ap.parse_args()
    if a.kind == "bad":
        what, out = a.args
        if what == "not-sqlite":
            with open(out, "wb") as f:
                f.write(b"this is not an MBTiles file\n" * 100)
        elif what == "no-tiles":
            if os.path.exists(out):
                os.remove(out)
            db = sqlite3.connect(out)
            db.execute("CREATE TABLE metadata (name TEXT, value TEXT)")
            db.commit()
            db.close()
        elif what == "truncated":
            whole = out + ".whole"
            write_mbtiles(whole, region(a.lng, a.lat, zoom_range(a.zooms), a.radius))
            with open(whole, "rb") as f:
                data = f.read()
            os.remove(whole)
            with open(out, "wb") as f:
                f.write(data[:len(data) // 3])
        else:
            sys.exit("unknown bad kind: " + what)
        return
    out = a.args[0]
    if a.kind == "grid":
        cx, cy = tile_of(a.lng, a.lat, a.zoom)
        x0, y0 = cx - a.side // 2, cy - a.side // 2
        tiles = [(a.zoom, x, y) for x in range(x0, x0 + a.side) for y in range(y0, y0 + a.side)]
        write_mbtiles(out, tiles)
        if a.folder:
            write_folder(a.folder, tiles)
        return
    tiles = list(region(a.lng, a.lat, zoom_range(a.zooms), a.radius))
    if a.kind == "mbtiles":
        write_mbtiles(out, tiles)
    else:
        write_folder(out, tiles)


if __name__ == "__main__":
    main()
