// SPDX-License-Identifier: MIT
// Writes the boards of the end-to-end tests' golden cases as seed files, one folder per fuzz
// target: make_seeds OUT writes OUT/<target>/golden-<case>. The sample board's own files are
// copied by fuzz/run; these add what it lacks: two chunks of users, figures of nine digits,
// control bytes in a name, an older host, cut records, Nordic letters in the wording.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "support/golden_boards.h"
#include "support/host_files.h"

namespace {

namespace fs = std::filesystem;
using support::DosLines;
using support::FullBoardUsers;
using support::kAaCapital;
using support::kAaSmall;
using support::kAeCapital;
using support::kOeCapital;
using support::MakeHostConfig;
using support::MakeStatFile;
using support::MakeUsersFile;
using support::OldBoardUsers;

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
