// SPDX-License-Identifier: MIT
// The sample board in memory and the checks made after every fuzzed run.
#include "fuzz_board.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "driver/run.h"

namespace fuzzing {
namespace {

std::string ReadSampleFile(const std::string& name) {
  const std::string path = std::string(VELMORAN_SAMPLE_BOARD) + "/" + name;
  std::ifstream in(path, std::ios::binary);
  // Violation ends the process, so no target runs on a board of empty files.
  if (!in) Violation("the sample board is built", path + " cannot be read");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

const SampleBoard& TheSampleBoard() {
  static const SampleBoard board{
      .config = ReadSampleFile("KESTRA.CFG"),
      .statfile = ReadSampleFile("C/BBS/DATA/STATFILE"),
      .users = ReadSampleFile("C/BBS/DATA/USERS.DAT"),
      .exclusions = ReadSampleFile("VELMORAN.EXC"),
      .english = ReadSampleFile("VELMORAN.E"),
      .norwegian = ReadSampleFile("VELMORAN.N"),
  };
  return board;
}

// size sets the length, so NUL bytes in the input are kept.
std::string AsBytes(const std::uint8_t* data, std::size_t size) {
  // One copy of the block, not a conversion byte by byte.
  return std::string(reinterpret_cast<const char*>(data), size);
}

void SetRunTime(support::FakeClock& clock) {
  clock.today = {.year = 2026, .month = 12, .day = 21};
  clock.now = {.year = 2026, .month = 12, .day = 21, .hours = 23, .minutes = 59, .seconds = 7};
}

// Copies the files, so what a run changes does not reach the next one. A target must replace its
// file after this call, or the sample would overwrite it.
void LayOutSampleBoard(support::FakePlatform& fake) {
  SetRunTime(fake.clock);
  auto& files = fake.files;
  const SampleBoard& board = TheSampleBoard();
  files.files[kConfigName] = board.config;
  files.files[kStatFileName] = board.statfile;
  files.files[kUsersName] = board.users;
  files.files[kExclusionName] = board.exclusions;
  files.files[kEnglishName] = board.english;
  files.files[kNorwegianName] = board.norwegian;
}

// Runs the job, then goes through the logged file attempts for creates and looks up each created
// file's size in memory.
void RunAndCheck(support::FakePlatform& fake, const std::vector<std::string>& parameters) {
  const int exit_code = driver::Run(driver::CommandLine{parameters}, fake.services);
  // Shown before the checks, because a Violation ends the process.
  Show(exit_code, fake.console.output);
  if (exit_code != 0 && exit_code != 1) {
    Violation("the exit code is 0 or 1", std::to_string(exit_code) + "\n" + fake.console.output);
  }
  const std::string base = parameters.size() >= 2 ? parameters[1] : "";
  int ascii = 0;
  int ansi = 0;
  for (const auto& attempt : fake.files.attempts) {
    if (attempt.operation != "create") continue;
    // Only the bulletins, beside the base name: "." or ".GR" and at most one letter.
    const std::string& name = attempt.path;
    // With base BULLET, BULLET.E leaves .E and counts as ASCII, and BULLET.GRE leaves .GRE and
    // counts as ANSI. A name that does not start with the base leaves an empty suffix and fails
    // both tests.
    const std::string suffix = name.starts_with(base) ? name.substr(base.size()) : "";
    // An ASCII suffix has two characters and an ANSI one at least three, so a name cannot be both.
    const bool is_ascii = suffix.size() <= 2 && suffix.starts_with(".") && suffix != ".";
    const bool is_ansi = suffix.size() <= 4 && suffix.starts_with(".GR");
    if (!is_ascii && !is_ansi) Violation("only bulletins are created", name);
    const auto written = fake.files.files.find(name);
    if (written == fake.files.files.end()) continue;  // created, then given up
    const std::size_t expected = is_ascii ? kAsciiBulletinBytes : kAnsiBulletinBytes;
    if (written->second.size() != expected) {
      Violation("a bulletin has its size", name + ": " + std::to_string(written->second.size()));
    }
    ++(is_ascii ? ascii : ansi);
  }
  // Two languages give 2 and 2; 2 and 1 means a bulletin is missing. After exit code 1 the counts
  // are not checked.
  if (exit_code == 0 && parameters.size() >= 3 && (ascii == 0 || ascii != ansi)) {
    Violation("a run that ends well writes both bulletins of every language",
              std::to_string(ascii) + " ASCII, " + std::to_string(ansi) + " ANSI");
  }
}

void Show(int exit_code, const std::string& console_output) {
  // The variable is looked up once, at the first call.
  static const bool show = std::getenv("VELMORAN_FUZZ_SHOW") != nullptr;
  if (show) std::fprintf(stderr, "exit %d\n%s\n", exit_code, console_output.c_str());
}

void Violation(std::string_view rule, std::string_view detail) {
  // A string_view need not end in NUL, so the lengths are passed along.
  std::fprintf(stderr, "\nBroken: %.*s\n%.*s\n", static_cast<int>(rule.size()), rule.data(),
               static_cast<int>(detail.size()), detail.data());
  // A handler inside the run cannot catch abort, as it could an exception.
  std::abort();
}

}  // namespace fuzzing
