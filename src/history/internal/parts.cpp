// SPDX-License-Identifier: MIT
// The parts' bytes. Each blob is a header of 16 bytes, a magic number of four letters, the
// format (1) and the checksum of the rest, then its entries; all numbers little-endian, ids
// and runs as varints.
#include "history/internal/parts.h"

#include <limits>

#include "history/internal/codec.h"

namespace history::internal {
namespace {

// Turns roster, state and changes parts into checksummed blobs and back, and gathers a run's
// changes into one blob with a directory. Each part encoder opens with StartPart, writes its
// entries and closes with FinishPart, which fills in the checksum; the matching decoder begins at
// OpenPart and returns nullopt for damaged input. The small readers mark the ByteReader as failed
// and carry on, so a decoder must test failed() before it trusts what they returned. State and
// changes share IdSteps, which needs ascending ids and the same part number on both sides. Writer
// and reader must change together, as nothing but their order says which field is which.
constexpr std::uint32_t kFormat = 1;
// Written low byte first, this number lies in the blob as 56 52 53 54, so its letters come in
// reading order. Each kind has its own number, which keeps a state blob from being decoded as a
// roster.
constexpr std::uint32_t kRosterMagic = 0x54535256;      // "VRST"
constexpr std::uint32_t kStateMagic = 0x41545356;       // "VSTA"
constexpr std::uint32_t kChangesMagic = 0x47484356;     // "VCHG"
constexpr std::uint32_t kRunChangesMagic = 0x4E524356;  // "VCRN"
// Magic 4, format 4 and checksum 8; FinishPart counts on the checksum being at offset 8.
constexpr std::size_t kHeaderBytes = 16;

ByteWriter StartPart(std::uint32_t magic) {
  ByteWriter out;
  out.U32(magic);
  out.U32(kFormat);
  out.U64(0);  // the checksum, once the rest is written
  return out;
}

// Takes the writer's buffer, so `out` is spent afterwards. The sum covers the bytes after the
// header only: the header holds the sum itself and could not be part of it.
std::string FinishPart(ByteWriter& out) {
  std::string bytes = std::move(out.bytes());
  const std::uint64_t sum = Checksum(std::string_view(bytes).substr(kHeaderBytes));
  for (int i = 0; i < 8; ++i)
    bytes[8 + static_cast<std::size_t>(i)] = static_cast<char>(sum >> (8 * i));
  return bytes;
}

// The entries of a part that is what its header says, checksum and all.
std::optional<ByteReader> OpenPart(std::string_view bytes, std::uint32_t magic) {
  // The cut to 16 bytes lets a shorter blob fail in the reader. Once failed() has been ruled out,
  // the blob is known to reach past its header, which the substr below needs, as it throws beyond
  // the end.
  ByteReader header(bytes.substr(0, std::min(bytes.size(), kHeaderBytes)));
  if (header.U32() != magic || header.U32() != kFormat) return std::nullopt;
  const std::uint64_t sum = header.U64();
  if (header.failed()) return std::nullopt;
  const std::string_view rest = bytes.substr(kHeaderBytes);
  if (Checksum(rest) != sum) return std::nullopt;
  // The reader only views `bytes`, which must outlive it.
  return ByteReader(rest);
}

// Ids within a part go up; each is written as its step from the one before (the first from
// the part's first id), so that a part's ids take a byte each.
class IdSteps {
 public:
  // For part 2 the first id is 8192: ids 8192, 8195 and 8200 become steps 0, 3 and 5, and Next
  // adds them up again. One object serves one pass, in one direction, since both methods move
  // `previous_`.
  explicit IdSteps(std::int64_t part)
      : first_(static_cast<std::uint64_t>(part) * kPartSize), previous_(first_) {}
  std::uint64_t Step(std::uint32_t id) {
    const std::uint64_t step = id - previous_;
    previous_ = id;
    return step;
  }
  // nullopt when the id is not after the one before, or not of the part.
  std::optional<std::uint32_t> Next(std::uint64_t step, bool first) {
    // Only the first entry may have step 0, being the part's first id itself; later on it would be
    // a duplicate.
    if (!first && step == 0) return std::nullopt;
    const std::uint64_t id = previous_ + step;
    // A huge step wraps the 64-bit sum round to below `previous_`, which the first test catches.
    // An encoder given ids out of order produces just such a step.
    if (id < previous_ || id >= first_ + kPartSize) return std::nullopt;
    previous_ = id;
    return static_cast<std::uint32_t>(id);
  }

 private:
  std::uint64_t first_;
  std::uint64_t previous_;
};

// Counters have a fixed width, 20 bytes in all, low byte first whatever the processor. The cast to
// unsigned keeps a negative value's bits: -2 is written as FE FF FF FF.
void WriteCounters(ByteWriter& out, const Counters& counters) {
  char bytes[sizeof(Counters)];
  for (std::size_t c = 0; c < counters.size(); ++c) {
    const auto value = static_cast<std::uint32_t>(counters[c]);
    for (std::size_t b = 0; b < 4; ++b) bytes[4 * c + b] = static_cast<char>(value >> (8 * b));
  }
  out.Bytes(std::string_view(bytes, sizeof bytes));
}

Counters ReadCounters(ByteReader& in) {
  Counters counters{};
  const std::string_view bytes = in.Bytes(sizeof(Counters));
  // Too few bytes give zeros here; the decoders find out through failed().
  if (bytes.size() != sizeof(Counters)) return counters;
  // Read as unsigned, or a byte of 0x80 and above would be sign-extended and spoil the bytes above
  // it.
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t c = 0; c < counters.size(); ++c, at += 4) {
    counters[c] =
        static_cast<std::int32_t>(std::uint32_t{at[0]} | (std::uint32_t{at[1]} << 8) |
                                  (std::uint32_t{at[2]} << 16) | (std::uint32_t{at[3]} << 24));
  }
  return counters;
}

// A growth as a byte saying which counters grew, and each of those as a varint.
void WriteGrowth(ByteWriter& out, const Growth& growth) {
  // Growth {0, 7, 0, 0, 300} sets bits 1 and 4, mask 18, followed by the varints 7 and 300. No
  // growth at all is a single zero byte.
  std::uint8_t mask = 0;
  for (std::size_t c = 0; c < growth.size(); ++c) {
    if (growth[c] != 0) mask = static_cast<std::uint8_t>(mask | (1u << c));
  }
  out.U8(mask);
  for (const std::int32_t value : growth) {
    if (value != 0) out.Varint(static_cast<std::uint32_t>(value));
  }
}

Growth ReadGrowth(ByteReader& in) {
  Growth growth{};
  const std::uint8_t mask = in.U8();
  // Five counters leave 31 as the highest mask; a higher bit would belong to no counter.
  if (mask >= 1u << growth.size()) in.Fail();
  for (std::size_t c = 0; c < growth.size(); ++c) {
    if ((mask & (1u << c)) == 0) continue;
    const std::uint64_t value = in.Varint();
    // WriteGrowth leaves zeros out, so a zero here is damage. The upper limit also refuses a
    // negative growth, which would have been written as a number above it.
    if (value == 0 || value > std::numeric_limits<std::int32_t>::max()) in.Fail();
    growth[c] = static_cast<std::int32_t>(value);
  }
  return growth;
}

std::uint32_t ReadRun(ByteReader& in) {
  const std::uint64_t run = in.Varint();
  if (run > std::numeric_limits<std::uint32_t>::max()) in.Fail();
  return static_cast<std::uint32_t>(run);
}

// A count of entries no larger than the bytes left could hold, so that a damaged count never
// sizes anything.
std::optional<std::size_t> ReadCount(ByteReader& in, std::size_t least_bytes_each,
                                     std::size_t most) {
  const std::uint64_t count = in.Varint();
  // Testing `most` first keeps the product from overflowing. With 100 bytes left and 26 an entry,
  // a count of 3 passes and 4, needing 104, does not.
  if (in.failed() || count > most || count * least_bytes_each > in.remaining()) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(count);
}

}  // namespace

std::string EncodeRoster(const RosterPart& entries) {
  ByteWriter out = StartPart(kRosterMagic);
  out.Reserve(kHeaderBytes + 8 + entries.size() * 6 + entries.name_bytes());
  out.Varint(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Ids are written whole, not as steps, for a roster follows the order of USERS.DAT and its ids
    // may go down as well as up.
    out.Varint(entries.id(i));
    const std::string_view name = entries.name(i);
    out.Varint(name.size());
    out.Bytes(name);
    out.Varint(entries.last_seen(i));
  }
  return FinishPart(out);
}

std::optional<RosterPart> DecodeRoster(std::string_view bytes) {
  std::optional<ByteReader> in = OpenPart(bytes, kRosterMagic);
  if (!in) return std::nullopt;
  const std::optional<std::size_t> count =
      ReadCount(*in, 3, std::numeric_limits<std::uint32_t>::max());
  if (!count) return std::nullopt;
  RosterPart entries;
  // The bytes left are more than the names can need, so the text is allocated once.
  entries.Reserve(*count, in->remaining());
  for (std::size_t i = 0; i < *count; ++i) {
    const std::uint64_t id = in->Varint();
    if (id == 0 || id > std::numeric_limits<std::uint32_t>::max()) in->Fail();
    const std::uint64_t length = in->Varint();
    // RosterPart keeps a length in one byte and would silently cut a longer name.
    if (length > 255) in->Fail();
    const std::string_view name = in->Bytes(static_cast<std::size_t>(length));
    const std::uint32_t last_seen = ReadRun(*in);
    // Tested before Add, so that no entry made of failed reads gets into the part.
    if (in->failed()) return std::nullopt;
    entries.Add(static_cast<std::uint32_t>(id), name, last_seen);
  }
  if (!in->AtEnd()) return std::nullopt;
  return entries;
}

// `part.users` must be sorted by id, without duplicates and all of `part_number`; nothing is
// checked here, but DecodeState refuses the blob otherwise.
std::string EncodeState(const StatePart& part, std::int64_t part_number) {
  ByteWriter out = StartPart(kStateMagic);
  out.Reserve(kHeaderBytes + 16 + part.users.size() * 32);
  out.Varint(part.as_of);
  for (const std::uint32_t run : part.first_runs) out.Varint(run);
  out.Varint(part.users.size());
  IdSteps ids(part_number);
  for (const UserState& user : part.users) {
    out.Varint(ids.Step(user.id));
    out.U8(user.present ? 1 : 0);
    out.Varint(user.last_seen);
    WriteCounters(out, user.last);
    for (const Growth& growth : user.growth) WriteGrowth(out, growth);
  }
  return FinishPart(out);
}

std::optional<StatePart> DecodeState(std::string_view bytes, std::int64_t part_number) {
  std::optional<ByteReader> in = OpenPart(bytes, kStateMagic);
  if (!in) return std::nullopt;
  StatePart part;
  // A failure in these runs is noticed by ReadCount, which tests failed() first.
  part.as_of = ReadRun(*in);
  for (std::uint32_t& run : part.first_runs) run = ReadRun(*in);
  // An entry takes 26 bytes at the least: its id, flags, last seen, counters, three masks.
  const std::optional<std::size_t> count = ReadCount(*in, 26, kPartSize);
  if (!count) return std::nullopt;
  part.users.resize(*count);
  IdSteps ids(part_number);
  bool first = true;
  for (UserState& user : part.users) {
    const std::optional<std::uint32_t> id = ids.Next(in->Varint(), first);
    first = false;
    if (!id) return std::nullopt;
    user.id = *id;
    const std::uint8_t flags = in->U8();
    // The other seven bits must be clear.
    if (flags > 1) return std::nullopt;
    user.present = flags == 1;
    user.last_seen = ReadRun(*in);
    user.last = ReadCounters(*in);
    for (Growth& growth : user.growth) growth = ReadGrowth(*in);
    if (in->failed()) return std::nullopt;
  }
  if (!in->AtEnd()) return std::nullopt;
  return part;
}

std::string EncodeChanges(std::span<const Change> changes, std::int64_t part_number) {
  ByteWriter out = StartPart(kChangesMagic);
  // At most 22 bytes for a usual entry: a step of one byte, the kind and 20 of counters.
  out.Reserve(kHeaderBytes + 8 + changes.size() * 22);
  out.Varint(changes.size());
  IdSteps ids(part_number);
  for (const Change& change : changes) {
    out.Varint(ids.Step(change.id));
    out.U8(static_cast<std::uint8_t>(change.kind));
    // Missing and dropped identities carry no counters; DecodeChanges must make the same choice by
    // kind or it would lose its place in the bytes.
    if (change.kind == ChangeKind::kCounters || change.kind == ChangeKind::kNew) {
      WriteCounters(out, change.counters);
    }
  }
  return FinishPart(out);
}

std::optional<std::vector<Change>> DecodeChanges(std::string_view bytes, std::int64_t part_number) {
  std::optional<ByteReader> in = OpenPart(bytes, kChangesMagic);
  if (!in) return std::nullopt;
  const std::optional<std::size_t> count = ReadCount(*in, 2, kPartSize);
  if (!count) return std::nullopt;
  std::vector<Change> changes(*count);
  IdSteps ids(part_number);
  bool first = true;
  for (Change& change : changes) {
    const std::optional<std::uint32_t> id = ids.Next(in->Varint(), first);
    first = false;
    if (!id) return std::nullopt;
    change.id = *id;
    const std::uint8_t kind = in->U8();
    // Checked before the cast, so that `kind` is one of the enum's named values.
    if (kind > static_cast<std::uint8_t>(ChangeKind::kDropped)) return std::nullopt;
    change.kind = static_cast<ChangeKind>(kind);
    if (change.kind == ChangeKind::kCounters || change.kind == ChangeKind::kNew) {
      change.counters = ReadCounters(*in);
    }
    if (in->failed()) return std::nullopt;
  }
  if (!in->AtEnd()) return std::nullopt;
  return changes;
}

// `parts` must go up by part number. Parts 2 and 5 of 50 and 30 bytes give the directory 2, 2, 50,
// 3, 30: the count, then each step and length.
std::string EncodeRunChanges(const std::vector<std::pair<std::int64_t, std::string>>& parts) {
  ByteWriter directory;
  directory.Varint(parts.size());
  std::int64_t previous = 0;
  for (const auto& [part, bytes] : parts) {
    directory.Varint(static_cast<std::uint64_t>(part - previous));
    directory.Varint(bytes.size());
    previous = part;
  }
  ByteWriter out;
  out.U32(kRunChangesMagic);
  out.U32(kFormat);
  // Covers the directory alone, so it can be checked without reading the rest; each part's bytes
  // carry their own checksum from EncodeChanges.
  out.U64(Checksum(directory.bytes()));
  out.U32(static_cast<std::uint32_t>(directory.size()));
  out.Bytes(directory.bytes());
  for (const auto& [part, bytes] : parts) out.Bytes(bytes);
  return std::move(out.bytes());
}

std::optional<std::size_t> RunChangesDirectoryBytes(std::string_view header) {
  ByteReader in(header);
  if (in.U32() != kRunChangesMagic || in.U32() != kFormat) return std::nullopt;
  // The checksum is passed over, as the directory it covers is yet to be read.
  in.U64();
  const std::uint32_t bytes = in.U32();
  if (in.failed()) return std::nullopt;
  return bytes;
}

std::optional<std::vector<PartSlice>> DecodeRunChangesDirectory(std::string_view header,
                                                                std::string_view directory,
                                                                std::size_t blob_bytes) {
  ByteReader head(header);
  // Magic and format are skipped without a look: RunChangesDirectoryBytes is what compares them.
  head.U32();
  head.U32();
  if (head.failed() || head.U64() != Checksum(directory)) return std::nullopt;
  ByteReader in(directory);
  const std::optional<std::size_t> count =
      ReadCount(in, 2, std::numeric_limits<std::uint32_t>::max());
  if (!count) return std::nullopt;
  std::vector<PartSlice> slices;
  slices.reserve(*count);
  // The first part starts right after the directory. In the example of parts 2 and 5 that is 20 +
  // 5 = 25, the second starts at 75 and the blob ends at 105.
  std::size_t at = kRunChangesHeaderBytes + directory.size();
  std::int64_t part = 0;
  for (std::size_t i = 0; i < *count; ++i) {
    const std::uint64_t step = in.Varint();
    const std::uint64_t length = in.Varint();
    // Only the first step may be 0, for part 0. The min keeps the unsigned subtraction from
    // wrapping when `at` is already past the blob's end.
    if (in.failed() || (i > 0 && step == 0) || length > blob_bytes - std::min(blob_bytes, at)) {
      return std::nullopt;
    }
    part += static_cast<std::int64_t>(step);
    slices.push_back({part, at, static_cast<std::size_t>(length)});
    at += static_cast<std::size_t>(length);
  }
  // The slices must fill the blob exactly: bytes left over at its end are refused as well.
  if (!in.AtEnd() || at != blob_bytes) return std::nullopt;
  return slices;
}

}  // namespace history::internal
