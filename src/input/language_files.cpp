// SPDX-License-Identifier: MIT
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
  const platform::Result<std::vector<platform::DirEntry>> found =
      dos.files().Find("VELMORAN.?", kEveryKindOfFile);
  // Only a search that found nothing means there is none; one that failed may have missed some.
  if (!found) dosenv::EndRun(dosenv::StopKind::kLanguageSearchFailed, {}, found.error());
  if (found->empty()) EndForNoLanguageFile();
  std::vector<LanguageFile> languages;
  for (const platform::DirEntry& entry : *found) {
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
  auto stop = [&](const platform::FileError& error) {
    dosenv::EndRun(dosenv::StopKind::kLanguageFileUnreadable,
                   textutil::Join("VELMORAN.", letter).str(), error);
  };
  platform::Result<dosenv::DosFile> file = dosenv::OpenRetrying(
      dos, std::string(file_name), platform::kReadDenyNone, dosenv::kLanguageFileRetry);
  if (!file) stop(file.error());
  dosenv::TextReader reader(*file);
  // Text never holds a NUL byte; a program or a picture holds one within its first bytes.
  static_assert(dosenv::TextReader::kFirstBlockBytes == 4096);
  const std::span<const std::uint8_t> first_block = reader.FirstBlock();
  if (std::find(first_block.begin(), first_block.end(), 0) != first_block.end()) {
    file->Release();
    dos.console().Write("Not a language file: " + std::string(file_name));
    dos.console().EndLine();
    return std::nullopt;
  }
  model::LanguageTexts texts;
  for (model::LanguageLine& line : texts)
    line.Assign(reader.ReadLine(model::kLanguageLineCapacity));
  // Lines missing after a read error would be published as empty ones.
  file->Release();
  if (reader.Failed()) stop(reader.error());
  return texts;
}

}  // namespace input
