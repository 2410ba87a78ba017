#pragma once
// The settings tests' own copy of the standard user database and the built
// catalogue: catalogue rows changed in the copy before it is opened, a
// two-wire system added through the fixture builder, and a record of the
// message boxes shown (with their style) answered as told.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "tests/support/userdb/query.h"
#include "tests/support/userdb/system_fixture_builder.h"
#include "tests/support/userdb/user_db_fixture.h"
#include "ui/interaction.h"

namespace settingstest {

namespace userdb = testsupport::userdb;
using Strings = std::vector<std::string>;

// Runs statements on a database file of its own connection.
inline void ExecFile(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << sql << ": " << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

// The catalogue row of a host parameter on a bus, as HostBusView shows it.
inline std::string BusRow(const std::string& param, const std::string& bus) {
  return "ID = (SELECT ID FROM HostBusView WHERE ParamName = '" + param + "' AND BusType = '" + bus + "')";
}

// Records each box (caption, text, style) and answers with the next answer
// given, else with the box's default; hands everything else on.
class BoxRecorder final : public ui::InteractionHook {
public:
  BoxRecorder() : previous_(ui::SetInteractionHook(this)) {}
  ~BoxRecorder() override { ui::SetInteractionHook(previous_); }

  struct Box {
    std::string caption;
    std::string text;
    unsigned style;
  };
  std::vector<Box> boxes;
  std::vector<int> answers;

  int MessageBox(const platform::MessageBoxRequest& r) override {
    boxes.push_back({r.caption, r.text, r.style});
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected box " << r.text;
      return ui::IDCANCEL;
    }
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  int ChooseMenu(const ui::MenuRequest& r) override { return previous_->ChooseMenu(r); }
  bool Prompt(const ui::PromptRequest& r, std::string* a) override { return previous_->Prompt(r, a); }
  bool ChooseFile(const ui::FileRequest& r, std::string* p) override { return previous_->ChooseFile(r, p); }
  bool ChooseFolder(const ui::FolderRequest& r, std::string* p) override { return previous_->ChooseFolder(r, p); }
  void ModalOpened(ui::Dialog& d) override { previous_->ModalOpened(d); }

private:
  ui::InteractionHook* previous_;
};

class SettingsTest : public ::testing::Test {
protected:
  // Changes the fixture's catalogue copy; before the first connection only.
  void EditCatalogue(const std::string& sql) { ExecFile(db_.CataloguePath(), sql); }
  // A two-wire system of the builder (host, RTU0 and one unit); its SystemID.
  int AddTwoWireSystem(const std::string& name) {
    userdb::SystemShape shape;
    shape.name = name;
    shape.busType = "MODBUS";
    shape.systemTypeId = 2;
    shape.units = 1;
    shape.cardsPerUnit = 1;
    std::string error;
    const int id = userdb::AddSystem(db_.User(), db_.Catalogue(), shape, &error);
    EXPECT_GT(id, 0) << error;
    return id;
  }
  std::string Host(int systemId, const std::string& bus, const std::string& columns) {
    return testsupport::QueryText(db_.User(), "SELECT " + columns + " FROM TempHost WHERE SystemID = " +
                                                  std::to_string(systemId) + " AND BusType = '" + bus + "'");
  }
  void SetHost(int systemId, const std::string& bus, const std::string& sets) {
    db_.Exec("UPDATE TempHost SET " + sets + " WHERE SystemID = " + std::to_string(systemId) + " AND BusType = '" + bus +
             "'");
  }
  Strings Dump() { return testsupport::DumpTables(db_.User(), "Temp%"); }

  testsupport::UserDbFixture db_;
};

}  // namespace settingstest
