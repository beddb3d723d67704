// SPDX-License-Identifier: MIT
// The built program run as cron runs it: a board is laid out in a temporary folder, velmoran is
// started there as a child process, and its console output, exit code and files are checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/accounts.h"
#include "support/child_process.h"
#include "support/console_texts.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/golden_boards.h"
#include "support/host_files.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using support::DosLines;
using support::kAaCapital;
using support::kAaSmall;
using support::kAeCapital;
using support::kOe;
using support::kOeCapital;
using support::MakeHostConfig;
using support::MakeStatFile;
using support::MakeUsersFile;
using support::UserSpec;

const std::string kVelmoran = std::string(VELMORAN_BINARY_DIR) + "/velmoran";
const std::string kViewer = std::string(VELMORAN_BINARY_DIR) + "/velmoran-view";
const std::string kFaketime = "/usr/bin/faketime";
// Every field of the footer's date and time has two digits of its own.
const char kRunTime[] = "2026-12-21 23:59:07";

// --- expected console text ------------------------------------------------------------------

const auto& kUsage = support::kExpectedUsage;
const std::string kBanner =
    "Dravento v2.01, Copyright (C) 2026 the Velmoran developers, Linux edition\n\n";
// One chunk read: the small board has fewer than 32 users.
const std::string kScan = "Reading C:\\BBS\\DATA\\USERS.DAT\n..\n\n";

std::string Framed(const std::string& message) { return "\n" + message + "\n\n"; }
// What the system reported, in the line after a message; "$RUN" in it stands for the run folder.
std::string Cause(const std::string& what) { return "  (" + what + ")\n"; }
std::string Framed(const std::string& message, const std::string& cause) {
  return "\n" + message + "\n" + Cause(cause) + "\n";
}
std::string MakingAscii(const std::string& name) {
  return "Making ASCII-bulletin : " + name + "\n";
}
std::string MakingAnsi(const std::string& name) { return "Making ANSI -bulletin : " + name + "\n"; }
std::string ResetDateFallback(const std::string& reason, const std::string& cause = "") {
  return "\nFile: C:\\BBS\\DATA\\STATFILE" + reason +
         "\nthe last statistic-reset cannot be determined.\n\nUsing dummy-date : 01/01/80\n" +
         (cause.empty() ? "" : Cause(cause)) + "\n";
}
const std::string kEnglishBulletins = MakingAscii("BULLET.E") + MakingAnsi("BULLET.GRE");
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

const std::string kOldBulletin = "Yesterday's bulletin\r\n";

struct RunOptions {
  bool fake_time = false;  // under faketime, the clock stopped at kRunTime: the footer is known
  // Under faketime, the files' own change times as the system keeps them, not the fake clock's.
  bool real_file_times = false;
  rlim_t file_size_limit = RLIM_INFINITY;
  rlim_t stack_limit = RLIM_INFINITY;
  std::vector<std::string> environment = {};  // "NAME=value" entries beside the board's own
  int output_fd = -1;                         // see support::ChildCommand
  std::vector<int> closed_descriptors = {};
  std::optional<support::Identity> run_as = std::nullopt;  // another user than this process's
};

// A run waits for a busy USERS.DAT at most a minute; one that takes twice as long hangs.
constexpr unsigned kHangSeconds = 120;

using RunResult = support::ChildResult;

// A run folder in a temporary folder of its own; drive C: is its subfolder drive-c, and the
// host's DataDirectory C:\BBS\DATA\ lies there in lower case, as a Linux host might keep it.
class Board {
 public:
  Board() { fs::create_directories(run_dir()); }
  ~Board() {
    if (lock_fd_ >= 0) close(lock_fd_);
  }
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  fs::path root() const { return root_; }  // beside the run folder: the test's own files
  fs::path run_dir() const { return root_ / "run"; }
  static fs::path DataDir() { return fs::path("drive-c") / "bbs" / "data"; }

  // Paths are relative to the run folder.
  void Put(const fs::path& relative, const std::string& bytes) const {
    support::WriteFile(run_dir() / relative, bytes);
  }
  std::string Get(const fs::path& relative) const {
    return support::ReadFile(run_dir() / relative);
  }
  void Remove(const fs::path& relative) const { fs::remove_all(run_dir() / relative); }

  // The board as a BBS folder that a group shares: the way to it open to all, the run folder
  // root's and writable by `group`, as a host's users and the program's user share it.
  void ShareWith(gid_t group) const {
    ASSERT_EQ(chmod(root_.c_str(), 0755), 0) << std::strerror(errno);
    ASSERT_EQ(chown(run_dir().c_str(), 0, group), 0) << std::strerror(errno);
    ASSERT_EQ(chmod(run_dir().c_str(), 0775), 0) << std::strerror(errno);
  }

  // The host writing the file: an OFD write lock over all of it, held until the board goes.
  void HoldWriteLock(const fs::path& relative) {
    lock_fd_ = open((run_dir() / relative).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock_fd_, 0) << std::strerror(errno);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(lock_fd_, F_OFD_SETLK, &lock), 0) << std::strerror(errno);
  }

  // Names in the run folder, sorted, that start with `prefix`.
  std::vector<std::string> NamesStartingWith(std::string_view prefix) const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(run_dir())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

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

RunResult Board::RunProgram(const std::string& program, const std::vector<std::string>& parameters,
                            const RunOptions& options) const {
  support::ChildCommand child;
  // Frozen (-f): started at kRunTime the clock would keep the real fraction of a second, and
  // now and then the footer would show the next second. The run's waits are all one poll.
  if (options.fake_time) child.argv = {kFaketime, "-f", kRunTime};
  child.argv.push_back(program);
  child.argv.insert(child.argv.end(), parameters.begin(), parameters.end());
  // faketime needs date(1) from PATH.
  child.environment = support::ProgramEnvironment();
  child.environment->push_back("VELMORAN_DRIVE_C=" + (run_dir() / "drive-c").string());
  if (options.real_file_times) child.environment->push_back("NO_FAKE_STAT=1");
  child.environment->insert(child.environment->end(), options.environment.begin(),
                            options.environment.end());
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

// A board that runs to its normal end with one language, English.
void PutSmallBoard(const Board& board) {
  board.Put("KESTRA.CFG", MakeHostConfig(10, "C:\\BBS\\DATA\\"));
  board.Put(Board::DataDir() / "statfile", MakeStatFile(96, 3, 1));
  board.Put(Board::DataDir() / "users.dat", MakeUsersFile(SmallBoardUsers()));
  board.Put("VELMORAN.EXC", DosLines({"NOBODY"}));
  board.Put("VELMORAN.E", kEnglish);
}

std::size_t BulletinSize(const std::string& name) {
  return name.find(".GR") != std::string::npos ? 2195 : 1604;
}

// --- the console's files and the journal -----------------------------------------------------

const std::vector<std::string> kRunParameters = {"KESTRA.CFG", "BULLET", "/S"};

// `text` with "$RUN" standing for the board's run folder.
std::string InRunFolder(std::string text, const Board& board) {
  const std::string run_dir = board.run_dir().string();
  for (std::size_t at = text.find("$RUN"); at != std::string::npos;
       at = text.find("$RUN", at + run_dir.size())) {
    text.replace(at, 4, run_dir);
  }
  return text;
}

// A file of the test's own, opened for appending as a log is, to be a child's standard output.
class LogFile {
 public:
  LogFile(fs::path path, const std::string& start) : path_(std::move(path)) {
    support::WriteFile(path_, start);
    fd_ = open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    EXPECT_GE(fd_, 0) << std::strerror(errno);
  }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile() {
    if (fd_ >= 0) close(fd_);
  }
  int fd() const { return fd_; }
  std::string Read() const { return support::ReadFile(path_); }

 private:
  fs::path path_;
  int fd_ = -1;
};

// "<device>:<inode>" of a file, as systemd sets JOURNAL_STREAM for the journal's stream.
std::string DeviceAndInode(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// Each line of `text` that holds bytes with the journal's error priority before it.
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

// On the journal a run writes the same bytes as anywhere else, but for "<3>" before each line
// of its failure that holds bytes. The failure is the end of the output; only a failed run has
// one, and its last line is always part of it.
void ExpectJournalCopy(const std::string& plain, const std::string& journal, bool failed) {
  std::string stripped;
  bool in_failure = false;
  bool last_marked = false;
  for (std::size_t start = 0; start < journal.size();) {
    const std::size_t end = journal.find('\n', start);
    std::string line = journal.substr(start, end == std::string::npos ? end : end - start + 1);
    start = end == std::string::npos ? journal.size() : end + 1;
    const bool marked = line.rfind("<3>", 0) == 0;
    if (marked) line.erase(0, 3);
    if (line != "\n") {
      EXPECT_TRUE(marked || !in_failure) << "an unmarked line within the failure: " << line;
      in_failure = in_failure || marked;
      last_marked = marked;
    }
    stripped += line;
  }
  EXPECT_EQ(stripped, plain);
  EXPECT_EQ(in_failure, failed);
  EXPECT_EQ(last_marked, failed);
}

// --- every way a run can stop ---------------------------------------------------------------

void Nothing(Board&) {}

// Each case starts from the small board, changes it and runs with the parameters.
struct StopCase {
  const char* name;
  void (*arrange)(Board&) = Nothing;
  std::vector<std::string> parameters = {"KESTRA.CFG", "BULLET", "/S"};
  std::string out;
  int exit_code = 0;
  std::vector<std::string> bulletins = {};  // BULLET* in the run folder afterwards
  std::vector<std::string> kept_old = {};   // of those, the ones still holding kOldBulletin
  RunOptions options = {};
  const char* bulletin_e_holds = nullptr;  // a text the new BULLET.E must contain
};

std::vector<StopCase> StopCases() {
  return {
      {.name = "no parameters", .parameters = {}, .out = kUsage, .exit_code = 2},
      {.name = "one parameter", .parameters = {"KESTRA.CFG"}, .out = kUsage, .exit_code = 2},
      {.name = "two parameters",
       .parameters = {"KESTRA.CFG", "BULLET"},
       .out = kUsage,
       .exit_code = 2},
      // The settings file is read before anything else, and a fault in it stops the run there.
      {.name = "settings file named but missing",
       .out = Framed("Cannot read settings file: nosuch.toml", "no such file: nosuch.toml"),
       .exit_code = 1,
       .options = {.environment = {"VELMORAN_SETTINGS=nosuch.toml"}}},
      {.name = "settings file with an unknown key",
       .arrange = [](Board& b) { b.Put("velmoran.toml", "colour = \"red\"\n"); },
       .out = Framed("Error in settings file velmoran.toml line 1 column 1: unknown key "
                     "\"colour\""),
       .exit_code = 1},
      {.name = "settings list with the run's own bulletin name in other letters",
       .arrange =
           [](Board& b) {
             b.Put("Velmoran.Toml", "[[lists]]\ncounter = \"uploads\"\nbulletin = \"bullet\"\n");
           },
       .out = Framed("Error in settings file velmoran.toml line 3 column 12: bulletin "
                     "\"bullet\" is the run's own, parameter 2"),
       .exit_code = 1},
      {.name = "settings list in a folder of another name for the same place",
       .arrange =
           [](Board& b) {
             b.Put("lists.toml",
                   "[[lists]]\ncounter = \"time\"\nbulletin = \"C:\\\\BBS\\\\TOP\"\n"
                   "[[lists]]\ncounter = \"uploads\"\nbulletin = \"drive-c/bbs/top\"\n");
           },
       .out = Framed("Error in settings file lists.toml line 6 column 12: bulletin "
                     "\"drive-c/bbs/top\" is list 1's too"),
       .exit_code = 1,
       .options = {.environment = {"VELMORAN_SETTINGS=lists.toml"}}},
      {.name = "configuration missing, named as typed",
       .parameters = {"C:\\Bbs\\Kestra.cfg", "BULLET", "/S"},
       .out = Framed("KESTRA-Configuration file C:\\Bbs\\Kestra.cfg not found!",
                     "no such file: $RUN/drive-c/bbs/Kestra.cfg"),
       .exit_code = 1},
      {.name = "configuration on a drive without a mapping",
       .parameters = {"D:\\BBS\\KESTRA.CFG", "BULLET", "/S"},
       .out = Framed("KESTRA-Configuration file D:\\BBS\\KESTRA.CFG not found!",
                     "drive D: has no mapping: set VELMORAN_DRIVE_D"),
       .exit_code = 1},
      {.name = "configuration ends inside DataDirectory",
       .arrange =
           [](Board& b) {
             b.Put("KESTRA.CFG", MakeHostConfig(10, "C:\\BBS\\DATA\\").substr(0, 351));
           },
       .out = Framed("KESTRA-Configuration file KESTRA.CFG is corrupt!"),
       .exit_code = 1},
      {.name = "configuration ends right after DataDirectory",
       .arrange =
           [](Board& b) {
             b.Put("KESTRA.CFG", MakeHostConfig(10, "C:\\BBS\\DATA\\").substr(0, 352));
           },
       .out = kBanner + kScan + kEnglishBulletins,
       .exit_code = 0,
       .bulletins = {"BULLET.E", "BULLET.GRE"}},
      {.name = "older host: nothing more is read, not even STATFILE",
       .arrange =
           [](Board& b) {
             b.Put("KESTRA.CFG", MakeHostConfig(8, "C:\\BBS\\DATA\\"));
             b.Remove(Board::DataDir() / "statfile");
           },
       .out = Framed("Dravento v2.01 needs KESTRA v10.0 or better!"),
       .exit_code = 1},
      {.name = "STATFILE missing",
       .arrange = [](Board& b) { b.Remove(Board::DataDir() / "statfile"); },
       .out = ResetDateFallback(" not found! Therefore the date for",
                                "no such file: $RUN/drive-c/bbs/data/STATFILE") +
              kBanner + kScan + kEnglishBulletins,
       .exit_code = 0,
       .bulletins = {"BULLET.E", "BULLET.GRE"},
       .bulletin_e_holds = "01/01/80"},
      // There, but not a file that can be read: corrupt, not missing.
      {.name = "STATFILE a folder",
       .arrange =
           [](Board& b) {
             b.Remove(Board::DataDir() / "statfile");
             fs::create_directory(b.run_dir() / Board::DataDir() / "statfile");
           },
       .out = ResetDateFallback(" is corrupt! Therefore the date for",
                                "is a folder: $RUN/drive-c/bbs/data/statfile") +
              kBanner + kScan + kEnglishBulletins,
       .exit_code = 0,
       .bulletins = {"BULLET.E", "BULLET.GRE"},
       .bulletin_e_holds = "01/01/80"},
      {.name = "STATFILE of 3 bytes",
       .arrange =
           [](Board& b) {
             b.Put(Board::DataDir() / "statfile", MakeStatFile(95, 7, 14).substr(0, 3));
           },
       .out = ResetDateFallback(" is corrupt! Therefore the date for") + kBanner + kScan +
              kEnglishBulletins,
       .exit_code = 0,
       .bulletins = {"BULLET.E", "BULLET.GRE"},
       .bulletin_e_holds = "01/01/80"},
      {.name = "USERS.DAT missing",
       .arrange = [](Board& b) { b.Remove(Board::DataDir() / "users.dat"); },
       .out = kBanner + BusyUsers("no such file: $RUN/drive-c/bbs/data/USERS.DAT"),
       .exit_code = 1},
      {.name = "USERS.DAT held under the host's write lock",
       .arrange = [](Board& b) { b.HoldWriteLock(Board::DataDir() / "users.dat"); },
       .out = kBanner + BusyUsers("held by another process: $RUN/drive-c/bbs/data/users.dat"),
       .exit_code = 1},
      {.name = "exclusion file named but missing: VELMORAN.EXC instead",
       .parameters = {"KESTRA.CFG", "BULLET", "/S", "NOSUCH.EXC"},
       .out = kBanner + "Exclusion file NOSUCH.EXC not found: using VELMORAN.EXC\n\n" + kScan +
              kEnglishBulletins,
       .exit_code = 0,
       .bulletins = {"BULLET.E", "BULLET.GRE"}},
      {.name = "exclusion file named but missing, and no VELMORAN.EXC",
       .arrange = [](Board& b) { b.Remove("VELMORAN.EXC"); },
       .parameters = {"KESTRA.CFG", "BULLET", "/S", "C:\\BBS\\NOSUCH.EXC"},
       .out = kBanner + "Exclusion file C:\\BBS\\NOSUCH.EXC not found: nobody is excluded\n\n" +
              kScan + kEnglishBulletins,
       .exit_code = 0,
       .bulletins = {"BULLET.E", "BULLET.GRE"}},
      {.name = "VELMORAN.EXC a folder: nothing is read or written",
       .arrange =
           [](Board& b) {
             b.Remove("VELMORAN.EXC");
             fs::create_directory(b.run_dir() / "VELMORAN.EXC");
             b.Put("BULLET.E", kOldBulletin);
           },
       .out = Framed("Error reading exclusion file: VELMORAN.EXC", "is a folder: VELMORAN.EXC"),
       .exit_code = 1,
       .bulletins = {"BULLET.E"},
       .kept_old = {"BULLET.E"}},
      // A name that is there is a file the SysOp meant, even when it leads nowhere.
      {.name = "VELMORAN.EXC a link to nothing: nothing is read or written",
       .arrange =
           [](Board& b) {
             b.Remove("VELMORAN.EXC");
             fs::create_symlink("nowhere", b.run_dir() / "VELMORAN.EXC");
             b.Put("BULLET.E", kOldBulletin);
           },
       .out = Framed("Error reading exclusion file: VELMORAN.EXC", "no such file: VELMORAN.EXC"),
       .exit_code = 1,
       .bulletins = {"BULLET.E"},
       .kept_old = {"BULLET.E"}},
      {.name = "exclusion file named as a link to nothing",
       .arrange = [](Board& b) { fs::create_symlink("nowhere", b.run_dir() / "hide.exc"); },
       .parameters = {"KESTRA.CFG", "BULLET", "/S", "hide.exc"},
       .out = Framed("Error reading exclusion file: hide.exc", "no such file: hide.exc"),
       .exit_code = 1},
      // A wildcard that matches a file counts as a file that exists; DOS does not open it.
      {.name = "exclusion file given as a wildcard",
       .parameters = {"KESTRA.CFG", "BULLET", "/S", "*.EXC"},
       .out = Framed("Error reading exclusion file: *.EXC", "no such file: *.EXC"),
       .exit_code = 1},
      {.name = "exclusion file held under a write lock",
       .arrange = [](Board& b) { b.HoldWriteLock("VELMORAN.EXC"); },
       .out = Framed("Error reading exclusion file: VELMORAN.EXC",
                     "held by another process: VELMORAN.EXC"),
       .exit_code = 1},
      {.name = "no language file",
       .arrange = [](Board& b) { b.Remove("VELMORAN.E"); },
       .out = kBanner + kScan + Framed("Cannot find language file(s): VELMORAN.? "),
       .exit_code = 1},
      // A folder is never a language file, whatever its name.
      {.name = "a folder VELMORAN.X beside VELMORAN.E",
       .arrange = [](Board& b) { fs::create_directory(b.run_dir() / "VELMORAN.X"); },
       .out = kBanner + kScan + kEnglishBulletins,
       .exit_code = 0,
       .bulletins = {"BULLET.E", "BULLET.GRE"}},
      {.name = "an install folder velmoran beside VELMORAN.E",
       .arrange = [](Board& b) { fs::create_directory(b.run_dir() / "velmoran"); },
       .out = kBanner + kScan + kEnglishBulletins,
       .exit_code = 0,
       .bulletins = {"BULLET.E", "BULLET.GRE"}},
      {.name = "only a folder velmoran",
       .arrange =
           [](Board& b) {
             b.Remove("VELMORAN.E");
             fs::create_directory(b.run_dir() / "velmoran");
           },
       .out = kBanner + kScan + Framed("Cannot find language file(s): VELMORAN.? "),
       .exit_code = 1},
      // A program is no text: it holds NUL bytes from its first bytes on.
      {.name = "a copy of the program named velmoran beside VELMORAN.E",
       .arrange = [](Board& b) { fs::copy_file(kVelmoran, b.run_dir() / "velmoran"); },
       .out = kBanner + kScan + kEnglishBulletins + "Not a language file: velmoran\n",
       .exit_code = 0,
       .bulletins = {"BULLET.E", "BULLET.GRE"}},
      {.name = "only a copy of the program named velmoran",
       .arrange =
           [](Board& b) {
             b.Remove("VELMORAN.E");
             fs::copy_file(kVelmoran, b.run_dir() / "velmoran");
           },
       .out = kBanner + kScan + "Not a language file: velmoran\n" +
              Framed("Cannot find language file(s): VELMORAN.? "),
       .exit_code = 1},
      // Found as a name, but it cannot be read: the language's bulletins would be yesterday's.
      {.name = "VELMORAN.N a link to nothing",
       .arrange =
           [](Board& b) {
             fs::create_symlink("nowhere", b.run_dir() / "VELMORAN.N");
             b.Put("BULLET.N", kOldBulletin);
           },
       .out = kBanner + kScan + kEnglishBulletins +
              Framed("Error reading file: VELMORAN.N", "no such file: VELMORAN.N"),
       .exit_code = 1,
       .bulletins = {"BULLET.E", "BULLET.GRE", "BULLET.N"},
       .kept_old = {"BULLET.N"}},
      {.name = "VELMORAN.N a loop of links",
       .arrange = [](Board& b) { fs::create_symlink("VELMORAN.N", b.run_dir() / "VELMORAN.N"); },
       .out = kBanner + kScan + kEnglishBulletins +
              Framed("Error reading file: VELMORAN.N",
                     "too many levels of symbolic links: VELMORAN.N"),
       .exit_code = 1,
       .bulletins = {"BULLET.E", "BULLET.GRE"}},
      {.name = "read-only ASCII bulletin",
       .arrange =
           [](Board& b) {
             b.Put("BULLET.E", kOldBulletin);
             fs::permissions(b.run_dir() / "BULLET.E", fs::perms(0444));
           },
       .out = kBanner + kScan +
              Framed("Cannot create ASCII-bulletin: BULLET.E", "read-only file: BULLET.E"),
       .exit_code = 1,
       .bulletins = {"BULLET.E"},
       .kept_old = {"BULLET.E"}},
      {.name = "read-only ANSI bulletin",
       .arrange =
           [](Board& b) {
             b.Put("BULLET.GRE", kOldBulletin);
             fs::permissions(b.run_dir() / "BULLET.GRE", fs::perms(0444));
           },
       .out = kBanner + kScan + MakingAscii("BULLET.E") +
              Framed("Cannot create ANSI-bulletin: BULLET.GRE", "read-only file: BULLET.GRE"),
       .exit_code = 1,
       .bulletins = {"BULLET.E", "BULLET.GRE"},
       .kept_old = {"BULLET.GRE"}},
      {.name = "ASCII bulletin larger than the file size limit",
       .arrange = [](Board& b) { b.Put("BULLET.E", kOldBulletin); },
       .out = kBanner + kScan + MakingAscii("BULLET.E") +
              Framed("Cannot write ASCII-bulletin: BULLET.E", "file too large: BULLET.E"),
       .exit_code = 1,
       .bulletins = {"BULLET.E"},
       .kept_old = {"BULLET.E"},
       .options = {.file_size_limit = 1000}},
  };
}

// A failing case names itself in gtest's message, not as the bytes of the struct.
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

// Each case is a test of its own, named after it, so that ctest runs them side by side (the
// cases with a lock wait out the run's retries).
class EveryStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(EveryStop, HasItsMessageAndExitCode) {
  const StopCase& c = GetParam();
  Board board;
  PutSmallBoard(board);
  c.arrange(board);
  const RunResult run = board.Run(c.parameters, c.options);
  EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
  std::string expected_out = c.out;
  const std::string run_dir = board.run_dir().string();
  for (std::size_t at = expected_out.find("$RUN"); at != std::string::npos;
       at = expected_out.find("$RUN", at + run_dir.size())) {
    expected_out.replace(at, 4, run_dir);
  }
  EXPECT_EQ(run.out, expected_out);
  EXPECT_EQ(board.NamesStartingWith("BULLET"), c.bulletins);
  EXPECT_EQ(board.NamesStartingWith(".velmoran-"), std::vector<std::string>{});
  for (const std::string& name : c.bulletins) {
    const std::string bytes = board.Get(name);
    if (std::find(c.kept_old.begin(), c.kept_old.end(), name) != c.kept_old.end()) {
      EXPECT_EQ(bytes, kOldBulletin) << name;
    } else {
      EXPECT_EQ(bytes.size(), BulletinSize(name)) << name;
    }
  }
  if (c.bulletin_e_holds != nullptr) {
    EXPECT_NE(board.Get("BULLET.E").find(c.bulletin_e_holds), std::string::npos);
  }

  // Once more on a board of its own, its standard output the journal.
  Board on_journal;
  PutSmallBoard(on_journal);
  c.arrange(on_journal);
  const LogFile journal(on_journal.root() / "journal", "");
  RunOptions journal_options = c.options;
  journal_options.environment.push_back("JOURNAL_STREAM=" +
                                        DeviceAndInode(on_journal.root() / "journal"));
  journal_options.output_fd = journal.fd();
  EXPECT_EQ(on_journal.Run(c.parameters, journal_options).exit_code, c.exit_code);
  ExpectJournalCopy(InRunFolder(c.out, on_journal), journal.Read(), c.exit_code != 0);
}

// "USERS.DAT held under the host's write lock" becomes USERS_DAT_held_under_the_host_s_write_lock.
std::string TestName(const std::string& words) {
  std::string name;
  for (const char c : words) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, EveryStop, ::testing::ValuesIn(StopCases()),
                         [](const ::testing::TestParamInfo<StopCase>& row) {
                           return TestName(row.param.name);
                         });

// --- the console and the standard descriptors -----------------------------------------------

void ReadOnlyAnsiBulletin(Board& b) {
  b.Put("BULLET.GRE", kOldBulletin);
  fs::permissions(b.run_dir() / "BULLET.GRE", fs::perms(0444));
}

// `| head -c1`, or a log pipe that died: every console write fails, and the run goes on.
TEST(EndToEnd, AConsoleWhoseReaderHasGoneNeverStopsTheRun) {
  struct Case {
    const char* name;
    void (*arrange)(Board&);
    int exit_code;
    std::string kept_old;  // the bulletin still holding kOldBulletin, if any
  } const cases[] = {
      {"a run to its end", Nothing, 0, ""},
      {"a run that fails at the ANSI bulletin", ReadOnlyAnsiBulletin, 1, "BULLET.GRE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    PutSmallBoard(board);
    c.arrange(board);
    int pipe_ends[2];
    ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
    close(pipe_ends[0]);  // the reader is gone before the first line
    const RunResult run = board.Run(kRunParameters, {.output_fd = pipe_ends[1]});
    close(pipe_ends[1]);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_EQ(board.NamesStartingWith("BULLET"),
              (std::vector<std::string>{"BULLET.E", "BULLET.GRE"}));
    EXPECT_EQ(board.NamesStartingWith(".velmoran-"), std::vector<std::string>{});
    EXPECT_EQ(board.Get("BULLET.E").size(), BulletinSize("BULLET.E"));
    if (c.kept_old.empty()) {
      EXPECT_EQ(board.Get("BULLET.GRE").size(), BulletinSize("BULLET.GRE"));
    } else {
      EXPECT_EQ(board.Get(c.kept_old), kOldBulletin);
    }
  }
}

// Started without standard output, the run would otherwise write its console lines into the
// first file it holds open: yesterday's bulletin, which a failed write then keeps.
TEST(EndToEnd, StandardDescriptorsClosedAtTheStartNeverTakeABulletinsPlace) {
  struct Case {
    const char* name;
    std::vector<int> closed;
  } const cases[] = {
      {"standard output closed", {1}},
      {"standard input, output and error closed", {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    PutSmallBoard(board);
    board.Put("BULLET.E", kOldBulletin);
    const RunResult run =
        board.Run(kRunParameters, {.file_size_limit = 1000, .closed_descriptors = c.closed});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(board.Get("BULLET.E"), kOldBulletin);
    EXPECT_EQ(board.NamesStartingWith(".velmoran-"), std::vector<std::string>{});
  }
}

// VELMORAN_JSON may name a regular file or a new name only: renamed over /dev/stdout, the
// figures would replace the log the console is appended to.
TEST(EndToEnd, TheFiguresFileIsARegularFileOrNothingIsWritten) {
  const std::string kWritten = kBanner + kScan + kEnglishBulletins;
  struct Case {
    const char* name;
    std::string variable;
    void (*arrange)(Board&);
    int exit_code;
    std::string out;  // after the bulletins' lines
  } const cases[] = {
      {"/dev/stdout, the console appended to a log", "/dev/stdout", Nothing, 1,
       Framed("Cannot create JSON-figures: /dev/stdout", "not a regular file: /proc/self/fd/1")},
      {"a descriptor's name", "/proc/self/fd/1", Nothing, 1,
       Framed("Cannot create JSON-figures: /proc/self/fd/1",
              "not a regular file: /proc/self/fd/1")},
      {"/dev/null", "/dev/null", Nothing, 1,
       Framed("Cannot create JSON-figures: /dev/null", "not a regular file: /dev/null")},
      {"a link to /dev/null", "figures.json",
       [](Board& b) { fs::create_symlink("/dev/null", b.run_dir() / "figures.json"); }, 1,
       Framed("Cannot create JSON-figures: figures.json", "not a regular file: /dev/null")},
      {"a link to a regular file", "figures.json",
       [](Board& b) {
         b.Put("web/figures.json", "yesterday's figures");
         fs::create_symlink("web/figures.json", b.run_dir() / "figures.json");
       },
       0, "Making JSON-figures   : figures.json\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    PutSmallBoard(board);
    c.arrange(board);
    const LogFile log(board.run_dir() / "console.log", "log start\n");
    const RunResult run = board.Run(
        kRunParameters, {.environment = {"VELMORAN_JSON=" + c.variable}, .output_fd = log.fd()});
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_EQ(log.Read(), "log start\n" + kWritten + c.out);
    EXPECT_EQ(board.NamesStartingWith(".velmoran-"), std::vector<std::string>{});
    if (c.exit_code == 0) {
      EXPECT_TRUE(fs::is_symlink(board.run_dir() / "figures.json"));
      EXPECT_EQ(board.Get("web/figures.json").rfind("{\n  \"program\": ", 0), 0u);
    }
  }
}

// Only on the journal, and there only the lines of the failure, carry the error priority.
TEST(EndToEnd, OnTheJournalTheLinesOfAFailureCarryTheErrorPriority) {
  struct Case {
    const char* name;
    bool journal;  // JOURNAL_STREAM names the output, else another file
    std::vector<std::string> parameters;
    void (*arrange)(Board&);
    int exit_code;
    std::string out;
  } const cases[] = {
      {"a failed bulletin", true, kRunParameters, ReadOnlyAnsiBulletin, 1,
       kBanner + kScan + MakingAscii("BULLET.E") + "\n" +
           AsJournalErrors("Cannot create ANSI-bulletin: BULLET.GRE\n"
                           "  (read-only file: BULLET.GRE)\n") +
           "\n"},
      {"USERS.DAT missing", true, kRunParameters,
       [](Board& b) { b.Remove(Board::DataDir() / "users.dat"); }, 1,
       kBanner + AsJournalErrors(BusyUsers("no such file: $RUN/drive-c/bbs/data/USERS.DAT"))},
      {"too few parameters", true, {"KESTRA.CFG"}, Nothing, 2, AsJournalErrors(kUsage)},
      {"a run to its end, its note on STATFILE no failure", true, kRunParameters,
       [](Board& b) { b.Remove(Board::DataDir() / "statfile"); }, 0,
       ResetDateFallback(" not found! Therefore the date for",
                         "no such file: $RUN/drive-c/bbs/data/STATFILE") +
           kBanner + kScan + kEnglishBulletins},
      {"a failed bulletin, JOURNAL_STREAM of another file", false, kRunParameters,
       ReadOnlyAnsiBulletin, 1,
       kBanner + kScan + MakingAscii("BULLET.E") +
           Framed("Cannot create ANSI-bulletin: BULLET.GRE", "read-only file: BULLET.GRE")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    PutSmallBoard(board);
    c.arrange(board);
    const LogFile output(board.run_dir() / "journal.out", "");
    const fs::path stream =
        c.journal ? board.run_dir() / "journal.out" : board.run_dir() / "KESTRA.CFG";
    const RunResult run = board.Run(
        c.parameters,
        {.environment = {"JOURNAL_STREAM=" + DeviceAndInode(stream)}, .output_fd = output.fd()});
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_EQ(output.Read(), InRunFolder(c.out, board));
  }
}

// --- whole runs -----------------------------------------------------------------------------

// The full golden board (support::FullBoardUsers) with both exclusion lists.
void PutFullBoard(const Board& board) {
  const std::vector<UserSpec> users = support::FullBoardUsers();
  board.Put("KESTRA.CFG", MakeHostConfig(10, "C:\\BBS\\DATA\\"));
  board.Put(Board::DataDir() / "statfile", MakeStatFile(96, 3, 1));
  board.Put(Board::DataDir() / "users.dat", MakeUsersFile(users));
  board.Put("VELMORAN.EXC", DosLines({"dina holm"}));
  board.Put("sysop.exc", DosLines({"BJ" + kOeCapital + "RN " + kAaCapital + "S"}));
  board.Put("VELMORAN.E", kEnglish);
  board.Put("velmoran.n", kNorwegian);
}

bool HaveFaketime() { return access(kFaketime.c_str(), X_OK) == 0; }

TEST(EndToEnd, WholeRunsWriteEveryLanguageAsTheSysOpOptionSays) {
  if (!HaveFaketime()) GTEST_SKIP() << "needs " << kFaketime << " (Debian package faketime)";
  struct Case {
    const char* name;
    std::vector<std::string> parameters;
    std::vector<std::string> goldens;  // of Bullet.E, Bullet.GRE, Bullet.N, Bullet.GRN
    std::string note = "";             // the line or lines after the banner
    std::vector<std::string> environment = {};
    std::vector<std::string> lists = {};  // the lists' base names, as the console shows them
  };
  const Case cases[] = {
      // sysop.exc exists, so VELMORAN.EXC is not read: Dina Holm is ranked, Bjørn Ås is not.
      {"include, own exclusion file",
       {"KESTRA.CFG", "Bullet", "/S", "sysop.exc"},
       {"end_to_end_include.E.txt", "end_to_end_include.GRE.ans", "end_to_end_include.N.txt",
        "end_to_end_include.GRN.ans"}},
      // NOSUCH.EXC is missing, so VELMORAN.EXC is: Dina Holm is left out, Bjørn Ås is ranked.
      {"totals only, missing exclusion file",
       {"KESTRA.CFG", "Bullet", "/X", "NOSUCH.EXC"},
       {"end_to_end_totals_only.E.txt"},
       "Exclusion file NOSUCH.EXC not found: using VELMORAN.EXC\n\n"},
      {"none", {"KESTRA.CFG", "Bullet", "/N"}, {"end_to_end_none.E.txt"}},
      // The sample board's settings: every list, each language's after its own bulletins, and
      // these the same bytes as without the lists.
      {"include, every list of the sample board without its history",
       {"KESTRA.CFG", "Bullet", "/S", "sysop.exc"},
       {"end_to_end_include.E.txt", "end_to_end_include.GRE.ans", "end_to_end_include.N.txt",
        "end_to_end_include.GRN.ans"},
       "",
       {"VELMORAN_SETTINGS=" VELMORAN_SOURCE_DIR "/tests/support/every_list.toml"},
       {"TOPMSG", "TOPUP", "TOPDOWN", "TOPTIME", "TOPCALLS"}},
  };
  const std::vector<std::string> bulletins = {"Bullet.E", "Bullet.GRE", "Bullet.GRN", "Bullet.N"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    PutFullBoard(board);
    const RunResult run =
        board.Run(c.parameters, {.fake_time = true, .environment = c.environment});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The console shows the names upper-cased; the files keep the base name as typed.
    std::string making;
    for (const char* letter : {"E", "N"}) {
      making += MakingAscii(std::string("BULLET.") + letter) +
                MakingAnsi(std::string("BULLET.GR") + letter);
      for (const std::string& list : c.lists) {
        making += MakingAscii(list + "." + letter) + MakingAnsi(list + ".GR" + letter);
        EXPECT_EQ(board.Get(list + "." + letter).size(), BulletinSize(list + "." + letter));
        EXPECT_EQ(board.Get(list + ".GR" + letter).size(), BulletinSize(list + ".GR"));
      }
    }
    EXPECT_EQ(run.out, kBanner + c.note + "Reading C:\\BBS\\DATA\\USERS.DAT\n....\n\n" + making);
    ASSERT_EQ(board.NamesStartingWith("Bullet"), bulletins);
    EXPECT_EQ(board.NamesStartingWith(".velmoran-"), std::vector<std::string>{});
    for (const std::string& name : bulletins) {
      EXPECT_EQ(board.Get(name).size(), BulletinSize(name)) << name;
    }
    const char* const order[] = {"Bullet.E", "Bullet.GRE", "Bullet.N", "Bullet.GRN"};
    for (std::size_t i = 0; i < c.goldens.size(); ++i) {
      EXPECT_TRUE(support::MatchesSnapshot(c.goldens[i], board.Get(order[i]))) << order[i];
    }
  }
}

// Two language files of one letter (VELMORAN.E and velmoran.e, both found on Linux) make that
// language's bulletins twice, the second replacing the first, as each language's always did:
// the run puts the first in place before it makes the second.
TEST(EndToEnd, TwoLanguageFilesOfOneLetterMakeItsBulletinsTwice) {
  Board board;
  PutFullBoard(board);
  board.Put("velmoran.e", kEnglish);
  const RunResult run = board.Run({"KESTRA.CFG", "Bullet", "/S"});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  const std::string english = MakingAscii("BULLET.E") + MakingAnsi("BULLET.GRE");
  // In the byte order of the names: VELMORAN.E, velmoran.e, velmoran.n.
  EXPECT_NE(run.out.find(english + english + MakingAscii("BULLET.N") + MakingAnsi("BULLET.GRN")),
            std::string::npos)
      << run.out;
  EXPECT_EQ(board.Get("Bullet.E").size(), BulletinSize("Bullet.E"));
  EXPECT_EQ(board.NamesStartingWith(".velmoran-"), std::vector<std::string>{});
}

// Whatever the editor saved, an excluded user is in neither bulletin, and a user not excluded
// is in both: the bulletins are searched for the names as the host stores them.
TEST(EndToEnd, ExcludedUsersAreInNeitherBulletinWhateverTheExclusionFilesEncoding) {
  const std::string bjorn = "Bj" + kOe + "rn " + kAaCapital + "s";
  // The ANSI bulletin shows fewer characters of a name than this.
  const std::string maria = "Maria Elisabeth Kristi";
  const std::string maria_utf8 = "Maria Elisabeth Kristiansen-\xC3\x98verb\xC3\xB8";
  struct Case {
    const char* name;
    std::string exclusions;  // VELMORAN.EXC
    std::vector<std::string> hidden;
    std::string note = "";  // the lines after the banner
  };
  const Case cases[] = {
      {"nobody excluded", DosLines({"NOBODY"}), {}},
      {"code page 865, CR LF",
       DosLines({"BJ" + kOeCapital + "RN " + kAaCapital + "S",
                 "maria elisabeth kristiansen-" + kOeCapital + "verb" + kOe}),
       {bjorn, maria}},
      {"UTF-8, LF, as printf writes it",
       "Bj\xC3\xB8rn \xC3\x85s\n" + maria_utf8 + "\n",
       {bjorn, maria}},
      {"UTF-8 with a byte-order mark, CR LF",
       "\xEF\xBB\xBF"
       "Bj\xC3\xB8rn \xC3\x85s\r\n" +
           maria_utf8 + "\r\n",
       {bjorn, maria}},
      {"mixed: code page 865 and UTF-8", DosLines({bjorn}) + maria_utf8 + "\n", {bjorn, maria}},
      {"UTF-8 with a name code page 865 cannot show",
       "\xC5\x81ukasz Nowak\nBj\xC3\xB8rn \xC3\x85s\n",
       {bjorn},
       "Exclusion file line 1: ?ukasz Nowak cannot be a user name\n\n"},
  };
  const std::vector<std::string> everybody = {bjorn, maria, "Dina Holm", "Ann Lee"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    PutFullBoard(board);
    board.Remove("velmoran.n");
    board.Put("VELMORAN.EXC", c.exclusions);
    const RunResult run = board.Run({"KESTRA.CFG", "BULLET", "/N"});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(run.out,
              kBanner + c.note + "Reading C:\\BBS\\DATA\\USERS.DAT\n....\n\n" + kEnglishBulletins);
    for (const std::string bulletin : {"BULLET.E", "BULLET.GRE"}) {
      const std::string bytes = board.Get(bulletin);
      EXPECT_EQ(bytes.size(), BulletinSize(bulletin));
      for (const std::string& name : everybody) {
        const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), name) != c.hidden.end();
        EXPECT_EQ(bytes.find(name) == std::string::npos, hidden) << bulletin << ": " << name;
      }
    }
  }
}

// A board that has run for years: more than a million calls and 10,000 hours in all, users with
// seven-digit figures, counters of eight and nine digits. No figure may lose a digit. One user
// has put line ends, an end-of-file byte and a screen clear into his name: they show as "?".
TEST(EndToEnd, FiguresOfAnOldBoardShowEveryDigit) {
  if (!HaveFaketime()) GTEST_SKIP() << "needs " << kFaketime << " (Debian package faketime)";
  const std::vector<UserSpec> users = support::OldBoardUsers();
  Board board;
  board.Put("KESTRA.CFG", MakeHostConfig(10, "C:\\BBS\\DATA\\"));
  board.Put(Board::DataDir() / "statfile", MakeStatFile(96, 3, 1));
  board.Put(Board::DataDir() / "users.dat", MakeUsersFile(users));
  board.Put("VELMORAN.EXC", DosLines({"NOBODY"}));
  board.Put("VELMORAN.E", kEnglish);
  const RunResult run = board.Run({"KESTRA.CFG", "Bullet", "/S"}, {.fake_time = true});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, kBanner + kScan + MakingAscii("BULLET.E") + MakingAnsi("BULLET.GRE"));
  EXPECT_TRUE(support::MatchesSnapshot("end_to_end_old_board.E.txt", board.Get("Bullet.E")));
  EXPECT_TRUE(support::MatchesSnapshot("end_to_end_old_board.GRE.ans", board.Get("Bullet.GRE")));
}

TEST(EndToEnd, ViewerShowsAWrittenAnsiBulletinInUtf8) {
  if (!HaveFaketime()) GTEST_SKIP() << "needs " << kFaketime << " (Debian package faketime)";
  Board board;
  PutFullBoard(board);
  ASSERT_EQ(board.Run({"KESTRA.CFG", "Bullet", "/S", "sysop.exc"}, {.fake_time = true}).exit_code,
            0);
  // Into a file the viewer leaves colours out unless asked.
  const RunResult view = board.RunProgram(kViewer, {"--color=always", "Bullet.GRN"});
  ASSERT_EQ(view.exit_code, 0) << view.err;
  // Box lines and Norwegian letters in UTF-8, LF line ends, every colour sequence kept.
  EXPECT_TRUE(support::MatchesSnapshot("end_to_end_include.GRN.utf8", view.out));
  const auto escapes = [](const std::string& s) { return std::count(s.begin(), s.end(), '\x1b'); };
  EXPECT_EQ(escapes(view.out), escapes(board.Get("Bullet.GRN")));
}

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
  if (!HaveFaketime()) GTEST_SKIP() << "needs " << kFaketime << " (Debian package faketime)";
  const std::vector<std::string> parameters = {"KESTRA.CFG", "BULLET", "/S"};
  const fs::path users = Board::DataDir() / "users.dat";
  std::string expected[2];
  for (int night = 0; night < 2; ++night) {
    Board clean;
    PutSmallBoard(clean);
    clean.Put(users, NightlyUsersFile(night));
    ASSERT_EQ(clean.Run(parameters, {.fake_time = true}).exit_code, 0);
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
    // A run tells a rewrite by the file's change time, which faketime would otherwise stop.
    const RunResult run = board.Run(parameters, {.fake_time = true, .real_file_times = true});
    if (run.exit_code == 1) {
      // On a loaded machine the host may hold its lock through every retry, or rewrite the file
      // during every reading: nothing is published.
      EXPECT_TRUE(run.out.find("Maximum number of retries exceeded") != std::string::npos ||
                  run.out.find("USERS.DAT kept changing while it was read") != std::string::npos)
          << run.out;
      EXPECT_EQ(board.Get("BULLET.E") + board.Get("BULLET.GRE"), before);
      continue;
    }
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    ++published_runs;
    if (run.out.find("USERS.DAT changed while it was read") != std::string::npos) ++read_again;
    const std::string published = board.Get("BULLET.E") + board.Get("BULLET.GRE");
    EXPECT_TRUE(published == expected[0] || published == expected[1]) << run.out;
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
    EXPECT_EQ(clean.Run({"KESTRA.CFG", "BULLET", "/S"}, {.fake_time = true}).exit_code, 0);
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
          << run.out;
      EXPECT_EQ(after, before);
      continue;
    }
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    ++runs.published;
    EXPECT_TRUE(after == expected[0] || after == expected[1]) << run.out << run.err;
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
  if (!HaveFaketime()) GTEST_SKIP() << "needs " << kFaketime << " (Debian package faketime)";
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
  if (!HaveFaketime()) GTEST_SKIP() << "needs " << kFaketime << " (Debian package faketime)";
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
  EXPECT_EQ(ended->exit_code, 0) << ended->out;
  // The copies were made: the last was of B.DAT.
  EXPECT_EQ(board.Get(Board::DataDir() / "users.dat"), files[kCopies % 2 == 0 ? 0 : 1]);
  EXPECT_GT(runs.published, 0);
  RecordProperty("runs_that_published", runs.published);
  RecordProperty("runs_that_stopped", runs.stopped);
  RecordProperty("runs_that_waited", runs.waited);
}

// Under every stack limit at which the system can start the program at all, a run works or
// ends for lack of memory, never by a signal, and under the 256 KiB of `ulimit -s 256` it works.
// Below about 16 KiB the system's loader (and the sanitizers' runtime, below about 20 KiB) dies
// now and then before the program starts, whatever the program: those limits are not tried.
TEST(EndToEnd, UnderAnyStackLimitARunWorksOrEndsForLackOfMemory) {
  const rlim_t limits_kib[] = {20, 24, 32, 48, 63, 64, 96, 128, 256, 1024};
  int worked = 0;
  int out_of_memory = 0;
  for (const rlim_t kib : limits_kib) {
    SCOPED_TRACE(kib);
    Board board;
    PutSmallBoard(board);
    board.Put("BULLET.E", kOldBulletin);
    board.Put("BULLET.GRE", kOldBulletin);
    const RunOptions options{.stack_limit = kib * 1024};
    bool starts = true;
    for (int attempt = 0; attempt < 3 && starts; ++attempt) {
      starts = board.Run({"--version"}, options).exit_code == 0;
    }
    if (!starts) {
      // Below what the system's loader needs on this machine: no program starts reliably.
      EXPECT_LT(kib, 64U);
      continue;
    }
    const RunResult run = board.Run({"KESTRA.CFG", "BULLET", "/S"}, options);
    if (run.exit_code == 203) {
      ++out_of_memory;
      EXPECT_EQ(run.out, Framed("Not enough memory to run VELMORAN"));
      EXPECT_EQ(board.Get("BULLET.E"), kOldBulletin);
      EXPECT_EQ(board.Get("BULLET.GRE"), kOldBulletin);
      EXPECT_LT(kib, 256U);
      continue;
    }
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    ++worked;
    EXPECT_EQ(board.Get("BULLET.E").size(), 1604U);
    EXPECT_EQ(board.Get("BULLET.GRE").size(), 2195U);
  }
  EXPECT_GT(worked, 0);
  EXPECT_GT(out_of_memory, 0);
}

// --- other users of a shared BBS folder --------------------------------------------------------

// Two real users and the host's group, as the systemd set-up has them: the program runs as its
// own user, a member of the group in which the host keeps its files; the host's user is also a
// user of the machine, who may write the shared folder.
struct SharedFolderUsers {
  support::Identity run;   // the program's user, with its own group, in the host's group
  support::Identity host;  // the host's user, with its own group, in the host's group
  gid_t group = 0;         // the host's group
  std::string host_name;   // also the name of the host user's own group
};

struct BulletinState {
  bool old = false;  // still kOldBulletin, else a new bulletin of its full size
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
};

void Give(const fs::path& path, const support::Identity& owner, gid_t group) {
  ASSERT_EQ(lchown(path.c_str(), owner.uid, group), 0) << path << ": " << std::strerror(errno);
}

TEST(EndToEnd, BulletinsOfOtherUsersKeepTheirGroupAndTheirLinksAreNotFollowed) {
  if (const std::string why = support::TestAccounts::CannotMake(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  support::TestAccounts accounts;
  const std::optional<gid_t> group = accounts.AddGroup("bbs");
  ASSERT_TRUE(group.has_value());
  const std::optional<support::Identity> run = accounts.AddUser("run", {"bbs"});
  const std::optional<support::Identity> host = accounts.AddUser("host", {"bbs"});
  ASSERT_TRUE(run.has_value() && host.has_value());
  const SharedFolderUsers users{*run, *host, *group, support::TestAccounts::NameOf("host")};

  struct Case {
    const char* name;
    std::function<void(Board&)> arrange;
    std::string out;
    int exit_code;
    BulletinState bulletin_e;  // of BULLET.E, or of the file its link leads to
    const char* bulletin_e_file = "BULLET.E";
    std::vector<std::string> environment = {};
  };
  const std::string bulletins = kBanner + kScan + kEnglishBulletins;
  const Case cases[] = {
      {"the host's bulletins, in the host's group",
       [&](Board& b) {
         for (const char* name : {"BULLET.E", "BULLET.GRE"}) {
           b.Put(name, kOldBulletin);
           Give(b.run_dir() / name, users.host, users.group);
           ASSERT_EQ(chmod((b.run_dir() / name).c_str(), 0660), 0);
         }
       },
       bulletins,
       0,
       {false, users.run.uid, users.group, 0660}},
      {"a bulletin in a group the program's user is not in",
       [&](Board& b) {
         b.Put("BULLET.E", kOldBulletin);
         Give(b.run_dir() / "BULLET.E", users.host, users.host.gid);
         ASSERT_EQ(chmod((b.run_dir() / "BULLET.E").c_str(), 0666), 0);
       },
       kBanner + kScan +
           Framed("Cannot create ASCII-bulletin: BULLET.E",
                  "group " + users.host_name + " could not be kept: BULLET.E"),
       1,
       {true, users.host.uid, users.host.gid, 0666}},
      {"a planted set-id bulletin",
       [&](Board& b) {
         b.Put("BULLET.E", kOldBulletin);
         Give(b.run_dir() / "BULLET.E", users.host, users.group);
         ASSERT_EQ(chmod((b.run_dir() / "BULLET.E").c_str(), 06777), 0);
       },
       bulletins,
       0,
       {false, users.run.uid, users.group, 0777}},
      {"a link the host's user planted at a bulletin's name",
       [&](Board& b) {
         b.Put("victim", kOldBulletin);
         Give(b.run_dir() / "victim", users.run, users.run.gid);
         ASSERT_EQ(symlink("victim", (b.run_dir() / "BULLET.E").c_str()), 0);
         Give(b.run_dir() / "BULLET.E", users.host, users.host.gid);
       },
       kBanner + kScan +
           Framed("Cannot create ASCII-bulletin: BULLET.E",
                  "link owned by " + users.host_name + " not followed: BULLET.E"),
       1,
       {true, users.run.uid, users.run.gid, 0644},
       "victim"},
      {"the program user's own link",
       [&](Board& b) {
         b.Put("kept/bulletin.e", kOldBulletin);
         Give(b.run_dir() / "kept", users.run, users.run.gid);
         Give(b.run_dir() / "kept/bulletin.e", users.run, users.run.gid);
         ASSERT_EQ(symlink("kept/bulletin.e", (b.run_dir() / "BULLET.E").c_str()), 0);
         Give(b.run_dir() / "BULLET.E", users.run, users.run.gid);
       },
       bulletins,
       0,
       {false, users.run.uid, users.run.gid, 0644},
       "kept/bulletin.e"},
      {"the program user's own link to nothing",
       [&](Board& b) {
         ASSERT_EQ(symlink("kept/new.e", (b.run_dir() / "BULLET.E").c_str()), 0);
         Give(b.run_dir() / "BULLET.E", users.run, users.run.gid);
       },
       kBanner + kScan +
           Framed("Cannot create ASCII-bulletin: BULLET.E", "link points nowhere: BULLET.E"),
       1,
       {},
       nullptr},
      // The figures file is written as the bulletins are.
      {"a link the host's user planted at the figures file's name",
       [&](Board& b) {
         b.Put("victim", kOldBulletin);
         Give(b.run_dir() / "victim", users.run, users.run.gid);
         ASSERT_EQ(symlink("victim", (b.run_dir() / "figures.json").c_str()), 0);
         Give(b.run_dir() / "figures.json", users.host, users.host.gid);
       },
       bulletins + Framed("Cannot create JSON-figures: figures.json",
                          "link owned by " + users.host_name + " not followed: figures.json"),
       1,
       {true, users.run.uid, users.run.gid, 0644},
       "victim",
       {"VELMORAN_JSON=figures.json"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    PutSmallBoard(board);
    board.ShareWith(users.group);
    c.arrange(board);
    const RunResult run_result = board.Run({"KESTRA.CFG", "BULLET", "/S"},
                                           {.environment = c.environment, .run_as = users.run});
    EXPECT_EQ(run_result.exit_code, c.exit_code) << run_result.err;
    EXPECT_EQ(run_result.out, c.out);
    EXPECT_EQ(board.NamesStartingWith(".velmoran-"), std::vector<std::string>{});
    if (c.bulletin_e_file == nullptr) {
      EXPECT_EQ(board.NamesStartingWith("BULLET"), std::vector<std::string>{"BULLET.E"});
      EXPECT_FALSE(fs::exists(board.run_dir() / "kept"));
      continue;
    }
    const BulletinState& expected = c.bulletin_e;
    const std::string bytes = board.Get(c.bulletin_e_file);
    if (expected.old) {
      EXPECT_EQ(bytes, kOldBulletin);
    } else {
      EXPECT_EQ(bytes.size(), BulletinSize("BULLET.E"));
    }
    struct stat st {};
    ASSERT_EQ(stat((board.run_dir() / c.bulletin_e_file).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, expected.uid);
    EXPECT_EQ(st.st_gid, expected.gid);
    EXPECT_EQ(st.st_mode & 07777, expected.mode);
  }
}

}  // namespace
