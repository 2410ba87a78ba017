// The device lines of direct I/O links in a unit's configuration file
// (direct_link_lines.h).
#include "ioconfig/addressing/direct/direct_link_lines.h"

#include <sqlite3.h>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "configdb/utilities/value_list.h"
#include "sysdef/writer/config_lines.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 71960;
// The value list the configuration-file writer keeps for link numbers.
constexpr int kLinkNumberList = 2;

// Each linked parameter once per link it belongs to, as its input or as
// one of its outputs.
constexpr const char* kLinkedParams =
    "SELECT DISTINCT p.CardID, p.UnitID, p.IONumber, l.Source, 'IOPLNK( ' || (p.IONumber - 1) || ', ' || p.ParamName "
    "|| ', ' FROM (SELECT FromIOParamID AS Param, FromIOParamID AS Source FROM TempDirectMapping UNION ALL SELECT "
    "ToIOParamID, FromIOParamID FROM TempDirectMapping) AS l JOIN ParamList AS p ON p.IOParamID = l.Param ORDER BY 1, "
    "2, 3, 4, 5";

}  // namespace

DirectLinkLineSource::DirectLinkLineSource(sqlite3* scratch) {
  configdb::SqlRows rows(scratch, kLinkedParams, kTrace);
  if (!rows.Prepared()) {
    read_.failed = true;
    read_.statement = kLinkedParams;
    read_.error = sqlite3_errmsg(scratch);
    return;
  }
  while (rows.Next()) {
    lines_[{rows.Int(0), rows.Int(1), rows.Int(2)}].push_back({rows.Int(3), rows.Text(4)});
  }
  if (rows.LastStep() != SQLITE_DONE) {
    // Half the links would number the rest wrongly: none are written.
    lines_.clear();
    read_.failed = true;
    read_.statement = kLinkedParams;
    read_.error = sqlite3_errmsg(scratch);
  }
}

DirectLinkLines DirectLinkLineSource::Write(std::FILE* file, int cardId, int unitId, int ioNumber) const {
  DirectLinkLines result = read_;
  if (result.failed) return result;
  const auto io = lines_.find({cardId, unitId, ioNumber});
  if (io == lines_.end()) return result;
  for (const Line& line : io->second) {
    const int number =
        configdb::IntListOp(kLinkNumberList, line.source, configdb::kValueListFindOrAdd, configdb::kValueListInts);
    if (sysdef::WriteLine(file, line.text + configdb::IntToStr(number) + " )")) ++result.written;
  }
  return result;
}

DirectLinkLines WriteDirectLinkLines(sqlite3* scratch, std::FILE* file, int cardId, int unitId, int ioNumber) {
  return DirectLinkLineSource(scratch).Write(file, cardId, unitId, ioNumber);
}

}  // namespace ioconfig
