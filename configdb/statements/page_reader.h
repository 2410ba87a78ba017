#pragma once
// Reads the rows of a table or view a page at a time, for the owner-data
// lists of the workspaces (60,000 to 100,000 rows): one statement a page,
// never one a cell.
//
// Paging with LIMIT and OFFSET costs what the offset is: SQLite steps over
// every row before the page, so a jump to the middle of 100,000 rows walks
// 50,000 of them, and each step down a long list walks further. Instead the
// reader keeps the ordered keys of all rows (one integer a row, read once
// with one statement) and reads a page as a key range,
//   ... WHERE key BETWEEN ?1 AND ?2 ORDER BY key,
// which the key's index answers by a seek and the page's own rows: a jump to
// the middle costs what the next page costs. The key must be an integer
// column unique per row (rowid, or an indexed id) so that its order is the
// list's order.
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace configdb {

struct PageQuery {
  // The program's own SQL text, never a user's: the columns shown, the table
  // or view, the key, and an optional filter whose "?" take the values.
  std::string columns;  // "Address, Unit, Name"
  std::string table;    // "AddressList"
  std::string key;      // "Address"
  std::string filter;   // "" or "BusID = ? AND Kind = ?"
  std::vector<std::string> values;  // bound to the filter's "?" in order
};

class PageReader {
public:
  PageReader() = default;
  ~PageReader();
  PageReader(const PageReader&) = delete;
  PageReader& operator=(const PageReader&) = delete;

  // Prepares the page statement and reads the keys. SQLITE_OK (0) or the
  // SQLite result code; on failure the reader has no rows.
  int Open(sqlite3* db, const PageQuery& query);
  // The rows changed: reads the keys again.
  int Refresh();
  void Close();

  int RowCount() const { return static_cast<int>(keys_.size()); }
  // Rows first .. first + count - 1 (cut to the rows there are), each as its
  // columns' texts ("" for NULL). SQLite result code; rows deleted since the
  // keys were read are missing from the page.
  int ReadPage(int first, int count, std::vector<std::vector<std::string>>* rows);
  // Statements run since Open (reading the keys counts as one).
  long Statements() const { return statements_; }

private:
  sqlite3* db_ = nullptr;
  PageQuery query_;
  sqlite3_stmt* page_ = nullptr;
  std::vector<std::int64_t> keys_;
  long statements_ = 0;
};

}  // namespace configdb
