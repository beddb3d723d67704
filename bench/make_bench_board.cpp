// SPDX-License-Identifier: MIT
// velmoran-bench-board: writes a generated board for the benchmarks and bench/compare-with-cat.
//   velmoran-bench-board [--rising] USERS FOLDER
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "bench_board.h"

int main(int argc, char** argv) {
  bench::BoardKind kind = bench::BoardKind::Realistic;
  int first = 1;
  if (argc > 1 && std::string_view(argv[1]) == "--rising") {
    kind = bench::BoardKind::Rising;
    first = 2;
  }
  if (argc - first != 2) {
    std::cerr << "usage: velmoran-bench-board [--rising] USERS FOLDER\n";
    return 2;
  }
  try {
    bench::WriteBoard(argv[first + 1], std::stoll(argv[first]), kind);
  } catch (const std::exception& error) {
    std::cerr << "velmoran-bench-board: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
