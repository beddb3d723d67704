// SPDX-License-Identifier: MIT
// A language's Atom feed: an entry for each closed week and month, with each list's winner and
// which winners are new, that is, not the number one of the period before.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "web/internal/markup.h"
#include "web/internal/outputs.h"
#include "web/internal/words.h"

namespace web::internal {
namespace {

using model::Word;

// Builds one language's Atom document as a string from the closed periods of the history view.
// FeedXml walks view.closed once, skips years, and gives each week or month a title, an id, a
// moment and the list of winners that EntryContent makes by looking up the preceding period of the
// same kind. The pieces are joined as Markup, so text is escaped where it enters and can be nested
// without being escaped again. Nothing is kept between calls; the ids are hashes of their inputs.
std::string Digits(int value, std::size_t width) {
  std::string text = std::to_string(value < 0 ? -value : value);
  while (text.size() < width) text.insert(text.begin(), '0');
  return text;
}

// RFC 3339, as Atom writes a moment: "2026-12-27T04:15:00+01:00".
Markup AtomTime(const model::RunTime& time, const SiteTexts& texts) {
  // With no offset function set, the moment is written with +00:00.
  const std::int32_t offset = texts.utc_offset_minutes ? texts.utc_offset_minutes(time) : 0;
  std::string out = Digits(time.year, 4) + "-" + Digits(time.month, 2) + "-" + Digits(time.day, 2) +
                    "T" + Digits(time.hour, 2) + ":" + Digits(time.minute, 2) + ":" +
                    Digits(time.second, 2);
  out += offset < 0 ? "-" : "+";
  // The sign is already out, and Digits drops the one that division and remainder leave: -90
  // minutes gives -1 and -30, written as "-01:30".
  out += Digits(offset / 60, 2) + ":" + Digits(offset % 60, 2);
  return Markup::Escape(out);
}

// An id that stays the same night after night, as Atom asks: a UUID (RFC 9562's version 8, of
// the vendor's own making) from two FNV-1a hashes of what names the thing.
Markup StableId(std::string_view what) {
  const auto fnv = [what](std::uint64_t hash) {
    for (const char c : what) {
      // The cast keeps a byte beyond ASCII from being sign-extended, which would flip the upper
      // bits and make the id depend on whether char is signed.
      hash ^= static_cast<unsigned char>(c);
      hash *= 0x100000001b3ULL;
    }
    return hash;
  };
  std::uint64_t high = fnv(0xcbf29ce484222325ULL);
  // The second start value is the first with its 32-bit halves swapped, so the same text yields a
  // different second half.
  std::uint64_t low = fnv(0x84222325cbf29ce4ULL);
  high = (high & ~0xF000ULL) | 0x8000ULL;            // version 8
  low = (low & ~(0xC0ULL << 56)) | (0x80ULL << 56);  // the RFC's variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "urn:uuid:";
  const auto hex = [&out](std::uint64_t value, int from, int to) {
    for (int shift = from; shift >= to; shift -= 4) out += kHex[(value >> shift) & 0xF];
  };
  // Each shift step of 4 writes one hex digit, both ends included: 60 down to 32 makes 8 digits,
  // and the groups come out as 8-4-4-4-12.
  hex(high, 60, 32);
  out += '-';
  hex(high, 28, 16);
  out += '-';
  hex(high, 12, 0);
  out += '-';
  hex(low, 60, 48);
  out += '-';
  hex(low, 44, 0);
  return Markup::Escape(out);
}

// The same user at place 1 of both tables: by identity where the history knows both, else by
// the name.
bool SameNumberOne(const model::RunTable& now, const model::RunTable& before) {
  // A user number of 0 stands for an identity not known, so it must not match another 0.
  if (now.users[0] != 0 && before.users[0] != 0) return now.users[0] == before.users[0];
  return now.places[0].name == before.places[0].name;
}

const model::PeriodStandings* PeriodBefore(const model::HistoryView& view, std::size_t index) {
  // The search goes towards higher indexes, so it relies on view.closed running from newest to
  // oldest. With week, month, week, the entry before index 0 is index 2.
  for (std::size_t i = index + 1; i < view.closed.size(); ++i) {
    if (view.closed[i].span.kind == view.closed[index].span.kind) return &view.closed[i];
  }
  return nullptr;
}

Markup EntryContent(const model::HistoryView& view, std::size_t index, const PageWords& words) {
  const model::PeriodStandings& standings = view.closed[index];
  const model::PeriodStandings* before = PeriodBefore(view, index);
  Markup items;
  for (const model::RunTable& table : standings.tables) {
    const Markup list = words.Caption(table.list, table.counter);
    const model::TopPlace& first = table.places[0];
    if (first.name.empty()) {
      items += Line(Tag("li", {}, words.Fill(Word::kNoWinner, {{"{list}", list}})));
      continue;
    }
    Markup winner =
        words.Fill(Word::kWinner, {{"{list}", list},
                                   {"{name}", words.Name(first.name)},
                                   {"{value}", ShownNumber(table.counter, first.value)}});
    const model::RunTable* earlier = nullptr;
    if (before != nullptr) {
      for (const model::RunTable& candidate : before->tables) {
        if (candidate.list == table.list) earlier = &candidate;
      }
    }
    // Only a period before tells whether the winner is new.
    if (earlier != nullptr && !SameNumberOne(table, *earlier)) {
      // The finished winner line goes in whole as the {winner} place; being Markup, its name is
      // not escaped twice.
      winner = words.Fill(Word::kNewNumberOne, {{"{winner}", winner}});
    }
    items += Line(Tag("li", {}, std::move(winner)));
  }
  // Atom's xhtml content must be a single div in the XHTML namespace. Line(Markup()) is just a
  // line end, which puts the list on a line of its own.
  return Tag("div", {{"xmlns", "http://www.w3.org/1999/xhtml"}},
             Line(Markup()) + Line(Tag("ul", {}, Line(Markup()) + std::move(items))));
}

}  // namespace

std::string FeedXml(const model::HistoryView& view, const SiteTexts& texts, std::size_t language) {
  const PageLanguage& own = texts.languages[language];
  const PageWords words(own);
  const LanguageFiles files = FilesOf(texts, language);
  const Markup title = Markup::Escape(texts.title);
  // Every id is hashed from this, so a changed title or letter gives the feed and all its entries
  // new ids, and feed readers would take them for new entries.
  const std::string board = texts.title + "\n" + own.letter.str();

  Markup entries;
  model::RunTime newest = view.time;
  bool any = false;
  for (std::size_t i = 0; i < view.closed.size(); ++i) {
    const model::PeriodStandings& standings = view.closed[i];
    if (standings.span.kind == model::PeriodKind::kYear) continue;
    // The view's own time counts only while no week or month has been met; the first one replaces
    // it even if it is earlier, so the feed's moment follows its entries.
    if (!any || standings.span.last_run > newest) newest = standings.span.last_run;
    any = true;
    const std::string kind = standings.span.kind == model::PeriodKind::kWeek ? "week" : "month";
    Markup entry = Line(Tag("title", {}, words.PeriodName(standings.span)));
    // The line ends keep the parts apart in the hash, and the kind keeps weeks and months from
    // sharing an id.
    entry += Line(Tag("id", {}, StableId(board + "\n" + kind + "\n" + standings.span.id)));
    entry += Line(Tag("updated", {}, AtomTime(standings.span.last_run, texts)));
    entry += Line(
        Empty("link",
              {{"rel", "alternate"}, {"type", "text/html"}, {"href", Markup::Escape(files.page)}}));
    entry += Line(Tag("content", {{"type", "xhtml"}}, EntryContent(view, i, words)));
    entries += Line(Tag("entry", {}, Line(Markup()) + std::move(entry)));
  }

  Markup feed = Line(Tag("title", {}, words.Fill(Word::kFeedTitle, {{"{title}", title}})));
  feed += Line(Tag("id", {}, StableId(board)));
  feed += Line(Tag("updated", {}, AtomTime(newest, texts)));
  // Atom wants an author on the feed when its entries name none.
  feed += Line(Tag("author", {}, Tag("name", {}, title)));
  feed += Line(Empty(
      "link",
      {{"rel", "self"}, {"type", "application/atom+xml"}, {"href", Markup::Escape(files.feed)}}));
  feed += Line(Empty(
      "link", {{"rel", "alternate"}, {"type", "text/html"}, {"href", Markup::Escape(files.page)}}));
  feed += Line(Tag("generator", {}, Markup("velmoran")));
  feed += entries;
  // The declaration holds characters that a Literal refuses, so it goes in as verbatim markup.
  Markup xml = Markup::Verbatim("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
  xml += Line(Tag(
      "feed", {{"xmlns", "http://www.w3.org/2005/Atom"}, {"xml:lang", Markup::Escape(own.lang)}},
      Line(Markup()) + std::move(feed)));
  return std::move(xml).str();
}

}  // namespace web::internal
