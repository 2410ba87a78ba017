// Export CSV cells that a spreadsheet will not run as formulas (csv_cells.h).
#include "ioconfig/transfer/export/csv_cells.h"

#include "platform/csv_field.h"

namespace ioconfig {

CString CsvCell(const CString& value) {
  const std::string& text = value.str();
  const bool formula = !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '@');
  return formula ? CsvTextCell(value) : CsvField(value);
}

// The mark goes inside the field, so that a quoted field stays one field.
CString CsvTextCell(const CString& value) { return CsvField("'" + value); }

}  // namespace ioconfig
