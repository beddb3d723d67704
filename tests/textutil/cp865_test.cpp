// SPDX-License-Identifier: MIT
// Code page 865 and UTF-8: the table against the system's iconv, and UTF-8 read by the rules.
#include "textutil/cp865.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace textutil {
namespace {

// What glibc's converter makes of the bytes: an independent table of the code page.
std::string Iconv(const char* to, const char* from, const std::string& bytes) {
  // iconv_open takes the target encoding first and the source second, and this helper keeps that
  // order, so Iconv("UTF-8", "CP865", x) reads x as code page 865.
  iconv_t cd = iconv_open(to, from);
  // A failed iconv_open gives the value -1 cast to a pointer, not null, so a null check would let
  // it through. The text returned instead turns up in the failure message.
  if (cd == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) return "(no iconv)";
  std::string in = bytes;
  // Four output bytes for one input byte is the longest UTF-8 sequence, so the conversion cannot
  // stop for want of room; the extra 4 keep the buffer from being empty.
  std::string out(bytes.size() * 4 + 4, '\0');
  char* in_ptr = in.data();
  char* out_ptr = out.data();
  std::size_t in_left = in.size();
  std::size_t out_left = out.size();
  // iconv moves both pointers on and lowers both counters as it goes. It also wants a non-const
  // input pointer, which is why the bytes were copied.
  const std::size_t converted = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (converted == static_cast<std::size_t>(-1)) return "(iconv failed)";
  // What is left of the room tells how much was written: the byte 9B gets a buffer of 8, becomes
  // C3 B8, leaves 6, and the result is 2 bytes long.
  out.resize(out.size() - out_left);
  return out;
}

TEST(Cp865Test, EveryByteIsTheCharacterThatIconvMakesOfCodePage865) {
  // The counter is an int because a byte-wide one would wrap from 0xFF to 0 and the loop would not
  // end.
  for (int byte = 0; byte <= 0xFF; ++byte) {
    SCOPED_TRACE(byte);
    // Made by count and character, so that byte 0 is a string of length 1; a C string would end
    // before it.
    const std::string cp865(1, static_cast<char>(byte));
    EXPECT_EQ(Cp865ToUtf8(cp865), Iconv("UTF-8", "CP865", cp865));
  }
  EXPECT_EQ(Cp865ToUtf8("Bj\x9Brn \x8Fs"), "Bjørn Ås");
  // Appended after a text, every byte at once: the text stays, the bytes follow it.
  std::string every_byte;
  for (int byte = 0; byte <= 0xFF; ++byte) every_byte.push_back(static_cast<char>(byte));
  // The text in front holds a two-byte UTF-8 letter on purpose: an append that converted the whole
  // string again would turn C3 and B8 into two characters.
  std::string appended = "Bj\xC3\xB8rn ";
  AppendCp865AsUtf8(appended, every_byte);
  EXPECT_EQ(appended, "Bjørn " + Iconv("UTF-8", "CP865", every_byte));
}

// The round trip also shows that no two bytes share a character, since one of them would then come
// back as the other. The count of 0 tells a real question mark from a replacement.
TEST(Cp865Test, EveryCharacterOfTheCodePageComesBackAsItsByte) {
  for (int byte = 0; byte <= 0xFF; ++byte) {
    SCOPED_TRACE(byte);
    const std::string cp865(1, static_cast<char>(byte));
    const std::optional<Cp865Text> back = Utf8ToCp865(Cp865ToUtf8(cp865));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->bytes, cp865);
    EXPECT_EQ(back->unshown, 0U);
  }
}

// Where iconv, asked for no replacement, stops converting: the offset of the first sequence it
// refuses, or nullopt when it converts everything.
std::optional<std::size_t> IconvStopsAt(const std::string& utf8) {
  iconv_t cd = iconv_open("CP865", "UTF-8");
  // Offset 0 cannot pass for a result here: the first case of the test below needs nullopt and the
  // emoji case needs 4.
  if (cd == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) return 0;
  std::string in = utf8;
  std::string out(utf8.size() + 4, '\0');
  char* in_ptr = in.data();
  char* out_ptr = out.data();
  std::size_t in_left = in.size();
  std::size_t out_left = out.size();
  const std::size_t converted = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (converted != static_cast<std::size_t>(-1)) return std::nullopt;
  // iconv leaves the input pointer at the start of the sequence it refuses. "Ann " and a four-byte
  // emoji are 8 bytes with 4 left, so the offset is 4.
  return in.size() - in_left;
}

TEST(Cp865Test, AnExactConversionStopsWhereIconvStopsAndSaysWhy) {
  struct Case {
    const char* what;
    std::string utf8;
    std::optional<char32_t> character;  // the character refused; nullopt: no UTF-8 there
  };
  const Case cases[] = {
      {"every letter is held", "Bj\xC3\xB8rn \xC3\x85s", std::nullopt},
      {"a Han character", "\xE6\xBC\xA2\xE5\xAD\x97", U'\u6F22'},
      {"an emoji after a name", "Ann \xF0\x9F\x98\x80", U'\U0001F600'},
      {"a sequence cut at the end", "Ann \xC3", std::nullopt},
      {"a lone continuation byte", "A\x80", std::nullopt},
      {"an overlong form", "A\xC0\x80", std::nullopt},
      {"a surrogate", "A\xED\xA0\x80", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::variant<std::string, Cp865Refusal> exact = Utf8ToCp865Exactly(c.utf8);
    const std::optional<std::size_t> iconv_stop = IconvStopsAt(c.utf8);
    // The expected bytes can stand here as a constant because the first case is the one that
    // converts whole; another convertible case would need its own bytes in the table.
    if (const auto* bytes = std::get_if<std::string>(&exact)) {
      EXPECT_EQ(iconv_stop, std::nullopt);
      EXPECT_EQ(*bytes, "Bj\x9Brn \x8Fs");
      continue;
    }
    const Cp865Refusal& refusal = std::get<Cp865Refusal>(exact);
    // Comparing two optionals lets a case that iconv converts fully fail as a mismatch, where
    // dereferencing nullopt would be undefined.
    EXPECT_EQ(std::optional<std::size_t>(refusal.at), iconv_stop);
    EXPECT_EQ(refusal.character, c.character);
  }
}

TEST(Cp865Test, UnshownCharactersBecomeQuestionMarks) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string cp865;
    std::size_t unshown;
  };
  // Replacement goes by character, not by byte: the three-byte euro sign and the four-byte emoji
  // give one question mark each, "? ?", and a count of 2.
  const Case cases[] = {
      {"a Polish letter", "\xC5\x81ukasz", "?ukasz", 1},
      {"the euro sign and an emoji", "\xE2\x82\xAC \xF0\x9F\x98\x80", "? ?", 2},
      // A letter written as a base letter and a combining ring is two characters.
      {"a combining ring", "Ka\xCC\x8Are", "Ka?re", 1},
      {"the question mark itself", "?", "?", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<Cp865Text> converted = Utf8ToCp865(c.utf8);
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(converted->bytes, c.cp865);
    EXPECT_EQ(converted->unshown, c.unshown);
  }
}

TEST(Cp865Test, OnlyWellFormedUtf8WithACharacterBeyondAsciiCounts) {
  struct Case {
    const char* what;
    std::string text;
    bool well_formed;
    bool beyond_ascii;
  };
  const Case cases[] = {
      {"Norwegian letters", "Bjørn Ås Ærø", true, true},
      {"ASCII only", "Ann Lee", true, false},
      {"empty", "", true, false},
      {"four bytes", "\xF0\x9F\x98\x80", true, true},
      {"the highest code point", "\xF4\x8F\xBF\xBF", true, true},
      {"code page 865 ø", "Bj\x9Brn", false, false},
      {"a lone lead byte", "\xC3", false, false},
      {"a lead byte without its last byte", "a\xE2\x82", false, false},
      {"an overlong slash", "\xC0\xAF", false, false},
      {"an overlong three-byte form", "\xE0\x80\xAF", false, false},
      {"a surrogate", "\xED\xA0\x80", false, false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, false},
      {"a byte that never occurs", "\xFF", false, false},
      {"well-formed, then not", "ø\x9B", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsUtf8BeyondAscii(c.text), c.well_formed && c.beyond_ascii);
    EXPECT_EQ(IsWellFormedUtf8(c.text), c.well_formed);
    // Conversion with replacement refuses malformed text alone: the four-byte character passes
    // although the code page lacks it, while "Bj\x9Brn" gives nullopt.
    EXPECT_EQ(Utf8ToCp865(c.text).has_value(), c.well_formed);
  }
}

// A name of code page 865 letters is never UTF-8: its letters (bytes 128 to 165) are all
// continuation bytes, which cannot begin a character, whatever comes before them.
TEST(Cp865Test, NoCodePage865LetterAfterASCIIOrAnotherLetterIsUtf8) {
  std::vector<char> before = {'a', ' '};
  for (int letter = 0x80; letter <= 0xA5; ++letter) before.push_back(static_cast<char>(letter));
  for (const char first : before) {
    for (int letter = 0x80; letter <= 0xA5; ++letter) {
      // The "y" behind the letter keeps the text from ending there, so a refusal cannot be put
      // down to a sequence cut at the end. With 40 first bytes and 38 letters this makes 1520
      // texts.
      const std::string text = {'x', first, static_cast<char>(letter), 'y'};
      EXPECT_FALSE(IsUtf8BeyondAscii(text)) << static_cast<int>(first) << " " << letter;
    }
  }
}

TEST(Cp865Test, ACharacterCutAtTheEndIsLeftOut) {
  struct Case {
    const char* what;
    std::string text;
    std::string without;
  };
  const Case cases[] = {
      {"two bytes cut after one", "ab\xC3", "ab"},
      {"three bytes cut after two", "ab\xE2\x82", "ab"},
      {"four bytes cut after three", "ab\xF0\x9F\x98", "ab"},
      {"a whole character stays", "abø", "abø"},
      {"a whole four-byte character stays", "a\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80"},
      {"ASCII stays", "abc", "abc"},
      {"code page 865 after ASCII stays", "Bj\x9B", "Bj\x9B"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A cut sequence needs a lead byte: C3 at the end is dropped, but 9B after "Bj" is a
    // continuation byte with no lead before it and stays.
    EXPECT_EQ(WithoutCutUtf8Sequence(c.text), c.without);
  }
}

}  // namespace
}  // namespace textutil
