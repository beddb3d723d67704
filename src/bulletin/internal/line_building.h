// Line building shared by the two bulletin renderers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bulletin/bulletin_content.h"
#include "textutil/text.h"

namespace bulletin::internal {

// Line k of the language file, L1 to L10.
inline std::string_view L(const BulletinContent& content, std::size_t k) {
  return content.texts[k - 1].view();
}

template <typename... Parts>
void Put(std::string& out, const Parts&... parts) {
  (out.append(std::string_view(parts)), ...);
}

// Bulletin lines end in CR LF.
template <typename... Parts>
void PutLine(std::string& out, const Parts&... parts) {
  Put(out, parts...);
  out.append("\r\n");
}

// The widths of a name or caption field and of the figure field right after it, in one half of
// a line. A figure is never cut, since a cut figure reads as a wrong one: a figure longer than its
// field takes the columns it lacks from the field to its left, whose text loses its last
// characters instead, and the half keeps its width. A figure that fits keeps both widths.
struct FieldWidths {
  std::uint8_t caption;
  std::uint8_t figure;
};

// The field widths both layouts give the halves of their rows: a place of a table and the
// ranked total, a counter's total, and the online time.
inline constexpr FieldWidths kPlaceRow{28, 6};
inline constexpr FieldWidths kCounterRow{26, 8};
inline constexpr FieldWidths kTimeRow{21, 13};
// The title's texts are cut to these before they are centred: L1, and L2 before the reset
// date joins it.
inline constexpr std::uint8_t kTitleCut = 35;
inline constexpr std::uint8_t kSinceCut = 25;
// The heading row's field for L4, the figures' caption.
inline constexpr std::uint8_t kFigureHeadingWidth = 14;

constexpr FieldWidths FitFigure(std::uint8_t caption_width, std::uint8_t figure_width,
                                std::size_t figure_length) {
  if (figure_length <= figure_width) return {caption_width, figure_width};
  const std::size_t taken = std::min<std::size_t>(figure_length - figure_width, caption_width);
  return {static_cast<std::uint8_t>(caption_width - taken),
          static_cast<std::uint8_t>(figure_width + taken)};
}

// A user chooses his own name, and nobody checks it for control bytes: a CR, LF or Ctrl-Z would
// break the bulletin's lines or end a caller's download, an ESC would drive every caller's
// terminal. Each such byte is shown as "?", so the name keeps its length.
template <std::size_t Capacity>
textutil::Text<Capacity> ShownName(const textutil::Text<Capacity>& name) {
  std::string shown(name.view());
  for (char& c : shown) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) c = '?';
  }
  return textutil::Text<Capacity>(shown);
}

}  // namespace bulletin::internal
