#pragma once
// A session of the configuration tool on a test's own program folder, for
// tests that drive its commands: the window opened on the folder's user
// database with recording stand-ins behind its seams, a system opened for
// editing, the systems list's rows, and a hook that records every popup menu
// shown (items, grayed and checked states) and answers it by item text.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "configdb/connections/db_connections.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/ioconfig/editor/recording_seams.h"
#include "tests/ioconfig/editor/systems_list_rows.h"
#include "tests/ioconfig/editor/tool_opening.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace editortest {

// Records each popup as one line, "Expand | - | New Unit | New System (g) |
// Playback Support (c)": (g) grayed, (c) checked, "-" a separator; answers
// with the item `choose` names (nothing when it is empty) and forgets it.
class MenuRecorder final : public ui::InteractionHook {
public:
  MenuRecorder() : previous_(ui::SetInteractionHook(this)) {}
  ~MenuRecorder() override { ui::SetInteractionHook(previous_); }

  std::vector<std::string> menus;
  std::string choose;

  int ChooseMenu(const ui::MenuRequest& request) override {
    std::string line;
    for (const ui::MenuItem& item : request.menu->Items()) {
      if (!line.empty()) line += " | ";
      line += item.IsSeparator() ? "-" : item.text;
      if (item.grayed) line += " (g)";
      if (item.checked) line += " (c)";
    }
    menus.push_back(line);
    if (choose.empty()) return 0;
    const ui::MenuItem* item = request.menu->FindByPath(choose);
    EXPECT_NE(item, nullptr) << "no item " << choose << " in " << line;
    choose.clear();
    return item ? item->id : 0;
  }
  int MessageBox(const platform::MessageBoxRequest& r) override { return previous_->MessageBox(r); }
  bool Prompt(const ui::PromptRequest& r, std::string* a) override { return previous_->Prompt(r, a); }
  bool ChooseFile(const ui::FileRequest& r, std::string* p) override { return previous_->ChooseFile(r, p); }
  bool ChooseFolder(const ui::FolderRequest& r, std::string* p) override { return previous_->ChooseFolder(r, p); }
  bool OpenFile(const std::string& path) override { return previous_->OpenFile(path); }
  void ModalOpened(ui::Dialog& d) override { previous_->ModalOpened(d); }

  std::string Last() const { return menus.empty() ? std::string() : menus.back(); }

private:
  ui::InteractionHook* previous_;
};

class ToolSession {
public:
  // Taking the program folder makes a caller settle it before the session.
  ToolSession(ProgramFolder&, testsupport::ScriptedUi& script) : script_(script) {}

  // Opens the tool and runs `body` in its window; leaves it with Exit.
  void Run(const std::function<void(ioconfig::IoConfigDlg&)>& body, const std::function<void(ioconfig::IoConfigDlg&)>&
                                                                         beforeOpen = nullptr) {
    dlg = std::make_unique<ioconfig::IoConfigDlg>();
    ScriptToolOpening(*dlg, calls, script_, [this, body](ui::Dialog& d) {
      body(*dlg);
      for (int i = 0; i < 4 && d.IsWindowVisible(); ++i) {
        if (!ui::user::Click(d, ioconfig::kExitButton)) break;
      }
      if (d.IsWindowVisible()) d.EndDialog(ui::IDCANCEL);
    });
    if (beforeOpen) beforeOpen(*dlg);
    dlg->DoModal();
  }

  std::vector<std::string> ListNames(ioconfig::IoConfigDlg& d) { return ListColumn(d, 1); }
  int RowOf(ioconfig::IoConfigDlg& d, const std::string& name) { return editortest::RowOf(d, name); }

  // Opens a system from the systems list into the editing view.
  void Edit(ioconfig::IoConfigDlg& d, const std::string& name) {
    script_.ExpectDialog("Loading System", [](ui::Dialog&) {});
    ASSERT_TRUE(ui::user::ClickRow(d, ioconfig::kSystemsList, RowOf(d, name)));
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kEditButton));
    ASSERT_TRUE(d.Item(ioconfig::kSystemTree).IsVisible());
  }
  void Save(ioconfig::IoConfigDlg& d) {
    script_.ExpectDialog("Saving System to database", [](ui::Dialog&) {});
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kSaveButton));
  }

  // The tree item whose labels from the system down begin with these texts
  // ("" matches any); kNoItem when there is none.
  static ui::TreeItem Find(ioconfig::IoConfigDlg& d, const std::vector<std::string>& prefixes) {
    ui::TreeCtrl tree = d.Tree(ioconfig::kSystemTree);
    ui::TreeItem at = tree.GetRoot();
    for (const std::string& prefix : prefixes) {
      ui::TreeItem found = ui::kNoItem;
      for (ui::TreeItem child = tree.GetChild(at); child != ui::kNoItem; child = tree.GetNextSibling(child)) {
        if (tree.GetItemText(child).rfind(prefix, 0) == 0) {
          found = child;
          break;
        }
      }
      if (found == ui::kNoItem) return ui::kNoItem;
      at = found;
    }
    return at;
  }
  // Every label under the item, depth first, indented by depth.
  static std::vector<std::string> Labels(ioconfig::IoConfigDlg& d, ui::TreeItem item, int depth = 0) {
    ui::TreeCtrl tree = d.Tree(ioconfig::kSystemTree);
    std::vector<std::string> labels;
    for (ui::TreeItem child = tree.GetChild(item); child != ui::kNoItem; child = tree.GetNextSibling(child)) {
      labels.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + tree.GetItemText(child));
      for (const std::string& inner : Labels(d, child, depth + 1)) labels.push_back(inner);
    }
    return labels;
  }

  static sqlite3* Parent(ioconfig::IoConfigDlg& d) { return d.Connections().UserOf(configdb::DbPair::kParent); }
  static sqlite3* Child(ioconfig::IoConfigDlg& d) { return d.Connections().UserOf(configdb::DbPair::kChild); }

  std::unique_ptr<ioconfig::IoConfigDlg> dlg;
  std::shared_ptr<CallLog> calls = std::make_shared<CallLog>();

private:
  testsupport::ScriptedUi& script_;
};

inline void Exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << sql << ": " << (message ? message : "");
  sqlite3_free(message);
}

}  // namespace editortest
