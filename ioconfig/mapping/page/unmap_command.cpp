// Unmap in the normal map mode (unmap_command.h).
#include "ioconfig/mapping/page/unmap_command.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/buses/elgal_points.h"
#include "ioconfig/addressing/buses/ivc_mux_numbering.h"
#include "ioconfig/addressing/buses/modbus_compat_mode.h"
#include "ioconfig/addressing/buses/native_address.h"
#include "ioconfig/mapping/page/list_rows.h"
#include "ioconfig/mapping/page/map_command.h"
#include "ioconfig/mapping/playback/playback_links.h"
#include "ioconfig/mapping/page/row_identity.h"
#include "ioconfig/mapping/working_copy_change.h"

namespace ioconfig {
namespace {

// Base of this file's trace ids; each statement adds its own offset to it (+1, +4, +10, +20, +21).
constexpr unsigned kTrace = 71250;

using configdb::IntToStr;

// Only a range whose access is "R" can have a playback link that hangs on the mapping, so the
// playback question is asked for such ranges alone.
bool InputRange(const PageContext& page) { return GetRangeWidthAccess(page.State()).access == "R"; }

// With no callback set, the link is dropped without asking; otherwise the callback's answer
// decides.
bool Confirm(const UnmapRequest& request) { return !request.confirmDropPlayback || request.confirmDropPlayback(); }

// Closes a run. The system is stamped modified only when at least one row was handled. When Finish
// reports failure the whole run is undone, so the count goes back to 0 and failed is set.
void EndRun(WorkingCopyChange& change, const PageContext& page, UnmapOutcome& outcome) {
  if (outcome.unmapped > 0) change.TouchSystem(page.State().systemId);
  if (!change.Finish()) {
    outcome.unmapped = 0;
    outcome.failed = true;
  }
}

}  // namespace

// Runs one statement as part of the change, always with trace id kTrace + 4.
static bool Exec(WorkingCopyChange& change, RunStatements& run, const CString& sql, const configdb::SqlValues& values) {
  return ExecInChange(change, run, sql, kTrace + 4, values);
}

// List IDs start at 1, hence row + 1 (row 0 is ID 1). A missing row, or an ADDR that is not a
// strict integer, gives isAddress false. On Elgal, GetElgalPointOfRow is then given the same table
// and row to fill slot, unit and address.
Mapped MappedOfRow(RunStatements& run, bool elgal, const char* table, int row) {
  Mapped mapped;
  configdb::CachedRows rows(run.scratch, CString("SELECT ADDR FROM ") + table + " WHERE ID = ?", kTrace, {row + 1});
  if (!rows.Next()) return mapped;
  mapped.isAddress = configdb::ParseIntStrict(rows.Text(0), mapped.address);
  if (mapped.isAddress && elgal) {
    GetElgalPointOfRow(run.scratch.Db(), table, row, mapped.slot, mapped.unit, mapped.address);
  }
  return mapped;
}

void DeleteMapping(WorkingCopyChange& change, RunStatements& run, const PageContext& page, int param,
                   const Mapped& mapped) {
  const MappingPageState& state = page.State();
  const CString stem = page.Stem();
  // Elgal keeps its own map table, keyed by card, unit, point and I/O type, so the slot is first
  // turned into the card id within the chosen system.
  if (stem == "ELGAL") {
    const int card = GetElgalCardIdBySlot(page.Db().user, state.systemId, mapped.slot);
    Exec(change, run, "DELETE FROM TempELGALMap WHERE IOParamID = ? AND CardID = ? AND Unit = ? AND ADDR = ? AND IOType = ?",
         {param, card, mapped.unit, mapped.address, ElgalIoTypeOfRange(state)});
    return;
  }
  const CString table = MapTable(state.busType);
  // IVC_MUX map rows also carry the channel derived from the address, so the delete must name it
  // too.
  if (stem == "IVC_MUX") {
    Exec(change, run, "DELETE FROM " + table + " WHERE IOParamID = ? AND ADDR = ? AND Channel = ?",
         {param, mapped.address, IvcMuxChannelOf(mapped.address)});
    return;
  }
  Exec(change, run, "DELETE FROM " + table + " WHERE IOParamID = ? AND ADDR = ?", {param, mapped.address});
  // In the v1-compatible Modbus layout the reserved alias mapping is synced with false after the
  // delete. This is skipped once the change has failed, and a kSyncWriteFailed result fails the
  // change through Step.
  if (stem == "MODBUS" && page.v1Compat && !change.Failed()) {
    change.Step(SyncReservedAliasMapping(page.Db(), param, mapped.address, false) != kSyncWriteFailed);
  }
}

// Parameter-first: the left row's parameter loses the chosen middle-list addresses. Every address
// is read from LIST3 before the question is asked or the change opened.
UnmapOutcome UnmapParamFirst(const PageContext& page, const UnmapRequest& request) {
  UnmapOutcome outcome;
  outcome.target = request.middleCount;
  const int param = FindIoParamIdOfRow(page, MappingList::kLeft, request.leftRow);
  const bool elgal = page.Stem() == "ELGAL";
  RunStatements run(page.Db());
  std::vector<Mapped> rows;
  for (int row : request.middleRows) rows.push_back(MappedOfRow(run, elgal, "LIST3", row));

  // Asked once, before anything goes: every address of a linked input.
  const bool everyAddress = request.middleSelected >= request.middleCount || request.middleCount == 1;
  // The link question only arises when every address goes: all middle rows selected, or the list
  // has just one row. For example, 3 of 5 selected leaves the link alone.
  bool dropLink = false;
  if (InputRange(page) && everyAddress && IsParamPlaybackLinked(page.Db().user, param)) {
    // A No returns before the change exists, so nothing at all is written.
    if (!Confirm(request)) {
      outcome.declined = true;
      return outcome;
    }
    dropLink = true;
  }

  WorkingCopyChange change(page.Db().user, kTrace + 10);
  // Dropping the link inside the same change means a later failing delete undoes the drop as well.
  if (dropLink) DropPlaybackLink(change, FindIoIdOfRow(page, MappingList::kLeft, request.leftRow));
  for (const Mapped& mapped : rows) {
    // Rows that stand for no address run no statement, yet still count toward unmapped.
    if (mapped.isAddress && mapped.address == 0) {
      // The "Do not map" row goes; the parameter keeps its place on the left.
      Exec(change, run, "DELETE FROM " + MapTable(page.State().busType) + " WHERE IOParamID = ? AND ADDR = 0", {param});
      // Each removed "Do not map" row lifts target by one. For example, 4 rows, one of them
      // address 0, all handled: unmapped is 4 and stays below target 5.
      ++outcome.target;
    } else if (mapped.isAddress && mapped.address > 0) {
      DeleteMapping(change, run, page, param, mapped);
    }
    // The row that failed is not counted, and the rows after it are not tried.
    if (change.Failed()) break;
    ++outcome.unmapped;
  }
  EndRun(change, page, outcome);
  return outcome;
}

// Address-first: several parameters lose their mapping at the one address selected on the left.
// Every question is asked before the change is opened.
UnmapOutcome UnmapAddressFirst(const PageContext& page, const UnmapRequest& request) {
  UnmapOutcome outcome;
  outcome.target = request.middleCount;
  const bool elgal = page.Stem() == "ELGAL";
  RunStatements run(page.Db());
  // Here the address comes from LIST2, the left list. On Elgal its OSRADDR is read too, because
  // the LIST3 rows are matched by it below.
  const Mapped left = MappedOfRow(run, elgal, "LIST2", request.leftRow);
  const int leftOsr = elgal ? configdb::SqlQueryInt(page.Db().scratch,
                                                    "SELECT OSRADDR FROM LIST2 WHERE ID = " +
                                                        IntToStr(request.leftRow + 1),
                                                    kTrace + 1)
                            : 0;

  // The questions first: the run ends at the first linked input the user keeps.
  struct Occupant {
    // IOParamID of the middle row; -1 or -2 when it is not found.
    int param;
    // Stays -1 unless the link is to be dropped.
    int ioId;
    bool dropLink;
    // The row's texts, read before any write; they later find the row again in LIST3.
    ListCells cells;
  };
  std::vector<Occupant> occupants;
  for (int row : request.middleRows) {
    Occupant occupant{FindIoParamIdOfRow(page, MappingList::kMiddle, row), -1, false,
                      ReadListRow(page, MappingList::kMiddle, row)};
    // A No breaks out of the loop. The occupants before it are kept and are still unmapped; the
    // declined row and those after it are not.
    if (InputRange(page) && IsParamPlaybackLinked(page.Db().user, occupant.param)) {
      if (!Confirm(request)) {
        outcome.declined = true;
        break;
      }
      occupant.dropLink = true;
      occupant.ioId = FindIoIdOfRow(page, MappingList::kMiddle, row);
    }
    occupants.push_back(occupant);
  }

  WorkingCopyChange change(page.Db().user, kTrace + 20);
  for (const Occupant& occupant : occupants) {
    if (occupant.dropLink) DropPlaybackLink(change, occupant.ioId);
    // A row whose parameter was not found gets no delete, but is still counted.
    if (occupant.param > 0) DeleteMapping(change, run, page, occupant.param, left);
    if (change.Failed()) break;
    ++outcome.unmapped;
  }
  EndRun(change, page, outcome);
  // After a failed change LIST3 is left untouched.
  if (outcome.failed) return outcome;

  // The occupants of the address follow without a rebuild.
  const bool ivcMux = page.Stem() == "IVC_MUX";
  // The LIST3 row is matched on parameter id, address (OSRADDR on Elgal), cells 1 to 3 and, on
  // IVC_MUX, the channel.
  const CString sql = CString("DELETE FROM LIST3 WHERE ParamID = ? AND ") + (elgal ? "OSRADDR" : "ADDR") +
                      " = ? AND CARD = ? AND IO = ? AND Param = ?" + (ivcMux ? " AND Channel = ?" : "");
  // Unmapped grows in occupant order, so the first unmapped occupants are exactly those the change
  // handled.
  for (std::size_t i = 0; i < static_cast<std::size_t>(outcome.unmapped); ++i) {
    const Occupant& o = occupants[i];
    // A row read with fewer than four cells cannot be matched and stays in the list.
    if (o.cells.size() < 4) continue;
    configdb::SqlValues values{o.param, elgal ? leftOsr : left.address, o.cells[1], o.cells[2], o.cells[3]};
    if (ivcMux) values.emplace_back(IvcMuxChannelOf(left.address));
    // When the delete does not return 0, the list no longer follows the map, so
    // paramsAtAddressStale is set.
    if (run.scratch.Exec(sql, kTrace + 21, values) != 0) {
      page.State().paramsAtAddressStale = true;
    }
  }
  return outcome;
}

}  // namespace ioconfig
