// The labels of the system tree and their readers.
#include <gtest/gtest.h>

#include "ioconfig/editor/tree/tree_labels.h"

namespace {

using namespace ioconfig;

// Each name is formatted into a full label and read back. "North    Field" holds four blanks of
// its own, and "Ends in blanks  " meets the separator as a run of six, so the reader splits at the
// last run of four and the name keeps its own trailing blanks.
TEST(TreeLabels, SystemNameIsTheTextBeforeTheLastRunOfFourBlanks) {
  const struct {
    const char* name;
  } cases[] = {{"Farm"}, {"North    Field"}, {"Two  blanks  and    four"}, {"O'Brien's"}, {"Ends in blanks  "}};
  for (const auto& c : cases) {
    const CString label = FormatSystemLabel(c.name, "IVC MUX", "Tavix System");
    EXPECT_EQ(SystemNameOfLabel(label), c.name) << label.str();
  }
  // The layout is the name, four blanks, the bus type, then the system kind in parentheses.
  EXPECT_EQ(FormatSystemLabel("Farm", "MODBUS", "2-Wire System"), "Farm    MODBUS (2-Wire System)");
}

// The number is padded to three characters with underscores inside "( " and " ) ", and the
// trailing blank is part of the prefix.
TEST(TreeLabels, TwoWirePrefixShowsThePaddingAsUnderscores) {
  EXPECT_EQ(TwoWirePrefix(7), "( __7 ) ");
  EXPECT_EQ(TwoWirePrefix(42), "( _42 ) ");
  EXPECT_EQ(TwoWirePrefix(123), "( 123 ) ");
}

TEST(TreeLabels, UnitLabelsGiveBackTheirEsnAndName) {
  const struct {
    CString label;
    const char* esn;
    const char* name;
  } cases[] = {
      {FormatUnitLabel("Pump house", "742", "7421000000000012", "0", ""), "7421000000000012", "Pump house"},
      // A description starting with digits of the ESN keeps them.
      {FormatUnitLabel("742 spare", "742", "7421000000000012", "0", ""), "7421000000000012", "742 spare"},
      {FormatUnitLabel("RTU7", "797", "79700007", "0", TwoWirePrefix(7)), "79700007", "( __7 ) RTU7"},
      {FormatPartDefinedUnitLabel("Gate", "7421000000000013", TwoWirePrefix(12)), "7421000000000013",
       "(Part Defined)    ( _12 ) Gate"},
      // A memory total at the end is not part of the name.
      {CString("Unit 7421000000000014    Tank (total 96 bytes)"), "7421000000000014", "Tank"},
      {CString("Unit 7421000000000014    Tank"), "7421000000000014", "Tank"},
      {CString("Unit 7421000000000015"), "7421000000000015", ""},
  };
  // The parsed name keeps any two-wire prefix and the "(Part Defined)" marker with its four
  // blanks. An ESN with no name after it gives an empty name.
  for (const auto& c : cases) {
    const UnitLabelParts parts = ParseUnitLabel(c.label);
    EXPECT_EQ(parts.esn, c.esn) << c.label.str();
    EXPECT_EQ(parts.name, c.name) << c.label.str();
  }
}

// The firmware shows only on card 0 with a non-empty version; an empty version marks card 0 "(Part
// Defined)". On other cards the firmware is dropped and trailing blanks of the first text are
// trimmed. CardNumberOfLabel gives -1 when no number follows "Card".
TEST(TreeLabels, CardLabelsShowTheFirmwareOnCardZero) {
  EXPECT_EQ(FormatCardLabel("742", 0, "TavixRemote", "2.56"), "742 Card 0 Firmware TavixRemote v2.56");
  EXPECT_EQ(FormatCardLabel("742", 0, "TavixRemote", ""), "742 Card 0 (Part Defined)");
  EXPECT_EQ(FormatCardLabel("758  ", 3, "x", "y"), "758 Card 3");
  EXPECT_EQ(FormatCardLabel("", 1, "", ""), " Card 1");
  EXPECT_EQ(CardNumberOfLabel("758 Card 3"), 3);
  EXPECT_EQ(CardNumberOfLabel("742 Card 0 Firmware TavixRemote v2.56"), 0);
  EXPECT_EQ(CardNumberOfLabel("742 Card 0 (Part Defined)"), 0);
  EXPECT_EQ(CardNumberOfLabel(" Card 1"), 1);
  EXPECT_EQ(CardNumberOfLabel("Card"), -1);
}

TEST(TreeLabels, IOLabelsRoundTrip) {
  // The version "3" does not appear in the label, so the parse below gives it back empty.
  const CString label = FormatIOLabel(12, "DI", "3", "Gate open");
  EXPECT_EQ(label, "IO12: DI    Gate open");
  const IOLabelParts parts = ParseIOLabel(label);
  EXPECT_EQ(parts.number, 12);
  EXPECT_EQ(parts.type, "DI");
  EXPECT_EQ(parts.version, "");
  EXPECT_EQ(parts.name, "Gate open");
  EXPECT_EQ(ParseIOLabel(FormatIOLabel(3, "DO", "", "")).name, "");
  EXPECT_EQ(IONumberOfLabel("IO7: DO    x"), 7);
  // A label that is not an IO label, or whose number is too long to read, gives 0.
  EXPECT_EQ(IONumberOfLabel("758 Card 3"), 0);
  EXPECT_EQ(IONumberOfLabel("IO99999999999: DI"), 0);
}

// In these cases a settings item gives 17 times the kind passed in (1→17, 2→34, 3→51), while a
// unit label keeps the kind it was given.
TEST(TreeLabels, NodeKindsAddTheSettingsItems) {
  EXPECT_EQ(NodeKindOf(2, "Unit 1    x"), 2);
  EXPECT_EQ(NodeKindOf(1, "System Settings"), 17);
  EXPECT_EQ(NodeKindOf(2, "Radio Settings"), 34);
  EXPECT_EQ(NodeKindOf(3, "Unit Settings"), 51);
}

}  // namespace
