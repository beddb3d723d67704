// SPDX-License-Identifier: MIT
// The end-to-end tests' board and runs: a board laid out in a temporary folder, the program
// started in it as a child process, and the texts and files the tests expect of a run.
#include "end_to_end/board_fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "support/files.h"
#include "support/golden_boards.h"

namespace end_to_end {

using support::DosLines;
using support::kAaCapital;
using support::kAaSmall;
using support::kAeCapital;
using support::kOe;
using support::MakeHostConfig;
using support::MakeStatFile;
using support::MakeUsersFile;
using support::UserSpec;

const std::string kVelmoran = std::string(VELMORAN_BINARY_DIR) + "/velmoran";
const std::string kViewer = std::string(VELMORAN_BINARY_DIR) + "/velmoran-view";

// --- expected console text ------------------------------------------------------------------

const std::string kBanner =
    "Dravento v2.01, Copyright (C) 2026 the Velmoran developers, Linux edition\n\n";
const std::string kScan = "Reading C:\\BBS\\DATA\\USERS.DAT\n..\n\n";

// Line ends before and after set the message off: "A" becomes "\nA\n\n". In the form with a cause,
// Cause() ends its own line, so only one more line end follows: "\nA\n  (b)\n\n".
std::string Framed(const std::string& message) { return "\n" + message + "\n\n"; }
std::string Cause(const std::string& what) { return "  (" + what + ")\n"; }
std::string Framed(const std::string& message, const std::string& cause) {
  return "\n" + message + "\n" + Cause(cause) + "\n";
}
std::string MakingAscii(const std::string& name) {
  return "Making ASCII-bulletin : " + name + "\n";
}
std::string MakingAnsi(const std::string& name) { return "Making ANSI -bulletin : " + name + "\n"; }
// `reason` is joined straight to STATFILE, so it has to bring its own leading blank, as in " not
// found! Therefore the date for". An empty `cause` drops the cause line but keeps the closing
// empty line.
std::string ResetDateFallback(const std::string& reason, const std::string& cause) {
  return "\nFile: C:\\BBS\\DATA\\STATFILE" + reason +
         "\nthe last statistic-reset cannot be determined.\n\nUsing dummy-date : 01/01/80\n" +
         (cause.empty() ? "" : Cause(cause)) + "\n";
}
const std::string kEnglishBulletins = MakingAscii("BULLET.E") + MakingAnsi("BULLET.GRE");
// Unlike Framed(), this text ends with the cause line; no empty line closes it.
std::string BusyUsers(const std::string& cause) {
  return "\nMaximum number of retries exceeded\n"
         "Please re-run VELMORAN when USERS.DAT is less busy\n" +
         Cause(cause);
}

// --- files ----------------------------------------------------------------------------------

const std::string kEnglish = DosLines({
    "All-time top ten",
    "Top ten since",
    "Name",
    "Calls",
    "Calls, all users",
    "Uploads, all users",
    "Time on line",
    "Downloads, all users",
    "Messages, all users",
    "Made",
});
// The same ten texts as kEnglish, in the same order.
const std::string kNorwegian = DosLines({
    kAeCapital + "restavle, alle tider",
    "Ti p" + kAaSmall + " topp siden",
    "Navn",
    "Anrop",
    "Anrop, alle brukere",
    "Opplastinger, alle",
    "Tid p" + kAaSmall + "logget",
    "Nedlastinger, alle",
    "Meldinger, alle",
    "Laget",
});

// At 22 bytes it cannot be taken for a new bulletin, whose sizes BulletinSize() gives.
const std::string kOldBulletin = "Yesterday's bulletin\r\n";

// A run waits for a busy USERS.DAT at most a minute; one that takes twice as long hangs.
constexpr unsigned kHangSeconds = 120;

Board::Board() { fs::create_directories(run_dir()); }
// Runs before the members are destroyed, so the lock is released before folder_ goes. Closing is
// enough, because an OFD lock ends with the last descriptor of its open file.
Board::~Board() {
  if (lock_fd_ >= 0) close(lock_fd_);
}

// `relative` must not be absolute: operator/ would then drop the run folder and use the path as it
// stands.
void Board::Put(const fs::path& relative, const std::string& bytes) const {
  support::WriteFile(run_dir() / relative, bytes);
}
std::string Board::Get(const fs::path& relative) const {
  return support::ReadFile(run_dir() / relative);
}
// Takes a single file or a whole folder; a name that does not exist is no error.
void Board::Remove(const fs::path& relative) const { fs::remove_all(run_dir() / relative); }

// Giving the folder to user 0 needs root's rights, so a test must run with them. A failed ASSERT
// leaves only this function; the calling test goes on unless it checks for the failure itself.
void Board::ShareWith(gid_t group) const {
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0) << std::strerror(errno);
  ASSERT_EQ(chown(run_dir().c_str(), 0, group), 0) << std::strerror(errno);
  ASSERT_EQ(chmod(run_dir().c_str(), 0775), 0) << std::strerror(errno);
}

// The file must exist already, and must be opened for writing too, since a write lock is refused
// on a read-only descriptor. lock_fd_ keeps one descriptor, so a board holds one lock at most.
void Board::HoldWriteLock(const fs::path& relative) {
  lock_fd_ = open((run_dir() / relative).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(lock_fd_, 0) << std::strerror(errno);
  // Zeroed, l_start and l_len cover the file from its first byte to its end, however far it grows;
  // l_pid has to be 0 for the OFD commands.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // F_OFD_SETLK fails at once instead of waiting when another lock is in the way.
  ASSERT_EQ(fcntl(lock_fd_, F_OFD_SETLK, &lock), 0) << std::strerror(errno);
}

std::vector<std::string> Board::NamesStartingWith(std::string_view prefix) const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(run_dir())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  // The directory's own order is unspecified; sorted, the names can be compared with a fixed list,
  // BULLET.E before BULLET.GRE.
  std::sort(names.begin(), names.end());
  return names;
}

RunResult Board::RunProgram(const std::string& program, const std::vector<std::string>& parameters,
                            const RunOptions& options) const {
  support::ChildCommand child;
  // Frozen: started at kRunTime the clock would keep the real fraction of a second, and now and
  // then the footer would show the next second. The run's waits are all one poll.
  if (options.fake_time) {
    child.fixed_clock = support::FixedClock{options.clock_at, options.real_file_times};
  }
  child.argv.push_back(program);
  child.argv.insert(child.argv.end(), parameters.begin(), parameters.end());
  child.environment = support::ProgramEnvironment();
  child.environment->push_back("VELMORAN_DRIVE_C=" + (run_dir() / "drive-c").string());
  for (const std::string& entry : options.environment) {
    // The name keeps its '=', so "TZ=UTC" replaces "TZ=..." but leaves "TZDIR=..." alone. Each
    // entry needs a '=': without one the name is empty and matches every variable. The board's
    // VELMORAN_DRIVE_C is already in the list here, so a test can replace it as well.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(*child.environment,
                  [&name](const std::string& own) { return own.rfind(name, 0) == 0; });
    child.environment->push_back(entry);
  }
  child.folder = run_dir();
  child.file_size_limit = options.file_size_limit;
  child.output_fd = options.output_fd;
  child.closed_descriptors = options.closed_descriptors;
  child.identity = options.run_as;
  child.stack_limit = options.stack_limit;
  child.hang_seconds = kHangSeconds;
  return support::RunChild(child);
}

// --- the boards -----------------------------------------------------------------------------

std::vector<UserSpec> SmallBoardUsers() {
  // The values at the reset lie below the totals (800 of 900, 100 of 120), so figures since the
  // reset differ from the all-time ones. The last name brings letters outside ASCII.
  return {
      {.name = "Siv Sysop",
       .counter_a = 40,
       .ranked_count = 900,
       .ranked_count_at_reset = 800,
       .online_minutes = 600},
      {.name = "Ann Lee",
       .counter_a = 3,
       .counter_b = 5,
       .counter_c = 7,
       .ranked_count = 120,
       .ranked_count_at_reset = 100,
       .online_minutes = 95,
       .online_minutes_at_reset = 20},
      {.name = "Bj" + kOe + "rn " + kAaCapital + "s", .ranked_count = 80, .online_minutes = 61},
  };
}

void PutSmallBoard(const Board& board) {
  board.Put("KESTRA.CFG", MakeHostConfig(10, "C:\\BBS\\DATA\\"));
  board.Put(Board::DataDir() / "statfile", MakeStatFile(96, 3, 1));
  board.Put(Board::DataDir() / "users.dat", MakeUsersFile(SmallBoardUsers()));
  // NOBODY is the name of none of the board's three users.
  board.Put("VELMORAN.EXC", DosLines({"NOBODY"}));
  board.Put("VELMORAN.E", kEnglish);
}

void Nothing(Board&) {}

std::size_t BulletinSize(const std::string& name) {
  // BULLET.GRE gives 2195, BULLET.E 1604. Both lie above the 1000-byte file size limit with which
  // a test makes the bulletin's write fail.
  return name.find(".GR") != std::string::npos ? 2195 : 1604;
}

// --- the console's files and the journal -----------------------------------------------------

const std::vector<std::string> kRunParameters = {"KESTRA.CFG", "BULLET", "/S"};

std::string InRunFolder(std::string text, const Board& board) {
  const std::string run_dir = board.run_dir().string();
  // The search goes on behind the inserted path, so a "$RUN" within the folder's own name is not
  // replaced again.
  for (std::size_t at = text.find("$RUN"); at != std::string::npos;
       at = text.find("$RUN", at + run_dir.size())) {
    text.replace(at, 4, run_dir);
  }
  return text;
}

LogFile::LogFile(fs::path path, const std::string& start) : path_(std::move(path)) {
  // Creates the file first, as the open below has no O_CREAT. With O_APPEND the child's output
  // lands behind `start`.
  support::WriteFile(path_, start);
  fd_ = open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  // EXPECT, because ASSERT returns from its function and cannot be used in a constructor.
  EXPECT_GE(fd_, 0) << std::strerror(errno);
}
LogFile::~LogFile() {
  if (fd_ >= 0) close(fd_);
}
std::string LogFile::Read() const { return support::ReadFile(path_); }

std::string DeviceAndInode(const fs::path& path) {
  // Zeroed, so that a failed stat, which is reported as a test failure, yields "0:0".
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// "a\n\nb\n" becomes "<3>a\n\n<3>b\n". `text` must end with a line end, since the loop moves on
// only from one line end to the next.
std::string AsJournalErrors(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    out += (line.empty() ? "" : "<3>") + line + "\n";
    start = end + 1;
  }
  return out;
}

// Takes the marks off `journal` line by line, compares the rest with `plain`, and checks on the
// way where the marks stood.
void ExpectJournalCopy(const std::string& plain, const std::string& journal, bool failed) {
  std::string stripped;
  bool in_failure = false;
  bool last_marked = false;
  for (std::size_t start = 0; start < journal.size();) {
    const std::size_t end = journal.find('\n', start);
    // The line keeps its line end, so that the pieces add up to the exact bytes; a last line
    // without one runs to the end of the text.
    std::string line = journal.substr(start, end == std::string::npos ? end : end - start + 1);
    start = end == std::string::npos ? journal.size() : end + 1;
    const bool marked = line.rfind("<3>", 0) == 0;
    if (marked) line.erase(0, 3);
    // Empty lines carry no mark even inside a failure, so they say nothing about where it begins
    // or ends.
    if (line != "\n") {
      // After the first marked line, each further line that holds bytes must be marked: the
      // failure reaches to the end.
      EXPECT_TRUE(marked || !in_failure) << "an unmarked line within the failure: " << line;
      in_failure = in_failure || marked;
      last_marked = marked;
    }
    stripped += line;
  }
  EXPECT_EQ(stripped, plain);
  EXPECT_EQ(in_failure, failed);
  // Skipping empty lines, the last line is marked just when the run failed; the line end that
  // closes a frame does not count.
  EXPECT_EQ(last_marked, failed);
}

}  // namespace end_to_end
