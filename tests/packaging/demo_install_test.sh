#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A new SysOp's first steps: in a fresh copy of the source (the files git knows, as a clone has
# them, with this tree's changes), ./demo and then every way of installing its build:
# cmake --install, cmake --install --strip and cpack. Each gives the whole file list, its
# documents name what it installs, and the installed programs run. Skips outside a git checkout.
set -euo pipefail
source_dir=$1
command -v git >/dev/null && git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 ||
  { echo "SKIP: $source_dir is not a git checkout"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velmoran-demo-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND"' ERR
clone=$work/velmoran
mkdir "$clone"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
  tar --null -T - -cf -) | tar -xf - -C "$clone"
[[ ! -e "$clone/build-release" ]]

if ! "$clone/demo" >"$work/demo.log" 2>&1; then
  tail -n 40 "$work/demo.log"
  echo "FAIL: ./demo"
  exit 1
fi

# The file list below PREFIX, and the programs there run.
check_install() {
  local prefix=$1 files program version
  files=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
  if ! diff -u <(LC_ALL=C sort "$here/installed_files.txt") <(echo "$files"); then
    echo "FAIL: $2 installed other files (- expected, + installed)"
    exit 1
  fi
  for program in velmoran mkboard velmoran-view; do
    version=$("$prefix/bin/$program" --version)
    [[ "$version" == "$program "[0-9]* ]]
  done
  "$here/../../scripts/check-installed-docs" "$prefix" /usr/local
}
install_with() {
  local prefix=$1
  shift
  if ! "$@" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAIL: $* after ./demo"
    exit 1
  fi
  check_install "$prefix" "$*"
}
cd "$clone"
install_with "$work/plain" cmake --install build-release
install_with "$work/stripped" cmake --install build-release --strip
for program in velmoran mkboard velmoran-view; do
  if readelf -S -W "$work/stripped/bin/$program" | grep -q -E ' \.(comment|symtab) '; then
    echo "FAIL: cmake --install --strip left a symbol table or .comment in $program"
    exit 1
  fi
done
# Release, packed below /usr as the Debian package is: lintian is to find nothing at all.
mkdir "$work/deb"
if ! (cd build-release && cpack -G DEB -B "$work/deb" -D CPACK_PACKAGING_INSTALL_PREFIX=/usr \
  >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log"
  echo "FAIL: cpack -G DEB after ./demo"
  exit 1
fi
debs=("$work"/deb/*.deb)
# The build was configured for /usr/local, which its documents name.
"$here/../../scripts/check-package" "${debs[0]}" /usr runtime-depends every-tag /usr/local
echo "after ./demo: cmake --install, cmake --install --strip and cpack give every file"
