// velmoran-view: shows bulletins (code page 865, ANSI colours) on a UTF-8
// terminal, or writes them as one HTML page with --html.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "view/ansi_html.h"
#include "view/cp865_table.h"

namespace {

constexpr const char* kHelp =
    "Usage: velmoran-view [--html] FILE...\n"
    "Shows bulletins written in code page 865 on a UTF-8 terminal; the ANSI colour\n"
    "sequences are passed through, so the terminal draws the colours.\n"
    "  --html     write one standalone HTML page with all FILEs to standard output\n"
    "  -h, --help this text\n"
    "  --version  the viewer's version (as the only option)\n"
    "A FILE that cannot be read is named on standard error; the others are still\n"
    "shown, and the exit code is 1.\n";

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
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) reason = Reason(error);
  return !failed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << "velmoran-view " VELMORAN_VERSION "\n";
    return 0;
  }
  bool html = false;
  std::vector<std::string> paths;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && arg == "--html") {
      html = true;
    } else if (!options_done && (arg == "-h" || arg == "--help")) {
      std::cout << kHelp;
      return 0;
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      std::cerr << "velmoran-view: unknown option '" << arg << "'\n" << kHelp;
      return 2;
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.empty()) {
    std::cerr << kHelp;
    return 2;
  }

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
  if (bulletins.empty()) return 1;
  if (html) {
    std::cout << view::BulletinsToHtml(bulletins);
  } else {
    for (const view::Bulletin& b : bulletins) std::cout << view::ToTerminalText(b.cp865);
  }
  std::cout.flush();
  return std::cout && all_read ? 0 : 1;
}
