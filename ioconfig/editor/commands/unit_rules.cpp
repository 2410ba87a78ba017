// The small rules and lookups the structural edits and the context menu share
// (unit_rules.h).
#include "ioconfig/editor/commands/unit_rules.h"

#include "configdb/lookups/catalogue_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"

namespace ioconfig {
namespace {

// Each query below passes kTrace plus its own offset from 1 to 12 as its trace number; the two
// card flags share offset 4 through CatalogueCardFlag.
constexpr unsigned kTrace = 41260;

using configdb::IntToStr;

}  // namespace

// " Card " is looked for first, so "753 Card 2" gives type "753" and rest "2", and only a label
// without it is read as a choice such as "753 (Radio remote with IO)".
CardLabelParts ParseCardLabel(const CString& label) {
  CardLabelParts parts;
  const int card = label.Find(" Card ");
  if (card >= 0) {
    parts.type = label.Left(card);
    // Mid skips the six characters of " Card ".
    parts.rest = label.Mid(card + 6);
  } else {
    const int open = label.Find(" (");
    if (open < 0) {
      parts.type = label;
      return parts;
    }
    parts.type = label.Left(open);
    // The +2 skips " (", and the last ')' closes the description, so "753 (Radio remote with IO)"
    // gives rest "Radio remote with IO".
    parts.rest = label.Mid(open + 2);
    const int close = parts.rest.ReverseFind(')');
    if (close >= 0) parts.rest = parts.rest.Left(close);
  }
  // Applied to both forms: card 0's "0 Firmware ..." trims to "0", the value the gates and
  // CountExpansionCards compare against.
  const int firmware = parts.rest.Find(" Firmware ");
  if (firmware >= 0) parts.rest = parts.rest.Left(firmware);
  return parts;
}

// A choice without '(' gives an empty text, and one without ')' keeps everything after the '(';
// "764 (Radio base gateway)" gives "Radio base gateway".
CString LabelDescription(const CString& choice) {
  const int open = choice.Find('(');
  if (open < 0) return CString();
  CString text = choice.Mid(open + 1);
  const int close = text.ReverseFind(')');
  return close >= 0 ? text.Left(close) : text;
}

FirmwareChoice SplitFirmwareChoice(const CString& choice) {
  FirmwareChoice firmware;
  const int v = choice.Find(" v");
  if (v < 0) {
    firmware.name = choice;
    return firmware;
  }
  firmware.name = choice.Left(v);
  // For "TavixRemote v2.80 Released 12-04-2012", v is 11, the search starts at 13 and finds "
  // Released " at 17, so the version is the 4 characters "2.80".
  const int released = choice.Find(" Released ", v + 2);
  if (released >= 0) firmware.version = choice.Mid(v + 2, released - v - 2);
  return firmware;
}

int CountExpansionCards(const std::vector<CString>& childLabels, CString* typeList) {
  int count = 0;
  CString list;
  for (const CString& label : childLabels) {
    const CardLabelParts card = ParseCardLabel(label);
    // Card 0 and card 1 are skipped, so only cards numbered 2 and up are counted and listed.
    if (card.rest == "0" || card.rest == "1") continue;
    ++count;
    // The type goes through SqlQuote because this list is spliced into SQL text rather than bound;
    // duplicate types are listed once per card.
    list += (list.IsEmpty() ? CString("('") : CString(",'")) + configdb::SqlQuote(card.type) + "' ";
  }
  // With no expansion cards the list stays empty instead of being closed with ")".
  if (typeList != nullptr) *typeList = list.IsEmpty() ? list : list + ")";
  return count;
}

int PlatformMaxCards(sqlite3* catalogue, const CString& platformType) {
  return configdb::SqlQueryInt(catalogue, "SELECT MaxCards FROM PlatformView WHERE CardType = ?", kTrace + 1,
                               {platformType});
}

int CardNumberOfId(sqlite3* db, int cardId) {
  // Only integer ids are formatted into the SQL text; a missing card gives -1.
  configdb::SqlRows rows(db, "SELECT CardNumber FROM TempCards WHERE CardID = " + IntToStr(cardId), kTrace + 2);
  return rows.Next() ? rows.Int(0) : -1;
}

int VirtualIOSupport(sqlite3* db, sqlite3* catalogue, int unitId, const CString& cardLabel) {
  // Only card 0 can support virtual I/Os; every other card gives 0 without a query.
  if (ParseCardLabel(cardLabel).rest != "0") return 0;
  CString name, version;
  // A unit whose firmware cannot be read gives 0.
  if (!configdb::GetUnitFirmware(db, unitId, name, version)) return 0;
  return configdb::SqlQueryInt(catalogue,
                               "SELECT VirtualIOSupport FROM FirmwarePlatform_View WHERE Name = ? AND FirmwareVersion = ?",
                               kTrace + 3, {name, version}) > 0
             ? 1
             : 0;
}

namespace {

// The catalogue's flag for the card's type: the unit types of Baseunit for
// card 0, the expansion cards otherwise.
int CatalogueCardFlag(sqlite3* catalogue, const CString& cardLabel, const char* column) {
  // Card 0 is looked up by its type as a UnitType of Baseunit, other cards as a CardType of
  // ExtCardsView; the column name is spliced into the SQL, and both callers pass only fixed names.
  const CardLabelParts card = ParseCardLabel(cardLabel);
  if (card.type.IsEmpty()) return 0;
  const CString sql = CString("SELECT ") + column +
                      (card.rest == "0" ? " FROM Baseunit WHERE UnitType = ?" : " FROM ExtCardsView WHERE CardType = ?");
  return configdb::SqlQueryInt(catalogue, sql, kTrace + 4, {card.type}) != 0 ? 1 : 0;
}

}  // namespace

int ScriptSupport(sqlite3* db, sqlite3* catalogue, int unitId, const CString& cardLabel) {
  configdb::SqlRows allowed(
      db, "SELECT ScriptSupport FROM TempBaseUnit WHERE UnitID = " + IntToStr(unitId) + " AND ScriptSupport = 1",
      kTrace + 5);
  // The unit's own ScriptSupport must be 1 in the working copy before the catalogue is asked about
  // the card.
  if (!allowed.Next()) return 0;
  return CatalogueCardFlag(catalogue, cardLabel, "ScriptSupport");
}

int SerArraySupport(sqlite3* catalogue, const CString& cardLabel) {
  return CatalogueCardFlag(catalogue, cardLabel, "SerArraySupport");
}

bool IsPhysicalIO(sqlite3* db, sqlite3* catalogue, int ioId) {
  configdb::SqlRows io(db, "SELECT IOType, Version FROM TempIOs WHERE IOID = " + IntToStr(ioId), kTrace + 6);
  // An I/O missing from TempIOs counts as not physical.
  if (!io.Next()) return false;
  return configdb::SqlQueryInt(catalogue, "SELECT PhysicalIO FROM CardIO_View WHERE IOType = ? AND IOVersion = ?",
                               kTrace + 7, {io.Text(0), io.Text(1)}) != 0;
}

int SerialArrayHeadIOId(sqlite3* db, int ioId) {
  configdb::SqlRows io(db, "SELECT UnitID, CardID, IONumber FROM TempIOs WHERE IOID = " + IntToStr(ioId), kTrace + 8);
  if (!io.Next()) return 0;
  const int number = io.Int(2);
  configdb::SqlRows rows(db,
                         "SELECT IONumber, IOID, IOType, Version FROM IOParams_View WHERE CardID = " + IntToStr(io.Int(1)) +
                             " AND UnitID = " + IntToStr(io.Int(0)) + " ORDER BY IONumber DESC",
                         kTrace + 9);
  // The card's I/Os are walked downward from the I/O's own number. With 5 SER_ (BLOCK_ version), 6
  // SER_ and 7 SER_, I/O 7 passes 7 and 6 and returns 5's IOID; the first non-SER_ type met ends
  // the walk with 0.
  while (rows.Next()) {
    if (rows.Int(0) > number) continue;
    if (!rows.Text(2).StartsWith("SER_")) return 0;
    if (rows.Text(3).StartsWith("BLOCK_")) return rows.Int(1);
  }
  return 0;
}

bool IsBaseUnit(sqlite3* db, int unitId) {
  // Card 1 is the platform slot; the subquery reads SysDB, so the catalogue must be attached to db
  // under that name.
  configdb::SqlRows rows(db,
                         "SELECT CardType FROM TempCards WHERE UnitID = " + IntToStr(unitId) +
                             " AND CardNumber = 1 AND CardType IN (SELECT CardType FROM SysDB.Platform WHERE Base = 1)",
                         kTrace + 10);
  return rows.Next();
}

bool IsTemplateUnit(sqlite3* db, int unitId) {
  return configdb::SqlQueryInt(db, "SELECT IsTemplate FROM TempBaseUnit WHERE UnitID = " + IntToStr(unitId),
                               kTrace + 11) != 0;
}

bool UnitExists(sqlite3* db, const CString& unitType, const CString& esn, int systemId) {
  // Type and ESN are bound, and the match is limited to one system, so the same unit may exist in
  // other systems.
  configdb::SqlRows rows(db, "SELECT UnitID FROM TempBaseUnit WHERE UnitType = ? AND ESN = ? AND SystemID = " +
                                 IntToStr(systemId),
                         kTrace + 12, {unitType, esn});
  return rows.Next();
}

bool ParseTwoWireId(const CString& text, int& id) {
  int value = 0;
  // Id is written only on success, so "0", "256" and text all leave the caller's value unchanged.
  if (!configdb::ParseIntStrict(text, value) || value < 1 || value > 255) return false;
  id = value;
  return true;
}

}  // namespace ioconfig
