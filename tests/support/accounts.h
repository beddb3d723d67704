// SPDX-License-Identifier: MIT
// Users and groups of the real system for tests that need a second user: made with groupadd and
// useradd, named after the test process so that two test runs never share one, and removed
// again when the object goes, whether the test passed or not.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace support {

class TestAccounts {
 public:
  // Why accounts cannot be made here (not root, no useradd), or "" when they can.
  static std::string CannotMake();

  TestAccounts() = default;
  TestAccounts(const TestAccounts&) = delete;
  TestAccounts& operator=(const TestAccounts&) = delete;
  ~TestAccounts();

  // "velmoran-test-<pid>-<role>": the account's name.
  static std::string NameOf(const std::string& role);
  // A group; nullopt (and a test failure) when it cannot be made.
  std::optional<gid_t> AddGroup(const std::string& role);
  // A user with a group of its own of the same name, also a member of `groups` (roles given to
  // AddGroup); nullopt (and a test failure) when it cannot be made.
  std::optional<Identity> AddUser(const std::string& role, const std::vector<std::string>& groups);

 private:
  std::vector<std::string> users_;
  std::vector<std::string> groups_;
};

}  // namespace support
