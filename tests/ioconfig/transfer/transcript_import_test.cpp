// The whole transcript import through its driver on the standard user
// database, with the owner scripted: the modes, the name, the transaction
// that a failure or an abandoned import rolls back, the rejection of units
// without cards, the report and its copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "configdb/sql_helpers.h"
#include "platform/files.h"
#include "tests/ioconfig/transfer/transcript_rig.h"
#include "tests/support/userdb/standard_user_db.h"

namespace {

using ioconfig::TranscriptImport;
using ioconfig::TranscriptImportEnd;
using testsupport::QueryInt;
using testsupport::QueryRows;
using testsupport::QueryText;

// Reads a sample transcript or golden report by file name from the folder given by
// TRANSCRIPT_TEST_DATA.
std::string Fixture(const std::string& name) { return testsupport::ReadText(std::string(TRANSCRIPT_TEST_DATA) + "/" + name); }

// Central European time, with its daylight-saving rule, for the whole test.
class CentralEuropeanTime {
public:
  // Any existing TZ value is saved first so the destructor can restore it. tzset makes the C
  // library reread TZ after each change. The rule puts CET at UTC+1 and CEST at UTC+2 from the
  // last Sunday of March to the last Sunday of October, so the April export time 10:15:30 appears
  // as 08:15:30 UTC in the confirmation.
  CentralEuropeanTime() {
    const char* old = std::getenv("TZ");
    // A TZ that is unset and one set to an empty string behave differently, so whether it was
    // present is kept apart from its value.
    had_ = old != nullptr;
    if (had_) saved_ = old;
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
  }
  ~CentralEuropeanTime() {
    if (had_) setenv("TZ", saved_.c_str(), 1); else unsetenv("TZ");
    tzset();
  }

private:
  bool had_ = false;
  std::string saved_;
};

// owner is declared before import, so it is already constructed when import is built from it.
// Swapping the two members would hand import an owner that is not yet constructed.
struct ImportRun {
  explicit ImportRun(testsupport::UserDbFixture& fx) : owner(fx), import(owner) {}
  // Every run starts at the same fixed kImportStart. An empty name leaves the naming to the
  // import, which then takes the name from the file, as the tests below show.
  TranscriptImportEnd Run(const std::string& path, int state, const std::string& name = "") {
    return import.Run({path, name, state}, testsupport::kImportStart);
  }
  testsupport::ScriptedImportOwner owner;
  TranscriptImport import;
};

// Returns one row per non-host unit, ordered by ESN: ESN, name, the parent's ESN (or the raw
// ParentID when no unit has that id, or '-' when it is null), RID, route group, IsBase, CreatedBy,
// firmware name and version, and then the cards as number:type sorted by number. In the
// route-extraction test a unit whose ParentID is 0 shows "0" because no unit has id 0.
std::vector<std::string> Units(sqlite3* db, int systemId) {
  return QueryRows(db, "SELECT u.ESN, u.Description, IFNULL(p.ESN, IFNULL(u.ParentID, '-')), IFNULL(u.RID, '-'), "
                       "IFNULL(u.RouteGroupNum, '-'), u.IsBase, u.CreatedBy, u.FirmwareName, u.FirmwareVersion, "
                       "(SELECT group_concat(CardNumber || ':' || CardType, ',') FROM (SELECT * FROM TempCards c "
                       "WHERE c.UnitID = u.UnitID ORDER BY CardNumber)) FROM TempBaseUnit u LEFT JOIN TempBaseUnit p "
                       "ON p.UnitID = u.ParentID WHERE u.IsHost = 0 AND u.SystemID = " + std::to_string(systemId) +
                       " ORDER BY u.ESN");
}

// The system name is the file name without its extension, matched in any case (.EXPV3) and with
// backslash paths too. A trailing yymmdd_hhmmss stamp is split off as the export time, but a stamp
// without seconds stays part of the name. A name that would be empty keeps the extension, and a
// path with no file name gets Imported_ plus the given stamp.
TEST(TranscriptImportNames, FileNameStampAndExtensions) {
  const struct {
    const char* path;
    const char* name;
    const char* exportTime;
  } cases[] = {
      {"/x/Pump.230415_101530.expv3", "Pump", "2023-04-15 10:15:30"},
      {"/x/My.Site.expv1", "My.Site", ""},
      {"C:\\x\\Farm.EXPV3", "Farm", ""},
      {"/x/a.b.230415_1015.expv3", "a.b.230415_1015", ""},
      {"/x/.expv3", ".expv3", ""},
      {"/x/", "Imported_240102_030405", ""},
  };
  for (const auto& c : cases) {
    std::string exportTime;
    EXPECT_EQ(ioconfig::TranscriptSystemName(c.path, "240102_030405", testsupport::kImportStart, &exportTime), c.name)
        << c.path;
    EXPECT_EQ(exportTime, c.exportTime) << c.path;
  }
}

// Mode 0 is an import from a file with a confirmation step. The whole system is built from a v3
// transcript: name, host, route cycle, units and cards, mappings and playback. The report is then
// checked against the golden file, along with the copies placed in the save answer's folder.
TEST(TranscriptImport, AV3RadioHostFromAFileBuildsTheWholeSystem) {
  const CentralEuropeanTime zone;
  testsupport::UserDbFixture fx{testsupport::UserDbFixture::WithAddressLists{}};
  // Systems named Pump and Pump[1] already exist, so the import has to choose the next free
  // suffix, Pump[2], and gets id 22 after the 20 and 21 added here.
  fx.Exec("INSERT INTO TempSystems (SystemID, SystemName, BusType, SystemTypeID) VALUES (20, 'Pump', 'MODBUS', 1), "
          "(21, 'Pump[1]', 'MODBUS', 1)");
  const std::string path =
      testsupport::WriteText(fx.Folder(), "Pump.230415_101530.expv3", Fixture("Pump.230415_101530.expv3"));
  const std::string exportFolder = fx.Folder() + "/export";
  ASSERT_TRUE(platform::CreateFolder(exportFolder));
  ImportRun run(fx);
  // The save answer names an existing folder. The test later expects both the transcript and its
  // report to have been copied into it.
  run.owner.saveAnswer = exportFolder;
  ASSERT_EQ(run.Run(path, 0), TranscriptImportEnd::kImported);
  EXPECT_TRUE(run.owner.messages.empty());
  // The confirmation showed the one system with the export time in UTC, and its file is gone.
  EXPECT_EQ(run.owner.confirmRows, (std::vector<std::string>{"Pump[2]|2023-04-15 08:15:30|MODBUS|1"}));
  // The confirmation reads a temporary database in the user folder, and the import deletes that
  // database once it has been confirmed.
  EXPECT_EQ(run.owner.confirmPath, fx.Folder() + "/TempImportDB.TVX");
  EXPECT_FALSE(platform::FileExists(run.owner.confirmPath));

  const int id = run.import.State().systemId;
  EXPECT_EQ(id, 22);
  const std::string sid = std::to_string(id);
  EXPECT_EQ(QueryText(fx.User(), "SELECT SystemName || '|' || BusType || '|' || Playback FROM TempSystems WHERE "
                                 "SystemID = " + sid),
            "Pump[2]|MODBUS|1");
  // PreDef follows the transcript version: 3 for this v3 transcript, 1 for the v1 host in the next
  // test.
  EXPECT_EQ(QueryInt(fx.User(), "SELECT PreDef FROM TempHost WHERE SystemID = " + sid), 3);
  EXPECT_EQ(QueryText(fx.User(), "SELECT FirmwareVersion FROM TempBaseUnit WHERE IsHost = 1 AND SystemID = " + sid),
            "3.17");
  EXPECT_EQ(QueryText(fx.User(), "SELECT Cycle || '|' || Optimisation FROM TempRouteCycles WHERE SystemID = " + sid),
            "16|1");
  // The base from the route table; slot 8 and 9 hang off the unit in slot
  // 1 (RID 2), whatever the listing's via said; the unit listed ahead of
  // the base hangs off the base; RID 6 had no card and is gone.
  EXPECT_EQ(Units(fx.User(), id),
            (std::vector<std::string>{
                "7530000000000002|Unit 00002|7640000000000001|2|-|0|29|TavixRemote|2.75|0:753,1:753",
                "7530000000000007|Unit 00007|7640000000000001|-1|-|0|2|TavixRemote|~|0:753,1:753",
                "7640000000000001|Base|-|-1|-|1|28|TavixBase|1.20|0:764,1:764",
                "7760000000000005|Unit 00005|7530000000000002|5|-|0|28|TavixDCP|3.34|0:776,1:776,2:782",
                "8480000000000003|Unit 00003|7530000000000002|3|-|0|28|TavixRemote2x2Tot|2.75|0:848,1:848"}));
  EXPECT_EQ(QueryRows(fx.User(), "SELECT v.IONumber, v.Paramname, m.Access, m.ADDR FROM TempMODBUSMap m JOIN "
                                 "IOParams_View v ON v.IOParamID = m.IOParamID WHERE v.SystemID = " + sid +
                                 " ORDER BY v.IONumber"),
            (std::vector<std::string>{"1|value|R|10001", "2|value|R|10002", "3|desired|W|100"}));
  // Only one playback row belongs to the new system, at address 7.
  EXPECT_EQ(QueryRows(fx.User(), "SELECT p.Addr FROM TempPlayback p JOIN TempIOs i ON i.IOID = p.IOID JOIN "
                                 "TempBaseUnit u ON u.UnitID = i.UnitID WHERE u.SystemID = " + sid),
            (std::vector<std::string>{"7"}));
  // A v3 transcript maps neither any_error nor the block parameters.
  EXPECT_EQ(QueryInt(fx.User(), "SELECT COUNT(*) FROM TempMODBUSMap m JOIN IOParams_View v ON v.IOParamID = "
                                "m.IOParamID WHERE v.UnitID = (SELECT UnitID FROM TempBaseUnit WHERE IsHost = 1 AND "
                                "SystemID = " + sid + ")"),
            0);

  // SaveSystem is called once, with an empty name and flag 1. The route-extraction and add-unit
  // runs below pass flag 0.
  EXPECT_EQ(run.owner.saves, (std::vector<std::string>{sid + "||1"}));
  EXPECT_EQ(run.owner.result, "Pump[2]|3");
  EXPECT_EQ(run.owner.selected, "Pump[2]");
  // The report sits next to the transcript, and its name is stamped with the run's start. This
  // test fixes the time zone so that the stamp, 240102_040405, is the same on every machine.
  const std::string report = path + "_ImportReport_240102_040405.txt";
  EXPECT_EQ(run.import.ReportPath(), report);
  EXPECT_EQ(run.owner.resultReport, report);
  // The golden report holds a 12-character <transcript> placeholder, which is replaced with this
  // run's path because the fixture folder changes from run to run.
  std::string golden = Fixture("Pump.report.txt");
  ASSERT_NE(golden.find("<transcript>"), std::string::npos);
  golden.replace(golden.find("<transcript>"), 12, path);
  EXPECT_EQ(testsupport::ReadText(report), golden);
  EXPECT_EQ(testsupport::ReadText(exportFolder + "/Pump.230415_101530.expv3"), Fixture("Pump.230415_101530.expv3"));
  EXPECT_EQ(testsupport::ReadText(exportFolder + "/Pump.230415_101530.expv3_ImportReport_240102_040405.txt"), golden);
}

// After a host export nothing is confirmed. A v1 host also maps any_error and the block parameters
// avail_units and drilldown at fixed addresses, which the v3 run above left unmapped. Parents come
// from the route data rather than from the listing's lines.
TEST(TranscriptImport, AV1HostMapsItsFixedParametersAndTakesNoParentsFromTheListing) {
  testsupport::UserDbFixture fx{testsupport::UserDbFixture::WithAddressLists{}};
  const std::string path = testsupport::WriteText(fx.Folder(), "Site.expv1", Fixture("Site.expv1"));
  ImportRun run(fx);
  ASSERT_EQ(run.Run(path, ioconfig::kImportAfterHostExport), TranscriptImportEnd::kImported);
  EXPECT_TRUE(run.owner.confirmPath.empty());  // after a host export nothing is asked
  const int id = run.import.State().systemId;
  const std::string sid = std::to_string(id);
  EXPECT_EQ(QueryText(fx.User(), "SELECT SystemName FROM TempSystems WHERE SystemID = " + sid), "Site");
  EXPECT_EQ(QueryInt(fx.User(), "SELECT PreDef FROM TempHost WHERE SystemID = " + sid), 1);
  EXPECT_EQ(QueryText(fx.User(), "SELECT Cycle || '|' || Optimisation FROM TempRouteCycles WHERE SystemID = " + sid),
            "8|0");
  EXPECT_EQ(QueryRows(fx.User(), "SELECT v.Paramname, m.ADDR FROM TempMODBUSMap m JOIN IOParams_View v ON "
                                 "v.IOParamID = m.IOParamID WHERE v.SystemID = " + sid + " ORDER BY m.ADDR"),
            (std::vector<std::string>{"value|10001", "any_error|40100", "avail_units|40481", "drilldown|40705"}));
  EXPECT_EQ(Units(fx.User(), id),
            (std::vector<std::string>{"7530000000000102|Unit 00102|7640000000000101|2|-|0|29|TavixRemote|2.75|0:753,1:753",
                                      "7530000000000103|Unit 00103|7640000000000101|3|-|0|8|TavixRemote|2.75|0:753,1:753",
                                      "7640000000000101|Base|-|-1|-|1|28|TavixBase|1.20|0:764,1:764"}));
  EXPECT_EQ(run.owner.result, "Site|1");
}

TEST(TranscriptImport, RouteExtractionKeepsRoutedUnitsWithoutCardsAndWritesNoReport) {
  testsupport::UserDbFixture fx;
  // This minimal v3 transcript has a header, the host line and one route entry. There is no units
  // listing, so the routed unit has no cards.
  const std::string text = "ExportV3\nshow cfg\nTavix Radio Host v3.17\nctrl mbs\nok\nshow route\n"
                           "Net   2     002 ESN=7530000000000002\nok\n";
  const std::string path = testsupport::WriteText(fx.Folder(), "Route.expv3", text);
  ImportRun run(fx);
  // In route extraction, a unit known only from the route table is kept even without cards, but it
  // is still listed in rejects as Routed. No report is written and no result is shown; only the
  // save button is set.
  ASSERT_EQ(run.Run(path, ioconfig::kImportRouteExtraction, "Route's own"), TranscriptImportEnd::kImported);
  const int id = run.import.State().systemId;
  // A name given by the caller stands as it is.
  EXPECT_EQ(QueryText(fx.User(), "SELECT SystemName FROM TempSystems WHERE SystemID = " + std::to_string(id)),
            "Route's own");
  EXPECT_EQ(Units(fx.User(), id), (std::vector<std::string>{"7530000000000002|Unit 00002|0|2|-|0|4|TavixRemote|~|~"}));
  EXPECT_EQ(run.import.State().rejects, "Units not imported into system:\r\n7530000000000002  Routed                "
                                        "       \r\n");
  EXPECT_TRUE(run.import.ReportPath().empty());
  EXPECT_TRUE(run.owner.result.empty());
  EXPECT_TRUE(run.owner.selected.empty());
  EXPECT_EQ(run.owner.saveButton, "enabled");
  EXPECT_EQ(run.owner.saves, (std::vector<std::string>{std::to_string(id) + "||0"}));

  // The same transcript imported from a file loses the unit and says so.
  ImportRun fromFile(fx);
  // The same file in the after-host-export mode drops the cardless unit. The report then opens its
  // reject list with the NO UNITS warning, and the result still shows the file's name with version
  // 3.
  ASSERT_EQ(fromFile.Run(path, ioconfig::kImportAfterHostExport), TranscriptImportEnd::kImported);
  EXPECT_TRUE(Units(fx.User(), fromFile.import.State().systemId).empty());
  const std::string report = testsupport::ReadText(fromFile.import.ReportPath());
  EXPECT_NE(report.find("\r\n\r\nNO UNITS COULD BE IMPORTED!\r\n\r\nUnits not imported into system:\r\n"),
            std::string::npos) << report;
  EXPECT_EQ(fromFile.owner.result, "Route|3");
}

// Units of a v1 transcript are added to the existing system 1, which has no base. The import adds
// base 7420999990000000 and hangs both new units off it. The second unit's default name, Unit
// 12345, is already taken by the first, so it becomes Unit 12345x.
TEST(TranscriptImport, AddingUnitsChecksEachAndHangsThemOffTheBase) {
  testsupport::UserDbFixture fx;
  // Gives unit 2 the ESN 7420000000000002, which the clash transcript in the next test reuses to
  // trip the ESN check.
  fx.Exec("UPDATE TempBaseUnit SET ESN = '7420000000000002' WHERE UnitID = 2");
  const std::string path = testsupport::WriteText(fx.Folder(), "RadioUnit.expv1", Fixture("RadioUnit.expv1"));
  ImportRun run(fx);
  ASSERT_EQ(run.Run(path, ioconfig::kImportAddUnits, "Modbus Default"), TranscriptImportEnd::kImported)
      << testing::PrintToString(run.owner.messages);
  EXPECT_TRUE(run.owner.messages.empty());
  EXPECT_EQ(run.owner.currentSystem, 1);
  // No base: the checks add one; the second unit's default name is taken.
  EXPECT_EQ(Units(fx.User(), 1),
            (std::vector<std::string>{
                "7420000000000002|Modbus Default remote|-|-|-|0|0|TavixRemote|2.80|1:753",
                "7420999990000000|Base|-|-1|-|1|8|TavixBase|~|0:742,1:764",
                "7530000000012345|Unit 12345|7420999990000000|1|-|0|24|TavixRemote|2.75|0:753,1:753",
                "7760000000012345|Unit 12345x|7420999990000000|2|-|0|24|TavixDCP|3.34|0:776,1:776,2:782"}));
  EXPECT_TRUE(run.import.ReportPath().empty());
  EXPECT_EQ(run.owner.saves, (std::vector<std::string>{"1||0"}));
  EXPECT_EQ(run.owner.selected, "Modbus Default");
  // The working copy's modify time must move past the saved Systems row, which marks the system as
  // changed.
  EXPECT_GT(QueryText(fx.User(), "SELECT LastModifyTime FROM TempSystems WHERE SystemID = 1"),
            QueryText(fx.User(), "SELECT LastModifyTime FROM Systems WHERE SystemID = 1"));

  // Adding them again: the first unit's ESN is taken; nothing of the run stays.
  const std::vector<std::string> before = testsupport::DumpTables(fx.User(), "Temp%");
  ImportRun again(fx);
  EXPECT_EQ(again.Run(path, ioconfig::kImportAddUnits, "Modbus Default"), TranscriptImportEnd::kCanceled);
  EXPECT_EQ(again.owner.messages,
            (std::vector<std::string>{"System already contains a unit with ESN: 7530000000012345 / Existing unit"}));
  EXPECT_EQ(testsupport::DumpTables(fx.User(), "Temp%"), before);
  ImportRun unknown(fx);
  // An unknown system name cancels the run without showing any message.
  EXPECT_EQ(unknown.Run(path, ioconfig::kImportAddUnits, "No such system"), TranscriptImportEnd::kCanceled);
  EXPECT_TRUE(unknown.owner.messages.empty());
}

// Three ways an import can stop, each leaving the Temp tables exactly as they were: a unit check
// failing partway through, an empty confirmation answer, and a statement failing on a dropped
// table.
TEST(TranscriptImport, AFailedCheckACancelledConfirmationOrAFailedStatementKeepsNothing) {
  testsupport::UserDbFixture fx;
  fx.Exec("UPDATE TempBaseUnit SET ESN = '7420000000000002' WHERE UnitID = 2");
  const std::vector<std::string> before = testsupport::DumpTables(fx.User(), "Temp%");
  // The second unit is in the system already: the base and the first unit
  // that its checks added go too.
  const std::string clash = testsupport::WriteText(
      fx.Folder(), "Clash.expv1",
      "show units\nNet   2 Unit 001= Radio Data Acqn (7530000000054321:1A) FW=2.75\n"
      "Net   2 Unit 002= Radio Data Acqn (7420000000000002:1A) FW=2.75\nok\n");
  ImportRun check(fx);
  // The first unit passes its checks and the second fails on the existing ESN, so the base and
  // unit already added for this run must be rolled back too.
  EXPECT_EQ(check.Run(clash, ioconfig::kImportAddUnits, "Modbus Default"), TranscriptImportEnd::kCanceled);
  EXPECT_EQ(check.owner.messages.size(), 1u);
  EXPECT_EQ(testsupport::DumpTables(fx.User(), "Temp%"), before);

  const std::string path = testsupport::WriteText(fx.Folder(), "Pump.expv3", Fixture("Pump.230415_101530.expv3"));
  ImportRun cancelled(fx);
  // An empty confirmation cancels after the confirmation rows were read, and before any message or
  // save.
  cancelled.owner.confirmAnswer = "";
  EXPECT_EQ(cancelled.Run(path, 0), TranscriptImportEnd::kCanceled);
  EXPECT_FALSE(cancelled.owner.confirmRows.empty());
  EXPECT_TRUE(cancelled.owner.messages.empty());
  EXPECT_TRUE(cancelled.owner.saves.empty());
  EXPECT_EQ(testsupport::DumpTables(fx.User(), "Temp%"), before);

  // Dropping TempRouteCycles makes one of the import's statements fail. The baseline is taken
  // after the drop, so only the import's own changes are compared.
  fx.Exec("DROP TABLE TempRouteCycles");
  const std::vector<std::string> withoutCycles = testsupport::DumpTables(fx.User(), "Temp%");
  ImportRun failing(fx);
  // The failed statement is reported once, as kSqlFailure with the caption "Import file problem",
  // and nothing is saved.
  EXPECT_EQ(failing.Run(path, ioconfig::kImportAfterHostExport), TranscriptImportEnd::kCanceled);
  EXPECT_EQ(failing.owner.messages,
            (std::vector<std::string>{std::string(TranscriptImport::kSqlFailure) + " / Import file problem"}));
  EXPECT_TRUE(failing.owner.saves.empty());
  EXPECT_EQ(testsupport::DumpTables(fx.User(), "Temp%"), withoutCycles);
}

// A file name and an ESN containing single quotes must reach the database unchanged. If the run
// fails, the assertion prints the owner's messages and the newest SQL log entry.
TEST(TranscriptImport, AHostileTranscriptImportsWithoutAFailedStatement) {
  testsupport::UserDbFixture fx{testsupport::UserDbFixture::WithAddressLists{}};
  const std::string path = testsupport::WriteText(fx.Folder(), "Hostile'Name.expv3", Fixture("Hostile'Name.expv3"));
  ImportRun run(fx);
  ASSERT_EQ(run.Run(path, ioconfig::kImportAfterHostExport), TranscriptImportEnd::kImported)
      << testing::PrintToString(run.owner.messages) << configdb::SqlLogNewest().str();
  const int id = run.import.State().systemId;
  EXPECT_EQ(QueryText(fx.User(), "SELECT SystemName || '|' || BusType FROM TempSystems WHERE SystemID = " +
                                 std::to_string(id)),
            "Hostile'Name|ELGAL");
  EXPECT_EQ(QueryText(fx.User(), "SELECT FirmwareVersion FROM TempBaseUnit WHERE IsHost = 1 AND SystemID = " +
                                 std::to_string(id)),
            "3.17");
  // Inside the SQL literal, '' stands for one quote, so this counts units with ESN
  // 753000000000'002.
  EXPECT_EQ(QueryInt(fx.User(), "SELECT COUNT(*) FROM TempBaseUnit WHERE ESN = '753000000000''002' AND SystemID = " +
                                std::to_string(id)),
            1);
  // Of the four map lines only the one with a usable address and card maps.
  EXPECT_EQ(QueryRows(fx.User(), "SELECT m.CardID, m.IOType, m.Unit, m.ADDR FROM TempELGALMap m JOIN IOParams_View v "
                                 "ON v.IOParamID = m.IOParamID WHERE v.SystemID = " + std::to_string(id)),
            (std::vector<std::string>{"5|DI|1|1"}));
  // The point list is built once the import is committed.
  EXPECT_GT(QueryInt(fx.User(), "SELECT COUNT(*) FROM ELGALAddrList WHERE SystemID = " + std::to_string(id)), 0);
}

}  // namespace
