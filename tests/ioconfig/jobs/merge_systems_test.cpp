/*
 * Tests the merge of a reference system and a subsidiary system into a new "<name>_Merged_N"
 * system, along with the naming, option and card-matching helpers it relies on. MergeTest builds
 * two systems, "Plant" and "Field", from the same shape and gives the subsidiary's units the
 * reference's ESNs, so units pair up by ESN. Tests edit one or both systems with SQL, call Merge
 * and then query the merged system, the report text and the report file. TestServices records
 * every message and each shown report path; it can also hand back a fixed route text and run a
 * hook just before routing.
 */
#include "ioconfig/jobs/merge_systems.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "ioconfig/jobs/merge_cards.h"
#include "ioconfig/jobs/merge_text.h"
#include "ioconfig/jobs/merge_transfer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "route/merged_routing.h"
#include "route/planner_state.h"
#include "route/route_planner.h"
#include "tests/support/fake_clock.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/system_dump.h"
#include "tests/support/userdb/system_fixture_builder.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace {

using namespace ioconfig;
using testsupport::QueryInt;
using testsupport::QueryRows;
using testsupport::QueryText;

// The merge's services with the real route planner; a given route text
// stands in for the planner's where a test needs a broken one.
class TestServices : public MergeServices {
public:
  // Both connections are kept so that each RouteMergedSystem call can build a fresh planner over
  // the same databases the merge is using.
  TestServices(sqlite3* user, sqlite3* catalogue) : user_(user), catalogue_(catalogue) {}
  void ShowMessage(const CString& text, const CString& caption, unsigned) override {
    messages.push_back(text.str() + "|" + caption.str());
  }
  // The hook runs first, with the new system's id, so a test sees the merged units as they stand
  // when routing starts; a non-empty routeText is then returned in place of the planner's result.
  CString RouteMergedSystem(int mergedId, int referenceId, int subsidiaryId, unsigned options) override {
    if (beforeRoute) beforeRoute(mergedId);
    if (!routeText.empty()) return routeText.c_str();
    route::RouteDriverScope driving;
    route::RoutePlanner planner(user_, catalogue_, nullptr);
    return route::RouteMergedSystem(planner, mergedId, referenceId, subsidiaryId, options);
  }
  void ShowResult(const std::string& path) override { shown.push_back(path); }
  std::vector<std::string> messages;
  std::vector<std::string> shown;
  std::string routeText;
  std::function<void(int)> beforeRoute;

private:
  sqlite3* user_;
  sqlite3* catalogue_;
};

class MergeTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The merge reads and writes tables in MemDB, so it is attached before any merge runs; the
    // first unit test also checks that no LINK table is left there afterwards.
    fx_.Exec("ATTACH DATABASE ':memory:' AS MemDB");
    ref_ = Add("Plant");
    sub_ = Add("Field");
    // The subsidiary is the same plant as installed: the same ESNs, the base's aside.
    const auto refUnits = QueryRows(fx_.User(), "SELECT ESN FROM TempBaseUnit WHERE SystemID = " + Id(ref_) +
                                                    " AND IsBase = 0 AND IsHost = 0 ORDER BY UnitID");
    // Units pair by UnitID order. This holds because both systems come from the same shape and so
    // list their units in the same order.
    const auto subUnits = QueryRows(fx_.User(), "SELECT UnitID FROM TempBaseUnit WHERE SystemID = " + Id(sub_) +
                                                    " AND IsBase = 0 AND IsHost = 0 ORDER BY UnitID");
    // A count mismatch would mean the two systems were built differently, and pairing by index
    // would be meaningless.
    ASSERT_EQ(refUnits.size(), subUnits.size());
    for (std::size_t i = 0; i < refUnits.size(); ++i) {
      fx_.Exec("UPDATE TempBaseUnit SET ESN = '" + refUnits[i] + "' WHERE UnitID = " + subUnits[i]);
    }
    // Host units share their ESN too.
    fx_.Exec("UPDATE TempBaseUnit SET ESN = (SELECT ESN FROM TempBaseUnit WHERE IsHost = 1 AND SystemID = " + Id(ref_) +
             ") WHERE IsHost = 1 AND SystemID = " + Id(sub_));
  }
  // Two units with four cards each is the default; a count of 0 is used where only the system's
  // name matters.
  int Add(const std::string& name, int units = 2) {
    testsupport::userdb::SystemShape shape;
    shape.name = name;
    shape.units = units;
    shape.cardsPerUnit = 4;
    std::string error;
    const int id = testsupport::userdb::AddSystem(fx_.User(), fx_.Catalogue(), shape, &error);
    // EXPECT rather than ASSERT, since this returns a value; a failure prints the builder's error
    // and the id is still returned.
    EXPECT_GT(id, 0) << error;
    return id;
  }
  static std::string Id(int id) { return std::to_string(id); }
  std::string UnitOf(int system, const std::string& description) {
    return QueryText(fx_.User(), "SELECT UnitID FROM TempBaseUnit WHERE SystemID = " + Id(system) +
                                     " AND Description = '" + description + "'");
  }
  // The request always names "Plant" and "Field" with ref_ and sub_; only the option bits vary.
  MergeOutcome Merge(unsigned options = kMergeUseRefRoute) {
    MergeRequest request{"Plant", "Field", ref_, sub_, "MODBUS", options};
    return MergeSystems(fx_.User(), fx_.Catalogue(), request, services_, fx_.Folder());
  }
  // The report's line of a unit, or "".
  static std::string LineOf(const CString& report, const std::string& start) {
    // The line runs from the first match to the next CRLF. If no CRLF follows, npos minus the
    // start still reaches the end of the text.
    const std::string text = report.str();
    const std::size_t at = text.find(start);
    if (at == std::string::npos) return "";
    return text.substr(at, text.find("\r\n", at) - at);
  }

  testsupport::UserDbFixture fx_;
  // This is declared after fx_ so that fx_ already exists when its connections are read here.
  TestServices services_{fx_.User(), fx_.Catalogue()};
  int ref_ = 0;
  int sub_ = 0;
};

TEST(MergeTexts, NamesAndOptions) {
  const struct {
    const char* name;
    const char* next;
  } subs[] = {{"Pump", "Pump_Sub"}, {"Pump_Sub", "Pump_Sub1"}, {"Pump_Sub1", "Pump_Sub2"},
              {"Pump_Subway", "Pump_Subway_Sub"}, {"_Sub", "_Sub1"}};
  // A trailing "_Sub" or "_Sub<n>" counts on, so "Pump_Sub1" becomes "Pump_Sub2". "Pump_Subway"
  // does not end that way, so it gets a new "_Sub" like any other name.
  for (const auto& c : subs) EXPECT_EQ(NextSubUnitName(c.name), c.next) << c.name;

  // The two choices map to option bit sets; 11 is the set whose three names are spelled out on the
  // line after these.
  EXPECT_EQ(MergeOptionsFromChoices(false, false), 2u);
  EXPECT_EQ(MergeOptionsFromChoices(false, true), 4u);
  EXPECT_EQ(MergeOptionsFromChoices(true, false), 11u);
  EXPECT_EQ(MergeOptionsFromChoices(true, true), 5u);
  EXPECT_EQ(MergeOptionsText(11), "Add_Sub_Units, Use_Ref_Route, Route_Subs_Via_Base");
  EXPECT_EQ(FirmwareLabel("TavixRemote", ""), CString::Printf("%-23s", "Remote V?.??"));
}

TEST_F(MergeTest, MergedNamesCountOnFromTheHighest) {
  // The number counts on from the highest existing suffix, not from the first free one: with _1
  // and _4 taken the next is _5.
  EXPECT_EQ(MergedSystemName(fx_.User(), "Plant"), "Plant_Merged_1");
  Add("Plant_Merged_1", 0);
  Add("Plant_Merged_4", 0);
  EXPECT_EQ(MergedSystemName(fx_.User(), "Plant"), "Plant_Merged_5");
  Add("Plant_Merged_5", 0);
  // Merging a system that is already a merged one counts on from its own suffix, giving _6 rather
  // than a second "_Merged" suffix.
  EXPECT_EQ(MergedSystemName(fx_.User(), "Plant_Merged_5"), "Plant_Merged_6");
  // A quote in the name is a name like any other.
  Add("O'Hare", 0);
  // The name goes through the lookup with its quote intact; the result keeps it unchanged.
  EXPECT_EQ(MergedSystemName(fx_.User(), "O'Hare"), "O'Hare_Merged_1");
}

TEST_F(MergeTest, UnitsTakeTheReferenceDesignAndTheSubsidiaryIdentity) {
  const std::string rtu1 = UnitOf(sub_, "RTU1");
  const std::string rtu2 = UnitOf(sub_, "RTU2");
  // Versions sort here as text in descending order, and QueryText takes the first row as the
  // latest release.
  const std::string latest =
      QueryText(fx_.User(), "SELECT Version FROM SysDB.Firmwares WHERE Name = 'TavixRemote' ORDER BY Version DESC");
  // RTU1 runs an older release; RTU2 a firmware the catalogue does not know;
  // the reference's RTU2 gets a leading-zero ESN the subsidiary lacks below.
  fx_.Exec("UPDATE TempBaseUnit SET FirmwareVersion = '2.51' WHERE UnitID = " + rtu1);
  fx_.Exec("UPDATE TempBaseUnit SET FirmwareName = 'TavixOther' WHERE UnitID = " + rtu2);
  // Renaming the reference's RTU1 and setting its version shows that the merged unit takes the
  // reference's description and version.
  fx_.Exec("UPDATE TempBaseUnit SET Description = 'Pump 1', Version = '1.10' WHERE UnitID = " + UnitOf(ref_, "RTU1"));
  const std::string refBaseEsn = QueryText(fx_.User(), "SELECT ESN FROM TempBaseUnit WHERE IsBase = 1 AND SystemID = " + Id(ref_));
  const std::string subBaseEsn = QueryText(fx_.User(), "SELECT ESN FROM TempBaseUnit WHERE IsBase = 1 AND SystemID = " + Id(sub_));
  // The two base units must have different ESNs for the report to show a base replacement.
  ASSERT_NE(refBaseEsn, subBaseEsn);
  const std::string refRtu3 = UnitOf(ref_, "RTU2");
  // The spare unit copies RTU2's type and firmware name, takes the next free UnitID and gets the
  // ESN '0123', which has a leading zero, and an empty firmware version; no unit in the subsidiary
  // has that ESN.
  fx_.Exec("INSERT INTO TempBaseUnit (UnitID, SystemID, UnitType, ESN, Description, Version, IsBase, CanBeSAF, "
           "FirmwareName, FirmwareVersion, IsHost, IsTemplate) SELECT (SELECT MAX(UnitID) + 1 FROM TempBaseUnit), "
           "SystemID, UnitType, '0123', 'Spare', '0', 0, 1, FirmwareName, '', 0, 0 FROM TempBaseUnit WHERE UnitID = " +
           refRtu3);

  const MergeOutcome out = Merge();
  // On failure the first message shown by the services is printed.
  ASSERT_TRUE(out.committed) << (services_.messages.empty() ? "" : services_.messages[0]);
  EXPECT_EQ(out.name, "Plant_Merged_1");
  const std::string n = Id(out.mergedId);
  // Reference names and versions exactly as stored; subsidiary ESNs and firmware.
  EXPECT_EQ(QueryRows(fx_.User(), "SELECT Description || '|' || Version || '|' || ESN || '|' || FirmwareName || '|' || "
                                  "FirmwareVersion FROM TempBaseUnit WHERE SystemID = " + n +
                                  " AND Description IN ('Pump 1', 'Spare')  ORDER BY Description"),
            (std::vector<std::string>{
                "Pump 1|1.10|" + QueryText(fx_.User(), "SELECT ESN FROM TempBaseUnit WHERE UnitID = " + rtu1) +
                    "|TavixRemote|2.51",
                "Spare|0|0123|TavixRemote|"}));
  // The merged base keeps the subsidiary's ESN, matching the report line that says it replaces the
  // reference's base.
  EXPECT_EQ(QueryText(fx_.User(), "SELECT ESN FROM TempBaseUnit WHERE IsBase = 1 AND SystemID = " + n), subBaseEsn);

  const CString& report = out.report;
  EXPECT_NE(LineOf(report, "Unit " + subBaseEsn).find("Replaces Unit " + refBaseEsn), std::string::npos) << report.str();
  EXPECT_NE(LineOf(report, "Unit 0123").find("Does not exist in the subsidiary system"), std::string::npos);
  const std::string rtu1Line = LineOf(report, "Unit " + QueryText(fx_.User(), "SELECT ESN FROM TempBaseUnit WHERE UnitID = " + rtu1));
  EXPECT_NE(rtu1Line.find("Subsidiary Firmware is not up to date: latest v" + latest), std::string::npos) << rtu1Line;
  const std::string rtu2Line = LineOf(report, "Unit " + QueryText(fx_.User(), "SELECT ESN FROM TempBaseUnit WHERE UnitID = " + rtu2));
  EXPECT_NE(rtu2Line.find("Subsidiary Firmware is not fully supported by Corvane"), std::string::npos) << rtu2Line;
  // An old release alone is no conflict: RTU1 is merged as non-conflicting.
  const std::string text = report.str();
  ASSERT_NE(text.find("Non-Conflicting Units merged into 'Plant_Merged_1':"), std::string::npos);
  // RTU1's line must come before the conflicting-units heading, so it was listed among the
  // non-conflicting ones.
  EXPECT_LT(text.find(rtu1Line), text.find("\nConflicting Units merged into 'Plant_Merged_1':\r\n\r\n"));
  EXPECT_NE(text.find("Route Cycle = "), std::string::npos);
  // The report file is the report, and the result dialog was shown with it.
  std::string file;
  // The report file is named after the merged system and written into the fixture's folder.
  ASSERT_TRUE(platform::ReadWholeFile(fx_.Folder() + "/MergeReport_Plant_Merged_1.txt", file));
  EXPECT_EQ(file, text);
  EXPECT_EQ(services_.shown, (std::vector<std::string>{fx_.Folder() + "/MergeReport_Plant_Merged_1.txt"}));
  // The source systems are untouched, and no remap table is left behind.
  EXPECT_EQ(QueryInt(fx_.User(), "SELECT COUNT(*) FROM TempBaseUnit WHERE SystemID = " + Id(ref_)), 5);
  EXPECT_EQ(QueryRows(fx_.User(), "SELECT name FROM MemDB.sqlite_master WHERE name LIKE 'LINK%'"),
            std::vector<std::string>{});
}

TEST_F(MergeTest, UnavailableSubsidiaryDetailsKeepTheReferenceUnitAndCards) {
  const std::string rtu1 = UnitOf(sub_, "RTU1");
  // A version of '0.00' on the subsidiary's RTU1 makes its details unavailable. The card retyped
  // to 759 there is then ignored, and card 3 keeps the reference's 758.
  fx_.Exec("UPDATE TempBaseUnit SET FirmwareVersion = '0.00' WHERE UnitID = " + rtu1);
  fx_.Exec("UPDATE TempCards SET CardType = '759' WHERE CardNumber = 3 AND UnitID = " + rtu1);
  const MergeOutcome out = Merge();
  ASSERT_TRUE(out.committed);
  const std::string esn = QueryText(fx_.User(), "SELECT ESN FROM TempBaseUnit WHERE UnitID = " + rtu1);
  EXPECT_NE(LineOf(out.report, "Unit " + esn).find("Unit details unavailable from Subsidiary system."),
            std::string::npos);
  EXPECT_EQ(QueryText(fx_.User(), "SELECT c.CardType FROM TempCards c JOIN TempBaseUnit u ON c.UnitID = u.UnitID WHERE "
                                  "u.SystemID = " + Id(out.mergedId) + " AND u.ESN = '" + esn + "' AND c.CardNumber = 3"),
            "758");
}

TEST_F(MergeTest, ExtraUnitsGetFreeNamesAndHangOnTheBase) {
  // An extra subsidiary unit under its base, named RTU1 so that it clashes with the reference's
  // RTU1 and needs a new name.
  const int extra = testsupport::userdb::AddRoutedUnit(fx_.User(), sub_, testsupport::userdb::BaseUnitOf(fx_.User(), sub_),
                                                       "7777");
  ASSERT_GT(extra, 0);
  fx_.Exec("UPDATE TempBaseUnit SET Description = 'RTU1' WHERE UnitID = " + Id(extra));
  // A template of the subsidiary is never imported.
  fx_.Exec("INSERT INTO TempBaseUnit (UnitID, SystemID, UnitType, ESN, Description, Version, IsBase, CanBeSAF, "
           "FirmwareName, FirmwareVersion, IsHost, IsTemplate) SELECT (SELECT MAX(UnitID) + 1 FROM TempBaseUnit), "
           "SystemID, UnitType, '8888', 'Pattern', Version, 0, 1, FirmwareName, FirmwareVersion, 0, 1 FROM "
           "TempBaseUnit WHERE UnitID = " + Id(extra));
  // Routed through the base: no parent by the time the planner routes it.
  std::string parentWhenRouted = "unset";
  // This records the new unit's ParentID at the moment routing starts; IFNULL makes a NULL show as
  // 'NULL' rather than as an empty string.
  services_.beforeRoute = [&](int mergedId) {
    parentWhenRouted = QueryText(fx_.User(), "SELECT IFNULL(ParentID, 'NULL') FROM TempBaseUnit WHERE ESN = '7777' "
                                             "AND SystemID = " + Id(mergedId));
  };
  // The choices (true, false) give option set 11, which includes Route_Subs_Via_Base, as the
  // report's options line checks.
  const MergeOutcome out = Merge(MergeOptionsFromChoices(true, false));
  EXPECT_EQ(parentWhenRouted, "0");
  ASSERT_TRUE(out.committed) << (services_.messages.empty() ? "" : services_.messages[0]);
  const std::string n = Id(out.mergedId);
  EXPECT_EQ(QueryText(fx_.User(), "SELECT Description FROM TempBaseUnit WHERE ESN = '7777' AND SystemID = " + n),
            "RTU1_Sub");
  // The template row with ESN 8888 must not appear in the merged system, and there must still be
  // exactly one host and one base.
  EXPECT_EQ(QueryInt(fx_.User(), "SELECT COUNT(*) FROM TempBaseUnit WHERE ESN = '8888' AND SystemID = " + n), 0);
  EXPECT_EQ(QueryInt(fx_.User(), "SELECT COUNT(*) FROM TempBaseUnit WHERE IsHost = 1 AND SystemID = " + n), 1);
  EXPECT_EQ(QueryInt(fx_.User(), "SELECT COUNT(*) FROM TempBaseUnit WHERE IsBase = 1 AND SystemID = " + n), 1);
  EXPECT_NE(LineOf(out.report, "Unit 7777").find("Does not exist in the reference system"), std::string::npos);
  EXPECT_NE(out.report.Find("Options :  Add_Sub_Units, Use_Ref_Route, Route_Subs_Via_Base"), -1);
}

TEST_F(MergeTest, MappingsFollowOnlyTheReferenceParameters) {
  // The lowest parameter id on the reference's RTU1 is the one mapped.
  const int refParam = static_cast<int>(QueryInt(
      fx_.User(), "SELECT p.IOParamID FROM TempIOParams p JOIN TempIOs i ON p.IOID = i.IOID JOIN TempBaseUnit u ON "
                  "u.UnitID = i.UnitID WHERE u.SystemID = " + Id(ref_) + " AND u.Description = 'RTU1' ORDER BY p.IOParamID LIMIT 1"));
  ASSERT_GT(refParam, 0);
  // The reference's mapping at 40001 is expected to carry over; the subsidiary's mapping at 40002
  // below is expected not to.
  fx_.Exec("INSERT INTO TempMODBUSMap (IOParamID, Access, ADDR) SELECT IOParamID, Access, 40001 FROM TempIOParams "
           "WHERE IOParamID = " + Id(refParam));
  // The subsidiary's own mapping is not carried: its cards arrive unmapped.
  fx_.Exec("INSERT INTO TempMODBUSMap (IOParamID, Access, ADDR) SELECT p.IOParamID, p.Access, 40002 FROM TempIOParams p "
           "JOIN TempIOs i ON p.IOID = i.IOID WHERE i.UnitID = " + UnitOf(sub_, "RTU1") + " ORDER BY p.IOParamID LIMIT 1");
  const std::string name = QueryText(fx_.User(), "SELECT IOName || '.' || ParamName FROM TempIOParams p JOIN TempIOs i "
                                                 "ON p.IOID = i.IOID WHERE IOParamID = " + Id(refParam));
  const MergeOutcome out = Merge();
  ASSERT_TRUE(out.committed);
  // Exactly one mapping row in the merged system, at 40001 and under the reference parameter's
  // name.
  EXPECT_EQ(QueryRows(fx_.User(), "SELECT m.ADDR || '|' || i.IOName || '.' || p.ParamName FROM TempMODBUSMap m JOIN TempIOParams p ON "
                                  "p.IOParamID = m.IOParamID JOIN TempIOs i ON i.IOID = p.IOID JOIN TempBaseUnit u ON "
                                  "u.UnitID = i.UnitID WHERE u.SystemID = " + Id(out.mergedId)),
            (std::vector<std::string>{"40001|" + name}));
}

// Playback rows and script targets of the reference point at the merged
// system's copies of their I/Os, never back into the reference.
TEST_F(MergeTest, PlaybackAndScriptTargetsFollowTheCopiedIOs) {
  const std::string refRtu1 = UnitOf(ref_, "RTU1");
  // The lowest I/O of RTU1 gets a playback row with address 7, and the highest becomes the
  // script's target.
  const int played = static_cast<int>(QueryInt(fx_.User(), "SELECT MIN(IOID) FROM TempIOs WHERE UnitID = " + refRtu1));
  // A script reaches I/Os of its own unit.
  const int target = static_cast<int>(QueryInt(fx_.User(), "SELECT MAX(IOID) FROM TempIOs WHERE UnitID = " + refRtu1));
  const int scripted = static_cast<int>(QueryInt(
      fx_.User(), "SELECT MIN(IOParamID) FROM TempIOParams WHERE IOID IN (SELECT IOID FROM TempIOs WHERE UnitID = " +
                      refRtu1 + ")"));
  fx_.AddPlayback(played, 7);
  fx_.SetScriptTarget(scripted, target, "Value");
  // An I/O is identified by unit ESN, card number, I/O number and name, because the copy gets new
  // IOIDs while these stay the same.
  const auto describe = [&](const std::string& ioId) {
    return QueryText(fx_.User(), "SELECT u.ESN || '|' || c.CardNumber || '|' || i.IONumber || '|' || i.IOName FROM "
                                 "TempIOs i JOIN TempBaseUnit u ON u.UnitID = i.UnitID JOIN TempCards c ON c.CardID = "
                                 "i.CardID WHERE i.IOID = " + ioId);
  };
  const std::string playedIo = describe(Id(played));
  const std::string targetIo = describe(Id(target));
  const MergeOutcome out = Merge();
  ASSERT_TRUE(out.committed);
  const std::string inMerged = " IN (SELECT IOID FROM TempIOs WHERE UnitID IN (SELECT UnitID FROM TempBaseUnit WHERE "
                               "SystemID = " + Id(out.mergedId) + "))";
  const auto playback = QueryRows(fx_.User(), "SELECT IOID || '|' || Addr FROM TempPlayback WHERE IOID" + inMerged);
  ASSERT_EQ(playback.size(), 1u);
  // The playback row is "IOID|Addr"; the part before '|' is the copied I/O's id.
  const std::string newPlayed = playback[0].substr(0, playback[0].find('|'));
  EXPECT_EQ(describe(newPlayed), playedIo);
  EXPECT_EQ(playback[0].substr(playback[0].find('|')), "|7");
  const auto targets = QueryRows(fx_.User(), "SELECT TargetIOID FROM TempIOParams WHERE TargetIOID > 0 AND IOID" +
                                                 inMerged);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(describe(targets[0]), targetIo);
  // The target must be an I/O of the merged system, not the reference I/O that has the same
  // description.
  EXPECT_EQ(QueryInt(fx_.User(), "SELECT COUNT(*) FROM TempIOs WHERE IOID = " + targets[0] + " AND IOID" + inMerged), 1);
}

TEST_F(MergeTest, AFailureLeavesTheWorkingCopyAsItWas) {
  // A snapshot of every Temp table, compared after each failed merge to show that nothing changed.
  const auto before = testsupport::DumpTables(fx_.User(), "Temp%");
  struct Case {
    const char* what;
    std::string routeText;
    const char* trigger;
  } cases[] = {
      {"route text without its markers", "Route Failed!", nullptr},
      {"a card insert that fails", "",
       "CREATE TEMP TRIGGER refuse AFTER INSERT ON TempCards WHEN NEW.CardNumber = 3 BEGIN SELECT RAISE(ABORT, 'no'); END"},
  };
  // Each case clears the recorded messages and sets its route text; an empty text sends routing
  // back to the real planner.
  for (const Case& c : cases) {
    services_.messages.clear();
    services_.routeText = c.routeText;
    // The trigger aborts any insert of card number 3, so the merge fails partway through copying
    // cards.
    if (c.trigger != nullptr) fx_.Exec(c.trigger);
    const MergeOutcome out = Merge();
    EXPECT_FALSE(out.committed) << c.what;
    EXPECT_EQ(services_.messages,
              (std::vector<std::string>{"Merge failed. No change committed in database|Merge failed"}))
        << c.what;
    EXPECT_FALSE(platform::FileExists(fx_.Folder() + "/MergeReport_Plant_Merged_1.txt")) << c.what;
    EXPECT_EQ(testsupport::DumpTables(fx_.User(), "Temp%"), before) << c.what;
    // The trigger is dropped so that it cannot affect later merges.
    if (c.trigger != nullptr) fx_.Exec("DROP TRIGGER refuse");
  }
}

// Each card situation on real units: the reference's RTU1 ({R}) as planned,
// the subsidiary's RTU1 ({S}) as fitted; both start with cards 0 to 3
// (742, 753, 758, 758). Checked: the report's comment per card position, a
// whole report row where it shows a cell rule, and the merged unit's cards
// from 2 up as number|type|name.
struct CardCase {
  // The case's name, which also becomes the generated test name.
  const char* what;
  // SQL run before the merge, with {R} and {S} replaced by the two RTU1 unit ids.
  std::vector<std::string> edits;
  // Pairs of a report row index under the unit and the comment expected in its last cell.
  std::vector<std::pair<int, std::string>> comments;
  // The merged unit's cards numbered 2 and up, as number|type|description.
  std::vector<std::string> mergedCards;
  std::pair<int, std::vector<std::string>> row;  // position and its four cells after "Card p"; -1: none
};

// A card is added with the next free CardID and version '1'; unit may still be a {R} or {S}
// placeholder at this point.
std::string CardSql(const std::string& unit, int number, const std::string& type, const std::string& name) {
  return "INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Description, Version) SELECT MAX(CardID) + 1, " +
         unit + ", " + std::to_string(number) + ", '" + type + "', '" + name + "', '1' FROM TempCards";
}
// Changes the type and description of one existing card on a unit.
std::string RetypeSql(const std::string& unit, int number, const std::string& type, const std::string& name) {
  return "UPDATE TempCards SET CardType = '" + type + "', Description = '" + name + "' WHERE UnitID = " + unit +
         " AND CardNumber = " + std::to_string(number);
}

// In the first case the reference ends with 759, 758 at positions 2 and 3 and the subsidiary with
// 758, 759. The merged cards follow the subsidiary's order but keep the reference's names:
// 2|758|Pumps and 3|759|Valves.
const CardCase kCardCases[] = {
    {"swap of 2 and 3",
     {RetypeSql("{R}", 2, "759", "Valves"), RetypeSql("{R}", 3, "758", "Pumps"), RetypeSql("{S}", 3, "759", "")},
     {{2, "Cards 2 & 3 swapped"}, {3, "Cards 3 & 2 swapped"}},
     {"2|758|Pumps", "3|759|Valves"},
     {-1, {}}},
    {"swap of 4 and 5 over empty slots",
     {CardSql("{R}", 4, "759", "Valves"), CardSql("{S}", 5, "759", "")},
     {{4, "Cards 4 & 5 swapped"}, {5, "Cards 5 & 4 swapped"}},
     {"2|758|", "3|758|", "5|759|Valves"},
     {5, {"---", "759", "759", "Cards 5 & 4 swapped"}}},
    {"move beside an added card",
     {CardSql("{R}", 4, "759", "Valves"), CardSql("{S}", 4, "760", "Meter"), CardSql("{S}", 5, "759", "")},
     {{4, "Card added"}, {5, "Card moved from 4 to 5"}},
     {"2|758|", "3|758|", "4|760|Meter", "5|759|Valves"},
     {-1, {}}},
    {"move overridden by a mismatch",
     {CardSql("{R}", 4, "759", "Valves"), CardSql("{R}", 5, "761", "Heaters"), CardSql("{S}", 4, "760", "Meter"),
      CardSql("{S}", 5, "759", "Field5")},
     {{4, "Card added"}, {5, "Card mismatch: mapping and I/Os may have been lost"}},
     {"2|758|", "3|758|", "4|760|Meter", "5|759|Field5"},
     {-1, {}}},
    {"a different platform takes every card from the subsidiary",
     {RetypeSql("{R}", 2, "758", "Valves"), RetypeSql("{S}", 1, "754", ""), RetypeSql("{S}", 2, "758", "Field2")},
     {{0, ""}, {1, "Card Type mismatch"}},
     {"2|758|Field2", "3|758|"},
     {-1, {}}},
    {"a gap in the subsidiary's cards",
     {RetypeSql("{S}", 1, "754", ""), "DELETE FROM TempCards WHERE CardNumber = 2 AND UnitID = {S}"},
     {{0, "Cards are not consecutive in subsidiary system"}, {1, "Card Type mismatch"}},
     {"3|758|"},
     {-1, {}}},
    {"an undefined reference platform",
     {"UPDATE TempCards SET CardType = '', Version = '' WHERE CardNumber = 1 AND UnitID = {R}"},
     {{1, "Platform defined from subsidiary"}},
     {"2|758|", "3|758|"},
     {1, {"???", "753", "753", "Platform defined from subsidiary"}}},
};

// Parameterised over kCardCases; each case runs on a fresh MergeTest fixture.
class MergeCards : public MergeTest, public ::testing::WithParamInterface<CardCase> {
protected:
  // The report rows of a unit's cards, from its "Unit <esn>" line to the next unit.
  static std::vector<std::string> CardRows(const CString& report, const std::string& esn) {
    const std::string text = report.str();
    std::size_t at = text.find("Unit " + esn);
    std::vector<std::string> rows;
    if (at == std::string::npos) return rows;
    // The "Unit <esn>" line is skipped by moving two bytes past its CRLF; collecting stops at the
    // first line that does not begin "Card ".
    at = text.find("\r\n", at) + 2;
    while (at < text.size() && text.compare(at, 5, "Card ") == 0) {
      const std::size_t end = text.find("\r\n", at);
      rows.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return rows;
  }
  static std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::size_t from = 0;
    for (std::size_t tab; (tab = row.find('\t', from)) != std::string::npos; from = tab + 1) {
      std::string cell = row.substr(from, tab - from);
      // Trailing spaces are trimmed from each tab-ended cell. An all-space cell gives npos, and
      // npos + 1 wraps to 0, which empties the cell; the last cell is kept as is.
      cell.erase(cell.find_last_not_of(' ') + 1);
      cells.push_back(cell);
    }
    cells.push_back(row.substr(from));
    return cells;
  }
};

TEST_P(MergeCards, ReportAndMergedCards) {
  const CardCase& c = GetParam();
  const std::string refUnit = UnitOf(ref_, "RTU1");
  const std::string subUnit = UnitOf(sub_, "RTU1");
  // Each statement is copied, so that replacing the placeholders leaves the case's own text
  // unchanged for later runs.
  for (std::string sql : c.edits) {
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{R}", refUnit}, {"{S}", subUnit}}) {
      // Every occurrence of a placeholder is replaced, so a statement may name the same unit more
      // than once.
      for (std::size_t at; (at = sql.find(key)) != std::string::npos;) sql.replace(at, key.size(), value);
    }
    fx_.Exec(sql);
  }
  const MergeOutcome out = Merge();
  ASSERT_TRUE(out.committed) << (services_.messages.empty() ? "" : services_.messages[0]);
  const std::string esn = QueryText(fx_.User(), "SELECT ESN FROM TempBaseUnit WHERE UnitID = " + subUnit);
  const std::vector<std::string> rows = CardRows(out.report, esn);
  ASSERT_FALSE(rows.empty()) << out.report.str();
  for (const auto& [position, comment] : c.comments) {
    ASSERT_LT(static_cast<std::size_t>(position), rows.size()) << out.report.str();
    EXPECT_EQ(Cells(rows[position]).back(), comment) << "position " << position << "\n" << out.report.str();
  }
  // -1 means the case checks no whole row.
  if (c.row.first >= 0) {
    ASSERT_LT(static_cast<std::size_t>(c.row.first), rows.size());
    std::vector<std::string> cells = Cells(rows[c.row.first]);
    EXPECT_EQ(cells.front(), "Card " + std::to_string(c.row.first));
    cells.erase(cells.begin());
    EXPECT_EQ(cells, c.row.second);
  }
  // A NULL description reads as '' so it can match the expected "number|type|" form.
  EXPECT_EQ(QueryRows(fx_.User(), "SELECT c.CardNumber || '|' || c.CardType || '|' || IFNULL(c.Description, '') FROM "
                                  "TempCards c JOIN TempBaseUnit u ON u.UnitID = c.UnitID WHERE u.SystemID = " +
                                      Id(out.mergedId) + " AND u.ESN = '" + esn +
                                      "' AND c.CardNumber >= 2 ORDER BY c.CardNumber"),
            c.mergedCards);
}

INSTANTIATE_TEST_SUITE_P(Situations, MergeCards, ::testing::ValuesIn(kCardCases),
                         [](const ::testing::TestParamInfo<CardCase>& info) {
                           // Parameterised test names allow only letters, digits and underscores,
                           // so the name keeps just the letters and digits of what.
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

// The whole report of a merge with a replaced base, an unchanged unit, a
// unit with a swapped card and a subsidiary unit left out, as the file
// says it; the run's time and the sources' modify stamps are masked.
TEST_F(MergeTest, TheReportFileMatchesTheGoldenReport) {
  // The report is stamped a second before the program's clock.
  constexpr std::time_t kRun = 1767268800;
  // The clock reports kRun + 1 from the start, and the report is expected to carry kRun.
  testsupport::FakeClock clock(testsupport::FakeClock::Mode::Auto, kRun + 1);
  const testsupport::ScopedClock installed(clock);
  // The header stamp is formatted in local time, so the expected prefix matches the report on any
  // time zone.
  const std::tm local = platform::LocalTime(kRun);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  fx_.Exec(RetypeSql(UnitOf(ref_, "RTU2"), 2, "759", "Valves"));
  fx_.Exec(RetypeSql(UnitOf(sub_, "RTU2"), 3, "759", ""));
  ASSERT_GT(testsupport::userdb::AddRoutedUnit(fx_.User(), sub_, testsupport::userdb::BaseUnitOf(fx_.User(), sub_),
                                               "7777"),
            0);
  const MergeOutcome out = Merge();
  ASSERT_TRUE(out.committed);
  std::string file;
  ASSERT_TRUE(platform::ReadWholeFile(out.reportPath, file));
  // "Merging Tavix Systems   <time>" and "... System : '<name>' : <stamp>".
  const auto mask = [&file](const std::string& after) {
    const std::size_t at = file.find(after);
    ASSERT_NE(at, std::string::npos) << after;
    const std::size_t from = at + after.size();
    file.replace(from, file.find("\r\n", from) - from, "<stamp>");
  };
  // rfind(..., 0) == 0 means the file starts with the header and the run's stamp.
  EXPECT_EQ(file.rfind(std::string("Merging Tavix Systems   ") + stamp + "\r\n", 0), 0u) << file.substr(0, 60);
  mask("Merging Tavix Systems   ");
  mask("Original System : 'Plant' : ");
  mask("Subsidiary System : 'Field' : ");
  const std::string goldenPath = std::string(CORVANE_MERGE_GOLDEN_DIR) + "/merge_report.txt";
  // With CORVANE_WRITE_GOLDEN set, the masked report is written as the new golden file before
  // being read back, so the comparison then passes by construction.
  if (std::getenv("CORVANE_WRITE_GOLDEN") != nullptr) { ASSERT_TRUE(platform::WriteFileAtomic(goldenPath, file)); }
  std::string golden;
  ASSERT_TRUE(platform::ReadWholeFile(goldenPath, golden));
  EXPECT_EQ(file, golden);
}

// Card pairing on tables as the units would load them.
class CardMatching : public ::testing::Test {
protected:
  // A null type leaves that slot as a default entry. A set slot gets its position as both card
  // number and card id, on unit 1.
  static CardTable Table(const std::vector<const char*>& types) {
    CardTable t{};
    for (std::size_t p = 0; p < types.size(); ++p) {
      if (types[p] == nullptr) continue;
      t[p].cardNumber = static_cast<int>(p);
      t[p].unitId = 1;
      t[p].cardId = static_cast<int>(p);
      t[p].cardType = types[p];
    }
    return t;
  }
  testsupport::UserDbFixture fx_;
};

TEST_F(CardMatching, SwapsMovesAndMismatches) {
  MergeSession session(fx_.User(), fx_.Catalogue());
  const struct Case {
    const char* what;
    std::vector<const char*> ref, sub;
    std::vector<std::string> comments;  // positions 2 to 5
  } cases[] = {
      {"swap 2/3", {"742", "753", "A", "B"}, {"742", "753", "B", "A"},
       {"Cards 2 & 3 swapped", "Cards 3 & 2 swapped", "Gap in Cards", "Gap in Cards"}},
      {"swap 4/5 with empty slots", {"742", "753", "X", "Y", "A", nullptr}, {"742", "753", "X", "Y", nullptr, "A"},
       {"", "", "Cards 4 & 5 swapped", "Cards 5 & 4 swapped"}},
      {"move", {"742", "753", "X", "Y", "A", nullptr}, {"742", "753", "X", "Y", "C", "A"},
       {"", "", "Card added", "Card moved from 4 to 5"}},
      {"move overridden", {"742", "753", "X", "Y", "A", "B"}, {"742", "753", "X", "Y", "C", "A"},
       {"", "", "Card added", "Card mismatch"}},
      // One reference card takes one partner: the second A is a card added.
      {"one partner", {"742", "753", "A", nullptr, nullptr}, {"742", "753", "C", "A", "A"},
       {"Card added", "Card moved from 2 to 3", "Card added", "Gap in Cards"}},
  };
  for (const Case& c : cases) {
    // res starts empty, and MatchCards writes each position's comment into its description.
    CardTable ref = Table(c.ref), sub = Table(c.sub), res{};
    MatchCards(session, ref, sub, res);
    std::vector<std::string> got;
    // Only positions 2 to 5 are compared, since 0 and 1 are the same in every case.
    for (int p = 2; p < 6; ++p) got.push_back(res[p].description.str());
    EXPECT_EQ(got, c.comments) << c.what;
  }
}

TEST(CardCells, UnknownPlatformAndBeyondTheTable) {
  CardTable t{};
  t[0].cardType = "742";
  t[0].cardNumber = 0;
  t[1].cardNumber = 1;
  EXPECT_EQ(CardTypeCell(t, 2, 0), "742");
  EXPECT_EQ(CardTypeCell(t, 2, 1), "???");
  EXPECT_EQ(CardTypeCell(t, 2, 2), "---");
  t[3].cardNumber = 3;
  // Cards 0, 1 and 3 are numbered, so looking at four positions finds 2 missing; looking at only
  // two finds no gap.
  EXPECT_TRUE(HasCardGap(t, 4));
  EXPECT_FALSE(HasCardGap(t, 2));
}

}  // namespace
