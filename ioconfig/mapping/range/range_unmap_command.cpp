// Range unmap (range_unmap_command.h).
#include "ioconfig/mapping/range/range_unmap_command.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/buses/ivc_mux_numbering.h"
#include "ioconfig/mapping/page/map_command.h"
#include "ioconfig/mapping/playback/playback_links.h"
#include "ioconfig/mapping/page/unmap_command.h"
#include "ioconfig/mapping/working_copy_change.h"
#include "platform/message_box.h"

namespace ioconfig {
namespace {

// Base of the trace numbers passed to this file's statements, each statement offset from it by its
// own small amount.
constexpr unsigned kTrace = 71870;

using configdb::IntToStr;

// One mapping to remove, as the occupants list (LIST3) shows it.
struct UnmapRecord {
  Mapped at;
  // Kept separately from at because the LIST3 cleanup below must match the value as LIST3 stores
  // it.
  int listAddress = 0;  // as LIST3 keeps it (an Elgal point's native address)
  int param = 0;
  int ioId = 0;
  CString card;
  CString io;
  CString name;
  CString unitText;
  // Set only for a playback-linked mapping whose drop was agreed to, or not asked about; the link
  // is removed before the mapping.
  bool dropLink = false;
};

}  // namespace

// Unit "U2", card "1" and io "3" give a question starting "[U2-Card1-IO3] also mapped for
// playback."
CString PlaybackUnmapQuestion(const CString& unitText, const CString& card, const CString& io) {
  return "[" + unitText + "-Card" + card + "-IO" + io +
         "] also mapped for playback.\nProceeding will lose this mapping. Continue?";
}

// Works in phases. It reads each selected address and its mapping count, lets
// ChooseAddressesToUnmap keep or drop addresses through the ask prompt, and collects the LIST3
// mappings at the kept addresses. It then confirms the playback-linked ones and removes the rest
// in one WorkingCopyChange. Only after a successful commit does it mirror the removal in the
// scratch LIST3 table.
RangeUnmapOutcome RangeUnmapSelected(const PageContext& page, const RangeUnmapRequest& request) {
  RangeUnmapOutcome outcome;
  sqlite3* scratch = page.Db().scratch;
  const bool elgal = page.Stem() == "ELGAL";
  const char* addressColumn = elgal ? "OSRADDR" : "ADDR";

  std::vector<UnmapAddress> selected;
  std::vector<Mapped> points;
  for (int row : request.leftRows) {
    // List row r is LIST2 ID r+1, e.g. row 0 reads ID 1; SQLite column names ignore case, so
    // OSRAddr and OSRADDR name the same column.
    const int address = configdb::SqlQueryInt(
        scratch, CString("SELECT ") + (elgal ? "OSRAddr" : "ADDR") + " FROM LIST2 WHERE ID = " + IntToStr(row + 1),
        kTrace);
    const int mappings = configdb::SqlQueryInt(
        scratch, CString("SELECT COUNT(*) FROM LIST3 WHERE ") + addressColumn + " = " + IntToStr(address), kTrace + 1);
    selected.push_back({row, address, mappings});
  }
  const std::optional<std::vector<UnmapAddress>> kept = ChooseAddressesToUnmap(selected, request.ask);
  // No address survived the prompts: the outcome says stopped and nothing has been written.
  if (!kept) {
    outcome.stopped = true;
    return outcome;
  }

  RunStatements run(page.Db());
  std::vector<UnmapRecord> records;
  const char* unitColumn = page.State().displayEsn ? "ESN" : "UNIT";
  for (const UnmapAddress& a : *kept) {
    const Mapped at = MappedOfRow(run, elgal, "LIST2", a.row);
    configdb::SqlRows rows(scratch,
                           CString("SELECT ParamID, IOID, CARD, IO, Param, ") + unitColumn + " FROM LIST3 WHERE " +
                               addressColumn + " = " + IntToStr(a.address) + " ORDER BY ID",
                           kTrace + 2);
    while (rows.Next()) {
      UnmapRecord record;
      record.at = at;
      record.listAddress = a.address;
      record.param = rows.Int(0);
      record.ioId = rows.Int(1);
      record.card = rows.Text(2);
      record.io = rows.Text(3);
      record.name = rows.Text(4);
      record.unitText = rows.Text(5);
      records.push_back(record);
    }
  }
  // A mapping the user keeps for its playback link stays.
  std::vector<UnmapRecord> confirmed;
  for (UnmapRecord& record : records) {
    // Without a confirm callback the test short-circuits, so a linked mapping is still removed and
    // its link dropped without asking.
    if (IsParamPlaybackLinked(page.Db().user, record.param)) {
      if (request.confirmDropPlayback &&
          !request.confirmDropPlayback(PlaybackUnmapQuestion(record.unitText, record.card, record.io))) {
        continue;
      }
      record.dropLink = true;
    }
    confirmed.push_back(record);
  }
  // Either the kept addresses held no mappings or every playback question was declined; the OK box
  // is shown and nothing is written.
  if (confirmed.empty()) {
    outcome.refusal = Refusal{kNoMappingsToUnmap, kNoMappingsToUnmapCaption, platform::kMbOk};
    return outcome;
  }

  WorkingCopyChange change(page.Db().user, kTrace + 10);
  for (const UnmapRecord& record : confirmed) {
    if (record.dropLink) DropPlaybackLink(change, record.ioId);
    DeleteMapping(change, run, page, record.param, record.at);
    // Counting stops at the first failure, and a failed Finish below resets the count to 0 anyway.
    if (change.Failed()) break;
    ++outcome.unmapped;
  }
  // Skipped by the change itself once a step has failed; Finish then rolls back and reports.
  change.TouchSystem(page.State().systemId);
  if (!change.Finish()) {
    outcome.unmapped = 0;
    outcome.failed = true;
    return outcome;
  }

  // The occupants list follows without a rebuild.
  for (const UnmapRecord& record : confirmed) {
    // Deleting the exact row keeps the scratch occupants list in step without rebuilding it; an
    // IVC_MUX row is also matched on the channel derived from its address.
    CString sql = CString("DELETE FROM LIST3 WHERE ParamID = ") + IntToStr(record.param) + " AND " + addressColumn +
                  " = " + IntToStr(record.listAddress) + " AND CARD = ? AND IO = ? AND Param = ?";
    if (page.Stem() == "IVC_MUX") sql += " AND Channel = " + IntToStr(IvcMuxChannelOf(record.at.address));
    // A non-zero result means this row could not be removed, so the occupants list is marked stale
    // to be rebuilt.
    if (configdb::SqlExec(scratch, sql, kTrace + 4, {record.card, record.io, record.name}) != 0) {
      page.State().paramsAtAddressStale = true;
    }
  }
  return outcome;
}

}  // namespace ioconfig
