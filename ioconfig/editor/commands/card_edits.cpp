// The working-copy side of the card commands (card_edits.h).
#include "ioconfig/editor/commands/card_edits.h"

#include <algorithm>

#include "configdb/lookups/catalogue_lookups.h"
#include "configdb/workingcopy/model_ids.h"
#include "configdb/statements/nested_transaction.h"
#include "configdb/workingcopy/physical_ios.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "configdb/userdb/user_repairs.h"
#include "ioconfig/editor/commands/structure_edits.h"
#include "ioconfig/jobs/unit_memory.h"

namespace ioconfig {
namespace {

// The first four offsets go to the shared transaction. Each query or statement below takes one of
// the later offsets.
constexpr unsigned kTrace = 41400;
// Adding, moving and deleting cards all open their NestedTransaction with these four trace ids.
constexpr configdb::NestedTransaction::Traces kCardTraces{kTrace + 1, kTrace + 2, kTrace + 3, kTrace + 4};

using configdb::IntToStr;
using configdb::SqlExec;
using configdb::SqlParams;

// Both the type and the version are bound, so the description is the one of that exact catalogue
// version.
CString CardDescription(sqlite3* catalogue, const CString& type, const CString& version) {
  return configdb::SqlQueryText(catalogue, "SELECT Description FROM ExtCardsView WHERE CardType = ? AND Version = ?",
                                kTrace + 5, {type, version});
}

// Cards of the type on the unit in another version get the version's
// description and the physical I/Os it adds; I/Os it lacks stay.
int UpgradeUnitCardsToVersion(sqlite3* db, sqlite3* catalogue, int unitId, const CString& type,
                              const CString& version) {
  // The description is read once and written to every card that is upgraded.
  const CString description = CardDescription(catalogue, type, version);
  std::vector<int> cards;
  {
    // The card ids are gathered and the reader's scope closed before the inserts and updates below
    // run on the same connection.
    configdb::SqlRows rows(db, "SELECT CardID FROM TempCards WHERE UnitID = " + IntToStr(unitId) +
                                   " AND CardType = ? AND Version != ?",
                           kTrace + 6, {type, version});
    while (rows.Next()) cards.push_back(rows.Int(0));
  }
  int errors = 0;
  for (int card : cards) {
    // NewIo holds one catalogue I/O row that the card does not have yet.
    struct NewIo {
      int number;
      CString type, version, name;
      int allowRename;
    };
    std::vector<NewIo> ios;
    {
      // The catalogue's physical I/Os of the target version are read through SysDB. Numbers the
      // card already holds in TempIOs are left out, so nothing is duplicated.
      configdb::SqlRows rows(db,
                             "SELECT IONumber, IOType, IOVersion, DefaultName, AllowRename FROM SysDB.CardIO_View "
                             "WHERE CardType = ? AND CardVersion = ? AND PhysicalIO = 1 AND IONumber NOT IN (SELECT "
                             "IONumber FROM TempIOs WHERE CardID = " + IntToStr(card) + " AND UnitID = " +
                                 IntToStr(unitId) + ")",
                             kTrace + 7, {type, version});
      while (rows.Next()) ios.push_back({rows.Int(0), rows.Text(1), rows.Text(2), rows.Text(3), rows.Int(4)});
    }
    for (const NewIo& io : ios) {
      // MaxIOId is read again before each insert, so the ids follow one another. For example, with
      // a maximum of 40, two new I/Os get 41 and 42.
      const int ioId = configdb::MaxIOId(db) + 1;
      errors += SqlExec(db,
                        "INSERT INTO TempIOs (IOID, CardID, UnitID, IONumber, IOType, Version, IOName, AllowRename) "
                        "VALUES (" + IntToStr(ioId) + ", " + IntToStr(card) + ", " + IntToStr(unitId) + ", " +
                            IntToStr(io.number) + ", ?, ?, ?, " + IntToStr(io.allowRename) + ")",
                        kTrace + 8, {io.type, io.version, io.name});
      // The new I/O gets its default parameters before the next I/O is inserted.
      configdb::AddDefaultIOParams(db, ioId, false);
    }
    // The update is scoped by both unit and card id, so only this card takes the new description
    // and version.
    errors += SqlExec(db, "UPDATE TempCards SET Description = ?, Version = ? WHERE UnitID = " + IntToStr(unitId) +
                              " AND CardID = " + IntToStr(card),
                      kTrace + 9, {description, version});
  }
  // This is the sum of the statement results; callers treat 0 as success.
  return errors;
}

// One card of a new-card command: the cards that partner with it first, then
// its row and physical I/Os.
int InsertCard(sqlite3* db, sqlite3* catalogue, int unitId, int cardId, int slot, const CString& type,
               const CString& version, const CString& platformType) {
  CString firmwareName;
  CString firmwareVersion;
  // The unit's firmware limits the partnering card found below to a version that this firmware
  // supports.
  configdb::GetUnitFirmware(db, unitId, firmwareName, firmwareVersion);
  CString depType;
  CString depVersion;
  {
    configdb::SqlRows dep(catalogue,
                          "SELECT ExtCardsView.CardType, FirmwareCardSupport_View.CardVersion FROM ExtCardsView JOIN "
                          "FirmwareCardSupport_View ON ExtCardsView.CardType = FirmwareCardSupport_View.CardType AND "
                          "ExtCardsView.Version = FirmwareCardSupport_View.CardVersion WHERE ExtCardsView.PartnerCard "
                          "= ? AND ExtCardsView.PartnerVersion = ? AND ExtCardsView.Platform = ? AND "
                          "FirmwareCardSupport_View.Name = ? AND FirmwareCardSupport_View.FirmwareVersion = ?",
                          kTrace + 10, {type, version, platformType, firmwareName, firmwareVersion});
    // Only the first matching row is used, even when several partnering types or versions match.
    if (dep.Next()) {
      depType = dep.Text(0);
      depVersion = dep.Text(1);
    }
  }
  int errors = 0;
  // Existing cards are upgraded only when both a type and a version were found.
  if (!depType.IsEmpty() && !depVersion.IsEmpty()) {
    errors += UpgradeUnitCardsToVersion(db, catalogue, unitId, depType, depVersion);
  }
  // The new card's row is inserted after any upgrade. Its description is that of its own catalogue
  // version.
  errors += SqlExec(db,
                    "INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) VALUES (" +
                        IntToStr(cardId) + ", " + IntToStr(unitId) + ", " + IntToStr(slot) + ", ?, ?, ?)",
                    kTrace + 11, {type, CardDescription(catalogue, type, version), version});
  // The physical I/Os are added once the card row exists, keyed by card id and unit id.
  configdb::AddPhysicalIOs(db, cardId, unitId);
  return errors;
}

}  // namespace

std::vector<UnitCard> ReadUnitCards(sqlite3* db, int unitId) {
  std::vector<UnitCard> cards;
  // Ordering by CardNumber lists the platform card (1) before the expansion slots.
  configdb::SqlRows rows(db, "SELECT CardID, CardNumber, CardType, Version FROM TempCards WHERE UnitID = " +
                                 IntToStr(unitId) + " ORDER BY CardNumber",
                         kTrace + 12);
  while (rows.Next()) cards.push_back({rows.Int(0), rows.Int(1), rows.Text(2), rows.Text(3)});
  return cards;
}

CString UnitPlatform(const std::vector<UnitCard>& cards) {
  for (const UnitCard& card : cards) {
    // The first card numbered 1 gives the platform type.
    if (card.number == 1) return card.type;
  }
  return CString();
}

int CountExpansion(const std::vector<UnitCard>& cards) {
  // Cards numbered 0 and 1 are not counted.
  return static_cast<int>(std::count_if(cards.begin(), cards.end(), [](const UnitCard& c) { return c.number >= 2; }));
}

std::vector<CardCandidate> NewCardCandidates(sqlite3* db, sqlite3* catalogue, int unitId) {
  const std::vector<UnitCard> cards = ReadUnitCards(db, unitId);
  const CString platform = UnitPlatform(cards);
  const int expansion = CountExpansion(cards);
  SqlParams params;
  // A type that can partner with a card the unit carries is offered only in
  // its partnered variants.
  CString depJoin;
  CString depCondition;
  SqlParams depParams;
  // Only the types of expansion cards (numbers 2 and up) feed the partner filter. The platform
  // card and card 0 do not.
  for (const UnitCard& card : cards) {
    if (card.number < 2) continue;
    depParams.push_back(card.type);
  }
  if (!depParams.empty()) {
    // There is one placeholder per carried type; for example, three expansion cards give "(?, ?,
    // ?)".
    CString list = "(?";
    for (std::size_t i = 1; i < depParams.size(); ++i) list += ", ?";
    list += ")";
    // The left join matches rows with no partner whose type also has a variant partnering with a
    // carried card. depCondition then keeps only the rows that found no match, which drops those
    // unpartnered variants.
    depJoin = " LEFT JOIN (SELECT CardType, Version FROM ExtCardsView WHERE ExtCardsView.PartnerCard IS NULL AND "
              "ExtCardsView.CardType IN (SELECT CardType FROM ExtCardsView WHERE ExtCardsView.PartnerCard IN " +
              list + ")) AS dep USING (CardType, Version)";
    depCondition = " AND dep.CardType IS NULL AND dep.Version IS NULL";
  }
  // The join's placeholders come before the WHERE's in the statement text, and SQLite binds "?" in
  // text order. So depParams must lead, then the platform, then the firmware values.
  params = depParams;
  params.push_back(platform);
  CString firmwareName;
  CString firmwareVersion;
  CString firmwareCondition;
  // The firmware filter is applied only when the unit reports firmware and the catalogue holds
  // that exact name and version. Otherwise cards for any firmware of the platform are listed.
  if (configdb::GetUnitFirmware(db, unitId, firmwareName, firmwareVersion) &&
      configdb::SqlQueryInt(catalogue, "SELECT COUNT(*) FROM Firmwares WHERE Name = ? AND Version = ?", kTrace + 13,
                            {firmwareName, firmwareVersion}) != 0) {
    firmwareCondition = " AND FirmwareCardSupport_View.Name = ? AND FirmwareCardSupport_View.FirmwareVersion = ?";
    params.push_back(firmwareName);
    params.push_back(firmwareVersion);
  }
  configdb::SqlRows rows(catalogue,
                         "SELECT DISTINCT ExtCardsView.CardType, ExtCardsView.Maximum, ExtCardsView.PartnerNumber, "
                         "ExtCardsView.PartnerCard, ExtCardsView.Version, ExtCardsView.PartnerVersion, "
                         "ExtCardsView.Description FROM ExtCardsView INNER JOIN FirmwareCardSupport_View ON "
                         "ExtCardsView.CardType = FirmwareCardSupport_View.CardType AND ExtCardsView.Version = "
                         "FirmwareCardSupport_View.CardVersion" + depJoin + " WHERE ExtCardsView.Platform = ?" +
                             firmwareCondition + depCondition +
                             " ORDER BY FirmwareVersion DESC, ExtCardsView.CardID DESC",
                         kTrace + 14, params);
  std::vector<CardCandidate> candidates;
  // This counts the unit's cards of a type in any slot, card 0 and 1 included.
  const auto cardsOfType = [&cards](const CString& type) {
    return static_cast<int>(std::count_if(cards.begin(), cards.end(), [&](const UnitCard& c) { return c.type == type; }));
  };
  // The list stops at kMaxMenuChoices candidates. Rows rejected below do not count toward the cap,
  // so reading continues past them.
  while (candidates.size() < kMaxMenuChoices && rows.Next()) {
    CardCandidate candidate;
    candidate.type = rows.Text(0);
    const int maximum = rows.Int(1);
    const CString partner = rows.Text(3);
    candidate.version = rows.Text(4);
    candidate.choice = candidate.type + " = " + rows.Text(6) + " (MAX " + IntToStr(maximum) + ")";
    // A partner is needed only when the row has a non-zero PartnerNumber and the unit carries no
    // card of the partner type. If the unit already has one, it is reused and the card is offered
    // alone.
    const bool needsPartner = rows.Int(2) != 0 && cardsOfType(partner) == 0;
    if (needsPartner) {
      candidate.partnerType = partner;
      candidate.partnerVersion = rows.Text(5);
      candidate.choice += " with " + partner;
    }
    // With a partner, at most 2 expansion cards leaves two of slots 2 to 5 free; alone, at most 3
    // leaves one. Alone, the count of that type must also stay below Maximum: with Maximum 3, two
    // of the type still offer it, three do not.
    const bool offered = needsPartner ? expansion <= 2 : cardsOfType(candidate.type) < maximum && expansion <= 3;
    if (offered) candidates.push_back(candidate);
  }
  return candidates;
}

std::vector<CString> SlotChoices(sqlite3* catalogue, const std::vector<UnitCard>& cards, const CString& cardType,
                                 const CString& platformType, int taken) {
  std::vector<int> preferred;
  {
    // Every catalogue row of the type on the platform may add a preferred socket. Null or empty
    // values are skipped.
    configdb::SqlRows rows(catalogue, "SELECT PreferSocket FROM ExtCardsView WHERE CardType = ? AND Platform = ?",
                           kTrace + 15, {cardType, platformType});
    while (rows.Next()) {
      if (!rows.IsNull(0) && !rows.Text(0).IsEmpty()) preferred.push_back(rows.Int(0));
    }
  }
  std::vector<CString> choices;
  for (int slot = 2; slot <= 5; ++slot) {
    if (slot == taken) continue;
    // A slot is skipped when any of the unit's cards already has that number.
    if (std::any_of(cards.begin(), cards.end(), [slot](const UnitCard& c) { return c.number == slot; })) continue;
    CString choice = IntToStr(slot);
    if (std::find(preferred.begin(), preferred.end(), slot) != preferred.end()) choice += " (Preferred)";
    choices.push_back(choice);
  }
  return choices;
}

CardAddResult AddCardRows(sqlite3* db, sqlite3* catalogue, const NewCardSpec& spec) {
  // A non-positive unit id fails before any transaction is opened.
  if (spec.unitId <= 0) return CardAddResult::kFailed;
  configdb::NestedTransaction change(db, kCardTraces);
  if (!change.Began()) return CardAddResult::kFailed;
  // MaxCardId is read once, so the partner takes cardId + 1 without a second lookup.
  const int cardId = configdb::MaxCardId(db) + 1;
  int errors = InsertCard(db, catalogue, spec.unitId, cardId, spec.slot, spec.type, spec.version, spec.platformType);
  if (!spec.partnerType.IsEmpty()) {
    errors += InsertCard(db, catalogue, spec.unitId, cardId + 1, spec.partnerSlot, spec.partnerType,
                         spec.partnerVersion, spec.platformType);
  }
  // Memory is checked only when the inserts had no errors. Rolling back leaves the unit as it was;
  // failed inserts go to FinishUnitChange with their count instead.
  if (errors == 0 && GetUnitMemoryUse(db, spec.unitId) > kUnitMemoryLimit) {
    change.Rollback();
    return CardAddResult::kOverMemory;
  }
  // A zero result from FinishUnitChange is reported as kAdded, and any other result as kFailed.
  return FinishUnitChange(change, db, spec.unitId, errors) == 0 ? CardAddResult::kAdded : CardAddResult::kFailed;
}

int MoveCardRow(sqlite3* db, int unitId, int cardId, int slot) {
  configdb::NestedTransaction change(db, kCardTraces);
  if (!change.Began()) return 1;
  // The card's current slot is read inside the transaction, so the swap uses the stored value.
  const int current =
      configdb::SqlQueryInt(db, "SELECT CardNumber FROM TempCards WHERE CardID = " + IntToStr(cardId), kTrace + 16);
  // This looks for a card of the same unit already in the target slot; a result of 0 is taken as
  // none.
  const int other = configdb::SqlQueryInt(db, "SELECT CardID FROM TempCards WHERE UnitID = " + IntToStr(unitId) +
                                                  " AND CardNumber = " + IntToStr(slot),
                                          kTrace + 17);
  int errors = 0;
  // The card in the target slot moves to the moved card's old slot first, then the moved card
  // takes the target. Both updates share one transaction.
  if (other != 0) {
    errors += SqlExec(db, "UPDATE TempCards SET CardNumber = " + IntToStr(current) + " WHERE CardID = " +
                              IntToStr(other),
                      kTrace + 18);
  }
  errors += SqlExec(db, "UPDATE TempCards SET CardNumber = " + IntToStr(slot) + " WHERE CardID = " + IntToStr(cardId),
                    kTrace + 19);
  return FinishUnitChange(change, db, unitId, errors);
}

CString DependentCardType(sqlite3* catalogue, const CString& cardType) {
  return configdb::SqlQueryText(catalogue, "SELECT CardType FROM ExtCardsView WHERE PartnerCard = ?", kTrace + 20,
                                {cardType});
}

CString CardTargetLines(sqlite3* db, int unitId, int cardId) {
  // The query works from the inside out: the I/Os of the card, then the parameters targeting them,
  // then the I/Os owning those parameters, from any unit.
  configdb::SqlRows rows(db,
                         "SELECT IOName, IONumber FROM TempIOs WHERE IOID IN (SELECT DISTINCT IOID FROM TempIOParams "
                         "WHERE TargetIOID IN (SELECT IOID FROM TempIOs WHERE CardID = " + IntToStr(cardId) +
                             " AND UnitID = " + IntToStr(unitId) + "))",
                         kTrace + 21);
  CString lines;
  while (rows.Next()) lines += "IO Number " + IntToStr(rows.Int(1)) + ", " + rows.Text(0) + "\r\n";
  return lines;
}

int DeleteCardRows(sqlite3* db, sqlite3* catalogue, int unitId, int cardId, const CString& dependentType) {
  configdb::NestedTransaction change(db, kCardTraces);
  if (!change.Began()) return 1;
  // Targets pointing at this card's I/Os are cleared first. That step is not behind the id check
  // below, so it also runs for card 0.
  const CString unit = IntToStr(unitId);
  // Card ids are unique except card 0's, which every unit shares.
  int errors = SqlExec(db,
                       "UPDATE TempIOParams SET TargetIOID = NULL, TargetIOParam = NULL WHERE TargetIOID IN (SELECT "
                       "IOID FROM TempIOs WHERE CardID = " + IntToStr(cardId) + " AND UnitID = " + unit + ")",
                       kTrace + 22);
  // The card row is deleted only for a positive unit id and card id.
  if (unitId > 0 && cardId > 0) {
    errors += SqlExec(db, "DELETE FROM TempCards WHERE UnitID = " + unit + " AND CardID = " + IntToStr(cardId),
                      kTrace + 23);
  }
  if (!dependentType.IsEmpty()) {
    // Targets into the dependent cards are cleared before those cards are deleted. CardNumber > 0
    // keeps card 0 of the unit.
    errors += SqlExec(db,
                      "UPDATE TempIOParams SET TargetIOID = NULL, TargetIOParam = NULL WHERE TargetIOID IN (SELECT "
                      "IOID FROM TempIOs WHERE UnitID = " + unit + " AND CardID IN (SELECT CardID FROM TempCards "
                      "WHERE UnitID = " + unit + " AND CardNumber > 0 AND CardType = ?))",
                      kTrace + 24, {dependentType});
    errors += SqlExec(db, "DELETE FROM TempCards WHERE UnitID = " + unit + " AND CardNumber > 0 AND CardType = ?",
                      kTrace + 25, {dependentType});
  }
  // I/Os and rows left without their card are removed after the deletes, with the catalogue passed
  // for the row cleanup.
  configdb::DeleteOrphanIOs(db);
  configdb::DeleteOrphanRows(db, catalogue);
  // The error count goes to FinishUnitChange, and its result is this function's result.
  return FinishUnitChange(change, db, unitId, errors);
}

}  // namespace ioconfig
