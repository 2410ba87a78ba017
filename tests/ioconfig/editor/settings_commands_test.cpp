// The system settings dialogs reached as a user reaches them: the tool
// launched as the main dialog's "Edit Systems in Corvane" launches it, with
// nothing installed behind its seams, a system opened for editing, and the
// tree's commands and double clicks chosen on it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/feature_launcher.h"
#include "dialogs/prompt_dlg.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/settings/elgal_cards_dlg.h"
#include "ioconfig/settings/host_config_ids.h"
#include "sysdef/state/activated_system.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/ioconfig/editor/launched_tool_test.h"
#include "tests/ioconfig/editor/tool_session.h"
#include "tests/support/ui/scripted_ui.h"
#include "tests/support/userdb/query.h"
#include "ui/user_input.h"

namespace {

using ioconfig::IoConfigDlg;
using testsupport::QueryInt;
using testsupport::QueryRows;
using testsupport::QueryText;

class SettingsFromTheTool : public editortest::LaunchedToolTest {
protected:
  // The edited system's host item, as the tree shows it: its first child.
  static ui::TreeItem HostItem(IoConfigDlg& d) {
    // The tree of the system being edited; GetRoot's first child is the system item, and its own
    // first child is the host item.
    ui::TreeCtrl tree = d.Tree(ioconfig::kSystemTree);
    const ui::TreeItem system = tree.GetChild(tree.GetRoot());
    // Returns kNoItem instead of asking for a child of kNoItem when no system hangs under the
    // root, so callers can ASSERT_NE before using the item.
    return system == ui::kNoItem ? ui::kNoItem : tree.GetChild(system);
  }
};

TEST_F(SettingsFromTheTool, ConfigureHostOnARadioSystemsHostItem) {
  folder_.Build({editortest::Radio("Creek", "MODBUS", 1)});
  Launch([&](IoConfigDlg& d) {
    Edit(d, "Creek");
    const ui::TreeItem host = HostItem(d);
    ASSERT_NE(host, ui::kNoItem);
    EXPECT_EQ(d.Tree(ioconfig::kSystemTree).GetItemText(host), "Host    MODBUS");
    // Expectations are queued before the action that opens the dialog; the handler runs when a
    // dialog with this caption appears. The radio system's host dialog is 480 wide, against 720
    // for the two-wire host in the next test.
    script_.ExpectDialog("Host Configurations - MODBUS", [](ui::Dialog& dlg) {
      EXPECT_EQ(dlg.GetClientRect().Width(), 480);
      EXPECT_TRUE(ui::user::ChooseItemText(dlg, ioconfig::kHcRefresh, "60"));
      EXPECT_TRUE(ui::user::Click(dlg, ioconfig::kHcOk));
    });
    // Nothing has changed yet, so Save starts disabled; its being enabled after the command shows
    // that OK recorded a change.
    EXPECT_FALSE(d.Item(ioconfig::kSaveButton).IsEnabled());
    // The opener makes the row of the system's bus before the dialog copies from it.
    editortest::Exec(Child(d), "DELETE FROM TempHost WHERE SystemID = (SELECT SystemID FROM TempSystems WHERE "
                               "SystemName = 'Creek')");
    // The recorder picks the entry named in choose from the context menu that the right click
    // raises, and keeps each menu's text in menus, whose last entry is checked below.
    menus_.choose = "Configure host";
    ASSERT_TRUE(ui::user::RightClickTreeItem(d, ioconfig::kSystemTree, host));
    ASSERT_FALSE(menus_.menus.empty());
    // Nothing but the host configuration is offered on the host item.
    EXPECT_NE(menus_.menus.back().find("Configure host | Unit Setup (g) | Copy Unit (g) | Rename Unit (g) | Replace "
                                       "ESN (g) | Delete Unit (g)"),
              std::string::npos)
        << menus_.menus.back();
    // The row deleted above exists again and holds the refresh value chosen in the dialog, so the
    // row was recreated before OK wrote "60" into it.
    EXPECT_TRUE(d.Item(ioconfig::kSaveButton).IsEnabled());
    EXPECT_EQ(QueryText(Child(d), "SELECT RefreshRemotes FROM TempHost WHERE BusType = 'MODBUS' AND SystemID = "
                                  "(SELECT SystemID FROM TempSystems WHERE SystemName = 'Creek')"),
              "60");
    // Answers the exit prompt that the unsaved change raises when the tool closes; No discards the
    // edit.
    script_.ExpectBox("Save before exit?", ui::IDNO);
  });
}

TEST_F(SettingsFromTheTool, ADoubleClickOnATwoWireSystemsHostShowsItsTwoWireSettings) {
  // The radio system Creek is built alongside, and Pipe, the two-wire system, is the one edited.
  folder_.Build({editortest::Radio("Creek", "MODBUS", 1), editortest::TwoWire("Pipe", "MODBUS", 1)});
  Launch([&](IoConfigDlg& d) {
    Edit(d, "Pipe");
    const ui::TreeItem host = HostItem(d);
    ASSERT_NE(host, ui::kNoItem);
    EXPECT_EQ(d.Tree(ioconfig::kSystemTree).GetItemText(host), "Host    MODBUS");
    // A plain click selects the host item first, so the double click below acts on a selected
    // item.
    ASSERT_TRUE(ui::user::ClickTreeItem(d, ioconfig::kSystemTree, host));
    script_.ExpectDialog("Host Configurations - MODBUS", [](ui::Dialog& dlg) {
      // The dialog is wider here (720 against 480 for the radio host) because the two-wire group
      // is shown.
      EXPECT_EQ(dlg.GetClientRect().Width(), 720);
      EXPECT_TRUE(dlg.Item(ioconfig::kTwGroup).IsVisible());
      ui::user::Click(dlg, ioconfig::kHcCancel);
    });
    ASSERT_TRUE(ui::user::DoubleClickTreeItem(d, ioconfig::kSystemTree, host));
    // Cancelled: nothing to save, but the two-wire row exists.
    EXPECT_FALSE(d.Item(ioconfig::kSaveButton).IsEnabled());
    EXPECT_EQ(QueryInt(Child(d), "SELECT COUNT(*) FROM TempW2SHost WHERE SystemID = (SELECT SystemID FROM TempSystems "
                                 "WHERE SystemName = 'Pipe')"),
              1);
  });
}

TEST_F(SettingsFromTheTool, ConfigElgalCardsOnAnElgalSystem) {
  folder_.Build({editortest::Radio("Creek", "MODBUS", 1), editortest::Radio("Farm", "ELGAL", 1)});
  Launch([&](IoConfigDlg& d) {
    Edit(d, "Farm");
    // The Card 2 prompt is queued inside the cards dialog's handler, before the double click that
    // raises it. Rows count from zero, so double-clicking row 1 asks about slot 2.
    script_.ExpectDialog("Config Elgal Cards", [this](ui::Dialog& dlg) {
      script_.ExpectDialog("Card 2", [](ui::Dialog& prompt) {
        EXPECT_TRUE(ui::user::ChooseItemText(prompt, dialogs::kPromptChoices, "Analog"));
        ui::user::Click(prompt, ui::IDOK);
      });
      EXPECT_TRUE(ui::user::DoubleClickRow(dlg, ioconfig::kElgalSlotList, 1));
      EXPECT_TRUE(ui::user::Click(dlg, ioconfig::kElgalOk));
    });
    ui::TreeCtrl tree = d.Tree(ioconfig::kSystemTree);
    menus_.choose = "Config Elgal Cards";
    // The command is chosen on the system item, the root's first child, and not on the host item
    // below it.
    ASSERT_TRUE(ui::user::RightClickTreeItem(d, ioconfig::kSystemTree, tree.GetChild(tree.GetRoot())));
    EXPECT_TRUE(d.Item(ioconfig::kSaveButton).IsEnabled());
    // QueryRows joins each row's columns with '|', so "2|Analog" means slot 2 is the only card and
    // holds an Analog card.
    EXPECT_EQ(QueryRows(Child(d), "SELECT Slot, CardType FROM TempELGALCards WHERE SystemID = (SELECT SystemID FROM "
                                  "TempSystems WHERE SystemName = 'Farm')"),
              std::vector<std::string>{"2|Analog"});
    // The point list follows the new card.
    EXPECT_EQ(QueryInt(Child(d), "SELECT COUNT(*) FROM ELGALAddrList WHERE Slot = 2"), 16);
    script_.ExpectBox("Save before exit?", ui::IDNO);
  });
}

}  // namespace
