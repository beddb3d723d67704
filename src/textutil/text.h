// SPDX-License-Identifier: MIT
// Text<N>: a length-prefixed byte text of fixed capacity N, as the host's data is laid out.
// Bytes are code page 865 and never decoded; storing a longer value cuts it to N.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace textutil {

template <std::size_t Capacity>
class Text {
  static_assert(Capacity >= 1 && Capacity <= 255, "a length byte holds at most 255");

 public:
  static constexpr std::size_t kCapacity = Capacity;

  constexpr Text() = default;
  // Implicit on purpose: the capacity of the target type is where the cut is visible.
  constexpr Text(std::string_view value) { Assign(value); }
  constexpr Text(const char* value) : Text(std::string_view(value)) {}
  template <std::size_t Other>
  requires(Other != Capacity) constexpr Text(const Text<Other>& other) : Text(other.view()) {}

  constexpr void Assign(std::string_view value) {
    length_ = static_cast<std::uint8_t>(std::min(value.size(), Capacity));
    std::copy_n(value.data(), length_, bytes_.begin());
  }

  // Appends what still fits; the rest is cut.
  constexpr Text& Append(std::string_view value) {
    const std::size_t room = Capacity - length_;
    const std::size_t count = std::min(value.size(), room);
    std::copy_n(value.data(), count, bytes_.begin() + length_);
    length_ = static_cast<std::uint8_t>(length_ + count);
    return *this;
  }
  constexpr Text& Append(char c) { return Append(std::string_view(&c, 1)); }

  constexpr std::size_t size() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr std::string_view view() const { return std::string_view(bytes_.data(), length_); }
  constexpr operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }

  // The byte at 0-based index, as an unsigned code.
  constexpr std::uint8_t operator[](std::size_t index) const {
    return static_cast<std::uint8_t>(bytes_[index]);
  }

 private:
  std::array<char, Capacity> bytes_{};
  std::uint8_t length_ = 0;
};

// Byte-by-byte comparison of unsigned codes; a text that begins another is the smaller.
inline std::strong_ordering CompareBytes(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  const int by_bytes = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
  if (by_bytes != 0)
    return by_bytes < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.size() <=> b.size();
}

template <std::size_t A, std::size_t B>
bool operator==(const Text<A>& a, const Text<B>& b) {
  return a.view() == b.view();
}
template <std::size_t A, std::size_t B>
std::strong_ordering operator<=>(const Text<A>& a, const Text<B>& b) {
  return CompareBytes(a.view(), b.view());
}
template <std::size_t A>
bool operator==(const Text<A>& a, std::string_view b) {
  return a.view() == b;
}

// The widest text; results of the text helpers have this capacity.
using Text255 = Text<255>;

// Joins texts into a Text255, cutting at 255 like any store.
template <typename... Parts>
Text255 Join(const Parts&... parts) {
  Text255 result;
  (result.Append(std::string_view(parts)), ...);
  return result;
}

}  // namespace textutil
