#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The web page as a real browser shows it: headless Chromium loads SITE/index.html, and the
# page must make no console message, its DOM must hold its tables with captions, heads and rows
# and its images with alt texts and files of their own, and its screenshots at 360 and 1280
# pixels wide, and those of each SVG file alone, must not be blank.
#   tests/web/check_page_in_browser.sh SITE_FOLDER [SCREENSHOT_FOLDER]
# With SCREENSHOT_FOLDER the screenshots are kept there (page-360.png, page-1280.png).
# Skips (exit code 77) without Chromium (Debian package chromium) or python3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[[ $# -ge 1 && -f "$1/index.html" ]] || {
  echo "usage: check_page_in_browser.sh SITE_FOLDER [SCREENSHOT_FOLDER]" >&2
  exit 2
}
site=$(cd "$1" && pwd)
keep=${2:-}
chromium=${CHROMIUM:-/usr/bin/chromium}
[[ -x "$chromium" ]] || { echo "SKIP: no Chromium at $chromium (Debian package chromium)"; exit 77; }
command -v python3 >/dev/null || { echo "SKIP: no python3 to read the screenshots"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/velmoran-browser-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# A profile of its own, so the check neither reads nor leaves the user's Chromium settings.
browse() {
  local log=$1
  shift
  timeout 120 "$chromium" --headless --no-sandbox --disable-gpu --hide-scrollbars \
    --no-first-run --user-data-dir="$work/profile" --enable-logging=stderr --v=0 "$@" 2>>"$log"
}

page="file://$site/index.html"
browse "$work/page.log" --dump-dom "$page" >"$work/dom.html" || fail "Chromium could not load $page"
browse "$work/page.log" --window-size=360,2000 --screenshot="$work/page-360.png" "$page" >/dev/null ||
  fail "no screenshot 360 px wide"
browse "$work/page.log" --window-size=1280,1400 --screenshot="$work/page-1280.png" "$page" \
  >/dev/null || fail "no screenshot 1280 px wide"
shots=("$work/page-360.png:360" "$work/page-1280.png:1280")
for svg in "$site"/*.svg; do
  [[ -e "$svg" ]] || continue
  name=$(basename "$svg" .svg)
  browse "$work/page.log" --window-size=640,360 --screenshot="$work/$name.png" "file://$svg" \
    >/dev/null || fail "no screenshot of $svg"
  shots+=("$work/$name.png:640")
done

# A page without scripts has nothing to say on the console; any message is a fault.
if grep -E ':CONSOLE[^]]*\]|Uncaught' "$work/page.log"; then
  fail "the lines above are console messages of the page"
fi

python3 "$here/check_page.py" "$site" "$work/dom.html" "${shots[@]}" || failed=1

if [[ -n "$keep" ]]; then
  mkdir -p "$keep"
  cp "$work"/*.png "$keep"/
fi
exit "$failed"
