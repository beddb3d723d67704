#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The service's sandbox: systemd-analyze rates its exposure at most 2.0 (also with the line
# for a host below /home changed), and velmoran on the sample board (a first run writing the
# bulletins, a second one replacing them, with the JSON figures) writes only in the folders
# that ReadWritePaths= is to name and makes only system calls that the service's
# SystemCallFilter= lines let through. Skips where systemd-analyze or strace is missing.
set -euo pipefail
build=$1
for tool in systemd-analyze strace; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/velmoran-sandbox-XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND"' ERR
service=$build/contrib/systemd/velmoran.service

# The rating of the unit $work/$1/velmoran.service, which must be at most 2.0.
rate() {
  local figure
  figure=$(cd "$work/$1" && systemd-analyze security --offline=true --no-pager ./velmoran.service |
    sed -n 's/^.*Overall exposure level for velmoran.service: \([0-9.]*\) .*$/\1/p')
  [[ -n "$figure" ]]
  if ! awk -v e="$figure" 'BEGIN { exit !(e <= 2.0) }'; then
    (cd "$work/$1" && systemd-analyze security --offline=true --no-pager ./velmoran.service) >&2 ||
      true
    echo "FAIL: systemd-analyze security rates $2 $figure, more than 2.0" >&2
    exit 1
  fi
  echo "$figure"
}
mkdir "$work/as-shipped" "$work/home"
cp "$service" "$work/as-shipped/"
exposure=$(rate as-shipped velmoran.service)
# The one line the unit tells a SysOp with the host below /home to change.
grep -q '^# /home: change this line to ProtectHome=read-only;' "$service"
sed 's/^ProtectHome=yes$/ProtectHome=read-only/' "$service" >"$work/home/velmoran.service"
grep -q '^ProtectHome=read-only$' "$work/home/velmoran.service"
home_exposure=$(rate home "velmoran.service with ProtectHome=read-only")

# A group's system calls, its nested groups expanded.
declare -A expanded=()
expand() {
  local item
  for item in "$@"; do
    if [[ "$item" != @* ]]; then
      echo "$item"
    elif [[ -z "${expanded[$item]:-}" ]]; then
      expanded[$item]=1
      # shellcheck disable=SC2046
      expand $(systemd-analyze syscall-filter --no-pager "$item" | sed -n '2,$p' |
        sed 's/^ *//; /^#/d; /^$/d')
    fi
  done
}
# The lines in order: the first allows a set, a ~ line takes calls out, a later line puts
# them back.
declare -A allowed=()
filters=0
while IFS= read -r value; do
  filters=$((filters + 1))
  deny=0
  if [[ "$value" == "~"* ]]; then
    deny=1
    value=${value#\~}
  fi
  expanded=()
  # shellcheck disable=SC2086
  for call in $(expand $value); do
    if ((deny)); then unset "allowed[$call]"; else allowed[$call]=1; fi
  done
done < <(sed -n 's/^SystemCallFilter=//p' "$service")
((filters > 0)) || { echo "FAIL: no SystemCallFilter= in $service"; exit 1; }
[[ "$(sed -n '0,/^SystemCallFilter=/s/^SystemCallFilter=//p' "$service")" != "~"* ]]

# Laid out as the service has it: the language files in the working folder, the bulletins
# in C:\BBS\, the figures in a folder of their own.
run=$work/run
cp -r "$build/sample-board" "$run"
mkdir "$work/www"
cd "$run"
for pass in 1 2; do
  status=0
  VELMORAN_DRIVE_C=$run/C VELMORAN_JSON=$work/www/figures.json \
    strace -f -qq -y -o "$work/trace.$pass" "$build/velmoran" KESTRA.CFG 'C:\BBS\BULLET' /S \
    >"$work/out" 2>&1 || status=$?
  if ((status != 0)); then
    cat "$work/out"
    echo "FAIL: velmoran under strace ended with exit code $status (pass $pass)"
    exit 1
  fi
done
[[ -s C/BBS/BULLET.GRN && -s "$work/www/figures.json" ]]
grep -q -E '^[0-9]+ +(fchown|fchmod)\(' "$work/trace.2"

# Everything velmoran opens for writing, makes, renames or removes is in one of the two folders
# that the service's ReadWritePaths= line names. A name in a folder held open is shown by strace
# (-y) as the descriptor with the folder's path: 3</srv/bbs>, "BULLET.E".
written=$(
  sed -n -E 's/^[0-9]+ +openat\(AT_FDCWD, "([^"]*)", [^)]*O_(WRONLY|RDWR|CREAT).*$/\1/p' \
    "$work"/trace.*
  sed -n -E 's/^[0-9]+ +openat\([0-9]+<([^>]*)>, "([^"]*)", [^)]*O_(WRONLY|RDWR|CREAT).*$/\1\/\2/p' \
    "$work"/trace.*
  sed -n -E 's/^[0-9]+ +(rename|unlink)\("([^"]*)".*$/\2/p' "$work"/trace.*
  sed -n -E 's/^[0-9]+ +rename\("[^"]*", "([^"]*)".*$/\1/p' "$work"/trace.*
  sed -n -E 's/^[0-9]+ +(renameat2?|unlinkat|mkdirat)\([0-9]+<([^>]*)>, "([^"]*)".*$/\2\/\3/p' \
    "$work"/trace.*
  sed -n -E 's/^[0-9]+ +renameat2?\([^,]*, "[^"]*", [0-9]+<([^>]*)>, "([^"]*)".*$/\1\/\2/p' \
    "$work"/trace.*
)
written=$(LC_ALL=C sort -u <<<"$written")
[[ -n "$written" ]]
outside=()
while IFS= read -r path; do
  folder=$(dirname "$(realpath -m "$path")")
  [[ "$folder" == "$run/C/BBS" || "$folder" == "$work/www" ]] || outside+=("$path")
done <<<"$written"
if ((${#outside[@]} > 0)); then
  echo "FAIL: velmoran writes outside the bulletins' and the figures' folders: ${outside[*]}"
  exit 1
fi
calls=$(sed -E 's/^[0-9]+ +//' "$work"/trace.* | sed -n -E 's/^([a-z_0-9]+)\(.*$/\1/p' |
  LC_ALL=C sort -u)
# And those of the paths the sample board does not take: the wait before a retry, removing the
# temporary file of a failed write, following a link, making a folder, the stop on Ctrl-C.
others="clock_nanosleep nanosleep unlink unlinkat readlink readlinkat lstat mkdirat kill
  rt_sigprocmask"
refused=()
for call in $calls $others; do
  [[ -n "${allowed[$call]:-}" ]] || refused+=("$call")
done
if ((${#refused[@]} > 0)); then
  echo "FAIL: velmoran makes system calls the service refuses: ${refused[*]}"
  exit 1
fi
echo "velmoran.service: exposure $exposure ($home_exposure with ProtectHome=read-only)"
echo "it allows velmoran's system calls:" $calls
