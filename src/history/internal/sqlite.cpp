// SPDX-License-Identifier: MIT
// The thin hold on SQLite's C interface.
#include "history/internal/sqlite.h"

#include <sqlite3.h>

#include <array>

namespace history::internal {

// Ties SQLite connections and prepared statements to C++ lifetimes, and hands the result codes of
// opening, preparing and stepping back for the caller to judge. A Statement is prepared in its
// constructor, bound by parameters counted from 1, stepped, and read by columns counted from 0
// while a row is current. Closing with the _v2 call lets a connection outlive its Database until
// its last statement is finalised.
Database::~Database() { sqlite3_close_v2(db_); }

int Database::Open(const std::string& path, int flags) {
  return sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
}

int Database::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

// SQLite leaves the handle null only when it could not allocate the connection, so there is
// nothing to ask for a message.
std::string Database::Message() const {
  return db_ == nullptr ? std::string("out of memory") : std::string(sqlite3_errmsg(db_));
}

std::optional<std::uint32_t> FileChangeCounter(const Database& db) {
  sqlite3_file* file = nullptr;
  // Borrows the file SQLite itself has open: closing a second descriptor on it could drop the
  // process's POSIX locks.
  if (sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      file == nullptr || file->pMethods == nullptr) {
    return std::nullopt;
  }
  // Big-endian at offset 24.
  std::array<unsigned char, 28> header{};
  // A file shorter than 28 bytes, such as a new empty database, is a short read and gives nullopt
  // too.
  if (file->pMethods->xRead(file, header.data(), static_cast<int>(header.size()), 0) != SQLITE_OK) {
    return std::nullopt;
  }
  // Bytes 00 00 01 02 give 258.
  return (std::uint32_t{header[24]} << 24) | (std::uint32_t{header[25]} << 16) |
         (std::uint32_t{header[26]} << 8) | std::uint32_t{header[27]};
}

Statement::Statement(const Database& db, std::string_view sql) {
  prepare_result_ =
      sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::Bind(int index, std::int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes) {
  sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::BindKeptBlob(int index, std::string_view bytes) {
  sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_STATIC);
  return *this;
}

int Statement::Step() { return sqlite3_step(stmt_); }

void Statement::Reset() { sqlite3_reset(stmt_); }

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::int32_t Statement::Int32(int column) const {
  // Stored values are the host's 32-bit fields; their bits come back as they went in.
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(sqlite3_column_int64(stmt_, column))));
}

// The view points into SQLite's memory and holds only until the next Step, Reset or finalise.
std::string_view Statement::Text(int column) const {
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  if (text == nullptr) return {};
  // Asked after the text, since fetching it may convert the value and change its length.
  return {reinterpret_cast<const char*>(text),
          static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

std::string_view Statement::Blob(int column) const {
  const void* bytes = sqlite3_column_blob(stmt_, column);
  // A blob of no bytes also comes back as a null pointer, so only IsNull tells it from NULL.
  if (bytes == nullptr) return {};
  return {static_cast<const char*>(bytes),
          static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

bool Statement::IsNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

}  // namespace history::internal
