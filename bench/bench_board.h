// SPDX-License-Identifier: MIT
// Boards for the benchmarks: a host's files with many generated users, written record by record
// so that a board of a million users (1 GB) needs no more memory than one of a thousand.
#pragma once

#include <cstdint>
#include <filesystem>

namespace bench {

enum class BoardKind {
  // Names of 7 to 30 characters with Nordic letters, log-normal counters, about half the users
  // without activity since the reset, 2% "@" accounts and 1% NotRanked.
  Realistic,
  // Every value rises with the record number, so every user enters both tables at place 1.
  Rising,
};

// Writes DIR/KESTRA.CFG (DataDirectory C:\BBS\DATA\), DIR/C/BBS/DATA/STATFILE and USERS.DAT
// (the SysOp and `users` users), an exclusion file DIR/VELMORAN.EXC naming some of the users,
// and the sample board's two language files. The same arguments give the same bytes.
void WriteBoard(const std::filesystem::path& folder, std::int64_t users, BoardKind kind);

// The board's USERS.DAT.
std::filesystem::path UsersFile(const std::filesystem::path& folder);

}  // namespace bench
