// Map and Unmap on the Mapping Edit page of the real window, driven as a
// person would: both arrangements, the refusals with their texts, the v1
// companions, the playback question, IVC MUX channels and the status line.
#include <algorithm>

#include "ioconfig/mapping/page/list_rows.h"
#include "tests/ioconfig/mapping/mapping_window.h"

namespace mappingtest {
namespace {

using ioconfig::kAddressKindCombo;
using ioconfig::kMapButton;
using ioconfig::kRangeCombo;
using ioconfig::kReverseView;
using ioconfig::kUnmapButton;
using Strings = std::vector<std::string>;

// Turns ids and addresses into text, both for splicing into the SQL below and for building
// expected "a|b" rows.
std::string Str(int value) { return std::to_string(value); }

// The window's own connections, so the test sees its working copy.
Strings WindowRows(MappingPage& page, const std::string& sql) {
  // Reads through the window's own connection, not db_, so it sees the editing copy before
  // anything is saved. Each row comes back as its columns joined by '|', which is the form every
  // expected row in this file uses.
  return testsupport::QueryRows(page.Context().Db().user, sql);
}
// The list tables (LIST2, LIST4, LIST4_FILTER) are read on the page's scratch connection.
int ScratchInt(MappingPage& page, const std::string& sql) {
  return static_cast<int>(testsupport::QueryInt(page.Context().Db().scratch, sql));
}
// The row of a list table showing the address; -1 when none.
int RowOfAddress(MappingPage& page, const std::string& table, int address) {
  // List IDs count from 1 and report rows from 0, so ID 6 is row 5. The ifnull around the scalar
  // subquery turns "no such address" into -1 instead of NULL.
  return ScratchInt(page, "SELECT ifnull((SELECT ID - 1 FROM " + table + " WHERE ADDR = " + Str(address) + "), -1)");
}
// The same lookup, keyed by parameter id; used for lists that show parameters.
int RowOfParam(MappingPage& page, const std::string& table, int param) {
  return ScratchInt(page, "SELECT ifnull((SELECT ID - 1 FROM " + table + " WHERE ParamID = " + Str(param) + "), -1)");
}

bool Enabled(ui::Dialog& d, int id) { return d.Item(id).IsEnabled(); }

// Adds lookups in the working copy and the expected message boxes to the window fixture.
class MapWindowTest : public MappingWindowTest {
protected:
  // This id comes from the working copy under db_. A test must pass it through EditingParamId
  // inside Open before using it in the window's tables.
  int Param(int system, const std::string& ioType, const std::string& name) { return db_.ParamId(system, ioType, name); }
  // The boxes shown so far, as "box [caption] text -> answer".
  bool Shown(const std::string& text) const { return script_.Transcribed(text); }
  // Leaving after a change asks whether to save it.
  void ExpectLeaveUnsaved() { script_.ExpectBox("save before exit?", ui::IDNO); }
  // The remote unit's platform card (753) of a standard system.
  int PlatformCard(int system) {
    // Takes the card numbered 1 on the system's non-host unit.
    return static_cast<int>(testsupport::QueryInt(
        db_.User(), "SELECT c.CardID FROM TempCards c JOIN TempBaseUnit u ON u.UnitID = c.UnitID WHERE u.IsHost = 0 "
                    "AND c.CardNumber = 1 AND u.SystemID = " + Str(system)));
  }
};

// Param-first arrangement: the left list shows parameters and the right shows addresses.
TEST_F(MapWindowTest, ParamFirstMapsAnOutputThenDoNotMapThenUnmaps) {
  // Taken before Open, because the editing copy gives parameters new ids.
  const int workingDesired = Param(userdb::kModbusDefault, "DO", "desired");
  // Map changes the copy, so Leave will ask about saving; the scripted No keeps the working copy
  // untouched.
  ExpectLeaveUnsaved();
  Open("Modbus Default", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    const int desired = EditingParamId(page, workingDesired);
    // Reverse view makes the left list LIST2 keyed by parameter and the right list LIST4 keyed by
    // address.
    ASSERT_TRUE(ui::user::Click(d, kReverseView));
    ASSERT_EQ(ComboText(d, kRangeCombo), "BIT    Output");
    const int left = RowOfParam(page, "LIST2", desired);
    ASSERT_GE(left, 0);
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, left));
    const int right = RowOfAddress(page, "LIST4", 5);
    // Strictly greater than 0, because row 0 of LIST4 is the "Do not map" entry (address 0).
    ASSERT_GT(right, 0);
    ASSERT_TRUE(ui::user::ClickRow(d, kRight, right));
    ASSERT_TRUE(Enabled(d, kMapButton));
    ASSERT_TRUE(ui::user::Click(d, kMapButton));
    // An output is stored with Access 'W'.
    EXPECT_EQ(WindowRows(page, "SELECT IOParamID, Access, ADDR FROM TempMODBUSMap WHERE IOParamID = " + Str(desired)),
              Strings{Str(desired) + "|W|5"});
    // Column 4 of the left list marks a mapped parameter with "M".
    EXPECT_EQ(d.Report(kLeft).GetItemText(left, 4), "M");
    // The only bit output stays chosen; the next address is offered.
    ASSERT_EQ(d.Report(kLeft).GetItemCount(), left + 1);
    EXPECT_EQ(d.Report(kLeft).GetSelectedRows(), std::vector<int>{left});
    // After Map, the right list moves on to the next address row.
    EXPECT_EQ(d.Report(kRight).GetSelectedRows(), std::vector<int>{right + 1});
    EXPECT_TRUE(Enabled(d, ioconfig::kSaveButton));

    // Back on the parameter: a second address of an output is not offered
    // by Map, but the "Do not map" row is.
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, left));
    // The middle list shows the addresses the chosen parameter already has.
    EXPECT_EQ(Column(d, kMiddle, 0), Strings{"5"});
    ASSERT_TRUE(ui::user::ClickRow(d, kRight, RowOfAddress(page, "LIST4", 7)));
    // The output already holds address 5, so a second real address leaves Map disabled.
    EXPECT_FALSE(Enabled(d, kMapButton));
    ASSERT_EQ(RowOfAddress(page, "LIST4", 0), 0);
    EXPECT_EQ(d.Report(kRight).GetItemText(0, 0), "Do not map");
    ASSERT_TRUE(ui::user::ClickRow(d, kRight, 0));
    EXPECT_TRUE(Enabled(d, kMapButton));
    ASSERT_TRUE(ui::user::Click(d, kMapButton));
    // "Do not map" is stored as a real row at address 0, not as the absence of a row.
    EXPECT_EQ(WindowRows(page, "SELECT Access, ADDR FROM TempMODBUSMap WHERE IOParamID = " + Str(desired)),
              Strings{"W|0"});

    // A real address later takes the place of the "Do not map" row.
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, left));
    // The middle list shows address 0 as "Do not map".
    EXPECT_EQ(Column(d, kMiddle, 0), Strings{"Do not map"});
    ASSERT_TRUE(ui::user::ClickRow(d, kRight, RowOfAddress(page, "LIST4", 7)));
    EXPECT_TRUE(Enabled(d, kMapButton));
    ASSERT_TRUE(ui::user::Click(d, kMapButton));
    // Exactly one row remains, so the new address replaced the address-0 row rather than being
    // added beside it.
    EXPECT_EQ(WindowRows(page, "SELECT Access, ADDR FROM TempMODBUSMap WHERE IOParamID = " + Str(desired)),
              Strings{"W|7"});

    // Unmap: the middle list's one row goes, selected or not.
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, left));
    ASSERT_EQ(d.Report(kMiddle).GetItemCount(), 1);
    // Unmap is enabled even though nothing in the middle list was clicked.
    EXPECT_TRUE(Enabled(d, kUnmapButton));
    ASSERT_TRUE(ui::user::Click(d, kUnmapButton));
    EXPECT_EQ(WindowRows(page, "SELECT COUNT(*) FROM TempMODBUSMap WHERE IOParamID = " + Str(desired)), Strings{"0"});
    // The "M" mark clears once the parameter has no rows left.
    EXPECT_EQ(d.Report(kLeft).GetItemText(left, 4), "");
  });
}

// No answer is scripted for leaving, because neither refusal changes the copy; an unexpected save
// question would fail the test.
TEST_F(MapWindowTest, ParamFirstRefusalsLeaveTheWorkingCopyAlone) {
  const int workingValue = Param(userdb::kModbusDefault, "DI", "value");
  const int workingDesired = Param(userdb::kModbusDefault, "DO", "desired");
  Open("Modbus Default", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    const int value = EditingParamId(page, workingValue);
    const int desired = EditingParamId(page, workingDesired);
    ASSERT_TRUE(ui::user::Click(d, kReverseView));
    // Two addresses for one bit output.
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, RowOfParam(page, "LIST2", desired)));
    // Two address rows for a single bit output.
    ASSERT_TRUE(SelectRows(d, kRight, {3, 4}));
    // The answer is scripted before the click, because the box opens inside the click.
    script_.ExpectBox("More than one address", ui::IDOK);
    ASSERT_TRUE(ui::user::Click(d, kMapButton));
    EXPECT_TRUE(Shown("You cannot use more than one address for one output.\nPlease try again."));

    // Over 1000 addresses for one input.
    ASSERT_TRUE(ui::user::ChooseItemText(d, kRangeCombo, "BIT    Input"));
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, RowOfParam(page, "LIST2", value)));
    // More than 1002 rows are needed so that rows 1 to 1001 all exist.
    ASSERT_GT(d.Report(kRight).GetItemCount(), 1002);
    std::vector<int> many(1001);
    // 1001 rows starting at row 1: one more than the limit of 1000 that the message names.
    for (int i = 0; i < 1001; ++i) many[i] = i + 1;
    ASSERT_TRUE(SelectRows(d, kRight, many));
    script_.ExpectBox("Too many selected", ui::IDOK);
    ASSERT_TRUE(ui::user::Click(d, kMapButton));
    EXPECT_TRUE(Shown("Too many selected addresses (over 1000).\nPlease try again."));
    // Neither refusal wrote anything; the table is empty.
    EXPECT_EQ(WindowRows(page, "SELECT COUNT(*) FROM TempMODBUSMap"), Strings{"0"});
  });
}

TEST_F(MapWindowTest, AddressFirstPutsSeveralOutputsAtOneAddressAndMovesOn) {
  // Its unit's name is looked up bound, quote and all.
  const int tank = db_.AddRemoteUnit(userdb::kModbusDefault, "Tank 1");
  // The doubled quote is how SQL writes a literal apostrophe, so the stored name is O'Neil Tank 1.
  db_.Exec("UPDATE TempBaseUnit SET Description = 'O''Neil Tank 1' WHERE UnitID = " + Str(tank));
  // Must yield exactly two 'desired' outputs, so the new unit is expected to bring one more beside
  // the system's own.
  const Strings workingOutputs = testsupport::QueryRows(
      db_.User(), "SELECT IOParamID FROM IOParams_View WHERE SystemID = 1 AND IOType = 'DO' AND ParamName = 'desired' "
                  "ORDER BY IOParamID");
  ASSERT_EQ(workingOutputs.size(), 2u);
  Open("Modbus Default", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    Strings outputs;
    for (const std::string& output : workingOutputs) outputs.push_back(Str(EditingParamId(page, std::stoi(output))));
    // Sorted as numbers, because comparing the strings would put "10" before "9".
    std::sort(outputs.begin(), outputs.end(),
              [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
    // Without reverse view, LIST2 on the left is keyed by address.
    const int left = RowOfAddress(page, "LIST2", 5);
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, left));
    // rfind(prefix, 0) == 0 checks only how the text starts; the name after the prefix is left
    // open.
    EXPECT_EQ(d.GetItemText(ioconfig::kStatusText).rfind("Addr: 5, Name: ", 0), 0u) << d.GetItemText(ioconfig::kStatusText);
    const int candidates = d.Report(kRight).GetItemCount();
    ASSERT_GE(candidates, 2);
    // Rows 0 and 1 of the right list are the two outputs. In LIST4_FILTER those are IDs 1 and 2.
    ASSERT_TRUE(SelectRows(d, kRight, {0, 1}));
    const std::vector<int> params = {
        ScratchInt(page, "SELECT ParamID FROM LIST4_FILTER WHERE ID = 1"),
        ScratchInt(page, "SELECT ParamID FROM LIST4_FILTER WHERE ID = 2")};
    ASSERT_TRUE(Enabled(d, kMapButton));
    // Answers the save question that Leave will ask after this Map.
    script_.ExpectBox("save before exit?", ui::IDNO);
    ASSERT_TRUE(ui::user::Click(d, kMapButton));
    // Address-first lets several outputs share one address, each written with 'W'.
    EXPECT_EQ(WindowRows(page, "SELECT IOParamID, Access FROM TempMODBUSMap WHERE ADDR = 5 ORDER BY IOParamID"),
              (Strings{outputs[0] + "|W", outputs[1] + "|W"}));
    // The left list moves on to the next address once the mapping is done.
    EXPECT_EQ(d.Report(kLeft).GetSelectedRows(), std::vector<int>{left + 1});
    // SQLite gives 1 for a true comparison, so this checks that address 5 is marked "M".
    EXPECT_EQ(ScratchInt(page, "SELECT Occupied = 'M' FROM LIST2 WHERE ADDR = 5"), 1);

    // The address's occupants, and Unmap of both.
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, left));
    ASSERT_EQ(d.Report(kMiddle).GetItemCount(), 2);
    // Both occupants are selected; Unmap removes every selected row.
    ASSERT_TRUE(SelectRows(d, kMiddle, {0, 1}));
    ASSERT_TRUE(ui::user::Click(d, kUnmapButton));
    EXPECT_EQ(WindowRows(page, "SELECT COUNT(*) FROM TempMODBUSMap WHERE ADDR = 5"), Strings{"0"});
    // After Unmap the left selection again moves to the next address.
    EXPECT_EQ(d.Report(kLeft).GetSelectedRows(), std::vector<int>{left + 1});
  });
}

TEST_F(MapWindowTest, AVariableBlockOnBitsTakesAWholeGroupOfEight) {
  // Two serial arrays whose value is a variable block written by the host.
  const int remote = static_cast<int>(testsupport::QueryInt(
      db_.User(), "SELECT UnitID FROM TempBaseUnit WHERE IsHost = 0 AND SystemID = " + Str(userdb::kModbusDefault)));
  // Adds card 2 with type "771" to the remote unit, where the two serial arrays go.
  const int card = db_.AddCard(remote, 2, "771", "serio");
  const int first = db_.AddIo(card, 2, "SER_ARRAY", "BLOCK_WRITE1");
  const int second = db_.AddIo(card, 3, "SER_ARRAY", "BLOCK_WRITE1");
  // Looks up the 'value' parameter of one I/O in the working copy.
  auto valueOf = [&](int io) {
    return static_cast<int>(testsupport::QueryInt(
        db_.User(), "SELECT IOParamID FROM TempIOParams WHERE ParamName = 'value' AND IOID = " + Str(io)));
  };
  const int workingA = valueOf(first);
  const int workingB = valueOf(second);
  ExpectLeaveUnsaved();
  Open("Modbus Default", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    const int a = EditingParamId(page, workingA);
    const int b = EditingParamId(page, workingB);
    // Both blocks are aimed at address 13. In groups of eight from 1, address 13 lies in 9 to 16,
    // so the first block starts at 9.
    for (int param : {a, b}) {
      const int left = RowOfAddress(page, "LIST2", 13);
      ASSERT_TRUE(ui::user::ClickRow(d, kLeft, left));
      const int right = RowOfParam(page, "LIST4_FILTER", param);
      ASSERT_GE(right, 0) << param;
      SelectRows(d, kRight, {right});
      // Only the second attempt is refused, because the first already took the whole group.
      if (param == b) script_.ExpectBox("Cannot map", ui::IDOK);
      ASSERT_TRUE(ui::user::Click(d, kMapButton));
    }
    // Only the first block is stored, and at 9 rather than at the clicked 13.
    EXPECT_EQ(WindowRows(page, "SELECT IOParamID, ADDR FROM TempMODBUSMap ORDER BY IOParamID"), Strings{Str(a) + "|9"});
    EXPECT_TRUE(Shown("Addresses from 9 to 16 are not free."));
  });
}

TEST_F(MapWindowTest, AScriptTargetAloneCanBeNeitherMappedNorUnmapped) {
  // Another I/O's parameter points at the output's 'desired'.
  db_.SetScriptTarget(Param(userdb::kModbusDefault, "DI", "count"), db_.IoId(userdb::kModbusDefault, "DO"), "desired");
  const int workingDesired = Param(userdb::kModbusDefault, "DO", "desired");
  Open("Modbus Default", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    const int desired = EditingParamId(page, workingDesired);
    ASSERT_TRUE(ui::user::Click(d, kReverseView));
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, RowOfParam(page, "LIST2", desired)));
    // A parameter that only receives a script value shows "Target of script" in place of any
    // address.
    ASSERT_EQ(Column(d, kMiddle, 0), Strings{"Target of script"});
    ASSERT_TRUE(ui::user::ClickRow(d, kRight, RowOfAddress(page, "LIST4", 5)));
    EXPECT_FALSE(Enabled(d, kMapButton));
    // Nothing can be done to that row, so both buttons stay off.
    EXPECT_FALSE(Enabled(d, kUnmapButton));
  });
}

TEST_F(MapWindowTest, AddressFirstMovesOnByTheLargestBlockMapped) {
  // bitmap_sizes takes 10 bytes: five word inputs.
  const int workingSizes = Param(userdb::kModbusDefault, "DRILLDOWN", "bitmap_sizes");
  ExpectLeaveUnsaved();
  Open("Modbus Default", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    const int sizes = EditingParamId(page, workingSizes);
    ASSERT_TRUE(ui::user::ChooseItemText(d, kRangeCombo, "WORD    Input"));
    // Row 10 of the list is LIST2 ID 11, which the next query reads.
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, 10));
    const int start = ScratchInt(page, "SELECT ADDR FROM LIST2 WHERE ID = 11");
    ASSERT_TRUE(SelectRows(d, kRight, {RowOfParam(page, "LIST4_FILTER", sizes)}));
    ASSERT_TRUE(ui::user::Click(d, kMapButton));
    EXPECT_EQ(WindowRows(page, "SELECT ADDR FROM TempMODBUSMap WHERE IOParamID = " + Str(sizes)), Strings{Str(start)});
    // 10 bytes are five words, so the selection moves from row 10 to row 15.
    EXPECT_EQ(d.Report(kLeft).GetSelectedRows(), std::vector<int>{15});
  });
}

TEST_F(MapWindowTest, AnUnsupportedParameterIsRefusedByName) {
  // Adds I/O 4, type DO, to the platform card. Its 'desired' parameter is then expected to be
  // unsupported.
  const int extra = db_.AddIo(PlatformCard(userdb::kModbusDefault), 4, "DO", "2");
  const int workingUnsupported = static_cast<int>(testsupport::QueryInt(
      db_.User(), "SELECT IOParamID FROM TempIOParams WHERE ParamName = 'desired' AND IOID = " + Str(extra)));
  Open("Modbus Default", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    const int unsupported = EditingParamId(page, workingUnsupported);
    // The supported-only box starts ticked; unticking it lets the unsupported parameter appear in
    // the list.
    ASSERT_TRUE(d.Button(ioconfig::kSupportedParams).GetCheck());
    ASSERT_TRUE(ui::user::Click(d, ioconfig::kSupportedParams));
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, RowOfAddress(page, "LIST2", 5)));
    const int right = RowOfParam(page, "LIST4_FILTER", unsupported);
    ASSERT_GE(right, 0);
    // Column 3 shows an unsupported parameter's name in parentheses.
    EXPECT_EQ(d.Report(kRight).GetItemText(right, 3), "(desired)");
    ASSERT_TRUE(SelectRows(d, kRight, {right}));
    script_.ExpectBox("Parameter cannot be mapped", ui::IDOK);
    ASSERT_TRUE(ui::user::Click(d, kMapButton));
    EXPECT_TRUE(Shown("This parameter is not supported by the firmware in the unit"));
    // The refusal stored nothing.
    EXPECT_EQ(WindowRows(page, "SELECT COUNT(*) FROM TempMODBUSMap"), Strings{"0"});
  });
}

TEST_F(MapWindowTest, FitRefusalsNameTheBlockOrTheAlignment) {
  // bitmap_sizes takes 10 bytes: no room at the last word input; the
  // avail_units bits start on a whole group.
  const int workingSizes = Param(userdb::kModbusDefault, "DRILLDOWN", "bitmap_sizes");
  const int workingUnits = Param(userdb::kModbusDefault, "INFORMATION", "avail_units");
  Open("Modbus Default", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    const int sizes = EditingParamId(page, workingSizes);
    const int units = EditingParamId(page, workingUnits);
    ASSERT_TRUE(ui::user::ChooseItemText(d, kRangeCombo, "WORD    Input"));
    // The last word input leaves no room for the 10-byte block.
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, d.Report(kLeft).GetItemCount() - 1));
    const int right = RowOfParam(page, "LIST4_FILTER", sizes);
    ASSERT_GE(right, 0) << testing::PrintToString(Column(d, kRight, 3));
    ASSERT_TRUE(SelectRows(d, kRight, {right}));
    script_.ExpectBox("Insufficient address space", ui::IDOK);
    ASSERT_TRUE(ui::user::Click(d, kMapButton));
    // Only the start of the message is fixed; the size named after it is not checked.
    EXPECT_TRUE(Shown("Insufficient free space to fit the required block size of "));

    ASSERT_TRUE(ui::user::ChooseItemText(d, kRangeCombo, "BIT    Input"));
    // Address 10002 is not the start of a whole group of bits.
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, RowOfAddress(page, "LIST2", 10002)));
    const int bits = RowOfParam(page, "LIST4_FILTER", units);
    ASSERT_GE(bits, 0) << testing::PrintToString(Column(d, kRight, 3));
    ASSERT_TRUE(SelectRows(d, kRight, {bits}));
    script_.ExpectBox("Incorrect Alignment", ui::IDOK);
    ASSERT_TRUE(ui::user::Click(d, kMapButton));
    EXPECT_TRUE(Shown("Data has alignment requirements.\nAddress must be multiple of "));
    // Neither refusal stored anything.
    EXPECT_EQ(WindowRows(page, "SELECT COUNT(*) FROM TempMODBUSMap"), Strings{"0"});
  });
}

TEST_F(MapWindowTest, V1CompanionsAreMappedAndUnmappedTogether) {
  const int workingDesired = Param(userdb::kModbusV1, "DO", "desired");
  ExpectLeaveUnsaved();
  Open("Modbus V1", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    const int desired = EditingParamId(page, workingDesired);
    // A v1 system opens on the v1 address view.
    EXPECT_EQ(ComboText(d, kAddressKindCombo), "v1 Address");
    // The range combo offers only these three entries.
    EXPECT_EQ(ComboEntries(d, kRangeCombo), (Strings{"BIT    Output", "BIT    Input", "Direct IO"}));
    ASSERT_TRUE(ui::user::Click(d, kReverseView));
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, RowOfParam(page, "LIST2", desired)));
    const int right = RowOfAddress(page, "LIST4", 5);
    ASSERT_GE(right, 0);
    ASSERT_TRUE(ui::user::ClickRow(d, kRight, right));
    ASSERT_TRUE(ui::user::Click(d, kMapButton));
    // The output's 'actual' companion is mapped with it for reading. It lands 10000 above the
    // output's address: 5 becomes 10005.
    EXPECT_EQ(WindowRows(page, "SELECT p.ParamName, m.Access, m.ADDR FROM TempMODBUSMap m JOIN TempIOParams p ON "
                             "p.IOParamID = m.IOParamID ORDER BY m.ADDR"),
              (Strings{"desired|W|5", "actual|R|10005"}));

    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, RowOfParam(page, "LIST2", desired)));
    // Unmapping the output also removes its companion, leaving the table empty.
    ASSERT_TRUE(ui::user::Click(d, kUnmapButton));
    EXPECT_EQ(WindowRows(page, "SELECT COUNT(*) FROM TempMODBUSMap"), Strings{"0"});
  });
}

TEST_F(MapWindowTest, UnmappingTheLastValueOfALinkedInputAsksFirst) {
  const int workingValue = Param(userdb::kModbusDefault, "DI", "value");
  // The input has a single mapping, at 10003, and its I/O also holds playback address 7.
  db_.AddMapping(workingValue, 10003);
  db_.AddPlayback(db_.IoId(userdb::kModbusDefault, "DI"), 7);
  ExpectLeaveUnsaved();
  Open("Modbus Default", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    const int value = EditingParamId(page, workingValue);
    ASSERT_TRUE(ui::user::Click(d, kReverseView));
    ASSERT_TRUE(ui::user::ChooseItemText(d, kRangeCombo, "BIT    Input"));
    const int left = RowOfParam(page, "LIST2", value);
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, left));
    // This is the last mapped value of the input, which is why Unmap asks first.
    ASSERT_EQ(d.Report(kMiddle).GetItemCount(), 1);
    // No (the default button) changes nothing.
    script_.ExpectBox("Playback IO", ui::IDNO);
    // With No answered, both the mapping and the playback row stay.
    ASSERT_TRUE(ui::user::Click(d, kUnmapButton));
    EXPECT_TRUE(Shown("This IO is also mapped for playback. Proceeding will lose this mapping. Continue?"));
    EXPECT_EQ(WindowRows(page, "SELECT ADDR FROM TempMODBUSMap"), Strings{"10003"});
    EXPECT_EQ(WindowRows(page, "SELECT Addr FROM TempPlayback"), Strings{"7"});
    // Yes drops both.
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, left));
    // Answering Yes drops both the mapping and the playback row.
    script_.ExpectBox("Playback IO", ui::IDYES);
    ASSERT_TRUE(ui::user::Click(d, kUnmapButton));
    EXPECT_EQ(WindowRows(page, "SELECT COUNT(*) FROM TempMODBUSMap"), Strings{"0"});
    EXPECT_EQ(WindowRows(page, "SELECT COUNT(*) FROM TempPlayback"), Strings{"0"});
  });
}

TEST_F(MapWindowTest, IvcMuxMapsWithTheChannelOfItsAddressAndUnmapsOnlyThatRow) {
  const int workingDesired = Param(userdb::kIvcMux, "DO", "desired");
  const int workingValue = Param(userdb::kIvcMux, "DI", "value");
  ExpectLeaveUnsaved();
  Open("IVC Mux", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    const int desired = EditingParamId(page, workingDesired);
    const int value = EditingParamId(page, workingValue);
    // Address 256 is still channel 1, shown as point 256.
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, RowOfAddress(page, "LIST2", 256)));
    EXPECT_EQ(d.GetItemText(ioconfig::kStatusText), "Addr: 256, Name: IVC 1 Output 256");
    // Output list address 300 is channel 2's point 44.
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, RowOfAddress(page, "LIST2", 300)));
    // 300 - 256 = 44, so address 300 is channel 2, point 44.
    EXPECT_EQ(d.GetItemText(ioconfig::kStatusText), "Addr: 44, Name: IVC 2 Output 44");
    ASSERT_TRUE(SelectRows(d, kRight, {RowOfParam(page, "LIST4_FILTER", desired)}));
    ASSERT_TRUE(ui::user::Click(d, kMapButton));
    // The row keeps the list address 300 and stores the channel beside it.
    EXPECT_EQ(WindowRows(page, "SELECT Channel, ADDR FROM TempIVC_MUXMap WHERE IOParamID = " + Str(desired)),
              Strings{"2|300"});
    // Input list address 16657 is channel 3's point 1.
    ASSERT_TRUE(ui::user::ChooseItemText(d, kRangeCombo, "BIT    Input"));
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, RowOfAddress(page, "LIST2", 16657)));
    ASSERT_TRUE(SelectRows(d, kRight, {RowOfParam(page, "LIST4_FILTER", value)}));
    ASSERT_TRUE(ui::user::Click(d, kMapButton));
    EXPECT_EQ(WindowRows(page, "SELECT Channel, ADDR FROM TempIVC_MUXMap WHERE IOParamID = " + Str(value)),
              Strings{"3|16657"});
    // The output also on channel 1 (mapped from its own list): Unmap at
    // 300 leaves that row.
    testsupport::QueryRows(page.Context().Db().user, "INSERT INTO TempIVC_MUXMap (IOParamID, Access, Channel, ADDR) "
                                                     "VALUES (" + Str(desired) + ", 'W', 1, 44)");
    // Back to the output range, where the extra channel-1 row at 44 is not the one shown at 300.
    ASSERT_TRUE(ui::user::ChooseItemText(d, kRangeCombo, "BIT    Output"));
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, RowOfAddress(page, "LIST2", 300)));
    ASSERT_EQ(d.Report(kMiddle).GetItemCount(), 1);
    // Unmap at 300 removes only the channel-2 row.
    ASSERT_TRUE(ui::user::Click(d, kUnmapButton));
    EXPECT_EQ(WindowRows(page, "SELECT Channel, ADDR FROM TempIVC_MUXMap WHERE IOParamID = " + Str(desired)),
              Strings{"1|44"});
  });
}

// Switching views rebuilds LIST2, and a selection past the new end falls back to row 0.
TEST_F(MapWindowTest, TheV1AddressViewRebuildsUpToItsLastBitAndSelectsRowZero) {
  Open("Modbus V1", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    const std::vector<std::string> views = ComboEntries(d, kAddressKindCombo);
    ASSERT_NE(std::find(views.begin(), views.end(), "Modbus Address"), views.end());
    ASSERT_TRUE(ui::user::ChooseItemText(d, kAddressKindCombo, "Modbus Address"));
    ASSERT_TRUE(ui::user::ChooseItemText(d, kRangeCombo, "BIT    Output"));
    // Row 2600 lies past the v1 view's last bit output.
    ASSERT_GT(d.Report(kLeft).GetItemCount(), 2600);
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, 2600));
    ASSERT_TRUE(ui::user::ChooseItemText(d, kAddressKindCombo, "v1 Address"));
    // The v1 view stops at bit 2560.
    EXPECT_EQ(ScratchInt(page, "SELECT MAX(ADDR) FROM LIST2"), 2560);
    EXPECT_EQ(d.Report(kLeft).GetItemCount(), 2560);
    // Row 2600 no longer exists, so row 0 is selected.
    EXPECT_EQ(d.Report(kLeft).GetSelectedRows(), std::vector<int>{0});
  });
}

TEST_F(MapWindowTest, ASystemNamedWithAQuoteIsMappedLikeAnyOther) {
  // SystemID 1 is renamed; the doubled quote stores a single apostrophe.
  db_.Exec("UPDATE TempSystems SET SystemName = 'Modbus O''Default' WHERE SystemID = 1");
  const int workingDesired = Param(userdb::kModbusDefault, "DO", "desired");
  ExpectLeaveUnsaved();
  Open("Modbus O'Default", "Mapping Edit", [&](ui::Dialog& d, MappingPage& page) {
    const int desired = EditingParamId(page, workingDesired);
    // The quoted name still opens the same system.
    EXPECT_EQ(page.State().systemId, userdb::kModbusDefault);
    ASSERT_TRUE(ui::user::Click(d, kReverseView));
    ASSERT_TRUE(ui::user::ClickRow(d, kLeft, RowOfParam(page, "LIST2", desired)));
    ASSERT_TRUE(ui::user::ClickRow(d, kRight, RowOfAddress(page, "LIST4", 5)));
    ASSERT_TRUE(ui::user::Click(d, kMapButton));
    EXPECT_EQ(WindowRows(page, "SELECT ADDR FROM TempMODBUSMap WHERE IOParamID = " + Str(desired)), Strings{"5"});
    // A row asked for past the end of a list shows a blank.
    const int rows = d.Report(kLeft).GetItemCount();
    // A row past the end of the list, here three beyond the last, gives a single space, not an
    // empty string.
    EXPECT_EQ(ioconfig::ListCellText(page.Context(), ioconfig::MappingList::kLeft, rows + 3, 0), " ");
  });
}

}  // namespace
}  // namespace mappingtest
