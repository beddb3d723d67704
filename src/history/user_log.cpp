// SPDX-License-Identifier: MIT
// The users of tonight's scan, with the ordinals that tell apart users of one name. The scan
// runs at the speed of the page cache, so a user costs one stored entry and one probe of a flat
// index that holds, for each name, its last user so far.
#include <functional>

#include "history/history.h"
#include "history/internal/flat_index.h"

namespace history {

struct UserLog::Ordinals {
  internal::FlatIndex last_of_name;
};

void UserLog::Add(const model::User& user, RankAs rank) {
  if (!ordinals_) ordinals_ = std::make_shared<Ordinals>();
  const std::uint64_t hash = std::hash<std::string_view>{}(user.name);
  const auto index = static_cast<std::uint32_t>(users_.size());
  std::uint32_t ordinal = 0;
  std::uint32_t* last = ordinals_->last_of_name.Find(
      hash, [&](std::uint32_t k) { return users_[k].name == user.name; });
  if (last != nullptr) {
    ordinal = users_[*last].ordinal + 1;
    *last = index;
  } else {
    ordinals_->last_of_name.Insert(hash, index);
  }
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
