// SPDX-License-Identifier: MIT
// The users of tonight's scan, with the ordinals that tell apart users of one name. The scan
// runs at the speed of the page cache, so a user costs one stored entry and one lookup of a
// hash: users of one name are chained by index, never by a copy of the name.
#include <functional>
#include <unordered_map>

#include "history/history.h"

namespace history {

struct UserLog::Ordinals {
  // The last user of each name's hash, and for every user the one before of the same hash.
  std::unordered_map<std::size_t, std::uint32_t> last_of_hash;
  std::vector<std::uint32_t> previous_of_hash;
};

namespace {
constexpr std::uint32_t kNoUser = 0xFFFFFFFFu;
}  // namespace

void UserLog::Add(const model::User& user, RankAs rank) {
  if (!ordinals_) ordinals_ = std::make_shared<Ordinals>();
  Ordinals& ordinals = *ordinals_;
  const std::size_t hash = std::hash<std::string_view>{}(user.name);
  const auto index = static_cast<std::uint32_t>(users_.size());
  const auto [slot, inserted] = ordinals.last_of_hash.try_emplace(hash, index);
  std::uint32_t previous = kNoUser;
  std::uint32_t ordinal = 0;
  if (!inserted) {
    previous = slot->second;
    slot->second = index;
    for (std::uint32_t k = previous; k != kNoUser; k = ordinals.previous_of_hash[k]) {
      if (users_[k].name == user.name) {
        ordinal = users_[k].ordinal + 1;
        break;
      }
    }
  }
  ordinals.previous_of_hash.push_back(previous);
  SeenUser& seen = users_.emplace_back();
  seen.name.assign(user.name);
  seen.ordinal = ordinal;
  for (const model::Counter counter :
       {model::Counter::kCalls, model::Counter::kMessages, model::Counter::kUploads,
        model::Counter::kDownloads, model::Counter::kTimeOnLine}) {
    seen.counters[static_cast<std::size_t>(counter)] =
        user.counters.*model::FieldsOf(counter).value;
  }
  seen.rank = rank;
}

void UserLog::Clear() {
  users_.clear();
  ordinals_.reset();
}

}  // namespace history
