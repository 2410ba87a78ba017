// The "Map by addr" and "Map by unit" CSV files of a system's bus mapping (mapping_csv.h).
#include "ioconfig/transfer/export/mapping_csv.h"

#include <sqlite3.h>

#include <array>
#include <cstdlib>

#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/statements/statement_reuse.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/buses/bus_address_rules.h"
#include "ioconfig/addressing/buses/elgal_osr_address.h"
#include "ioconfig/addressing/buses/elgal_points.h"
#include "ioconfig/addressing/buses/modbus_alias_modes.h"
#include "ioconfig/addressing/buses/modbus_compat_mode.h"
#include "ioconfig/addressing/buses/modbus_register_columns.h"
#include "ioconfig/addressing/page_state.h"
#include "ioconfig/addressing/reorder_table.h"
#include "ioconfig/addressing/table_names.h"
#include "ioconfig/transfer/export/csv_cells.h"
#include "platform/files.h"

namespace ioconfig {
namespace {

using configdb::IntToStr;

// Base trace code; the Build statements use it as is, and the queries add offsets.
constexpr unsigned kTrace = 74210;

// kUnknown stops ExportMappingCsv before MapExport is touched.
enum class Bus { kModbus, kIvcMux, kIvcOther, kElgal, kParallel, kUnknown };

// The stems are compared exactly, case included, so any other spelling becomes kUnknown.
Bus BusOf(const CString& stem) {
  if (stem == "MODBUS") return Bus::kModbus;
  if (stem == "IVC_MUX") return Bus::kIvcMux;
  if (stem == "IVC_PRO" || stem == "IVC_64") return Bus::kIvcOther;
  if (stem == "ELGAL") return Bus::kElgal;
  if (stem == "Parallel_Controller") return Bus::kParallel;
  return Bus::kUnknown;
}

// One statement of the build; a failure is logged by the SQL layer, counted,
// and the build goes on so that the files still carry what the table holds.
class Build {
public:
  explicit Build(sqlite3* scratch) : db_(scratch) {}
  void Exec(const CString& sql, const configdb::SqlParams& params = {}) {
    // The comparison adds 1 for each statement that returns nonzero.
    failures_ += configdb::SqlExec(db_, sql, kTrace, params) != 0;
  }
  // Counts the status of helper calls the same way, as a failure when it is nonzero.
  void Step(int result) { failures_ += result != 0; }
  int Failures() const { return failures_; }
  sqlite3* Db() const { return db_; }

private:
  sqlite3* db_;
  int failures_ = 0;
};

// The column set varies with the bus: Elgal adds five ELGAL columns, IVC MUX adds Channel, and
// every bus except the parallel controller adds Playback. WriteMappingCsv selects Playback only
// off the parallel controller, so the two must stay in step.
CString CreateSql(Bus bus) {
  CString sql =
      "CREATE TABLE IF NOT EXISTS MapExport (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Access CHAR(1), ADDR "
      "INTEGER, MODBUS INTEGER, UNIT CHAR(20), CardNum INTEGER, CARD CHAR(10), IONum INTEGER, IODesc CHAR (20), IOType "
      "CHAR(20), Param CHAR(20), ParamDesc CHAR(20), ESN CHAR(16), UnitID INTEGER, UnitType CHAR(10)";
  if (bus == Bus::kElgal) {
    sql += ", ELGALSlot INTEGER, ELGALCardType CHAR(10), ELGALUnit INTEGER, ELGALIOType CHAR(5), ELGALAddr INTEGER";
  }
  if (bus == Bus::kIvcMux) sql += ", Channel INTEGER";
  if (bus != Bus::kParallel) sql += ", Playback INTEGER";
  return sql + ", Occupied INTEGER, RemOccupied INTEGER, DataType CHAR(5), IOID INTEGER, RemoteAddr INTEGER, Function "
               "INTEGER, Control CHAR(10))";
}

void InsertMapping(Build& build, Bus bus, const CString& stem, int systemId) {
  // The source is the attached UserDB's Temp<stem>Map. Elgal maps hold their address in OSRAddr,
  // which is stored in the ADDR column.
  const CString map = "Temp" + stem + "Map";
  const CString addr = bus == Bus::kElgal ? "OSRAddr" : "ADDR";
  CString columns =
      "Access, ADDR, UNIT, CardNum, CARD, IONum, IODesc, IOType, Param, ParamDesc, ESN, UnitID, Occupied, DataType, IOID";
  CString values = map + ".Access, " + map + "." + addr +
                   ", TempBaseUnit.Description, TempCards.CardNumber, TempCards.CardType, TempIOs.IONumber, "
                   "TempIOs.IOName, TempIOs.IOType, TempIOParams.ParamName, TempIOParams.Description, TempBaseUnit.ESN, "
                   "TempBaseUnit.UnitID, Occupy_View.Occupied, TempIOParams.DataType, TempIOs.IOID";
  CString from = " FROM UserDB." + map;
  if (bus == Bus::kElgal) {
    columns += ", ELGALSlot, ELGALCardType, ELGALUnit, ELGALIOType, ELGALAddr";
    values += ", ELGALAddrList.Slot, ELGALAddrList.CardType, ELGALAddrList.Unit, ELGALAddrList.IOType, "
              "ELGALAddrList.ADDR";
    // The point list holds every Elgal system's points: only this system's.
    from += " INNER JOIN UserDB.ELGALAddrList ON TempELGALMap.OSRAddr = ELGALAddrList.OSRAddr AND "
            "ELGALAddrList.SystemID = " + IntToStr(systemId);
  } else if (bus == Bus::kIvcMux) {
    // The map row carries its channel, so a system whose point list has
    // not been built yet still exports its mapping.
    columns += ", Channel";
    values += ", TempIVC_MUXMap.Channel";
  }
  // DISTINCT drops duplicate joined rows. Only rows of this system's units with an address above 0
  // are kept. The LEFT join leaves Occupied NULL where Occupy_View has no row, and SetBlockRanges
  // then skips that row.
  build.Exec("INSERT INTO MapExport (" + columns + ") SELECT DISTINCT " + values + from +
             " INNER JOIN UserDB.TempIOParams ON TempIOParams.IOParamID = " + map +
             ".IOParamID INNER JOIN UserDB.TempIOs ON TempIOParams.IOID = TempIOs.IOID INNER JOIN UserDB.TempCards ON "
             "(TempIOs.CardID = TempCards.CardID AND TempIOs.UnitID = TempCards.UnitID) INNER JOIN "
             "UserDB.TempBaseUnit ON TempIOs.UnitID = TempBaseUnit.UnitID LEFT OUTER JOIN UserDB.Occupy_View ON "
             "Occupy_View.IOID = TempIOs.IOID AND Occupy_View.ParamName = TempIOParams.ParamName WHERE "
             "TempBaseUnit.SystemID = ? AND " + map + "." + addr + " > 0",
             {IntToStr(systemId)});
}

// The order matters. Card 1's type is first turned into a platform type, which becomes NULL
// without a Platform row. Card '769' rows are then set to Host, and only what is still NULL
// becomes PartDef.
void SetUnitTypes(Build& build) {
  build.Exec("UPDATE MapExport SET UnitType = (SELECT CardType FROM UserDB.TempCards WHERE UnitID = MapExport.UnitID "
             "AND CardNumber = 1)");
  build.Exec("UPDATE MapExport SET UnitType = (SELECT PlatformType FROM SysDB.Platform WHERE CardType = "
             "MapExport.UnitType)");
  build.Exec("UPDATE MapExport SET UnitType = 'Host' WHERE CARD = '769'");
  build.Exec("UPDATE MapExport SET UnitType = 'PartDef' WHERE UnitType IS NULL");
}

// Data type by the bus's column of the catalogue, the serial I/O's far side
// and, off the parallel controller, the playback output of a 'value'.
void SetCommonColumns(Build& build, Bus bus, const CString& busType) {
  const CString column = BusColumn(busType);
  // With no catalogue column for the bus, the data types stay as stored. Off Elgal, 'var' rows
  // keep their type.
  if (!column.IsEmpty()) {
    build.Exec("UPDATE MapExport SET DataType = (SELECT " + column +
               " FROM SysDB.DataTypes WHERE DataType = MapExport.DataType)" +
               (bus == Bus::kElgal ? "" : " WHERE DataType <> 'var'"));
  }
  // Only MODBUS exports fill the Control column.
  const CString control = bus == Bus::kModbus ? ", Control = (SELECT Value FROM UserDB.TempIOParams WHERE IOID = "
                                                "MapExport.IOID AND ParamName = 'control')"
                                              : "";
  build.Exec("UPDATE MapExport SET RemoteAddr = (SELECT Value FROM UserDB.TempIOParams WHERE IOID = MapExport.IOID AND "
             "ParamName = 'addr'), Function = (SELECT Value FROM UserDB.TempIOParams WHERE IOID = MapExport.IOID AND "
             "ParamName = 'function')" + control + " WHERE IOType = 'SER_ARRAY' OR IOType = 'SER_IO'");
  if (bus != Bus::kParallel) {
    build.Exec("UPDATE MapExport SET Playback = (SELECT Addr FROM UserDB.TempPlayback WHERE IOID = MapExport.IOID) "
               "WHERE MapExport.Param = 'value'");
  }
}

// The register page the MODBUS master sees, from the host's alias mode.
MappingPageState ModbusState(const Connections& db, int systemId, const CString& busType) {
  // The six kinds get positions 0 to 5 in the order bit, byte, word, W before R.
  // LoadRangeAliasStarts then fills the alias starts that FinishModbus reads.
  MappingPageState state;
  state.systemId = systemId;
  state.busType = busType;
  state.v1CompatMode = FindV1CompatMode(db.catalogue);
  const RangeKind kinds[] = {RangeKind::kBitW,  RangeKind::kBitR,  RangeKind::kByteW,
                             RangeKind::kByteR, RangeKind::kWordW, RangeKind::kWordR};
  for (int i = 0; i < 6; ++i) state.SetPosition(kinds[i], i);
  state.showByteRanges = true;
  LoadRangeAliasStarts(db.catalogue, db.user, state);
  return state;
}

// Addresses (and the second column given) of block parameters as
// "first - last", by the native range the address lies in.
void SetBlockRanges(Build& build, const CString& other, bool bitsOnly) {
  struct Range {
    const char* where;
    const char* addrSpan;
    const char* otherSpan;
  };
  // For example, a bit-range ADDR 5 with Occupied 2 becomes "5 - 20", since 5 + 2*8 - 1 = 20. A
  // word-range ADDR 40001 with Occupied 3 becomes "40001 - 40002". A rewritten ADDR is text, which
  // SQLite orders above any number, so no later range matches that row again.
  const Range ranges[] = {{"ADDR BETWEEN 1 AND 20000", "Occupied * 8 - 1", "Occupied * 8 - 1"},
                          {"ADDR BETWEEN 20001 AND 40000", "Occupied - 1", "Occupied * 8 - 1"},
                          {"ADDR BETWEEN 40001 AND 60000", "(Occupied + 1) / 2 - 1", "(Occupied + 1) / 2 - 1"}};
  for (const Range& r : ranges) {
    build.Exec(CString("UPDATE MapExport SET ADDR = ADDR || ' - ' || (ADDR + ") + r.addrSpan + "), " + other + " = " +
               other + " || ' - ' || (" + other + " + " + r.otherSpan + ") WHERE Occupied IS NOT NULL AND " + r.where);
    // bitsOnly stops after the bit range, leaving byte and word addresses single.
    if (bitsOnly) break;
  }
}

void FinishModbus(Build& build, const Connections& db, int systemId, const CString& busType) {
  // The remote address is folded into 1..10000 and the function's MODBUS offset is added, so 10005
  // becomes 5 plus the offset. A function with no IOValues row gives NULL.
  build.Exec("UPDATE MapExport SET RemoteAddr = ((RemoteAddr - 1) % 10000) + 1 + (SELECT MODBUSOffset FROM "
             "SysDB.IOValues WHERE ParamName = 'function' AND Value = MapExport.Function) WHERE Function > 0");
  // Byte addresses past the first 1250 of each byte range have no register.
  build.Exec("DELETE FROM MapExport WHERE (ADDR BETWEEN 21251 AND 30000) OR (ADDR BETWEEN 31251 AND 40000)");
  // These parameters get fixed occupancies that replace whatever Occupy_View gave.
  for (const auto& [param, bytes] : {std::pair{"drilldown", "76"}, std::pair{"bitmap_sizes", "10"},
                                     std::pair{"avail_units", "32"}, std::pair{"ZerulTable", "64"}}) {
    build.Exec(CString("UPDATE MapExport SET Occupied = ") + bytes + " WHERE Param = ?", {param});
  }
  // Serial rows with no occupancy have no span to export and are dropped.
  build.Exec("DELETE FROM MapExport WHERE (Occupied IS NULL OR Occupied < 1) AND (IOType = 'SER_ARRAY' OR IOType = "
             "'SER_IO')");
  // Occupancy is converted to the remote side's unit: Occupied 2 at ADDR 30001 going to remote bit
  // 100 gives 32, and Occupied 20 at ADDR 5 going to remote 40001 gives (20+15)/16 = 2.
  build.Exec("UPDATE MapExport SET RemOccupied = (CASE WHEN ADDR > 20000 AND RemoteAddr <= 20000 THEN Occupied * 16 "
             "WHEN ADDR <= 20000 AND RemoteAddr > 20000 THEN (Occupied + 15) / 16 ELSE Occupied END) WHERE IOType = "
             "'SER_ARRAY' OR IOType = 'SER_IO'");
  // A remote span longer than one register becomes "first - last" text, and an address of 0 or
  // less becomes NULL.
  build.Exec("UPDATE MapExport SET RemoteAddr = CASE WHEN RemOccupied > 1 AND RemoteAddr > 0 THEN RemoteAddr || ' - ' "
             "|| (RemoteAddr + RemOccupied - 1) WHEN RemoteAddr > 0 THEN RemoteAddr ELSE NULL END WHERE RemoteAddr IS "
             "NOT NULL");

  const MappingPageState state = ModbusState(db, systemId, busType);
  for (const char* column : {"BIT_W", "BIT_R", "WORD_W", "WORD_R"}) {
    // The four register columns must exist before SetModbusRegisterColumns fills them.
    build.Exec(CString("ALTER TABLE MapExport ADD COLUMN ") + column + " INTEGER");
  }
  const struct {
    int first, last;
    RangeKind kind;
    int width;
  } registers[] = {{1, 10000, RangeKind::kBitW, 1},       {10001, 20000, RangeKind::kBitR, 1},
                   {20001, 30000, RangeKind::kByteW, 8},  {30001, 40000, RangeKind::kByteR, 8},
                   {40001, 50000, RangeKind::kWordW, 16}, {50001, 60000, RangeKind::kWordR, 16}};
  // Each native range is filled from its own alias start with its width: 1 for bits, 8 for bytes,
  // 16 for words.
  for (const auto& r : registers) {
    build.Step(SetModbusRegisterColumns(build.Db(), state, r.first, r.last, state.AliasStartOf(r.kind), r.width,
                                        "MapExport"));
  }
  // Only the compat path adds V1_Type, and ExportMappingCsv checks that column to choose the v1
  // file layout.
  if (IsV1CompatMode(db.user, systemId, state.v1CompatMode)) {
    build.Step(ComputeCompatModbus(db, state, "MapExport"));
    build.Exec("ALTER TABLE MapExport ADD COLUMN V1_Type CHAR(20)");
    build.Step(SetV1AddressLabels(build.Db(), "MapExport"));
  } else {
    build.Step(ComputeNativeModbus(build.Db(), state, "MapExport"));
  }
  // Reordering runs while ADDR is still numeric, since SetBlockRanges then turns ranged addresses
  // into text.
  build.Step(ReorderTable(build.Db(), "MapExport", "ADDR"));
  SetBlockRanges(build, "MODBUS", false);
}

// The bus's own columns of a file, before the ESN, as the header names them
// and as MapExport holds them.
struct BusColumns {
  // header and select must name the same number of columns, because WriteMappingCsv derives its
  // bus column count from the select.
  CString header;
  CString select;
};

// The parallel controller, IVC_PRO and IVC_64 fall to the default single controller-address
// column.
BusColumns ColumnsOf(Bus bus, bool v1) {
  switch (bus) {
    case Bus::kModbus:
      return v1 ? BusColumns{"Controller Address, v1 Address, BIT Output, BIT Input, WORD Output, WORD Input, ",
                             "MODBUS, V1_Type, BIT_W, BIT_R, WORD_W, WORD_R, "}
                : BusColumns{"Controller Address, BIT Output, BIT Input, WORD Output, WORD Input, ",
                             "MODBUS, BIT_W, BIT_R, WORD_W, WORD_R, "};
    case Bus::kIvcMux:
      return {"Mux Channel,Controller Address,", "Channel, MODBUS, "};
    case Bus::kElgal:
      return {"ELGALSlot,ELGALCard,ELGALUnit,ELGALIOType,ELGALAddr,",
              "ELGALSlot, ELGALCardType, ELGALUnit, ELGALIOType, ELGALAddr, "};
    default:
      return {"Controller Address,", "MODBUS, "};
  }
}

// The card type configured in each Elgal slot 0..9 of the working copy;
// "not" where none is.
std::array<CString, 10> ElgalSlotCards(sqlite3* user, int systemId) {
  std::array<CString, 10> cards;
  cards.fill("not");
  configdb::SqlRows rows(user, "SELECT Slot, CardType FROM TempELGALCards WHERE SystemID = ?", kTrace + 1,
                         {IntToStr(systemId)});
  while (rows.Next()) {
    const int slot = rows.Int(0);
    // Slots outside 0..9 are ignored, so such a slot keeps "not".
    if (slot >= 0 && slot < 10) cards[slot] = rows.Text(1);
  }
  return cards;
}

const char* WidthOfAddress(const CString& addr) {
  // strtol reads the leading number, so "5 - 20" gives 5 and "BIT,". Text with no number gives 0,
  // which is also "BIT,".
  const long native = std::strtol(addr.str().c_str(), nullptr, 10);
  return native <= 20000 ? "BIT," : native <= 40000 ? "BYTE," : "WORD,";
}

CString WriteMappingCsv(const Connections& db, const std::string& folder, int systemId, Bus bus, bool v1,
                        bool showNative, const CString& order) {
  const CString name = configdb::GetSystemName(db.user, systemId);
  // The order "ID" names the "Map by addr" file; any other order names "Map by unit".
  const CString file = name + " Map by " + (order == "ID" ? "addr" : "unit") + ".csv";
  const std::string path = platform::JoinInside(folder, platform::MakeFileNameSafe(file.str()));
  if (path.empty()) return "The file name \"" + file + "\" cannot be used in " + CString(folder) + ".";
  const bool playback = bus != Bus::kParallel;
  const BusColumns columns = ColumnsOf(bus, v1);
  // The raw ADDR column is printed only when showNative is set.
  std::string text = showNative ? "OSR Address," : "";
  text += columns.header.str();
  text += "ESN,Unit Name,Unit Type,Card Number,Card Type,IO Number,IO Name,IOType,Parameter,Param Name,IO Data "
          "Type,Access,Bus Data Type,";
  text += playback ? "Playback,Remote Address\r\n" : "Remote Address\r\n";

  std::array<CString, 10> slotCards;
  if (bus == Bus::kElgal) slotCards = ElgalSlotCards(db.user, systemId);
  configdb::SqlRows rows(db.scratch,
                         "SELECT ADDR, " + columns.select +
                             "ESN, Unit, UnitType, CardNum, Card, IONum, IODesc, IOType, Param, ParamDesc, DataType, "
                             "Access, " + (playback ? "Playback, " : "") + "RemoteAddr FROM MapExport ORDER BY " + order,
                         kTrace + 2);
  if (!rows.Prepared()) return "The mapping of \"" + name + "\" could not be read.";
  // The bus column count is the total minus ADDR and the 13 fixed columns, or 14 with Playback.
  // MODBUS without v1 selects 1 + 5 + 14 = 20 columns, so busCount = 5.
  const int busCount = rows.ColumnCount() - 1 - (playback ? 14 : 13);
  while (rows.Next()) {
    // For Elgal, column 1 is ELGALSlot and column 2 is ELGALCardType, which is compared with the
    // slot's current card.
    if (bus == Bus::kElgal && !rows.IsNull(1)) {
      // A mapping whose card was changed in its slot no longer exists there.
      const int slot = rows.Int(1);
      if (slot >= 0 && slot < 10 && rows.Text(2) != slotCards[slot]) continue;
    }
    std::string line = showNative ? CsvCell(rows.Text(0)).str() + "," : "";
    for (int c = 1; c <= busCount; ++c) line += CsvCell(rows.Text(c)).str() + ",";
    int c = busCount + 1;
    line += CsvTextCell(rows.Text(c++)).str() + ",";
    // The eleven columns from Unit to Access, matching the header from Unit Name to Access.
    for (int n = 0; n < 11; ++n) line += CsvCell(rows.Text(c++)).str() + ",";
    // The Bus Data Type is derived from the address range, not from the DataType column.
    line += WidthOfAddress(rows.Text(0));
    if (playback) line += CsvCell(rows.Text(c++)).str() + ",";
    line += CsvCell(rows.Text(c)).str() + ",\r\n";
    text += line;
  }
  // A read that stops before SQLITE_DONE writes no file at all, rather than a partial one.
  if (rows.LastStep() != SQLITE_DONE) return "The mapping of \"" + name + "\" could not be read.";
  if (!platform::WriteFileAtomic(path, text)) return "Cannot create the file " + CString(path) + ".";
  return CString();
}

bool HasElgalPoints(sqlite3* user, int systemId) {
  return configdb::TableExists(user, "ELGALAddrList") &&
         configdb::SqlQueryInt(user, "SELECT COUNT(*) FROM ELGALAddrList WHERE SystemID = ?", kTrace + 7,
                               {IntToStr(systemId)}) > 0;
}

void AddProblem(CString* problem, const CString& text) {
  // Messages build up in problem, joined by newlines; an empty text adds nothing.
  if (problem == nullptr || text.IsEmpty()) return;
  *problem += (problem->IsEmpty() ? "" : "\n") + text;
}

}  // namespace

bool MappingShowsNativeAddress(const Connections& db, int systemId) {
  const CString busType = configdb::SqlQueryText(db.user, "SELECT BusType FROM TempSystems WHERE SystemID = ?",
                                                 kTrace + 3, {IntToStr(systemId)});
  // Every bus except MODBUS always shows the native column. MODBUS shows it only when some mapped
  // address lies in the byte ranges 20001..40000.
  if (!busType.EqualsNoCase("MODBUS")) return true;
  return configdb::SqlQueryInt(db.user,
                               "SELECT COUNT(*) FROM MODBUSMappedIO_VIEW WHERE SystemID = ? AND ADDR BETWEEN 20001 AND "
                               "40000",
                               kTrace + 4, {IntToStr(systemId)}) > 0;
}

void ExportMappingCsv(const Connections& db, const std::string& folder, int systemId, CString* problem) {
  configdb::StatementReuse reuseUser(db.user), reuseCatalogue(db.catalogue), reuseScratch(db.scratch);
  const CString busType = configdb::SqlQueryText(db.user, "SELECT BusType FROM TempSystems WHERE SystemID = ?",
                                                 kTrace + 5, {IntToStr(systemId)});
  const CString stem = BusStem(busType);
  const Bus bus = BusOf(stem);
  if (bus == Bus::kUnknown) {
    AddProblem(problem, "No mapping files: the bus type \"" + busType + "\" is not known.");
    return;
  }
  Build build(db.scratch);
  // The drop is needed because CREATE TABLE IF NOT EXISTS would keep an earlier MapExport whose
  // columns may belong to another bus.
  build.Exec("DROP TABLE IF EXISTS MapExport");
  build.Exec(CreateSql(bus));
  if (bus == Bus::kElgal) {
    // The point list is built when the editor shows the mapping; a system
    // exported by a job (import, activation) or before any list was shown
    // has none, and its mapping would join to nothing.
    if (!HasElgalPoints(db.user, systemId)) build.Step(BuildElgalAddrList(db));
    EnsureElgalOsrAddr(db);
  }
  InsertMapping(build, bus, stem, systemId);
  SetUnitTypes(build);
  SetCommonColumns(build, bus, busType);
  // v1 stays false for every bus except MODBUS.
  bool v1 = false;
  switch (bus) {
    case Bus::kModbus:
      FinishModbus(build, db, systemId, busType);
      v1 = configdb::ColumnExists(db.scratch, "MapExport", "V1_Type");
      break;
    case Bus::kElgal:
      build.Step(ReorderTable(db.scratch, "MapExport", "ADDR"));
      SetBlockRanges(build, "RemoteAddr", false);
      break;
    default:
      // ComputeIvcAddress gets true for IVC MUX and the parallel controller, and false for IVC_PRO
      // and IVC_64.
      build.Step(ComputeIvcAddress(db.scratch, "MapExport", bus != Bus::kIvcOther));
      build.Step(ReorderTable(db.scratch, "MapExport", "ADDR"));
      SetBlockRanges(build, "RemoteAddr", true);
      break;
  }
  // Failed statements do not stop the export; the files are still written with whatever MapExport
  // holds.
  if (build.Failures() != 0) {
    AddProblem(problem, "Some columns of the mapping of \"" + configdb::GetSystemName(db.user, systemId) +
                            "\" could not be filled.");
  }
  const bool showNative = MappingShowsNativeAddress(db, systemId);
  // Two files are written from the same table, by ID and then by unit and ESN. Each adds its own
  // message.
  AddProblem(problem, WriteMappingCsv(db, folder, systemId, bus, v1, showNative, "ID"));
  AddProblem(problem, WriteMappingCsv(db, folder, systemId, bus, v1, showNative, "UNIT, ESN"));
  // MapExport is dropped only after both files have been read from it.
  configdb::SqlExec(db.scratch, "DROP TABLE IF EXISTS MapExport", kTrace + 6);
}

}  // namespace ioconfig
