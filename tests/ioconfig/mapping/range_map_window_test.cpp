// Range map and range unmap in the real window, with the multiple-mapping prompt
// (dialog 166) answered through the script hook.
#include "ioconfig/mapping/range/multiple_mapping_dlg.h"
#include "ioconfig/mapping/range/range_map_command.h"
#include "tests/support/userdb/recording_page_view.h"
#include "tests/ioconfig/mapping/mapping_window.h"

namespace mappingtest {
namespace {

using ioconfig::ChooseAddressesToUnmap;
using ioconfig::MultipleMappingAction;
using ioconfig::MultipleMappingAnswer;
using ioconfig::UnmapAddress;
using Strings = std::vector<std::string>;

// Turns numbers into text for the SQL strings and the prompt's question.
std::string Str(int n) { return std::to_string(n); }
constexpr int kMapButtonId = ioconfig::kMapButton;

// Reads the page's user database, which holds TempMODBUSMap.
Strings Query(MappingPage& page, const std::string& sql) { return testsupport::QueryRows(page.Context().Db().user, sql); }

// Answers the prompt: checks its defaults and question, picks a radio,
// sets "Same for Others" and presses OK.
std::function<void(ui::Dialog&)> Answer(int address, int radio, bool same) {
  // The closure copies its arguments; a radio is clicked only when it differs from the checked
  // Stop Operation, and the checked "Same for Others" box is clicked off only when same is false.
  return [=](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(ioconfig::kMultipleMappingQuestion), "Address " + Str(address) + " has multiple mappings.");
    EXPECT_TRUE(d.Button(ioconfig::kStopOperationRadio).GetCheck());
    EXPECT_TRUE(d.Button(ioconfig::kSameForOthersBox).GetCheck());
    if (radio != ioconfig::kStopOperationRadio) ui::user::Click(d, radio);
    if (!same) ui::user::Click(d, ioconfig::kSameForOthersBox);
    ui::user::Click(d, ui::IDOK);
  };
}

// Entries whose third field is above 1 (addresses 2 and 4) are asked about; addresses 1 and 3,
// with 1 and 0, go without a question.
TEST(ChooseAddressesToUnmapTest, AnswersKeepSkipOrStop) {
  const std::vector<UnmapAddress> selected = {{0, 1, 1}, {1, 2, 2}, {2, 3, 0}, {3, 4, 3}};
  std::vector<int> asked;
  // Each callback built here records the address it was asked about and returns one fixed answer.
  auto ask = [&](MultipleMappingAction action, bool same) {
    return [&asked, action, same](int address) {
      asked.push_back(address);
      return MultipleMappingAnswer{action, same};
    };
  };
  // Dereferences the optional, so it is used only where a list is expected.
  auto addresses = [](const std::optional<std::vector<UnmapAddress>>& kept) {
    std::vector<int> out;
    for (const UnmapAddress& a : *kept) out.push_back(a.address);
    return out;
  };
  // Skip for all: asked once, every shared address skipped.
  auto kept = ChooseAddressesToUnmap(selected, ask(MultipleMappingAction::kSkip, true));
  // Skip with "same" set is asked at 2 and reused at 4, so only 1 and 3 remain.
  EXPECT_EQ(addresses(kept), (std::vector<int>{1, 3}));
  EXPECT_EQ(asked, std::vector<int>{2});
  // Unmap all, asked again each time.
  asked.clear();
  kept = ChooseAddressesToUnmap(selected, ask(MultipleMappingAction::kUnmapAll, false));
  EXPECT_EQ(addresses(kept), (std::vector<int>{1, 2, 3, 4}));
  // With "same" cleared the question comes again, at 2 and then at 4.
  EXPECT_EQ(asked, (std::vector<int>{2, 4}));
  // Stop: nothing at all.
  EXPECT_FALSE(ChooseAddressesToUnmap(selected, ask(MultipleMappingAction::kStop, false)).has_value());
}

// Escape after choosing Unmap All still answers Stop with "same" cleared; OK with Unmap All and
// the box cleared returns exactly that.
TEST(MultipleMappingDlgTest, ClosedWithoutOkStops) {
  testsupport::ScriptedUi script;
  script.ExpectDialog("Multiple Mapping", [](ui::Dialog& d) {
    ui::user::Click(d, ioconfig::kUnmapAllRadio);
    ui::user::PressEscape(d);
  });
  const MultipleMappingAnswer answer = ioconfig::AskMultipleMapping(nullptr, 7);
  EXPECT_EQ(answer.action, MultipleMappingAction::kStop);
  EXPECT_FALSE(answer.sameForOthers);

  script.ExpectDialog("Multiple Mapping", [](ui::Dialog& d) {
    testsupport::CheckReadableScreenshot(d, "MultipleMapping");
    Answer(40001, ioconfig::kUnmapAllRadio, false)(d);
  });
  const MultipleMappingAnswer all = ioconfig::AskMultipleMapping(nullptr, 40001);
  EXPECT_EQ(all.action, MultipleMappingAction::kUnmapAll);
  EXPECT_FALSE(all.sameForOthers);
}

// Only the page state and a recording view are supplied and the first member is left default; 1001
// rows are refused as too many, and no rows as nothing to map.
TEST(RangeMapRefusalTest, SelectionsOutsideOneToAThousandAreRefusedBeforeAnythingIsRead) {
  ioconfig::MappingPageState state;
  testsupport::RecordingPageView view;
  const ioconfig::PageContext page{{{}, state, view}};
  ioconfig::RangeMapRequest request;
  // Only the count of rows matters here, one above the limit of 1000.
  request.rightRows.resize(1001);
  ioconfig::RangeMapOutcome outcome = ioconfig::RangeMapSelected(page, request);
  EXPECT_EQ(outcome.result, ioconfig::kRangeMapRefused);
  ASSERT_TRUE(outcome.refusal.has_value());
  EXPECT_EQ(outcome.refusal->text, "Too many selected IOs, please try again.");
  EXPECT_EQ(outcome.refusal->caption, "Too many selected");
  request.rightRows.clear();
  outcome = ioconfig::RangeMapSelected(page, request);
  ASSERT_TRUE(outcome.refusal.has_value());
  EXPECT_EQ(outcome.refusal->text, "Please select an IO to map.");
}

class RangeUnmapWindowTest : public MappingWindowTest {
protected:
  int Param(int system, const char* type, const char* name) { return db_.ParamId(system, type, name); }
  // The left list's first row of an address.
  static int RowOf(MappingPage& page, int address) {
    // MIN(ID) - 1 gives the first zero-based row showing the address (ID 6 gives row 5); IFNULL
    // makes an absent address -1.
    return static_cast<int>(testsupport::QueryInt(page.Context().Db().scratch,
                                                  "SELECT IFNULL(MIN(ID) - 1, -1) FROM LIST2 WHERE ADDR = " + Str(address)));
  }
};

// Two addresses, each with one mapping, are unmapped without a prompt, and afterwards the
// selection and the status text are cleared.
TEST_F(RangeUnmapWindowTest, SingleMappingsGoWithoutAPrompt) {
  const int desired = Param(userdb::kModbusDefault, "DO", "desired");
  const int count = Param(userdb::kModbusDefault, "DI", "count");
  db_.AddMapping(desired, 5);
  db_.AddMapping(count, 9, 'W');
  Open("Modbus Default", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kRangeUnmapMode));
    // Range unmap mode hides the reverse view button.
    EXPECT_FALSE(d.Item(ioconfig::kReverseView).IsVisible());
    ASSERT_TRUE(SelectRows(d, kLeft, {RowOf(page, 5), RowOf(page, 9)}));
    // Both page-side ids, joined for the IN lists below.
    const std::string both =
        Str(EditingParamId(page, desired)) + ", " + Str(EditingParamId(page, count));
    ASSERT_EQ(Query(page, "SELECT COUNT(*) FROM TempMODBUSMap WHERE IOParamID IN (" + both + ")"), Strings{"2"});
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kUnmapButton));
    EXPECT_EQ(Query(page, "SELECT COUNT(*) FROM TempMODBUSMap WHERE IOParamID IN (" + both + ")"), Strings{"0"});
    EXPECT_TRUE(d.Report(kLeft).GetSelectedRows().empty());
    EXPECT_EQ(d.GetItemText(ioconfig::kStatusText), "");
    // Queued here, still before the window closes with the unmap unsaved.
    script_.ExpectBox("save before exit?", ui::IDNO);
  });
}

// A DI value at 10005 whose IO is also linked for playback at 5: answering No to the playback
// question leaves nothing to unmap, and the mapping stays.
TEST_F(RangeUnmapWindowTest, KeepingThePlaybackLinkLeavesNothingToUnmap) {
  const int value = Param(userdb::kModbusDefault, "DI", "value");
  db_.AddMapping(value, 10005, 'R');
  db_.AddPlayback(db_.IoId(userdb::kModbusDefault, "DI"), 5);
  Open("Modbus Default", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    ASSERT_TRUE(ui::user::ChooseItemText(d, ioconfig::kRangeCombo, "BIT    Input"));
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kRangeUnmapMode));
    ASSERT_TRUE(SelectRows(d, kLeft, {RowOf(page, 10005)}));
    script_.ExpectBox("also mapped for playback", ui::IDNO);
    script_.ExpectBox("There are no mappings to unmap.", ui::IDOK);
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kUnmapButton));
    EXPECT_EQ(Query(page, "SELECT ADDR FROM TempMODBUSMap WHERE IOParamID = " + Str(EditingParamId(page, value))),
              Strings{"10005"});
  });
}

// 40001 is shared by desired and count, 40003 by value and desired, and 40005 holds count alone,
// five rows in all.
TEST_F(RangeUnmapWindowTest, SharedAddressesAreAskedAboutOnce) {
  const int desired = Param(userdb::kModbusDefault, "DO", "desired");
  const int count = Param(userdb::kModbusDefault, "DI", "count");
  const int value = Param(userdb::kModbusDefault, "DI", "value");
  db_.AddMapping(desired, 40001, 'W');
  db_.AddMapping(count, 40001, 'W');
  db_.AddMapping(value, 40003, 'W');
  db_.AddMapping(desired, 40003, 'W');
  db_.AddMapping(count, 40005, 'W');
  const std::string all = "SELECT ADDR FROM TempMODBUSMap WHERE ADDR > 40000 ORDER BY ADDR";
  Open("Modbus Default", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    ASSERT_TRUE(ui::user::ChooseItemText(d, ioconfig::kRangeCombo, "WORD    Output"));
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kRangeUnmapMode));
    // Stop Operation at the first shared address: nothing goes.
    ASSERT_TRUE(SelectRows(d, kLeft, {RowOf(page, 40001), RowOf(page, 40003), RowOf(page, 40005)}));
    ASSERT_TRUE(ui::user::ClickRow(d, kMiddle, 0));
    script_.ExpectDialog("Multiple Mapping", Answer(40001, ioconfig::kStopOperationRadio, true));
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kUnmapButton));
    // Stop at the first shared address removes nothing; all five rows stay.
    EXPECT_EQ(Query(page, all), (Strings{"40001", "40001", "40003", "40003", "40005"}));

    // Skip Address for the others: one prompt, only 40005 goes.
    ASSERT_TRUE(SelectRows(d, kLeft, {RowOf(page, 40001), RowOf(page, 40003), RowOf(page, 40005)}));
    ASSERT_TRUE(ui::user::ClickRow(d, kMiddle, 0));
    script_.ExpectDialog("Multiple Mapping", Answer(40001, ioconfig::kSkipAddressRadio, true));
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kUnmapButton));
    // Skip with "same" set is asked once at 40001 and reused at 40003, so only 40005's single
    // mapping goes.
    EXPECT_EQ(Query(page, all), (Strings{"40001", "40001", "40003", "40003"}));

    // Unmap All, asked for each address.
    ASSERT_TRUE(SelectRows(d, kLeft, {RowOf(page, 40001), RowOf(page, 40003)}));
    ASSERT_TRUE(ui::user::ClickRow(d, kMiddle, 0));
    script_.ExpectDialog("Multiple Mapping", Answer(40001, ioconfig::kUnmapAllRadio, false));
    // With "same" cleared the prompt comes for 40001 and then 40003, in that order, and both are
    // unmapped.
    script_.ExpectDialog("Multiple Mapping", Answer(40003, ioconfig::kUnmapAllRadio, false));
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kUnmapButton));
    EXPECT_EQ(Query(page, all), Strings{});
    script_.ExpectBox("save before exit?", ui::IDNO);
  });
}

// Three extra remote units give at least four "desired" outputs; mapping three from the list's
// first free address gives them 1, 2 and 3 in list order.
TEST_F(RangeUnmapWindowTest, RangeMapGivesConsecutiveAddressesInListOrder) {
  db_.AddRemoteUnit(userdb::kModbusDefault, "Second");
  db_.AddRemoteUnit(userdb::kModbusDefault, "Third");
  db_.AddRemoteUnit(userdb::kModbusDefault, "Fourth");
  Open("Modbus Default", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kRangeMapMode));
    EXPECT_TRUE(d.Item(ioconfig::kAutoMapRangeKindCombo).IsVisible());
    EXPECT_EQ(d.Report(kMiddle).GetItemCount(), 0);
    ASSERT_TRUE(ui::user::ChooseItemText(d, ioconfig::kAutoMapRangeKindCombo, "desired"));
    ASSERT_GE(d.Report(kRight).GetItemCount(), 4);
    // Every row offered on the right is of the chosen kind.
    for (const std::string& name : Column(d, kRight, 3)) EXPECT_EQ(name, "desired");
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, 0));
    ASSERT_TRUE(SelectRows(d, kRight, {0, 1, 2}));
    ASSERT_TRUE(ui::user::Click(d, kMapButtonId));
    EXPECT_EQ(Query(page, "SELECT ADDR FROM TempMODBUSMap WHERE ADDR < 10000 ORDER BY ADDR"),
              (Strings{"1", "2", "3"}));
    // The free addresses are left, from 4; the next output is chosen.
    EXPECT_EQ(testsupport::QueryRows(page.Context().Db().scratch, "SELECT ADDR FROM LIST2 WHERE ID = 1"),
              Strings{"4"});
    // The right selection moves to the first output still unmapped.
    EXPECT_EQ(d.Report(kRight).GetSelectedRows(), std::vector<int>{0});
    script_.ExpectBox("save before exit?", ui::IDNO);
  });
}

// On IVC Mux, mapping three outputs from address 511 gives 511 and 512 on channel 2 and then 513
// on channel 3.
TEST_F(RangeUnmapWindowTest, RangeMapOnIvcMuxFollowsTheChannels) {
  db_.AddRemoteUnit(userdb::kIvcMux, "Second");
  db_.AddRemoteUnit(userdb::kIvcMux, "Third");
  Open("IVC Mux", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kRangeMapMode));
    const int start = static_cast<int>(
        testsupport::QueryInt(page.Context().Db().scratch, "SELECT IFNULL(MAX(ID) - 1, -1) FROM LIST2 WHERE ADDR = 511"));
    ASSERT_GE(start, 0);
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, start));
    ASSERT_GE(d.Report(kRight).GetItemCount(), 3);
    ASSERT_TRUE(SelectRows(d, kRight, {0, 1, 2}));
    ASSERT_TRUE(ui::user::Click(d, kMapButtonId));
    // Each row comes as "ADDR|Channel".
    EXPECT_EQ(Query(page, "SELECT ADDR, Channel FROM TempIVC_MUXMap WHERE ADDR BETWEEN 500 AND 600 ORDER BY ADDR"),
              (Strings{"511|2", "512|2", "513|3"}));
    script_.ExpectBox("save before exit?", ui::IDNO);
  });
}

}  // namespace
}  // namespace mappingtest
