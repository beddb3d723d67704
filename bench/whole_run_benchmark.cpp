// SPDX-License-Identifier: MIT
// velmoran-benchmarks: what a SysOp waits for. Whole runs of the built program on generated
// boards of 1,000, 100,000 and 1,000,000 users and on a worst-case board whose values rise with
// the record number, with the files in the page cache. Prints the median wall time of the runs
// and USERS.DAT's bytes per second (bench/compare-with-cat gives the peak memory). The boards
// live in a temporary folder that is removed afterwards.
//   velmoran-benchmarks [RUNS]        (default 7 runs per board, after one warm-up run)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_board.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Board {
  const char* name;
  std::int64_t users;
  bench::BoardKind kind;
};

constexpr Board kBoards[] = {
    {"realistic", 1000, bench::BoardKind::Realistic},
    {"realistic", 100000, bench::BoardKind::Realistic},
    {"realistic", 1000000, bench::BoardKind::Realistic},
    {"rising (worst case)", 1000000, bench::BoardKind::Rising},
};

// Removes the folder however the benchmark ends, short of a kill.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "velmoran-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// One run of `velmoran KESTRA.CFG BULLET /S` in the board's folder, its output discarded.
double RunOnce(const fs::path& board) {
  const std::string drive = "VELMORAN_DRIVE_C=" + (board / "C").string();
  std::vector<std::string> environment{drive};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string_view(*e).rfind("VELMORAN_", 0) != 0) environment.emplace_back(*e);
  }
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = VELMORAN_PROGRAM;
  std::string a1 = "KESTRA.CFG", a2 = "BULLET", a3 = "/S";
  char* argv[] = {program.data(), a1.data(), a2.data(), a3.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const fs::path previous = fs::current_path();
  fs::current_path(board);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  fs::current_path(previous);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);
  int status = 0;
  waitpid(pid, &status, 0);
  const auto stop = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the run failed");
  return std::chrono::duration<double>(stop - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  try {
    TemporaryFolder folder;
    std::printf("%-20s %9s %11s %12s %10s\n", "board", "users", "USERS.DAT", "median run", "MB/s");
    for (const Board& board : kBoards) {
      const fs::path path = folder.path() / (std::to_string(board.users) + "-" +
                                             std::to_string(static_cast<int>(board.kind)));
      bench::WriteBoard(path, board.users, board.kind);
      const auto bytes = static_cast<double>(fs::file_size(bench::UsersFile(path)));
      RunOnce(path);  // brings the files into the page cache
      std::vector<double> seconds;
      seconds.reserve(static_cast<std::size_t>(runs));
      for (int i = 0; i < runs; ++i) seconds.push_back(RunOnce(path));
      std::sort(seconds.begin(), seconds.end());
      const double median = seconds[seconds.size() / 2];
      std::printf("%-20s %9lld %8.1f MB %10.4f s %10.0f\n", board.name,
                  static_cast<long long>(board.users), bytes / 1e6, median, bytes / median / 1e6);
      std::fflush(stdout);
      fs::remove_all(path);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velmoran-benchmarks: %s\n", error.what());
    return 1;
  }
  return 0;
}
