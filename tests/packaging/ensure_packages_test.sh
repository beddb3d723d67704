#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/ensure-packages, which ./demo and ./run-tests start with, says in one line what it
# installs and keeps apt's progress out of their output unless the install fails. apt-get,
# dpkg-query and sudo are stand-ins on the PATH, so nothing is installed.
set -euo pipefail
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/velmoran-ensure-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
[ "$3" = present ] && echo "install ok installed"
exit 0
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
i=0
while [ $i -lt 300 ]; do echo "Selecting previously unselected package $i."; i=$((i + 1)); done
[ -z "$APT_FAILS" ] || { echo "E: Unable to locate package"; exit 100; }
STUB
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*
ensure() { PATH="$work/bin:$PATH" TMPDIR="$work" "$source_dir/scripts/ensure-packages" "$@"; }

out=$(ensure present missing-one missing-two 2>&1)
[[ "$out" == "Installing: missing-one missing-two" ]] ||
  { echo "FAIL: a good install printed:"; echo "$out"; exit 1; }
out=$(ensure present 2>&1)
[[ -z "$out" ]] || { echo "FAIL: nothing to install printed: $out"; exit 1; }
status=0
out=$(APT_FAILS=1 ensure missing-one 2>&1) || status=$?
((status != 0)) || { echo "FAIL: a failed install ended with exit code 0"; exit 1; }
[[ "$out" == *"E: Unable to locate package"* && "$out" == *"Installing missing-one failed"* ]] ||
  { echo "FAIL: a failed install did not show apt's log:"; echo "$out"; exit 1; }
echo "ensure-packages: one line for an install, apt's log only when it fails"
