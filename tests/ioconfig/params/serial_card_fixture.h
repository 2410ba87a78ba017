#pragma once
// What the I/O dialog and save tests start from: the standard user database
// with a remote unit "Pump" on the MODBUS system, a 771 card as its card 2
// and a serial array block read as I/O 1 of that card, the test's own
// folder being the current one (where the error report is written).
#include <gtest/gtest.h>

#include <string>

#include "platform/paths.h"
#include "tests/support/temp_folder.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace paramstest {

class SerialCardTest : public ::testing::Test {
protected:
  SerialCardTest() : previousFolder_(platform::CurrentFolder()) { platform::SetCurrentFolder(folder_.Path()); }
  ~SerialCardTest() override { platform::SetCurrentFolder(previousFolder_); }

  void SetUp() override {
    unit_ = db_.AddRemoteUnit(testsupport::userdb::kModbusDefault, "Pump");
    card_ = db_.AddCard(unit_, 2, "771", "modbus");
    // Serial arrays are no physical I/Os of the card: added as a user would.
    blockRead_ = db_.AddIo(card_, 1, "SER_ARRAY", "BLOCK_READ");
    ASSERT_GT(blockRead_, 0);
  }

  testsupport::TempFolder folder_;
  std::string previousFolder_;
  testsupport::UserDbFixture db_;
  int unit_ = 0;
  int card_ = 0;
  int blockRead_ = 0;
};

}  // namespace paramstest
