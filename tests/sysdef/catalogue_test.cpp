// The built-in catalogue and the language tables.
#include <gtest/gtest.h>

#include "sysdef/catalogue/card_catalogue.h"
#include "sysdef/catalogue/config_language.h"

namespace {

using namespace sysdef;

// CardKindIndex maps a card code to its catalogue row and gives -1 for a code with no row (743).
// When several rows share a code it settles on one of them: for 742 the lowest, for code 0 the
// higher of the two.
TEST(Catalogue, CardKindsAndVariants) {
  EXPECT_EQ(CardKindIndex(742), 2) << "never a higher row";
  EXPECT_EQ(CardKindIndex(848), 19);
  EXPECT_EQ(CardKindIndex(0), 1) << "the highest of the two rows with code 0";
  EXPECT_EQ(CardKindIndex(743), -1);
  EXPECT_EQ(CardCodeOfKind(17), 769);
  // The decimal code 742 of row 2 comes back as the hex value 0x742. Row 0 gives 0xFF and row 1,
  // whose code is 0, gives 0.
  EXPECT_EQ(DeviceCardType(2), 0x742);
  EXPECT_EQ(DeviceCardType(0), 0xFF);
  EXPECT_EQ(DeviceCardType(1), 0);

  // Variant names are found by exact match only.
  EXPECT_EQ(FindCardVariant("CARD_753nonDCPunit"), 5);
  EXPECT_EQ(FindCardVariant("card_753nonDCPunit"), -1) << "names are case-sensitive";
  EXPECT_EQ(FindCardVariant("CARD_ABSENTv0"), 28);
  // Derived per kind: the variants of one kind are consecutive rows.
  EXPECT_EQ(FirstVariantOfKind(3), 0);
  // The counts and first rows chain up: kind 3 holds rows 0 to 5, so kind 6 starts at row 6.
  EXPECT_EQ(VariantCountOfKind(3), 6);
  EXPECT_EQ(FirstVariantOfKind(6), 6);
  EXPECT_EQ(VariantCountOfKind(6), 7);
  EXPECT_EQ(FirstVariantOfKind(10), 20);
  EXPECT_EQ(VariantCountOfKind(10), 2);
  EXPECT_EQ(FirstVariantOfKind(4), -1) << "764 has no variants";
  EXPECT_EQ(VariantCountOfKind(4), 0);
  // A variant may list no I/O types at all, as rows 21 and 23 do.
  EXPECT_EQ(CardVariant(25).ioTypes.size(), 20u);
  EXPECT_EQ(CardVariant(21).ioTypes.size(), 0u) << "CARD_771serio";
  EXPECT_EQ(CardVariant(23).ioTypes.size(), 0u) << "CARD_815v0";
  // Any I/O type a variant lists must index inside the I/O type table, and a bad entry is reported
  // by the variant's name.
  for (int row = 0; row < kCardVariantCount; ++row)
    for (uint8_t t : CardVariant(row).ioTypes) EXPECT_LT(t, kIoTypeCount) << CardVariant(row).name;
}

TEST(Catalogue, IoTypesAndParameters) {
  EXPECT_EQ(FindIoType("AI1"), 4);
  EXPECT_EQ(FindIoType("SER_IOBLOCK_READ1"), 33);
  EXPECT_EQ(FindIoType("ai1"), -1);
  EXPECT_EQ(IoType(23).parameters.size(), 17u);
  EXPECT_EQ(IoType(30).parameters.size(), 45u) << "UNIT0";
  // FirstParameterOfType is a running start into one flat name table, so type 0 owns names 0 to 6.
  // The last type's start plus its count must equal kParameterNameCount, which proves the per-type
  // lists cover the table with no gap or overlap.
  EXPECT_EQ(FirstParameterOfType(0), 0);
  EXPECT_EQ(FirstParameterOfType(1), 7);
  EXPECT_EQ(FirstParameterOfType(39) + static_cast<int>(IoType(39).parameters.size()), kParameterNameCount);
  EXPECT_EQ(IoType(28).parameters[0].descriptor, 0x52) << "drilldown: type 18, written";

  // AI1: value, port_cfg, voltage, sample_rate, pre_sample.
  struct Case {
    const char* text;
    int position;
  };
  // On type 4, case and surrounding blanks are ignored, and ',' or ')' ends the name. A bare
  // number counts as a position only below AI1's five parameters, so "3" and "4, x" match but "5"
  // and "12" do not. A name of another type, an empty text and a longer name ("port_cfg2") give
  // -1.
  const Case cases[] = {{"Value", 0},        {" value , 5", 0}, {"VOLTAGE)", 2}, {"3", 3},
                        {"4, x", 4},         {"12", -1},        {"5", -1},       {"cal_hi_raw", -1},
                        {"", -1},            {"port_cfg2", -1}};
  for (const Case& c : cases) EXPECT_EQ(FindIoParameter(4, c.text), c.position) << c.text;
  // Type 39 is the last, so 40 lies past the table and gives -1, as does -1.
  EXPECT_EQ(FindIoParameter(40, "value"), -1);
  EXPECT_EQ(FindIoParameter(-1, "value"), -1);

  // Type 1 has no byte size and reports -1, while type 0 has size 0.
  EXPECT_EQ(DataTypeSize(1), -1);
  EXPECT_EQ(DataTypeSize(0), 0);
  EXPECT_EQ(DataTypeSize(18), 76);
  EXPECT_STREQ(DataTypeName(9), "union32");
}

TEST(Language, ValueNamesAndHostFunctions) {
  EXPECT_EQ(ValueNames().size(), 111u);
  int32_t value = 0;
  int position = 0;
  // The result counts the characters consumed, leading blanks included: two blanks plus the seven
  // of IVC_MUX give 9. The table index goes to `position` and the value to `value`; either pointer
  // may be null.
  EXPECT_EQ(FindValueName("  IVC_MUX )", &value, &position), 9);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(position, 86);
  EXPECT_EQ(FindValueName("8E1,", &value, nullptr), 3);
  EXPECT_EQ(value, 0xC0);
  EXPECT_EQ(FindValueName("ILLEGAL_DEFINED_FUNCTION", &value, nullptr), 24);
  EXPECT_EQ(value, -2);
  EXPECT_EQ(FindValueName("ivc_mux", &value, nullptr), 0) << "exact match";
  // No match returns 0, for a number as well as for an empty text.
  EXPECT_EQ(FindValueName("3", &value, nullptr), 0);
  EXPECT_EQ(FindValueName("", &value, nullptr), 0);

  const char* const functions[] = {"fn_no_bits",  "fn_any_bit",  "fn_all_bits",   "fn_same_bit",
                                   "fn_multi_bit", "fn_di_avail", "fn_do_avail",  "fn_do_error",
                                   "fn_di_diff_u8", "fn_di_elgal_rtu", "fn_log_data"};
  const uint8_t descriptors[] = {0x61, 0x60, 0x61, 0x00, 0x63, 0x61, 0x61, 0x60, 0xFF, 0xFF, 0xFF};
  // The eleven host functions sit at positions 95 to 105 in this order, and IsHostFunction is true
  // only there (94 and 106 are outside). Each has its own descriptor byte, and the last three have
  // 0xFF.
  for (int i = 0; i < 11; ++i) {
    ASSERT_GT(FindValueName(functions[i], nullptr, &position), 0);
    EXPECT_EQ(position, 95 + i);
    EXPECT_TRUE(IsHostFunction(position));
    EXPECT_EQ(HostFunctionDescriptor(position), descriptors[i]) << functions[i];
  }
  EXPECT_FALSE(IsHostFunction(94));
  EXPECT_FALSE(IsHostFunction(106));

  ASSERT_EQ(Keywords().size(), 28u);
  EXPECT_EQ(Keywords()[27].id, 28);
  // KeywordByDescription looks up a keyword from its description text and gives an empty string
  // when none matches.
  EXPECT_EQ(KeywordByDescription("Card Definition"), "CARDEF");
  EXPECT_EQ(KeywordByDescription("ELGAL RTU_DI Map host function"), "fn_di_elgal_rtu");
  EXPECT_EQ(KeywordByDescription("SysOption"), "FORMAT_0");
  EXPECT_EQ(KeywordByDescription("Nothing"), "");
  EXPECT_EQ(HostSettingTexts().size(), 16u);
}

}  // namespace
