// The Route tab and the change of parent, tried as a user would: the main
// dialog's "Edit Systems in Corvane", "Edit System" on a radio system, the
// Route tab, a unit's menu in the child list.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "app/corvane_dlg.h"
#include "app/feature_launcher.h"
#include "app/shell_state.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/link/link_state.h"
#include "dialogs/prompt_dlg.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "platform/profile.h"
#include "resources/icons/icons.h"
#include "sysdef/state/activated_system.h"
#include "tests/ioconfig/editor/edit_from_main_dialog.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/ioconfig/editor/tool_session.h"
#include "tests/support/ui/scripted_ui.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/system_fixture_builder.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace {

using ioconfig::IoConfigDlg;
using testsupport::QueryRows;
using testsupport::QueryText;
using Strings = std::vector<std::string>;
namespace userdb = testsupport::userdb;

class RouteTab : public ::testing::Test {
protected:
  void TearDown() override { sysdef::Activated() = sysdef::ActivatedSystem(); }

  // "Ridge": relays R100 and R200 under the base, leaves A100, B100 and
  // C100 under the base and D100 under R200; 8 s, lowest energy.
  // `chain` more relays in depth under R200.
  void Build(int chain = 0, int cycle = 8) {
    std::string error;
    ASSERT_TRUE(userdb::BuildUserDbFile(
        folder_.Path(),
        [&](sqlite3* user, sqlite3* catalogue) {
          userdb::SystemShape shape = editortest::Radio("Ridge", "MODBUS", 0);
          const int s = userdb::AddSystem(user, catalogue, shape);
          const int base = userdb::BaseUnitOf(user, s);
          const int r1 = userdb::AddRoutedUnit(user, s, base, "R100");
          const int r2 = userdb::AddRoutedUnit(user, s, base, "R200");
          bool ok = r1 != 0 && r2 != 0;
          for (const char* esn : {"A100", "B100", "C100"}) ok = ok && userdb::AddRoutedUnit(user, s, base, esn, false) != 0;
          ok = ok && userdb::AddRoutedUnit(user, s, r2, "D100", false) != 0;
          int parent = r2;
          for (int i = 0; i < chain && ok; ++i) ok = (parent = userdb::AddRoutedUnit(user, s, parent)) != 0;
          return ok && userdb::SetRouteCycle(user, s, cycle, 0);
        },
        &error))
        << error;
  }
  // The window as the main dialog's "Edit Systems in Corvane" opens it.
  void FromMainDialog(const std::function<void(IoConfigDlg&)>& inWindow) {
    editortest::EditFromMainDialog(folder_, script_, "Ridge", [&](IoConfigDlg& d) {
      ASSERT_TRUE(ui::user::SelectTab(d, ioconfig::kViewTabs, d.Tabs().route));
      inWindow(d);
    });
  }
  static sqlite3* Work(IoConfigDlg& d) { return d.Connections().CurrentUser(); }
  static std::string ParentOf(IoConfigDlg& d, const std::string& esn) {
    return QueryText(Work(d), "SELECT p.ESN FROM TempBaseUnit u JOIN TempBaseUnit p ON p.UnitID = u.ParentID WHERE "
                              "u.ESN = '" + esn + "'");
  }
  static Strings ListColumn(IoConfigDlg& d, int column) {
    ui::ReportCtrl list = d.Report(ioconfig::kRouteList);
    Strings out;
    for (int row = 0; row < list.GetItemCount(); ++row) out.push_back(list.GetItemText(row, column));
    return out;
  }
  static int RowOfEsn(IoConfigDlg& d, const std::string& esn) {
    const Strings esns = ListColumn(d, 2);
    for (std::size_t i = 0; i < esns.size(); ++i) {
      if (esns[i] == esn) return static_cast<int>(i);
    }
    return -1;
  }
  static Strings Children(ui::TreeCtrl tree, ui::TreeItem item) {
    Strings out;
    for (ui::TreeItem c = tree.GetChild(item); c != ui::kNoItem; c = tree.GetNextSibling(c)) out.push_back(tree.GetItemText(c));
    return out;
  }
  static bool Shows(const ui::Image& shown, resources::RouteImage picture) {
    return shown.Png() == resources::RouteImagePng(picture);
  }
  static Strings ComboEntries(IoConfigDlg& d, int id) {
    ui::ComboCtrl combo = d.Combo(id);
    Strings out;
    for (int i = 0; i < combo.GetCount(); ++i) out.push_back(combo.GetItemText(i));
    return out;
  }

  editortest::ProgramFolder folder_;
  testsupport::ScriptedUi script_;
  editortest::MenuRecorder menus_;
};

TEST_F(RouteTab, TheTabShowsTheTreeListCombosAndSummaryAndMovesThreeUnits) {
  Build();
  FromMainDialog([&](IoConfigDlg& d) {
    ui::TreeCtrl tree = d.Tree(ioconfig::kRouteTree);
    const std::string baseEsn = QueryText(Work(d), "SELECT ESN FROM TempBaseUnit WHERE IsBase = 1");
    ASSERT_EQ(tree.GetItemText(tree.GetRoot()), "Unit " + baseEsn + "    (Base)");
    const Strings top = Children(tree, tree.GetRoot());
    ASSERT_EQ(top.size(), 5u);
    EXPECT_EQ(top[0].substr(0, 13), "Unit A100    ");
    EXPECT_EQ(top[4].substr(0, 13), "Unit R200    ");
    ui::ReportCtrl list = d.Report(ioconfig::kRouteList);
    EXPECT_EQ((Strings{list.GetColumnHeading(0), list.GetColumnHeading(1), list.GetColumnHeading(2), list.GetColumnHeading(3)}),
              (Strings{"SAF", "Type", "ESN", "Description"}));
    EXPECT_EQ(ListColumn(d, 2), (Strings{"A100", "B100", "C100", "R100", "R200"}));
    EXPECT_EQ(ListColumn(d, 0), (Strings{"", "", "", "", "Y"}));
    EXPECT_EQ(ComboEntries(d, ioconfig::kFilterCombo),
              (Strings{"Select cycle", "4 second Cycle", "8 second Cycle", "16 second Cycle", "32 second Cycle"}));
    EXPECT_EQ(d.Combo(ioconfig::kFilterCombo).GetCurSel(), 2);
    EXPECT_EQ(ComboEntries(d, ioconfig::kAddressKindCombo),
              (Strings{"Optimise for lowest SAF energy", "Optimise for fastest response"}));
    EXPECT_EQ(d.Combo(ioconfig::kAddressKindCombo).GetCurSel(), 0);
    EXPECT_EQ(d.GetItemText(ioconfig::kSummary).substr(0, 11), "Cycle     8");
    EXPECT_EQ(d.GetItemText(ioconfig::kSummary2).substr(0, 2), "OK");
    EXPECT_TRUE(Shows(d.Picture(ioconfig::kRouteStatus).GetImage(), resources::RouteImage::Good));

    // "&List All Units" lists every routed unit whatever is selected, its
    // ground red while it is down. Its caption is in the font of the
    // controls beside it, and fits.
    ui::ButtonCtrl listAll = d.Button(ioconfig::kListAllUnits);
    EXPECT_EQ(listAll.GetText(), "&List All Units");
    EXPECT_TRUE(listAll.GetImage().Png().empty());
    for (int neighbour : {ioconfig::kSummary, ioconfig::kFilterCombo}) {
      const ui::Control beside = d.Item(neighbour);
      ASSERT_TRUE(beside.IsVisible()) << neighbour;
      EXPECT_EQ(listAll.FontFamily(), beside.FontFamily()) << neighbour;
      EXPECT_EQ(listAll.FontWeight(), beside.FontWeight()) << neighbour;
      EXPECT_EQ(listAll.FontHeight(), beside.FontHeight()) << neighbour;
    }
    EXPECT_FALSE(listAll.CaptionClipped());
    const auto ground = [&] {
      listAll.UpdateNow();
      const ui::Control::Pixels shown = listAll.Grab();
      return shown.At(6, shown.height / 2);
    };
    const ui::Color clear = ground();
    EXPECT_GT(std::min({clear.r, clear.g, clear.b}), 200) << "white while clear";
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kListAllUnits));
    EXPECT_EQ(ListColumn(d, 2), (Strings{"A100", "B100", "C100", "D100", "R100", "R200"}));
    const ui::Color down = ground();
    EXPECT_GT(down.r, 150);
    EXPECT_GT(down.r - std::max(down.g, down.b), 100) << "red while checked";
    testsupport::CheckReadableScreenshot(d, "RouteTabListAll");
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kListAllUnits));
    EXPECT_GT(std::min({ground().r, ground().g, ground().b}), 200);
    testsupport::CheckReadableScreenshot(d, "RouteTab");
    // Nothing covers the button (the tab bar on its page frame is the
    // window's own design).
    for (const std::string& pair : d.OverlappingControls())
      EXPECT_EQ(pair.find(std::to_string(ioconfig::kListAllUnits) + " "), std::string::npos) << pair;

    // No row hit: the item is offered gray.
    if (ui::user::RightClickRow(d, ioconfig::kRouteList, -1)) { EXPECT_EQ(menus_.Last(), "Change Parent (g)"); }

    for (const char* esn : {"A100", "B100", "C100"}) list.SetSelected(RowOfEsn(d, esn), true);
    Strings offered;
    Strings byName;
    script_.ExpectDialog("Change parent for 3 units", [&](ui::Dialog& prompt) {
      EXPECT_EQ(prompt.GetItemText(dialogs::kPromptText), "Please select new parent ESN:");
      for (int i = 0; i < prompt.Combo(dialogs::kPromptChoices).GetCount(); ++i) {
        offered.push_back(prompt.Combo(dialogs::kPromptChoices).GetItemText(i));
      }
      testsupport::CheckReadableScreenshot(prompt, "ChangeParentPrompt");
      EXPECT_TRUE(ui::user::Click(prompt, dialogs::kPromptSortName));
      for (int i = 0; i < prompt.Combo(dialogs::kPromptChoices).GetCount(); ++i) {
        byName.push_back(prompt.Combo(dialogs::kPromptChoices).GetItemText(i));
      }
      EXPECT_TRUE(ui::user::ChooseItemText(prompt, dialogs::kPromptChoices, offered.at(1)));
      EXPECT_TRUE(ui::user::Click(prompt, ui::IDOK));
    });
    const std::string r1 = QueryText(Work(d), "SELECT Description FROM TempBaseUnit WHERE ESN = 'R100'");
    script_.ExpectBox("Move selected units to\nUnit R100    " + r1 + " ?", ui::IDYES);
    menus_.choose = "Change Parent";
    ASSERT_TRUE(ui::user::RightClickRow(d, ioconfig::kRouteList, RowOfEsn(d, "B100")));
    EXPECT_EQ(menus_.Last(), "Change Parent");
    // The base is the current parent and the moved units go: the radio
    // units left, every one able to store and forward, in ESN order.
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[0].substr(0, 13), "Unit D100    ");
    EXPECT_EQ(offered[1].substr(0, 13), "Unit R100    ");
    EXPECT_EQ(byName.size(), 3u);
    for (const char* esn : {"A100", "B100", "C100"}) EXPECT_EQ(ParentOf(d, esn), "R100") << esn;
    EXPECT_TRUE(d.Item(ioconfig::kSaveButton).IsEnabled());
    // The old parent selected, its list what is left; the new parent open.
    EXPECT_EQ(tree.GetSelected(), tree.GetRoot());
    EXPECT_EQ(ListColumn(d, 2), (Strings{"R100", "R200"}));
    const ui::TreeItem r100 = tree.GetChild(tree.GetRoot());
    EXPECT_EQ(tree.GetItemText(r100).substr(0, 9), "Unit R100");
    EXPECT_TRUE(tree.IsExpanded(r100));
    EXPECT_EQ(Children(tree, r100).size(), 3u);
  });
}

// 8 s is selected and the move needs 16: No leaves the working copy exactly
// as it was; Yes stores 16. Choosing 16 s in the combo stores it too.
TEST_F(RouteTab, AMoveNeedingALongerCycleAsksFirst) {
  Build(5);  // the base, R200 and 4 of the 5 relays below are parents in depth: 54 slots, 8 s
  FromMainDialog([&](IoConfigDlg& d) {
    ui::TreeCtrl tree = d.Tree(ioconfig::kRouteTree);
    // A leaf of the base goes under the deepest relay: a seventh parent in depth.
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kListAllUnits));
    const std::string deepest = QueryText(Work(d), "SELECT ESN FROM TempBaseUnit WHERE UnitID = (SELECT MAX(UnitID) FROM TempBaseUnit)");
    const std::string label = "Unit " + deepest;
    const Strings before = testsupport::DumpTables(Work(d), "Temp%");
    const auto move = [&](int answer) {
      script_.ExpectDialog("Change parent for A100", [&](ui::Dialog& prompt) {
        ui::ComboCtrl choices = prompt.Combo(dialogs::kPromptChoices);
        std::string pick;
        for (int i = 0; i < choices.GetCount(); ++i) {
          if (choices.GetItemText(i).rfind(label, 0) == 0) pick = choices.GetItemText(i);
        }
        EXPECT_FALSE(pick.empty());
        EXPECT_TRUE(ui::user::ChooseItemText(prompt, dialogs::kPromptChoices, pick));
        EXPECT_TRUE(ui::user::Click(prompt, ui::IDOK));
      });
      script_.ExpectBox("Move selected units to", ui::IDYES);
      script_.ExpectBox("Route Cycle is too small", answer);
      menus_.choose = "Change Parent";
      ASSERT_TRUE(ui::user::RightClickRow(d, ioconfig::kRouteList, RowOfEsn(d, "A100")));
    };
    move(ui::IDNO);
    EXPECT_EQ(testsupport::DumpTables(Work(d), "Temp%"), before);
    move(ui::IDYES);
    EXPECT_EQ(QueryText(Work(d), "SELECT Cycle FROM TempRouteCycles"), "16");
    EXPECT_EQ(ParentOf(d, "A100"), deepest);
    EXPECT_EQ(d.Combo(ioconfig::kFilterCombo).GetCurSel(), 3);
    EXPECT_NE(tree.GetRoot(), ui::kNoItem);

    // The combo: 32 s stored, Save on.
    ASSERT_TRUE(ui::user::ChooseItem(d, ioconfig::kFilterCombo, 4));
    EXPECT_EQ(QueryText(Work(d), "SELECT Cycle FROM TempRouteCycles"), "32");
    EXPECT_EQ(d.GetItemText(ioconfig::kSummary).substr(0, 11), "Cycle    32");
    EXPECT_TRUE(Shows(d.Picture(ioconfig::kRouteStatus).GetImage(), resources::RouteImage::Good));
    // 4 s is too small for it: said in words and in the picture.
    ASSERT_TRUE(ui::user::ChooseItem(d, ioconfig::kFilterCombo, 1));
    EXPECT_EQ(d.GetItemText(ioconfig::kSummary2).substr(0, 9), "TOO SMALL");
    EXPECT_TRUE(Shows(d.Picture(ioconfig::kRouteStatus).GetImage(), resources::RouteImage::Bad));
  });
}

TEST_F(RouteTab, WithoutAnotherRelayNothingCanBeChosen) {
  Build();
  FromMainDialog([&](IoConfigDlg& d) {
    ui::TreeCtrl tree = d.Tree(ioconfig::kRouteTree);
    ui::TreeItem r200 = tree.GetChild(tree.GetRoot());
    while (r200 != ui::kNoItem && tree.GetItemText(r200).rfind("Unit R200", 0) != 0) r200 = tree.GetNextSibling(r200);
    ASSERT_NE(r200, ui::kNoItem);
    ASSERT_TRUE(ui::user::ClickTreeItem(d, ioconfig::kRouteTree, r200));
    EXPECT_EQ(ListColumn(d, 2), (Strings{"D100"}));
    // Only R100 and the base can take D100 once the leaves cannot store and forward.
    sqlite3_exec(Work(d), "UPDATE TempBaseUnit SET CanBeSAF = 0 WHERE ESN IN ('A100', 'B100', 'C100', 'D100')", nullptr,
                 nullptr, nullptr);
    script_.ExpectDialog("Change parent for D100", [&](ui::Dialog& prompt) {
      EXPECT_EQ(prompt.Combo(dialogs::kPromptChoices).GetCount(), 2);
      EXPECT_TRUE(ui::user::Click(prompt, dialogs::kPromptCancel));
    });
    menus_.choose = "Change Parent";
    ASSERT_TRUE(ui::user::RightClickRow(d, ioconfig::kRouteList, 0));
    EXPECT_EQ(ParentOf(d, "D100"), "R200");

    // The base's list with R100 and R200 both selected: no relay is left.
    ASSERT_TRUE(ui::user::ClickTreeItem(d, ioconfig::kRouteTree, tree.GetRoot()));
    ui::ReportCtrl list = d.Report(ioconfig::kRouteList);
    list.SetSelected(RowOfEsn(d, "R100"), true);
    list.SetSelected(RowOfEsn(d, "R200"), true);
    script_.ExpectBox("There are no Store and Forward units available for routing.", ui::IDOK);
    menus_.choose = "Change Parent";
    ASSERT_TRUE(ui::user::RightClickRow(d, ioconfig::kRouteList, RowOfEsn(d, "R100")));
    EXPECT_TRUE(script_.Transcribed("[Cannot Change Parent]"));
  });
}

TEST_F(RouteTab, TheSplitterKeepsBothPanesWide) {
  Build();
  FromMainDialog([&](IoConfigDlg& d) {
    const ui::Rect area = d.Item(ioconfig::kRouteTree).GetRect();
    ASSERT_TRUE(ui::user::DragSplitter(d, ioconfig::kSplitter, area.left + 30));
    EXPECT_EQ(d.Item(ioconfig::kRouteTree).GetRect().Width(), 100);
    const ui::Rect list = d.Item(ioconfig::kRouteList).GetRect();
    ASSERT_TRUE(ui::user::DragSplitter(d, ioconfig::kSplitter, list.right - 50));
    EXPECT_EQ(d.Item(ioconfig::kRouteList).GetRect().Width(), 200);
    EXPECT_EQ(d.Report(ioconfig::kRouteList).GetColumnCount(), 4);
  });
}

}  // namespace
