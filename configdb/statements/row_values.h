#pragma once
// A column value kept after its statement moves on, with what SQLite itself
// would do with it: its text as sqlite3_column_text gives it, a key under
// which values SQL's "=" calls equal are equal, and ORDER BY's comparison.
// For joining and sorting rows read by bare SELECTs in the program.
#include <cstdint>
#include <string>

struct sqlite3_stmt;

namespace configdb {

struct RowValue {
  int type = 5;  // SQLITE_NULL
  int64_t integer = 0;
  double real = 0;
  std::string text;  // as the column reads as text; "" for NULL

  static RowValue Read(sqlite3_stmt* row, int column);

  bool IsNull() const { return type == 5; }
  // Values whose keys are the same compare equal with SQL's "=" between
  // columns of the same affinity (5 and 5.0 alike); NULL has no key ("") and
  // matches nothing.
  std::string JoinKey() const;
};

// ORDER BY with the BINARY collation: NULL, numbers by value, text, blobs.
int CompareForOrder(const RowValue& a, const RowValue& b);

}  // namespace configdb
