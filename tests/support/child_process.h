// SPDX-License-Identifier: MIT
// Other processes for tests: a built program started with an argument vector (fork and execve,
// no shell, so no argument is ever quoted), a test body run in a forked child, also as another
// user, and a second process that holds a lock on a file as the host does while it writes.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_folder.h"

namespace support {

// A user a child runs as: its user id, its group id and its supplementary groups. Only root
// may take another's; a child that cannot fails to start.
struct Identity {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;
};

// A clock that stands still for a child: libfaketime preloaded into it (LD_PRELOAD), with
// FAKETIME set to `at` and nothing else of the library's. The library makes
// /dev/shm/faketime_shm_<pid> and sem.faketime_sem_<pid> in the child and removes them when the
// child exits; a killed child leaves them, and a later child of the same pid would fail on them
// ("sem_open: File exists"). So the child removes stale ones of its pid before its exec, and
// Collect removes a killed child's.
struct FixedClock {
  std::string at;  // "YYYY-MM-DD HH:MM:SS", in the child's TZ
  // NO_FAKE_STAT=1: a file's times as the system keeps them; else the library shows every file
  // changed at `at`.
  bool real_file_times = false;
};

// The library of a fixed clock, the first libfaketime.so.1 under /usr/lib/*/faketime/, looked
// for once; empty when libfaketime is not installed.
const std::string& FixedClockLibrary();
// Why a child cannot have a fixed clock here (no libfaketime), or "" when it can.
std::string CannotFixTheClock();

struct ChildCommand {
  std::vector<std::string> argv;  // argv[0] is the program's path; PATH is not searched
  // "NAME=value" entries, the child's whole environment; nullopt: this process's environment.
  std::optional<std::vector<std::string>> environment;
  std::string folder;                      // the child's working folder; empty: this process's
  bool error_into_output = false;          // standard error interleaved with standard output
  rlim_t file_size_limit = RLIM_INFINITY;  // RLIMIT_FSIZE, with SIGXFSZ at its default
  rlim_t stack_limit = RLIM_INFINITY;      // the soft RLIMIT_STACK; RLIM_INFINITY: as it is
  unsigned hang_seconds = 0;               // a SIGALRM ends a child that runs longer; 0: no limit
  // A descriptor of this process that becomes the child's standard output (a pipe, a log opened
  // for appending); out then stays empty. -1: a file of the child's own, read back into out.
  int output_fd = -1;
  // Standard descriptors (0, 1, 2) the child starts without, as some cron and service set-ups
  // start a job; out or err stays empty for a closed 1 or 2.
  std::vector<int> closed_descriptors;
  std::optional<Identity> identity;  // the user the child runs as; nullopt: this process's
  // The clock the child sees; nullopt: the system's. Its entries go into the environment above.
  std::optional<FixedClock> fixed_clock;
};

struct ChildResult {
  int exit_code = -1;  // the signal number, negated, when the child was killed
  std::string out;
  std::string err;  // empty when error_into_output
};

// The exit code and both outputs, each headed, for the message of a failed check of a run:
// EXPECT_EQ(run.exit_code, 0) << run;
std::ostream& operator<<(std::ostream& out, const ChildResult& result);

// A child started with StartChild. Its input is /dev/null; its output goes to files of its
// own, so that a child that writes much never blocks on a pipe nobody reads yet. It starts with
// SIGPIPE at its default, as a shell leaves it.
class StartedChild {
 public:
  pid_t pid() const { return pid_; }
  bool started() const { return pid_ > 0; }
  // The result, from the status waitpid gave for pid().
  ChildResult Collect(int wait_status) const;

 private:
  friend StartedChild StartChild(const ChildCommand& command);
  pid_t pid_ = -1;
  bool fixed_clock_ = false;
  TempFolder outputs_{"velmoran-child"};
};

// Starts the child; a failure to start is a test failure and gives !started().
StartedChild StartChild(const ChildCommand& command);
// Waits for the child and collects its result.
ChildResult WaitFor(const StartedChild& child);
// StartChild and WaitFor.
ChildResult RunChild(const ChildCommand& command);

// A clean environment for the built program: PATH of the system folders, TZ=UTC, and the
// sanitizer options of this process handed on. `asan_options` go before the inherited ones;
// the link-order check is always off, since a preloaded library comes before the sanitizer.
std::vector<std::string> ProgramEnvironment(std::string_view asan_options = {});

// Runs `body` in a forked child and gives its exit code (-1 when it did not exit): for a test
// that changes what the whole process has, its limits or its signals.
int RunInChild(const std::function<int()>& body);

// Runs `body` in a forked child as `identity` and gives the text it returned; nullopt when the
// child could not take the identity or did not end normally. For a test whose checks must run
// as another user: the body describes what it saw, the test compares.
std::optional<std::string> RunAsInChild(const Identity& identity,
                                        const std::function<std::string()>& body);

// A second process that holds an open-file-description lock over the whole of `path` (F_RDLCK
// or F_WRLCK) from the constructor on: until the object goes, or for `hold_ms` when given.
class LockHolder {
 public:
  LockHolder(const std::string& path, int lock_type, std::optional<int> hold_ms = std::nullopt);
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  ~LockHolder();

  // True once the child has the lock.
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  bool locked_ = false;
};

}  // namespace support
