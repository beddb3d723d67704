// Decoding user records and summing their counters.
#include "hostdata/user_record.h"

#include "hostdata/internal/little_endian.h"

namespace hostdata {

// Builds a user from one raw record by fixed offsets. The span's fixed extent makes the record's
// size part of the type, so no length is tested here.
UserRecord DecodeUserRecord(std::span<const std::uint8_t, kUserRecordBytes> record) {
  namespace at = user_record_offsets;
  auto counter = [&](std::size_t offset) { return internal::LoadI32Le(record, offset); };
  UserRecord user;
  // The name is stored as a length byte followed by its characters; a length of 0 leaves the name
  // empty.
  const std::size_t length = record[at::kName];
  for (std::size_t i = 1; i <= length; ++i) user.name.Append(static_cast<char>(record[i]));
  user.counters = Totals{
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
  };
  // Any nonzero byte sets the flag, not just 1.
  user.not_ranked = record[at::kNotRanked] != 0;
  return user;
}

// Adds one user's counters into the running sums in place, so each user must be passed once per
// scan. Sums wrap: 2147483647 plus 1 becomes -2147483648. As every field wraps modulo 2^32,
// WrappingSub of a sum and its at-reset partner still gives the right difference whenever that
// difference fits in 32 bits.
void AddToTotals(Totals& totals, const Totals& user) {
  totals.counter_a = WrappingAdd(totals.counter_a, user.counter_a);
  totals.counter_a_at_reset = WrappingAdd(totals.counter_a_at_reset, user.counter_a_at_reset);
  totals.ranked_count = WrappingAdd(totals.ranked_count, user.ranked_count);
  totals.ranked_count_at_reset =
      WrappingAdd(totals.ranked_count_at_reset, user.ranked_count_at_reset);
  totals.online_minutes = WrappingAdd(totals.online_minutes, user.online_minutes);
  totals.online_minutes_at_reset =
      WrappingAdd(totals.online_minutes_at_reset, user.online_minutes_at_reset);
  totals.counter_c = WrappingAdd(totals.counter_c, user.counter_c);
  totals.counter_c_at_reset = WrappingAdd(totals.counter_c_at_reset, user.counter_c_at_reset);
  totals.counter_b = WrappingAdd(totals.counter_b, user.counter_b);
  totals.counter_b_at_reset = WrappingAdd(totals.counter_b_at_reset, user.counter_b_at_reset);
}

}  // namespace hostdata
