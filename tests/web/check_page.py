#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The checks of check_site_in_browser.sh on what Chromium gave: the DOM it built of a page,
# and its screenshots, decoded here with zlib alone.
#   check_page.py SITE_FOLDER DOM_FILE SCREENSHOT.png:WIDTH...
import os
import struct
import sys
import xml.etree.ElementTree as ElementTree
import zlib
from html.parser import HTMLParser

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


class Page(HTMLParser):
    """The page's tables, images and outside references, as the DOM holds them."""

    def __init__(self):
        super().__init__()
        self.lang = None
        self.charset = False
        self.scripts = 0
        self.outside = []
        self.images = []
        self.tables = []
        self.stack = []
        self.text = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "html":
            self.lang = attrs.get("lang")
        if tag == "meta" and (attrs.get("charset") or "").lower() == "utf-8":
            self.charset = True
        if tag == "script":
            self.scripts += 1
        for name in ("src", "href"):
            value = attrs.get(name) or ""
            if "://" in value or value.startswith("//"):
                self.outside.append(value)
        if tag == "img":
            self.images.append(attrs)
        if tag == "table":
            self.tables.append({"caption": "", "head_cells": 0, "unscoped": 0, "rows": 0})
        if self.tables and ("table" in self.stack or tag == "table"):
            table = self.tables[-1]
            if tag == "caption":
                self.text = ""
            if tag == "th" and "thead" in self.stack:
                table["head_cells"] += 1
            if tag == "th" and not attrs.get("scope"):
                table["unscoped"] += 1
            if tag == "tr" and "tbody" in self.stack:
                table["rows"] += 1
        if tag not in ("meta", "img", "br", "link", "input", "hr"):
            self.stack.append(tag)

    def handle_endtag(self, tag):
        if tag == "caption" and self.tables:
            self.tables[-1]["caption"] = (self.text or "").strip()
            self.text = None
        if tag in self.stack:
            while self.stack and self.stack.pop() != tag:
                pass

    def handle_data(self, data):
        if self.text is not None:
            self.text += data


def read_png(path):
    """Width, height and rows of RGB(A) pixels of an 8-bit PNG."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError("PNG of depth %d, colour type %d, interlace %d" % (depth, colour, interlace))
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                pa, pb, pc = abs(guess - left), abs(guess - up), abs(guess - corner)
                pick = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + pick) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def check_screenshot(path, width):
    try:
        shot_width, height, channels, rows = read_png(path)
    except (OSError, ValueError, zlib.error) as error:
        fail("%s: %s" % (path, error))
        return
    if shot_width != width:
        fail("%s is %d pixels wide, not %d" % (path, shot_width, width))
    background = rows[0][:3]
    drawn = 0
    for row in rows:
        for x in range(0, len(row), channels):
            if row[x:x + 3] != background:
                drawn += 1
    share = drawn / (shot_width * height)
    print("%s: %dx%d, %.1f%% drawn" % (os.path.basename(path), shot_width, height, 100 * share))
    if share < 0.02:
        fail("%s is blank: %.2f%% of its pixels differ from the background" % (path, 100 * share))


def main():
    site, dom_file, shots = sys.argv[1], sys.argv[2], sys.argv[3:]
    page = Page()
    with open(dom_file, encoding="utf-8") as file:
        page.feed(file.read())
    if not page.lang:
        fail("the page has no <html lang>")
    if not page.charset:
        fail('the page has no <meta charset="utf-8">')
    if page.scripts:
        fail("the page has %d scripts" % page.scripts)
    for reference in page.outside:
        fail("the page fetches from outside: " + reference)
    if not page.tables:
        fail("the page has no tables")
    rows = 0
    for number, table in enumerate(page.tables, 1):
        name = "table %d (%s)" % (number, table["caption"] or "no caption")
        if not table["caption"]:
            fail(name + " has no caption")
        if table["head_cells"] == 0:
            fail(name + " has no <thead> with <th>")
        if table["unscoped"]:
            fail(name + " has %d <th> without scope" % table["unscoped"])
        if table["rows"] == 0:
            fail(name + " has no rows")
        rows += table["rows"]
    print("%d tables, %d rows" % (len(page.tables), rows))
    for image in page.images:
        source = image.get("src") or ""
        if not (image.get("alt") or "").strip():
            fail("the image %s has no alt text" % source)
        path = os.path.join(site, source)
        if not os.path.isfile(path):
            fail("the image %s is not in %s" % (source, site))
        elif source.endswith(".svg"):
            try:
                root = ElementTree.parse(path).getroot()
                if root.tag != "{http://www.w3.org/2000/svg}svg":
                    fail("%s is no SVG: its root is %s" % (source, root.tag))
            except ElementTree.ParseError as error:
                fail("%s is no well-formed XML: %s" % (source, error))
    print("%d images" % len(page.images))
    for shot in shots:
        path, width = shot.rsplit(":", 1)
        check_screenshot(path, int(width))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
