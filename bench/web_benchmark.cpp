// SPDX-License-Identifier: MIT
// velmoran-web-benchmark: what rendering the web site and the figures costs a night, in memory,
// without the files. The view is the tests' month of history (tests/web/site_fixture) as it
// is, and widened to the size of the sample board's page: six lists (the fixture's three twice
// over) with two bulletins each in each language, index.html 109 KB, as the sample board's
// settings make it about 103 KB on a board of 10,000 users.
//   velmoran-web-benchmark [--benchmark_repetitions=N ...]   (Google Benchmark's options)
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bulletin/figures_json.h"
#include "model/history.h"
#include "web/site.h"
#include "web/site_fixture.h"

namespace {

// Each list once more under another key, so the page holds twice the fixture's lists.
void DoubleTheLists(std::vector<model::RunTable>& tables) {
  const std::size_t count = tables.size();
  for (std::size_t i = 0; i < count; ++i) {
    model::RunTable copy = tables[i];
    copy.list += "2";
    tables.push_back(copy);
  }
}

model::HistoryView BoardSizedView() {
  model::HistoryView view = web_fixture::MonthOfHistory();
  DoubleTheLists(view.tables);
  for (auto* periods : {&view.open, &view.last_closed, &view.closed}) {
    for (model::PeriodStandings& standings : *periods) DoubleTheLists(standings.tables);
  }
  return view;
}

web::SiteTexts BoardSizedTexts(const model::HistoryView& view) {
  web::SiteTexts texts = web_fixture::MonthTexts();
  for (web::PageLanguage& language : texts.languages) {
    const web::Bulletin bulletin = language.bulletins.front();
    language.bulletins.clear();
    for (const model::RunTable& table : view.tables) {
      if (table.kind != model::TableKind::kAllTime) continue;
      for (int copy = 0; copy < 2; ++copy) {
        language.bulletins.push_back({table.list, bulletin.title, bulletin.cp865});
      }
    }
  }
  return texts;
}

std::size_t SiteBytes(const std::vector<web::SiteFile>& files) {
  std::size_t bytes = 0;
  for (const web::SiteFile& file : files) bytes += file.bytes.size();
  return bytes;
}

void RenderTheSite(benchmark::State& state, const model::HistoryView& view,
                   const web::SiteTexts& texts) {
  const std::size_t bytes = SiteBytes(web::RenderSite(view, texts));
  for (auto _ : state) {
    std::vector<web::SiteFile> files = web::RenderSite(view, texts);
    benchmark::DoNotOptimize(files.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
  state.counters["site_bytes"] = static_cast<double>(bytes);
}

void BM_RenderSiteOfTheTestsMonth(benchmark::State& state) {
  RenderTheSite(state, web_fixture::MonthOfHistory(), web_fixture::MonthTexts());
}
BENCHMARK(BM_RenderSiteOfTheTestsMonth)->Unit(benchmark::kMicrosecond);

void BM_RenderSiteOfABoardSizedPage(benchmark::State& state) {
  const model::HistoryView view = BoardSizedView();
  RenderTheSite(state, view, BoardSizedTexts(view));
}
BENCHMARK(BM_RenderSiteOfABoardSizedPage)->Unit(benchmark::kMicrosecond);

// The figures with the history, as the run writes them for the web folder: every list's
// tables, the periods and the hall of fame of the board-sized view.
void BM_FiguresJsonOfABoardSizedView(benchmark::State& state) {
  const model::HistoryView view = BoardSizedView();
  bulletin::RunFigures figures;
  figures.program = "velmoran";
  figures.with_lists = true;
  figures.history = &view;
  figures.own_key = "BULLET";
  for (const model::RunTable& table : view.tables) {
    if (table.kind == model::TableKind::kAllTime) {
      figures.lists.push_back({table.counter, table.list, table.list, table.places, {}});
    } else {
      for (bulletin::ListFigures& list : figures.lists) {
        if (list.key == table.list) list.period_top = table.places;
      }
    }
  }
  figures.all_time_top = figures.lists.front().all_time_top;
  figures.period_top = figures.lists.front().period_top;
  const std::size_t bytes = bulletin::RenderRunFiguresJson(figures).size();
  for (auto _ : state) {
    std::string json = bulletin::RenderRunFiguresJson(figures);
    benchmark::DoNotOptimize(json.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
  state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FiguresJsonOfABoardSizedView)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
