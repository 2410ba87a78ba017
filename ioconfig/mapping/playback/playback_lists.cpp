// The Playback tab's lists, in the page's three lists (playback_lists.h).
#include "ioconfig/mapping/playback/playback_lists.h"

#include "configdb/text_utils.h"
#include "ioconfig/addressing/lists/list_build.h"
#include "ioconfig/addressing/reorder_table.h"
#include "ioconfig/addressing/table_names.h"
#include "ioconfig/mapping/playback/playback_links.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 71350;

using configdb::IntToStr;

// Left input list; Status gets 'P' for an input that has a link.
constexpr const char* kInputListColumns =
    "(ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, UNIT CHAR(20), CARD CHAR(5), IO CHAR(5), ESN CHAR(16), Status "
    "CHAR(1), IOID INTEGER)";
// Middle and right input lists, which keep the card and unit ids beside the shown texts.
constexpr const char* kInputColumns =
    "(ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, UNIT CHAR(20), CARD CHAR(5), IO CHAR(5), ESN CHAR(16), IOID "
    "INTEGER, CardID INTEGER, UnitID INTEGER, SystemID INTEGER, IOType CHAR(10))";
// Output lists. ADDR starts as a number from 1 to 48 and is later rewritten as the text "OutN";
// OCCUPIED gets 'P' for an output in use.
constexpr const char* kOutputColumns = "(ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, ADDR, OCCUPIED)";
// Order passed to ReorderTable for every input list: ESN, then card, then I/O.
constexpr const char* kInputOrder = "ESN, CARD, IO";

// The system's DI I/Os whose 'value' parameter is mapped on its bus, as
// unit, card, I/O, ESN and IOID (and card, unit and system ids).
CString LinkableInputs(const MappingListContext& ctx) {
  const CString system = IntToStr(ctx.state.systemId);
  const CString stem = BusStem(ctx.state.busType);
  // An unknown bus maps nothing.
  const CString mapped = stem.IsEmpty() ? CString("SELECT NULL WHERE 0")
                                        : "SELECT IOID FROM UserDB." + stem + "MappedIO_View WHERE SystemID = " + system +
                                              " AND ParamName = 'value'";
  // The bus stem is put in front of MappedIO_View, so the view read follows the system's bus type.
  // DISTINCT keeps one row per I/O, whatever the joins return.
  return "SELECT DISTINCT u.Description, c.CardNumber, i.IONumber, u.ESN, i.IOID, i.CardID, i.UnitID, u.SystemID FROM "
         "UserDB.TempIOs AS i JOIN UserDB.TempCards AS c USING (CardID, UnitID) JOIN UserDB.TempBaseUnit AS u USING "
         "(UnitID) WHERE i.IOType = 'DI' AND u.SystemID = " +
         system + " AND i.IOID IN (" + mapped + ")";
}

// Returns only a WITH clause that numbers 1 to kPlaybackOutputs (48) as n(x). The caller appends
// the statement that reads n.
CString Outputs() {
  return "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " + IntToStr(kPlaybackOutputs) + ") ";
}

// The Addr of each link that belongs to an I/O of the system.
CString SystemLinks(const MappingListContext& ctx) {
  return "SELECT Addr FROM UserDB.TempPlayback WHERE IOID IN (SELECT IOID FROM UserDB.IOParams_View WHERE SystemID = " +
         IntToStr(ctx.state.systemId) + ")";
}

// Ends the build, sets the list's row count, and turns redraw back on, undoing the
// SetRedraw(false) each builder calls first.
BuiltList Finish(const MappingListContext& ctx, ListBuild& build, MappingList list) {
  const BuiltList built = build.Finish();
  ctx.view.SetItemCount(list, built.rows, true);
  ctx.view.SetRedraw(list, true);
  return built;
}

}  // namespace

// Inputs are inserted without a Status. The update then marks any input with a link in
// TempPlayback, and the table is sorted last.
BuiltList BuildPlaybackInputList(const MappingListContext& ctx) {
  ctx.view.SetRedraw(MappingList::kLeft, false);
  ListBuild build(ctx.db.scratch, "LIST2", kInputListColumns, kTrace);
  build.Exec("INSERT INTO LIST2 (UNIT, CARD, IO, ESN, IOID) SELECT Description, CardNumber, IONumber, ESN, IOID FROM (" +
             LinkableInputs(ctx) + ")");
  build.Exec("UPDATE LIST2 SET Status = 'P' WHERE IOID IN (SELECT IOID FROM UserDB.TempPlayback)");
  build.Step(ReorderTable(ctx.db.scratch, "LIST2", kInputOrder));
  return Finish(ctx, build, MappingList::kLeft);
}

BuiltList BuildPlaybackOutputList(const MappingListContext& ctx) {
  ctx.view.SetRedraw(MappingList::kLeft, false);
  ListBuild build(ctx.db.scratch, "LIST2", kOutputColumns, kTrace + 1);
  // Gives 48 rows, with ADDR 1 to 48 in order.
  build.Exec(Outputs() + "INSERT INTO LIST2 (ADDR) SELECT x FROM n ORDER BY x");
  // Occupancy is marked while ADDR is still a number; once the next update turns it into "OutN" it
  // would no longer match Addr.
  build.Exec("UPDATE LIST2 SET OCCUPIED = 'P' WHERE ADDR IN (" + SystemLinks(ctx) + ")");
  build.Exec("UPDATE LIST2 SET ADDR = 'Out' || ADDR");
  return Finish(ctx, build, MappingList::kLeft);
}

// Takes any I/O of the system linked to the output, without the DI or mapped-'value' filter of
// LinkableInputs.
BuiltList BuildPlaybackLinkedInputList(const MappingListContext& ctx, int output) {
  ctx.view.SetRedraw(MappingList::kMiddle, false);
  ListBuild build(ctx.db.scratch, "LIST3", kInputColumns, kTrace + 2);
  build.Exec("INSERT INTO LIST3 (UNIT, CARD, IO, ESN, IOID, CardID, UnitID) SELECT u.Description, c.CardNumber, "
             "i.IONumber, u.ESN, i.IOID, i.CardID, i.UnitID FROM UserDB.TempIOs AS i JOIN UserDB.TempCards AS c USING "
             "(CardID, UnitID) JOIN UserDB.TempBaseUnit AS u USING (UnitID) WHERE u.SystemID = " +
             IntToStr(ctx.state.systemId) + " AND i.IOID IN (SELECT IOID FROM UserDB.TempPlayback WHERE Addr = " +
             IntToStr(output) + ")");
  build.Step(ReorderTable(ctx.db.scratch, "LIST3", kInputOrder));
  return Finish(ctx, build, MappingList::kMiddle);
}

BuiltList BuildPlaybackLinkedOutputList(const MappingListContext& ctx, int ioId) {
  ctx.view.SetRedraw(MappingList::kMiddle, false);
  ListBuild build(ctx.db.scratch, "LIST3", kOutputColumns, kTrace + 3);
  // Normally none or one row; ORDER BY keeps any further rows in address order.
  build.Exec("INSERT INTO LIST3 (ADDR) SELECT Addr FROM UserDB.TempPlayback WHERE IOID = " + IntToStr(ioId) +
             " ORDER BY Addr");
  build.Exec("UPDATE LIST3 SET ADDR = 'Out' || ADDR");
  return Finish(ctx, build, MappingList::kMiddle);
}

// The linkable inputs, less those with any link in TempPlayback.
BuiltList BuildFreePlaybackInputList(const MappingListContext& ctx) {
  ctx.view.SetRedraw(MappingList::kRight, false);
  ListBuild build(ctx.db.scratch, "LIST4", kInputColumns, kTrace + 4);
  build.Exec("INSERT INTO LIST4 (UNIT, CARD, IO, ESN, IOID, CardID, UnitID) SELECT Description, CardNumber, IONumber, "
             "ESN, IOID, CardID, UnitID FROM (" +
             LinkableInputs(ctx) + ") WHERE IOID NOT IN (SELECT IOID FROM UserDB.TempPlayback)");
  build.Step(ReorderTable(ctx.db.scratch, "LIST4", kInputOrder));
  return Finish(ctx, build, MappingList::kRight);
}

BuiltList BuildFreePlaybackOutputList(const MappingListContext& ctx) {
  ctx.view.SetRedraw(MappingList::kRight, false);
  ListBuild build(ctx.db.scratch, "LIST4", kOutputColumns, kTrace + 5);
  // The numbers 1 to 48 that no link of the system uses; for example, links at 3 and 7 leave 46
  // rows.
  build.Exec(Outputs() + "INSERT INTO LIST4 (ADDR) SELECT x FROM n WHERE x NOT IN (" + SystemLinks(ctx) +
             ") ORDER BY x");
  build.Exec("UPDATE LIST4 SET ADDR = 'Out' || ADDR");
  return Finish(ctx, build, MappingList::kRight);
}

}  // namespace ioconfig
