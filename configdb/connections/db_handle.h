#pragma once
// An open SQLite connection with owners: it is closed with sqlite3_close_v2
// when its last owner lets go, so no owner ever holds a closed handle.
// DbLease is the scoped form another thread borrows a connection through:
// the connection stays open while the lease lives, even if its set lets go
// of it meanwhile.
#include <memory>

struct sqlite3;

namespace configdb {

class DbHandle {
public:
  DbHandle() = default;
  // Takes ownership of `db` (null gives an empty handle).
  explicit DbHandle(sqlite3* db);

  sqlite3* get() const { return db_.get(); }
  explicit operator bool() const { return db_ != nullptr; }
  // Lets go of the connection (closed if no one else holds it).
  void reset() { db_.reset(); }

private:
  std::shared_ptr<sqlite3> db_;
};

class DbLease {
public:
  DbLease() = default;
  explicit DbLease(DbHandle handle) : handle_(std::move(handle)) {}
  DbLease(DbLease&&) = default;
  DbLease& operator=(DbLease&&) = default;
  DbLease(const DbLease&) = delete;
  DbLease& operator=(const DbLease&) = delete;

  sqlite3* get() const { return handle_.get(); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

private:
  DbHandle handle_;
};

}  // namespace configdb
