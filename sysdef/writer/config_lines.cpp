/*
 * Writes CR LF terminated lines and joins catalogue keywords; the two functions share no state and
 * can be called in any order.
 */
#include "sysdef/writer/config_lines.h"

#include "configdb/sql_helpers.h"

namespace sysdef {
namespace {

constexpr unsigned kTrace = 81250;

}  // namespace

bool WriteLine(std::FILE* file, const CString& text) {
  if (file == nullptr) return false;
  const std::size_t length = static_cast<std::size_t>(text.GetLength());
  // An empty text writes only the line end.
  if (length > 0 && std::fwrite(text.GetString(), 1, length, file) != length) return false;
  return std::fwrite("\r\n", 1, 2, file) == 2;
}

CString LookupKeyword(sqlite3* catalogue, const CString& description, int mask) {
  // The description is bound: a text with a quote must not change the query.
  configdb::SqlRows rows(catalogue, "SELECT KeyWord, Option, OptionMask FROM Tavix WHERE Description = ? ORDER BY ID",
                         kTrace + 1, {description});
  CString keywords;
  while (rows.Next()) {
    // Mask 0 keeps only rows whose Option is 0, whatever their OptionMask.
    if (rows.Int(1) != (rows.Int(2) & mask)) continue;
    if (!keywords.IsEmpty()) keywords += " | ";
    keywords += rows.Text(0);
  }
  return keywords;
}

}  // namespace sysdef
