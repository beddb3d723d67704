// Finding and reading the language files.
#include "input/language_files.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "dosenv/run_end.h"
#include "dosenv/shared_open.h"
#include "dosenv/text_reader.h"
#include "textutil/upcase.h"

namespace input {
namespace {

// Every kind of entry but folders: the host's own search asks for every kind, but a folder that
// bears the name (an install folder "velmoran", say) holds no language.
constexpr std::uint8_t kEveryKindOfFile = platform::kAttrReadOnly | platform::kAttrHidden |
                                          platform::kAttrSystem | platform::kAttrVolumeLabel |
                                          platform::kAttrArchive;

}  // namespace

std::vector<LanguageFile> FindLanguageFiles(dosenv::Dos& dos) {
  const platform::FindResult found = dos.files().Find("VELMORAN.?", kEveryKindOfFile);
  const std::vector<platform::DirEntry>& entries = found.entries;
  if (entries.empty()) {
    // Only "no more files" means there is none; a search that failed may have missed some.
    if (found.error.code == platform::DosError::kNoMoreFiles) EndForNoLanguageFile();
    dosenv::EndRun(dosenv::StopKind::kLanguageSearchFailed, {}, found.error);
  }
  std::vector<LanguageFile> languages;
  for (const platform::DirEntry& entry : entries) {
    const textutil::Text<4> extension = dosenv::ExtOf(entry.name);
    languages.push_back(LanguageFile{
        .letter = textutil::UpcaseText(extension.view().substr(extension.empty() ? 0 : 1)),
        .file_name = entry.name});
  }
  return languages;
}

void EndForNoLanguageFile() { dosenv::EndRun(dosenv::StopKind::kNoLanguageFile); }

std::optional<model::LanguageTexts> ReadLanguageTexts(dosenv::Dos& dos, textutil::Text<1> letter,
                                                      std::string_view file_name) {
  dosenv::DosFile file{std::string(file_name)};
  auto stop = [&](const platform::FileError& error) {
    dosenv::EndRun(dosenv::StopKind::kLanguageFileUnreadable,
                   textutil::Join("VELMORAN.", letter).str(), error);
  };
  if (!dosenv::OpenTextRetrying(dos, file, platform::kOpenReadDenyNone,
                                dosenv::kLanguageFileRetry)) {
    stop(file.error());
  }
  dosenv::TextReader reader(file);
  // Text never holds a NUL byte; a program or a picture holds one within its first bytes.
  static_assert(dosenv::TextReader::kFirstBlockBytes == 4096);
  const std::span<const std::uint8_t> first_block = reader.FirstBlock();
  if (std::find(first_block.begin(), first_block.end(), 0) != first_block.end()) {
    file.Close();
    dos.console().Write("Not a language file: " + std::string(file_name));
    dos.console().EndLine();
    return std::nullopt;
  }
  model::LanguageTexts texts;
  for (model::LanguageLine& line : texts)
    line.Assign(reader.ReadLine(model::kLanguageLineCapacity));
  // Lines missing after a read error would be published as empty ones.
  if (reader.Failed()) {
    const platform::FileError error = file.error();
    file.Close();
    stop(error);
  }
  file.Close();
  return texts;
}

}  // namespace input
