// The host I/O mapping designer offscreen: opened over the simulated v1 host
// on a pseudo-terminal, or offline, driven through its controls as a person
// would, with the map files it saves and loads.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "hostcfg/edit_list_name_dlg.h"
#include "hostcfg/logic/designer/map_file.h"
#include "hostcfg/tavix_ivc_dlg.h"
#include "platform/files.h"
#include "sysdef/state/control_mode.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/simunit/monitor_host_rules.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace hostcfg {
namespace {

// Unit ESNs the simulated host reports; tests find units by this exact text with FindUnitByEsnText
// and match it inside list rows, titles and message boxes.
constexpr const char* kEsnA = "0826000000000A01";  // DO DO | DI DI DO DO
// SetUp gives unit B the card codes 848 and 776, and the mux test checks that no free row carries
// this ESN.
constexpr const char* kEsnB = "0848000000000B02";  // on the 776 platform: never free
constexpr const char* kEsnD = "0753000000000D04";  // DI DI DO | DO DO DI DI

// The I/O of the held system at network, unit ESN, card and index.
sysdef::TreeIoEntry* IoAt(sysdef::SystemTree* tree, int network, const std::string& esn, int card, int io) {
  // Each level yields null when its parent is missing, so a wrong network, ESN or card gives
  // nullptr instead of a dereference, and callers assert on that.
  sysdef::NetNode* net = tree ? tree->FindNetwork(network) : nullptr;
  sysdef::UnitNode* unit = net ? net->FindUnitByEsnText(esn) : nullptr;
  sysdef::CardNode* c = unit ? unit->FindCard(card) : nullptr;
  // The card and I/O indexes count from 0, so IoAt(tree, 1, kEsnA, 0, 0) is the item the tree
  // labels "I/O 1"; an index at or past IoCount gives nullptr.
  return c && io < c->IoCount() ? &c->Io(io) : nullptr;
}

// The item of the tree control under `parent` whose text starts with `start`.
ui::TreeItem ChildStarting(ui::TreeCtrl tree, ui::TreeItem parent, const std::string& start) {
  // Only the direct children of parent are scanned, in sibling order, and the first match wins;
  // rfind(start, 0) == 0 is a prefix test, so "Unit <esn>" matches whatever follows on the label.
  for (ui::TreeItem i = tree.GetChild(parent); i != ui::kNoItem; i = tree.GetNextSibling(i))
    if (tree.GetItemText(i).rfind(start, 0) == 0) return i;
  // Callers assert against kNoItem before using the result.
  return ui::kNoItem;
}

// Reads a saved map file whole so the tests can match its lines or edit it into new files.
std::string ReadText(const std::string& path) {
  std::string text;
  platform::ReadWholeFile(path, text);
  return text;
}

// Each test runs the designer against a simulated monitor host through LinkTest; SetUp describes
// the system the host reports, and TearDown restores the process-wide modes the tests change so
// one test cannot leak them into the next.
class TavixIvcDlgTest : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    // Three units with two card codes each: A and B on network 1 and D on network 2; the first
    // list gives the networks.
    host_.SetSystem({{1, 0, ""}, {2, 1, kEsnA}},
                    {Unit(1, 1, kEsnA, {826, 758}), Unit(1, 2, kEsnB, {848, 776}), Unit(2, 1, kEsnD, {753, 848})});
    // With no map lines every I/O starts free, unless a test sets lines before it opens a
    // designer.
    host_.SetMapLines({});
    // Canned reply to "show units": one line for unit A, then "ok", with "\r\n" endings.
    host_.SetListing("show units",
                     std::string("Net 1   Unit   1 FW=2.75      (") + kEsnA + ") state=128 f=0000 d=0\r\nok\r\n");
  }
  void TearDown() override {
    // Control mode, playback flag, IVC variant, advanced mode and the mapping view are global, so
    // each is put back before the link is torn down.
    sysdef::SetControlMode(sysdef::kControlNone);
    sysdef::ControlModes().playbackSetupFlag.store(false);
    sysdef::ControlModes().ivcVariant.store(sysdef::kIvcVariantPro);
    devicelink::Comms().advancedMode = false;
    // The tree-view test leaves this at 2 on purpose, so it must be cleared here.
    MappingViewState() = 0;
    LinkTest::TearDown();
  }
  // Only the first two of the six card slots get codes; the rest stay 0.
  static testsupport::SimMonitorUnit Unit(int network, int id, const std::string& esn, std::array<int, 2> cards) {
    testsupport::SimMonitorUnit u;
    u.network = network, u.id = id, u.esn = esn, u.cards = {cards[0], cards[1], 0, 0, 0, 0};
    return u;
  }
  // Opens the link as a v1 host; tests that skip this run the designer offline.
  void Connect() { Open(unit_, devicelink::DeviceType::HostV1); }
  std::string Path(const std::string& name) const { return folder_.File(name); }

  // Expectations queued here answer the dialogs, boxes, menus and file pickers in the order the
  // designer opens them, so each must be queued before the click that triggers it.
  testsupport::ScriptedUi script_;
  testsupport::SimMonitorHost host_;
  // Built from host_.Rules(), so host_ has to be declared above unit_: members are initialised in
  // declaration order.
  testsupport::SimUnit unit_{host_.Rules()};
  // The files the dialogs read and write: the test's own, removed with it.
  testsupport::TempFolder folder_;
};

TEST_F(TavixIvcDlgTest, AParallelHostGetsTheTabsOfItsCardsOrClosesWithoutThem) {
  Connect();
  sysdef::SetControlMode(sysdef::kControlParallel);
  const struct {
    std::vector<int> cards;
    std::vector<std::string> tabs;
  } cases[] = {{{788, 771}, {"Inputs"}}, {{737, 788}, {"Outputs", "Inputs"}}, {{737}, {"Outputs"}}};
  for (const auto& c : cases) {
    // A new dialog per case, since each DoModal runs its own modal loop.
    TavixIVCDlg dlg;
    dlg.hostCardCodes = c.cards;
    dlg.unitVersion = "v1.86";
    script_.ExpectDialog("Tavix Host with Parallel Control", [&](ui::Dialog& d) {
      ui::TabCtrl tabs = d.Tab(kIvcTabs);
      ASSERT_EQ(tabs.GetItemCount(), static_cast<int>(c.tabs.size()));
      // The first tab sets the starting page and the free label, so the {737, 788} case opens on
      // Outputs.
      EXPECT_EQ(dlg.Designer()->Page(), c.tabs[0] == "Inputs" ? kPageInputs : kPageOutputs);
      EXPECT_EQ(d.GetItemText(kIvcFreeLabel), c.tabs[0] == "Inputs" ? "Free Inputs:" : "Free Outputs:");
      ui::TreeCtrl tree = d.Tree(kIvcTree);
      EXPECT_EQ(tree.GetItemText(tree.GetChild(ui::kNoItem)), "Tavix System (Captured view)");
      // Matches the single unit listed in the canned "show units" reply.
      EXPECT_EQ(dlg.LiveBase(), kEsnA);
      EXPECT_TRUE(d.Item(kIvcRead).IsEnabled());
      // The point combo is one line high, like the name beside it, not a box
      // over the lists below.
      EXPECT_LE(d.Item(kIvcPoint).GetRect().Height(), d.Item(kIvcName).GetRect().Height());
      // Only the two-tab case takes a screenshot, so one image is made per run.
      if (c.tabs.size() == 2) { EXPECT_FALSE(testsupport::CheckReadableScreenshot(d, "tavix_ivc_parallel").empty()); }
      // Cancel ends the modal loop, which is why DoModal returns IDCANCEL below.
      ui::user::Click(d, ui::IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  }
  // With only card 771 the designer shows its box, closes without a dialog and builds no system,
  // so System() stays null.
  TavixIVCDlg without;
  without.hostCardCodes = {771};
  script_.ExpectBox("You need to install parallel cards.", platform::kIdOk);
  EXPECT_EQ(without.DoModal(), ui::IDCANCEL);
  EXPECT_EQ(without.System(), nullptr);
}

TEST_F(TavixIvcDlgTest, MuxPointsAttachDetachAndStepThroughTheLists) {
  Connect();
  sysdef::SetControlMode(sysdef::kControlIvcMux);
  TavixIVCDlg dlg;
  script_.ExpectDialog("Tavix Host with IVC-MUX", [&](ui::Dialog& d) {
    ASSERT_TRUE(d.Item(kIvcMuxChannel).IsVisible());
    EXPECT_LE(d.Item(kIvcMuxChannel).GetRect().Height(), d.Item(kIvcName).GetRect().Height());
    // ChooseItem indexes from 0: channel row 2 and point row 16 name "IVC 3 Output 17".
    ASSERT_TRUE(ui::user::ChooseItem(d, kIvcMuxChannel, 2));
    ASSERT_TRUE(ui::user::ChooseItem(d, kIvcPoint, 16));
    EXPECT_EQ(d.GetItemText(kIvcName), "IVC 3 Output 17");
    // Free DOs of the units on two cards whose platform is not 776: A's four
    // and D's three.
    ui::ListBoxCtrl free = d.ListBox(kIvcFreeMulti);
    ASSERT_EQ(free.GetCount(), 7);
    EXPECT_EQ(d.GetItemText(kIvcFreeCount), "7");
    for (int row = 0; row < free.GetCount(); ++row) EXPECT_EQ(free.GetItemText(row).find(kEsnB), std::string::npos);
    // Rows are found by their exact text, so the order of the free list does not matter.
    const int first = free.FindStringExact(std::string("1:") + kEsnA + ":0.1");
    const int second = free.FindStringExact(std::string("1:") + kEsnA + ":0.2");
    ASSERT_TRUE(ui::user::SelectItems(d, kIvcFreeMulti, {first, second}));
    ASSERT_TRUE(ui::user::Click(d, kIvcAttach));
    // Several DOs follow one point.
    EXPECT_EQ(d.ListBox(kIvcActivated).GetCount(), 2);
    EXPECT_EQ(d.GetItemText(kIvcActivatedCount), "2");
    // Two of the seven free DOs went to the point: 7 - 2 = 5.
    EXPECT_EQ(d.GetItemText(kIvcFreeCount), "5");
    sysdef::TreeIoEntry* io = IoAt(dlg.System(), 1, kEsnA, 0, 0);
    ASSERT_NE(io, nullptr);
    // The I/O keeps the point as a number, which the tree shows by name.
    EXPECT_EQ(PointValue(*io), 529);
    EXPECT_EQ(d.Tree(kIvcTree).GetItemText(io->item), "I/O 1 [DO] = IVC 3 Output 17");
    // Detach with nothing chosen takes the first.
    ASSERT_TRUE(ui::user::Click(d, kIvcDetach));
    // The activated list drops from 2 to 1, and the other DO stays attached.
    EXPECT_EQ(d.ListBox(kIvcActivated).GetCount(), 1);

    // Inputs: one DI a point.
    ASSERT_TRUE(ui::user::SelectTab(d, kIvcTabs, 1));
    EXPECT_EQ(d.GetItemText(kIvcActivatedLabel), "Inputs Activated:");
    EXPECT_FALSE(d.Item(kIvcFreeMulti).IsVisible());
    ASSERT_TRUE(ui::user::ChooseItem(d, kIvcFreeSingle, 0));
    ASSERT_TRUE(ui::user::Click(d, kIvcAttach));
    EXPECT_EQ(d.GetItemText(kIvcActivatedCount), "1");
    // The point now holds its one DI, so both attach buttons are disabled.
    EXPECT_FALSE(d.Item(kIvcAttach).IsEnabled());
    EXPECT_FALSE(d.Item(kIvcOneToOne).IsEnabled());

    // "1:1" on the last point attaches and leaves no point chosen.
    ASSERT_TRUE(ui::user::ChooseItem(d, kIvcPoint, 255));
    ASSERT_TRUE(ui::user::Click(d, kIvcOneToOne));
    // -1 is no selection, and the name box empties with it.
    EXPECT_EQ(d.Combo(kIvcPoint).GetCurSel(), -1);
    EXPECT_EQ(d.GetItemText(kIvcName), "");
    // The spin's up arrow on point 1 wraps to the last point.
    ASSERT_TRUE(ui::user::ChooseItem(d, kIvcPoint, 0));
    ASSERT_TRUE(ui::user::PressKey(d, kIvcSpin, ui::VK_UP));
    // Row 255 is point 256, the last of the mux points.
    EXPECT_EQ(d.Combo(kIvcPoint).GetCurSel(), 255);
    EXPECT_EQ(d.GetItemText(kIvcName), "IVC 3 Input 256");

    // "&Clear Settings" frees every I/O.
    ASSERT_TRUE(ui::user::Click(d, kIvcClearSettings));
    // The filename label reads "Blank" once the settings are cleared.
    EXPECT_EQ(d.GetItemText(kIvcFilename), "Blank");
    bool anyMapped = false;
    // ForEachIo visits every I/O of the system; only the entry argument is used here.
    ForEachIo(*dlg.System(), [&](auto&, auto&, auto&, sysdef::TreeIoEntry& e) { anyMapped |= PointValue(e) != 0; });
    EXPECT_FALSE(anyMapped);
    EXPECT_EQ(d.GetItemText(kIvcFreeCount), "6");  // every DI of A and D
    ui::user::Click(d, ui::IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  // Closing drops the designer's system, so System() is null after DoModal.
  EXPECT_EQ(dlg.System(), nullptr);
}

TEST_F(TavixIvcDlgTest, TreeViewClearsCardsAndIosAndEditsTheirPoint) {
  Connect();
  // Set before the dialog opens: A's card 1, I/O 1 gets Input 5 and D's card 0, I/O 1 gets Input
  // 7, which IoAt reads as index 0 on those cards.
  host_.SetMapLines({std::string("Unit ") + kEsnA + " I/O 1.1 Input 5", std::string("Unit ") + kEsnD + " I/O 0.1 Input 7"});
  sysdef::SetControlMode(sysdef::kControlModbus);
  TavixIVCDlg dlg;
  script_.ExpectDialog("Tavix Host with Modbus-2560", [&](ui::Dialog& d) {
    // Modbus-2560 offers 2560 points, and the last, at index 2559, reads "2560".
    EXPECT_EQ(d.Combo(kIvcPoint).GetCount(), 2560);
    EXPECT_EQ(d.Combo(kIvcPoint).GetItemText(2559), "2560");
    // Change View swaps the lists for the tree, which is why the free list hides.
    ASSERT_TRUE(ui::user::Click(d, kIvcChangeView));
    ASSERT_TRUE(d.Item(kIvcTree).IsVisible());
    EXPECT_FALSE(d.Item(kIvcFreeMulti).IsVisible());
    ui::TreeCtrl tree = d.Tree(kIvcTree);
    const ui::TreeItem root = tree.GetChild(ui::kNoItem);
    const ui::TreeItem net1 = tree.FindChild(root, "Network 1");
    const ui::TreeItem unitA = ChildStarting(tree, net1, std::string("Unit ") + kEsnA);
    ASSERT_NE(unitA, ui::kNoItem);
    // Unit A's card 1 carries code 758 in SetUp, hence this label.
    const ui::TreeItem platform = tree.FindChild(unitA, "Card 1 - 758");
    ASSERT_NE(platform, ui::kNoItem);

    // "&Clear" on a unit changes nothing and asks nothing.
    script_.ExpectMenu("Clear");
    ASSERT_TRUE(ui::user::RightClickTreeItem(d, kIvcTree, unitA));
    sysdef::TreeIoEntry* di = IoAt(dlg.System(), 1, kEsnA, 1, 0);
    ASSERT_NE(di, nullptr);
    EXPECT_EQ(PointValue(*di), 5);

    // "&Edit" on a DI: another DI's point is not offered; "Unused" unmaps it.
    const ui::TreeItem diItem = di->item;
    EXPECT_EQ(tree.GetItemText(diItem), "I/O 1 [DI] = Modbus Input 5");
    script_.ExpectMenu("Edit");
    script_.ExpectDialog(std::string("Edit I/O 1 on Card 1, unit ") + kEsnA, [&](ui::Dialog& e) {
      ui::ComboCtrl choices = e.Combo(kEditListChoice);
      EXPECT_EQ(choices.GetItemText(0), "Unused");
      EXPECT_EQ(choices.GetItemText(choices.GetCurSel()), "5");
      EXPECT_EQ(choices.FindStringExact("7"), -1);  // fed by D's DI
      EXPECT_GE(choices.FindStringExact("8"), 0);
      EXPECT_EQ(e.GetItemText(kEditListName), "Modbus Input 5");
      EXPECT_LE(e.Item(kEditListChoice).GetRect().Height(), e.Item(kEditListName).GetRect().Height());
      EXPECT_FALSE(testsupport::CheckReadableScreenshot(e, "edit_list_name").empty());
      // Row 0 is "Unused", and choosing it empties the name box.
      ASSERT_TRUE(ui::user::ChooseItem(e, kEditListChoice, 0));
      EXPECT_EQ(e.GetItemText(kEditListName), "");
      ui::user::Click(e, ui::IDOK);
    });
    // The right-click uses both queued answers in order: the menu item, then the edit dialog.
    ASSERT_TRUE(ui::user::RightClickTreeItem(d, kIvcTree, diItem));
    EXPECT_EQ(PointValue(*di), 0);
    EXPECT_EQ(tree.GetItemText(diItem), "I/O 1 [DI] = Unused");

    // Card "&Clear": the card's type before its number, No the default.
    sysdef::TreeIoEntry* dOut = IoAt(dlg.System(), 2, kEsnD, 0, 0);
    ASSERT_NE(dOut, nullptr);
    // A card's tree item is the parent of its I/O items.
    const ui::TreeItem cardD = tree.GetParent(dOut->item);
    // No is tried first because Yes clears for good: No must keep 7 and Yes must leave 0.
    for (int answer : {platform::kIdNo, platform::kIdYes}) {
      script_.ExpectMenu("Clear");
      script_.ExpectBox(std::string("Clear settings of all I/O ports in 753 Card 0 in unit ") + kEsnD +
                            ".\nAre you sure?",
                        answer);
      ASSERT_TRUE(ui::user::RightClickTreeItem(d, kIvcTree, cardD));
      EXPECT_EQ(PointValue(*dOut), answer == platform::kIdNo ? 7 : 0);
    }
    EXPECT_FALSE(testsupport::CheckReadableScreenshot(d, "tavix_ivc_tree_view").empty());
    ui::user::Click(d, ui::IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_EQ(MappingViewState(), 2);  // kept for the next designer
}

TEST_F(TavixIvcDlgTest, AMuxFileSavedLoadsBackQuietlyAndAFileWithAnExtraUnitAsksFirst) {
  Connect();
  host_.SetMapLines({std::string("Unit ") + kEsnA + " I/O 0.1 Output 529"});
  sysdef::SetControlMode(sysdef::kControlIvcMux);
  devicelink::Comms().advancedMode = false;
  const std::string saved = Path("mux.txt");
  const std::string extra = Path("extra.txt");
  TavixIVCDlg dlg;
  script_.ExpectDialog("Tavix Host with IVC-MUX", [&](ui::Dialog& d) {
    // The empty first argument matches the picker, which is answered with the temp path.
    script_.ExpectFile("", saved);
    ASSERT_TRUE(ui::user::Click(d, kIvcSave));
    const std::string text = ReadText(saved);
    // rfind(..., 0) == 0 requires the file to begin with the header and the first mapping line.
    EXPECT_EQ(text.rfind("Tavix IVC config\r\nIVC 1 Output   1 = IVC 1 Output 1\r\n", 0), 0u);
    EXPECT_NE(text.find("I/O 1 [DO] = IVC 3 Output 17\r\n"), std::string::npos);
    EXPECT_EQ(d.GetItemText(kIvcFilename), "mux.txt");

    // Loading it back against the same system: no alert, nothing changes.
    script_.ExpectFile("", saved);
    ASSERT_TRUE(ui::user::Click(d, kIvcLoad));
    ui::TreeCtrl tree = d.Tree(kIvcTree);
    // After a load the root label changes from Captured view to Loaded view.
    EXPECT_EQ(tree.GetItemText(tree.GetChild(ui::kNoItem)), "Tavix System (Loaded view)");
    sysdef::TreeIoEntry* out = IoAt(dlg.System(), 1, kEsnA, 0, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(PointValue(*out), 529);

    // The same file with a unit the host lacks and A's output left free.
    std::string changed = text;
    // 28 is the length of "I/O 1 [DO] = IVC 3 Output 17", so exactly that mapping is replaced.
    changed.replace(changed.find("I/O 1 [DO] = IVC 3 Output 17"), 28, "I/O 1 [DO] = Unused");
    // 5 is the length of "End\r\n"; the extra unit goes in before it, so the file still ends with
    // End.
    changed.replace(changed.find("End\r\n"), 5,
                    "Unit 0000000000000E05\r\nCard 0 - 826\r\nI/O 1 [DO] = IVC 1 Output 4\r\nEnd\r\n");
    ASSERT_TRUE(platform::WriteFileAtomic(extra, changed));
    script_.ExpectFile("", extra);
    // The alert lists the unknown unit and A's I/O that the file changes; OK closes it and the
    // load goes on.
    script_.ExpectDialog("Compatability Alert", [&](ui::Dialog& a) {
      EXPECT_EQ(a.ListBox(3200).GetCount(), 1);
      EXPECT_EQ(a.ListBox(3200).GetItemText(0), "Unit 0000000000000E05");
      EXPECT_EQ(a.ListBox(4249).GetItemText(0), std::string("Unit ") + kEsnA + " Card 0 IO 1");
      EXPECT_NE(a.GetItemText(4248).find("\t1 of them are unavailable."), std::string::npos);
      EXPECT_FALSE(a.Item(3004).IsVisible());
      ui::user::Click(a, ui::IDOK);
    });
    ASSERT_TRUE(ui::user::Click(d, kIvcLoad));
    out = IoAt(dlg.System(), 1, kEsnA, 0, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(PointValue(*out), 0);  // "&Yes" freed it
    EXPECT_EQ(d.GetItemText(kIvcFilename), "extra.txt");

    // A file without "End": the read error, and "Filename:" keeps its "Loading...".
    const std::string cut = Path("cut.txt");
    // The cut falls just before "End\r\n", leaving a file whose only fault is the missing end
    // marker.
    ASSERT_TRUE(platform::WriteFileAtomic(cut, text.substr(0, text.find("End\r\n"))));
    script_.ExpectFile("", cut);
    script_.ExpectBox("Error reading file cut.txt", platform::kIdOk);
    ASSERT_TRUE(ui::user::Click(d, kIvcLoad));
    EXPECT_EQ(d.GetItemText(kIvcFilename), "Loading...");

    // A MODBUS file is no IVC file.
    const std::string modbus = Path("modbus.txt");
    ASSERT_TRUE(platform::WriteFileAtomic(modbus, "Tavix Modbus config\r\nEnd\r\n"));
    script_.ExpectFile("", modbus);
    // The header is read first, so a Modbus header is refused before any body line is read.
    script_.ExpectBox("Error: File modbus.txt\r\nis not an Tavix IVC config file.", platform::kIdOk);
    ASSERT_TRUE(ui::user::Click(d, kIvcLoad));
    ui::user::Click(d, ui::IDCANCEL);
  });
  dlg.DoModal();
}

// No Connect here: the designer runs offline and must build its system from the file.
TEST_F(TavixIvcDlgTest, OfflineTheDesignerWarnsAndBuildsTheSystemFromAFile) {
  sysdef::SetControlMode(sysdef::kControlModbus);
  const std::string file = Path("built.txt");
  // Two units, each with cards 826 and 758, and one DO of the first unit mapped to Modbus Output
  // 12.
  ASSERT_TRUE(platform::WriteFileAtomic(file, "Tavix Modbus config\r\n\r\nNetwork 1\r\nUnit 0000000000000A01\r\n"
                                              "Card 0 - 826\r\nI/O 1 [DO] = Modbus Output 12\r\nCard 1 - 758\r\n"
                                              "Unit 0000000000000A02\r\nCard 0 - 826\r\nCard 1 - 758\r\nEnd\r\n"));
  TavixIVCDlg dlg;
  // Queued before the dialog, since the warning comes before the designer opens.
  script_.ExpectBox(kNoSystemDefinitionText, platform::kIdOk);
  script_.ExpectDialog("Tavix Host with Modbus-2560", [&](ui::Dialog& d) {
    // Offline, Read and Program are disabled.
    EXPECT_FALSE(d.Item(kIvcRead).IsEnabled());
    EXPECT_FALSE(d.Item(kIvcProgram).IsEnabled());
    script_.ExpectFile("", file);
    ASSERT_TRUE(ui::user::Click(d, kIvcLoad));
    sysdef::SystemTree* tree = dlg.System();
    ASSERT_NE(tree, nullptr);
    sysdef::NetNode* net = tree->FindNetwork(1);
    ASSERT_NE(net, nullptr);
    ASSERT_EQ(net->UnitCount(), 2);
    // UnitAt counts from 0, so UnitAt(1) is the second unit, whose id is 2.
    EXPECT_EQ(net->UnitAt(1)->id, 2);
    EXPECT_EQ(PointValue(*IoAt(tree, 1, "0000000000000A01", 0, 0)), 12);
    EXPECT_EQ(d.GetItemText(kIvcFreeCount), "7");  // four DOs of A less one, four of the second unit
    ui::user::Click(d, ui::IDCANCEL);
  });
  dlg.DoModal();
}

TEST_F(TavixIvcDlgTest, PlaybackWithoutMappedInputsWarnsAndCloses) {
  Connect();
  sysdef::SetControlMode(sysdef::kControlParallel);
  sysdef::ControlModes().playbackSetupFlag.store(true);
  TavixIVCDlg dlg;
  dlg.hostCardCodes = {737, 788};
  // Nothing is mapped yet, so the box is shown and DoModal returns IDCANCEL without a dialog.
  script_.ExpectBox("Playback can only operate on mapped inputs.", platform::kIdOk);
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);

  // The host maps A's first DI to input 5, which playback slot 5 replays.
  host_.SetMapLines({std::string("Unit ") + kEsnA + " I/O 1.1 Parallel In5"});
  TavixIVCDlg mapped;
  // Card 788 alone gives a single inputs tab, as in the parallel test.
  mapped.hostCardCodes = {788};
  script_.ExpectDialog("Configure Playback", [&](ui::Dialog& d) {
    EXPECT_EQ(d.Tab(kIvcTabs).GetItemCount(), 1);
    EXPECT_EQ(d.GetItemText(kIvcFreeLabel), "Available Mapped Inputs:");
    EXPECT_FALSE(d.Item(kIvcChangeView).IsVisible());
    // Playback slots index from 0, so slot 5 is Playback()[4].
    EXPECT_EQ(mapped.Designer()->Playback()[4].value, 5);
    EXPECT_EQ(d.ListBox(kIvcFreeSingle).GetCount(), 0);  // a slot already replays it
    // Choosing point row 4 shows the one input that slot replays.
    EXPECT_TRUE(ui::user::ChooseItem(d, kIvcPoint, 4));
    EXPECT_EQ(d.ListBox(kIvcActivated).GetCount(), 1);
    // "&Clear Settings" empties the slots and leaves the mapping.
    EXPECT_TRUE(ui::user::Click(d, kIvcClearSettings));
    EXPECT_EQ(mapped.Designer()->Playback()[4].value, 0);
    // A's DI on card 1, index 0, keeps point 5; only the playback slots were emptied.
    EXPECT_EQ(PointValue(*IoAt(mapped.System(), 1, kEsnA, 1, 0)), 5);
    // With no slot replaying it, the mapped input is offered again.
    EXPECT_EQ(d.ListBox(kIvcFreeSingle).GetCount(), 1);
    EXPECT_TRUE(ui::user::ChooseItem(d, kIvcPoint, 0));
    EXPECT_TRUE(ui::user::ChooseItem(d, kIvcFreeSingle, 0));
    EXPECT_TRUE(ui::user::Click(d, kIvcAttach));
    // Slot 1, index 0, now replays input 5, and the offer list empties once more.
    EXPECT_EQ(mapped.Designer()->Playback()[0].value, 5);
    EXPECT_EQ(d.ListBox(kIvcFreeSingle).GetCount(), 0);
    EXPECT_FALSE(testsupport::CheckReadableScreenshot(d, "tavix_ivc_playback").empty());
    ui::user::Click(d, ui::IDCANCEL);
  });
  mapped.DoModal();
}

TEST_F(TavixIvcDlgTest, TheAutomaticRestoreProgramsAQuarterSecondAfterOpeningAndClosesWithOk) {
  Connect();
  host_.SetMapLines({std::string("Unit ") + kEsnA + " I/O 0.1 Output 3"});
  sysdef::SetControlMode(sysdef::kControlModbus);
  // The first id is refused: the next one 53 higher is taken.
  ui::SetTimerPolicy([](int id) { return id != kAutoProgramTimerId; });
  TavixIVCDlg dlg;
  dlg.autoActionState = 9;
  script_.ExpectDialog("Tavix Host with Modbus-2560", [&](ui::Dialog& d) {
    EXPECT_EQ(dlg.TimerId(), kAutoProgramTimerId + kAutoProgramTimerStep);
    // Firing the timer by hand runs the program step, after which the dialog closes with OK and no
    // click.
    d.FireTimer(dlg.TimerId());
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  // Cleared so later tests get timers with their first id.
  ui::SetTimerPolicy(nullptr);
  // The system and its mapping went into the host.
  EXPECT_TRUE(unit_.WaitForCommand("host set capture write", 1000));
  const std::vector<std::string> sent = unit_.Commands();
  // std::find compares whole commands, so the mapping line must match exactly.
  EXPECT_NE(std::find(sent.begin(), sent.end(), "hsm 1=3"), sent.end());
}

// The Elgal card tree of a test: a digital card in slot 3 with a relay group
// and a Din group.
class TestElgalTree : public ElgalCardTree {
public:
  // Each entry holds text, a flag and children; the entry whose flag is false is the one the
  // dialog leaves out.
  std::vector<ElgalTreeItem> Items() const override {
    return {{"Slot 3 Digital card", true,
             {{"Relays", true, {{"3-11", true, {}}, {"3-12", true, {}}}}, {"di inputs", true, {{"3-1", true, {}}}}}},
            {"Not copied", false, {{"3-5", true, {}}}}};
  }
};

TEST_F(TavixIvcDlgTest, ElgalPointsComeFromTheCardTree) {
  sysdef::SetControlMode(sysdef::kControlElgal);
  TestElgalTree cards;
  ElgalMapContext context;
  context.tree = &cards;
  context.slotKinds[3] = 1;
  const std::string file = Path("elgal.txt");
  ASSERT_TRUE(platform::WriteFileAtomic(file, "Tavix Elgal config\r\nNetwork 1\r\nUnit 0000000000000A01\r\n"
                                              "Card 0 - 826\r\nCard 1 - 758\r\nEnd\r\n"));
  TavixIVCDlg dlg;
  dlg.elgal = &context;
  script_.ExpectBox(kNoSystemDefinitionText, platform::kIdOk);
  script_.ExpectDialog("Tavix Host with Elgal", [&](ui::Dialog& d) {
    // Elgal points come from the card tree, so the point combo hides and no tabs are made.
    EXPECT_FALSE(d.Item(kIvcPoint).IsVisible());
    EXPECT_EQ(d.Tab(kIvcTabs).GetItemCount(), 0);
    script_.ExpectFile("", file);
    ASSERT_TRUE(ui::user::Click(d, kIvcLoad));
    ui::TreeCtrl tree = d.Tree(kIvcElgalTree);
    const ui::TreeItem card = tree.FindChild(ui::kNoItem, "Slot 3 Digital card");
    ASSERT_NE(card, ui::kNoItem);
    // The top-level entry flagged false is not copied into the dialog tree.
    EXPECT_EQ(tree.FindChild(ui::kNoItem, "Not copied"), ui::kNoItem);
    const ui::TreeItem leaf = tree.FindChild(tree.FindChild(card, "Relays"), "3-12");
    ASSERT_TRUE(ui::user::ClickTreeItem(d, kIvcElgalTree, leaf));
    // Clicking a leaf sets the designer's point from the card tree.
    EXPECT_EQ(dlg.Designer()->Point(), 17163);
    ASSERT_TRUE(ui::user::ChooseItem(d, kIvcFreeMulti, 0));
    ASSERT_TRUE(ui::user::Click(d, kIvcAttach));
    sysdef::TreeIoEntry* io = IoAt(dlg.System(), 1, "0000000000000A01", 0, 0);
    ASSERT_NE(io, nullptr);
    // The stored value, 17164, is one above the Point() of 17163 shown before attaching.
    EXPECT_EQ(PointValue(*io), 17164);
    EXPECT_EQ(d.Tree(kIvcTree).GetItemText(io->item), "I/O 1 [DO] = Elgal Relay 3-12");
    // A Din leaf switches to the inputs.
    ASSERT_TRUE(ui::user::ClickTreeItem(d, kIvcElgalTree, tree.FindChild(tree.FindChild(card, "di inputs"), "3-1")));
    // The Din leaf moves the designer to its inputs page and free label.
    EXPECT_EQ(dlg.Designer()->Page(), kPageInputs);
    EXPECT_EQ(d.GetItemText(kIvcFreeLabel), "Free Inputs:");
    EXPECT_FALSE(testsupport::CheckReadableScreenshot(d, "tavix_ivc_elgal").empty());
    ui::user::Click(d, ui::IDCANCEL);
  });
  dlg.DoModal();
}

}  // namespace
}  // namespace hostcfg
