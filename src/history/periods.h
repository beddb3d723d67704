// SPDX-License-Identifier: MIT
// The calendar of the history: a run's moment as the database's text, and the week, month and
// year it falls in, on the board's local clock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/history.h"
#include "model/reset_date.h"
#include "model/top_list.h"

namespace history {

// "2026-12-24 03:00:00": sorts as the moments do, and reads as the SysOp's clock.
std::string TimeText(const model::RunTime& time);
std::optional<model::RunTime> ParseTimeText(std::string_view text);

// "2026-12-21" for the week (its first day), "2026-12" for the month, "2026" for the year.
std::string PeriodId(model::PeriodKind kind, const model::RunTime& time, model::WeekStart start);

// The reset date as "1996-03-01", its two-digit year read as the host does (80 to 99: 19xx).
std::string ResetDateText(const model::ResetDateRecord& reset);

// The names the database keeps: "week", "month", "year"; "all_time", "since_reset", ...;
// "calls", "messages", ...
std::string_view PeriodKindName(model::PeriodKind kind);
model::TableKind TableKindOf(model::PeriodKind kind);
std::string_view TableKindName(model::TableKind kind);
std::optional<model::TableKind> TableKindNamed(std::string_view name);
std::optional<model::Counter> CounterNamed(std::string_view name);

}  // namespace history
