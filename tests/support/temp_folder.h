// SPDX-License-Identifier: MIT
// A fresh folder under the system's temporary folder for one test, removed with everything in
// it when the test is done.
#pragma once

#include <string>
#include <string_view>

namespace support {

class TempFolder {
 public:
  // The folder's name starts with `prefix`, so that a folder a crash left behind says whose it is.
  explicit TempFolder(std::string_view prefix = "velmoran-test");
  TempFolder(TempFolder&& other) noexcept;
  TempFolder& operator=(TempFolder&& other) noexcept;
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::string& path() const { return path_; }
  // path() joined with a relative name.
  std::string operator/(std::string_view name) const;

 private:
  void Remove();

  std::string path_;
};

}  // namespace support
