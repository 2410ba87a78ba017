// Link and unlink on the "Direct IO" range without a window: both link
// tables hold the same pairs (read by the sqlite3 program on the real
// file), both arrangements store the input as the source, an output keeps
// one source, an unsupported parameter part-way keeps the links before it,
// and a failed statement keeps nothing.
#include <sqlite3.h>

#include "ioconfig/addressing/lists/address_first_lists.h"
#include "ioconfig/addressing/direct/direct_link_lists.h"
#include "ioconfig/addressing/lists/supported_params.h"
#include "ioconfig/mapping/direct/direct_link_command.h"
#include "platform/process.h"
#include "tests/ioconfig/addressing/direct_link_fixture.h"

namespace {

using ioconfig::RangeKind;
using Strings = std::vector<std::string>;
namespace userdb = testsupport::userdb;

class DirectLinkCommandTest : public listtest::DirectLinkTest {
protected:
  ioconfig::PageContext Context() { return ioconfig::PageContext{Ctx(state_)}; }
  // The lists of the arrangement, the left one with `left` chosen.
  int Lists(bool reverse, int left) {
    state_.reverseView = reverse;
    if (reverse) {
      ioconfig::BuildDirectOutputList(Ctx(state_));
      ioconfig::BuildDirectInputCandidates(Ctx(state_), RowOf("LIST2", left));
    } else {
      ioconfig::BuildDirectInputList(Ctx(state_));
      ioconfig::BuildUnmappedParamList(Ctx(state_));
      ioconfig::BuildDirectOutputCandidates(Ctx(state_));
      ioconfig::BuildDirectLinkList(Ctx(state_));
      ioconfig::BuildLinkedParams(Ctx(state_), RowOf("LIST2", left));
    }
    return RowOf("LIST2", left);
  }
  static std::string Pair(int from, int to) { return std::to_string(from) + "|" + std::to_string(to); }
  Strings Links() {
    return testsupport::QueryRows(db_.User(),
                                  "SELECT FromIOParamID || '|' || ToIOParamID FROM TempDirectMapping ORDER BY FromIOParamID, "
                                  "ToIOParamID");
  }
  // The pairs one link table holds and the other lacks, both ways, as the
  // sqlite3 program reads them from the file.
  std::string Difference() {
    const platform::RunResult run = platform::RunProcess(
        {"sqlite3", db_.UserPath(),
         "SELECT FromIOParamID, ToIOParamID FROM TempDirectMapping EXCEPT SELECT FromIOParamID, ToIOParamID FROM "
         "TempMODBUSDirectMap; SELECT FromIOParamID, ToIOParamID FROM TempMODBUSDirectMap EXCEPT SELECT "
         "FromIOParamID, ToIOParamID FROM TempDirectMapping; SELECT 'pairs', COUNT(*) FROM TempMODBUSDirectMap;"},
        "", 10000);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
  }
};

TEST_F(DirectLinkCommandTest, BothArrangementsStoreTheSamePairInBothTables) {
  int left = Lists(false, inputs_[0]);
  ioconfig::DirectLinkOutcome outcome =
      ioconfig::LinkDirect(Context(), left, {RowOf("LIST4_FILTER", outputs_[1]), RowOf("LIST4_FILTER", outputs_[0])});
  EXPECT_FALSE(outcome.failed);
  EXPECT_FALSE(outcome.refusal.has_value());
  EXPECT_EQ(outcome.changed, 2);
  EXPECT_EQ(Links(), (Strings{Pair(inputs_[0], outputs_[0]), Pair(inputs_[0], outputs_[1])}));
  EXPECT_EQ(Difference(), "pairs|2\n");

  // Output-first: the input chosen on the right becomes the output's one source.
  left = Lists(true, outputs_[1]);
  EXPECT_EQ(testsupport::QueryText(db_.Scratch(), "SELECT group_concat(ParamID) FROM LIST3_FILTER"),
            std::to_string(inputs_[0]));
  outcome = ioconfig::LinkDirect(Context(), left, {RowOf("LIST4_FILTER", inputs_[3])});
  EXPECT_EQ(outcome.changed, 1);
  EXPECT_EQ(Links(), (Strings{Pair(inputs_[0], outputs_[0]), Pair(inputs_[3], outputs_[1])}));
  EXPECT_EQ(Difference(), "pairs|2\n");

  // Unlinking from the output's side removes the pair input first.
  Lists(true, outputs_[1]);
  outcome = ioconfig::UnlinkDirect(Context(), left, {0});
  EXPECT_EQ(outcome.changed, 1);
  EXPECT_EQ(Links(), Strings{Pair(inputs_[0], outputs_[0])});
  left = Lists(false, inputs_[0]);
  outcome = ioconfig::UnlinkDirect(Context(), left, {0});
  EXPECT_EQ(Links(), Strings{});
  EXPECT_EQ(Difference(), "pairs|0\n");
}

TEST_F(DirectLinkCommandTest, AnUnsupportedOutputPartWayKeepsTheLinksBeforeIt) {
  const int left = Lists(false, inputs_[0]);
  ASSERT_EQ(ioconfig::EnsureParamSupportTable(db_.Scratch(), userdb::kModbusDefault), 0);
  const std::string unsupported =
      "UPDATE main.ParamList SET Available = NULL WHERE IOParamID = " + std::to_string(outputs_[0]);
  ASSERT_EQ(sqlite3_exec(db_.Scratch(), unsupported.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  const ioconfig::DirectLinkOutcome outcome =
      ioconfig::LinkDirect(Context(), left, {RowOf("LIST4_FILTER", outputs_[1]), RowOf("LIST4_FILTER", outputs_[0])});
  ASSERT_TRUE(outcome.refusal.has_value());
  EXPECT_EQ(outcome.refusal->caption, "Parameter cannot be mapped");
  EXPECT_EQ(outcome.refusal->text, "This parameter is not supported by the firmware in the unit");
  EXPECT_FALSE(outcome.failed);
  EXPECT_EQ(outcome.changed, 1);
  EXPECT_EQ(Links(), Strings{Pair(inputs_[0], outputs_[1])});
  EXPECT_EQ(Difference(), "pairs|1\n");
}

TEST_F(DirectLinkCommandTest, AFailedStatementKeepsNothingAndTheNextLinkWorks) {
  const int left = Lists(false, inputs_[0]);
  const std::vector<int> rows = {RowOf("LIST4_FILTER", outputs_[1]), RowOf("LIST4_FILTER", outputs_[0])};
  db_.Exec("ALTER TABLE TempMODBUSDirectMap RENAME TO Moved");
  ioconfig::DirectLinkOutcome outcome = ioconfig::LinkDirect(Context(), left, rows);
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(outcome.changed, 0);
  EXPECT_EQ(Links(), Strings{});
  db_.Exec("ALTER TABLE Moved RENAME TO TempMODBUSDirectMap");
  outcome = ioconfig::LinkDirect(Context(), left, rows);
  EXPECT_FALSE(outcome.failed);
  EXPECT_EQ(outcome.changed, 2);
  EXPECT_EQ(Difference(), "pairs|2\n");
}

}  // namespace
