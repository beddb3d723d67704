#!/usr/bin/env bash
# The built man pages format without a single warning: groff with every warning on, and man -l
# (as a SysOp reads an uninstalled page) and mandoc's linter where they are installed.
set -euo pipefail
pages=$1
failed=0
count=0
for page in "$pages"/*.1; do
  count=$((count + 1))
  warnings=$(groff -ww -z -man -t "$page" 2>&1) || warnings+=" (groff failed)"
  if command -v man >/dev/null; then
    warnings+=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || warnings+=" (man failed)"
  fi
  if command -v mandoc >/dev/null; then
    warnings+=$(mandoc -T lint -W warning "$page" 2>&1) || warnings+=" (mandoc failed)"
  fi
  if [[ -n "$warnings" ]]; then
    echo "FAIL: $page"
    echo "$warnings"
    failed=1
  fi
done
((count == 3)) || { echo "FAIL: expected 3 pages in $pages, found $count"; exit 1; }
exit "$failed"
