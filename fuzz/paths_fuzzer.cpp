// SPDX-License-Identifier: MIT
// The command line and the host's DOS paths, fuzzed on the real POSIX file layer: the sample
// board lies in a temporary folder, and after every run its tree is checked and put back.
//
// An input is fields separated by line feeds:
//   1. the DataDirectory written into the configuration record (a DOS path; NUL bytes pass);
//   2. drive mappings such as "C=C;D=D": each drive's folder, relative to the board's folder;
//   3. and on: the parameters, at most five (a NUL ends one, as in argv).
// An input that names a place outside the board (".." or an absolute path) is skipped: a run
// would write there because the SysOp asked it to, which is no fault.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver/run.h"
#include "fuzz_board.h"
#include "platform/dos_names.h"
#include "platform/posix_files.h"
#include "support/host_files.h"

namespace {

namespace fs = std::filesystem;

struct Input {
  std::string data_directory;
  std::map<std::string, std::string> drives;  // VELMORAN_DRIVE_<letter> -> Linux folder
  std::vector<std::string> parameters;
};

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> fields(1);
  for (char c : text) {
    if (c == separator) {
      fields.emplace_back();
    } else {
      fields.back().push_back(c);
    }
  }
  return fields;
}

bool LeavesTheBoard(const std::string& path) {
  return path.find("..") != std::string::npos || path.starts_with("/") || path.starts_with("\\");
}

std::optional<Input> Decode(const std::string& bytes, const fs::path& board) {
  const std::vector<std::string> fields = Split(bytes, '\n');
  if (fields.size() < 2) return std::nullopt;
  Input input;
  input.data_directory = fields[0];
  if (LeavesTheBoard(input.data_directory)) return std::nullopt;
  for (const std::string& mapping : Split(fields[1], ';')) {
    if (mapping.size() < 2 || mapping[1] != '=') continue;
    // The environment holds C strings: a mapping ends at its first NUL byte.
    const std::string folder = mapping.substr(2, mapping.find('\0', 2) - 2);
    // An absolute folder would replace the board's in board / folder.
    if (folder.find("..") != std::string::npos || folder.starts_with("/")) return std::nullopt;
    input.drives["VELMORAN_DRIVE_" + mapping.substr(0, 1)] = (board / folder).string();
  }
  for (std::size_t field = 2; field < fields.size() && field < 2 + 5; ++field) {
    std::string parameter = fields[field].substr(0, fields[field].find('\0'));
    // Parameters 1, 2 and 4 name files; the SysOp option and the fifth are never opened.
    const std::size_t number = field - 1;
    if (number != 3 && number != 5 && LeavesTheBoard(parameter)) return std::nullopt;
    input.parameters.push_back(std::move(parameter));
  }
  return input;
}

// What a file of the tree was before the run: a rewrite or a replacement changes one of these.
struct Entry {
  bool directory = false;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t changed_ns = 0;
  std::string content;  // of a file, to put it back
};

Entry Look(const fs::path& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) fuzzing::Violation("the tree can be read", path.string());
  return {.directory = S_ISDIR(st.st_mode),
          .inode = st.st_ino,
          .size = st.st_size,
          .changed_ns = st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec};
}

// A folder changes whenever a file in it is made or removed; only its being there counts.
bool Same(const Entry& a, const Entry& b) {
  if (a.directory || b.directory) return a.directory == b.directory && a.inode == b.inode;
  return a.inode == b.inode && a.size == b.size && a.changed_ns == b.changed_ns;
}

void WriteFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Sandbox {
 public:
  Sandbox() {
    const char* shm = "/dev/shm";
    const fs::path parent = fs::is_directory(shm) ? fs::path(shm) : fs::temp_directory_path();
    std::string pattern = (parent / "velmoran-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) fuzzing::Violation("a temporary folder", pattern);
    root_ = pattern;
    board_ = root_ / "board";
    const fuzzing::SampleBoard& sample = fuzzing::TheSampleBoard();
    fs::create_directories(board_ / "C" / "BBS" / "DATA");
    fs::create_directories(board_ / "D" / "OUT");
    fs::create_directories(root_ / "outside");
    WriteFile(root_ / "outside" / "KEEP", "not the board's");
    WriteFile(board_ / "KESTRA.CFG", sample.config);
    WriteFile(board_ / "VELMORAN.EXC", sample.exclusions);
    WriteFile(board_ / "VELMORAN.E", sample.english);
    WriteFile(board_ / "C" / "BBS" / "DATA" / "STATFILE", sample.statfile);
    WriteFile(board_ / "C" / "BBS" / "DATA" / "USERS.DAT", sample.users);
    TakeSnapshot();
  }
  ~Sandbox() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  const fs::path& board() const { return board_; }

  // The run's relative names are the board's; the fuzzer's own (corpus, findings) are not.
  void EnterBoard() {
    if (chdir(board_.c_str()) != 0) fuzzing::Violation("the board is the current folder", "");
  }
  void Leave() {
    if (chdir(started_in_.c_str()) != 0) fuzzing::Violation("the first folder is back", "");
  }

  void WriteConfig(const std::string& data_directory) {
    const fs::path config = board_ / "KESTRA.CFG";
    WriteFile(config, support::MakeHostConfig(10, data_directory));
    snapshot_[config] = Look(config);
    snapshot_[config].content = ReadFile(config);
  }

  // Every entry that is new or changed must be a bulletin named after `base` in the board's
  // tree, of its size; every entry of before must still be there. Then the tree is put back.
  void CheckAndRestore(const std::string& base) {
    std::vector<fs::path> now;
    for (const auto& item : fs::recursive_directory_iterator(root_)) now.push_back(item.path());
    for (const fs::path& path : now) {
      const auto before = snapshot_.find(path);
      if (before != snapshot_.end() && Same(before->second, Look(path))) continue;
      CheckBulletin(path, base);
      if (before == snapshot_.end()) {
        fs::remove(path);
      } else {
        fs::remove(path);
        WriteFile(path, before->second.content);
        before->second = Entry{Look(path)};
        before->second.content = ReadFile(path);
      }
    }
    for (const auto& [path, entry] : snapshot_) {
      if (!fs::exists(path)) fuzzing::Violation("nothing of the board is removed", path.string());
    }
  }

 private:
  void TakeSnapshot() {
    snapshot_.clear();
    for (const auto& item : fs::recursive_directory_iterator(root_)) {
      Entry entry = Look(item.path());
      if (!entry.directory) entry.content = ReadFile(item.path());
      snapshot_[item.path()] = entry;
    }
  }

  void CheckBulletin(const fs::path& path, const std::string& base) const {
    const std::string where = path.string();
    const std::string inside = board_.string() + "/";
    if (!where.starts_with(inside))
      fuzzing::Violation("nothing is written outside the board", where);
    const Entry entry = Look(path);
    if (entry.directory) fuzzing::Violation("no folder is made", where);
    const std::string name = path.filename().string();
    const auto size = static_cast<std::size_t>(entry.size);
    for (const char* suffix : {".E", ".GRE"}) {
      if (!platform::EqualsIgnoringAsciiCase(name, LastPart(base + suffix))) continue;
      const bool ascii = std::string_view(suffix) == ".E";
      if (size == (ascii ? fuzzing::kAsciiBulletinBytes : fuzzing::kAnsiBulletinBytes)) return;
      fuzzing::Violation("a bulletin has its size", where + ": " + std::to_string(size));
    }
    fuzzing::Violation("only bulletins are written", where + " (base " + base + ")");
  }

  // The name a bulletin's file gets: the last part of the path, after the drive if it has one
  // (a letter and a colon; "4:X" is a name of its own).
  static std::string LastPart(std::string name) {
    const bool has_drive =
        name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    if (has_drive) name = name.substr(2);
    const std::size_t slash = name.find_last_of("\\/");
    return slash == std::string::npos ? name : name.substr(slash + 1);
  }

  fs::path started_in_ = fs::current_path();
  fs::path root_;
  fs::path board_;
  std::map<fs::path, Entry> snapshot_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Sandbox sandbox;
  const std::optional<Input> input = Decode(fuzzing::AsBytes(data, size), sandbox.board());
  if (!input) return -1;  // not kept in the corpus
  sandbox.WriteConfig(input->data_directory);

  const std::map<std::string, std::string>& drives = input->drives;
  platform::PosixFileSystem files([&](std::string_view variable) -> std::optional<std::string> {
    const auto it = drives.find(std::string(variable));
    if (it == drives.end()) return std::nullopt;
    return it->second;
  });
  support::FakeClock clock;
  fuzzing::SetRunTime(clock);
  support::FakeInterrupts interrupts = support::FakeInterrupts::PlainDos();
  support::RecordingConsole console;
  support::FakeMemory memory;
  platform::Platform services{files, clock, interrupts, console, memory};

  // As the shell hands them over: the parser drops a fifth parameter.
  std::vector<const char*> argv{"velmoran"};
  for (const std::string& parameter : input->parameters) argv.push_back(parameter.c_str());
  const driver::CommandLine command_line =
      driver::ParseCommandLine(static_cast<int>(argv.size()), argv.data());

  sandbox.EnterBoard();
  const int exit_code = driver::Run(command_line, services);
  sandbox.Leave();
  fuzzing::Show(exit_code, console.output);
  // Fewer than three parameters end with the usage text and exit code 2, by design; this
  // target makes such command lines on purpose. The in-memory targets always pass three.
  const int expected_usage = command_line.count() < 3 ? 2 : -1;
  if (exit_code != 0 && exit_code != 1 && exit_code != expected_usage) {
    fuzzing::Violation("the exit code is 0 or 1 (2 for the usage text)",
                       std::to_string(exit_code) + "\n" + console.output);
  }
  sandbox.CheckAndRestore(command_line.count() >= 2 ? command_line.Parameter(2) : "");
  return 0;
}
