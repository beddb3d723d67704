// SPDX-License-Identifier: MIT
// What every end-to-end test shares: a board laid out in a temporary folder (Board), the built
// program started there as cron starts it (Board::Run with RunOptions), the small board that
// runs to its normal end, the console texts a run is expected to write, and a log file or the
// journal as the run's standard output.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.h"
#include "support/console_texts.h"
#include "support/host_files.h"
#include "support/temp_folder.h"

namespace end_to_end {

namespace fs = std::filesystem;

extern const std::string kVelmoran;  // the built program
extern const std::string kViewer;    // the built velmoran-view
// Every field of the footer's date and time has two digits of its own.
inline constexpr char kRunTime[] = "2026-12-21 23:59:07";

// --- expected console text ------------------------------------------------------------------

inline constexpr const auto& kUsage = support::kExpectedUsage;
extern const std::string kBanner;
// One chunk read: the small board has fewer than 32 users.
extern const std::string kScan;

std::string Framed(const std::string& message);
// What the system reported, in the line after a message; "$RUN" in it stands for the run folder.
std::string Cause(const std::string& what);
std::string Framed(const std::string& message, const std::string& cause);
std::string MakingAscii(const std::string& name);
std::string MakingAnsi(const std::string& name);
std::string ResetDateFallback(const std::string& reason, const std::string& cause = "");
extern const std::string kEnglishBulletins;  // the small board's two "Making" lines
std::string BusyUsers(const std::string& cause);

// --- files ----------------------------------------------------------------------------------

extern const std::string kEnglish;    // VELMORAN.E
extern const std::string kNorwegian;  // VELMORAN.N
extern const std::string kOldBulletin;

struct RunOptions {
  // The clock frozen at kRunTime (support::FixedClock), so that the footer is known; a test
  // that asks for it skips where support::CannotFixTheClock() says why.
  bool fake_time = false;
  // The frozen clock's time, "YYYY-MM-DD HH:MM:SS" in the run's TZ, for a run of another night.
  std::string clock_at = kRunTime;
  // Under the frozen clock, the files' own change times as the system keeps them, not the
  // frozen clock's.
  bool real_file_times = false;
  rlim_t file_size_limit = RLIM_INFINITY;
  rlim_t stack_limit = RLIM_INFINITY;
  // "NAME=value" entries beside the board's own, each in place of the board's of its name (TZ).
  std::vector<std::string> environment = {};
  int output_fd = -1;  // see support::ChildCommand
  std::vector<int> closed_descriptors = {};
  std::optional<support::Identity> run_as = std::nullopt;  // another user than this process's
};

using RunResult = support::ChildResult;

// A run folder in a temporary folder of its own; drive C: is its subfolder drive-c, and the
// host's DataDirectory C:\BBS\DATA\ lies there in lower case, as a Linux host might keep it.
class Board {
 public:
  Board();
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  fs::path root() const { return root_; }  // beside the run folder: the test's own files
  fs::path run_dir() const { return root_ / "run"; }
  static fs::path DataDir() { return fs::path("drive-c") / "bbs" / "data"; }

  // Paths are relative to the run folder.
  void Put(const fs::path& relative, const std::string& bytes) const;
  std::string Get(const fs::path& relative) const;
  void Remove(const fs::path& relative) const;

  // The board as a BBS folder that a group shares: the way to it open to all, the run folder
  // root's and writable by `group`, as a host's users and the program's user share it.
  void ShareWith(gid_t group) const;

  // The host writing the file: an OFD write lock over all of it, held until the board goes.
  void HoldWriteLock(const fs::path& relative);

  // Names in the run folder, sorted, that start with `prefix`.
  std::vector<std::string> NamesStartingWith(std::string_view prefix) const;

  RunResult Run(const std::vector<std::string>& parameters, const RunOptions& options = {}) const {
    return RunProgram(kVelmoran, parameters, options);
  }
  RunResult RunProgram(const std::string& program, const std::vector<std::string>& parameters,
                       const RunOptions& options = {}) const;

 private:
  support::TempFolder folder_{"velmoran-e2e"};
  fs::path root_ = folder_.path();
  int lock_fd_ = -1;
};

// --- the boards -----------------------------------------------------------------------------

std::vector<support::UserSpec> SmallBoardUsers();
// A board that runs to its normal end with one language, English.
void PutSmallBoard(const Board& board);
// A case's arrangement that leaves the small board as it is.
void Nothing(Board& board);

// The size of a new bulletin of that name: ANSI (.GR?) or plain text.
std::size_t BulletinSize(const std::string& name);

// --- the console's files and the journal -----------------------------------------------------

extern const std::vector<std::string> kRunParameters;  // KESTRA.CFG BULLET /S

// `text` with "$RUN" standing for the board's run folder.
std::string InRunFolder(std::string text, const Board& board);

// A file of the test's own, opened for appending as a log is, to be a child's standard output.
class LogFile {
 public:
  LogFile(fs::path path, const std::string& start);
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile();
  int fd() const { return fd_; }
  std::string Read() const;

 private:
  fs::path path_;
  int fd_ = -1;
};

// "<device>:<inode>" of a file, as systemd sets JOURNAL_STREAM for the journal's stream.
std::string DeviceAndInode(const fs::path& path);

// Each line of `text` that holds bytes with the journal's error priority before it.
std::string AsJournalErrors(const std::string& text);

// On the journal a run writes the same bytes as anywhere else, but for "<3>" before each line
// of its failure that holds bytes. The failure is the end of the output; only a failed run has
// one, and its last line is always part of it.
void ExpectJournalCopy(const std::string& plain, const std::string& journal, bool failed);

}  // namespace end_to_end
