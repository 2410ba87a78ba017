// The two-wire RTU setup: its rules, then the dialog driven offscreen as a
// user would against a simulated RTU on a pseudo-terminal, identified by
// its id line as the main dialog identifies it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "devicelink/unit/rtu_id_line.h"
#include "devicelink/unit/unit_identity.h"
#include "tests/support/simunit/commands_since.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_unit.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"
#include "unitsetup/twowire/rtu_setup_dlg.h"
#include "unitsetup/twowire/rtu_setup_rules.h"

namespace unitsetup {
namespace {

// Ids step by two from the first id. Ids past 127 show as "#". An id of 128, a count of zero, or a
// count above the fitted number is invalid. 127 with mask 0x02 leaves no valid id.
TEST(RtuSetupRules, UsedIdsLabel) {
  struct Case {
    int id, count, fitted, mask;
    const char* label;
  };
  const Case cases[] = {
      {10, 2, 4, 0x03, " (Uses IDs  10,12)"},
      {120, 4, 4, 0x0F, " (Uses IDs  120,122,124,126)"},
      {124, 4, 4, 0x0F, " (Uses IDs  124,126,#,#)"},
      {128, 1, 4, 0x01, "(Invalid settings)"},
      {10, 0, 4, 0x00, "(Invalid settings)"},
      {10, 5, 4, 0x0F, "(Invalid settings)"},
      {127, 1, 4, 0x02, "(No valid unit IDs)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(UsedIdsLabel(c.id, c.count, c.fitted, c.mask), c.label);
  }
  // Keeps only the n lowest set bits. 0x5A has bits 0x02, 0x08, 0x10 and 0x40 set, so three of
  // them give 0x1A. Asking for more bits than are set keeps them all.
  EXPECT_EQ(LowestSetBits(0x0F, 2), 0x03);
  EXPECT_EQ(LowestSetBits(0x5A, 3), 0x1A);
  EXPECT_EQ(LowestSetBits(0x0F, 9), 0x0F);
}

TEST(RtuSetupRules, EntriesUpdateRefuses) {
  RtuSetupUnit x8;
  x8.rtuX8 = true;
  // An empty result means the entries are accepted. For an RTUx8 the second entry is the number of
  // ids: four ids from 120 end at 126, but from 122 they would need 128, so they are refused with
  // a text and a caption.
  EXPECT_FALSE(CheckRtuEntries(x8, "120", "4", 0x0F));
  const auto tooMany = CheckRtuEntries(x8, "122", "4", 0x0F);
  ASSERT_TRUE(tooMany);
  EXPECT_EQ(tooMany->text, "Cannot have that many IDs starting from ID 122.\n\nReduce RTU ID or number of IDs");
  EXPECT_EQ(tooMany->caption, "Invalid IDs");
  RtuSetupUnit plain;
  // For a plain RTU the second entry is the pre-empt value. An id that is empty, above 127,
  // negative, split by a space or not a number is refused.
  for (const char* id : {"", "128", "-1", "1 2", "abc"}) {
    SCOPED_TRACE(id);
    const auto refusal = CheckRtuEntries(plain, id, "18", 1);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->text, "Invalid RTU ID");
  }
  // A pre-empt value that is empty, above 255 or not a number is refused.
  for (const char* preempt : {"", "256", "x"}) {
    SCOPED_TRACE(preempt);
    const auto refusal = CheckRtuEntries(plain, "5", preempt, 1);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->text, "Invalid Pre-empt value");
  }
  // Spaces around the id are accepted, and 127 and 255 are the highest accepted values.
  EXPECT_FALSE(CheckRtuEntries(plain, " 127 ", "255", 1));
}

TEST(RtuSetupRules, OpenCircuitWordAndOutputBits) {
  // A plain RTU reads four hex digits after "Cf:". An RTUx8 reads them after "St Cfg:3," and swaps
  // the two bytes, so FEFF becomes FFFE. Fewer than four digits, or a non-hex digit, gives
  // nothing.
  EXPECT_EQ(ParseOpenCircuitWord("Cf:00FC", false), 0x00FCu);
  EXPECT_EQ(ParseOpenCircuitWord("St Cfg:3,FEFF", true), 0xFFFEu) << "an RTUx8 word is byte-swapped";
  EXPECT_FALSE(ParseOpenCircuitWord("Cf:0F", false)) << "four digits or none";
  EXPECT_FALSE(ParseOpenCircuitWord("Cfg:12", true));
  EXPECT_FALSE(ParseOpenCircuitWord("Cf:00G0", false));
  // Outputs 1 and 4 of an RTUx8 using ids 0 and 1: bits 0x1 and 0x200.
  const std::vector<bool> ticked = TickedOutputs(0xFFFFu & ~0x201u, true, 0x03);
  EXPECT_EQ(ticked, (std::vector<bool>{true, false, false, true, false, false, false, false, false, false, false,
                                       false, false, false, false, false}))
      << "rows not in use are never ticked";
  // OutputWordsOf turns the ticks back into words: ticked gives 0x201 and unticked gives 0x102.
  // The unticked word holds only positions within the rows in use.
  const OutputWords words = OutputWordsOf(ticked, true, 0x03);
  EXPECT_EQ(words.ticked, 0x201u);
  EXPECT_EQ(words.unticked, 0x102u);
  // A plain RTU has two boxes: box 1 is bit 0x1 and box 2 is bit 0x2.
  const OutputWords plain = OutputWordsOf({true, false}, false, 1);
  EXPECT_EQ(plain.ticked, 0x1u);
  EXPECT_EQ(plain.unticked, 0x2u);
  // An RTUx8 with mask 0x05 shows three rows, and a plain RTU shows none.
  EXPECT_EQ(OutputRows(true, 0x05), 3);
  EXPECT_EQ(OutputRows(false, 0xFF), 0);
}

class RtuSetupDlgTest : public ::testing::Test {
protected:
  // Each test must call Start before opening the dialog. It builds a simulated RTU from the id
  // line, whether an Ok follows that line, and the reply to the config query, and then opens a
  // two-wire link to it.
  void Start(const std::string& idLine, bool okAfterId, const std::string& cfgReply) {
    devicelink::ResetLinkState();
    unit_ = std::make_unique<testsupport::SimUnit>(
        testsupport::SimDialect::TwoWireRtu().With(testsupport::TwoWireRtuSetupRules(idLine, okAfterId, cfgReply)));
    ASSERT_TRUE(unit_->Ok());
    devicelink::ConnectionSettings s;
    s.port = unit_->Path();
    s.deviceType = s.linkType = devicelink::DeviceType::TwoWireRtu;
    devicelink::ApplyConnectionSettings(s);
    ASSERT_EQ(devicelink::CommsOpenPort(0), 0);
  }
  void TearDown() override {
    devicelink::CommsClosePort();
    devicelink::ResetLinkState();
  }
  RtuSetupOpening Opening() {
    RtuSetupOpening opening;
    // Identification runs inside a scoped LinkSession, which has ended before the dialog uses the
    // link. Only an accepted result fills the unit, which is built from the reported version.
    opening.identify = [](RtuSetupUnit& unit) {
      devicelink::UnitIdentity identity;
      devicelink::IdentifyServices services;
      devicelink::IdentifyContext context;
      context.systemKind = devicelink::SystemKind::TwoWire;
      devicelink::IdentifyResult result;
      {
        devicelink::LinkSession link;
        result = devicelink::IdentifyConnectedDevice(link, identity, context, services);
      }
      if (result.outcome != devicelink::IdentifyOutcome::Accepted) return false;
      unit = IdentifiedRtu(identity.unit.unitVersion);
      return true;
    };
    return opening;
  }
  std::vector<std::string> CommandsSince(std::size_t first) { return testsupport::CommandsSince(*unit_, first); }
  std::unique_ptr<testsupport::SimUnit> unit_;
  testsupport::ScriptedUi script_;
};

TEST_F(RtuSetupDlgTest, RtuX8IdsAndOpenCircuitDetection) {
  // The "IDa" line makes the unit an RTUx8. Its config word FEFF is byte-swapped to FFFE, so only
  // output 1's bit is clear.
  Start("IDa:10,0,0311,862000777,3F/0F,00", false, "cfg\r\nSt Cfg:3,FEFF\r\n");
  std::size_t first = 0;
  script_.ExpectDialog("Setup Two-wire RTUx8", [&](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kRtuCountLabelId), "Num IDs to use:");
    EXPECT_EQ(d.GetItemText(kRtuCountRangeId), "1-4");
    EXPECT_EQ(d.GetItemText(kRtuUsedIdsId), " (Uses IDs  10,12,14,16)");
    EXPECT_TRUE(d.Button(kRtuFirstOutputId).GetCheck()) << "output 1's bit is clear in the word";
    EXPECT_FALSE(d.Button(kRtuFirstOutputId + 1).GetCheck());
    EXPECT_FALSE(d.Item(kRtuFirstOutputId + 8).IsVisible()) << "four ids in use show four rows";
    testsupport::CheckReadableScreenshot(d, "rtu_setup_x8");
    const int height = d.GetClientRect().Height();
    // Setting the count to 2 shortens both the id label and the dialog.
    ASSERT_TRUE(ui::user::TypeText(d, kRtuCountEditId, "2"));
    EXPECT_EQ(d.GetItemText(kRtuUsedIdsId), " (Uses IDs  10,12)");
    EXPECT_LT(d.GetClientRect().Height(), height) << "two rows fewer";
    ASSERT_TRUE(ui::user::TypeText(d, kRtuCountEditId, "4"));
    ASSERT_TRUE(ui::user::TypeText(d, kRtuIdEditId, "122"));
    // The count is taken before the refused OK, so the comparison below shows that the refusal
    // sent nothing.
    first = unit_->Commands().size();
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
    EXPECT_TRUE(d.HasWindow()) << "the refusal keeps the dialog open";
    ASSERT_TRUE(ui::user::TypeText(d, kRtuIdEditId, "120"));
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  script_.ExpectBox("Cannot have that many IDs starting from ID 122.", ui::IDOK);
  Setup2WRTUDlg dlg(nullptr, Opening());
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  // Output 1 ticked; outputs 2 to 8 of the four rows unticked.
  EXPECT_EQ(CommandsSince(first), (std::vector<std::string>{"id 120 F", "oc 1 F0E", "save"}));
  // After programming, the connected RTU record holds the new id.
  EXPECT_EQ(devicelink::ConnectedRtu().rtuId, 120);
}

TEST_F(RtuSetupDlgTest, PlainRtuBelowTheFeatureSendsNoFlag) {
  // With this version there are no output boxes, so no flag command is sent. The pre-empt value
  // 300 is refused by a box before 20 and id 7 are accepted.
  Start("ID:5,18,0134,733000042", true, "");
  std::size_t first = 0;
  script_.ExpectDialog("Setup Two-wire RTU", [&](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kRtuIdEditId), "5");
    EXPECT_EQ(d.GetItemText(kRtuCountEditId), "18");
    for (int box = 0; box < kRtuOutputBoxes; ++box) EXPECT_FALSE(d.Item(kRtuFirstOutputId + box).IsVisible());
    testsupport::CheckReadableScreenshot(d, "rtu_setup_plain");
    first = unit_->Commands().size();
    ASSERT_TRUE(ui::user::TypeText(d, kRtuCountEditId, "300"));
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
    ASSERT_TRUE(ui::user::TypeText(d, kRtuCountEditId, "20"));
    ASSERT_TRUE(ui::user::TypeText(d, kRtuIdEditId, "7"));
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  script_.ExpectBox("Invalid Pre-empt value", ui::IDOK);
  Setup2WRTUDlg dlg(nullptr, Opening());
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_EQ(CommandsSince(first), (std::vector<std::string>{"id 7", "pre 20", "save"}));
}

TEST_F(RtuSetupDlgTest, PlainRtuWithDetectionSendsItsFlagWord) {
  // The config word 00FE has only bit 0 clear, so output 1 starts ticked and output 2 starts
  // unticked. The two clicks swap them.
  Start("ID:5,18,0160,733000042", true, "cfg\r\nCf:00FE\r\nOk\r\n");
  std::size_t first = 0;
  script_.ExpectDialog("Setup Two-wire RTU", [&](ui::Dialog& d) {
    EXPECT_TRUE(d.Item(kRtuFirstOutputId + 1).IsVisible());
    EXPECT_FALSE(d.Item(kRtuFirstOutputId + 2).IsVisible()) << "one row on a plain RTU";
    EXPECT_TRUE(d.Button(kRtuFirstOutputId).GetCheck());
    EXPECT_FALSE(d.Button(kRtuFirstOutputId + 1).GetCheck());
    first = unit_->Commands().size();
    ASSERT_TRUE(ui::user::Click(d, kRtuFirstOutputId + 1));
    ASSERT_TRUE(ui::user::Click(d, kRtuFirstOutputId));
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  Setup2WRTUDlg dlg(nullptr, Opening());
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  // Output 2 ticked, output 1 not: 2 + 256 x 1.
  EXPECT_EQ(CommandsSince(first), (std::vector<std::string>{"id 5", "flag 102", "pre 18", "save"}));
}

TEST_F(RtuSetupDlgTest, AnRtuThatStopsAnsweringIsConnectionLost) {
  // The unit goes silent once the dialog is open. OK then reports "Connection lost", the dialog
  // still ends with IDOK, and the port is closed.
  Start("IDa:10,0,0210,862000777,3F/0F,00", false, "");
  script_.ExpectDialog("Setup Two-wire RTUx8", [&](ui::Dialog& d) {
    unit_->SetSilent(true);
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  script_.ExpectBox("Connection lost", ui::IDOK);
  Setup2WRTUDlg dlg(nullptr, Opening());
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_FALSE(devicelink::LinkPortOpen()) << "the link is released";
}

}  // namespace
}  // namespace unitsetup
