// SPDX-License-Identifier: MIT
// The run's sequence: the driver composes the steps and owns what they hand each other.
#include "driver/run.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "bulletin/bulletin_content.h"
#include "bulletin/figures_json.h"
#include "bulletin/period_bulletin.h"
#include "bulletin/report_stamp.h"
#include "bulletin/top_ten_bulletin.h"
#include "dosenv/dos.h"
#include "dosenv/environment_checks.h"
#include "dosenv/multitasker.h"
#include "dosenv/run_end.h"
#include "driver/forget_history.h"
#include "driver/stops.h"
#include "history/history.h"
#include "input/exclusion_file.h"
#include "input/history_path.h"
#include "input/host_config.h"
#include "input/language_files.h"
#include "input/reset_date.h"
#include "input/settings_file.h"
#include "input/user_scan.h"
#include "model/reset_date.h"
#include "model/sysop_mode.h"
#include "model/top_list.h"
#include "output/whole_file.h"
#include "platform/console.h"
#include "platform/posix_platform.h"
#include "ranking/exclusion_list.h"
#include "ranking/user_tally.h"
#include "textutil/cp865.h"
#include "textutil/upcase.h"
#include "web/public_names.h"
#include "web/site.h"

namespace driver {
namespace {

int EndForLackOfMemory(platform::Console& console) {
  return ReportStop(
      console, {.kind = dosenv::StopKind::kNotEnoughMemory, .file = {}, .cause = {}, .where = {}});
}

// The run's deepest stack, measured, is about 24 KiB (32 KiB under the sanitizers); twice the
// most leaves room for what the system puts on the stack before the program starts. Under a
// smaller stack limit (ulimit -s) the run would die of SIGSEGV part of the way through.
constexpr std::int64_t kStackBytesNeeded = std::int64_t{64} * 1024;

struct RunState {
  dosenv::MultitaskerKind multitasker = dosenv::MultitaskerKind::NoMultitasker;
  ranking::ExclusionList exclusions;
  // The names the web page never shows ([web] private_names).
  ranking::ExclusionList private_names;
  input::HostConfig host_config;
  model::ResetDateRecord reset_date;
  model::SysOpMode sysop_mode = model::SysOpMode::None;
  std::optional<model::Settings> settings;
  ranking::Standings standings;
  bulletin::ReportStamp stamp;
  std::string own_key;  // the run's own list's: parameter 2's
  // With a history in the settings only. A history that fails waits with its stop until the
  // board's own bulletins are made: they never need it.
  std::unique_ptr<history::History> history;
  std::optional<dosenv::Stop> history_stop;
  model::RunMoment started;
  std::optional<model::HistoryView> view;

  const std::vector<model::TopList>& lists() const {
    static const std::vector<model::TopList> kNone;
    return settings ? settings->lists : kNone;
  }
};

// A list's bulletin shows the language file's lines but where the list has its own.
model::LanguageTexts ListTexts(const model::LanguageTexts& language, const model::TopList& list,
                               textutil::Text<1> letter) {
  model::LanguageTexts texts = language;
  for (const model::ListTexts& own : list.texts) {
    if (own.letter != letter) continue;
    if (own.title) texts[0].Assign(*own.title);
    if (own.value_heading) texts[3].Assign(*own.value_heading);
    if (own.totals_caption) texts[4].Assign(*own.totals_caption);
  }
  return texts;
}

// A history's failure, from opening to the view: kept until the board's bulletins are made.
template <typename Step>
void WithHistory(RunState& state, const Step& step) {
  if (!state.history) return;
  try {
    step(*state.history);
  } catch (const dosenv::Stop& stop) {
    state.history_stop = stop;
    state.history.reset();
  }
}

// A user of the scan as the history takes him.
history::ScannedUser ScannedOf(const model::User& user, history::RankAs rank, bool counted) {
  history::ScannedUser scanned{
      .record = user.record, .name = user.name, .counters = {}, .rank = rank, .counted = counted};
  for (std::size_t c = 0; c < scanned.counters.size(); ++c) {
    scanned.counters[c] = user.counters.*model::FieldsOf(static_cast<model::Counter>(c)).value;
  }
  return scanned;
}

// Hands the scan's users to the ranking step and the history.
class Tally final : public input::UserVisitor {
 public:
  explicit Tally(RunState& state) : state_(state) {}
  void VisitSysOp(const model::User& sysop) override {
    ranking::TallySysOp(state_.standings, sysop, state_.sysop_mode, state_.exclusions);
    const history::RankAs rank = state_.sysop_mode == model::SysOpMode::Include
                                     ? history::RankAs::kSysOp
                                     : history::RankAs::kNever;
    const bool counted = state_.sysop_mode != model::SysOpMode::None;
    WithHistory(state_, [&](history::History& h) { h.Take(ScannedOf(sysop, rank, counted)); });
  }
  void VisitUser(const model::User& user) override {
    ranking::TallyUser(state_.standings, user, state_.exclusions);
    if (!state_.history) return;
    const history::RankAs rank = user.not_ranked || ranking::MarkedWithAt(user.name)
                                     ? history::RankAs::kNever
                                     : history::RankAs::kName;
    WithHistory(state_, [&](history::History& h) { h.Take(ScannedOf(user, rank, true)); });
  }
  void StartOver() override {
    state_.standings = ranking::StandingsFor(state_.lists());
    WithHistory(state_, [](history::History& h) { h.StartOver(); });
  }

 private:
  RunState& state_;
};

// The configuration record is read into a heap block, as on the host, and decoded at once.
input::HostConfig ReadHostConfig(dosenv::Dos& dos, std::string_view path) {
  dosenv::EnsureHeap(dos.platform.memory, static_cast<std::int32_t>(input::kHostConfigBytes),
                     "VELMORAN.Cfg");
  const auto block = std::make_unique<input::HostConfigBlock>();
  return input::ReadHostConfig(dos, *block, path);
}

// The screen shows the name upper-cased; the file keeps the name as given. Not cut: a path
// longer than a text holds is still shown whole.
std::string UpcasedName(std::string_view name) {
  std::string upper;
  for (char c : name) {
    upper.push_back(static_cast<char>(textutil::UpcaseChar(static_cast<std::uint8_t>(c))));
  }
  return upper;
}

// One language's two bulletins, each whole: <base>.<letter>, then <base>.GR<letter>. They are
// given back for the web page, which shows the ANSI one.
bulletin::TopTenBulletins WriteBulletins(dosenv::Dos& dos, output::Publication& publication,
                                         std::string_view base_name, std::string_view letter,
                                         const bulletin::BulletinContent& content) {
  const std::string first(letter.substr(0, 1));
  const std::string ascii_name = std::string(base_name) + "." + first;
  bulletin::TopTenBulletins bulletins = bulletin::RenderTopTenBulletins(content);
  publication.Stage(dos,
                    {.path = ascii_name,
                     .progress = "Making ASCII-bulletin : " + UpcasedName(ascii_name),
                     .cannot_create = dosenv::StopKind::kAsciiBulletinNotCreated,
                     .cannot_write = dosenv::StopKind::kAsciiBulletinNotWritten},
                    bulletins.ascii);
  const std::string ansi_name = std::string(base_name) + ".GR" + first;
  publication.Stage(dos,
                    {.path = ansi_name,
                     .progress = "Making ANSI -bulletin : " + UpcasedName(ansi_name),
                     .cannot_create = dosenv::StopKind::kAnsiBulletinNotCreated,
                     .cannot_write = dosenv::StopKind::kAnsiBulletinNotWritten},
                    bulletins.ansi);
  return bulletins;
}

// Created through the retrying create like a bulletin, so a web server reading it meanwhile
// gets the old file or the new one.
void WriteFigures(dosenv::Dos& dos, output::Publication& publication, const std::string& path,
                  const bulletin::RunFigures& figures) {
  publication.Stage(dos,
                    {.path = path,
                     .progress = "Making JSON-figures   : " + path,
                     .cannot_create = dosenv::StopKind::kFiguresNotCreated,
                     .cannot_write = dosenv::StopKind::kFiguresNotWritten,
                     .regular_file_only = true},
                    bulletin::RenderRunFiguresJson(figures));
}

// The run's files that the settings do not name, which the history's path may not be either.
std::vector<input::RunFile> FilesBesideTheHistory(const CommandLine& command_line,
                                                  const RunOptions& options,
                                                  const model::Settings& settings) {
  using Form = input::RunFile::Form;
  std::vector<input::RunFile> files = input::FilesOfSettings(settings);
  input::AddBulletins(files, command_line.Parameter(2), "parameter 2's");
  files.push_back(
      {Form::kName, command_line.Parameter(1), "is the configuration file, parameter 1"});
  if (const std::optional<std::string_view> exclusions = command_line.OptionalParameter(4)) {
    files.push_back({Form::kName, std::string(*exclusions), "is the exclusion file, parameter 4"});
  }
  input::AddFilesOfTheRunFolder(files);
  if (options.figures_path) {
    files.push_back({Form::kName, *options.figures_path, "is the figures file, VELMORAN_JSON"});
  }
  return files;
}

// The run's moment as the history knows it: the local time, and the instant it is.
model::RunMoment ReadRunMoment(platform::Clock& clock) {
  const platform::ClockReading reading = clock.Read();
  return {.local = {.year = reading.local.year,
                    .month = reading.local.month,
                    .day = reading.local.day,
                    .hour = reading.local.hours,
                    .minute = reading.local.minutes,
                    .second = reading.local.seconds},
          .utc = reading.utc_seconds,
          .utc_offset = reading.utc_offset_seconds};
}

// A text of a bulletin as the page shows it: UTF-8, the blanks that pad it left off.
std::string PageText(std::string_view cp865) {
  std::string utf8 = textutil::Cp865ToUtf8(cp865);
  while (!utf8.empty() && utf8.back() == ' ') utf8.pop_back();
  return utf8;
}

// What the web page shows of one language: its words and lang from [web.texts.<c>] (English
// without), each list's caption (its title in this language; the run's own list the language
// file's first line) and the night's bulletins as callers see them, with the names the page may
// show.
class WebLanguage {
 public:
  WebLanguage(const model::Settings& settings, const web::PublicNames& names,
              const input::LanguageFile& language, const model::LanguageTexts& texts,
              std::string_view own_bulletin)
      : names_(names) {
    page_.letter = language.letter;
    // Without words of its own a language's page is English: named so for E, else by its letter.
    if (language.letter != textutil::Text<1>("E")) {
      page_.words.Set(model::Word::kLanguageName, PageText(language.letter.view()));
    }
    for (const model::WebLanguage& own : settings.web->languages) {
      if (own.letter != language.letter) continue;
      page_.lang = own.lang;
      // A language's name is its tag until the settings give it one; E's stays "English".
      if (language.letter != textutil::Text<1>("E")) {
        page_.words.Set(model::Word::kLanguageName, own.lang);
      }
      for (const auto& [word, text] : own.words) page_.words.Set(word, text);
    }
    const std::optional<textutil::Cp865Text> left_off =
        textutil::Utf8ToCp865(page_.words[model::Word::kNameLeftOff]);
    if (left_off) left_off_ = left_off->bytes;
    page_.captions.push_back({model::ListKeyOf(own_bulletin), PageText(texts[0].view())});
    for (const model::TopList& list : settings.lists) {
      for (const model::ListTexts& own : list.texts) {
        if (own.letter == language.letter && own.title) {
          page_.captions.push_back({list.key, PageText(*own.title)});
        }
      }
    }
  }

  // A bulletin of the list `list` as the page shows it: `made`, as the board's callers see it,
  // where the page may show every name.
  void AddBulletin(std::string_view list, const bulletin::BulletinContent& content,
                   const bulletin::TopTenBulletins& made) {
    if (names_.ShowsEveryName()) {
      page_.bulletins.push_back(
          {model::ListKeyOf(list), PageText(content.texts[0].view()), made.ansi});
      return;
    }
    model::TopTable all_time = content.all_time_top;
    model::TopTable period = content.period_top;
    names_.Apply(all_time, left_off_);
    names_.Apply(period, left_off_);
    const bulletin::BulletinContent shown{content.texts,
                                          content.stamp,
                                          all_time,
                                          period,
                                          content.totals,
                                          content.counter,
                                          content.blank_empty_places};
    page_.bulletins.push_back({model::ListKeyOf(list), PageText(content.texts[0].view()),
                               bulletin::RenderTopTenBulletins(shown).ansi});
  }

  web::PageLanguage Take() { return std::move(page_); }

 private:
  const web::PublicNames& names_;
  std::string left_off_ = "(name left off)";  // code page 865, for the bulletins
  web::PageLanguage page_;
};

// The site's texts: the title, each language's page with the one the settings name first.
web::SiteTexts SiteTextsOf(const model::WebSettings& settings,
                           std::vector<web::PageLanguage> languages, const model::RunTime& made,
                           platform::Clock& clock) {
  if (settings.index_language) {
    const auto first = std::find_if(languages.begin(), languages.end(), [&](const auto& page) {
      return page.letter == *settings.index_language;
    });
    if (first != languages.end()) std::rotate(languages.begin(), first, first + 1);
  }
  return {.title = settings.title,
          .languages = std::move(languages),
          .made = made,
          .utc_offset_minutes =
              [&clock](const model::RunTime& time) {
                return clock.UtcOffsetMinutes({.year = time.year,
                                               .month = time.month,
                                               .day = time.day,
                                               .hours = time.hour,
                                               .minutes = time.minute,
                                               .seconds = time.second});
              },
          .figures = settings.figures};
}

// A [web.texts.<c>] or [web] language for a language the board has no file for is a fault of
// the settings, found once the language files are known.
void CheckWebLanguages(const model::Settings& settings,
                       const std::vector<input::LanguageFile>& files) {
  const auto has_file = [&files](const textutil::Text<1>& letter) {
    return std::any_of(files.begin(), files.end(),
                       [&](const input::LanguageFile& file) { return file.letter == letter; });
  };
  const auto fault = [&settings](const model::SettingsPlace& place, std::string what) {
    dosenv::EndRun(dosenv::StopKind::kSettingsFileFaulty, settings.path, {},
                   input::SettingsErrorPlace({place.line, place.column, std::move(what)}));
  };
  for (const model::WebLanguage& language : settings.web->languages) {
    if (!has_file(language.letter)) {
      fault(language.place, std::string("[web.texts.") + language.letter.str() +
                                "] names a language with no language file VELMORAN." +
                                language.letter.str());
    }
  }
  if (settings.web->index_language && !has_file(*settings.web->index_language)) {
    fault(settings.web->index_language_place,
          std::string("\"language\" names a language with no language file VELMORAN.") +
              settings.web->index_language->str());
  }
}

// The web page's files, each written whole into the web folder after the history.
void WriteWebSite(dosenv::Dos& dos, output::Publication& publication,
                  const model::WebSettings& settings, const std::vector<web::SiteFile>& files) {
  // A new board's folder is made at the first run, for a web server to read.
  platform::Result<void> folder =
      dos.platform.files.MakeFolder(settings.folder, /*for_the_public=*/true);
  if (!folder) {
    dosenv::EndRun(dosenv::StopKind::kWebPageNotCreated, settings.folder,
                   std::move(folder).error());
  }
  // The pages refer to the charts, the feeds and the icon: those are put in place first.
  const auto is_page = [](const web::SiteFile& file) { return file.name.ends_with(".html"); };
  std::vector<const web::SiteFile*> in_order;
  for (const web::SiteFile& file : files) {
    if (!is_page(file)) in_order.push_back(&file);
  }
  for (const web::SiteFile& file : files) {
    if (is_page(file)) in_order.push_back(&file);
  }
  for (const web::SiteFile* file_ptr : in_order) {
    const web::SiteFile& file = *file_ptr;
    const std::string path = settings.folder + "/" + file.name;
    publication.Stage(dos,
                      {.path = path,
                       .progress = "Making web page       : " + path,
                       .cannot_create = dosenv::StopKind::kWebPageNotCreated,
                       .cannot_write = dosenv::StopKind::kWebPageNotWritten,
                       .regular_file_only = true,
                       // For a web server to read whatever the run's umask, and no one to write.
                       .for_the_public = true},
                      file.bytes);
  }
}

// Every bulletin of every language, then the figures, each staged in `publication` as it is
// announced.
// The run's figures from `standings` and `view` (none without a history).
bulletin::RunFigures RunFiguresOf(const RunState& state, const ranking::Standings& standings,
                                  const model::HistoryView* view) {
  bulletin::RunFigures figures{.program = "velmoran " VELMORAN_VERSION,
                               .stamp = state.stamp,
                               .sysop_mode = state.sysop_mode,
                               .all_time_top = standings.all_time_top,
                               .period_top = standings.period_top,
                               .totals = standings.totals,
                               .with_lists = state.settings.has_value(),
                               .lists = {}};
  for (std::size_t i = 0; i < state.lists().size(); ++i) {
    figures.lists.push_back({.counter = state.lists()[i].counter,
                             .bulletin = state.lists()[i].bulletin,
                             .key = state.lists()[i].key,
                             .all_time_top = standings.lists[i].all_time_top,
                             .period_top = standings.lists[i].period_top});
  }
  figures.history = view;
  figures.own_key = state.own_key;
  return figures;
}

// Every bulletin of every language, each staged in `publication` as it is announced: the run's
// own, each list's, and with a history each list's period bulletins. With a web page, `pages`
// gets each language's words, captions and bulletins for it.
void WriteBulletinFiles(dosenv::Dos& dos, output::Publication& publication,
                        const CommandLine& command_line, const RunState& state,
                        const std::vector<input::LanguageFile>& languages,
                        const web::PublicNames& names, std::vector<web::PageLanguage>* pages) {
  bool bulletins_written = false;
  const std::string& own_bulletin = command_line.Parameter(2);
  for (const input::LanguageFile& language : languages) {
    const std::optional<model::LanguageTexts> texts =
        input::ReadLanguageTexts(dos, language.letter, language.file_name);
    if (!texts) continue;
    std::optional<WebLanguage> page;
    if (pages != nullptr) page.emplace(*state.settings, names, language, *texts, own_bulletin);
    const bulletin::BulletinContent own{*texts, state.stamp, state.standings.all_time_top,
                                        state.standings.period_top, state.standings.totals};
    const bulletin::TopTenBulletins own_made =
        WriteBulletins(dos, publication, own_bulletin, language.letter, own);
    if (page) page->AddBulletin(own_bulletin, own, own_made);
    for (std::size_t i = 0; i < state.lists().size(); ++i) {
      const model::TopList& list = state.lists()[i];
      const ranking::ListStanding& standing = state.standings.lists[i];
      const model::LanguageTexts list_texts = ListTexts(*texts, list, language.letter);
      const bulletin::BulletinContent content{list_texts,
                                              state.stamp,
                                              standing.all_time_top,
                                              standing.period_top,
                                              state.standings.totals,
                                              list.counter};
      const bulletin::TopTenBulletins made =
          WriteBulletins(dos, publication, list.bulletin, language.letter, content);
      if (page) page->AddBulletin(list.bulletin, content, made);
      if (!state.view) continue;
      for (const model::PeriodBulletin& period : list.periods) {
        const bulletin::PeriodBulletinFigures figures = bulletin::MakePeriodBulletin(
            *texts, language.letter, state.stamp, list, period, *state.view);
        const bulletin::TopTenBulletins period_made =
            WriteBulletins(dos, publication, period.bulletin, language.letter, figures.content());
        if (page) page->AddBulletin(list.bulletin, figures.content(), period_made);
      }
    }
    if (page) pages->push_back(page->Take());
    bulletins_written = true;
  }
  // Only files that are no language file bear the name.
  if (!bulletins_written) input::EndForNoLanguageFile();
}

// The figures of the run (and of the history, when there is one) as JSON.
void WriteFiguresFile(dosenv::Dos& dos, const RunOptions& options, const RunState& state) {
  if (!options.figures_path) return;
  output::Publication publication;
  try {
    WriteFigures(dos, publication, *options.figures_path,
                 RunFiguresOf(state, state.standings, state.view ? &*state.view : nullptr));
  } catch (...) {
    publication.Publish(dos);
    throw;
  }
  publication.Publish(dos);
}

// The web folder's figures: the run's, with the names the page may show.
std::string PublicFiguresJson(const RunState& state, const web::PublicNames& names,
                              std::string_view left_off, const model::HistoryView& view) {
  ranking::Standings standings = state.standings;
  names.Apply(standings.all_time_top, left_off);
  names.Apply(standings.period_top, left_off);
  for (ranking::ListStanding& list : standings.lists) {
    names.Apply(list.all_time_top, left_off);
    names.Apply(list.period_top, left_off);
  }
  model::HistoryView shown = view;
  names.Apply(shown, left_off);
  return bulletin::RenderRunFiguresJson(RunFiguresOf(state, standings, &shown));
}

// Tonight's page, every language's, and its figures: made while the history commits tonight.
std::vector<web::SiteFile> MakeWebPage(const RunState& state, const web::PublicNames& names,
                                       std::vector<web::PageLanguage> pages,
                                       platform::Clock& clock) {
  const model::WebSettings& settings = *state.settings->web;
  model::HistoryView view = *state.view;
  names.Apply(view, web::kLeftOffName);
  const web::SiteTexts texts = SiteTextsOf(settings, std::move(pages), state.started.local, clock);
  std::vector<web::SiteFile> files = web::RenderSite(view, texts);
  if (settings.figures) {
    // The first page's word for a name left off, in code page 865.
    std::string left_off = "(name left off)";
    if (!texts.languages.empty()) {
      const auto word =
          textutil::Utf8ToCp865(texts.languages.front().words[model::Word::kNameLeftOff]);
      if (word) left_off = word->bytes;
    }
    files.push_back({web::kFiguresFile, PublicFiguresJson(state, names, left_off, *state.view)});
  }
  return files;
}

// Tonight's page in the web folder, after the history has recorded tonight.
void WriteWebPage(dosenv::Dos& dos, const model::WebSettings& settings,
                  const std::vector<web::SiteFile>& files) {
  output::Publication page;
  try {
    WriteWebSite(dos, page, settings, files);
  } catch (...) {
    page.Publish(dos);
    throw;
  }
  page.Publish(dos);
}

// `step` on a thread of its own; where no thread can be had, here and now. Its stop is the
// future's.
template <typename Step>
std::future<void> Beside(const Step& step) {
  try {
    return std::async(std::launch::async, step);
  } catch (const std::system_error&) {
    std::promise<void> done;
    try {
      step();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
    return done.get_future();
  }
}

void RunSteps(const CommandLine& command_line, platform::Platform& platform,
              const RunOptions& options, RunState& state) {
  state.multitasker = dosenv::DetectMultitasker(platform.interrupts);
  dosenv::CheckEnvironment(platform.interrupts);
  dosenv::Dos dos{platform, state.multitasker};
  platform::Console& console = platform.console;

  if (command_line.count() < 3) dosenv::EndRun(dosenv::StopKind::kUsage);
  // Before anything else is read: a settings file at fault stops the run with nothing done.
  state.settings = input::ReadSettings(dos, options.settings_path, command_line.Parameter(2));
  state.standings = ranking::StandingsFor(state.lists());
  state.own_key = model::ListKeyOf(command_line.Parameter(2));
  const model::WebSettings* web_settings =
      state.settings && state.settings->web ? &*state.settings->web : nullptr;
  // The web page's languages are the settings' too: one the board has no file for stops the run
  // here, with nothing done.
  if (web_settings != nullptr &&
      (!web_settings->languages.empty() || web_settings->index_language)) {
    CheckWebLanguages(*state.settings, input::FindLanguageFiles(dos));
  }
  const bool with_history = state.settings && state.settings->history;
  if (with_history) {
    input::CheckHistoryPath(dos, *state.settings,
                            FilesBesideTheHistory(command_line, options, *state.settings));
  }
  const input::ExclusionFileReading exclusion_file =
      input::ReadExclusionFile(dos, command_line.OptionalParameter(4),
                               [&](std::string_view line) { state.exclusions.Add(line); });
  // Before anything is written: a caller who asked to be left off is never shown by a slip.
  std::optional<input::ExclusionFileReading> private_names;
  if (web_settings != nullptr && !web_settings->private_names.empty()) {
    private_names =
        input::ReadPrivateNames(dos, web_settings->private_names,
                                [&](std::string_view line) { state.private_names.Add(line); });
  }

  state.host_config = ReadHostConfig(dos, command_line.Parameter(1));
  input::CheckHostVersion(state.host_config.version_word);
  const std::string data_directory(state.host_config.data_directory);
  state.reset_date = input::ReadResetDate(dos, data_directory + "STATFILE");
  state.sysop_mode = ReadSysOpOption(command_line.Parameter(3));
  // Opened once the host's files are known and none of them is the history, before the scan.
  // A history at fault (a path that cannot be followed, a damaged file, one held by another
  // program, a clock behind its last night) waits with its stop until the board's own
  // bulletins are made.
  if (with_history) {
    input::CheckHistoryPath(
        dos, *state.settings,
        {{input::RunFile::Form::kName, data_directory + "STATFILE", "is the host's STATFILE"},
         {input::RunFile::Form::kName, data_directory + "USERS.DAT", "is the host's USERS.DAT"}});
    state.started = ReadRunMoment(platform.clock);
    try {
      model::HistorySettings opened = *state.settings->history;
      opened.path = input::PlaceHistory(dos, opened);
      state.history = history::History::Open(
          opened, state.started, history::ListsOf(state.own_key, state.lists()), state.exclusions);
    } catch (const dosenv::Stop& stop) {
      state.history_stop = stop;
    }
  }

  console.ClearScreen();
  console.Write(kBanner);
  console.EndLine();
  console.EndLine();
  // Only now: the screen clear would have wiped it.
  input::WriteExclusionFileNotes(console, command_line.OptionalParameter(4), exclusion_file);
  if (private_names) input::WritePrivateNamesNotes(console, *private_names);

  Tally tally(state);
  input::ScanUserFile(dos, data_directory, tally);
  state.stamp =
      bulletin::BuildReportStamp(state.reset_date, state.standings.totals, platform.clock);
  const history::Tonight tonight{.reset_date = state.reset_date,
                                 .totals = state.standings.totals,
                                 .standings = state.standings,
                                 .lists = state.lists(),
                                 .own_key = state.own_key};
  WithHistory(state, [&](history::History& h) {
    state.view = h.View(tonight, web_settings != nullptr ? web_settings->race_list : state.own_key);
  });

  // The night's files, in this order: the bulletins (the run's own, every list's, and the
  // periods' where the history could give their tables), put in place together: their syncs
  // follow one another and each folder is synced once, and a stop while they are made first
  // puts in place every file announced before it; the history's record; the figures; the web
  // page. A stop leaves in place what came before it.
  const std::vector<input::LanguageFile> languages = input::FindLanguageFiles(dos);
  web::PublicNames names;
  if (private_names) {
    names.is_private = [&state](std::string_view name) {
      return state.private_names.Excludes(name);
    };
  }
  names.short_names = web_settings != nullptr && web_settings->short_names;
  std::vector<web::PageLanguage> pages;
  // The history's record is written on a thread of its own while the bulletins are made and
  // put in place, and committed only once they are; the page is made while it commits. A stop
  // of the bulletins waits for the writing (the future's end) and leaves the history as it was.
  std::future<void> writing;
  if (state.history) {
    writing = Beside([&state, &tonight] { state.history->Write(tonight, *state.view); });
  }
  output::Publication publication;
  try {
    WriteBulletinFiles(dos, publication, command_line, state, languages, names,
                       web_settings != nullptr && state.history ? &pages : nullptr);
  } catch (...) {
    publication.Publish(dos);
    throw;
  }
  publication.Publish(dos);
  if (state.history_stop) throw *state.history_stop;
  std::future<void> committing;
  if (state.history) {
    console.Write("Recording history     : " + state.settings->history->path);
    console.EndLine();
    writing.get();
    committing = Beside([&state] { state.history->Commit(); });
  }
  std::vector<web::SiteFile> site;
  if (state.history && web_settings != nullptr) {
    site = MakeWebPage(state, names, std::move(pages), platform.clock);
  }
  if (committing.valid()) committing.get();
  WriteFiguresFile(dos, options, state);
  if (state.history && web_settings != nullptr) WriteWebPage(dos, *web_settings, site);
}

}  // namespace

RunOptions ReadRunOptions(const platform::EnvLookup& getenv) {
  RunOptions options;
  std::optional<std::string> figures = getenv(kRunFiguresVariable);
  if (figures && !figures->empty()) options.figures_path = std::move(*figures);
  std::optional<std::string> settings = getenv(input::kSettingsVariable);
  if (settings && !settings->empty()) options.settings_path = std::move(*settings);
  return options;
}

int Run(const CommandLine& command_line, platform::Platform& platform, const RunOptions& options) {
  if (AnswerInformationRequest(command_line, platform.console)) return kExitOk;
  // A stack too small for the run ends it so before its first step.
  if (platform.memory.StackLimitBytes() < kStackBytesNeeded) {
    return EndForLackOfMemory(platform.console);
  }
  try {
    if (const std::optional<std::string> day = ForgetHistoryDay(command_line)) {
      ForgetHistory(*day, platform, options);
      return kExitOk;
    }
    RunState state;
    RunSteps(command_line, platform, options, state);
  } catch (const dosenv::Stop& stop) {
    return ReportStop(platform.console, stop);
  } catch (const std::bad_alloc&) {
    return EndForLackOfMemory(platform.console);
  }
  return kExitOk;
}

int Main(int argc, const char* const* argv) {
  platform::PosixPlatform posix;
  int exit_code = kExitHeap;
  try {
    exit_code = Run(ParseCommandLine(argc, argv), posix.services(),
                    ReadRunOptions(platform::EnvironmentVariable));
  } catch (const std::bad_alloc&) {
    exit_code = EndForLackOfMemory(posix.services().console);
  }
  std::fflush(stdout);
  return exit_code;
}

}  // namespace driver
