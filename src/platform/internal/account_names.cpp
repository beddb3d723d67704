// SPDX-License-Identifier: MIT
// Account names through the reentrant lookups, with a buffer that grows as the entry needs.
#include "platform/internal/account_names.h"

#include <grp.h>
#include <pwd.h>

#include <cerrno>
#include <vector>

namespace platform::internal {
namespace {

// Users and groups share this one loop: the caller passes the reentrant lookup and the member that
// holds the name.
template <typename Entry, typename Id, typename Lookup>
std::string AccountName(Id id, Lookup lookup, char* Entry::*name_field) {
  std::vector<char> buffer(1024);
  for (;;) {
    Entry entry{};
    Entry* found = nullptr;
    const int error = lookup(id, &entry, buffer.data(), buffer.size(), &found);
    // ERANGE means the entry did not fit; doubling from 1024 ends at 1 MiB, where another ERANGE
    // yields the number.
    if (error == ERANGE && buffer.size() < (1U << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // An id without an entry gives error 0 and a null found.
    if (error == 0 && found != nullptr && found->*name_field != nullptr &&
        *(found->*name_field) != '\0') {
      return found->*name_field;
    }
    return std::to_string(id);
  }
}

}  // namespace

std::string UserName(uid_t uid) {
  return AccountName<struct passwd>(uid, getpwuid_r, &passwd::pw_name);
}

// The member list shares the buffer, so big groups need more room.
std::string GroupName(gid_t gid) {
  return AccountName<struct group>(gid, getgrgid_r, &group::gr_name);
}

}  // namespace platform::internal
