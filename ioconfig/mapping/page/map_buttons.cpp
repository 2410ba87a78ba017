// When Map "<<", Unmap ">>" and "IO" may be pressed, from what the three lists
// hold and which of their rows are selected (map_buttons.h).
#include "ioconfig/mapping/page/map_buttons.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/mapping/page/list_rows.h"

namespace ioconfig {
namespace {

// Trace number handed to the statement that reads the right row's address.
constexpr unsigned kTrace = 71150;

}  // namespace

// Works only from the gathered facts. Outside the MappingEdit and Playback tabs every button stays
// disabled, and a mapped block parameter disables Map on any tab.
ButtonStates DecideMapButtons(const ButtonFacts& f) {
  ButtonStates states;
  const bool editTab = f.tab == PageTab::kMappingEdit;
  if (editTab || f.tab == PageTab::kPlayback) {
    const CString& t = f.middleFirstText;
    const bool doNotMap = t.Find("Do not map") >= 0;
    // The pseudo row itself, not any text with a capital T in it (a unit
    // named "Tank 1", an Elgal "CRTU" point).
    const bool target = t == kTargetOfScriptRow;
    // A sole middle row counts as selected. Example: rowsMiddle 1, text "Target of script": (!true
    // || 1 != 1) is false, so Unmap stays off even though the row is chosen.
    states.unmap = t != kDirectIoMappingRow && (f.selectedMiddle > 0 || f.rowsMiddle == 1) &&
                   (!target || f.rowsMiddle != 1);

    // A single left row is chosen, either by selection or because it is the list's only row.
    const bool one = f.selectedLeft == 1 || f.rowsLeft == 1;
    if (one && !(f.mapMode == kRangeUnmapMode && editTab)) {
      // A parameter-first edit whose chosen right address is "Do not map" may always map, whatever
      // the middle list holds.
      if (f.selectedRight > 0 && f.reverse && editTab && !f.directIo && f.rightDoNotMap) {
        states.map = true;
      } else {
        // The sum is 1 for an input range shown address-first (1 + 0) or an output range shown
        // parameter-first (0 + 1). "Direct IO" (2) reaches this only through the directIo test.
        // Range map mode never counts as single-target.
        const bool singleTarget = (f.outputRangeKind + (f.reverse ? 1 : 0) == 1 || f.tab == PageTab::kPlayback ||
                                   (f.directIo && f.reverse)) &&
                                  f.mapMode != kRangeMapMode;
        if (singleTarget) {
          // A single target may be mapped only while nothing else occupies it (the middle list is
          // empty or shows "Do not map") and exactly one right row is chosen.
          states.map = (f.rowsMiddle == 0 || doNotMap) && (f.selectedRight == 1 || f.rowsRight == 1);
        } else {
          states.map = f.selectedRight > 0 || f.rowsRight == 1;
        }
        // target can only be true parameter-first, because middleFirstText is read only then.
        if (f.outputRangeKind == kOutputRange && target) states.map = false;
      }
    }

    if (f.outputRangeKind == kDirectIoRange) {
      states.io = f.selectedLeft == 1;
    } else if (f.reverse) {
      states.io = one;
    } else {
      // Address-first needs exactly one row chosen across the middle and right lists together.
      states.io = f.selectedMiddle + f.selectedRight == 1 || f.rowsMiddle + f.rowsRight == 1;
    }
  }
  if (f.mappedBlockParam) states.map = false;
  return states;
}

// On tabs other than MappingEdit and Playback only the block-parameter test is read, and the row
// counts stay 0.
ButtonFacts GatherButtonFacts(const PageContext& page, int mapMode, int outputRangeKind, int selectedLeft,
                              int selectedMiddle, int selectedRight, int firstLeft, int firstRight) {
  ButtonFacts facts;
  facts.tab = page.tab;
  facts.directIo = page.DirectIo();
  facts.reverse = page.Reverse();
  facts.mapMode = mapMode;
  facts.outputRangeKind = outputRangeKind;
  facts.selectedLeft = selectedLeft;
  facts.selectedMiddle = selectedMiddle;
  facts.selectedRight = selectedRight;
  if (page.tab != PageTab::kMappingEdit && page.tab != PageTab::kPlayback) {
    facts.mappedBlockParam = IsMappedBlockParam(page, firstLeft, firstRight);
    return facts;
  }
  sqlite3* scratch = page.Db().scratch;
  // These table names must match the ones the lists read: Playback and parameter-first non-direct
  // lists use the plain LIST3/LIST4, the rest use the _FILTER tables.
  const CString suffix = page.tab == PageTab::kPlayback || (facts.reverse && !facts.directIo) ? "" : "_FILTER";
  facts.rowsLeft = configdb::CountRows(scratch, "LIST2");
  facts.rowsMiddle = configdb::CountRows(scratch, "LIST3" + suffix);
  facts.rowsRight = configdb::CountRows(scratch, "LIST4" + suffix);
  if (facts.reverse) facts.middleFirstText = ListCellText(page, MappingList::kMiddle, 0, 0);
  // Row n is ID n + 1, so firstRight 4 reads ID 5. Elgal keeps its native address in OSRAddr. A
  // stored 0 is the "Do not map" address, and a missing row gives false.
  if (selectedRight > 0 && facts.reverse && page.MappingEdit() && !facts.directIo && firstRight >= 0) {
    const char* column = page.Stem() == "ELGAL" ? "OSRAddr" : "ADDR";
    configdb::SqlRows rows(scratch,
                           CString("SELECT ") + column + " FROM LIST4" + suffix + " WHERE ID = " +
                               configdb::IntToStr(firstRight + 1),
                           kTrace);
    facts.rightDoNotMap = rows.Next() && rows.Int(0) == 0;
  }
  facts.mappedBlockParam = IsMappedBlockParam(page, firstLeft, firstRight);
  return facts;
}

bool IsMappedBlockParam(const PageContext& page, int firstLeft, int firstRight) {
  const bool parameterFirst = page.Reverse();
  const int row = parameterFirst ? firstLeft : firstRight;
  if (row < 0) return false;
  const ListCells cells = ReadListRow(page, parameterFirst ? MappingList::kLeft : MappingList::kRight, row);
  // Param sits at cell 3 in both arrangements. Status is cell 4 of the parameter-first left list
  // and cell 5 of the address-first right list. A row with fewer cells is never a block.
  const std::size_t statusColumn = parameterFirst ? 4 : 5;
  if (cells.size() <= statusColumn || cells[statusColumn] != "M") return false;
  for (const char* name : {"ZerulTable", "any_error", "avail_units", "bitmap_sizes", "drilldown"}) {
    if (cells[3] == name) return true;
  }
  return false;
}

}  // namespace ioconfig
