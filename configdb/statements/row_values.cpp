// Column values kept past their statement, with SQL's equality as a join key
// and ORDER BY's comparison (row_values.h).
#include "configdb/statements/row_values.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>

namespace configdb {

namespace {

// ORDER BY's class order: NULL first, then integers and reals together, then text, then blobs.
int Rank(int type) {
  switch (type) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return 1;
    case SQLITE_TEXT: return 2;
    default: return 3;
  }
}

int CompareNumbers(const RowValue& a, const RowValue& b) {
  if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER) {
    return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
  }
  // Swaps the arguments and negates the result, so that below a is always the real.
  if (a.type == SQLITE_INTEGER) return -CompareNumbers(b, a);
  // a is a real.
  if (b.type == SQLITE_FLOAT) return a.real < b.real ? -1 : (a.real > b.real ? 1 : 0);
  // A real against an integer: exact while the integer converts exactly,
  // otherwise the real's integer part decides first.
  constexpr double kTwoTo63 = 9223372036854775808.0;
  // Reals outside the int64 range lie below or above every integer. The bound 2^63 itself counts
  // as above, so the cast below only ever sees values that fit.
  if (a.real < -kTwoTo63) return -1;
  if (a.real >= kTwoTo63) return 1;
  const auto whole = static_cast<int64_t>(std::trunc(a.real));
  if (whole != b.integer) return whole < b.integer ? -1 : 1;
  // Equal integer parts: the sign of the fraction decides. Example: -2.5 against -2 gives whole -2
  // and fraction -0.5, so the result is -1. 2.5 against 2 gives +1.
  const double fraction = a.real - std::trunc(a.real);
  return fraction < 0 ? -1 : (fraction > 0 ? 1 : 0);
}

}  // namespace

RowValue RowValue::Read(sqlite3_stmt* row, int column) {
  RowValue value;
  // The type is read before sqlite3_column_text, which may convert the stored value.
  value.type = sqlite3_column_type(row, column);
  if (value.type == SQLITE_INTEGER) value.integer = sqlite3_column_int64(row, column);
  if (value.type == SQLITE_FLOAT) value.real = sqlite3_column_double(row, column);
  // Text is taken for every type, so numbers and blobs also keep their text form.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
  if (text != nullptr) value.text.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column)));
  return value;
}

std::string RowValue::JoinKey() const {
  switch (type) {
    // The type letters keep the kinds apart: text "5" gives "t5" and integer 5 gives "i5", so they
    // never match.
    case SQLITE_NULL: return "";
    case SQLITE_INTEGER: return "i" + std::to_string(integer);
    case SQLITE_FLOAT: {
      // A whole real in the int64 range takes the integer's key, so 5.0 and 5 both give "i5".
      // Other reals use their 8 raw bytes.
      if (real == std::trunc(real) && real >= -9223372036854775808.0 && real < 9223372036854775808.0) {
        return "i" + std::to_string(static_cast<int64_t>(real));
      }
      std::string key = "r";
      key.append(reinterpret_cast<const char*>(&real), sizeof(real));
      return key;
    }
    case SQLITE_TEXT: return "t" + text;
    default: return "b" + text;
  }
}

int CompareForOrder(const RowValue& a, const RowValue& b) {
  const int rankA = Rank(a.type), rankB = Rank(b.type);
  if (rankA != rankB) return rankA < rankB ? -1 : 1;
  if (rankA == 0) return 0;
  if (rankA == 1) return CompareNumbers(a, b);
  // Text and blobs compare byte by byte, then by length: "ab" sorts before "abc".
  const std::size_t common = std::min(a.text.size(), b.text.size());
  const int bytes = common == 0 ? 0 : std::memcmp(a.text.data(), b.text.data(), common);
  if (bytes != 0) return bytes < 0 ? -1 : 1;
  return a.text.size() < b.text.size() ? -1 : (a.text.size() > b.text.size() ? 1 : 0);
}

}  // namespace configdb
