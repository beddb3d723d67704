// SPDX-License-Identifier: MIT
// The language files VELMORAN.<c> of the current directory and the ten lines each holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/language_texts.h"
#include "textutil/text.h"

namespace dosenv {
struct Dos;
}

namespace input {

struct LanguageFile {
  textutil::Text<1> letter;  // upper-cased; empty for a file without extension
  std::string file_name;     // the entry found, whatever the case of its name on a Linux disk
};

// Every file matching "VELMORAN.?", in name order; a folder is never a language file. Ends the
// run when there is none (kNoLanguageFile), or when the search itself fails.
std::vector<LanguageFile> FindLanguageFiles(dosenv::Dos& dos);

// Ends the run: no language file (kNoLanguageFile).
[[noreturn]] void EndForNoLanguageFile();

// Reads L1 to L10 from `file_name` (the entry found); a stop names it "VELMORAN." + letter.
// Ends the run (kLanguageFileUnreadable) when the file cannot be opened or read. A file with a NUL
// byte in its first 4 KiB is no text but a program or a picture that happens to bear the name:
// nullopt, after the line "Not a language file: " + `file_name`.
std::optional<model::LanguageTexts> ReadLanguageTexts(dosenv::Dos& dos, textutil::Text<1> letter,
                                                      std::string_view file_name);

}  // namespace input
