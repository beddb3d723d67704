#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Packs this build with cpack -G DEB into a temporary folder and checks the package's file list
# and dependencies; lintian checks it packed below /usr, as a Debian package is (a Release build
# must leave lintian nothing to say, a Debug build no error or warning). Skips where the Debian
# tools are missing.
set -euo pipefail
build=$1
prefix=$2
depends_rule=$3
build_type=$4
lintian_rule=no-warnings
[[ "$build_type" == Release ]] && lintian_rule=every-tag
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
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
"$here/../../scripts/check-package" "${debs[0]}" "$prefix" "$depends_rule" "$lintian_rule"
[[ "$prefix" == /usr ]] && exit 0
mkdir "$work/usr"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/usr" \
  -D CPACK_PACKAGING_INSTALL_PREFIX=/usr >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack below /usr"
  exit 1
fi
debs=("$work"/usr/*.deb)
"$here/../../scripts/check-package" "${debs[0]}" /usr "$depends_rule" "$lintian_rule" "$prefix"
