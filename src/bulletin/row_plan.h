// SPDX-License-Identifier: MIT
// A row plan: the rows of a bulletin in order, each with its captions and figures in fields of
// fixed width. A plan is built once from decoded data; each skin (plain text, ANSI colour) turns
// any plan into bytes and adds only its decoration, so that every skin shows the same rows in
// the same fields and a new kind of bulletin is only a new plan.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "textutil/text.h"

namespace bulletin {

// What a row is, which is all a skin needs to decorate it. Title and footer rows hold captions
// only; the rules hold nothing.
enum class RowKind : std::uint8_t {
  kTitle,       // centred over each half: the bulletin's title, and what the right half shows
  kTopRule,     // under the title
  kHeading,     // over each table: the names' caption and the figures' caption
  kPlace,       // one place of each table: a name and its value
  kTableTotal,  // under the tables: the total of the counter they rank by
  kMiddleRule,  // between the tables and the other figures
  kCounter,     // a counter's figure in each half
  kOnlineTime,  // the online time in each half
  kBottomRule,  // under the figures
  kFooter,      // centred across the page, in the left half's caption: the run's date and time
};

// A text and the width of its field, counted in the columns of the plain-text page. A longer
// caption is cut to its field; a figure never is, its field is as wide as the figure at least.
struct Field {
  textutil::Text255 text;
  std::uint8_t width = 0;
};

// One half of a row: the left half shows the all-time figures, the right half those since the
// reset. The caption is left-justified in its field and the figure right-justified in its own,
// `gap` blanks after the caption's field.
struct RowHalf {
  Field caption{};
  std::uint8_t gap = 0;
  Field figure{};
};

struct Row {
  RowKind kind = RowKind::kTitle;
  std::uint8_t place = 0;  // a kPlace row's place, from 1
  RowHalf left{};
  RowHalf right{};
};

struct RowPlan {
  std::vector<Row> rows;  // top to bottom
};

// The caption and figure widths a kind of data row gives each of its halves.
struct FieldWidths {
  std::uint8_t caption;
  std::uint8_t figure;
};

// A half of a data row in `widths`. A figure is never cut, since a cut figure reads as a wrong
// one: a figure longer than its field takes the columns it lacks from the caption's field, whose
// text loses its last characters instead, and the half keeps its width. A figure that fits keeps
// both widths. The two widths together must hold the longest figure of the row.
RowHalf DataHalf(std::string_view caption, std::string_view figure, FieldWidths widths);

}  // namespace bulletin
