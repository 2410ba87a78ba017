/*
 * Writes "<system> IOParams.csv" into a folder, with one row per I/O parameter of the system taken
 * from the working copy's Temp tables. Each row names the unit, card and I/O the parameter belongs
 * to and, when the parameter is linked, the target card, I/O and parameter. All rows come from one
 * query, are joined into text with CRLF line ends and are written in one atomic write. The path is
 * returned, or "" with the reason in *problem when no path can be made or the write fails.
 */
#include "ioconfig/transfer/params_csv.h"

#include "configdb/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/statement_reuse.h"
#include "configdb/text_utils.h"
#include "ioconfig/transfer/csv_cells.h"
#include "platform/files.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 49020;

// Eighteen columns; the row loop below writes exactly this many cells per row.
constexpr const char* kHeader =
    "ESN,Unit Name,Unit Type,Card Number,Card Type,CardVersion,IO Number,IO Name,IOType,IOVersion,Parameter,"
    "Param Name,Param Value,Target Card Number, Target Card Type,Target IO Number,Target IO Type,Target Parameter";

// The unit type is the platform of the unit's card 1, "Host" on a host card
// (769), "PartDef" without a platform; the target columns are those of the
// linked I/O, whatever system it belongs to. The unit's platform is looked
// up once per unit (materialized), not once per parameter row.
constexpr const char* kRows =
    "WITH UnitPlatform AS MATERIALIZED (SELECT u.UnitID, IFNULL((SELECT pl.PlatformType FROM SysDB.Platform AS pl "
    "WHERE pl.CardType = (SELECT c1.CardType FROM TempCards AS c1 WHERE c1.UnitID = u.UnitID AND c1.CardNumber = 1)), "
    "'PartDef') AS PlatformType FROM TempBaseUnit AS u WHERE u.SystemID = ?1) "
    "SELECT u.ESN, u.Description, CASE WHEN c.CardType = '769' THEN 'Host' ELSE up.PlatformType END, c.CardNumber, "
    "c.CardType, c.Version, i.IONumber, i.IOName, i.IOType, i.Version, p.ParamName, p.Description, p.Value, "
    "tc.CardNumber, tc.CardType, ti.IONumber, ti.IOType, p.TargetIOParam FROM TempBaseUnit AS u JOIN UnitPlatform "
    "AS up ON up.UnitID = u.UnitID JOIN TempCards AS c ON c.UnitID = u.UnitID JOIN TempIOs AS i ON i.UnitID = "
    "c.UnitID AND i.CardID = c.CardID JOIN TempIOParams AS p ON p.IOID = i.IOID LEFT JOIN TempIOs AS ti ON ti.IOID "
    "= p.TargetIOID LEFT JOIN TempCards AS tc ON tc.CardID = ti.CardID AND tc.UnitID = ti.UnitID WHERE u.SystemID "
    "= ?1 ORDER BY u.Description, c.CardNumber, i.IONumber, p.rowid";

}  // namespace

std::string ExportParamsCsv(const Connections& db, const std::string& folder, int systemId, CString* problem) {
  configdb::StatementReuse reuseUser(db.user), reuseCatalogue(db.catalogue), reuseScratch(db.scratch);
  const CString name = configdb::GetSystemName(db.user, systemId);
  const std::string path = platform::JoinInside(folder, platform::MakeFileNameSafe(name.str() + " IOParams.csv"));
  // An empty path is taken to mean there is no usable file for this name in the folder.
  if (path.empty()) {
    if (problem != nullptr) *problem = "No file for the parameters of \"" + name + "\" in " + CString(folder);
    return "";
  }
  std::string text = std::string(kHeader) + "\r\n";
  // Both uses of ?1 in kRows take this one bound value. Rows come ordered by unit description,
  // card number, I/O number and the parameters' insertion order.
  configdb::SqlRows rows(db.user, kRows, kTrace + 1, {configdb::IntToStr(systemId)});
  while (rows.Next()) {
    text += CsvTextCell(rows.Text(0)).str() + ",";
    // Column 0, the ESN, goes through CsvTextCell, and columns 1 to 17 go through CsvCell: 1 + 16
    // + 1 = 18 cells, the last ending the row.
    for (int column = 1; column < 17; ++column) text += CsvCell(rows.Text(column)).str() + ",";
    text += CsvCell(rows.Text(17)).str() + "\r\n";
  }
  if (!platform::WriteFileAtomic(path, text)) {
    if (problem != nullptr) *problem = "Cannot create " + CString(path);
    return "";
  }
  return path;
}

}  // namespace ioconfig
