#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The fixture's web page, written into a temporary folder by WRITER, checked by tidy or in the
# browser (check_site_in_browser.sh):
#   page_test.sh tidy|browser WRITER
# Skips (exit code 77) when the tool is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mode=$1
writer=$2
site=$(mktemp -d "${TMPDIR:-/tmp}/velmoran-site-XXXXXX")
trap 'rm -rf "$site"' EXIT
"$writer" "$site"
case "$mode" in
  tidy)
    command -v tidy >/dev/null || { echo "SKIP: no tidy (Debian package tidy)"; exit 77; }
    failed=0
    for page in "$site"/*.html; do
      status=0
      report=$(tidy -e -q "$page" 2>&1) || status=$?
      if [[ $status -ne 0 || -n "$report" ]]; then
        echo "tidy finds in $(basename "$page") (exit code $status):"
        echo "$report"
        failed=1
      fi
    done
    exit "$failed"
    ;;
  browser)
    status=0
    "$here/check_site_in_browser.sh" "$site" || status=$?
    exit "$status"
    ;;
  *)
    echo "usage: page_test.sh tidy|browser WRITER" >&2
    exit 2
    ;;
esac
