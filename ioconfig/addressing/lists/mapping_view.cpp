// The Mapping View (mapping_view.h).
#include "ioconfig/addressing/lists/mapping_view.h"

#include <sqlite3.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "configdb/sql_helpers.h"
#include "configdb/statements/statement_reuse.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/buses/bus_address_rules.h"
#include "ioconfig/addressing/buses/elgal_osr_address.h"
#include "ioconfig/addressing/lists/list_build.h"
#include "ioconfig/addressing/lists/mapping_rules.h"
#include "ioconfig/addressing/buses/modbus_compat_mode.h"
#include "ioconfig/addressing/buses/modbus_register_columns.h"
#include "ioconfig/addressing/lists/occupancy.h"
#include "ioconfig/addressing/reorder_table.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 71800;

using configdb::IntToStr;

// The IVC MUX list addresses: outputs of channels 1..8, then their inputs.
constexpr int kIvcMuxFirst = 1;
constexpr int kIvcMuxLast = 18192;

struct RangeChoice {
  bool full = true;
  CString width;   // "BIT", "BYTE", "WORD"
  CString access;  // "W", "R"
};

RangeChoice ParseRange(CString text) {
  text.MakeUpper();
  RangeChoice choice;
  const int gap = text.Find("    ");
  if (gap < 0) return choice;
  choice.full = false;
  choice.width = text.Left(gap);
  CString rest = text.Mid(gap);
  rest.TrimLeft();
  choice.access = rest.StartsWith("I") ? "R" : "W";
  return choice;
}

// The addresses of the range on the bus (lo > hi when there are none).
void AddressWindow(sqlite3* catalogue, const CString& busType, const RangeChoice& range, int& lo, int& hi) {
  lo = 999999;
  hi = 1;
  CString sql = "SELECT MIN(Start), MAX(End), COUNT(*) FROM MapAddressRangeView WHERE upper(BusType) = upper(?)";
  configdb::SqlParams params{busType};
  if (!range.full) {
    sql += " AND DataType = ? AND Access = ?";
    params.push_back(range.width);
    params.push_back(range.access);
  }
  configdb::SqlRows rows(catalogue, sql, kTrace, params);
  if (rows.Next() && rows.Int(2) > 0) {
    lo = rows.Int(0);
    hi = rows.Int(1);
  }
}

const char* const kRangeTables[][2] = {{"BIT", "R"},  {"BIT", "W"},  {"BYTE", "R"},
                                       {"BYTE", "W"}, {"WORD", "R"}, {"WORD", "W"}};

// LIST1A: the mapped rows of the view with what belongs to each alone, on
// which the free rows are matched before all are copied in address order.
constexpr const char* kMappedColumns =
    "(ID INTEGER PRIMARY KEY, Access CHAR(1), ADDR INTEGER, BIT_W INTEGER, BIT_R INTEGER, WORD_W INTEGER, WORD_R "
    "INTEGER, UNIT CHAR(20), CARD CHAR(10), IO CHAR(20), IOType CHAR(20), Playback CHAR(10), Param CHAR(20), ESN "
    "CHAR(16), Occupied INTEGER, IOID INTEGER)";
// The columns LIST1 takes from a row of LIST1A or of a range table.
constexpr const char* kRowColumns =
    "Part, Seq, Access, ADDR, BIT_W, BIT_R, WORD_W, WORD_R, UNIT, CARD, IO, IOType, Playback, Param, ESN, Occupied, "
    "IOID, SortAdj";

// The last address of a mapped block of Occupied bytes at ADDR: a block
// covers Occupied * 8 bits, Occupied bytes or (Occupied + 1) / 2 words.
constexpr const char* kBlockLastSql =
    "CASE WHEN ADDR <= 20000 THEN ADDR - 1 + Occupied * 8 WHEN ADDR <= 40000 THEN ADDR - 1 + Occupied "
    "ELSE ADDR - 1 + (Occupied + 1) / 2 END";

// A playback input's value shows the playback output it drives.
CString SetPlaybackSql(const char* table) {
  return CString("UPDATE ") + table + " SET Playback = 'Out' || (SELECT Addr FROM UserDB.TempPlayback p WHERE p.IOID = " +
         table + ".IOID) WHERE IOID IN (SELECT IOID FROM UserDB.TempPlayback) AND IOType = 'DI' AND Param = 'value'";
}

void StageMappedRows(ListBuild& build, const Connections& db, const MappingViewRequest& request,
                     const RangeChoice& range, int lo, int hi) {
  const MappingPageState& state = *request.state;
  const CString stem = BusStem(state.busType);
  const CString map = "UserDB.Temp" + stem + "Map";
  const bool modbus = stem == "MODBUS";
  build.Exec("DROP TABLE IF EXISTS main.LIST1A");
  build.Exec(CString("CREATE TABLE main.LIST1A ") + kMappedColumns);
  configdb::SqlParams params;
  CString sql =
      "INSERT INTO LIST1A (Access, ADDR, UNIT, CARD, IO, IOType, Param, ESN, Occupied, IOID) SELECT DISTINCT "
      "m.Access, m.ADDR, u.Description, c.CardNumber || ' (' || c.CardType || ')', i.IONumber || ' (' || i.IOName || "
      "')', i.IOType, p.ParamName, u.ESN, o.Occupied, i.IOID FROM " +
      map +
      " m INNER JOIN UserDB.TempIOParams p ON p.IOParamID = m.IOParamID INNER JOIN UserDB.TempIOs i ON p.IOID = "
      "i.IOID INNER JOIN UserDB.TempCards c ON (i.CardID = c.CardID AND i.UnitID = c.UnitID) INNER JOIN "
      "UserDB.TempBaseUnit u ON i.UnitID = u.UnitID LEFT OUTER JOIN UserDB.Occupy_View o ON o.IOID = i.IOID AND "
      "o.ParamName = p.ParamName WHERE u.SystemID = " +
      IntToStr(state.systemId) + " AND m.ADDR > 0 AND c.CardType <> '000'";
  if (stem == "IVC_MUX" && request.channel > 0) sql += " AND m.Channel = " + IntToStr(request.channel);
  if (!range.full) {
    if (modbus) {
      sql += " AND m.ADDR BETWEEN " + IntToStr(lo) + " AND " + IntToStr(hi);
    } else {
      sql += " AND upper(p.DataType) IN (SELECT upper(DataType) FROM SysDB.DataTypes WHERE " + BusColumn(state.busType) +
             " = ?)";
      params.push_back(range.width);
    }
    sql += " AND p.Access = ?";
    params.push_back(range.access);
  }
  build.Exec(sql, params);
  // Rows without an ESN are matched on it by address.
  build.Exec("CREATE INDEX main.LIST1A_ADDR ON LIST1A (ADDR, Access)");
  build.Exec(SetPlaybackSql("LIST1A"));
  if (!modbus) return;
  for (const BlockParam& block : kBlockParams) {
    build.Exec("UPDATE LIST1A SET Occupied = " + IntToStr(block.bytes) + " WHERE Param = ?", {block.name});
  }
  const struct {
    int first, last;
    RangeKind kind;
    int width;
  } registers[] = {{1, 10000, RangeKind::kBitW, 1},       {10001, 20000, RangeKind::kBitR, 1},
                   {20001, 30000, RangeKind::kByteW, 8},  {30001, 40000, RangeKind::kByteR, 8},
                   {40001, 50000, RangeKind::kWordW, 16}, {50001, 60000, RangeKind::kWordR, 16}};
  for (const auto& r : registers) {
    // A kind the combo does not offer has no alias start: its rows keep
    // empty register columns.
    if (state.PositionOf(r.kind) < 0) continue;
    build.Step(SetModbusRegisterColumns(db.scratch, state, r.first, r.last, state.AliasStartOf(r.kind), r.width,
                                        "LIST1A"));
  }
}

// The free addresses of the range tables the bus has, in the window, as
// rows beside LIST1A's: less those a block covers behind its first (LIST1B)
// and those a mapped row with an ESN shows (same address and access; every
// row of a range table has the table's access).
// The window holds most of a table or none of it: a scan in ID order is
// quicker than the index on ADDR, which would fetch each row by its ID again.
CString FreeRowsSql(const Connections& db, const MappingPageState& state, int lo, int hi) {
  CString sql;
  int part = 0;
  for (const auto& kind : kRangeTables) {
    ++part;
    const CString table = RangeTableName(state.busType, kind[0], kind[1]);
    if (table.IsEmpty() || !configdb::TableExists(db.scratch, table)) continue;
    // Part, Seq, Access, ADDR, the thirteen columns of a mapped row, SortAdj.
    sql += " UNION ALL SELECT " + IntToStr(part) +
           ", f.ID, f.Access, f.ADDR, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
           "f.ADDR FROM " +
           table + " f NOT INDEXED WHERE f.ADDR BETWEEN " + IntToStr(lo) + " AND " + IntToStr(hi) +
           " AND f.ADDR NOT IN (SELECT ADDR FROM LIST1B UNION ALL SELECT ADDR FROM LIST1A WHERE ESN IS NOT NULL AND "
           "Access = '" +
           kind[1] + "')";
  }
  return sql;
}

// A row without an ESN, free or of a unit not yet given one, gives way to
// a row with one at its address and access, and to the blocks around it:
// takes such rows out of LIST1A, then records in LIST1B every address a
// block that stays covers behind its first, and takes out those there.
void MatchFreeRows(ListBuild& build) {
  build.Exec(
      "DELETE FROM LIST1A WHERE ESN IS NULL AND Access IN ('R', 'W') AND EXISTS (SELECT 1 FROM LIST1A m WHERE "
      "m.ADDR = LIST1A.ADDR AND m.Access = LIST1A.Access AND m.ESN IS NOT NULL)");
  build.Exec("DROP TABLE IF EXISTS main.LIST1B");
  build.Exec("CREATE TABLE main.LIST1B (ADDR INTEGER PRIMARY KEY)");
  build.Exec(CString("WITH RECURSIVE covered (ADDR, Last) AS (SELECT ADDR + 1, ") + kBlockLastSql +
             " FROM LIST1A WHERE Occupied IS NOT NULL UNION ALL SELECT ADDR + 1, Last FROM covered WHERE ADDR < "
             "Last) INSERT OR IGNORE INTO LIST1B (ADDR) SELECT ADDR FROM covered WHERE ADDR <= Last");
  build.Exec("DELETE FROM LIST1A WHERE ESN IS NULL AND ADDR IN (SELECT ADDR FROM LIST1B)");
}

void BuildBusRows(ListBuild& build, const Connections& db, const MappingViewRequest& request, const RangeChoice& range,
                  int lo, int hi) {
  const MappingPageState& state = *request.state;
  const CString stem = BusStem(state.busType);
  const bool modbus = stem == "MODBUS";
  StageMappedRows(build, db, request, range, lo, hi);

  CString rows = CString("SELECT 0 AS Part, ID AS Seq, Access, ADDR, BIT_W, BIT_R, WORD_W, WORD_R, UNIT, CARD, IO, "
                         "IOType, Playback, Param, ESN, Occupied, IOID, 0 AS SortAdj FROM LIST1A");
  if (!request.usedAddressOnly) {
    MatchFreeRows(build);
    rows += FreeRowsSql(db, state, lo, hi);
  }
  // Each row's MODBUS address, by the native rule and, in the v1 mode, the
  // v1 rules over it.
  rows = "SELECT " + CString(kRowColumns) + ", " + (modbus ? NativeModbusSql(state) : CString("NULL")) +
         " AS NativeModbus FROM (" + rows + ")";
  const CString modbusValue =
      !modbus ? CString("NULL") : request.v1Compat ? CompatModbusSql(db.catalogue, "NativeModbus") : "NativeModbus";
  rows = "SELECT " + CString(kRowColumns) + ", " + modbusValue + " AS MODBUS FROM (" + rows + ")";

  // A block shows its first and last address, and MODBUS the registers it
  // spans.
  const CString block = " WHEN Occupied IS NOT NULL AND r.ADDR BETWEEN ";
  const CString address = CString("CASE") + block + "1 AND 60000 THEN r.ADDR || ' - ' || (" + kBlockLastSql +
                          ") ELSE r.ADDR END";
  const CString modbusText = "CASE" + block + "1 AND 40000 THEN MODBUS || ' - ' || (MODBUS + Occupied * 8 - 1)" +
                             block + "40001 AND 60000 THEN MODBUS || ' - ' || (MODBUS + (Occupied + 1) / 2 - 1) "
                             "ELSE MODBUS END";
  const CString v1Label = request.v1Compat && modbus ? V1AddressLabelSql("MODBUS") : CString("NULL");
  CString name = "NULL";
  if (stem.Find("IVC") >= 0) {
    name = "COALESCE((SELECT a.Name FROM UserDB." + stem +
           "AddrList a WHERE a.Access = r.Access AND a.Address = r.ADDR), CASE WHEN r.ADDR < 40000 THEN "
           "'Unsupported address' END)";
  }
  CString sql = "INSERT INTO LIST1 (Access, ADDR, BIT_W, BIT_R, WORD_W, WORD_R, V1_Type, UNIT, CARD, IO, IOType, "
                "Playback, Param, ESN, MODBUS, Occupied, Name, IOID, SortAdj) SELECT r.Access, " +
                address + ", BIT_W, BIT_R, WORD_W, WORD_R, " + v1Label +
                ", UNIT, CARD, IO, IOType, Playback, Param, ESN, " + modbusText + ", Occupied, " + name +
                ", IOID, SortAdj FROM (" + rows + ") AS r";
  // Byte gaps no bus but MODBUS offers.
  if (!modbus) sql += " WHERE NOT (r.ADDR BETWEEN 21251 AND 30000 OR r.ADDR BETWEEN 31251 AND 40000)";
  // Rows at one address keep the order they were found in: mapped rows
  // first, then the range tables'.
  sql += stem == "IVC_MUX" ? " ORDER BY r.Access, r.ADDR" : " ORDER BY r.ADDR";
  build.Exec(sql + ", r.Part, r.Seq");
  build.Exec("DROP TABLE IF EXISTS main.LIST1A");
  build.Exec("DROP TABLE IF EXISTS main.LIST1B");
}

void BuildElgalRows(ListBuild& build, const Connections& db, const MappingViewRequest& request,
                    const RangeChoice& range) {
  const MappingPageState& state = *request.state;
  configdb::SqlParams params;
  CString sql =
      "INSERT INTO LIST1 (Access, ELGALCard, ELGALSlot, ELGALUnit, ADDR, UNIT, CARD, IO, IOType, Param, ESN, "
      "ELGALIOType, IOID, SortAdj) SELECT DISTINCT m.Access, e.CardType, e.Slot, m.Unit, m.ADDR, u.Description, "
      "c.CardNumber || ' (' || c.CardType || ')', i.IONumber || ' (' || i.IOName || ')', i.IOType, p.ParamName, "
      "u.ESN, p.Access || p.DataType, i.IOID, 0 FROM UserDB.TempELGALMap m INNER JOIN UserDB.TempELGALCards e ON "
      "m.CardID = e.CardID INNER JOIN UserDB.TempIOParams p ON p.IOParamID = m.IOParamID INNER JOIN UserDB.TempIOs i "
      "ON p.IOID = i.IOID INNER JOIN UserDB.TempCards c ON (i.CardID = c.CardID AND i.UnitID = c.UnitID) INNER JOIN "
      "UserDB.TempBaseUnit u ON i.UnitID = u.UnitID WHERE u.SystemID = " +
      IntToStr(state.systemId) + " AND c.CardType <> '000'";
  if (!range.full) {
    sql += " AND p.DataType IN (SELECT DataType FROM SysDB.DataTypes WHERE upper(" + BusColumn(state.busType) +
           ") = ?) AND p.Access = ?";
    params = {range.width, range.access};
  }
  build.Exec(sql, params);
  if (!request.usedAddressOnly) {
    CString free =
        "INSERT INTO LIST1 (Access, ELGALCard, ELGALSlot, ELGALUnit, ADDR, IOType, ELGALIOType, SortAdj) SELECT "
        "CASE WHEN IOType IN ('DO', 'AO') THEN 'W' ELSE 'R' END, CardType, Slot, Unit, ADDR, IOType, IOType, ID FROM "
        "ELGALAddrList WHERE SystemID = " +
        IntToStr(state.systemId);
    if (!range.full) {
      const bool bit = range.width == "BIT";
      const bool in = range.access == "R";
      free += CString(" AND IOType = '") + (bit ? (in ? "DI" : "DO") : (in ? "AI" : "AO")) + "'";
    }
    if (configdb::TableExists(db.scratch, "ELGALAddrList")) build.Exec(free);
    build.Exec(
        "DELETE FROM LIST1 WHERE ESN IS NULL AND EXISTS (SELECT 1 FROM LIST1 AS m WHERE m.ESN IS NOT NULL AND "
        "m.Access = LIST1.Access AND m.ELGALSlot = LIST1.ELGALSlot AND m.ELGALUnit = LIST1.ELGALUnit AND m.ADDR = "
        "LIST1.ADDR)");
  }
  build.Exec("UPDATE LIST1 SET ELGALIOType = 'DI' WHERE ELGALIOType = 'Rbit'");
  build.Exec("UPDATE LIST1 SET ELGALIOType = 'DO' WHERE ELGALIOType = 'Wbit'");
  build.Exec("UPDATE LIST1 SET ELGALIOType = 'AI' WHERE ELGALIOType <> 'DI' AND ELGALIOType <> 'DO'");
  build.Step(ComputeElgalOsrAddress(db.scratch, "LIST1"));
  build.Step(ReorderTable(db.scratch, "LIST1", "OSRADDR"));
  build.Exec(SetPlaybackSql("LIST1"));
}

constexpr const char* kBusColumns =
    "(ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Access CHAR(1), ADDR INTEGER, BIT_W INTEGER, BIT_R INTEGER, "
    "WORD_W INTEGER, WORD_R INTEGER, V1_Type CHAR(20), UNIT CHAR(20), CARD CHAR(10), IO CHAR(20), IOType CHAR(20), "
    "Playback CHAR(10), Param CHAR(20), ESN CHAR(16), MODBUS INTEGER, Occupied INTEGER, IVC INTEGER, Name CHAR(20), "
    "IOID INTEGER, SortAdj INTEGER)";
constexpr const char* kElgalColumns =
    "(ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Access CHAR(1), ELGALCard CHAR(10), ELGALSlot INTEGER, "
    "ELGALUnit INTEGER, ADDR INTEGER, UNIT CHAR(20), CARD CHAR(10), IO CHAR(20), IOType CHAR(20), Playback CHAR(10), "
    "Param CHAR(20), ESN CHAR(16), ELGALIOType CHAR(5), OSRADDR INTEGER, IOID INTEGER, SortAdj INTEGER)";

}  // namespace

int BuildMappingView(const Connections& db, const MappingViewRequest& request) {
  configdb::StatementReuse reuseUser(db.user), reuseCatalogue(db.catalogue), reuseScratch(db.scratch);
  const MappingPageState& state = *request.state;
  const CString stem = BusStem(state.busType);
  const bool elgal = stem == "ELGAL";
  // The recorded order is of the rows that go.
  configdb::SqlExec(db.scratch, "DROP TABLE IF EXISTS MAPVIEW_ORDER", kTrace + 2);
  ListBuild build(db.scratch, "LIST1", elgal ? kElgalColumns : kBusColumns, kTrace + 1);
  if (stem.IsEmpty() || state.systemId <= 0) return build.Finish().rows;
  const RangeChoice range = ParseRange(request.range);
  if (elgal) {
    BuildElgalRows(build, db, request, range);
  } else {
    int lo = 0;
    int hi = 0;
    AddressWindow(db.catalogue, state.busType, range, lo, hi);
    // The catalogue's channel window ends before the last channel's last
    // point; the view covers every list address of the eight channels.
    if (stem == "IVC_MUX" && lo <= hi) {
      lo = kIvcMuxFirst;
      hi = kIvcMuxLast;
    }
    BuildBusRows(build, db, request, range, lo, hi);
  }
  return build.Finish().rows;
}

CString MappingViewSortKey(bool sortBy, bool displayEsn, bool usedAddressOnly) {
  if (!sortBy) return "ID";
  const CString key = displayEsn ? "ESN, CARD, IO" : "Unit, CARD, IO";
  return usedAddressOnly ? key : "SortAdj, " + key;
}

int IndexMappingView(sqlite3* scratch, const CString& sortKey) {
  int rc = configdb::SqlExec(scratch, "DROP TABLE IF EXISTS MAPVIEW_ORDER", kTrace + 2);
  if (rc != 0 || sortKey == "ID") return rc;
  // Row n of the order is the list's row n - 1; ID settles ties, so a row
  // keeps its place from one screen to the next.
  rc = configdb::SqlExec(scratch, "CREATE TABLE MAPVIEW_ORDER (Row INTEGER PRIMARY KEY, ListID INTEGER)", kTrace + 3);
  if (rc == 0) {
    rc = configdb::SqlExec(scratch, "INSERT INTO MAPVIEW_ORDER (ListID) SELECT ID FROM LIST1 ORDER BY " + sortKey + ", ID",
                           kTrace + 3);
  }
  if (rc != 0) configdb::SqlExec(scratch, "DROP TABLE IF EXISTS MAPVIEW_ORDER", kTrace + 2);
  return rc;
}

std::vector<std::string> MappingViewHeadings(const MappingViewCells& cells, bool osrHeading) {
  std::vector<std::string> headings;
  if (cells.busType.IsEmpty()) return headings;
  const bool modbus = IsModbusSystem(cells.busType);
  CString address = "OSR Addr";
  if (!osrHeading) {
    CString rest = cells.busType;
    const bool ivc = rest.StartsWith("IVC ");
    if (ivc) rest = rest.Mid(4);
    rest.MakeLower();
    if (!rest.IsEmpty()) rest.SetAt(0, static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0]))));
    address = (ivc ? "IVC " : "") + rest + " Addr";
  }
  headings.push_back(address.str());
  if (modbus && cells.v1Compat) headings.push_back("v1 Addr");
  if (modbus) headings.insert(headings.end(), {"Bit Out", "Bit In", "Word Out", "Word In"});
  headings.insert(headings.end(), {"Unit", "Card", "IO", "IO Type", "Parameter", "Playback"});
  return headings;
}

namespace {

std::string WithoutEmptyBrackets(std::string text) {
  for (std::size_t at = text.find("()"); at != std::string::npos; at = text.find("()", at)) text.erase(at, 2);
  return text;
}

// The recorded order a sort reads screens by, recorded again when a build
// dropped it; "ID" needs none.
bool HaveMappingViewOrder(sqlite3* scratch, const CString& sortKey) {
  return sortKey == "ID" || configdb::TableExists(scratch, "MAPVIEW_ORDER") || IndexMappingView(scratch, sortKey) == 0;
}

}  // namespace

bool ReadMappingViewRows(sqlite3* scratch, const MappingViewCells& cells, const CString& sortKey, int first,
                         int count, std::vector<std::vector<std::string>>* rows) {
  const CString stem = BusStem(cells.busType);
  if (stem.IsEmpty() || first < 0 || count <= 0) return false;
  const bool modbus = stem == "MODBUS";
  const bool elgal = stem == "ELGAL";
  CString sql = "SELECT ADDR, ";
  if (modbus && cells.v1Compat) sql += "V1_Type, ";
  if (modbus) sql += "BIT_W, BIT_R, WORD_W, WORD_R, ";
  sql += cells.displayEsn ? "ESN" : "Unit";
  sql += ", CARD, IO, IOType, Param, Playback, Access, ";
  sql += elgal ? "ELGALCard, ELGALSlot, ELGALUnit, ELGALIOType, OSRADDR" : "MODBUS, IVC, Name";
  if (sortKey == "ID") {
    // IDs run 1..N in address order: row n is ID n + 1, found by the key
    // as fast at the bottom of 60,000 rows as at the top.
    sql += " FROM LIST1 WHERE ID > " + IntToStr(first) + " ORDER BY ID LIMIT " + IntToStr(count);
  } else {
    // A screen is found by its place in the recorded order, as fast at the
    // bottom as at the top.
    if (!HaveMappingViewOrder(scratch, sortKey)) return false;
    sql += " FROM MAPVIEW_ORDER AS o JOIN LIST1 ON LIST1.ID = o.ListID WHERE o.Row > " + IntToStr(first) +
           " ORDER BY o.Row LIMIT " + IntToStr(count);
  }
  configdb::SqlRows read(scratch, sql, kTrace + 4);
  if (!read.Prepared()) return false;
  // The list's columns, then Access and the bus's own columns.
  const int columns = read.ColumnCount() - 1 - (elgal ? 5 : 3);
  while (read.Next()) {
    std::vector<std::string> cellsOfRow;
    for (int c = 0; c < columns; ++c) cellsOfRow.push_back(WithoutEmptyBrackets(read.Text(c).str()));
    const int bus = columns + 1;
    if (elgal) {
      if (cells.showOsrAddress) {
        cellsOfRow[0] = read.Text(bus + 4).str();
      } else if (read.Text(bus) == "CRTU") {
        cellsOfRow[0] = CString::Printf("Card %s, CRTU %s, %s %s", read.Text(bus + 1).GetString(),
                                        read.Text(bus + 2).GetString(), read.Text(bus + 3).GetString(),
                                        read.Text(0).GetString())
                            .str();
      } else {
        cellsOfRow[0] = CString::Printf("Card %s, %s, %s %s", read.Text(bus + 1).GetString(), read.Text(bus).GetString(),
                                        read.Text(bus + 3).GetString(), read.Text(0).GetString())
                            .str();
      }
    } else if (!cells.showOsrAddress) {
      if (stem.Find("IVC") >= 0) {
        cellsOfRow[0] = read.Text(bus + 2).str();
      } else if (modbus) {
        cellsOfRow[0] = read.Text(bus).str();
      } else {
        const long number = std::strtol(read.Text(0).GetString(), nullptr, 10) % 10000;
        const bool output = read.Text(columns).StartsWith("W");
        cellsOfRow[0] = (output ? "Input " : "Output ") + std::to_string(number);
      }
    }
    rows->push_back(std::move(cellsOfRow));
  }
  return read.LastStep() == SQLITE_DONE;
}

int MappingViewRowOf(sqlite3* scratch, const CString& sortKey, int address) {
  if (!HaveMappingViewOrder(scratch, sortKey)) return -1;
  // Block rows read "first - last"; their leading number is the address.
  const CString where = " WHERE CAST(ADDR AS INTEGER) = " + IntToStr(address) + " AND ESN IS NOT NULL";
  configdb::SqlRows read(scratch,
                         sortKey == "ID" ? "SELECT ID - 1 FROM LIST1" + where + " ORDER BY ID LIMIT 1"
                                         : "SELECT o.Row - 1 FROM MAPVIEW_ORDER AS o JOIN LIST1 ON LIST1.ID = o.ListID" +
                                               where + " ORDER BY o.Row LIMIT 1",
                         kTrace + 5);
  return read.Next() ? read.Int(0) : -1;
}

}  // namespace ioconfig

namespace ioconfig {

int LowestMappedAddress(sqlite3* user, const CString& busType, MappedItemLevel level, int id) {
  const CString stem = BusStem(busType);
  if (stem.IsEmpty() || id <= 0) return 0;
  const char* column = "SystemID";
  switch (level) {
    case MappedItemLevel::kSystem: column = "SystemID"; break;
    case MappedItemLevel::kUnit: column = "UnitID"; break;
    case MappedItemLevel::kCard: column = "CardID"; break;
    case MappedItemLevel::kIo: column = "IOID"; break;
  }
  return configdb::SqlQueryInt(user,
                               "SELECT IFNULL(MIN(Addr), 0) FROM " + stem + "MappedIO_VIEW WHERE Addr > 0 AND " +
                                   column + " = " + IntToStr(id),
                               kTrace + 6);
}

}  // namespace ioconfig
