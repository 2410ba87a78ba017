// The Filter options dialog: its rules directly, then the real dialog
// offscreen over the standard user database.
#include <gtest/gtest.h>

#include "configdb/lookups/record_lookups.h"
#include "ioconfig/params/filter/filter_options_dlg.h"
#include "tests/support/ui/scripted_ui.h"
#include "tests/support/userdb/user_db_fixture.h"
#include "ui/user_input.h"

using namespace ioconfig;
using Strings = std::vector<std::string>;
namespace userdb = testsupport::userdb;

namespace {

// Type bits as SelectedTypes reports them; the loop below also expects 0x20 for the "script" name.
constexpr int kDi = 0x1, kDo = 0x2, kAi = 0x4, kSerArray = 0x40, kSerIo = 0x100;

TEST(FilterOptionsRules, RowsBitsAndChoices) {
  std::array<int, kFilterIoTypes> choices{};
  // Rows come only from available types: all types give seven rows with SER_ARRAY last, while DI
  // and AI alone give two.
  FilterOptions all(kDi | kDo, kAllIoTypes, 7, &choices);
  EXPECT_EQ(all.RowTypes().size(), 7u);
  EXPECT_EQ(all.RowTypes().back(), "SER_ARRAY");
  FilterOptions two(kDi, kDi | kAi, 7, &choices);
  ASSERT_EQ(two.RowTypes().size(), 2u);
  // Two rows get tops 81 and 127, 46 apart, which is 138 / 3; the dialog test's 35 + 7 * (138 / 8)
  // = 154 fits the same spacing for seven rows.
  EXPECT_EQ(two.RowCheckRect(0, 2).top, 81);
  EXPECT_EQ(two.RowCheckRect(1, 2).top, 127);
  EXPECT_EQ(two.RowComboRect(1, 2).left, 120);

  struct Case {
    const char* name;
    int bit;
  };
  // Ser_Array2 sets the same bit as SER_ARRAY, so matching is not an exact string compare;
  // VIRT_AVE matches no type and the mask stays 0.
  for (const Case& c : {Case{"DI", kDi}, Case{"script", 0x20}, Case{"SER_ARRAY", kSerArray}, Case{"Ser_Array2", kSerArray},
                        Case{"SER_IO", kSerIo}, Case{"VIRT_AVE", 0}}) {
    // A fresh object per case with nothing selected, so clearing the bit must bring the mask back
    // to exactly 0.
    FilterOptions options(0, kAllIoTypes, 0, &choices);
    options.SetTypeBit(c.name, true);
    EXPECT_EQ(options.SelectedTypes(), c.bit) << c.name;
    options.SetTypeBit(c.name, false);
    EXPECT_EQ(options.SelectedTypes(), 0) << c.name;
  }
  // SetAllMapping(true) sets all three map states, so clearing Unmapped leaves the other two.
  FilterOptions mapping(0, 0, 0, &choices);
  mapping.SetAllMapping(true);
  mapping.SetMappingBit(kMapStateUnmapped, false);
  EXPECT_EQ(mapping.MappingFilter(), kMapStateMapped | kMapStateDoNotMap);
  // StoreChoice writes through the choices pointer into SER_IO's slot, index 7, and Choice finds
  // it again under the upper-case name.
  mapping.StoreChoice("ser_io", 52);
  EXPECT_EQ(choices[7], 52);
  EXPECT_EQ(mapping.Choice("SER_IO"), 52);
}

// ScriptedUi answers each dialog the test opens, and choices_ receives whatever the dialog stores
// through paramChoices.
class FilterOptionsDlgTest : public ::testing::Test {
protected:
  // The dialog for the standard MODBUS system's word inputs.
  void Fill(FilterOptionsDlg& dlg, int available) {
    dlg.availableTypes = available;
    dlg.selectedTypes = kDi | kAi;
    dlg.mappingFilter = kMapStateMapped;
    dlg.systemId = userdb::kModbusDefault;
    dlg.paramChoices = &choices_;
    dlg.catalogue = db_.Catalogue();
    dlg.user = db_.User();
    dlg.width = "WORD";
    dlg.access = "R";
    dlg.busType = "MODBUS";
  }
  Strings Items(ui::Dialog& d, int combo) {
    Strings items;
    for (int i = 0; i < d.Combo(combo).GetCount(); ++i) items.push_back(d.Combo(combo).GetItemText(i));
    return items;
  }

  testsupport::UserDbFixture db_;
  testsupport::ScriptedUi script_;
  std::array<int, kFilterIoTypes> choices_{};
};

TEST_F(FilterOptionsDlgTest, TwoTypesGiveTwoRowsWithTheirParameters) {
  FilterOptionsDlg dlg;
  Fill(dlg, kDi | kAi);
  // Slot 0 holds DI's choice; seeding it with the id of "count" makes the DI row's combo open on
  // that item.
  choices_[0] = configdb::GetParamNameId(db_.Catalogue(), "count");
  script_.ExpectDialog("Filter options", [&](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(1160), "DI");
    EXPECT_EQ(d.GetItemText(1161), "AI");
    EXPECT_EQ(d.Item(1160).GetRect().top, 81);
    EXPECT_EQ(d.Item(1161).GetRect().top, 127);
    // The AI row's combo shares the AI check's top, so each combo lines up with its row.
    EXPECT_EQ(d.Item(1305).GetRect().top, 127);
    for (int hidden : {1163, 1165, 9, 10, 11, 1306, 1322}) EXPECT_FALSE(d.Item(hidden).IsVisible()) << hidden;
    EXPECT_EQ(Items(d, 1304), (Strings{"(Show all)", "count", "period"}));
    EXPECT_EQ(d.Combo(1304).GetItemText(d.Combo(1304).GetCurSel()), "count");
    EXPECT_TRUE(d.Button(1160).GetCheck());
    // The map states belong to the parameter-first arrangement only.
    EXPECT_FALSE(d.Item(kFilterMapped).IsEnabled());
    EXPECT_FALSE(d.Button(kFilterMapped).GetCheck());
    testsupport::CheckReadableScreenshot(d, "FilterOptionsDlg");
    ui::user::Click(d, ui::IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_EQ(dlg.selectedTypes, kDi | kAi);
}

TEST_F(FilterOptionsDlgTest, EightTypesGiveSevenRowsAndAllTypesTicksThem) {
  FilterOptionsDlg dlg;
  Fill(dlg, kAllIoTypes);
  dlg.selectedTypes = kSerIo;
  dlg.mappingEnabled = true;
  script_.ExpectDialog("Filter options", [&](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(11), "SER_ARRAY");
    EXPECT_TRUE(d.Item(11).IsVisible());
    // Integer division makes 138 / 8 equal 17, so the seventh row sits at 35 + 7 * 17 = 154.
    EXPECT_EQ(d.Item(11).GetRect().top, 35 + 7 * (138 / 8));
    EXPECT_FALSE(d.Item(1304).IsEnabled());
    EXPECT_TRUE(d.Button(kFilterMapped).GetCheck());
    EXPECT_FALSE(d.Button(kFilterUnmapped).GetCheck());
    ui::user::Click(d, kFilterAllTypes);
    for (int check : kFilterTypeChecks) EXPECT_TRUE(d.Button(check).GetCheck());
    for (int combo : kFilterParamCombos) EXPECT_TRUE(d.Item(combo).IsEnabled());
    ui::user::Click(d, 1161);  // DO off again clears "All types"
    EXPECT_FALSE(d.Button(kFilterAllTypes).GetCheck());
    // With DO unticked, its combo 1305 is disabled again.
    EXPECT_FALSE(d.Item(1305).IsEnabled());
    // All mapping sets all three states; unticking Do-not-map leaves Mapped and Unmapped, as
    // checked after OK.
    ui::user::Click(d, kFilterAllMapping);
    ui::user::Click(d, kFilterDoNotMap);
    ui::user::Click(d, ui::IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_EQ(dlg.selectedTypes, kAllIoTypes & ~kDo);
  EXPECT_EQ(dlg.mappingFilter, kMapStateMapped | kMapStateUnmapped);
}

TEST_F(FilterOptionsDlgTest, AChoiceMadeBeforeCancelStays) {
  FilterOptionsDlg dlg;
  Fill(dlg, kDi | kAi);
  script_.ExpectDialog("Filter options", [&](ui::Dialog& d) {
    // Choosing an item writes choices_[0] at once, not on OK.
    ui::user::ChooseItemText(d, 1304, "period");
    ui::user::Click(d, 1160);
    ui::user::PressEscape(d);
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  EXPECT_EQ(choices_[0], configdb::GetParamNameId(db_.Catalogue(), "period"));
  // Guards against the equality above passing only because both sides are 0.
  EXPECT_NE(choices_[0], 0);
}

}  // namespace
