// The Elgal configuration dialog and the port setting dialog on real
// widgets, against a simulated Elgal host on a real pseudo-terminal.
#include <gtest/gtest.h>

#include <fstream>

#include "devicelink/link/connection.h"
#include "devicelink/link/link_state.h"
#include "dialogs/move_card_dlg.h"
#include "hostcfg/edit_port_ext_dlg.h"
#include "hostcfg/elgal_dlg.h"
#include "hostcfg/elgal_tree_adapter.h"
#include "hostcfg/tavix_ivc_dlg.h"
#include "sysdef/state/automation.h"
#include "sysdef/state/control_mode.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_elgal_host.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"

namespace {

using namespace hostcfg;
using devicelink::DeviceType;
using testsupport::SimElgalHost;

class ElgalDialog : public ::testing::Test {
protected:
  // Link state is reset before and after each test. Teardown also closes the port and resets the
  // automation and control modes some tests set, so no test starts from another's state.
  void SetUp() override { devicelink::ResetLinkState(); }
  void TearDown() override {
    devicelink::CommsClosePort();
    devicelink::ResetLinkState();
    sysdef::Automation().mode = sysdef::kAutoNone;
    sysdef::SetControlMode(sysdef::kControlNone);
  }
  // Points the connection at the simulated unit's terminal path, with device and link type equal,
  // and opens it. Port 0 must open with result 0.
  void Connect(testsupport::SimUnit& unit, DeviceType type) {
    devicelink::ConnectionSettings s;
    s.port = unit.Path();
    s.deviceType = type;
    s.linkType = type;
    devicelink::ApplyConnectionSettings(s);
    ASSERT_EQ(devicelink::CommsOpenPort(0), 0);
  }
  // Opening settings for ElgalDlg with link and device type both set to type.
  static ElgalOpening Opening(DeviceType type) {
    ElgalOpening o;
    o.linkType = type;
    o.deviceType = type;
    return o;
  }
  // Walks the tree from the top level one label at a time. It returns kNoItem as soon as a label
  // is missing, so a bad step anywhere gives kNoItem.
  static ui::TreeItem Find(ui::Dialog& d, std::initializer_list<const char*> path) {
    ui::TreeCtrl tree = d.Tree(kElgalTree);
    ui::TreeItem item = ui::kNoItem;
    for (const char* label : path) {
      item = tree.FindChild(item, label);
      if (item == ui::kNoItem) return item;
    }
    return item;
  }
  static std::vector<std::string> TopTexts(ui::Dialog& d) {
    std::vector<std::string> texts;
    ui::TreeCtrl tree = d.Tree(kElgalTree);
    for (ui::TreeItem i = tree.GetChild(ui::kNoItem); i != ui::kNoItem; i = tree.GetNextSibling(i))
      texts.push_back(tree.GetItemText(i));
    return texts;
  }
  // Returns the tail of all from index from on. A from past the end is clamped to size, giving an
  // empty vector instead of an iterator past end().
  static std::vector<std::string> From(const std::vector<std::string>& all, std::size_t from) {
    return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
  }
  testsupport::ScriptedUi ui_;
};

TEST_F(ElgalDialog, ATwoWireHostsCardsEditedMovedProgrammedAndCleared) {
  SimElgalHost host(SimElgalHost::Flavour::TwoWire);
  host.SetCard(0, "digital");
  host.SetCard(1, "digital24");  // a CRTU card's 384 writes would only slow this down
  // The host's din 0-7 at 3:17:1 is expected in the tree as "0-8 = 2W1:17:2". After the move, the
  // tree's 5-1 on 2W1:17:1 is stored on the host as din 5-0 at 3:17:0.
  host.SetPoint("din 0-7", "3:17:1");
  testsupport::SimUnit unit(testsupport::SimDialect::TwoWireHost().With(host.Rules()));
  Connect(unit, DeviceType::TwoWireHost);
  std::size_t programmedFrom = 0;
  ui_.ExpectDialog("Configure Elgal Cards", [&](ui::Dialog& d) {
    // The script gets the dialog as a ui::Dialog. It is the ElgalDlg under test, so the cast
    // reaches its Config.
    auto& dlg = static_cast<ElgalDlg&>(d);
    EXPECT_EQ(d.Template().id, 429);
    EXPECT_EQ(d.Parent(), nullptr);
    EXPECT_FALSE(d.Item(kElgalEnable).IsVisible()) << "a two-wire host's controller is not switched here";
    EXPECT_FALSE(d.Item(kElgalMapping).IsVisible());
    // The cards were read from the host and not saved to a file.
    EXPECT_EQ(d.GetItemText(kElgalFileName), "Read-unsaved");
    // One entry for each of eight slots, labelled with its kind; slots the host did not set read
    // empty.
    EXPECT_EQ(TopTexts(d), (std::vector<std::string>{"Card 0 - digital", "Card 1 - digital24", "Card 2 - empty",
                                                      "Card 3 - empty", "Card 4 - empty", "Card 5 - empty",
                                                      "Card 6 - empty", "Card 7 - empty"}));
    ui::TreeCtrl tree = d.Tree(kElgalTree);
    tree.Expand(Find(d, {"Card 0 - digital"}), true);
    tree.Expand(Find(d, {"Card 0 - digital", "din"}), true);
    EXPECT_NE(Find(d, {"Card 0 - digital", "din", "0-8 = 2W1:17:2"}), ui::kNoItem);
    EXPECT_NE(Find(d, {"Card 1 - digital24", "relay24", "1-24 = ---"}), ui::kNoItem);
    // Cards, groups and points all show the card picture.
    EXPECT_EQ(tree.GetImageCount(), 2);
    for (const ui::TreeItem item : {Find(d, {"Card 0 - digital"}), Find(d, {"Card 0 - digital", "din"}),
                                    Find(d, {"Card 0 - digital", "din", "0-8 = 2W1:17:2"})})
      EXPECT_EQ(tree.GetItemImage(item), kElgalItemImage);
    testsupport::CheckReadableScreenshot(d, "ElgalDlg");

    // A point's port, chosen in the port dialog.
    ui_.ExpectMenu("Edit");
    ui_.ExpectDialog("Edit din port 1:1", [&](ui::Dialog& p) {
      EXPECT_EQ(p.Template().id, 437);
      EXPECT_FALSE(p.Item(3361).IsVisible()) << "only 2-wire #1 is offered";
      EXPECT_TRUE(p.Button(3363).GetCheck());
      EXPECT_EQ(p.Combo(kPortUnitList).GetCurSel(), 0);
      EXPECT_TRUE(p.Item(kPortButtonIds[1]).IsVisible());
      EXPECT_FALSE(p.Item(kPortButtonIds[2]).IsVisible());
      testsupport::CheckReadableScreenshot(p, "EditPortExtDlg");
      // OK before a unit is chosen brings the "valid Port" box and keeps the dialog open. Unit 17
      // and port button 0 are chosen next.
      ui_.ExpectBox("You must select a valid Port", platform::kIdOk);
      ASSERT_TRUE(ui::user::Click(p, ui::IDOK));
      ASSERT_TRUE(ui::user::ChooseItem(p, kPortUnitList, 17));
      EXPECT_FALSE(p.Item(kPortButtonIds[1]).IsEnabled()) << "port 2 of RTU 17 serves din 8 of the group";
      ASSERT_TRUE(ui::user::Click(p, kPortButtonIds[0]));
      ASSERT_TRUE(ui::user::Click(p, ui::IDOK));
    });
    ASSERT_TRUE(ui::user::RightClickTreeItem(d, kElgalTree, Find(d, {"Card 0 - digital", "din", "0-1 = ---"})));
    EXPECT_NE(Find(d, {"Card 0 - digital", "din", "0-1 = 2W1:17:1"}), ui::kNoItem);
    // The edit reaches the configuration. List 1 now holds two-wire 1, unit 17, port 0, where the
    // tree shows :17:1.
    EXPECT_NE(dlg.Config().Lists()[1].FindByPort(sysdef::kElgalTwoWire1, 17, 0), nullptr);

    // Moved to slot 5: the marks say it is not programmed.
    ui_.ExpectMenu("Move");
    ui_.ExpectDialog("Move digital card from Slot 0", [&](ui::Dialog& m) {
      EXPECT_EQ(m.GetItemText(dialogs::kRadioGroupBox), "Move Card in Slot 0 to:");
      // Option 5 is slot 5.
      ASSERT_TRUE(ui::user::Click(m, dialogs::kRadioOptionIds[5]));
      ASSERT_TRUE(ui::user::Click(m, ui::IDOK));
    });
    ASSERT_TRUE(ui::user::RightClickTreeItem(d, kElgalTree, Find(d, {"Card 0 - digital"})));
    EXPECT_EQ(TopTexts(d)[0], "Card 0 - empty");
    EXPECT_EQ(TopTexts(d)[5], "Card 5 - digital");
    EXPECT_NE(Find(d, {"Card 5 - digital", "din", "5-1 = 2W1:17:1"}), ui::kNoItem);
    // The vacated slot 0 is reported as the first one not programmed. After Program it is -1.
    EXPECT_EQ(dlg.Config().FirstUnprogrammedSlot(), 0);

    // Counts the commands before Program, so that From later gives only what Program sent.
    programmedFrom = unit.Commands().size();
    ASSERT_TRUE(ui::user::Click(d, kElgalProgram));
    EXPECT_EQ(dlg.Config().FirstUnprogrammedSlot(), -1);

    // A double click on a card with a kind asks to clear it.
    ui_.ExpectBox("Clear settings of digital card in Slot 5.\nAre you sure?", platform::kIdYes);
    ASSERT_TRUE(ui::user::DoubleClickTreeItem(d, kElgalTree, Find(d, {"Card 5 - digital"})));
    EXPECT_NE(Find(d, {"Card 5 - digital", "relay", "5-1 = ---"}), ui::kNoItem);
    EXPECT_TRUE(dlg.Config().Lists()[1].empty());
    // Cancel after unprogrammed changes asks a WARNING question. No keeps the dialog, Yes closes
    // it.
    ui_.ExpectBox("WARNING", platform::kIdNo);
    ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
    EXPECT_TRUE(d.IsWindowVisible()) << "No keeps the dialog open";
    ui_.ExpectBox("WARNING", platform::kIdYes);
    ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  ElgalDlg dlg(Opening(DeviceType::TwoWireHost));
  dlg.DoModal();
  // Program first sent "quiet" and "ivc show", then set the vacated slot 0 empty; the host ends
  // with digital in slot 5.
  const std::vector<std::string> programmed = From(unit.Commands(), programmedFrom);
  ASSERT_GE(programmed.size(), 3u);
  EXPECT_EQ(programmed[0], "quiet");
  EXPECT_EQ(programmed[1], "ivc show");
  EXPECT_EQ(programmed[2], "elgal card 0 empty");
  EXPECT_EQ(host.Card(5), "digital");
  EXPECT_EQ(host.Card(0), "empty");
  EXPECT_EQ(host.Point("din 5-0"), "3:17:0");
  // The port stays open after this dialog closes, unlike after the time-out below.
  EXPECT_TRUE(devicelink::CommsPortIsOpen());
}

TEST_F(ElgalDialog, ATimeOutWhileReadingSaysConnectionLostAndCloses) {
  testsupport::FakeClock clock;
  // The fake clock drives the time-out while real polling runs in slices of 5.
  clock.SetRealPollSlice(5);
  testsupport::ScopedClock scoped(clock);
  SimElgalHost host(SimElgalHost::Flavour::TwoWire);
  // The test expects this card list to lead to the time-out: the dialog shows "Connection lost",
  // ends with IDCANCEL and closes the port, and no per-card read is sent.
  host.SetRawCardList("card 0 digital\r\ncard 1 crtu\r\nok\r\n");
  testsupport::SimUnit unit(testsupport::SimDialect::TwoWireHost().With(host.Rules()));
  Connect(unit, DeviceType::TwoWireHost);
  ui_.ExpectBox("Connection lost", platform::kIdOk);
  ElgalDlg dlg(Opening(DeviceType::TwoWireHost));
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  EXPECT_FALSE(devicelink::CommsPortIsOpen()) << "released with closing";
  EXPECT_EQ(unit.CountCommand("elgal show card 0"), 0) << "no card read before every kind was known";
}

TEST_F(ElgalDialog, CardFilesOnAKestrumUnit) {
  SimElgalHost host(SimElgalHost::Flavour::Kestrum);
  host.SetCard(2, "analog");
  testsupport::SimUnit unit(testsupport::SimDialect::Host().With(host.Rules()));
  Connect(unit, DeviceType::Kestrum);
  testsupport::TempFolder folder;
  const std::string saved = folder.File("cards.txt");
  // Writes binary, so "\r\n" reaches the file unchanged, and returns the file's path.
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(folder.File(name), std::ios::binary) << text;
    return folder.File(name);
  };
  // The header line, 16 relays on 2:9:i and 8 din make 25 lines. "broken" adds two card lines for
  // 27, though it announces 40.
  std::string digital = "Card 0 is digital\r\n";
  for (int i = 0; i < 16; ++i) digital += "relay " + std::to_string(i) + " = 2:9:" + std::to_string(i) + "\r\n";
  for (int i = 0; i < 8; ++i) digital += "din " + std::to_string(i) + " = 0:0:0\r\n";
  const std::string broken = write("broken.txt", "Lines to follow = 40\r\n" + digital + "Card 1 is empty\r\nCard 3 is digital\r\n");
  const std::string empty = write("empty.txt", "");
  const std::string notHeader = write("cardfirst.txt", "Card 0 is empty\r\n");
  ui_.ExpectDialog("Configure Elgal Cards", [&](ui::Dialog& d) {
    auto& dlg = static_cast<ElgalDlg&>(d);
    EXPECT_TRUE(d.Item(kElgalEnable).IsVisible());
    EXPECT_TRUE(d.Button(kElgalEnable).GetCheck()) << "the applications line names elgal";
    // The analog card read from slot 2 has 16 points.
    EXPECT_EQ(dlg.Config().Card(2).PointCount(), 16);

    ui_.ExpectFile("Save", saved);
    ASSERT_TRUE(ui::user::Click(d, kElgalSave));
    EXPECT_EQ(d.GetItemText(kElgalFileName), saved);
    // The saved file announces 24 lines, the first being "Card 0 is empty", and each line ends in
    // "\r\r\n".
    ASSERT_EQ(testsupport::ReadFileText(saved).rfind("Lines to follow = 24\r\r\nCard 0 is empty\r\r\n", 0), 0u);

    ui_.ExpectFile("Load", broken);
    // The error box shows only the first 44 characters of the path.
    ui_.ExpectBox("Error reading file " + broken.substr(0, 44), platform::kIdOk);
    ASSERT_TRUE(ui::user::Click(d, kElgalLoad));
    EXPECT_EQ(d.GetItemText(kElgalFileName), "Corrupted");
    // The broken load still takes what it read: card 0 digital with point 15 on port 15, and slot
    // 2 now empty.
    EXPECT_EQ(TopTexts(d)[0], "Card 0 - digital");
    EXPECT_EQ(TopTexts(d)[2], "Card 2 - empty");
    EXPECT_EQ(dlg.Config().Card(0).Point(15).port, 15);

    // An empty file and one that starts with a card line, not the header, are each refused.
    // Neither changes the file-name box or the cards from the broken load.
    for (const std::string& path : {empty, notHeader}) {
      ui_.ExpectFile("Load", path);
      ui_.ExpectBox("Error reading file " + path.substr(0, 44), platform::kIdOk);
      ASSERT_TRUE(ui::user::Click(d, kElgalLoad));
      EXPECT_EQ(d.GetItemText(kElgalFileName), "Corrupted") << path << " left the file-name box";
      EXPECT_EQ(TopTexts(d)[0], "Card 0 - digital") << path << " left the cards";
    }

    // Five kinds on a Kestrum unit; a double click on an empty card offers them.
    ui_.ExpectDialog("Change Card 4 (empty type)", [](ui::Dialog& c) {
      EXPECT_TRUE(c.Item(dialogs::kRadioOptionIds[4]).IsVisible());
      EXPECT_EQ(c.GetItemText(dialogs::kRadioOptionIds[3]), "analog");
      ASSERT_TRUE(ui::user::Click(c, dialogs::kRadioOptionIds[3]));
      ASSERT_TRUE(ui::user::Click(c, ui::IDOK));
    });
    ASSERT_TRUE(ui::user::DoubleClickTreeItem(d, kElgalTree, Find(d, {"Card 4 - empty"})));
    EXPECT_EQ(TopTexts(d)[4], "Card 4 - analog");

    // New sets every card empty and names the file "Blank".
    ASSERT_TRUE(ui::user::Click(d, kElgalNew));
    EXPECT_EQ(d.GetItemText(kElgalFileName), "Blank");
    EXPECT_EQ(TopTexts(d)[0], "Card 0 - empty");
    // Loading, a new kind in an empty slot and New leave the slot marks
    // as read: no question on the way out.
    ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  ElgalDlg dlg(Opening(DeviceType::Kestrum));
  dlg.DoModal();
  // "show card 2" reached the unit twice in the whole test.
  EXPECT_EQ(unit.CountCommand("show card 2"), 2);
}

TEST_F(ElgalDialog, TheAutomaticRestoreProgramsMapsAndExits) {
  SimElgalHost host(SimElgalHost::Flavour::Kestrum);
  host.SetCard(1, "digital24");
  testsupport::SimUnit unit(testsupport::SimDialect::Host().With(host.Rules()));
  Connect(unit, DeviceType::Kestrum);
  testsupport::FakeClock clock;
  clock.SetRealPollSlice(5);
  testsupport::ScopedClock scoped(clock);
  // Both modes set here are put back by TearDown.
  sysdef::Automation().mode = sysdef::kAutoRestoreV1Host;
  sysdef::SetControlMode(sysdef::kControlElgal);
  int timer = 0;
  // The script only records the timer id and leaves the dialog to end on its own.
  ui_.ExpectDialog("Configure Elgal Cards", [&](ui::Dialog& d) { timer = static_cast<ElgalDlg&>(d).TimerId(); });
  bool mapped = false;
  // The designer finds no captured system on this unit and says so.
  ui_.ExpectBox(kNoSystemDefinitionText, platform::kIdOk);
  // Checks that "elgal write" was already sent once when the designer opens, then cancels it;
  // ElgalDlg's DoModal still returns IDCANCEL.
  ui_.ExpectDialog("Tavix Host with Elgal", [&](ui::Dialog& m) {
    mapped = unit.CountCommand("elgal write") == 1;
    m.EndDialog(ui::IDCANCEL);
  });
  ElgalDlg dlg(Opening(DeviceType::Kestrum));
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  EXPECT_EQ(timer, 50);
  EXPECT_TRUE(mapped) << "programmed before the designer opened";
  // The digital24 card in slot 1 was set once.
  EXPECT_EQ(unit.CountCommand("set digital24 1"), 1);
  EXPECT_EQ(unit.CountCommand("set elgal 1"), 0) << "the enable state was read and is unchanged";
}

}  // namespace
