// The configuration tool's window on real widgets and real user databases:
// opening with the load job, the systems list, the picker, the editing view,
// the poll timer, leaving, the tabs and their layout.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "configdb/userdb/address_list_job.h"
#include "configdb/lookups/record_lookups.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "platform/files.h"
#include "sysdef/state/automation.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/ioconfig/editor/held_builder.h"
#include "tests/ioconfig/editor/systems_list_rows.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace {

using namespace ioconfig;
using editortest::Column;
using editortest::HeldBuilder;
using editortest::ListColumn;
using editortest::RowOf;

std::vector<std::string> ChildLabels(ui::TreeCtrl tree, ui::TreeItem parent) {
  std::vector<std::string> labels;
  for (ui::TreeItem i = tree.GetChild(parent); i != ui::kNoItem; i = tree.GetNextSibling(i)) {
    labels.push_back(tree.GetItemText(i));
  }
  return labels;
}

std::vector<std::string> TabTextsOf(ui::Dialog& d) {
  // The tab texts as the control shows them, read through the tab positions.
  auto& dlg = static_cast<IoConfigDlg&>(d);
  std::vector<std::string> texts = TabTexts(dlg.Tabs());
  EXPECT_EQ(d.Tab(kViewTabs).GetItemCount(), static_cast<int>(texts.size()));
  return texts;
}

// Leaves the window whatever state a failed expectation left it in: Exit
// until it has closed, ended from outside when Exit cannot be pressed.
void Leave(ui::Dialog& d) {
  for (int i = 0; i < 3 && d.IsWindowVisible(); ++i) {
    if (!ui::user::Click(d, kExitButton)) break;
  }
  if (d.IsWindowVisible()) {
    ADD_FAILURE() << "Exit did not close the window";
    d.EndDialog(ui::IDCANCEL);
  }
}

// The window's checks run in `body`; the window is left afterwards whatever
// a failed assertion cut short.
void ExpectWindow(testsupport::ScriptedUi& script, const char* caption, std::function<void(ui::Dialog&)> body) {
  script.ExpectDialog(caption, [body](ui::Dialog& d) {
    body(d);
    Leave(d);
  });
}

// The lists are ready: the poll timer has seen the builder finish.
void Ready(ui::Dialog& d) {
  auto& w = static_cast<IoConfigDlg&>(d);
  if (w.PollTimer() != 0) d.FireTimer(w.PollTimer());
}

class IoConfigWindow : public ::testing::Test {
protected:
  void SetUp() override {
    folder_.Build({editortest::Radio("Zeta", "MODBUS", 2), editortest::Radio("O'Neil", "IVC MUX", 1),
                   editortest::TwoWire("Ridge", "MODBUS", 3)});
  }
  std::string Stamp(const std::string& name) {
    const std::string stamp =
        Column(folder_.User(), "SELECT strftime('%Y%m%d_%H%M%S', LastModifyTime, 'localtime') FROM Systems WHERE "
                               "SystemName = '" + name + "'")
            .at(0);
    folder_.CloseUser();
    return stamp;
  }
  // Opens the window through the load job and the hint to choose a system,
  // runs `body` in it and leaves it afterwards.
  static void Open(testsupport::ScriptedUi& script, IoConfigDlg& dlg, std::function<void(ui::Dialog&)> body,
                   std::function<void(ui::Dialog&)> loading = [](ui::Dialog&) {}) {
    script.ExpectDialog("Loading Systems", std::move(loading));
    script.ExpectBox("Choose a system", ui::IDOK);
    ExpectWindow(script, "TavixIOConfig", std::move(body));
    dlg.DoModal();
  }
  // Once the lists are ready, opens the named system for editing; Edit
  // copies it into the editing copy first.
  static void EditFromList(testsupport::ScriptedUi& script, ui::Dialog& d, const std::string& name) {
    script.ExpectDialog("Loading System", [](ui::Dialog&) {});
    Ready(d);
    ASSERT_TRUE(ui::user::ClickRow(d, kSystemsList, RowOf(d, name)));
    ASSERT_TRUE(ui::user::Click(d, kEditButton));
  }
  // A window whose builder does nothing, for the tests that are not about
  // it, or the one given.
  std::unique_ptr<IoConfigDlg> Window(std::shared_ptr<configdb::AddressListBuilder> builder = nullptr) {
    auto dlg = std::make_unique<IoConfigDlg>();
    dlg->Builder().SetBuilder(std::move(builder));
    dlg->programVersion = "3.26.52";
    return dlg;
  }
  editortest::ProgramFolder folder_;
};

TEST_F(IoConfigWindow, OpensWithTheLoadJobAndListsTheSystems) {
  testsupport::ScriptedUi script;
  IoConfigDlg dlg;  // with the real address-list builder
  dlg.requestedName = "Zeta";
  dlg.requestedVersion = Stamp("Zeta");
  std::string progressCaption;
  script.ExpectDialog("Loading Systems", [&](ui::Dialog& d) { progressCaption = d.GetCaption(); });
  ExpectWindow(script, "TavixIOConfig", [&](ui::Dialog& d) {
    EXPECT_EQ(d.GetClientRect().Width(), 800);
    EXPECT_EQ(d.GetClientRect().Height(), 600);
    // Centred as any window of that size is.
    ui::Dialog probe(IoConfigDlg::MakeTemplate());
    ASSERT_TRUE(probe.Create());
    probe.Resize(800, 600);
    probe.CenterWindow();
    const ui::Rect at = d.GetWindowRect();
    const ui::Rect centred = probe.GetWindowRect();
    EXPECT_NEAR(at.left + at.Width() / 2, centred.left + centred.Width() / 2, 3);
    EXPECT_NEAR(at.top + at.Height() / 2, centred.top + centred.Height() / 2, 3);
    probe.DestroyWindow();
    Ready(d);

    EXPECT_EQ(ListColumn(d, 1), (std::vector<std::string>{"O'Neil", "Ridge", "Zeta"}));
    EXPECT_EQ(ListColumn(d, 2), (std::vector<std::string>{"1", "4", "2"}));
    EXPECT_EQ(ListColumn(d, 0), (std::vector<std::string>{"Tavix (IVC MUX)", "2-Wire (MODBUS)", "Tavix (MODBUS)"}));
    EXPECT_EQ(ListColumn(d, 3)[2], "Active (" + dlg.requestedVersion.str() + ")");
    EXPECT_EQ(d.GetItemText(kSaveButton), "Activate");
    EXPECT_EQ(d.GetItemText(kEditButton), "Edit");
    EXPECT_FALSE(d.Item(kLoadButton).IsVisible());
    // The lists were built by the registered builder and copied into the range tables.
    EXPECT_GE(dlg.Builder().State(), configdb::kAddressListFinished);
    EXPECT_GT(Column(dlg.Connections().CurrentScratch(), "SELECT COUNT(*) FROM MODBUS_BIT_W").size(), 0u);

    // Header clicks: "System" sorts descending, then "RTUs" by count, names ascending within.
    ASSERT_TRUE(ui::user::ClickColumn(d, kSystemsList, 1));
    EXPECT_EQ(ListColumn(d, 1), (std::vector<std::string>{"Zeta", "Ridge", "O'Neil"}));
    ASSERT_TRUE(ui::user::ClickColumn(d, kSystemsList, 2));
    EXPECT_EQ(ListColumn(d, 1), (std::vector<std::string>{"O'Neil", "Zeta", "Ridge"}));
    EXPECT_EQ(dlg.SystemsListOrderClause(), " ORDER BY NumberOfUnits ASC, upper(System)");
    // The selected system stays selected through the new order.
    ASSERT_TRUE(ui::user::ClickRow(d, kSystemsList, RowOf(d, "Ridge")));
    ASSERT_TRUE(ui::user::ClickColumn(d, kSystemsList, 2));
    EXPECT_EQ(d.Report(kSystemsList).GetSelectedRows(), std::vector<int>{RowOf(d, "Ridge")});
    Leave(d);
  });
  dlg.DoModal();
  EXPECT_EQ(progressCaption, "Loading Systems");
  EXPECT_TRUE(dlg.systemFound);
  EXPECT_FALSE(dlg.reloadRequested[0]);
  EXPECT_EQ(dlg.requestedName, "Zeta");
  // The requested system is marked active, and the catalogue file is gone with the tool.
  EXPECT_EQ(Column(folder_.User(), "SELECT SystemName FROM Systems WHERE Description = 'Active'"),
            std::vector<std::string>{"Zeta"});
  EXPECT_FALSE(platform::FileExists(folder_.CataloguePath()));
}

TEST_F(IoConfigWindow, HintsForAnEmptyDatabaseAndAMissingSystem) {
  struct Case {
    bool empty;
    const char* requested;
    const char* caption;
    const char* text;
  } cases[] = {
      {true, "", "Empty database", "Please right-click the mouse to create a New System or Import an existing System."},
      {false, "Gone", "Error", "Couldn't find last specified tavix system in the database."},
      {false, "", "Choose a system", "Please activate or create an tavix system."},
  };
  for (const Case& c : cases) {
    editortest::ProgramFolder folder;
    folder.Build(c.empty ? std::vector<editortest::SystemShape>{}
                         : std::vector<editortest::SystemShape>{editortest::Radio("A", "MODBUS", 1)});
    testsupport::ScriptedUi script;
    auto dlg = Window();
    dlg->requestedName = c.requested;
    script.ExpectDialog("Loading Systems", [](ui::Dialog&) {});
    script.ExpectBox(c.text, ui::IDOK);
    ExpectWindow(script, "TavixIOConfig", [](ui::Dialog& d) {
      Ready(d);
      Leave(d);
    });
    dlg->DoModal();
    const std::vector<std::string> boxes = script.Transcript();
    EXPECT_NE(std::find_if(boxes.begin(), boxes.end(),
                           [&](const std::string& line) { return line.find(std::string("[") + c.caption + "]") != std::string::npos; }),
              boxes.end())
        << c.caption;
  }
}

TEST_F(IoConfigWindow, AFileThatIsNoDatabaseIsLeftAsItIsAndTheToolCanBeLeft) {
  const std::string junk = "this is not a Corvane database, and it stays as it is";
  ASSERT_TRUE(platform::WriteFileAtomic(folder_.UserPath(), junk));
  testsupport::ScriptedUi script;
  auto dlg = Window();
  script.ExpectBox("is not a Corvane database", ui::IDOK);
  script.ExpectBox("is not a Corvane database", ui::IDOK);
  script.ExpectDialog("Loading Systems", [](ui::Dialog&) {});
  script.ExpectBox("Empty database", ui::IDOK);
  ExpectWindow(script, "TavixIOConfig", [&](ui::Dialog& d) {
    EXPECT_EQ(d.Report(kSystemsList).GetItemCount(), 0);
    // Edit without a system does nothing.
    ui::user::Click(d, kEditButton);
    EXPECT_FALSE(d.Item(kSystemTree).IsVisible());
    EXPECT_TRUE(d.Item(kExitButton).IsEnabled());
  });
  dlg->DoModal();
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(folder_.UserPath(), after));
  EXPECT_EQ(after, junk);
}

TEST_F(IoConfigWindow, ACatalogueInUseKeepsTheWindowClosed) {
  // Another instance holds the catalogue file.
  const int fd = ::open(folder_.CataloguePath().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_SH), 0);
  testsupport::ScriptedUi script;
  script.ExpectBox("System database is already in use.", ui::IDOK);
  auto dlg = Window();
  EXPECT_EQ(dlg->DoModal(), ui::IDCANCEL);
  EXPECT_EQ(sysdef::Automation().step, 321);
  ::close(fd);
}

TEST_F(IoConfigWindow, PollTimerEnablesExitAndTheListOnceTheBuilderHasFinished) {
  auto builder = std::make_shared<HeldBuilder>();
  testsupport::ScriptedUi script;
  auto dlg = Window(builder);
  Open(script, *dlg, [&](ui::Dialog& d) {
    auto& w = static_cast<IoConfigDlg&>(d);
    ASSERT_NE(w.PollTimer(), 0);
    d.FireTimer(w.PollTimer());
    EXPECT_FALSE(d.Item(kExitButton).IsEnabled());
    EXPECT_FALSE(d.Item(kSystemsList).IsEnabled());
    EXPECT_FALSE(d.Item(kEditButton).IsEnabled());
    builder->Release();
    ASSERT_TRUE(ui::PumpUntil([&] { return w.Builder().State() >= configdb::kAddressListFinished; }, 5000));
    d.FireTimer(w.PollTimer());
    EXPECT_TRUE(d.Item(kExitButton).IsEnabled());
    EXPECT_TRUE(d.Item(kSystemsList).IsEnabled());
    EXPECT_TRUE(d.Item(kEditButton).IsEnabled());
    EXPECT_EQ(w.PollTimer(), 0);
    EXPECT_TRUE(d.HasTimer(w.SettleTimer()));
    Leave(d);
  });
}

TEST_F(IoConfigWindow, PollTimerClosesALoadJobWindowThroughItsOwnRunner) {
  auto builder = std::make_shared<HeldBuilder>();
  testsupport::ScriptedUi script;
  auto dlg = Window(builder);
  Open(script, *dlg, [&](ui::Dialog& d) {
    auto& w = static_cast<IoConfigDlg&>(d);
    // A load job whose worker has returned without ending it.
    std::atomic<bool> opened{false};
    script.ExpectDialog("Loading Systems", [&](ui::Dialog&) {
      opened = true;
      for (int i = 0; i < 5000 && !w.Jobs().WorkerFinished(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      builder->Release();
      while (w.Builder().State() < configdb::kAddressListFinished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      d.FireTimer(w.PollTimer());
    });
    EXPECT_EQ(w.Jobs().Run(SpecOfJob(kJobLoadSystems),
                           [&] {
                             while (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                           }),
              0);
    EXPECT_FALSE(w.Jobs().Running());
    EXPECT_TRUE(d.Item(kExitButton).IsEnabled());
  });
}

TEST_F(IoConfigWindow, ExitOffersToLoadAModifiedSystemAndReportsItToTheLauncher) {
  testsupport::ScriptedUi script;
  auto dlg = Window();
  dlg->requestedName = "Zeta";
  dlg->requestedVersion = "19990101_000000";  // the saved Zeta is newer than the activated one
  const std::string stamp = Stamp("Zeta");
  script.ExpectDialog("Loading Systems", [](ui::Dialog&) {});
  ExpectWindow(script, "TavixIOConfig", [&](ui::Dialog& d) {
    Ready(d);
    EXPECT_EQ(ListColumn(d, 5)[2], "Newer");
    EXPECT_TRUE(ui::user::Click(d, kExitButton));
    // Cancel keeps the window open; Yes loads.
    EXPECT_TRUE(d.IsWindowVisible());
    Leave(d);
  });
  script.ExpectBox("Re-load Modified System?", ui::IDCANCEL);
  script.ExpectBox("Do you want Corvane to re-load the Tavix system:\n\nZeta\n", ui::IDYES);
  dlg->DoModal();
  EXPECT_TRUE(dlg->systemFound);
  EXPECT_TRUE(dlg->reloadRequested[0]);
  EXPECT_TRUE(dlg->reloadRequested[1]);
  EXPECT_EQ(dlg->requestedName, "Zeta");
  EXPECT_EQ(dlg->requestedVersion, stamp);
  EXPECT_EQ(Column(folder_.User(), "SELECT SystemName FROM Systems WHERE Description = 'Active'"),
            std::vector<std::string>{"Zeta"});
}

TEST_F(IoConfigWindow, EditShowsTheSystemsTreeAndTabsAndExitGoesBack) {
  testsupport::ScriptedUi script;
  auto dlg = Window();
  Open(script, *dlg, [&](ui::Dialog& d) {
    auto& w = static_cast<IoConfigDlg&>(d);
    EditFromList(script, d, "Ridge");
    EXPECT_TRUE(d.Item(kSystemTree).IsVisible());
    EXPECT_TRUE(d.Item(kViewTabs).IsVisible());
    EXPECT_FALSE(d.Item(kSystemsList).IsVisible());
    EXPECT_EQ(d.GetCaption(), "2-Wire System: Ridge, using MODBUS");
    EXPECT_EQ(d.GetItemText(kSaveButton), "Save");
    EXPECT_FALSE(d.Item(kSaveButton).IsEnabled());
    // A two-wire MODBUS system without playback.
    EXPECT_EQ(TabTextsOf(d), (std::vector<std::string>{"System", "Mapping Edit", "Mapping View", "Direct Mapping View",
                                                       "AutoMap"}));
    ui::TreeCtrl tree = d.Tree(kSystemTree);
    const ui::TreeItem root = tree.GetRoot();
    EXPECT_EQ(tree.GetItemText(root), "Systems");
    ASSERT_EQ(ChildLabels(tree, root), std::vector<std::string>{"Ridge    MODBUS (2-Wire System)"});
    const ui::TreeItem system = tree.GetChild(root);
    const std::vector<std::string> units = ChildLabels(tree, system);
    ASSERT_EQ(units.size(), 5u);  // the host item, then RTU0 first
    EXPECT_EQ(units[0], "Host    MODBUS");
    EXPECT_NE(units[1].find("    ( __0 ) RTU0"), std::string::npos);
    EXPECT_NE(units[4].find("    ( __3 ) RTU3"), std::string::npos);
    // Items resolve back through the window as through the rules.
    const ui::TreeItem host = tree.GetChild(system);
    EXPECT_EQ(tree.GetChild(host), ui::kNoItem);
    EXPECT_EQ(w.ItemNodeKind(host), 2);
    EXPECT_TRUE(configdb::IsHostUnit(w.Connections().CurrentUser(), w.ItemUnitId(host)));
    const ui::TreeItem unit = tree.GetNextSibling(host);
    const ui::TreeItem card = tree.GetChild(unit);
    const ui::TreeItem io = tree.GetChild(card);
    EXPECT_EQ(w.ItemDepth(io), 4);
    EXPECT_EQ(w.ItemSystemName(io), "Ridge");
    EXPECT_GT(w.ItemUnitId(io), 0);
    EXPECT_EQ(w.ItemCardId(card), 0);  // card 0 is the unit's own
    EXPECT_GT(w.ItemIOId(io), 0);
    EXPECT_EQ(w.ItemIONumber(io), 1);
    EXPECT_EQ(w.EditTargetSystemName(), "Ridge");
    EXPECT_EQ(w.CountChildItems(system), 5);
    // One system: the systems combo names it and is disabled.
    ui::ComboCtrl combo = d.Combo(kSystemsCombo);
    EXPECT_EQ(combo.GetCount(), 2);
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_FALSE(combo.IsEnabled());

    // Space toggles a unit's expansion.
    tree.Select(unit);
    tree.Expand(unit, true);
    ui::user::PressKey(d, kSystemTree, ui::VK_SPACE);
    EXPECT_FALSE(tree.IsExpanded(unit));

    ASSERT_TRUE(ui::user::Click(d, kExitButton));
    EXPECT_TRUE(d.HasWindow());
    EXPECT_TRUE(d.Item(kSystemsList).IsVisible());
    EXPECT_FALSE(d.Item(kSystemTree).IsVisible());
    EXPECT_EQ(d.GetItemText(kSaveButton), "Activate");
    // The system just edited is selected again; with no system requested the first row is too.
    EXPECT_EQ(d.Report(kSystemsList).GetSelectedRows(), (std::vector<int>{0, RowOf(d, "Ridge")}));
    Leave(d);
  });
}

TEST_F(IoConfigWindow, SystemSelectionFollowsTheTree) {
  testsupport::ScriptedUi script;
  auto dlg = Window();
  Open(script, *dlg, [&](ui::Dialog& d) {
    auto& w = static_cast<IoConfigDlg&>(d);
    EditFromList(script, d, "Zeta");
    // All systems of the user database in the tree (the editing copy holds
    // only the edited one): the combo lists them, enabled, and follows the
    // selection.
    w.Connections().UseParentDatabases();
    w.RestoreAutoRenamedSystems(true);
    w.FillSystemTree("", true);
    ui::ComboCtrl combo = d.Combo(kSystemsCombo);
    EXPECT_EQ(combo.GetCount(), 4);
    EXPECT_TRUE(combo.IsEnabled());
    ui::TreeCtrl tree = d.Tree(kSystemTree);
    const ui::TreeItem oneil = tree.GetChild(tree.GetRoot());
    ASSERT_TRUE(ui::user::ClickTreeItem(d, kSystemTree, tree.GetChild(oneil)));
    EXPECT_EQ(combo.GetItemText(combo.GetCurSel()), "O'Neil");
    EXPECT_EQ(w.CurrentBusType(), "IVC MUX");
    EXPECT_EQ(d.GetCaption(), "Tavix System: O'Neil, using IVC MUX");
    // Selecting another system's item changes the optional tabs: a radio
    // system has Route; AutoMap follows the system the mapping tabs work on.
    EXPECT_EQ(TabTextsOf(d), (std::vector<std::string>{"System", "Mapping Edit", "Mapping View", "Direct Mapping View",
                                                       "Route", "AutoMap"}));
    Leave(d);
  });
}

TEST_F(IoConfigWindow, EveryTabLaysOutAndRendersReadably) {
  {
    sqlite3* db = folder_.User();
    sqlite3_exec(db, "UPDATE Systems SET Playback = 1 WHERE SystemName = 'Zeta'", nullptr, nullptr, nullptr);
    folder_.CloseUser();
  }
  testsupport::ScriptedUi script;
  auto dlg = Window();
  Open(script, *dlg, [&](ui::Dialog& d) {
    Ready(d);
    testsupport::CheckReadableScreenshot(d, "IoConfigSystemsList");
    EditFromList(script, d, "Zeta");
    EXPECT_EQ(d.GetItemText(kStatusText), "753=2");
    // A radio MODBUS system with playback has every tab.
    const std::vector<std::string> tabs = TabTextsOf(d);
    EXPECT_EQ(tabs, (std::vector<std::string>{"System", "Mapping Edit", "Mapping View", "Direct Mapping View", "Route",
                                              "Playback", "AutoMap"}));
    for (int tab = 0; tab < static_cast<int>(tabs.size()); ++tab) {
      ASSERT_TRUE(ui::user::SelectTab(d, kViewTabs, tab));
      std::string name = tabs[static_cast<std::size_t>(tab)];
      name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
      testsupport::CheckReadableScreenshot(d, "IoConfig" + name);
      if (tabs[static_cast<std::size_t>(tab)] == "Mapping Edit") {
        // R = 784 - 35 = 749 on a MODBUS system showing OSR addresses.
        EXPECT_EQ(d.Item(kMapListLeft).GetRect().Width(), 749 * 20 / 100);
        EXPECT_EQ(d.Item(kMapListMiddle).GetRect().Width(), 749 * 36 / 100);
        EXPECT_EQ(d.Item(kMapListMiddle).GetRect().left, 8 + 149 + 5);
        EXPECT_TRUE(d.Item(kNormalMapMode).IsVisible());
        EXPECT_EQ(d.Item(kMapButton).GetRect().top, 44 + 50);
      }
      if (tabs[static_cast<std::size_t>(tab)] == "AutoMap") {
        EXPECT_TRUE(d.Item(kPerformAutoMap).IsVisible());
        const ui::Rect panel = d.Item(kStartAddressGroup).GetRect();
        EXPECT_GE(panel.left, d.Item(kMapListLeft).GetRect().right);
      }
      if (tabs[static_cast<std::size_t>(tab)] == "Route") {
        EXPECT_TRUE(d.Item(kRouteTree).IsVisible());
      }
    }
    EXPECT_EQ(d.Item(kSaveButton).GetRect().left, 338 + 2 * 75);
    // The window cannot be made smaller than 640 x 480.
    d.Resize(500, 300);
    EXPECT_EQ(d.GetClientRect().Width(), 640);
    EXPECT_EQ(d.GetClientRect().Height(), 480);
    EXPECT_EQ(d.Item(kSaveButton).GetRect().left, 640 / 2 - 62 + 150);
    EXPECT_EQ(d.Item(kViewTabs).GetRect().right, 636);
    Leave(d);
  }, [](ui::Dialog& d) { testsupport::CheckReadableScreenshot(d, "IoConfigLoadJob"); });
}

TEST_F(IoConfigWindow, PickerChoosesFromAnotherFileWithoutChangingIt) {
  // The file to import from, elsewhere; and a catalogue of another version
  // in the program folder, which a picker must not refresh.
  testsupport::TempFolder elsewhere;
  {
    editortest::ProgramFolder other;
    other.Build({editortest::Radio("Remote farm", "MODBUS", 1), editortest::TwoWire("Hill", "IVC 64", 1)});
    ASSERT_TRUE(platform::CopyFile(other.UserPath(), elsewhere.File("Other.TVX"), false));
  }
  sqlite3* catalogue = nullptr;
  ASSERT_EQ(sqlite3_open(folder_.CataloguePath().c_str(), &catalogue), SQLITE_OK);
  sqlite3_exec(catalogue, "UPDATE Version SET SysDBVersion = '99.0'", nullptr, nullptr, nullptr);
  sqlite3_close(catalogue);
  std::string pickedBefore, catalogueBefore;
  ASSERT_TRUE(platform::ReadWholeFile(elsewhere.File("Other.TVX"), pickedBefore));
  ASSERT_TRUE(platform::ReadWholeFile(folder_.CataloguePath(), catalogueBefore));

  for (bool choose : {true, false}) {
    testsupport::ScriptedUi script;
    IoConfigDlg picker(nullptr, IoConfigUse::kPicker);
    picker.pickerFolder = elsewhere.Path().c_str();
    picker.pickerFileName = "Other.TVX";
    ExpectWindow(script, "Import System", [&](ui::Dialog& d) {
      EXPECT_EQ(d.GetClientRect().Width(), 600);
      EXPECT_EQ(d.GetClientRect().Height(), 400);
      EXPECT_FALSE(picker.Builder().Started());
      EXPECT_FALSE(d.Item(kEditButton).IsVisible());
      EXPECT_FALSE(d.Item(kLoadButton).IsVisible());
      EXPECT_FALSE(d.Item(kMergeButton).IsVisible());
      EXPECT_EQ(d.GetItemText(kSaveButton), "Import");
      EXPECT_EQ(d.GetItemText(kHostSystemHeading), "Select a System to Import");
      EXPECT_EQ(d.Report(kSystemsList).GetColumnWidth(3), 0);
      EXPECT_EQ(ListColumn(d, 1), (std::vector<std::string>{"Hill", "Remote farm"}));
      EXPECT_EQ(ListColumn(d, 0)[0], "2-Wire (IVC 64)");
      if (choose) {
        testsupport::CheckReadableScreenshot(d, "IoConfigPicker");
        EXPECT_TRUE(ui::user::ClickRow(d, kSystemsList, 1));
        EXPECT_TRUE(ui::user::Click(d, kSaveButton));
        if (d.IsWindowVisible()) Leave(d);
      } else {
        Leave(d);
      }
    });
    picker.DoModal();
    EXPECT_EQ(picker.requestedName, choose ? "Remote farm" : "");
  }
  std::string pickedAfter, catalogueAfter;
  ASSERT_TRUE(platform::ReadWholeFile(elsewhere.File("Other.TVX"), pickedAfter));
  ASSERT_TRUE(platform::ReadWholeFile(folder_.CataloguePath(), catalogueAfter));
  EXPECT_TRUE(pickedAfter == pickedBefore);
  EXPECT_TRUE(catalogueAfter == catalogueBefore);
}

TEST_F(IoConfigWindow, InputBoxRefusesCharactersNamesMayNotHold) {
  IoConfigDlg dlg;
  EXPECT_TRUE(IoConfigDlg::IsValidItemName("Pump 3"));
  for (const char* bad : {"", "name.", "a<b", "a>b", "a:b", "a\"b", "a/b", "a\\b", "a|b", "a?b", "a*b"}) {
    EXPECT_FALSE(IoConfigDlg::IsValidItemName(bad)) << bad;
  }
  {
    testsupport::ScriptedUi script;
    script.ExpectDialog("Input box", [](ui::Dialog& d) {
      ui::user::TypeText(d, 1008, "Gate?");
      EXPECT_EQ(d.GetItemText(1008), "Gate");
      ui::user::TypeText(d, 1008, "  Gate 2  ");
      ui::user::Click(d, ui::IDOK);
    });
    script.ExpectBox("Invalid character ' ? '", ui::IDOK);
    EXPECT_EQ(dlg.InputBox("Please enter the unit name:", "Gate"), "Gate 2");
  }
  {
    // A default holding a slash (a name from an older database) is refused
    // when taken as it is: Yes asks again, No gives nothing.
    testsupport::ScriptedUi script;
    script.ExpectDialog("Input box", [](ui::Dialog& d) {
      EXPECT_EQ(d.GetItemText(1008), "a/b");
      ui::user::Click(d, ui::IDOK);
    });
    script.ExpectBox("Contains invalid character, re-enter?", ui::IDYES);
    script.ExpectDialog("Input box", [](ui::Dialog& d) {
      ui::user::TypeText(d, 1008, "ab");
      ui::user::Click(d, ui::IDOK);
    });
    EXPECT_EQ(dlg.InputBox("Please enter the script name:", "a/b"), "ab");
    script.ExpectDialog("Input box", [](ui::Dialog& d) { ui::user::Click(d, ui::IDOK); });
    script.ExpectBox("Contains invalid character, re-enter?", ui::IDNO);
    EXPECT_EQ(dlg.InputBox("Please enter the script name:", "a/b"), "");
    script.ExpectDialog("Input box", [](ui::Dialog& d) { ui::user::Click(d, 1121); });
    EXPECT_EQ(dlg.InputBox("Please enter the script name:", "x"), "");
  }
}

}  // namespace

namespace {

// The archive step of an activation, answered by the test: which system and
// version it was asked for, and a cancel when told to.
struct ArchiveScript {
  std::vector<std::string> calls;
  bool cancel = false;
};

class ScriptedArchive final : public SystemImport {
public:
  explicit ScriptedArchive(ArchiveScript& script) : script_(script) {}
  int ImportSystem(const CString&, const CString&) override { return -1; }
  CString EnsureTvzBackup(const CString&, const CString& name, const CString& stamp) override {
    script_.calls.push_back(name.str() + "|" + stamp.str());
    return script_.cancel ? CString(kThreadCanceled) : CString();
  }
  void ExportElgalConfigText(const CString&) override {}

private:
  ArchiveScript& script_;
};

class ActivateWindow : public IoConfigWindow {
protected:
  // Zeta is the activated system, older than the saved one.
  std::unique_ptr<IoConfigDlg> Activating() {
    auto dlg = Window();
    dlg->SetSystemImport(std::make_unique<ScriptedArchive>(archive_));
    dlg->requestedName = "Zeta";
    dlg->requestedVersion = "19990101_000000";
    return dlg;
  }
  void Activate(ui::Dialog& d, const std::string& name) {
    ASSERT_TRUE(ui::user::ClickRow(d, kSystemsList, RowOf(d, name)));
    ASSERT_TRUE(ui::user::Click(d, kSaveButton));
  }
  ArchiveScript archive_;
};

TEST_F(ActivateWindow, NoKeepsTheCurrentSystemAndYesArchivesActivatesAndCloses) {
  testsupport::ScriptedUi script;
  auto dlg = Activating();
  const std::string ridge = Stamp("Ridge");
  const char* question = "Switch current system Zeta to:\n\nRidge\n";
  script.ExpectDialog("Loading Systems", [](ui::Dialog&) {});
  script.ExpectDialog("TavixIOConfig", [&](ui::Dialog& d) {
    Ready(d);
    // No: nothing archived or marked; the end asks about the modified
    // current system, and Cancel there keeps the tool open.
    script.ExpectDialog("Exporting and Saving", [](ui::Dialog&) {});
    script.ExpectBox(question, ui::IDNO);
    script.ExpectBox("Do you want Corvane to re-load the Tavix system:\n\nZeta\n", ui::IDCANCEL);
    Activate(d, "Ridge");
    EXPECT_TRUE(d.IsWindowVisible());
    EXPECT_TRUE(archive_.calls.empty());

    // Yes: the archive of Ridge's version, then Ridge is current; the
    // re-load question of the old current system is not asked again.
    script.ExpectDialog("Exporting and Saving", [](ui::Dialog&) {});
    script.ExpectBox(question, ui::IDYES);
    Activate(d, "Ridge");
  });
  dlg->DoModal();
  EXPECT_EQ(archive_.calls, (std::vector<std::string>{"Ridge|" + ridge}));
  EXPECT_EQ(dlg->requestedName, "Ridge");
  EXPECT_EQ(dlg->requestedVersion, ridge);
  EXPECT_TRUE(dlg->systemFound);
  EXPECT_TRUE(dlg->reloadRequested[0] && dlg->reloadRequested[1]);
  EXPECT_EQ(Column(folder_.User(), "SELECT SystemName FROM Systems WHERE Description = 'Active'"),
            std::vector<std::string>{"Ridge"});
}

TEST_F(ActivateWindow, ACancelledArchiveActivatesNothingAndTheToolStaysOpen) {
  testsupport::ScriptedUi script;
  auto dlg = Activating();
  archive_.cancel = true;
  script.ExpectDialog("Loading Systems", [](ui::Dialog&) {});
  ExpectWindow(script, "TavixIOConfig", [&](ui::Dialog& d) {
    Ready(d);
    script.ExpectDialog("Exporting and Saving", [](ui::Dialog&) {});
    script.ExpectBox("Switch current system Zeta to:\n\nO'Neil\n", ui::IDYES);
    script.ExpectBox("Operation was canceled", ui::IDOK);
    Activate(d, "O'Neil");
    EXPECT_TRUE(d.IsWindowVisible());
    EXPECT_EQ(archive_.calls.size(), 1u);
    // Leaving asks about the modified current system as before: No.
    script.ExpectBox("Re-load Modified System?", ui::IDNO);
  });
  dlg->DoModal();
  EXPECT_EQ(dlg->requestedName, "Zeta");
  EXPECT_FALSE(dlg->reloadRequested[0]);
  EXPECT_TRUE(Column(folder_.User(), "SELECT SystemName FROM Systems WHERE Description = 'Active' AND "
                                     "SystemName <> 'Zeta'")
                  .empty());
}

}  // namespace
