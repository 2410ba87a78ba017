// A map run as one change of the working copy, without a window: 1,000
// addresses of one input are kept together, and a process killed part-way
// leaves the file whole with none of them.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ioconfig/addressing/lists/left_list.h"
#include "ioconfig/addressing/lists/param_first_lists.h"
#include "ioconfig/mapping/page/map_command.h"
#include "ioconfig/mapping/page/unmap_command.h"
#include "tests/ioconfig/addressing/mapping_lists_fixture.h"
#include "tests/support/ui/scripted_ui.h"

namespace {

using ioconfig::MappingList;
using ioconfig::RangeKind;
namespace userdb = testsupport::userdb;

class MapRunTest : public listtest::MappingListsTest {
protected:
  // The reversed page on the bit inputs with the DI's value chosen on the
  // left and its free addresses on the right; a request for the first
  // `count` real addresses (row 0 is "Do not map").
  ioconfig::MapRequest Prepare(int count) {
    state_ = Page(userdb::kModbusDefault, RangeKind::kBitR);
    state_.reverseView = true;
    ioconfig::BuildMappableParamList(Ctx(state_));
    value_ = Param(userdb::kModbusDefault, "DI", "value");
    ioconfig::MapRequest request;
    request.leftRow = static_cast<int>(
        testsupport::QueryInt(db_.Scratch(), "SELECT ID - 1 FROM LIST2 WHERE ParamID = " + std::to_string(value_)));
    ioconfig::BuildParamAddressList(Ctx(state_), ioconfig::ReadParamRow(db_.Scratch(), state_, request.leftRow));
    ioconfig::BuildFreeAddressList(Ctx(state_), request.leftRow);
    for (int row = 1; row <= count; ++row) request.rightRows.push_back(row);
    return request;
  }
  ioconfig::PageContext Context() {
    ioconfig::PageContext page{Ctx(state_)};
    page.tab = ioconfig::PageTab::kMappingEdit;
    return page;
  }
  long long Mapped() {
    return testsupport::QueryInt(db_.User(), "SELECT COUNT(*) FROM TempMODBUSMap WHERE IOParamID = " +
                                                 std::to_string(value_));
  }

  ioconfig::MappingPageState state_;
  int value_ = 0;
};

TEST_F(MapRunTest, AThousandAddressesOfOneInputAreOneChange) {
  ioconfig::MapRequest request = Prepare(1000);
  int told = 0;
  request.onRowWritten = [&](int count) { told = count; };
  const ioconfig::MapOutcome outcome = ioconfig::MapParamFirst(Context(), request);
  EXPECT_FALSE(outcome.failed);
  EXPECT_FALSE(outcome.refusal.has_value());
  EXPECT_EQ(outcome.mapped, 1000);
  EXPECT_EQ(told, 1000);
  EXPECT_EQ(Mapped(), 1000);
  EXPECT_EQ(testsupport::QueryInt(db_.User(), "SELECT COUNT(*) FROM TempMODBUSMap WHERE Access <> 'R'"), 0);
}

TEST_F(MapRunTest, AFailedStatementUndoesTheWholeRunAndIsReported) {
  ioconfig::MapRequest request = Prepare(20);
  // The parameter's "Do not map" row, which the run removes first.
  db_.Exec("INSERT INTO TempMODBUSMap (IOParamID, Access, ADDR) VALUES (" + std::to_string(value_) + ", 'R', 0)");
  const long long tenth = testsupport::QueryInt(db_.Scratch(), "SELECT ADDR FROM LIST4 WHERE ID = 11");
  db_.Exec("CREATE TEMP TRIGGER Refuse BEFORE INSERT ON TempMODBUSMap WHEN NEW.ADDR = " + std::to_string(tenth) +
           " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  testsupport::ScriptedUi script;
  script.ExpectBox("Errors occurred, no changes commited to database. 1", ui::IDOK);
  const ioconfig::MapOutcome outcome = ioconfig::MapParamFirst(Context(), request);
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(outcome.mapped, 0);
  EXPECT_EQ(testsupport::QueryRows(db_.User(), "SELECT ADDR FROM TempMODBUSMap WHERE IOParamID = " +
                                                   std::to_string(value_)),
            std::vector<std::string>{"0"});
  db_.Exec("DROP TRIGGER temp.Refuse");

  // Unmap alike: three addresses, the second refused, all three stay.
  db_.Exec("DELETE FROM TempMODBUSMap");
  request = Prepare(3);
  ASSERT_EQ(ioconfig::MapParamFirst(Context(), request).mapped, 3);
  const ioconfig::ParamRowTexts row = ioconfig::ReadParamRow(db_.Scratch(), state_, request.leftRow);
  ASSERT_EQ(ioconfig::BuildParamAddressList(Ctx(state_), row).rows, 3);
  const long long second = testsupport::QueryInt(db_.Scratch(), "SELECT ADDR FROM LIST3 WHERE ID = 2");
  db_.Exec("CREATE TEMP TRIGGER Refuse BEFORE DELETE ON TempMODBUSMap WHEN OLD.ADDR = " + std::to_string(second) +
           " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  script.ExpectBox("Errors occurred", ui::IDOK);
  ioconfig::UnmapRequest unmap;
  unmap.leftRow = request.leftRow;
  unmap.middleRows = {0, 1, 2};
  unmap.middleCount = 3;
  unmap.middleSelected = 3;
  unmap.confirmDropPlayback = [] { return true; };
  const ioconfig::UnmapOutcome undone = ioconfig::UnmapParamFirst(Context(), unmap);
  EXPECT_TRUE(undone.failed);
  EXPECT_EQ(Mapped(), 3);
}

TEST_F(MapRunTest, AProcessKilledWhileMappingLeavesNoneOfItsRows) {
  ioconfig::MapRequest request = Prepare(1000);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Half-way through, the parent is told and the run waits to be killed.
    request.onRowWritten = [&](int count) {
      if (count != 500) return;
      const char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(2);
      for (;;) pause();
    };
    ioconfig::MapParamFirst(Context(), request);
    _exit(3);
  }
  close(ready[1]);
  char byte = 0;
  const ssize_t got = read(ready[0], &byte, 1);
  close(ready[0]);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(got, 1) << "the run never reached row 500";
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);

  // The connections the child shared are left; the file is read afresh.
  db_.CloseConnections();
  EXPECT_EQ(testsupport::QueryText(db_.User(), "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(Mapped(), 0);
}

}  // namespace
