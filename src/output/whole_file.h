// SPDX-License-Identifier: MIT
// A file written whole: created through the retrying create, written, and only then put in place
// of the old file (the platform's temporary file, fsync, rename and fsync of the folder), so that
// a reader never sees half a file. The one way the run publishes a file, bulletins and figures
// alike.
#pragma once

#include <string>
#include <string_view>

#include "dosenv/run_end.h"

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
};

// Writes `bytes` as `file`, or ends the run with its stop (naming file.path) when it cannot be
// created or written; the old file then stays.
void WriteWholeFile(dosenv::Dos& dos, const WholeFile& file, std::string_view bytes);

}  // namespace output
