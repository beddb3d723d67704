#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The sample board with forty nights of history (examples/board/make-history) and tonight's run
# after them, all under a fixed clock: the period bulletins match their snapshots, the database
# is whole and holds every night, and the web page passes tidy and a real browser.
#   sample_history_test.sh SOURCE_DIR BUILD_DIR
# UPDATE_GOLDEN=1 rewrites the snapshots it compares, and fails naming each one rewritten.
set -euo pipefail
source_dir=$1 build_dir=$2
# shellcheck source=../../scripts/fixed-clock.sh
source "$source_dir/scripts/fixed-clock.sh"
fixed_clock_library >/dev/null ||
  { echo "SKIP: needs libfaketime (Debian package libfaketime)"; exit 77; }
command -v sqlite3 >/dev/null || { echo "SKIP: needs sqlite3 (Debian package sqlite3)"; exit 77; }
# The fixed clock preloads its library, which a sanitized build would refuse to run after.
export ASAN_OPTIONS="verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
work=$(mktemp -d "${TMPDIR:-/tmp}/velmoran-history-XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND"' ERR
board=$work/board
cp -r "$build_dir/sample-board" "$board"
cp "$source_dir/examples/board/velmoran.toml" "$board/"
mkdir "$board/history" "$board/web"
"$source_dir/examples/board/make-history" --velmoran "$build_dir/velmoran" \
  --mkboard "$build_dir/mkboard" --folder "$board" --first 2026-10-20 --nights 40 >/dev/null

cd "$board"
export VELMORAN_DRIVE_C="$PWD/C"
status=0
at_fixed_clock '2026-11-29 03:00:00' "$build_dir/velmoran" KESTRA.CFG BULLET /S >run.log 2>&1 ||
  status=$?
if [[ $status -ne 0 ]]; then
  cat run.log
  echo "FAIL: tonight's run ended with exit code $status"
  exit 1
fi

failed=0
snapshots=$source_dir/tests/golden/snapshots
for file in TOPUPW.E TOPUPW.GRE TOPMSGM.N TOPUP.E; do
  golden=$snapshots/sample_history_$file
  [[ $file == *.GR? ]] && golden+=.ans || golden+=.txt
  if [[ ${UPDATE_GOLDEN:-} == 1 ]]; then
    cp "$file" "$golden"
    echo "FAIL: rewrote $golden: read it, then run again without UPDATE_GOLDEN"
    failed=1
  elif ! cmp -s "$file" "$golden"; then
    echo "FAIL: $file differs from $golden"
    diff <(iconv -f CP865 -t UTF-8 "$golden") <(iconv -f CP865 -t UTF-8 "$file") | head -20 || true
    failed=1
  fi
done

db=history/velmoran.db
[[ $(sqlite3 "$db" 'PRAGMA integrity_check') == ok ]] || { echo "FAIL: integrity check"; failed=1; }
[[ $(sqlite3 "$db" 'SELECT count(*) FROM runs') == 41 ]] || { echo "FAIL: not 41 nights"; failed=1; }
# October closed on the first of November: its top three of every list are in the hall of fame.
fame=$(sqlite3 "$db" "SELECT count(*) FROM fame WHERE kind = 'month' AND period = '2026-10'")
[[ $fame -gt 0 ]] || { echo "FAIL: no hall of fame for October"; failed=1; }
# Anne Berg writes the most from the tenth night on: tonight she leads the month's messages.
leader=$(sqlite3 "$db" "SELECT name FROM tables WHERE run = (SELECT max(id) FROM runs)
  AND list = 'TOPMSG' AND kind = 'month' AND place = 1")
[[ $leader == "Anne Berg" ]] || { echo "FAIL: the month's messages are led by '$leader'"; failed=1; }

# A clock before the last recorded night: nothing is recorded or written, and the run says why.
cp -r "$board" "$work/behind"
status=0
(cd "$work/behind" && export VELMORAN_DRIVE_C="$PWD/C" && at_fixed_clock '2026-11-20 03:00:00' \
  "$build_dir/velmoran" KESTRA.CFG BULLET /S >run.log 2>&1) || status=$?
[[ $status -eq 1 ]] ||
  { echo "FAIL: a clock behind ended with $status"; cat "$work/behind/run.log"; failed=1; }
grep -q "^Clock is before the last recorded run, nothing recorded: history/velmoran.db$" \
  "$work/behind/run.log" || { echo "FAIL: no word of the clock"; cat "$work/behind/run.log"; failed=1; }
cmp -s "$work/behind/$db" "$db" || { echo "FAIL: a clock behind changed the history"; failed=1; }
cmp -s "$work/behind/TOPUPW.E" TOPUPW.E || { echo "FAIL: a clock behind wrote bulletins"; failed=1; }

# A damaged database is refused and left as it is: bytes in the middle of its pages overwritten.
cp -r "$board" "$work/damaged"
size=$(stat -c %s "$work/damaged/$db")
printf 'damaged%.0s' $(seq 200) |
  dd of="$work/damaged/$db" bs=1 seek=$((size / 2)) conv=notrunc status=none
cp "$work/damaged/$db" "$work/damaged.db"
status=0
(cd "$work/damaged" && export VELMORAN_DRIVE_C="$PWD/C" && at_fixed_clock '2026-11-30 03:00:00' \
  "$build_dir/velmoran" KESTRA.CFG BULLET /S >run.log 2>&1) || status=$?
[[ $status -eq 1 ]] ||
  { echo "FAIL: a damaged history ended with $status"; cat "$work/damaged/run.log"; failed=1; }
grep -q "^History is damaged: history/velmoran.db$" "$work/damaged/run.log" ||
  { echo "FAIL: no word of the damage"; cat "$work/damaged/run.log"; failed=1; }
cmp -s "$work/damaged/$db" "$work/damaged.db" || { echo "FAIL: the damaged history was changed"; failed=1; }

# Runs killed at random moments, night after night: the database stays whole, and holds each
# night that a run recorded, or did not, never a part of one. A run that ended before its kill
# ended well. What a killed run's fixed clock leaves in /dev/shm is removed after it.
cp -r "$board" "$work/killed"
for night in $(seq 1 20); do
  day=$(date -d "2026-11-29 + $night days" +%F)
  (cd "$work/killed" && export VELMORAN_DRIVE_C="$PWD/C" && fixed_clock "$day 03:00:00" &&
    exec "$build_dir/velmoran" KESTRA.CFG BULLET /S >"$work/killed.log" 2>&1) &
  sleep "0.0$((RANDOM % 10))$((RANDOM % 10))"
  killed=$!
  kill -9 $killed 2>/dev/null || true
  status=0
  wait $killed 2>/dev/null || status=$?
  remove_fixed_clock_leftovers $killed
  if [[ $status -ne 0 && $status -ne 137 ]]; then
    echo "FAIL: the run of $day ended with $status before its kill"
    cat "$work/killed.log"
    failed=1
  fi
done
[[ $(sqlite3 "$work/killed/$db" 'PRAGMA integrity_check') == ok ]] ||
  { echo "FAIL: a killed run left the history damaged"; failed=1; }
nights=$(sqlite3 "$work/killed/$db" 'SELECT count(*) FROM runs')
places=$(sqlite3 "$work/killed/$db" "SELECT count(*) FROM runs r WHERE (SELECT count(*) FROM tables
  t WHERE t.run = r.id) = 0")
echo "killed runs: $((nights - 41)) of 20 recorded their night"
[[ $nights -ge 41 && $places -eq 0 ]] || { echo "FAIL: $nights nights, $places without tables"; failed=1; }

if command -v tidy >/dev/null; then
  if ! tidy -e -q web/index.html; then echo "FAIL: tidy finds fault with web/index.html"; failed=1; fi
fi
browser=0
VELMORAN_WEB_CHECKS=${VELMORAN_WEB_CHECKS:-$build_dir/web-checks} \
  "$source_dir/tests/web/check_site_in_browser.sh" web "${SCREENSHOTS:-}" || browser=$?
[[ $browser -eq 0 || $browser -eq 77 ]] || failed=1
exit $failed
