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

// The two users of a board that two accounts share: the run's and the host's.
struct BoardUsers {
  Identity run;           // the unprivileged user the run may run as, in the board's group
  Identity host;          // the host's user, another user of the machine in the board's group
  gid_t group = 0;        // the board's group
  std::string host_name;  // also the name of the host user's own group
};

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
  // The group "bbs" and the users "run" and "host", both in it; nullopt (and a test failure)
  // when they cannot be made.
  std::optional<BoardUsers> AddBoardUsers();

 private:
  std::vector<std::string> users_;
  std::vector<std::string> groups_;
};

}  // namespace support
