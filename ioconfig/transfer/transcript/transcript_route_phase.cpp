// The transcript import's route table phase and its parent fix-ups (transcript_route_phase.h).
#include "ioconfig/transfer/transcript/transcript_route_phase.h"

#include "configdb/sql_helpers.h"
#include "ioconfig/transfer/import/import_rules.h"

namespace ioconfig {

namespace {

constexpr unsigned kTrace = 49300;
// Slot indexes come from two hexadecimal digits, 0 to 255, which matches the size of the route
// slot table.
constexpr int kSlotCount = 256;

}  // namespace

// Both the route and the listing phases call this, so a second call must find the column and leave
// the table as it is.
void EnsureRidColumn(ImportSql& sql) {
  if (!configdb::ColumnExists(sql.User(), "TempBaseUnit", "RID")) {
    sql.Exec("ALTER TABLE TempBaseUnit ADD COLUMN RID INTEGER");
  }
}

// Either header opens the listing, and the header line itself is consumed. Each call rewinds, so
// the same section is found again every time.
bool TranscriptRoutePhase::OpenListing() {
  c_.reader.Rewind();
  std::string line;
  while (c_.reader.Next(line)) {
    const std::string lower = Lower(line);
    if (lower.find("show route") != std::string::npos || lower.find("check route") != std::string::npos) return true;
  }
  return false;
}

// The first pass creates a row for every ESN line. The second pass sets parents from "via" lines,
// which needs every RID already present, and reads the slot dump into the state for FixParents.
void TranscriptRoutePhase::CreateUnits() {
  EnsureRidColumn(c_.sql);
  c_.owner.SetJobStatus("Creating units......");
  int nextUnitId = c_.sql.Int("SELECT MAX(UnitID) FROM TempBaseUnit") + 1;
  std::string line;
  if (OpenListing()) {
    while (c_.reader.NextInSection(line)) {
      const std::size_t esnAt = line.find("ESN=");
      if (esnAt != std::string::npos) AddUnit(line, esnAt, nextUnitId);
    }
  }
  if (OpenListing()) {
    while (c_.reader.NextInSection(line)) ReadViaOrDump(line);
  }
}

void TranscriptRoutePhase::AddUnit(const std::string& line, std::size_t esnAt, int& nextUnitId) {
  ImportState& s = c_.state;
  const std::string esn = Slice(line, esnAt + 4, 16);
  const std::string ridText = TrimRightBlanks(line.substr(0, esnAt));
  // The RID is read at column 12 of the text before "ESN=".
  const int rid = IntAt(ridText, 12);
  const std::string head =
      "INSERT INTO TempBaseUnit (UnitID, SystemID, UnitType, ESN, Description, Version, ParentID, RouteGroupNum, "
      "IsBase, IsTemplate, IsHost, CanBeSAF, ScriptSupport, RID, CreatedBy, FirmwareName) VALUES (" +
      Num(nextUnitId) + ", " + Num(s.systemId) + ", '742', ?, ";
  // The line whose columns 4 to 6 read "  1" is the base. It gets RID -1 and becomes the state's
  // base. Other units take the state's base at the moment they are inserted, and their description
  // is built from the ESN.
  if (Slice(line, 4, 3) == "  1") {
    c_.sql.Exec(head + "'Base', '0', NULL, NULL, 1, 0, 0, 0, 0, -1, " + Num(kByRoute) + ", 'TavixBase')", {esn});
    s.baseUnitId = nextUnitId;
  } else {
    c_.sql.Exec(head + "?, '0', " + Num(s.baseUnitId) + ", NULL, 0, 0, 0, 1, 0, " + Num(rid) + ", " +
                    Num(kByRoute) + ", 'TavixRemote')",
                {esn, UnitNameFromEsn(esn.c_str(), 5)});
  }
  ++nextUnitId;
}

// In "via" lines, the parent is the token after "via " up to the next blank. Lines are skipped
// when that token is "base", is not all digits, or has no blank after it. The unit's RID comes
// from columns 13 to 15.
void TranscriptRoutePhase::ReadViaOrDump(const std::string& line) {
  ImportState& s = c_.state;
  const std::size_t via = line.find("via");
  if (via != std::string::npos) {
    const std::string rest = Slice(line, via + 4);
    const std::size_t blank = rest.find(' ');
    const std::string parent = rest.substr(0, blank);
    if (Lower(parent) == "base" || blank == std::string::npos || !AllDigits(parent)) return;
    const std::string rid = TrimBlanks(Slice(line, 13, 3));
    if (!AllDigits(rid)) return;
    const std::string sys = Num(s.systemId);
    c_.sql.Exec("UPDATE TempBaseUnit SET ParentID = (SELECT UnitID FROM TempBaseUnit WHERE SystemID = " + sys +
                " AND RID =" + Num(LeadingInt(parent)) + ") WHERE SystemID = " + sys + " AND RID = " +
                Num(LeadingInt(rid)));
    return;
  }
  // Dump lines start with a two-digit hexadecimal slot index and a ':' at column 2, followed by up
  // to eight two-digit RIDs at columns 4, 7, and so on to 25. For example, "10: 05 06" puts RIDs 5
  // and 6 into slots 16 and 17.
  if (Slice(line, 2, 1) != ":") return;
  const int first = HexField(line, 0);
  if (first < 0) return;
  for (int k = 0; k < 8; ++k) {
    // A line that starts near the end of the table has no room for all eight.
    if (first + k >= kSlotCount) break;
    const int rid = HexField(line, 4 + 3 * static_cast<std::size_t>(k));
    // An unreadable field leaves its slot as it was.
    if (rid >= 0) s.routeSlots[first + k] = static_cast<unsigned char>(rid);
  }
  // The group parent marker comes after a '<' at column 28. Code 0 stores 0xFE, code 1 keeps
  // kNoSlot, and any other code takes the hexadecimal slot at column 33. The result is stored for
  // the group first/8.
  if (Slice(line, 28, 1) == "<") {
    const int code = HexField(line, 30);
    unsigned char parent = kNoSlot;
    if (code == 0) {
      parent = 0xFE;
    } else if (code != 1) {
      const int slot = HexField(line, 33);
      parent = slot < 0 ? kNoSlot : static_cast<unsigned char>(slot);
    }
    s.groupParents[first / 8] = parent;
  }
}

// The cycle defaults to 8 when no line mentions "has cycle". Only the first such line is used: the
// number after the '=' that follows the phrase, or the line's leading number when there is no '='.
void TranscriptRoutePhase::RecordCycle() {
  c_.reader.Rewind();
  std::string line;
  int cycle = 8;
  while (c_.reader.Next(line)) {
    const std::size_t p = line.find("has cycle");
    if (p == std::string::npos) continue;
    const std::size_t eq = line.find('=', p + 9);
    cycle = eq == std::string::npos ? LeadingInt(line) : IntAt(line, eq + 1);
    break;
  }
  c_.sql.Exec("INSERT INTO TempRouteCycles (SystemID, Cycle, Optimisation) VALUES (" + Num(c_.state.systemId) + ", " +
              Num(cycle) + ", " + (c_.state.V1() ? "0" : "1") + ")");
}

void TranscriptRoutePhase::FixParents() {
  ImportState& s = c_.state;
  const std::string sys = Num(s.systemId);
  // When no base was made earlier, the base seen by the listing phase is turned into the base row.
  if (s.baseUnitId <= 0 && s.seenBaseUnit > 0) {
    s.baseUnitId = s.seenBaseUnit;
    c_.sql.Exec("UPDATE TempBaseUnit SET ParentID = NULL, IsBase = 1, CanBeSAF = 0, Description = 'Base' "
                "WHERE UnitID = " + Num(s.baseUnitId));
  }
  if (s.baseUnitId <= 0) return;
  struct Link {
    int unit;
    int parent;
  };
  std::vector<Link> links;
  {
    configdb::SqlRows rows(c_.sql.User(),
                           ("SELECT UnitID, RID FROM TempBaseUnit WHERE SystemID = " + sys +
                            " AND IsHost = 0 AND IsBase = 0 AND IsTemplate = 0").c_str(),
                           kTrace + 1);
    while (rows.Next()) {
      if (rows.IsNull(1)) continue;
      // The chain runs from a unit's RID to its slot, then to its group slot/8, then to that
      // group's parent slot, then to the RID in that slot, then to that unit. Tracing: RID 9 in
      // slot 20 is in group 2; groupParents[2] = 3 and routeSlots[3] = 4, so the parent is the
      // unit with RID 4.
      const int slot = IndexOfByte(s.routeSlots, sizeof s.routeSlots, rows.Int(1));
      if (slot < 0) continue;
      const unsigned char parentSlot = s.groupParents[slot / 8];
      // Marker values from kNoParentFrom upward name no parent slot, so such units keep their
      // parent.
      if (parentSlot >= kNoParentFrom) continue;
      const int parentRid = s.routeSlots[parentSlot];
      if (parentRid == 0 || parentRid == kNoSlot) continue;
      const int parent = c_.sql.Int("SELECT UnitID FROM TempBaseUnit WHERE RID = " + Num(parentRid) +
                                    " AND SystemID = " + sys);
      if (parent != 0) links.push_back({rows.Int(0), parent});
    }
  }
  for (const Link& link : links) {
    c_.sql.Exec("UPDATE TempBaseUnit SET ParentID = " + Num(link.parent) + " WHERE UnitID = " + Num(link.unit));
  }
  // Units still left with ParentID 0 are attached to the base; rows with a NULL parent are not
  // touched.
  c_.sql.Exec("UPDATE TempBaseUnit SET ParentID = " + Num(s.baseUnitId) + " WHERE ParentID = 0 AND SystemID = " + sys);
}

}  // namespace ioconfig
