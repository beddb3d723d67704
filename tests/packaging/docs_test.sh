#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The documents as a new SysOp meets them: the README is short and starts with the two commands
# that do all the set-up, every path in the SysOp's documents and man pages is one that exists
# after ./demo (its build folder is build-release/), and every relative link leads to a file.
set -euo pipefail
src=$1
cd "$src"
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

size=$(wc -c <README.md)
((size <= 12000)) || fail "README.md has $size bytes; at most 12000 (the reference is velmoran(1))"
first_block=$(awk '/^```/ { if (open) exit; open = 1; next } open' README.md)
start=$(grep -n -m1 '^```' README.md | cut -d: -f1)
[[ "$first_block" == *"./demo "* && "$first_block" == *"./run-tests "* ]] ||
  fail "the README's first code block is not ./demo and ./run-tests"
((start <= 12)) || fail "the README's two commands start at line $start, not on its first screen"

# The packages ./run-tests installs, each named where the README says what it installs.
packages=$(sed -n '/^packages=(/,/)/p' run-tests | tr -d '()' | sed 's/^packages=//')
packages+=" $(sed -n 's/.*--clang) preset=clang packages+=\(.*\) ;;/\1/p' run-tests | tr -d '()')"
[[ -n "${packages// /}" ]] || fail "no package list found in run-tests"
install_text=$(awk '/^Both install/,/^$/' README.md | tr '\n' ' ')
for package in $packages; do
  grep -qFw -- "$package" <<<"$install_text" ||
    fail "run-tests installs $package; the README does not say so"
done

sysop_docs=(README.md docs/operations.md docs/tools.md docs/figures-json.md docs/history.md
            examples/board/README.md man/velmoran.1.in man/mkboard.1.in man/velmoran-view.1.in)
# build/ is ./run-tests' folder; after ./demo it does not exist.
if grep -nE '(^|[^-[:alnum:]_./])build/' "${sysop_docs[@]}"; then
  fail "the lines above name build/, which ./demo does not make (build-release/)"
fi

# A part that holds only in the source tree stands between <!-- source tree only --> and
# <!-- end source tree only -->, which the installed copy leaves out (cmake/install.cmake). A
# marker that starts a line stands alone on it: Markdown would show the rest of such a line as
# raw HTML, its code spans and links unmade.
if grep -nE '^<!-- (end )?source tree only -->.' "${sysop_docs[@]}"; then
  fail "the lines above start with a marker of the source tree's parts and go on after it"
fi

for doc in "${sysop_docs[@]}" docs/development.md bench/README.md fuzz/README.md; do
  [[ -f "$doc" ]] || { fail "$doc is missing"; continue; }
  [[ "$doc" == *.md ]] || continue
  while IFS= read -r target; do
    target=${target%%#*}
    [[ -z "$target" || "$target" == *://* ]] && continue
    [[ -e "$(dirname "$doc")/$target" ]] || fail "$doc links to $target, which is not there"
  done < <(grep -oE '\]\([^)]+\)' "$doc" | sed 's/^](\(.*\))$/\1/')
done
exit "$failed"
