/*
 * Writes parameter-to-address mappings into the user database's working copy for the Mapping Edit
 * page. Both entry points read the page once into RunFacts, turn list rows into Targets, and test
 * each address with CheckMapFit. They write through WriteMapping inside one WorkingCopyChange that
 * EndRun touches and finishes. Parameter-first maps one left-list parameter to each chosen
 * right-list address. Address-first maps each chosen right-list parameter at the left row's
 * address, and after a kept run copies the new occupants into the scratch LIST3 table. Elgal,
 * IVC_MUX and v1-compatible MODBUS each take their own write path.
 */
#include "ioconfig/mapping/map_command.h"

#include <algorithm>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/elgal_osr_address.h"
#include "ioconfig/addressing/elgal_points.h"
#include "ioconfig/addressing/ivc_mux_numbering.h"
#include "ioconfig/addressing/map_fit.h"
#include "ioconfig/addressing/modbus_compat_mode.h"
#include "ioconfig/addressing/native_address.h"
#include "ioconfig/addressing/occupancy.h"
#include "ioconfig/mapping/list_rows.h"
#include "ioconfig/mapping/row_identity.h"
#include "ioconfig/mapping/working_copy_change.h"
#include "platform/message_box.h"

namespace ioconfig {
namespace {

// Base trace number; each query or change adds its own offset.
constexpr unsigned kTrace = 71200;

using configdb::IntToStr;

Refusal NotSupportedByFirmware() {
  return {"This parameter is not supported by the firmware in the unit", "Parameter cannot be mapped",
          platform::kMbIconInformation};
}

// The refusal of a fit test that failed (a result above 0).
Refusal FitRefusal(int fit) {
  // A result up to kMisalignedBase is the block size that did not fit. Above it, the excess is the
  // alignment: with fit = kMisalignedBase + 4 the message asks for a multiple of 4 + 1.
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
  CString table;  // Temp<stem>Map
  CString width;
  CString access;
  CString elgalType;
  bool elgal = false;
  bool ivcMux = false;
  bool v1 = false;
};

// The map table comes from the bus type. When it is empty, both map functions return an empty
// outcome before writing anything.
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
  // The v1-compatible layout applies only to the MODBUS stem with the page's v1Compat set.
  facts.v1 = facts.stem == "MODBUS" && page.v1Compat;
  return facts;
}

// An address of a list table: its ADDR (an Elgal point's native address),
// and on Elgal the point itself.
struct Target {
  // The address is OSRAddr on Elgal and ADDR otherwise. Slot, unit and point are filled only on
  // Elgal.
  int address = 0;
  int slot = 0;
  int unit = 0;
  int point = 0;
};

// List row n is the table row with ID n + 1; row 0 reads ID 1.
Target TargetOfRow(sqlite3* scratch, const RunFacts& facts, const char* table, int row) {
  Target target;
  target.address = configdb::SqlQueryInt(scratch,
                                         CString("SELECT ") + (facts.elgal ? "OSRAddr" : "ADDR") + " FROM " + table +
                                             " WHERE ID = " + IntToStr(row + 1),
                                         kTrace + 1);
  if (facts.elgal) GetElgalPointOfRow(scratch, table, row, target.slot, target.unit, target.point);
  return target;
}

// The map row of the parameter at the target, and in the v1-compatible
// layout its companion's. Parameter-first replaces a row it had there.
void WriteMapping(WorkingCopyChange& change, const PageContext& page, const RunFacts& facts, int param,
                  const Target& target, bool replace) {
  // Parameter and address go into the text as numbers, while access and the Elgal IO type are
  // bound as ? parameters.
  const CString p = IntToStr(param);
  const CString a = IntToStr(target.address);
  if (facts.elgal) {
    // Elgal rows are keyed by the card found from the slot, the unit and the point, and the target
    // address is stored as OSRAddr.
    const int card = GetElgalCardIdBySlot(page.Db().user, page.State().systemId, target.slot);
    const CString where = " WHERE IOParamID = " + p + " AND CardID = " + IntToStr(card) + " AND Unit = " +
                          IntToStr(target.unit) + " AND ADDR = " + IntToStr(target.point) + " AND Access = ? AND IOType = ?";
    if (replace) change.Exec("DELETE FROM TempELGALMap" + where, {facts.access, facts.elgalType});
    change.Exec("INSERT INTO TempELGALMap (IOParamID, Access, CardID, IOType, Unit, ADDR, OSRAddr) VALUES (" + p +
                    ", ?, " + IntToStr(card) + ", ?, " + IntToStr(target.unit) + ", " + IntToStr(target.point) + ", " +
                    a + ")",
                {facts.access, facts.elgalType});
    return;
  }
  if (facts.ivcMux) {
    // On IVC_MUX the channel is derived from the address and is part of both the delete key and
    // the inserted row.
    const CString channel = IntToStr(IvcMuxChannelOf(target.address));
    if (replace) {
      change.Exec("DELETE FROM " + facts.table + " WHERE IOParamID = " + p + " AND ADDR = " + a + " AND Channel = " +
                      channel + " AND Access = ?",
                  {facts.access});
    }
    change.Exec("INSERT INTO " + facts.table + " (IOParamID, Access, Channel, ADDR) VALUES (" + p + ", ?, " + channel +
                    ", " + a + ")",
                {facts.access});
    return;
  }
  if (replace) {
    change.Exec("DELETE FROM " + facts.table + " WHERE IOParamID = " + p + " AND ADDR = " + a + " AND Access = ?",
                {facts.access});
  }
  change.Exec("INSERT INTO " + facts.table + " (IOParamID, Access, ADDR) VALUES (" + p + ", ?, " + a + ")",
              {facts.access});
  // The companion row is synced only when the insert succeeded. A result of kSyncWriteFailed is
  // handed to the change as a failed step.
  if (facts.v1 && !change.Failed()) {
    change.Step(SyncReservedAliasMapping(page.Db(), param, target.address, true) != kSyncWriteFailed);
  }
}

// "Do not map": the parameter's only row, with address 0.
void WriteDoNotMap(WorkingCopyChange& change, const RunFacts& facts, int param) {
  // Removes every row of the parameter, whatever its access, and then leaves the single address-0
  // row with the range's access.
  const CString p = IntToStr(param);
  change.Exec("DELETE FROM " + facts.table + " WHERE IOParamID = " + p);
  change.Exec("INSERT INTO " + facts.table + " (IOParamID, Access, ADDR) VALUES (" + p + ", ?, 0)", {facts.access});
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
  // Whether the LIST3 copy gets the range's access bound, or NULL.
  bool withAccess = false;
  CString occupied;  // NULL when empty
  int osrAddress = 0;
};

// Each occupant copies at most one LIST4 row of the parameter into LIST3 with its new address
// columns. On Elgal and IVC_MUX the row is also matched by its card, IO and parameter texts. A
// failed insert does not stop the loop; it only marks the address lists stale.
void AddOccupants(const PageContext& page, const RunFacts& facts, const std::vector<NewOccupant>& occupants) {
  MappingPageState& state = page.State();
  for (const NewOccupant& o : occupants) {
    const bool byTexts = facts.elgal || facts.ivcMux;
    CString sql = "INSERT INTO LIST3 (ESN, UNIT, CARD, IO, Param, ParamID, IOID, CardID, UnitID, SystemID, IOType, "
                  "Bits, ADDR, Access, Channel, Occupied, OSRADDR) SELECT ESN, UNIT, CARD, IO, Param, ParamID, IOID, "
                  "CardID, UnitID, SystemID, IOType, Bits, " +
                  IntToStr(o.address) + ", " + (o.withAccess ? "?" : "NULL") + ", " +
                  (facts.ivcMux ? IntToStr(o.channel) : CString("NULL")) + ", " +
                  (o.occupied.IsEmpty() ? CString("NULL") : "'" + configdb::SqlQuote(o.occupied) + "'") + ", " +
                  (facts.elgal ? IntToStr(o.osrAddress) : CString("NULL")) + " FROM LIST4 WHERE ParamID = " +
                  IntToStr(o.param) + (byTexts ? " AND CARD = ? AND IO = ? AND Param = ?" : "") + " LIMIT 1";
    // Parameters follow the order of the ? marks: access in the select list first, then card, IO
    // and name in the WHERE clause.
    configdb::SqlParams params;
    if (o.withAccess) params.push_back(facts.access);
    if (byTexts) params.insert(params.end(), {o.card, o.io, o.name});
    // A list that could not follow is built afresh when next shown.
    if (configdb::SqlExec(page.Db().scratch, sql, kTrace + 2, params) != 0) state.paramsAtAddressStale = true;
  }
}

// Whether the system maps anything on the MODBUS bits first..last.
bool ModbusBitsTaken(sqlite3* user, int systemId, int first, int last) {
  // BETWEEN includes both ends, so first = 9 and last = 16 checks eight bits.
  return configdb::SqlQueryInt(user,
                               "SELECT COUNT(*) FROM MODBUSMappedIO_VIEW WHERE SystemID = " + IntToStr(systemId) +
                                   " AND ADDR BETWEEN " + IntToStr(first) + " AND " + IntToStr(last),
                               kTrace + 3) > 0;
}

// The system is touched only when something was mapped. A failed Finish clears the whole outcome,
// refusal and counts included, and sets failed.
void EndRun(WorkingCopyChange& change, const PageContext& page, MapOutcome& outcome) {
  if (outcome.mapped > 0) change.TouchSystem(page.State().systemId);
  if (!change.Finish()) {
    outcome = MapOutcome();
    outcome.failed = true;
  }
}

}  // namespace

// Writes one mapping without a fit test or replace. The target comes from the left row, and on any
// bus but Elgal the given address replaces the row's own address.
void WriteMappingAt(WorkingCopyChange& change, const PageContext& page, int param, int leftRow, int address) {
  const RunFacts facts = FactsOf(page);
  Target target = TargetOfRow(page.Db().scratch, facts, "LIST2", leftRow);
  if (!facts.elgal) target.address = address;
  WriteMapping(change, page, facts, param, target, false);
}

// A one-item list always gives row 0, even with nothing selected. Otherwise the selection is
// sorted, so {5, 2, 9} becomes {2, 5, 9}.
std::vector<int> RowsToHandle(int itemCount, std::vector<int> selected) {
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

// The first selected range that matches decides the type. Without a match the result is empty.
CString ElgalIoTypeOfRange(const MappingPageState& state) {
  if (state.IsSelected(RangeKind::kBitR)) return "DI";
  if (state.IsSelected(RangeKind::kBitW)) return "DO";
  if (state.IsSelected(RangeKind::kByteR) || state.IsSelected(RangeKind::kWordR)) return "AI";
  if (state.IsSelected(RangeKind::kByteW) || state.IsSelected(RangeKind::kWordW)) return "AO";
  return CString();
}

MapOutcome MapParamFirst(const PageContext& page, const MapRequest& request) {
  MapOutcome outcome;
  const RunFacts facts = FactsOf(page);
  const int param = FindIoParamIdOfRow(page, MappingList::kLeft, request.leftRow);
  // A negative ID refuses the run before the table is checked and before any write.
  if (param < 0) {
    outcome.refusal = NotSupportedByFirmware();
    return outcome;
  }
  if (facts.table.IsEmpty()) return outcome;
  std::vector<Target> targets;
  // All targets are read from LIST4 before the working-copy change begins.
  for (int row : request.rightRows) targets.push_back(TargetOfRow(page.Db().scratch, facts, "LIST4", row));
  // Native addresses of Elgal mappings are kept up to date before the run
  // (the fit test reads them), so that the run's own rows carry theirs.
  if (facts.elgal) EnsureElgalOsrAddr(page.Db());

  WorkingCopyChange change(page.Db().user, kTrace + 10);
  const CString p = IntToStr(param);
  // The address-0 row of this access is deleted before the first target and again after each "Do
  // not map" write. For example, targets 0 then 17 first leave only the 0 row, and then only the
  // 17 row.
  bool placeholderMayExist = true;
  for (const Target& target : targets) {
    // A real address first removes the "Do not map" row of the same access.
    if (placeholderMayExist) {
      change.Exec("DELETE FROM " + facts.table + " WHERE IOParamID = " + p + " AND ADDR = 0 AND Access = ?",
                  {facts.access});
      placeholderMayExist = false;
    }
    // A positive fit stops the run, and the targets written before it stay.
    const int fit = CheckMapFit(page.Db(), page.State(), target.address, param, facts.width, facts.stem, 1, false);
    if (fit > 0) {
      outcome.refusal = FitRefusal(fit);
      break;
    }
    if (target.address == 0) {
      WriteDoNotMap(change, facts, param);
      outcome.doNotMapUsed = true;
      placeholderMayExist = true;
    } else {
      WriteMapping(change, page, facts, param, target, true);
    }
    // A failed statement stops the loop, and EndRun then discards the whole run.
    if (change.Failed()) break;
    ++outcome.mapped;
    // The callback receives the count mapped so far.
    if (request.onRowWritten) request.onRowWritten(outcome.mapped);
  }
  EndRun(change, page, outcome);
  return outcome;
}

MapOutcome MapAddressFirst(const PageContext& page, const MapRequest& request) {
  MapOutcome outcome;
  const RunFacts facts = FactsOf(page);
  if (facts.table.IsEmpty() || request.leftRow < 0) return outcome;
  const Target left = TargetOfRow(page.Db().scratch, facts, "LIST2", request.leftRow);
  // The left row's address (OSRAddr on Elgal) is where every chosen parameter goes, unless a
  // variable block moves it.
  int start = left.address;
  const int systemId = page.State().systemId;
  if (facts.elgal) EnsureElgalOsrAddr(page.Db());

  WorkingCopyChange change(page.Db().user, kTrace + 20);
  std::vector<NewOccupant> occupants;
  for (int row : request.rightRows) {
    const int param = FindIoParamIdOfRow(page, MappingList::kRight, row);
    if (param < 0) {
      outcome.refusal = NotSupportedByFirmware();
      break;
    }
    // The row's cells are read before the write and later supply the occupant's card, IO and name.
    const ListCells cells = ReadListRow(page, MappingList::kRight, row);
    const int fit = CheckMapFit(page.Db(), page.State(), start, param, facts.width, facts.stem, 1, false);
    if (fit > 0) {
      outcome.refusal = FitRefusal(fit);
      break;
    }
    // A fit of zero or below gives the block size as its negation, at least 1: a fit of -4 gives
    // 4, and a fit of 0 gives 1.
    outcome.largestBlock = std::max(outcome.largestBlock, std::max(1, -fit));
    if (facts.stem == "MODBUS" && facts.width == "BIT" &&
        configdb::SqlQueryText(page.Db().user, "SELECT DataType FROM IOParams_View WHERE IOParamID = " + IntToStr(param),
                               kTrace + 21)
            .EqualsNoCase("var")) {
      // A variable block on bits takes a whole group of eight.
      const int first = ((start - 1) & ~7) + 1;
      // For start 11, first is ((10 & ~7) + 1) = 9 and last is 16.
      const int last = first + 7;
      if (ModbusBitsTaken(page.Db().user, systemId, first, last)) {
        outcome.refusal = Refusal{"Addresses from " + IntToStr(first) + " to " + IntToStr(last) + " are not free.",
                                  "Cannot map", platform::kMbIconWarning};
        break;
      }
      // Start is not reset, so the later parameters of the run also begin at the group's first
      // bit.
      start = first;
    }
    Target target = left;
    target.address = start;
    WriteMapping(change, page, facts, param, target, false);
    // The v1-compatible write also syncs companion rows, so the address lists are marked for
    // rebuilding.
    if (facts.v1) page.State().paramsAtAddressStale = true;
    if (change.Failed()) break;

    NewOccupant occupant;
    occupant.param = param;
    // The texts are taken only when the row has more than three cells; otherwise they stay empty.
    occupant.card = cells.size() > 3 ? cells[1] : "";
    occupant.io = cells.size() > 3 ? cells[2] : "";
    occupant.name = cells.size() > 3 ? cells[3] : "";
    // LIST3 keeps the point number on Elgal and the written address on other buses.
    occupant.address = facts.elgal ? left.point : start;
    occupant.channel = facts.ivcMux ? IvcMuxChannelOf(start) : 0;
    occupant.withAccess = facts.stem != "MODBUS" && !facts.elgal;
    if (facts.stem == "MODBUS" || facts.elgal) {
      // A MODBUS block parameter with a positive byte size stores that size. Every other case
      // stores the first non-null Occupied of the parameter's mapped view, or an empty text when
      // there is none.
      const int block = BlockParamBytes(occupant.name);
      occupant.occupied =
          facts.stem == "MODBUS" && block > 0
              ? IntToStr(block)
              : configdb::SqlQueryText(page.Db().user,
                                       "SELECT Occupied FROM " + facts.stem + "MappedIO_View WHERE IOParamID = " +
                                           IntToStr(param) + " AND Occupied IS NOT NULL LIMIT 1",
                                       kTrace + 22);
    }
    occupant.osrAddress = start;
    occupants.push_back(occupant);
    ++outcome.mapped;
    if (request.onRowWritten) request.onRowWritten(outcome.mapped);
  }
  EndRun(change, page, outcome);
  // Occupants are added only for a kept run. A refusal partway through still adds the occupants
  // before it.
  if (!outcome.failed) AddOccupants(page, facts, occupants);
  return outcome;
}

}  // namespace ioconfig
