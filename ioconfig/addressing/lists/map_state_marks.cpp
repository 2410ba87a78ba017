// The map-state marks of a parameter list (map_state_marks.h).
#include "ioconfig/addressing/lists/map_state_marks.h"

#include <vector>

#include "ioconfig/addressing/sql_batch.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

// Trace id base handed to RunAsOneChange for the mark statements.
constexpr unsigned kTrace = 61345;

// The statements run in order as one change. They reset the column to NULL, set 'M' or 'x', then
// append ',T' and ',DIO'. The CASE drops the comma on a NULL column, so a parameter that is mapped
// and targeted reads "M,T", and one that is only a direct link end reads "DIO".
int MarkMapStates(sqlite3* scratch, const char* table, const char* column, const CString& busType, char access) {
  const CString t = table;
  const CString c = column;
  const CString set = "UPDATE " + t + " SET " + c + " = ";
  auto append = [&](const char* mark) -> CString {
    return set + "CASE WHEN " + c + " IS NOT NULL THEN " + c + " || '," + mark + "' ELSE '" + mark + "' END";
  };
  std::vector<CString> statements = {set + "NULL"};
  const CString map = MapTable(busType);
  // A bus with no map table gets no 'M' or 'x' marks, only T and DIO.
  if (!map.IsEmpty()) {
    // Only parameters with a map row at Addr >= 0 are set. The lowest-ID row decides, and Addr 0
    // marks 'x'.
    statements.push_back(set + "(SELECT CASE WHEN Addr = 0 THEN 'x' ELSE 'M' END FROM UserDB." + map + " WHERE " + t +
                         ".ParamID = IOParamID ORDER BY ID LIMIT 1) WHERE ParamID IN (SELECT IOParamID FROM UserDB." +
                         map + " WHERE Addr >= 0)");
  }
  statements.push_back(append("T") +
                       " WHERE ParamID IN (SELECT iv.IOParamID FROM UserDB.IOParams_View AS iv JOIN UserDB.TempIOParams "
                       "AS p ON (iv.IOID = p.TargetIOID AND iv.ParamName = p.TargetIOParam))");
  // Access 'W' matches the driven end (ToIOParamID); any other access matches the controlling end.
  statements.push_back(append("DIO") + " WHERE ParamID IN (SELECT " + (access == 'W' ? "ToIOParamID" : "FromIOParamID") +
                       " FROM UserDB.TempDirectMapping)");
  return RunAsOneChange(scratch, statements, kTrace);
}

}  // namespace

int MarkParamListStatus(sqlite3* scratch, const CString& busType, char access) {
  return MarkMapStates(scratch, "LIST2", "Status", busType, access);
}

int MarkMappedFlags(sqlite3* scratch, const CString& busType, char access) {
  return MarkMapStates(scratch, "LIST4_FILTER", "Mapped", busType, access);
}

}  // namespace ioconfig
