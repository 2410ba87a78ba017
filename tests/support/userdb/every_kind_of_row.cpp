/*
 * Fills one system of a working copy by building SQL text around the system id and running each
 * statement through ExecOrFail. A few lookups come first: the system's last non-host unit and that
 * unit's first three I/Os by IOID. Those three I/Os then carry the template, the direct link, the
 * bus mappings, playback and the script target. The bus-specific tables are written only when the
 * system's BusType is MODBUS.
 */
#include "tests/support/userdb/every_kind_of_row.h"

#include <string>

#include "configdb/workingcopy/host_records.h"
#include "tests/support/userdb/working_copy_edits.h"

namespace testsupport::userdb {

void AddEveryKindOfRow(sqlite3* user, sqlite3* catalogue, int systemId) {
  const std::string sys = std::to_string(systemId);
  // Every unit of the system, host included.
  const std::string units = "(SELECT UnitID FROM TempBaseUnit WHERE SystemID = " + sys + ")";
  // The non-host unit with the highest UnitID.
  const std::string ordinary = "(SELECT UnitID FROM TempBaseUnit WHERE SystemID = " + sys +
                               " AND IsHost = 0 ORDER BY UnitID DESC LIMIT 1)";
  // The I/Os of the system's last ordinary unit, by position.
  auto io = [&](int position) {
    // Position 0 is the lowest IOID of that unit, 1 the next, and so on.
    return QueryIntOrZero(user, "SELECT IOID FROM TempIOs WHERE UnitID = " + ordinary + " ORDER BY IOID LIMIT 1 OFFSET " +
                                    std::to_string(position));
  };
  auto param = [&](int ioId) {
    // The parameter with the lowest IOParamID of the given I/O.
    return QueryIntOrZero(user, "SELECT IOParamID FROM TempIOParams WHERE IOID = " + std::to_string(ioId) +
                                    " ORDER BY IOParamID LIMIT 1");
  };
  const int first = io(0);
  const int second = io(1);
  const int third = io(2);
  // The bus tables are filled for a MODBUS system.
  const bool modbus =
      QueryIntOrZero(user, "SELECT COUNT(*) FROM TempSystems WHERE SystemID = " + sys + " AND BusType = 'MODBUS'") != 0;
  // For MODBUS the table names below become "TempMODBUSDirectMap" and "TempMODBUSMap"; otherwise
  // they are skipped.
  const std::string bus = modbus ? "MODBUS" : "";

  ExecOrFail(user, "UPDATE TempSystems SET Description = 'Active', LastProgSysName = 'Programmed', LastProgSysLMT = "
                   "'20250102_030405', LastProgDateTime = '2025-01-02 03:04:05', LastProgHostESN = '7420000000000042' "
                   "WHERE SystemID = " + sys);
  ExecOrFail(user, "UPDATE TempBaseUnit SET RadioPower = 27, CreatedBy = 32768 WHERE SystemID = " + sys);
  // One setting row for each unit of the system, so the host gets one too.
  ExecOrFail(user, "INSERT INTO TempUnitSetting (UnitID, SettingItemID, SettingValue, CardNumber, IONumber) SELECT "
                   "UnitID, 3, 'Fast', 0, 2 FROM TempBaseUnit WHERE UnitID IN " + units);
  // A second setting on the ordinary unit only, with NULL card and I/O numbers so those columns
  // are also exercised.
  ExecOrFail(user, "INSERT INTO TempUnitSetting (UnitID, SettingItemID, SettingValue, CardNumber, IONumber) VALUES (" +
                       std::to_string(QueryIntOrZero(user, "SELECT " + ordinary)) + ", 7, '12', NULL, NULL)");
  // LIMIT 1 takes only one host of the system for the two-wire row.
  ExecOrFail(user, "INSERT INTO TempW2SHost (SystemID, HostID, MaxRTUID, CommSlots, CommBitWidth, ClearDelay, Stagger, "
                   "StaggerRate, TripCurrent, TripPeriod) SELECT " + sys +
                       ", HostID, 64, 16, 2, 10, 1, 3, 500, 20 FROM TempHost WHERE SystemID = " + sys + " LIMIT 1");
  for (const char* other : {"IVC MUX", "Parallel Controller"}) {
    // Two more host records, named by these strings, are added to the system.
    configdb::CreateHostRecord(user, catalogue, systemId, other, 0, 1, CString());
  }
  // The next TemplateID after the highest in the whole table, or 1 when the table is empty.
  const int templateId = QueryIntOrZero(user, "SELECT IFNULL(MAX(TemplateID), 0) + 1 FROM TempTemplates");
  const std::string tpl = std::to_string(templateId);
  // The doubled quote stores a single apostrophe, so the name tests quoting when rows are copied.
  ExecOrFail(user, "INSERT INTO TempTemplates (SystemID, TemplateID, TemplateName, TemplateType, Description, Version, "
                   "Variation) VALUES (" + sys + ", " + tpl + ", 'Pump O''Neil', 'DI', 'Pump input', '1', 'A')");
  // The second parameter has NULL Value and Description, so NULLs must survive as well.
  ExecOrFail(user, "INSERT INTO TempTemplateParams (TemplateID, TemplateParamID, ParamName, DataType, Access, Storage, "
                   "Value, Description) VALUES (" + tpl + ", 1, 'debounce', 'u16', 'W', 'EE', '20', 'ms'), (" + tpl +
                       ", 2, 'invert', 'bit', 'W', 'EE', NULL, NULL)");
  ExecOrFail(user, "UPDATE TempIOs SET TemplateID = " + tpl + " WHERE IOID = " + std::to_string(first));
  ExecOrFail(user, "INSERT INTO TempAutomap (SystemID, Description, OsrRange, StartAddr, Allocate, MapOrder, Flags) "
                   "VALUES (" + sys + ", 'Inputs', 1, 10001, 8, 1, 0), (" + sys + ", 'Outputs', 0, 1, 4, 2, 3)");
  const int from = param(first);
  const int to = param(second);
  // The link runs from the first I/O's first parameter to the second I/O's first parameter.
  ExecOrFail(user, "INSERT INTO TempDirectMapping (FromIOParamID, ToIOParamID) VALUES (" + std::to_string(from) + ", " +
                       std::to_string(to) + ")");
  if (!bus.empty()) {
    ExecOrFail(user, "INSERT INTO Temp" + bus + "DirectMap (FromIOParamID, ToIOParamID) VALUES (" +
                         std::to_string(from) + ", " + std::to_string(to) + ")");
    // Each address is 10001 plus the IOParamID modulo 1000; for example, parameter 2345 maps to
    // 10346.
    ExecOrFail(user, "INSERT INTO Temp" + bus + "Map (IOParamID, Access, ADDR) SELECT IOParamID, Access, 10001 + "
                     "(IOParamID % 1000) FROM TempIOParams WHERE IOID IN (" + std::to_string(first) + ", " +
                         std::to_string(second) + ")");
  }
  ExecOrFail(user, "INSERT INTO TempPlayback (IOID, Addr) VALUES (" + std::to_string(third) + ", 5)");
  // The system's Playback flag is set together with its playback row.
  ExecOrFail(user, "UPDATE TempSystems SET Playback = 1 WHERE SystemID = " + sys);
  ExecOrFail(user, "INSERT INTO TempRadioSetting (SystemID, Region, Frequency, BandWidth, Offset, Power, NetworkID) "
                   "VALUES (" + sys + ", 'AU', 458000, '12.5', '0', '30', 7)");
  ExecOrFail(user, "INSERT INTO TempRouteCycles (SystemID, Cycle, Optimisation) VALUES (" + sys + ", 16, 2)");
  // A script target in the parameter's own unit, as the copy keeps it.
  ExecOrFail(user, "UPDATE TempIOParams SET TargetIOID = " + std::to_string(third) +
                       ", TargetIOParam = 'value' WHERE IOParamID = " + std::to_string(to));
}

}  // namespace testsupport::userdb
