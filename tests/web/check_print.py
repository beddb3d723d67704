#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# A page on paper, as Chromium printed it: its pages counted (pdfinfo), and no table split
# across two of them: each table's caption and its last row are found on one page (pdftotext),
# in the order the page holds them.
#   check_print.py PAGE.pdf TABLES.json
# TABLES.json lists each table's caption and last row's text, as check_site.mjs wrote it.
import json
import re
import subprocess
import sys


def squash(text):
    return re.sub(r"\s+", " ", text).strip()


def main():
    pdf, tables_file = sys.argv[1], sys.argv[2]
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    texts = [squash(subprocess.run(["pdftotext", "-f", str(n), "-l", str(n), "-raw", pdf, "-"],
                                   capture_output=True, text=True, check=True).stdout)
             for n in range(1, pages + 1)]
    with open(tables_file, encoding="utf-8") as file:
        tables = json.load(file)
    failed = False
    page, at = 0, 0  # where the last table was found: each one is looked for after it
    for table in tables:
        found = False
        for number in range(page, pages):
            start = texts[number].find(table["caption"], at if number == page else 0)
            if start < 0:
                continue
            end = texts[number].find(table["last"], start)
            if end < 0:
                print("FAIL: %s: the table %r begins on page %d and ends on another"
                      % (pdf, table["caption"], number + 1))
                failed = True
            page, at, found = number, start + len(table["caption"]), True
            break
        if not found:
            print("FAIL: %s: the table %r is on no page" % (pdf, table["caption"]))
            failed = True
    print("%s: %d pages, %d tables, none split" % (pdf, pages, len(tables)) if not failed
          else "%s: %d pages" % (pdf, pages))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
