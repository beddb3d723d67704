// SPDX-License-Identifier: MIT
// Byte images of the host's configuration record, STATFILE and USERS.DAT.
// Fields are stored by shifting, so the images are the same on any host CPU.
#include "mkboard/host_files.h"

namespace mkboard {
namespace {

// Builds whole file images in memory; nothing here touches the disk. Each Make function allocates
// its image at full size, so fields it does not set stay zero, and the Store helpers then
// overwrite bytes at fixed offsets. The helpers do no bounds checks: offset and length must
// already fit the image.
void StoreU16Le(Bytes& bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<unsigned char>(value & 0xFFu);
  bytes[offset + 1] = static_cast<unsigned char>(value >> 8);
}

// Goes through unsigned so that the shifts work on the two's complement bits: -2 is stored as FE
// FF FF FF.
void StoreI32Le(Bytes& bytes, std::size_t offset, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[offset + i] = static_cast<unsigned char>((bits >> (8 * i)) & 0xFFu);
  }
}

// One length byte, then the text without a terminator. The length must fit one byte, which is why
// the callers cut the text first.
void StoreCounted(Bytes& bytes, std::size_t offset, const std::string& text) {
  bytes[offset] = static_cast<unsigned char>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    bytes[offset + 1 + i] = static_cast<unsigned char>(text[i]);
  }
}

}  // namespace

Bytes MakeHostConfig(std::uint16_t version_word, const std::string& data_directory_cp865) {
  Bytes bytes(host_config::kBytes, 0);
  StoreU16Le(bytes, host_config::kVersionWord, version_word);
  StoreCounted(bytes, host_config::kDataDirectory,
               data_directory_cp865.substr(0, kDataDirectoryMax));
  return bytes;
}

// 1996-03-01 becomes 96, 3, 1, 0, 0, 0.
Bytes MakeStatFile(std::uint8_t year_two_digits, std::uint8_t month, std::uint8_t day) {
  return Bytes{year_two_digits, month, day, 0, 0, 0};
}

Bytes MakeUsersFile(const std::vector<UserRow>& users) {
  Bytes bytes(users.size() * user_record::kBytes, 0);
  for (std::size_t r = 0; r < users.size(); ++r) {
    const std::size_t base = r * user_record::kBytes;
    StoreCounted(bytes, base + user_record::kName, users[r].name_cp865.substr(0, kUserNameMax));
    for (std::size_t c = 0; c < kCounterCount; ++c) {
      StoreI32Le(bytes, base + kCounterFields[c].offset, users[r].counters[c]);
    }
    bytes[base + user_record::kNotRanked] = users[r].not_ranked;
  }
  return bytes;
}

}  // namespace mkboard
