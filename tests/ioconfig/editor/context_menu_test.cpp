// The context menu of the system tree and the systems list: the rules per
// node kind on the popup as data, then on real widgets through the
// interaction hook, with the dispatch of the chosen item by its text, Enter
// and the double click.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "configdb/userdb/address_list_job.h"
#include "ioconfig/editor/tree/tree_menu.h"
#include "ioconfig/mapping/convert_to_modbus.h"
#include "tests/ioconfig/editor/recording_commands.h"
#include "tests/ioconfig/editor/tool_session.h"
#include "tests/support/userdb/query.h"

namespace {

using namespace ioconfig;
using editortest::MenuRecorder;
using editortest::ToolSession;
using testsupport::QueryInt;

// Flattens a menu into one comparable string: items joined by " | ", a separator shown as "-",
// then " (g)" for grayed and " (c)" for checked, in that order. A grayed, checked item reads
// "Playback Support (g) (c)". A failed comparison therefore prints the whole menu.
std::string Line(const ui::Menu& menu) {
  std::string line;
  for (const ui::MenuItem& item : menu.Items()) {
    if (!line.empty()) line += " | ";
    line += item.IsSeparator() ? "-" : item.text;
    if (item.grayed) line += " (g)";
    if (item.checked) line += " (c)";
  }
  return line;
}

// The tail the tree's menus end with while the catalogue holds templates. It starts with " | " so
// it can be appended straight after the last node item. A case without catalogue templates spells
// out the tail without "Import Templates".
const std::string kTail = " | - | Clear Map | Add Partly Defined Unit | Manage Templates | Import Templates";

// Takes the facts by value, so the change lambda edits a copy and each variant still starts from
// the unchanged base facts declared below.
TreeMenuFacts With(TreeMenuFacts facts, const std::function<void(TreeMenuFacts&)>& change) {
  change(facts);
  return facts;
}

// Every case runs on one popup, so RestoreTreeMenu must undo each case before the next. A slot's
// text can outlive a restore, so some expected lines depend on the case before them, and
// reordering the cases changes those lines.
TEST(TreeMenuRules, EachKindOfNodeAndThePopupComesBackAfterwards) {
  // The popup as built, before any facts are applied; its layout is the generic one that every
  // restore must bring back.
  const std::string initial = Line(MakeTreePopup());
  EXPECT_EQ(initial, "Expand | - | New Unit | New | New Script | New Serial Array | NewIO | Edit | Delete" + kTail);
  TreeMenuFacts system;
  // Kinds 1 to 4 give the system, unit, card and I/O menus, as the expected texts of the cases
  // show.
  system.kind = 1;
  system.hasChildren = true;
  system.expanded = true;
  TreeMenuFacts unit;
  unit.kind = 2;
  unit.hasChildren = true;
  unit.hasPlatform = true;
  unit.description = "Pump";
  // With platformMaxCards equal to expansionCards (4 of 4), the platform is full and "New Card"
  // comes out grayed.
  unit.platformMaxCards = 4;
  unit.expansionCards = 4;
  TreeMenuFacts card;
  card.kind = 3;
  // cardRest "2" gives the expansion-card menu ("Move Card", "Delete Card"); the "card 0" case
  // below switches it to "0".
  card.cardRest = "2";
  card.serArray = true;
  TreeMenuFacts io;
  io.kind = 4;
  struct Case {
    const char* what;
    TreeMenuFacts facts;
    std::string expected;
  };
  const Case cases[] = {
      {"Elgal system", With(system, [](TreeMenuFacts& f) { f.elgal = true; }),
       "Collapse | - | New Unit | Import Unit (g) | Playback Support | Copy System (g) | Config Elgal Cards | Edit Name "
       "&& Controller (g) | Delete System (g)" + kTail},
      {"IVC PRO system with playback", With(system, [](TreeMenuFacts& f) { f.proOr64 = f.playbackOn = true; }),
       "Collapse | - | New Unit | Import Unit (g) | Playback Support (c) | Copy System (g) | Edit Name && Controller (g) "
       "| Convert Mapping to Modbus" + kTail},
      {"Parallel Controller system, no templates", With(system, [](TreeMenuFacts& f) {
         // A parallel controller grays "Playback Support"; with no catalogue templates the tail
         // stops at "Manage Templates".
         f.parallel = true;
         f.catalogueHasTemplates = false;
       }),
       "Collapse | - | New Unit | Import Unit (g) | Playback Support (g) | Copy System (g) | Edit Name && Controller (g) "
       "| Delete System (g) | - | Clear Map | Add Partly Defined Unit | Manage Templates"},
      {"unit whose platform is full", unit,
       "Expand | - | New Unit | New Card (g) | Unit Setup | Copy Unit | Rename Unit | Replace ESN | Change Platform | "
       "Change Firmware | Delete Unit" + kTail},
      {"two-wire unit", With(unit, [](TreeMenuFacts& f) {
         // Without radio and with no expansion cards, "Unit Setup" is grayed, while the rest of
         // the unit menu matches the full-platform case.
         f.radio = false;
         f.expansionCards = 0;
       }),
       "Expand | - | New Unit | New Card (g) | Unit Setup (g) | Copy Unit | Rename Unit | Replace ESN | Change Platform "
       "| Change Firmware | Delete Unit" + kTail},
      {"unit without platform", With(unit, [](TreeMenuFacts& f) { f.hasPlatform = false; }),
       "Expand | - | New Unit | New Platform (g) | Unit Setup | Copy Unit | Rename Unit | Replace ESN | Change Platform "
       "| Change Firmware | Delete Unit" + kTail},
      {"base of a full system", With(unit, [](TreeMenuFacts& f) {
         f.baseUnit = true;
         f.description = "base";
         // 254 ordinary units make the system full per the case label. The base gets "Radio
         // Compliance" in the slot that shows "New Card" for other units, and Copy, Rename and
         // Change Platform grayed.
         f.ordinaryUnits = 254;
       }),
       "Expand | - | New Unit | Radio Compliance | Unit Setup (g) | Copy Unit (g) | Rename Unit (g) | Replace ESN | "
       "Change Platform (g) | Change Firmware | Delete Unit" + kTail},
      {"template unit keeps the slot's text, here the base's", With(unit, [](TreeMenuFacts& f) {
         // This case follows the base case, so the slot still holds "Radio Compliance" from it,
         // now grayed. Moving this case changes that text.
         f.templateUnit = true;
         f.description = "Template Unit";
       }),
       "Expand | - | New Unit | Radio Compliance (g) | Unit Setup (g) | Copy Unit | Rename Unit (g) | Replace ESN | "
       "Change Platform (g) | Change Firmware | Delete Unit" + kTail},
      {"host unit", With(unit, [](TreeMenuFacts& f) { f.hostItem = true; }),
       "Expand | - | New Unit | Configure host | Unit Setup (g) | Copy Unit (g) | Rename Unit (g) | Replace ESN (g) | "
       "Delete Unit (g)" + kTail},
      {"expansion card without I/Os", card,
       "Expand (g) | - | New Unit | New Virtual IO (g) | Move Card | New Serial Array | Config IO (g) | Change Card (g) "
       "| Delete Card" + kTail},
      {"card 0", With(card, [](TreeMenuFacts& f) {
         f.cardRest = "0";
         // Card 0 with virtual I/Os, script and children turns the slots into "New Virtual IO",
         // "New Script" and "Change Firmware", and grays "Delete Unit".
         f.virtualIO = f.script = f.hasChildren = true;
       }),
       "Expand | - | New Unit | New Virtual IO | New Script | New Serial Array | Config IO | Change Firmware | Delete Unit "
       "(g)" + kTail},
      {"an I/O added by hand", io, "Expand (g) | - | New Unit | New Parameter (g) | Edit IO | Delete IO" + kTail},
      {"empty space, a physical I/O selected", With(io, [](TreeMenuFacts& f) {
         // No item under the click and a collapsed root make the first item "Expand all". A
         // physical I/O grays "Delete IO".
         f.itemHit = f.rootExpanded = false;
         f.physicalIO = true;
       }),
       "Expand all | - | New Unit | New Parameter (g) | Edit IO | Delete IO (g)" + kTail},
  };
  // Reused for all cases on purpose, so each restore is tested against the state the previous case
  // left.
  ui::Menu menu = MakeTreePopup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // ApplyTreeMenu returns what it changed; RestoreTreeMenu takes that record to undo exactly
    // those changes.
    const TreeMenuChanges changes = ApplyTreeMenu(menu, c.facts);
    EXPECT_EQ(Line(menu), c.expected);
    RestoreTreeMenu(menu, changes);
    // The generic slots are back in their places; texts of kept slots stay.
    std::vector<int> ids;
    for (const ui::MenuItem& item : menu.Items()) ids.push_back(item.id);
    const std::vector<int> slots = {kCmdExpand, 0, kCmdNewUnit, kCmdNew, kCmdNewScript, kCmdSerArray, kCmdNewIO,
                                    kCmdEdit, kCmdDelete, 0, kCmdClearMap, kCmdPartlyDefined, kCmdManageTemplates};
    // Compares only the first 13 ids, with 0 marking the two separators. Slots after "Manage
    // Templates" are not checked here.
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + static_cast<long>(slots.size())), slots);
  }
}

// The list menu and the tree menu share one popup. The list must set every item it shows itself,
// even after the tree has changed texts and states.
TEST(TreeMenuRules, TheListMenuSetsEveryItemItShowsWhateverTheTreeLeft) {
  ui::Menu menu = MakeTreePopup();
  TreeMenuFacts f;
  f.kind = 1;
  f.playbackOn = true;
  const TreeMenuChanges changes = ApplyTreeMenu(menu, f);
  RestoreTreeMenu(menu, changes);
  // With true and 3, the list shows every item enabled and the delete item in the plural, "Delete
  // Systems". With false and 1 (next call), everything but New and Import is grayed and the text
  // is singular.
  ApplyListMenu(menu, true, 3);
  EXPECT_EQ(Line(menu), "New System | Import System | Copy System | Edit System | Edit Name && Controller | Delete "
                        "Systems | - | Clear Map | Activate System");
  RestoreListMenu(menu);
  ApplyListMenu(menu, false, 1);
  EXPECT_EQ(Line(menu), "New System | Import System | Copy System (g) | Edit System (g) | Edit Name && Controller (g) | "
                        "Delete System (g) | - | Clear Map (g) | Activate System (g)");
  RestoreListMenu(menu);
  // The tree's next menu puts its own items back.
  ApplyTreeMenu(menu, TreeMenuFacts{});
  EXPECT_EQ(Line(menu), "Expand (g) | - | New Unit | New System (g) | Import System (g) | Delete All Systems (g) | - | "
                        "Clear Map (g) | Add Partly Defined Unit | Manage Templates | Import Templates");
}

class ContextMenu : public ::testing::Test {
protected:
  void SetUp() override {
    editortest::SystemShape zeta = editortest::Radio("Zeta", "MODBUS", 2);
    // Three cards per unit give RTU1 the card0, card1 and card2 items the tests walk.
    zeta.cardsPerUnit = 3;
    folder_.Build({zeta, editortest::TwoWire("Ridge", "MODBUS", 2)});
  }
  void Run(const std::function<void(IoConfigDlg&)>& body) {
    // The second callback hands the dialog to InstallCommandRecorders, so the chosen commands are
    // recorded instead of opening their dialogs.
    session_.Run(body, [this](IoConfigDlg& d) { recorders_ = editortest::InstallCommandRecorders(d, session_.calls); });
  }
  // Right-clicks the item and returns the popup it showed. It expects exactly one new recorded
  // menu per click, so a click that shows no menu or two menus fails here.
  std::string MenuOf(IoConfigDlg& d, ui::TreeItem item) {
    EXPECT_NE(item, ui::kNoItem);
    const std::size_t before = menus_.menus.size();
    EXPECT_TRUE(ui::user::RightClickTreeItem(d, kSystemTree, item));
    EXPECT_EQ(menus_.menus.size(), before + 1);
    return menus_.Last();
  }
  void Choose(IoConfigDlg& d, ui::TreeItem item, const std::string& text) {
    // The recorder picks the item whose text matches, so a command is chosen by its text, not its
    // id.
    menus_.choose = text;
    MenuOf(d, item);
  }

  editortest::ProgramFolder folder_;
  testsupport::ScriptedUi script_;
  // Built from folder_ and script_, which are declared above it and so are constructed first.
  ToolSession session_{folder_, script_};
  editortest::CommandRecorders recorders_;
  MenuRecorder menus_;
};

TEST_F(ContextMenu, EveryKindOfNodeOfARadioSystemOnTheRealTree) {
  Run([&](IoConfigDlg& d) {
    session_.Edit(d, "Zeta");
    ui::TreeCtrl tree = d.Tree(kSystemTree);
    const ui::TreeItem system = ToolSession::Find(d, {"Zeta"});
    const ui::TreeItem host = tree.GetChild(system);  // the host item first, then the base
    ASSERT_EQ(tree.GetItemText(host), "Host    MODBUS");
    const ui::TreeItem base = tree.GetNextSibling(host);
    // The base is the item found by the path {"Zeta", "Unit"}, right after the host item.
    ASSERT_EQ(base, ToolSession::Find(d, {"Zeta", "Unit"}));
    const ui::TreeItem rtu1 = tree.GetNextSibling(base);
    ASSERT_NE(tree.GetItemText(rtu1).find("RTU1"), std::string::npos);
    const ui::TreeItem card0 = tree.GetChild(rtu1);
    const ui::TreeItem card1 = tree.GetNextSibling(card0);
    const ui::TreeItem card2 = tree.GetNextSibling(card1);
    struct Case {
      const char* what;
      ui::TreeItem item;
      std::string expected;
    };
    const Case cases[] = {
        {"root", tree.GetRoot(),
         "Collapse | - | New Unit | New System (g) | Import System (g) | Delete All Systems (g) | - | Clear Map (g) | "
         "Add Partly Defined Unit | Manage Templates | Import Templates"},
        {"system", system,
         "Collapse | - | New Unit | Import Unit (g) | Playback Support | Copy System (g) | Edit Name && Controller (g) | "
         "Delete System (g)" + kTail},
        {"base", base,
         "Expand | - | New Unit | Radio Compliance | Unit Setup (g) | Copy Unit | Rename Unit (g) | Replace ESN | "
         "Change Platform (g) | Change Firmware | Delete Unit" + kTail},
        {"the tree's own host item: only \"Configure host\"", host,
         "Expand (g) | - | New Unit | Configure host | Unit Setup (g) | Copy Unit (g) | Rename Unit (g) | Replace ESN "
         "(g) | Delete Unit (g)" + kTail},
        {"a 753 platform takes 4 expansion cards; RTU1 has one", rtu1,
         "Expand | - | New Unit | New Card | Unit Setup | Copy Unit | Rename Unit | Replace ESN | Change Platform | "
         "Change Firmware | Delete Unit" + kTail},
        {"card 0 of a remote: no I/Os of its own, a firmware without virtual I/Os, no script permission", card0,
         "Expand (g) | - | New Unit | New Virtual IO (g) | New Script (g) | New Serial Array (g) | Config IO (g) | "
         "Change Firmware | Delete Unit (g)" + kTail},
        {"platform", card1,
         "Expand | - | New Unit | New Virtual IO (g) | New Script (g) | New Serial Array (g) | Config IO | Change "
         "Platform | Delete Platform (g)" + kTail},
        {"an I/O of the platform", tree.GetChild(card1),
         "Expand (g) | - | New Unit | New Parameter (g) | Edit IO | Delete IO (g)" + kTail},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(MenuOf(d, c.item), c.expected);
    }
    // Card2's menu is checked only by these two substrings.
    const std::string card2Menu = MenuOf(d, card2);
    EXPECT_NE(card2Menu.find("New Virtual IO (g) | Move Card | New Serial Array"), std::string::npos) << card2Menu;
    EXPECT_NE(card2Menu.find("Change Card (g) | Delete Card" + kTail), std::string::npos) << card2Menu;

    // A template unit's menu right after the host item's.
    MenuOf(d, host);
    // Marks RTU1 as a template only in the working copy; the next line but five sets it back so
    // the later checks see an ordinary unit again.
    editortest::Exec(ToolSession::Child(d), "UPDATE TempBaseUnit SET IsTemplate = 1 WHERE Description = 'RTU1'");
    const std::string templateMenu = MenuOf(d, rtu1);
    EXPECT_NE(templateMenu.find("| Unit Setup (g) |"), std::string::npos) << templateMenu;
    EXPECT_NE(templateMenu.find("| Change Platform (g) |"), std::string::npos) << templateMenu;
    EXPECT_NE(templateMenu.find("New Unit | Configure host (g) |"), std::string::npos)
        << "the slot keeps the text it had, grayed: " << templateMenu;
    editortest::Exec(ToolSession::Child(d), "UPDATE TempBaseUnit SET IsTemplate = 0 WHERE Description = 'RTU1'");

    // Empty space: the selected item's menu; "Collapse" for an expanded root.
    tree.Select(rtu1);
    // A right click with no item stands for empty space. The menu is then the selected item's
    // (RTU1's), but its first item follows the root, which is expanded, hence "Collapse".
    ui::Notify empty;
    empty.code = ui::NM_RCLICK;
    empty.id = kSystemTree;
    d.Dispatch(empty);
    EXPECT_EQ(menus_.Last(), "Collapse | - | New Unit | New Card | Unit Setup | Copy Unit | Rename Unit | Replace ESN | "
                             "Change Platform | Change Firmware | Delete Unit" + kTail);

    // Without catalogue templates there is no "Import Templates".
    editortest::Exec(d.Connections().Catalogue(), "DELETE FROM SysTemplates");
    EXPECT_EQ(MenuOf(d, system), "Collapse | - | New Unit | Import Unit (g) | Playback Support | Copy System (g) | Edit "
                                 "Name && Controller (g) | Delete System (g) | - | Clear Map | Add Partly Defined Unit | "
                                 "Manage Templates");
  });
}

TEST_F(ContextMenu, TheSystemsListShowsNothingWhileTheAddressListsAreBuilt) {
  Run([&](IoConfigDlg& d) {
    // Selecting Zeta first enables the items that need a selection; with one row the delete item
    // is singular.
    ASSERT_TRUE(ui::user::ClickRow(d, kSystemsList, session_.RowOf(d, "Zeta")));
    ui::Notify click;
    click.code = ui::NM_RCLICK;
    click.id = kSystemsList;
    click.item = session_.RowOf(d, "Zeta");
    // Sets the job state directly. While the address lists are being built, a right click must
    // show no menu at all.
    d.Builder().Job().state = configdb::kAddressListRunning;
    d.Dispatch(click);
    EXPECT_TRUE(menus_.menus.empty());
    d.Builder().Job().state = configdb::kAddressListFinished;
    d.Dispatch(click);
    ASSERT_EQ(menus_.menus.size(), 1u);
    EXPECT_EQ(menus_.Last(), "New System | Import System | Copy System | Edit System | Edit Name && Controller | Delete "
                             "System | - | Clear Map | Activate System");
    // The list's choices reach their commands by text.
    menus_.choose = "Import System";
    d.Dispatch(click);
    menus_.choose = "Copy System";
    d.Dispatch(click);
    // "Import System" and "Copy System" each reached their command by text; the recorded strings
    // are the recorders' own forms.
    EXPECT_EQ(session_.calls->Of("import"), std::vector<std::string>{"import |"});
    EXPECT_EQ(session_.calls->Of("copy"), std::vector<std::string>{"copy system"});
  });
}

TEST_F(ContextMenu, CommandsGoByTheChosenItemsTextAndEnterNeverCloses) {
  Run([&](IoConfigDlg& d) {
    session_.Edit(d, "Zeta");
    ui::TreeCtrl tree = d.Tree(kSystemTree);
    const ui::TreeItem system = ToolSession::Find(d, {"Zeta"});
    const ui::TreeItem host = tree.GetChild(system);
    const ui::TreeItem base = tree.GetNextSibling(host);
    const ui::TreeItem rtu1 = tree.GetNextSibling(base);
    const ui::TreeItem card1 = tree.GetNextSibling(tree.GetChild(rtu1));
    const ui::TreeItem card2 = tree.GetNextSibling(card1);
    const int rtu1Id = d.ItemUnitId(rtu1);
    // TempSystems is read as one value: the working copy holds only the edited system. Its id
    // appears in the radio compliance call.
    const int systemId = static_cast<int>(QueryInt(ToolSession::Child(d), "SELECT SystemID FROM TempSystems"));

    Choose(d, host, "Configure host");
    // The host's double click reaches the same command as its menu item, hence two "configure
    // host" entries.
    EXPECT_TRUE(ui::user::DoubleClickTreeItem(d, kSystemTree, host));
    Choose(d, base, "Radio Compliance");
    Choose(d, rtu1, "Unit Setup");
    Choose(d, rtu1, "Replace ESN");
    Choose(d, rtu1, "Change Firmware");
    Choose(d, rtu1, "New Card");
    Choose(d, card2, "Move Card");
    Choose(d, card2, "Delete Card");
    Choose(d, card1, "Change Platform");
    Choose(d, system, "Playback Support");
    Choose(d, system, "Clear Map");
    Choose(d, system, "Manage Templates");
    // Calls come in the order of the choices; "unit setup" carries RTU1's unit id and "clear map"
    // the system name.
    EXPECT_EQ(session_.calls->Calls(),
              (std::vector<std::string>{"configure host", "configure host", "radio compliance " + std::to_string(systemId),
                                        "unit setup " + std::to_string(rtu1Id), "replace esn", "change firmware",
                                        "new card", "move card", "delete card", "change platform",
                                        "playback support", "clear map Zeta",
                                        "manage templates"}));
    // Cleared so the next check sees only the I/O calls.
    session_.calls->Clear();

    // Config IO of a card, and Edit IO, Enter and the double click on an I/O.
    Choose(d, card1, "Config IO");
    const ui::TreeItem io = tree.GetChild(card1);
    Choose(d, io, "Edit IO");
    tree.Select(io);
    d.Item(kSystemTree).SetFocus();
    EXPECT_TRUE(ui::user::PressKey(d, kSystemTree, ui::VK_RETURN));
    EXPECT_TRUE(ui::user::DoubleClickTreeItem(d, kSystemTree, io));
    const std::string card = "io config unit " + std::to_string(rtu1Id) + " card " + std::to_string(d.ItemCardId(card1));
    const std::string ioCall = card + " io " + std::to_string(d.ItemIOId(io));
    // Config IO on a card opens I/O 0 of that card. Edit IO, Enter and the double click on the I/O
    // each open that I/O, giving three equal entries after the first.
    EXPECT_EQ(session_.calls->Of("io config"), (std::vector<std::string>{card + " io 0", ioCall, ioCall, ioCall}));

    // Enter on a unit opens or closes it, and the window stays.
    tree.Select(rtu1);
    const bool open = tree.IsExpanded(rtu1);
    // Enter on a unit toggles its expansion instead of acting as a default button, and the window
    // stays visible.
    EXPECT_TRUE(ui::user::PressKey(d, kSystemTree, ui::VK_RETURN));
    EXPECT_NE(tree.IsExpanded(rtu1), open);
    EXPECT_TRUE(d.IsWindowVisible());
    // Expand and collapse from the menu.
    tree.Expand(rtu1, false);
    Choose(d, rtu1, "Expand");
    EXPECT_TRUE(tree.IsExpanded(rtu1));
    EXPECT_TRUE(tree.IsExpanded(card1));
    Choose(d, rtu1, "Collapse");
    EXPECT_FALSE(tree.IsExpanded(rtu1));
    // Queues No for the save question the dialog asks when the session ends.
    script_.ExpectBox("Save before exit?", ui::IDNO);
  });
}

}  // namespace

namespace {

TEST_F(ContextMenu, CatalogueIOItemsOfACardFollowTheFirmwaresPlatformVersion) {
  Run([&](IoConfigDlg& d) {
    session_.Edit(d, "Zeta");
    ui::TreeCtrl tree = d.Tree(kSystemTree);
    const ui::TreeItem system = ToolSession::Find(d, {"Zeta"});
    const ui::TreeItem rtu1 = tree.GetNextSibling(tree.GetNextSibling(tree.GetChild(system)));
    const ui::TreeItem card1 = tree.GetNextSibling(tree.GetChild(rtu1));
    ASSERT_EQ(tree.GetItemText(card1), "753 Card 1");
    // Clears card1's items so the labels checked below come only from AddCatalogueIOItems.
    d.DeleteChildItems(card1);
    // No version given: the 753 version the unit's firmware runs on.
    d.AddCatalogueIOItems(card1, "");
    EXPECT_EQ(ToolSession::Labels(d, card1), (std::vector<std::string>{"IO1: DI    ", "IO2: DI    ", "IO3: DO    "}));
    // Version "9" yields no items.
    d.AddCatalogueIOItems(card1, "9");
    EXPECT_TRUE(ToolSession::Labels(d, card1).empty());
  });
}

// The system item of each bus family, each opened for editing in turn, with
// the window's own mapping commands: the family's own items, and where it has
// one, that item chosen.
class BusFamilyMenus : public ContextMenu {
protected:
  void SetUp() override {
    // One system per bus family, one unit each; every case below edits one of them and exits
    // again.
    folder_.Build({editortest::Radio("Mux", "IVC MUX", 1), editortest::Radio("Pro", "IVC PRO", 1),
                   editortest::TwoWire("Sixty", "IVC 64", 1), editortest::Radio("Elgal", "ELGAL", 1),
                   editortest::Radio("Parallel", "Parallel Controller", 1)});
  }
  void Run(const std::function<void(IoConfigDlg&)>& body) {
    session_.Run(body, [this](IoConfigDlg& d) {
      recorders_ = editortest::InstallCommandRecorders(d, session_.calls);
      // Installed after the recorders, so the mapping commands are the dialog's own. Converting
      // Pro and Sixty records no call; its effect shows in the question and in Playback.
      d.SetMappingCommands(MakeMappingCommands(d));
    });
  }
};

TEST_F(BusFamilyMenus, EachFamilysSystemItemOnTheRealTree) {
  const std::string head = "Collapse | - | New Unit | Import Unit (g) | ";
  struct Case {
    const char* system;
    bool playbackBefore;  // the working copy holds playback support
    std::string expected;
    const char* choose;    // nullptr: nothing of its own
    const char* question;  // what choosing it asks, answered No; nullptr nothing
    std::string call;      // the settings dialog reached, "#" standing for the system's id; "" none
    // Value of the Playback column after the menu and the choice; 1 is set, 0 is clear.
    int playbackAfter;
  };
  const Case cases[] = {
      {"Mux", false, head + "Playback Support | Copy System (g) | Edit Name && Controller (g) | Delete System (g)" + kTail,
       nullptr, nullptr, "", 0},
      {"Pro", true,
       head + "Playback Support (c) | Copy System (g) | Edit Name && Controller (g) | Convert Mapping to Modbus" + kTail,
       "Convert Mapping to Modbus", kConvertQuestion, "", 1},
      {"Sixty", false,
       head + "Playback Support | Copy System (g) | Edit Name && Controller (g) | Convert Mapping to Modbus" + kTail,
       "Convert Mapping to Modbus", kConvertQuestion, "", 0},
      // The cards dialog belongs to the system settings.
      {"Elgal", false,
       head + "Playback Support | Copy System (g) | Config Elgal Cards | Edit Name && Controller (g) | Delete System (g)" +
           kTail,
       "Config Elgal Cards", nullptr, "elgal cards #", 0},
      // A parallel controller has no playback: the menu switches off what
      // the working copy holds, offers the item greyed and unchecked, and
      // the change waits to be saved.
      {"Parallel", true,
       head + "Playback Support (g) | Copy System (g) | Edit Name && Controller (g) | Delete System (g)" + kTail, nullptr,
       nullptr, "", 0},
  };
  Run([&](IoConfigDlg& d) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.system);
      session_.Edit(d, c.system);
      sqlite3* child = ToolSession::Child(d);
      const ui::TreeItem system = ToolSession::Find(d, {c.system});
      const std::string where = std::string(" FROM TempSystems WHERE SystemName = '") + c.system + "'";
      const std::string id = std::to_string(QueryInt(child, "SELECT SystemID" + where));
      // Written straight into the working copy, so it does not enable Save. The Save check below
      // then reflects only what the menu itself changed.
      if (c.playbackBefore) editortest::Exec(child, "UPDATE TempSystems SET Playback = 1");
      session_.calls->Clear();
      EXPECT_EQ(MenuOf(d, system), c.expected);
      // Queued before the choice so the conversion's question is answered No.
      if (c.question != nullptr) script_.ExpectBox(c.question, ui::IDNO);
      if (c.choose != nullptr) Choose(d, system, c.choose);
      std::vector<std::string> calls;
      // Replaces "#" with the system's id; "elgal cards #" with id 7 becomes "elgal cards 7".
      if (!c.call.empty()) calls.push_back(std::string(c.call).replace(c.call.find('#'), 1, id));
      EXPECT_EQ(session_.calls->Calls(), calls);
      EXPECT_EQ(QueryInt(child, "SELECT Playback" + where), c.playbackAfter);
      // Save must be enabled only when the menu changed Playback. Pro goes 1 to 1, so Save stays
      // off; Parallel goes 1 to 0, so Save turns on and the exit asks to save.
      const bool changed = c.playbackBefore != (c.playbackAfter != 0);
      EXPECT_EQ(d.Item(kSaveButton).IsEnabled(), changed);
      if (changed) script_.ExpectBox("Save before exit?", ui::IDNO);
      // Exit returns to the systems list so the next case can open another system.
      ASSERT_TRUE(ui::user::Click(d, kExitButton));
      ASSERT_TRUE(d.Item(kSystemsList).IsVisible());
    }
  });
}

}  // namespace
