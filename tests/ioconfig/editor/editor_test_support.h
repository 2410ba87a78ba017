#pragma once
// A program folder of the test's own (CORVANE_HOME points at it while the
// object lives) with a user database built from system shapes, and a clean
// automatic-sequence record.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "configdb/connections/db_connections.h"
#include "configdb/connections/sql_open.h"
#include "sysdef/state/automation.h"
#include "tests/support/temp_folder.h"
#include "tests/support/userdb/system_fixture_builder.h"

namespace editortest {

using testsupport::userdb::SystemShape;

// The whole shared record back to its first state. Ending a sequence clears
// only mode, step and flags: the file name or ESN, the unit data and the
// fetched archive stay, and a later test whose sequence reads them (an
// archive import with no file of its own) would act on an earlier test's.
inline void ResetAutomationRecord() {
  sysdef::Automation() = sysdef::AutomationRecord();
  sysdef::EndAutomationSequence();
}

class ProgramFolder {
public:
  ProgramFolder();
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  const std::string& Path() const { return temp_.Path(); }
  std::string UserPath() const;
  std::string CataloguePath() const;
  // The user database with these systems, prepared and saved.
  void Build(const std::vector<SystemShape>& systems);
  // A connection on the user database, with the catalogue attached as
  // SysDB; closed with the folder.
  sqlite3* User();
  void CloseUser();

private:
  testsupport::TempFolder temp_;
  std::string previousHome_;
  bool hadHome_ = false;
  sqlite3* user_ = nullptr;
};

inline ProgramFolder::ProgramFolder() {
  const char* home = std::getenv("CORVANE_HOME");
  hadHome_ = home != nullptr;
  previousHome_ = home ? home : "";
  setenv("CORVANE_HOME", temp_.Path().c_str(), 1);
  ResetAutomationRecord();
}

inline ProgramFolder::~ProgramFolder() {
  CloseUser();
  if (hadHome_) {
    setenv("CORVANE_HOME", previousHome_.c_str(), 1);
  } else {
    unsetenv("CORVANE_HOME");
  }
  ResetAutomationRecord();
}

inline std::string ProgramFolder::UserPath() const { return temp_.File(configdb::kUserDatabaseFileName); }
inline std::string ProgramFolder::CataloguePath() const { return temp_.File(configdb::kCatalogueFileName); }

inline void ProgramFolder::Build(const std::vector<SystemShape>& systems) {
  std::string error;
  const bool built = testsupport::userdb::BuildUserDbFile(
      temp_.Path(),
      [&](sqlite3* user, sqlite3* catalogue) {
        for (const SystemShape& shape : systems) {
          if (testsupport::userdb::AddSystem(user, catalogue, shape, &error) == 0) return false;
        }
        return true;
      },
      &error);
  ASSERT_TRUE(built) << error;
}

inline sqlite3* ProgramFolder::User() {
  if (user_ == nullptr) {
    EXPECT_EQ(sqlite3_open_v2(configdb::FileUri(UserPath()).c_str(), &user_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI,
                              nullptr),
              SQLITE_OK);
    sqlite3_busy_timeout(user_, 5000);
    const std::string attach = "ATTACH DATABASE '" + CataloguePath() + "' AS SysDB";
    sqlite3_exec(user_, attach.c_str(), nullptr, nullptr, nullptr);
  }
  return user_;
}

inline void ProgramFolder::CloseUser() {
  if (user_ != nullptr) sqlite3_close_v2(user_);
  user_ = nullptr;
}

inline SystemShape Radio(const std::string& name, const std::string& bus, int units) {
  SystemShape shape;
  shape.name = name;
  shape.busType = bus;
  shape.units = units;
  return shape;
}

inline SystemShape TwoWire(const std::string& name, const std::string& bus, int units) {
  SystemShape shape = Radio(name, bus, units);
  shape.systemTypeId = 2;
  shape.cardsPerUnit = 1;
  return shape;
}

// Column `column` of every row of a statement, as text.
inline std::vector<std::string> Column(sqlite3* db, const std::string& sql, int column = 0) {
  std::vector<std::string> values;
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
  while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    values.push_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  sqlite3_finalize(stmt);
  return values;
}

}  // namespace editortest
