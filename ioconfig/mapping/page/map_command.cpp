// Map in the normal map mode (map_command.h).
#include "ioconfig/mapping/page/map_command.h"

#include <algorithm>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/buses/elgal_osr_address.h"
#include "ioconfig/addressing/buses/elgal_points.h"
#include "ioconfig/addressing/buses/ivc_mux_numbering.h"
#include "ioconfig/addressing/lists/map_fit.h"
#include "ioconfig/addressing/buses/modbus_compat_mode.h"
#include "ioconfig/addressing/buses/native_address.h"
#include "ioconfig/addressing/lists/occupancy.h"
#include "ioconfig/mapping/page/list_rows.h"
#include "ioconfig/mapping/page/row_identity.h"
#include "ioconfig/mapping/working_copy_change.h"
#include "platform/message_box.h"

namespace ioconfig {
namespace {

// Base trace number; each statement below adds its own offset so that it can be told apart.
constexpr unsigned kTrace = 71200;

using configdb::IntToStr;

// Given when a row's parameter has no ID (a negative result).
Refusal NotSupportedByFirmware() {
  return {"This parameter is not supported by the firmware in the unit", "Parameter cannot be mapped",
          platform::kMbIconInformation};
}

// The refusal of a fit test that failed (a result above 0).
Refusal FitRefusal(int fit) {
  // Up to kMisalignedBase, fit is the block size that found no room. Above it, the excess is the
  // alignment: kMisalignedBase + 4 reads "multiple of 4 + 1".
  if (fit <= kMisalignedBase) {
    return {"Insufficient free space to fit the required block size of " + IntToStr(fit), "Insufficient address space",
            platform::kMbIconInformation};
  }
  return {"Data has alignment requirements.\nAddress must be multiple of " + IntToStr(fit - kMisalignedBase) + " + 1",
          "Incorrect Alignment", platform::kMbIconInformation};
}

// What a run needs of the page, read once.
struct RunFacts {
  CString stem;
  // Empty when the bus has no map table; both runs then return without changing anything.
  CString table;  // Temp<stem>Map
  CString width;
  CString access;
  CString elgalType;
  bool elgal = false;
  bool ivcMux = false;
  bool v1 = false;
};

RunFacts FactsOf(const PageContext& page) {
  const MappingPageState& state = page.State();
  const WidthAccess range = GetRangeWidthAccess(state);
  RunFacts facts;
  facts.stem = page.Stem();
  facts.table = MapTable(state.busType);
  facts.width = range.width;
  facts.access = range.access;
  facts.elgalType = ElgalIoTypeOfRange(state);
  facts.elgal = facts.stem == "ELGAL";
  facts.ivcMux = facts.stem == "IVC_MUX";
  // The v1-compatible layout applies only to MODBUS and also brings in the companion alias row.
  facts.v1 = facts.stem == "MODBUS" && page.v1Compat;
  return facts;
}

// Every write of a run shares trace kTrace + 4.
bool Exec(WorkingCopyChange& change, RunStatements& run, const CString& sql, const configdb::SqlValues& values) {
  return ExecInChange(change, run, sql, kTrace + 4, values);
}

// An address of a list table: its ADDR (an Elgal point's native address),
// and on Elgal the point itself.
struct Target {
  int address = 0;
  int slot = 0;
  int unit = 0;
  int point = 0;
};

// Row n of a list table is ID n + 1. On Elgal the address is the native OSRAddr, and the slot,
// unit and point are read as well.
Target TargetOfRow(RunStatements& run, const RunFacts& facts, const char* table, int row) {
  Target target;
  target.address = run.scratch.QueryInt(
      CString("SELECT ") + (facts.elgal ? "OSRAddr" : "ADDR") + " FROM " + table + " WHERE ID = ?", kTrace + 1, {row + 1});
  if (facts.elgal) GetElgalPointOfRow(run.scratch.Db(), table, row, target.slot, target.unit, target.point);
  return target;
}

// The map row of the parameter at the target, and in the v1-compatible
// layout its companion's. Parameter-first replaces a row it had there.
void WriteMapping(WorkingCopyChange& change, RunStatements& run, const PageContext& page, const RunFacts& facts,
                  int param, const Target& target, bool replace) {
  if (facts.elgal) {
    // The card comes from the point's slot, and the card ID (not the slot) is what the map row
    // stores.
    const int card = GetElgalCardIdBySlot(page.Db().user, page.State().systemId, target.slot);
    if (replace) {
      // The delete matches every key column of the insert, so mapping the same point again does
      // not leave a duplicate row.
      Exec(change, run,
           "DELETE FROM TempELGALMap WHERE IOParamID = ? AND CardID = ? AND Unit = ? AND ADDR = ? AND Access = ? AND "
           "IOType = ?",
           {param, card, target.unit, target.point, facts.access, facts.elgalType});
    }
    Exec(change, run,
         "INSERT INTO TempELGALMap (IOParamID, Access, CardID, IOType, Unit, ADDR, OSRAddr) VALUES (?, ?, ?, ?, ?, ?, ?)",
         {param, facts.access, card, facts.elgalType, target.unit, target.point, target.address});
    return;
  }
  if (facts.ivcMux) {
    // IVC_MUX rows also store the channel derived from the address, and the replace delete matches
    // on it too.
    const int channel = IvcMuxChannelOf(target.address);
    if (replace) {
      Exec(change, run, "DELETE FROM " + facts.table + " WHERE IOParamID = ? AND ADDR = ? AND Channel = ? AND Access = ?",
           {param, target.address, channel, facts.access});
    }
    Exec(change, run, "INSERT INTO " + facts.table + " (IOParamID, Access, Channel, ADDR) VALUES (?, ?, ?, ?)",
         {param, facts.access, channel, target.address});
    return;
  }
  if (replace) {
    Exec(change, run, "DELETE FROM " + facts.table + " WHERE IOParamID = ? AND ADDR = ? AND Access = ?",
         {param, target.address, facts.access});
  }
  Exec(change, run, "INSERT INTO " + facts.table + " (IOParamID, Access, ADDR) VALUES (?, ?, ?)",
       {param, facts.access, target.address});
  if (facts.v1 && !change.Failed()) {
    // The companion sync is skipped after an earlier failure. Only kSyncWriteFailed fails the
    // change; other results count as a success.
    change.Step(SyncReservedAliasMapping(page.Db(), param, target.address, true) != kSyncWriteFailed);
  }
}

// "Do not map": the parameter's only row, with address 0.
void WriteDoNotMap(WorkingCopyChange& change, RunStatements& run, const RunFacts& facts, int param) {
  // Removes every row of the parameter, whatever its access, so that a single address-0 row is
  // left.
  Exec(change, run, "DELETE FROM " + facts.table + " WHERE IOParamID = ?", {param});
  Exec(change, run, "INSERT INTO " + facts.table + " (IOParamID, Access, ADDR) VALUES (?, ?, 0)", {param, facts.access});
}

// The new occupant of an address, for the address-first lists, once the
// run is kept: a copy of the parameter's row of the mappable parameters
// (LIST4) with its new address.
struct NewOccupant {
  int param = 0;
  CString card;
  CString io;
  CString name;
  int address = 0;  // ADDR as LIST3 keeps it (an Elgal point's number)
  int channel = 0;
  bool withAccess = false;
  CString occupied;  // NULL when empty
  int osrAddress = 0;
};

// Writes to the scratch LIST3 outside the change, so a failure here does not undo the mapping.
// Each occupant copies its LIST4 row by ParamID. Elgal and IVC_MUX also match CARD, IO and Param,
// so that the copy comes from that exact row.
void AddOccupants(RunStatements& run, const PageContext& page, const RunFacts& facts,
                  const std::vector<NewOccupant>& occupants) {
  MappingPageState& state = page.State();
  for (const NewOccupant& o : occupants) {
    const bool byTexts = facts.elgal || facts.ivcMux;
    const CString sql = CString("INSERT INTO LIST3 (ESN, UNIT, CARD, IO, Param, ParamID, IOID, CardID, UnitID, "
                                "SystemID, IOType, Bits, ADDR, Access, Channel, Occupied, OSRADDR) SELECT ESN, UNIT, "
                                "CARD, IO, Param, ParamID, IOID, CardID, UnitID, SystemID, IOType, Bits, ?, ") +
                        (o.withAccess ? "?" : "NULL") + ", " + (facts.ivcMux ? "?" : "NULL") + ", " +
                        (o.occupied.IsEmpty() ? "NULL" : "?") + ", " + (facts.elgal ? "?" : "NULL") +
                        " FROM LIST4 WHERE ParamID = ?" + (byTexts ? " AND CARD = ? AND IO = ? AND Param = ?" : "") +
                        " LIMIT 1";
    // The values must follow the order of the ? marks: address, then access, channel, occupied and
    // native address when present, then ParamID, then the three texts.
    configdb::SqlValues values{o.address};
    if (o.withAccess) values.emplace_back(facts.access);
    if (facts.ivcMux) values.emplace_back(o.channel);
    if (!o.occupied.IsEmpty()) values.emplace_back(o.occupied);
    if (facts.elgal) values.emplace_back(o.osrAddress);
    values.emplace_back(o.param);
    if (byTexts) values.insert(values.end(), {o.card, o.io, o.name});
    // A list that could not follow is built afresh when next shown.
    if (run.scratch.Exec(sql, kTrace + 2, values) != 0) state.paramsAtAddressStale = true;
  }
}

// Whether the system maps anything on the MODBUS bits first..last.
bool ModbusBitsTaken(RunStatements& run, int systemId, int first, int last) {
  // Reads the user database, so any mapping already stored for the system counts, not only this
  // run's.
  return run.user.QueryInt("SELECT COUNT(*) FROM MODBUSMappedIO_VIEW WHERE SystemID = ? AND ADDR BETWEEN ? AND ?",
                           kTrace + 3, {systemId, first, last}) > 0;
}

// Whether the parameter is a variable block (its data type "var").
bool IsVariableBlock(RunStatements& run, int param) {
  configdb::CachedRows rows(run.user, "SELECT DataType FROM IOParams_View WHERE IOParamID = ?", kTrace + 21, {param});
  // Compared without case. A parameter with no row is not a variable block.
  return rows.Next() && rows.Text(0).EqualsNoCase("var");
}

// The size the bus's mapped view gives the parameter's block; "" for none.
CString OccupiedOf(RunStatements& run, const RunFacts& facts, int param) {
  configdb::CachedRows rows(run.user,
                            "SELECT Occupied FROM " + facts.stem +
                                "MappedIO_View WHERE IOParamID = ? AND Occupied IS NOT NULL LIMIT 1",
                            kTrace + 22, {param});
  // The first non-NULL Occupied in the bus's mapped view.
  return rows.Next() ? rows.Text(0) : CString();
}

// The system is marked changed only when something was mapped. A failed Finish replaces the whole
// outcome, dropping the count and any refusal, so that only failed is set.
void EndRun(WorkingCopyChange& change, const PageContext& page, MapOutcome& outcome) {
  if (outcome.mapped > 0) change.TouchSystem(page.State().systemId);
  if (!change.Finish()) {
    outcome = MapOutcome();
    outcome.failed = true;
  }
}

}  // namespace

// Writes into a change the caller owns. The address the caller gives replaces the row's own,
// except on Elgal, where the row's native address and point are kept. An existing row is never
// replaced.
void WriteMappingAt(WorkingCopyChange& change, const PageContext& page, int param, int leftRow, int address) {
  const RunFacts facts = FactsOf(page);
  RunStatements run(page.Db());
  Target target = TargetOfRow(run, facts, "LIST2", leftRow);
  if (!facts.elgal) target.address = address;
  WriteMapping(change, run, page, facts, param, target, false);
}

bool ExecInChange(WorkingCopyChange& change, RunStatements& run, const CString& sql, unsigned trace,
                  const configdb::SqlValues& values) {
  // After a failure, later statements are not run and return false. Step records success only when
  // Exec returns 0.
  if (change.Failed()) return false;
  return change.Step(run.user.Exec(sql, trace, values) == 0);
}

std::vector<int> RowsToHandle(int itemCount, std::vector<int> selected) {
  // A list with a single item acts as if that row were selected, whatever the selection says.
  // Otherwise the rows are handled in ascending order: {5, 2} gives {2, 5}.
  if (itemCount == 1) return {0};
  std::sort(selected.begin(), selected.end());
  return selected;
}

Refusal TooManySelectedAddresses() {
  return {"Too many selected addresses (over 1000).\nPlease try again.", "Too many selected", platform::kMbOk};
}

Refusal OneAddressPerOutput() {
  return {"You cannot use more than one address for one output.\nPlease try again.", "More than one address",
          platform::kMbOk};
}

Refusal MapButtonDisabled() {
  return {"Please remove existing map address", "Cannot map", platform::kMbIconWarning};
}

CString ElgalIoTypeOfRange(const MappingPageState& state) {
  // Checked in this order, so a bit read range wins over the others. With no range selected the
  // type is empty.
  if (state.IsSelected(RangeKind::kBitR)) return "DI";
  if (state.IsSelected(RangeKind::kBitW)) return "DO";
  if (state.IsSelected(RangeKind::kByteR) || state.IsSelected(RangeKind::kWordR)) return "AI";
  if (state.IsSelected(RangeKind::kByteW) || state.IsSelected(RangeKind::kWordW)) return "AO";
  return CString();
}

// Maps one parameter (the left row) to each chosen right address, in order. The targets are read
// before the change opens.
MapOutcome MapParamFirst(const PageContext& page, const MapRequest& request) {
  MapOutcome outcome;
  const RunFacts facts = FactsOf(page);
  const int param = FindIoParamIdOfRow(page, MappingList::kLeft, request.leftRow);
  if (param < 0) {
    outcome.refusal = NotSupportedByFirmware();
    return outcome;
  }
  if (facts.table.IsEmpty()) return outcome;
  RunStatements run(page.Db());
  std::vector<Target> targets;
  for (int row : request.rightRows) targets.push_back(TargetOfRow(run, facts, "LIST4", row));
  // Native addresses of Elgal mappings are kept up to date before the run
  // (the fit test reads them), so that the run's own rows carry theirs.
  if (facts.elgal) EnsureElgalOsrAddr(page.Db());

  WorkingCopyChange change(page.Db().user, kTrace + 10);
  MapFitCheck fits(page.Db(), page.State(), facts.width, facts.stem);
  // The placeholder is deleted before the first address and again after each "Do not map".
  // Example: targets {0, 100}: the 0 writes the placeholder, then 100 removes it before its own
  // row is written.
  bool placeholderMayExist = true;
  for (const Target& target : targets) {
    // A real address first removes the "Do not map" row of the same access.
    if (placeholderMayExist) {
      Exec(change, run, "DELETE FROM " + facts.table + " WHERE IOParamID = ? AND ADDR = 0 AND Access = ?",
           {param, facts.access});
      placeholderMayExist = false;
    }
    // Rows written before a refusal stay in the change, and EndRun still finishes them.
    const int fit = fits.Check(target.address, param, 1, false);
    if (fit > 0) {
      outcome.refusal = FitRefusal(fit);
      break;
    }
    if (target.address == 0) {
      WriteDoNotMap(change, run, facts, param);
      outcome.doNotMapUsed = true;
      placeholderMayExist = true;
    } else {
      WriteMapping(change, run, page, facts, param, target, true);
    }
    // mapped counts only fully written targets, and the callback gets that running count.
    if (change.Failed()) break;
    ++outcome.mapped;
    if (request.onRowWritten) request.onRowWritten(outcome.mapped);
  }
  EndRun(change, page, outcome);
  return outcome;
}

// Maps each chosen right parameter at the left row's address. Start moves only for a MODBUS
// variable block on bits, so the other parameters share the same address.
MapOutcome MapAddressFirst(const PageContext& page, const MapRequest& request) {
  MapOutcome outcome;
  const RunFacts facts = FactsOf(page);
  if (facts.table.IsEmpty() || request.leftRow < 0) return outcome;
  RunStatements run(page.Db());
  const Target left = TargetOfRow(run, facts, "LIST2", request.leftRow);
  int start = left.address;
  const int systemId = page.State().systemId;
  if (facts.elgal) EnsureElgalOsrAddr(page.Db());

  WorkingCopyChange change(page.Db().user, kTrace + 20);
  MapFitCheck fits(page.Db(), page.State(), facts.width, facts.stem);
  std::vector<NewOccupant> occupants;
  for (int row : request.rightRows) {
    const int param = FindIoParamIdOfRow(page, MappingList::kRight, row);
    if (param < 0) {
      outcome.refusal = NotSupportedByFirmware();
      break;
    }
    const ListCells cells = ReadListRow(page, MappingList::kRight, row);
    const int fit = fits.Check(start, param, 1, false);
    if (fit > 0) {
      outcome.refusal = FitRefusal(fit);
      break;
    }
    // A non-positive fit is read as minus the block size, with 1 at least: -4 gives 4 and 0 gives
    // 1.
    outcome.largestBlock = std::max(outcome.largestBlock, std::max(1, -fit));
    if (facts.stem == "MODBUS" && facts.width == "BIT" &&
        IsVariableBlock(run, param)) {
      // A variable block on bits takes a whole group of eight.
      const int first = ((start - 1) & ~7) + 1;
      const int last = first + 7;
      if (ModbusBitsTaken(run, systemId, first, last)) {
        outcome.refusal = Refusal{"Addresses from " + IntToStr(first) + " to " + IntToStr(last) + " are not free.",
                                  "Cannot map", platform::kMbIconWarning};
        break;
      }
      start = first;
    }
    Target target = left;
    target.address = start;
    WriteMapping(change, run, page, facts, param, target, false);
    // In the v1 layout the companion rows change too, so the list of parameters at the address is
    // rebuilt when next shown.
    if (facts.v1) page.State().paramsAtAddressStale = true;
    if (change.Failed()) break;

    NewOccupant occupant;
    occupant.param = param;
    // Cells 1..3 of the right list are CARD, IO and Param. A shorter row leaves them empty.
    occupant.card = cells.size() > 3 ? cells[1] : "";
    occupant.io = cells.size() > 3 ? cells[2] : "";
    occupant.name = cells.size() > 3 ? cells[3] : "";
    // An Elgal LIST3 keeps the point number in ADDR and the native address in OSRADDR.
    occupant.address = facts.elgal ? left.point : start;
    occupant.channel = facts.ivcMux ? IvcMuxChannelOf(start) : 0;
    occupant.withAccess = facts.stem != "MODBUS" && !facts.elgal;
    if (facts.stem == "MODBUS" || facts.elgal) {
      const int block = BlockParamBytes(occupant.name);
      // A MODBUS block parameter takes its size from its name when that is positive. Otherwise the
      // mapped view's size is used, and an empty result is stored as NULL.
      occupant.occupied =
          facts.stem == "MODBUS" && block > 0
              ? IntToStr(block)
              : OccupiedOf(run, facts, param);
    }
    occupant.osrAddress = start;
    occupants.push_back(occupant);
    ++outcome.mapped;
    if (request.onRowWritten) request.onRowWritten(outcome.mapped);
  }
  EndRun(change, page, outcome);
  // Occupants of the rows written before a refusal are still added, as long as the change itself
  // did not fail.
  if (!outcome.failed) AddOccupants(run, page, facts, occupants);
  return outcome;
}

}  // namespace ioconfig
