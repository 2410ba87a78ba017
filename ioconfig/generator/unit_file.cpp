/*
 * Writes one unit's .tavix file. The unit's first TempBaseUnit row (lowest ID) supplies its type,
 * ESN and firmware. The system line and the card definition come next. Then come either the ESN
 * followed by the I/O and card declarations, or, in template mode, one fixed nonDCP card
 * declaration. When a worker is set, its status line names the stem.
 */
#include "ioconfig/generator/unit_file.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/generator/card_block.h"
#include "ioconfig/generator/io_block.h"
#include "platform/paths.h"
#include "sysdef/writer/config_lines.h"
#include "sysdef/writer/file_head.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 81280;

}  // namespace

UnitFileResult WriteUnitFile(const WriterContext& context, const std::string& folder, int unitId,
                             const CString& fileStem, bool templateMode) {
  CString unitType, esn, firmwareName, firmwareVersion;
  {
    // The block is scoped so the statement is finished with before the file is opened; LIMIT 1
    // keeps a unit that has several rows to just one.
    WriterRows rows(*context.userStatements,
                           "SELECT UnitType, ESN, FirmwareName, FirmwareVersion FROM TempBaseUnit WHERE UnitID = ? "
                           "ORDER BY ID LIMIT 1",
                           kTrace + 1, {configdb::IntToStr(unitId)});
    if (!rows.Next()) return UnitFileResult::kNoUnit;
    unitType = sysdef::LineSafe(rows.Text(0));
    esn = sysdef::LineSafe(rows.Text(1));
    firmwareName = sysdef::LineSafe(rows.Text(2));
    firmwareVersion = sysdef::LineSafe(rows.Text(3));
  }
  // Template mode ignores fileStem and always writes nonDCP.tavix.
  const CString stem = templateMode ? CString("nonDCP") : fileStem;
  if (context.worker) context.worker->SetStatus(("Generating " + stem + " file......").str());
  const std::string path = platform::JoinPath(folder, (stem + ".tavix").str());
  std::FILE* file = sysdef::OpenConfigFile(context.db.catalogue, path, folder, stem, context.busType);
  if (file == nullptr) return UnitFileResult::kCannotCreate;
  const StatementKeywords& kw = context.kw;
  sysdef::WriteLine(file, context.SystemLine());
  sysdef::WriteLine(file, kw.cardDef + "( " + kw.cardPrefix + unitType + " )\t\t//Firmware: " + firmwareName + "  " +
                              firmwareVersion);
  if (templateMode) {
    sysdef::WriteLine(file, kw.cardDec + "( " + kw.cardPrefix + "753, nonDCPunit )");
  } else {
    sysdef::WriteLine(file, kw.esn + "( " + esn + " )");
    WriteIoDeclarations(context, file, 0, unitId);
    WriteCardDeclarations(context, file, unitId);
  }
  // A write error and a failed close both report kCannotCreate, as in the tables file.
  const bool written = std::ferror(file) == 0;
  return (std::fclose(file) == 0 && written) ? UnitFileResult::kWritten : UnitFileResult::kCannotCreate;
}

}  // namespace ioconfig
