// SPDX-License-Identifier: MIT
// A month of a board's history as the web page is given it: three lists, every kind of
// movement, a race in which one user overtakes another and a new user joins, a closed month
// with its hall of fame, and forty nights of totals. Shared by the page's tests and the tool
// that writes the page for tidy and the browser.
#pragma once

#include "model/history.h"
#include "web/site.h"

namespace web_fixture {

model::HistoryView MonthOfHistory();
web::SiteTexts MonthTexts();

}  // namespace web_fixture
