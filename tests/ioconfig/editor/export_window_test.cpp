// The export of a saved system as a user reaches it: the main dialog's "Edit
// Systems in Corvane", "Edit System", a change and "Save" fill the system's
// version folder; on the Mapping Edit tab the command button writes the
// manifest into the program folder.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "platform/files.h"
#include "sysdef/state/activated_system.h"
#include "sysdef/model/system_compiler.h"
#include "tests/ioconfig/editor/edit_from_main_dialog.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/ioconfig/editor/tool_session.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"

namespace {

using ioconfig::IoConfigDlg;

// Names of the plain files of every folder under `folder`, one level down,
// and the folders themselves.
void ListTree(const std::string& folder, std::set<std::string>& folders, std::set<std::string>& files) {
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(folder, "*", entries)) return;
  for (const auto& entry : entries) {
    if (entry.name == "." || entry.name == "..") continue;
    if (entry.isFolder) {
      folders.insert(entry.name);
      std::vector<platform::FolderEntry> inner;
      if (platform::ListFolder(folder + "/" + entry.name, "*", inner)) {
        for (const auto& file : inner) {
          if (!file.isFolder) files.insert(file.name);
        }
      }
    }
  }
}

TEST(ExportWindow, SaveFillsTheVersionFolderAndMappingEditWritesTheManifest) {
  editortest::ProgramFolder folder;
  folder.Build({editortest::Radio("Creek", "MODBUS", 3)});
  folder.CloseUser();
  testsupport::ScriptedUi script;
  std::string manifestButton;
  editortest::EditFromMainDialog(folder, script, "Creek", [&](IoConfigDlg& d) {
    // A changed unit name, as the unit's edit leaves it.
    editortest::Exec(d.Connections().CurrentUser(),
                     "UPDATE TempBaseUnit SET Description = 'Renamed' WHERE IsHost = 0 AND UnitID = (SELECT "
                     "MAX(UnitID) FROM TempBaseUnit); UPDATE TempSystems SET LastModifyTime = datetime('now')");
    d.Item(ioconfig::kSaveButton).Enable(true);
    script.ExpectDialog("Saving System to database", [](ui::Dialog&) {});
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kSaveButton));

    ASSERT_TRUE(ui::user::SelectTab(d, ioconfig::kViewTabs, d.Tabs().mappingEdit));
    manifestButton = d.Item(ioconfig::kEditButton).GetText();
    // With the selector on its first entry there is no system to report.
    ui::ComboCtrl systems = d.Combo(ioconfig::kSystemsCombo);
    const int shown = systems.GetCurSel();
    ASSERT_GT(shown, 0);
    systems.SetCurSel(0);
    script.ExpectBox("You must specify a System", ui::IDOK);
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kEditButton));
    systems.SetCurSel(shown);
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kEditButton));
    for (int i = 0; i < 4 && d.IsWindowVisible(); ++i) {
      if (!ui::user::Click(d, ioconfig::kExitButton)) break;
    }
  });
  sysdef::DeleteAllModels();

  std::set<std::string> versions;
  std::set<std::string> files;
  ListTree(folder.Path() + "/Tavix_Systems/Creek", versions, files);
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions.begin()->find("_TEMP"), std::string::npos) << *versions.begin();
  for (const char* name : {"Creek.TVZ", "Creek Map by addr.csv", "Creek Map by unit.csv", "Creek Map Direct.csv",
                           "Creek IOParams.csv", "Host.tavix"}) {
    EXPECT_EQ(files.count(name), 1u) << name;
  }
  EXPECT_EQ(manifestButton, "Export");
  std::vector<platform::FolderEntry> manifests;
  ASSERT_TRUE(platform::ListFolder(folder.Path(), "*_*.TXT", manifests));
  std::string names;
  for (const auto& m : manifests) names += m.name + " ";
  ASSERT_EQ(manifests.size(), 1u) << names;
  ASSERT_EQ(manifests[0].name.rfind("Creek_", 0), 0u) << manifests[0].name;
  const std::string manifest = testsupport::ReadFileText(folder.Path() + "/" + manifests[0].name);
  EXPECT_EQ(manifest.rfind("Tavix  config\r\n", 0), 0u) << manifest;
  EXPECT_NE(manifest.find("\r\nNetwork 1\r\n"), std::string::npos);
  EXPECT_EQ(manifest.substr(manifest.size() - 5), "End\r\n");
}

}  // namespace
