// SPDX-License-Identifier: MIT
// USERS.DAT's record layout, written once: the scan decodes by it and mkboard encodes by it.
//
// UserRecord, 1024 bytes (record 0 is the SysOp); counters are signed 32-bit LE:
//   offset   0  1+n bytes  name: length byte n, then n characters (n up to 198 ends before
//                          CounterA; the scan takes a larger length byte as it stands)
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
// Header-only and free of other headers of this project, so that tools can share it.
#pragma once

#include <cstddef>

namespace input::user_record {

inline constexpr std::size_t kBytes = 1024;

inline constexpr std::size_t kName = 0;
inline constexpr std::size_t kNameFieldBytes = 199;  // the length byte and 198 characters
inline constexpr std::size_t kNameMaxStored = kNameFieldBytes - 1;
inline constexpr std::size_t kLengthByteMax = 255;

inline constexpr std::size_t kCounterBytes = 4;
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
inline constexpr std::size_t kNotRankedBytes = 1;

// Every field ends inside the record, and the fields do not overlap.
static_assert(kName + kNameFieldBytes <= kCounterA);
static_assert(kName + 1 + kLengthByteMax <= kBytes, "any length byte stays inside the record");
static_assert(kCounterA + kCounterBytes <= kCounterAAtReset);
static_assert(kCounterAAtReset + kCounterBytes <= kCounterB);
static_assert(kCounterB + kCounterBytes <= kCounterBAtReset);
static_assert(kCounterBAtReset + kCounterBytes <= kCounterC);
static_assert(kCounterC + kCounterBytes <= kCounterCAtReset);
static_assert(kCounterCAtReset + kCounterBytes <= kRankedCount);
static_assert(kRankedCount + kCounterBytes <= kRankedCountAtReset);
static_assert(kRankedCountAtReset + kCounterBytes <= kOnlineMinutes);
static_assert(kOnlineMinutes + kCounterBytes <= kOnlineMinutesAtReset);
static_assert(kOnlineMinutesAtReset + kCounterBytes <= kNotRanked);
static_assert(kNotRanked + kNotRankedBytes <= kBytes);

}  // namespace input::user_record
