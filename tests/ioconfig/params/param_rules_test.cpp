// The text rules of the parameter list and the IO Parameter dialog, directly.
#include <gtest/gtest.h>

#include "ioconfig/params/io/param_display.h"
#include "ioconfig/params/io/param_edit.h"
#include "ioconfig/params/io/param_info.h"

using namespace ioconfig;

namespace {

// Each case gives the shown text, the address and the offset. A zero address gives empty text, and
// a negative offset leaves the shown text undecorated. The bracketed number is not always address
// plus offset: 10005 at offset 40000 expects 40005, and 20000 at 30000 expects 40000.
TEST(ParamDisplay, AddressDecoration) {
  struct Case {
    const char* shown;
    int addr;
    int offset;
    const char* expected;
  };
  for (const Case& c : {Case{"5", 5, 40000, "5 (40005)"}, Case{"10005", 10005, 40000, "10005 (40005)"},
                        Case{"0", 0, 40000, ""}, Case{"5", 5, -1, "5"}, Case{"5", 5, -8, "5"},
                        Case{"1", 1, 0, "1 (1)"}, Case{"20000", 20000, 30000, "20000 (40000)"}}) {
    EXPECT_EQ(DecorateAddress(c.shown, c.addr, c.offset), c.expected) << c.addr << " at " << c.offset;
  }
}

// A suffix appears only for the exact type "Analog Input", a cal_hi_raw or cal_lo_raw name and a
// numeric value. "Analog input", cal_hi_user, an empty value and "abc" all give none. On a 4-20mA
// loop with full scale 30, the raw value 2048 is half of 4096 steps, hence " (15.00)". On "15V
// max" the same raw value shows three decimals with the unit, " (7.500V)".
TEST(ParamDisplay, RealValueOfARawCalibrationValue) {
  struct Case {
    const char* type;
    const char* name;
    const char* value;
    const char* portConfig;
    const char* suffix;
  };
  for (const Case& c : {Case{"Analog Input", "cal_hi_raw", "2048", "4-20mA Current Loop", " (15.00)"},
                        Case{"Analog Input", "cal_hi_raw", "2048", "15V max", " (7.500V)"},
                        Case{"Analog Input", "cal_lo_raw", "2048", "0-5mA", " (3.00)"},
                        Case{"Analog Input", "cal_hi_raw", "2048", "0.6V max", " (0.300V)"},
                        Case{"Analog Input", "cal_hi_raw", "", "15V max", ""},
                        Case{"Analog Input", "cal_hi_user", "2048", "15V max", ""},
                        Case{"Analog input", "cal_hi_raw", "2048", "15V max", ""},
                        // A stored code is no configuration with a full scale: no real value, no division.
                        Case{"Analog Input", "cal_hi_raw", "2048", "ai4_20mA", ""},
                        Case{"Analog Input", "cal_hi_raw", "abc", "15V max", ""}}) {
    EXPECT_EQ(RealValueSuffix(c.type, c.name, c.value, c.portConfig), c.suffix) << c.portConfig << " " << c.value;
  }
}

// Converting 4095 on the 30 full scale gives 29.99, and converting 30 back gives 4095, the top raw
// value, not 4096. Both 15 on the loop and 7.5 on 15V give 2048.
TEST(ParamDisplay, RawAndRealConvertBothWays) {
  EXPECT_EQ(RawToRealText(4095, "4-20mA Current Loop").value_or("none"), "29.99");
  EXPECT_EQ(RawToRealText(2048, "0.6V max").value_or("none"), "0.300");
  EXPECT_EQ(RealToRaw(30, "4-20mA Current Loop").value_or(-1), 4095);
  EXPECT_EQ(RealToRaw(15, "4-20mA Current Loop").value_or(-1), 2048);
  EXPECT_EQ(RealToRaw(7.5, "15V max").value_or(-1), 2048);
  EXPECT_DOUBLE_EQ(PortFullScale("4-20mA Current Loop"), 30.0);
  // A leading space before the number is still read.
  EXPECT_DOUBLE_EQ(PortFullScale(" 12V"), 12.0);
  // Neither direction works without a full scale that can be read, whether the text is empty, a
  // stored code such as "ai4_20mA", "inf V" or a hex number.
  for (const char* none : {"", "aiOff", "ai4_20mA", "inf V", "0x10V"}) {
    EXPECT_FALSE(RawToRealText(100, none)) << none;
    EXPECT_FALSE(RealToRaw(1, none)) << none;
  }
}

// Fields are numbered from 0. When field 2 is "CRTU", ELGAL writes fields 3, 4 and 0, as "2-5-7".
// Otherwise it leaves field 4 out, as "2-7". IVC_MUX puts field 1 before field 0, MODBUS shows
// field 0 alone, and all-empty fields give empty text.
TEST(ParamDisplay, MapAddressColumnOfEachBus) {
  EXPECT_EQ(FormatMapAddress("ELGAL", {"7", "", "CRTU", "2", "5"}), "2-5-7");
  EXPECT_EQ(FormatMapAddress("ELGAL", {"7", "", "Analog", "2", "5"}), "2-7");
  EXPECT_EQ(FormatMapAddress("ELGAL", {"", "", "", "", ""}), "");
  EXPECT_EQ(FormatMapAddress("IVC_MUX", {"12", "3", "", "", ""}), "3-12");
  EXPECT_EQ(FormatMapAddress("IVC_MUX", {"", "", "", "", ""}), "");
  EXPECT_EQ(FormatMapAddress("MODBUS", {"40001", "", "", "", ""}), "40001");
}

TEST(ParamDisplay, TargetTextsReadBack) {
  struct Case {
    const char* text;
    bool namesIo;
    int card;
    int io;
    const char* param;
  };
  // "Card x" still counts as naming an I/O, but it yields no numbers and no parameter. Text that
  // does not start with a card is read back whole as the parameter name.
  for (const Case& c : {Case{"Card 2, IO 3 (flow)", true, 2, 3, "flow"}, Case{"Card 12, IO 40 (o'clock)", true, 12, 40, "o'clock"},
                        Case{"target_on", false, 0, 0, "target_on"}, Case{"", false, 0, 0, ""},
                        Case{"Card x", true, 0, 0, ""}}) {
    const TargetParts parts = ParseTargetText(c.text);
    EXPECT_EQ(parts.names_io, c.namesIo) << c.text;
    EXPECT_EQ(parts.cardNumber, c.card) << c.text;
    EXPECT_EQ(parts.ioNumber, c.io) << c.text;
    EXPECT_EQ(parts.param, c.param) << c.text;
  }
  EXPECT_EQ(TargetText(2, 3, "flow"), "Card 2, IO 3 (flow)");
  EXPECT_EQ(CutDecoration("5 (40005)"), "5");
  // With a second argument of 1, only the last of the two brackets is cut.
  EXPECT_EQ(CutDecoration(" (x) (y)", 1), " (x)");
  EXPECT_EQ(CutDecoration("2730 (20.00mA)"), "2730");
  // Without a space before the bracket the text is not treated as decoration and stays whole.
  EXPECT_EQ(CutDecoration("1(40001)"), "1(40001)");
  EXPECT_EQ(CutDecoration(""), "");
}

TEST(ParamDisplay, NumbersFromTextRefuseOverflowAndJunk) {
  EXPECT_EQ(ParseWholeNumber("-5").value_or(0), -5);
  // The value 4294967295 does not fit a 32-bit int yet is accepted. A leading space, a lone sign,
  // a fraction or twenty digits are refused.
  EXPECT_EQ(ParseWholeNumber("4294967295").value_or(0), 4294967295LL);
  for (const char* bad : {"", "-", "1a", " 1", "99999999999999999999", "1.5"}) EXPECT_FALSE(ParseWholeNumber(bad)) << bad;
  EXPECT_DOUBLE_EQ(ParseDecimal("30.01").value_or(0), 30.01);
  // Exponent form is refused, along with a lone point, a lone sign or a second point.
  for (const char* bad : {"", ".", "-", "1.2.3", "1e5", "x"}) EXPECT_FALSE(ParseDecimal(bad)) << bad;
}

TEST(ParamEdit, ChosenValuesLoseTheirUnitOnceAndCardsNarrowTheChoice) {
  EXPECT_EQ(WithoutUnit("24V", "V"), "24");
  // Only one trailing unit is removed, so "24VV" keeps one V. A text that is nothing but the unit
  // is kept whole, and the space before "BPS" goes with the unit.
  EXPECT_EQ(WithoutUnit("Sensor supply 24VV", "V"), "Sensor supply 24V");
  EXPECT_EQ(WithoutUnit("9600 BPS", "BPS"), "9600");
  EXPECT_EQ(WithoutUnit("V", "V"), "V");
  EXPECT_EQ(WithoutUnit("250", ""), "250");
  EXPECT_FALSE(ValueOfferedOnCard("port_cfg", "0.6V max", 2));
  EXPECT_TRUE(ValueOfferedOnCard("port_cfg", "0.6V max", 1));
  EXPECT_FALSE(ValueOfferedOnCard("voltage", "3", 0));
  EXPECT_TRUE(ValueOfferedOnCard("voltage", "24", 2));
  // Both the parameter name and the value decide a reload: only the exact "Analog Input" for
  // port_cfg reloads, and "size" with a reloading value does not.
  EXPECT_TRUE(EditReloadsList("Function", "Serial array block read"));
  EXPECT_TRUE(EditReloadsList("port_cfg", "Analog Input"));
  EXPECT_FALSE(EditReloadsList("port_cfg", "Analog input"));
  EXPECT_FALSE(EditReloadsList("size", "Serial array block read"));
}

TEST(ParamEdit, AcceptedEditsWriteTheRow) {
  // An accepted edit strips the row's unit from the chosen value, replaces the description and
  // marks the row edited.
  ParamRow row{"voltage", "Sensor supply 12V", "V", "old", "", false};
  EXPECT_TRUE(ApplyAcceptedEdit(row, {"24V", "new", "", ""}, "Analog Input", ""));
  EXPECT_EQ(row.value, "24");
  EXPECT_EQ(row.description, "new");
  EXPECT_TRUE(row.edited);

  ParamRow raw{"cal_hi_raw", "4095", "", "", "", false};
  // The raw value gains its real-value suffix from the port configuration, spelt here with an
  // underscore. "Unmapped" clears the map address.
  ApplyAcceptedEdit(raw, {"2048", "", "Unmapped", ""}, "Analog Input", "15V_max");
  EXPECT_EQ(raw.value, "2048 (7.500V)");
  EXPECT_EQ(raw.mapAddress, "");

  ParamRow pointer{"target", "Card 1, IO 2 (value)", "", "", "", false};
  // "Un-target" empties a target row, while a target text is stored as given.
  ApplyAcceptedEdit(pointer, {"", "d", "", "Un-target"}, "", "");
  EXPECT_EQ(pointer.value, "");
  ApplyAcceptedEdit(pointer, {"", "d", "", "Card 2, IO 3 (flow)"}, "", "");
  EXPECT_EQ(pointer.value, "Card 2, IO 3 (flow)");

  ParamRow emptied{"x", "", "", "", "", false};
  // The result reports whether anything changed. Emptying an already empty row returns false, and
  // emptying a filled row returns true and clears value, description and map address.
  EXPECT_FALSE(ApplyAcceptedEdit(emptied, {}, "", "")) << "nothing to empty: OK stays as it was";
  ParamRow full{"x", "1", "", "d", "40001", false};
  EXPECT_TRUE(ApplyAcceptedEdit(full, {}, "", ""));
  EXPECT_EQ(full.value + full.description + full.mapAddress, "");
}

}  // namespace
