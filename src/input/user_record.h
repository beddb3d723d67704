// SPDX-License-Identifier: MIT
// One user of USERS.DAT, decoded from its 1024-byte record (layout in user_record_layout.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "input/internal/little_endian.h"
#include "input/user_record_layout.h"
#include "model/user.h"

namespace input {

using UserRecordBytes = std::span<const std::uint8_t, user_record::kBytes>;

// The user's name points into `record`. Inline: the scan decodes every record of a big board.
inline model::User DecodeUserRecord(UserRecordBytes record) {
  namespace at = user_record;
  auto counter = [&](std::size_t offset) { return internal::LoadI32Le(record, offset); };
  const std::size_t length = record[at::kName];
  // The name's code-page-865 bytes seen as chars, where the texts hold them; not a record cast.
  const char* name = reinterpret_cast<const char*>(record.data()) + at::kName + 1;
  return model::User{
      .name = std::string_view(name, length),
      .counters =
          model::Totals{
              .counter_a = counter(at::kCounterA),
              .counter_a_at_reset = counter(at::kCounterAAtReset),
              .ranked_count = counter(at::kRankedCount),
              .ranked_count_at_reset = counter(at::kRankedCountAtReset),
              .online_minutes = counter(at::kOnlineMinutes),
              .online_minutes_at_reset = counter(at::kOnlineMinutesAtReset),
              .counter_c = counter(at::kCounterC),
              .counter_c_at_reset = counter(at::kCounterCAtReset),
              .counter_b = counter(at::kCounterB),
              .counter_b_at_reset = counter(at::kCounterBAtReset),
          },
      .not_ranked = record[at::kNotRanked] != 0,
  };
}

}  // namespace input
