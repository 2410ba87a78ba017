// The host configuration's rules on the standard user database and the
// built catalogue: what each list shows, what OK writes and copies, and
// that a failed OK keeps nothing.
#include <gtest/gtest.h>

#include "configdb/workingcopy/host_records.h"
#include "configdb/sql_helpers.h"
#include "ioconfig/settings/host_config_ids.h"
#include "ioconfig/settings/host_config_model.h"
#include "tests/ioconfig/settings/settings_fixture.h"
#include "tests/support/ui/scripted_ui.h"

using namespace ioconfig;
using namespace settingstest;
using testsupport::QueryText;

namespace {

// Builds each case's model on the fixture's user database and built catalogue, then reads its
// opened lists back the way a user would see them.
class HostModelTest : public SettingsTest {
protected:
  // Every test here keeps the default systemType of 1. The model gets its five inputs as one
  // aggregate, so their order must follow the model's input struct.
  HostConfigModel Model(int systemId, const std::string& bus, int systemType = 1) {
    return HostConfigModel({db_.User(), db_.Catalogue(), systemId, bus, systemType});
  }
  // Throws instead of returning a stale reference, so asking for a list the model did not build
  // ends the test with the list id in the message.
  static const HostListState& List(const HostConfigState& state, int id) {
    for (const HostListState& list : state.lists) {
      if (list.listId == id) return list;
    }
    throw std::runtime_error("no list " + std::to_string(id));
  }
  static std::string Shown(const HostConfigState& state, int id) {
    const HostListState& list = List(state, id);
    // A selected index below zero means the list opened with nothing chosen. "(none)" lets such a
    // case be compared as text.
    return list.selected < 0 ? "(none)" : list.entries[static_cast<std::size_t>(list.selected)];
  }
  // What the controls hold as the dialog opened.
  static HostConfigEntries AsOpened(const HostConfigState& state) {
    // Each list's choice is recorded twice, as an index and as a text, because Save and Validate
    // read the entries through both maps.
    HostConfigEntries entries;
    for (const HostListState& list : state.lists) {
      entries.selections[list.listId] = list.selected;
      entries.texts[list.listId] = list.selected < 0 ? "" : list.entries[static_cast<std::size_t>(list.selected)];
    }
    // The four offset fields are free text with no list, so they are copied from the state's
    // texts. at() throws if the model left one out.
    for (int id : {kHcCoil, kHcInput, kHcCoil2, kHcInput2}) entries.texts[id] = state.texts.at(id);
    entries.boxes = state.boxes;
    entries.playback = state.playback;
    return entries;
  }
  // Sets the index and the text together, as a pick would. A missing entry records a failure and
  // leaves the entries as they were, so the test can go on.
  static void Choose(HostConfigEntries& entries, const HostConfigState& state, int id, const std::string& text) {
    const HostListState& list = List(state, id);
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
      if (list.entries[i] == text) {
        entries.selections[id] = static_cast<int>(i);
        entries.texts[id] = text;
        return;
      }
    }
    ADD_FAILURE() << "no entry " << text << " in list " << id;
  }
};

// Each case stores one raw value in the MODBUS default system's MODBUS host row and checks which
// entry the list opens on. Worked example: TxDelay 99 lies outside the 0 to 50 range, so the list
// opens on its first entry "0". The values -1, NULL and 'abc' fall back to the bus default "4".
TEST_F(HostModelTest, StoredValuesShowAsTheyAreOrAsTheBusDefault) {
  const int id = userdb::kModbusDefault;
  struct Case {
    const char* sets;
    int list;
    const char* shown;
  } cases[] = {
      {"Speed = 38400", kHcSpeed, "38400"},
      {"Speed = 12345", kHcSpeed, "9600"},  // no entry: the first
      {"Speed = NULL", kHcSpeed, "19200"},  // the MODBUS default
      {"Speed = ''", kHcSpeed, "19200"},
      {"Parity = 'even'", kHcParity, "Even"},
      {"TxDelay = 17", kHcTxDelay, "17"},
      {"TxDelay = -1", kHcTxDelay, "4"},
      {"TxDelay = NULL", kHcTxDelay, "4"},
      {"TxDelay = 'abc'", kHcTxDelay, "4"},  // not a number: the default
      {"TxDelay = 99", kHcTxDelay, "0"},     // outside the range: the first
      {"RefreshRemotes = 20", kHcRefresh, "0"},  // between steps of 15
      {"RefreshRemotes = 45", kHcRefresh, "45"},
      {"MaximumPeriod = 5", kHcPeriod, "16 minutes"},
      {"MaximumPeriod = NULL", kHcPeriod, "2 minutes"},
      {"MaximumPeriod = 9", kHcPeriod, "30 seconds"},
  };
  // A new model is loaded for every case, so nothing from an earlier Load is reused. Any failure
  // is reported with the case's SQL assignment.
  for (const Case& c : cases) {
    SetHost(id, "MODBUS", c.sets);
    const HostConfigState state = Model(id, "MODBUS").Load("Host Configurations");
    EXPECT_EQ(Shown(state, c.list), c.shown) << c.sets;
  }
}

// Boxes compare "yes" without regard to case. A NULL takes the bus default, which differs by
// column: ReportDinPeriods opens unticked, ReverseBitOrder ticked. Saving the unchanged state
// writes the plain "Yes"/"No" texts, including for both NULLs.
TEST_F(HostModelTest, AYesInAnyCaseTicksItsBoxAndOkWritesYes) {
  const int id = userdb::kModbusDefault;
  SetHost(id, "MODBUS", "HiResBattery = 'yes', DisableEventLogging = 'No', ReportDinPeriods = NULL");
  HostConfigModel model = Model(id, "MODBUS");
  const HostConfigState state = model.Load("Host Configurations");
  EXPECT_TRUE(state.boxes.at(kHcHiResBattery));
  EXPECT_FALSE(state.boxes.at(kHcNoEventLog));
  EXPECT_FALSE(state.boxes.at(kHcDinPeriods));
  EXPECT_TRUE(state.boxes.at(kHcReverseBits));  // NULL: the MODBUS default "Yes"
  ASSERT_TRUE(model.Save(AsOpened(state), {}));
  EXPECT_EQ(Host(id, "MODBUS", "HiResBattery || DisableEventLogging || ReportDinPeriods || ReverseBitOrder"),
            "YesNoNoYes");
}

// Before the MODBUS host is saved, the system is also given an IVC PRO host row with its own
// TxDelay of 9.
TEST_F(HostModelTest, OkOnModbusWritesItsRowAndCopiesTheGlobalsOnly) {
  const int id = userdb::kModbusDefault;
  configdb::EnsureSystemHost(db_.User(), db_.Catalogue(), "Modbus Default", "IVC PRO");
  SetHost(id, "IVC PRO", "TxDelay = 9, RefreshRemotes = 0, BusID = 3");
  HostConfigModel model = Model(id, "MODBUS");
  const HostConfigState state = model.Load("Host Configurations");
  HostConfigEntries entries = AsOpened(state);
  Choose(entries, state, kHcHostId, "12");
  Choose(entries, state, kHcTxDelay, "30");
  Choose(entries, state, kHcRefresh, "60");
  // The period is stored as the option's value, not its text: "64 minutes" is written as 7 in the
  // check below.
  Choose(entries, state, kHcPeriod, "64 minutes");
  Choose(entries, state, kHcSpeed, "38400");
  entries.texts[kHcCoil] = "100";
  entries.boxes[kHcNoTotaliserLog] = true;
  // Validate returns nothing when every field is in range, so Save runs with a coil offset of 100.
  ASSERT_FALSE(model.Validate(entries).has_value());
  ASSERT_TRUE(model.Save(entries, {}));
  EXPECT_EQ(Host(id, "MODBUS", "BusID || ' ' || TxDelay || ' ' || RefreshRemotes || ' ' || MaximumPeriod || ' ' || "
                               "Speed || ' ' || CoilOffset || ' ' || DisableTotaliserLogging"),
            "12 30 60 7 38400 100 Yes");
  // Global: BusID, RefreshRemotes, the logging switches; TxDelay is the IVC PRO row's own.
  EXPECT_EQ(Host(id, "IVC PRO", "BusID || ' ' || RefreshRemotes || ' ' || DisableTotaliserLogging || ' ' || TxDelay"),
            "12 60 Yes 9");
  // The other systems' rows are left alone.
  EXPECT_EQ(QueryText(db_.User(), "SELECT COUNT(*) FROM TempHost WHERE SystemID <> 1 AND RefreshRemotes = 60"), "0");
}

// An ELGAL host has no Host ID, serial settings or bit order: OK leaves
// them as they are and spreads no Host ID of 0 over the system's MODBUS row.
TEST_F(HostModelTest, OkOnElgalWritesOnlyWhatTheBusHas) {
  // The Elgal system is given a MODBUS row too, with a Host ID, a speed and a PreDef that the
  // ELGAL save must leave alone.
  const int id = userdb::kElgal;
  configdb::EnsureSystemHost(db_.User(), db_.Catalogue(), "Elgal", "MODBUS");
  SetHost(id, "MODBUS", "BusID = 17, Speed = 38400, PreDef = 3");
  SetHost(id, "ELGAL", "BusID = 5, Speed = NULL, Parity = NULL, ReverseBitOrder = NULL");
  HostConfigModel model = Model(id, "ELGAL");
  const HostConfigState state = model.Load("Host Configurations");
  // With no Host ID list there is no BusID choice to save. So the ELGAL row keeps its 5 and the
  // MODBUS row its 17.
  EXPECT_TRUE(List(state, kHcHostId).entries.empty());
  HostConfigEntries entries = AsOpened(state);
  Choose(entries, state, kHcDout, "32");
  ASSERT_TRUE(model.Save(entries, {}));
  EXPECT_EQ(Host(id, "ELGAL", "BusID || '/' || IFNULL(Speed, '-') || IFNULL(Parity, '-') || "
                              "IFNULL(ReverseBitOrder, '-') || '/' || DoutDelay"),
            "5/---/32");
  // DoutDelay does reach the MODBUS row, while that row's speed and PreDef stay as set.
  EXPECT_EQ(Host(id, "MODBUS", "BusID || ' ' || Speed || ' ' || PreDef || ' ' || DoutDelay"), "17 38400 3 32");
}

// The trigger refuses any TempSystems update, which Save makes as part of its one change. The
// expected message box is answered OK, and the unchanged dump shows the host rows were rolled back
// too.
TEST_F(HostModelTest, AFailedOkKeepsNothingAndSaysSo) {
  const int id = userdb::kModbusDefault;
  configdb::EnsureSystemHost(db_.User(), db_.Catalogue(), "Modbus Default", "IVC 64");
  db_.Exec("CREATE TRIGGER refuse BEFORE UPDATE ON TempSystems BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const Strings before = Dump();
  HostConfigModel model = Model(id, "MODBUS");
  const HostConfigState state = model.Load("Host Configurations");
  HostConfigEntries entries = AsOpened(state);
  Choose(entries, state, kHcRefresh, "60");
  testsupport::ScriptedUi script;
  script.ExpectBox("no changes commited", ui::IDOK);
  EXPECT_FALSE(model.Save(entries, {}));
  EXPECT_EQ(Dump(), before);
}

// An option text holding a quote and a semicolon is saved and read back verbatim, which works only
// if the text is bound as a parameter.
TEST_F(HostModelTest, TextsAreBoundNotPasted) {
  EditCatalogue("INSERT INTO HostOptions (ParamID, Option, BitValue, Shift) VALUES (5, 'Mark''s; DROP TABLE x', 3, 3)");
  const int id = userdb::kModbusDefault;
  HostConfigModel model = Model(id, "MODBUS");
  const HostConfigState state = model.Load("Host Configurations");
  HostConfigEntries entries = AsOpened(state);
  Choose(entries, state, kHcParity, "Mark's; DROP TABLE x");
  ASSERT_TRUE(model.Save(entries, {}));
  EXPECT_EQ(Host(id, "MODBUS", "Parity"), "Mark's; DROP TABLE x");
  // A bus type with a quote finds no catalogue rows and no row: nothing but the playback flag.
  HostConfigModel odd = Model(id, "MOD'BUS");
  const HostConfigState oddState = odd.Load("Host Configurations");
  EXPECT_EQ(oddState.caption, "Host Configurations - MOD'BUS");
  // With no catalogue rows for "MOD'BUS", Save still succeeds, and the real MODBUS row keeps the
  // value just written.
  EXPECT_TRUE(odd.Save(AsOpened(oddState), {}));
  EXPECT_EQ(Host(id, "MODBUS", "Parity"), "Mark's; DROP TABLE x");
}

// A step of 0 cannot list the 0 to 50 range, so the list holds only the default. The log is reset
// first so that its newest entry is this model's message.
TEST_F(HostModelTest, ARangeThatCannotBeListedOffersTheDefaultAndSaysWhy) {
  EditCatalogue("UPDATE HostParam_Bus SET Step = 0 WHERE " + BusRow("TxDelay", "MODBUS"));
  configdb::SqlLogReset();
  const HostConfigState state = Model(userdb::kModbusDefault, "MODBUS").Load("Host Configurations");
  EXPECT_EQ(List(state, kHcTxDelay).entries, Strings{"4"});
  EXPECT_EQ(Shown(state, kHcTxDelay), "4");
  EXPECT_NE(configdb::SqlLogNewest().str().find("TxDelay on MODBUS: step 0 cannot list 0 to 50"), std::string::npos)
      << configdb::SqlLogNewest().str();
}

// Validate stops at the first failure and reports the message, the caption and the control to
// focus.
TEST_F(HostModelTest, ValidationNamesTheFirstFieldOutOfRange) {
  HostConfigModel model = Model(userdb::kModbusDefault, "MODBUS");
  const HostConfigState state = model.Load("Host Configurations");
  HostConfigEntries entries = AsOpened(state);
  entries.texts[kHcCoil] = "7681";
  std::optional<HostFieldFailure> failure = model.Validate(entries);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Coil Offset out of range!");
  EXPECT_EQ(failure->focusId, kHcCoil);
  // The coil offset is still 7681 here, yet the failure names Tx Delay, so Tx Delay is checked
  // before Coil Offset.
  entries.texts[kHcTxDelay] = "4x";
  failure = model.Validate(entries);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Tx Delay contains invalid character!");
  EXPECT_EQ(failure->caption, "Tx Delay");
}

}  // namespace
