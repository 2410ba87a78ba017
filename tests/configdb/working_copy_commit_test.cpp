// Making the working copy permanent on a prepared user database: a save
// that cannot begin or cannot commit changes no saved table, is reported
// and says so; DBHistory takes version texts as they are.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "configdb/workingcopy/working_copy_commit.h"
#include "tests/configdb/prepare_fixture.h"

namespace {

using namespace configdb;
using preptest::QueryInt;
using preptest::QueryText;
using preptest::Rows;

class WorkingCopyCommit : public preptest::PrepareTest {
protected:
  void SetUp() override {
    PrepareTest::SetUp();
    Open();
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(SqlExec(Db(), "INSERT INTO TempSystems (SystemID, SystemName, BusType, SystemTypeID) VALUES (1, 'Old', "
                            "'MODBUS', 1)",
                      __LINE__),
              0);
    ASSERT_EQ(CommitWorkingCopy(Db(), set_->Catalogue(), {}), 0u);
    ASSERT_EQ(SqlExec(Db(), "UPDATE TempSystems SET SystemName = 'New'", __LINE__), 0);
  }

  void ExpectUnsaved() {
    EXPECT_TRUE(sqlite3_get_autocommit(Db())) << "a transaction was left open";
    EXPECT_EQ(Rows(Db(), "SELECT SystemName FROM Systems"), std::vector<std::string>{"Old"});
    EXPECT_EQ(Rows(Db(), "SELECT SystemName FROM TempSystems"), std::vector<std::string>{"New"});
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_NE(boxes_.Shown()[0].text.find(kSaveFailedMessage), std::string::npos) << boxes_.Shown()[0].text;
  }
};

TEST_F(WorkingCopyCommit, ASaveThatCannotBeginChangesNothing) {
  // Another transaction is open on the connection.
  ASSERT_EQ(SqlExec(Db(), "BEGIN", __LINE__), 0);
  boxes_.Expect("Errors occurred");
  EXPECT_EQ(CommitWorkingCopy(Db(), set_->Catalogue(), {}), static_cast<unsigned>(kSaveBeginFailed));
  ASSERT_EQ(SqlExec(Db(), "ROLLBACK", __LINE__), 0);
  ExpectUnsaved();
}

TEST_F(WorkingCopyCommit, ASaveWhoseCommitFailsIsRolledBack) {
  // Another program reads the file: the commit cannot take the file.
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(UserPath().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  ASSERT_EQ(SqlExec(reader, "BEGIN", __LINE__), 0);
  ASSERT_EQ(QueryInt(reader, "SELECT COUNT(*) FROM Systems"), 1);
  sqlite3_busy_timeout(Db(), 0);
  boxes_.Expect("Errors occurred");
  EXPECT_EQ(CommitWorkingCopy(Db(), set_->Catalogue(), {}), static_cast<unsigned>(kSaveCommitFailed));
  SqlExec(reader, "COMMIT", __LINE__);
  sqlite3_close(reader);
  ExpectUnsaved();
  // Once the file is free the same working copy saves.
  EXPECT_EQ(CommitWorkingCopy(Db(), set_->Catalogue(), {}), 0u);
  EXPECT_EQ(Rows(Db(), "SELECT SystemName FROM Systems"), std::vector<std::string>{"New"});
}

TEST_F(WorkingCopyCommit, HistoryTakesVersionTextsAsTheyAre) {
  struct Case {
    const char* catalogue;
    const char* recorded;
    int rowsAdded;
  } cases[] = {
      {"1.12", "1.12", 0},
      {"1.12A", "1.12a", 0},  // the same version, written otherwise
      {"1.13", "1.12", 1},
      {"1.14'); DELETE FROM DBHistory; --", "1.13", 1},
  };
  for (const Case& c : cases) {
    const int rows = QueryInt(Db(), "SELECT COUNT(*) FROM DBHistory");
    EXPECT_EQ(RecordSaveHistory(Db(), c.catalogue, c.recorded, "3.26.52'x"), 0) << c.catalogue;
    EXPECT_EQ(QueryInt(Db(), "SELECT COUNT(*) FROM DBHistory"), rows + c.rowsAdded) << c.catalogue;
  }
  EXPECT_EQ(QueryText(Db(), "SELECT SysDBVersion || '|' || CorvaneVersion FROM DBHistory ORDER BY ID DESC LIMIT 1"),
            "1.14'); DELETE FROM DBHistory; --|3.26.52'x");
  EXPECT_EQ(QueryText(Db(), "SELECT CorvaneVersion FROM DBHistory WHERE SysDBVersion = '1.12'"), "3.26.52'x");
}

}  // namespace
