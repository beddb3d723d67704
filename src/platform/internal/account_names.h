// SPDX-License-Identifier: MIT
// The names of users and groups as the system knows them, for the causes that name an account.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform::internal {

// The user's or group's name, else its number.
std::string UserName(uid_t uid);
std::string GroupName(gid_t gid);

}  // namespace platform::internal
