// One user of USERS.DAT, decoded from its 1024-byte record (layout in user_record_layout.h).
#pragma once

#include <cstdint>
#include <span>

#include "hostdata/user_record_layout.h"
#include "model/user.h"

namespace hostdata {

using UserRecordBytes = std::span<const std::uint8_t, user_record::kBytes>;

// The user's name points into `record`.
model::User DecodeUserRecord(UserRecordBytes record);

}  // namespace hostdata
