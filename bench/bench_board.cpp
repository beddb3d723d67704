// SPDX-License-Identifier: MIT
// Generated boards: deterministic names and counters from a small fixed-seed generator.
#include "bench_board.h"

#include <array>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "mkboard/host_files.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// Code page 865: æ 91h, Æ 92h, ø 9Bh, Ø 9Dh, å 86h, Å 8Fh, ö 94h, ä 84h, ü 81h.
constexpr std::array<std::string_view, 24> kFirstNames = {"Kjell",
                                                          "\x8f"
                                                          "se",
                                                          "Bj\x94"
                                                          "rn",
                                                          "Sigurd",
                                                          "Ingrid",
                                                          "Tor",
                                                          "\x92"
                                                          "rlig",
                                                          "Solveig",
                                                          "Per",
                                                          "Kari",
                                                          "\x9d"
                                                          "ystein",
                                                          "Liv",
                                                          "Mats",
                                                          "Br\x86"
                                                          "d",
                                                          "Jens",
                                                          "Sm\x86"
                                                          "rs",
                                                          "Astrid",
                                                          "Eirik",
                                                          "Hege",
                                                          "Lars",
                                                          "S\x9b"
                                                          "ren",
                                                          "Ulla",
                                                          "Gunnhild",
                                                          "M\x81"
                                                          "ller"};
// Each hex escape ends its literal because an escape takes in all hex digits after it: \x9d and
// deg in one literal would read as a number too large for a char.
constexpr std::array<std::string_view, 24> kSurnames = {"Hansen",
                                                        "Johansen",
                                                        "\x9d"
                                                        "deg\x86"
                                                        "rd",
                                                        "Str\x94"
                                                        "m",
                                                        "Lie",
                                                        "Nordmann",
                                                        "Bj\x9b"
                                                        "rnstad",
                                                        "Haugen",
                                                        "Berg",
                                                        "Dahl",
                                                        "Kv\x91"
                                                        "rne",
                                                        "Solberg",
                                                        "Eriksen",
                                                        "Fjeld",
                                                        "Holm",
                                                        "Sand\x91"
                                                        "r",
                                                        "Lund",
                                                        "Moen",
                                                        "S\x91"
                                                        "ther",
                                                        "Aas",
                                                        "Tveit",
                                                        "Rasmussen",
                                                        "Gr\x9b"
                                                        "nlund",
                                                        "Vik"};
constexpr std::size_t kMinName = 7;
// Code page 865 has one byte for each character, so size() counts characters and a cut at 30
// cannot split a letter.
constexpr std::size_t kMaxName = 30;

// A small generator of its own, so that every machine makes the same board.
class Random {
 public:
  // Equal seeds give equal sequences. Each draw moves state_ on, so adding, dropping or reordering
  // one changes everything generated after it.
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {  // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1; n must not be 0.
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
  // The shift keeps the top 53 bits, as many as a double holds exactly, and the divisor is 2^53,
  // so the result lies from 0 to just below 1.
  double Uniform() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
  // exp(N(mu, sigma)), by Box-Muller, as a non-negative 32-bit count.
  std::int32_t LogNormal(double mu, double sigma) {
    // Uniform() can return 0 but not 1, so the subtraction gives a value above 0 and log(u) stays
    // finite.
    const double u = 1.0 - Uniform();
    const double v = Uniform();
    // A normal value with mean 0 and deviation 1. With u = 1 it is 0, and LogNormal(5.0, 1.6)
    // returns exp(5.0) = 148.4, cut to 148.
    const double normal = std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    // The cap comes before the cast because converting a double beyond the int32 range is
    // undefined; 2.0e9 lies just below 2147483647. The cast drops the fraction, so results under 1
    // become 0.
    return static_cast<std::int32_t>(std::min(std::exp(mu + sigma * normal), 2.0e9));
  }

 private:
  std::uint64_t state_;
};

// Joins a first name, perhaps a second one, a surname and perhaps the record number. Nothing keeps
// names unique: two users can draw the same words.
std::string Name(Random& random, std::int64_t number) {
  std::string name(kFirstNames[random.Below(kFirstNames.size())]);
  if (random.Below(4) == 0) name.append(" ").append(kFirstNames[random.Below(kFirstNames.size())]);
  name.append(" ").append(kSurnames[random.Below(kSurnames.size())]);
  if (random.Below(3) == 0) name.append(" ").append(std::to_string(number));  // numbered alikes
  // Only numbered names can be too long: "Gunnhild Gunnhild Rasmussen" has 27 characters, so " 12"
  // still fits and " 123" loses its last digit.
  if (name.size() > kMaxName) name.resize(kMaxName);
  while (name.size() < kMinName) name.append("sen");
  return name;
}

// Draws in a fixed order: name, mark, NotRanked, activity, then the counters. An inactive user
// skips the second LogNormal of each pair, so one user's activity shifts the numbers of all later
// users.
mkboard::UserRow RealisticUser(Random& random, std::int64_t number) {
  mkboard::UserRow row;
  row.name_cp865 = Name(random, number);
  if (random.Below(50) == 0) {
    // An "@" account: the mark at the fourth character from the end.
    row.name_cp865.resize(std::min(row.name_cp865.size(), kMaxName - 4));
    row.name_cp865 += "@bbs";
  }
  row.not_ranked = random.Below(100) == 0 ? 1 : 0;
  const bool active = random.Below(2) == 0;
  // counters: A, AAtReset, B, BAtReset, C, CAtReset, Ranked, RankedAtReset, Online, OnlineAtReset
  for (std::size_t c = 0; c < mkboard::kCounterCount; c += 2) {
    const std::int32_t total = random.LogNormal(5.0, 1.6);
    // The growth since the reset is capped at the total so that the value at reset cannot go below
    // 0: total 148 and growth 12 store 148 and 136, while a growth draw of 200 stores 148 and 0.
    const std::int32_t since = active ? std::min(total, random.LogNormal(2.5, 1.2)) : 0;
    row.counters[c] = total;
    row.counters[c + 1] = total - since;
  }
  return row;
}

// The random draws go into the name alone. Only the running totals are set; the values at reset
// keep what UserRow starts with.
mkboard::UserRow RisingUser(Random& random, std::int64_t number) {
  mkboard::UserRow row;
  row.name_cp865 = Name(random, number);
  const auto value = static_cast<std::int32_t>(number);
  for (std::size_t c = 0; c < mkboard::kCounterCount; c += 2) row.counters[c] = value;
  return row;
}

void WriteBytes(const fs::path& path, const mkboard::Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void CopyLanguageFiles(const fs::path& folder) {
  const fs::path board = fs::path(VELMORAN_SOURCE_DIR) / "examples" / "board";
  for (const char* name : {"VELMORAN.E", "VELMORAN.N"}) {
    fs::copy_file(board / name, folder / name, fs::copy_options::overwrite_existing);
  }
}

}  // namespace

// The C folder stands for drive C:, as KESTRA.CFG names it. WriteBoard builds the same folders
// itself, so the two paths must stay equal.
fs::path UsersFile(const fs::path& folder) { return folder / "C" / "BBS" / "DATA" / "USERS.DAT"; }

void WriteBoard(const fs::path& folder, std::int64_t users, BoardKind kind) {
  const fs::path data = folder / "C" / "BBS" / "DATA";
  // Makes folder as well as the levels below it, so it has to come before the files written next.
  fs::create_directories(data);
  WriteBytes(folder / "KESTRA.CFG", mkboard::MakeHostConfig(10, "C:\\BBS\\DATA\\"));
  WriteBytes(data / "STATFILE", mkboard::MakeStatFile(96, 3, 1));
  CopyLanguageFiles(folder);

  // Realistic is seeded with 0x5EED0000 and Rising with 0x5EED0001, so their names differ too.
  Random random(0x5EED0000U + static_cast<std::uint64_t>(kind));
  std::ofstream exclusions(folder / "VELMORAN.EXC", std::ios::binary);
  std::ofstream out(UsersFile(folder), std::ios::binary);
  constexpr std::size_t kBatch = 1024;
  std::vector<mkboard::UserRow> batch;
  batch.reserve(kBatch);
  // The SysOp is record 0, realistic on both kinds of board; a fixed name replaces the drawn one,
  // but its draws are still spent.
  mkboard::UserRow sysop = RealisticUser(random, 0);
  sysop.name_cp865 = "Kari Nordmann";
  batch.push_back(sysop);
  for (std::int64_t number = 1; number <= users; ++number) {
    batch.push_back(kind == BoardKind::Rising ? RisingUser(random, number)
                                              : RealisticUser(random, number));
    // One user in 20,000 asked to be hidden, and the list names a few who are not users.
    if (number % 20000 == 1) exclusions << batch.back().name_cp865 << "\r\n";
    // The flush comes after the exclusion line because clear() removes the row that line reads.
    // The SysOp shares the first batch: 3000 users go out as 1024, 1024 and 953 rows.
    if (batch.size() == kBatch || number == users) {
      const mkboard::Bytes bytes = mkboard::MakeUsersFile(batch);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
      batch.clear();
    }
  }
  // Holds only when users is 0 or less: the loop never ran and the SysOp still waits in the batch.
  if (!batch.empty()) {
    const mkboard::Bytes bytes = mkboard::MakeUsersFile(batch);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  for (int i = 0; i < 20; ++i) exclusions << "Nobody Here " << i << "\r\n";
  if (!out || !exclusions) throw std::runtime_error("cannot write the board in " + folder.string());
}

}  // namespace bench
