// Host records and units, MODBUS alias modes, physical I/Os, model ids,
// direct-map migration, catalogue change detection and the address-list
// job, on a freshly prepared user database with the test catalogue.
#include <atomic>

#include "configdb/workingcopy/host_records.h"
#include "configdb/userdb/host_units.h"
#include "configdb/workingcopy/model_ids.h"
#include "configdb/userdb/modbus_predef.h"
#include "configdb/workingcopy/physical_ios.h"
#include "configdb/statements/row_dump.h"
#include "configdb/userdb/user_repairs.h"
#include "platform/clock.h"
#include "tests/configdb/prepare_fixture.h"

using namespace configdb;
using namespace preptest;

namespace {

// Each test gets a freshly prepared user database and a MODBUS mode list loaded from the test
// catalogue. The list outlives a single call, since a test can replace it with
// SetModbusPredefModes, so it is reset both before loading and in TearDown.
class PreparedTest : public PrepareTest {
protected:
  void SetUp() override {
    PrepareTest::SetUp();
    Open();
    // A failed preparation ends SetUp here and gtest then skips the test body, so no test runs on
    // a half-prepared database.
    ASSERT_EQ(Prepare(), 0);
    // The list is cleared before loading; EnsureModbusPredefModes leaves a list that is already
    // filled unchanged.
    ResetModbusPredefModes();
    LoadModbusPredefModes(set_->Catalogue());
  }
  void TearDown() override {
    // Without this reset, modes set by one test would still be there for the next test.
    ResetModbusPredefModes();
    PrepareTest::TearDown();
  }
  // A failing script is a non-fatal expectation carrying SQLite's message, so the test goes on and
  // reports any later mismatches as well.
  void Exec(const std::string& sql) { ExecScript(Db(), sql); }
  // A system in the working copy and, when saved, in Systems.
  void AddSystem(int id, const std::string& bus, bool saved) {
    // For AddSystem(4, "IVC MUX", ...) this builds "(4, 'S4', 'IVC MUX', 1)". The name S<id> is
    // what EnsureSystemHost later looks the system up by.
    const std::string values = "(" + std::to_string(id) + ", 'S" + std::to_string(id) + "', '" + bus + "', 1)";
    Exec("INSERT INTO TempSystems (SystemID, SystemName, BusType, SystemTypeID) VALUES " + values);
    // The same values go into both tables, so a saved and an unsaved system differ only by this
    // Systems row.
    if (saved) Exec("INSERT INTO Systems (SystemID, SystemName, BusType, SystemTypeID) VALUES " + values);
  }
};

// The table name is appended after FROM. Rows joins the seven columns with "|" and writes NULL as
// "~", which gives the expected strings used below.
const char* const kHostAliases =
    "SELECT PreDef, alias00000, alias10000, alias20000, alias30000, alias40000, alias50000 FROM ";

// The catalogue holds seven modes, each kept as a key of the mode number and its six aliases
// joined by colons; the key of mode 1 matches the mode-1 row of the next test's cases.
TEST_F(PreparedTest, PredefModesComeFromTheCatalogueInItsOrder) {
  const std::vector<CString> modes = ModbusPredefModes();
  ASSERT_EQ(modes.size(), 7u);
  EXPECT_EQ(modes[0], "1:40001:40161:40001:40161:0:40743");
  EXPECT_EQ(modes[1], "2:0:0:1:10001:0:0");
  // Calling it with a filled list adds no duplicates, so the count stays at seven.
  EnsureModbusPredefModes(set_->Catalogue());  // filled already: unchanged
  EXPECT_EQ(ModbusPredefModes().size(), 7u);
}

// Only hosts on a MODBUS bus are checked, and the bus name is compared without regard to case. A
// mode-1 or mode-2 row that matches its catalogue key keeps its values, and so does mode 3 with
// its own aliases. Any other combination becomes mode 2's "2|0|0|1|10001|0|0", with NULLs replaced
// by zeros. For example, PreDef 3 carrying mode 2's aliases is rewritten to PreDef 2.
TEST_F(PreparedTest, NormalisePredefModesResetsEveryOtherCombinationToMode2) {
  struct Case {
    const char* bus;
    const char* host;      // PreDef and the six aliases as stored
    const char* expected;  // after the repair, in TempHost and Host
  };
  const Case cases[] = {
      {"MODBUS", "3, NULL, NULL, 40001, 50001, NULL, NULL", "3|~|~|40001|50001|~|~"},  // mode 3 stays
      {"MODBUS", "3, NULL, NULL, 1, 10001, NULL, NULL", "2|0|0|1|10001|0|0"},          // mode 2's aliases, mode 3
      {"modbus", "NULL, NULL, NULL, NULL, NULL, NULL, NULL", "2|0|0|1|10001|0|0"},     // nothing set; any case
      {"MODBUS", "2, 0, 0, 1, 10001, 0, 0", "2|0|0|1|10001|0|0"},
      {"MODBUS", "1, 40001, 40161, 40001, 40161, 0, 40743", "1|40001|40161|40001|40161|0|40743"},
      {"MODBUS", "6, 40001, 40001, 40001, 40001, NULL, 40001", "2|0|0|1|10001|0|0"},  // mode 7's aliases
      {"IVC PRO", "9, 1, 2, 3, 4, 5, 6", "9|1|2|3|4|5|6"},                           // not MODBUS: untouched
  };
  // Case k uses system and host id k, so the check loop finds each case's rows by the same
  // counter.
  int id = 1;
  for (const Case& c : cases) {
    AddSystem(id, c.bus, true);
    for (const char* table : {"TempHost", "Host"}) {
      Exec(std::string("INSERT INTO ") + table +
           " (SystemID, HostID, BusType, PreDef, alias00000, alias10000, alias20000, alias30000, alias40000, "
           "alias50000) VALUES (" + std::to_string(id) + ", " + std::to_string(id) + ", '" + c.bus + "', " + c.host + ")");
    }
    ++id;
  }
  // Here id is 8, one past the seven cases.
  AddSystem(id, "MODBUS", true);  // a MODBUS system without host rows is left alone
  EXPECT_EQ(NormalisePredefModes(Db()), 0);
  id = 1;
  for (const Case& c : cases) {
    for (const char* table : {"TempHost", "Host"}) {
      EXPECT_EQ(Rows(Db(), std::string(kHostAliases) + table + " WHERE SystemID = " + std::to_string(id)),
                std::vector<std::string>{c.expected})
          << c.bus << " " << c.host << " in " << table;
    }
    ++id;
  }
  // After the loop id is 8 again: the repair must not have made a host row for the MODBUS system
  // that had none.
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM TempHost WHERE SystemID = " + std::to_string(id)), 0);
}

// Modes 12 and 1 share a leading digit, so matching on a prefix would pick the wrong one.
// FindPredefMode needs the whole key: it returns the mode number on a match and -1 for a key not
// in the list, including a key cut short.
TEST_F(PreparedTest, ApplyModbusPredefModeTakesTheWholeModeNumber) {
  // The catalogue's modes are replaced, so mode 2's key now gives -1. TearDown restores the list.
  SetModbusPredefModes({"12:1:2:3:4:5:6", "1:7:7:7:7:7:7"});
  AddSystem(1, "MODBUS", true);
  for (const char* table : {"TempHost", "Host"}) {
    Exec(std::string("INSERT INTO ") + table + " (SystemID, HostID, BusType) VALUES (1, 1, 'MODBUS'), (1, 2, 'IVC 64')");
  }
  struct Case {
    const char* key;
    int found;
  };
  for (const Case& c : {Case{"12:1:2:3:4:5:6", 12}, Case{"1:7:7:7:7:7:7", 1}, Case{"2:0:0:1:10001:0:0", -1},
                        Case{"12:1:2:3:4:5", -1}}) {
    EXPECT_EQ(FindPredefMode(c.key), c.found) << c.key;
  }
  struct Apply {
    int mode;
    const char* expected;  // every host row of the system, whatever its bus
  };
  // The cases depend on their order: mode 99 is unknown and leaves the rows exactly as the
  // preceding mode 12 wrote them.
  for (const Apply& a : {Apply{1, "1|7|7|7|7|7|7"}, Apply{12, "12|1|2|3|4|5|6"}, Apply{99, "12|1|2|3|4|5|6"}}) {
    ApplyModbusPredefMode(Db(), 1, a.mode);
    for (const char* table : {"TempHost", "Host"}) {
      EXPECT_EQ(Rows(Db(), std::string(kHostAliases) + table), (std::vector<std::string>{a.expected, a.expected}))
          << a.mode << " " << table;
    }
  }
}

TEST_F(PreparedTest, HostRecordsTakeCatalogueDefaultsAndGlobalsOfOtherBuses) {
  AddSystem(1, "MODBUS", true);
  // Mode 2's key "2:0:0:1:10001:0:0" ends up stored as "2|~|~|1|10001|~|~": the zero aliases
  // become NULL, and an empty ESN is stored as NULL.
  CreateHostRecord(Db(), set_->Catalogue(), 1, "MODBUS", 2, 0, "");
  const char* settings =
      "SELECT HostID, BusID, SecondID, Interface, Speed, Parity, TxDelay, ErrorTimeOut, ReverseBitOrder, ESN FROM ";
  EXPECT_EQ(Rows(Db(), std::string(settings) + "TempHost"),
            (std::vector<std::string>{"1|1|0|RS485|19200|None|4|10|Yes|~"}));
  EXPECT_EQ(Rows(Db(), std::string(kHostAliases) + "TempHost"), (std::vector<std::string>{"2|~|~|1|10001|~|~"}));
  EXPECT_EQ(Rows(Db(), std::string(kHostAliases) + "Host"), (std::vector<std::string>{"2|~|~|1|10001|~|~"}));

  // An existing row stays as it is, whatever is passed.
  CreateHostRecord(Db(), set_->Catalogue(), 1, "MODBUS", 5, 0, "7690000000000009");
  EXPECT_EQ(Rows(Db(), std::string(kHostAliases) + "TempHost"), (std::vector<std::string>{"2|~|~|1|10001|~|~"}));

  // A second bus takes the globals from the MODBUS row; SecondID is not offered for it.
  CreateHostRecord(Db(), set_->Catalogue(), 1, "IVC PRO", 0, 0, "7690000000000009");
  EXPECT_EQ(Rows(Db(), "SELECT HostID, BusID, SecondID, PreDef, alias20000, alias30000, MaximumPeriod, ESN FROM "
                       "TempHost WHERE BusType = 'IVC PRO'"),
            (std::vector<std::string>{"2|1|~|2|1|10001|30|7690000000000009"}));
  // System 1 is saved and its keep-Host flag is 0, so the IVC PRO row also reaches Host, which
  // makes two rows there.
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM Host WHERE SystemID = 1"), 2);

  // Not saved, or keep-Host set: nothing reaches Host for a non-MODBUS bus.
  AddSystem(2, "IVC 64", false);
  CreateHostRecord(Db(), set_->Catalogue(), 2, "IVC 64", 0, 0, "");
  AddSystem(3, "IVC 64", true);
  CreateHostRecord(Db(), set_->Catalogue(), 3, "IVC 64", 0, 1, "");
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM Host WHERE SystemID IN (2, 3)"), 0);
  // HostIDs 3 and 4 exist only in TempHost, so the maximum is evidently taken from the working
  // copy.
  EXPECT_EQ(MaxHostId(Db()), 4);

  // Option bits for the host file.
  EXPECT_EQ(GetHostOptionBits(Db(), set_->Catalogue(), 1, "MODBUS", "Speed"), 1);
  EXPECT_EQ(GetHostOptionBits(Db(), set_->Catalogue(), 1, "MODBUS", "Parity"), 0);
  Exec("UPDATE TempHost SET Parity = 'Even' WHERE HostID = 1");
  EXPECT_EQ(GetHostOptionBits(Db(), set_->Catalogue(), 1, "MODBUS", "Parity"), 16);
  EXPECT_EQ(GetHostOptionBits(Db(), set_->Catalogue(), 2, "IVC 64", "Interface"), 1);  // empty: RS485
  EXPECT_EQ(GetHostOptionBits(Db(), set_->Catalogue(), 1, "MODBUS", "HiResBattery"), -1);
  // A name that is not a column yields "", and the Host table still exists afterwards, as checked
  // below.
  EXPECT_EQ(GetHostParam(Db(), 1, "MODBUS", "Speed; DROP TABLE Host"), "");

  // The tree's helper: the system's own bus when none is given; an existing row is kept.
  AddSystem(4, "IVC MUX", true);
  // The second call changes nothing. The new row takes HostID 5, the next after 4, and a
  // non-MODBUS bus gets PreDef 0.
  EnsureSystemHost(Db(), set_->Catalogue(), "S4", "");
  EnsureSystemHost(Db(), set_->Catalogue(), "S4", "");
  EXPECT_EQ(Rows(Db(), "SELECT HostID, BusType, PreDef FROM TempHost WHERE SystemID = 4"),
            (std::vector<std::string>{"5|IVC MUX|0"}));
  EXPECT_TRUE(IsHostTreeItem("Host 7690000000000000"));
  EXPECT_FALSE(IsHostTreeItem("host unit"));
  EXPECT_TRUE(TableExists(Db(), "Host"));
}

// AddHostUnit returns the unit's id and also creates card 0 of type 769 with a single "Host
// status" I/O. A second call returns the same id and adds no second unit.
TEST_F(PreparedTest, HostUnitsAreMadeOnceAndSavedByTheRepair) {
  AddSystem(1, "MODBUS", true);
  AddSystem(2, "IVC PRO", true);
  const int host = AddHostUnit(Db(), 1);
  EXPECT_EQ(host, 1);
  EXPECT_EQ(AddHostUnit(Db(), 1), host);
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM TempBaseUnit"), 1);
  EXPECT_EQ(Rows(Db(), "SELECT CardID, CardNumber, CardType FROM TempCards"), (std::vector<std::string>{"0|0|769"}));
  EXPECT_EQ(Rows(Db(), "SELECT IONumber, IOName FROM TempIOs WHERE CardID = 0"), (std::vector<std::string>{"1|Host status"}));

  // System 1's host exists only in the working copy: the repair saves it;
  // system 2 gets one. Both count as added.
  CString childSystem = "S1";
  // -1 means host units were added. childSystem is passed by reference, and the check shows it
  // still names S1 afterwards.
  EXPECT_EQ(EnsureHostUnits(Db(), childSystem), -1);
  EXPECT_EQ(Rows(Db(), "SELECT SystemID, UnitID FROM BaseUnit WHERE IsHost = 1 ORDER BY SystemID"),
            (std::vector<std::string>{"1|1", "2|2"}));
  EXPECT_EQ(childSystem, "S1");
  // Every system has its host: nothing to do and nothing written.
  const int changes = sqlite3_total_changes(Db());
  EXPECT_EQ(EnsureHostUnits(Db(), childSystem), 0);
  EXPECT_EQ(sqlite3_total_changes(Db()), changes);
}

TEST_F(PreparedTest, PhysicalIOsAndDefaultParameters) {
  // With empty tables, each Max* helper returns 0.
  EXPECT_EQ(MaxIOId(Db()), 0);
  EXPECT_EQ(MaxIOParamId(Db()), 0);
  AddSystem(1, "MODBUS", true);
  // Card 2's version ' 0 ' has spaces around it; its I/Os still come from the catalogue, as shown
  // below.
  Exec("INSERT INTO TempBaseUnit (UnitID, SystemID, UnitType, Version, IsHost) VALUES (1, 1, '742', '0', 0), "
       "(2, 1, '742', '0', 0);"
       "INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Version) VALUES (1, 1, 1, '753', '2'), "
       "(2, 1, 2, '782', ' 0 '), (3, 2, 1, '776', '0');");
  EXPECT_EQ(MaxCardId(Db()), 3);
  EXPECT_EQ(MaxUnitId(Db()), 2);
  // The arguments are card then unit. The second call adds nothing, so IOIDs 1 to 3 stay the only
  // rows for card 1.
  AddPhysicalIOs(Db(), 1, 1);
  AddPhysicalIOs(Db(), 1, 1);  // twice: one row per I/O number
  EXPECT_EQ(Rows(Db(), "SELECT IOID, IONumber, IOType, IOName FROM TempIOs WHERE CardID = 1 ORDER BY IONumber"),
            (std::vector<std::string>{"1|1|DI|Input 1", "2|2|DI|Input 2", "3|3|DO|Output 1"}));
  // In an empty table the first parameter id is its row number.
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM TempIOParams WHERE IOParamID <> ID"), 0);

  // Any version: one row per name, the first in catalogue order (value u16 of version 0).
  AddPhysicalIOs(Db(), 2, 1);
  EXPECT_EQ(QueryText(Db(), "SELECT IOName FROM TempIOs WHERE CardID = 2 AND IONumber = 1"), "Tank's level");
  EXPECT_EQ(Rows(Db(), "SELECT ParamName, DataType FROM TempIOParams WHERE IOID = 4 ORDER BY ID"),
            (std::vector<std::string>{"value|u16", "low_level|u16", "sample_rate|u16", "threshold|u16"}));
  // Without the flag only the I/O's own version is offered.
  Exec("INSERT INTO TempIOs (IOID, CardID, UnitID, IONumber, IOType, Version) VALUES (20, 2, 1, 9, 'AI', '1')");
  // I/O 20 has version '1', so with the flag false it gets version 1's 'value' of type s16 rather
  // than version 0's u16.
  AddDefaultIOParams(Db(), 20, false);
  EXPECT_EQ(Rows(Db(), "SELECT ParamName, DataType FROM TempIOParams WHERE IOID = 20 ORDER BY ID"),
            (std::vector<std::string>{"value|s16", "threshold|u16"}));
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM (SELECT IOParamID FROM TempIOParams GROUP BY IOParamID HAVING COUNT(*) > 1)"), 0);
  // Parameter ids stay dense from 1, so the highest id equals the row count.
  EXPECT_EQ(MaxIOParamId(Db()), QueryInt(Db(), "SELECT COUNT(*) FROM TempIOParams"));

  // Unit-level I/Os only for a data-acquisition platform (or host, or two-wire system).
  AddPhysicalIOs(Db(), 0, 1);
  AddPhysicalIOs(Db(), 0, 2);
  EXPECT_EQ(Rows(Db(), "SELECT UnitID, IONumber, IOName FROM TempIOs WHERE CardID = 0 ORDER BY UnitID, IONumber"),
            (std::vector<std::string>{"2|1|Supply", "2|2|Door"}));
  // Its platform deleted, the unit loses them with their parameters.
  Exec("DELETE FROM TempCards WHERE CardID = 3");
  // Unit 2 loses its card-0 I/Os and their parameters. Unit 1 keeps its six, including the
  // hand-made IOID 20.
  DeleteOrphanIOs(Db());
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM TempIOs WHERE UnitID = 2"), 0);
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM TempIOParams WHERE IOID NOT IN (SELECT IOID FROM TempIOs)"), 0);
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM TempIOs WHERE UnitID = 1"), 6);
  EXPECT_EQ(MaxElgalCardId(Db()), 0);
}

TEST_F(PreparedTest, UnitsWithAPlatformButNoParameterAreFound) {
  AddSystem(1, "MODBUS", true);
  Exec("INSERT INTO TempBaseUnit (UnitID, SystemID, UnitType, Version, IsBase, IsTemplate, IsHost) VALUES "
       "(1, 1, '742', '0', 1, 0, 0), (2, 1, '742', '0', 0, 1, 0), (3, 1, '742', '0', 0, 0, 0), "
       "(4, 1, '742', '0', NULL, 0, 0);"
       "INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Version) VALUES (1, 1, 1, '764', '0'), "
       "(2, 2, 1, '753', '2'), (3, 3, 2, '782', '0'), (4, 4, 1, '776', '0');");
  // Base, template and a unit without platform never count; unit 4 does,
  // until an I/O of one of its cards has a parameter (its unit-level I/Os,
  // on no card row, do not count).
  AddPhysicalIOs(Db(), 0, 4);
  // The unit-level I/Os just added have parameters but sit on card 0, so unit 4 is still reported.
  EXPECT_EQ(FindUnitWithoutParams(Db()), 4);
  // The I/Os of card 4 carry parameters, so no unit is left and the result is 0.
  AddPhysicalIOs(Db(), 4, 4);
  EXPECT_EQ(FindUnitWithoutParams(Db()), 0);
}

TEST_F(PreparedTest, MissingDefaultsAreAddedOnceByName) {
  AddSystem(1, "MODBUS", true);
  Exec("INSERT INTO TempBaseUnit (UnitID, SystemID) VALUES (1, 1);"
       "INSERT INTO TempIOs (IOID, CardID, UnitID, IONumber, IOType, Version) VALUES (1, 1, 1, 1, 'AI', '1');"
       "INSERT INTO TempIOParams (IOParamID, IOID, ParamName, DataType, Access, Storage) VALUES "
       "(7, 1, 'value', 's16', 'R', 'RAM');");
  // Matching is by parameter name alone. New ids continue from the largest existing id, 7, giving
  // 8, 9 and 10.
  AddMissingIoParams(Db(), 1);
  // 'value' of another data type is not added a second time.
  EXPECT_EQ(Rows(Db(), "SELECT IOParamID, ParamName, DataType FROM TempIOParams ORDER BY IOParamID"),
            (std::vector<std::string>{"7|value|s16", "8|low_level|u16", "9|sample_rate|u16", "10|threshold|u16"}));
  const int changes = sqlite3_total_changes(Db());
  // Every default is already present, so the second call writes nothing.
  AddMissingIoParams(Db(), 1);
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM TempIOParams"), 4);
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM TempIOParams WHERE IOParamID IS NULL"), 0);
  EXPECT_EQ(sqlite3_total_changes(Db()), changes);
}

// The per-bus map is merged only when the stored CRCs of the three catalogue tables match one of
// the known triples. With no triples known, DirectMapping stays as it was.
TEST_F(PreparedTest, MergeOfPerBusDirectMapsOnlyForKnownCatalogues) {
  Exec("INSERT INTO MODBUSDirectMap (FromIOParamID, ToIOParamID) VALUES (1, 2);"
       "INSERT INTO DirectMapping (FromIOParamID, ToIOParamID) VALUES (5, 6);");
  EXPECT_TRUE(KnownDirectMapCatalogues().empty());
  MigrateDirectMaps(Db(), set_->Catalogue());
  EXPECT_EQ(Rows(Db(), "SELECT FromIOParamID, ToIOParamID FROM DirectMapping"), (std::vector<std::string>{"5|6"}));

  const CatalogueCrcTriple stored = {GetStoredSysDbCrc(Db(), "IOParameters"), GetStoredSysDbCrc(Db(), "CardIO"),
                                     GetStoredSysDbCrc(Db(), "IOTypesTot")};
  // A CRC was stored for IOParameters, so the match below compares real values.
  EXPECT_NE(stored.ioParameters, 0u);
  // The first triple does not match and the second does, so one match in the list is enough.
  // Afterwards DirectMapping holds only the MODBUS pair: the old 5|6 row is gone.
  MigrateDirectMaps(Db(), set_->Catalogue(), {CatalogueCrcTriple{1, 2, 3}, stored});
  EXPECT_EQ(Rows(Db(), "SELECT FromIOParamID, ToIOParamID FROM DirectMapping"), (std::vector<std::string>{"1|2"}));
}

// A CRC with its top bit set has to survive being stored and read back as the same unsigned value.
TEST_F(PreparedTest, StoredCatalogueCrcsOfTwoToThe31AndAboveReadBackEqual) {
  sqlite3* table = nullptr;
  ASSERT_EQ(sqlite3_open_v2(":memory:", &table, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ExecScript(table, "CREATE TABLE HighCrc (ID INTEGER PRIMARY KEY, v)");
  int row = 0;
  // Rows are added until the table's CRC reaches 0x80000000 or more.
  while (TableTextCrc(table, "HighCrc") < 0x80000000u) {
    ExecScript(table, "INSERT INTO HighCrc (v) VALUES (" + std::to_string(++row) + ")");
  }
  const uint32_t crc = TableTextCrc(table, "HighCrc");
  // The first comparison finds no stored CRC, so it reports a change and stores the new value. The
  // stored text is the decimal form of the unsigned CRC.
  EXPECT_TRUE(SysDbTableChanged(Db(), table, "HighCrc"));
  EXPECT_EQ(QueryText(Db(), "SELECT CRC FROM SysDBCRC WHERE TableName = 'HighCrc'"), std::to_string(crc));
  EXPECT_EQ(GetStoredSysDbCrc(Db(), "HighCrc"), crc);
  EXPECT_FALSE(SysDbTableChanged(Db(), table, "HighCrc"));
  ExecScript(table, "UPDATE HighCrc SET v = 'changed' WHERE ID = 1");
  EXPECT_TRUE(SysDbTableChanged(Db(), table, "HighCrc"));
  // Repeated updates replace the table's entry rather than adding more rows.
  EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM SysDBCRC WHERE TableName = 'HighCrc'"), 1);
  sqlite3_close(table);
}

TEST_F(PreparedTest, BaseUnitRepairsAndScriptTargets) {
  AddSystem(1, "MODBUS", true);
  Exec("INSERT INTO TempBaseUnit (UnitID, SystemID, Description, CreatedBy, FirmwareName, FirmwareVersion) VALUES "
       "(1, 1, 'Base', NULL, 'TavixBase', '3.20'), (2, 1, 'Template Unit', 4, 'TavixRemote', '2.60'), "
       "(3, 1, 'Other', NULL, 'Unknown', '9.99');"
       "INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Version) VALUES (1, 1, 1, '764', '0'), "
       "(2, 2, 1, '753', '2'), (3, 2, 2, '758', '0'), (4, 3, 2, '758', '0');"
       "INSERT INTO TempIOs (IOID, CardID, UnitID, IONumber) VALUES (10, 3, 2, 1), (11, 4, 3, 1), (12, 4, 3, 2);"
       "INSERT INTO TempIOParams (IOParamID, IOID, ParamName, TargetIOID) VALUES (1, 11, 'script', 10), "
       "(2, 11, 'script', 12), (3, 11, 'script', 99);");
  // Each repair takes the name of the table to work on and returns 0 on success.
  for (int (*repair)(sqlite3*, const CString&) :
       {NormaliseIsBase, NormaliseCanBeSaf, NormaliseScriptSupport, NormaliseCreatedBy, NormaliseIsTemplate}) {
    EXPECT_EQ(repair(Db(), "TempBaseUnit"), 0);
  }
  // Unit 1 (Base) gets IsBase 1 and its NULL CreatedBy becomes 32768. Unit 2 (Template Unit) gets
  // IsTemplate and CanBeSAF and keeps CreatedBy 4. Unit 3, with unknown firmware, keeps NULL in
  // CanBeSAF and ScriptSupport.
  EXPECT_EQ(Rows(Db(), "SELECT UnitID, IsBase, CanBeSAF, ScriptSupport, CreatedBy, IsTemplate FROM TempBaseUnit ORDER BY 1"),
            (std::vector<std::string>{"1|1|0|1|32768|0", "2|0|1|1|4|1", "3|0|~|~|32768|0"}));
  // A name that is not a table returns 1.
  EXPECT_EQ(NormaliseCreatedBy(Db(), "TempBaseUnit; DROP TABLE Host"), 1);
  // System 1 yields unit 2. System 7 has no units and yields 0.
  EXPECT_EQ(GetFirstRemoteUnit(Db(), 1), 2);
  EXPECT_EQ(GetFirstRemoteUnit(Db(), 7), 0);

  // A target in another unit moves to the same card number and I/O number
  // of the parameter's own unit; one already there stays; an I/O that is
  // not there is left alone.
  RemapScriptTargets(Db());
  EXPECT_EQ(Rows(Db(), "SELECT IOParamID, TargetIOID FROM TempIOParams ORDER BY 1"),
            (std::vector<std::string>{"1|11", "2|12", "3|99"}));
}

// Run marks that it has started, then polls the job state, sleeping between polls, until a stop is
// requested. It then stores Finished itself, which is what Stop waits for.
class WaitingBuilder final : public AddressListBuilder {
public:
  int Run(AddressListJob* job) override {
    started = true;
    while (job->state.load() != kAddressListStopRequested) platform::GetClock().Sleep(1);
    job->state.store(kAddressListFinished);
    return 0;
  }
  // Atomic because the test polls it while Run is in progress on the runner's side.
  std::atomic<bool> started{false};
};

TEST(AddressListRunnerTest, StopAsksTheBuilderAndWaitsForItToFinish) {
  AddressListRunner runner;
  auto builder = std::make_shared<WaitingBuilder>();
  runner.SetBuilder(builder);
  ASSERT_TRUE(runner.Start());
  EXPECT_TRUE(runner.Started());
  while (!builder->started) platform::GetClock().Sleep(1);
  EXPECT_EQ(runner.State(), kAddressListRunning);
  // Stop returns only after the builder has stored Finished, so both checks hold without any
  // further waiting.
  runner.Stop();
  EXPECT_FALSE(runner.Started());
  EXPECT_EQ(runner.State(), kAddressListFinished);

  runner.SetBuilder(nullptr);
  // With no builder set, RunInline returns 0 and still leaves the state at Finished.
  EXPECT_EQ(runner.RunInline(), 0);
  EXPECT_EQ(runner.State(), kAddressListFinished);
  FinishedOnlyAddressListBuilder finished;
  // This builder returns 1 even when given no job.
  EXPECT_EQ(finished.Run(nullptr), 1);
}

}  // namespace
