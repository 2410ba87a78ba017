/*
 * Shapes three systems of the standard user database for export tests. For each system, Shape adds
 * a base and a logger unit, cards and I/Os. It then trims the parameters, sets two script targets,
 * a link and playback, and adds the mappings for that system's bus. ShapeExportSystems runs Shape
 * over the three systems, stamps a fixed modification time and saves the working copy.
 * ExportUnitsOf finds the units again by flag and description, so it gives useful ids only after
 * shaping.
 */
#include "tests/support/userdb/export_systems.h"

#include <gtest/gtest.h>

#include "configdb/workingcopy/model_ids.h"
#include "configdb/workingcopy/physical_ios.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/standard_user_db.h"
#include "tests/support/userdb/user_db_fixture.h"
#include "tests/support/userdb/working_copy_edits.h"

namespace testsupport::userdb {
namespace {

std::string S(int n) { return std::to_string(n); }
// QueryInt narrowed to int; the result is 0 when the query returns no row.
int Int(sqlite3* db, const std::string& sql) { return static_cast<int>(QueryInt(db, sql)); }

int AddUnit(UserDbFixture& db, int systemId, const std::string& description, const std::string& platform,
            const std::string& platformVersion, bool isBase) {
  // The new unit takes the id one past the highest existing UnitID.
  const int unitId = configdb::MaxUnitId(db.User()) + 1;
  // The ESN is 74200000000000 + unitId * 100 + systemId; for example, unit 12 in system 3 gets
  // 74200000001203. FirmwareVersion is the latest TavixRemote version in the catalogue.
  db.Exec("INSERT INTO TempBaseUnit (UnitID, SystemID, UnitType, ESN, Description, Version, ParentID, IsBase, CanBeSAF, "
          "FirmwareName, FirmwareVersion, ScriptSupport, CreatedBy, IsTemplate, IsHost) VALUES (" +
          S(unitId) + ", " + S(systemId) + ", '742', '" + std::to_string(74200000000000LL + unitId * 100 + systemId) +
          "', '" + description + "', '0', NULL, " + (isBase ? "1" : "0") + ", 1, '" +
          (isBase ? "TavixBase" : "TavixRemote") +
          "', (SELECT Version FROM SysDB.Firmwares WHERE Name = 'TavixRemote' ORDER BY Version DESC LIMIT 1), 0, 0, 0, "
          "0)");
  // Each new unit gets card 1 with the given platform and version.
  db.AddCard(unitId, 1, platform, platformVersion);
  return unitId;
}

int ParamOf(UserDbFixture& db, int unitId, int cardNumber, int ioNumber, const std::string& name) {
  // The card is joined on UnitID as well as CardID because each shaped remote has its own card
  // with CardID 0.
  return Int(db.User(), "SELECT p.IOParamID FROM TempIOParams p JOIN TempIOs i ON i.IOID = p.IOID JOIN TempCards c "
                             "ON c.CardID = i.CardID AND c.UnitID = i.UnitID WHERE i.UnitID = " +
                                 S(unitId) + " AND c.CardNumber = " + S(cardNumber) + " AND i.IONumber = " +
                                 S(ioNumber) + " AND p.ParamName = '" + name + "'");
}

int IoOf(UserDbFixture& db, int unitId, int cardNumber, int ioNumber) {
  return Int(db.User(), "SELECT i.IOID FROM TempIOs i JOIN TempCards c ON c.CardID = i.CardID AND c.UnitID = "
                             "i.UnitID WHERE i.UnitID = " +
                                 S(unitId) + " AND c.CardNumber = " + S(cardNumber) + " AND i.IONumber = " +
                                 S(ioNumber));
}

// Keeps the parameters the files are read for; the rest would only repeat
// catalogue defaults line after line.
void TrimParameters(UserDbFixture& db, int systemId) {
  // Keeps only the five listed parameter names, and only on non-host units of this system.
  db.Exec("DELETE FROM TempIOParams WHERE ParamName NOT IN ('value', 'desired', 'count', 'target', 'size') AND IOID IN "
          "(SELECT i.IOID FROM TempIOs i JOIN TempBaseUnit u ON u.UnitID = i.UnitID WHERE u.IsHost = 0 AND "
          "u.SystemID = " +
          S(systemId) + ")");
}

void Shape(UserDbFixture& db, int systemId) {
  const std::string sys = S(systemId);
  // The lowest non-host unit is read before the base and logger are added, since those new units
  // get higher ids.
  const int remote = Int(db.User(), "SELECT UnitID FROM TempBaseUnit WHERE SystemID = " + sys +
                                        " AND IsHost = 0 ORDER BY UnitID LIMIT 1");
  AddUnit(db, systemId, "Base", "764", "0", true);
  const int logger = AddUnit(db, systemId, "Logger", "776", "0", false);
  const int serial = db.AddCard(remote, 3, "771", "serio");
  db.AddIo(serial, 5, "SER_IO", "BLOCK_READ1");
  db.AddCard(remote, 9, "758", "2");
  // Card 0 with CardID 0 stands for the unit itself.
  db.Exec("INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) VALUES (0, " + S(remote) +
          ", 0, '742', '', '0')");
  // Two averages on the unit itself: one aimed at DI 1, one at a constant.
  const int unitCard = Int(db.User(), "SELECT CardID FROM TempCards WHERE UnitID = " + S(remote) + " AND CardNumber = 1");
  // The averages are created on card 1 as I/Os 4 and 5, then moved to card 0 as I/Os 1 and 2 (4 -
  // 3 and 5 - 3).
  const int average = db.AddIo(unitCard, 4, "VIRT_AVE", "0");
  const int averageConst = db.AddIo(unitCard, 5, "VIRT_AVE", "0");
  db.Exec("UPDATE TempIOs SET CardID = 0, IONumber = IONumber - 3 WHERE IOID IN (" + S(average) + ", " +
          S(averageConst) + ")");
  // Trimming runs after every I/O is added, so the new I/Os are trimmed as well.
  TrimParameters(db, systemId);
  db.Exec("UPDATE TempIOParams SET Value = '' WHERE IOID IN (" + S(average) + ", " + S(averageConst) + ")");
  // The first average's target points at the remote's card 1 I/O 1 'value'.
  db.SetScriptTarget(ParamOf(db, remote, 0, 1, "target"), IoOf(db, remote, 1, 1), "value");
  // The second average keeps its target parameter but aims at 'target_on'.
  db.Exec("UPDATE TempIOParams SET TargetIOParam = 'target_on' WHERE ParamName = 'target' AND IOID = " + S(averageConst));
  db.AddLink(ParamOf(db, remote, 1, 1, "value"), ParamOf(db, remote, 1, 3, "desired"));
  db.AddPlayback(IoOf(db, remote, 1, 1), 3);

  const int di1 = ParamOf(db, remote, 1, 1, "value");
  const int do3 = ParamOf(db, remote, 1, 3, "desired");
  const int loggerDi1 = ParamOf(db, logger, 1, 1, "value");
  // Each bus gets its own mapping calls, keyed by the system id.
  if (systemId == kModbusDefault) {
    db.AddMapping(di1, 10017);
    db.AddMapping(do3, 1);
    db.AddMapping(ParamOf(db, remote, 1, 2, "value"), 0);   // kept out of the bus on purpose
    db.AddMapping(ParamOf(db, remote, 0, 1, "value"), 0);
    db.AddMapping(ParamOf(db, remote, 0, 2, "value"), 40017);
    db.AddMapping(loggerDi1, 10018);
    db.AddMapping(db.ParamId(systemId, "ZerulTable", "ZerulTable"), 40001);
  } else if (systemId == kIvcMux) {
    db.AddMapping(do3, 5, 0, 1);
    db.AddMapping(di1, 16150, 0, 1);
    db.AddMapping(loggerDi1, 16151, 0, 1);
  } else if (systemId == kElgal) {
    db.AddElgalMapping(di1, 3, "DI", 1, 5);    // CRTU in slot 3
    db.AddElgalMapping(do3, 1, "DO", 0, 2);    // Digital in slot 1
  }
}

}  // namespace

ExportUnits ExportUnitsOf(UserDbFixture& db, int systemId) {
  ExportUnits u;
  const std::string sys = S(systemId);
  u.host = Int(db.User(), "SELECT UnitID FROM TempBaseUnit WHERE SystemID = " + sys + " AND IsHost = 1");
  u.base = Int(db.User(), "SELECT UnitID FROM TempBaseUnit WHERE SystemID = " + sys + " AND IsBase = 1");
  // The remote is the unit whose description ends in " remote"; any lookup that finds nothing
  // gives 0.
  u.remote = Int(db.User(), "SELECT UnitID FROM TempBaseUnit WHERE SystemID = " + sys +
                                     " AND Description LIKE '% remote'");
  u.logger = Int(db.User(), "SELECT UnitID FROM TempBaseUnit WHERE SystemID = " + sys +
                                     " AND Description = 'Logger'");
  return u;
}

void ShapeExportSystems(UserDbFixture& db) {
  for (int systemId : {kModbusDefault, kIvcMux, kElgal}) Shape(db, systemId);
  // The time is stamped after shaping, so the saved systems carry kExportModifyTime.
  db.Exec(std::string("UPDATE TempSystems SET LastModifyTime = '") + kExportModifyTime + "' WHERE SystemID IN (" +
          S(kModbusDefault) + ", " + S(kIvcMux) + ", " + S(kElgal) + ")");
  db.SaveWorkingCopy();
}

}  // namespace testsupport::userdb
