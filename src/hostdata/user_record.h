// One user of USERS.DAT, decoded from its 1024-byte record.
//
// UserRecord (record 0 is the SysOp); counters are signed 32-bit LE:
//   offset   0  1+n bytes  name: length byte n, then n characters
//   offset 199  4 bytes    CounterA
//   offset 203  4 bytes    CounterAAtReset
//   offset 207  4 bytes    CounterB
//   offset 211  4 bytes    CounterBAtReset
//   offset 215  4 bytes    CounterC
//   offset 219  4 bytes    CounterCAtReset
//   offset 223  4 bytes    RankedCount (drives both rankings)
//   offset 227  4 bytes    RankedCountAtReset
//   offset 231  8 bytes    not read
//   offset 239  4 bytes    OnlineMinutes
//   offset 243  4 bytes    OnlineMinutesAtReset
//   offset 247 28 bytes    not read
//   offset 275  1 byte     NotRanked: 0 may be ranked, any other value never (still totalled)
//   offset 276 748 bytes   not read
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "hostdata/totals.h"
#include "textutil/text.h"

namespace hostdata {

inline constexpr std::size_t kUserRecordBytes = 1024;

namespace user_record_offsets {
inline constexpr std::size_t kName = 0;
inline constexpr std::size_t kCounterA = 199;
inline constexpr std::size_t kCounterAAtReset = 203;
inline constexpr std::size_t kCounterB = 207;
inline constexpr std::size_t kCounterBAtReset = 211;
inline constexpr std::size_t kCounterC = 215;
inline constexpr std::size_t kCounterCAtReset = 219;
inline constexpr std::size_t kRankedCount = 223;
inline constexpr std::size_t kRankedCountAtReset = 227;
inline constexpr std::size_t kOnlineMinutes = 239;
inline constexpr std::size_t kOnlineMinutesAtReset = 243;
inline constexpr std::size_t kNotRanked = 275;
}  // namespace user_record_offsets

struct UserRecord {
  textutil::Text255 name;  // as stored; the length byte is taken as it stands
  Totals counters;         // this user's ten counter fields
  bool not_ranked = false;
};

UserRecord DecodeUserRecord(std::span<const std::uint8_t, kUserRecordBytes> record);

// Adds each of the ten fields of `user` to `totals`, wrapping around modulo 2^32.
void AddToTotals(Totals& totals, const Totals& user);

}  // namespace hostdata
