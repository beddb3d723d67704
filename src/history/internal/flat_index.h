// SPDX-License-Identifier: MIT
// An open-addressing index of entries kept elsewhere, by a hash the caller gives: a million
// users' names are looked up every night, and a node per name would cost more than the scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace history::internal {

class FlatIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // The entry of `hash` for which `same(entry)` holds; nullptr when there is none. The entry
  // may be changed where it stands.
  template <typename Same>
  std::uint32_t* Find(std::uint64_t hash, const Same& same) {
    if (slots_.empty()) return nullptr;
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      if (slots_[at] == kNone) return nullptr;
      if (hashes_[at] == hash && same(slots_[at])) return &slots_[at];
    }
  }

  // Adds an entry that Find did not find.
  void Insert(std::uint64_t hash, std::uint32_t entry) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    std::size_t at = hash & mask_;
    while (slots_[at] != kNone) at = (at + 1) & mask_;
    slots_[at] = entry;
    hashes_[at] = hash;
    ++count_;
  }

  void Reserve(std::size_t count) {
    while (slots_.size() < count * 2) Grow();
  }

 private:
  void Grow() {
    const std::size_t size = slots_.empty() ? 1024 : slots_.size() * 2;
    std::vector<std::uint32_t> slots(size, kNone);
    std::vector<std::uint64_t> hashes(size);
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i] == kNone) continue;
      std::size_t at = hashes_[i] & mask;
      while (slots[at] != kNone) at = (at + 1) & mask;
      slots[at] = slots_[i];
      hashes[at] = hashes_[i];
    }
    slots_ = std::move(slots);
    hashes_ = std::move(hashes);
    mask_ = mask;
  }

  std::vector<std::uint32_t> slots_;
  std::vector<std::uint64_t> hashes_;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
};

}  // namespace history::internal
