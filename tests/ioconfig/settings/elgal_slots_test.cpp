// The Elgal slots of the standard Elgal system (Digital, Analog, CRTU,
// Digital24 in slots 1..4, CardID = slot) and of a system without cards:
// the changes chosen, what OK writes, and the mapping a type change drops.
#include <gtest/gtest.h>

#include "ioconfig/settings/elgal_slots.h"
#include "tests/ioconfig/settings/settings_fixture.h"

using namespace ioconfig;
using namespace settingstest;
using testsupport::QueryInt;
using testsupport::QueryRows;

namespace {

class ElgalSlotsTest : public SettingsTest {
protected:
  ElgalSlots Slots(int systemId) {
    ElgalSlots slots(db_.User(), db_.Catalogue(), systemId);
    slots.Load();
    return slots;
  }
  Strings Cards(int systemId) {
    return QueryRows(db_.User(), "SELECT Slot, CardID, CardType FROM TempELGALCards WHERE SystemID = " +
                                     std::to_string(systemId) + " ORDER BY Slot");
  }
  long long Mapped(int cardId) {
    return QueryInt(db_.User(), "SELECT COUNT(*) FROM TempELGALMap WHERE CardID = " + std::to_string(cardId));
  }
};

TEST_F(ElgalSlotsTest, TheChoicesAreTheCatalogueCardsAfterTheEmptySlot) {
  EXPECT_EQ(Slots(userdb::kElgal).Choices(), (Strings{"Empty slot", "Digital", "Digital24", "Analog", "CRTU"}));
  // More card types than the old prompt had room for are all offered.
  EditCatalogue("WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 30) INSERT INTO ELGALCard "
                "(CardID, CardType, DO, DI, AI) SELECT i, 'Type' || i, 1, 0, 0 FROM n");
  EXPECT_EQ(Slots(userdb::kElgal).Choices().size(), 26u);
}

TEST_F(ElgalSlotsTest, NewCardsTakeTheNextIdsOfTheWholeTable) {
  // The MODBUS system has no cards; the Elgal system's largest CardID is 4.
  const int id = userdb::kModbusDefault;
  ElgalSlots slots = Slots(id);
  for (int s = 1; s <= kElgalSlots; ++s) EXPECT_EQ(slots.TypeOf(s), "");
  slots.Choose(3, ElgalSlots::ChosenType(" Digital "));
  slots.Choose(6, "CRTU");
  bool modified = false;
  ASSERT_TRUE(slots.Save(&modified));
  EXPECT_TRUE(modified);
  EXPECT_EQ(Cards(id), (Strings{"3|5|Digital", "6|6|CRTU"}));
}

TEST_F(ElgalSlotsTest, AMappedCardAsksOnlyForAnotherType) {
  db_.AddElgalMapping(db_.ParamId(userdb::kElgal, "DI", "value"), 1, "DI", 1, 1);
  ElgalSlots slots = Slots(userdb::kElgal);
  EXPECT_FALSE(slots.NeedsMappingQuestion(1, "DIGITAL"));  // its own type in another case
  EXPECT_TRUE(slots.NeedsMappingQuestion(1, "Analog"));
  EXPECT_TRUE(slots.NeedsMappingQuestion(1, ""));
  EXPECT_FALSE(slots.NeedsMappingQuestion(2, "Digital"));  // the Analog card is not mapped
  EXPECT_FALSE(slots.NeedsMappingQuestion(7, "Digital"));  // no card
  // Back to its own type after a change asks nothing.
  slots.Choose(1, "Analog");
  EXPECT_FALSE(slots.NeedsMappingQuestion(1, "Digital"));
}

TEST_F(ElgalSlotsTest, ATypeChangeDropsTheMappingOnlyWhenOkWritesIt) {
  db_.AddElgalMapping(db_.ParamId(userdb::kElgal, "DI", "value"), 1, "DI", 1, 1);
  db_.AddElgalMapping(db_.ParamId(userdb::kElgal, "DO", "desired"), 2, "DO", 1, 1);
  {
    ElgalSlots cancelled = Slots(userdb::kElgal);
    cancelled.Choose(1, "Analog");  // never saved: the dialog was cancelled
  }
  EXPECT_EQ(Mapped(1), 1);
  ElgalSlots slots = Slots(userdb::kElgal);
  slots.Choose(1, "Analog");
  slots.Choose(2, "analog");  // the same type: its mapping stays
  slots.Choose(4, "");
  bool modified = false;
  ASSERT_TRUE(slots.Save(&modified));
  EXPECT_TRUE(modified);
  EXPECT_EQ(Mapped(1), 0);
  EXPECT_EQ(Mapped(2), 1);
  EXPECT_EQ(Cards(userdb::kElgal), (Strings{"1|1|Analog", "2|2|analog", "3|3|CRTU"}));
}

TEST_F(ElgalSlotsTest, RowsOutsideTheEightSlotsAreNeitherShownNorTouched) {
  db_.Exec("INSERT INTO TempELGALCards (SystemID, CardID, Slot, CardType) VALUES (7, 40, 9, 'Digital'), "
           "(7, 41, 0, 'Analog')");
  ElgalSlots slots = Slots(userdb::kElgal);
  slots.Choose(5, "Digital");
  ASSERT_TRUE(slots.Save(nullptr));
  EXPECT_EQ(Cards(userdb::kElgal), (Strings{"0|41|Analog", "1|1|Digital", "2|2|Analog", "3|3|CRTU", "4|4|Digital24",
                                            "5|42|Digital", "9|40|Digital"}));
}

TEST_F(ElgalSlotsTest, AFailedSaveKeepsNothing) {
  db_.AddElgalMapping(db_.ParamId(userdb::kElgal, "DI", "value"), 1, "DI", 1, 1);
  db_.Exec("CREATE TRIGGER refuse BEFORE INSERT ON TempELGALCards BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const Strings before = Dump();
  ElgalSlots slots = Slots(userdb::kElgal);
  slots.Choose(1, "CRTU");
  slots.Choose(8, "Digital");
  bool modified = true;
  EXPECT_FALSE(slots.Save(&modified));
  EXPECT_FALSE(modified);
  EXPECT_EQ(Dump(), before);
}

}  // namespace
