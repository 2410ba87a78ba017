// The direct I/O links of a system as a table (DirectMapExport on the scratch
// connection, one row per link in input-ESN, output-ESN order), as the CSV
// file "<system> Map Direct.csv" and as the rows of the Direct Mapping View
// (direct_map_export.h).
#include "ioconfig/addressing/direct/direct_map_export.h"

#include <sqlite3.h>

#include "configdb/statements/nested_transaction.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/reorder_table.h"
#include "platform/csv_field.h"
#include "platform/files.h"

namespace ioconfig {
namespace {

// kTrace + 1 to + 5 label the statements; + 6 to + 9 go to the transaction.
constexpr unsigned kTrace = 71980;

// 24 names, 12 per end. Each end's row carries 11 read fields plus a fixed "BIT" for the bus data
// type.
constexpr const char* kHeader =
    "iESN,iUnit Name,iCard Number,iCard Type,iIO Number,iIO Name,iIOType,iParameter,iParam Name,iIO Data Type,iAccess,"
    "iBus Data Type,oESN,oUnit Name,oCard Number,oCard Type,oIO Number,oIO Name,oIOType,oParameter,oParam Name,oIO "
    "Data Type,oAccess,oBus Data Type";

// The eleven columns of one end of a link, from the working copy.
constexpr const char* kEnd =
    "u.Description AS Unit, c.CardNumber AS CardNum, c.CardType AS Card, i.IONumber AS IONum, i.IOName AS IODesc, "
    "i.IOType AS IOType, p.ParamName AS Param, p.Description AS ParamDesc, u.ESN AS ESN, p.DataType AS DataType";
// The ten columns of one end, from its subquery's alias.
CString EndColumns(const char* alias) {
  // Lists the alias's fields in kEnd's order, which is the order of the F_/T_ columns after
  // Access. For example, EndColumns("f") starts "f.Unit, f.CardNum".
  CString columns;
  for (const char* name : {"Unit", "CardNum", "Card", "IONum", "IODesc", "IOType", "Param", "ParamDesc", "ESN",
                           "DataType"}) {
    columns += CString(columns.IsEmpty() ? "" : ", ") + alias + "." + name;
  }
  return columns;
}
// Cards are matched on both CardID and UnitID.
constexpr const char* kEndJoins =
    " INNER JOIN UserDB.TempIOs i ON p.IOID = i.IOID INNER JOIN UserDB.TempCards c ON (i.CardID = c.CardID AND "
    "i.UnitID = c.UnitID) INNER JOIN UserDB.TempBaseUnit u ON i.UnitID = u.UnitID";

}  // namespace

// All the steps share one nested transaction. Each failing statement adds 1 to errors. Any error
// rolls everything back and returns -1; success returns the table's row count.
int BuildDirectMapExport(sqlite3* scratch, int systemId) {
  configdb::NestedTransaction change(scratch, {kTrace + 6, kTrace + 7, kTrace + 8, kTrace + 9});
  int errors = configdb::SqlExec(scratch, "DROP TABLE IF EXISTS DirectMapExport", kTrace + 1) != 0;
  errors += configdb::SqlExec(scratch,
                              "CREATE TABLE DirectMapExport (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, F_Access "
                              "CHAR(1), F_UNIT CHAR(20), F_CardNum INTEGER, F_CARD CHAR(10), F_IONum INTEGER, F_IODesc "
                              "CHAR(20), F_IOType CHAR(20), F_Param CHAR(20), F_ParamDesc CHAR(20), F_ESN CHAR(16), "
                              "F_DataType CHAR(5), T_Access CHAR(1), T_UNIT CHAR(20), T_CardNum INTEGER, T_CARD "
                              "CHAR(10), T_IONum INTEGER, T_IODesc CHAR(20), T_IOType CHAR(20), T_Param CHAR(20), "
                              "T_ParamDesc CHAR(20), T_ESN CHAR(16), T_DataType CHAR(5))",
                              kTrace + 2) != 0;
  // Both ends in one statement: the texts are copied, never pasted into SQL.
  const CString id = configdb::IntToStr(systemId);
  // One subquery gives the input end of each link and the other the output end. Each keeps only
  // ends whose unit is in the system, and the inner join on LinkID keeps a link only when both of
  // its ends pass.
  const CString from = CString("SELECT m.ID AS LinkID, ") + kEnd + " FROM UserDB.TempDirectMapping m INNER JOIN " +
                       "UserDB.TempIOParams p ON p.IOParamID = m.FromIOParamID" + kEndJoins +
                       " WHERE u.SystemID = " + id;
  const CString to = CString("SELECT m.ID AS LinkID, ") + kEnd + " FROM UserDB.TempDirectMapping m INNER JOIN " +
                     "UserDB.TempIOParams p ON p.IOParamID = m.ToIOParamID" + kEndJoins + " WHERE u.SystemID = " + id;
  errors += configdb::SqlExec(scratch,
                              "INSERT INTO DirectMapExport (F_Access, F_UNIT, F_CardNum, F_CARD, F_IONum, F_IODesc, "
                              "F_IOType, F_Param, F_ParamDesc, F_ESN, F_DataType, T_Access, T_UNIT, T_CardNum, T_CARD, "
                              "T_IONum, T_IODesc, T_IOType, T_Param, T_ParamDesc, T_ESN, T_DataType) SELECT 'R', " +
                                  EndColumns("f") + ", 'W', " + EndColumns("t") + " FROM (" + from + ") f INNER JOIN (" +
                                  to + ") t USING (LinkID) ORDER BY f.ESN, t.ESN, LinkID",
                              kTrace + 3) != 0;
  // Reordering runs only when every statement succeeded. It puts ID in F_ESN, T_ESN order, which
  // the CSV and the paged reads follow through ORDER BY ID.
  if (errors == 0) errors += ReorderTable(scratch, "DirectMapExport", "F_ESN, T_ESN, ID") != 0;
  if (errors != 0) {
    change.Rollback();
    return -1;
  }
  // A failed commit also counts as failure.
  if (change.Commit() != 0) return -1;
  return configdb::CountRows(scratch, "DirectMapExport");
}

// Only the file name is made safe; JoinInside places it in the folder. An empty result means the
// name cannot be used, which the writer reports.
std::string DirectMapCsvPath(const std::string& folder, const CString& systemName) {
  return platform::JoinInside(folder, platform::MakeFileNameSafe(systemName.str() + " Map Direct.csv"));
}

CString WriteDirectMapCsv(sqlite3* scratch, const std::string& folder, const CString& systemName) {
  const std::string path = DirectMapCsvPath(folder, systemName);
  if (path.empty()) return "The file name \"" + systemName + " Map Direct.csv\" cannot be used.";
  // The whole file is built in memory before anything is written.
  std::string text = std::string(kHeader) + "\r\n";
  configdb::SqlRows rows(scratch,
                         "SELECT F_ESN, F_UNIT, F_CardNum, F_CARD, F_IONum, F_IODesc, F_IOType, F_Param, F_ParamDesc, "
                         "upper(F_DataType), F_Access, T_ESN, T_UNIT, T_CardNum, T_CARD, T_IONum, T_IODesc, T_IOType, "
                         "T_Param, T_ParamDesc, upper(T_DataType), T_Access FROM DirectMapExport ORDER BY ID",
                         kTrace + 4);
  if (!rows.Prepared()) return "The direct links of " + systemName + " could not be read.";
  while (rows.Next()) {
    // Columns 0-10 belong to the input end and 11-21 to the output end, each followed by "BIT".
    for (int end = 0; end < 2; ++end) {
      const int base = end * 11;
      // The ESN gets a leading apostrophe before CSV quoting, so ESN 0012 is written as '0012.
      text += CsvField("'" + rows.Text(base)).str() + ",";
      for (int c = 1; c < 11; ++c) text += CsvField(rows.Text(base + c)).str() + ",";
      text += "BIT,";
    }
    text += "\r\n";
  }
  // A read that stops early produces a message and no file.
  if (rows.LastStep() != SQLITE_DONE) return "The direct links of " + systemName + " could not be read.";
  // Written whole or not at all.
  if (!platform::WriteFileAtomic(path, text)) return CString("Cannot create the file ") + path.c_str() + ".";
  return "";
}

// first is the ID after which reading starts, and count is the limit. Rows are appended to *rows
// without clearing it. Any rows read before a step error stay in *rows even though false is
// returned.
bool ReadDirectMapRows(sqlite3* scratch, int first, int count, std::vector<std::vector<std::string>>* rows) {
  configdb::SqlRows read(scratch,
                         "SELECT F_ESN, F_UNIT, F_CardNum || '(' || F_CARD || ')', F_IONum || '(' || F_IODesc || ')', "
                         "F_IOType, F_Param, T_ESN, T_UNIT, T_CardNum || '(' || T_CARD || ')', T_IONum || '(' || "
                         "T_IODesc || ')', T_IOType, T_Param FROM DirectMapExport WHERE ID > " +
                             configdb::IntToStr(first) + " ORDER BY ID LIMIT " + configdb::IntToStr(count),
                         kTrace + 5);
  if (!read.Prepared()) return false;
  while (read.Next()) {
    std::vector<std::string> cells;
    // Twelve cells per row, six for each end.
    for (int c = 0; c < 12; ++c) {
      std::string cell = read.Text(c).str();
      // Removes the "()" left when the card type or I/O name is empty, so "3()" becomes "3".
      for (std::size_t at = cell.find("()"); at != std::string::npos; at = cell.find("()", at)) cell.erase(at, 2);
      cells.push_back(cell);
    }
    rows->push_back(std::move(cells));
  }
  return read.LastStep() == SQLITE_DONE;
}

}  // namespace ioconfig
