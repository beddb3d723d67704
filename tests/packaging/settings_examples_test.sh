#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every example of velmoran.toml(5), taken from the page as groff shows it, is a settings file
# that works: run on the sample board it ends with exit code 0 and makes what it names (each
# list's and period's bulletins in every language, the history, the web page's files). A list
# that counts no calls names its own value heading and totals caption, so none of its bulletins
# heads hours or uploads with the language file's words for calls. The examples together show
# each feature: lists, period bulletins, a history and a web page.
set -euo pipefail
build=$(cd "$1" && pwd)
page=$build/man/man5/velmoran.toml.5
work=$(mktemp -d "${TMPDIR:-/tmp}/velmoran-examples-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# The page as a terminal shows it; its EXAMPLES section runs to the next heading. An example is
# a block of lines indented deeper than the text around it, blank lines within it included.
groff -man -Tutf8 -P-cbou -rLL=200n "$page" 2>/dev/null |
  awk -v out="$work/example" '
    /^[A-Z]/ { in_examples = ($0 == "EXAMPLES"); if (!in_examples && n) exit; next }
    !in_examples { next }
    /^           / || (block && /^$/) {
      if (!block) { n++; block = 1; blank = 0 }
      if ($0 == "") { blank++; next }
      for (; blank > 0; blank--) print "" > (out n)
      print substr($0, 12) > (out n)
      next
    }
    { block = 0 }'
examples=("$work"/example*)
[[ -f "${examples[0]}" ]] || { echo "FAIL: no example found in $page"; exit 1; }

# The language files' words for calls: the value heading (line 4) and the totals caption (5).
calls_words() { sed -n '4p;5p' "$build/sample-board/VELMORAN.$1" | tr -d '\r'; }

# A value of the example as the run takes it: a literal string as it stands, a basic string
# with its backslashes halved; a DOS path on drive C: below the board's C/ folder.
linux_path() {
  local value=$1 board=$2
  if [[ "$value" == \"*\" ]]; then
    value=${value:1:-1}
    value=${value//\\\\/\\}
  else
    value=${value:1:-1}
  fi
  if [[ "$value" == [Cc]:\\* ]]; then
    value=${value:3}
    value="$board/C/${value//\\//}"
  elif [[ "$value" != /* ]]; then
    value="$board/$value"
  fi
  echo "$value"
}

shown=""
for example in "${examples[@]}"; do
  name=$(basename "$example")
  board=$work/board-$name
  cp -r "$build/sample-board" "$board"
  cp "$example" "$board/velmoran.toml"
  status=0
  (cd "$board" && VELMORAN_DRIVE_C="$board/C" "$build/velmoran" KESTRA.CFG BULLET /S) \
    >"$work/$name.out" 2>&1 || status=$?
  if ((status != 0)); then
    cat "$example" "$work/$name.out"
    fail "$name ended with exit code $status"
    continue
  fi
  grep -q '^\[\[lists\]\]' "$example" && shown+=" lists"
  grep -q '^\[lists\.\(week\|month\|year\)\]' "$example" && shown+=" periods"
  grep -q '^\[history\]' "$example" && shown+=" history"
  grep -q '^\[web\]' "$example" && shown+=" web"

  # Each bulletin the example names, with the counter of its list.
  while IFS=$'\t' read -r counter bulletin; do
    base=$(linux_path "$bulletin" "$board")
    for language in E N; do
      for made in "$base.$language:1604" "$base.GR$language:2195"; do
        file=${made%:*}
        if [[ ! -f "$file" ]]; then
          fail "$name: no ${file#"$board/"}"
        elif [[ $(stat -c %s "$file") != "${made##*:}" ]]; then
          fail "$name: ${file#"$board/"} has $(stat -c %s "$file") bytes, not ${made##*:}"
        fi
      done
      [[ "$counter" == calls || ! -f "$base.$language" ]] && continue
      while IFS= read -r words; do
        if grep -qwF -- "$words" "$base.$language"; then
          fail "$name: ${base#"$board/"}.$language, a $counter list, shows \"$words\""
        fi
      done < <(calls_words "$language")
    done
  done < <(awk '
    /^\[\[lists\]\]/ { counter = "" }
    /^counter = / { counter = $3; gsub(/"/, "", counter) }
    /^bulletin = / { sub(/^bulletin = /, ""); bulletins[++n] = $0; counters[n] = counter }
    END { for (i = 1; i <= n; i++) print counters[i] "\t" bulletins[i] }' "$example")

  history=$(sed -n 's/^path = //p' "$example")
  if [[ -n "$history" ]]; then
    database=$(linux_path "$history" "$board")
    if [[ "$(head -c 15 "$database" 2>/dev/null)" != "SQLite format 3" ]]; then
      fail "$name: the history ${database#"$board/"} is no SQLite database"
    fi
  fi
  folder=$(sed -n 's/^folder = //p' "$example")
  if [[ -n "$folder" ]]; then
    web=$(linux_path "$folder" "$board")
    files=(index.html index.n.html feed.xml feed.n.xml favicon.svg)
    grep -qx 'figures = true' "$example" && files+=(figures.json)
    for file in "${files[@]}"; do
      [[ -s "$web/$file" ]] || fail "$name: no ${web#"$board/"}/$file"
    done
  fi
done

for feature in lists periods history web; do
  [[ " $shown " == *" $feature "* ]] || fail "velmoran.toml(5) has no example of $feature that runs"
done
((failed == 0)) && echo "every example of velmoran.toml(5) ran on the sample board"
exit "$failed"
