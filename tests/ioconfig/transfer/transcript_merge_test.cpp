// The field system a host transcript gives, merged as the subsidiary into
// the system designed for the same plant: the design keeps its names, its
// mappings and its units the field lacks; the field brings the ESNs,
// firmware and cards it really has, and its extra units when asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ioconfig/jobs/merge_systems.h"
#include "ioconfig/jobs/merge_text.h"
#include "platform/files.h"
#include "route/merged_routing.h"
#include "route/planner_state.h"
#include "route/route_planner.h"
#include "tests/ioconfig/transfer/transcript_rig.h"
#include "tests/support/userdb/system_fixture_builder.h"

namespace {

using testsupport::QueryInt;
using testsupport::QueryRows;
using testsupport::QueryText;

// The merge's services with the real route planner, recording what the user sees.
class PlannerServices : public ioconfig::MergeServices {
public:
  PlannerServices(sqlite3* user, sqlite3* catalogue) : user_(user), catalogue_(catalogue) {}
  void ShowMessage(const CString& text, const CString& caption, unsigned) override {
    messages.push_back(text.str() + "|" + caption.str());
  }
  CString RouteMergedSystem(int mergedId, int referenceId, int subsidiaryId, unsigned options) override {
    route::RouteDriverScope driving;
    route::RoutePlanner planner(user_, catalogue_, nullptr);
    return route::RouteMergedSystem(planner, mergedId, referenceId, subsidiaryId, options);
  }
  void ShowResult(const std::string& path) override { shown.push_back(path); }
  std::vector<std::string> messages, shown;

private:
  sqlite3* user_;
  sqlite3* catalogue_;
};

std::string Id(int id) { return std::to_string(id); }

// ESN|name|type|firmware|version|parent's ESN|cards of the system's radio units.
std::vector<std::string> Units(sqlite3* db, int systemId) {
  return QueryRows(db, "SELECT u.ESN, u.Description, u.UnitType, u.FirmwareName, IFNULL(u.FirmwareVersion, ''), "
                       "IFNULL(p.ESN, '-'), (SELECT group_concat(CardNumber || ':' || CardType, ',') FROM (SELECT * "
                       "FROM TempCards c WHERE c.UnitID = u.UnitID ORDER BY CardNumber)) FROM TempBaseUnit u LEFT JOIN "
                       "TempBaseUnit p ON p.UnitID = u.ParentID WHERE u.IsHost = 0 AND u.SystemID = " + Id(systemId) +
                       " ORDER BY u.ESN");
}

// Address|unit|I/O name.parameter of the system's MODBUS map.
std::vector<std::string> Mappings(sqlite3* db, int systemId) {
  return QueryRows(db, "SELECT m.ADDR, u.Description, i.IOName || '.' || p.ParamName FROM TempMODBUSMap m JOIN "
                       "TempIOParams p ON p.IOParamID = m.IOParamID JOIN TempIOs i ON i.IOID = p.IOID JOIN TempBaseUnit "
                       "u ON u.UnitID = i.UnitID WHERE u.SystemID = " + Id(systemId) + " ORDER BY m.ADDR");
}

// The report's line of a unit, without its CR LF; "" when it has none.
std::string LineOf(const std::string& report, const std::string& esn) {
  const std::size_t at = report.find("Unit " + esn + "\t");
  if (at == std::string::npos) return "";
  return report.substr(at, report.find("\r\n", at) - at);
}

TEST(TranscriptMerge, AnImportedFieldSystemMergesAsTheSubsidiaryOfTheDesign) {
  testsupport::UserDbFixture fx{testsupport::UserDbFixture::WithAddressLists{}};
  sqlite3* user = fx.User();
  fx.Exec("ATTACH DATABASE ':memory:' AS MemDB");

  // The field, as its host's transcript records it, imported after the export.
  std::string transcript = testsupport::ReadText(std::string(TRANSCRIPT_TEST_DATA) + "/Pump.230415_101530.expv3");
  const std::string path = testsupport::WriteText(fx.Folder(), "Pump.230415_101530.expv3", transcript);
  testsupport::ScriptedImportOwner owner(fx);
  ioconfig::TranscriptImport import(owner);
  ASSERT_EQ(import.Run({path, "", ioconfig::kImportAfterHostExport}, testsupport::kImportStart),
            ioconfig::TranscriptImportEnd::kImported)
      << testing::PrintToString(owner.messages);
  const int field = import.State().systemId;
  const std::vector<std::string> fieldUnits = Units(user, field);
  const std::vector<std::string> fieldMap = Mappings(user, field);
  ASSERT_EQ(fieldUnits.size(), 5u);
  ASSERT_EQ(fieldMap.size(), 3u);

  // The design: a base and three remotes, the first two with the ESNs the
  // field reports, the third one the field never answered for.
  testsupport::userdb::SystemShape shape;
  shape.name = "Pump Plan";
  shape.units = 3;
  std::string error;
  const int plan = testsupport::userdb::AddSystem(user, fx.Catalogue(), shape, &error);
  ASSERT_GT(plan, 0) << error;
  const auto unitOf = [&](int system, const std::string& name) {
    return QueryText(user, "SELECT UnitID FROM TempBaseUnit WHERE SystemID = " + Id(system) + " AND Description = '" +
                               name + "'");
  };
  const std::string designedBase = QueryText(user, "SELECT ESN FROM TempBaseUnit WHERE UnitID = " + unitOf(plan, "Base"));
  fx.Exec("UPDATE TempBaseUnit SET ESN = '7530000000000002', Description = 'Inlet' WHERE UnitID = " +
          unitOf(plan, "RTU1"));
  fx.Exec("UPDATE TempBaseUnit SET ESN = '8480000000000003', Description = 'Outlet' WHERE UnitID = " +
          unitOf(plan, "RTU2"));
  fx.Exec("UPDATE TempBaseUnit SET ESN = '7530000000000006', Description = 'Spare' WHERE UnitID = " +
          unitOf(plan, "RTU3"));
  // The inlet is designed with the hardware the field has: a remote on a
  // 753 platform, its cards at the field's versions.
  const std::string inlet = unitOf(plan, "Inlet");
  fx.Exec("DELETE FROM TempIOParams WHERE IOID IN (SELECT IOID FROM TempIOs WHERE UnitID = " + inlet + ")");
  fx.Exec("DELETE FROM TempIOs WHERE UnitID = " + inlet);
  fx.Exec("DELETE FROM TempCards WHERE UnitID = " + inlet);
  fx.Exec("UPDATE TempBaseUnit SET UnitType = '753' WHERE UnitID = " + inlet);
  for (const std::string& card : QueryRows(user, "SELECT c.CardNumber || '|' || c.CardType || '|' || c.Version FROM "
                                                 "TempCards c JOIN TempBaseUnit u ON u.UnitID = c.UnitID WHERE u.ESN = "
                                                 "'7530000000000002' AND u.SystemID = " + Id(field))) {
    const std::size_t bar = card.find('|');
    const std::size_t bar2 = card.find('|', bar + 1);
    fx.AddCard(std::stoi(inlet), std::stoi(card.substr(0, bar)), card.substr(bar + 1, bar2 - bar - 1),
               card.substr(bar2 + 1));
  }
  // The designer mapped the inlet's first input.
  const std::string inletInput = QueryText(
      user, "SELECT MIN(p.IOParamID) FROM TempIOParams p JOIN TempIOs i ON i.IOID = p.IOID JOIN TempCards c ON "
            "c.CardID = i.CardID WHERE c.CardNumber = 1 AND i.UnitID = " + inlet);
  fx.Exec("INSERT INTO TempMODBUSMap (IOParamID, Access, ADDR) SELECT IOParamID, Access, 40001 FROM TempIOParams "
          "WHERE IOParamID = " + inletInput);
  const std::string inletName = QueryText(
      user, "SELECT i.IOName || '.' || p.ParamName FROM TempIOParams p JOIN TempIOs i ON i.IOID = p.IOID WHERE "
            "p.IOParamID = " + inletInput);

  PlannerServices services(user, fx.Catalogue());
  const ioconfig::MergeRequest request{"Pump Plan", "Pump", plan, field, "MODBUS",
                                       ioconfig::MergeOptionsFromChoices(true, false)};
  const ioconfig::MergeOutcome out = ioconfig::MergeSystems(user, fx.Catalogue(), request, services, fx.Folder());
  ASSERT_TRUE(out.committed) << testing::PrintToString(services.messages);
  EXPECT_TRUE(services.messages.empty()) << testing::PrintToString(services.messages);
  EXPECT_EQ(out.name, "Pump Plan_Merged_1");
  const int merged = out.mergedId;

  // The design's names on the field's identities; the spare as designed; the
  // field's extra units under their own names, hung off the base.
  const std::string remote = "TavixRemote|2.75|";
  EXPECT_EQ(Units(user, merged),
            (std::vector<std::string>{
                "7530000000000002|Inlet|753|" + remote + "7640000000000001|0:753,1:753",
                "7530000000000006|Spare|" + QueryText(user, "SELECT UnitType || '|' || FirmwareName || '|' || "
                                                            "IFNULL(FirmwareVersion, '') FROM TempBaseUnit WHERE ESN = "
                                                            "'7530000000000006' AND SystemID = " + Id(plan)) +
                    "|7640000000000001|" +
                    QueryText(user, "SELECT group_concat(CardNumber || ':' || CardType, ',') FROM (SELECT * FROM "
                                    "TempCards WHERE UnitID = " + unitOf(plan, "Spare") + " ORDER BY CardNumber)"),
                "7530000000000007|Unit 00007|753|TavixRemote||7640000000000001|0:753,1:753",
                "7640000000000001|Base|764|TavixBase|1.20|-|0:764,1:764",
                "7760000000000005|Unit 00005|776|TavixDCP|3.34|7640000000000001|0:776,1:776,2:782",
                "8480000000000003|Outlet|848|TavixRemote2x2Tot|2.75|7640000000000001|0:848,1:848"}));

  // Only the design's mapping is carried, onto the inlet the field fitted.
  EXPECT_EQ(Mappings(user, merged), (std::vector<std::string>{"40001|Inlet|" + inletName})) << out.report.str();

  // The report names both sources and says what became of each unit.
  std::string report;
  ASSERT_TRUE(platform::ReadWholeFile(fx.Folder() + "/MergeReport_Pump Plan_Merged_1.txt", report));
  EXPECT_EQ(report, out.report.str());
  EXPECT_EQ(services.shown, (std::vector<std::string>{fx.Folder() + "/MergeReport_Pump Plan_Merged_1.txt"}));
  EXPECT_NE(report.find("     Original System : 'Pump Plan' : "), std::string::npos);
  EXPECT_NE(report.find("   Subsidiary System : 'Pump' : "), std::string::npos);
  EXPECT_NE(LineOf(report, "7640000000000001").find("Replaces Unit " + designedBase), std::string::npos) << report;
  EXPECT_NE(LineOf(report, "7530000000000006").find("Does not exist in the subsidiary system"), std::string::npos)
      << report;
  for (const char* extra : {"7530000000000007", "7760000000000005"}) {
    EXPECT_NE(LineOf(report, extra).find("Does not exist in the reference system"), std::string::npos)
        << extra << "\n" << report;
  }
  EXPECT_NE(LineOf(report, "8480000000000003").find("Unit type mismatch"), std::string::npos) << report;
  EXPECT_NE(report.find("2 Units were Imported from subsidiary"), std::string::npos) << report;

  // Both sources stay as they were.
  EXPECT_EQ(Units(user, field), fieldUnits);
  EXPECT_EQ(Mappings(user, field), fieldMap);
  EXPECT_EQ(QueryInt(user, "SELECT COUNT(*) FROM TempBaseUnit WHERE SystemID = " + Id(plan)), 5);
}

}  // namespace
