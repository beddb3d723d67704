// Writes the boards of the end-to-end tests' golden cases as seed files, one folder per fuzz
// target: make_seeds OUT writes OUT/<target>/golden-<case>. The sample board's own files are
// copied by fuzz/run; these add what it lacks: two chunks of users, figures of nine digits,
// control bytes in a name, an older host, cut records, Nordic letters in the wording.
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

#include "support/host_files.h"

namespace {

namespace fs = std::filesystem;
using support::MakeHostConfig;
using support::MakeStatFile;
using support::MakeUsersFile;
using support::UserSpec;

const std::string kOe = "\x9B";         // ø
const std::string kAeCapital = "\x92";  // Æ
const std::string kAaSmall = "\x86";    // å
const std::string kAaCapital = "\x8F";  // Å
const std::string kOeCapital = "\x9D";  // Ø

std::string DosLines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// 37 users after the SysOp: two chunks, the guest and the gateway never ranked.
std::vector<UserSpec> FullBoardUsers() {
  std::vector<UserSpec> users = {
      {.name = "Siv Sysop",
       .counter_a = 40,
       .counter_a_at_reset = 10,
       .counter_b = 30,
       .counter_c = 20,
       .ranked_count = 900,
       .ranked_count_at_reset = 800,
       .online_minutes = 6000,
       .online_minutes_at_reset = 5000},
      {.name = "Ann Lee",
       .counter_a = 3,
       .counter_b = 5,
       .counter_b_at_reset = 1,
       .counter_c = 7,
       .ranked_count = 320,
       .ranked_count_at_reset = 100,
       .online_minutes = 95,
       .online_minutes_at_reset = 20},
      {.name = "Bj" + kOe + "rn " + kAaCapital + "s",
       .counter_a = 12,
       .ranked_count = 300,
       .online_minutes = 161},
      {.name = "Dina Holm", .counter_b = 4, .ranked_count = 200, .ranked_count_at_reset = 50},
      {.name = "Gjest", .ranked_count = 5000, .online_minutes = 700, .not_ranked = 1},
      {.name = "Mail@Net", .ranked_count = 4000, .online_minutes = 9},
      {.name = "Maria Elisabeth Kristiansen-" + kOeCapital + "verb" + kOe,
       .ranked_count = 150,
       .ranked_count_at_reset = 149},
  };
  for (int i = 1; users.size() < 38; ++i) {
    users.push_back({.name = "User " + std::to_string(i),
                     .counter_a = i,
                     .ranked_count = 10 + i,
                     .ranked_count_at_reset = i % 3,
                     .online_minutes = 3 * i});
  }
  return users;
}

// Figures of seven to nine digits, and a name with line ends, an end-of-file byte and a
// screen clear.
std::vector<UserSpec> OldBoardUsers() {
  return {
      {.name = "Siv Sysop",
       .counter_a = 12345678,
       .counter_a_at_reset = 45678,
       .counter_c = 123456789,
       .ranked_count = 1234567,
       .ranked_count_at_reset = 34567,
       .online_minutes = 700000,
       .online_minutes_at_reset = 100000},
      {.name = "Maria Elisabeth Kristiansen-" + kOeCapital + "verb" + kOe,
       .ranked_count = 1050000,
       .online_minutes = 480000},
      {.name = "Ann Lee",
       .counter_b = 5,
       .counter_b_at_reset = 1000005,
       .ranked_count = 123456,
       .ranked_count_at_reset = 3456,
       .online_minutes = 7174},
      {.name = "Bj" + kOe + "rn " + kAaCapital + "s", .ranked_count = 99999},
      {.name = "Rolf\r\nRask\x1a\x1b[2J", .ranked_count = 12, .ranked_count_at_reset = 2},
  };
}

void Write(const fs::path& out, const std::string& target, const std::string& name,
           const std::string& bytes) {
  fs::create_directories(out / target);
  std::ofstream(out / target / ("golden-" + name), std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_seeds OUT\n";
    return 2;
  }
  const fs::path out = argv[1];
  const std::string config = MakeHostConfig(10, "C:\\BBS\\DATA\\");
  Write(out, "config", "older-host", MakeHostConfig(8, "C:\\BBS\\DATA\\"));
  Write(out, "config", "ends-inside-data-directory", config.substr(0, 351));
  Write(out, "config", "ends-after-data-directory", config.substr(0, 352));
  Write(out, "statfile", "reset-1996", MakeStatFile(96, 3, 1));
  Write(out, "statfile", "three-bytes", MakeStatFile(95, 7, 14).substr(0, 3));
  Write(out, "users", "full-board", MakeUsersFile(FullBoardUsers()));
  Write(out, "users", "old-board", MakeUsersFile(OldBoardUsers()));
  Write(out, "exclusion", "one-upper-case",
        DosLines({"BJ" + kOeCapital + "RN " + kAaCapital + "S"}));
  Write(out, "exclusion", "one-lower-case", DosLines({"dina holm"}));
  Write(
      out, "language", "norwegian",
      DosLines({kAeCapital + "restavle, alle tider", "Ti p" + kAaSmall + " topp siden", "Navn",
                "Anrop", "Anrop, alle brukere", "Opplastinger, alle", "Tid p" + kAaSmall + "logget",
                "Nedlastinger, alle", "Meldinger, alle", "Laget"}));
  return 0;
}
