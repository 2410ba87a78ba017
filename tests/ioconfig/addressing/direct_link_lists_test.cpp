// The lists of the "Direct IO" range on the standard MODBUS system with a
// second remote unit (four inputs, two outputs).
#include "ioconfig/addressing/lists/address_first_lists.h"
#include "ioconfig/addressing/direct/direct_link_lists.h"
#include "tests/ioconfig/addressing/direct_link_fixture.h"

namespace {

using ioconfig::RangeKind;
using Strings = std::vector<std::string>;
namespace userdb = testsupport::userdb;

// Each builder under test fills a scratch list table (LIST2, DIRECTLIST3, LIST3_FILTER or
// LIST4_FILTER). The helpers read those tables back by SQL, so the tests check table contents
// rather than return values.
class DirectLinkListsTest : public listtest::DirectLinkTest {
protected:
  // The ParamIDs of a list table in list order.
  Strings Params(const std::string& table) { return Rows("SELECT ParamID FROM " + table + " ORDER BY ID"); }
  // Compares as text because Params returns the ParamIDs as the strings QueryRows yields.
  static bool Holds(const Strings& params, int id) {
    return std::find(params.begin(), params.end(), std::to_string(id)) != params.end();
  }
  // ifnull turns a missing Status into "", so an input without status compares equal to the empty
  // string.
  std::string StatusOf(int id) {
    return testsupport::QueryText(db_.Scratch(), "SELECT ifnull(Status, '') FROM LIST2 WHERE ParamID = " +
                                                     std::to_string(id));
  }
};

// Before the link both outputs are candidates. After inputs_[0] drives outputs_[1], only
// outputs_[0] stays in LIST4_FILTER. All four inputs remain in LIST2, and the linked one carries
// status "DIO".
TEST_F(DirectLinkListsTest, ALinkedOutputLeavesTheFreeOutputsOfEveryInput) {
  ioconfig::BuildUnmappedParamList(Ctx(state_));
  ioconfig::BuildDirectOutputCandidates(Ctx(state_));
  EXPECT_EQ(Params("LIST4_FILTER").size(), 2u);
  db_.AddLink(inputs_[0], outputs_[1]);

  ioconfig::BuildDirectInputList(Ctx(state_));
  ExpectDisplayOrder("LIST2");
  EXPECT_EQ(Params("LIST2").size(), 4u);
  EXPECT_EQ(StatusOf(inputs_[0]), "DIO");
  ioconfig::BuildDirectLinkList(Ctx(state_));
  EXPECT_EQ(Rows("SELECT FromParamID || '>' || ToParamID FROM DIRECTLIST3"),
            Strings{std::to_string(inputs_[0]) + ">" + std::to_string(outputs_[1])});
  // The candidates are rebuilt after the link exists, so their count drops from 2 to 1.
  ioconfig::BuildDirectOutputCandidates(Ctx(state_));
  EXPECT_EQ(Params("LIST4_FILTER"), Strings{std::to_string(outputs_[0])});

  // The linked input shows its output in the middle; the others none.
  for (int input : inputs_) {
    // RowOf gives the zero-based list row (ID - 1), which BuildLinkedParams takes to pick the
    // input whose linked outputs fill LIST3_FILTER.
    ioconfig::BuildLinkedParams(Ctx(state_), RowOf("LIST2", input));
    EXPECT_EQ(Params("LIST3_FILTER"), input == inputs_[0] ? Strings{std::to_string(outputs_[1])} : Strings{})
        << input;
  }
}

// A bus-mapped input is hidden by default and appears with showAllInputs as "M". It also appears
// without that flag once it drives a link, and its statuses are then joined by a comma.
TEST_F(DirectLinkListsTest, ABusMappedInputIsOfferedWithShowAllInputsOrWhenItDrivesALink) {
  db_.AddMapping(inputs_[1], 10001);
  ioconfig::BuildDirectInputList(Ctx(state_));
  EXPECT_FALSE(Holds(Params("LIST2"), inputs_[1]));
  state_.showAllInputs = true;
  ioconfig::BuildDirectInputList(Ctx(state_));
  ASSERT_TRUE(Holds(Params("LIST2"), inputs_[1]));
  EXPECT_EQ(StatusOf(inputs_[1]), "M");

  // With showAllInputs off again, the link is the only reason the input is still listed.
  state_.showAllInputs = false;
  db_.AddLink(inputs_[1], outputs_[0]);
  ioconfig::BuildDirectInputList(Ctx(state_));
  ASSERT_TRUE(Holds(Params("LIST2"), inputs_[1]));
  EXPECT_EQ(StatusOf(inputs_[1]), "M,DIO");
}

// With reverseView the outputs head the list. The candidates for an output leave out its linked
// source and the bus-mapped input, so two of the four inputs remain.
TEST_F(DirectLinkListsTest, OutputFirstShowsTheSourceAndOffersTheOtherInputs) {
  state_.reverseView = true;
  db_.AddMapping(inputs_[2], 10001);
  db_.AddLink(inputs_[0], outputs_[0]);
  ioconfig::BuildDirectOutputList(Ctx(state_));
  ASSERT_EQ(Params("LIST2").size(), 2u);
  EXPECT_EQ(StatusOf(outputs_[0]), "DIO");

  ioconfig::BuildDirectInputCandidates(Ctx(state_), RowOf("LIST2", outputs_[0]));
  EXPECT_EQ(Params("LIST3_FILTER"), Strings{std::to_string(inputs_[0])});
  const Strings offered = Params("LIST4_FILTER");
  ExpectDisplayOrder("LIST4_FILTER");
  EXPECT_EQ(offered.size(), 2u);  // neither the linked input nor the bus-mapped one
  EXPECT_FALSE(Holds(offered, inputs_[0]));
  EXPECT_FALSE(Holds(offered, inputs_[2]));
  // Both offered inputs have an empty Mapped column, since the one mapped input is excluded.
  EXPECT_EQ(Rows("SELECT ifnull(Mapped, '') FROM LIST4_FILTER"), (Strings{"", ""}));

  // Outputs on the bus or written by a script are not offered.
  db_.AddMapping(outputs_[0], 1);
  // secondIo is the IOID owning outputs_[1]; SetScriptTarget then makes a script write its
  // "desired" parameter.
  const int secondIo = static_cast<int>(testsupport::QueryInt(
      db_.User(), "SELECT IOID FROM TempIOParams WHERE IOParamID = " + std::to_string(outputs_[1])));
  db_.SetScriptTarget(Param(userdb::kModbusDefault, "DI", "count"), secondIo, "desired");
  ioconfig::BuildDirectOutputList(Ctx(state_));
  // With outputs_[0] on the bus and outputs_[1] a script target, no output qualifies, so LIST2 is
  // empty.
  EXPECT_EQ(Params("LIST2"), Strings{});
}

}  // namespace
