// Throughput of ScanUserFile on a real USERS.DAT of 1 000 to 1 000 000 users: the scan should
// stay linear in the file's size, with the same small, fixed memory whatever the size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "dosenv/dos.h"
#include "hostdata/user_scan.h"
#include "ranking/user_tally.h"
#include "platform/posix_platform.h"
#include "support/fake_platform.h"
#include "support/host_files.h"

namespace {

class NullConsole : public platform::Console {
 public:
  void Write(std::string_view) override {}
  void EndLine() override {}
  void ClearScreen() override {}
};

// The process id and the count keep parallel runs and sizes apart. The trailing slash matters,
// since the file name is appended to the folder directly. out closes as the function returns,
// before the scan opens the file.
std::string WriteUsersFile(std::int64_t users) {
  const std::string folder = "/tmp/velmoran-bench-" + std::to_string(getpid()) + "-" +
                             std::to_string(users) + "/";
  std::filesystem::create_directories(folder);
  std::ofstream out(folder + "USERS.DAT", std::ios::binary);
  for (std::int64_t i = 0; i < users; ++i) {
    const auto n = static_cast<std::int32_t>(i);
    out << testing_support::MakeUserRecord({.name = "User Number " + std::to_string(i),
                                            .counter_a = n,
                                            .ranked_count = (n * 7919) % 100000,
                                            .ranked_count_at_reset = n % 977,
                                            .online_minutes = n});
  }
  return folder;
}

// The library may call this function several times for one size while it settles the iteration
// count, and each call writes and removes its own file.
void BM_ScanUserFile(benchmark::State& state) {
  const std::string folder = WriteUsersFile(state.range(0));
  platform::PosixPlatform posix;
  NullConsole console;
  // Real file access but a silent console, so that terminal output is not part of the time.
  platform::Platform services{posix.services().files, posix.services().clock,
                              posix.services().interrupts, console, posix.services().memory};
  dosenv::Dos dos{services};
  ranking::ExclusionList exclusions;
  // None of these names equals a "User Number" name, so the list is filled but hides nobody.
  for (int i = 0; i < 50; ++i) exclusions.Add("Excluded User " + std::to_string(i));
  // Hands the records the scan delivers on to the ranking. It borrows the exclusion list, which
  // must outlive it.
  struct Tally final : hostdata::UserVisitor {
    const ranking::ExclusionList& exclusions;
    ranking::Standings standings;
    explicit Tally(const ranking::ExclusionList& list) : exclusions(list) {}
    void VisitSysOp(const model::User& sysop) override {
      ranking::TallySysOp(standings, sysop, model::SysOpMode::Include, exclusions);
    }
    void VisitUser(const model::User& user) override {
      ranking::TallyUser(standings, user, exclusions);
    }
  };
  for (auto _ : state) {
    // A fresh Tally for each pass, or the standings would carry over into the next.
    Tally tally(exclusions);
    hostdata::ScanUserFile(dos, folder, tally);
    benchmark::DoNotOptimize(tally.standings);
  }
  // A record is 1024 bytes: with 1000 users one pass counts as 1,024,000 bytes.
  state.SetBytesProcessed(state.iterations() * state.range(0) * 1024);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ScanUserFile)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
