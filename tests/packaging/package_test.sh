#!/usr/bin/env bash
# Packs this build with cpack -G DEB into a temporary folder and checks the package's file list
# and dependencies. Skips where the Debian tools are missing.
set -euo pipefail
build=$1
prefix=$2
depends_rule=$3
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velmoran-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
debs=("$work"/*.deb)
[[ -f "${debs[0]}" ]] || { cat "$work/cpack.log"; echo "FAIL: no .deb made"; exit 1; }
"$here/../../scripts/check-package" "${debs[0]}" "$prefix" "$depends_rule"
