#pragma once
// Row dumps: every row of a table as the text of an INSERT statement holding
// that row's values, and the CRC-32 of those texts, with which catalogue
// changes are detected and archives written.
#include <cstdint>
#include <string>

#include "configdb/sql_helpers.h"
#include "platform/cstring.h"

struct sqlite3;
struct sqlite3_stmt;

namespace configdb {

// Appends a column of the current row as an SQL literal, byte for byte as
// SQLite's quote() writes it: NULL, the integer, X'HEX' for a blob, text in
// single quotes with quotes doubled (up to its first NUL, as quote() reads
// it), and a real by "%!.15g", or "%!.20e" when SQLite reads the shorter
// text back as another number. That read-back is SQLite's own conversion
// (it differs from strtod at the extremes), run on a statement kept here
// and prepared at the first real value.
class SqlLiteralWriter {
public:
  explicit SqlLiteralWriter(sqlite3* db) : db_(db) {}
  ~SqlLiteralWriter();
  SqlLiteralWriter(const SqlLiteralWriter&) = delete;
  SqlLiteralWriter& operator=(const SqlLiteralWriter&) = delete;

  void Append(sqlite3_stmt* row, int column, std::string& out);
  void AppendReal(double value, std::string& out);

private:
  double ReadBack(const char* text, int length);

  sqlite3* db_;
  sqlite3_stmt* readBack_ = nullptr;
};

// Reads a table's rows ("SELECT * FROM T", in the table's order) as
// "INSERT INTO T VALUES(v1,v2,...)" with every value an SQL literal. The
// table name is the program's own (a fixed name or one checked against the
// catalogue). A table that cannot be read, or has no ID column, gives no
// rows.
class RowInserts {
public:
  RowInserts(sqlite3* db, const CString& table);
  RowInserts(const RowInserts&) = delete;
  RowInserts& operator=(const RowInserts&) = delete;

  bool Prepared() const { return idColumn_ >= 0; }
  bool Next();
  // The current row's INSERT text.
  const std::string& Text() const { return text_; }
  // The current row's ID as text (as the column reads, not as a literal).
  std::string IdText() const;

private:
  SqlRows rows_;
  SqlLiteralWriter literals_;
  std::string prefix_;
  std::string text_;
  int columns_ = 0;
  int idColumn_ = -1;
};

// CRC-32 of the concatenated INSERT texts of the table's rows, in the order
// RowInserts reads them; 0 when the table cannot be read.
uint32_t TableTextCrc(sqlite3* db, const CString& table);

}  // namespace configdb
