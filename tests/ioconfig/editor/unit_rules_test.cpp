// The label readers, choice splitters, two-wire ids and catalogue gates the
// structural commands share, on the built catalogue and a real user database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ioconfig/editor/commands/unit_rules.h"
#include "ioconfig/jobs/unit_names.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/ioconfig/editor/tool_session.h"
#include "tests/support/userdb/query.h"

namespace {

using namespace ioconfig;
using testsupport::QueryInt;

TEST(UnitRules, CardLabelsAndChoices) {
  struct Case {
    const char* text;
    const char* type;
    const char* rest;
  };
  // The type is the text before " Card " or " (". A label with neither marker is all type and has
  // no rest. Inner parentheses stay in the rest ("Radio (data) acquisition"). "Firmware ..." is
  // dropped after the card number, but "(Part Defined)" is kept.
  for (const Case& c : {Case{"753 Card 1", "753", "1"}, Case{"742 Card 0 Firmware TavixRemote v2.80", "742", "0"},
                        Case{"742 Card 0 (Part Defined)", "742", "0 (Part Defined)"}, Case{" Card 1", "", "1"},
                        Case{"753 (Radio remote with IO)", "753", "Radio remote with IO"},
                        Case{"776 (Radio (data) acquisition)", "776", "Radio (data) acquisition"},
                        Case{"plain", "plain", ""}}) {
    const CardLabelParts parts = ParseCardLabel(c.text);
    EXPECT_EQ(parts.type, c.type) << c.text;
    EXPECT_EQ(parts.rest, c.rest) << c.text;
  }
  EXPECT_EQ(LabelDescription("753 (Radio remote with IO)"), "Radio remote with IO");
  // A label with no parentheses has an empty description.
  EXPECT_EQ(LabelDescription("no description"), "");
  // The version is filled only when text follows it: "TavixRemote v2.80" alone leaves it empty.
  const FirmwareChoice firmware = SplitFirmwareChoice("TavixRemote v2.80 Released 12-04-2012");
  EXPECT_EQ(firmware.name, "TavixRemote");
  EXPECT_EQ(firmware.version, "2.80");
  EXPECT_EQ(SplitFirmwareChoice("TavixRemote v2.80").version, "");
  CString list;
  // In these cases 758 and 771 count as expansion cards while 742 and 753 do not. Their types are
  // listed in a quoted, parenthesised list.
  EXPECT_EQ(CountExpansionCards({"742 Card 0 Firmware X v1", "753 Card 1", "758 Card 2", "771 Card 3"}, &list), 2);
  EXPECT_EQ(list, "('758' ,'771' )");
  // With no expansion card the count is 0 and the list is reset to empty.
  EXPECT_EQ(CountExpansionCards({"742 Card 0 Firmware X v1"}, &list), 0);
  EXPECT_EQ(list, "");
}

TEST(UnitRules, TwoWireIdsAreWholeNumbersFromOneTo255) {
  int id = -7;
  // id ends at 17, the last good text parsed.
  for (const char* good : {"1", "255", "17"}) EXPECT_TRUE(ParseTwoWireId(good, id)) << good;
  EXPECT_EQ(id, 17);
  for (const char* bad : {"0", "256", "-", "-1", "", " 5", "5 ", "1.5", "1e2", "2; DROP TABLE TempBaseUnit",
                          "99999999999"}) {
    // The -7 sentinel shows that a refused text leaves id untouched. Spaces, signs, decimals,
    // exponents, extra text and values outside 1..255 are all refused.
    id = -7;
    EXPECT_FALSE(ParseTwoWireId(bad, id)) << bad;
    EXPECT_EQ(id, -7) << bad;
  }
}

class UnitGates : public ::testing::Test {
protected:
  void SetUp() override {
    // One radio system named Zeta on MODBUS, with three cards per unit.
    editortest::SystemShape zeta = editortest::Radio("Zeta", "MODBUS", 2);
    zeta.cardsPerUnit = 3;
    folder_.Build({zeta});
    db_ = folder_.User();
    catalogue_ = nullptr;
    // The catalogue is opened read-only, so the gates can only read it.
    ASSERT_EQ(sqlite3_open_v2(folder_.CataloguePath().c_str(), &catalogue_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    unit_ = static_cast<int>(QueryInt(db_, "SELECT UnitID FROM TempBaseUnit WHERE Description = 'RTU1'"));
  }
  // sqlite3_close_v2 accepts a null handle as a no-op, so TearDown works even if SetUp stopped
  // before the open.
  void TearDown() override { sqlite3_close_v2(catalogue_); }

  editortest::ProgramFolder folder_;
  sqlite3* db_ = nullptr;
  sqlite3* catalogue_ = nullptr;
  int unit_ = 0;
};

TEST_F(UnitGates, VirtualIOsScriptsAndSerialArraysFollowFirmwareUnitAndCatalogue) {
  const std::string id = std::to_string(unit_);
  // The answer follows the unit's stored firmware, not only the label: TavixRemote 2.80 gives 0,
  // and after the row is changed to TavixDCP 3.07 the result is 1.
  EXPECT_EQ(VirtualIOSupport(db_, catalogue_, unit_, "742 Card 0 Firmware TavixRemote v2.80"), 0);
  editortest::Exec(db_, "UPDATE TempBaseUnit SET FirmwareName = 'TavixDCP', FirmwareVersion = '3.07' WHERE UnitID = " + id);
  EXPECT_EQ(VirtualIOSupport(db_, catalogue_, unit_, "742 Card 0 Firmware TavixDCP v3.07"), 1);
  EXPECT_EQ(VirtualIOSupport(db_, catalogue_, unit_, "753 Card 1"), 0);
  // An unknown unit id gives 0 even with a supporting label.
  EXPECT_EQ(VirtualIOSupport(db_, catalogue_, 9999, "742 Card 0 Firmware TavixDCP v3.07"), 0);

  // Scripts need the unit's own permission and the catalogue's.
  EXPECT_EQ(ScriptSupport(db_, catalogue_, unit_, "742 Card 0 Firmware X v1"), 0);
  // With the unit's ScriptSupport column set, a 742 label passes, while 797 and 771 labels still
  // give 0.
  editortest::Exec(db_, "UPDATE TempBaseUnit SET ScriptSupport = 1 WHERE UnitID = " + id);
  EXPECT_EQ(ScriptSupport(db_, catalogue_, unit_, "742 Card 0 Firmware X v1"), 1);
  EXPECT_EQ(ScriptSupport(db_, catalogue_, unit_, "797 Card 0 Firmware X v1"), 0);
  EXPECT_EQ(ScriptSupport(db_, catalogue_, unit_, "771 Card 2"), 0);

  EXPECT_EQ(SerArraySupport(catalogue_, "771 Card 2"), 1);
  EXPECT_EQ(SerArraySupport(catalogue_, "758 Card 3"), 0);
  EXPECT_EQ(SerArraySupport(catalogue_, "742 Card 0 Firmware X v1"), 0);
  // A label carrying quotes gives 0 rather than matching any catalogue row.
  EXPECT_EQ(SerArraySupport(catalogue_, "771' OR '1'='1 Card 2"), 0);
  EXPECT_EQ(PlatformMaxCards(catalogue_, "753"), 4);
  // The catalogue gives 4 cards for 753 and 0 for 764.
  EXPECT_EQ(PlatformMaxCards(catalogue_, "764"), 0);
}

TEST_F(UnitGates, PhysicalIOsSerialArrayHeadsAndKindsOfUnit) {
  const int physical = static_cast<int>(QueryInt(db_, "SELECT MIN(IOID) FROM TempIOs WHERE UnitID = " +
                                                          std::to_string(unit_)));
  EXPECT_TRUE(IsPhysicalIO(db_, catalogue_, physical));
  // A serial array on an expansion card: a head and its sub-arrays.
  const int card = static_cast<int>(QueryInt(db_, "SELECT MAX(CardID) FROM TempCards")) + 1;
  const std::string base = std::to_string(card) + ", " + std::to_string(unit_);
  // Entries 1 to 4 on card number 4: a BLOCK_READ head, a SUB_READ, a SCRIPT entry, then another
  // SUB_READ.
  editortest::Exec(db_, "INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType, Version) VALUES (" + base +
                            ", 4, '771', 'modbus');"
                            "INSERT INTO TempIOs (IOID, CardID, UnitID, IONumber, IOType, Version) VALUES "
                            "(9001, " + base + ", 1, 'SER_ARRAY', 'BLOCK_READ'), (9002, " + base +
                            ", 2, 'SER_ARRAY', 'SUB_READ'), (9003, " + base + ", 3, 'SCRIPT', '0'), (9004, " + base +
                            ", 4, 'SER_ARRAY', 'SUB_READ');"
                            "INSERT INTO TempIOParams (IOParamID, IOID, ParamName, Value) VALUES (90001, 9001, 'baud', "
                            "'9600'), (90002, 9002, 'count', '1'), (90003, 9003, 'x', '1'), (90004, 9004, 'count', '1')");
  EXPECT_FALSE(IsPhysicalIO(db_, catalogue_, 9001));
  EXPECT_EQ(SerialArrayHeadIOId(db_, 9001), 9001);
  // A SUB_READ resolves to the BLOCK_READ before it. The entries themselves give 0 for the SCRIPT
  // entry and for an unknown IOID.
  EXPECT_EQ(SerialArrayHeadIOId(db_, 9002), 9001);
  EXPECT_EQ(SerialArrayHeadIOId(db_, 9003), 0);
  EXPECT_EQ(SerialArrayHeadIOId(db_, 9004), 0) << "a script stands between it and the head";
  EXPECT_EQ(SerialArrayHeadIOId(db_, 123456), 0);

  const int baseUnit = static_cast<int>(QueryInt(db_, "SELECT UnitID FROM TempBaseUnit WHERE Description = 'Base'"));
  EXPECT_TRUE(IsBaseUnit(db_, baseUnit));
  EXPECT_FALSE(IsBaseUnit(db_, unit_));
  EXPECT_FALSE(IsTemplateUnit(db_, unit_));
  const std::string esn = testsupport::QueryText(db_, "SELECT ESN FROM TempBaseUnit WHERE UnitID = " + std::to_string(unit_));
  EXPECT_TRUE(UnitExists(db_, "742", esn, 1));
  EXPECT_FALSE(UnitExists(db_, "742", esn + "' OR '1'='1", 1));
  EXPECT_EQ(CardNumberOfId(db_, card), 4);
  // An unknown card id gives -1, not 0.
  EXPECT_EQ(CardNumberOfId(db_, card + 1), -1);
  EXPECT_EQ(CountSystemUnits(db_, 1), 2);
  // "rtu1" finds RTU1, so the name match ignores case. Adding quoted text finds nothing.
  EXPECT_TRUE(FindUnitIdByName(db_, "rtu1", 1));
  EXPECT_FALSE(FindUnitIdByName(db_, "rtu1' OR '1'='1", 1));
}

}  // namespace
