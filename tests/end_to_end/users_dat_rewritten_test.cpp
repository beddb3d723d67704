// SPDX-License-Identifier: MIT
// Runs while another program rewrites USERS.DAT: a host that writes it record by record under
// its lock, a program that copies over it without a lock, and a DOS batch file under DOSBox.
// Each run publishes the bulletins of the old file or of the new one, or nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "end_to_end/board_fixture.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/host_files.h"
#include "support/temp_folder.h"

namespace end_to_end {
namespace {

using support::MakeUsersFile;
using support::UserSpec;

// --- a host that rewrites USERS.DAT while runs read it ----------------------------------------

// The user file on two nights: the same 40 users, sorted the other way on the second and each
// with more calls, so that a reading that took some records from each night shows other totals
// or other tables than either night.
std::string NightlyUsersFile(int night) {
  std::vector<UserSpec> users = {{.name = "Siv Sysop", .ranked_count = 900 + night}};
  for (int i = 0; i < 40; ++i) {
    const int id = night == 0 ? i : 39 - i;
    users.push_back({.name = "User " + std::to_string(id),
                     .counter_a = id + 100 * night,
                     .ranked_count = 10 * id + night * (id % 7 + 1),
                     .online_minutes = id + night});
  }
  return MakeUsersFile(users);
}

// A second process standing in for the host: it rewrites the file in place, one record at a
// time and under an OFD write lock, with each of two contents in turn, until Stop. It asks for
// its lock without waiting, and counts the times it was refused one.
class RewritingHost {
 public:
  RewritingHost(const fs::path& path, const std::string& first, const std::string& second) {
    int stop[2];
    if (pipe2(stop, O_CLOEXEC) != 0) return;
    // Everything the child needs is made before the fork.
    const std::string name = path.string();
    const std::string* const contents[] = {&first, &second};
    pid_ = fork();
    if (pid_ == 0) {
      close(stop[1]);
      _exit(Rewrite(name.c_str(), stop[0], contents));
    }
    close(stop[0]);
    stop_ = stop[1];
  }
  RewritingHost(const RewritingHost&) = delete;
  RewritingHost& operator=(const RewritingHost&) = delete;
  ~RewritingHost() { Stop(); }

  // The number of refused locks, once the host has finished its last whole rewrite; -1 when it
  // could not work.
  int Stop() {
    if (stop_ >= 0) close(stop_);
    stop_ = -1;
    if (pid_ <= 0) return -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) < kFailed ? WEXITSTATUS(status) : -1;
  }

 private:
  static constexpr int kFailed = 100;
  static constexpr std::int64_t kFreeMicroseconds = 200;

  static std::int64_t MonotonicMicroseconds() {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
  }

  static int Rewrite(const char* path, int stop, const std::string* const (&contents)[2]) {
    const int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return kFailed;
    int refused = 0;
    for (std::size_t n = 0;; ++n) {
      struct pollfd stopped {};
      stopped.fd = stop;
      stopped.events = POLLIN;
      if (poll(&stopped, 1, 0) != 0) break;  // the other end closed
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if (errno != EAGAIN && errno != EACCES) return kFailed;
        if (refused < kFailed - 1) ++refused;
        continue;
      }
      const std::int64_t locked_at = MonotonicMicroseconds();
      const std::string& content = *contents[n % 2];
      for (std::size_t at = 0; at < content.size(); at += 1024) {
        if (pwrite(fd, content.data() + at, 1024, static_cast<off_t>(at)) != 1024) return kFailed;
        // A reader may come in here. Not after every record: on a loaded machine each yield may
        // cost a time slice, all of it with the lock held.
        if (at % (std::size_t{8} * 1024) == 0) sched_yield();
      }
      lock.l_type = F_UNLCK;
      if (fcntl(fd, F_OFD_SETLK, &lock) != 0) return kFailed;
      // Free at least twice as long as it was held, however slow a loaded machine makes the
      // rewrite: a run finds the file free within its retries.
      const std::int64_t held = MonotonicMicroseconds() - locked_at;
      usleep(static_cast<useconds_t>(std::max<std::int64_t>(kFreeMicroseconds, 2 * held)));
    }
    close(fd);
    return refused;
  }

  pid_t pid_ = -1;
  int stop_ = -1;
};

// A sanitized run takes most of a second to start; its slow reading is all the more often written
// meanwhile.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRunsWhileRewritten = 4;
#else
constexpr int kRunsWhileRewritten = 60;
#endif

TEST(EndToEnd, RunsWhileTheHostRewritesUsersDatPublishTheOldFileOrTheNew) {
  if (const std::string why = support::CannotFixTheClock(); !why.empty()) GTEST_SKIP() << why;
  const std::vector<std::string> parameters = {"KESTRA.CFG", "BULLET", "/S"};
  const fs::path users = Board::DataDir() / "users.dat";
  std::string expected[2];
  for (int night = 0; night < 2; ++night) {
    Board clean;
    PutSmallBoard(clean);
    clean.Put(users, NightlyUsersFile(night));
    const RunResult run = clean.Run(parameters, {.fake_time = true});
    ASSERT_EQ(run.exit_code, 0) << run;
    expected[night] = clean.Get("BULLET.E") + clean.Get("BULLET.GRE");
  }
  ASSERT_NE(expected[0], expected[1]);

  Board board;
  PutSmallBoard(board);
  board.Put(users, NightlyUsersFile(0));
  const std::string nights[] = {NightlyUsersFile(0), NightlyUsersFile(1)};
  RewritingHost host(board.run_dir() / users, nights[0], nights[1]);
  int read_again = 0;
  int published_runs = 0;
  for (int run_number = 0; run_number < kRunsWhileRewritten; ++run_number) {
    SCOPED_TRACE(run_number);
    const std::string before = board.Get("BULLET.E") + board.Get("BULLET.GRE");
    // A run tells a rewrite by the file's change time, which the fixed clock would otherwise stop.
    const RunResult run = board.Run(parameters, {.fake_time = true, .real_file_times = true});
    if (run.exit_code == 1) {
      // On a loaded machine the host may hold its lock through every retry, or rewrite the file
      // during every reading: nothing is published.
      EXPECT_TRUE(run.out.find("Maximum number of retries exceeded") != std::string::npos ||
                  run.out.find("USERS.DAT kept changing while it was read") != std::string::npos)
          << run;
      EXPECT_EQ(board.Get("BULLET.E") + board.Get("BULLET.GRE"), before);
      continue;
    }
    ASSERT_EQ(run.exit_code, 0) << run;
    ++published_runs;
    if (run.out.find("USERS.DAT changed while it was read") != std::string::npos) ++read_again;
    const std::string published = board.Get("BULLET.E") + board.Get("BULLET.GRE");
    EXPECT_TRUE(published == expected[0] || published == expected[1]) << run;
  }
  EXPECT_GT(published_runs, 0);
  // The runs never held a lock the host asked for.
  EXPECT_EQ(host.Stop(), 0);
  RecordProperty("runs_that_published", published_runs);
  RecordProperty("runs_that_read_again", read_again);
}

// --- a program that takes no lock rewrites USERS.DAT ---------------------------------------

// A board of `users` users whose figures tell the two files apart.
std::string BigUsersFile(int night, int users) {
  std::vector<UserSpec> specs = {{.name = "Siv Sysop", .ranked_count = 900 + night}};
  for (int i = 0; i < users; ++i) {
    const int id = night == 0 ? i : users - 1 - i;
    specs.push_back({.name = "User " + std::to_string(id),
                     .counter_a = id + 100 * night,
                     .ranked_count = id % 977 + night * (id % 7 + 1),
                     .online_minutes = id + night});
  }
  return MakeUsersFile(specs);
}

// The bulletins of a clean run on each of two user files.
std::vector<std::string> BulletinsOf(const std::string (&files)[2]) {
  std::vector<std::string> bulletins;
  for (const std::string& users : files) {
    Board clean;
    PutSmallBoard(clean);
    clean.Put(Board::DataDir() / "users.dat", users);
    const RunResult run = clean.Run({"KESTRA.CFG", "BULLET", "/S"}, {.fake_time = true});
    EXPECT_EQ(run.exit_code, 0) << run;
    bulletins.push_back(clean.Get("BULLET.E") + clean.Get("BULLET.GRE"));
  }
  EXPECT_NE(bulletins[0], bulletins[1]);
  return bulletins;
}

// How the runs made while the file was rewritten ended.
struct RunsWhileRewritten {
  int published = 0;
  int stopped = 0;  // "kept changing", nothing published
  int waited = 0;   // said "Waiting for USERS.DAT to be written"
};

// Runs the board once after another until `writing_done` says the writer has finished, and at
// least `at_least` times. Every run must publish the bulletins of one file or the other, or
// stop with exit code 1 for a file that kept changing and publish nothing.
RunsWhileRewritten RunWhileRewritten(const Board& board, const std::vector<std::string>& expected,
                                     const std::function<bool()>& writing_done, int at_least) {
  RunsWhileRewritten runs;
  for (int run_number = 0; run_number < at_least || !writing_done(); ++run_number) {
    SCOPED_TRACE(run_number);
    const std::string before = board.Get("BULLET.E") + board.Get("BULLET.GRE");
    const RunResult run =
        board.Run({"KESTRA.CFG", "BULLET", "/S"}, {.fake_time = true, .real_file_times = true});
    const std::string after = board.Get("BULLET.E") + board.Get("BULLET.GRE");
    if (run.out.find("Waiting for USERS.DAT to be written") != std::string::npos) ++runs.waited;
    if (run.exit_code == 1) {
      ++runs.stopped;
      EXPECT_NE(run.out.find("\nUSERS.DAT kept changing while it was read\n"
                             "Please re-run VELMORAN at a quieter hour\n"),
                std::string::npos)
          << run;
      EXPECT_EQ(after, before);
      continue;
    }
    EXPECT_EQ(run.exit_code, 0) << run;
    ++runs.published;
    EXPECT_TRUE(after == expected[0] || after == expected[1]) << run;
  }
  return runs;
}

// A program that takes no lock copying two files over USERS.DAT in turn, as a user-file restore
// under DOSBox does: it truncates the file and writes it anew in pieces of 32 KiB, standing
// still after each piece, longer than a reading of the whole file takes; then it leaves the
// file at rest for a while. It makes `copies` copies, the first of `contents[1]`, and ends.
class UnlockedCopier {
 public:
  UnlockedCopier(const fs::path& path, const std::string (&contents)[2], int copies) {
    const std::string name = path.string();
    pid_ = fork();
    if (pid_ == 0) _exit(Copy(name.c_str(), contents, copies));
  }
  UnlockedCopier(const UnlockedCopier&) = delete;
  UnlockedCopier& operator=(const UnlockedCopier&) = delete;
  ~UnlockedCopier() { Wait(); }

  bool Done() {
    if (pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = -1;
    return pid_ <= 0;
  }
  // 0 once every copy was made.
  int Wait() {
    while (pid_ > 0 && waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

 private:
  static constexpr std::size_t kPieceBytes = std::size_t{32} * 1024;
  static constexpr useconds_t kStillMicroseconds = 10'000;
  static constexpr useconds_t kRestMicroseconds = 400'000;

  static int Copy(const char* path, const std::string (&contents)[2], int copies) {
    for (int n = 0; n < copies; ++n) {
      const std::string& content = contents[(n + 1) % 2];
      const int fd = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (fd < 0) return 1;
      for (std::size_t at = 0; at < content.size(); at += kPieceBytes) {
        const std::size_t piece = std::min(kPieceBytes, content.size() - at);
        if (write(fd, content.data() + at, piece) != static_cast<ssize_t>(piece)) return 1;
        usleep(kStillMicroseconds);
      }
      if (close(fd) != 0) return 1;
      usleep(kRestMicroseconds);
    }
    return 0;
  }

  pid_t pid_ = -1;
  int status_ = 0;
};

TEST(EndToEnd, RunsWhileAProgramWithoutLocksRewritesUsersDatPublishTheOldFileTheNewOrNothing) {
  if (const std::string why = support::CannotFixTheClock(); !why.empty()) GTEST_SKIP() << why;
  const std::string files[2] = {BigUsersFile(0, 1000), BigUsersFile(1, 1000)};
  const std::vector<std::string> expected = BulletinsOf(files);
  Board board;
  PutSmallBoard(board);
  board.Put(Board::DataDir() / "users.dat", files[0]);
  UnlockedCopier copier(board.run_dir() / Board::DataDir() / "users.dat", files, 12);
  const RunsWhileRewritten runs = RunWhileRewritten(
      board, expected, [&] { return copier.Done(); }, 4);
  EXPECT_EQ(copier.Wait(), 0);
  EXPECT_GT(runs.published, 0);
  RecordProperty("runs_that_published", runs.published);
  RecordProperty("runs_that_stopped", runs.stopped);
  RecordProperty("runs_that_waited", runs.waited);
}

// A DOS batch file under DOSBox, which locks nothing on the host, copying two 10,000-user files
// over USERS.DAT in turn with half a second between the copies.
TEST(EndToEnd, RunsWhileABatchFileUnderDosboxCopiesOverUsersDatPublishTheOldFileTheNewOrNothing) {
  const std::string dosbox = "/usr/bin/dosbox";
  if (access(dosbox.c_str(), X_OK) != 0)
    GTEST_SKIP() << "needs " << dosbox << " (Debian package dosbox)";
  if (const std::string why = support::CannotFixTheClock(); !why.empty()) GTEST_SKIP() << why;
  const std::string files[2] = {BigUsersFile(0, 10'000), BigUsersFile(1, 10'000)};
  const std::vector<std::string> expected = BulletinsOf(files);
  Board board;
  PutSmallBoard(board);
  board.Put(Board::DataDir() / "users.dat", files[0]);

  // Drive C: is the host's data folder, drive D: holds the two files and the batch file.
  support::TempFolder dos{"velmoran-dosbox"};
  support::WriteFile(dos / "A.DAT", files[0]);
  support::WriteFile(dos / "B.DAT", files[1]);
  // WAIT.COM: waits nine BIOS ticks (half a second) on INT 1Ah, then ends.
  support::WriteFile(dos / "WAIT.COM", std::string("\xB4\x00\xCD\x1A\x89\xD3\x83\xC3\x09\xB4\x00"
                                                   "\xCD\x1A\x39\xDA\x72\xF8\xB8\x00\x4C\xCD\x21",
                                                   22));
  constexpr int kCopies = 8;
  std::string batch = "@echo off\r\n";
  for (int n = 0; n < kCopies; ++n) {
    batch += std::string("copy D:\\") + (n % 2 == 0 ? "B" : "A") + ".DAT C:\\USERS.DAT > NUL\r\n";
    batch += "D:\\WAIT\r\n";
  }
  support::WriteFile(dos / "COPIES.BAT", batch);
  support::WriteFile(dos / "dosbox.conf",
                     "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncycles=max\n"
                     "[mixer]\nnosound=true\n[autoexec]\nmount c \"" +
                         (board.run_dir() / Board::DataDir()).string() + "\"\nmount d \"" +
                         dos.path() + "\"\nc:\ncall D:\\COPIES.BAT\nexit\n");
  fs::create_directories(dos / "home");

  support::ChildCommand emulator;
  emulator.argv = {dosbox, "-conf", dos / "dosbox.conf", "-noconsole", "-exit"};
  emulator.environment = support::ProgramEnvironment();
  emulator.environment->insert(
      emulator.environment->end(),
      {"HOME=" + (dos / "home"), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
  emulator.error_into_output = true;
  emulator.hang_seconds = 60;
  const support::StartedChild started = support::StartChild(emulator);
  ASSERT_TRUE(started.started());
  std::optional<support::ChildResult> ended;
  auto emulator_done = [&] {
    int status = 0;
    if (!ended && waitpid(started.pid(), &status, WNOHANG) == started.pid()) {
      ended = started.Collect(status);
    }
    return ended.has_value();
  };
  const RunsWhileRewritten runs = RunWhileRewritten(board, expected, emulator_done, 4);
  if (!ended) ended = support::WaitFor(started);
  EXPECT_EQ(ended->exit_code, 0) << *ended;
  // The copies were made: the last was of B.DAT.
  EXPECT_EQ(board.Get(Board::DataDir() / "users.dat"), files[kCopies % 2 == 0 ? 0 : 1]);
  EXPECT_GT(runs.published, 0);
  RecordProperty("runs_that_published", runs.published);
  RecordProperty("runs_that_stopped", runs.stopped);
  RecordProperty("runs_that_waited", runs.waited);
}

}  // namespace
}  // namespace end_to_end
