#pragma once
// Shared set-up of the preparation tests: a program folder of its own, the
// catalogue image with the test rows of data/catalogue_test_rows.sql, and a
// connection set on a user database file in that folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "configdb/userdb/address_list_job.h"
#include "configdb/connections/db_connections.h"
#include "configdb/sql_helpers.h"
#include "configdb/connections/sql_open.h"
#include "configdb/userdb/user_prepare.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "resources/catalogue/catalogue_image.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/temp_folder.h"

namespace preptest {

inline std::string DataPath(const std::string& name) { return std::string(CORVANE_CONFIGDB_TEST_DATA) + "/" + name; }

inline std::string ReadText(const std::string& path) {
  std::string text;
  EXPECT_TRUE(platform::ReadWholeFile(path, text)) << path;
  return text;
}

inline void ExecScript(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
}

// The embedded catalogue with the test rows added.
inline const std::string& TestCatalogueImage() {
  static const std::string image = [] {
    testsupport::TempFolder folder;
    const std::string path = folder.File("catalogue.db");
    EXPECT_TRUE(platform::WriteFileAtomic(path, std::string(resources::CatalogueImage())));
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    ExecScript(db, ReadText(DataPath("catalogue_test_rows.sql")));
    sqlite3_close(db);
    std::string bytes;
    platform::ReadWholeFile(path, bytes);
    return bytes;
  }();
  return image;
}

inline int QueryInt(sqlite3* db, const std::string& sql) { return configdb::SqlQueryInt(db, sql.c_str(), __LINE__); }
inline std::string QueryText(sqlite3* db, const std::string& sql) {
  return configdb::SqlQueryText(db, sql.c_str(), __LINE__).str();
}

// All rows of a query, each as its columns joined by "|" (NULL as "~").
inline std::vector<std::string> Rows(sqlite3* db, const std::string& sql) {
  std::vector<std::string> rows;
  configdb::SqlRows reader(db, sql.c_str(), __LINE__);
  EXPECT_TRUE(reader.Prepared()) << sql;
  while (reader.Next()) {
    std::string row;
    for (int i = 0; i < reader.ColumnCount(); ++i) {
      if (i) row += "|";
      row += reader.IsNull(i) ? std::string("~") : reader.Text(i).str();
    }
    rows.push_back(row);
  }
  return rows;
}

inline std::vector<std::string> Columns(sqlite3* db, const std::string& table) {
  return Rows(db, "SELECT name FROM pragma_table_info('" + table + "')");
}

class PrepareTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* previous = std::getenv("CORVANE_HOME");
    hadHome_ = previous != nullptr;
    previousHome_ = previous ? previous : "";
    setenv("CORVANE_HOME", home_.Path().c_str(), 1);
    previousFolder_ = platform::CurrentFolder();
    configdb::SqlLogReset();
  }
  void TearDown() override {
    runner_.Stop();
    set_.reset();
    if (hadHome_) {
      setenv("CORVANE_HOME", previousHome_.c_str(), 1);
    } else {
      unsetenv("CORVANE_HOME");
    }
    platform::SetCurrentFolder(previousFolder_);
  }

  std::string UserPath() const { return home_.File("TavixIOUser.TVX"); }
  // The catalogue the connections open: the image with the test rows, unless
  // a test asks for the one the program carries.
  virtual const std::string& CatalogueImageBytes() const { return TestCatalogueImage(); }

  void WriteUserDb(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(UserPath().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    ExecScript(db, sql);
    sqlite3_close(db);
  }

  // Opens the catalogue and the user database, as the editor does.
  void Open(bool picker = false) {
    set_ = std::make_unique<configdb::DbConnectionSet>();
    set_->SetCatalogueImage(CatalogueImageBytes());
    set_->programVersion = "3.26.42";
    set_->pickerMode = picker;
    set_->pickerFolder = home_.Path().c_str();
    if (picker) {
      // A picker uses the catalogue file the editor has written out.
      set_->programFolder = home_.Path().c_str();
      ASSERT_TRUE(platform::WriteFileAtomic(home_.File("TavixIOSys.TVXSYS"), CatalogueImageBytes()));
    }
    ASSERT_EQ(set_->OpenSystemDatabase(), 0);
    ASSERT_EQ(set_->OpenUserDatabase(UserPath(), picker ? configdb::kOpenReadWrite : configdb::kOpenReadWriteCreate), 0);
    // Durability is not under test: without a disk flush per statement the
    // suite stays quick on a shared machine.
    if (!picker) sqlite3_exec(set_->CurrentUser(), "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  }
  int Prepare(bool runBuilder = false, configdb::PrepareStats* stats = nullptr) {
    return configdb::PrepareUserDb(*set_, runner_, runBuilder, {}, stats);
  }
  void Close() {
    runner_.Stop();
    set_->CloseAllDatabases();
    set_.reset();
  }
  sqlite3* Db() const { return set_->CurrentUser(); }

  testsupport::TempFolder home_;
  testsupport::ScriptedMessageBoxes boxes_;
  std::unique_ptr<configdb::DbConnectionSet> set_;
  configdb::AddressListRunner runner_;
  std::string previousHome_;
  std::string previousFolder_;
  bool hadHome_ = false;
};

}  // namespace preptest
