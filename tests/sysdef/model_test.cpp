// The model object: lookups, keys, placeholder ESNs, its lifecycle in the
// slots, and the control mode.
#include <gtest/gtest.h>

#include "devicelink/debug/debug_log.h"
#include "devicelink/debug/debug_log_testing.h"
#include <cstdlib>

#include "platform/paths.h"
#include "sysdef/state/automation.h"
#include "sysdef/catalogue/card_catalogue.h"
#include "sysdef/state/control_mode.h"
#include "sysdef/model/system_compiler.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace sysdef;

UnitRecord UnitWithEsn(const std::string& esnText) {
  UnitRecord u;
  u.esnText = esnText;
  EsnTextToBcd(esnText, u.esn);
  return u;
}

// The conversion packs two characters per byte and returns false only when all sixteen are digits;
// here the letter's nibble comes out as F and the four bytes the short text never reaches are
// filled with 0xFF.
TEST(Model, EsnTextToBcdMarksOtherCharacters) {
  EsnBytes esn{};
  EXPECT_FALSE(EsnTextToBcd("7420000000012345", esn));
  EXPECT_EQ(esn, (EsnBytes{0x74, 0x20, 0x00, 0x00, 0x00, 0x01, 0x23, 0x45}));
  EXPECT_TRUE(EsnTextToBcd("74200A00", esn));
  EXPECT_EQ(esn, (EsnBytes{0x74, 0x20, 0x0F, 0x00, 0xFF, 0xFF, 0xFF, 0xFF})) << "a letter and the missing tail";
}

TEST(Model, UnitKeysFromTheLastFourCharacters) {
  SystemCompiler model;
  UnitRecord a = UnitWithEsn("7420000000001234");
  model.AssignUnitKey(a);
  // The key is 49664 plus the ESN's last four digits read as a number, so the tail 1234 gives
  // 50898.
  EXPECT_EQ(a.unitKey, 50898) << "49664 + 1234";
  model.units.push_back(a);

  // Equal tails step by 10000, wrapping in 16 bits, into 20001..59999.
  UnitRecord b = UnitWithEsn("7420000000019999");
  model.AssignUnitKey(b);
  // The tail 9999 gives 49664 + 9999 = 59663, which no listed unit holds yet, so it is kept as is.
  EXPECT_EQ(b.unitKey, 59663);
  model.units.push_back(b);
  UnitRecord c = UnitWithEsn("7430000000029999");
  model.AssignUnitKey(c);
  // 59663 is taken by b, so 10000 is added: 69663 wraps in 16 bits to 4127, which lies below
  // 20001, so the key steps twice more to 24127.
  EXPECT_EQ(c.unitKey, 24127) << "69663 wraps to 4127, then 14127, then 24127";
  model.units.push_back(c);
  UnitRecord d = UnitWithEsn("7530000000039999");
  model.AssignUnitKey(d);
  // d walks the same chain, 59663, 4127, 14127 and 24127, all taken or out of range, and settles
  // on 34127; d is never pushed, so the units vector stays at three.
  EXPECT_EQ(d.unitKey, 34127);

  // A file name of fewer than 16 digits still gives a key by the same rule.
  UnitRecord named = UnitWithEsn("Pump North.tavix");
  model.AssignUnitKey(named);
  // A non-digit tail still gives a key, so only the allowed range is checked, not an exact number.
  EXPECT_GT(named.unitKey, 20000);
  EXPECT_LT(named.unitKey, 60000);

  // The lookup returns a pointer into the units vector, so it is taken only after the last
  // push_back.
  EXPECT_EQ(model.FindUnitByKey(24127), &model.units[2]);
  EXPECT_EQ(model.FindUnitByKey(1), nullptr);
}

TEST(Model, FindUnitByEsnPrefersTheCardZeroEsn) {
  SystemCompiler model;
  const EsnBytes wanted{0x74, 0x20, 0x00, 0x00, 0x00, 0x01, 0x23, 0x45};
  UnitRecord byName = UnitWithEsn("7420000000012345");
  UnitRecord byCard = UnitWithEsn("Pump North.tavix");
  byCard.secondEsn = wanted;
  model.units = {byName, byCard};
  // When a unit's secondEsn matches, that unit wins even if another unit's ESN, converted from its
  // text, is the same.
  EXPECT_EQ(model.FindUnitByEsn(wanted), &model.units[1]);
  model.units[1].secondEsn = {};
  EXPECT_EQ(model.FindUnitByEsn(wanted), &model.units[0]);
  EXPECT_EQ(model.FindUnitByEsn(EsnBytes{}), nullptr) << "an unset card-0 ESN matches nothing";
  // The text lookup finds the unit whose ESN text the given text starts with; the fifteen-digit
  // text on the next line matches no unit.
  EXPECT_EQ(model.FindUnitByEsnText("7420000000012345 and more"), &model.units[0]);
  EXPECT_EQ(model.FindUnitByEsnText("742000000001234"), nullptr);
}

TEST(Model, FindHostRecordByEsnMarksTheCaptureTrace) {
  testsupport::TempFolder folder;
  const std::string previous = platform::CurrentFolder();
  platform::SetCurrentFolder(folder.Path());
  devicelink::BlackboxResetForTests();
  ASSERT_EQ(devicelink::BlackboxCreate(1, "Program capture"), 1);

  SystemCompiler model;
  model.hostRecords[1].esn = EsnBytes{0x76, 0x90, 0, 0, 0, 0, 0x12, 0x34};
  // Only the first hostRecordCount records are searched, and the count is still zero here, so
  // record 1 is not found.
  EXPECT_EQ(model.FindHostRecordByEsn(model.hostRecords[1].esn), nullptr) << "beyond the host record count";
  model.hostRecordCount = 2;
  EXPECT_EQ(model.FindHostRecordByEsn(model.hostRecords[1].esn), &model.hostRecords[1]);
  const std::string trace = testsupport::ReadFileText(folder.File("bbox.txt"));
  EXPECT_NE(trace.find("\n-7 "), std::string::npos) << trace;
  EXPECT_EQ(trace.find("-7 -7"), std::string::npos) << "one mark, for the miss only";

  devicelink::BlackboxClose(1);
  platform::SetCurrentFolder(previous);
}

TEST(Model, PlaceholderCardEsnsCountPerKind) {
  SystemCompiler model;
  EsnBytes esn{};
  model.MakePlaceholderCardEsn(CardKindIndex(753), esn);
  // The first two bytes hold the kind's number in BCD and the third holds 0xEE; the kind's
  // counter, taken before it is stepped, fills the last bytes.
  EXPECT_EQ(esn, (EsnBytes{0x75, 0x30, 0xEE, 0, 0, 0, 0, 0x00}));
  model.MakePlaceholderCardEsn(CardKindIndex(753), esn);
  EXPECT_EQ(esn, (EsnBytes{0x75, 0x30, 0xEE, 0, 0, 0, 0, 0x01}));
  model.MakePlaceholderCardEsn(CardKindIndex(848), esn);
  // Each kind keeps its own counter, so the first 848 placeholder also ends in 00.
  EXPECT_EQ(esn, (EsnBytes{0x84, 0x80, 0xEE, 0, 0, 0, 0, 0x00}));
  // Giving back takes the number of the kind used last.
  model.ReleasePlaceholderCardEsn();
  model.MakePlaceholderCardEsn(CardKindIndex(848), esn);
  EXPECT_EQ(esn[7], 0x00);
  model.placeholderCounters[3] = 1234567890;
  model.MakePlaceholderCardEsn(3, esn);
  // The counter is written as ten BCD digits over the last five bytes, so 1234567890 becomes 12 34
  // 56 78 90.
  EXPECT_EQ(esn, (EsnBytes{0x75, 0x30, 0xEE, 0x12, 0x34, 0x56, 0x78, 0x90}));
  EXPECT_EQ(PopCount(0xF0F0u), 8);
}

class ModelSlotsTest : public ::testing::Test {
protected:
  // The slots are global, so deleting their models here keeps each test from inheriting the
  // previous test's models.
  void TearDown() override { DeleteAllModels(); }
};

TEST_F(ModelSlotsTest, NewModelsBecomeCurrentAndSlotsKeepTheirChoice) {
  // Constructing a model makes it the current one, before any slot owns it.
  auto* activated = new SystemCompiler();
  EXPECT_EQ(CurrentSystemCompiler(), activated);
  SetModelInSlot(kSlotActivated, activated);
  SystemCompiler* host = EnsureModelInSlot(kSlotHost);
  EXPECT_EQ(CurrentSystemCompiler(), activated) << "creating a slot's model leaves the choice alone";
  // A slot's model made on demand starts with its reload flag set, so the next reload loads it.
  EXPECT_EQ(host->reloadFlag, 1);
  EXPECT_EQ(SlotOfModel(host), kSlotHost);
  SetCurrentSystemModel(host);
  EXPECT_EQ(CurrentSystemModel(), host);
  // Replacing the current slot model moves the choice to the new one.
  auto* replacement = new SystemCompiler();
  SetCurrentSystemCompiler(host);
  SetModelInSlot(kSlotHost, replacement);
  EXPECT_EQ(CurrentSystemCompiler(), replacement);
  {
    SystemCompiler scratch;
    EXPECT_EQ(CurrentSystemCompiler(), &scratch);
  }
  // Destroying a model clears the current pointer rather than leaving it pointing at freed memory.
  EXPECT_EQ(CurrentSystemCompiler(), nullptr) << "a freed model is not left current";
  DeleteAllModels();
  EXPECT_EQ(ModelInSlot(kSlotActivated), nullptr);
}

TEST_F(ModelSlotsTest, ResetKeepsWhatOutlivesALoad) {
  auto* model = new SystemCompiler();
  SetModelInSlot(kSlotActivated, model);
  model->systemName = "Riverside";
  model->systemVersion = "20240101_120000";
  model->deviceStatus = 0x55;
  model->unalignedMapFlag = 1;
  model->hostArchiveCount = 2;
  model->hostArchiveIndex = 1;
  model->hostArchives[1].systemName = "Riverside";
  model->loadState = kLoaded;
  model->reloadFlag = 0;
  model->units.resize(3);
  model->hostRecordCount = 1;
  model->exportStamp = "20240101_120000";
  model->compile.variantInUse[24] = true;
  model->compile.ioTypeInUse[30] = true;
  model->compile.hostVersion = "v3.10";
  model->mapping.valueNodes.resize(2);

  // With the model loaded and the reload flag at 0, the reload returns 0 and leaves the slot's
  // model in place.
  EXPECT_EQ(SystemCompiler::Reload(), 0) << "loaded and not flagged: nothing to do";
  EXPECT_EQ(ModelInSlot(kSlotActivated), model);

  model->reloadFlag = 1;
  // With the flag set, Reset puts a new model in the slot and makes it current, carrying over the
  // name, version, status, unaligned-map flag, archives and the in-use lists, and clearing units,
  // host records and the compiled mappings.
  SystemCompiler::Reset();
  SystemCompiler* fresh = ModelInSlot(kSlotActivated);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(CurrentSystemCompiler(), fresh);
  EXPECT_EQ(fresh->systemName, "Riverside");
  EXPECT_EQ(fresh->systemVersion, "20240101_120000");
  EXPECT_EQ(fresh->deviceStatus, 0x55u);
  EXPECT_EQ(fresh->unalignedMapFlag, 1);
  EXPECT_EQ(fresh->hostArchiveCount, 2);
  EXPECT_EQ(fresh->hostArchiveIndex, 1);
  EXPECT_EQ(fresh->hostArchives[1].systemName, "Riverside");
  EXPECT_EQ(fresh->loadState, kNothingLoaded);
  EXPECT_TRUE(fresh->units.empty());
  EXPECT_EQ(fresh->hostRecordCount, 0);
  EXPECT_EQ(fresh->exportStamp, "yyyymmdd_hhmmss");
  EXPECT_EQ(fresh->fileStateBits, 0x8000);
  EXPECT_EQ(&fresh->host, &fresh->hostRecords[0]);
  // What the program's loads used stays listed in later captures; the
  // compile's lists start empty.
  EXPECT_TRUE(fresh->compile.variantInUse[24]);
  EXPECT_TRUE(fresh->compile.ioTypeInUse[30]);
  EXPECT_EQ(fresh->compile.hostVersion, "v3.10");
  EXPECT_TRUE(fresh->mapping.valueNodes.empty());

  // A reload loads the fresh model: with no folder for the system it stays
  // unloaded, its files missing, and loading quietly it asks nothing. The
  // unaligned-map flag starts afresh with the load.
  testsupport::TempFolder home;
  // Pointing CORVANE_HOME at an empty folder means no system folder is found, so the load fails
  // without touching real files; the variable is unset right after.
  setenv("CORVANE_HOME", home.Path().c_str(), 1);
  QuietModelLoad() = true;
  EXPECT_EQ(SystemCompiler::Reload(), kNothingLoaded);
  unsetenv("CORVANE_HOME");
  EXPECT_FALSE(QuietModelLoad()) << "the load clears the quiet flag";
  ASSERT_NE(ModelInSlot(kSlotActivated), fresh);
  fresh = ModelInSlot(kSlotActivated);
  // The failed load replaces the model again and leaves fileStateBits at 8, not the 0x8000 set by
  // Reset.
  EXPECT_EQ(fresh->fileStateBits, 8);
  EXPECT_EQ(fresh->unalignedMapFlag, 0);
  EXPECT_EQ(fresh->systemName, "Riverside");

  // An idle model (nothing loaded, no reload wanted) is left alone.
  fresh->reloadFlag = 0;
  // Reset acts only on a model that has something loaded or wants a reload.
  SystemCompiler::Reset();
  EXPECT_EQ(ModelInSlot(kSlotActivated), fresh);
  // So is a model no slot owns.
  {
    SystemCompiler loose;
    loose.loadState = kLoaded;
    SystemCompiler::Reset();
    // The loaded model is owned by no slot, so Reset does not replace it, and it stays current
    // until its scope ends.
    EXPECT_EQ(CurrentSystemCompiler(), &loose);
  }
}

TEST(ControlMode, OneValueAndItsCopies) {
  SetControlMode(kControlElgal);
  // Setting the mode writes the mode and both of its copies.
  EXPECT_EQ(ControlModes().controlMode, 5);
  EXPECT_EQ(ControlModes().hostControlMode, 5);
  EXPECT_EQ(ControlModes().hostCtrlKind, 5);
  ControlModes().controlMode = kControlNone;
  EXPECT_EQ(ControlModes().hostControlMode, 5) << "the copies are separate words";
  // Setting the mode back to none keeps this global value from reaching other tests.
  SetControlMode(kControlNone);
}

}  // namespace
