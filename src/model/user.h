// SPDX-License-Identifier: MIT
// One user as the scan of USERS.DAT hands it on: decoded, but not yet judged.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/totals.h"

namespace model {

struct User {
  // The name as stored, its length byte taken as it stands (up to 255 bytes). It points into
  // the scan's buffer and is valid only while the user is being handed on.
  std::string_view name;
  Totals counters;  // this user's ten counter fields
  bool not_ranked = false;
  // Where the user stands in USERS.DAT: 0 for the SysOp's record, 1 for the next.
  std::uint32_t record = 0;
};

}  // namespace model
