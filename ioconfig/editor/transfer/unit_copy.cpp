// Copies of one unit inside its own system (unit_copy.h).
#include "ioconfig/editor/transfer/unit_copy.h"

#include <sqlite3.h>

#include <cctype>
#include <string>

#include "configdb/lookups/esn.h"
#include "configdb/workingcopy/model_ids.h"
#include "configdb/statements/nested_transaction.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/table_names.h"
#include "ioconfig/editor/commands/command_seams.h"
#include "ioconfig/editor/commands/unit_rules.h"
#include "ioconfig/jobs/unit_names.h"

namespace ioconfig {
namespace {

// Offsets 1 to 4 go to the nested transaction; the statements below use +5 to +24.
constexpr unsigned kTrace = 41500;
constexpr configdb::NestedTransaction::Traces kCopyTraces{kTrace + 1, kTrace + 2, kTrace + 3, kTrace + 4};
// Addresses lie in six ranges of 10000: range r covers r*10000-9999 to r*10000, so range 2 is
// 10001 to 20000.
constexpr int kRangeSize = 10000;
constexpr int kRanges = 6;

using configdb::IntToStr;

// Skips leading spaces and tabs, then reads digits until a non-digit; it stops after the digit
// that takes the value to 1000000 or more, so the result stays below 10000000 and fits an int. "
// 12x" gives 12; "" or "x" gives 0.
int LeadingNumber(const CString& text) {
  int pos = 0;
  while (pos < text.GetLength() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  long long value = 0;
  bool any = false;
  while (pos < text.GetLength() && std::isdigit(static_cast<unsigned char>(text[pos])) && value < 1000000) {
    value = value * 10 + (text[pos] - '0');
    any = true;
    ++pos;
  }
  return any ? static_cast<int>(value) : 0;
}

// The unit's source row, read once for all its copies.
struct SourceUnit {
  // Stays false when no TempBaseUnit row has the UnitID.
  bool found = false;
  CString name;
  bool isHost = false;
  bool twoWireSystem = false;
};

// The LEFT JOIN still reads a unit whose system row is missing; SystemTypeID 2 marks the two-wire
// systems that need a W2sID per unit.
SourceUnit ReadSource(sqlite3* db, int unitId) {
  SourceUnit source;
  configdb::SqlRows rows(db,
                         "SELECT u.Description, u.IsHost, s.SystemTypeID FROM TempBaseUnit u LEFT JOIN TempSystems s "
                         "ON s.SystemID = u.SystemID WHERE u.UnitID = " + IntToStr(unitId),
                         kTrace + 5);
  if (!rows.Next()) return source;
  source.found = true;
  source.name = rows.Text(0);
  source.isHost = rows.Int(1) != 0;
  source.twoWireSystem = rows.Int(2) == 2;
  return source;
}

// With prefix naming, the left-trimmed prefix plus the ESN's last five characters: prefix "PLC"
// and ESN "AB0012345" give "PLC12345", then "PLC12345 - 1" on a clash. Otherwise the pattern is
// "Pump-Copy", "Pump-Copy(1)", and so on. Clashes are looked up only inside systemId.
CString CopyName(sqlite3* db, int systemId, const UnitCopyRequest& request, const CString& sourceName,
                 const CString& esn) {
  if (request.prefixNaming) {
    CString prefix = request.prefix;
    prefix.TrimLeft();
    const CString plain = prefix + esn.Right(5);
    CString name = plain;
    for (int n = 1; FindUnitIdByName(db, name, systemId); ++n) name = plain + " - " + IntToStr(n);
    return name;
  }
  const CString plain = sourceName + "-Copy";
  CString name = plain;
  for (int n = 1; FindUnitIdByName(db, name, systemId); ++n) name = plain + "(" + IntToStr(n) + ")";
  return name;
}

// Ids handed out during one run: each starts above the working copy's
// largest and grows by the rows written, so no copy scans for a MAX again.
struct IdCounters {
  // Each field holds the largest id used so far; the next row takes the value plus one.
  int unit = 0;
  int card = 0;
  int io = 0;
  int param = 0;
};

class UnitCopier {
public:
  // The four maxima are read once per run. request_ is a reference, so the request must outlive
  // the copier.
  UnitCopier(sqlite3* db, const UnitCopyRequest& request) : db_(db), request_(request) {
    ids_.unit = configdb::MaxUnitId(db);
    ids_.card = configdb::MaxCardId(db);
    ids_.io = configdb::MaxIOId(db);
    ids_.param = configdb::MaxIOParamId(db);
  }

  // Adds SqlExec's result to errors_, so any failed statement leaves Errors() non-zero, which
  // stops the loop in CopyUnits and makes it roll back.
  int Exec(const CString& sql, unsigned trace, const configdb::SqlParams& params = {}) {
    const int failed = configdb::SqlExec(db_, sql, trace, params);
    errors_ += failed;
    return failed;
  }
  int Errors() const { return errors_; }

  // The id maps live in MemDB and are keyed by Copy, so every copy in a run shares the same three
  // tables.
  int CreateScratch() {
    Exec("CREATE TABLE IF NOT EXISTS MemDB.EQV_CardID (Copy INTEGER, SrcCardID INTEGER, DestCardID INTEGER)",
         kTrace + 6);
    Exec("CREATE TABLE IF NOT EXISTS MemDB.EQV_IOID (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Copy INTEGER, "
         "DestIOID INTEGER, SrcIOID INTEGER)",
         kTrace + 7);
    // SrcRowID finds the source row again by its rowid: TempIOParams has no
    // index on IOParamID, and joining on it had SQLite build a throwaway
    // index over the whole table for every copy.
    Exec("CREATE TABLE IF NOT EXISTS MemDB.EQV_IOParamID (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Copy "
         "INTEGER, DestIOParamID INTEGER, SrcIOParamID INTEGER, SrcRowID INTEGER)",
         kTrace + 8);
    // These indexes serve the joins below on (Copy, SrcIOID) and (Copy, SrcIOParamID).
    Exec("CREATE INDEX IF NOT EXISTS MemDB.EQV_IOID_Src ON EQV_IOID (Copy, SrcIOID)", kTrace + 9);
    Exec("CREATE INDEX IF NOT EXISTS MemDB.EQV_IOParamID_Src ON EQV_IOParamID (Copy, SrcIOParamID)", kTrace + 24);
    return errors_;
  }
  // Called before CopyUnits checks Errors(), so a failing drop also turns the run into kFailed.
  void DropScratch() {
    Exec("DROP TABLE IF EXISTS MemDB.EQV_CardID", kTrace + 10);
    Exec("DROP TABLE IF EXISTS MemDB.EQV_IOID", kTrace + 11);
    Exec("DROP TABLE IF EXISTS MemDB.EQV_IOParamID", kTrace + 12);
  }

  // One copy of the unit with its cards, I/Os and parameters; its UnitID, 0
  // when it could not be written.
  int CopyUnit(int copy, const CString& esn, const CString& name, int parent, const SourceUnit& source) {
    // A unit that already has this type and ESN counts as an error, so the whole run rolls back
    // rather than skipping this copy.
    if (UnitExists(db_, request_.unitType, esn, request_.systemId)) {
      ++errors_;
      return 0;
    }
    // Only non-host units of a two-wire system get a W2sID; when GetFreeW2sId returns 0 (none
    // free), the copy fails.
    CString twoWireId = "NULL";
    if (source.twoWireSystem && !source.isHost) {
      const int free = configdb::GetFreeW2sId(db_, request_.systemId);
      if (free == 0) {
        ++errors_;
        return 0;
      }
      twoWireId = IntToStr(free);
    }
    // The unit counter moves only after the insert succeeds, at the assignment below.
    const int unitId = ids_.unit + 1;
    const CString src = IntToStr(request_.sourceUnitId);
    const CString k = IntToStr(copy);
    // Copies the source row with a new id, type, ESN, name and parent; a parent of 0 or less
    // becomes NULL, and RouteGroupNum is left NULL. Checking for one changed row catches a source
    // row that matched nothing.
    if (Exec("INSERT INTO TempBaseUnit (UnitID, SystemID, UnitType, ESN, Description, ParentID, RouteGroupNum, "
             "Version, IsBase, IsTemplate, CanBeSAF, ScriptSupport, FirmwareName, FirmwareVersion, IsHost, W2sID) "
             "SELECT " + IntToStr(unitId) + ", " + IntToStr(request_.systemId) + ", ?, ?, ?, " +
                 (parent > 0 ? IntToStr(parent) : CString("NULL")) +
                 ", NULL, Version, IsBase, IsTemplate, CanBeSAF, ScriptSupport, FirmwareName, FirmwareVersion, "
                 "IsHost, " + twoWireId + " FROM TempBaseUnit WHERE UnitID = " + src,
             kTrace + 13, {request_.unitType, esn, name}) != 0 ||
        sqlite3_changes(db_) != 1) {
      // The statement may have run without changing any row, in which case errors_ is still 0;
      // this keeps the failure visible to the loop.
      if (errors_ == 0) ++errors_;
      return 0;
    }
    ids_.unit = unitId;
    // Card 0 is the unit itself and keeps its id.
    Exec("INSERT INTO MemDB.EQV_CardID (Copy, SrcCardID, DestCardID) SELECT " + k +
             ", CardID, CASE WHEN CardID = 0 THEN 0 ELSE " + IntToStr(ids_.card) +
             " + ROW_NUMBER() OVER (ORDER BY CardID) END FROM TempCards WHERE UnitID = " + src,
         kTrace + 14);
    // Card 0 maps to 0 and the other cards get ids.card+1, +2, and so on, in CardID order: with
    // ids.card 40 and source cards 0, 5 and 9, the copy's cards are 0, 41 and 42.
    Exec("INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) SELECT e.DestCardID, " +
             IntToStr(unitId) + ", c.CardNumber, c.CardType, c.Description, c.Version FROM TempCards c JOIN "
             "MemDB.EQV_CardID e ON e.Copy = " + k + " AND e.SrcCardID = c.CardID WHERE c.UnitID = " + src,
         kTrace + 15);
    // sqlite3_changes counts every inserted card row, card 0 included, so the example above moves
    // the counter to 43 and leaves 43 unused.
    ids_.card += sqlite3_changes(db_);
    // New IOIDs follow (CardID, IONumber, IOID) order above the I/O counter.
    Exec("INSERT INTO MemDB.EQV_IOID (Copy, SrcIOID, DestIOID) SELECT " + k + ", IOID, " + IntToStr(ids_.io) +
             " + ROW_NUMBER() OVER (ORDER BY CardID, IONumber, IOID) FROM TempIOs WHERE UnitID = " + src,
         kTrace + 16);
    // Each I/O joins both maps for this copy, which gives it its new IOID and its card's new
    // CardID.
    Exec("INSERT INTO TempIOs (IOID, CardID, UnitID, IONumber, IOName, IOType, Description, Version, AllowRename, "
         "TemplateID) SELECT e.DestIOID, c.DestCardID, " + IntToStr(unitId) +
             ", i.IONumber, i.IOName, i.IOType, i.Description, i.Version, i.AllowRename, i.TemplateID FROM TempIOs i "
             "JOIN MemDB.EQV_IOID e ON e.Copy = " + k + " AND e.SrcIOID = i.IOID JOIN MemDB.EQV_CardID c ON c.Copy = " +
             k + " AND c.SrcCardID = i.CardID WHERE i.UnitID = " + src,
         kTrace + 17);
    ids_.io += sqlite3_changes(db_);
    // Takes only the parameters of this copy's source I/Os; SrcRowID keeps each source row's rowid
    // for the join below.
    Exec("INSERT INTO MemDB.EQV_IOParamID (Copy, SrcIOParamID, DestIOParamID, SrcRowID) SELECT " + k +
             ", p.IOParamID, " + IntToStr(ids_.param) +
             " + ROW_NUMBER() OVER (ORDER BY p.IOParamID), p.rowid FROM TempIOParams p WHERE p.IOID IN (SELECT "
             "SrcIOID FROM MemDB.EQV_IOID WHERE Copy = " + k + ")",
         kTrace + 18);
    // A target inside the unit follows the copy; one in another unit is
    // cleared, as a script cannot reach into a unit it was not written for.
    Exec("INSERT INTO TempIOParams (IOParamID, IOID, ParamName, DataType, Access, Storage, Value, Description, "
         "TargetIOID, TargetIOParam) SELECT ep.DestIOParamID, ei.DestIOID, p.ParamName, p.DataType, p.Access, "
         "p.Storage, p.Value, p.Description, CASE WHEN p.TargetIOID > 0 THEN (SELECT t.DestIOID FROM MemDB.EQV_IOID t "
         "WHERE t.Copy = " + k + " AND t.SrcIOID = p.TargetIOID) ELSE p.TargetIOID END, p.TargetIOParam FROM "
             "MemDB.EQV_IOParamID ep JOIN TempIOParams p ON p.rowid = ep.SrcRowID JOIN MemDB.EQV_IOID ei ON ei.Copy = " +
             k + " AND ei.SrcIOID = p.IOID WHERE ep.Copy = " + k + " ORDER BY ep.DestIOParamID",
         kTrace + 19);
    // Moving all four counters forward by rows written lets the next copy start above them without
    // another MAX query.
    ids_.param += sqlite3_changes(db_);
    return unitId;
  }

  // The source's lowest and highest address in range r (1..6); false when
  // the range holds none of its mappings.
  bool RangeSpan(const CString& mapTable, int r, int& low, int& high) {
    // The MAX comes first, so column 0 is high and column 1 is low. Only the source unit's
    // parameters inside range r count, and the range is used only when both values are non-zero.
    configdb::SqlRows rows(db_,
                           "SELECT MAX(ADDR), MIN(ADDR) FROM " + mapTable +
                               " WHERE IOParamID IN (SELECT p.IOParamID FROM TempIOParams p JOIN TempIOs i ON "
                               "i.IOID = p.IOID WHERE i.UnitID = " + IntToStr(request_.sourceUnitId) +
                               ") AND ADDR BETWEEN " + IntToStr(r * kRangeSize - 9999) + " AND " +
                               IntToStr(r * kRangeSize),
                           kTrace + 20);
    if (!rows.Next()) return false;
    high = rows.Int(0);
    low = rows.Int(1);
    return high != 0 && low != 0;
  }

  // The span is rounded up to the alignment, and copy k moves by (k+1) steps. For example, low
  // 101, high 110 and alignment 8 give span 10 and step 16, so copy 0 shifts by 16 and copy 1 by
  // 32, each beside the last.
  int Shift(int low, int high, int copy) const {
    const int alignment = request_.alignment > 0 ? request_.alignment : 1;
    const int span = high - low + 1;
    const int step = ((span + alignment - 1) / alignment) * alignment;
    return (copy + 1) * (step > 0 ? step : alignment);
  }

  // Checks every populated range before AutoMap writes anything. The limit is whole-range by
  // default; for the IVC and Parallel_Controller stems it is the end of the 256-address page
  // holding low, cut to 256, 64 or 48. In range 1 with low 300 the page is 256, so under IVC_64
  // high+shift may not pass 320.
  bool CanAutoMap(const CString& busType, int copy) {
    const CString mapTable = MapTable(busType);
    const CString stem = BusStem(busType);
    for (int r = 1; r <= kRanges; ++r) {
      int low = 0;
      int high = 0;
      if (!RangeSpan(mapTable, r, low, high)) continue;
      const int shift = Shift(low, high, copy);
      const int base = (r - 1) * kRangeSize;
      const int page = ((low - base - 1) / 256) * 256;
      int limit = kRangeSize;
      if (stem == "IVC_MUX" || stem == "IVC_PRO") limit = page + 256;
      else if (stem == "IVC_64") limit = page + 64;
      else if (stem == "Parallel_Controller") limit = page + 48;
      if (high + shift - base > limit) return false;
      const int from = low + shift;
      const int to = high + shift;
      // Bit and byte ranges overlay each other: a bit address taken makes
      // its byte taken and the other way round.
      CString overlay;
      // Ranges 1 and 2 also test the bytes their shifted bits fall in: bits 17 to 24 of range 1
      // give byte 20003. Ranges 3 and 4 test bit addresses back in ranges 1 and 2.
      if (r == 1) overlay = " OR (ADDR BETWEEN " + IntToStr((from - 1) / 8 + 20001) + " AND " + IntToStr((to - 1) / 8 + 20001) + ")";
      if (r == 2) overlay = " OR (ADDR BETWEEN " + IntToStr((from - 10001) / 8 + 30001) + " AND " + IntToStr((to - 10001) / 8 + 30001) + ")";
      if (r == 3) overlay = " OR (ADDR BETWEEN " + IntToStr(from * 8 - 160007) + " AND " + IntToStr(to * 8 - 160007) + ")";
      if (r == 4) overlay = " OR (ADDR BETWEEN " + IntToStr(from * 8 - 230007) + " AND " + IntToStr(to * 8 - 230007) + ")";
      configdb::SqlRows taken(db_,
                              "SELECT ADDR FROM " + mapTable +
                                  " WHERE IOParamID IN (SELECT p.IOParamID FROM TempIOParams p JOIN TempIOs i ON "
                                  "i.IOID = p.IOID JOIN TempBaseUnit u ON u.UnitID = i.UnitID WHERE u.SystemID = " +
                                  IntToStr(request_.systemId) + ") AND ((ADDR BETWEEN " + IntToStr(from) + " AND " +
                                  IntToStr(to) + ")" + overlay + ") LIMIT 1",
                              kTrace + 21);
      // A query that fails to prepare counts as occupied, so auto-map is refused; any existing row
      // in the system at these addresses refuses it too.
      if (!taken.Prepared() || taken.Next()) return false;
    }
    // Also true when the source has no mappings at all; AutoMap then inserts nothing.
    return true;
  }

  // The copy's parameters take the source's map rows, shifted; the IVC MUX
  // channel goes with them (the limit keeps the shift inside the channel).
  void AutoMap(const CString& busType, int copy) {
    const CString mapTable = MapTable(busType);
    // Only the IVC_MUX map table gets its Channel column copied.
    const CString channel = BusStem(busType) == "IVC_MUX" ? ", Channel" : "";
    const CString mChannel = BusStem(busType) == "IVC_MUX" ? ", m.Channel" : "";
    for (int r = 1; r <= kRanges; ++r) {
      int low = 0;
      int high = 0;
      if (!RangeSpan(mapTable, r, low, high)) continue;
      // The same Shift as CanAutoMap. RangeSpan reads only the source unit's rows, so the rows
      // already inserted for this copy do not change it.
      const int shift = Shift(low, high, copy);
      // Each source map row in range r gives one row for the copy's matching parameter, at ADDR
      // plus the shift.
      Exec("INSERT INTO " + mapTable + " (IOParamID, Access, ADDR" + channel +
               ") SELECT e.DestIOParamID, m.Access, m.ADDR + " + IntToStr(shift) + mChannel + " FROM " + mapTable +
               " m JOIN MemDB.EQV_IOParamID e ON e.Copy = " + IntToStr(copy) +
               " AND e.SrcIOParamID = m.IOParamID WHERE m.ADDR BETWEEN " + IntToStr(r * kRangeSize - 9999) + " AND " +
               IntToStr(r * kRangeSize),
           kTrace + 22);
    }
  }

private:
  sqlite3* db_;
  const UnitCopyRequest& request_;
  IdCounters ids_;
  // Counts failures across every copy of the run; any non-zero value ends the loop.
  int errors_ = 0;
};

}  // namespace

// Text with no leading digits gives 0, which CopyUnits treats as nothing to copy.
int ParseCopyCount(const CString& text) { return LeadingNumber(text); }

// Any letter case, so "BASE" is refused as well.
bool IsBaseUnitName(const CString& name) { return name.EqualsNoCase("Base"); }

// Never below 1: "0" or text with no digits gives 1.
int ParseCopyAlignment(const CString& text) {
  const int value = LeadingNumber(text);
  return value > 0 ? value : 1;
}

// The ESN's first half is kept and the second half, which must be all digits, is counted upward.
// With length 8, "AB001234" gives "AB001235", or the first later number not yet used. The result
// is empty when a digit check fails or the count reaches 10 to the power of half.
CString NextFreeEsn(sqlite3* db, sqlite3* catalogue, const CString& esn, const CString& unitType, int systemId) {
  int length = configdb::GetEsnLength(catalogue, esn);
  if (length <= 0) length = esn.GetLength();
  const int half = length / 2;
  if (half <= 0 || esn.GetLength() < length) return "";
  const CString head = esn.Left(half);
  const CString tail = esn.Mid(half, half);
  for (int i = 0; i < tail.GetLength(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(tail[i]))) return "";
  }
  long long n = std::stoll(tail.str());
  long long top = 1;
  // The bound stops growing once it reaches 10^12.
  for (int i = 0; i < half && top < 1000000000000LL; ++i) top *= 10;
  while (++n < top) {
    CString digits = CString::Printf("%lld", n);
    while (digits.GetLength() < half) digits = "0" + digits;
    const CString candidate = head + digits;
    if (!UnitExists(db, unitType, candidate, systemId)) return candidate;
  }
  return "";
}

// Refusals are checked first (no copies, missing source, Base unit, unit limit). All copies are
// then written in one nested transaction, which is committed only when every copy, the cleanup and
// the route room check succeed; otherwise nothing is kept.
UnitCopyOutcome CopyUnits(sqlite3* db, sqlite3* catalogue, const UnitCopyRequest& request, RouteUnits& route,
                          const std::function<void(const CString& status)>& showStatus) {
  const auto show = [&showStatus](const CString& status) {
    if (showStatus) showStatus(status);
  };
  UnitCopyOutcome outcome;
  // A request of zero copies, or a source unit that cannot be read, returns the outcome with its
  // default status and no ids.
  if (request.copies <= 0) return outcome;
  const SourceUnit source = ReadSource(db, request.sourceUnitId);
  if (!source.found) return outcome;
  if (IsBaseUnitName(source.name)) {
    outcome.status = UnitCopyStatus::kBaseUnit;
    return outcome;
  }
  // Copies that would push the system past kMaxOrdinaryUnits are refused before anything is
  // written.
  if (CountSystemUnits(db, request.systemId) + request.copies > kMaxOrdinaryUnits) {
    outcome.status = UnitCopyStatus::kTooManyUnits;
    return outcome;
  }
  const CString busType =
      configdb::SqlQueryText(db, "SELECT BusType FROM TempSystems WHERE SystemID = " + IntToStr(request.systemId),
                             kTrace + 23);
  // Auto-map needs a map table for the bus type; Elgal is excluded even when it has one.
  const bool mappable = !MapTable(busType).IsEmpty() && BusStem(busType) != "ELGAL";

  configdb::NestedTransaction transaction(db, kCopyTraces);
  if (!transaction.Began()) {
    outcome.status = UnitCopyStatus::kFailed;
    return outcome;
  }
  UnitCopier copier(db, request);
  copier.CreateScratch();
  // The source's parent is used when sameParent is set and the source has one; otherwise the base
  // unit is used when there is one; otherwise the parent is 0, which writes NULL.
  const int sourceParent = route.ParentUnitId(request.sourceUnitId);
  const int baseId = route.BaseUnitId(request.systemId);
  int parent = 0;
  if (request.sameParent && sourceParent > 0) parent = sourceParent;
  else if (baseId > 0) parent = baseId;

  CString esn = request.startEsn;
  std::vector<int> made;
  bool exhausted = false;
  // The loop stops at the first error, and the checks below then roll the whole run back.
  for (int copy = 0; copy < request.copies && copier.Errors() == 0; ++copy) {
    // An empty ESN, either as the start or because NextFreeEsn found none, rolls back even the
    // copies already made.
    if (esn.IsEmpty()) {
      exhausted = true;
      break;
    }
    const CString name = CopyName(db, request.systemId, request, source.name, esn);
    show("Copying unit " + esn);
    const int unitId = copier.CopyUnit(copy, esn, name, parent, source);
    // A 0 from CopyUnit has always raised errors_, so the Errors() check below rolls back.
    if (unitId == 0) break;
    made.push_back(unitId);
    if (request.copyMap) {
      // Elgal points are slots of the system's cards, not a shifted range:
      // a copy there is never auto-mapped.
      if (mappable && copier.CanAutoMap(busType, copy)) copier.AutoMap(busType, copy);
      else ++outcome.notMapped;
    }
    // The next ESN is looked for only when another copy follows, so the last copy does not need a
    // free successor.
    if (copy + 1 < request.copies) esn = NextFreeEsn(db, catalogue, esn, request.unitType, request.systemId);
  }
  // The scratch tables are dropped while the transaction is still open, before either the rollback
  // or the commit.
  copier.DropScratch();

  if (exhausted) {
    transaction.Rollback();
    outcome.status = UnitCopyStatus::kEsnExhausted;
    return outcome;
  }
  if (copier.Errors() > 0) {
    transaction.Rollback();
    outcome.status = UnitCopyStatus::kFailed;
    return outcome;
  }
  // Route room is checked inside the transaction after all units are written; a non-zero result
  // undoes them.
  if (route.LoadRouteRoom(request.systemId).result != 0) {
    transaction.Rollback();
    outcome.status = UnitCopyStatus::kNoRouteGroups;
    return outcome;
  }
  if (transaction.Commit() != 0) {
    outcome.status = UnitCopyStatus::kFailed;
    return outcome;
  }
  outcome.status = UnitCopyStatus::kCopied;
  // The new ids are reported only on a successful commit.
  outcome.newUnitIds = made;
  show("Loading systems");
  return outcome;
}

// Returns the text and caption for a refusal or failure; kNothing and kCopied give an empty
// message.
UnitCopyMessage UnitCopyStatusMessage(UnitCopyStatus status) {
  switch (status) {
    case UnitCopyStatus::kBaseUnit: return {"Cannot copy Base unit!", "Copy unit"};
    case UnitCopyStatus::kTooManyUnits: return {"Too many units in the system.", "Too many units"};
    case UnitCopyStatus::kEsnExhausted:
      return {"No free ESN is left for all the copies.\nNo change committed to database", "Copy failed"};
    case UnitCopyStatus::kFailed: return {"Copy failed. No change committed to database", "Copy failed"};
    case UnitCopyStatus::kNoRouteGroups:
      return {"Insufficient free groups, please increase route Cycle or copy fewer units.\nNo change committed in "
              "database",
              "Insufficient free groups"};
    case UnitCopyStatus::kNothing:
    case UnitCopyStatus::kCopied: break;
  }
  return {};
}

// Returns nothing for 0 or fewer units, "unit" for 1 and "units" for more, for example 3 units.
CString AutoMapReport(int notMapped) {
  if (notMapped <= 0) return "";
  return CString::Printf("Auto map was not performed for %d unit%s\nbecause some addresses were already occupied\nor "
                         "would be outside their allowed range.",
                         notMapped, notMapped == 1 ? "" : "s");
}

}  // namespace ioconfig
