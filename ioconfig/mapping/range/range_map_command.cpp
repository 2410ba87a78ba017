// Range map (range_map_command.h).
#include "ioconfig/mapping/range/range_map_command.h"

#include <algorithm>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/buses/elgal_osr_address.h"
#include "ioconfig/addressing/lists/map_fit.h"
#include "ioconfig/addressing/buses/native_address.h"
#include "ioconfig/mapping/page/row_identity.h"
#include "ioconfig/mapping/working_copy_change.h"
#include "platform/message_box.h"

namespace ioconfig {
namespace {

// Base of this file's trace ids; the run adds +10.
constexpr unsigned kTrace = 71900;

using configdb::IntToStr;

// An outcome refused with an OK-only message and its caption; nothing is written.
RangeMapOutcome Refused(const char* text, const char* caption) {
  RangeMapOutcome outcome;
  outcome.result = kRangeMapRefused;
  outcome.refusal = Refusal{text, caption, platform::kMbOk};
  return outcome;
}

}  // namespace

RangeMapOutcome RangeMapSelected(const PageContext& page, const RangeMapRequest& request) {
  // The checks come in order, so a selection over kMostSelectedRows is refused before any row is
  // read.
  const int count = static_cast<int>(request.rightRows.size());
  if (count > kMostSelectedRows) return Refused("Too many selected IOs, please try again.", "Too many selected");
  if (count == 0) return Refused("Please select an IO to map.", "Invalid Selection");
  std::vector<int> params;
  for (int row : request.rightRows) {
    const int param = FindIoParamIdOfRow(page, MappingList::kRight, row);
    // A right row whose parameter is not found or not supported (-1 or -2) ends the run before
    // anything is written, reported as no room.
    if (param < 0) {
      RangeMapOutcome outcome;
      outcome.result = kRangeMapNoRoom;
      return outcome;
    }
    params.push_back(param);
  }
  // An empty left list leaves no address to start from.
  if (request.leftCount <= 0) return Refused("Select starting address.", "Start Address");

  const bool elgal = page.Stem() == "ELGAL";
  const WidthAccess range = GetRangeWidthAccess(page.State());
  // With no left row selected the block starts at address 0. Otherwise the row's ADDR, or OSRAddr
  // on Elgal, is read, with row + 1 because list IDs start at 1.
  const int start = request.leftRow < 0
                        ? 0
                        : configdb::SqlQueryInt(page.Db().scratch,
                                                CString("SELECT ") + (elgal ? "OSRAddr" : "ADDR") +
                                                    " FROM LIST2 WHERE ID = " + IntToStr(request.leftRow + 1),
                                                kTrace);
  RangeMapOutcome outcome;
  // Checks the whole block of count parameters against the first parameter's size. A result above
  // kMisalignedBase means misaligned, any other positive result means no room, and 0 or below goes
  // on.
  const int fit = CheckMapFit(page.Db(), page.State(), start, params.front(), range.width, page.Stem(), count, true);
  if (fit > kMisalignedBase) {
    outcome.result = kMisalignedBase;
    return outcome;
  }
  if (fit > 0) {
    outcome.result = kRangeMapNoRoom;
    return outcome;
  }
  if (elgal) EnsureElgalOsrAddr(page.Db());

  WorkingCopyChange change(page.Db().user, kTrace + 10);
  int address = start;
  for (std::size_t i = 0; i < params.size(); ++i) {
    // Each parameter takes the addresses its own size needs, so a block
    // never overlaps the next parameter.
    const int own =
        elgal ? -1 : CheckMapFit(page.Db(), page.State(), address, params[i], range.width, page.Stem(), 1, true);
    // Each parameter is checked alone at the running address; a positive result ends the run,
    // keeping those before it. Elgal skips the check (own is -1).
    if (own > 0) break;
    WriteMappingAt(change, page, params[i], request.leftRow + static_cast<int>(i), address);
    if (change.Failed()) break;
    ++outcome.mapped;
    // The negative of own is the number of addresses the parameter takes: own -2 advances by 2,
    // while own 0 still advances by 1. Elgal steps one point at a time.
    address += elgal ? 1 : std::max(1, -own);
  }
  if (outcome.mapped > 0) change.TouchSystem(page.State().systemId);
  // In the v1-compatible Modbus layout the parameters-at-address view is marked stale, even when
  // nothing was mapped.
  if (page.Stem() == "MODBUS" && page.v1Compat) page.State().paramsAtAddressStale = true;
  // A failed Finish undoes the run, so mapped goes back to 0.
  if (!change.Finish()) {
    outcome.mapped = 0;
    outcome.failed = true;
  }
  return outcome;
}

}  // namespace ioconfig
