// The transcript import's unit listing phase (transcript_listing_phase.h).
#include "ioconfig/transfer/transcript/transcript_listing_phase.h"

#include "configdb/workingcopy/physical_ios.h"
#include "ioconfig/transfer/import/import_rules.h"
#include "ioconfig/transfer/transcript/transcript_route_phase.h"
#include "route/unit_queries.h"

namespace ioconfig {

namespace {

constexpr const char* kBaseLine = "Net   1";
// The checks answer 4 or 6 at most a few hundred times for one unit (one
// base, one "x" per clashing name); anything longer is a check gone wrong.
constexpr int kMaxCheckRounds = 300;

// Unit lines are at least 61 characters long and carry "Unit" at columns 8 to 11. ListUnit reads
// the model and ESN from columns 35 to 50, so shorter or differently laid-out lines in the section
// are passed over.
bool IsUnitLine(const std::string& line) { return line.size() >= 61 && Slice(line, 8, 4) == "Unit"; }

// Reads the integer right after the first occurrence of `word`, skipping blanks first, so "via 5"
// gives 5 and "state=130" gives 130. The result is 0 when the word is absent, which callers treat
// as "no number".
int NumberAfter(const std::string& line, const char* word) {
  const std::size_t p = line.find(word);
  return p == std::string::npos ? 0 : IntAt(line, p + std::char_traits<char>::length(word));
}

}  // namespace

// A base line always makes a base, whatever its firmware. Otherwise the last digit of the firmware
// number chooses the kind and the digits before it (the variant) refine it. For example, 32 gives
// variant 3, and 3&2 is set, so the result is the 848 kind named "TavixRemote2x2Tot". For 132 the
// variant is 13, and 13&2 is clear, so the result is the 753 kind named "TavixRemoteTot".
ListedUnitKind ListedKindOf(bool baseLine, const std::string& firmwareField) {
  ListedUnitKind kind;
  kind.firmwareVersion = firmwareField;
  // An absent field arrives as "?", which reads as 0, so it falls through to "Unknown" with an
  // empty platform.
  const int f = LeadingInt(firmwareField);
  const int variant = f / 10;
  bool remote = false;
  if (baseLine) {
    kind.platform = "764";
    kind.firmwareName = "TavixBase";
  } else if (f % 10 == 3) {
    kind.platform = "776";
    kind.firmwareName = "TavixDCP";
    kind.scriptSupport = 1;
  } else if (f % 10 == 2 && (variant & 2) != 0) {
    kind.platform = "848";
    kind.firmwareName = std::string("TavixRemote2x2") + ((variant & 1) != 0 ? "Tot" : "");
    remote = true;
  } else if (f % 10 == 2) {
    kind.platform = "753";
    kind.firmwareName = std::string("TavixRemote") + ((variant & 1) != 0 ? "Tot" : "");
    kind.canBeSaf = 1;
    remote = true;
  } else {
    kind.firmwareName = "Unknown";
  }
  // Only remote kinds with a non-zero variant lose characters from the version; every other kind
  // keeps the field as it was read.
  if (remote && variant != 0) {
    // The variant digits stand before the version: 32.75 and 132.75 are 2.75.
    std::string& v = kind.firmwareVersion;
    // Tracing "132.75": one character is dropped to give "32.75", then "3" goes because 32 >= 10,
    // leaving "2.75", where 2 < 10 stops the loop.
    v.erase(0, 1);
    while (!v.empty() && LeadingInt(v) >= 10) v.erase(0, 1);
  }
  return kind;
}

// The section is read twice because a unit's "via" number can name a unit listed later. The parent
// lookup in the second pass only finds the parent's RID once every unit of the section has a row.
bool TranscriptListingPhase::Run() {
  // ListUnit and CreateUnit read and write the RID column, so it must exist before the first unit
  // line is handled.
  EnsureRidColumn(c_.sql);
  c_.owner.SetJobStatus("Updating unit info......");
  // The reader is shared with other phases and may stand anywhere, so the search starts again from
  // the first line.
  c_.reader.Rewind();
  std::string line;
  if (c_.reader.FindSection("show units", false)) {
    while (c_.reader.NextInSection(line)) {
      // A refused unit ends the whole phase at once; later unit lines are neither listed nor given
      // parents.
      if (IsUnitLine(line) && !ListUnit(line)) return false;
    }
  }
  if (!c_.state.V3()) return true;
  c_.reader.Rewind();
  if (!c_.reader.FindSection("show units", false)) return true;
  const std::string sys = Num(c_.state.systemId);
  while (c_.reader.NextInSection(line)) {
    if (!IsUnitLine(line)) continue;
    const int via = NumberAfter(line, "via");
    // A line with no "via", or with "via 0", keeps the parent it already has.
    if (via == 0) continue;
    // When no unit of the system has the named RID, the scalar subquery yields no row and ParentID
    // becomes NULL.
    c_.sql.Exec("UPDATE TempBaseUnit SET ParentID = (SELECT UnitID FROM TempBaseUnit WHERE SystemID = " + sys +
                " AND RID =" + Num(via) + ") WHERE SystemID = " + sys + " AND RID = " + Num(IntAt(line, 12)));
  }
  return true;
}

// The model is the first three characters of the 16-character ESN field. The firmware field is the
// five characters after "FW=", trimmed.
bool TranscriptListingPhase::ListUnit(const std::string& line) {
  ImportState& s = c_.state;
  const bool baseLine = line.starts_with(kBaseLine);
  const std::string model = Slice(line, 35, 3);
  const std::string esn = Slice(line, 35, 16);
  const std::size_t fw = line.find("FW=");
  const std::string field = fw == std::string::npos ? "?" : TrimRightBlanks(Slice(line, fw + 3, 5));
  const ListedUnitKind kind = ListedKindOf(baseLine, field);
  // This name may gain "x" suffixes from the add-unit checks before the unit row is written.
  std::string description = UnitNameFromEsn(esn.c_str(), 5).str();
  int baseUnitId = s.baseUnitId;
  // When adding to an existing system, the base is looked up again for each unit and kept in the
  // state. A check that inserts a base then replaces it for this unit and for all later ones.
  if (s.AddUnits()) {
    baseUnitId = route::BaseUnitId(c_.sql.User(), s.systemId);
    s.baseUnitId = baseUnitId;
    if (!PassAddUnitChecks(esn, model, description, baseUnitId)) return false;
  }
  int unit = c_.sql.Int("SELECT UnitID FROM TempBaseUnit WHERE ESN = ? AND SystemID = " + Num(s.systemId), {esn});
  if (unit == 0) {
    const std::string& v = kind.firmwareVersion;
    // A new unit is not created when both the start and the last two characters of its version
    // read as 0. For example, "?" and "0.00" are skipped, while "2.75" is created. Such a line
    // still returns true, but without a progress step.
    if (LeadingInt(v) == 0 && LeadingInt(v.size() >= 2 ? v.substr(v.size() - 2) : v) == 0) return true;
    unit = CreateUnit(line, kind, esn, model, description, baseUnitId);
  } else {
    // The guard on IsBase, IsHost and IsTemplate leaves base, host and template rows with their
    // own kind values.
    c_.sql.Exec("UPDATE TempBaseUnit SET CanBeSAF = " + Num(kind.canBeSaf) + ", ScriptSupport = " +
                    Num(kind.scriptSupport) + ", FirmwareName = ? WHERE UnitID = " + Num(unit) +
                    " AND IsBase = 0 AND IsHost = 0 AND IsTemplate = 0",
                {kind.firmwareName});
  }
  // The first base line is remembered until one reports a state of 128 or more; after that, later
  // base lines no longer change it. FixParents falls back to this unit when no base id is known.
  if (baseLine && !s.seenBaseFinal) {
    s.seenBaseUnit = unit;
    s.seenBaseFinal = NumberAfter(line, "state=") >= 128;
  }
  // OR-ing keeps flags set by earlier phases, such as the route phase, while marking the unit as
  // listed. The firmware version is written for every listed unit, base rows included.
  const int createdBy = c_.sql.Int("SELECT CreatedBy FROM TempBaseUnit WHERE UnitID = " + Num(unit));
  c_.sql.Exec("UPDATE TempBaseUnit SET FirmwareVersion = ?, CreatedBy = " + Num(createdBy | kByListing) +
                  " WHERE UnitID = " + Num(unit),
              {kind.firmwareVersion});
  c_.owner.StepProgress();
  return true;
}

// Results 4 and 6 are repaired here and the check is asked again. Results 1, 2, 3, 7 and anything
// above 7 show a message and refuse the unit. Results 0 and 5 and negative results let the unit
// pass.
bool TranscriptListingPhase::PassAddUnitChecks(const std::string& esn, const std::string& model,
                                               std::string& description, int& baseUnitId) {
  ImportState& s = c_.state;
  // The loop is bounded so that a check that keeps asking for repairs cannot hang the import; the
  // message after the loop covers that case.
  for (int round = 0; round < kMaxCheckRounds; ++round) {
    const int result = c_.owner.CheckAddUnit(s.systemId, esn, model, description);
    const char* text = nullptr;
    const char* caption = nullptr;
    std::string esnText;
    switch (result) {
      case 1:
        text = "Too many units in the system.";
        caption = "Too many units";
        break;
      case 2:
        text = "Route table is invalid and must be fixed before adding new units.";
        caption = "Route needs to be fixed";
        break;
      case 3:
        text = "No room for new unit in route table.  Please change route structure or delete units first.";
        caption = "Route table is full";
        break;
      case 4: {
        // The inserted base takes the next free UnitID and RID -1, the same values the route phase
        // gives a base row.
        const int base = c_.sql.Int("SELECT MAX(UnitID) FROM TempBaseUnit") + 1;
        c_.sql.Exec("INSERT INTO TempBaseUnit (UnitID, SystemID, UnitType, ESN, Description, Version, ParentID, "
                    "RouteGroupNum, IsBase, IsTemplate, IsHost, CanBeSAF, ScriptSupport, RID, CreatedBy, FirmwareName) "
                    "VALUES (" + Num(base) + ", " + Num(s.systemId) + ", '742', '7420999990000000', 'Base', '0', "
                    "NULL, NULL, 1, 0, 0, 0, 0, -1, " + Num(kByListing) + ", 'TavixBase')");
        // The check knows a base by its base platform: without it the check
        // would ask for a base again and again.
        AddUnitCards(base, "742", "Base", "764");
        // The unit whose check made the base hangs off it, like every later one.
        baseUnitId = base;
        s.baseUnitId = base;
        // The check is asked again with the new base in place.
        continue;
      }
      case 6:
        // One "x" is added per clash, so "ABC" becomes "ABCx" and then "ABCxx". The caller's
        // description is changed through the reference, so CreateUnit stores the suffixed name.
        description += "x";
        continue;
      case 7:
        esnText = "System already contains a unit with ESN: " + esn;
        // `text` points into `esnText`, which stays alive until the message box below has been
        // shown.
        text = esnText.c_str();
        caption = "Existing unit";
        break;
      default:
        if (result > 7) {
          text = "Unhandled AddU error";
          caption = "AddU error";
        }
        break;
    }
    // Only the refusing cases set `text`, so a null here means the unit passed.
    if (text == nullptr) return true;
    c_.owner.JobMessageBox(text, caption, true);
    return false;
  }
  c_.owner.JobMessageBox("Unhandled AddU error", "AddU error", true);
  return false;
}

// The route group comes from the position of the unit's RID in the route slots: slot 17 gives
// group 17/8+1 = 3. An RID absent from the table gives a NULL group.
int TranscriptListingPhase::CreateUnit(const std::string& line, const ListedUnitKind& kind, const std::string& esn,
                                       const std::string& model, const std::string& description, int baseUnitId) {
  ImportState& s = c_.state;
  const bool baseLine = line.starts_with(kBaseLine);
  // A base line gets number -1 and a NULL RID; every other line takes its RID from column 12.
  const int number = baseLine ? -1 : IntAt(line, 12);
  const int unit = c_.sql.Int("SELECT MAX(UnitID) FROM TempBaseUnit") + 1;
  const int slot = IndexOfByte(s.routeSlots, sizeof s.routeSlots, number);
  const std::string group = slot < 0 ? "NULL" : Num(slot / 8 + 1);
  const std::string rid = baseLine ? "NULL" : Num(number);
  c_.sql.Exec("INSERT INTO TempBaseUnit (UnitID, SystemID, ESN, Description, Version, ParentID, RouteGroupNum, "
              "UnitType, IsBase, IsTemplate, IsHost, ScriptSupport, CanBeSAF, RID, CreatedBy, FirmwareName, "
              "FirmwareVersion) VALUES (" + Num(unit) + ", " + Num(s.systemId) + ", ?, ?, '0', " + Num(baseUnitId) +
                  ", " + group + ", ?, 0, 0, 0, " + Num(kind.scriptSupport) + ", " + Num(kind.canBeSaf) + ", " + rid +
                  ", " + Num(kByListing) + ", ?, ?)",
              {esn, description, model, kind.firmwareName, kind.firmwareVersion});
  // The card descriptions use the plain ESN name, without any "x" suffixes the checks added to the
  // unit's description.
  AddUnitCards(unit, model, UnitNameFromEsn(esn.c_str(), 5).str(), kind.platform);
  return unit;
}

// Card 0 is always inserted with CardID 0. The platform card takes the next CardID and the highest
// catalogue version of its platform. With no platform, the early return also skips both
// AddPhysicalIOs calls, so such a unit gets no physical I/Os.
void TranscriptListingPhase::AddUnitCards(int unit, const std::string& model, const std::string& description,
                                          const std::string& platform) {
  c_.sql.Exec("INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) VALUES (0, " +
                  Num(unit) + ", 0, ?, ?, '0')",
              {model, description});
  if (platform.empty()) return;
  const std::string version = GetMaxCardVersion(c_.sql.Catalogue(), platform.c_str()).str();
  // The platform card's description is the catalogue's description for that platform at the
  // version just chosen.
  const std::string platformName = c_.sql.CatalogueText(
      "SELECT Description FROM Platform WHERE CardType = ? AND Version = ?", {platform, version});
  const int cardId = c_.sql.Int("SELECT Max(CardID) FROM TempCards") + 1;
  c_.sql.Exec("INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) VALUES (" +
                  Num(cardId) + ", " + Num(unit) + ", 1, ?, ?, ?)",
              {platform, platformName, version});
  configdb::AddPhysicalIOs(c_.sql.User(), 0, unit);
  configdb::AddPhysicalIOs(c_.sql.User(), cardId, unit);
}

}  // namespace ioconfig
