# SPDX-License-Identifier: MIT
# A clock that stands still, for the scripts that run velmoran at a fixed time (./demo,
# examples/board/make-history, tests/end_to_end/sample_history_test.sh); sourced, not run.
# libfaketime is preloaded by hand (LD_PRELOAD, FAKETIME="YYYY-MM-DD HH:MM:SS"). The library makes /dev/shm/faketime_shm_PID and
# /dev/shm/sem.faketime_sem_PID in each process it is preloaded into and removes them when the
# process exits; a killed one leaves them, and a later process of the same number would fail on
# them ("sem_open: File exists").
#
#   fixed_clock_library               prints the library's path; status 1 without libfaketime
#   at_fixed_clock TIME PROGRAM [ARG]...
#                                     runs PROGRAM with the clock frozen at TIME
#   fixed_clock TIME                  sets the clock of this shell's later commands, for a
#                                     subshell that then execs its program: ( fixed_clock TIME &&
#                                     exec PROGRAM ) & gives in $! the number of the process that
#                                     sees the clock, the one to kill
#   remove_fixed_clock_leftovers PID  removes what a killed process PID left in /dev/shm

fixed_clock_library() {
  local library
  for library in /usr/lib/*/faketime/libfaketime.so.1; do
    [[ -f "$library" ]] && { echo "$library"; return 0; }
  done
  return 1
}

remove_fixed_clock_leftovers() {
  rm -f "/dev/shm/faketime_shm_$1" "/dev/shm/sem.faketime_sem_$1"
}

fixed_clock() {
  local library
  library=$(fixed_clock_library) ||
    { echo "a fixed clock needs libfaketime (Debian package libfaketime)" >&2; return 1; }
  # Whatever of libfaketime's this shell had would change what the clock does.
  unset "${!FAKETIME@}" NO_FAKE_STAT
  export LD_PRELOAD="$library${LD_PRELOAD:+:$LD_PRELOAD}" FAKETIME="$1"
  # The program gets this shell's number: a killed namesake's leftovers would stop it.
  remove_fixed_clock_leftovers "$BASHPID"
}

at_fixed_clock() {
  (fixed_clock "$1" && exec "${@:2}")
}
