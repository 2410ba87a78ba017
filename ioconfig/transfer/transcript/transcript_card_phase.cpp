// The transcript import's card phase (transcript_card_phase.h).
#include "ioconfig/transfer/transcript/transcript_card_phase.h"

#include "configdb/workingcopy/physical_ios.h"
#include "configdb/lookups/catalogue_lookups.h"
#include "configdb/sql_helpers.h"
#include "ioconfig/transfer/import/import_rules.h"
#include "ioconfig/transfer/transcript/transcript_route_phase.h"

namespace ioconfig {

namespace {

constexpr unsigned kTrace = 49500;

// A slot code names a card only when it is exactly three digits.
bool NamesCard(const std::string& code) { return code.size() == 3 && AllDigits(code); }

bool NoPlatform(const std::string& code) { return TrimBlanks(code).empty() || code == "???"; }

}  // namespace

bool ReadCaptureLine(const std::string& line, TranscriptCardPhase::CardLine& out) {
  // Capture lines are read at fixed columns: the ESN from 5 (16 characters), the model at 24, the
  // platform at 30 and the slot codes at 36, 42, 48 and 54. No unit number is read, so it stays 0.
  if (!line.starts_with("Unit")) return false;
  out = {};
  out.esn = Slice(line, 5, 16);
  out.model = Slice(line, 24, 3);
  out.platform = Slice(line, 30, 3);
  for (int k = 0; k < 4; ++k) out.codes[k] = Slice(line, 36 + 6 * static_cast<std::size_t>(k), 3);
  return true;
}

bool ReadCardListLine(const std::string& line, TranscriptCardPhase::CardLine& out) {
  const std::size_t cards = line.find("Cards");
  const std::size_t esn = line.find("ESN=");
  if (cards == std::string::npos || esn == std::string::npos) return false;
  out = {};
  // Fields follow the "Cards" word: the model starts 6 after it, the platform 4 after the model,
  // and the slot codes 4 apart starting 8 after the model. The ESN is the 16 characters after
  // "ESN=".
  const std::size_t p = cards + 6;
  out.esn = Slice(line, esn + 4, 16);
  out.model = Slice(line, p, 3);
  out.platform = Slice(line, p + 4, 3);
  for (int k = 0; k < 4; ++k) out.codes[k] = Slice(line, p + 8 + 4 * static_cast<std::size_t>(k), 3);
  const std::size_t unit = line.find("Unit ");
  if (unit != std::string::npos) out.unitNumber = IntAt(line, unit + 5);
  return true;
}

std::string ImportCardVersion(sqlite3* user, sqlite3* catalogue, int unitId, const std::string& platform,
                              const std::string& code, const std::vector<std::string>& partners) {
  // With no three-digit code on the line there is no version, and the caller adds no card.
  if (partners.empty()) return std::string();
  configdb::SqlParams params{code.c_str(), platform.c_str()};
  std::string firmwareCondition;
  CString firmwareName;
  CString firmwareVersion;
  // The firmware filter is added only when the unit has a firmware and the catalogue knows that
  // name and version. Otherwise any supporting firmware qualifies.
  if (configdb::GetUnitFirmware(user, unitId, firmwareName, firmwareVersion) &&
      configdb::SqlQueryInt(catalogue, "SELECT COUNT(*) FROM Firmwares WHERE Name = ? AND Version = ?", kTrace + 1,
                            {firmwareName, firmwareVersion}) != 0) {
    firmwareCondition = " AND FirmwareCardSupport_View.Name = ? AND FirmwareCardSupport_View.FirmwareVersion = ?";
    params.push_back(firmwareName);
    params.push_back(firmwareVersion);
  }
  // There is one placeholder per partner, so three partners give "(?, ?, ?)". Parameters are
  // pushed in placeholder order: code, platform, the firmware pair if present, then the partners.
  std::string list = "(?";
  for (std::size_t i = 1; i < partners.size(); ++i) list += ", ?";
  list += ")";
  for (const std::string& partner : partners) params.push_back(partner.c_str());
  const std::string sql =
      "SELECT DISTINCT ExtCardsView.CardType, ExtCardsView.Version, ExtCardsView.PartnerCard, "
      "FirmwareCardSupport_View.FirmwareVersion, ExtCardsView.CardID FROM ExtCardsView INNER JOIN "
      "FirmwareCardSupport_View ON ExtCardsView.CardType = FirmwareCardSupport_View.CardType AND "
      "ExtCardsView.Version = FirmwareCardSupport_View.CardVersion WHERE ExtCardsView.CardType = ? AND "
      "ExtCardsView.Platform = ?" + firmwareCondition +
      " AND (ExtCardsView.PartnerCard IS NULL OR ExtCardsView.PartnerCard IN " + list +
      ") ORDER BY ExtCardsView.PartnerCard DESC, FirmwareCardSupport_View.FirmwareVersion DESC, "
      "ExtCardsView.CardID DESC";
  configdb::SqlRows rows(catalogue, sql.c_str(), kTrace + 2, params);
  // Rows whose partner card is in the list come first, because SQLite sorts NULL first ascending
  // and therefore last under DESC. After that, the newest firmware version and then the highest
  // CardID win, and the first row's version is returned.
  return rows.Next() ? rows.Text(1).str() : std::string();
}

void TranscriptCardPhase::Run() {
  EnsureRidColumn(c_.sql);
  c_.owner.SetJobStatus("Creating cards && I/Os......");
  const struct {
    const char* command;
    int createdBy;
    bool (*read)(const std::string&, CardLine&);
  } passes[] = {{"show capture", kByCapture, ReadCaptureLine}, {"show cards", kByCardList, ReadCardListLine}};
  for (const auto& pass : passes) {
    c_.reader.Rewind();
    if (!c_.reader.FindSection(pass.command, false)) continue;
    std::string text;
    CardLine line;
    while (c_.reader.NextInSection(text)) {
      c_.owner.StepProgress();
      if (pass.read(text, line)) TakeLine(line, pass.createdBy);
    }
  }
}

void TranscriptCardPhase::TakeLine(const CardLine& line, int createdBy) {
  ImportState& s = c_.state;
  const std::string sys = Num(s.systemId);
  // A unit with the same ESN in this system has its CreatedBy bit added even when the line is
  // rejected just below.
  int unit = c_.sql.Int("SELECT UnitID FROM TempBaseUnit WHERE ESN = ? AND SystemID = " + sys, {line.esn});
  if (unit != 0) {
    const int old = c_.sql.Int("SELECT CreatedBy FROM TempBaseUnit WHERE UnitID = " + Num(unit));
    c_.sql.Exec("UPDATE TempBaseUnit SET CreatedBy = " + Num(old | createdBy) + " WHERE UnitID = " + Num(unit));
  }
  if (LeadingInt(line.model) < 740 || NoPlatform(line.platform)) return;
  if (unit == 0) {
    // The new UnitID is one past the largest in the whole table, not only in this system.
    unit = c_.sql.Int("SELECT MAX(UnitID) FROM TempBaseUnit") + 1;
    // RouteGroupNum is the route slot's offset divided by 8, plus one. A unit number found at
    // offset 13 gives group 2; a unit number of 0, or one not found, gives NULL.
    const int slot = IndexOfByte(s.routeSlots, sizeof s.routeSlots, line.unitNumber);
    c_.sql.Exec("INSERT INTO TempBaseUnit (UnitID, SystemID, ESN, Description, Version, ParentID, RouteGroupNum, "
                "IsBase, IsTemplate, IsHost, RID, CreatedBy, FirmwareName) VALUES (" + Num(unit) + ", " + sys +
                    ", ?, ?, '0', " + Num(s.baseUnitId) + ", " + (slot < 0 ? std::string("NULL") : Num(slot / 8 + 1)) +
                    ", 0, 0, 0, " + Num(line.unitNumber) + ", " + Num(createdBy) + ", 'Unknown')",
                {line.esn, UnitNameFromEsn(line.esn.c_str(), 5)});
  }
  int canBeSaf = 0;
  int script = 0;
  // The platform sets the firmware: 753 is TavixRemote and may be SAF, 764 is TavixBase and
  // records the first such unit, 776 is TavixDCP with script support, and any other is
  // TavixRemote2x2.
  const char* firmware = "TavixRemote2x2";
  if (line.platform == "753") {
    canBeSaf = 1;
    firmware = "TavixRemote";
  } else if (line.platform == "764") {
    firmware = "TavixBase";
    if (s.seenBaseUnit == 0) s.seenBaseUnit = unit;
  } else if (line.platform == "776") {
    script = 1;
    firmware = "TavixDCP";
  }
  const std::string id = Num(unit);
  c_.sql.Exec("UPDATE TempBaseUnit SET UnitType = ?, CanBeSAF = " + Num(canBeSaf) + ", ScriptSupport = " +
                  Num(script) + " WHERE UnitID = " + id,
              {line.model});
  // The firmware name is written only while it is 'Unknown' or NULL, so an existing unit keeps its
  // own. The type and flags above are always rewritten.
  c_.sql.Exec("UPDATE TempBaseUnit SET FirmwareName = ? WHERE UnitID = " + id +
                  " AND (FirmwareName = 'Unknown' OR FirmwareName IS NULL)",
              {firmware});
  // Card 0 is the unit itself, typed by the model and created once per unit with CardID 0.
  if (c_.sql.Int("SELECT COUNT(*) FROM TempCards WHERE CardID = 0 AND UnitID = " + id + " AND CardNumber = 0") == 0) {
    c_.sql.Exec("INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) VALUES (0, " + id +
                    ", 0, ?, ?, '0')",
                {line.model, UnitNameFromEsn(line.esn.c_str(), 5)});
    configdb::AddPhysicalIOs(c_.sql.User(), 0, unit);
  }
  if (c_.sql.Int("SELECT COUNT(*) FROM TempCards WHERE UnitID = " + id + " AND CardNumber = 1") == 0) {
    // Card 1 is the platform card at the newest catalogue version, named from the Platform row of
    // that version. Its CardID is one past the largest in TempCards.
    const std::string version = GetMaxCardVersion(c_.sql.Catalogue(), line.platform.c_str()).str();
    const std::string name = c_.sql.CatalogueText("SELECT Description FROM Platform WHERE CardType = ? AND Version = ?",
                                                  {line.platform, version});
    const int cardId = c_.sql.Int("SELECT Max(CardID) FROM TempCards") + 1;
    c_.sql.Exec("INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) VALUES (" +
                    Num(cardId) + ", " + id + ", 1, ?, ?, ?)",
                {line.platform, name, version});
    configdb::AddPhysicalIOs(c_.sql.User(), 0, unit);
    configdb::AddPhysicalIOs(c_.sql.User(), cardId, unit);
  }
  AddExpansionCards(unit, line);
}

void TranscriptCardPhase::AddExpansionCards(int unit, const CardLine& line) {
  std::vector<std::string> partners;
  // The partners are every card code on the line, including the one being placed. The codes go to
  // card numbers 2 to 5 in order.
  for (const std::string& code : line.codes) {
    if (NamesCard(code)) partners.push_back(code);
  }
  const std::string id = Num(unit);
  for (int k = 2; k <= 5; ++k) {
    const std::string& code = line.codes[k - 2];
    if (!NamesCard(code)) continue;
    {
      // The braces end this slot query before the version lookup and insert. A row already in the
      // slot is left alone when it has the same type or a non-zero CardID.
      configdb::SqlRows slot(c_.sql.User(),
                             ("SELECT CardID, CardType FROM TempCards WHERE UnitID = " + id + " AND CardNumber = " +
                              Num(k)).c_str(),
                             kTrace + 3);
      // A card already in the slot keeps its type.
      if (slot.Next() && (slot.Text(1) == code.c_str() || slot.Int(0) != 0)) continue;
    }
    const std::string version =
        ImportCardVersion(c_.sql.User(), c_.sql.Catalogue(), unit, line.platform, code, partners);
    if (version.empty()) continue;
    const int cardId = c_.sql.Int("SELECT Max(CardID) FROM TempCards") + 1;
    c_.sql.Exec("INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) VALUES (" +
                    Num(cardId) + ", " + id + ", " + Num(k) + ", ?, 'Card' || ?, ?)",
                {code, code, version});
    configdb::AddPhysicalIOs(c_.sql.User(), cardId, unit);
  }
}

}  // namespace ioconfig
