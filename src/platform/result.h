// SPDX-License-Identifier: MIT
// The one answer of every file service that can fail: the value asked for, or the FileError that
// says why there is none. A caller cannot read the value without having to ask which it holds,
// and [[nodiscard]] keeps it from dropping a failure unseen.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/file_error.h"

namespace platform {

template <typename T>
class [[nodiscard]] Result {
 public:
  // Both implicit, so that a function returns its value, or anything that converts to it, or its
  // error as it stands; the value is made in place.
  template <typename U = T,
            typename = std::enable_if_t<std::is_convertible_v<U&&, T> &&
                                        !std::is_same_v<std::remove_cvref_t<U>, FileError> &&
                                        !std::is_same_v<std::remove_cvref_t<U>, Result>>>
  Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
  Result(FileError error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  // The value; only after ok() (otherwise std::bad_variant_access).
  T& operator*() & { return std::get<0>(state_); }
  const T& operator*() const& { return std::get<0>(state_); }
  T&& operator*() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }

  // Why there is no value; only after !ok() (otherwise std::bad_variant_access).
  const FileError& error() const& { return std::get<1>(state_); }
  FileError&& error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, FileError> state_;
};

// Success with nothing to give, or why not.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(FileError error) : error_(std::move(error)) {}

  bool ok() const noexcept { return !error_.has_value(); }
  explicit operator bool() const noexcept { return ok(); }

  // Why it failed; only after !ok() (otherwise std::bad_optional_access).
  const FileError& error() const& { return error_.value(); }
  FileError&& error() && { return std::move(error_).value(); }

 private:
  std::optional<FileError> error_;
};

}  // namespace platform
