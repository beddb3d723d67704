// SPDX-License-Identifier: MIT
// The bytes of the history's parts: little-endian numbers, varints and their checksum, written
// and read explicitly. A reader never reads past its bytes: a part that ends too early, or says
// more than it holds, leaves the reader failed, which its caller reports as damage.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace history::internal {

class ByteWriter {
 public:
  void U8(std::uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
  void U32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) U8(static_cast<std::uint8_t>(value >> shift));
  }
  void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
  void U64(std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) U8(static_cast<std::uint8_t>(value >> shift));
  }
  // Seven bits a byte, the low ones first; the high bit says that more follow.
  void Varint(std::uint64_t value) {
    while (value >= 0x80) {
      U8(static_cast<std::uint8_t>(value | 0x80));
      value >>= 7;
    }
    U8(static_cast<std::uint8_t>(value));
  }
  void Bytes(std::string_view bytes) { bytes_.append(bytes); }
  void Reserve(std::size_t size) { bytes_.reserve(size); }

  std::size_t size() const { return bytes_.size(); }
  const std::string& bytes() const { return bytes_; }
  std::string& bytes() { return bytes_; }
  // Overwrites four bytes written before, for a count known only at the end.
  void PatchU32(std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes_[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
  }

 private:
  std::string bytes_;
};

class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  bool failed() const { return failed_; }
  bool AtEnd() const { return at_ == bytes_.size(); }
  std::size_t remaining() const { return bytes_.size() - at_; }

  std::uint8_t U8() {
    if (!Has(1)) return 0;
    return static_cast<std::uint8_t>(bytes_[at_++]);
  }
  std::uint32_t U32() {
    if (!Has(4)) return 0;
    const auto* at = reinterpret_cast<const unsigned char*>(bytes_.data() + at_);
    at_ += 4;
    return std::uint32_t{at[0]} | (std::uint32_t{at[1]} << 8) | (std::uint32_t{at[2]} << 16) |
           (std::uint32_t{at[3]} << 24);
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::uint64_t U64() {
    const std::uint64_t low = U32();
    return low | (std::uint64_t{U32()} << 32);
  }
  std::uint64_t Varint() {
    // Most are one byte: an id's step, a length, a small growth.
    if (!failed_ && at_ < bytes_.size() && (static_cast<std::uint8_t>(bytes_[at_]) & 0x80) == 0) {
      return static_cast<std::uint8_t>(bytes_[at_++]);
    }
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t byte = U8();
      if (failed_) return 0;
      value |= std::uint64_t{byte & 0x7Fu} << shift;
      if ((byte & 0x80) == 0) return value;
    }
    failed_ = true;  // longer than any 64-bit number
    return 0;
  }
  std::string_view Bytes(std::size_t size) {
    if (!Has(size)) return {};
    const std::string_view out = bytes_.substr(at_, size);
    at_ += size;
    return out;
  }
  // A reader that found what it reads impossible gives up the same way.
  void Fail() { failed_ = true; }

 private:
  bool Has(std::size_t size) {
    if (failed_ || bytes_.size() - at_ < size) {
      failed_ = true;
      return false;
    }
    return true;
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

// A 64-bit checksum of a part's bytes (the XXH64 construction: four lanes of multiply and
// rotate over eight-byte words), fast enough to check every part a night reads.
std::uint64_t Checksum(std::string_view bytes);

}  // namespace history::internal
