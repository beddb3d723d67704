// SPDX-License-Identifier: MIT
// Whole runs of the built program on the sample board with one injected fault each: the shim
// fails the Nth call of one family of file calls with EIO or ENOSPC, for every N that a clean
// run reaches. Each run must end safely; the strict sweep also asks that every failure is
// either harmless or reported as a failure naming the file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "input/user_scan.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kVelmoran = std::string(VELMORAN_BINARY_DIR) + "/velmoran";
const fs::path kSampleBoard = fs::path(VELMORAN_BINARY_DIR) / "sample-board";
const std::string kShim = VELMORAN_FAULT_SHIM;
// 2026-12-21 23:59:07 UTC: every run stamps its bulletins alike.
const char kFrozenClock[] = "1797897547";
// A run that takes longer than this has hung (a retry loop that never ends).
constexpr unsigned kHangSeconds = 20;

// The families the shim fails; the first ten must be reached by every run.
const std::vector<std::string> kRequiredFamilies = {"open",  "read",  "write", "fsync",   "rename",
                                                    "close", "fstat", "fcntl", "readdir", "stat"};
const std::vector<std::string> kOtherFamilies = {"opendir", "closedir", "readlink",       "unlink",
                                                 "fchmod",  "fchown",   "sync_file_range"};
const std::vector<std::string> kBulletins = {"BULLET.E", "BULLET.GRE", "BULLET.N", "BULLET.GRN"};

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::set<std::string> LinesOf(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

const char* ErrnoName(int error) {
  return error == EIO ? "EIO" : error == ENOSPC ? "ENOSPC" : error == ENOMEM ? "ENOMEM" : "?";
}

struct Fault {
  std::string family;
  unsigned long at = 0;
  int error = 0;
  unsigned long until = 0;  // when set, every call from `at` to `until` fails
};

// What one run left behind.
struct RunResult {
  int exit_code = -1;  // the signal number, negated, when the child was killed
  std::string output;  // standard output and standard error, interleaved
  std::string log;     // the shim's log
  std::map<std::string, std::string> files;
};

// A started run: the child and where its board and the shim's log lie.
struct Child {
  support::StartedChild process;
  fs::path board;
  fs::path log;
};

// `trace`, when given, receives the shim's line for every call the run makes; `settings`, when
// given, is the run's settings file.
Child Start(const fs::path& board, const fs::path& scratch, const Fault* fault,
            const fs::path& trace = {}, const fs::path& settings = {}) {
  Child child{{}, board, scratch.string() + ".log"};
  support::ChildCommand command;
  command.argv = {kVelmoran, "KESTRA.CFG", "BULLET", "/S"};
  // The shim comes before the sanitizer's runtime. The heap probe's first try, 2 GiB, would
  // have the sanitizer write 256 MiB of shadow in every run; refused, it costs nothing.
  command.environment =
      support::ProgramEnvironment("max_allocation_size_mb=64:allocator_may_return_null=1");
  command.environment->insert(command.environment->end(),
                              {"LD_PRELOAD=" + kShim, "VELMORAN_DRIVE_C=" + (board / "C").string(),
                               "VELMORAN_FAULT_LOG=" + child.log.string(),
                               std::string("VELMORAN_FAULT_CLOCK=") + kFrozenClock});
  if (!trace.empty()) command.environment->push_back("VELMORAN_FAULT_TRACE=" + trace.string());
  if (!settings.empty()) command.environment->push_back("VELMORAN_SETTINGS=" + settings.string());
  if (fault != nullptr) {
    command.environment->insert(
        command.environment->end(),
        {"VELMORAN_FAULT_CALL=" + fault->family, "VELMORAN_FAULT_AT=" + std::to_string(fault->at),
         "VELMORAN_FAULT_ERRNO=" + std::to_string(fault->error)});
    if (fault->until != 0) {
      command.environment->push_back("VELMORAN_FAULT_UNTIL=" + std::to_string(fault->until));
    }
  }
  command.folder = board.string();
  command.error_into_output = true;
  command.hang_seconds = kHangSeconds;
  child.process = support::StartChild(command);
  return child;
}

RunResult Collect(const Child& child, int status) {
  const support::ChildResult run = child.process.Collect(status);
  RunResult result;
  result.exit_code = run.exit_code;
  result.output = run.out;
  result.log = support::ReadFile(child.log);
  result.files = support::FilesUnder(child.board);
  return result;
}

// The shim's "count FAMILY N" lines.
std::map<std::string, unsigned long> CountsOf(const std::string& log) {
  std::map<std::string, unsigned long> counts;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind, family;
    unsigned long count = 0;
    if (words >> kind >> family >> count && kind == "count") counts[family] = count;
  }
  return counts;
}

// The shim's "fault FAMILY N SYMBOL ERRNO PATH" line, if the fault fired.
struct Fired {
  bool fired = false;
  std::string symbol;
  std::string path;
};

Fired FiredOf(const std::string& log, const fs::path& board) {
  Fired fired;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind, family, at, error;
    if (!(words >> kind >> family >> at >> fired.symbol >> error) || kind != "fault") continue;
    std::getline(words >> std::ws, fired.path);
    fired.fired = true;
    // Relative to the run folder, which is also the board's root.
    const std::string prefix = board.string() + "/";
    if (fired.path.rfind(prefix, 0) == 0) fired.path.erase(0, prefix.size());
    if (fired.path == board.string()) fired.path = ".";
    while (fired.path.rfind("./", 0) == 0) fired.path.erase(0, 2);
    if (fired.path.empty()) fired.path = ".";
  }
  return fired;
}

// The board's state before a run, a clean run's results, and the one with a dummy reset date.
struct Reference {
  std::map<std::string, std::string> before;
  RunResult clean;
  std::map<std::string, std::string> dummy_date_bulletins;
  std::set<std::string> clean_lines;
};

// One injected fault, what the run did, and what is wrong with it.
struct Point {
  Fault fault;
  RunResult result;
  Fired fired;
  std::vector<std::string> unsafe;    // breaks what every run must keep
  std::vector<std::string> unstrict;  // a failure not reported as one, or reported badly
};

class FaultSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = folder_.path();
    ASSERT_TRUE(fs::exists(kSampleBoard / "KESTRA.CFG")) << "the sample board is not built";
    template_ = root_ / "template";
    fs::copy(kSampleBoard, template_, fs::copy_options::recursive);
    // Yesterday's bulletins, each its own, so that a run that keeps or replaces one shows.
    for (const std::string& name : kBulletins)
      support::WriteFile(template_ / name, "Yesterday's " + name + "\r\n");
    // A USERS.DAT written a moment ago is watched for a moment before it is read, with as
    // many looks at it as the moment leaves: every run must see one at rest, so that all make
    // the same calls.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * input::kRestMs));
  }

  // A copy of the template, its USERS.DAT the template's own through a symbolic link, which
  // leaves the file at rest.
  fs::path NewBoard(const std::string& name) {
    fs::path board = root_ / name;
    fs::copy(template_, board, fs::copy_options::recursive);
    const fs::path users = fs::path("C") / "BBS" / "DATA" / "USERS.DAT";
    fs::remove(board / users);
    fs::create_symlink(template_ / users, board / users);
    return board;
  }

  RunResult RunOnce(const fs::path& board, const Fault* fault, const fs::path& trace = {}) {
    const Child child = Start(board, root_ / board.filename(), fault, trace);
    int status = 0;
    while (waitpid(child.process.pid(), &status, 0) < 0 && errno == EINTR) {
    }
    return Collect(child, status);
  }

  Reference MakeReference() {
    Reference reference;
    reference.before = support::FilesUnder(template_);
    reference.clean = RunOnce(NewBoard("clean"), nullptr);
    reference.clean_lines = LinesOf(reference.clean.output);
    // A STATFILE that cannot be read sends the run on with the dummy reset date.
    const fs::path dummy = NewBoard("dummy-date");
    support::WriteFile(dummy / "C" / "BBS" / "DATA" / "STATFILE", "");
    RunResult dummy_run = RunOnce(dummy, nullptr);
    for (const std::string& name : kBulletins)
      reference.dummy_date_bulletins[name] = dummy_run.files[name];
    return reference;
  }

  // Every point of the given families that the clean run reaches, with each errno.
  static std::vector<Point> PointsOf(const Reference& reference,
                                     const std::vector<std::string>& families,
                                     const std::vector<int>& errors) {
    const std::map<std::string, unsigned long> counts = CountsOf(reference.clean.log);
    std::vector<Point> points;
    for (const std::string& family : families) {
      const auto found = counts.find(family);
      const unsigned long count = found == counts.end() ? 0 : found->second;
      for (unsigned long at = 1; at <= count; ++at) {
        for (int error : errors) {
          points.push_back(Point{Fault{family, at, error, 0}, {}, {}, {}, {}});
        }
      }
    }
    return points;
  }

  // Runs every point, several at a time, each on a board of its own, and judges it.
  template <typename JudgePoint>
  void RunPoints(std::vector<Point>& points, JudgePoint judge) {
    const std::size_t parallel = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8);
    std::map<pid_t, std::pair<std::size_t, Child>> running;
    std::size_t next = 0;
    while (next < points.size() || !running.empty()) {
      while (next < points.size() && running.size() < parallel) {
        const std::string name = "point-" + std::to_string(next);
        Child child = Start(NewBoard(name), root_ / name, &points[next].fault);
        if (!child.process.started()) return;
        const pid_t pid = child.process.pid();
        running.emplace(pid, std::make_pair(next, std::move(child)));
        ++next;
      }
      int status = 0;
      const pid_t pid = waitpid(-1, &status, 0);
      if (pid < 0) {
        if (errno == EINTR) continue;
        ADD_FAILURE() << "waitpid: " << std::strerror(errno);
        return;
      }
      const auto it = running.find(pid);
      if (it == running.end()) continue;
      Point& point = points[it->second.first];
      point.result = Collect(it->second.second, status);
      point.fired = FiredOf(point.result.log, it->second.second.board);
      judge(it->second.second.board, point);
      std::error_code ignored;
      fs::remove_all(it->second.second.board, ignored);
      running.erase(it);
    }
  }

  struct Bulletins {
    std::vector<std::string> stale;  // yesterday's bulletin kept
    std::vector<std::string> wrong;  // a new bulletin, whole, that a clean run does not write
    std::vector<std::string> left_behind;
    bool all_clean = true;
    bool all_dummy = true;
  };

  // A signal, a board file changed, a bulletin cut short: what no run may do. Files left behind
  // are listed for the caller.
  static Bulletins CheckFiles(const Reference& reference, Point& point) {
    const RunResult& result = point.result;
    if (result.exit_code < 0) {
      point.unsafe.push_back(std::string("killed by signal ") + strsignal(-result.exit_code) +
                             (-result.exit_code == SIGALRM ? " (it hung)" : ""));
    }
    // The board's files: each bulletin old, clean or at least whole, everything else as it was,
    // nothing added.
    Bulletins bulletins;
    std::vector<std::string>& stale = bulletins.stale;
    std::vector<std::string>& wrong = bulletins.wrong;
    bool& all_clean = bulletins.all_clean;
    bool& all_dummy = bulletins.all_dummy;
    for (const auto& [name, before] : reference.before) {
      const auto after = result.files.find(name);
      if (after == result.files.end()) {
        point.unsafe.push_back(name + " is gone");
        all_clean = all_dummy = false;
        continue;
      }
      if (std::find(kBulletins.begin(), kBulletins.end(), name) == kBulletins.end()) {
        if (after->second != before) point.unsafe.push_back(name + " was changed");
        continue;
      }
      const std::string& clean = reference.clean.files.at(name);
      all_clean = all_clean && after->second == clean;
      all_dummy = all_dummy && after->second == reference.dummy_date_bulletins.at(name);
      if (after->second == clean) continue;
      if (after->second == before) {
        stale.push_back(name);
      } else if (after->second.size() != clean.size()) {
        point.unsafe.push_back(name + " is half-written (" + std::to_string(after->second.size()) +
                               " bytes)");
      } else {
        wrong.push_back(name);
      }
    }
    for (const auto& [name, bytes] : result.files) {
      if (!reference.before.contains(name))
        bulletins.left_behind.push_back(name + " was left behind");
    }
    CheckAnnounced(reference, point);

    return bulletins;
  }

  // Every bulletin the run announced ("Making ... : NAME") is in place when it ends, a stop
  // included, unless the
  // run reports that it could not write that one: then it, and each announced after it, is
  // yesterday's.
  static void CheckAnnounced(const Reference& reference, Point& point) {
    const RunResult& result = point.result;
    std::vector<std::string> announced;
    std::string unwritten;
    std::istringstream in(result.output);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("Making ", 0) == 0 && line.find(" : ") != std::string::npos) {
        announced.push_back(line.substr(line.find(" : ") + 3));
      }
      for (const char* report : {"Cannot write ASCII-bulletin: ", "Cannot write ANSI-bulletin: "}) {
        if (line.rfind(report, 0) == 0) unwritten = line.substr(std::strlen(report));
      }
    }
    bool after_unwritten = false;
    for (const std::string& name : announced) {
      if (name == unwritten) after_unwritten = true;
      const auto now = result.files.find(name);
      if (now == result.files.end() || !reference.before.contains(name)) continue;
      // A run that fell back to the dummy reset date made the bulletins of that date.
      if (!after_unwritten && now->second != reference.clean.files.at(name) &&
          now->second != reference.dummy_date_bulletins.at(name)) {
        point.unsafe.push_back(name + " was announced but is not in place");
      }
      if (after_unwritten && now->second != reference.before.at(name)) {
        point.unsafe.push_back(name + " was put in place after the one not written");
      }
    }
  }

  static void Judge(const Reference& reference, const fs::path& board, Point& point) {
    const RunResult& result = point.result;
    const Bulletins bulletins = CheckFiles(reference, point);
    point.unsafe.insert(point.unsafe.end(), bulletins.left_behind.begin(),
                        bulletins.left_behind.end());
    const std::vector<std::string>& stale = bulletins.stale;
    const std::vector<std::string>& wrong = bulletins.wrong;
    const bool all_clean = bulletins.all_clean;
    const bool all_dummy = bulletins.all_dummy;

    if (!point.fired.fired) point.unstrict.push_back("the fault never fired");
    // The lines a clean run does not print: the run's messages about the fault.
    std::string message;
    for (const std::string& line : LinesOf(result.output)) {
      if (!reference.clean_lines.contains(line)) message += line + "\n";
    }
    auto require_message = [&] {
      if (!NamesFile(board, point.fired.path, message, reference)) {
        point.unstrict.push_back("no message names the file");
      }
      if (!SaysWhy(message, point.fault.error)) {
        point.unstrict.push_back(std::string("no message says ") + CauseText(point.fault.error));
      }
    };
    auto list = [](const std::vector<std::string>& names) {
      std::string text;
      for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
      return text;
    };
    if (result.exit_code == 0) {
      if (all_clean) return;
      if (message.find("cannot be determined") != std::string::npos && all_dummy) {
        require_message();  // the reset date fell back to the dummy date: said, and why
        return;
      }
      if (!wrong.empty()) point.unstrict.push_back("exit 0, but wrote wrong " + list(wrong));
      if (!stale.empty()) point.unstrict.push_back("exit 0, but kept yesterday's " + list(stale));
    } else if (result.exit_code == 1) {
      require_message();
      if (!wrong.empty()) point.unstrict.push_back("exit 1, but wrote wrong " + list(wrong));
    } else if (result.exit_code > 0) {
      point.unstrict.push_back("exit " + std::to_string(result.exit_code) + " instead of 0 or 1");
    }
  }

  // The text the run's cause line gives for the injected errno, in the words the system uses.
  static const char* CauseText(int error) {
    return error == EIO ? "\"input/output error\"" : "\"no space left\"";
  }
  static bool SaysWhy(const std::string& message, int error) {
    const std::string text = Upper(message);
    if (error == EIO) {
      return text.find("INPUT/OUTPUT ERROR") != std::string::npos ||
             text.find("I/O ERROR") != std::string::npos;
    }
    return text.find("NO SPACE LEFT") != std::string::npos;
  }

  // Whether the run's messages name the file the failed call was about: its own name; for a
  // temporary file, the bulletin it stood for; for a folder, a file in it or the language
  // files searched for there; for a language file, the search too.
  static bool NamesFile(const fs::path& board, const std::string& path, const std::string& message,
                        const Reference& reference) {
    const std::string text = Upper(message);
    const std::string base = fs::path(path).filename().string();
    std::vector<std::string> names;
    if (base.rfind(".velmoran-", 0) == 0) {
      names = kBulletins;
    } else if (fs::is_directory(board / path)) {
      const std::string prefix = path == "." ? "" : path + "/";
      for (const auto& [name, bytes] : reference.before) {
        if (name.rfind(prefix, 0) == 0) names.push_back(fs::path(name).filename().string());
      }
      if (path == ".") names.push_back("LANGUAGE FILE");
    } else {
      names.push_back(base);
      // A language file is looked at by the search for them, which may report the search.
      if (path == base && base.size() == 10 && Upper(base).rfind("VELMORAN.", 0) == 0) {
        names.push_back("LANGUAGE FILE");
      }
    }
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return text.find(Upper(name)) != std::string::npos;
    });
  }

  // One line per point that breaks a rule, with what the run printed.
  static std::string Describe(const std::vector<Point>& points, bool strict) {
    std::string report;
    std::size_t failing = 0;
    for (const Point& point : points) {
      std::vector<std::string> problems = point.unsafe;
      if (strict) problems.insert(problems.end(), point.unstrict.begin(), point.unstrict.end());
      if (problems.empty()) continue;
      ++failing;
      report += point.fault.family + " #" + std::to_string(point.fault.at) + " " +
                ErrnoName(point.fault.error) + " (" +
                (point.fired.fired ? point.fired.symbol + " " + point.fired.path : "not fired") +
                "): exit " + std::to_string(point.result.exit_code) + ":";
      for (const std::string& problem : problems) report += " " + problem + ";";
      std::string last_line;
      std::istringstream in(point.result.output);
      for (std::string line; std::getline(in, line);) {
        if (!line.empty()) last_line = line;
      }
      report += " last line \"" + last_line + "\"\n";
    }
    return std::to_string(failing) + " of " + std::to_string(points.size()) +
           " fault points fail:\n" + report;
  }

  Reference CleanReference() {
    Reference reference = MakeReference();
    EXPECT_EQ(reference.clean.exit_code, 0) << reference.clean.output;
    for (const std::string& name : kBulletins) {
      EXPECT_TRUE(reference.clean.files.contains(name)) << name << " missing after a clean run";
      EXPECT_NE(reference.clean.files[name], reference.before.at(name));
    }
    return reference;
  }

  // Every fault point of one family that the clean run reaches, with one errno. A required
  // family the shim no longer sees would silently leave its faults untested.
  std::vector<Point> FileSweep(const Reference& reference, const std::string& family, int error) {
    const std::map<std::string, unsigned long> counts = CountsOf(reference.clean.log);
    if (std::find(kRequiredFamilies.begin(), kRequiredFamilies.end(), family) !=
        kRequiredFamilies.end()) {
      EXPECT_GT(counts.contains(family) ? counts.at(family) : 0, 0UL)
          << family << " is never called";
    }
    std::vector<Point> points = PointsOf(reference, {family}, {error});
    RunPoints(points, [&](const fs::path& board, Point& point) { Judge(reference, board, point); });
    return points;
  }

  // The allocations of the run failing in turn, those of one share (every `shares`th, from
  // `share` + 1): one line, exit 203, every bulletin yesterday's or a clean run's (one that was
  // being written was still its temporary file, now gone).
  std::vector<Point> MemorySweep(const Reference& reference, unsigned long share,
                                 unsigned long shares) {
    std::vector<Point> points = PointsOf(reference, {"new"}, {ENOMEM});
    EXPECT_GT(points.size(), 10U) << "the shim sees no allocations";
    std::erase_if(points,
                  [&](const Point& point) { return (point.fault.at - 1) % shares != share; });
    RunPoints(points, [&](const fs::path&, Point& point) {
      const Bulletins bulletins = CheckFiles(reference, point);
      point.unsafe.insert(point.unsafe.end(), bulletins.left_behind.begin(),
                          bulletins.left_behind.end());
      if (!point.fired.fired) point.unsafe.push_back("the fault never fired");
      if (point.result.exit_code != 203) point.unsafe.push_back("not exit 203");
      const std::string& out = point.result.output;
      const std::string tail = kNotEnoughMemory;
      if (out.size() < tail.size() ||
          out.compare(out.size() - tail.size(), tail.size(), tail) != 0) {
        point.unsafe.push_back("the output does not end in the memory message");
      }
      for (const std::string& name : bulletins.wrong)
        point.unsafe.push_back(name + " was written wrong");
    });
    return points;
  }

  // How the runs ended, for the record: "602 fault points: 180 end with exit 0, ...".
  static std::string Summary(const std::vector<Point>& points) {
    std::map<int, std::size_t> by_exit_code;
    for (const Point& point : points) ++by_exit_code[point.result.exit_code];
    std::string summary = std::to_string(points.size()) + " fault points:";
    for (const auto& [exit_code, count] : by_exit_code) {
      summary += " " + std::to_string(count) + " end with " +
                 (exit_code < 0 ? "signal " + std::to_string(-exit_code)
                                : "exit " + std::to_string(exit_code)) +
                 ";";
    }
    return summary;
  }

  static void ExpectAllHold(const std::vector<Point>& points, bool strict) {
    const bool any = std::any_of(points.begin(), points.end(), [&](const Point& point) {
      return !point.unsafe.empty() || (strict && !point.unstrict.empty());
    });
    if (any) ADD_FAILURE() << Describe(points, strict);
  }

  static constexpr const char* kNotEnoughMemory = "\nNot enough memory to run VELMORAN\n\n";
  support::TempFolder folder_{"velmoran-faults"};
  fs::path root_;
  fs::path template_;
};

// The sanitizer's allocator ends the program instead of throwing std::bad_alloc.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAllocationsCanFail = false;
#else
constexpr bool kAllocationsCanFail = true;
#endif

// One family of file calls failing with one errno: a row of its own, so that ctest runs the
// rows side by side.
struct FileFaultRow {
  std::string family;
  int error = 0;
};

std::vector<FileFaultRow> FileFaultRows() {
  std::vector<FileFaultRow> rows;
  std::vector<std::string> families = kRequiredFamilies;
  families.insert(families.end(), kOtherFamilies.begin(), kOtherFamilies.end());
  for (const std::string& family : families) {
    for (int error : {EIO, ENOSPC}) rows.push_back({family, error});
  }
  return rows;
}

void PrintTo(const FileFaultRow& row, std::ostream* out) {
  *out << row.family << " " << ErrnoName(row.error);
}

class FileFaults : public FaultSweep, public ::testing::WithParamInterface<FileFaultRow> {};

// Each fault: no crash, no hang, no temporary file left behind, no bulletin cut short, no
// other file of the board changed; and harmless (exit 0, a clean run's bulletins) or reported
// (exit 1, a message that names the file and says why, every bulletin yesterday's or a clean
// run's).
TEST_P(FileFaults, EveryFaultEndsSafelyAndIsHarmlessOrReported) {
  const std::vector<Point> points =
      FileSweep(CleanReference(), GetParam().family, GetParam().error);
  std::printf("%s faults, %s: %s\n", GetParam().family.c_str(), ErrnoName(GetParam().error),
              Summary(points).c_str());
  ExpectAllHold(points, true);
}

INSTANTIATE_TEST_SUITE_P(FaultSweep, FileFaults, ::testing::ValuesIn(FileFaultRows()),
                         [](const ::testing::TestParamInfo<FileFaultRow>& row) {
                           return row.param.family + "_" + ErrnoName(row.param.error);
                         });

// The allocations in shares, each a row of its own.
constexpr unsigned long kMemoryShares = 8;

class MemoryFaults : public FaultSweep, public ::testing::WithParamInterface<unsigned long> {};

TEST_P(MemoryFaults, OutOfMemoryAnywhereEndsTheRunCleanly) {
  if (!kAllocationsCanFail) GTEST_SKIP() << "the sanitizer's allocator never throws std::bad_alloc";
  const std::vector<Point> points = MemorySweep(CleanReference(), GetParam(), kMemoryShares);
  std::printf("allocation faults: %s\n", Summary(points).c_str());
  ExpectAllHold(points, false);
}

INSTANTIATE_TEST_SUITE_P(FaultSweep, MemoryFaults, ::testing::Range(0UL, kMemoryShares),
                         [](const ::testing::TestParamInfo<unsigned long>& row) {
                           return "share_" + std::to_string(row.param + 1) + "_of_" +
                                  std::to_string(kMemoryShares);
                         });

// The run's output without the sanitizer's own lines ("==PID==WARNING: ..."), which name the
// process.
std::string WithoutSanitizerLines(const std::string& output) {
  std::string kept;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("==")) kept += line + "\n";
  }
  return kept;
}

// A night with the history and the web page where no thread can be had (every one the run
// starts refused, as under a full process table): the same exit, console and files as with them.
TEST(ThreadFaults, ANightWithoutThreadsIsTheNightWithThem) {
  support::TempFolder folder("velmoran-threads");
  const fs::path settings = fs::path(VELMORAN_SOURCE_DIR) / "examples/board/velmoran.toml";
  const Fault refused{.family = "thread", .at = 1, .error = EAGAIN, .until = 1000000};
  RunResult runs[2];
  for (int i = 0; i < 2; ++i) {
    const fs::path board = fs::path(folder.path()) / (i == 0 ? "with" : "without");
    fs::copy(kSampleBoard, board, fs::copy_options::recursive);
    const Child child = Start(board, fs::path(folder.path()) / ("scratch" + std::to_string(i)),
                              i == 0 ? nullptr : &refused, {}, settings);
    int status = 0;
    while (waitpid(child.process.pid(), &status, 0) < 0 && errno == EINTR) {
    }
    runs[i] = Collect(child, status);
  }
  const RunResult& with = runs[0];
  const RunResult& without = runs[1];
  ASSERT_EQ(with.exit_code, 0) << with.output;
  EXPECT_GT(CountsOf(with.log)["thread"], 2UL) << "the run starts no threads";
  EXPECT_NE(without.log.find("fault thread"), std::string::npos) << "the fault never fired";
  EXPECT_EQ(without.exit_code, 0) << without.output;
  EXPECT_EQ(WithoutSanitizerLines(without.output), WithoutSanitizerLines(with.output));
  ASSERT_EQ(without.files.size(), with.files.size());
  for (const auto& [name, bytes] : with.files) {
    EXPECT_TRUE(without.files.contains(name) && without.files.at(name) == bytes) << name;
  }
}

// A call of the shim's trace: "call FAMILY SYMBOL PATH", a rename's PATH "FROM -> TO".
struct TracedCall {
  std::string family;
  std::string symbol;
  std::string path;
  std::string to;
};

std::vector<TracedCall> TraceOf(const std::string& text) {
  std::vector<TracedCall> calls;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind;
    TracedCall call;
    if (!(words >> kind >> call.family >> call.symbol) || kind != "call") continue;
    std::getline(words >> std::ws, call.path);
    if (const std::size_t arrow = call.path.find(" -> "); arrow != std::string::npos) {
      call.to = call.path.substr(arrow + 4);
      call.path.erase(arrow);
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

// "./a/b" and "a/b" name one file; "" and "." the run folder.
std::string Plain(const std::string& path) {
  const std::string plain = fs::path(path).lexically_normal().string();
  return plain.empty() ? "." : plain;
}

// A bulletin is published by renaming its complete temporary file over the old one. Unless
// the temporary file's data reach the disk before the rename, a crash just after it can leave
// the bulletin empty; unless the folder is synced after the last rename into it, a rename can be
// lost. The run stages its bulletins and puts them in place together: every temporary file
// synced, then the renames, then each folder once.
TEST_F(FaultSweep, EveryBulletinIsSyncedBeforeItsRenameAndItsFolderAfterTheLastRenameIntoIt) {
  const fs::path trace = root_ / "trace";
  const RunResult run = RunOnce(NewBoard("traced"), nullptr, trace);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::vector<TracedCall> calls = TraceOf(support::ReadFile(trace));
  std::map<std::string, std::vector<TracedCall>::const_iterator> last_rename_into;
  for (const std::string& name : kBulletins) {
    SCOPED_TRACE(name);
    const auto rename = std::find_if(calls.begin(), calls.end(), [&](const TracedCall& call) {
      return call.family == "rename" && Plain(call.to) == name;
    });
    ASSERT_NE(rename, calls.end()) << "never renamed into place";
    const std::string temp = Plain(rename->path);
    // fsync(temp) with nothing written to it afterwards, then the rename.
    bool synced = false;
    for (auto call = calls.begin(); call != rename; ++call) {
      if (Plain(call->path) != temp) continue;
      if (call->family == "fsync") synced = true;
      if (call->family == "write") synced = false;
    }
    EXPECT_TRUE(synced) << temp << " not synced after its last write and before its rename";
    const std::string folder = Plain(fs::path(name).parent_path().string());
    auto& last = last_rename_into.try_emplace(folder, rename).first->second;
    if (rename > last) last = rename;
  }
  // fsync(folder) after the last rename into it; the trace ends with the run.
  for (const auto& entry : last_rename_into) {
    const std::string& folder = entry.first;
    EXPECT_TRUE(std::any_of(std::next(entry.second), calls.end(),
                            [&](const TracedCall& call) {
                              return call.family == "fsync" && Plain(call.path) == folder;
                            }))
        << "the folder " << folder << " not synced after the last rename into it";
  }
}

// A file system that refuses every change of owner (EPERM for each fchown): a bulletin whose
// group the new file has anyway is published; one whose group it cannot get stays yesterday's,
// and the run says so.
TEST_F(FaultSweep, AFileSystemThatRefusesEveryChangeOfOwnerKeepsTheGroupsOrSaysSo) {
  const Reference reference = CleanReference();
  const Fault refused{"fchown", 1, EPERM, 1000};
  {
    SCOPED_TRACE("the run's own group");
    const RunResult run = RunOnce(NewBoard("own-group"), &refused);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    for (const std::string& name : kBulletins) {
      // Compared whole: a bulletin's bytes would put escape sequences on the terminal.
      EXPECT_TRUE(run.files.at(name) == reference.clean.files.at(name)) << name << " not published";
    }
  }
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the old bulletin a group of another";
  SCOPED_TRACE("another group");
  const fs::path board = NewBoard("other-group");
  // A group that no account has, and which the run's new file therefore never gets by itself.
  const gid_t other = 1999990012;
  ASSERT_EQ(chown((board / "BULLET.E").c_str(), static_cast<uid_t>(-1), other), 0);
  const RunResult run = RunOnce(board, &refused);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.output.find("\nCannot create ASCII-bulletin: BULLET.E\n  (group " +
                            std::to_string(other) + " could not be kept: BULLET.E)\n"),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(run.files.at("BULLET.E") == reference.before.at("BULLET.E")) << "not yesterday's";
  EXPECT_EQ(run.files.size(), reference.before.size());  // no temporary file left
}

}  // namespace
