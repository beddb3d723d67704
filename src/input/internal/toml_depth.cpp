// SPDX-License-Identifier: MIT
// A scan of TOML's outline: table headers, keys and the values after them, with the brackets
// of arrays and inline tables on a stack of its own (a text of deep brackets costs memory, never
// the stack). It knows only what it needs to find where keys begin and how many parts they have:
// where a text is no TOML it goes on at the next line, as it must not stop short of a deep key
// that the parser would still reach.
#include "input/internal/toml_depth.h"

#include <vector>

namespace input::internal {
namespace {

bool IsBareKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// Ends a scalar value (a number, a date, true): what may follow one.
bool EndsScalar(char c) {
  return c == ',' || c == ']' || c == '}' || c == '\n' || c == '#' || c == ' ' || c == '\t' ||
         c == '\r';
}

class Scanner {
 public:
  Scanner(std::string_view text, std::size_t max_depth) : text_(text), max_depth_(max_depth) {}

  std::optional<TooDeep> Run() {
    // The parser passes over a byte-order mark.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;
    while (!AtEnd() && !found_) Line();
    return found_;
  }

 private:
  struct Open {
    char close;             // ']' of an array, '}' of an inline table
    std::size_t key_depth;  // an inline table's: the depth of the key it is the value of
  };
  enum class Expect : std::uint8_t { kValue, kAfterValue, kKey };

  bool AtEnd() const { return i_ >= text_.size(); }
  char Peek(std::size_t ahead = 0) const {
    return i_ + ahead < text_.size() ? text_[i_ + ahead] : '\0';
  }
  void Advance() {
    const auto byte = static_cast<unsigned char>(text_[i_++]);
    if (byte == '\n') {
      ++line_;
      column_ = 1;
    } else if ((byte & 0xC0) != 0x80) {
      ++column_;  // the first byte of a character
    }
  }
  void SkipBlanks() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r')) Advance();
  }
  void SkipToLineEnd() {
    while (!AtEnd() && Peek() != '\n') Advance();
  }

  // A string of either kind, single-line or multi-line, from its opening quote.
  void SkipString() {
    const char quote = Peek();
    const bool basic = quote == '"';
    Advance();
    if (Peek() == quote && Peek(1) == quote) {
      Advance();
      Advance();
      while (!AtEnd()) {
        if (Peek() == quote && Peek(1) == quote && Peek(2) == quote) {
          // Up to two quotes before the closing three belong to the string.
          for (int k = 0; k < 5 && Peek() == quote; ++k) Advance();
          return;
        }
        if (basic && Peek() == '\\') Advance();
        if (!AtEnd()) Advance();
      }
      return;
    }
    while (!AtEnd() && Peek() != '\n') {
      if (Peek() == quote) {
        Advance();
        return;
      }
      if (basic && Peek() == '\\' && Peek(1) != '\n') Advance();
      Advance();
    }
  }

  // A dotted key from here, its parts counted onto `base`; the place of the first too deep.
  // The number of its parts, 0 when none begins here.
  std::size_t Key(std::size_t base, bool header) {
    const std::uint32_t line = line_;
    const std::uint32_t column = column_;
    std::size_t parts = 0;
    for (;;) {
      SkipBlanks();
      if (Peek() == '"' || Peek() == '\'') {
        SkipString();
      } else if (IsBareKeyChar(Peek())) {
        while (IsBareKeyChar(Peek())) Advance();
      } else {
        return parts;
      }
      if (base + ++parts > max_depth_) {
        found_ = TooDeep{line, column, header};
        return parts;
      }
      SkipBlanks();
      if (Peek() != '.') return parts;
      Advance();
    }
  }

  // One line of the document: blank, a comment, a table header or a key and its value.
  void Line() {
    SkipBlanks();
    if (AtEnd()) return;
    if (Peek() == '\n') {
      Advance();
      return;
    }
    if (Peek() == '#') {
      SkipToLineEnd();
      return;
    }
    if (Peek() == '[') {
      Advance();
      if (Peek() == '[') Advance();
      const std::size_t parts = Key(0, true);
      if (parts > 0) table_depth_ = parts;
      SkipToLineEnd();
      return;
    }
    const std::size_t parts = Key(table_depth_, false);
    if (found_) return;
    SkipBlanks();
    if (parts == 0 || Peek() != '=') {
      SkipToLineEnd();
      return;
    }
    Advance();
    Value(table_depth_ + parts);
  }

  // The value of a key `key_depth` deep, to the end of its line, or of its last line where an
  // array or inline table goes on over more.
  void Value(std::size_t key_depth) {
    std::vector<Open> open;
    Expect expect = Expect::kValue;
    while (!AtEnd() && !found_) {
      SkipBlanks();
      const char c = Peek();
      if (c == '\n' || c == '#') {
        if (c == '#') SkipToLineEnd();
        if (open.empty()) return;
        if (!AtEnd()) Advance();
        continue;
      }
      if (expect == Expect::kKey) {
        if (c == '}') {
          Close(open, expect);
          continue;
        }
        const std::size_t parts = Key(open.back().key_depth, false);
        if (found_) return;
        SkipBlanks();
        if (parts == 0 || Peek() != '=') {
          SkipToLineEnd();  // no TOML: the next line is the next statement
          return;
        }
        Advance();
        key_depth = open.back().key_depth + parts;
        expect = Expect::kValue;
        continue;
      }
      if (c == ']' || c == '}') {
        Close(open, expect);
        if (open.empty()) {
          SkipBlanks();
          if (Peek() == '#') SkipToLineEnd();
          if (Peek() != '\n') SkipToLineEnd();
          return;
        }
        continue;
      }
      if (c == ',') {
        Advance();
        expect = !open.empty() && open.back().close == '}' ? Expect::kKey : Expect::kValue;
        continue;
      }
      if (expect == Expect::kValue && (c == '"' || c == '\'')) {
        SkipString();
      } else if (expect == Expect::kValue && c == '[') {
        Advance();
        open.push_back({']', key_depth});
        continue;
      } else if (expect == Expect::kValue && c == '{') {
        Advance();
        open.push_back({'}', key_depth});
        expect = Expect::kKey;
        continue;
      } else {
        // A scalar, or the rest of one with a blank in it (a date and its time).
        while (!AtEnd() && !EndsScalar(Peek())) Advance();
      }
      expect = Expect::kAfterValue;
    }
  }

  // The closing bracket or brace of the innermost array or inline table.
  void Close(std::vector<Open>& open, Expect& expect) {
    Advance();
    if (!open.empty()) open.pop_back();
    expect = Expect::kAfterValue;
  }

  std::string_view text_;
  std::size_t max_depth_;
  std::size_t i_ = 0;
  std::uint32_t line_ = 1;
  std::uint32_t column_ = 1;
  std::size_t table_depth_ = 0;  // the last table header's parts
  std::optional<TooDeep> found_;
};

}  // namespace

std::optional<TooDeep> FindTooDeepKey(std::string_view text, std::size_t max_depth) {
  return Scanner(text, max_depth).Run();
}

}  // namespace input::internal
