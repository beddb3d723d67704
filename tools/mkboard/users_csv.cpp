// SPDX-License-Identifier: MIT
// Reading the users' CSV into user records, checking every field before any
// file is written: a row that the host's record cannot hold stops the tool.
#include "mkboard/users_csv.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <variant>

#include "mkboard/ascii_case.h"
#include "textutil/cp865.h"

namespace mkboard {
namespace {

// Parses and checks the users' CSV, turning each row after the header into a UserRow. ReadUsersCsv
// splits the lines with SplitCsvLine, and the header row fills a table from the fixed column order
// below to the order in the file, so the columns may come in any order. Names then pass through
// EncodeCp865 and numbers through ParseInteger. The first error ends the reading with its line
// number and an empty user list, so a caller sees either all rows or none.
constexpr std::size_t kNameColumn = 0;
// The fixed order is the name at 0, the ten counters at 1 to 10 and NotRanked at 11, twelve
// columns in all. Counter c is therefore column 1 + c, and kCounterFields is indexed with column -
// 1.
constexpr std::size_t kNotRankedColumn = 1 + kCounterCount;
constexpr std::size_t kColumnCount = 2 + kCounterCount;

std::string ColumnName(std::size_t column) {
  if (column == kNameColumn) return "name";
  if (column == kNotRankedColumn) return "NotRanked";
  return kCounterFields[column - 1].name;
}

// Returns a view into the caller's characters, so it must not outlive them.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// One CSV line into fields; double quotes may enclose a field, "" inside them
// stands for one quote. Fields may not span lines.
bool SplitCsvLine(std::string_view line, std::vector<std::string>& fields, std::string& error) {
  fields.clear();
  std::size_t i = 0;
  while (true) {
    std::string field;
    // A quote opens a quoted field only as the very first character; after a leading space it is
    // ordinary text.
    if (i < line.size() && line[i] == '"') {
      ++i;
      while (true) {
        if (i >= line.size()) {
          error = "a quoted field has no closing quote";
          return false;
        }
        if (line[i] == '"') {
          // The doubled quote has to be tested before the closing one: "a""b" yields a"b rather
          // than ending after the a.
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
      if (i < line.size() && line[i] != ',') {
        error = "text after the closing quote of a field";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ',') field += line[i++];
    }
    fields.push_back(std::move(field));
    // Tested after the push, so a line ending in a comma still gets its last, empty field: "a,"
    // gives two fields.
    if (i >= line.size()) return true;
    ++i;  // the comma
  }
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted.append(text).append("\"");
  return quoted;
}

}  // namespace

// The whole text must be one decimal number within min and max, apart from blanks around it. out
// is written only on success, so a caller's default survives a failure.
bool ParseInteger(std::string_view text, std::int64_t min, std::int64_t max, std::int64_t& out) {
  text = Trim(text);
  // std::from_chars takes a minus sign but no plus, so the plus is removed here. Without the inner
  // test "+-5" would then pass as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test refuses trailing text such as "12x"; ec reports values too large for 64 bits.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (value < min || value > max) return false;
  out = value;
  return true;
}

UsersCsv ReadUsersCsv(const std::string& path) {
  UsersCsv result;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    result.error = path + ": cannot be read";
    return result;
  }
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (content.rfind("\xEF\xBB\xBF", 0) == 0) content.erase(0, 3);  // a BOM from spreadsheet exports

  // Drops the rows read so far and leaves ok false, so no partial list reaches the caller.
  const auto fail = [&](std::size_t line_number, const std::string& what) {
    result.error = path + ":" + std::to_string(line_number) + ": " + what;
    result.users.clear();
    return result;
  };

  std::array<std::size_t, kColumnCount> position_of{};  // CSV position of each column
  std::size_t header_width = 0;
  bool have_header = false;
  std::size_t line_number = 0;
  std::istringstream lines(content);
  std::string line;
  std::vector<std::string> fields;
  std::string split_error;
  while (std::getline(lines, line)) {
    ++line_number;
    // The file is opened in binary mode, so CRLF line ends leave a carriage return here that would
    // otherwise stick to the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines are skipped but already counted, so messages still give the line as an editor
    // shows it.
    if (Trim(line).empty()) continue;
    if (!SplitCsvLine(line, fields, split_error)) return fail(line_number, split_error);

    if (!have_header) {
      std::array<bool, kColumnCount> seen{};
      for (std::size_t p = 0; p < fields.size(); ++p) {
        const std::string_view label = Trim(fields[p]);
        // kColumnCount is one past the last column and serves as "not found".
        std::size_t column = kColumnCount;
        for (std::size_t c = 0; c < kColumnCount; ++c) {
          if (SameIgnoringCase(label, ColumnName(c))) column = c;
        }
        if (column == kColumnCount)
          return fail(line_number, "unknown column " + Quoted(label) + " in the header");
        if (seen[column])
          return fail(line_number, "column " + ColumnName(column) + " appears twice in the header");
        seen[column] = true;
        position_of[column] = p;
      }
      // With unknown and repeated labels already refused, passing this loop means the header has
      // exactly the twelve columns and each position_of entry is set.
      for (std::size_t c = 0; c < kColumnCount; ++c) {
        if (!seen[c]) return fail(line_number, "the header has no column " + ColumnName(c));
      }
      header_width = fields.size();
      have_header = true;
      continue;
    }

    // Keeps the position_of lookups below within fields, and catches a stray comma that would
    // shift the values.
    if (fields.size() != header_width) {
      return fail(line_number, std::to_string(fields.size()) + " columns, but the header has " +
                                   std::to_string(header_width));
    }
    UserRow row;
    const std::string& name = fields[position_of[kNameColumn]];
    const EncodeResult encoded = EncodeCp865(name);
    if (!encoded.ok) return fail(line_number, "the name " + Quoted(name) + " " + encoded.error);
    // Counted after encoding, because the record holds CP865 bytes: a letter such as ø takes two
    // bytes in UTF-8 but one here. The name is not trimmed, so blanks around it count.
    if (encoded.bytes.size() > kUserNameMax) {
      return fail(line_number, "the name is " + std::to_string(encoded.bytes.size()) +
                                   " characters long; the user record holds at most " +
                                   std::to_string(kUserNameMax));
    }
    row.name_cp865 = encoded.bytes;
    for (std::size_t c = 0; c < kCounterCount; ++c) {
      const std::string& text = fields[position_of[1 + c]];
      std::int64_t value = 0;
      // Parsed in 64 bits and checked against the 32-bit range first, so 2147483648 is refused
      // instead of wrapping in the cast.
      if (!ParseInteger(text, INT32_MIN, INT32_MAX, value)) {
        return fail(line_number, std::string(kCounterFields[c].name) + " " + Quoted(text) +
                                     " is not a whole number from -2147483648 to 2147483647");
      }
      row.counters[c] = static_cast<std::int32_t>(value);
    }
    const std::string& flag = fields[position_of[kNotRankedColumn]];
    std::int64_t not_ranked = 0;
    if (!ParseInteger(flag, 0, 255, not_ranked)) {
      return fail(line_number, "NotRanked " + Quoted(flag) + " is not a number from 0 to 255");
    }
    row.not_ranked = static_cast<std::uint8_t>(not_ranked);
    result.users.push_back(std::move(row));
  }

  if (!have_header) return fail(1, "no header row");
  if (result.users.empty()) {
    return fail(line_number, "no users after the header (the first row is the SysOp)");
  }
  result.ok = true;
  return result;
}

// Translates the converter's answer, either the bytes or a refusal, into an EncodeResult. The
// error text begins with a verb because callers put the subject in front, such as the quoted name.
EncodeResult EncodeCp865(const std::string& utf8) {
  EncodeResult result;
  const std::variant<std::string, textutil::Cp865Refusal> exact =
      textutil::Utf8ToCp865Exactly(utf8);
  if (const auto* bytes = std::get_if<std::string>(&exact)) {
    result.ok = true;
    result.bytes = *bytes;
    return result;
  }
  const textutil::Cp865Refusal& refusal = std::get<textutil::Cp865Refusal>(exact);
  // A refusal without a character means the bytes could not be decoded, so only a position can be
  // given; at counts from 0, the message from 1.
  if (!refusal.character) {
    result.error = "is not valid UTF-8 (at byte " + std::to_string(refusal.at + 1) + ")";
  } else {
    char code[24];
    std::snprintf(code, sizeof code, "U+%04lX", static_cast<unsigned long>(*refusal.character));
    result.error = std::string("has a character code page 865 cannot hold (") + code + ")";
  }
  return result;
}

}  // namespace mkboard
