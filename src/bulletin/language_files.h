// The language files VELMORAN.<c> of the current directory: one pair of bulletins per file.
#pragma once

#include <string_view>

#include "bulletin/bulletin_content.h"
#include "textutil/text.h"

namespace dosenv { struct Dos; }

namespace bulletin {

struct LanguageRun {
  BulletinTexts texts;           // of the language being written
  textutil::Text<1> letter;      // its letter, upper-cased; empty for a file without extension
};

// For every entry matching "VELMORAN.?" in name order: read its ten lines, then write the ASCII
// and the ANSI bulletin. Ends the run (exit code 1) when there is no language file, or when
// one cannot be read or a bulletin cannot be written.
void FindLanguageFiles(dosenv::Dos& dos, std::string_view base_name, const ReportStamp& stamp,
                       const ranking::RankTable& all_time_top,
                       const ranking::RankTable& period_top, const hostdata::Totals& totals,
                       LanguageRun& language);

// Reads L1 to L10 from `file_name` (the entry found); messages name it "VELMORAN." + letter.
BulletinTexts ReadBulletinTexts(dosenv::Dos& dos, textutil::Text<1> letter,
                                std::string_view file_name);

}  // namespace bulletin
