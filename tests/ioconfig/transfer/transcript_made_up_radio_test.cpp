// Stand-alone radios added to the activated system through the transcript
// the main program makes up for them: the writer's file, as it stands after
// "Add the unit now" or after a queue, imported in add-units mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "hostcfg/logic/host/host_transcript.h"
#include "platform/files.h"
#include "tests/ioconfig/transfer/transcript_rig.h"
#include "tests/support/userdb/standard_user_db.h"

namespace {

using testsupport::QueryRows;

// A connected radio as the main dialog describes it to the writer: its
// "esn 0" answer, variant bits and version text as identified, the card
// ESNs its positions report.
hostcfg::RadioUnitForTranscript Radio(const std::string& esn, unsigned variantBits, const std::string& version,
                                      std::array<std::string, 6> cards) {
  hostcfg::RadioUnitForTranscript radio;
  radio.esn = esn;
  radio.esnZeroAnswer = "ESN #0 = " + esn;
  radio.variantBits = variantBits;
  radio.firmware = version;
  radio.cards = std::move(cards);
  return radio;
}

// ESN|name|parent's ESN|firmware|version|cards of the system's units but its host.
std::vector<std::string> Units(sqlite3* db, int systemId) {
  return QueryRows(db, "SELECT u.ESN, u.Description, IFNULL(p.ESN, '-'), u.FirmwareName, IFNULL(u.FirmwareVersion, "
                       "''), (SELECT group_concat(CardNumber || ':' || CardType, ',') FROM (SELECT * FROM TempCards c "
                       "WHERE c.UnitID = u.UnitID ORDER BY CardNumber)) FROM TempBaseUnit u LEFT JOIN TempBaseUnit p "
                       "ON p.UnitID = u.ParentID WHERE u.IsHost = 0 AND u.SystemID = " + std::to_string(systemId) +
                       " ORDER BY u.ESN");
}

struct AddRun {
  explicit AddRun(testsupport::UserDbFixture& fx) : owner(fx), import(owner) {}
  ioconfig::TranscriptImportEnd Run(const std::string& path) {
    return import.Run({path, "Modbus Default", ioconfig::kImportAddUnits}, testsupport::kImportStart);
  }
  testsupport::ScriptedImportOwner owner;
  ioconfig::TranscriptImport import;
};

TEST(MadeUpRadioTranscript, AddsTheRadioAloneOrWithTheQueuedOnes) {
  testsupport::UserDbFixture fx;
  const int system = testsupport::userdb::kModbusDefault;
  const std::vector<std::string> before = Units(fx.User(), system);
  const std::string base = "7420999990000000|Base|-|TavixBase||0:742,1:764";

  // "Add the unit to the activated system now": one remote, nothing queued.
  const auto remote = Radio("7530000000054321", 0, "2.75.3", {"7530000000054321", "7530000000054322", "", "", "", ""});
  ASSERT_EQ(hostcfg::WriteRadioUnitTranscript(fx.Folder(), "{FakeTempExpv3Import}", remote, false, false), 1);
  const std::string alone = hostcfg::TranscriptPath();
  EXPECT_EQ(alone, fx.Folder() + "/Tavix_Systems/expv1v3 files/{FakeTempExpv3Import}.expv3");
  AddRun first(fx);
  ASSERT_EQ(first.Run(alone), ioconfig::TranscriptImportEnd::kImported) << testing::PrintToString(first.owner.messages);
  std::vector<std::string> expected = before;
  expected.push_back("7530000000054321|Unit 54321|7420999990000000|TavixRemote|2.75|0:753,1:753");
  expected.push_back(base);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Units(fx.User(), system), expected);
  EXPECT_EQ(first.owner.saves, (std::vector<std::string>{"1||0"}));
  EXPECT_TRUE(first.owner.confirmPath.empty());
  EXPECT_TRUE(first.import.ReportPath().empty());

  // "Put the unit into a Queue", then "Add the unit and Queued units": a
  // two-by-two totaliser remote waits, a DCP radio brings it along.
  const auto queued = Radio("8480000000000777", 3, "2.75", {"8480000000000777", "8480000000000778", "", "", "", ""});
  ASSERT_EQ(hostcfg::WriteRadioUnitTranscript(fx.Folder(), "{FakeQueueExpv3Import}", queued, true, false), 1);
  const auto dcp = Radio("7760000000004242", 0, "3.34.1",
                         {"7760000000004242", "7760000000004243", "7820000000004244", "", "", ""});
  ASSERT_EQ(hostcfg::WriteRadioUnitTranscript(fx.Folder(), "{FakeQueueExpv3Import}", dcp, true, true), 1);
  AddRun second(fx);
  ASSERT_EQ(second.Run(hostcfg::TranscriptPath()), ioconfig::TranscriptImportEnd::kImported)
      << testing::PrintToString(second.owner.messages);
  expected.push_back("7760000000004242|Unit 04242|7420999990000000|TavixDCP|3.34|0:776,1:776,2:782");
  expected.push_back("8480000000000777|Unit 00777|7420999990000000|TavixRemote2x2Tot|2.75|0:848,1:848");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Units(fx.User(), system), expected);
  EXPECT_TRUE(second.import.ReportPath().empty());
  std::vector<platform::FolderEntry> reports;
  platform::ListFolder(fx.Folder() + "/Tavix_Systems/expv1v3 files", "*_ImportReport_*", reports);
  EXPECT_TRUE(reports.empty());
}

}  // namespace
