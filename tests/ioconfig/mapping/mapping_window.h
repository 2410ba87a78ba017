#pragma once
// The configuration tool's real window on the standard user database (one
// system per bus, address lists built), opened on one system with the
// Mapping Edit or Playback tab shown, for the page's tests. The test edits
// the working copy through db_ before opening; the window works on the
// same files (CORVANE_HOME points at the fixture's folder).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "configdb/lookups/record_lookups.h"
#include "ioconfig/addressing/ranges/address_list_builder.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/window/mapping_pages_link.h"
#include "ioconfig/mapping/page/mapping_page.h"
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

  // The editing copy the window works on, through the window's connection
  // (the working copy under db_ sees the window's changes only once saved).
  static std::vector<std::string> UserRows(MappingPage& page, const std::string& sql) {
    return testsupport::QueryRows(page.Context().Db().user, sql);
  }

  // Edit copies the system into the editing copy, which numbers its units,
  // cards, I/Os and parameters afresh: an id the test took from the working
  // copy is found again in the window's database, in the system the window
  // shows, by the place of its unit among the system's units, its card and
  // I/O numbers, the I/O's type and the parameter's name. 0 when the window
  // has none.
  int EditingParamId(MappingPage& page, int workingParamId) {
    return EditingId(page, "IOParamID", workingParamId, true);
  }
  int EditingIoId(MappingPage& page, int workingIoId) { return EditingId(page, "IOID", workingIoId, false); }

  testsupport::UserDbFixture db_;
  testsupport::ScriptedUi script_;

private:
  // The first row of a statement with its values bound, each column as text
  // (empty when there is no row).
  static std::vector<std::string> BoundRow(sqlite3* db, const std::string& sql, const std::vector<std::string>& values) {
    sqlite3_stmt* stmt = nullptr;
    std::vector<std::string> row;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
      return row;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
      sqlite3_bind_text(stmt, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
    }
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        const unsigned char* text = sqlite3_column_text(stmt, c);
        row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
    } else if (rc != SQLITE_DONE) {
      ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
    }
    sqlite3_finalize(stmt);
    return row;
  }

  int EditingId(MappingPage& page, const std::string& column, int workingId, bool byParam) {
    // The unit's place: how many of its system's units have an id up to its own.
    const std::string place =
        "(SELECT COUNT(*) FROM TempBaseUnit AS u WHERE u.SystemID = v.SystemID AND u.UnitID <= v.UnitID)";
    const std::string name = byParam ? "v.ParamName" : "''";
    std::vector<std::string> key = BoundRow(db_.User(),
                                            "SELECT " + place + ", v.CardNumber, v.IONumber, v.IOType, " + name +
                                                " FROM IOParams_View AS v WHERE v." + column + " = ? LIMIT 1",
                                            {std::to_string(workingId)});
    db_.CloseConnections();
    if (key.empty()) {
      ADD_FAILURE() << "the working copy has no " << column << " " << workingId;
      return 0;
    }
    // The working copy's system is renamed while it is edited; the editing
    // copy's is the one the window shows.
    key.insert(key.begin(), std::to_string(page.State().systemId));
    const std::vector<std::string> found = BoundRow(
        page.Context().Db().user,
        "SELECT v." + column + " FROM IOParams_View AS v WHERE v.SystemID = CAST(? AS INTEGER) AND " + place +
            " = CAST(? AS INTEGER) AND v.CardNumber = CAST(? AS INTEGER) AND v.IONumber = CAST(? AS INTEGER) AND "
            "v.IOType = ? AND " + name + " = ? ORDER BY v." + column + " LIMIT 1",
        key);
    if (found.empty()) {
      ADD_FAILURE() << "the editing copy has no match for " << column << " " << workingId;
      return 0;
    }
    return std::stoi(found.front());
  }

  bool hadHome_ = false;
  std::string previousHome_;
};

}  // namespace mappingtest
