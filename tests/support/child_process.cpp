// SPDX-License-Identifier: MIT
// fork and execve with everything the child needs made before the fork, so that the child calls
// only async-signal-safe functions until its exec.
#include "support/child_process.h"

#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "support/files.h"

// StartChild prepares arguments, environment and output files in the parent, forks, and lets the
// child set itself up and exec. WaitFor reaps that child and Collect turns its status and files
// into a ChildResult; RunChild does both in one call. RunInChild and RunAsInChild fork without an
// exec, to run a function of the test process itself. LockHolder keeps a forked child alive for as
// long as a file lock is to be held.
extern char** environ;

namespace support {
namespace {

// The pointers lead into the buffers of `strings`, which must outlive them and stay unchanged. Two
// strings give three pointers, the last one null, as execve needs.
std::vector<char*> NullTerminated(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Child exit codes for a failure before the exec, as a shell gives them.
constexpr int kCannotSetUp = 126;
constexpr int kCannotExec = 127;

// The exit code, or the signal number negated, of a waitpid status.
int ExitCodeOfStatus(int wait_status) {
  // A program that ends with 3 gives 3, and one killed by SIGKILL gives -9; a negative result thus
  // means that there was no normal exit.
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return -WTERMSIG(wait_status);
  return -1;
}

// Groups first, then the group, then the user: each step needs the rights the next gives up.
bool TakeIdentity(const Identity& identity) {
  // setgroups replaces the whole list, so an empty `groups` also drops the supplementary groups
  // inherited from the parent. The first step that fails ends the chain.
  return setgroups(identity.groups.size(), identity.groups.data()) == 0 &&
         setgid(identity.gid) == 0 && setuid(identity.uid) == 0;
}

// Removes the shared memory and the semaphore libfaketime made in /dev/shm for process `pid`.
// Only async-signal-safe calls, so that a child may call it between fork and exec.
void RemoveFixedClockNames(pid_t pid) {
  char digits[24];
  std::size_t count = 0;
  // Digits come out last first: 4071 is stored as 1, 7, 0, 4 and copied backwards below. The test
  // for count == 0 lets a zero still give one digit.
  for (auto n = static_cast<unsigned long>(pid); count == 0 || n > 0; n /= 10) {
    digits[count++] = static_cast<char>('0' + n % 10);
  }
  for (const char* prefix : {"/dev/shm/faketime_shm_", "/dev/shm/sem.faketime_sem_"}) {
    // The longer prefix has 26 characters and a 64-bit number at most 20 digits, so with the final
    // null 47 bytes are the most that is used.
    char path[64];
    std::size_t at = 0;
    for (const char* c = prefix; *c != '\0'; ++c) path[at++] = *c;
    for (std::size_t i = count; i > 0; --i) path[at++] = digits[i - 1];
    path[at] = '\0';
    unlink(path);
  }
}

// `environment` with the entries of `clock`: the library first in LD_PRELOAD, FAKETIME, and
// NO_FAKE_STAT when asked; whatever else of libfaketime's it held is dropped.
std::vector<std::string> WithFixedClock(std::vector<std::string> environment,
                                        const FixedClock& clock) {
  std::string preload = FixedClockLibrary();
  // The filter also collects: an entry "LD_PRELOAD=/a.so" is removed and its value put behind the
  // library, so that one joined entry can be added afterwards.
  std::erase_if(environment, [&preload](const std::string& entry) {
    if (entry.rfind("LD_PRELOAD=", 0) == 0) {
      preload += ":" + entry.substr(std::strlen("LD_PRELOAD="));
      return true;
    }
    return entry.rfind("FAKETIME", 0) == 0 || entry.rfind("NO_FAKE_STAT=", 0) == 0;
  });
  environment.push_back("LD_PRELOAD=" + preload);
  environment.push_back("FAKETIME=" + clock.at);
  if (clock.real_file_times) environment.push_back("NO_FAKE_STAT=1");
  return environment;
}

std::vector<std::string> EnvironmentOfThisProcess() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  return environment;
}

}  // namespace

const std::string& FixedClockLibrary() {
  // The search runs once per process, on the first call; an empty string is kept as the answer
  // when nothing matches.
  static const std::string library = [] {
    std::string found;
    glob_t matches{};
    if (glob("/usr/lib/*/faketime/libfaketime.so.1", 0, nullptr, &matches) == 0 &&
        matches.gl_pathc > 0) {
      found = matches.gl_pathv[0];
    }
    globfree(&matches);
    return found;
  }();
  return library;
}

std::string CannotFixTheClock() {
  if (!FixedClockLibrary().empty()) return "";
  return "needs libfaketime.so.1 under /usr/lib/*/faketime/ (Debian package libfaketime)";
}

std::ostream& operator<<(std::ostream& out, const ChildResult& result) {
  return out << "exit code " << result.exit_code << "\n--- standard output ---\n"
             << result.out << "\n--- standard error ---\n"
             << result.err;
}

StartedChild StartChild(const ChildCommand& command) {
  StartedChild child;
  if (command.argv.empty() || child.outputs_.path().empty()) {
    ADD_FAILURE() << "no program to start";
    return child;
  }
  // execve takes pointers to writable characters, so the child gets them from copies rather than
  // from the caller's const command.
  std::vector<std::string> args = command.argv;
  std::vector<std::string> env;
  if (command.environment) env = *command.environment;
  if (command.fixed_clock) {
    if (const std::string why = CannotFixTheClock(); !why.empty()) {
      ADD_FAILURE() << "a fixed clock " << why;
      return child;
    }
    // A fixed clock alone must not empty the environment, so the parent's is copied before the
    // clock's entries are added.
    if (!command.environment) env = EnvironmentOfThisProcess();
    env = WithFixedClock(std::move(env), *command.fixed_clock);
    child.fixed_clock_ = true;
  }
  // From here on `args` and `env` must not change, since a reallocation would leave these pointers
  // dangling.
  std::vector<char*> argv = NullTerminated(args);
  std::vector<char*> envp = NullTerminated(env);
  char** const child_environment =
      command.environment || command.fixed_clock ? envp.data() : environ;
  // Output goes to files rather than pipes, so a child that writes a lot never blocks waiting for
  // the parent to read.
  const std::string out_path = child.outputs_ / "out";
  const std::string err_path = child.outputs_ / "err";

  // The close-on-exec flag does not pass to the copies dup2 makes, so the program keeps
  // descriptors 0 to 2 while these originals close at the exec.
  const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // One shared descriptor means one file offset, so both streams are appended in the order written
  // instead of overwriting each other.
  const int err_fd = command.error_into_output
                         ? out_fd
                         : open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (null_fd < 0 || out_fd < 0 || err_fd < 0) {
    ADD_FAILURE() << "cannot open the child's output files: " << std::strerror(errno);
  } else {
    child.pid_ = fork();
    if (child.pid_ == 0) {
      dup2(null_fd, STDIN_FILENO);
      dup2(command.output_fd >= 0 ? command.output_fd : out_fd, STDOUT_FILENO);
      dup2(err_fd, STDERR_FILENO);
      // Done after the redirection, so that the list may name 0, 1 or 2 and start the program
      // without that stream.
      for (const int fd : command.closed_descriptors) close(fd);
      // An ignored signal stays ignored across an exec, so the default is restored in case the
      // test process ignores SIGPIPE.
      signal(SIGPIPE, SIG_DFL);
      if (!command.folder.empty() && chdir(command.folder.c_str()) != 0) _exit(kCannotSetUp);
      if (command.file_size_limit != RLIM_INFINITY) {
        const struct rlimit limit { command.file_size_limit, command.file_size_limit };
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(kCannotSetUp);
        // SIGXFSZ as a shell leaves it: the program itself must turn it into a write error.
        signal(SIGXFSZ, SIG_DFL);
      }
      if (command.stack_limit != RLIM_INFINITY) {
        struct rlimit limit {};
        if (getrlimit(RLIMIT_STACK, &limit) != 0) _exit(kCannotSetUp);
        // Only the soft limit changes; a value above the hard limit makes setrlimit fail for an
        // unprivileged process and the child exit with 126.
        limit.rlim_cur = command.stack_limit;
        if (setrlimit(RLIMIT_STACK, &limit) != 0) _exit(kCannotSetUp);
      }
      if (command.hang_seconds > 0) alarm(command.hang_seconds);  // the alarm survives the exec
      // A killed namesake's, while the child still has the rights to remove them.
      if (command.fixed_clock) RemoveFixedClockNames(getpid());
      // The identity comes last, because the steps before it may need the rights it gives up.
      if (command.identity && !TakeIdentity(*command.identity)) _exit(kCannotSetUp);
      // execve does not search PATH, so argv[0] has to be a path; a relative one is resolved from
      // the folder entered above.
      execve(argv[0], argv.data(), child_environment);
      // _exit skips the exit handlers and stream buffers copied from the test process, which would
      // otherwise run or be flushed twice.
      _exit(kCannotExec);
    }
    if (child.pid_ < 0) ADD_FAILURE() << "fork: " << std::strerror(errno);
  }
  // With a shared descriptor err_fd equals out_fd, so -1 takes its place and the number is not
  // closed twice.
  for (int fd : {null_fd, out_fd, command.error_into_output ? -1 : err_fd}) {
    if (fd >= 0) close(fd);
  }
  return child;
}

ChildResult StartedChild::Collect(int wait_status) const {
  // A process killed by a signal runs no exit handlers, so the names libfaketime made for it are
  // removed here.
  if (fixed_clock_ && WIFSIGNALED(wait_status)) RemoveFixedClockNames(pid_);
  ChildResult result;
  result.exit_code = ExitCodeOfStatus(wait_status);
  result.out = ReadFile(outputs_ / "out");
  result.err = ReadFile(outputs_ / "err");
  return result;
}

ChildResult WaitFor(const StartedChild& child) {
  // StartChild has already reported a test failure for a child that did not start.
  if (!child.started()) return {};
  int status = 0;
  while (waitpid(child.pid(), &status, 0) < 0) {
    if (errno != EINTR) {
      ADD_FAILURE() << "waitpid: " << std::strerror(errno);
      return {};
    }
  }
  return child.Collect(status);
}

ChildResult RunChild(const ChildCommand& command) { return WaitFor(StartChild(command)); }

std::vector<std::string> ProgramEnvironment(std::string_view asan_options) {
  // With "detect_leaks=0" given and "halt_on_error=1" inherited, the result is
  // "verify_asan_link_order=0:detect_leaks=0:halt_on_error=1".
  std::string asan = "verify_asan_link_order=0";
  if (!asan_options.empty()) asan += ":" + std::string(asan_options);
  if (const char* inherited = std::getenv("ASAN_OPTIONS")) asan += std::string(":") + inherited;
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "TZ=UTC", "ASAN_OPTIONS=" + asan};
  if (const char* ubsan = std::getenv("UBSAN_OPTIONS")) {
    env.push_back(std::string("UBSAN_OPTIONS=") + ubsan);
  }
  return env;
}

int RunInChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  // The body works on a copy of the process, so only its result reaches the parent, and only the
  // low 8 bits of that: 256 arrives as 0.
  if (pid == 0) _exit(body());
  if (pid < 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<std::string> RunAsInChild(const Identity& identity,
                                        const std::function<std::string()>& body) {
  int result[2];
  if (pipe2(result, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid == 0) {
    close(result[0]);
    if (!TakeIdentity(identity)) _exit(kCannotSetUp);
    const std::string text = body();
    // A pipe may take only part of a long text, so the rest is written until all of it has gone.
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t count = write(result[1], text.data() + done, text.size() - done);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) _exit(kCannotSetUp);
      done += static_cast<std::size_t>(count);
    }
    _exit(0);
  }
  // The parent's own write end has to go first; while it is open, the read loop below would never
  // see the end of the data.
  close(result[1]);
  if (pid < 0) {
    close(result[0]);
    return std::nullopt;
  }
  // The text is read to its end before waitpid: a child with more text than the pipe holds would
  // block in write while the parent waited for it.
  std::string text;
  char buffer[512];
  for (;;) {
    const ssize_t count = read(result[0], buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  close(result[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  // Text from a child that failed or was killed may be incomplete, so it is dropped.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

LockHolder::LockHolder(const std::string& path, int lock_type, std::optional<int> hold_ms) {
  int ready[2];
  int go[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return;
  if (pipe2(go, O_CLOEXEC) != 0) {
    close(ready[0]);
    close(ready[1]);
    return;
  }
  const useconds_t hold_us = hold_ms ? static_cast<useconds_t>(*hold_ms) * 1000 : 0;
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    close(go[1]);
    // A write lock needs a descriptor open for writing, a read lock one open for reading.
    const int fd = open(path.c_str(), lock_type == F_WRLCK ? O_RDWR : O_RDONLY);
    // Start and length stay zero, which locks the whole file however long it grows; open file
    // description locks also require l_pid to be zero.
    struct flock lock {};
    lock.l_type = static_cast<short>(lock_type);
    lock.l_whence = SEEK_SET;
    // F_OFD_SETLK does not wait, so a conflicting lock gives 'F' at once.
    const char status = fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 'L' : 'F';
    const bool told = write(ready[1], &status, 1) == 1;
    if (hold_ms) {
      usleep(hold_us);
    } else {
      char ignored = 0;
      // The child closed its own copy of go[1] above; with that open, this read would never reach
      // the end of the pipe.
      while (read(go[0], &ignored, 1) < 0 && errno == EINTR) {
      }  // returns once the parent closes its end, or ends
    }
    _exit(told ? 0 : 1);  // the lock goes with the process
  }
  // Without this close, a child that died before reporting would leave the read below waiting for
  // ever.
  close(ready[1]);
  close(go[0]);
  go_ = go[1];
  if (pid_ < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    close(ready[0]);
    return;
  }
  char status = 'F';
  // The constructor returns only after the child has tried for the lock, so locked_ is settled
  // before the test goes on.
  locked_ = read(ready[0], &status, 1) == 1 && status == 'L';
  close(ready[0]);
}

LockHolder::~LockHolder() {
  // Closing the pipe is what lets an untimed child end, so it must precede the wait. A child with
  // a hold time is waited for until that time is over.
  if (go_ >= 0) close(go_);
  if (pid_ > 0) {
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace support
