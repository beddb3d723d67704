// SPDX-License-Identifier: MIT
// The names as the public sees them: a user in the web's file of private names is left off
// every page, chart, feed and figure of the web folder, and with short names every other is
// shown as "Anne B.". The board's own bulletins keep every name.
#pragma once

#include <functional>
#include <string_view>

#include "model/history.h"
#include "model/top_table.h"

namespace web {

// The name a table holds in place of one left off: no user's name can be it (a control
// character), and each page, chart and feed writes its own language's word where it stands.
inline constexpr std::string_view kLeftOffName = "\x1F";

struct PublicNames {
  // True for a name of the file of private names, asked of the name without the SysOp's mark.
  std::function<bool(std::string_view cp865)> is_private;
  bool short_names = false;

  // `name` as the public sees it: `left_off` for a private one; with short names the last word
  // cut to its first letter and a full stop; the SysOp's mark kept.
  model::TopName Shown(std::string_view name, std::string_view left_off = kLeftOffName) const;

  // True when every name is shown as it is: nothing is private and names are not shortened.
  bool ShowsEveryName() const { return !is_private && !short_names; }

  void Apply(model::TopTable& table, std::string_view left_off = kLeftOffName) const;
  // Every name of the view: its tables, the periods', the hall of fame and the race.
  void Apply(model::HistoryView& view, std::string_view left_off = kLeftOffName) const;
};

// `name` without the SysOp's mark: the whole " (SysOp)", or what of it a cut name kept.
std::string_view WithoutSysOpMark(std::string_view name);

}  // namespace web
