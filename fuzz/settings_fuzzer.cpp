// SPDX-License-Identifier: MIT
// The settings file velmoran.toml fuzzed: parsed and checked as a run reads it, with the rules a
// reading must keep whatever the bytes: a fault has its place and its words, and every list read
// has what its bulletins need.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz_board.h"
#include "input/settings_file.h"

namespace {

std::optional<std::string> Key(std::string_view name) { return std::string(name); }

bool ShownWhole(const std::optional<std::string>& text) {
  if (!text) return true;
  if (text->size() > 80) return false;
  for (const char c : *text) {
    if (static_cast<unsigned char>(c) < ' ' || c == '\x7F') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = fuzzing::AsBytes(data, size);
  const auto parsed = input::ParseSettings(text, "velmoran.toml", "BULLET", Key);
  if (const auto* error = std::get_if<input::SettingsError>(&parsed)) {
    if (error->line == 0 || error->column == 0 || error->what.empty()) {
      fuzzing::Violation("a settings error names its line, column and fault",
                         input::SettingsErrorPlace(*error));
    }
    return 0;
  }
  for (const model::TopList& list : std::get<model::Settings>(parsed).lists) {
    if (list.bulletin.empty() || list.bulletin == "BULLET") {
      fuzzing::Violation("a list has a bulletin name of its own", list.bulletin);
    }
    for (const model::ListTexts& texts : list.texts) {
      if (texts.letter.size() != 1 || !ShownWhole(texts.title) ||
          !ShownWhole(texts.value_heading) || !ShownWhole(texts.totals_caption)) {
        fuzzing::Violation("a list's texts fit a language line", texts.letter.str());
      }
    }
  }
  return 0;
}
