#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# systemd-analyze verify on the service and the timer. The service names the program where it
# will be installed, so here it is pointed at the built one; the man page its Documentation=
# names is the built one.
set -euo pipefail
build=$1
command -v systemd-analyze >/dev/null || { echo "SKIP: systemd-analyze is not installed"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/velmoran-systemd-XXXXXX")
trap 'rm -rf "$work"' EXIT
service=$build/contrib/systemd/velmoran.service
grep -q '^ExecStart=/.*/velmoran ' "$service"
sed "s|^ExecStart=[^ ]*/velmoran |ExecStart=$build/velmoran |" "$service" >"$work/velmoran.service"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
cp "$source_dir/contrib/systemd/velmoran.timer" "$work/"
grep -q '^OnCalendar=\*-\*-\* 04:15:00$' "$work/velmoran.timer"
grep -q '^Persistent=true$' "$work/velmoran.timer"
cd "$work"
output=$(MANPATH=$build/man SYSTEMD_LOG_LEVEL=notice systemd-analyze verify \
  ./velmoran.service ./velmoran.timer 2>&1) || { echo "$output"; echo "FAIL"; exit 1; }
if [[ -n "$output" ]]; then
  echo "$output"
  echo "FAIL: systemd-analyze verify has something to say"
  exit 1
fi
echo "systemd-analyze verify: velmoran.service and velmoran.timer are clean"
