// The tree's template commands reach the real template manager and import
// for the system of the system combo, and offer Save when templates changed.
#include <gtest/gtest.h>

#include "ioconfig/params/templates/template_import_dlg.h"
#include "ioconfig/params/templates/template_manager_dlg.h"
#include "tests/ioconfig/editor/tool_session.h"
#include "tests/support/userdb/query.h"

namespace {

using namespace ioconfig;
using editortest::MenuRecorder;
using editortest::ToolSession;

// Members start in declaration order, so folder_ and script_ exist before session_, which holds
// them by reference. menus_ stays the interaction hook for the whole test.
class TemplateCommands : public ::testing::Test {
protected:
  void SetUp() override { folder_.Build({editortest::Radio("Zeta", "MODBUS", 1)}); }
  // MenuRecorder answers the next popup with this item text, then clears it, so each Choose covers
  // one right-click.
  void Choose(IoConfigDlg& d, ui::TreeItem item, const std::string& text) {
    menus_.choose = text;
    EXPECT_TRUE(ui::user::RightClickTreeItem(d, kSystemTree, item));
  }
  editortest::ProgramFolder folder_;
  testsupport::ScriptedUi script_;
  ToolSession session_{folder_, script_};
  MenuRecorder menus_;
};

TEST_F(TemplateCommands, ManageAndImportFromTheTree) {
  session_.Run([&](IoConfigDlg& d) {
    session_.Edit(d, "Zeta");
    const ui::TreeItem system = ToolSession::Find(d, {"Zeta"});
    ui::user::ClickTreeItem(d, kSystemTree, system);
    ASSERT_EQ(d.Combo(kSystemsCombo).GetItemText(d.Combo(kSystemsCombo).GetCurSel()), "Zeta");
    // Save is disabled by hand, so any later enabling can only come from the template commands.
    d.Item(kSaveButton).Enable(false);

    // Manage without a change leaves Save as it was.
    script_.ExpectDialog("Manage Templates", [](ui::Dialog& m) {
      // Zeta starts with no templates, so the manager's list is empty.
      EXPECT_EQ(m.Report(kManagerList).GetItemCount(), 0);
      ui::user::Click(m, ui::IDOK);
    });
    Choose(d, system, "Manage Templates");
    EXPECT_FALSE(d.Item(kSaveButton).IsEnabled());

    script_.ExpectDialog("Import Templates", [](ui::Dialog& m) {
      ui::user::ClickRow(m, kImportList, 0);
      ui::user::Click(m, ui::IDOK);
    });
    Choose(d, system, "Import Templates");
    // Importing one row marks the working copy changed and writes one TempTemplates row under
    // Zeta's id on the child connection.
    EXPECT_TRUE(d.Item(kSaveButton).IsEnabled());
    const long long systemId =
        testsupport::QueryInt(ToolSession::Child(d), "SELECT SystemID FROM TempSystems WHERE SystemName = 'Zeta'");
    EXPECT_EQ(testsupport::QueryInt(ToolSession::Child(d),
                                    "SELECT COUNT(*) FROM TempTemplates WHERE SystemID = " + std::to_string(systemId)),
              1);
    // Run ends with Exit clicks, and the changes raise this prompt; answering No leaves without
    // saving.
    script_.ExpectBox("Save before exit?", ui::IDNO);
  });
}

}  // namespace
