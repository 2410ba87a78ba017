// The logging configurations: the model's slots, checks and steps, the
// wire form of an entry, and reading and writing them against the
// simulated log host.
#include <gtest/gtest.h>

#include "devicelink/link/link_session.h"
#include "monitor/logs/log_config.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/simunit/host_log_rules.h"

namespace hostlogs {
namespace {

// FinishLoad with nothing read makes one default entry: slot 0, unit 1, 30 minutes. It is marked
// modified so that it gets written.
TEST(LogConfigModelTest, SlotsDefaultsAndTheLimit) {
  LogConfigModel model;
  model.FinishLoad();  // nothing listed
  ASSERT_EQ(model.Entries().size(), 1u);
  EXPECT_EQ(model.PositionText(), "1/1");
  const LogConfigEntry* e = model.Current();
  EXPECT_EQ(e->slot, 0);
  EXPECT_EQ(e->unit, 1);
  EXPECT_EQ(e->minutes, 30);
  EXPECT_TRUE(e->modified);
  EXPECT_TRUE(model.Modified());

  model.Clear();
  // Read entries in slots 0, 1 and 3 are not modified.
  for (int slot : {0, 1, 3}) model.AddRead(slot, slot + 2, 0, 1, 0);
  model.FinishLoad();
  EXPECT_FALSE(model.Modified());
  // Add fills the lowest free slot, 2, as the fourth entry, and makes it current.
  ASSERT_TRUE(model.Add());
  EXPECT_EQ(model.Current()->slot, 2);
  EXPECT_EQ(model.PositionText(), "4/4");
  while (model.CanAdd()) ASSERT_TRUE(model.Add());
  EXPECT_EQ(model.Entries().size(), 16u);
  // UsedSlots is a bit mask with one bit per slot. Sixteen entries set bits 0 to 15, giving
  // 0xFFFF, and a further Add fails.
  EXPECT_EQ(model.UsedSlots(), 0xFFFFu);
  EXPECT_FALSE(model.Add());

  model.Clear();
  model.AddRead(4, 0, 0, 0, 15);  // the wire's unit 0 is shown as 1
  model.FinishLoad();
  EXPECT_EQ(model.Current()->unit, 1);
}

TEST(LogConfigModelTest, ValidationStopsOnAZeroIntervalAndARepeatedUnit) {
  LogConfigModel model;
  model.AddRead(0, 1, 0, 0, 30);
  model.AddRead(1, 5, 1, 0, 0);
  model.FinishLoad();
  // An empty string means accepted; otherwise the message constant names the check that failed.
  EXPECT_EQ(model.Validate(), "");
  // Unit 5 is already logged by slot 1, so the repeat is caught.
  model.EditCurrent(5, 0, 0, 30);
  EXPECT_EQ(model.Validate(), kUnitAlreadySelected);
  model.EditCurrent(1, 0, 0, 0);
  EXPECT_EQ(model.Validate(), kInvalidInterval);
  // Stepping does not check by itself: the dialog validates first.
  model.Next();
  EXPECT_EQ(model.PositionText(), "2/2");
  model.Next();
  EXPECT_EQ(model.PositionText(), "2/2");
  model.RemoveCurrent();
  // Removing the second entry leaves only slot 0, so the mask is 1 (bit 0).
  EXPECT_EQ(model.PositionText(), "1/1");
  EXPECT_EQ(model.UsedSlots(), 1u);
}

TEST(LogConfigModelTest, WireFormOfAnEntry) {
  // The flags are global, so they are cleared before and after for other tests.
  UnitFloatFlags().fill(false);
  // Profile values: 255 leaves the flag as it was.
  UnitFloatFlags()[9] = true;
  LoadUnitFloatFlags([](const std::string& section) {
    if (section == "Unit:001") return 1;
    if (section == "Unit:009") return 255;
    return 0;
  });
  EXPECT_TRUE(UnitFloatFlags()[1]);
  EXPECT_TRUE(UnitFloatFlags()[9]);
  // Flagged units 1 and 9 carry 65535 where unflagged unit 7 carries 255. Unit 1 goes out as 0,
  // while units 7 and 9 go out as themselves.
  EXPECT_EQ(LogConfigAddCommand({3, 1, 0, 2, 15, true}), "log config add 3,0,0,0,2,15,65535,255");
  EXPECT_EQ(LogConfigAddCommand({4, 7, 1, 0, 0, true}), "log config add 4,2,7,1,0,0,255,255");
  EXPECT_EQ(LogConfigAddCommand({5, 9, 0, 0, 5, true}), "log config add 5,2,9,0,0,5,65535,255");
  UnitFloatFlags().fill(false);

  LogConfigEntry e;
  EXPECT_TRUE(ParseLogConfigLine("2,0,0,0,1,30", e));
  EXPECT_EQ(e.slot, 2);
  EXPECT_EQ(e.unit, 1);
  EXPECT_EQ(e.minutes, 30);
  // Refused: empty or non-numeric text, five fields instead of six, a field of 300, and slot 16,
  // past the highest slot 15.
  for (const char* bad : {"", "ok", "2,0,0,0,1", "2,0,300,0,1,30", "16,0,1,0,1,0", "log config"})
    EXPECT_FALSE(ParseLogConfigLine(bad, e)) << bad;
}

// Each test sets the host's entries first, then builds its unit from the host's rules and connects
// as a HostV3.
class LogConfigLinkTest : public devicelink::LinkTest {
protected:
  void Connect(testsupport::SimUnit& unit) { Open(unit, devicelink::DeviceType::HostV3); }
  testsupport::SimLogHost host_;
  LogConfigModel model_;
};

// Slot 1 is edited and slot 2 is added. Only those two are deleted and re-added, in slot order,
// and a single list checks both back. After confirmation no entry stays marked.
TEST_F(LogConfigLinkTest, OnlyModifiedEntriesAreRewrittenAndCheckedBack) {
  host_.SetConfig(0, {0, 0, 0, 0, 30, 255});
  host_.SetConfig(1, {2, 7, 0, 2, 0, 255});
  host_.SetConfig(3, {2, 9, 1, 0, 0, 255});
  testsupport::SimUnit unit(host_.Rules());
  Connect(unit);
  devicelink::LinkSession link;
  ASSERT_EQ(ReadLogConfigs(link, model_), 0);
  ASSERT_EQ(model_.Entries().size(), 3u);
  EXPECT_EQ(model_.Current()->unit, 1);
  model_.Next();
  model_.EditCurrent(8, 0, 2, 0);
  ASSERT_TRUE(model_.Add());
  model_.EditCurrent(12, 0, 0, 45);
  const std::size_t before = unit.Commands().size();
  const LogConfigWriteResult w = WriteLogConfigs(link, model_);
  EXPECT_EQ(w.result, 0);
  EXPECT_TRUE(w.notConfirmed.empty());
  EXPECT_FALSE(model_.Modified());
  const std::vector<std::string> all = unit.Commands();
  const std::vector<std::string> sent(all.begin() + static_cast<long>(before), all.end());
  EXPECT_EQ(sent, (std::vector<std::string>{"log config del 1", "log config add 1,2,8,0,2,0,255,255",
                                             "log config del 2", "log config add 2,2,12,0,0,45,255,255",
                                             "log config list"}));
  EXPECT_EQ(host_.Configs().at(2).unit, 12);
  for (const LogConfigEntry& e : model_.Entries()) EXPECT_FALSE(e.modified);
}

// The delete reaches the host but the add is refused. The write still returns 0; notConfirmed
// names slot 0, and the entry stays marked for another try.
TEST_F(LogConfigLinkTest, ARefusedAddStaysMarkedAndIsReported) {
  host_.SetConfig(0, {0, 0, 0, 0, 30, 255});
  testsupport::SimUnit unit(host_.Rules());
  Connect(unit);
  devicelink::LinkSession link;
  ASSERT_EQ(ReadLogConfigs(link, model_), 0);
  model_.EditCurrent(1, 0, 1, 0);
  host_.RefuseAdds(true);
  const LogConfigWriteResult w = WriteLogConfigs(link, model_);
  EXPECT_EQ(w.result, 0);
  EXPECT_EQ(w.notConfirmed, std::vector<int>{0});
  EXPECT_TRUE(model_.Modified());
  EXPECT_TRUE(model_.Entries()[0].modified);
  EXPECT_TRUE(host_.Configs().empty());  // the unit lost it: the user must know
}

// A unit that never answers makes the read return -1 under the short timing. The model is left
// empty, with no default entry, and a delete fails the same way.
TEST_F(LogConfigLinkTest, ASilentUnitFailsTheLoadKeepingWhatCame) {
  testsupport::SimUnit unit(host_.Rules());
  unit.SetSilent(true);
  Connect(unit);
  devicelink::LinkSession link;
  LogConfigTimings fast{300};
  EXPECT_EQ(ReadLogConfigs(link, model_, {}, fast), -1);
  EXPECT_TRUE(model_.Entries().empty());
  EXPECT_EQ(DeleteLogConfig(link, 0, fast), -1);
}

}  // namespace
}  // namespace hostlogs
