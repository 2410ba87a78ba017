#pragma once
// The direct I/O links of a system as a table (DirectMapExport on the
// scratch connection, one row per link in input-ESN, output-ESN order), as
// the CSV file "<system> Map Direct.csv" and as the rows of the Direct
// Mapping View.
#include <string>
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// Rebuilds DirectMapExport for the system from the working copy (user
// database attached as UserDB); a link whose output lies outside the system
// gives no row. The row count; -1 when the table could not be built.
int BuildDirectMapExport(sqlite3* scratch, int systemId);

// Writes DirectMapExport as "<system> Map Direct.csv" in the folder, the
// name made safe for a file name and kept inside the folder. "" when
// written, else what went wrong (the file could not be created, or the
// table could not be read); nothing is left half written.
CString WriteDirectMapCsv(sqlite3* scratch, const std::string& folder, const CString& systemName);

// The file the CSV goes to; "" when the name cannot make one inside the folder.
std::string DirectMapCsvPath(const std::string& folder, const CString& systemName);

// Rows first .. first + count - 1 of DirectMapExport as the view's twelve
// columns. False when the table cannot be read.
bool ReadDirectMapRows(sqlite3* scratch, int first, int count, std::vector<std::vector<std::string>>* rows);

}  // namespace ioconfig
