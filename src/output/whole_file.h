// SPDX-License-Identifier: MIT
// A file written whole: created through the retrying create, written, and only then put in place
// of the old file (the platform's temporary file, fsync, rename and fsync of the folder), so that
// a reader never sees half a file. The one way the run publishes a file, bulletins and figures
// alike: one at a time (WriteWholeFile), or several staged and put in place together
// (Publication), which syncs them back to back and each folder once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dosenv/run_end.h"
#include "dosenv/shared_open.h"

namespace dosenv {
struct Dos;
}

namespace output {

struct WholeFile {
  std::string path;      // the name to create, as given
  std::string progress;  // the console line once the file is created ("Making ...")
  dosenv::StopKind cannot_create;
  dosenv::StopKind cannot_write;
  // Refused before any create unless the name is a regular file or a new one: renamed over
  // /dev/stdout, a file would replace the log the console is appended to.
  bool regular_file_only = false;
  // A file for everyone to read, the web page's: mode 0644 whatever the run's umask and the old
  // file's bits (a web server reads it, only the owner writes it).
  bool for_the_public = false;
};

// Files created, announced and written one after the other, and put in place together by
// Publish. Until then each is its temporary file, which no reader sees, and its old file stays
// locked against a second writer. What is still staged when the publication goes (a stop that
// skipped Publish) is removed, and the old files stay. The driver owns it: it decides when the
// files staged so far go in place, and a stop in between must first Publish what was announced.
class Publication {
 public:
  Publication() = default;
  Publication(const Publication&) = delete;
  Publication& operator=(const Publication&) = delete;

  // Creates `file`, writes its progress line and then `bytes` to it, and keeps it staged; ends
  // the run with its stop (naming file.path) when it cannot be created or written, and the old
  // file stays. The stop leaves the files staged before it to Publish. A name staged already
  // (as given) has what is staged published first, so that the second file replaces the first.
  void Stage(dosenv::Dos& dos, const WholeFile& file, std::string_view bytes);

  // Puts every staged file in place, in the order staged: every file given its permission bits
  // and its content set on its way to the disk, then every content synced, then each renamed
  // over its old file, then each folder synced once, after the last rename into it. When one
  // cannot be completed, synced or renamed, the files before it are in place and durable, it and
  // the files after it stay as they were, and the run ends with its cannot_write stop. Nothing
  // is staged afterwards. Allocates nothing unless a file fails.
  void Publish(dosenv::Dos& dos);

  std::size_t staged() const { return staged_.size(); }

 private:
  struct Staged {
    WholeFile file;
    dosenv::DosFile handle;
    std::string folder;  // where its rename goes: synced once the last rename into it is done
  };
  std::vector<Staged> staged_;
};

// Writes `bytes` as `file` and puts it in place at once, or ends the run with its stop (naming
// file.path) when it cannot be created or written; the old file then stays.
void WriteWholeFile(dosenv::Dos& dos, const WholeFile& file, std::string_view bytes);

}  // namespace output
