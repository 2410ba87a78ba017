/*
 * Writes Tables.tavix, whose table definition takes its width from a MODBUS address and whose
 * fixed script lines get that address in their one open SCRMAP slot. It also builds the Elgal
 * lines of the host file: one card's PARVAL line, and a FUNMAP line for each CRTU digital input.
 * WriteTablesFile opens and closes its own file. The two Elgal helpers read TempELGALCards and
 * TempELGALMap for the context's system, and only format a line or append to a file the caller
 * holds.
 */
#include "ioconfig/generator/tables_file.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/buses/elgal_osr_address.h"
#include "platform/paths.h"
#include "sysdef/writer/config_lines.h"
#include "sysdef/writer/file_head.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 81230;

// These lines are written in order after the TABDEF line; the single nullptr marks where
// WriteTablesFile puts the SCRMAP line of the address.
constexpr const char* kScriptLines[] = {
    "TABSCR( GENERIC errors)",
    "SCRDEF( NON_UNITS )",
    nullptr,  // SCRMAP( <address> )
    "SCRLAB( HostCommsError )",
    "SCRIPT( MOV,  0,  IMM,     TABLE, INDIR, 0 )",
    "SCRLAB( BaseCommsError )",
    "SCRIPT( CALL, GetBase,  FUNC, 0 )",
    "SCRIPT( MOV,  RESULT, REG, UNIT, REG, 0 )",
    "SCRIPT( CALL, UnitPresent, FUNC, 0 )",
    "SCRIPT( XOR,  1,  IMM,     RESULT, REG, 0 )\t\t// Want Missing",
    "SCRIPT( MOV,  RESULT, REG, TABLE, INDIR, 0 )",
    "TABSCR( UNIT errors)",
    "SCRDEF( UNITS_ONLY | GROUP_BY_UNIT )",
    "SCRMAP( FOLLOW )",
    "SCRLAB( UnitVBattWarnError )\t\t// 1 if Vbatt state <= VBATT_WARN",
    "SCRIPT( MOV,  47, IMM, R5, REG, 1 )\t// VBATT_WARN_LTE = 0x2F",
    "SCRIPT( CMP,  Status, UNITPARAM, R5, REG, 1 )",
    "SCRIPT( MOV,  SR, REG, TABLE, INDIR, 0 )\t// Output using Carry",
    "SCRLAB( UnitCommsError )",
    "SCRIPT( CALL, UnitPresent, FUNC, 0 )",
    "SCRIPT( XOR,  1,  IMM,     RESULT, REG, 0 )",
    "SCRIPT( MOV,  RESULT, REG, TABLE, INDIR, 0 )",
};

}  // namespace

// The higher bound is checked first: 40001 gives WORD_SIZE, 40000 and 20001 give BYTE_SIZE, and
// 20000 gives BIT_SIZE.
const char* ZerulTableWidth(int address) {
  if (address >= 40001) return "WORD_SIZE";
  if (address >= 20001) return "BYTE_SIZE";
  return "BIT_SIZE";
}

bool WriteTablesFile(const WriterContext& context, const std::string& folder, int zerulAddress) {
  const std::string path = platform::JoinPath(folder, "Tables.tavix");
  std::FILE* file = sysdef::OpenConfigFile(context.db.catalogue, path, folder, "Tables", context.busType);
  if (file == nullptr) return false;
  sysdef::WriteLine(file, CString("TABDEF( ZERUL_BITS, FORMAT_0 | ") + ZerulTableWidth(zerulAddress) +
                              " | SORT_BY_NAME | LITTLE_ENDIAN )");
  for (const char* line : kScriptLines) {
    sysdef::WriteLine(file, line ? CString(line) : "SCRMAP( " + configdb::IntToStr(zerulAddress) + " )");
  }
  // The error flag is read before fclose, which ends the stream; the file is closed either way,
  // and a failed close also gives false.
  const bool written = std::ferror(file) == 0;
  return std::fclose(file) == 0 && written;
}

CString FormatElgalCardLine(const WriterContext& context, int slot) {
  CString type = sysdef::LineSafe(configdb::SqlQueryText(
      context.db.user, "SELECT CardType FROM TempELGALCards WHERE Slot = ? AND SystemID = ?", kTrace + 1,
      {configdb::IntToStr(slot), configdb::IntToStr(context.systemId)}));
  // No row, or a type that is empty after LineSafe, is written as Empty; slot 3 with no card gives
  // "<virtValue>( elgalcard3, Empty)".
  if (type.IsEmpty()) type = "Empty";
  return context.kw.virtValue + "( elgalcard" + configdb::IntToStr(slot) + ", " + type + ")";
}

void WriteElgalRtuDiMaps(const WriterContext& context, std::FILE* file) {
  EnsureElgalOsrAddr(context.db);
  const CString prefix = context.kw.functionMap + "( " + context.kw.elgalRtuDi + ", ";
  // DISTINCT and ORDER BY write each OSR address once, in ascending order, and rows without an
  // address are skipped; both parameters are the system id. An OSRAddr of 5 is written as 20005.
  configdb::SqlRows rows(context.db.user,
                         "SELECT DISTINCT m.OSRAddr FROM TempELGALMap AS m JOIN TempELGALCards AS c ON c.CardID = "
                         "m.CardID AND c.SystemID = ? WHERE upper(c.CardType) = 'CRTU' AND upper(m.IOType) = 'DI' AND "
                         "m.IOParamID IN (SELECT IOParamID FROM IOParams_View WHERE SystemID = ? AND ParamName = "
                         "'value') AND m.OSRAddr IS NOT NULL ORDER BY m.OSRAddr",
                         kTrace + 2, {configdb::IntToStr(context.systemId), configdb::IntToStr(context.systemId)});
  while (rows.Next()) sysdef::WriteLine(file, prefix + configdb::IntToStr(rows.Int(0) + 20000) + ")");
}

}  // namespace ioconfig
