#pragma once
// The fixture of tests that reach the editor as the program launches it, on
// a program folder of their own systems: the launch, a system opened for
// editing, and every popup menu recorded.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>

#include "configdb/connections/db_connections.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "sysdef/state/activated_system.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/ioconfig/editor/launched_tool.h"
#include "tests/ioconfig/editor/systems_list_rows.h"
#include "tests/ioconfig/editor/tool_session.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"

namespace editortest {

class LaunchedToolTest : public ::testing::Test {
protected:
  void TearDown() override { sysdef::Activated() = sysdef::ActivatedSystem(); }

  void Launch(const std::function<void(ioconfig::IoConfigDlg&)>& inWindow) { LaunchTool(script_, inWindow); }
  // "Edit System" on the list's row of `name`; the tree shows it.
  void Edit(ioconfig::IoConfigDlg& d, const std::string& name) {
    script_.ExpectDialog("Loading System", [](ui::Dialog&) {});
    ASSERT_TRUE(ui::user::ClickRow(d, ioconfig::kSystemsList, RowOf(d, name)));
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kEditButton));
    ASSERT_TRUE(d.Item(ioconfig::kSystemTree).IsVisible());
  }
  static sqlite3* Child(ioconfig::IoConfigDlg& d) { return d.Connections().UserOf(configdb::DbPair::kChild); }
  static sqlite3* Parent(ioconfig::IoConfigDlg& d) { return d.Connections().UserOf(configdb::DbPair::kParent); }

  ProgramFolder folder_;
  testsupport::ScriptedUi script_;
  MenuRecorder menus_;
};

}  // namespace editortest
