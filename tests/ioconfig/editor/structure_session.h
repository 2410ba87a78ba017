#pragma once
// The structural commands driven as a person drives them: a tool session
// with recording command seams and a fixed alias-mode choice, the new
// system and unit dialog filled through its controls, the input box
// answered, and the tree's and the systems list's context menus chosen by
// item text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/prompt_dlg.h"
#include "ioconfig/editor/commands/new_system_dlg.h"
#include "tests/ioconfig/editor/recording_commands.h"
#include "tests/ioconfig/editor/tool_session.h"

namespace editortest {

// The alias-mode choice behind "View": always this mode.
class FixedAliasMode final : public ioconfig::AliasModeDialog {
public:
  explicit FixedAliasMode(int mode) : mode_(mode) {}
  int Choose(sqlite3*, sqlite3*, int) override { return mode_; }

private:
  int mode_;
};

// Fills the new-system dialog as a person would.
struct SystemForm {
  int type = 0;  // the catalogue's first system type (radio), 1 two-wire
  std::string name;
  std::string controller = "MODBUS";
  bool pickAlias = true;
  std::string esn;
};

inline std::function<void(ui::Dialog&)> FillSystem(const SystemForm& form) {
  return [form](ui::Dialog& d) {
    EXPECT_TRUE(ui::user::ChooseItem(d, ioconfig::kNsSystemType, form.type));
    EXPECT_TRUE(ui::user::TypeText(d, ioconfig::kNsName, form.name));
    EXPECT_TRUE(ui::user::ChooseItemText(d, ioconfig::kNsController, form.controller));
    if (form.pickAlias) {
      EXPECT_TRUE(ui::user::Click(d, ioconfig::kNsView));
    }
    EXPECT_TRUE(ui::user::TypeText(d, ioconfig::kNsEsn, form.esn));
    EXPECT_TRUE(ui::user::Click(d, ui::IDOK));
  };
}

inline std::function<void(ui::Dialog&)> FillUnit(const std::string& name, const std::string& esn) {
  return [name, esn](ui::Dialog& d) {
    EXPECT_TRUE(ui::user::TypeText(d, ioconfig::kNsName, name));
    EXPECT_TRUE(ui::user::TypeText(d, ioconfig::kNsEsn, esn));
    EXPECT_TRUE(ui::user::Click(d, ui::IDOK));
  };
}

// Answers the tool's input box with the text (Cancel for nullptr).
inline std::function<void(ui::Dialog&)> Answer(const char* text) {
  return [text](ui::Dialog& d) {
    if (text == nullptr) {
      EXPECT_TRUE(ui::user::Click(d, dialogs::kPromptCancel));
      return;
    }
    EXPECT_TRUE(ui::user::TypeText(d, dialogs::kPromptEntry, text));
    EXPECT_TRUE(ui::user::Click(d, ui::IDOK));
  };
}

// A test's own program folder (built by the test's SetUp) and a session of
// the tool on it.
class StructureSession : public ::testing::Test {
protected:
  void Run(const std::function<void(ioconfig::IoConfigDlg&)>& body) {
    session_.Run(body, [this](ioconfig::IoConfigDlg& d) {
      recorders_ = InstallCommandRecorders(d, session_.calls);
      d.SetAliasModeDialog(std::make_unique<FixedAliasMode>(2));
    });
  }
  // Selects the named rows of the systems list and chooses from its menu.
  void RightClickList(ioconfig::IoConfigDlg& d, const std::vector<std::string>& names, const std::string& choose) {
    ui::ReportCtrl list = d.Report(ioconfig::kSystemsList);
    for (int row : list.GetSelectedRows()) list.SetSelected(row, false);
    for (const std::string& name : names) list.SetSelected(session_.RowOf(d, name), true);
    ui::Notify click;
    click.code = ui::NM_RCLICK;
    click.id = ioconfig::kSystemsList;
    click.item = names.empty() ? -1 : session_.RowOf(d, names.back());
    menus_.choose = choose;
    d.Dispatch(click);
  }
  void Choose(ioconfig::IoConfigDlg& d, ui::TreeItem item, const std::string& text) {
    ASSERT_NE(item, ui::kNoItem);
    menus_.choose = text;
    ASSERT_TRUE(ui::user::RightClickTreeItem(d, ioconfig::kSystemTree, item));
  }
  // The unit item of the editing view's system whose label ends in `name`.
  ui::TreeItem UnitItem(ioconfig::IoConfigDlg& d, const std::string& name) {
    ui::TreeCtrl tree = d.Tree(ioconfig::kSystemTree);
    const ui::TreeItem system = tree.GetChild(tree.GetRoot());
    for (ui::TreeItem unit = tree.GetChild(system); unit != ui::kNoItem; unit = tree.GetNextSibling(unit)) {
      const std::string label = tree.GetItemText(unit);
      if (label.size() >= name.size() && label.compare(label.size() - name.size(), name.size(), name) == 0) return unit;
    }
    return ui::kNoItem;
  }

  ProgramFolder folder_;
  testsupport::ScriptedUi script_;
  ToolSession session_{folder_, script_};
  CommandRecorders recorders_;
  MenuRecorder menus_;
};

}  // namespace editortest
