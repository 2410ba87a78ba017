// Linking and unlinking on the "Direct IO" range (direct_link_command.h).
#include "ioconfig/mapping/direct/direct_link_command.h"

#include "configdb/text_utils.h"
#include "ioconfig/addressing/direct/direct_link_lists.h"
#include "ioconfig/addressing/lists/supported_params.h"
#include "ioconfig/mapping/working_copy_change.h"
#include "platform/message_box.h"

namespace ioconfig {
namespace {

// Trace number given to the working-copy change of each link or unlink run.
constexpr unsigned kTrace = 71480;

using configdb::IntToStr;

// Returns an empty outcome, with nothing changed and no refusal, when the page has no stem or the
// left row has no parameter ID. The left parameter is checked before any row is handled.
DirectLinkOutcome Run(const PageContext& page, int leftRow, const std::vector<int>& rows, bool link) {
  DirectLinkOutcome outcome;
  const Connections db = page.Db();
  const CString stem = page.Stem();
  const int systemId = page.State().systemId;
  const int selected = ParamIdOfRow(db.scratch, "LIST2", leftRow);
  if (stem.IsEmpty() || selected == 0) return outcome;
  const Refusal unsupported{"This parameter is not supported by the firmware in the unit",
                            link ? "Parameter cannot be mapped" : "Parameter cannot be unmapped",
                            platform::kMbIconInformation};
  if (!IsParamSupported(db.scratch, systemId, selected)) {
    outcome.refusal = unsupported;
    return outcome;
  }
  // Linking reads the right list's table, and unlinking reads the middle list's table.
  const char* table = link ? "LIST4_FILTER" : "LIST3_FILTER";
  WorkingCopyChange change(db.user, kTrace);
  for (int row : rows) {
    const int other = ParamIdOfRow(db.scratch, table, row);
    // A row without a parameter ID is skipped and not counted in changed.
    if (other == 0) continue;
    if (!IsParamSupported(db.scratch, systemId, other)) {
      outcome.refusal = unsupported;
      // The loop stops here, but Finish below still runs, so the pairs handled before this row are
      // kept.
      break;
    }
    // For a selected parameter 12 and another of 30, the normal view stores 12 to 30 and the
    // reversed view stores 30 to 12.
    const CString from = IntToStr(page.Reverse() ? other : selected);
    const CString to = IntToStr(page.Reverse() ? selected : other);
    for (const CString& links : {CString("TempDirectMapping"), "Temp" + stem + "DirectMap"}) {
      if (link) {
        // The delete keyed on the target alone drops any other source of that output first.
        change.Exec("DELETE FROM " + links + " WHERE ToIOParamID = " + to);
        change.Exec("INSERT INTO " + links + " (FromIOParamID, ToIOParamID) VALUES (" + from + ", " + to + ")");
      } else {
        change.Exec("DELETE FROM " + links + " WHERE FromIOParamID = " + from + " AND ToIOParamID = " + to);
      }
    }
    ++outcome.changed;
  }
  // When Finish fails, changed goes back to 0 and failed is set, while a refusal recorded earlier
  // stays in the outcome.
  if (outcome.changed > 0) change.TouchSystem(systemId);
  if (!change.Finish()) {
    outcome.failed = true;
    outcome.changed = 0;
  }
  return outcome;
}

}  // namespace

DirectLinkOutcome LinkDirect(const PageContext& page, int leftRow, const std::vector<int>& rows) {
  return Run(page, leftRow, rows, true);
}

DirectLinkOutcome UnlinkDirect(const PageContext& page, int leftRow, const std::vector<int>& rows) {
  return Run(page, leftRow, rows, false);
}

}  // namespace ioconfig
