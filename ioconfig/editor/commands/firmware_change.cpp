// The working-copy side of "Change Firmware" (firmware_change.h).
#include "ioconfig/editor/commands/firmware_change.h"

#include <cstdlib>

#include "configdb/lookups/catalogue_lookups.h"
#include "configdb/statements/nested_transaction.h"
#include "configdb/workingcopy/physical_ios.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "configdb/userdb/user_repairs.h"
#include "ioconfig/editor/commands/card_edits.h"
#include "ioconfig/editor/commands/structure_edits.h"

namespace ioconfig {
namespace {

// Base of this file's trace ids. The transaction takes offsets 1 to 4, and each query below takes
// its own higher offset.
constexpr unsigned kTrace = 41600;
constexpr configdb::NestedTransaction::Traces kFirmwareTraces{kTrace + 1, kTrace + 2, kTrace + 3, kTrace + 4};
// The most firmware choices listed. Rows past this count are never stepped to.
constexpr std::size_t kMaxFirmwareChoices = 40;

using configdb::IntToStr;
using configdb::SqlExec;

// Only card type 771 in its serio or modbus variant counts. The serial rules below key on this
// test.
bool IsSerialCommsVariant(const CString& type, const CString& version) {
  return type == "771" && (version == "serio" || version == "modbus");
}

// The serial array versions of one card variant and their counterparts on
// the other, tried in this order because "BLOCK_READ" is part of
// "BLOCK_READ1".
CString SerialIoVersionFor(const CString& oldIoVersion, const CString& newCardVersion) {
  static const char* const kStems[] = {"BLOCK_READ", "BLOCK_WRITE", "SUB_READ", "SUB_WRITE"};
  // The first stem found in the old version decides. Example: "BLOCK_READ1" moving to modbus gives
  // "BLOCK_READ", and "SUB_WRITE" moving to serio gives "SUB_WRITE1". Any other new card version,
  // or an old version holding no stem, gives "".
  for (const char* stem : kStems) {
    if (oldIoVersion.Find(stem) < 0) continue;
    if (newCardVersion == "serio") return CString(stem) + "1";
    if (newCardVersion == "modbus") return CString(stem);
    return CString();
  }
  return CString();
}

bool IsBlockVersion(const CString& v) {
  // Exact names only: the block arrays of both variants, the only arrays whose rate parameter is
  // migrated.
  return v == "BLOCK_READ" || v == "BLOCK_READ1" || v == "BLOCK_WRITE" || v == "BLOCK_WRITE1";
}

// The MODBUS card's block arrays name their rate "baud"; every other serial
// array version names it "baudrate".
const char* BaudParamName(const CString& ioVersion) {
  return ioVersion == "BLOCK_READ" || ioVersion == "BLOCK_WRITE" ? "baud" : "baudrate";
}

// Carries the array's rate over to the new version's parameter, keeping the
// parameter id so that its mappings stay attached.
int MigrateSerialBaudParam(sqlite3* db, int ioId, const CString& oldVersion, const CString& newVersion) {
  const CString io = IntToStr(ioId);
  int paramId = 0;
  CString oldValue;
  {
    // The old rate is read before the delete so that its IOParamID can be given to the new row.
    // Both names are deleted, whichever one the old version used.
    configdb::SqlRows old(db, "SELECT IOParamID, Value FROM TempIOParams WHERE IOID = " + io + " AND ParamName = ?",
                          kTrace + 10, {BaudParamName(oldVersion)});
    if (old.Next()) {
      paramId = old.Int(0);
      oldValue = old.Text(1);
    }
  }
  int errors = SqlExec(db, "DELETE FROM TempIOParams WHERE IOID = " + io + " AND ParamName IN ('baud', 'baudrate')",
                       kTrace + 11);
  if (paramId <= 0) return errors;  // nothing to carry; the defaults fill in
  const CString newName = BaudParamName(newVersion);
  std::vector<CString> allowed;
  {
    // The values the catalogue allows for the new version's rate parameter. NearestBaud returns ""
    // when there are none.
    configdb::SqlRows values(db,
                             "SELECT Value FROM SysDB.IOValuesView WHERE Version = ? AND ParamName = ? AND "
                             "IOType = 'SER_ARRAY'",
                             kTrace + 12, {newVersion, newName});
    while (values.Next()) allowed.push_back(values.Text(0));
  }
  // The stored form of the value list, as the parameter's editor writes it.
  const CString value = NearestBaud(allowed, oldValue);
  // INSERT ... SELECT copies data type, access and storage from one catalogue row. When the
  // catalogue has no such row, nothing is inserted.
  errors += SqlExec(db,
                    "INSERT INTO TempIOParams (IOParamID, IOID, ParamName, DataType, Access, Storage, Value) SELECT " +
                        IntToStr(paramId) + ", " + io +
                        ", ParamName, DataType, Access, Storage, ? FROM SysDB.IOParameters_View WHERE IOType = "
                        "'SER_ARRAY' AND IOVersion = ? AND ParamName = ? LIMIT 1",
                    kTrace + 13, {value, newVersion, newName});
  return errors;
}

// The I/O takes the version its card's new variant gives it; parameters the
// new version does not know go (their mappings with them, at the end of the
// change), and the defaults it lacks come. A serial-I/O device has no place
// on the MODBUS card and goes whole.
int ChangeIoVersion(sqlite3* db, int ioId, const CString& newIoVersion, const CString& newCardVersion) {
  const CString io = IntToStr(ioId);
  const CString type = configdb::SqlQueryText(db, "SELECT IOType FROM TempIOs WHERE IOID = " + io, kTrace + 20);
  // When no I/O has this id, nothing is changed and no error is counted.
  if (type.IsEmpty()) return 0;
  if (type == "SER_IO" && newCardVersion == "modbus") {
    // The targets that other parameters hold on this I/O are cleared first, then its own
    // parameters are deleted, then the I/O itself. This order leaves no parameter pointing at a
    // deleted I/O.
    int errors = SqlExec(db, "UPDATE TempIOParams SET TargetIOID = NULL, TargetIOParam = NULL WHERE TargetIOID = " + io,
                         kTrace + 21);
    errors += SqlExec(db, "DELETE FROM TempIOParams WHERE IOID = " + io, kTrace + 22);
    errors += SqlExec(db, "DELETE FROM TempIOs WHERE IOID = " + io, kTrace + 23);
    return errors;
  }
  int errors = SqlExec(db, "UPDATE TempIOs SET Version = ?, TemplateID = NULL WHERE IOID = " + io, kTrace + 24,
                       {newIoVersion});
  // Parameters that the catalogue lists for this type at the new version survive.
  // AddDefaultIOParams then adds the ones the I/O lacks, and its outcome does not enter the error
  // count.
  errors += SqlExec(db,
                    "DELETE FROM TempIOParams WHERE IOID = " + io +
                        " AND ParamName NOT IN (SELECT ParamName FROM SysDB.IOParameters_View WHERE IOType = ? AND "
                        "IOVersion = ?)",
                    kTrace + 25, {type, newIoVersion});
  configdb::AddDefaultIOParams(db, ioId, false);
  return errors;
}

// One I/O row of a card, as read before any change.
struct CardIo {
  int ioId = 0;
  int number = 0;
  CString version;
  CString type;
};

// Ordered by IONumber and read in full before the callers' loops change or delete any of these
// rows.
std::vector<CardIo> ReadCardIos(sqlite3* db, int cardId) {
  std::vector<CardIo> ios;
  configdb::SqlRows rows(db,
                         "SELECT IOID, IONumber, Version, IOType FROM TempIOs WHERE CardID = " + IntToStr(cardId) +
                             " ORDER BY IONumber",
                         kTrace + 30);
  while (rows.Next()) ios.push_back({rows.Int(0), rows.Int(1), rows.Text(2), rows.Text(3)});
  return ios;
}

// The I/O version the catalogue gives an I/O number on a card type and version, or "" when no row
// matches.
CString IoVersionForCard(sqlite3* catalogue, int ioNumber, const CString& cardType, const CString& cardVersion) {
  return configdb::SqlQueryText(catalogue,
                                "SELECT IOVersion FROM CardIO_View WHERE CardType = ? AND CardVersion = ? AND "
                                "IONumber = " + IntToStr(ioNumber),
                                kTrace + 31, {cardType, cardVersion});
}

// Moves the card to the newest version of its hardware that the firmware
// supports. False when there is none to move to (a single-version hardware,
// or no version of it the firmware runs): the caller deletes the card then,
// rather than leave it with a version no catalogue row describes.
bool UpgradeCardForFirmware(sqlite3* db, sqlite3* catalogue, const UnitCard& card, const FirmwareChange& change,
                            int& errors) {
  // A nonzero platform factory id marks the type as a platform, so its versions are looked up in
  // the Platform table rather than in Cards.
  const bool platform = configdb::GetLatestPlatformFactoryId(catalogue, card.type);
  const CString table = platform ? "Platform" : "Cards";
  // Counts the rows that share the card's HardwareID. A count of 0 or 1 means there is no other
  // version of the same hardware to move to.
  const int versions = configdb::SqlQueryInt(catalogue,
                                             "SELECT COUNT(*) FROM " + table + " WHERE CardType = ? AND HardwareID = "
                                             "(SELECT HardwareID FROM " + table +
                                                 " WHERE CardType = ? AND Version = ?)",
                                             kTrace + 40, {card.type, card.type, card.version});
  if (versions <= 1) return false;
  // The highest version the chosen firmware supports, by the column's descending order. The caller
  // passes only unsupported cards, so this differs from the card's current version.
  const CString newVersion =
      platform ? configdb::SqlQueryText(catalogue,
                                        "SELECT PlatformVersion FROM FirmwarePlatform_View WHERE Name = ? AND "
                                        "FirmwareVersion = ? AND CardType = ? ORDER BY PlatformVersion DESC LIMIT 1",
                                        kTrace + 41, {change.name, change.version, card.type})
               : configdb::SqlQueryText(catalogue,
                                        "SELECT CardVersion FROM FirmwareCardSupport_View WHERE Name = ? AND "
                                        "FirmwareVersion = ? AND CardType = ? ORDER BY CardVersion DESC LIMIT 1",
                                        kTrace + 42, {change.name, change.version, card.type});
  if (newVersion.IsEmpty()) return false;
  errors += SqlExec(db, "UPDATE TempCards SET Version = ? WHERE CardID = " + IntToStr(card.cardId), kTrace + 43,
                    {newVersion});
  // Judged on the card's version before the update, so a move between serio and modbus follows the
  // serial rules in either direction.
  const bool serialComms = IsSerialCommsVariant(card.type, card.version);
  for (const CardIo& io : ReadCardIos(db, card.cardId)) {
    CString newIoVersion;
    if (serialComms) {
      newIoVersion = SerialIoVersionFor(io.version, newVersion);
      // The rate is migrated before ChangeIoVersion prunes parameters. The migrated row carries
      // the name the new version knows, so the pruning keeps it.
      if (IsBlockVersion(io.version) && io.type == "SER_ARRAY") {
        errors += MigrateSerialBaudParam(db, io.ioId, io.version, newIoVersion);
      }
    } else {
      newIoVersion = IoVersionForCard(catalogue, io.number, card.type, newVersion);
    }
    errors += ChangeIoVersion(db, io.ioId, newIoVersion, newVersion);
  }
  // True once a version was found, whatever the statement errors were; those travel in errors.
  return true;
}

// The 758's versions differ by the partner cards beside it, so the version
// that fits is looked up among those partnered with the unit's expansion
// cards first, then among those that need no partner. False: none fits.
bool SelectPartnerCardVersion(sqlite3* db, sqlite3* catalogue, const UnitCard& card,
                              const std::vector<UnitCard>& cards, const FirmwareChange& change, int& errors) {
  configdb::SqlParams params;
  CString list;
  // One placeholder for each expansion card (number 2 and up), in card order. The name and version
  // are pushed after them, matching the query's last two placeholders.
  for (const UnitCard& other : cards) {
    if (other.number < 2) continue;
    list += list.IsEmpty() ? "?" : ", ?";
    params.push_back(other.type);
  }
  const CString head =
      "SELECT CardVersion FROM FirmwareCardSupport_View JOIN (SELECT CardType, Version FROM ExtCardsView WHERE "
      "ExtCardsView.PartnerCard ";
  const CString tail =
      ") AS dep ON FirmwareCardSupport_View.CardType = dep.CardType AND FirmwareCardSupport_View.CardVersion = "
      "dep.Version WHERE Name = ? AND FirmwareVersion = ? AND FirmwareCardSupport_View.CardType = '758'";
  CString version;
  // A unit with no expansion cards goes straight to the versions that need no partner. Otherwise
  // that lookup is only the fallback when no partnered version fits.
  if (!list.IsEmpty()) {
    params.push_back(change.name);
    params.push_back(change.version);
    version = configdb::SqlQueryText(catalogue, head + "IN (" + list + ") " + tail, kTrace + 50, params);
  }
  if (version.IsEmpty()) {
    version = configdb::SqlQueryText(catalogue, head + "IS NULL " + tail, kTrace + 51, {change.name, change.version});
  }
  if (version.IsEmpty()) return false;
  errors += SqlExec(db, "UPDATE TempCards SET Version = ? WHERE CardID = " + IntToStr(card.cardId), kTrace + 52,
                    {version});
  // Each I/O takes the version the catalogue gives its number on the chosen 758 version.
  for (const CardIo& io : ReadCardIos(db, card.cardId)) {
    errors += ChangeIoVersion(db, io.ioId, IoVersionForCard(catalogue, io.number, "758", version), version);
  }
  return true;
}

bool CardSupported(sqlite3* catalogue, const UnitCard& card, const FirmwareChange& change) {
  // Cards numbered below 2 are checked as platforms, the rest as expansion cards. The caller never
  // checks card 0, so only card 1 takes the platform query.
  const char* sql = card.number < 2
                        ? "SELECT COUNT(*) FROM FirmwarePlatform_View WHERE Name = ? AND FirmwareVersion = ? AND "
                          "CardType = ? AND PlatformVersion = ?"
                        : "SELECT COUNT(*) FROM FirmwareCardSupport_View WHERE Name = ? AND FirmwareVersion = ? AND "
                          "CardType = ? AND CardVersion = ?";
  return configdb::SqlQueryInt(catalogue, sql, kTrace + 60, {change.name, change.version, card.type, card.version}) >
         0;
}

}  // namespace

FirmwareOffer FirmwareChangeChoices(sqlite3* db, sqlite3* catalogue, int unitId) {
  FirmwareOffer offer;
  const int systemId = configdb::GetUnitSystemId(db, unitId);
  CString sql;
  configdb::SqlParams params;
  // Radio systems are offered firmware by their platform card, card number 1, whose type and
  // version must both be non-empty.
  if (configdb::GetSystemTypeId(db, systemId) == configdb::kSystemTypeRadio) {
    CString platformType;
    CString platformVersion;
    {
      configdb::SqlRows card(db, "SELECT CardType, Version FROM TempCards WHERE UnitID = " + IntToStr(unitId) +
                                     " AND CardNumber = 1",
                             kTrace + 70);
      if (card.Next()) {
        platformType = card.Text(0);
        platformVersion = card.Text(1);
      }
    }
    if (platformType.IsEmpty() || platformVersion.IsEmpty()) {
      offer.invalidPlatform = true;
      return offer;
    }
    CString oldName;
    CString oldVersion;
    configdb::GetUnitFirmware(db, unitId, oldName, oldVersion);
    // The totalising firmwares share release dates with their plain
    // variants; the name keeps their order stable.
    const bool byName = oldName.EqualsNoCase("TavixRemoteTot") || oldName.EqualsNoCase("TavixRemote2x2Tot");
    sql = "SELECT Name, FirmwareVersion, strftime('%d-%m-%Y', ReleaseDate) FROM FirmwarePlatform_View WHERE "
          "CardType = ? ORDER BY ReleaseDate DESC";
    // Only for these two firmwares, matched ignoring case, are equal release dates ordered by
    // Name, descending.
    if (byName) sql += ", Name DESC";
    params = {platformType};
  } else {
    sql = "SELECT Name, FirmwareVersion, strftime('%d-%m-%Y', ReleaseDate) FROM FirmwareBaseunit_View WHERE "
          "UnitType = ? ORDER BY ReleaseDate DESC";
    params = {configdb::GetUnitType(db, unitId)};
  }
  // Each choice joins the name, " v", the version, " Released " and the date as dd-mm-YYYY.
  configdb::SqlRows rows(catalogue, sql, kTrace + 71, params);
  // The size is checked before Next, so no row past the fortieth is read.
  while (offer.choices.size() < kMaxFirmwareChoices && rows.Next()) {
    offer.choices.push_back(rows.Text(0) + " v" + rows.Text(1) + " Released " + rows.Text(2));
  }
  return offer;
}

bool FirmwareCanForward(sqlite3* catalogue, const CString& name, const CString& version) {
  // A nonzero SAF in the firmware's row means it can forward.
  return configdb::SqlQueryInt(catalogue, "SELECT SAF FROM Firmwares WHERE Name = ? AND Version = ?", kTrace + 72,
                               {name, version}) != 0;
}

int ChangeFirmwareRows(sqlite3* db, sqlite3* catalogue, const FirmwareChange& change) {
  if (change.unitId <= 0) return 1;
  const CString unit = IntToStr(change.unitId);
  // Cards are read and checked against the new firmware before the transaction begins. Card 0 is
  // never checked, so only cards 1 and up can be moved or deleted.
  const std::vector<UnitCard> cards = ReadUnitCards(db, change.unitId);
  std::vector<UnitCard> unsupported;
  for (const UnitCard& card : cards) {
    if (card.number >= 1 && !CardSupported(catalogue, card, change)) unsupported.push_back(card);
  }
  const bool canForward = FirmwareCanForward(catalogue, change.name, change.version);
  configdb::NestedTransaction transaction(db, kFirmwareTraces);
  if (!transaction.Began()) return 1;
  int errors = 0;
  // Route children move before the firmware is written. The command only sets a target when the
  // new firmware cannot forward.
  if (change.newParentOfChildren > 0) {
    errors += SqlExec(db, "UPDATE TempBaseUnit SET ParentID = " + IntToStr(change.newParentOfChildren) +
                              " WHERE ParentID = " + unit,
                      kTrace + 80);
  }
  errors += SqlExec(db, "UPDATE TempBaseUnit SET FirmwareName = ?, FirmwareVersion = ?, CanBeSAF = " +
                            IntToStr(canForward ? 1 : 0) + " WHERE UnitID = " + unit,
                    kTrace + 81, {change.name, change.version});
  for (const UnitCard& card : unsupported) {
    // The serial comms card and the 753 move up to a supported version of their hardware, and the
    // 758 moves to a version that fits its partner cards. A card that cannot move is deleted.
    // `cards` is the list read before the change.
    if (IsSerialCommsVariant(card.type, card.version) || card.type == "753") {
      if (!UpgradeCardForFirmware(db, catalogue, card, change, errors)) {
        errors += DeleteCardRows(db, catalogue, change.unitId, card.cardId, CString());
      }
    } else if (card.type == "758") {
      if (!SelectPartnerCardVersion(db, catalogue, card, cards, change, errors)) {
        errors += DeleteCardRows(db, catalogue, change.unitId, card.cardId, CString());
      }
    }
    // Other cards stay as they are: the catalogue knows no way to move them.
  }
  // Runs only when some card was unsupported, and only after every card move and delete.
  if (!unsupported.empty()) {
    // Parameters that went take their map rows and direct links with them,
    // on whichever bus the unit's system uses.
    configdb::DeleteOrphanIOs(db);
    configdb::DeleteOrphanRows(db, catalogue);
  }
  // FinishUnitChange receives the summed error count along with the transaction and gives the
  // result.
  return FinishUnitChange(transaction, db, change.unitId, errors);
}

CString NearestBaud(const std::vector<CString>& allowed, const CString& old) {
  // strtol reads the leading number, or 0 when there is none. The strict < keeps the first of
  // equal distances. Example: with allowed "9600" and "19200" and old "14400", both are 4800 away,
  // so "9600" is kept. Old "38400" gives "19200", and an empty list gives "".
  const long target = std::strtol(old.GetString(), nullptr, 10);
  CString best;
  long bestDistance = -1;
  for (const CString& value : allowed) {
    const long distance = std::labs(std::strtol(value.GetString(), nullptr, 10) - target);
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = value;
    }
  }
  return best;
}

}  // namespace ioconfig
