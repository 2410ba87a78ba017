// A save killed part-way: the tool runs in a child process of its own (this
// test program, run again for the hidden worker below), opens a large
// system, changes all of it and saves; the test kills it with SIGKILL at
// different moments of that save. Whatever the moment, the user database
// passes SQLite's integrity check and holds the system as it was or as it
// was saved, never a mix.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "configdb/connections/db_connections.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "platform/process.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/ioconfig/editor/recording_seams.h"
#include "tests/ioconfig/editor/tool_opening.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/system_dump.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace {

using namespace ioconfig;
using Clock = std::chrono::steady_clock;

constexpr const char* kFolderVariable = "CORVANE_SAVE_KILL_FOLDER";
constexpr const char* kSavingMarker = "saving.marker";
constexpr const char* kSavedMarker = "saved.marker";
// "before" or "after": the worker ends at once where its save would begin or
// where it has ended, leaving the file as the save finds or leaves it.
constexpr const char* kStopVariable = "CORVANE_SAVE_KILL_STOP";

void Touch(const std::string& path) { std::ofstream(path) << "1"; }

// The worker: run by the test below in a child process, never by itself.
TEST(SaveKilledWorker, DISABLED_Run) {
  const char* folder = std::getenv(kFolderVariable);
  if (folder == nullptr) GTEST_SKIP() << "run by SaveKilled.TheUserDatabaseHoldsTheOldOrTheNewSystem";
  setenv("CORVANE_HOME", folder, 1);
  testsupport::ScriptedUi script;
  IoConfigDlg dlg;
  auto calls = std::make_shared<editortest::CallLog>();
  editortest::ScriptToolOpening(dlg, calls, script, [&](ui::Dialog& d) {
    script.ExpectDialog("Loading System", [](ui::Dialog&) {});
    ui::ReportCtrl list = d.Report(kSystemsList);
    for (int row = 0; row < list.GetItemCount(); ++row) {
      if (list.GetItemText(row, 1) == "Zeta") {
        ASSERT_TRUE(ui::user::ClickRow(d, kSystemsList, row));
      }
    }
    ASSERT_TRUE(ui::user::Click(d, kEditButton));
    sqlite3* child = dlg.Connections().UserOf(configdb::DbPair::kChild);
    ASSERT_EQ(sqlite3_exec(child,
                           "UPDATE TempIOParams SET Value = 'saved'; UPDATE TempBaseUnit SET Description = "
                           "Description || ' saved' WHERE IsHost = 0; UPDATE TempSystems SET LastModifyTime = "
                           "datetime('now')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    d.Item(kSaveButton).Enable(true);
    script.ExpectDialog("Saving System to database", [](ui::Dialog&) {});
    Touch(std::string(folder) + "/" + kSavingMarker);
    const std::string stop = std::getenv(kStopVariable) ? std::getenv(kStopVariable) : "";
    if (stop == "before") std::_Exit(0);
    ASSERT_TRUE(ui::user::Click(d, kSaveButton));
    Touch(std::string(folder) + "/" + kSavedMarker);
    if (stop == "after") std::_Exit(0);
    ASSERT_TRUE(ui::user::Click(d, kExitButton));
    ASSERT_TRUE(ui::user::Click(d, kExitButton));
  });
  dlg.DoModal();
}

// The first rows of `rows` that `other` lacks, for a failure's message.
std::string RowsNotIn(const std::vector<std::string>& rows, const std::vector<std::string>& other) {
  std::string text;
  int shown = 0;
  for (const std::string& row : rows) {
    if (!std::binary_search(other.begin(), other.end(), row) && shown++ < 4) text += "\n  " + row.substr(0, 200);
  }
  return text + "\n  (" + std::to_string(rows.size()) + " rows)";
}

struct Outcome {
  bool killed = false;
  std::string integrity;
  std::vector<std::string> systems;  // the saved systems' names
  std::vector<std::string> zeta;     // the saved rows of the edited system
};

class SaveKilled : public ::testing::Test {
protected:
  void SetUp() override {
    // Some 20,000 parameter rows: the save still takes long enough to be
    // hit in each of its steps, since the kills below fall at fractions of
    // the save time measured in the same run. (A two-wire system keeps I/Os
    // on its units' own card.)
    SystemShape big = editortest::TwoWire("Zeta", "MODBUS", 125);
    big.iosPerCard = 64;
    template_.Build({big, editortest::Radio("Other", "IVC MUX", 2)});
    template_.CloseUser();
  }

  using SystemShape = testsupport::userdb::SystemShape;

  // A fresh copy of the template folder.
  std::unique_ptr<testsupport::TempFolder> CopyOfTemplate() {
    auto copy = std::make_unique<testsupport::TempFolder>();
    for (const auto& entry : std::filesystem::directory_iterator(template_.Path())) {
      if (entry.is_regular_file()) {
        std::filesystem::copy_file(entry.path(), copy->File(entry.path().filename().string()));
      }
    }
    return copy;
  }

  // Starts the worker on `folder` and waits until its save begins; the time
  // it began.
  Clock::time_point StartSaving(platform::ChildProcess& worker, const std::string& folder, const char* stop = nullptr) {
    platform::SpawnOptions options;
    options.setEnv = {{kFolderVariable, folder}, {"CORVANE_HOME", folder}, {"QT_QPA_PLATFORM", "offscreen"}};
    if (stop != nullptr) options.setEnv.push_back({kStopVariable, stop});
    EXPECT_EQ(worker.Start({"/proc/self/exe", "--gtest_filter=SaveKilledWorker.DISABLED_Run",
                            "--gtest_also_run_disabled_tests"},
                           options),
              0);
    const Clock::time_point deadline = Clock::now() + std::chrono::minutes(3);
    while (!std::filesystem::exists(folder + "/" + kSavingMarker) && Clock::now() < deadline && worker.Running()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + kSavingMarker)) << "the worker never began its save";
    return Clock::now();
  }

  // The user database as the program finds it at its next start: a journal
  // left behind is rolled back by opening it for writing.
  static Outcome Inspect(const std::string& folder) {
    Outcome outcome;
    sqlite3* db = nullptr;
    const std::string path = folder + "/" + configdb::kUserDatabaseFileName;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    outcome.integrity = testsupport::QueryText(db, "PRAGMA integrity_check");
    outcome.systems = testsupport::QueryRows(db, "SELECT SystemName FROM Systems ORDER BY SystemName");
    outcome.zeta = testsupport::userdb::DumpSystem(db, "Zeta");
    // The save stamps the system with the time it ran, which differs from
    // run to run.
    for (std::string& row : outcome.zeta) {
      if (row.rfind("Systems|", 0) != 0) continue;
      std::size_t field = 0;
      for (int bar = 0; bar < 4 && field != std::string::npos; ++bar) field = row.find('|', field + 1);
      const std::size_t end = field == std::string::npos ? field : row.find('|', field + 1);
      if (end != std::string::npos) row.replace(field + 1, end - field - 1, "<stamp>");
    }
    sqlite3_close(db);
    return outcome;
  }

  editortest::ProgramFolder template_;
};

TEST_F(SaveKilled, TheUserDatabaseHoldsTheOldOrTheNewSystem) {
  // The file as the save finds it: the tool's opening may have repaired rows.
  Outcome before;
  {
    std::unique_ptr<testsupport::TempFolder> folder = CopyOfTemplate();
    platform::ChildProcess worker;
    StartSaving(worker, folder->Path(), "before");
    int exitCode = -1;
    ASSERT_TRUE(worker.Wait(30000, &exitCode));
    ASSERT_EQ(exitCode, 0);
    before = Inspect(folder->Path());
  }
  ASSERT_EQ(before.integrity, "ok");
  ASSERT_FALSE(before.zeta.empty());

  // A save left to finish: the system as saved, and how long saving took.
  std::chrono::milliseconds saveTime{0};
  Outcome after;
  {
    std::unique_ptr<testsupport::TempFolder> folder = CopyOfTemplate();
    platform::ChildProcess worker;
    const Clock::time_point began = StartSaving(worker, folder->Path(), "after");
    const Clock::time_point deadline = Clock::now() + std::chrono::minutes(3);
    while (!std::filesystem::exists(folder->File(kSavedMarker)) && Clock::now() < deadline && worker.Running()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    saveTime = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began);
    int exitCode = -1;
    ASSERT_TRUE(worker.Wait(180000, &exitCode));
    ASSERT_EQ(exitCode, 0) << "the worker's own checks failed";
    after = Inspect(folder->Path());
  }
  ASSERT_EQ(after.integrity, "ok");
  ASSERT_NE(after.zeta, before.zeta);
  const std::vector<std::string> names{"Other", "Zeta"};
  ASSERT_EQ(after.systems, names);

  // Killed at moments spread over the save, from its start to past its end
  // (a save under load takes longer than the one measured).
  int killed = 0, old = 0, saved = 0;
  for (int tenth : {0, 4, 8, 12, 16, 20}) {
    std::unique_ptr<testsupport::TempFolder> folder = CopyOfTemplate();
    platform::ChildProcess worker;
    const Clock::time_point began = StartSaving(worker, folder->Path());
    std::this_thread::sleep_until(began + saveTime * tenth / 10);
    const bool running = worker.Running();
    worker.Signal(SIGKILL);
    int exitCode = -1;
    ASSERT_TRUE(worker.Wait(30000, &exitCode));
    if (running && exitCode == 128 + SIGKILL) ++killed;

    const Outcome outcome = Inspect(folder->Path());
    EXPECT_EQ(outcome.integrity, "ok") << "killed at " << tenth << "/10 of the save";
    EXPECT_EQ(outcome.systems, names) << tenth;
    const bool isOld = outcome.zeta == before.zeta;
    const bool isSaved = outcome.zeta == after.zeta;
    EXPECT_TRUE(isOld || isSaved) << "a mix of old and saved rows, killed at " << tenth << "/10 of the save; not old:"
                                  << RowsNotIn(outcome.zeta, before.zeta)
                                  << "\nnot saved:" << RowsNotIn(outcome.zeta, after.zeta);
    old += isOld ? 1 : 0;
    saved += isSaved ? 1 : 0;
  }
  std::printf("save of %lld ms killed %d times: %d old, %d saved\n", static_cast<long long>(saveTime.count()), killed,
              old, saved);
  // The kills hit the worker while it ran.
  EXPECT_GT(killed, 0);
}

}  // namespace
