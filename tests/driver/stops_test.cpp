// SPDX-License-Identifier: MIT
// The catalogue of stops against velmoran(1)'s DIAGNOSTICS: every message with which a run ends
// is documented with its exit code, and every stop the manual documents is one the run has.
#include "driver/stops.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace driver {
namespace {

using dosenv::Stop;
using dosenv::StopKind;

// Stands for a variable part: a file's name in the catalogue, an italic word in the manual.
constexpr char kVariable = '\x01';

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of a stop's message, its variable parts as kVariable; empty lines (the frame) and
// the cause line left out.
struct Rendered {
  std::vector<std::string> lines;
  int exit_code;
};

platform::FileError ReadOnly(const std::string& path) {
  return platform::FileError{platform::DosError::kAccessDenied,
                             {.kind = platform::Cause::Kind::kReadOnly,
                              .system_error = 0,
                              .path = path,
                              .drive = 0,
                              .account = {},
                              .seconds = 0}};
}

Rendered Render(StopKind kind) {
  const platform::FileError cause = ReadOnly("x");
  support::RecordingConsole console;
  const std::string variable(1, kVariable);
  const int exit_code =
      ReportStop(console, Stop{.kind = kind, .file = variable, .cause = cause, .where = variable});
  Rendered rendered{.lines = {}, .exit_code = exit_code};
  for (const std::string& line : Lines(console.output)) {
    if (!line.empty() && !line.starts_with("  (")) rendered.lines.push_back(line);
  }
  return rendered;
}

// One argument of a man-page macro line: quoted, or up to the next blank.
std::vector<std::string> MacroArguments(std::string_view rest) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  while (i < rest.size()) {
    if (rest[i] == ' ') {
      ++i;
      continue;
    }
    std::string argument;
    if (rest[i] == '"') {
      const std::size_t end = rest.find('"', i + 1);
      argument = std::string(rest.substr(i + 1, end - i - 1));
      i = end == std::string_view::npos ? rest.size() : end + 1;
    } else {
      const std::size_t end = std::min(rest.find(' ', i), rest.size());
      argument = std::string(rest.substr(i, end - i));
      i = end;
    }
    arguments.push_back(argument);
  }
  return arguments;
}

std::string Unescaped(std::string text) {
  const std::pair<const char*, const char*> escapes[] = {
      {"\\-", "-"}, {"\\(dq", "\""}, {"\\&", ""}, {"\\c", ""}, {"\\e", "\\"}};
  for (const auto& [from, to] : escapes) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
      text.replace(at, std::string_view(from).size(), to);
      at += std::string_view(to).size();
    }
  }
  return text;
}

// The text a font macro line (.B, .BI, .BR, .IB, .RB) shows as a message: bold parts as they
// stand, italic ones as kVariable, roman ones (the prose's punctuation) left out. nullopt for a
// line that is no font macro.
std::optional<std::string> MessageOf(const std::string& line) {
  const std::size_t blank = line.find(' ');
  const std::string macro = line.substr(0, blank);
  if (macro != ".B" && macro != ".BI" && macro != ".BR" && macro != ".IB" && macro != ".RB" &&
      macro != ".I") {
    return std::nullopt;
  }
  const std::string fonts = macro.substr(1);
  std::string text;
  const std::vector<std::string> arguments =
      MacroArguments(blank == std::string::npos ? "" : std::string_view(line).substr(blank + 1));
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const char font = fonts.size() == 1 ? fonts[0] : fonts[i % 2];
    if (font == 'B') text += Unescaped(arguments[i]);
    if (font == 'I') text.push_back(kVariable);
  }
  return text;
}

// A stop as DIAGNOSTICS documents it: the first line of its message (one per alternative, .TQ),
// the lines it says follow, and the exit code it names.
struct Documented {
  std::vector<std::string> heads;
  std::vector<std::string> following;
  int exit_code;
};

std::vector<Documented> DocumentedStops() {
  std::ifstream in(VELMORAN_SOURCE_DIR "/man/velmoran.1.in");
  std::stringstream whole;
  whole << in.rdbuf();
  const std::vector<std::string> lines = Lines(whole.str());
  std::vector<std::vector<std::string>> entries;
  bool in_diagnostics = false;
  for (const std::string& line : lines) {
    if (line.starts_with(".SH ")) in_diagnostics = line == ".SH DIAGNOSTICS";
    if (!in_diagnostics) continue;
    // A section's title ends an entry and is no entry's own.
    if (line == ".TP" || line.starts_with(".SS ")) {
      entries.emplace_back();
    } else if (!entries.empty()) {
      entries.back().push_back(line);
    }
  }
  std::vector<Documented> stops;
  const std::regex exit_code(R"(Exit code (\d+)\.)");
  for (const std::vector<std::string>& entry : entries) {
    Documented documented{.heads = {}, .following = {}, .exit_code = 0};
    std::size_t i = 0;
    for (; i < entry.size(); ++i) {
      if (entry[i] == ".TQ") continue;
      if (!documented.heads.empty() && (i == 0 || entry[i - 1] != ".TQ")) break;
      if (const std::optional<std::string> head = MessageOf(entry[i])) {
        documented.heads.push_back(*head);
      }
    }
    bool following = false;
    std::string body;
    for (; i < entry.size(); ++i) {
      const std::optional<std::string> message = MessageOf(entry[i]);
      if (following && message) {
        documented.following.push_back(*message);
        continue;
      }
      following = entry[i] == "followed by" || (following && entry[i] == "and");
      body += entry[i] + "\n";
    }
    std::smatch match;
    if (std::regex_search(body, match, exit_code)) documented.exit_code = std::stoi(match[1]);
    if (documented.exit_code != 0 && !documented.heads.empty()) stops.push_back(documented);
  }
  return stops;
}

// True when the catalogue's line, whose kVariable stands for any text, shows as the manual's.
bool Matches(const std::string& catalogue, const std::string& manual) {
  std::string pattern;
  for (const char c : catalogue) {
    if (c == kVariable) {
      pattern += ".+";
    } else if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) {
      pattern += '\\';
      pattern += c;
    } else {
      pattern += c;
    }
  }
  return std::regex_match(manual, std::regex(pattern));
}

TEST(StopsTest, TheManualAndTheCatalogueFindEachOther) {
  const std::vector<Documented> documented = DocumentedStops();
  ASSERT_GE(documented.size(), 10U) << "DIAGNOSTICS not found, or read wrongly";

  for (const StopKind kind : EveryStopKind()) {
    const Rendered rendered = Render(kind);
    ASSERT_FALSE(rendered.lines.empty());
    const std::string& first = rendered.lines.front();
    SCOPED_TRACE(first);
    const Documented* found = nullptr;
    for (const Documented& stop : documented) {
      for (const std::string& head : stop.heads) {
        if (Matches(first, head)) found = &stop;
      }
    }
    ASSERT_NE(found, nullptr) << "a stop that DIAGNOSTICS does not document";
    EXPECT_EQ(rendered.exit_code, found->exit_code);
    // The usage text's notes follow its first line; the manual sums them up in words.
    const std::size_t documented_lines = kind == StopKind::kUsage ? 1 : rendered.lines.size();
    ASSERT_EQ(found->following.size() + 1, documented_lines);
    for (std::size_t i = 0; i < found->following.size(); ++i) {
      EXPECT_TRUE(Matches(rendered.lines[i + 1], found->following[i]))
          << rendered.lines[i + 1] << " documented as " << found->following[i];
    }
  }

  for (const Documented& stop : documented) {
    for (const std::string& head : stop.heads) {
      bool in_catalogue = false;
      for (const StopKind kind : EveryStopKind()) {
        in_catalogue = in_catalogue || Matches(Render(kind).lines.front(), head);
      }
      EXPECT_TRUE(in_catalogue) << head << ": documented as a stop, but the run has none";
    }
  }
}

// A message that ends the run is the run's failure, from the line end that opens its frame; the
// cause line follows the message directly, and where the system reported nothing there is none.
TEST(StopsTest, AFramedMessageIsTheFailureOfTheRun) {
  support::RecordingConsole console;
  console.Write("Making ASCII-bulletin : BULLET.E");
  console.EndLine();
  const platform::FileError read_only = ReadOnly("BULLET.E");
  EXPECT_EQ(ReportStop(console, {.kind = StopKind::kAsciiBulletinNotCreated,
                                 .file = "BULLET.E",
                                 .cause = read_only,
                                 .where = {}}),
            kExitFailure);
  EXPECT_EQ(console.Failure(),
            "\nCannot create ASCII-bulletin: BULLET.E\n  (read-only file: BULLET.E)\n\n");

  support::RecordingConsole plain;
  EXPECT_EQ(
      ReportStop(plain, {.kind = StopKind::kNoLanguageFile, .file = {}, .cause = {}, .where = {}}),
      kExitFailure);
  EXPECT_EQ(plain.Failure(), "\nCannot find language file(s): VELMORAN.? \n\n");
  EXPECT_EQ(plain.Failure(), plain.output);

  support::RecordingConsole corrupt;
  EXPECT_EQ(
      ReportStop(corrupt,
                 {.kind = StopKind::kHostConfigCorrupt, .file = "K.CFG", .cause = {}, .where = {}}),
      kExitFailure);
  EXPECT_EQ(corrupt.output, "\nKESTRA-Configuration file K.CFG is corrupt!\n\n");
}

// Every kind is in the list the manual is checked against.
TEST(StopsTest, EveryKindIsListedOnce) {
  std::vector<int> seen;
  for (const StopKind kind : EveryStopKind()) seen.push_back(static_cast<int>(kind));
  std::sort(seen.begin(), seen.end());
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], static_cast<int>(i));
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(StopKind::kWebPageNotWritten) + 1);
}

}  // namespace
}  // namespace driver
