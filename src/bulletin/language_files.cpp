// Finding and reading the language files, and driving both writers per language.
#include "bulletin/language_files.h"

#include <string>
#include <vector>

#include "bulletin/ansi_bulletin.h"
#include "bulletin/ascii_bulletin.h"
#include "dosenv/run_end.h"
#include "dosenv/shared_open.h"
#include "dosenv/text_reader.h"
#include "textutil/upcase.h"

namespace bulletin {
namespace {

constexpr std::uint8_t kEveryKindOfEntry = 63;
constexpr std::int32_t kRetries = 10;
constexpr std::int32_t kDelayMs = 10;
// Equal to the capacity of the Text<80> elements the lines go into, so a line read within this
// limit fits its field whole.
constexpr std::size_t kLineCapacity = 80;

}  // namespace

BulletinTexts ReadBulletinTexts(dosenv::Dos& dos, textutil::Text<1> letter,
                                std::string_view file_name) {
  dosenv::DosFile file{std::string(file_name)};
  if (!dosenv::OpenTextRetrying(dos, file, platform::kOpenReadDenyNone, kRetries, kDelayMs)) {
    dosenv::WriteFramed(dos.console(), textutil::Join("Error reading file: VELMORAN.", letter));
    dosenv::EndRun(dosenv::kExitFailure);
  }
  // EndRun above ends the run, so the file is open here; it must stay open until the last line is
  // read.
  dosenv::TextReader reader(file);
  BulletinTexts texts;
  // Line order gives each text its number: the file's first line lands in texts[0], which the row
  // plan reads as L1.
  for (textutil::Text<80>& line : texts) line.Assign(reader.ReadLine(kLineCapacity));
  file.Close();
  return texts;
}

// The directory is listed in full before the first bulletin is written. `language` is overwritten
// for each entry and ends up holding the last one, while the stamp, tables and totals stay the
// same for all languages.
void FindLanguageFiles(dosenv::Dos& dos, std::string_view base_name, const ReportStamp& stamp,
                       const ranking::RankTable& all_time_top,
                       const ranking::RankTable& period_top, const hostdata::Totals& totals,
                       LanguageRun& language) {
  int dos_error = platform::kDosOk;
  const std::vector<platform::DirEntry> entries =
      dos.files().Find("VELMORAN.?", kEveryKindOfEntry, dos_error);
  if (entries.empty()) {
    dosenv::WriteFramed(dos.console(), "Cannot find language file(s): VELMORAN.? ");
    dosenv::EndRun(dosenv::kExitFailure);
  }
  for (const platform::DirEntry& entry : entries) {
    const textutil::Text<4> extension = dosenv::ExtOf(entry.name);
    // The extension comes with its dot, so ".E" gives "E". With no extension nothing may be
    // skipped, since substr(1) on an empty view throws.
    language.letter = textutil::UpcaseText(extension.view().substr(extension.empty() ? 0 : 1));
    // The entry found is the file read, whatever the case of its name on a Linux disk.
    language.texts = ReadBulletinTexts(dos, language.letter, entry.name);
    const BulletinContent content{language.texts, stamp, all_time_top, period_top, totals};
    WriteAsciiBulletin(dos, base_name, language.letter, content);
    WriteAnsiBulletin(dos, base_name, language.letter, content);
  }
}

}  // namespace bulletin
