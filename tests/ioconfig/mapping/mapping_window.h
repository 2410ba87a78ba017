#pragma once
// The configuration tool's real window on the standard user database (one
// system per bus, address lists built), opened on one system with the
// Mapping Edit or Playback tab shown, for the page's tests. The test edits
// the working copy through db_ before opening; the window works on the
// same files (CORVANE_HOME points at the fixture's folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "configdb/record_lookups.h"
#include "ioconfig/addressing/address_list_builder.h"
#include "ioconfig/editor/io_config_dlg.h"
#include "ioconfig/editor/io_config_ids.h"
#include "ioconfig/editor/mapping_pages_link.h"
#include "ioconfig/mapping/mapping_page.h"
#include "tests/support/ui/scripted_ui.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/user_db_fixture.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace mappingtest {

using ioconfig::IoConfigDlg;
using ioconfig::MappingPage;
namespace userdb = testsupport::userdb;

constexpr int kLeft = ioconfig::kMapListLeft;
constexpr int kMiddle = ioconfig::kMapListMiddle;
constexpr int kRight = ioconfig::kMapListRight;

// The cells of a list as the window shows them.
inline std::vector<std::string> Column(ui::Dialog& d, int list, int column, int first = 0, int count = -1) {
  ui::ReportCtrl control = d.Report(list);
  const int rows = control.GetItemCount();
  const int last = count < 0 ? rows : std::min(rows, first + count);
  std::vector<std::string> cells;
  for (int row = first; row < last; ++row) cells.push_back(control.GetItemText(row, column));
  return cells;
}

inline std::vector<std::string> ComboEntries(ui::Dialog& d, int id) {
  ui::ComboCtrl combo = d.Combo(id);
  std::vector<std::string> entries;
  for (int i = 0; i < combo.GetCount(); ++i) entries.push_back(combo.GetItemText(i));
  return entries;
}

inline std::string ComboText(ui::Dialog& d, int id) {
  ui::ComboCtrl combo = d.Combo(id);
  return combo.GetCurSel() >= 0 ? combo.GetItemText(combo.GetCurSel()) : std::string();
}

// The row of a list whose column shows the text; -1 when none does.
inline int RowWith(ui::Dialog& d, int list, int column, const std::string& text) {
  const std::vector<std::string> cells = Column(d, list, column);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i] == text) return static_cast<int>(i);
  }
  return -1;
}

// Selects exactly these rows as a person would: a click on the first, then
// the others added from the keyboard (which tells the lists' click
// handlers nothing, so the buttons keep what the click made of them).
inline bool SelectRows(ui::Dialog& d, int list, const std::vector<int>& rows) {
  if (rows.empty() || !ui::user::ClickRow(d, list, rows.front())) return false;
  ui::ReportCtrl control = d.Report(list);
  for (std::size_t i = 1; i < rows.size(); ++i) control.SetSelected(rows[i], true);
  return true;
}

class MappingWindowTest : public ::testing::Test {
protected:
  MappingWindowTest() : db_(testsupport::UserDbFixture::WithAddressLists{}) {
    const char* home = std::getenv("CORVANE_HOME");
    hadHome_ = home != nullptr;
    previousHome_ = home ? home : "";
  }
  ~MappingWindowTest() override {
    if (hadHome_) {
      setenv("CORVANE_HOME", previousHome_.c_str(), 1);
    } else {
      unsetenv("CORVANE_HOME");
    }
  }

  // Opens the window on the system with the tab shown and runs the body;
  // the window is left afterwards whatever the body cut short.
  void Open(const std::string& system, const std::string& tab, const std::function<void(ui::Dialog&, MappingPage&)>& body) {
    db_.SaveWorkingCopy();
    sqlite3* user = db_.User();
    const int systemId = configdb::GetSystemId(user, system);
    const bool asksForBase = configdb::GetSystemTypeId(user, systemId) == configdb::kSystemTypeRadio &&
                             !configdb::SystemHasBaseUnit(user, systemId);
    db_.CloseConnections();
    setenv("CORVANE_HOME", db_.Folder().c_str(), 1);
    IoConfigDlg dlg;
    dlg.Builder().SetBuilder(nullptr);
    dlg.programVersion = "3.26.52";
    script_.ExpectDialog("Loading Systems", [](ui::Dialog&) {});
    script_.ExpectBox("Choose a system", ui::IDOK);
    script_.ExpectDialog("TavixIOConfig", [&](ui::Dialog& d) {
      auto& w = static_cast<IoConfigDlg&>(d);
      if (w.PollTimer() != 0) d.FireTimer(w.PollTimer());
      const int row = RowWith(d, ioconfig::kSystemsList, 1, system);
      if (row < 0) {
        ADD_FAILURE() << "no system " << system;
      } else {
        // The editing copy is made afresh, its address lists built as it is.
        w.Builder().SetBuilder(std::make_shared<ioconfig::BusAddressListBuilder>());
        script_.ExpectDialog("Loading System", [](ui::Dialog&) {});
        if (asksForBase) script_.ExpectBox("Add base", ui::IDNO);
        if (ui::user::ClickRow(d, ioconfig::kSystemsList, row) && ui::user::Click(d, ioconfig::kEditButton) &&
            ShowTab(d, tab)) {
          body(d, static_cast<ioconfig::MappingPagesLink&>(w.Mapping()).Page());
        }
      }
      Leave(d);
    });
    dlg.DoModal();
  }

  static bool ShowTab(ui::Dialog& d, const std::string& tab) {
    const std::vector<std::string> texts = ioconfig::TabTexts(static_cast<IoConfigDlg&>(d).Tabs());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (texts[i] == tab) return ui::user::SelectTab(d, ioconfig::kViewTabs, static_cast<int>(i));
    }
    ADD_FAILURE() << "no tab " << tab;
    return false;
  }

  // Exit until the window has closed (back to the systems list, then out).
  static void Leave(ui::Dialog& d) {
    for (int i = 0; i < 3 && d.IsWindowVisible(); ++i) {
      if (!ui::user::Click(d, ioconfig::kExitButton)) break;
    }
    if (d.IsWindowVisible()) d.EndDialog(ui::IDCANCEL);
  }

  // The working copy while the window is open (a connection of the test's own).
  std::vector<std::string> UserRows(const std::string& sql) {
    std::vector<std::string> rows = testsupport::QueryRows(db_.User(), sql);
    db_.CloseConnections();
    return rows;
  }

  testsupport::UserDbFixture db_;
  testsupport::ScriptedUi script_;

private:
  bool hadHome_ = false;
  std::string previousHome_;
};

}  // namespace mappingtest
