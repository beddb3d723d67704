#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A written web site as a real browser and the usual checkers show it, every page and feed:
# - each page's DOM as headless Chromium builds it (check_page.py): its lang and charset, no
#   script, nothing fetched from elsewhere, tables with captions, heads and scoped headers,
#   images with alt texts and SVG files of their own;
# - in Chromium driven by puppeteer-core (browser/check_site.mjs): at 360 and 1280 px, light
#   and dark, no console message; at 360 px the first screen, the page's length, nothing wider
#   than the screen, the charts' text sizes measured from their DOM, no chart text cut off or on
#   another; axe-core with every fold open: no violation; each page printed to PDF;
# - the screenshots not blank (check_page.py), the PDFs' pages counted and no table split
#   across two (check_print.py);
# - html-validate (its recommended rules) and tidy: no error, no warning;
# - each feed read by feedparser and held to Atom's rules (check_feed.py).
#   tests/web/check_site_in_browser.sh SITE_FOLDER [KEEP_FOLDER]
# KEEP_FOLDER keeps the screenshots and PDFs. The npm packages are those scripts/ensure-web-checks
# installed in $VELMORAN_WEB_CHECKS (./run-tests does, into the build folder). Skips (exit code
# 77) without Chromium, Node.js, the npm packages, python3, pdfinfo, tidy or feedparser.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[[ $# -ge 1 && -f "$1/index.html" ]] || {
  echo "usage: check_site_in_browser.sh SITE_FOLDER [KEEP_FOLDER]" >&2
  exit 2
}
site=$(cd "$1" && pwd)
keep=${2:-}
chromium=${CHROMIUM:-/usr/bin/chromium}
checks=${VELMORAN_WEB_CHECKS:-$here/../../build/web-checks}
skip() { echo "SKIP: $*"; exit 77; }
[[ -x "$chromium" ]] || skip "no Chromium at $chromium (Debian package chromium)"
command -v node >/dev/null || skip "no Node.js"
[[ -d "$checks/node_modules/puppeteer-core" ]] || skip "no npm checks in $checks (scripts/ensure-web-checks)"
checks=$(cd "$checks" && pwd)
command -v python3 >/dev/null || skip "no python3"
command -v pdfinfo >/dev/null || skip "no pdfinfo (Debian package poppler-utils)"
command -v tidy >/dev/null || skip "no tidy (Debian package tidy)"
/usr/bin/python3 -c 'import feedparser' 2>/dev/null || skip "no feedparser (Debian package python3-feedparser)"

work=$(mktemp -d "${TMPDIR:-/tmp}/velmoran-browser-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
# Chromium as root needs its sandbox off; as anyone else it keeps it.
sandbox=()
[[ $(id -u) -ne 0 ]] || sandbox=(--no-sandbox)

pages=()
for page in "$site"/*.html; do pages+=("$(basename "$page")"); done
echo "pages: ${pages[*]}"

# The browser's checks, and its screenshots and PDFs into $work.
export NODE_PATH=$checks/node_modules
cp "$here/browser/check_site.mjs" "$checks/"
CHROMIUM=$chromium node "$checks/check_site.mjs" "$site" "$work" || failed=1

for page in "${pages[@]}"; do
  timeout 120 "$chromium" --headless "${sandbox[@]}" --disable-gpu --no-first-run \
    --user-data-dir="$work/profile" --dump-dom "file://$site/$page" >"$work/$page.dom" \
    2>/dev/null || fail "Chromium could not load $page"
  shots=()
  for shot in "$work/$page"-*.png; do
    [[ -e $shot ]] || continue
    width=${shot#"$work/$page"-}
    shots+=("$shot:${width%%-*}")
  done
  python3 "$here/check_page.py" "$site" "$work/$page.dom" "${shots[@]}" || failed=1
  python3 "$here/check_print.py" "$work/$page.pdf" "$work/$page-tables.json" || failed=1
  status=0
  report=$(tidy -e -q "$site/$page" 2>&1) || status=$?
  if [[ $status -ne 0 || -n "$report" ]]; then
    fail "tidy finds fault with $page (exit code $status):"
    echo "$report"
  fi
done

# The recommended rules but one: a bulletin's lines keep their blanks, which show its colours.
if ! (cd "$site" && "$checks/node_modules/.bin/html-validate" \
        --config "$here/browser/htmlvalidate.json" "${pages[@]}"); then
  fail "html-validate finds fault with the pages"
else
  echo "html-validate: ${#pages[@]} pages, no error"
fi

for feed in "$site"/feed*.xml; do
  [[ -e $feed ]] || { fail "no feed in $site"; continue; }
  /usr/bin/python3 "$here/check_feed.py" "$feed" || failed=1
done

if [[ -n "$keep" ]]; then
  mkdir -p "$keep"
  cp "$work"/*.png "$work"/*.pdf "$keep"/
fi
exit "$failed"
