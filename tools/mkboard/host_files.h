// SPDX-License-Identifier: MIT
// Byte images of the host's files as the host itself writes them.
// Every field is stored little-endian by offset; bytes the host keeps for
// itself are left zero.
//
// Host configuration record, 19934 bytes, laid out as input/host_config_layout.h says: the
// VersionWord and the DataDirectory (a counted string, trailing backslash included), the rest
// zero.
//
// STATFILE, 6 bytes: year (two digits), month, day, then three zero bytes.
//
// USERS.DAT: 1024-byte records, record 0 the SysOp, laid out as input/user_record_layout.h
// says (the program's own table, shared so that the two cannot drift apart).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "input/host_config_layout.h"
#include "input/user_record_layout.h"

namespace mkboard {

namespace host_config = input::host_config;
namespace user_record = input::user_record;

inline constexpr std::size_t kDataDirectoryMax = host_config::kDataDirectoryMaxStored;

inline constexpr std::size_t kUserNameMax = user_record::kNameMaxStored;

// The ten counters in the order of the readable input's columns.
inline constexpr std::size_t kCounterCount = 10;
struct CounterField {
  const char* name;
  std::size_t offset;
};
inline constexpr std::array<CounterField, kCounterCount> kCounterFields = {{
    {"CounterA", user_record::kCounterA},
    {"CounterAAtReset", user_record::kCounterAAtReset},
    {"CounterB", user_record::kCounterB},
    {"CounterBAtReset", user_record::kCounterBAtReset},
    {"CounterC", user_record::kCounterC},
    {"CounterCAtReset", user_record::kCounterCAtReset},
    {"RankedCount", user_record::kRankedCount},
    {"RankedCountAtReset", user_record::kRankedCountAtReset},
    {"OnlineMinutes", user_record::kOnlineMinutes},
    {"OnlineMinutesAtReset", user_record::kOnlineMinutesAtReset},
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
