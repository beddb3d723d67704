// velmoran-view: shows bulletins (code page 865, ANSI colours) on a UTF-8
// terminal, or writes them as one HTML page with --html.
#include <fstream>
#include <iostream>
#include <iterator>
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
    "  -h, --help this text\n";

}  // namespace

int main(int argc, char** argv) {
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
  for (const std::string& path : paths) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::cerr << "velmoran-view: " << path << ": cannot be read\n";
      return 1;
    }
    bulletins.push_back({path, std::string((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>())});
  }
  if (html) {
    std::cout << view::BulletinsToHtml(bulletins);
  } else {
    for (const view::Bulletin& b : bulletins) std::cout << view::ToTerminalText(b.cp865);
  }
  std::cout.flush();
  return std::cout ? 0 : 1;
}
