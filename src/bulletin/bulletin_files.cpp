// Writing the bulletin files: created through the retrying create, written whole, and only
// then put in place of the old bulletin, so a caller never sees half a bulletin.
#include "bulletin/bulletin_files.h"

#include <string>

#include "bulletin/top_ten_bulletin.h"
#include "dosenv/cause_line.h"
#include "dosenv/run_end.h"
#include "dosenv/shared_open.h"
#include "textutil/upcase.h"

namespace bulletin {
namespace {

struct BulletinKind {
  std::string_view making;  // the console line before the name
  std::string_view cannot_create;
  std::string_view cannot_write;
};

constexpr BulletinKind kAscii{
    "Making ASCII-bulletin : ", "Cannot create ASCII-bulletin: ", "Cannot write ASCII-bulletin: "};
constexpr BulletinKind kAnsi{
    "Making ANSI -bulletin : ", "Cannot create ANSI-bulletin: ", "Cannot write ANSI-bulletin: "};

// The screen shows the name upper-cased; the file keeps the name as given. Not cut: a path
// longer than a text holds is still shown whole.
std::string UpcasedName(std::string_view name) {
  std::string upper;
  for (char c : name) {
    upper.push_back(static_cast<char>(textutil::UpcaseChar(static_cast<std::uint8_t>(c))));
  }
  return upper;
}

void WriteBulletin(dosenv::Dos& dos, const BulletinKind& kind, const std::string& name,
                   const std::string& bytes) {
  platform::Result<dosenv::DosFile> file =
      dosenv::CreateRetrying(dos, name, platform::kReadWriteDenyWrite, dosenv::kBulletinRetry);
  if (!file) {
    dosenv::WriteFramedWithCause(dos.console(), std::string(kind.cannot_create) + name,
                                 file.error());
    dosenv::EndRun(dosenv::kExitFailure);
  }
  dos.console().Write(std::string(kind.making) + UpcasedName(name));
  dos.console().EndLine();
  // Close puts the new bulletin in place; after a failed write it must not.
  platform::Result<void> completed = file->Write(bytes);
  if (completed) completed = file->Close();
  if (!completed) {
    dosenv::WriteFramedWithCause(dos.console(), std::string(kind.cannot_write) + name,
                                 completed.error());
    dosenv::EndRun(dosenv::kExitFailure);
  }
}

}  // namespace

void WriteBulletins(dosenv::Dos& dos, std::string_view base_name, std::string_view letter,
                    const BulletinContent& content) {
  const TopTenBulletins bulletins = RenderTopTenBulletins(content);
  const std::string suffix(letter.substr(0, 1));
  WriteBulletin(dos, kAscii, std::string(base_name) + "." + suffix, bulletins.ascii);
  WriteBulletin(dos, kAnsi, std::string(base_name) + ".GR" + suffix, bulletins.ansi);
}

}  // namespace bulletin
