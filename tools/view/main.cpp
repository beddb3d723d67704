// SPDX-License-Identifier: MIT
// velmoran-view: shows bulletins (code page 865, ANSI colours) on a UTF-8
// terminal, or writes them as one HTML page with --html.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "view/bulletin_page.h"
#include "view/terminal_text.h"

namespace {

constexpr const char* kHelp =
    "Usage: velmoran-view [--color[=WHEN]] [--html] [--] FILE...\n"
    "Shows bulletins written in code page 865 on a UTF-8 terminal; the ANSI colour\n"
    "sequences are passed through, so the terminal draws the colours.\n"
    "  --color[=WHEN]  colours: auto (the default: only on a terminal, and not\n"
    "                  when NO_COLOR is set), always (also --color), or never\n"
    "  --html          write one standalone HTML page with all FILEs to standard\n"
    "                  output\n"
    "  -h, --help      this text\n"
    "  --version       the viewer's version (as the only option)\n"
    "Several FILEs are each headed by their name, and their screen clears are\n"
    "dropped. A FILE that cannot be read is named on standard error; the others\n"
    "are still shown, and the exit code is 1.\n";

// Returns the exit code for main to pass on: 2 for a wrong command line, apart from the 1 for a
// file that cannot be read or output that fails.
int UsageError(const std::string& message) {
  std::cerr << "velmoran-view: " << message << "\n(see velmoran-view --help)\n";
  return 2;
}

enum class Color { kAuto, kAlways, kNever };

// As ls and grep: colour on a terminal only; NO_COLOR (set and not empty) turns the default
// off, while an explicit --color=always still wins.
bool ShowColour(Color color) {
  // An explicit choice is settled here, before the environment or the terminal is looked at.
  if (color != Color::kAuto) return color == Color::kAlways;
  const char* no_color = std::getenv("NO_COLOR");
  if (no_color != nullptr && *no_color != '\0') return false;
  // Standard output is what counts, so under auto a pipe or a redirect to a file gets plain text.
  return isatty(STDOUT_FILENO) != 0;
}

// The reason in the words the SysOp's other messages use.
std::string Reason(int error) {
  switch (error) {
    case ENOENT: return "no such file";
    case EACCES: return "permission denied";
    case EISDIR: return "is a folder";
    case EIO: return "input/output error";
    default: return std::strerror(error);
  }
}

// The whole file, or false with the reason; a folder or an unreadable file is a message, never
// an abort.
bool ReadWhole(const std::string& path, std::string& bytes, std::string& reason) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    reason = Reason(errno);
    return false;
  }
  bytes.clear();
  char buffer[8192];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, count);
  // fread returns 0 both at the end of the file and on an error, and only ferror tells them apart.
  // A folder on Linux opens for reading and fails here, with EISDIR.
  const bool failed = std::ferror(file) != 0;
  // Saved before fclose, which may change errno; the value is used only when the read failed.
  const int error = errno;
  std::fclose(file);
  if (failed) reason = Reason(error);
  return !failed;
}

}  // namespace

int main(int argc, char** argv) {
  // Accepted only as the sole argument; next to others, --version reaches the loop below and is
  // refused as an unknown option.
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << "velmoran-view " VELMORAN_VERSION "\n";
    return 0;
  }
  bool html = false;
  Color color = Color::kAuto;
  std::vector<std::string> paths;
  // Once set, every later argument is a path, even one such as --html or a second --.
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && arg == "--html") {
      html = true;
    } else if (!options_done && arg == "--color") {
      color = Color::kAlways;
    } else if (!options_done && arg.rfind("--color=", 0) == 0) {
      // Takes what follows the equals sign: --color=never gives "never". When the option is
      // repeated, the last one wins.
      const std::string when = arg.substr(arg.find('=') + 1);
      if (when == "auto") {
        color = Color::kAuto;
      } else if (when == "always") {
        color = Color::kAlways;
      } else if (when == "never") {
        color = Color::kNever;
      } else {
        return UsageError("--color takes auto, always or never, not '" + when + "'");
      }
    } else if (!options_done && (arg == "-h" || arg == "--help")) {
      // Arguments are handled in order, so a wrong option before --help still ends in the usage
      // error.
      std::cout << kHelp;
      return 0;
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      // The size test lets a lone - through as a path, which is then opened as a file of that
      // name, not read as standard input.
      return UsageError("unknown option '" + arg + "'");
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.empty()) return UsageError("no FILE given");

  std::vector<view::Bulletin> bulletins;
  bool all_read = true;
  for (const std::string& path : paths) {
    std::string bytes;
    std::string reason;
    if (!ReadWhole(path, bytes, reason)) {
      std::cerr << "velmoran-view: " << path << ": cannot be read (" << reason << ")\n";
      all_read = false;
      continue;
    }
    bulletins.push_back({path, bytes});
  }
  // Each failure has already been reported, and no empty HTML page is written.
  if (bulletins.empty()) return 1;
  if (html) {
    std::cout << view::BulletinsToHtml(bulletins);
  } else {
    // Counts the bulletins read, not the paths given: of two files with one unreadable, the other
    // is shown without a heading and keeps its screen clears.
    const view::TerminalStyle style{.colour = ShowColour(color),
                                    .keep_screen_clear = bulletins.size() == 1};
    for (std::size_t i = 0; i < bulletins.size(); ++i) {
      // Named as head(1) names several files, so one bulletin cannot pass for another.
      if (bulletins.size() > 1)
        std::cout << (i > 0 ? "\n" : "") << "==> " << bulletins[i].title << " <==\n";
      std::cout << view::ToTerminalText(bulletins[i].cp865, style);
    }
  }
  // Flushed before the stream is tested, so that a write error held back by buffering, such as a
  // full disk, still turns the exit code to 1.
  std::cout.flush();
  return std::cout && all_read ? 0 : 1;
}
