#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A plain `cmake -S . -B build` configures a Release build; a build type given stays as given.
set -euo pipefail
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/velmoran-buildtype-XXXXXX")
trap 'rm -rf "$work"' EXIT
build_type() {
  sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$1/CMakeCache.txt"
}
cmake -S "$source_dir" -B "$work/plain" -DVELMORAN_TESTS=OFF -DVELMORAN_TOOLS=OFF >/dev/null
cmake -S "$source_dir" -B "$work/debug" -DCMAKE_BUILD_TYPE=Debug -DVELMORAN_TESTS=OFF \
  -DVELMORAN_TOOLS=OFF >/dev/null
plain=$(build_type "$work/plain")
debug=$(build_type "$work/debug")
if [[ "$plain" != Release || "$debug" != Debug ]]; then
  echo "FAIL: no build type gave '$plain', Debug gave '$debug'"
  exit 1
fi
echo "no build type: Release; Debug: Debug"
