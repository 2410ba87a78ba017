#pragma once
// Cells of the export CSV files. Values come from imported systems, so a
// cell a spreadsheet would run as a formula ("=", "+", "@" first) is kept as
// text with a leading "'", the mark the ESN column always carries.
#include "platform/cstring.h"

namespace ioconfig {

CString CsvCell(const CString& value);
// The ESN column: always marked as text.
CString CsvTextCell(const CString& value);

}  // namespace ioconfig
