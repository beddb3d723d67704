// SPDX-License-Identifier: MIT
// The readable form of USERS.DAT: a CSV file with a header row naming the
// columns, one user per row, the SysOp first. Names are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mkboard/host_files.h"

namespace mkboard {

struct UsersCsv {
  bool ok = false;
  std::vector<UserRow> users;
  std::string error;  // "FILE:LINE: what is wrong" when not ok
};

// Columns, in any order, matched without regard to case: name, the ten
// counter fields by their record names, NotRanked. Blank lines are skipped.
UsersCsv ReadUsersCsv(const std::string& path);

struct EncodeResult {
  bool ok = false;
  std::string bytes;  // the CP865 bytes when ok
  std::string error;  // why not, naming the offending character, when not ok
};

// UTF-8 to code page 865, the host's character set, by the program's own table. A character
// the code page cannot hold is reported, never replaced: a SysOp's user name must come out
// exactly or not at all.
EncodeResult EncodeCp865(const std::string& utf8);

// A decimal integer, optionally signed, with blanks around it allowed; false
// when it is anything else or lies outside [min, max].
bool ParseInteger(std::string_view text, std::int64_t min, std::int64_t max, std::int64_t& out);

}  // namespace mkboard
