#pragma once
// A transaction that nests. Opened with SAVEPOINT, it is a transaction of its
// own when the connection has none, and otherwise a part of the caller's that
// can be undone alone; so a caller can group many small steps into one write
// to disk while each step still fails and rolls back by itself.
struct sqlite3;

namespace configdb {

class NestedTransaction {
public:
  // Trace numbers of the statements, reported when one fails.
  struct Traces {
    unsigned begin;
    unsigned rollback;             // undoing after the caller's decision
    unsigned commit;
    unsigned rollbackAfterCommit;  // undoing after a commit that failed
  };

  NestedTransaction(sqlite3* db, const Traces& traces);
  ~NestedTransaction();  // rolls back when neither ended
  NestedTransaction(const NestedTransaction&) = delete;
  NestedTransaction& operator=(const NestedTransaction&) = delete;

  bool Began() const { return open_; }
  // True when no transaction was open before: this one writes to disk.
  bool Outermost() const { return outermost_; }
  // 0 kept (committed when outermost); 1 lost: nothing of it stays. A commit
  // that fails is undone here, so the connection is usable afterwards.
  int Commit();
  void Rollback();

private:
  void Undo(unsigned trace);

  sqlite3* db_;
  Traces traces_;
  bool outermost_ = false;
  bool open_ = false;
};

}  // namespace configdb
