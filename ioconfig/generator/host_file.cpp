/*
 * Writes Host.tavix for the context's system. The head comes from the first host row of
 * TempBaseUnit: system line, firmware card, ESN, controller IO types and CtrlType. Then come the
 * host settings as commented PARVAL lines and, for MODBUS, the alias parameters. After those, when
 * the host has a unit id, the IO declarations, the IVC function maps and the card block. Elgal
 * buses also get one line per slot and the RTU DI maps. All helpers write into the one stream that
 * WriteHostFile opens and closes.
 */
#include "ioconfig/generator/host_file.h"

#include <sqlite3.h>

#include <cstdlib>

#include "configdb/workingcopy/host_records.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/buses/fixed_map_entries.h"
#include "ioconfig/addressing/buses/modbus_alias_modes.h"
#include "ioconfig/generator/card_block.h"
#include "ioconfig/generator/io_block.h"
#include "ioconfig/generator/tables_file.h"
#include "platform/paths.h"
#include "sysdef/writer/config_lines.h"
#include "sysdef/writer/file_head.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 81210;
constexpr int kElgalSlots = 8;

using configdb::IntToStr;
using sysdef::WriteLine;

// Keeps bits 0 to 7. Example: 0x1234 gives 0x34, written as 52.
int LowByte(int bits) { return bits & 0xFF; }

}  // namespace

void WriteHostSettingLines(const WriterContext& context, std::FILE* file) {
  sqlite3* user = context.db.user;
  sqlite3* catalogue = context.db.catalogue;
  auto text = [&](const char* name) {
    return sysdef::LineSafe(configdb::GetHostParam(user, context.systemId, context.busType, name));
  };
  auto bits = [&](const char* name) {
    return configdb::GetHostOptionBits(user, catalogue, context.systemId, context.busType, name);
  };
  // Every setting line is written as a comment, prefixed "//\tPARVAL( ", and each caller closes it
  // with " )".
  auto put = [file](const CString& rest) { WriteLine(file, "//\tPARVAL( " + rest); };
  // A setting whose host parameter is empty writes no line.
  auto putText = [&](const char* label, const char* name) {
    const CString value = text(name);
    if (!value.IsEmpty()) put(CString(label) + ", " + value + " )");
  };

  // The network id line W2sNet is only written together with a BusID.
  const CString busId = text("BusID");
  if (!busId.IsEmpty()) {
    put("W2sId, " + busId + " )");
    put("W2sNet, 1 )");
  }
  int rsMode = bits("Interface");
  // With no Interface parameter on a non-MODBUS bus, the RS485 option's bits from HostOptionsView
  // are used instead of the stored bits.
  if (text("Interface").IsEmpty() && !context.IsModbus()) {
    rsMode = configdb::SqlQueryInt(catalogue,
                                   "SELECT BitValue << Shift FROM HostOptionsView WHERE ParamName = 'Interface' AND "
                                   "Option = 'RS485'",
                                   kTrace + 1);
  }
  put("RS_mode, " + IntToStr(LowByte(rsMode)) + " )");
  put("port_cfg, " + IntToStr(LowByte(bits("Speed") | bits("Parity"))) + " )");
  // Bit 0 of ctrl_flags is always set, whatever ReverseBitOrder gives.
  put("ctrl_flags, " + IntToStr(LowByte(bits("ReverseBitOrder") | 1)) + " )");
  putText("tx_delay", "TxDelay");
  putText("error_timeout", "ErrorTimeOut");
  putText("period_shifts", "MaximumPeriod");
  const int hostCfg = bits("HiResBattery") | bits("DisableTotaliserLogging") | bits("DisableEventLogging") |
                      bits("DisableDataLogging") | bits("ReportDinPeriods");
  put("host_cfg, " + IntToStr(LowByte(hostCfg)) + " )");
  putText("radio_checkup", "RefreshRemotes");
  const CString doutDelay = text("DoutDelay");
  if (!doutDelay.IsEmpty()) {
    // Non-numeric text parses as 0. Example: "320" gives 320 >> 4 = 20, and "4096" gives 256,
    // which masks to 0.
    const long delay = std::strtol(doutDelay.GetString(), nullptr, 10);
    put("delay_do, " + IntToStr(static_cast<int>((delay >> 4) & 0xFF)) + " )");
  }
  putText("SecondId", "SecondID");
  putText("coil_offset", "CoilOffset");
  putText("coil_offset2", "CoilOffset2");
  putText("inp_offset", "InputOffset");
  putText("inp_offset2", "InputOffset2");
}

void WriteFunctionMapLines(const WriterContext& context, std::FILE* file, bool mappedMoreThanOnce,
                           const CString& ioType, int address) {
  configdb::SqlRows rows(context.db.catalogue,
                         "SELECT MapOrder, AddrStart, AddrEnd, FunctionName FROM IVCMap_View WHERE BusType = ? AND "
                         "IOType = ? ORDER BY MapOrder",
                         kTrace + 2, {context.busType, ioType});
  // The row with MapOrder 1 fixes the offset that moves every later row. Example: address 40 and
  // an order 1 AddrStart of 32 give offset 8. An order 2 row with AddrStart 100 then maps to 108.
  int offset = 0;
  while (rows.Next()) {
    const int order = rows.Int(0);
    if (order == 1) offset = address - rows.Int(1);
    const int target = rows.Int(1) + offset;
    const CString function = rows.Text(3);
    // A target at or past the row's AddrEnd is skipped.
    if (target >= rows.Int(2)) continue;
    // The MapOrder 1 entry is only written when the point is mapped more than once. It still sets
    // the offset for the rows after it.
    if (order == 1 && !mappedMoreThanOnce) continue;
    if (function.IsEmpty() || function.EqualsNoCase("fn_same_bit")) continue;
    WriteLine(file, context.kw.functionMap + "( " + function + ", " + sysdef::PadAddress(target) + ")");
  }
}

void WriteIvcFunctionMaps(const WriterContext& context, std::FILE* file) {
  // An empty bus word would make the view name incomplete, so nothing is written.
  if (context.busWord.IsEmpty()) return;
  struct Group {
    CString ioType;
    int address;
    int count;
  };
  std::vector<Group> groups;
  {
    configdb::SqlRows rows(context.db.user,
                           "SELECT IOType, ParamName, Addr, COUNT(*) FROM " + context.busWord +
                               "MappedIO_View WHERE SystemID = ? GROUP BY IOType, ParamName, Addr ORDER BY Addr",
                           kTrace + 3, {IntToStr(context.systemId)});
    while (rows.Next()) groups.push_back({rows.Text(0), rows.Int(2), rows.Int(3)});
  }
  // A COUNT above 1 for the same IO type, parameter and address means the point is mapped more
  // than once.
  for (const Group& g : groups) WriteFunctionMapLines(context, file, g.count > 1, g.ioType, g.address);
}

bool WriteHostFile(const WriterContext& context, const std::string& folder) {
  const std::string path = platform::JoinPath(folder, "Host.tavix");
  std::FILE* file = sysdef::OpenConfigFile(context.db.catalogue, path, folder, "Host", context.busType);
  if (file == nullptr) return false;
  const StatementKeywords& kw = context.kw;
  int unitId = 0;
  // Without a host row the whole host head is skipped, but Elgal slot lines are still written.
  bool hostRow = false;
  CString esn, firmwareName, firmwareVersion;
  {
    configdb::SqlRows rows(context.db.user,
                           "SELECT UnitID, ESN, FirmwareName, FirmwareVersion FROM TempBaseUnit WHERE SystemID = ? AND "
                           "IsHost = 1 ORDER BY ID LIMIT 1",
                           kTrace + 4, {IntToStr(context.systemId)});
    if (rows.Next()) {
      hostRow = true;
      unitId = rows.Int(0);
      esn = sysdef::LineSafe(rows.Text(1));
      firmwareName = sysdef::LineSafe(rows.Text(2));
      firmwareVersion = sysdef::LineSafe(rows.Text(3));
    }
  }
  if (hostRow) {
    WriteLine(file, context.SystemLine());
    WriteLine(file, kw.cardDef + "( " + kw.cardPrefix + "769 )\t\t//Firmware: " + firmwareName + "  " + firmwareVersion);
    WriteLine(file, kw.esn + "( " + esn + " )");
    // A unit id of 0 skips the IO type, IO and card blocks, which all take the unit id.
    if (unitId != 0) WriteIoTypeDeclarations(context, file, 0, unitId, "CONTROLLER");
    WriteLine(file, kw.virtValue + "( CtrlType, " + context.busWord + " )");
    WriteHostSettingLines(context, file);
    if (context.IsModbus()) WriteAliasParamLines(file, context.db.catalogue, GetHostPreDef(context.db.user, context.systemId));
    if (context.IsIvc()) {
      MapFixedBlockParams(context.db.user, context.systemId, GetHostPreDef(context.db.user, context.systemId),
                          FindV1CompatMode(context.db.catalogue));
    }
    if (unitId != 0) {
      WriteIoDeclarations(context, file, 0, unitId, {"CONTROLLER", "ZerulTable"});
      if (context.IsIvc()) WriteIvcFunctionMaps(context, file);
      WriteCardDeclarations(context, file, unitId);
    }
  }
  if (context.IsElgal()) {
    for (int slot = 1; slot <= kElgalSlots; ++slot) WriteLine(file, FormatElgalCardLine(context, slot));
    WriteElgalRtuDiMaps(context, file);
    WriteLine(file, kw.virtValue + "( alias5, 32049 )");
  }
  // The error flag is read before fclose releases the stream. The file counts as written only when
  // both the writes and the close succeed.
  const bool written = std::ferror(file) == 0;
  return std::fclose(file) == 0 && written;
}

}  // namespace ioconfig
