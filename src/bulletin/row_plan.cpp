// SPDX-License-Identifier: MIT
// The figure-never-cut rule of every data row a plan holds.
#include "bulletin/row_plan.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace bulletin {

RowHalf DataHalf(std::string_view caption, std::string_view figure, FieldWidths widths) {
  // A plan whose row is too narrow for its longest figure would have to cut it.
  assert(figure.size() <= std::size_t{widths.caption} + widths.figure);
  FieldWidths fitted = widths;
  if (figure.size() > widths.figure) {
    const std::size_t taken = std::min<std::size_t>(figure.size() - widths.figure, widths.caption);
    fitted = {static_cast<std::uint8_t>(widths.caption - taken),
              static_cast<std::uint8_t>(widths.figure + taken)};
  }
  return {.caption = {caption, fitted.caption}, .figure = {figure, fitted.figure}};
}

}  // namespace bulletin
