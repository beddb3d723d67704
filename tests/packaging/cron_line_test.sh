#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The nightly cron line is one line, the same in the README, docs/operations.md and velmoran(1),
# and it works as cron runs it: /bin/sh, a bare environment, the user's HOME. A good night
# prints nothing (cron mails nothing); a failed one prints one line with velmoran's exit code.
set -euo pipefail
source_dir=$1
build=$2
bindir=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/velmoran-cron-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The crontab lines of the README's cron block that are not comments.
readme_lines=$(sed -n '/^```cron$/,/^```$/p' "$source_dir/README.md" | grep -Ev '^(```|#)' || true)
# The man page as a terminal shows it: the cron line is its only line that starts with 5 fields.
man_lines=$(groff -man -Tascii -P-cbou -rLL=400n "$build/man/man1/velmoran.1" 2>/dev/null |
  sed -n 's/^ *\(15 4 \* \* \* .*\)$/\1/p')
man_lines=${man_lines//"$bindir/velmoran"/"/usr/local/bin/velmoran"}
[[ $(wc -l <<<"$readme_lines") -eq 1 && -n "$readme_lines" ]] ||
  { echo "FAIL: the README's cron block holds not one line: $readme_lines"; exit 1; }
operations_lines=$(sed -n '/^```cron$/,/^```$/p' "$source_dir/docs/operations.md" |
  grep -Ev '^(```|#)' || true)
if [[ "$readme_lines" != "$man_lines" || "$readme_lines" != "$operations_lines" ]]; then
  echo "FAIL: the cron lines differ"
  echo "README:            $readme_lines"
  echo "velmoran.1:        $man_lines"
  echo "docs/operations.md: $operations_lines"
  exit 1
fi
line=$readme_lines
# cron makes every unescaped % a line end.
[[ "$line" != *%* ]] || { echo "FAIL: the cron line holds a %: $line"; exit 1; }
read -r _ _ _ _ _ command <<<"$line"

# The sample board laid out as the line's paths expect: the run folder holds the language
# files, drive C: holds BBS\KESTRA.CFG, BBS\DATA\ and the bulletins.
board=$work/bbs
cp -r "$build/sample-board" "$board"
cp "$board/KESTRA.CFG" "$board/C/BBS/KESTRA.CFG"
mkdir "$work/home"
command=${command//"/srv/bbs/velmoran"/"$board"}
command=${command//"/srv/dosemu/drive_c"/"$board/C"}
command=${command//"/usr/local/bin/velmoran"/"$build/velmoran"}
cron() {
  env -i HOME="$work/home" LOGNAME=sysop SHELL=/bin/sh PATH=/usr/bin:/bin \
    ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
    /bin/sh -c "$command" 2>&1
}

mailed=$(cron) || { echo "FAIL: the line's shell ended with $?: $mailed"; exit 1; }
[[ -z "$mailed" ]] || { echo "FAIL: a good night printed (cron would mail): $mailed"; exit 1; }
for bulletin in BULLET.E BULLET.GRE BULLET.N BULLET.GRN; do
  [[ -f "$board/C/BBS/$bulletin" ]] || { echo "FAIL: no $bulletin"; exit 1; }
done
grep -q '^Making ANSI -bulletin : C:\\BBS\\BULLET.GRN' "$work/home/velmoran.log" ||
  { echo "FAIL: the log lacks the run:"; cat "$work/home/velmoran.log"; exit 1; }

rm "$board/C/BBS/DATA/USERS.DAT"
mailed=$(cron) || true
expected="velmoran failed with exit code 1, see $work/home/velmoran.log"
[[ "$mailed" == "$expected" ]] ||
  { echo "FAIL: a failed night printed: $mailed"; echo "expected: $expected"; exit 1; }
grep -q '^Maximum number of retries exceeded' "$work/home/velmoran.log"
echo "the cron line ran the sample board, and a failed night reports exit code 1"
