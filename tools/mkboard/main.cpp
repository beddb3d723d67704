// SPDX-License-Identifier: MIT
// mkboard: writes a KESTRA host's configuration record, STATFILE and USERS.DAT
// from readable input, so boards can be set up for trying the bulletins.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mkboard/ascii_case.h"
#include "mkboard/host_files.h"
#include "mkboard/users_csv.h"

namespace {

namespace fs = std::filesystem;
using mkboard::Bytes;
using mkboard::SameIgnoringCase;

// Turns command-line options, an optional settings file and a users' CSV into up to three byte
// images and puts them on disk. main collects the options as raw text, lets ReadSettings fill
// those still open, derives paths from --out, and only then parses and encodes the inputs into a
// list of Output. Paths come after settings because they depend on the data directory and reset
// date a settings file may supply. WriteAll runs once, after the last input check, so a bad value
// leaves existing files alone. The exit status is 0 on success, 1 for bad input or a failed write,
// 2 for wrong usage.
constexpr const char* kHelp =
    "Usage: mkboard [OPTIONS]\n"
    "Writes a KESTRA host's files from readable input. Each file is written when\n"
    "its path and its input are given; nothing is written if any input is bad.\n"
    "\n"
    "Host configuration record (19934 bytes):\n"
    "  --config FILE       where to write it\n"
    "  --data-dir DIR      DataDirectory in DOS form, with its trailing backslash,\n"
    "                      e.g. 'C:\\BBS\\DATA\\'\n"
    "  --host-version N    VersionWord, 0 to 65535 (default 10; 8: an old host)\n"
    "STATFILE (6 bytes):\n"
    "  --statfile FILE     where to write it\n"
    "  --reset-date DATE   the last statistics reset, YYYY-MM-DD, 1978 to 2077\n"
    "USERS.DAT (1024 bytes per user):\n"
    "  --users FILE        where to write it\n"
    "  --csv FILE          the users: UTF-8 CSV with a header row, first the SysOp.\n"
    "                      Columns: name, CounterA, CounterAAtReset, CounterB,\n"
    "                      CounterBAtReset, CounterC, CounterCAtReset,\n"
    "                      RankedCount, RankedCountAtReset, OnlineMinutes,\n"
    "                      OnlineMinutesAtReset, NotRanked\n"
    "Shortcuts:\n"
    "  --settings FILE     read DataDirectory, VersionWord and ResetDate from\n"
    "                      'Key = value' lines ('#' starts a comment); options\n"
    "                      on the command line win\n"
    "  --out DIR           write DIR/KESTRA.CFG, and STATFILE and USERS.DAT below\n"
    "                      DIR with the drive as a folder: C:\\BBS\\DATA\\ becomes\n"
    "                      DIR/C/BBS/DATA/ (point VELMORAN_DRIVE_C at DIR/C)\n"
    "  -h, --help          this text\n"
    "  --version           mkboard's own version (as the only option)\n"
    "\n"
    "Example:\n"
    "  mkboard --config OUT/KESTRA.CFG --data-dir 'C:\\BBS\\DATA\\' \\\n"
    "          --host-version 10 --statfile OUT/STATFILE --reset-date 1996-03-01 \\\n"
    "          --users OUT/USERS.DAT --csv users.csv\n";

// Raw text as given; an empty optional means "not given", which differs from an empty value.
// ReadSettings and the --out step rely on that difference to fill only what is still open.
struct Options {
  std::optional<std::string> config, data_dir, statfile, reset_date, users, csv, out, settings;
  std::optional<std::string> version;
};

// One finished image and its target; main queues these and WriteAll writes them together.
struct Output {
  fs::path path;
  Bytes bytes;
};

int Fail(const std::string& message) {
  std::cerr << "mkboard: " << message << "\n";
  return 1;
}

// Status 2 tells a script that the call itself was wrong, as opposed to the 1 that Fail returns
// for bad data or a failed write.
int UsageError(const std::string& message) {
  std::cerr << "mkboard: " << message << "\n(see mkboard --help)\n";
  return 2;
}

std::string Trim(std::string text) {
  // Carriage return counts as blank so that settings files with CRLF line ends parse the same as
  // those with LF.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

// Fills the options the command line left open from a settings file.
bool ReadSettings(const std::string& path, Options& options, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::string line;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    const std::string where = path + ":" + std::to_string(line_number) + ": ";
    // The comment is cut before anything else is parsed, and there is no quoting, so a value ends
    // at the first '#'.
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    line = Trim(line);
    if (line.empty()) continue;
    // Only the first '=' separates; later ones belong to the value.
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
      error = where + "expected 'Key = value'";
      return false;
    }
    const std::string key = Trim(line.substr(0, equals));
    const std::string value = Trim(line.substr(equals + 1));
    std::optional<std::string>* slot = nullptr;
    if (SameIgnoringCase(key, "DataDirectory"))
      slot = &options.data_dir;
    else if (SameIgnoringCase(key, "VersionWord"))
      slot = &options.version;
    else if (SameIgnoringCase(key, "ResetDate"))
      slot = &options.reset_date;
    if (slot == nullptr) {
      error = where + "unknown key '" + key + "' (known: DataDirectory, VersionWord, ResetDate)";
      return false;
    }
    // A slot that already has a value is left alone. That is how the command line wins, and it
    // also means that of two lines with the same key the first one counts.
    if (!slot->has_value()) *slot = value;
  }
  return true;
}

bool IsLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// YYYY-MM-DD within the two-digit years the host reads back (1978 to 2077).
bool ParseResetDate(const std::string& text, Bytes& statfile) {
  // The fixed length and dash positions make the substr calls below split the text exactly:
  // 1996-03-01 gives 1996, 03 and 01.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  std::int64_t year = 0, month = 0, day = 0;
  // The range spans exactly 100 years, so the two digits stored for a year stand for one year
  // only: 78 is 1978 and 77 is 2077.
  if (!mkboard::ParseInteger(text.substr(0, 4), 1978, 2077, year)) return false;
  // Must pass before kDays is indexed with month - 1.
  if (!mkboard::ParseInteger(text.substr(5, 2), 1, 12, month)) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // February 1996 gives 28 + 1 = 29, so 1996-02-29 is accepted and 1997-02-29 is not.
  const std::int64_t days_in_month = kDays[month - 1] + ((month == 2 && IsLeapYear(year)) ? 1 : 0);
  if (!mkboard::ParseInteger(text.substr(8, 2), 1, days_in_month, day)) return false;
  // statfile is assigned only once all three parts have passed; on failure the caller's bytes are
  // unchanged.
  statfile =
      mkboard::MakeStatFile(static_cast<std::uint8_t>(year % 100), static_cast<std::uint8_t>(month),
                            static_cast<std::uint8_t>(day));
  return true;
}

// C:\BBS\DATA\ below DIR is DIR/C/BBS/DATA, the layout VELMORAN_DRIVE_C maps.
bool MapDosDirectory(const std::string& dos_dir, const fs::path& root, fs::path& mapped) {
  // Needs a drive letter, a colon and a backslash; a relative path such as BBS\DATA has no drive
  // folder to map to. mapped is not touched when this fails.
  if (dos_dir.size() < 3 || dos_dir[1] != ':' || dos_dir[2] != '\\') return false;
  const char drive = dos_dir[0];
  if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z'))) return false;
  mapped = root / std::string(1, static_cast<char>(drive & ~0x20));
  std::string part;
  for (std::size_t i = 3; i < dos_dir.size(); ++i) {
    if (dos_dir[i] == '\\') {
      // Empty parts are dropped, so doubled backslashes and the trailing one add no folder.
      if (!part.empty()) mapped /= part;
      part.clear();
    } else {
      part += dos_dir[i];
    }
  }
  // Adds the last folder when the text does not end in a backslash, so C:\BBS\DATA maps like
  // C:\BBS\DATA\.
  if (!part.empty()) mapped /= part;
  return true;
}

// All or nothing: every file goes to a temporary beside its target first.
bool WriteAll(const std::vector<Output>& outputs, std::string& error) {
  std::vector<fs::path> temporaries;
  // Also used after some renames have succeeded: those temporaries no longer exist under their old
  // names, and removing a missing file does no harm. Errors are ignored so that the first failure
  // stays the one reported.
  const auto discard = [&] {
    std::error_code ignored;
    for (const fs::path& t : temporaries) fs::remove(t, ignored);
  };
  for (const Output& output : outputs) {
    std::error_code ec;
    // A bare file name has an empty parent path, for which there is no folder to create.
    if (output.path.has_parent_path()) fs::create_directories(output.path.parent_path(), ec);
    if (ec) {
      error = output.path.parent_path().string() + ": cannot create the folder: " + ec.message() +
              "; nothing written";
      discard();
      return false;
    }
    // The suffix is appended to the full name, so the temporary lies in the target's own folder
    // and the later rename need not cross file systems.
    fs::path temporary = output.path;
    temporary += ".mkboard-tmp";
    // Recorded before the file is opened, so that discard also removes one that was only partly
    // written.
    temporaries.push_back(temporary);
    const std::string image(output.bytes.begin(), output.bytes.end());
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(image.data(), static_cast<std::streamsize>(image.size()));
    // Closing flushes the buffer, so a full disk may only show up here; the stream state is
    // therefore tested after the close.
    file.close();
    if (!file) {
      error = output.path.string() + ": cannot be written; nothing written";
      discard();
      return false;
    }
  }
  // Starts only when each image is completely on disk. Index i pairs a temporary with its target,
  // as the first loop adds one temporary per output.
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    std::error_code ec;
    fs::rename(temporaries[i], outputs[i].path, ec);
    if (ec) {
      // Renames already done are not undone, so the message says "nothing written" only when the
      // first one fails.
      error = outputs[i].path.string() + ": cannot be written: " + ec.message() +
              (i == 0 ? "; nothing written" : "; the files named before it were written");
      discard();
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Only as the sole argument does this print the tool's version; "--version 10" reaches the loop
  // below and is refused there.
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "mkboard " VELMORAN_VERSION "\n";
    return 0;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      std::cout << kHelp;
      return 0;
    }
    // The host's VersionWord once had this name: a script still using it is told the new one.
    if (arg == "--version") {
      return UsageError(
          "--version is now --host-version (the host's VersionWord); alone, "
          "--version shows mkboard's own version");
    }
    // Each remaining option takes exactly one value, so choosing the slot is all that differs
    // between them. An option given twice keeps its last value.
    std::optional<std::string>* slot = nullptr;
    if (arg == "--config")
      slot = &options.config;
    else if (arg == "--data-dir")
      slot = &options.data_dir;
    else if (arg == "--host-version")
      slot = &options.version;
    else if (arg == "--statfile")
      slot = &options.statfile;
    else if (arg == "--reset-date")
      slot = &options.reset_date;
    else if (arg == "--users")
      slot = &options.users;
    else if (arg == "--csv")
      slot = &options.csv;
    else if (arg == "--out")
      slot = &options.out;
    else if (arg == "--settings")
      slot = &options.settings;
    if (slot == nullptr) return UsageError("unknown option '" + arg + "'");
    // The next argument is taken as the value whatever it looks like, even if it starts with
    // dashes.
    if (i + 1 >= args.size()) return UsageError("option '" + arg + "' needs a value");
    *slot = args[++i];
  }

  std::string error;
  // Must follow the whole option loop: otherwise a --settings placed before --data-dir would fill
  // the slot first.
  if (options.settings && !ReadSettings(*options.settings, options, error)) return Fail(error);

  if (options.out) {
    const fs::path root = *options.out;
    // Paths given explicitly are kept; --out only fills in a path whose input is present.
    if (!options.config && options.data_dir) options.config = (root / "KESTRA.CFG").string();
    fs::path data;
    // A directory that cannot be mapped is an error only when a STATFILE or USERS.DAT path would
    // have to be derived from it. With just the configuration record, or with explicit paths, the
    // run goes on.
    if (options.data_dir && MapDosDirectory(*options.data_dir, root, data)) {
      if (!options.statfile && options.reset_date) options.statfile = (data / "STATFILE").string();
      if (!options.users && options.csv) options.users = (data / "USERS.DAT").string();
    } else if ((!options.statfile && options.reset_date) || (!options.users && options.csv)) {
      return UsageError("--out needs a data directory with a drive, such as 'C:\\BBS\\DATA\\'");
    }
  }

  // Checked after --out has had its chance to supply paths.
  if (!options.config && !options.statfile && !options.users) {
    return UsageError("nothing to write: give --config, --statfile, --users or --out");
  }
  if (options.config && !options.data_dir) return UsageError("--config needs --data-dir");
  if (options.statfile && !options.reset_date) return UsageError("--statfile needs --reset-date");
  if (options.users && !options.csv) return UsageError("--users needs --csv");

  std::vector<Output> outputs;
  if (options.config) {
    // Stays 10 when no version was given. The 0 to 65535 check is what lets the cast to 16 bits
    // below keep the value.
    std::int64_t version = 10;
    if (options.version && !mkboard::ParseInteger(*options.version, 0, 65535, version)) {
      return Fail("version '" + *options.version + "' is not a number from 0 to 65535");
    }
    const mkboard::EncodeResult dir = mkboard::EncodeCp865(*options.data_dir);
    if (!dir.ok) return Fail("the data directory " + dir.error);
    // Measured on the encoded bytes, since those are what the record stores. MakeHostConfig would
    // cut a longer directory without a word, so it has to be refused here.
    if (dir.bytes.empty() || dir.bytes.size() > mkboard::kDataDirectoryMax) {
      return Fail("the data directory must have 1 to 255 characters");
    }
    // Only a note, as the record can still be written: with C:\BBS\DATA the host would form
    // C:\BBS\DATASTATFILE.
    if (dir.bytes.back() != '\\') {
      std::cerr << "mkboard: note: the data directory does not end in a backslash; the host "
                   "appends file names to it directly\n";
    }
    outputs.push_back(
        {*options.config, mkboard::MakeHostConfig(static_cast<std::uint16_t>(version), dir.bytes)});
  }
  if (options.statfile) {
    Bytes statfile;
    if (!ParseResetDate(*options.reset_date, statfile)) {
      return Fail("reset date '" + *options.reset_date +
                  "' is not a real date YYYY-MM-DD from 1978 to 2077");
    }
    outputs.push_back({*options.statfile, statfile});
  }
  if (options.users) {
    const mkboard::UsersCsv csv = mkboard::ReadUsersCsv(*options.csv);
    if (!csv.ok) return Fail(csv.error + "; nothing written");
    outputs.push_back({*options.users, mkboard::MakeUsersFile(csv.users)});
  }

  if (!WriteAll(outputs, error)) return Fail(error);
  for (const Output& output : outputs) {
    std::cout << output.path.string() << " (" << output.bytes.size() << " bytes)\n";
  }
  return 0;
}
