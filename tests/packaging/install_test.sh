#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a temporary prefix, checks the file list and that the installed
# documents name only what is installed (scripts/check-installed-docs), and runs the installed
# programs as a new SysOp would: the sample board made with the installed mkboard from the
# installed examples, the installed velmoran run on it, a bulletin shown with velmoran-view.
set -euo pipefail
build=$1
configured_prefix=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velmoran-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND"' ERR
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  exit 1
}
(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$work/files"
if ! diff -u <(LC_ALL=C sort "$here/installed_files.txt") "$work/files"; then
  echo "FAIL: the installed files differ from installed_files.txt (- expected, + installed)"
  exit 1
fi

# The installed documents name what is installed, with the prefix the build was configured
# with (they, like the man pages, say where the files go without --prefix).
"$here/../../scripts/check-installed-docs" "$prefix" "$configured_prefix"

# Whole outputs first: grep -q on a pipe could stop the program with SIGPIPE.
version=$("$prefix/bin/velmoran" --version)
[[ "$version" == "velmoran "[0-9]* ]]
version=$("$prefix/bin/mkboard" --version)
[[ "$version" == "mkboard "[0-9]* ]]
version=$("$prefix/bin/velmoran-view" --version)
[[ "$version" == "velmoran-view "[0-9]* ]]

run=$work/run
cp -r "$prefix/share/doc/velmoran/examples/board" "$run"
cd "$run"
"$prefix/bin/mkboard" --settings board.ini --csv users.csv --out . >/dev/null
status=0
VELMORAN_DRIVE_C=$run/C "$prefix/bin/velmoran" KESTRA.CFG BULLET /S >"$work/out" || status=$?
if ((status != 0)); then
  cat "$work/out"
  echo "FAIL: the installed velmoran ended with exit code $status"
  exit 1
fi
for bulletin in BULLET.E:1604 BULLET.N:1604 BULLET.GRE:2195 BULLET.GRN:2195; do
  name=${bulletin%%:*}
  size=$(stat -c %s "$name")
  if [[ "$size" != "${bulletin##*:}" ]]; then
    echo "FAIL: $name has $size bytes"
    exit 1
  fi
done
grep -q "^Making ANSI -bulletin : BULLET.GRN" "$work/out"
shown=$("$prefix/bin/velmoran-view" BULLET.GRE)
[[ "$shown" == *"Kjell Åsmund Lie"* ]]
echo "installed into $prefix and ran the sample board: 4 bulletins"
