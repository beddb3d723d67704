// SPDX-License-Identifier: MIT
// Test-side encoder of the host's files, from readable values: configuration record,
// STATFILE and USERS.DAT records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace support {

struct UserSpec {
  std::string name;  // code-page-865 bytes; up to 255 characters in the length byte
  std::int32_t counter_a = 0;
  std::int32_t counter_a_at_reset = 0;
  std::int32_t counter_b = 0;
  std::int32_t counter_b_at_reset = 0;
  std::int32_t counter_c = 0;
  std::int32_t counter_c_at_reset = 0;
  std::int32_t ranked_count = 0;
  std::int32_t ranked_count_at_reset = 0;
  std::int32_t online_minutes = 0;
  std::int32_t online_minutes_at_reset = 0;
  std::uint8_t not_ranked = 0;
};

// One 1024-byte record; the bytes the program does not read are filled with `filler`.
std::string MakeUserRecord(const UserSpec& user, char filler = '\0');
// The SysOp first, then the users.
std::string MakeUsersFile(const std::vector<UserSpec>& users);
// The 19934-byte configuration record.
std::string MakeHostConfig(std::uint16_t version_word, std::string_view data_directory);
std::string MakeStatFile(std::uint8_t year, std::uint8_t month, std::uint8_t day);

}  // namespace support
