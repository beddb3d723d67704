// SPDX-License-Identifier: MIT
// The users of the end-to-end tests' golden boards, shared with the fuzzers' seeds so that the
// seeds are the boards the golden files were made from.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "support/host_files.h"

namespace support {

// Code page 865 letters of the fixtures.
inline const std::string kOe = "\x9B";         // ø
inline const std::string kAeCapital = "\x92";  // Æ
inline const std::string kAaSmall = "\x86";    // å
inline const std::string kAaCapital = "\x8F";  // Å
inline const std::string kOeCapital = "\x9D";  // Ø

// A DOS text file: every line ends in CR LF.
std::string DosLines(std::initializer_list<std::string> lines);

// 37 users after the SysOp, so the scan reads two chunks. Some are never ranked: the guest by
// its NotRanked byte, the gateway by its "@"; Bjørn Ås and Dina Holm are on exclusion lists.
std::vector<UserSpec> FullBoardUsers();

// A board that has run for years: more than a million calls and 10,000 hours in all, users
// with seven-digit figures, counters of eight and nine digits. One user has put line ends, an
// end-of-file byte and a screen clear into his name.
std::vector<UserSpec> OldBoardUsers();

}  // namespace support
