// SPDX-License-Identifier: MIT
// A thin hold on SQLite's C interface: a connection and prepared statements that finalise
// themselves, and the error text of the last call, for the history's stops.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace history::internal {

class Statement;

class Database {
 public:
  Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  // SQLite's result code of sqlite3_open_v2; the connection is kept even on failure, for its
  // message.
  int Open(const std::string& path, int flags);
  sqlite3* handle() const { return db_; }
  // Runs statements without results; SQLite's result code.
  int Exec(const char* sql);
  std::string Message() const;

 private:
  sqlite3* db_ = nullptr;
};

// The file change counter of SQLite's header, which every write transaction of any program
// raises; nullopt when the file cannot be read.
std::optional<std::uint32_t> FileChangeCounter(const Database& db);

class Statement {
 public:
  Statement(const Database& db, std::string_view sql);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& other) noexcept
      : stmt_(std::exchange(other.stmt_, nullptr)), prepare_result_(other.prepare_result_) {}
  Statement& operator=(Statement&&) = delete;
  ~Statement();

  int prepare_result() const { return prepare_result_; }
  bool ok() const { return stmt_ != nullptr; }

  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, std::string_view text);
  Statement& BindBlob(int index, std::string_view bytes);
  // The same, not copied: `bytes` stays as it is until the statement has run.
  Statement& BindKeptBlob(int index, std::string_view bytes);
  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step();
  // For the next use: the bindings stay.
  void Reset();

  std::int64_t Int(int column) const;
  std::int32_t Int32(int column) const;
  std::string_view Text(int column) const;
  std::string_view Blob(int column) const;
  bool IsNull(int column) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int prepare_result_ = 0;
};

}  // namespace history::internal
