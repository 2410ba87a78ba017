// A table's rows as INSERT texts with their values written as SQLite would
// quote them, and the CRC-32 of those texts (row_dump.h).
#include "configdb/statements/row_dump.h"

#include <sqlite3.h>
#include <strings.h>

#include <charconv>
#include <cstring>

#include "configdb/utilities/crc32.h"

namespace configdb {

namespace {
// Trace number of the SELECT * that RowInserts runs is this value + 1.
constexpr unsigned kTrace = 10050;
// Upper-case digits, as quote() writes blobs.
constexpr char kHexDigits[] = "0123456789ABCDEF";
}  // namespace

SqlLiteralWriter::~SqlLiteralWriter() { sqlite3_finalize(readBack_); }

// SQLite's own text-to-real conversion. "SELECT ?1" returns the bound text, and
// sqlite3_column_double converts it. If the statement cannot be prepared, the result is 0.0.
double SqlLiteralWriter::ReadBack(const char* text, int length) {
  if (readBack_ == nullptr && sqlite3_prepare_v2(db_, "SELECT ?1", -1, &readBack_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(readBack_);
    readBack_ = nullptr;
  }
  if (readBack_ == nullptr) return 0.0;
  sqlite3_reset(readBack_);
  // SQLITE_STATIC is enough here because the text is used only until the reset below.
  sqlite3_bind_text(readBack_, 1, text, length, SQLITE_STATIC);
  const double value = sqlite3_step(readBack_) == SQLITE_ROW ? sqlite3_column_double(readBack_, 0) : 0.0;
  sqlite3_reset(readBack_);
  return value;
}

void SqlLiteralWriter::AppendReal(double value, std::string& out) {
  char text[50];
  sqlite3_snprintf(sizeof(text), text, "%!.15g", value);
  // Example: 0.1 prints as "0.1" and reads back equal, so it is kept. 0.1+0.2 prints as "0.3" to
  // 15 digits and reads back as a different double, so the 20-digit exponent form is written
  // instead.
  if (ReadBack(text, static_cast<int>(std::strlen(text))) != value) {
    sqlite3_snprintf(sizeof(text), text, "%!.20e", value);
  }
  out += text;
}

void SqlLiteralWriter::Append(sqlite3_stmt* row, int column, std::string& out) {
  switch (sqlite3_column_type(row, column)) {
    case SQLITE_INTEGER: {
      // 24 bytes hold the 20 characters of the most negative int64.
      char digits[24];
      const auto end = std::to_chars(digits, digits + sizeof(digits), sqlite3_column_int64(row, column)).ptr;
      out.append(digits, end);
      break;
    }
    case SQLITE_FLOAT: AppendReal(sqlite3_column_double(row, column), out); break;
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(row, column));
      const int size = sqlite3_column_bytes(row, column);
      out += "X'";
      // Two hex digits a byte, high nibble first; an empty blob gives X''.
      for (int i = 0; i < size; ++i) {
        out += kHexDigits[bytes[i] >> 4];
        out += kHexDigits[bytes[i] & 0x0F];
      }
      out += '\'';
      break;
    }
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
      if (text == nullptr) {
        out += "NULL";
        break;
      }
      out += '\'';
      // Copies up to the first NUL, doubling every single quote: it's becomes 'it''s'.
      for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\'') out += '\'';
        out += *c;
      }
      out += '\'';
      break;
    }
    default: out += "NULL"; break;
  }
}

RowInserts::RowInserts(sqlite3* db, const CString& table)
    : rows_(db, "SELECT * FROM " + table, kTrace + 1),
      literals_(db),
      prefix_("INSERT INTO " + table.str() + " VALUES(") {
  // On a failed prepare idColumn_ stays -1, so Prepared() is false and Next() returns nothing.
  if (!rows_.Prepared()) return;
  columns_ = rows_.ColumnCount();
  // The first column named ID in any letter case. Without one the table counts as unreadable.
  for (int i = 0; i < columns_; ++i) {
    const char* name = sqlite3_column_name(rows_.Statement(), i);
    if (name != nullptr && strcasecmp(name, "ID") == 0) {
      idColumn_ = i;
      break;
    }
  }
}

bool RowInserts::Next() {
  if (!Prepared() || !rows_.Next()) return false;
  // Rebuilt from the prefix for each row, so Text() holds only the current row.
  text_ = prefix_;
  for (int i = 0; i < columns_; ++i) {
    if (i > 0) text_ += ',';
    literals_.Append(rows_.Statement(), i, text_);
  }
  text_ += ')';
  return true;
}

std::string RowInserts::IdText() const { return rows_.Text(idColumn_).str(); }

uint32_t TableTextCrc(sqlite3* db, const CString& table) {
  RowInserts rows(db, table);
  if (!rows.Prepared()) return 0;
  uint32_t crc = 0;
  while (rows.Next()) crc = Crc32Update(crc, rows.Text().data(), rows.Text().size());
  return crc;
}

}  // namespace configdb
