// Byte images of the host's files as the host itself writes them.
// Every field is stored little-endian by offset; bytes the host keeps for
// itself are left zero.
//
// Host configuration record, 19934 bytes:
//   offset   size  field
//   0        4     (zero)
//   4        2     VersionWord, u16 LE (8 marks a host older than 10.0)
//   6        333   (zero)
//   339      1+n   DataDirectory, counted string, trailing backslash included
//   340+n    ...   (zero)
//
// STATFILE, 6 bytes: year (two digits), month, day, then three zero bytes.
//
// USERS.DAT: 1024-byte records, record 0 the SysOp:
//   0    1+n  name, counted string (n <= 198, so it ends before CounterA)
//   199  4    CounterA            203  4  CounterAAtReset
//   207  4    CounterB            211  4  CounterBAtReset
//   215  4    CounterC            219  4  CounterCAtReset
//   223  4    RankedCount         227  4  RankedCountAtReset
//   239  4    OnlineMinutes       243  4  OnlineMinutesAtReset
//   275  1    NotRanked
// All counters are signed 32-bit LE.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mkboard {

inline constexpr std::size_t kHostConfigSize = 19934;
inline constexpr std::size_t kVersionWordOffset = 4;
inline constexpr std::size_t kDataDirectoryOffset = 339;
inline constexpr std::size_t kDataDirectoryMax = 255;

inline constexpr std::size_t kStatFileSize = 6;

inline constexpr std::size_t kUserRecordSize = 1024;
inline constexpr std::size_t kUserNameMax = 198;
inline constexpr std::size_t kNotRankedOffset = 275;

// The ten counters in the order of the readable input's columns.
inline constexpr std::size_t kCounterCount = 10;
struct CounterField {
  const char* name;
  std::size_t offset;
};
inline constexpr std::array<CounterField, kCounterCount> kCounterFields = {{
    {"CounterA", 199},
    {"CounterAAtReset", 203},
    {"CounterB", 207},
    {"CounterBAtReset", 211},
    {"CounterC", 215},
    {"CounterCAtReset", 219},
    {"RankedCount", 223},
    {"RankedCountAtReset", 227},
    {"OnlineMinutes", 239},
    {"OnlineMinutesAtReset", 243},
}};

struct UserRow {
  std::string name_cp865;  // already in the host's code page, at most kUserNameMax bytes
  std::array<std::int32_t, kCounterCount> counters{};
  std::uint8_t not_ranked = 0;
};

using Bytes = std::vector<unsigned char>;

// data_directory_cp865 holds at most kDataDirectoryMax bytes.
Bytes MakeHostConfig(std::uint16_t version_word, const std::string& data_directory_cp865);
Bytes MakeStatFile(std::uint8_t year_two_digits, std::uint8_t month, std::uint8_t day);
Bytes MakeUsersFile(const std::vector<UserRow>& users);

}  // namespace mkboard
