// Loading the exclusion file and looking names up in it.
#include "ranking/exclusion_list.h"

#include <string>

#include "dosenv/dos.h"
#include "dosenv/shared_open.h"
#include "dosenv/text_reader.h"
#include "platform/files.h"
#include "textutil/upcase.h"

namespace ranking {
namespace {

constexpr std::string_view kDefaultFileName = "VELMORAN.EXC";
constexpr std::size_t kLineCapacity = 255;
using Entry = textutil::Text<30>;

}  // namespace

void ExclusionList::Add(std::string_view line) {
  // Duplicate lines collapse into one entry but still count as lines read.
  entries_.insert(Entry(textutil::UpcaseByTable(line)).str());
  ++count_;
}

bool ExclusionList::Excludes(std::string_view name) const {
  // Not cut to 30: a longer upper-cased name can equal no entry, as an exact comparison says.
  return entries_.contains(textutil::UpcaseByTable(name).str());
}

ExclusionList LoadExclusionList(dosenv::Dos& dos, std::optional<std::string_view> parameter4) {
  ExclusionList list;
  const std::string_view chosen =
      parameter4 && dosenv::FileExists(dos.files(), *parameter4) ? *parameter4 : kDefaultFileName;
  dosenv::DosFile file{std::string(chosen)};
  // One attempt only: the list is optional, and the host never holds this file.
  if (!dosenv::OpenTextRetrying(dos, file, platform::kOpenReadDenyNone, 0, 0)) return list;
  dosenv::TextReader reader(file);
  // The end test follows the read, so an empty file still gives one (empty) entry.
  do {
    list.Add(reader.ReadLine(kLineCapacity));
  } while (!reader.Eof());
  file.Close();
  return list;
}

}  // namespace ranking
