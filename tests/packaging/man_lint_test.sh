#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The built man pages format without a single warning from groff with every warning on, man -l
# (as a SysOp reads an uninstalled page) and mandoc's linter; all three tools are required
# (./run-tests installs them), so a missing one fails rather than passes unchecked. Each page
# has a date, and its NAME line, as apropos and whatis show it, fits 80 columns.
set -euo pipefail
pages=$1
failed=0
count=0
for tool in groff man mandoc lexgrog; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
for page in "$pages"/*.1 "$pages"/../man5/*.5; do
  count=$((count + 1))
  warnings=$(groff -ww -z -man -t "$page" 2>&1) || warnings+=" (groff failed)"
  warnings+=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || warnings+=" (man failed)"
  warnings+=$(mandoc -T lint -W warning "$page" 2>&1) || warnings+=" (mandoc failed)"
  # lexgrog prints: PAGE: "name - description"
  whatis=$(lexgrog "$page") || warnings+=" (lexgrog found no NAME line)"
  whatis=${whatis#*: \"}
  whatis=${whatis%\"}
  if ((${#whatis} > 80)); then
    warnings+=$'\n'"NAME line of ${#whatis} columns: $whatis"
  fi
  if [[ "$(sed -n '/^\.TH/p' "$page")" != .TH\ *\ [15]\ [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\ * ]]; then
    warnings+=$'\n'"no date in .TH"
  fi
  if [[ -n "$warnings" ]]; then
    echo "FAIL: $page"
    echo "$warnings"
    failed=1
  fi
done
((count == 4)) || { echo "FAIL: expected 4 pages in $pages and ../man5, found $count"; exit 1; }
exit "$failed"
