// SPDX-License-Identifier: MIT
// Test-side encoder of the host's files.
#include "support/host_files.h"

namespace support {
namespace {

// Packs readable values into fixed-size binary records. The Make functions first create a string
// of the full record size, then StoreI32Le and StoreCounted overwrite bytes inside it, so fields
// must fit within that size. Numbers are written low byte first whatever the machine's own byte
// order.
void StoreI32Le(std::string& bytes, std::size_t offset, std::int32_t value) {
  // Shifting the unsigned form keeps negative values well defined: -2 is stored as FE FF FF FF.
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i)
    bytes[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFFU);
}

// Stores a length byte, then the text: "Ann" becomes 03 41 6E 6E. The text must be at most 255
// bytes to fit the length byte. Bytes after it keep what the record held before.
void StoreCounted(std::string& bytes, std::size_t offset, std::string_view text) {
  bytes[offset] = static_cast<char>(text.size());
  bytes.replace(offset + 1, text.size(), text);
}

}  // namespace

std::string MakeUserRecord(const UserSpec& user, char filler) {
  std::string record(1024, filler);
  // Stored before the counters: a name over 198 bytes reaches offset 199, where counter_a then
  // overwrites it.
  StoreCounted(record, 0, user.name);
  StoreI32Le(record, 199, user.counter_a);
  StoreI32Le(record, 203, user.counter_a_at_reset);
  StoreI32Le(record, 207, user.counter_b);
  StoreI32Le(record, 211, user.counter_b_at_reset);
  StoreI32Le(record, 215, user.counter_c);
  StoreI32Le(record, 219, user.counter_c_at_reset);
  StoreI32Le(record, 223, user.ranked_count);
  StoreI32Le(record, 227, user.ranked_count_at_reset);
  StoreI32Le(record, 239, user.online_minutes);
  StoreI32Le(record, 243, user.online_minutes_at_reset);
  record[275] = static_cast<char>(user.not_ranked);
  return record;
}

// Records follow each other with no header, so user n, counted from 0, starts at byte n * 1024.
std::string MakeUsersFile(const std::vector<UserSpec>& users) {
  std::string file;
  for (const UserSpec& user : users) file += MakeUserRecord(user);
  return file;
}

std::string MakeHostConfig(std::uint16_t version_word, std::string_view data_directory) {
  std::string record(19934, '\0');
  // Low byte first: 0x0102 is stored as 02 01.
  record[4] = static_cast<char>(version_word & 0xFFU);
  record[5] = static_cast<char>(version_word >> 8);
  StoreCounted(record, 339, data_directory);
  return record;
}

std::string MakeStatFile(std::uint8_t year, std::uint8_t month, std::uint8_t day) {
  // The list of characters keeps the three zero bytes, giving six bytes in all.
  return std::string{
      static_cast<char>(year), static_cast<char>(month), static_cast<char>(day), '\0', '\0', '\0'};
}

}  // namespace support
