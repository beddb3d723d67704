// SPDX-License-Identifier: MIT
// What the history keeps of each user, in parts of a few thousand users each, as the blobs of
// the tables `roster`, `state` and `changes` (docs/history.md gives their bytes):
//   - a roster part: the identities of 4,096 records of USERS.DAT as a run found them, in the
//     file's order (part -1: the identities missing from the file, kept should they come back);
//   - a state part: for the identities of 4,096 ids, the counters and the growth in the open
//     week, month and year, as of one run;
//   - a run's changes to one state part: who changed, came, left or was dropped that night.
// A part is read whole and checked against its checksum before any of it is used.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace history::internal {

// Records of USERS.DAT, and ids of identities, per part.
inline constexpr std::uint32_t kPartSize = 4096;
inline constexpr std::int64_t kMissingPart = -1;

// A user's five counters, indexed by model::Counter.
using Counters = std::array<std::int32_t, 5>;
// How much each counter grew in a period: never below 0.
using Growth = std::array<std::int32_t, 5>;
inline constexpr std::size_t kPeriods = 3;  // week, month, year

struct RosterEntry {
  std::uint32_t id = 0;
  std::string name;  // as stored in USERS.DAT, code page 865
  // The run he was last in USERS.DAT, for the identities missing from it; 0 in the parts of
  // the file's records, whose identities were all there.
  std::uint32_t last_seen = 0;
  bool operator==(const RosterEntry&) const = default;
};

// A part of the roster: its identities in order, their names in one text, so that a big
// board's million names are a few hundred allocations.
class RosterPart {
 public:
  RosterPart() = default;
  explicit RosterPart(const std::vector<RosterEntry>& entries) {
    for (const RosterEntry& entry : entries) Add(entry.id, entry.name, entry.last_seen);
  }
  void Add(std::uint32_t id, std::string_view name, std::uint32_t last_seen = 0) {
    const auto length = static_cast<std::uint8_t>(std::min<std::size_t>(name.size(), 255));
    slots_.push_back({id, static_cast<std::uint32_t>(names_.size()), last_seen, length});
    names_.append(name.substr(0, length));
  }
  void Reserve(std::size_t entries, std::size_t name_bytes) {
    slots_.reserve(entries);
    names_.reserve(name_bytes);
  }
  void Clear() {
    slots_.clear();
    names_.clear();
  }
  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  std::uint32_t id(std::size_t i) const { return slots_[i].id; }
  void set_id(std::size_t i, std::uint32_t id) { slots_[i].id = id; }
  std::string_view name(std::size_t i) const {
    return std::string_view(names_).substr(slots_[i].at, slots_[i].length);
  }
  std::uint32_t last_seen(std::size_t i) const { return slots_[i].last_seen; }
  RosterEntry Entry(std::size_t i) const {
    return {.id = id(i), .name = std::string(name(i)), .last_seen = last_seen(i)};
  }
  std::size_t name_bytes() const { return names_.size(); }

 private:
  struct Slot {
    std::uint32_t id;
    std::uint32_t at;
    std::uint32_t last_seen;
    std::uint8_t length;
  };
  std::string names_;
  std::vector<Slot> slots_;
};

// An identity as of one run: present in USERS.DAT then or not, when last seen, its counters
// then, and its growth in each period of `StatePart::first_runs`.
struct UserState {
  std::uint32_t id = 0;
  bool present = false;
  std::uint32_t last_seen = 0;  // the run
  Counters last{};
  std::array<Growth, kPeriods> growth{};
};

struct StatePart {
  std::uint32_t as_of = 0;                           // the run
  std::array<std::uint32_t, kPeriods> first_runs{};  // the periods the growth is of
  std::vector<UserState> users;                      // by id
};

// What one run found of an identity.
enum class ChangeKind : std::uint8_t {
  kCounters = 0,  // the same user, with these counters now
  kNew = 1,       // a new identity, with these counters
  kMissing = 2,   // not in USERS.DAT this run
  kDropped = 3,   // forgotten: missing long enough, or another account took his name
};
struct Change {
  std::uint32_t id = 0;
  ChangeKind kind = ChangeKind::kCounters;
  Counters counters{};  // kCounters and kNew
};

std::string EncodeRoster(const RosterPart& entries);

// A run's changes to every part they touch, in one blob: a directory of the parts and their
// lengths, then each part's changes as EncodeChanges writes them. One row a run, which goes
// whole when no part needs it any more.
std::string EncodeRunChanges(const std::vector<std::pair<std::int64_t, std::string>>& parts);
// The directory at the start of such a blob: its length first, so that it is read alone.
inline constexpr std::size_t kRunChangesHeaderBytes = 20;
// How many bytes of directory follow the header; nullopt when the header is not such a blob's.
std::optional<std::size_t> RunChangesDirectoryBytes(std::string_view header);
// Each part's changes' place in the blob, by part; nullopt when the directory is damaged.
struct PartSlice {
  std::int64_t part = 0;
  std::size_t at = 0;
  std::size_t length = 0;
};
std::optional<std::vector<PartSlice>> DecodeRunChangesDirectory(std::string_view header,
                                                                std::string_view directory,
                                                                std::size_t blob_bytes);
std::string EncodeState(const StatePart& part, std::int64_t part_number);
std::string EncodeChanges(std::span<const Change> changes, std::int64_t part_number);

// Each nullopt when the bytes are not such a part, or its ids are not of `part_number`.
std::optional<RosterPart> DecodeRoster(std::string_view bytes);
std::optional<StatePart> DecodeState(std::string_view bytes, std::int64_t part_number);
std::optional<std::vector<Change>> DecodeChanges(std::string_view bytes, std::int64_t part_number);

constexpr std::int64_t PartOf(std::uint32_t id_or_record) { return id_or_record / kPartSize; }

}  // namespace history::internal
