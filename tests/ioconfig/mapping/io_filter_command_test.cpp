// The "IO Filter" box: the real Filter options dialog over the standard
// user database, and what the box leaves in the page's filter words.
#include <gtest/gtest.h>

#include "configdb/lookups/record_lookups.h"
#include "ioconfig/addressing/lists/io_type_filter.h"
#include "ioconfig/addressing/buses/modbus_alias_modes.h"
#include "ioconfig/mapping/page/io_filter_command.h"
#include "ioconfig/params/filter/filter_options_dlg.h"
#include "tests/support/ui/scripted_ui.h"
#include "tests/support/userdb/user_db_fixture.h"
#include "ui/user_input.h"

using namespace ioconfig;
namespace userdb = testsupport::userdb;

namespace {

// Each test gets a fresh user database, a scripted UI that answers the Filter options dialog, and
// a page state that OnIoFilter reads and rewrites in place.
class IoFilterCommandTest : public ::testing::Test {
protected:
  // The standard MODBUS system with the word inputs chosen (position 5).
  IoFilterCommandTest() {
    state_.systemId = userdb::kModbusDefault;
    state_.busType = "MODBUS";
    const RangeKind kinds[] = {RangeKind::kBitW,  RangeKind::kBitR,  RangeKind::kByteW,   RangeKind::kByteR,
                               RangeKind::kWordW, RangeKind::kWordR, RangeKind::kDirectIo};
    // Each range kind takes its index as its position, so kWordR sits at position 5, which matches
    // rangeSelection 5 and the [5] slot that TypeWord and StatusWord use.
    for (int i = 0; i < 7; ++i) state_.SetPosition(kinds[i], i);
    state_.rangeSelection = 5;
    // Every range starts with all IO types and no on mark.
    state_.ioFilterTypeWord.fill(kAllIoTypes);
  }
  Connections Db() { return {db_.Catalogue(), db_.User(), db_.Scratch()}; }
  // These return references to the current range's slot, so a test can preset the words or read
  // what OnIoFilter stored there.
  int& TypeWord() { return state_.ioFilterTypeWord[5]; }
  int& StatusWord() { return state_.ioFilterStatusWord[5]; }

  testsupport::UserDbFixture db_;
  testsupport::ScriptedUi script_;
  MappingPageState state_;
};

// With reverseView set (parameter first), the mapping-state boxes are enabled and the caller is
// told to rebuild the left list.
TEST_F(IoFilterCommandTest, OkStoresTheWordsWithTheOnMarkWhileSomethingIsLeftOut) {
  state_.reverseView = true;
  script_.ExpectDialog("Filter options", [](ui::Dialog& d) {
    // The system has DI and DO parameters on word inputs.
    EXPECT_EQ(d.GetItemText(1160), "DI");
    EXPECT_EQ(d.GetItemText(1161), "DO");
    EXPECT_FALSE(d.Item(1163).IsVisible());
    EXPECT_TRUE(d.Item(kFilterMapped).IsEnabled());
    // This unticks DO, which starts ticked because the type word holds every type, and then clicks
    // "Do not map" off, so the status word keeps only mapped and unmapped.
    ui::user::Click(d, 1161);
    ui::user::Click(d, kFilterDoNotMap);
    ui::user::Click(d, ui::IDOK);
  });
  EXPECT_EQ(OnIoFilter(Db(), state_, true, nullptr), IoFilterRebuild::kLeftList);
  // Worked case: DO's bit 0x2 is cleared, and because something is now left out the
  // kIoTypeFilterOn mark is added.
  EXPECT_EQ(TypeWord(), (kAllIoTypes & ~0x2) | kIoTypeFilterOn);
  EXPECT_EQ(StatusWord(), kMapStateMapped | kMapStateUnmapped | kMapStateFilterOn);
  EXPECT_TRUE(IoFilterIsOn(state_));

  // Everything ticked again: the words drop their on marks.
  script_.ExpectDialog("Filter options", [](ui::Dialog& d) {
    EXPECT_FALSE(d.Button(1161).GetCheck());
    ui::user::Click(d, kFilterAllTypes);
    ui::user::Click(d, kFilterAllMapping);
    ui::user::Click(d, ui::IDOK);
  });
  EXPECT_EQ(OnIoFilter(Db(), state_, true, nullptr), IoFilterRebuild::kLeftList);
  // Once everything is ticked, the words go back to exactly the full sets with no on mark, so
  // IoFilterIsOn is false even though the box stays checked.
  EXPECT_EQ(TypeWord(), kAllIoTypes);
  EXPECT_EQ(StatusWord(), kAllMapStates);
  EXPECT_FALSE(IoFilterIsOn(state_));
  EXPECT_TRUE(state_.ioFilterChecked);  // the box keeps its state until the next sync
}

TEST_F(IoFilterCommandTest, CancelChangesNoWordButAChosenParameterStays) {
  state_.reverseView = true;
  // The starting type word lacks DO but has no on mark, so Cancel must leave that exact value.
  TypeWord() = kAllIoTypes & ~0x2;
  script_.ExpectDialog("Filter options", [](ui::Dialog& d) {
    ui::user::ChooseItemText(d, 1304, "period");
    ui::user::Click(d, 1160);
    ui::user::Click(d, ui::IDCANCEL);
  });
  EXPECT_EQ(OnIoFilter(Db(), state_, true, nullptr), IoFilterRebuild::kNothing);
  EXPECT_EQ(TypeWord(), kAllIoTypes & ~0x2);
  EXPECT_EQ(StatusWord(), kAllMapStates);
  // The parameter picked in combo 1304 is kept despite Cancel, as the catalogue's id for "period"
  // in the current range's first choice slot.
  EXPECT_EQ(state_.ioFilterParamChoice[5][0], configdb::GetParamNameId(db_.Catalogue(), "period"));
}

// With reverseView left false (address first), the mapping-state boxes are disabled, the status
// word passes through untouched, and the rebuild names the address-first list.
TEST_F(IoFilterCommandTest, AddressFirstLeavesTheMapStatesAlone) {
  StatusWord() = kMapStateMapped | kMapStateFilterOn;
  script_.ExpectDialog("Filter options", [](ui::Dialog& d) {
    EXPECT_FALSE(d.Item(kFilterMapped).IsEnabled());
    ui::user::Click(d, 1160);
    ui::user::Click(d, ui::IDOK);
  });
  EXPECT_EQ(OnIoFilter(Db(), state_, true, nullptr), IoFilterRebuild::kMappableParamsAtAddress);
  EXPECT_EQ(TypeWord(), (kAllIoTypes & ~0x1) | kIoTypeFilterOn);
  EXPECT_EQ(StatusWord(), kMapStateMapped | kMapStateFilterOn);
}

TEST_F(IoFilterCommandTest, UncheckingSwitchesOffAndKeepsTheChoices) {
  state_.reverseView = true;
  TypeWord() = 0x5 | kIoTypeFilterOn;
  StatusWord() = kMapStateMapped | kMapStateFilterOn;
  // Unchecking scripts no dialog. It strips only the on marks and keeps the chosen bits, 0x5 and
  // mapped.
  EXPECT_EQ(OnIoFilter(Db(), state_, false, nullptr), IoFilterRebuild::kLeftList);
  EXPECT_EQ(TypeWord(), 0x5);
  EXPECT_EQ(StatusWord(), kMapStateMapped);
  EXPECT_FALSE(IoFilterIsOn(state_));

  // Checking again opens the dialog with the earlier choice; no system: nothing.
  script_.ExpectDialog("Filter options", [](ui::Dialog& d) {
    // The dialog reopens with ticks drawn from the kept words: 0x5 holds bit 0x1, so DI is ticked,
    // and it lacks 0x2, so DO is not.
    EXPECT_TRUE(d.Button(1160).GetCheck());
    EXPECT_FALSE(d.Button(1161).GetCheck());
    EXPECT_TRUE(d.Button(kFilterMapped).GetCheck());
    EXPECT_FALSE(d.Button(kFilterUnmapped).GetCheck());
    ui::user::Click(d, ui::IDOK);
  });
  EXPECT_EQ(OnIoFilter(Db(), state_, true, nullptr), IoFilterRebuild::kLeftList);
  state_.systemId = 0;
  // With no system chosen, no dialog is scripted and nothing is rebuilt.
  EXPECT_EQ(OnIoFilter(Db(), state_, true, nullptr), IoFilterRebuild::kNothing);
}

TEST_F(IoFilterCommandTest, TheTypesPresentComeFromTheSystemsParameters) {
  // The result ORs one bit for each IO type found among the system's parameters for that bus, size
  // and access. A bus the system does not have gives 0.
  EXPECT_EQ(PresentIoTypes(db_.User(), userdb::kModbusDefault, "MODBUS", "WORD", "R"), 0x1 | 0x2);
  EXPECT_EQ(PresentIoTypes(db_.User(), userdb::kIvcPro, "IVC PRO", "BIT", "W"), 0x2);
  EXPECT_EQ(PresentIoTypes(db_.User(), userdb::kModbusDefault, "CAN", "WORD", "R"), 0);
  // A size holding a quote gives an empty query instead of SQL text.
  EXPECT_EQ(BuildIoTypeQuery(1, "MODBUS", "WORD'", "R"), "");
  EXPECT_NE(BuildIoTypeQuery(1, "IVC MUX", "BIT", "R").str().find("[IVC MUX] = 'BIT'"), std::string::npos);
}

}  // namespace
