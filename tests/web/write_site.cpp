// SPDX-License-Identifier: MIT
// Writes the fixture's web site into a folder, for tidy and the browser to read:
//   web_write_site FOLDER
#include <fstream>
#include <iostream>
#include <string>

#include "web/site.h"
#include "web/site_fixture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: web_write_site FOLDER\n";
    return 2;
  }
  for (const web::SiteFile& file :
       web::RenderSite(web_fixture::MonthOfHistory(), web_fixture::MonthTexts())) {
    const std::string path = std::string(argv[1]) + "/" + file.name;
    std::ofstream out(path, std::ios::binary);
    out << file.bytes;
    if (!out.flush()) {
      std::cerr << "web_write_site: cannot write " << path << "\n";
      return 1;
    }
  }
  return 0;
}
